#include "services/ui_bar.h"

#include "platform/file_io.h"

TUIBar* ActiveUIBar = nullptr;

void TUIBar::Show(bool /*autoHide*/) { m_Shown = true; }

void TUIBar::Hide() { m_Shown = false; }

void TUIBar::Encode(int32_t handle, int32_t& position) const { WriteVariable(m_lockUI, handle, position); }

void TUIBar::Decode(int32_t handle, int32_t& position) {
  bool locked = false;
  ReadVariable(locked, handle, position);
  SetLock(locked);
}
