#pragma once
// Message dialogs shown by label, one at a time.
//
// LEAST FORM: dialogs are labels in a queue; the first is up until it is pressed. The
// dialog box, its texts, series, callbacks and saving come with the dialogs proper,
// which replace this file.
#include <deque>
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
  // Shows the first queued dialog when none is up.
  virtual void ShowDialog();
  virtual bool IsDialogUp() const { return !m_Up.empty(); }
  // Closes the dialog that is up; the next queued one comes up.
  void CloseCurrentDialog();

  std::string m_Up;  // the label of the dialog that is up; empty when none
  std::deque<std::string> m_Queue;
  TDialogDisplay m_DialogDisplay;
};
