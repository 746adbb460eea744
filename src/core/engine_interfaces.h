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
  // The vignettes of a screen set, by its file: built on the loading thread, freed with
  // the screen set, their images uploaded and released on the main thread. A manager
  // without per-screen-set vignettes does nothing.
  virtual void LoadVignettesToRAM(const std::string& /*levelFile*/) {}
  virtual void UnloadVignettesFromRAM(const std::string& /*levelFile*/) {}
  virtual void LoadVignettesToVRAM(const std::string& /*levelFile*/) {}
  virtual void UnloadVignettesFromVRAM(const std::string& /*levelFile*/) {}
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
  // The pause, options and help menus exist and are shown fully opaque: the scene
  // behind them is not drawn.
  virtual bool IsPauseOptionsOrHelpActiveVisible() const = 0;
};
