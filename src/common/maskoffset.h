#pragma once
// The message shielding switches of the logged-in account: twelve on/off
// choices kept in section [MaskOff] of the account's Config.dat, which the
// room reads to hide kinds of messages. The popup menu that shows and flips
// them is app/maskoffsetmenu.h.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

// The message shielding switches by index, in the order of their keys; the
// index is what IsMasked and the engine's IsMessageMasked read.
enum class TMaskSwitch : uint8_t {
  PublicChat = 0,
  PrivateChat = 1,
  UserEnterLeave = 2,
  Gift = 3,
  GiftTipInLaba = 4,
  GiftTipInPrivate = 5,
  PropSound = 6,
  PropShake = 7,
  LuxuryGiftInPrivate = 8,
  LuckWinning = 9,
  LuxuryGiftFlash = 10,
  GiftFlash = 11,
};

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
  bool IsMasked(TMaskSwitch which) const { return IsMasked(static_cast<uint8_t>(which)); }
  void SetMasked(uint8_t index, bool value);

 signals:
  // A switch was set or the switches were loaded.
  void SwitchesChanged();

 private:
  QString FFileName;
  std::array<bool, kCount> FSwitches{};
};

static_assert(static_cast<int>(TMaskSwitch::GiftFlash) == TMaskOffSet::kCount - 1);

// The switches of the logged-in account, shared by the rooms.
TMaskOffSet& MaskOffSet();
