#pragma once
// The other-games screen that the extras board opens: a wall of four picture frames
// showing the maker's other games, four to a page, paged with two hanging tassels that
// swing down and up when pulled. Pressing a picture opens its web address in the browser
// (http and https only). The games come from "Upsell\Upsell<language>.txt"; a missing
// list leaves the frames empty (logged). It is not a counted screen: the extras board
// stops its mouse while this screen is up and gets it back when the screen has closed.
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TMenuButton;
class TSceneNode;
class TVec3;
class TVectorTimePathAnim;

constexpr int32_t kUpsellFrames = 4;

// One game of the list: its caption and its address.
struct TUpsellEntry {
  std::u16string label;
  std::u16string link;
};

// The games of a list file's lines, numbered from 0 in the order read. Lines are
// name=value, both trimmed; blank lines, lines without "=" and names starting with "#" or
// ";" are skipped; a name's value is that of its first line. Game k is made when
// "Label<k>" is read, with the last "Link<k>" value read before it (or the one before
// that game's); numbering stops at the first gap. Names are compared exactly.
std::vector<TUpsellEntry> ParseUpsellList(const std::vector<std::u16string>& lines);
// The list file of the language: "Upsell\Upsell" + code + ".txt".
std::string UpsellListFile(const std::string& languageCode);
// The last page for that many games (0 with none).
int32_t UpsellMaxPage(int32_t items);

class TUpsellItem : public TBaseSceneNode {
 public:
  TUpsellItem(int32_t id, const std::u16string& labelText, const std::u16string& link);

  void OnMousedOver();
  void OnMousedOut();
  // Lights the picture and opens the address.
  void OnPressed();

  const std::u16string& Link() const { return m_Link; }
  const std::u16string& LabelText() const { return m_Label; }

  TSceneNode* m_Normal = nullptr;
  TSceneNode* m_Over = nullptr;
  int32_t m_ID = 0;
  std::u16string m_Link;
  std::u16string m_Label;
};

class TUpsellFrame : public TBaseSceneNode {
 public:
  TUpsellFrame(int32_t id, const TVec3& position);
  ~TUpsellFrame() override;

  // Puts the game in front of the ones given before, with its caption, fading it in.
  void SetUpsellItem(TUpsellItem* item);
  void Show(bool animate);
  void Hide(bool animate);
  void OnShowFinished() {}
  void OnHideFinished();
  bool GetIsAnimating() const;

  int32_t m_ID = 0;
  TSceneNode* m_Frame = nullptr;
  TBaseSceneNode* m_ItemRoot = nullptr;
  TUpsellItem* m_UpsellItem = nullptr;
  TTextSceneNode* m_Text = nullptr;
  bool m_Visible = true;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TAlphaAnim> m_UpsellItemFadeInAnim;
};

class TUpsellMenu : public TBaseSceneNode {
 public:
  TUpsellMenu();
  ~TUpsellMenu() override;

  // Reads the language's list and makes its games, last of the file first.
  void InitUpsellItems();
  void Show();
  void Hide();
  // Fills the frames for the current page; one or two games sit in the middle frames.
  void UpdatePaintings(bool animate);
  // Only when fully shown.
  void OnBackPressed();
  void OnLeftTasselPressed();
  void OnRightTasselPressed();
  void OnShowFinished() {}
  // Unloads the screen and gives the board its mouse back: nothing touches it after.
  void OnHideFinished();
  void OnLeftTasselAnimFinished();
  void OnRightTasselAnimFinished();

  int32_t ItemCount() const { return static_cast<int32_t>(m_UpsellItems.size()); }
  TUpsellItem* Item(int32_t index) const { return m_UpsellItems[static_cast<size_t>(index)]; }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  int32_t m_CurrentPage = 0;
  int32_t m_MaxPage = 0;
  TSceneNode* m_LeftTassel = nullptr;
  TSceneNode* m_RightTassel = nullptr;
  TSceneNode* m_RightTasselMask = nullptr;
  TBaseSceneNode* m_Motes = nullptr;
  std::vector<TUpsellItem*> m_UpsellItems;  // nodes of m_Root, last of the file first
  TUpsellFrame* m_UpsellFrames[kUpsellFrames] = {};
  TTextSceneNode* m_Exit = nullptr;
  TMenuButton* m_BackButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TAnimationPath> m_LeftTasselPullAnim;
  TVectorTimePathAnim* m_LeftTasselDownAnim = nullptr;  // owned by the pull path
  TVectorTimePathAnim* m_LeftTasselUpAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_RightTasselPullAnim;
  TVectorTimePathAnim* m_RightTasselDownAnim = nullptr;
  TVectorTimePathAnim* m_RightTasselUpAnim = nullptr;

 private:
  // A pull: the path started, the tassels and the pictures deaf until it ends.
  void Pull(TAnimationPath& path);
  void SetPullDeaf(bool deaf);
  std::unique_ptr<TAnimationPath> MakePull(TSceneNode* tassel, TVectorTimePathAnim*& down,
                                           TVectorTimePathAnim*& up);
};
