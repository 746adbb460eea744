/*
 * Builds message dialogs, queues them, shows them one at a time through the dialog box, and saves
 * and restores the queue. The various show calls differ in where the layout comes from and in who
 * hears of the close: a script item, a vignette or a callback. The queue owns the dialogs; the box
 * borrows the front one, which stays queued while it is shown. When the box reports the end, that
 * dialog leaves the queue, its callback runs and the next front comes up. Within a dialog, an
 * index walks the series of texts.
 */
#include "services/dialogs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/binary_codec.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "services/dialog_display.h"

namespace {

// The place used for a coordinate given as -1.
constexpr float kDefaultX = 512;
constexpr float kDefaultY = 384;
// A stored dialog without its labels; each label adds a 256-byte text.
constexpr int64_t kLabelBytes = 256;

// Label texts are wide; the layout keys and numbers are plain ASCII, so anything else
// becomes a character that no key or number contains.
std::string Narrow(const std::u16string& text) {
  // One character comes out for each that goes in. The replacement 0x7f lies above the space, so
  // it does not count as blank when the text is split later.
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '\x7f';
  return out;
}

// Control characters count as blank too. Without the unsigned cast, bytes above 127 would be
// negative where char is signed and would pass as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Splits at the delimiter and at white space; white space between items is skipped and
// an item in double quotes is kept whole (a doubled quote inside stands for one).
std::vector<std::string> SplitDelimited(const std::string& text, char delimiter) {
  // With '|' as the delimiter, X:5 | Y:6||Z gives X:5, Y:6, an empty item and Z. A delimiter at
  // the very end adds no empty item.
  std::vector<std::string> items;
  size_t i = 0;
  const size_t n = text.size();
  const auto skipBlanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  // Blanks are skipped before each round, so a round starts on an item or on a delimiter. One that
  // starts on a delimiter stores an empty item and then steps over it, so the loop moves on each
  // time and ends.
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      // A quote that is never closed takes the rest of the text, blanks and delimiters included.
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != delimiter && !IsBlank(text[i])) item += text[i++];
    }
    items.push_back(item);
    skipBlanks();
    // Blanks alone already separate items, so the delimiter may be absent here. Just one is taken;
    // a second one begins an empty item.
    if (i < n && text[i] == delimiter) {
      ++i;
      skipBlanks();
    }
  }
  return items;
}

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A decimal number taking the whole text.
bool ReadNumber(const std::string& text, float& value) {
  // Needed because strtod stops at once on an empty text, right at its end, and the test below
  // would then accept it as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use: for 12px that is the p, so the text is
  // refused and value keeps what it had.
  if (end == nullptr || *end != '\0') return false;
  value = static_cast<float>(v);
  return true;
}

// The localised "<label>_INFO", empty when that label does not exist (the lookup then
// gives the key back).
std::string InfoLayout(const std::string& label, bool emptyWhenMissing) {
  const std::string key = label + "_INFO";
  const std::string text = Narrow(GetLabel(key));
  // A missing INTRO_INFO comes back as its own key. Passed on as a layout it would hold no
  // key:number pair, so the default place would stand in that case too.
  if (emptyWhenMissing && text == key) return std::string();
  return text;
}

// Lays the localised text out in a temporary node just to read its size. It measures left and top
// justified, whatever justification the dialog itself has.
TTextSceneNode MeasureNode(const std::string& label, TFont* font, float wrapWidth) {
  return TTextSceneNode(GetLabel(label), font, wrapWidth, TLeftJustify, TVeritcleTopJustify, 1, true, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TDialog

TDialog::TDialog(const std::string& label, const std::string& /*avatarPath*/, float x, float y, float maxTextWidth,
                 TTextSceneNodeJustification justification) {
  Init(label, x, y, maxTextWidth, justification);
}

TDialog::TDialog(const std::string& label, const std::string& /*avatarPath*/, const std::string& layoutString) {
  // Init must come first: it sets the defaults, and the layout string then replaces only the
  // values it names.
  Init(label, -1, -1, -1, TLeftJustify);
  DecodeInfoString(layoutString);
}

std::unique_ptr<TDialog> TDialog::CreateDecode(TBinaryReader& in) {
  // No Init is needed, since Decode reads or resets each field that Init sets.
  std::unique_ptr<TDialog> dialog(new TDialog());
  dialog->Decode(in);
  return dialog;
}

void TDialog::Init(const std::string& label, float x, float y, float maxTextWidth,
                   TTextSceneNodeJustification justification) {
  m_DialogLabels.assign(1, label);
  // The index is that of the next text to hand out, so 0 means that none has been shown yet.
  m_CurrentDialogLabelIndex = 0;
  // Only exactly -1 selects the default: -1 gives 512, while -2 is kept as a position.
  m_XPos = x == -1 ? kDefaultX : x;
  m_YPos = y == -1 ? kDefaultY : y;
  m_MaxTextWidth = maxTextWidth;
  m_TextJustification = justification;
  m_ScriptItemTriggered = kDialogNoScriptItem;
  m_VignetteTriggered = kDialogNoVignette;
  m_OnCloseCallBack = nullptr;
  m_itemToAdd.clear();
  m_IsPersistant = false;
  m_CharacterCircleXPos = m_CharacterCircleYPos = 0;
  m_CharacterCircleXScale = m_CharacterCircleYScale = 0;
}

void TDialog::DecodeInfoString(const std::string& layoutString) {
  // Pairs may be parted by a bar or by blanks, but a pair itself must hold no blank, as this first
  // split would cut it in two. X:100|Y:-1|WIDTH:300 on a fresh dialog gives x 100, leaves y at 384
  // and sets the width to 300.
  for (const std::string& item : SplitDelimited(layoutString, '|')) {
    const std::vector<std::string> parts = SplitDelimited(item, ':');
    float value = 0;
    // Items without a value or with an unreadable number are passed over, and the rest of the
    // layout still counts. Unknown keys are ignored as well, and of a repeated key the last
    // accepted value stands.
    if (parts.size() < 2 || !ReadNumber(parts[1], value)) continue;
    const std::string key = Upper(parts[0]);
    if (key == "X") {
      // A negative place is ignored, so the one set by Init stays.
      if (value >= 0) m_XPos = value;
    } else if (key == "Y") {
      if (value >= 0) m_YPos = value;
    } else if (key == "WIDTH") {
      m_MaxTextWidth = value;
    } else if (key == "CX") {
      m_CharacterCircleXPos = value;
    } else if (key == "CY") {
      m_CharacterCircleYPos = value;
    } else if (key == "CWIDTH") {
      m_CharacterCircleXScale = value;
    } else if (key == "CHEIGHT") {
      m_CharacterCircleYScale = value;
    }
  }
}

void TDialog::AddTextToSeries(const std::string& label) { m_DialogLabels.push_back(label); }

// With two labels this holds at index 0 and 1 and fails at 2, when the last text has been handed
// out.
bool TDialog::HasMoreDialogText() const {
  return m_CurrentDialogLabelIndex < static_cast<int32_t>(m_DialogLabels.size());
}

std::string TDialog::GetNextDialogLabel() {
  // The test for a negative index is separate because HasMoreDialogText compares signed numbers
  // and would let one through.
  if (m_CurrentDialogLabelIndex < 0 || !HasMoreDialogText()) return std::string();
  return m_DialogLabels[static_cast<size_t>(m_CurrentDialogLabelIndex++)];
}

// Moves the series on just as GetNextDialogLabel does, so calling both for one text would skip a
// text.
std::u16string TDialog::GetNextDialogText() { return GetLabel(GetNextDialogLabel()); }

std::string TDialog::GetFirstDialogLabel() const {
  return m_DialogLabels.empty() ? std::string() : m_DialogLabels.front();
}

std::string TDialog::GetCurrentDialogLabel() const {
  // The index already points past the text on show, hence the step back. Before the first text
  // this gives -1 and so an empty label.
  const int32_t index = m_CurrentDialogLabelIndex - 1;
  if (index < 0 || index >= static_cast<int32_t>(m_DialogLabels.size())) return std::string();
  return m_DialogLabels[static_cast<size_t>(index)];
}

void TDialog::ExecuteOnClosedCallback() {
  if (m_OnCloseCallBack) m_OnCloseCallBack();
}

// The widest text of the whole series, so that one box size can hold each of them. Each call lays
// out all the labels again.
float TDialog::GetTextWidth(TFont* font) const {
  float width = 0;
  for (const std::string& label : m_DialogLabels)
    width = std::max(width, MeasureNode(label, font, m_MaxTextWidth).GetTextWidth());
  return width;
}

// Taken apart from the width: texts of 300 x 20 and 200 x 60 measure 300 x 60 together.
float TDialog::GetTextHeight(TFont* font) const {
  float height = 0;
  for (const std::string& label : m_DialogLabels)
    height = std::max(height, MeasureNode(label, font, m_MaxTextWidth).GetTextBlockHeight());
  return height;
}

// The order and sizes of the fields must match Decode exactly. The closing callback is not
// written, so a restored dialog has none.
void TDialog::Encode(TBinaryWriter& out, bool isShown) const {
  const int32_t count = static_cast<int32_t>(m_DialogLabels.size());
  out.I32(count);
  for (const std::string& label : m_DialogLabels) out.Name(label);
  // While the first text is on show the index is 1 and 0 is stored; after loading,
  // GetNextDialogLabel hands out that first text again.
  out.I32(isShown ? m_CurrentDialogLabelIndex - 1 : m_CurrentDialogLabelIndex);
  const uint8_t reserved[256] = {};
  out.Bytes(reserved, 256);
  out.F32(m_XPos);
  out.F32(m_YPos);
  out.F32(m_MaxTextWidth);
  out.I32(static_cast<int32_t>(m_TextJustification));
  out.I32(m_ScriptItemTriggered);
  out.I32(m_VignetteTriggered);
  out.Name(m_itemToAdd);
  out.F32(m_CharacterCircleXPos);
  out.F32(m_CharacterCircleYPos);
  out.F32(m_CharacterCircleXScale);
  out.F32(m_CharacterCircleYScale);
  out.Bool(m_IsPersistant);
}

void TDialog::Decode(TBinaryReader& in) {
  int32_t count = 0;
  in.I32(count);
  // Checked before the count sizes the label list below.
  in.CheckUnbounded(count, kLabelBytes, "dialog label");
  m_DialogLabels.assign(static_cast<size_t>(count), std::string());
  for (std::string& label : m_DialogLabels) in.Name(label);
  in.I32(m_CurrentDialogLabelIndex);
  // A damaged index must not reach past the labels.
  m_CurrentDialogLabelIndex = std::clamp(m_CurrentDialogLabelIndex, 0, count);
  uint8_t reserved[256];
  in.Bytes(reserved, 256);
  in.F32(m_XPos);
  in.F32(m_YPos);
  in.F32(m_MaxTextWidth);
  int32_t justification = 0;
  in.I32(justification);
  // The number is tested before the cast, so that a value outside the three justifications never
  // becomes one.
  m_TextJustification = justification >= 0 && justification <= 2 ? static_cast<TTextSceneNodeJustification>(justification)
                                                                  : TLeftJustify;
  in.I32(m_ScriptItemTriggered);
  in.I32(m_VignetteTriggered);
  // Values out of range become "no vignette", so the index cannot name a vignette that does not
  // exist.
  if (m_VignetteTriggered < 0 || m_VignetteTriggered > kDialogNoVignette) m_VignetteTriggered = kDialogNoVignette;
  in.Name(m_itemToAdd);
  in.F32(m_CharacterCircleXPos);
  in.F32(m_CharacterCircleYPos);
  in.F32(m_CharacterCircleXScale);
  in.F32(m_CharacterCircleYScale);
  in.Bool(m_IsPersistant);
  m_OnCloseCallBack = nullptr;
}

// ---------------------------------------------------------------------------------------
// TDialogManager

TDialogManager::TDialogManager(TBaseSceneNode* dialogLayer)
    : m_DialogDisplay(std::make_unique<TDialogDisplay>(*this, dialogLayer)) {}

// The order matters: the box lets go of its dialog before the queue frees it, and leaves its
// parent node before it is itself destroyed.
TDialogManager::~TDialogManager() {
  ClearDialog();
  if (TBaseSceneNode* parent = m_DialogDisplay->GetParent()) parent->RemoveChild(m_DialogDisplay.get(), true);
  m_DialogDisplay.reset();
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& avatarPath) {
  ShowDialog(std::make_unique<TDialog>(label, avatarPath, InfoLayout(label, false)));
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& avatarPath, int32_t scriptItem) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, InfoLayout(label, true));
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

// The layout comes from a label of its own rather than from the dialog's label with _INFO, so
// several dialogs can share one.
void TDialogManager::ShowDialogInfo(const std::string& label, const std::string& infoLabel,
                                    const std::string& avatarPath, int32_t scriptItem) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, Narrow(GetLabel(infoLabel)));
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialogInfo(const std::string& label, const std::string& infoLabel,
                                    const std::string& avatarPath, const std::string& itemToAdd,
                                    int32_t scriptItem) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, Narrow(GetLabel(infoLabel)));
  dialog->m_itemToAdd = itemToAdd;
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& avatarPath, int32_t scriptItem, float x,
                                float y, float maxTextWidth) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, x, y, maxTextWidth, TLeftJustify);
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& avatarPath,
                                TDialog::TClosedCallBack callBack) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, InfoLayout(label, true));
  dialog->SetOnClosedCallback(std::move(callBack));
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialogForVignette(const std::string& label, const std::string& avatarPath,
                                           const std::string& itemToAdd, int32_t vignette) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, InfoLayout(label, true));
  dialog->m_itemToAdd = itemToAdd;
  dialog->m_VignetteTriggered = vignette;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& avatarPath,
                                const std::string& itemToAdd, int32_t scriptItem) {
  auto dialog = std::make_unique<TDialog>(label, avatarPath, InfoLayout(label, true));
  dialog->m_itemToAdd = itemToAdd;
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

// A series does not look up an _INFO layout; it takes the default place and a text width of -1.
void TDialogManager::ShowDialogSeries(const std::string& avatarPath, int32_t scriptItem,
                                      const std::vector<std::string>& labels) {
  auto dialog = CreateDialogSeries(avatarPath, labels);
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowDialogSeries(const std::string& avatarPath, int32_t scriptItem, float x, float y,
                                      float maxTextWidth, const std::vector<std::string>& labels) {
  auto dialog = CreateDialogSeries(avatarPath, labels);
  // Taken as given: -1 here is a position, not the default.
  dialog->m_XPos = x;
  dialog->m_YPos = y;
  dialog->m_MaxTextWidth = maxTextWidth;
  dialog->m_ScriptItemTriggered = scriptItem;
  ShowDialog(std::move(dialog));
}

void TDialogManager::ShowPersistantDialog(const std::string& label) {
  auto dialog = std::make_unique<TDialog>(label, std::string(), InfoLayout(label, true));
  dialog->m_IsPersistant = true;
  ShowDialog(std::move(dialog));
}

std::unique_ptr<TDialog> TDialogManager::CreateDialogSeries(const std::string& avatarPath,
                                                            const std::vector<std::string>& labels) {
  auto dialog = std::make_unique<TDialog>(labels.empty() ? std::string() : labels.front(), avatarPath, -1.0f, -1.0f,
                                          -1.0f, TLeftJustify);
  // At most ten labels are used and empty ones after the first are dropped: A, empty, B gives the
  // series A, B. The first is kept even when empty, so the dialog has at least one entry.
  for (size_t i = 1; i < labels.size() && i < 10; ++i) {
    if (!labels[i].empty()) dialog->AddTextToSeries(labels[i]);
  }
  return dialog;
}

// Takes the dialog over. If another is on show, this one waits behind it.
void TDialogManager::ShowDialog(std::unique_ptr<TDialog> dialog) {
  m_DialogQueue.push_back(std::move(dialog));
  ShowDialog();
}

void TDialogManager::ShowDialog() {
  // Makes the call harmless at any time, which lets both queueing and closing end with it.
  if (m_DialogDisplay->IsDisplaying() || m_DialogQueue.empty()) return;
  // The front is not popped: the box holds a plain pointer to it, and Encode must still find it in
  // the queue.
  m_DialogDisplay->ShowDialog(m_DialogQueue.front().get());
}

void TDialogManager::OnDialogClosed(TDialog* dialog) {
  // Searched by address, not assumed to be at the front. A dialog no longer queued is skipped, and
  // the next one is still shown.
  const auto it = std::find_if(m_DialogQueue.begin(), m_DialogQueue.end(),
                               [dialog](const std::unique_ptr<TDialog>& d) { return d.get() == dialog; });
  if (it != m_DialogQueue.end()) {
    // Moved out first, so that the dialog lives until its callback has returned, while a callback
    // that queues or clears dialogs no longer finds it in the queue.
    std::unique_ptr<TDialog> closed = std::move(*it);
    m_DialogQueue.erase(it);
    // The dialog is freed at the end of this block, so the box must not keep its pointer.
    if (m_DialogDisplay->CurrentDialog() == closed.get()) m_DialogDisplay->ForgetDialog();
    closed->ExecuteOnClosedCallback();
  }
  ShowDialog();
}

void TDialogManager::HidePersistantDialog() {
  if (IsDialogUp()) m_DialogDisplay->OnDialogPressed();
}

// Acts as a click on the box, so a series with texts left moves on instead of closing, and a press
// during a fade or the delay does nothing.
void TDialogManager::CloseDialog() {
  if (IsDialogUp()) m_DialogDisplay->OnDialogPressed();
}

// Drops the whole queue without running closing callbacks, and without giving the item of the
// dialog on show.
void TDialogManager::ClearDialog() {
  if (IsDialogUp()) m_DialogDisplay->Hide(false);
  // Must precede the clearing of the queue, which frees the dialog the box may still point to.
  m_DialogDisplay->ForgetDialog();
  m_DialogQueue.clear();
}

bool TDialogManager::IsDialogUp() const { return m_DialogDisplay->IsDisplaying(); }

void TDialogManager::UpdateCurrentDialogInfo(const TVec3& circlePosition, const TVec3* circleSize,
                                             const TVec3* boxPosition) {
  m_DialogDisplay->UpdateCurrentDialogInfo(circlePosition, circleSize, boxPosition);
}

std::string TDialogManager::GetCurrentDialogDisplayedString() const {
  return m_DialogDisplay->GetCurrentDialogDisplayedString();
}

TDialog* TDialogManager::GetCurrentDialogDisplayed() const { return m_DialogDisplay->GetCurrentDialogDisplayed(); }

void TDialogManager::Encode(TBinaryWriter& out) const {
  const int32_t count = static_cast<int32_t>(m_DialogQueue.size());
  out.I32(count);
  // Only a dialog really on show is stored one text back; the waiting ones keep their index
  // unchanged.
  const TDialog* shown = m_DialogDisplay->IsDisplaying() ? m_DialogDisplay->CurrentDialog() : nullptr;
  for (const auto& dialog : m_DialogQueue) dialog->Encode(out, dialog.get() == shown);
}

// Appends behind whatever is queued and shows nothing; a later ShowDialog() brings the front up.
void TDialogManager::Decode(TBinaryReader& in) {
  int32_t count = 0;
  in.I32(count);
  for (int32_t i = 0; i < count; ++i) m_DialogQueue.push_back(TDialog::CreateDecode(in));
}

void TDialogManager::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "dialog queue", "Dialogs");
  Encode(out);
}

void TDialogManager::Decode(int32_t handle, int32_t& position, int64_t size) {
  TBinaryReader in(handle, position, size);
  Decode(in);
}
