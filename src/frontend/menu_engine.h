#pragma once
// The menu manager on the menu layer.
//
// LEAST FORM: it holds the menu layer and opens no menu screen yet (the title, pause,
// options and help screens come with the menus proper, which replace this file), so no
// menu is ever shown fully opaque and the open-menu count stays 0.
#include "core/engine_interfaces.h"

class TMenuEngine : public IMenuEngine {
 public:
  explicit TMenuEngine(TBaseSceneNode* menuLayer) : m_MenuLayer(menuLayer) {}
  void Update(float /*frameTime*/) override {}
  void OnLanguageChanged() override {}
  void ShowPauseMenu() override;
  // The help screen and the guide pictures come with the menus proper.
  void ShowHelpMenu() override {}
  void ShowSmartGuide(const std::string& /*guideName*/) override {}
  void ShowMainMenu() override {}
  void OnTitleScreenShow() override {}
  void OnTitleScreenExit() override {}
  bool IsPauseOptionsOrHelpActiveVisible() const override { return false; }

  TBaseSceneNode* m_MenuLayer;  // not owned
};
