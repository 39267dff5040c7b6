// The dealer chat of our Win32 table windows: a rich edit 1.0 control, of the window class
// "RICHEDIT" that a watcher looks for, whose text a watcher reads with WM_GETTEXT.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace winchat {

// Loads riched32.dll, which registers the class "RICHEDIT" (under Wine also riched20.dll's
// "RichEdit20A"). The library stays loaded for the process. False when it cannot be loaded.
bool loadRichEdit();

// A visible, read-only, multi-line "RICHEDIT" child of `parent` at (x, y) in the parent's client
// coordinates, that holds up to 64 MiB of text. Null when it cannot be created (GetLastError
// says why). The thread of `parent` only, as for every call below.
HWND createChatControl(HWND parent, int x, int y, int width, int height);

// Appends `text` at the end of the control's text, unchanged ("\r\n" stays "\r\n" in what
// WM_GETTEXT returns), and scrolls to it.
void appendText(HWND control, const std::string& text);

}  // namespace winchat
