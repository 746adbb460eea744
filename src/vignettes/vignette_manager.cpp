#include "vignettes/vignette_manager.h"

#include <algorithm>

#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/render/cursor_gamma.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_factory.h"

namespace {

struct TScreenSetVignettes {
  const char* fileEnd;
  std::vector<int32_t> kinds;
};

// The rows in the order they are tested; only the end of the level file's name counts,
// compared exactly (letter case included).
const std::vector<TScreenSetVignettes>& ScreenSetTable() {
  static const std::vector<TScreenSetVignettes> table = {
      {"Underground1.level", {EScarfVignette, EU1Note}},
      {"Underground1a.level", {ELionMouth, ELionEye}},
      {"Underground1b.level", {EFrankJournal, EMusicStaff}},
      {"Underground2.level", {EPieWhole, EU2DragonCarving}},
      {"Underground2b.level", {EPedestalPanic}},
      {"CardGame.level", {ECardGame}},
      {"Shipwreck.level", {EComboLock, EFanSchematic, ESIChest}},
      {"TowerFoyer.level", {EAlcoveNote, ETFBridge, ETFRabbinet}},
      {"TowerFoyerWall.level", {ETFSketches}},
      {"U1Popup.level", {EU1Popup}},
      {"LibraryEntrance.level", {ELDGriffinBook, ELDDragonBook}},
      {"LibraryBoy.level", {EKite}},
      {"LibrarianDesk.level", {ELLibrarianDesk}},
      {"LibrarianEye.level", {ELLibrarianEye}},
      {"Ch2BeaconVignette.level", {EFirstBeacon}},
      {"SecondBeaconVignette.level", {EBeacon2Note}},
      {"Chalkboard.level", {ELChalkboard}},
      {"TreeRoom.level", {ELKeySketch}},
      {"ChildrensRoom.level", {ECRFallBook, ECRSpringBook, ECRSummerBook, ECRWinterBook}},
      {"CRAttic.level", {ECRAttic}},
      {"LibraryBasement.level", {ELBScrolls, ELBookBridgeNote}},
      {"LibraryBottom.level", {ELNet, ELBookcaseNote, ELBookcaseNote2}},
      {"LibraryPopupBook.level", {ELBPopup, ELBPopupNote, ELBPopupNote2}},
      {"LibrarianDeskLongshot.level", {ELCandleSolution, ELDeskNote}},
      {"PirateCard.level", {EPirateCardNote}},
      {"WindmillCity.level", {EWCSundial}},
      {"EnchantedForest.level", {EEFBoat}},
      {"Frogs.level", {EFrogs}},
      {"TheaterAlley.level", {ECelloPuzzle}},
      {"Beacon2Bottom.level", {EBeaconGate}},
      {"ViolinDoor.level", {EBlueChild, EOrangeChild, EGreenChild, ERedChild}},
      {"StainedGlassWindow.level", {EStainedGlassWindow}},
      {"Dollmaker_Ext.level", {ETheaterCartDrawerVignette}},
      {"ArtAlleyBeast.level", {ESign}},
      {"Undertaker_Close.level", {EUndertakerNote}},
      {"ToadClose.level", {EToadPosterNote}},
      {"CryptExt.level", {ECryptGateNote}},
  };
  return table;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<int32_t> TVignetteManager::GetVignetteTypes(const std::string& levelFile) {
  for (const TScreenSetVignettes& row : ScreenSetTable())
    if (EndsWith(levelFile, row.fileEnd)) return row.kinds;
  return {};
}

std::string TVignetteManager::ConvertVignetteTypeToString(int32_t kind) {
  if (kind < 0 || kind > kNoVignette) return kVignetteNames[kNoVignette];
  return kVignetteNames[static_cast<size_t>(kind)];
}

int32_t TVignetteManager::ConvertVignetteStringToType(const std::string& name) const {
  for (int32_t kind = 0; kind <= kNoVignette; ++kind)
    if (name == kVignetteNames[static_cast<size_t>(kind)]) return kind;
  return kNoVignette;
}

TVignetteManager::TVignetteManager() = default;

TVignetteManager::~TVignetteManager() {
  UnloadVignettes();
  FreeHandedOver();
}

namespace {

const TVignetteSaveStateManager* CurrentRecords() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->ProfileEngine() == nullptr || engine->ProfileEngine()->currProfile == nullptr)
    return nullptr;
  return engine->ProfileEngine()->currProfile->m_VignetteSaveStateManager.get();
}

std::unique_ptr<TVignette> Build(int32_t kind, const TVignetteSaveStateManager* records) {
  if (!FactoryBuilds(kind, records)) return nullptr;
  return BuildVignette(kind, records->GetSaveState(kind));
}

}  // namespace

void TVignetteManager::AddVignette(int32_t kind) {
  // Built outside the lock: constructors may take a while on the loading thread.
  std::unique_ptr<TVignette> built = Build(kind, CurrentRecords());
  if (built == nullptr) return;
  std::unique_ptr<TVignette> duplicate;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (const auto& loaded : m_currVignettes)
      if (loaded->m_VignetteType == kind) duplicate = std::move(built);
    if (built != nullptr) m_currVignettes.push_back(std::move(built));
  }
  // A duplicate of a loaded kind is freed at once (outside the lock).
}

TVignette* TVignetteManager::GetVignette(int32_t kind) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (const auto& loaded : m_currVignettes)
    if (loaded->m_VignetteType == kind) return loaded.get();
  return nullptr;
}

std::vector<TVignette*> TVignetteManager::CurrentVignettes() const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  std::vector<TVignette*> out;
  for (const auto& loaded : m_currVignettes) out.push_back(loaded.get());
  return out;
}

std::vector<TVignette*> TVignetteManager::OpenVignettes() const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_CurrentlyOpenVignettes;
}

void TVignetteManager::RemoveVignette(int32_t kind) {
  std::unique_ptr<TVignette> removed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (auto it = m_currVignettes.begin(); it != m_currVignettes.end(); ++it) {
      if ((*it)->m_VignetteType != kind) continue;
      removed = std::move(*it);
      m_currVignettes.erase(it);
      break;
    }
    if (removed == nullptr) return;
    std::erase(m_CurrentlyOpenVignettes, removed.get());
  }
  const std::string name = ConvertVignetteTypeToString(kind);
  LogStatus("Unloaing Vignette: " + name);
  if (!IsMainThread()) {
    // The main thread may be running this very vignette (its flags, nodes and animations
    // are the main thread's): it is handed over untouched, and the main thread's next
    // Update closes it (when open) and frees it.
    HandOver(std::move(removed));
  } else {
    if (removed->m_Open) {
      removed->m_ScriptItemOpened = -1;  // nobody is told
      removed->CloseVignette(true, false);
    }
    // Inside a walk of the main thread the vignette may still be on the walk's copy.
    if (m_Walks > 0)
      HandOver(std::move(removed));
    else
      removed.reset();
  }
  LogStatus("Vignette Unloaded From RAM: " + name);
}

void TVignetteManager::HandOver(std::unique_ptr<TVignette> vignette) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_HandedOver.push_back(std::move(vignette));
}

bool TVignetteManager::IsLoaded(const TVignette* vignette) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (const auto& loaded : m_currVignettes)
    if (loaded.get() == vignette) return true;
  return false;
}

void TVignetteManager::FreeHandedOver() {
  if (m_Walks > 0) return;  // the walk's copy may still name them
  std::vector<std::unique_ptr<TVignette>> handed;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    handed.swap(m_HandedOver);
  }
  for (auto& vignette : handed) {
    if (!vignette->m_Open) continue;
    vignette->m_ScriptItemOpened = -1;  // nobody is told
    vignette->CloseVignette(true, false);
  }
}

void TVignetteManager::LoadVignettesToRAM(const std::string& levelFile) {
  for (int32_t kind : GetVignetteTypes(levelFile)) {
    const std::string name = ConvertVignetteTypeToString(kind);
    LogStatus("Loading Vignette Into Memory: " + name);
    AddVignette(kind);
    LogStatus("Vignette Loaded Into Memory: " + name);
  }
}

void TVignetteManager::UnloadVignettesFromRAM(const std::string& levelFile) {
  for (int32_t kind : GetVignetteTypes(levelFile)) RemoveVignette(kind);
}

void TVignetteManager::LoadVignettesToVRAM(const std::string& levelFile) {
  for (int32_t kind : GetVignetteTypes(levelFile)) {
    const std::string name = ConvertVignetteTypeToString(kind);
    TVignette* vignette = GetVignette(kind);
    if (vignette == nullptr) {
      LogStatus("Loading Vignette Into Memory: " + name);
      AddVignette(kind);
      vignette = GetVignette(kind);
      LogStatus("Vignette Loaded Into Memory: " + name);
    }
    if (vignette == nullptr) continue;
    // Uploaded again even when already in video memory.
    LogStatus("Loading Vignette Into VRAM: " + name);
    vignette->LoadToVRAM();
    LogStatus("Vignette Loaded Into VRAM: " + name);
  }
}

void TVignetteManager::UnloadVignettesFromVRAM(const std::string& levelFile) {
  for (int32_t kind : GetVignetteTypes(levelFile)) {
    TVignette* vignette = GetVignette(kind);
    if (vignette == nullptr) continue;
    const std::string name = ConvertVignetteTypeToString(kind);
    LogStatus("Unloading Vignette from VRAM: " + name);
    vignette->UnloadFromVRAM();
    LogStatus("Vignette Unloaded from VRAM: " + name);
  }
}

void TVignetteManager::OpenVignette(int32_t kind, int32_t opener) {
  SetMouseCursor(0);
  NonInteractive = false;
  ItemUnderMouse = -1;
  // The vignettes run outside the lock, from a copy of the list (see the header).
  const TWalk walk(*this);
  for (TVignette* vignette : CurrentVignettes()) {
    if (!IsLoaded(vignette)) continue;  // removed meanwhile
    bool listed = false;
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      listed = std::find(m_CurrentlyOpenVignettes.begin(), m_CurrentlyOpenVignettes.end(), vignette) !=
               m_CurrentlyOpenVignettes.end();
    }
    if (vignette->m_VignetteType == kind) {
      vignette->OpenVig();
      vignette->m_ScriptItemOpened = opener;
      vignette->m_Open = true;
      vignette->m_Close = false;
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      // Listed only while still loaded: one removed during its OpenVig is the main
      // thread's to close and free, and the open list must never outlive it.
      bool kindListed = false;
      for (TVignette* open : m_CurrentlyOpenVignettes) kindListed = kindListed || open->m_VignetteType == kind;
      if (!kindListed && IsLoaded(vignette)) m_CurrentlyOpenVignettes.push_back(vignette);
    } else if (!listed) {
      // One still fading out is hidden at once; its close is still reported when its
      // fade ends.
      vignette->m_Open = false;
      vignette->m_Close = false;
      vignette->m_VignetteRoot->Transform()->SetVisible(false);
    }
  }
}

void TVignetteManager::CloseVignette(int32_t kind, bool force) {
  TVignette* found = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (TVignette* open : m_CurrentlyOpenVignettes)
      if (open->m_VignetteType == kind) {
        found = open;
        break;
      }
  }
  if (found == nullptr || !found->CloseVignette(force, true)) return;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  std::erase(m_CurrentlyOpenVignettes, found);
}

bool TVignetteManager::IsVignetteOpen(int32_t kind) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (TVignette* open : m_CurrentlyOpenVignettes)
    if (open->m_VignetteType == kind) return true;
  return false;
}

int32_t TVignetteManager::GetNumOpenVignettes() const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return static_cast<int32_t>(m_CurrentlyOpenVignettes.size());
}

int32_t TVignetteManager::GetNumPersistentVignettesOpen() const {
  int32_t count = 0;
  for (TVignette* open : OpenVignettes()) count += open->GetStopWorld() ? 0 : 1;
  return count;
}

bool TVignetteManager::GetIsMousedOver() const {
  for (TVignette* vignette : CurrentVignettes())
    if (vignette->m_Open && vignette->GetIsMousedOver()) return true;
  return false;
}

void TVignetteManager::Update() {
  FreeHandedOver();
  VignetteOpen = false;
  // The puzzles' own code runs outside the lock, so that the loading thread's builds and
  // removals never wait for a frame; a vignette removed meanwhile is skipped, and it is
  // not freed before the walk ends (see the header).
  const TWalk walk(*this);
  for (TVignette* vignette : CurrentVignettes()) {
    if (!IsLoaded(vignette) || !vignette->m_Open) continue;
    if (!VignetteOpen && vignette->GetStopWorld()) VignetteOpen = true;
    if (vignette->m_VignetteType != kNoVignette) vignette->Update(FrameElapsedTime);
    if (vignette->m_Close) {
      vignette->m_Open = false;
      vignette->m_VignetteRoot->Transform()->SetVisible(false);
    }
  }
}

void TVignetteManager::UnloadVignettes() {
  for (;;) {
    std::unique_ptr<TVignette> last;
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      if (m_currVignettes.empty()) break;
      last = std::move(m_currVignettes.back());
      m_currVignettes.pop_back();
    }
    if (last->m_Open) {
      last->CloseVignette(true, false);  // tells its opener at once
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      std::erase(m_CurrentlyOpenVignettes, last.get());
    }
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      m_CurrentlyOpenVignettes.clear();
    }
    // Called from inside a walk (a puzzle's code leaving for the title), the walk's copy
    // may still name it: freed when the walk is over.
    if (m_Walks > 0) HandOver(std::move(last));
  }
}

void TVignetteManager::PrepDestroy() {
  for (;;) {
    TVignette* first = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      if (m_CurrentlyOpenVignettes.empty()) break;
      first = m_CurrentlyOpenVignettes.front();
    }
    first->PrepDestroy();
    CloseVignette(first->m_VignetteType, true);
  }
}

void TVignetteManager::TriggerVignetteOnCutsceneCompleted(int32_t kind) {
  if (TVignette* vignette = GetVignette(kind)) vignette->OnCutsceneCompleted();
}

void TVignetteManager::TriggerVignetteOnDialogClosed(int32_t kind, const std::string& label) {
  if (TVignette* vignette = GetVignette(kind)) vignette->OnDialogClosed(label);
}
