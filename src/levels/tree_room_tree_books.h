#pragma once
// The tree in its pot and the four book spots of the tree room.
//
// The tree grows in four cross-faded stages once the room is powered and then dresses
// for the season the player completed on the felt board (blossom and flowers, green
// leaves, autumn leaves or snow). Every end of a season fade asks the four spots to
// release their decals.
//
// A spot on the shelf expects one of the four season books. A wrong book can be taken
// back or swapped; the right one locks the spot, lights its glow, completes the season
// task's step and colours the season's backdrop; once the season is done and the tree
// shows it, the spot sets the season's decal floating.
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TBackdrop;
class TDecal;
class TLTreeRoomVignette;

class TTwee : public TSceneNode {
 public:
  explicit TTwee(TLTreeRoomVignette* level);
  ~TTwee() override;

  // Fades out each overlay that shows fully (one still fading is left alone).
  void Reset();
  // Fade in the season's overlays that are not fully shown yet.
  void SetSpring();
  void SetSummer();
  void SetAutumn();
  void SetWinter();
  // "Spring" (flowers show), else "Summer" (green leaves), else "Autumn", else "Winter"
  // (snow), else empty.
  std::string GetCurrentSeason() const;

  void OnTree1FadeIn();
  void OnTree2FadeIn();
  void OnTree3FadeIn();
  // The end of a season overlay's fade: the spots may release their decals.
  void OnFadeIn();
  void OnPotClick();
  // Stops the fades without their listeners (the level is being freed).
  void ReleaseAnimations();

  TSceneNode* TreeState1() const { return m_TreeState1; }
  TSceneNode* Tree() const { return m_Tree; }
  TAlphaAnim* TreeState1FadeIn() const { return m_TreeState1FadeIn.get(); }

  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_TreeState1;
  TSceneNode* m_TreeState2;
  TSceneNode* m_TreeState3;
  TSceneNode* m_Tree;  // the grown tree
  TSceneNode* m_LeavesGreen;
  TSceneNode* m_Snow;
  TSceneNode* m_TreeFlowers;
  TSceneNode* m_Flowers;
  TSceneNode* m_FallLeaves;
  TSceneNode* m_Pot;
  std::unique_ptr<TAlphaAnim> m_TreeState1FadeIn, m_TreeState1FadeOut;
  std::unique_ptr<TAlphaAnim> m_TreeState2FadeIn, m_TreeState2FadeOut;
  std::unique_ptr<TAlphaAnim> m_TreeState3FadeIn, m_TreeState3FadeOut;
  std::unique_ptr<TAlphaAnim> m_TreeFadeIn;
  std::unique_ptr<TAlphaAnim> m_GreenFadeIn, m_GreenFadeOut;
  std::unique_ptr<TAlphaAnim> m_SnowFadeIn, m_SnowFadeOut;
  std::unique_ptr<TAlphaAnim> m_TreeFlowersFadeIn, m_TreeFlowersFadeOut;
  std::unique_ptr<TAlphaAnim> m_FlowersFadeIn, m_FlowersFadeOut;
  std::unique_ptr<TAlphaAnim> m_FallLeavesFadeIn, m_FallLeavesFadeOut;
};

class TBookSpot : public TSceneNode {
 public:
  // Pictures of the art folder for the spring, summer, autumn and winter books; answer:
  // "CRSpringBook", "CRSummerBook", "CRFallBook" or "CRWinterBook". The glow goes onto
  // the level's main-ground layer.
  TBookSpot(const std::string& springPicture, const std::string& summerPicture, const std::string& autumnPicture,
            const std::string& winterPicture, const std::string& answer, TLTreeRoomVignette* level, int32_t x,
            int32_t y);
  ~TBookSpot() override;

  static bool ItemIsBook(const std::string& item);
  // Shows the book (a shown one goes back to the inventory first); empty: the spot is
  // emptied and the record left as it is.
  void SetBook(const std::string& book);
  void OnClick();
  // The record's state of the right book in this spot, as node state only: the spot
  // locked, the backdrop coloured and the glow lit when the colour flag is set and the
  // decal not yet released. Runs on the loading thread.
  void ApplySaveState();
  // After the backdrop unrolled: colours it when the right book is in.
  void CheckBook();
  // Sets the season's decal floating when the season is done or the tree shows it.
  void ActivateDecals();
  void ReleaseAnimations();

  std::string m_Answer;
  TLTreeRoomVignette* m_Parent;
  TSceneNode* m_BookGlow;
  std::unique_ptr<TAlphaAnim> m_GlowFadeIn;
  std::unique_ptr<TAlphaAnim> m_GlowFadeOut;

 private:
  struct TRow;
  const TRow& Row() const;
  std::string& RecordBook() const;
  bool& ColorFlag() const;
  TBackdrop* SeasonBackdrop() const;
  TDecal* SeasonDecal() const;
  void GiveShownBookBack();
  // While the level applies its record: no inventory or scene-item calls.
  bool Restoring() const;
};
