#pragma once
// Message dialogs: a localised text, or a series of texts shown one after the other, in
// a box on a darkened screen with an optional lit window around a character and an
// optional inventory item given when the box is clicked away.
//
// TDialogManager queues the dialogs asked for and shows them one at a time through its
// box (TDialogDisplay, dialog_display.h). The dialog on show stays first in the queue
// until its fade-out has ended, so a save made while it is up stores it first, with its
// text index set back by one: after loading, its current text is shown again.
//
// Queued dialogs are the dialogs' piece of the profile's progress file: a count, then
// one record of 561 bytes plus 256 per label for each dialog, in queue order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/text_scene_node.h"

class TBaseSceneNode;
class TBinaryReader;
class TBinaryWriter;
class TDialogDisplay;
struct TFont;

// The vignette kind that no vignette has (the kinds 0 .. 63 name vignettes).
constexpr int32_t kDialogNoVignette = 64;
// Who hears a dialog's click: nobody, or the current level; 0 and more name an item of
// the current screen set.
constexpr int32_t kDialogNoScriptItem = -1;
constexpr int32_t kDialogCurrentLevel = -2;

class TDialog {
 public:
  using TClosedCallBack = std::function<void()>;

  // Position -1 stands for the default centre (512, 384); a negative width means the
  // texts are not wrapped.
  TDialog(const std::string& label, const std::string& avatarPath, float x, float y, float maxTextWidth,
          TTextSceneNodeJustification justification);
  // Default position and width, then the layout string applied.
  TDialog(const std::string& label, const std::string& avatarPath, const std::string& layoutString);
  // A dialog read from the progress file at the reader's position.
  static std::unique_ptr<TDialog> CreateDecode(TBinaryReader& in);
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;

  void Init(const std::string& label, float x, float y, float maxTextWidth,
            TTextSceneNodeJustification justification);
  // Places the dialog by a layout string: items split at '|' and white space (quotes
  // keep an item whole), each a key and a decimal number split at ':'; keys X, Y, WIDTH,
  // CX, CY, CWIDTH and CHEIGHT, compared without case. X and Y are taken only when 0 or
  // more; an item without a number, or with one that does not read as a number, is left
  // out; other keys are ignored.
  void DecodeInfoString(const std::string& layoutString);
  void AddTextToSeries(const std::string& label);

  bool HasMoreDialogText() const;
  // The next label (empty when none is left), advancing the index.
  std::string GetNextDialogLabel();
  // The localised text of the next label.
  std::u16string GetNextDialogText();
  std::string GetFirstDialogLabel() const;
  // The label of the text shown last; empty before the first and for no labels.
  std::string GetCurrentDialogLabel() const;

  void SetOnClosedCallback(TClosedCallBack callBack) { m_OnCloseCallBack = std::move(callBack); }
  void ExecuteOnClosedCallback();

  // The widest and the highest of all the dialog's texts in the font, wrapped at
  // m_MaxTextWidth: the box is sized for the biggest text of a series.
  float GetTextWidth(TFont* font) const;
  float GetTextHeight(TFont* font) const;

  // isShown: the dialog is the one on show; its text index is then stored less one.
  void Encode(TBinaryWriter& out, bool isShown) const;
  // The label count is refused when its labels cannot fit in the rest of the file; a
  // vignette kind outside 0 .. 64 is read as no vignette. The closed callback is not
  // stored: a dialog read back has none.
  void Decode(TBinaryReader& in);

  const std::vector<std::string>& DialogLabels() const { return m_DialogLabels; }
  const std::string& ItemToAdd() const { return m_itemToAdd; }
  void SetItemToAdd(const std::string& item) { m_itemToAdd = item; }

  std::vector<std::string> m_DialogLabels;
  int32_t m_CurrentDialogLabelIndex = 0;
  float m_XPos = 512;
  float m_YPos = 384;
  float m_CharacterCircleXPos = 0;
  float m_CharacterCircleYPos = 0;
  float m_CharacterCircleXScale = 0;
  float m_CharacterCircleYScale = 0;
  bool m_IsPersistant = false;
  float m_MaxTextWidth = -1;
  TTextSceneNodeJustification m_TextJustification = TLeftJustify;
  int32_t m_ScriptItemTriggered = kDialogNoScriptItem;
  int32_t m_VignetteTriggered = kDialogNoVignette;
  TClosedCallBack m_OnCloseCallBack;
  std::string m_itemToAdd;

 private:
  TDialog() = default;
};

class TDialogManager {
 public:
  // The box is added to the dialog layer when one is given.
  explicit TDialogManager(TBaseSceneNode* dialogLayer = nullptr);
  // ClearDialog, then the queue and the box are freed.
  virtual ~TDialogManager();
  TDialogManager(const TDialogManager&) = delete;
  TDialogManager& operator=(const TDialogManager&) = delete;

  // --- the ways of asking; each queues a new dialog and shows the first queued one when
  // --- the box is free. The avatar path is taken and not kept: dialogs show no avatar.
  // Layout from "<label>_INFO" as the label files give it (the key itself when missing).
  virtual void ShowDialog(const std::string& label, const std::string& avatarPath);
  // Layout from "<label>_INFO", none when that label is missing.
  void ShowDialog(const std::string& label, const std::string& avatarPath, int32_t scriptItem);
  void ShowDialogInfo(const std::string& label, const std::string& infoLabel, const std::string& avatarPath,
                      int32_t scriptItem);
  void ShowDialogInfo(const std::string& label, const std::string& infoLabel, const std::string& avatarPath,
                      const std::string& itemToAdd, int32_t scriptItem);
  // No layout: the position (-1 for the default) and the width as given.
  void ShowDialog(const std::string& label, const std::string& avatarPath, int32_t scriptItem, float x, float y,
                  float maxTextWidth);
  void ShowDialog(const std::string& label, const std::string& avatarPath, TDialog::TClosedCallBack callBack);
  // vignette: the kind whose vignette hears the click.
  void ShowDialogForVignette(const std::string& label, const std::string& avatarPath, const std::string& itemToAdd,
                             int32_t vignette);
  void ShowDialog(const std::string& label, const std::string& avatarPath, const std::string& itemToAdd,
                  int32_t scriptItem);
  // Up to ten labels; empty ones are skipped.
  void ShowDialogSeries(const std::string& avatarPath, int32_t scriptItem, const std::vector<std::string>& labels);
  // Position and width as given, -1 included.
  void ShowDialogSeries(const std::string& avatarPath, int32_t scriptItem, float x, float y, float maxTextWidth,
                        const std::vector<std::string>& labels);
  void ShowPersistantDialog(const std::string& label);

  // A dialog of the first label with the default position and width, followed by every
  // later label that is not empty, in order.
  static std::unique_ptr<TDialog> CreateDialogSeries(const std::string& avatarPath,
                                                     const std::vector<std::string>& labels);
  // Queues the dialog, then ShowDialog().
  void ShowDialog(std::unique_ptr<TDialog> dialog);
  // The box shows the first queued dialog when it is free and the queue is not empty.
  virtual void ShowDialog();
  // From the box when a fade-out has ended: the dialog leaves the queue, its closed
  // callback runs, it is freed, and the next queued one is shown.
  void OnDialogClosed(TDialog* dialog);
  // Both act as a click on the box (a series moves on, a last text closes), persistent
  // or not, when a dialog is up.
  void HidePersistantDialog();
  void CloseDialog();
  // The box hides the dialog at once without its click; then every queued dialog is
  // freed (their items are not given).
  void ClearDialog();
  virtual bool IsDialogUp() const;
  bool IsMousedOver() const { return false; }
  // Moves the shown dialog's circle; a size and a box position are applied when given.
  void UpdateCurrentDialogInfo(const TVec3& circlePosition, const TVec3* circleSize = nullptr,
                               const TVec3* boxPosition = nullptr);
  std::string GetCurrentDialogDisplayedString() const;
  TDialog* GetCurrentDialogDisplayed() const;

  // The dialogs' piece of the progress file. Decode appends what it reads to the queue
  // and shows nothing; the screen code shows the first queued dialog later.
  void Encode(TBinaryWriter& out) const;
  void Decode(TBinaryReader& in);
  // The same at a running position of an open file; size bounds the counts read (a
  // negative size leaves them to the end-of-file check).
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position, int64_t size = -1);

  TDialogDisplay& DialogDisplay() { return *m_DialogDisplay; }
  const std::vector<std::unique_ptr<TDialog>>& DialogQueue() const { return m_DialogQueue; }

  std::vector<std::unique_ptr<TDialog>> m_DialogQueue;
  std::unique_ptr<TDialogDisplay> m_DialogDisplay;
};
