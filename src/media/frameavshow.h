#pragma once
// TframeAVShow: the panel that shows one user's audio and video - the AV
// control, the idle and waiting pictures over it, the spectrum bars, a
// toolbar that appears over the video while the pointer is on the panel,
// and a name bar with the user's badge, nickname, gift buttons and menu.
// The room has three fixed panels for the public microphones; each private
// microphone watched gets a floating panel (MakeFloating) of its own.
//
// The panel only shows; what its buttons ask for reaches the owner as
// signals. A floating panel's close button raises OnCloseVideo; an owner
// that frees the panel in answer must do so with deleteLater. A panel
// still showing a user once the event has returned stops and frees itself
// (deleteLater) without touching anything else.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMovie;
class QToolButton;
class TAVEngine2;
class TResDLL;
class TSpectrumPanel;

namespace Ui {
class TframeAVShow;
}

// The code of the badge picture Dat/<code>.gif beside a shown user: the VIP
// kind for the VIP (10xx) and host (20xx) families, the role for the
// owners and the city couple (49, 50, 100, 200) and for everybody whose VIP
// kind is of neither family.
int BadgePictureCode(uint16_t role, uint16_t vipKind);
// AppPath + "Dat/<code>.gif".
QString BadgePictureFile(uint16_t role, uint16_t vipKind);

// The next snapshot file of a user in folder: count goes up by one, then
// on while folder/<userID><count as %.3d>.bmp exists. Returns that path.
QString NextCaptureFile(const QString& folder, int userID, int& count);

class TframeAVShow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStreamConstant = 100;  // the third value of OpenStream
  static constexpr int kStreamValue = 2500;    // SetValueA and SetValueB before OpenStream
  static constexpr int kToolBarIntervalMs = 500;

  explicit TframeAVShow(QWidget* parent = nullptr);
  ~TframeAVShow() override;

  // Reads the idle and waiting pictures from the resource library (the
  // constructor reads them through gResDLL when there is one).
  void LoadPictures(TResDLL* resources);
  // The logged-in account, for the snapshot folder: a fixed text, or a
  // function asked at each snapshot.
  void SetAccount(const QString& account);
  void SetAccountSource(std::function<QString()> source);
  QString Account() const;
  // The relay's admission ticket, handed to the AV control right before
  // each OpenStream. The room sets it before StartShow.
  void SetMediaTicket(const QByteArray& ticket) { FMediaTicket = ticket; }
  const QByteArray& MediaTicket() const { return FMediaTicket; }
  // Where the pointer is, in screen coordinates (QCursor::pos unless a test
  // sets another).
  void SetCursorSource(std::function<QPoint()> source);

  // Shows a user: own is the own stream (captured and sent) rather than
  // another user's (received and played); address is dotted IPv4 text.
  void StartShow(bool own, int userID, const QString& nickName, int micKind, uint16_t role,
                 uint16_t vipKind, const QString& address, uint16_t port);
  // The shown user's new nickname, on the name bar and in the events.
  void RenameUser(const QString& nickName);
  // Empties the panel and closes the stream.
  void StopShow();
  // Makes a new panel a floating private window: the close button shows,
  // and pressing the left button on the name bar, the name or the top
  // 20 px of the panel moves the window.
  void MakeFloating();
  bool IsFloating() const { return FFloating; }

  int ShownUserID() const { return FShownUserID; }
  const QString& ShownNickName() const { return FShownNickName; }
  int ShownMicKind() const { return FShownMicKind; }
  bool AudioOn() const { return FAudioOn; }
  bool VideoOn() const { return FVideoOn; }
  int CaptureCount() const { return FCaptureCount; }
  // The snapshot folder: AppPath + "Users/" + account + "/capture".
  QString CaptureFolder() const;
  // Advances CaptureCount to the next free snapshot number of the shown
  // user and returns that file (the folder is made when missing).
  QString NextCaptureFile();

  // Handlers of the controls and of the AV control's events.
  void Timer1Timer();
  void btnZoomInClick();
  void btnVideoSwitchClick();
  void btnAudioSwitchClick();
  void btnCaptureVideoClick();
  void btnCloseVideoClick();
  void btnGift1Click();
  void btnGift2Click();
  void btnVideoRecvMenuClick();
  void SelectUserClick();  // the name or the video was clicked
  void avngnVideoOut();
  void avngnFFTOut(const int16_t* data, int32_t count);

  // The controls, by the names the form gives them.
  QWidget* pnlVideoClient;
  TAVEngine2* avngn;
  QLabel* imgVideoBack;
  QLabel* imgFlash;
  TSpectrumPanel* pnlSpectrum;
  QWidget* pnlVideoTop;
  QToolButton* btnZoomIn;
  QToolButton* btnVideoSwitch;
  QToolButton* btnAudioSwitch;
  QToolButton* btnCaptureVideo;
  QToolButton* btnCloseVideo;
  QWidget* pnlVideoBottom;
  QLabel* imgGif;
  QLabel* lblName;
  QToolButton* btnGift1;
  QToolButton* btnGift2;
  QToolButton* btnVideoRecvMenu;
  QMenu* popMenu;
  QAction* miSelectToChat;    // "选中聊天"
  QAction* miSelectToGift;    // "选中赠送"
  QAction* miCancelMic;       // "取消主持", only on public microphone panels
  QAction* miFindInUserList;  // "用户定位"
  QTimer* Timer1;

 signals:
  void OnCloseVideo(int userID);
  void OnGiveGift(int userID);
  void OnCaptureVideo(const QString& path);
  void OnSelectUserToChat(int userID, const QString& nickName);
  void OnSelectUserToGift(int userID, const QString& nickName);
  void OnFindUserInUserList(int userID, const QString& nickName);
  void OnCancelMic(int userID, const QString& nickName);
  // A screen point: where the gift choice pops up.
  void OnSelectGift(const QPoint& point);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeControls();
  void BuildMenu();
  void ConnectHandlers();
  void PlaceVideoParts();
  void SetPicture(QLabel* label, const QByteArray& gif);
  void SetBadge(const QString& file);
  void ClearBadge();
  void FirstPicture(unsigned showing);
  void CloseVideoAfterEvent();
  // Moving a floating panel: a system move of its window when the
  // platform has one, else the panel follows the mouse.
  bool StartsMove(QWidget* part, const QMouseEvent* event) const;
  void StartMoving(const QPoint& globalPos);
  bool FollowMouse(QEvent* event);

  std::unique_ptr<Ui::TframeAVShow> ui;
  int FShownUserID = 0;
  QString FShownNickName;
  int FShownMicKind = -1;
  bool FAudioOn = false;
  bool FVideoOn = false;
  int FCaptureCount = 0;
  bool FFloating = false;
  unsigned FShowing =
      0;  // one number per StartShow: a late first picture of an old show is dropped
  QByteArray FMediaTicket;
  QString FAccount;
  std::function<QString()> FAccountSource;
  std::function<QPoint()> FCursorSource;
  QByteArray FBackGif, FWaitGif;
  QMovie* FBadgeMovie = nullptr;
  bool FMoving = false;
  QPoint FMoveStart, FMoveOrigin;
};
