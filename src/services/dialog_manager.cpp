#include "services/dialog_manager.h"

#include "platform/binary_codec.h"

namespace {

// A dialog record holds its labels, then the text index, 256 reserved bytes, the place,
// text width and justification, the script item and vignette that asked, and the item.
void EncodeDialogRecord(const std::string& label, bool isUp, int32_t handle, int32_t& position) {
  WriteVariable(int32_t{1}, handle, position);
  EncodeString(label, handle, position);
  // The shown dialog stores its text index less one, so that the text shows again.
  WriteVariable(int32_t{isUp ? -1 : 0}, handle, position);
  const std::string reserved(256, '\0');
  WriteVariable(reserved.data(), handle, position, 256);
  WriteVariable(512.0f, handle, position);
  WriteVariable(384.0f, handle, position);
  WriteVariable(-1.0f, handle, position);
  WriteVariable(int32_t{0}, handle, position);
  WriteVariable(int32_t{-1}, handle, position);
  WriteVariable(int32_t{64}, handle, position);  // no vignette
  EncodeString(std::string(), handle, position);
  for (int i = 0; i < 4; ++i) WriteVariable(0.0f, handle, position);
  WriteVariable(false, handle, position);
}

}  // namespace

void TDialogDisplay::OnDialogPressed() { m_Manager.CloseCurrentDialog(); }

void TDialogManager::ShowDialog(const std::string& label, const std::string& /*avatarPath*/) {
  ShowDialog(label, std::string(), nullptr);
}

void TDialogManager::ShowDialog(const std::string& label, const std::string& /*avatarPath*/,
                                std::function<void()> onClosed) {
  m_Queue.push_back(label);
  m_QueueClosed.push_back(std::move(onClosed));
  ShowDialog();
}

void TDialogManager::ShowDialog() {
  if (!m_Up.empty() || m_Queue.empty()) return;
  m_Up = m_Queue.front();
  m_Queue.pop_front();
  m_UpClosed = m_QueueClosed.empty() ? nullptr : std::move(m_QueueClosed.front());
  if (!m_QueueClosed.empty()) m_QueueClosed.pop_front();
}

void TDialogManager::CloseCurrentDialog() {
  std::function<void()> closed = std::move(m_UpClosed);
  m_UpClosed = nullptr;
  m_Up.clear();
  if (closed) closed();
  ShowDialog();
}

void TDialogManager::ClearDialog() {
  m_Up.clear();
  m_UpClosed = nullptr;
  m_Queue.clear();
  m_QueueClosed.clear();
}

void TDialogManager::Encode(int32_t handle, int32_t& position) const {
  WriteVariable(static_cast<int32_t>(m_Queue.size() + (m_Up.empty() ? 0 : 1)), handle, position);
  if (!m_Up.empty()) EncodeDialogRecord(m_Up, true, handle, position);
  for (const std::string& label : m_Queue) EncodeDialogRecord(label, false, handle, position);
}

void TDialogManager::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  int32_t count = 0;
  in.I32(count);
  in.CheckUnbounded(count, 561, "dialog");
  for (int32_t i = 0; i < count; ++i) {
    int32_t labels = 0;
    in.I32(labels);
    in.CheckUnbounded(labels, 256, "dialog label");
    std::string first;
    for (int32_t k = 0; k < labels; ++k) {
      std::string label;
      in.Name(label);
      if (k == 0) first = label;
    }
    // The text index, the reserved bytes, place, width, justification, the script item,
    // the vignette, the item to give, the circle and the persistent flag: the least form
    // keeps none of them.
    position += 4 + 256 + 4 * 6;
    std::string item;
    in.Name(item);
    position += 4 * 4;
    bool persistent = false;
    in.Bool(persistent);
    m_Queue.push_back(first);
    m_QueueClosed.push_back(nullptr);
  }
}
