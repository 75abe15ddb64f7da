#pragma once
// The mask of the mouse cursor the system shows now, read from the
// platform: XFixes on an X11 display, the cursor's icon information on
// Windows.

#include <optional>

#include "app/cursormargin.h"

// Nothing when the platform has no cursor to read (offscreen, Wayland) or
// reading it fails.
std::optional<CursorMask> CurrentCursorMask();
