#pragma once
// The tree room: a seasons puzzle around a small theatre box. Four books on a shelf open
// the curtain; the pull rope then cycles four backdrops (spring, summer, autumn, winter),
// and for the one shown the player builds its season with felt pieces, the thermometer
// and the food dial (which sends the rabbit or the squirrel). A finished season dresses
// the tree and releases a decal that floats about until it is caught with the net.
//
// Despite its class name it is a level of the level manager. All progress lives in the
// record; the nodes read and write it directly.
//
// Restoring runs on the loading thread and sets node state only: the sounds, task steps,
// emitters and decal releases that follow from the restored state run on the level's
// first frame on screen.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/tree_room_records.h"

class TAlphaAnim;
class TBackdrop;
class TBookSpot;
class TDecal;
class TFoodDial;
class TRabbit;
class TSceneNode;
class TSquirrel;
class TStencilSceneNode;
class TThermometer;
class TTRCurtain;
class TTRRope;
class TTwee;
class TUpperFeltArea;

// The tree's weather for a temperature (the thermometer's indicator y).
enum class TTreeWeather { None, Rain, Snow };

class TLTreeRoomVignette : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TLTreeRoomVignette(TLTreeRoomSaveState* record);
  ~TLTreeRoomVignette() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void Update(TMatrixStack& matrixStack, float dt) override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  // --- operations of the room's nodes and boards ------------------------------------
  void CheckSeasons();
  void CheckLines();
  void CheckParticles();
  void CheckBooks();
  void SelectEnvironmentLoop(const std::string& season);
  void DisableRopeAndDial();
  void EnableRopeAndDial();
  static TTreeWeather WeatherFor(float temperature);

  // --- callbacks of the level's own nodes -----------------------------------------------
  void OnExitPress();
  void OnSketchClick();
  void OnTipThermoMeterPress();
  void OnTipVeggieDialPress();
  void OnPowerupFadeIn();

  // --- properties -----------------------------------------------------------------------
  TLTreeRoomSaveState* SaveState() const { return m_saveState; }
  TBookSpot* TRSpringBook() const { return m_SpringBook; }
  TBookSpot* TRSummerBook() const { return m_SummerBook; }
  TBookSpot* TRAutumnBook() const { return m_AutumnBook; }
  TBookSpot* TRWinterBook() const { return m_WinterBook; }
  TDecal* SpringDecal() const { return m_SpringDecal; }
  TDecal* SummerDecal() const { return m_SummerDecal; }
  TDecal* AutumnDecal() const { return m_AutumnDecal; }
  TDecal* WinterDecal() const { return m_WinterDecal; }
  TTwee* WeeTree() const { return m_WeeTree; }
  TBackdrop* SpringBackdrop() const;
  TBackdrop* SummerBackdrop() const;
  TBackdrop* WinterBackdrop() const;
  TBackdrop* AutumnBackdrop() const;
  TUpperFeltArea* FeltBoard() const { return m_FeltBoard; }
  TFoodDial* FoodDial() const { return m_FoodDial; }
  TRabbit* Rabbit() const { return m_Rabbit; }
  TSquirrel* Squirrel() const { return m_Squirrel; }
  const std::string& FeltPieceHeld() const { return m_FeltPieceHeld; }
  void SetFeltPieceHeld(const std::string& name) { m_FeltPieceHeld = name; }
  TThermometer* Thermometer() const { return m_Thermometer; }
  TTRRope* Rope() const { return m_Rope; }
  // The backdrop of a season name ("Spring", "Summer", "Autumn", "Winter"), else null.
  TBackdrop* BackdropOf(const std::string& season) const;
  // True while the level is being freed: listeners then touch nothing beyond the nodes.
  bool IsLeaving() const { return m_Leaving; }
  // True while the level is built and its record applied (on the loading thread): the
  // boards then set node state and record fields only.
  bool IsRestoring() const { return m_Restoring; }

  std::unique_ptr<TLTreeRoomSaveState> m_PrivateSaveState;
  TLTreeRoomSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_BoxShadow = nullptr;
  TSceneNode* m_BoxTopMask = nullptr;
  TUpperFeltArea* m_FeltBoard = nullptr;
  TThermometer* m_Thermometer = nullptr;
  TDecal* m_SpringDecal = nullptr;
  TDecal* m_SummerDecal = nullptr;
  TDecal* m_AutumnDecal = nullptr;
  TDecal* m_WinterDecal = nullptr;
  TFoodDial* m_FoodDial = nullptr;
  TBaseSceneNode* m_SnowEmitter = nullptr;
  TBaseSceneNode* m_RainEmitter = nullptr;
  TSceneNode* m_KeySketch = nullptr;
  std::string m_FeltPieceHeld;
  TBookSpot* m_SpringBook = nullptr;
  TBookSpot* m_SummerBook = nullptr;
  TBookSpot* m_AutumnBook = nullptr;
  TBookSpot* m_WinterBook = nullptr;
  TSceneNode* m_River = nullptr;
  TStencilSceneNode* m_RiverStencil = nullptr;
  TSceneNode* m_RiverLightAdd = nullptr;
  TSceneNode* m_WaterGlowAdd = nullptr;
  TRabbit* m_Rabbit = nullptr;
  TSquirrel* m_Squirrel = nullptr;
  TTwee* m_WeeTree = nullptr;
  TTRRope* m_Rope = nullptr;
  TBackdrop* m_SpringBackdrop = nullptr;
  TBackdrop* m_SummerBackdrop = nullptr;
  TBackdrop* m_WinterBackDrop = nullptr;
  TBackdrop* m_AutumnBackDrop = nullptr;
  TSceneNode* m_PowerupRoot = nullptr;
  std::unique_ptr<TAlphaAnim> m_PowerupRootFadeIn;
  TSceneNode* m_DarkLayer = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  bool m_InitialCheck = true;
  TBaseSceneNode* m_TipThermoMeter = nullptr;
  TBaseSceneNode* m_TipVeggieDial = nullptr;
  TTRCurtain* m_Curtain = nullptr;

 private:
  void CreateObjects();
  void CreateAnimations() {}
  void ApplySaveState();
  // The effects owed by the restored state, on the first frame on screen.
  void RunRestoredEffects();
  void AddLevelNode(TBaseSceneNode* node, int32_t zOrder);

  bool m_Leaving = false;
  // While the level is built and its record applied: CheckBooks then sets the open
  // theatre's state only, and the boards make no inventory, task or scene-item call.
  bool m_Restoring = false;
};
