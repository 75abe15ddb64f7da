#pragma once
// TfrmMyInfoSet ("个人设置"): the own nickname, head picture and password.
// The old password is proved against the current digest before anything
// is handed on; the room sends the change (OnSaveMyInfo) and the service
// checks the digest again. Made for one use and shown modally.

#include <QDialog>
#include <QString>
#include <memory>

class TImageList;

namespace Ui {
class TfrmMyInfoSet;
}

class TfrmMyInfoSet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int MaxPasswordLength = 20;

  // faces: the head pictures (nullptr: none shown, none picked).
  explicit TfrmMyInfoSet(const TImageList* faces, QWidget* owner = nullptr);
  ~TfrmMyInfoSet() override;

  // Fills the form; Open also shows it modally (it returns at once).
  void Fill(quint32 userId, qint16 face, const QString& currentDigest, const QString& nickName);
  void Open(quint32 userId, qint16 face, const QString& currentDigest, const QString& nickName);

  qint16 Face() const { return FFace; }
  void SetFace(qint16 face);

  void chkModifyPwdClick();
  void btnOKClick();
  // The head picture was clicked at the screen point.
  void imgFaceClick(const QPoint& at);

 signals:
  // newDigest is empty when the password stays.
  void OnSaveMyInfo(const QString& currentDigest, const QString& nickName, const QString& newDigest,
                    qint16 face);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefusePassword(const QString& text);

  std::unique_ptr<Ui::TfrmMyInfoSet> ui;
  const TImageList* FFaces;
  QString FDigest;
  qint16 FFace = 0;
};
