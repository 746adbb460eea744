#pragma once
// Kind 36, "LBPopup": the library's pop-up book, a full-screen persistent close-up over
// the running library. A closed book lies on its pedestal; once the librarian's desk is
// won ("LibrarianMouthPuzzleDone" above 0) the first opening plays the phoenix on the
// cover, and every opening of the opened book plays the book's video behind a full-screen
// click shield. When the video ends the open scene is reset and rebuilt from the record:
// the weather wheel grows in (library_popup_wheel.*), the sky starts turning
// (library_popup_sky.*) and the record's flags are put back onto the pieces.
//
// The book is never completed, so it is built with every load of its screen set. The
// skip gauge is bound to the record but never charges. A video that cannot be opened or
// fails ends the video phase as a finished one would, so the shield always drops.
#include <array>
#include <memory>
#include <string>

#include "core/records/library_popup_records.h"
#include "vignettes/library_popup_statue.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TFadeHoldFadeAnim;
class TTriggerListenerListener;
class TVideoSceneNode;
class TLBPopupClosedBookScene;
class TLBPopupRing;
class TLBPopupStarryNight;
class TLBPopupWheel;
class TLBPopupMastermindButton;
class TLBPopupMastermindRing;
class TLBPopupFloorCode;
class TLBPopupLeftBookCase;
class TLBPopupMidLeftBookCase;
class TLBPopupMidRightBookCase;
class TLBPopupLeftBookFace;
class TLBPopupRightBookFace;

// What the book's source files share.
namespace lbpopup {

constexpr int32_t kOutCursor = 12;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

inline const char* const kArt = "DATA\\ART\\Chapter2\\Pop_up_Book\\";
inline const char* const kBookVideo = "data\\Videos\\library book_x264.mp4";
inline const char* const kExitScreenSet = "data\\LibraryBook.level";
inline const char* const kExitLocation = "POPUPBOOK";
inline const char* const kBookReadyValue = "LibrarianMouthPuzzleDone";

// A picture from the book's folder at (x, y) under the parent.
TSceneNode* NewBookPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y,
                           float alpha = 1.0f);
// The same, anchored at the picture's centre.
TSceneNode* NewCentredBookPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x,
                                  float y);
// An image-less holder at (0, 0).
TBaseSceneNode* NewHolder(const std::string& name, TBaseSceneNode* parent);
// Hit on the picture's opaque pixels only.
void AddPixelHit(TSceneNode* node);
// Mouse events of the node and of all its descendants.
void SetMouseTree(TBaseSceneNode* node, bool on);

}  // namespace lbpopup

class TLBPopupVignette : public TPersistentVignette, public TLBPopupBookHooks {
 public:
  // record: the profile's (not owned); null builds over a private fresh one.
  explicit TLBPopupVignette(TLBPopupSaveState* saveState);
  ~TLBPopupVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;

  // Opening and the video.
  void LaunchVideo();
  void OnVideoFinished();
  void PrepItemsForVideo();
  void ResetLevelStuff();
  void ApplySaveState();

  // Exit and doors.
  void OnExitPress();
  void OnDoorOpeningPress();
  void OnLeftBookCaseLeverPress() override;
  void OnDoorOpenPathStop();

  // Weather wheel and rings.
  void OnWheelRelease();
  void LockWheel(float duration) override;
  void OnWheelLockDelayStop();
  void EnableRingLeft();
  void EnableRingMid();
  void EnableRingRight();
  void DisableRingLeft();
  void DisableRingMid();
  void DisableRingRight();

  // The sun, statue and floor (library_popup_statue.*, library_popup_floor.*), the tabs
  // (library_popup_tabs.*).
  void OnSkip() override;
  void EnableStatueTab(bool animate);
  void PrepDecalPlacement();
  void EnableLeftMostTab(bool enabled);
  bool IsLibrarianRaised() const override { return m_saveState->m_librarianRaised; }
  bool IsSwirlSelected() const override { return m_saveState->m_swirlSelected; }
  bool IsLeverRevealed() const override { return m_saveState->m_leverRevealed; }
  bool IsDoorsOpened() const override { return m_saveState->m_doorsOpened; }
  bool IsBeaconTaken() const override { return m_saveState->m_beaconTaken; }
  bool IsDecalPlaced(int32_t buttonType) const override { return m_saveState->GetDecalsPlaced(buttonType & 3); }
  void OnStatueTabRelease() override;
  void OnLaserFadeInStart() override;
  void OnLaserFadeOutStart() override {}
  void OnDecalPlace(int32_t buttonType) override;
  void OnLeftBookCaseTabRelease() override;
  TGlintManager* BookGlintManager() override { return m_glintManager.get(); }

  TLBPopupSaveState* SaveState() const { return m_saveState; }

  TLBPopupSaveState* m_saveState;

  // Nodes belong to the tree.
  TSceneNode* m_Background = nullptr;
  TSceneNode* m_pedestalLight = nullptr;
  TSceneNode* m_bookDropShadow = nullptr;
  TSceneNode* m_rimLight = nullptr;
  TBaseSceneNode* m_OpenBookRoot = nullptr;
  TBaseSceneNode* m_ClosedBookRoot = nullptr;
  TSceneNode* m_mg = nullptr;
  TLBPopupClosedBookScene* m_ClosedBookScene = nullptr;
  TVideoSceneNode* m_Video = nullptr;
  TBaseSceneNode* m_MouseClickShield = nullptr;
  TBaseSceneNode* m_Exit = nullptr;

  TSceneNode* m_doorLeft = nullptr;
  TSceneNode* m_doorRight = nullptr;
  TSceneNode* m_doorOpenLeft = nullptr;
  TSceneNode* m_doorOpenRight = nullptr;
  TBaseSceneNode* m_doorOpening = nullptr;

  TLBPopupWheel* m_wheel = nullptr;
  TBaseSceneNode* m_wheelClickShield = nullptr;
  TLBPopupRing* m_ringLeft = nullptr;
  TLBPopupRing* m_ringMid = nullptr;
  TLBPopupRing* m_ringRight = nullptr;
  TSceneNode* m_bolt = nullptr;
  TSceneNode* m_cloud = nullptr;
  TSceneNode* m_drops = nullptr;
  TSceneNode* m_river = nullptr;

  TLBPopupStarryNight* m_sky = nullptr;

  TSceneNode* m_stairs = nullptr;
  TSceneNode* m_manhole = nullptr;
  TSceneNode* m_stars[3] = {};
  TSceneNode* m_starShadows[3] = {};
  TSceneNode* m_sunSymbol = nullptr;
  TSceneNode* m_sun = nullptr;
  TSceneNode* m_sunRay = nullptr;
  TSceneNode* m_sunFloor = nullptr;
  TBaseSceneNode* m_sunEmitter = nullptr;
  TBaseSceneNode* m_sunFloorEmitter = nullptr;
  TBaseSceneNode* m_mastermindActiveGlowRoot = nullptr;
  TSceneNode* m_floorOpenGlow = nullptr;
  TSceneNode* m_mastermindCompleteLight = nullptr;
  TBaseSceneNode* m_floorOpenGlowEmitter = nullptr;

  TLBPopupStatue* m_statueRight = nullptr;
  TLBPopupParticleTrail* m_statueTabTrail = nullptr;
  std::array<TLBPopupMastermindButton*, 4> m_mastermindButtons{};
  TLBPopupMastermindRing* m_mastermindGlow = nullptr;
  TLBPopupLeftBookCase* m_bcLeftMost = nullptr;
  TLBPopupMidLeftBookCase* m_bcMidLeft = nullptr;
  TLBPopupMidRightBookCase* m_bcMidRight = nullptr;
  TLBPopupLeftBookFace* m_faceLeft = nullptr;
  TLBPopupRightBookFace* m_faceRight = nullptr;
  std::unique_ptr<TLBPopupSunChain> m_sunChain;
  std::unique_ptr<TLBPopupFloorCode> m_floorCode;

  // Animations belong to the book; a path owns the steps inside it.
  std::unique_ptr<TTriggerListenerListener> m_videoTrigger;
  std::unique_ptr<TAnimationPath> m_DoorOpenPath;
  std::unique_ptr<TDelayAnim> m_wheelLockDelay;
  std::unique_ptr<TFadeHoldFadeAnim> m_dropsFade;
  std::unique_ptr<TFadeHoldFadeAnim> m_riverFade;
  std::unique_ptr<TFadeHoldFadeAnim> m_cloudFade;
  std::unique_ptr<TFadeHoldFadeAnim> m_boltFade;
  // The sun's rise after the swirl; made by the sun's own code when it is built.
  std::unique_ptr<TAnimationPath> m_sunSymbolFadePath;

 private:
  void CreateObjects();
  void BuildOpenBookScene();
  void BuildClosedBookScene();
  void CreateAnimations();
  void ShowVideoShield(bool shown);

  std::unique_ptr<TLBPopupSaveState> m_ownRecord;
};
