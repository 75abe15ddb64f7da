/*
 * Configures TNoticeForm for system notices, passing the font field, the length limit, the warning
 * icon and the red prefix, and binds the widgets after setupUi, since they do not exist before it.
 */
#include "room/frmsystemnotice.h"

#include "ui_frmsystemnotice.h"

namespace {
// Marks the message as the site's own, in bold red.
const QString kSystemNoticePrefix =
    QStringLiteral("<FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】：</FONT>");
}  // namespace

TfrmSystemNotice::TfrmSystemNotice(QWidget* owner)
    : TNoticeForm(owner, {TUserFont::Field::SystemNotice, MaxLength, QStringLiteral("提示"),
                          TMsgIcon::Warning, kSystemNoticePrefix}),
      ui(std::make_unique<Ui::TfrmSystemNotice>()) {
  ui->setupUi(this);
  Bind(ui->hceNotice, ui->frmFont, ui->btnFont, ui->btnSend);
}

TfrmSystemNotice::~TfrmSystemNotice() = default;
