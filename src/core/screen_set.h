#pragma once
// The screen-set model: one scene of the game (its visuals, locations with their hint
// steps, and its scripted items) held in one plain record. Exactly one of them, the
// current screen set, lives for the whole run; the .level reader fills it, the world
// reads and changes it during play, and the writer stores it again.
//
// Fixed strings are std::string here; the file keeps them as string[n] buffers of
// n + 1 bytes, and the writer cuts a longer text to n characters. Every fixed array
// keeps its full size, so a count read from a file can never index past it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tStringHash;
class TMatrix;

// Fixed string capacities of the stored records (characters; the buffer is one more).
constexpr int32_t kKeyWordLength = 32;
constexpr int32_t kFileNameLength = 255;
constexpr int32_t kVarStringLength = 64;

// Limits of the fixed tables.
constexpr int32_t kMaxVisuals = 400;
constexpr int32_t kMaxLocations = 15;
constexpr int32_t kMaxAdjacentLevels = 100;
constexpr int32_t kMaxLocationHints = 64;
constexpr int32_t kMaxItemVariables = 64;
constexpr int32_t kMaxFriendlyVariables = 64;
constexpr int32_t kMaxItemAnimations = 64;
constexpr int32_t kMaxItemEmitters = 10;
constexpr int32_t kNumItemEvents = 20;

// The current file format word.
constexpr uint16_t kLevelFormat = 40;

// Indexes of handleEvent: which procedure of the item's script the world may call.
enum TItemEvent : int32_t {
  EVT_ONPHOTO = 0,
  EVT_ONPHOTOFLASH = 1,
  EVT_ONMOUSEOVER = 2,
  EVT_ONMOUSEOVERLOST = 3,
  EVT_ONPATHNODEREACH = 4,
  EVT_ONPATHEND = 5,
  EVT_ONPATHSTART = 6,
  EVT_ONDIALOGCLICK = 7,
  EVT_ONANIMATIONFRAME = 9,
  EVT_ONPLAYERSHOWSCREEN = 10,
  EVT_ONPLAYEREXITSCREEN = 11,
  EVT_ONSCREENSETLOAD = 12,
  EVT_ONSCREENSETUNLOAD = 13,
  EVT_ONHINT = 14,
  EVT_ONCUTSCENECOMPLETED = 16,
  EVT_ONVIDEOCOMPLETED = 17,
  EVT_ONVIGNETTECLOSED = 18,
};
// The procedure name of an event flag; "" for the three indexes without an event and
// for indexes outside 0..19.
const char* ItemEventProcedure(int32_t index);

// A name and the index it resolves to in its table (negative: none).
struct TKeyWord {
  std::string key;
  int32_t id = 0;
};

// An item's script source, one character per byte, no terminator.
struct TScriptCode {
  int32_t size = 0;
  std::vector<uint8_t> script;
};

struct itemVar {
  float floatValue = 0.0f;
  std::string stringValue;
};

struct itemFriendlyVar {
  std::string key;
  float floatValue = 0.0f;
  std::string stringValue;
};

struct TVisualEntry {
  TKeyWord key;
  std::string filename;
  bool isMainLayerVisualToLoadOnDemand = false;
};

struct TLocationHint {
  int32_t order_id = 0;
  int32_t item_id = 0;
  int32_t item_path_id = 0;
  int32_t item_to_highlight_id = 0;
  int32_t count = 0;
  int32_t valueID = 0;
  itemVar valueQuant;
  bool valueUseString = false;
  bool valueUseFloat = false;
  bool itemOnScreen = false;
  bool path = false;
  bool value = false;
  std::string required_tool;
  std::string required_lens;
  bool showFlash = false;
  bool showTool = false;
  bool showLens = false;
  bool matched = false;
};

struct TLocationEntry {
  TKeyWord key;
  TKeyWord mainLayer;
  TKeyWord frontLayer;
  int32_t BgX = 0;
  int32_t BgY = 0;
  int32_t nbAdjacentLevel = 0;
  std::array<int32_t, kMaxAdjacentLevels> adjacentLevelId{};
  int32_t nbHints = 0;
  std::array<TLocationHint, kMaxLocationHints> hints{};
};

struct TItemAnimation {
  TKeyWord key;
  TKeyWord FrameVisual;
  int32_t FrameStart = 0;
  int32_t FrameEnd = 0;
  int32_t FrameDuration = 0;
  bool FrameLoop = false;
  bool FrameSwapX = false;
  bool FrameSwapY = false;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  float m_CenterX = 0.0f;
  float m_CenterY = 0.0f;
  float m_HintOffsetX = 0.0f;
  float m_HintOffsetY = 0.0f;
  std::string m_BoundingHierarchyName;
};

struct TMoveStep {
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
  float zoomx = 0.0f;
  float zoomy = 0.0f;
  float alpha = 0.0f;
  int32_t dt = 0;
  uint8_t darkness = 0;
  TKeyWord animation;
  bool isAbsolute = false;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

struct TItemMove {
  TKeyWord key;
  bool MoveLoop = false;
  bool doBezier = false;
  int32_t nbSteps = 0;
  std::vector<TMoveStep> step;
};

// The item owns its hierarchy map and every hierarchy in it.
struct THierarchyMapDeleter {
  void operator()(tStringHash* map) const;
};
using THierarchyMap = std::unique_ptr<tStringHash, THierarchyMapDeleter>;
struct TMatrixDeleter {
  void operator()(TMatrix* matrix) const;
};
using TMatrixPtr = std::unique_ptr<TMatrix, TMatrixDeleter>;

struct TWarbleGridPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct TItemCoreStuff {
  std::string filename;
  TKeyWord key;
  TKeyWord location;
  TKeyWord icon;
  TKeyWord glowImage;
  uint8_t specificRole = 0;
  uint8_t specificCursor = 0;
  TScriptCode source;
  std::array<bool, kNumItemEvents> handleEvent{};
  TKeyWord defaultMove;
  float XStart = 0.0f;
  float YStart = 0.0f;
  float ANStart = 0.0f;
  float ZoomStartX = 0.0f;
  float ZoomStartY = 0.0f;
  uint8_t layer = 0;
  uint8_t slowMotionFactor = 0;
  int32_t displayMask = 0;
  int32_t zOrder = 0;
  bool visible = false;
  bool active = false;
  bool showHint = false;
  int32_t glowFactor = 0;
  float glowCenterX = 0.0f;
  float glowCenterY = 0.0f;
  int32_t glowZOrder = 0;
  std::string hintName;
  std::array<itemVar, kMaxItemVariables> variable{};
  int32_t nbFriendlyVariables = 0;
  std::array<itemFriendlyVar, kMaxFriendlyVariables> friendlyVariable{};
  int32_t nbAnimations = 0;
  std::array<TItemAnimation, kMaxItemAnimations> animation{};
  int32_t nbMoves = 0;
  std::vector<TItemMove> move;

  // Current state, stored so that a saved scene resumes where it was.
  float X = 0.0f;
  float Y = 0.0f;
  float Angle = 0.0f;
  float SizeX = 0.0f;
  float SizeY = 0.0f;
  float Alpha = 0.0f;
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Darkness = 0;
  int32_t DisableCoef = 0;
  int32_t IdleCoef = 0;
  std::string currentPopupID;
  uint8_t currentPopupState = 0;
  float currentPopupCoef = 0.0f;
  int32_t currentPopupDX = 0;
  int32_t currentPopupDY = 0;
  int32_t currentAnimation = 0;
  float currentFrameChrono = 0.0f;
  int32_t currentFrame = 0;
  int32_t currentMove = 0;
  bool isMouseOver = false;
  int32_t currentStep = 0;
  float StepChrono = 0.0f;
  bool MoveFinished = false;
  bool MustPlayStartPathEvent = false;
  bool MustApplyClipping = false;
  float ClipX = 0.0f;
  float ClipY = 0.0f;
  float ClipWidth = 0.0f;
  float ClipHeight = 0.0f;

  int32_t m_NumEmitters = 0;
  std::array<std::string, kMaxItemEmitters> m_Emitters{};
  std::array<bool, kMaxItemEmitters> m_RenderEmitterAboveItem{};
  std::array<bool, kMaxItemEmitters> m_EmitterInheritItemRotation{};
  // Run-time only (not stored).
  std::array<bool, kMaxItemEmitters> m_EmitterInheritItemScale{};
  std::array<bool, kMaxItemEmitters> m_EmitterInheritItemAlpha{};

  // Hit-volume hierarchies by name (case-sensitive keys); null while the item holds
  // none (before its screen set was read, or after its dynamic data was freed).
  THierarchyMap m_BoundingHierarchy;
  // Null in the same cases as the map.
  TMatrixPtr m_WorldMatrix;
  TMatrixPtr m_InvertWorldMatrix;

  // Warble effect, run-time only.
  bool m_EnableWarble = false;
  int32_t m_WarbleNumXGridPoints = 0;
  int32_t m_WarbleNumYGridPoints = 0;
  std::vector<TWarbleGridPoint> m_WarbleGridPoints;
  float m_WarbleXAmplitude = 0.0f;
  float m_WarbleYAmplitude = 0.0f;
  float m_WarbleXFrequency = 0.0f;
  float m_WarbleYFrequency = 0.0f;
  float m_WarbleXWaveLength = 0.0f;
  float m_WarbleYWaveLength = 0.0f;
  int32_t m_WarbleXAnchor = 0;
  int32_t m_WarbleYAnchor = 0;

  TItemCoreStuff();
  ~TItemCoreStuff();
  TItemCoreStuff(TItemCoreStuff&&) noexcept;
  TItemCoreStuff& operator=(TItemCoreStuff&&) noexcept;
};

struct TLevelCoreStuff {
  uint16_t format = 0;
  std::string labelsFile;
  int32_t nbVisuals = 0;
  std::array<TVisualEntry, kMaxVisuals> visual{};
  int32_t nbItems = 0;
  std::vector<TItemCoreStuff> item;
  // [column][row]
  std::array<std::array<TKeyWord, 3>, 3> backgroundLayer{};
  TKeyWord defaultLocation;
  int32_t nbLocations = 0;
  std::array<TLocationEntry, kMaxLocations> location{};
  int32_t currentLocation = 0;
  std::string lastGameMusicPlayed;
  int32_t HintItem = 0;
  float HintItemCoef = 0.0f;
};

// A screen set read from a file of the previous format. The two records differ only in
// the run-time warble anchors of the items, which no file holds, so one type serves.
using TLevelCoreStuffPrevious = TLevelCoreStuff;
using TItemCoreStuffPrevious = TItemCoreStuff;

// The current screen set; it starts empty (all counts 0).
extern TLevelCoreStuff CurrentScreenSet;

// The script source as text, one character per byte, for code.size bytes (never more
// than the array holds); empty when size is 0 or less.
std::string CodeToString(const TScriptCode& code);

// Frees the run-time objects of every item of the current screen set: every hierarchy,
// the hierarchy map and the two matrices. The items are left without them.
void FreeLevelDynamicData();
