#pragma once
// The message shielding switches of the logged-in account: twelve on/off
// choices kept in section [MaskOff] of the account's Config.dat, which the
// room reads to hide kinds of messages, and the popup menu that shows and
// flips them.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>

class QAction;
class QMenu;

class TMaskOffSet : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCount = 12;
  struct Switch {
    const char* key;
    const char* caption;  // UTF-8
  };
  // Key and menu caption of each switch, in index order.
  static const Switch& SwitchAt(int index);

  explicit TMaskOffSet(QObject* parent = nullptr);

  void SetFileName(const QString& path);
  QString FileName() const;

  // Reads the twelve switches (missing ones are off) and writes all twelve
  // back, so a new file gets the whole section.
  void LoadSwitches();
  bool SaveSwitches() const;

  // The switch of Index mod 128; indexes from 12 on are never masked.
  bool IsMasked(uint8_t index) const;
  void SetMasked(uint8_t index, bool value);

  // Replaces the menu's items by the twelve switches with their check
  // marks; a click flips the switch and saves at once. The menu is
  // remembered, and its check marks follow later changes of the switches.
  void FillMenu(QMenu* menu);

 private:
  void ShowChecks();

  QString FFileName;
  std::array<bool, kCount> FSwitches{};
  QPointer<QMenu> FMenu;
  QList<QPointer<QAction>> FActions;  // this object's items of FMenu, in index order
};

// The switches of the logged-in account, shared by the rooms.
TMaskOffSet& MaskOffSet();
