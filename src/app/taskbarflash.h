#pragma once
// The task-bar entry of a window that asks for the user's attention (a
// private line reached an inactive room window): it keeps flashing until
// the window is activated. The platform's alert does that on Windows and,
// through the window manager's demands-attention state, on X11; on X11 the
// window also carries the urgency hint of its WM_HINTS, which task bars of
// every kind read, and loses it once it is active.

class QWidget;

namespace taskbar {

void Flash(QWidget* window);
// Whether the window's WM_HINTS carry the urgency hint (X11 only; false
// elsewhere).
bool HasUrgencyHint(QWidget* window);

}  // namespace taskbar
