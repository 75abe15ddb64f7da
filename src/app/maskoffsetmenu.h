#pragma once
// The popup menu of the message shielding switches (common/maskoffset.h).

class QMenu;
class TMaskOffSet;

// Replaces the menu's items by the twelve switches with their check marks;
// a click flips the switch and saves at once. The switches remember the
// menu they filled last, and its check marks follow later changes of the
// switches; a menu filled before keeps its items as they were.
void FillMaskOffSetMenu(TMaskOffSet& switches, QMenu* menu);
