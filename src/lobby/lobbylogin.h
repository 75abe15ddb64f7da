#pragma once
// The lobby window's login dialogue with the lobby server over its socket
// session: hello, version check, login request, and what the login result
// does to the lobby. The lobby window owns this object and the socket
// library's loader; the object is the session's sink.
//
// The session object is borrowed with a reference of its own; destroy this
// object before the loader unloads. Destruction closes the session without
// notice and gives the sink up, so nothing arrives afterwards.

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

#include "lobby/roomserverorder.h"
#include "quillnet/quillnet.h"

class Clock;
class ILoginView;
struct TLoginResult;

// What the login result shows in the lobby window.
struct TLobbyProfile {
  int16_t Face = 0;    // index into the shared head pictures
  int32_t Coins = 0;   // coin label
  int32_t Points = 0;  // points label
  QString NameLabel;   // nickname and user number
  QString LevelLabel;  // the user's title
};

// The lobby window's side of the login.
class ILobbyLoginHost {
 public:
  virtual ~ILobbyLoginHost() = default;
  virtual void OpenLobbyPage(const QString& address) = 0;
  virtual void SetLobbyCaption(const QString& caption) = 0;
  // The user's network kind, kept program-wide for the room windows.
  virtual void SetNetKind(int16_t netKind) = 0;
  // The logged-in account's settings file.
  virtual void UseAccountSettings(const QString& configFile) = 0;
  virtual void ShowProfile(const TLobbyProfile& profile) = 0;
  // After the forced-update question: the lobby closes and the program ends.
  virtual void CloseLobby() = 0;
};

class TLobbyLogin : public IQuillnetSink {
 public:
  struct TSetup {
    QString AppPath;              // the program folder, with a trailing "/"
    uint32_t ProgramVersion = 0;  // the program file's version, packed
    THostResolver Resolve;        // host name or dotted text to an address
    std::function<QString()> MacAddress;
    std::function<QString(int)> WebAddress;
    const Clock* TickClock = nullptr;

    // The program's own: its folder, its file's version, the system
    // resolver, the adapters, the stored web addresses and the tick counter.
    static TSetup ForProgram();
  };

  // Socket may be null (the library is missing): no login can start then.
  TLobbyLogin(IQuillnet* socket, ILoginView& view, ILobbyLoginHost& host, TSetup setup);
  ~TLobbyLogin();
  TLobbyLogin(const TLobbyLogin&) = delete;
  TLobbyLogin& operator=(const TLobbyLogin&) = delete;

  // Reads loginsl.dat: its servers that resolve, as dotted addresses, and
  // its port. False when the file cannot be read.
  bool LoadServers();
  // The login button: connects to the first server (reading the list again
  // when it is empty).
  void BeginLogin(int16_t loginWanted);

  // The session's callbacks.
  int32_t OnConnect(int32_t result, int32_t reserved, IQuillnet* socket) override;
  int32_t OnReceive(const void* data, uint16_t len, IQuillnet* socket) override;
  int32_t OnClose(IQuillnet* socket, int32_t flag) override;

  // What the login left for the lobby window.
  bool LoggedIn() const { return FLoggedIn; }
  int32_t UserNumber() const { return FUserNumber; }
  uint16_t Role() const { return FRole; }
  uint16_t VipKind() const { return FVipKind; }
  int16_t NetKind() const { return FNetKind; }
  const QList<TRoomServer>& RoomServers() const { return FRoomServers; }
  // The lobby servers not yet found unreachable in this run, and their port.
  const QStringList& Servers() const { return FServers; }
  uint16_t ServerPort() const { return FServerPort; }

  // Reference counting of an object its window owns: never deletes.
  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override;
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override { return --FReferences; }

 private:
  enum class TStage { Idle, Connecting, AwaitingWelcome, AwaitingResult, Done };

  void ConnectToFirstServer();
  void ServerUnreachable();
  void HandleWelcome(const void* data, size_t size);
  void AskForUpdate();
  void HandleLoginResult(const void* data, size_t size);
  void ApplyLogin(const TLoginResult& result);

  IQuillnet* FSocket;
  ILoginView& FView;
  ILobbyLoginHost& FHost;
  TSetup FSetup;
  std::atomic<uint32_t> FReferences{0};

  QStringList FServers;
  uint16_t FServerPort = 7400;
  int16_t FLoginWanted = 0;
  TStage FStage = TStage::Idle;

  bool FLoggedIn = false;
  int32_t FUserNumber = 0;
  uint16_t FRole = 0;
  uint16_t FVipKind = 0;
  int16_t FNetKind = 0;
  QList<TRoomServer> FRoomServers;
};

// Fills the printf-style placeholders %s and %d of a web address pattern
// with Arguments in order ("%%" is a percent sign). Any other "%" sequence
// is kept as written and a placeholder without an argument becomes empty,
// so an address from the settings can never read beyond what it is given.
QString FillAddressPattern(const QString& pattern, const QStringList& arguments);
