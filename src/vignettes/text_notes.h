#pragma once
// The text notes: eleven read-only close-ups of a note, a poster or a page. A background
// picture centred on the kind's point, most with a handwritten text over it, three with a
// decoration (a flickering light, a sheet of paper, a puddle). Nothing is placed or taken;
// the reader closes a note by a click outside its frame.
//
// Every kind but the two pop-up book notes is a circle whose radius is half its picture's
// width, and its first opening ends the record's sparkle; the pop-up book notes are the
// picture's own rectangle and leave the sparkle alone. A note never completes its record,
// so it is built with its screen set every time.
//
// The text is drawn once into a texture (the two narrow columns of the bookcase note are
// drawn directly); that texture is only sized here, on the loading thread, and is filled
// on the main thread when the note is first drawn.
#include <memory>

#include "core/records/closeups_one_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaRandomAnim;
class TSceneNode;
class TTextSceneNode;

// One note of either frame; the named classes below fix the kind and the record class.
template <class Frame>
class TTextNoteVignette : public Frame {
 public:
  TTextNoteVignette(int32_t kind, TVignetteBaseSaveState* saveState);
  ~TTextNoteVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TVignetteBaseSaveState* m_saveState;
  // The kind's own nodes, under the background; null where the kind has none.
  TTextSceneNode* m_text = nullptr;       // the single text
  TTextSceneNode* m_leftText = nullptr;   // the bookcase note's two columns
  TTextSceneNode* m_rightText = nullptr;
  TSceneNode* m_Flicker = nullptr;  // the desk note and the book bridge note
  TSceneNode* m_Paper = nullptr;    // the book bridge note
  TSceneNode* m_Puddle = nullptr;   // the second beacon's note
  std::unique_ptr<TAlphaRandomAnim> m_FlickerAnim;

 private:
  TTextNoteVignette(int32_t kind, TVignetteBaseSaveState* saveState, TSceneNode* background);
  void Build();
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TVignetteBaseSaveState> m_ownRecord;
};

#define TEXT_NOTE_CLASSES(X)                                                    \
  X(ELBPopupNote, TLBPopupNoteVignette, TRectangleVignette, TLBPopupNoteSaveState)    \
  X(ELBPopupNote2, TLBPopupNote2Vignette, TRectangleVignette, TLBPopupNote2SaveState) \
  X(ELDeskNote, TLDeskNoteVignette, TCircleVignette, TLDeskNoteSaveState)             \
  X(EUndertakerNote, TUndertakerNoteVignette, TCircleVignette, TUndertakerNoteSaveState) \
  X(EToadPosterNote, TToadPosterNoteVignette, TCircleVignette, TToadPosterNoteSaveState) \
  X(ECryptGateNote, TCryptGateNoteVignette, TCircleVignette, TCryptGateNoteSaveState)  \
  X(EU1Note, TU1NoteVignette, TCircleVignette, TU1NoteSaveState)                       \
  X(EBeacon2Note, TBeacon2NoteVignette, TCircleVignette, TBeacon2NoteSaveState)        \
  X(ELBookBridgeNote, TLBookBridgeNoteVignette, TCircleVignette, TLBookBridgeNoteSaveState) \
  X(ELBookcaseNote, TLBookcaseNoteVignette, TCircleVignette, TLBookcaseNoteSaveState)  \
  X(ELBookcaseNote2, TLBookcaseNote2Vignette, TCircleVignette, TLBookcaseNote2SaveState)

#define DECLARE_TEXT_NOTE_CLASS(Kind, Class, Frame, Record)                              \
  class Class : public TTextNoteVignette<Frame> {                                        \
   public:                                                                                \
    explicit Class(Record* saveState) : TTextNoteVignette<Frame>(Kind, saveState) {}     \
  };
TEXT_NOTE_CLASSES(DECLARE_TEXT_NOTE_CLASS)
#undef DECLARE_TEXT_NOTE_CLASS
