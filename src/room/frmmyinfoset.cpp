/*
 * Edits the user's own data and hands the result out as one signal, without sending anything
 * itself. Open fills the fields and returns; later the picture click, the password check box and
 * the OK button drive the form. FDigest and FFace hold what the fields don't show as text: the
 * digest to prove the old password against and the face index to be sent. A failed check keeps the
 * dialog open, while success emits the signal and closes it, which also deletes it.
 */
#include "room/frmmyinfoset.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "app/imagelist.h"
#include "app/messageboxes.h"
#include "chat/frmselectface.h"
#include "common/digest.h"
#include "common/refusaltexts.h"
#include "common/textutil.h"
#include "ui_frmmyinfoset.h"

namespace {

// The face picker is one for the whole program, made on first use
// without an owner.
TfrmSelectFace* SharedFacePicker(const TImageList& faces) {
  // The guarded pointer turns null if the picker is destroyed, and the next call then makes a new
  // one.
  static QPointer<TfrmSelectFace> picker;
  if (!picker) picker = new TfrmSelectFace(faces);
  return picker;
}

}  // namespace

TfrmMyInfoSet::TfrmMyInfoSet(const TImageList* faces, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmMyInfoSet>()),
      FFaces(faces) {
  ui->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(size());
  ui->imgFace->installEventFilter(this);
  connect(ui->chkModifyPwd, &QCheckBox::toggled, this, &TfrmMyInfoSet::chkModifyPwdClick);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmMyInfoSet::btnOKClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMyInfoSet::~TfrmMyInfoSet() = default;

void TfrmMyInfoSet::Fill(quint32 userId, qint16 face, const QString& currentDigest,
                         const QString& nickName) {
  ui->edtUserID->setText(QString::number(userId));
  ui->edtNickName->setText(nickName);
  FDigest = currentDigest;
  SetFace(face);
}

void TfrmMyInfoSet::Open(quint32 userId, qint16 face, const QString& currentDigest,
                         const QString& nickName) {
  Fill(userId, face, currentDigest, nickName);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // Modal without holding up the room's engine events.
  open();
}

void TfrmMyInfoSet::SetFace(qint16 face) {
  FFace = face;
  // Without a picture list, or when it gives no picture for this index, the image is cleared, but
  // FFace keeps the index and it is still sent on OK.
  const QPixmap picture = FFaces ? FFaces->Pixmap(face) : QPixmap();
  if (picture.isNull()) {
    ui->imgFace->clear();
  } else {
    ui->imgFace->setPixmap(picture);
  }
}

void TfrmMyInfoSet::chkModifyPwdClick() {
  const bool on = ui->chkModifyPwd->isChecked();
  for (QLineEdit* edit : {ui->edtOldPwd, ui->edtNewPwd, ui->edtConfirmPwd}) {
    edit->setEnabled(on);
    edit->setProperty("skin", on ? QStringLiteral("edit") : QString());
    // Switching the change off wipes what was typed, so no password text waits in the disabled
    // fields.
    if (!on) edit->clear();
  }
}

void TfrmMyInfoSet::RefusePassword(const QString& text) {
  for (QLineEdit* edit : {ui->edtOldPwd, ui->edtNewPwd, ui->edtConfirmPwd}) edit->clear();
  ShowMessageBox(this, text, QStringLiteral("密码修改错误"), TMsgIcon::Error);
}

void TfrmMyInfoSet::btnOKClick() {
  const QString nickName = ui->edtNickName->text();
  // Trimming serves the test alone: a name of blanks is refused, while " Ann " passes and is sent
  // with its blanks.
  if (nickName.trimmed().isEmpty()) {
    ShowMessageBox(this, QString::fromUtf8(refusal::kNoNickName), QStringLiteral("错误"),
                   TMsgIcon::Error);
    return;
  }
  QString newDigest;
  if (ui->chkModifyPwd->isChecked()) {
    // The digests are compared without regard to letter case, so "AB12" and "ab12" count as the
    // same.
    if (PasswordDigest(ui->edtOldPwd->text()).compare(FDigest, Qt::CaseInsensitive) != 0) {
      RefusePassword(QString::fromUtf8(refusal::kWrongOldPassword));
      return;
    }
    const QString newPassword = ui->edtNewPwd->text().trimmed();
    if (ui->edtConfirmPwd->text().trimmed() != newPassword) {
      RefusePassword(QStringLiteral("您两次输入的密码不一致，请重新输入。"));
      return;
    }
    newDigest = PasswordDigest(newPassword);
  }
  // With the check box off newDigest is still empty here. The signal goes out before accept(),
  // because closing starts the deletion of the dialog.
  emit OnSaveMyInfo(FDigest, HtmlEscape(nickName), newDigest, FFace);
  accept();
}

void TfrmMyInfoSet::imgFaceClick(const QPoint& at) {
  if (!FFaces) return;
  TfrmSelectFace* picker = SharedFacePicker(*FFaces);
  // The picker is shared, so the connections left by earlier clicks or dialogs are dropped first.
  // Otherwise one choice would call SetFace several times or change another open dialog. The new
  // connection ends by itself when this dialog is destroyed.
  disconnect(picker, &TfrmSelectFace::OnFaceChosen, nullptr, nullptr);
  connect(picker, &TfrmSelectFace::OnFaceChosen, this,
          [this, picker] { SetFace(static_cast<qint16>(picker->SelectedFace())); });
  picker->ShowAt(at.x(), at.y());
}

bool TfrmMyInfoSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->imgFace && event->type() == QEvent::MouseButtonRelease) {
    imgFaceClick(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
