#pragma once
// Kind 23, "LLibrarianEye": the eye of the librarian statue, a full-screen persistent
// close-up. A ring of eight glyph discs turns about one centre; four slots start empty
// and take the symbol stone ("TOOL_EyeSymbol", or "debug"). With all four filled the
// shutter slides open over the four turn buttons, which turn the ring by 135 or 180
// degrees either way; the disc that comes to rest at angle 0 toggles its glow. Solved
// when exactly the three answer discs of the record glow, every slot is filled and the
// script value "EyeSymbolsSeen" is 1; a second later the player goes on to the statue.
//
// The turn adds per-frame steps to the rotation, whose float error grows over many turns;
// each disc is put back on the nearest multiple of 45 degrees at the end of every turn,
// so the disc at the bottom keeps finding angle 0.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/records/librarian_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TDelayAnim;
class TLinePathTimeAnim;
class TRotateByAnim;
class TLLibrarianEyeVignette;

// One disc: its glyph, its glow ("Flip" + ID, hidden while it does not glow) and, while
// its slot is empty, a hint glint and the click that takes the symbol.
class TEyeGlyph : public TSceneNode {
 public:
  TEyeGlyph(int32_t index, bool placed, TLLibrarianEyeVignette* vignette);
  void Flip();
  void OnClick();
  bool Glowing() const;

  TSceneNode* m_FlippedImage = nullptr;  // the tree's
  int32_t m_ID;                          // 1..8
  TLLibrarianEyeVignette* m_EyeVignette;
  std::string m_Name;  // the slot name, "TOOL_EyeSymbol" + index
};

class TLibrarianEyeRotateButton : public TSceneNode {
 public:
  TLibrarianEyeRotateButton(int32_t angle, bool clockwise, TLLibrarianEyeVignette* vignette, const std::string& image);
  void OnClick();

  bool m_Clockwise;  // towards larger angles
  int32_t m_Angle;   // 135 or 180
  TLLibrarianEyeVignette* m_Parent;
};

class TLibrarianEyeResetButton : public TBaseSceneNode {
 public:
  explicit TLibrarianEyeResetButton(TLLibrarianEyeVignette* vignette);
  ~TLibrarianEyeResetButton() override;
  void OnClick();

  TLLibrarianEyeVignette* m_Parent;
  TSceneNode* m_Light = nullptr;  // the tree's

 private:
  std::unique_ptr<TAlphaAnim> m_LightFadeIn;
  std::unique_ptr<TAlphaAnim> m_LightFadeOut;
};

class TLLibrarianEyeVignette : public TPersistentVignette {
 public:
  explicit TLLibrarianEyeVignette(TLLibrarianEyeSaveState* saveState);
  ~TLLibrarianEyeVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  void PlaceSymbol(const std::string& slotName);
  void CheckWin();
  void FindAndFlip();
  void OpenShutter();
  void SetWinState();
  void Reset();
  void EnableButtons();
  void DisableButtons();
  // The disc's turn (index 0..7), or the inner ring's (index 8).
  TRotateByAnim* GetAnimation(int32_t index) const;
  TEyeGlyph* GetGlyphByID(int32_t id) const;
  void OnExitPress();
  void OnDelayDone();
  void OnFinishRotate();

  TLLibrarianEyeSaveState* SaveState() const { return m_saveState; }
  bool Done() const { return m_Done; }
  TDelayAnim* EndDelay() const { return m_EndDelay.get(); }

  bool m_Done = false;
  TLLibrarianEyeSaveState* m_saveState;
  // Nodes belong to the tree.
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_PuzzleAnchor = nullptr;
  std::array<TEyeGlyph*, 3> m_Answer{};
  std::vector<TEyeGlyph*> m_Glyphs;
  std::vector<TLibrarianEyeRotateButton*> m_Buttons;
  TSceneNode* m_ButtonGlow = nullptr;
  TLibrarianEyeResetButton* m_ResetButton = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TSceneNode* m_Mask = nullptr;
  TSceneNode* m_InnerRing = nullptr;
  TSceneNode* m_RedGlow = nullptr;
  TSceneNode* m_RedGlowLeft = nullptr;
  TSceneNode* m_RedGlowRight = nullptr;
  TSceneNode* m_EyeLidShadowUp = nullptr;
  TSceneNode* m_EyeLidShadowDown = nullptr;
  TSceneNode* m_Atmosphere = nullptr;
  std::array<TSceneNode*, 4> m_ShutterPiece{};  // up, left, down, right
  TBaseSceneNode* m_ShutterCollision = nullptr;

 private:
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  void StartShutterMoves();
  bool SlotsFilled(bool byAlpha) const;

  std::vector<std::unique_ptr<TRotateByAnim>> m_RotateAnims;
  std::unique_ptr<TRotateByAnim> m_RingRotateAnim;
  std::unique_ptr<TAlphaAnim> m_RedGlowFadeIn, m_RedGlowFadeOut, m_RedGlowLeftFadeIn, m_RedGlowLeftFadeOut,
      m_RedGlowRightFadeIn, m_RedGlowRightFadeOut;
  std::unique_ptr<TLinePathTimeAnim> m_ShutterTopLeave, m_ShutterLeftLeave, m_ShutterBottomLeave, m_ShutterRightLeave;
  std::unique_ptr<TDelayAnim> m_EndDelay;
  std::unique_ptr<TAlphaAnim> m_ButtonGlowFadeIn, m_ButtonGlowFadeOut;
  std::unique_ptr<TLLibrarianEyeSaveState> m_ownRecord;
};
