/*
 * Moves a room's settings and texts between their records and the dialog's widgets, and works out
 * what has changed. Open loads FRoom and FTexts and must come first, because the button handlers
 * compare the widgets with these copies. A single-field handler returns silently when its value is
 * the same; otherwise it updates FRoom and emits through SendSettings. btnOKClick gathers every
 * field and emits even when both change flags are false. The copies take the new values before the
 * signal goes out, so the next comparison starts from what was last handed over.
 */
#include "room/frmroominfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "common/gbk.h"
#include "common/textutil.h"
#include "room/giftspeed.h"
#include "room/rights.h"
#include "ui_frmroominfo.h"

namespace {

// The limit counts GBK bytes, not characters: a Chinese character takes two and an ASCII letter
// one, so the length of the QString cannot be used for it.
constexpr int kMemoBytes = TRoomTexts::MaxTextBytes;
const QString kDefaultFont = QStringLiteral("宋体");

// The standard colours of the colour list, as TColor ($00BBGGRR).
struct TNamedColor {
  quint32 Color;
  const char* Name;  // UTF-8
};
constexpr TNamedColor kColors[] = {
    {0x000000, "黑色"},   {0x000080, "栗色"},   {0x008000, "绿色"},   {0x008080, "橄榄色"},
    {0x800000, "藏青色"}, {0x800080, "紫色"},   {0x808000, "蓝绿色"}, {0x808080, "灰色"},
    {0xC0C0C0, "银色"},   {0x0000FF, "红色"},   {0x00FF00, "酸橙色"}, {0x00FFFF, "黄色"},
    {0xFF0000, "蓝色"},   {0xFF00FF, "紫红色"}, {0xFFFF00, "浅绿色"}, {0xFFFFFF, "白色"},
};

QColor ToQColor(quint32 color) {
  // The lowest byte is red and the third is blue, the reverse of the usual RGB order: 0x800000
  // becomes QColor(0, 0, 128), a dark blue.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QIcon Swatch(quint32 color) {
  QPixmap picture(14, 14);
  picture.fill(ToQColor(color));
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  // A one-pixel pen draws the outline one pixel beyond the given width and height, so 13 reaches
  // the last row and column of the 14-pixel picture. The border also keeps the white swatch
  // visible on a white list.
  painter.drawRect(0, 0, 13, 13);
  return QIcon(picture);
}

// The memo keeps at most `bytes` GBK bytes: typing or pasting beyond them
// is cut off at a whole character.
void LimitMemo(QPlainTextEdit* memo, int bytes) {
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, bytes] {
    const QString text = memo->toPlainText();
    if (gbk::byteLength(text) <= bytes) return;
    // setPlainText would emit textChanged and enter this lambda again; the blocker holds the
    // memo's signals back until the lambda ends.
    const QSignalBlocker block(memo);
    memo->setPlainText(gbk::cut(text, bytes));
    // Replacing the text puts the cursor at the start, so it is moved back to where typing can go
    // on.
    memo->moveCursor(QTextCursor::End);
  });
}

// The edit read as an account number; `old` when it is none.
quint32 NumberOf(const QLineEdit* edit, quint32 old) {
  bool ok = false;
  // Surrounding blanks are accepted. An empty text, letters, a minus sign or a number above
  // 4294967295 fails and yields the old value, while "0" is a valid number and is returned as
  // such.
  const quint32 n = edit->text().trimmed().toUInt(&ok);
  return ok ? n : old;
}

// A memo's text as the platform's multi-line edit gives it: lines end in
// CR LF, so HtmlEscape keeps the first line alone.
QString MemoText(const QPlainTextEdit* memo) {
  return memo->toPlainText().replace('\n', QStringLiteral("\r\n"));
}

// Decides the settingsChanged flag of btnOKClick. A setting added to the record must be compared
// here too, or a change to it alone is reported as no change.
bool SameSettings(const TRoomInfo& a, const TRoomInfo& b) {
  if (a.MasterID() != b.MasterID() || a.RoomName() != b.RoomName() ||
      a.HasPassword() != b.HasPassword() || a.Password() != b.Password() ||
      a.GiftSpeed() != b.GiftSpeed() || !(a.Switches() == b.Switches())) {
    return false;
  }
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    if (a.DeputyID(n) != b.DeputyID(n)) return false;
  }
  return true;
}

}  // namespace

TfrmRoomInfo::TfrmRoomInfo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmRoomInfo>()) {
  ui->setupUi(this);
  setFixedSize(size());
  QStringList families = QFontDatabase::families();
  // The default font is taken out of the machine's list and put first by hand, so it appears
  // exactly once and is offered even where it is not installed.
  families.removeAll(kDefaultFont);
  ui->CmbWelcomeStyle->addItem(kDefaultFont);
  ui->CmbWelcomeStyle->addItems(families);
  FillColors();
  for (QPlainTextEdit* memo :
       {ui->memoRoomNotify, ui->MemoNotify1, ui->MemoNotify2, ui->MemoNotify3}) {
    // The limit is in place before Open fills the memos, so a loaded text that is too long is cut
    // as well.
    LimitMemo(memo, kMemoBytes);
  }
  connect(ui->btnSetRoomOwner, &QPushButton::clicked, this, &TfrmRoomInfo::btnSetRoomOwnerClick);
  // The position in this array gives the deputy's number less one, so the order must match that in
  // DeputyEdit.
  QPushButton* deputies[] = {ui->btnSetRoomOwner1, ui->btnSetRoomOwner2, ui->btnSetRoomOwner3,
                             ui->btnSetRoomOwner4};
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    connect(deputies[n - 1], &QPushButton::clicked, this, [this, n] { btnSetDeputyClick(n); });
  }
  connect(ui->btnSetRoomPwd, &QPushButton::clicked, this, &TfrmRoomInfo::btnSetRoomPwdClick);
  connect(ui->btnSetRoomName, &QPushButton::clicked, this, &TfrmRoomInfo::btnSetRoomNameClick);
  connect(ui->btnSetSpeed, &QPushButton::clicked, this, &TfrmRoomInfo::btnSetSpeedClick);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmRoomInfo::btnOKClick);
  // Cancelling only hides the dialog. Typed values stay in the widgets until the next Open
  // overwrites them, and FRoom and FTexts are untouched.
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::hide);
}

TfrmRoomInfo::~TfrmRoomInfo() = default;

void TfrmRoomInfo::FillColors() {
  for (const TNamedColor& named : kColors) {
    // The colour is stored as the item's data. SelectColor searches by it and ChosenWelcomeStyle
    // reads it back, so the name is for display only.
    ui->CmbWelcomeColor->addItem(Swatch(named.Color), QString::fromUtf8(named.Name), named.Color);
  }
  // Blue, in the byte order of TColor.
  SelectColor(0xFF0000);
}

void TfrmRoomInfo::Open(const TRoomInfo& room, const TRoomTexts& texts, quint16 vipKind,
                        quint16 role) {
  FRoom = room;
  FTexts = texts;
  ui->edtRoomMaster->setText(QString::number(FRoom.MasterID()));
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    DeputyEdit(n)->setText(QString::number(FRoom.DeputyID(n)));
  }
  ui->editRoomName->setText(FRoom.RoomName());
  // A room without a password shows none: a password left from an earlier
  // opening would come back with the next "确定".
  ui->edtPwd->setText(FRoom.HasPassword() ? FRoom.Password() : QString());

  const TWelcomeParts welcome = SplitWelcome(FTexts.Welcome());
  if (welcome.HasStyle) ShowWelcomeStyle(ReadWelcomeStyle(welcome.StyleText));
  // The memo shows the greeting's words alone; the style goes to the four lists and is joined on
  // again by btnOKClick.
  ui->memoRoomNotify->setPlainText(welcome.Text);
  ui->MemoNotify1->setPlainText(FTexts.Notice1());
  ui->MemoNotify2->setPlainText(FTexts.Notice2());
  ui->MemoNotify3->setPlainText(FTexts.Notice3());

  ui->cbbSpeed->setCurrentIndex(GiftSpeedIndex(FRoom.GiftSpeed()));
  for (const RoomSwitchRow& row : kRoomSwitchRows) {
    auto* box = findChild<QCheckBox*>(QString::fromLatin1(row.checkBox));
    // The comparison works as an exclusive or. A switch that is on, with an inverted box, gives
    // true != true and leaves the box unchecked; CheckedSwitches applies the same test, false !=
    // true, and gets the switch back as on.
    box->setChecked(FRoom.Switch(row.id) != row.boxInverted);
  }
  // The dialog is reused, so the rights are applied at every opening for the VIP kind and role
  // passed this time.
  Narrow(vipKind, role);

  ui->pcRoomManage->setCurrentWidget(ui->tbActionManage);
  ui->pcRoomManage->setTabVisible(ui->pcRoomManage->indexOf(ui->tbInfoManage), false);
  CenterOnScreen();
  show();
  raise();
  activateWindow();
}

// Edit and button are disabled together. btnOKClick still reads a disabled number edit, but finds
// there the value that Open wrote, so a field the user may not change keeps its number.
void TfrmRoomInfo::Narrow(quint16 vipKind, quint16 role) {
  const rights::TRoomSettingsRights may = rights::RoomSettingsRights(vipKind, role);
  const auto enable = [](QPushButton* button, QLineEdit* edit, bool on) {
    button->setEnabled(on);
    edit->setEnabled(on);
  };
  enable(ui->btnSetRoomOwner, ui->edtRoomMaster, may.Master);
  QPushButton* deputies[] = {ui->btnSetRoomOwner1, ui->btnSetRoomOwner2, ui->btnSetRoomOwner3,
                             ui->btnSetRoomOwner4};
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    enable(deputies[n - 1], DeputyEdit(n), may.Deputy[n - 1]);
  }
  enable(ui->btnSetRoomPwd, ui->edtPwd, may.Password);
  enable(ui->btnSetRoomName, ui->editRoomName, may.RoomName);
}

QLineEdit* TfrmRoomInfo::DeputyEdit(int number) const {
  QLineEdit* edits[] = {ui->edtRoomOwner1, ui->edtRoomOwner2, ui->edtRoomOwner3, ui->edtRoomOwner4};
  // The number must be 1 to 4 and is not tested here. The loops start at 1, and btnSetDeputyClick
  // checks its argument before calling.
  return edits[number - 1];
}

void TfrmRoomInfo::ShowWelcomeStyle(const TWelcomeStyle& style) {
  SelectFontName(style.FontName);
  ui->CmbWelcomeShape->setCurrentIndex(style.Shape);
  static constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18};
  // Index 1, size 9, stands when the style's size is not in the table. A size of 12 selects index
  // 4, so the table must keep the same order as the list in the form.
  int sizeIndex = 1;
  for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
    if (kSizes[i] == style.Size) sizeIndex = i;
  }
  ui->CmbWelcomeSize->setCurrentIndex(sizeIndex);
  SelectColor(style.Color);
}

// The font picker takes no name that begins with a blank: the blank the
// style text keeps after "pt" is not part of the font's name. A name the
// machine lacks is still offered, so that saving keeps it.
void TfrmRoomInfo::SelectFontName(const QString& name) {
  const QString font = name.trimmed().isEmpty() ? kDefaultFont : name.trimmed();
  int index = ui->CmbWelcomeStyle->findText(font, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (index < 0) {
    ui->CmbWelcomeStyle->insertItem(0, font);
    index = 0;
  }
  ui->CmbWelcomeStyle->setCurrentIndex(index);
}

void TfrmRoomInfo::SelectColor(quint32 color) {
  int index = ui->CmbWelcomeColor->findData(color);
  if (index < 0) {
    // Red and blue change places for the label alone: 0x123456 is shown as "#563412", padded to
    // six digits. The item's data keeps the original value, so the colour is saved unaltered and
    // found at the next lookup.
    const quint32 rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    ui->CmbWelcomeColor->addItem(Swatch(color),
                                 QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')), color);
    index = ui->CmbWelcomeColor->count() - 1;
  }
  ui->CmbWelcomeColor->setCurrentIndex(index);
}

TWelcomeStyle TfrmRoomInfo::ChosenWelcomeStyle() const {
  TWelcomeStyle style;
  style.FontName = ui->CmbWelcomeStyle->currentText();
  style.Shape = ui->CmbWelcomeShape->currentIndex();
  style.Size = ui->CmbWelcomeSize->currentText().toInt();
  style.Color = ui->CmbWelcomeColor->currentData().toUInt();
  return style;
}

RoomSwitches TfrmRoomInfo::CheckedSwitches() const {
  RoomSwitches switches;
  for (const RoomSwitchRow& row : kRoomSwitchRows) {
    const auto* box = findChild<QCheckBox*>(QString::fromLatin1(row.checkBox));
    switches.SetSwitch(row.id, box->isChecked() != row.boxInverted);
  }
  return switches;
}

// The texts travel along because the signal needs them, but the last flag marks them as unchanged.
void TfrmRoomInfo::SendSettings() { emit OnSaveRoomInfo(FRoom, true, FTexts, false); }

void TfrmRoomInfo::btnSetRoomOwnerClick() {
  const quint32 master = NumberOf(ui->edtRoomMaster, FRoom.MasterID());
  // This also catches an entry that is no number, since NumberOf then returns the present master.
  if (master == FRoom.MasterID()) return;
  FRoom.SetMasterID(master);
  SendSettings();
}

void TfrmRoomInfo::btnSetDeputyClick(int number) {
  // Other code can call this method directly, so the number is checked before it is used as an
  // index.
  if (!TRoomInfo::ValidDeputy(number)) return;
  const quint32 deputy = NumberOf(DeputyEdit(number), FRoom.DeputyID(number));
  if (deputy == FRoom.DeputyID(number)) return;
  FRoom.SetDeputyID(number, deputy);
  SendSettings();
}

void TfrmRoomInfo::btnSetRoomPwdClick() {
  const QString typed = ui->edtPwd->text().trimmed();
  const bool has = !typed.isEmpty();
  // Adding or removing a password changes the flag and the text together; on removal the typed
  // text is empty and clears the stored one. The next branch handles a different password in place
  // of an old one, and anything else sends nothing.
  if (has != FRoom.HasPassword()) {
    FRoom.SetHasPassword(has);
    FRoom.SetPassword(typed);
  } else if (has && typed != FRoom.Password()) {
    FRoom.SetPassword(typed);
  } else {
    return;
  }
  SendSettings();
}

void TfrmRoomInfo::btnSetRoomNameClick() {
  const QString name = ui->editRoomName->text().trimmed();
  if (name == FRoom.RoomName()) return;
  FRoom.SetRoomName(name);
  SendSettings();
}

void TfrmRoomInfo::btnSetSpeedClick() {
  const qint32 speed = GiftSpeedOf(ui->cbbSpeed->currentIndex());
  if (speed == FRoom.GiftSpeed()) return;
  FRoom.SetGiftSpeed(speed);
  SendSettings();
}

void TfrmRoomInfo::btnOKClick() {
  // The copy must be taken before the setters below overwrite FRoom, or there would be nothing to
  // compare with.
  const TRoomInfo before = FRoom;
  FRoom.SetMasterID(NumberOf(ui->edtRoomMaster, FRoom.MasterID()));
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    FRoom.SetDeputyID(n, NumberOf(DeputyEdit(n), FRoom.DeputyID(n)));
  }
  FRoom.SetRoomName(ui->editRoomName->text().trimmed());
  // The password is stored as typed; whether it changed is judged on the
  // trimmed text.
  const QString typed = ui->edtPwd->text();
  const bool has = !typed.trimmed().isEmpty();
  FRoom.SetHasPassword(has);
  FRoom.SetPassword(has ? typed : QString());
  FRoom.SetGiftSpeed(GiftSpeedOf(ui->cbbSpeed->currentIndex()));
  FRoom.SetSwitches(CheckedSwitches());
  // Only this copy gets the trimmed and cut password; FRoom, which is handed over, keeps it as
  // typed. With "abc" stored and " abc " typed, the password does not count as a change.
  TRoomInfo compared = FRoom;
  compared.SetPassword(gbk::cut(typed.trimmed(), TShortStringField<34>::MaxBytes));
  const bool settingsChanged = !SameSettings(before, compared);

  FStyleText = WriteWelcomeStyle(ChosenWelcomeStyle());
  const QString oldWelcome = FTexts.Welcome();
  FTexts.SetWelcome(ComposeWelcome(HtmlEscape(MemoText(ui->memoRoomNotify)), FStyleText));
  const QString oldNotices[] = {FTexts.Notice1(), FTexts.Notice2(), FTexts.Notice3()};
  FTexts.SetNotice1(ui->MemoNotify1->toPlainText());
  FTexts.SetNotice2(ui->MemoNotify2->toPlainText());
  FTexts.SetNotice3(ui->MemoNotify3->toPlainText());
  // Old and new texts are both read from FTexts, so the comparison is between stored forms and not
  // between a record and a widget.
  const bool textsChanged = FTexts.Welcome() != oldWelcome || FTexts.Notice1() != oldNotices[0] ||
                            FTexts.Notice2() != oldNotices[1] || FTexts.Notice3() != oldNotices[2];
  emit OnSaveRoomInfo(FRoom, settingsChanged, FTexts, textsChanged);
  hide();
}

void TfrmRoomInfo::CenterOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // The screen's own origin is added because it need not be zero. On a 1920 by 1080 screen at the
  // origin, a dialog of 600 by 400 goes to (660, 340).
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}
