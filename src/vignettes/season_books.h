#pragma once
// The four season picture books of the children's room (kinds 31 to 34, "CRFallBook",
// "CRSpringBook", "CRWinterBook", "CRSummerBook"): a page with three or four empty
// outlines, invisible but clickable and sparkling, on each of which one piece found
// elsewhere is stuck. When every piece is on the page the book is finished: the autumn and
// spring books first show a half sketch to take, whose click queues the dialog that hands
// over the finished book and completes the record; the winter and summer books queue that
// dialog at once and complete when it is closed. Closing the book's own dialog closes the
// book through the vignette manager.
//
// The four share one body (TSeasonBookVignette) driven by a table of the book's pieces,
// names and order; each book and its piece node keep their own class.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/kite_book_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TInventoryItemSceneNode;
class TSeasonBookVignette;

// One outline of a book page.
struct TSeasonBookPieceRow {
  const char* image;
  float x, y;
  const char* item;
  const char* word;  // the tips' middle word
  const char* step;
  const char* sound;
};

// What makes one book: its pictures, names, pieces and the ways it differs.
struct TSeasonBookTable {
  int32_t kind;
  const char* folder;
  const char* pieceVisual;
  const char* pieceName;  // the node's name (and its glint group's) before its id
  const char* book;  // "Fall", "Spring", ...
  const char* task;
  std::vector<TSeasonBookPieceRow> pieces;
  bool fixedTips;  // one tip set for every piece ("PUZZLE_CR<Book>Book_FlowerNeeded", ...)
  bool keepHand;  // the placed piece's item is used up without dropping the hand
  bool completeBeforeStep;  // the completion check runs before the task step
  // The half sketch to take at the end; none for the books that hand over at once.
  const char* sketchItem;
  const char* sketchVisual;
  const char* sketchSound;
  const char* sketchStep;
};

const TSeasonBookTable& FallBookTable();
const TSeasonBookTable& SpringBookTable();
const TSeasonBookTable& WinterBookTable();
const TSeasonBookTable& SummerBookTable();

// An outline: hidden (clear, sparkling, the puzzle cursor) until its piece is placed,
// then shown (opaque, no sparkle, the pointer); a press goes to the book either way.
class TSeasonBookPiece : public TSceneNode {
 public:
  TSeasonBookPiece(TSeasonBookVignette* vignette, int32_t id, const std::string& imageFile);
  void Show();
  void Hide();
  void OnPress();

  TSeasonBookVignette* m_vignette;  // not owned
  int32_t m_id;
};

class TSeasonBookVignette : public TEllipseVignette {
 public:
  ~TSeasonBookVignette() override;

  // A press on outline id.
  void OnPiecePress(int32_t id);
  void OnSketchClick();
  // With every piece placed: shows the sketch (faded in with its sound, or at once), or
  // queues the dialog that hands over the book.
  void CheckComplete(bool animate);
  bool OnDialogClosed(const std::string& label) override;
  // A finished page whose dialog was never closed and is no longer queued queues it again.
  void OnVignetteOpened() override;

  std::string ReceivedLabel() const;
  std::string BookItem() const;
  bool PiecePlaced(int32_t id) const;

  const TSeasonBookTable& m_table;
  TVignetteBaseSaveState* m_record;  // the book's record (the factory's, or m_ownRecord)
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  std::vector<TSeasonBookPiece*> m_pieces;  // the tree's
  TInventoryItemSceneNode* m_sketch = nullptr;  // the tree's; none for winter and summer
  std::unique_ptr<TAlphaAnim> m_SketchFadeIn;

 protected:
  // placed: the record's piece flags; sketchTaken: the spring record's flag, else null.
  TSeasonBookVignette(const TSeasonBookTable& table, TVignetteBaseSaveState* record, bool* placed, bool* sketchTaken,
                      TSceneNode* background);
  static TSceneNode* NewBackground(const TSeasonBookTable& table);
  // Each book builds its own piece class.
  virtual TSeasonBookPiece* NewPiece(int32_t id, const std::string& imageFile) = 0;
  void Build();

 private:
  void CreateObjects();
  void ApplySaveState();
  bool AllPlaced() const;
  void QueueReceived();

  bool* m_placed;
  bool* m_sketchTaken;
};

// Kind 31: mushrooms and leaves; a half acorn sketch to take.
class TCRFallBookStamp : public TSeasonBookPiece {
 public:
  using TSeasonBookPiece::TSeasonBookPiece;
};
class TCRFallBookVignette : public TSeasonBookVignette {
 public:
  // The autumn book's pieces.
  enum TStampType : int32_t { TFatShroom = 0, TSkinnyShroom = 1, TLeaf = 2, TOakLeaf = 3, NUM_STAMPS = 4 };
  explicit TCRFallBookVignette(TCRFallBookSaveState* saveState);
  TCRFallBookSaveState* m_saveState;

 private:
  TCRFallBookVignette(TCRFallBookSaveState* saveState, std::unique_ptr<TCRFallBookSaveState> own);
  TSeasonBookPiece* NewPiece(int32_t id, const std::string& imageFile) override;
  std::unique_ptr<TCRFallBookSaveState> m_ownRecord;
};

// Kind 32: four blue flowers; a half carrot sketch to take.
class TCRSpringBookFlower : public TSeasonBookPiece {
 public:
  using TSeasonBookPiece::TSeasonBookPiece;
};
class TCRSpringBookVignette : public TSeasonBookVignette {
 public:
  explicit TCRSpringBookVignette(TCRSpringBookSaveState* saveState);
  TCRSpringBookSaveState* m_saveState;

 private:
  TCRSpringBookVignette(TCRSpringBookSaveState* saveState, std::unique_ptr<TCRSpringBookSaveState> own);
  TSeasonBookPiece* NewPiece(int32_t id, const std::string& imageFile) override;
  std::unique_ptr<TCRSpringBookSaveState> m_ownRecord;
};

// Kind 33: three snowflakes; the book is handed over at once.
class TCRWinterBookFlake : public TSeasonBookPiece {
 public:
  using TSeasonBookPiece::TSeasonBookPiece;
};
class TCRWinterBookVignette : public TSeasonBookVignette {
 public:
  enum TFlakeType : int32_t { TFlake1 = 0, TFlake2 = 1, TFlake3 = 2, NUM_FLAKES = 3 };
  explicit TCRWinterBookVignette(TCRWinterBookSaveState* saveState);
  TCRWinterBookSaveState* m_saveState;

 private:
  TCRWinterBookVignette(TCRWinterBookSaveState* saveState, std::unique_ptr<TCRWinterBookSaveState> own);
  TSeasonBookPiece* NewPiece(int32_t id, const std::string& imageFile) override;
  std::unique_ptr<TCRWinterBookSaveState> m_ownRecord;
};

// Kind 34: a felt and paper menagerie; the book is handed over at once.
class TCRSummerBookStamp : public TSeasonBookPiece {
 public:
  using TSeasonBookPiece::TSeasonBookPiece;
};
class TCRSummerBookVignette : public TSeasonBookVignette {
 public:
  // The summer book's pieces (unrelated to the autumn book's).
  enum TStampType : int32_t { TButterfly = 0, TFeltGrasshopper = 1, TPaperBee = 2, TPaperFrog = 3, NUM_STAMPS = 4 };
  explicit TCRSummerBookVignette(TCRSummerBookSaveState* saveState);
  TCRSummerBookSaveState* m_saveState;

 private:
  TCRSummerBookVignette(TCRSummerBookSaveState* saveState, std::unique_ptr<TCRSummerBookSaveState> own);
  TSeasonBookPiece* NewPiece(int32_t id, const std::string& imageFile) override;
  std::unique_ptr<TCRSummerBookSaveState> m_ownRecord;
};
