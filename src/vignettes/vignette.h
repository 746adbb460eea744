#pragma once
// The base of every close-up: its node tree (a veil over the scene, a click guard while
// a fade runs, a catcher over the toolbar strip that sends a held item home, its own
// glints, the help button and skip gauge), the fades in and out, and the report of the
// close to whoever opened it. The vignette manager builds, opens, updates and frees them.
//
// Tree, in child order (later children draw later and are hit first):
//   m_Root: m_VignetteRoot, m_ClickDrown, the glints' node, m_SkipTimer
//   m_VignetteRoot: m_DarkLayer, m_UIColl, then what the frame and the subclass add
#include <cstdint>
#include <memory>
#include <string>

class TBaseSceneNode;
class TSceneNode;
class TAlphaAnim;
class TGlintManager;
class TSkipTimer;
class TVignetteBaseSaveState;

class TVignette {
 public:
  explicit TVignette(int32_t vignetteType);
  virtual ~TVignette();
  TVignette(const TVignette&) = delete;
  TVignette& operator=(const TVignette&) = delete;

  // The hooks, in slot order.
  virtual void PrepDestroy() {}
  virtual void OnLoadToVRAM() {}
  virtual void OnUnloadFromVRAM() {}
  // Every frame while open; keeps the close-up's own glints running.
  virtual bool Update(float frameTime);
  virtual void Quit() {}
  virtual void OpenVig();
  // Refused (false) while blocked and not forced; without fade the close ends at once.
  virtual bool CloseVignette(bool force, bool fade);
  virtual void OnVignetteCloseCalled() {}
  virtual void OnVignetteOpened() {}
  virtual void OnVignetteClosed() {}
  virtual void OnFadeOut();
  virtual void OnFadeIn();
  virtual bool GetStopWorld() const { return true; }
  virtual bool GetIsMousedOver() const { return false; }
  virtual bool OnDialogClosed(const std::string& /*label*/) { return false; }
  virtual void OnCutsceneCompleted() {}
  virtual void OnSkip() {}
  virtual void OnLanguageChanged() {}

  void LoadToVRAM();
  void UnloadFromVRAM();
  // Binds the gauge to the skip state inside the close-up's save record.
  void EnableSkip(TVignetteBaseSaveState* saveState);
  // Starts or stops the gauge's charging.
  void SetSkipActive(bool active);
  // A release on the toolbar strip: a held item goes back to the toolbar.
  void OnUIClick();
  void DoNothing() {}

  const std::string& Name() const { return m_Name; }

  TBaseSceneNode* m_Root = nullptr;
  TBaseSceneNode* m_VignetteRoot = nullptr;
  int32_t m_VignetteType;
  bool m_Open = false;
  bool m_Close = false;
  int32_t m_ScriptItemOpened = -1;
  bool m_InVRAM = false;
  bool m_BlockVignetteClose = false;
  TAlphaAnim* m_FadeInAnim = nullptr;
  TAlphaAnim* m_FadeOutAnim = nullptr;
  TSkipTimer* m_SkipTimer = nullptr;
  std::unique_ptr<TGlintManager> m_glintManager;
  TSceneNode* m_DarkLayer = nullptr;
  TBaseSceneNode* m_ClickDrown = nullptr;
  TBaseSceneNode* m_UIColl = nullptr;

 protected:
  std::string m_Name;
};
