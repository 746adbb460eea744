#pragma once
// Two close-ups that each hold one item to take and never close by themselves:
//   kind 38, "EPirateCardNote": a note on a card with a crystal tear lying on it; the
//     card's visible pixels are the inside of the frame;
//   kind 39, "LNet": a hoop net.
// Taking the item completes the kind.
#include <memory>

#include "core/records/closeups_three_records.h"
#include "vignettes/vignette_frames.h"

class TBaseSceneNode;
class TInventoryItemSceneNode;
class TSceneNode;
class TTextSceneNode;

class TPirateCardNoteVignette : public TCustomCollisionVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TPirateCardNoteVignette(TPirateCardNoteVignetteSaveState* saveState);
  ~TPirateCardNoteVignette() override;
  // The text's cached texture is made here, at the first open, on the main thread.
  void OnVignetteOpened() override;

  void OnTearPressed();

  TPirateCardNoteVignetteSaveState* m_SaveState;
  TBaseSceneNode* m_Root = nullptr;  // the tree's, from here down
  TSceneNode* m_Note = nullptr;
  TTextSceneNode* m_Text = nullptr;  // none when the font is missing
  TInventoryItemSceneNode* m_Tear = nullptr;

 private:
  TPirateCardNoteVignette(TPirateCardNoteVignetteSaveState* saveState, TSceneNode* note);
  bool m_TextCached = false;
  std::unique_ptr<TPirateCardNoteVignetteSaveState> m_ownRecord;
};

class TLNetVignette : public TCircleVignette {
 public:
  explicit TLNetVignette(TLNetSaveState* saveState);
  ~TLNetVignette() override;

  void OnNetClick();
  void CheckComplete();

  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_background = nullptr;
  TLNetSaveState* m_saveState;
  TInventoryItemSceneNode* m_Net = nullptr;

 private:
  TLNetVignette(TLNetSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TLNetSaveState> m_ownRecord;
};
