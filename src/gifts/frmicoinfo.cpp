/*
 * Shows one picture in a window of fixed size; the constructor loads the picture once, and each
 * showing only centres the window again.
 */
#include "gifts/frmicoinfo.h"

#include <QLabel>
#include <QPixmap>

#include "app/gdorvane.h"
#include "app/gifimage.h"
#include "app/resdll.h"
#include "gifts/formplacement.h"

TfrmIcoInfo::TfrmIcoInfo(QWidget* owner) : QDialog(owner) {
  setObjectName("frmIcoInfo");
  setWindowTitle(QStringLiteral("图标说明"));
  setFixedSize(535, 465);
  imgInfo = new QLabel(this);
  imgInfo->setObjectName("imgInfo");
  imgInfo->setGeometry(13, 22, 509, 420);
  imgInfo->setAlignment(Qt::AlignCenter);
  TGifImage picture;
  // Without the library or the picture the label stays empty, and the window still opens.
  if (gResDLL && gResDLL->LoadGif(picture, QStringLiteral("icoinfos"), QStringLiteral("GIF"))) {
    imgInfo->setPixmap(QPixmap::fromImage(picture.Frame()));
  }
}

void TfrmIcoInfo::showEvent(QShowEvent* event) {
  CentreOnScreen(*this);
  QDialog::showEvent(event);
}
