#include "services/dialog_manager.h"

void TDialogDisplay::OnDialogPressed() { m_Manager.CloseCurrentDialog(); }

void TDialogManager::ShowDialog(const std::string& label, const std::string& /*avatarPath*/) {
  m_Queue.push_back(label);
  ShowDialog();
}

void TDialogManager::ShowDialog() {
  if (!m_Up.empty() || m_Queue.empty()) return;
  m_Up = m_Queue.front();
  m_Queue.pop_front();
}

void TDialogManager::CloseCurrentDialog() {
  m_Up.clear();
  ShowDialog();
}
