/*
 * Builds a full-screen board that owns a fixed set of scenes and keeps at most one of them in the
 * node tree. Construction creates every scene hidden and notes the first one the record does not
 * call complete; StartPendingScene later hands it to GoToScene. GoToScene takes down the shown
 * scene, hangs up the next and starts it, and scenes come back through GoToNextScene when they
 * end. The record's piece slots are shared by the scenes, so they are cleared between two of them.
 */
#include "vignettes/chalkboard.h"

#include "platform/vectors.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/game_flow_api.h"
#include "vignettes/chalkboard_scenes.h"
#include "vignettes/closeup_pictures.h"

namespace {
constexpr int32_t kOutCursor = 12;
const char* const kWorldArt = "data\\Art\\Chapter2\\Chalkboard_World\\";
}  // namespace

TLChalkboardVignette::TLChalkboardVignette(TLChalkboardSaveState* saveState)
    : TPersistentVignette(ELChalkboard), m_saveState(saveState) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_background = NewPicture("bg", "DATA\\ART\\black.jpg", nullptr, 0.0f, 0.0f);
  const float w = static_cast<float>(m_background->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_background->GetCurrentVisualHeight());
  // Stretches the picture to 1024 by 768; one 512 wide gets a factor of 2. The test avoids
  // dividing by zero when the picture has no size.
  if (w > 0.0f && h > 0.0f) m_background->Transform()->m_Scale.SetVec(1024.0f / w, 768.0f / h, 1.0f);
  m_root->AddChild(m_background, true);
  m_VignetteRoot->AddChild(m_root, true);
  m_sceneRoot = new TBaseSceneNode();
  m_sceneRoot->SetName("sceneRoot");
  m_root->AddChild(m_sceneRoot, true);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TLChalkboardVignette::~TLChalkboardVignette() {
  // The scene shown leaves the tree first, so the tree never frees a scene held here.
  if (TChalkboardScene* shown = Scenes(m_currSceneID)) m_sceneRoot->RemoveChild(shown, true);
  // Frees the scenes while the board's other members still exist, since each scene was given a
  // pointer to the board.
  for (auto& scene : m_Scenes) scene.reset();
}

void TLChalkboardVignette::CreateObjects() {
  const std::string art = kWorldArt;
  m_Iris = NewPicture("Iris", art + "Iris.png", nullptr, 0.0f, 0.0f);
  m_Crown = NewPicture("Crown", art + "Crown.png", nullptr, 526.0f, 383.0f, 0.0f);
  CreateScenes();
  m_background->AddChild(m_Crown, true);
  m_background->AddChild(m_Iris, true);
  m_Exit = new TBaseSceneNode();
  m_Exit->SetName("Exit");
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 705, 0), TVec3(1024, 768, 0), ""), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  m_root->AddChild(m_Exit, true);
}

void TLChalkboardVignette::CreateScenes() {
  for (int32_t i = 0; i < kChalkboardSceneCount; ++i) {
    m_Scenes[static_cast<size_t>(i)] = NewChalkboardScene(this, i);
    m_Scenes[static_cast<size_t>(i)]->Transform()->SetVisible(false);
  }
}

// With scenes 0 and 1 complete this picks 2. With all complete it leaves -1, and no scene is
// started.
void TLChalkboardVignette::ApplySaveState() {
  m_pendingSceneID = -1;
  for (int32_t i = 0; i < kChalkboardSceneCount; ++i) {
    if (!m_saveState->GetSceneComplete(i)) {
      m_pendingSceneID = i;
      break;
    }
  }
}

// The id is cleared before use, so of the two callbacks that call this the first starts the scene
// and the second does nothing.
void TLChalkboardVignette::StartPendingScene() {
  const int32_t pending = m_pendingSceneID;
  m_pendingSceneID = -1;
  if (pending >= 0) GoToScene(pending);
}

TChalkboardScene* TLChalkboardVignette::Scenes(int32_t index) const {
  if (index < 0 || index >= kChalkboardSceneCount) return nullptr;
  return m_Scenes[static_cast<size_t>(index)].get();
}

void TLChalkboardVignette::GoToScene(int32_t index) {
  if (index == m_currSceneID) return;
  TChalkboardScene* next = Scenes(index);
  if (next == nullptr) return;
  if (TChalkboardScene* shown = Scenes(m_currSceneID)) {
    shown->Transform()->SetVisible(false);
    shown->UnloadImageFromVRAM();
    m_sceneRoot->RemoveChild(shown, true);
    shown->StopLevel();
  }
  next->Transform()->SetVisible(true);
  m_sceneRoot->AddChild(next, true);
  next->LoadImageIntoVRAM();
  // Set before StartLevel, so code run by the starting scene already sees itself as the current
  // one.
  m_currSceneID = index;
  next->StartLevel();
}

void TLChalkboardVignette::GoToNextScene() {
  // Must come before the switch: the next scene reads the slots while starting and would take old
  // placements for its own.
  m_saveState->ResetThoughtNodeStates();
  // From scene 10 the index stays 10, and GoToScene then returns without restarting it.
  const int32_t next = m_currSceneID + 1 > kChalkboardSceneCount - 1 ? kChalkboardSceneCount - 1 : m_currSceneID + 1;
  GoToScene(next);
}

void TLChalkboardVignette::OnLoadToVRAM() { StartPendingScene(); }

void TLChalkboardVignette::OnVignetteOpened() { StartPendingScene(); }

void TLChalkboardVignette::OnVignetteClosed() {
  if (TChalkboardScene* shown = Scenes(m_currSceneID)) shown->StopLevel();
}

void TLChalkboardVignette::OnExitPress() { GotoScreenSet("data\\Underground1.level", "MAP_ROOM"); }
