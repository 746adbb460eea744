#pragma once
// The tree in its pot and the four book spots of the tree room, in their least forms:
// the tree shows its season overlays and takes them away; a spot shows the book the
// record names, tells the level when a book is set, and colours its season's backdrop
// when it holds its own book. Taking books from the inventory comes with the full boards.
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TLTreeRoomVignette;

class TTwee : public TSceneNode {
 public:
  explicit TTwee(TLTreeRoomVignette* level);
  ~TTwee() override;

  // Takes away every overlay that shows.
  void Reset();
  void SetSpring();
  void SetSummer();
  void SetAutumn();
  void SetWinter();
  // The season calls so far, oldest first ("Spring", ..., "Reset").
  const std::vector<std::string>& SeasonCalls() const { return m_SeasonCalls; }
  void ReleaseAnimations();

  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_Pot;
  TSceneNode* m_Tree;  // the grown tree
  // The growth's start; in this form it fades the grown tree in.
  std::unique_ptr<TAlphaAnim> m_TreeState1FadeIn;

 private:
  std::vector<std::string> m_SeasonCalls;
};

class TBookSpot : public TSceneNode {
 public:
  // Pictures of the art folder for the spring, summer, autumn and winter books; answer:
  // "CRSpringBook", "CRSummerBook", "CRFallBook" or "CRWinterBook".
  TBookSpot(const std::string& springPicture, const std::string& summerPicture, const std::string& autumnPicture,
            const std::string& winterPicture, const std::string& answer, TLTreeRoomVignette* level, int32_t x,
            int32_t y);

  // Shows the book (empty: none), stores it in the record and asks the level to check
  // the books.
  void SetBook(const std::string& book);
  // Holding its own book while its backdrop shows in black and white: colours it.
  void CheckBook();
  // Holding its own book: deaf to the mouse, and its backdrop coloured when the record's
  // colour flag is set.
  void ApplySaveState();

  std::string m_Answer;
  TLTreeRoomVignette* m_Parent;

 private:
  std::string& RecordBook() const;
  bool ColorFlag() const;
  std::string Season() const;
};
