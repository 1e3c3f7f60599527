// The backdrop: a full-screen popup of class "HVSetUp" behind every dialog, painted with the
// colour gradient, the title and its shadow, the logo and the copyright line.
#pragma once
#include <windows.h>

constexpr char BackdropClassName[] = "HVSetUp";

// WM_DESTROY and WM_CLOSE post WM_QUIT to the window (so closing it posts two), WM_PAINT
// paints; every message then gets default processing, whose result is returned.
LRESULT CALLBACK BackdropWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Paints the whole of BackdropWindow through its window DC, whatever the update region; it
// validates nothing (WM_PAINT's default processing does). Every GDI object it creates is gone
// when it returns.
void PaintBackdrop();
