#pragma once
// The two glyph books that guard the library doors. Each shows an open book: twelve glyph
// tiles on the left page, slots on the right, lightning that flickers over the right page
// at random intervals and briefly shows some answers. The player carries glyphs into the
// slots; the record keeps the name lying in each slot.
//
// The griffin book's six slots want answers picked when its record was made; it publishes
// them as the script values "BookAnswer{TopLeft,MidLeft,BottomLeft,TopRight,MidRight,
// BottomRight}" while it is built. Its four corner slots, once right, lock and reveal the
// dragon book's glyph pictures; all six right solve it. The dragon book's four slots want
// the griffin book's corner answers point-reflected, read from those script values; its
// lightning shows the griffin book's two middle answers. The griffin book is built first
// (the screen set's close-up row lists it first), so the values are there.
//
// Carrying a glyph: the first press picks it up (it follows the mouse). A release over an
// empty slot puts it there. A release over an occupied slot keeps it on the cursor after
// a fresh pick-up (leaving its own slot), and sends it home otherwise. A release over no
// slot after moving less than 10 units keeps it on the cursor (click to pick up, click
// again to put down); after moving further it goes home. Of several slots under a glyph
// the last one in slot order counts.
//
// Whichever book is solved second marks both records completed, so each book is built
// again after a reload until both are solved. A record that already solves its book shows
// the solved look when the book is built, without replaying sounds, script values or task
// steps, which the profile already holds.
#include <array>
#include <initializer_list>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/library_book_records.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAlphaRandomAnim;
class TDelayAnim;
class TGlyphBookVignette;
class TTriggerListenerListener;

// A slot on the right page: a picture anchored at its centre, hit by a box of its size.
class TGlyphBookSlot : public TSceneNode {
 public:
  TGlyphBookSlot(TGlyphBookVignette* book, int32_t slotID, const std::string& name, const std::string& picture,
                 float x, float y);
  // Reached only where no glyph lies over the slot.
  void OnPress();

  class TGlyphBookGlyph* m_CurrentGlyph = nullptr;
  TGlyphBookVignette* m_Book;  // the close-up the slot belongs to
  int32_t m_SlotID;
};

// A glyph tile, carried between its home on the left page and the slots.
class TGlyphBookGlyph : public TSceneNode {
 public:
  TGlyphBookGlyph(TGlyphBookVignette* book, const std::string& name, const std::string& picture, float x, float y);
  void OnPress();
  void OnRelease();
  // Drops the glyph: into the slot under it when that slot is empty, otherwise home.
  void StopDragging();
  void LeaveSlot();
  void GoHome();

  std::string m_Name;  // "Glyph1" ... "Glyph12"
  TVec3 m_MousePosition;  // the mouse at the pick-up, design units
  TVec3 m_StartingPosition;  // home on the left page
  TGlyphBookVignette* m_Book;
  bool m_FirstClick = false;
  TGlyphBookSlot* m_CurrentSlot = nullptr;
};

class TGriffinSlot : public TGlyphBookSlot {
 public:
  TGriffinSlot(TGlyphBookVignette* book, int32_t slotID, float x, float y);
};
class TGriffinGlyph : public TGlyphBookGlyph {
 public:
  TGriffinGlyph(TGlyphBookVignette* book, int32_t number, float x, float y);
};
class TDragonSlot : public TGlyphBookSlot {
 public:
  TDragonSlot(TGlyphBookVignette* book, int32_t slotID, float x, float y);
};
class TDragonGlyph : public TGlyphBookGlyph {
 public:
  TDragonGlyph(TGlyphBookVignette* book, int32_t number, float x, float y);
};

// What both books share: the book picture as the close-up's inside (a click off the
// painted book closes it), the carried glyph, the lightning's flicker-and-pause cycle with
// its sparkle sound, the glow that closes the book once it is solved, and the skip.
class TGlyphBookVignette : public TCustomCollisionVignette {
 public:
  ~TGlyphBookVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  // The last slot in slot order that the glyph overlaps; none when it overlaps none.
  TGlyphBookSlot* SlotsCollide(TGlyphBookGlyph* glyph) const;
  // The glyph of that name (compared exactly, the last match wins); none when absent.
  TGlyphBookGlyph* GetGlyphByName(const std::string& name) const;
  // The mouse now, in design units.
  static TVec3 MouseInDesignUnits();

  // The record's side of a slot.
  virtual std::string StoredName(int32_t slot) const = 0;
  virtual void StoreName(int32_t slot, const std::string& name) = 0;
  // A glyph was just dropped into the empty slot by StopDragging.
  virtual void OnGlyphDropped(TGlyphBookSlot* /*slot*/) {}
  virtual void CheckWin() = 0;
  virtual void SetWinState() = 0;
  virtual const char* NeedGlyphTip() const = 0;

  void OnFlashEnd();
  void OnDelayEnd();
  // The glow has faded in: the book asks to be closed, not forced.
  void OnGlowFadeIn();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TGlyphBookGlyph* m_CurrentGlyph = nullptr;
  TBaseSceneNode* m_FlashRoot = nullptr;
  std::unique_ptr<TAlphaRandomAnim> m_FlashPulsateAnim;
  std::unique_ptr<TDelayAnim> m_FlashDelayAnim;
  TTriggerListenerListener* m_TriggerListenerListener = nullptr;  // the flicker's
  std::unique_ptr<TAlphaAnim> m_GlowAnim;  // on the book's glow picture
  TSceneNode* m_Glow = nullptr;
  TBaseSceneNode* m_tipCenter = nullptr;
  TBaseSceneNode* m_tipHintBar = nullptr;
  std::vector<TGlyphBookSlot*> m_Slots;
  std::vector<TGlyphBookGlyph*> m_Glyphs;

 protected:
  // background: the book picture, given a pixel-accurate hit volume here.
  TGlyphBookVignette(TSceneNode* background, int32_t kind, TVignetteBaseSaveState* record, const char* sparkSound);
  // The flicker over the flash root, the pause after it and the glow.
  void CreateAnimations();
  // Puts the glyph into the slot, both ways, and moves it there (no record change).
  void Seat(TGlyphBookGlyph* glyph, TGlyphBookSlot* slot);
  static void Lock(TBaseSceneNode* node);
  // The closing glow when playing; its end look at once when restoring.
  void ShowGlow(bool restoring);
  // Marks this record and the other book's completed in the current profile.
  void CompleteBoth(TVignetteBaseSaveState* own, int32_t otherKind);

  const char* m_SparkSound;
  // Set while the constructor applies the record: a win found then is shown silently.
  bool m_Restoring = false;
};

// Kind 21, "LDGriffinBook".
class TLDGriffinBookVignette : public TGlyphBookVignette {
 public:
  explicit TLDGriffinBookVignette(TLDGriffinBookSaveState* saveState);
  ~TLDGriffinBookVignette() override;

  std::string StoredName(int32_t slot) const override { return m_saveState->GetIndex(slot); }
  void StoreName(int32_t slot, const std::string& name) override { m_saveState->SetIndex(slot, name); }
  void CheckWin() override;
  void SetWinState() override;
  const char* NeedGlyphTip() const override { return "TIP_LDGriffinBook_NeedGlyph"; }

  TLDGriffinBookSaveState* SaveState() const { return m_saveState; }
  TGlyphBookGlyph* CurrentGlyph() const { return m_CurrentGlyph; }

  TLDGriffinBookSaveState* m_saveState;
  TSceneNode* m_LightningRight = nullptr;
  TSceneNode* m_Griffin = nullptr;  // the glow picture, named "Dragon"
  TAlphaAnim* m_GriffinAlphaAnim = nullptr;  // m_GlowAnim
  TBaseSceneNode* m_DragonRoot = nullptr;
  std::array<TSceneNode*, 4> m_DragonGlyphs{};
  std::unique_ptr<TAlphaAnim> m_GlyphsAlphaAnim;
  std::array<TSceneNode*, 2> m_AnswersLeft{};
  std::array<TSceneNode*, 2> m_AnswersRight{};

 private:
  TLDGriffinBookVignette(TLDGriffinBookSaveState* saveState, TSceneNode* background);
  void CreateTips();
  void CreateSlots();
  void CreateAnswers();
  void CreateGlyphs();
  void ApplySaveState();
  // Whether the slots hold glyphs named after their answers.
  bool SlotsRight(std::initializer_list<int32_t> slots) const;
  void Judge(bool restoring);
  void EnterWinState(bool restoring);
  std::unique_ptr<TLDGriffinBookSaveState> m_ownRecord;
};

// Kind 22, "LDDragonBook".
class TLDDragonBookVignette : public TGlyphBookVignette {
 public:
  explicit TLDDragonBookVignette(TLDDragonBookSaveState* saveState);
  ~TLDDragonBookVignette() override;

  std::string StoredName(int32_t slot) const override { return m_saveState->GetIndexSlots(slot); }
  void StoreName(int32_t slot, const std::string& name) override { m_saveState->SetIndexSlots(slot, name); }
  void OnGlyphDropped(TGlyphBookSlot* slot) override;
  void CheckWin() override;
  void SetWinState() override;
  const char* NeedGlyphTip() const override { return "TIP_LDDragonBook_NeedGlyph"; }

  TLDDragonBookSaveState* SaveState() const { return m_saveState; }
  // The glyph name each slot wants, from the griffin book's script values now.
  static std::string WantedName(int32_t slot);

  TLDDragonBookSaveState* m_saveState;
  TSceneNode* m_Lightning = nullptr;
  TSceneNode* m_Dragon = nullptr;
  TAlphaAnim* m_DragonAlphaAnim = nullptr;  // m_GlowAnim
  std::array<TSceneNode*, 2> m_Answers{};
  std::array<TBaseSceneNode*, 4> m_tipTalons{};

 private:
  TLDDragonBookVignette(TLDDragonBookSaveState* saveState, TSceneNode* background);
  void CreateTips();
  void CreateSlots();
  void CreateAnswers();
  void CreateGlyphs();
  void ApplySaveState();
  void Judge(bool restoring);
  void EnterWinState(bool restoring);
  std::unique_ptr<TLDDragonBookSaveState> m_ownRecord;
};
