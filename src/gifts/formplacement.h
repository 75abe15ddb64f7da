#pragma once
// Where the gift windows appear: centred on their owner window (the room),
// or on the screen when they have none.

class QWidget;

void CentreOnOwner(QWidget& form);
void CentreOnScreen(QWidget& form);
