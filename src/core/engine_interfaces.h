#pragma once
// What the engine object calls of the managers that live in the layers above the game
// core (the vignette framework and the menus). The engine owns them through these
// interfaces; the managers derive from them, and start-up installs their factories
// (EngineFactories, game_engine.h), so the game core never includes those layers.
#include <cstdint>
#include <string>

class TBaseSceneNode;

class IVignetteManager {
 public:
  virtual ~IVignetteManager() = default;
  virtual void Update() = 0;
  virtual void PrepDestroy() = 0;
  virtual int32_t GetNumOpenVignettes() const = 0;
  virtual int32_t GetNumPersistentVignettesOpen() const = 0;
  // The mouse is over an open vignette (the world then keeps clicks from the items).
  virtual bool GetIsMousedOver() const { return false; }
  // Closes every open vignette at once and frees every loaded one.
  virtual void UnloadVignettes() = 0;
  // The kind that the name table gives a vignette name (compared exactly, case
  // included); 64, no vignette, for a name it does not hold.
  virtual int32_t ConvertVignetteStringToType(const std::string& /*name*/) const { return 64; }
  // Opens the loaded vignette of that kind for its opener (an item of the current screen
  // set, -2 the level, -1 nobody), who hears of its close. Ends the non-interactive mode
  // even when nothing opens.
  virtual void OpenVignette(int32_t /*kind*/, int32_t /*opener*/) {}
  // Asks the open vignette of that kind to close; nothing when none is open.
  virtual void CloseVignette(int32_t /*kind*/, bool /*force*/) {}
  // The vignettes of a screen set, by its file: built on the loading thread, freed with
  // the screen set, their images uploaded and released on the main thread. A manager
  // without per-screen-set vignettes does nothing.
  virtual void LoadVignettesToRAM(const std::string& /*levelFile*/) {}
  virtual void UnloadVignettesFromRAM(const std::string& /*levelFile*/) {}
  virtual void LoadVignettesToVRAM(const std::string& /*levelFile*/) {}
  virtual void UnloadVignettesFromVRAM(const std::string& /*levelFile*/) {}
  // The loaded vignette of that kind hears that a cut-scene it started has ended, or
  // that a dialog that names it was clicked away; nothing when none is loaded.
  virtual void TriggerVignetteOnCutsceneCompleted(int32_t /*kind*/) {}
  virtual void TriggerVignetteOnDialogClosed(int32_t /*kind*/, const std::string& /*label*/) {}

  // Set by the scene frame when the held item is pressed while a vignette that stops the
  // world is open; the vignettes read it.
  bool justPicked = false;
};

class IMenuEngine {
 public:
  virtual ~IMenuEngine() = default;
  virtual void Update(float frameTime) = 0;
  virtual void OnLanguageChanged() = 0;
  virtual void ShowPauseMenu() = 0;
  virtual void ShowHelpMenu() {}
  // Shows the full-screen guide picture of that name unless one is open already.
  virtual void ShowSmartGuide(const std::string& /*guideName*/) {}
  virtual void ShowMainMenu() = 0;
  virtual void OnTitleScreenShow() = 0;
  virtual void OnTitleScreenExit() = 0;
  // When the main menu exists, it chooses the label of its play button (after the bonus
  // ending the game offers the collector's content).
  virtual void CheckPlayCollectorsEdition() {}
  // The title screen (the main menu) when it has been created, else none.
  virtual TBaseSceneNode* TitleScreenNode() const { return nullptr; }
  // The pause, options and help menus exist and are shown fully opaque: the scene
  // behind them is not drawn.
  virtual bool IsPauseOptionsOrHelpActiveVisible() const = 0;
};
