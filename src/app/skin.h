#pragma once
// Skins. A skin file (.skn) is a Qt style sheet whose selectors name skin
// elements; a control takes the look of an element through its dynamic
// property "skin" (selector [skin="panel_hall_top"]). Tests read the
// property to see which element a control has.

#include <QString>

class QApplication;
class QWidget;

class TSkinData {
 public:
  // Reads the skin file. A missing, unreadable or oversized file leaves the
  // skin empty (windows are then drawn without it) and gives false.
  bool LoadFromFile(const QString& fileName);
  void Clear() { FStyleSheet.clear(); }

  bool IsEmpty() const { return FStyleSheet.isEmpty(); }
  const QString& StyleSheet() const { return FStyleSheet; }

 private:
  QString FStyleSheet;
};

// Makes the skin the look of every window of the application (an empty
// skin takes the look away).
void ApplySkinToApplication(const TSkinData& skin, QApplication& app);

// The property that names a control's skin element.
inline constexpr char kSkinProperty[] = "skin";

// Gives the control the skin element (an empty name removes it) and draws it
// again with the skin in force.
void SetSkinElement(QWidget* control, const QString& element);
QString SkinElement(const QWidget* control);
