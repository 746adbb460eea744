#pragma once
// The vignette manager: the one registry of close-ups. It builds a screen set's
// vignettes when the screen set is loaded (on the loading thread), uploads and releases
// their pictures with it, opens and closes them by kind, updates the open ones each frame
// and tells the scene whether an open one stops the world.
//
// The loaded and open lists are shared with the loading thread: every access to them
// holds m_Lock, and the lock is held for list operations only. The main thread's walks
// (OpenVignette, Update) take a copy of the loaded list and run the vignettes' own code
// outside the lock, so that the loading thread never waits on a frame's puzzle code.
//
// Lifetime: a vignette is freed on the main thread only, and never while one of its walks
// is under way. One removed on the loading thread leaves the lists at once but is not
// touched there (the main thread may be running it; its nodes and animations are the main
// thread's): it is handed to the main thread, whose next Update closes it at once when it
// is open, without fade and without telling anyone, and frees it. A walk skips a vignette
// that left the list before its turn. A removal on the main thread in the middle of a walk
// (a puzzle's code unloading) is handed over the same way.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine_interfaces.h"
#include "core/vignette_kinds.h"
#include "core/world.h"

class TVignette;

class TVignetteManager : public IVignetteManager {
 public:
  // The name of each kind, indexed by kind; the last entry is the kind of no vignette.
  static constexpr int32_t kNoVignette = 64;
  static constexpr std::array<const char*, kNoVignette + 1> kVignetteNames = {
#define VIGNETTE_KIND_NAME(Number, Kind, Name) Name,
      VIGNETTE_KINDS(VIGNETTE_KIND_NAME)
#undef VIGNETTE_KIND_NAME
      "NoVignette"};

  TVignetteManager();
  ~TVignetteManager() override;
  TVignetteManager(const TVignetteManager&) = delete;
  TVignetteManager& operator=(const TVignetteManager&) = delete;

  // The kinds a screen set hosts, in the order they are built, uploaded and released:
  // the first row of the screen-set table whose file name ends the level file's name
  // (compared exactly) gives them; a file that matches no row hosts none.
  static std::vector<int32_t> GetVignetteTypes(const std::string& levelFile);
  static std::string ConvertVignetteTypeToString(int32_t kind);

  int32_t ConvertVignetteStringToType(const std::string& name) const override;

  // The factory: builds the kind for the current profile (see FactoryBuilds) and keeps
  // it unless one of the kind is loaded already.
  void AddVignette(int32_t kind);
  TVignette* GetVignette(int32_t kind) const;
  void RemoveVignette(int32_t kind);

  void LoadVignettesToRAM(const std::string& levelFile) override;
  void UnloadVignettesFromRAM(const std::string& levelFile) override;
  void LoadVignettesToVRAM(const std::string& levelFile) override;
  void UnloadVignettesFromVRAM(const std::string& levelFile) override;

  // Ends the non-interactive mode, sets the pointer and forgets the item under the mouse
  // even when nothing of the kind is loaded.
  void OpenVignette(int32_t kind, int32_t opener) override;
  void CloseVignette(int32_t kind, bool force) override;
  bool IsVignetteOpen(int32_t kind) const;
  int32_t GetNumOpenVignettes() const override;
  int32_t GetNumPersistentVignettesOpen() const override;
  bool GetIsMousedOver() const override;
  void Update() override;
  void UnloadVignettes() override;
  void PrepDestroy() override;
  void TriggerVignetteOnCutsceneCompleted(int32_t kind) override;
  void TriggerVignetteOnDialogClosed(int32_t kind, const std::string& label) override;

  // Copies of the lists, for the callers that walk them.
  std::vector<TVignette*> CurrentVignettes() const;
  std::vector<TVignette*> OpenVignettes() const;

 private:
  // A walk of the main thread over a copy of the loaded list, for as long as it lives.
  class TWalk {
   public:
    explicit TWalk(TVignetteManager& manager) : m_Manager(manager) { ++m_Manager.m_Walks; }
    ~TWalk() { --m_Manager.m_Walks; }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

   private:
    TVignetteManager& m_Manager;
  };

  // Closes (when open, telling nobody) and frees the vignettes handed over; nothing while
  // a walk is under way. Main thread.
  void FreeHandedOver();
  // Keeps a removed vignette for the main thread to free.
  void HandOver(std::unique_ptr<TVignette> vignette);
  // Whether the vignette is still on the loaded list.
  bool IsLoaded(const TVignette* vignette) const;

  mutable std::recursive_mutex m_Lock;
  std::vector<std::unique_ptr<TVignette>> m_currVignettes;
  std::vector<TVignette*> m_CurrentlyOpenVignettes;
  std::vector<std::unique_ptr<TVignette>> m_HandedOver;
  int32_t m_Walks = 0;  // the main thread's walks under way (main thread only)
};
