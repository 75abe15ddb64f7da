#pragma once
// The gift display speed of a room and the five choices of the settings
// form's speed list ("慢速" to "特快").

#include <QtGlobal>

// The list's choice for a stored speed: 200 or more slow (0), 68 to 199
// medium, 41 to 67 fast, 21 to 40 very fast, 20 or less fastest (4).
int GiftSpeedIndex(qint32 giftSpeed);

// The speed of a choice: 200, 100, 66, 40, 20; 0 for no choice.
qint32 GiftSpeedOf(int index);
