#include "services/ui_bar.h"

TUIBar* ActiveUIBar = nullptr;

void TUIBar::Show(bool /*autoHide*/) { m_Shown = true; }

void TUIBar::Hide() { m_Shown = false; }
