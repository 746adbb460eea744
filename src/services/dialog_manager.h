#pragma once
// Message dialogs shown by label, one at a time.
//
// LEAST FORM: dialogs are labels in a queue; the first is up until it is pressed, and a
// dialog may carry a handler that runs when it is closed. The queued labels are saved as
// one-text dialogs at their default place. The dialog box, its texts, series and item
// gifts come with the dialogs proper, which replace this file.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class TDialogManager;

// The dialog box as the main loop reaches it: pressing it closes the dialog that is up.
class TDialogDisplay {
 public:
  explicit TDialogDisplay(TDialogManager& manager) : m_Manager(manager) {}
  void OnDialogPressed();

 private:
  TDialogManager& m_Manager;
};

class TDialogManager {
 public:
  TDialogManager() : m_DialogDisplay(*this) {}
  virtual ~TDialogManager() = default;
  TDialogManager(const TDialogManager&) = delete;
  TDialogManager& operator=(const TDialogManager&) = delete;

  // Queues the dialog of the label; it is up at once when no other is.
  virtual void ShowDialog(const std::string& label, const std::string& avatarPath);
  // The same; onClosed runs when the dialog is closed.
  void ShowDialog(const std::string& label, const std::string& avatarPath, std::function<void()> onClosed);
  // Shows the first queued dialog when none is up.
  virtual void ShowDialog();
  virtual bool IsDialogUp() const { return !m_Up.empty(); }
  // Closes the dialog that is up; the next queued one comes up.
  void CloseCurrentDialog();
  // Takes the dialog that is up away without running its handler and frees the queue.
  void ClearDialog();
  // The dialogs' piece of progress.save: the number of dialogs (the one up first), then
  // one record each. Reading appends the stored dialogs to the queue without showing them.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::string m_Up;  // the label of the dialog that is up; empty when none
  std::function<void()> m_UpClosed;  // its closing handler, if any
  std::deque<std::string> m_Queue;
  std::deque<std::function<void()>> m_QueueClosed;  // one handler slot per queued label
  TDialogDisplay m_DialogDisplay;
};
