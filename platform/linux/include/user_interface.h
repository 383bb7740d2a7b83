// The user-interface calls: the modal message box.
#pragma once

#include "com_base.h"
#include "ole_automation.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr int IDOK = 1;

// Shows a modal box and returns once the user has dismissed it.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
