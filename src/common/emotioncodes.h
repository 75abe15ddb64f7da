#pragma once
// Emotion codes to pictures, for every chat line shown: "\e" and "\E"
// followed by three characters naming the picture number plus 100 become
// the pictures emotions/<n>.gif and VIPEmotions/<n>.gif of the program
// folder. A code of 100 or less, or one that is no number, stays as text.

#include <QString>

// programFolder ends with "/".
QString ExpandEmotionCodes(const QString& text, const QString& programFolder);
