// velora-service under a crowd for a set time: simulated users enter their
// rooms, chat, give plain gifts, bank on the lobby port, leave and come
// back. Every ten seconds it prints the service's resident memory and the
// messages a second; at the end it checks the coins exactly: what the
// store holds for the crowd is what it held less what the gifts cost.
//
//   bench_soak [--users N] [--seconds S]      (defaults: 500 users, 60 s)
//
// Exit status 1 when the coins do not add up or the service failed.

#include <enet/enet.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_service_kit.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/lobbymessages.h"
#include "quillnet/quillnet.h"
#include "room.pb.h"
#include "room/clientengine.h"
#include "service/rooms/giftprices.h"
#include "service/store/store.h"

namespace vr = velora::room;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRooms = 10;
constexpr int64_t kFirstRoom = 5001;
// Far above what one gift can cost: PlainGifts allows a price of 10,000 and Give sends at most
// three, so the dearest gift takes 30,000 and the starting sum covers 333 of them.
constexpr int64_t kStartCoins = 10'000'000;
constexpr char kPassword[] = "pw";

struct Settings {
  int users = 500;
  int seconds = 60;
};

// Reads the arguments as name and value pairs. An unknown name is skipped with its value, and a
// last name without a value is ignored. atoi turns text that is no number into 0, which the lower
// bounds raise to 2 users or 1 second.
Settings ParseSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--users") settings.users = std::max(2, std::atoi(argv[i + 1]));
    if (name == "--seconds") settings.seconds = std::max(1, std::atoi(argv[i + 1]));
  }
  return settings;
}

// The crowd's accounts and rooms, written before the service starts.
std::vector<int64_t> SeedCrowd(const std::string& database, int users) {
  // Closed when the function returns, well before main starts the service on the same file.
  Store store(database);
  std::vector<int64_t> numbers;
  for (int i = 0; i < users; ++i) {
    NewAccount made;
    made.account.name = "soak" + std::to_string(i);
    made.account.nickname = made.account.name;
    made.account.role = 1;
    made.account.vipKind = 1010;
    made.account.coins = kStartCoins;
    made.passwordDigest = PasswordDigest(kPassword).toStdString();
    // No number is set on the new account; the one CreateAccount returns is what the user later
    // signs in with.
    numbers.push_back(store.CreateAccount(made));
  }
  for (int r = 0; r < kRooms; ++r) {
    RoomRecord room;
    room.number = kFirstRoom + r;
    room.name = "soak room " + std::to_string(r);
    room.master = 10001;
    store.SaveRoom(room);
  }
  return numbers;
}

// Adds the coins in hand and in the bank, so a deposit or withdrawal leaves the total unchanged
// and only gifts should lower it. It opens the store itself, so main calls it before the service
// starts and again after it is stopped.
int64_t CrowdCoins(const std::string& database, const std::vector<int64_t>& numbers) {
  Store store(database);
  // Needs 64 bits: the default 500 users hold 5,000,000,000 coins at the start.
  int64_t total = 0;
  for (int64_t number : numbers) {
    const std::optional<Account> account = store.FindAccount(number);
    if (account) total += account->coins + account->bankCoins;
  }
  return total;
}

// One simulated user and the state of its two connections. roomPeer is set as soon as a connection
// is tried, but entered only turns true with a good enter result. The awaiting flags hold back the
// next action until the last request is answered, refused or given up.
struct User {
  int64_t number = 0;
  int64_t room = 0;
  ENetPeer* roomPeer = nullptr;
  ENetPeer* bankPeer = nullptr;
  bool entered = false;
  bool awaitingGift = false;
  bool awaitingBank = false;
  Clock::time_point nextAction;
  // When the last gift or bank request went out; both awaiting flags share it for the ten second
  // limit in Act.
  Clock::time_point askedAt;
  int64_t spent = 0;  // what the gift records say this user paid
};

// Plays all users from one thread. Run alternates between taking network events from the two hosts
// and letting the users whose time has come act. Handlers find their user through the peer's data
// pointer.
class Crowd {
 public:
  Crowd(std::vector<int64_t> numbers, uint16_t roomPort, uint16_t lobbyPort,
        std::vector<rooms::GiftPrice> gifts)
      : FGifts(std::move(gifts)) {
    const size_t count = numbers.size();
    // No address, as these hosts only connect outwards, with one peer slot for each user on each
    // host.
    FRoomHost = enet_host_create(nullptr, count, 1, 0, 0);
    FLobbyHost = enet_host_create(nullptr, count, 1, 0, 0);
    enet_address_set_host_ip(&FRoomAddress, "127.0.0.1");
    FRoomAddress.port = roomPort;
    enet_address_set_host_ip(&FLobbyAddress, "127.0.0.1");
    FLobbyAddress.port = lobbyPort;
    for (size_t i = 0; i < count; ++i) {
      User& user = FUsers[numbers[i]];
      user.number = numbers[i];
      // Users are dealt out in turn: the first gets room 5001, the tenth 5010 and the eleventh
      // 5001 again.
      user.room = kFirstRoom + static_cast<int64_t>(i % kRooms);
      // Spreads the first connections over three seconds, so the whole crowd does not arrive in
      // one instant.
      user.nextAction = Clock::now() + std::chrono::milliseconds(Random(0, 3000));
    }
  }
  ~Crowd() {
    enet_host_destroy(FRoomHost);
    enet_host_destroy(FLobbyHost);
  }

  bool Made() const { return FRoomHost && FLobbyHost; }

  // Loops without sleeping, since Service does not wait for events. With acting false no user
  // takes a turn, but answers are still read, and a connection that completes still sends its
  // first message.
  void Run(Clock::time_point until, bool acting) {
    while (Clock::now() < until) {
      Service(FRoomHost, true);
      Service(FLobbyHost, false);
      if (acting) Act();
    }
  }

  // Ends every session and lets the service see it.
  void Leave() {
    for (auto& [number, user] : FUsers) {
      // This only queues the disconnect. The two seconds of Run below send it and take in the
      // service's acknowledgements.
      if (user.roomPeer) enet_peer_disconnect(user.roomPeer, 0);
      if (user.bankPeer) enet_peer_disconnect(user.bankPeer, 0);
    }
    Run(Clock::now() + std::chrono::seconds(2), false);
  }

  uint64_t Received() const { return FReceived; }
  uint64_t Sent() const { return FSent; }
  int64_t Spent() const {
    int64_t total = 0;
    for (const auto& [number, user] : FUsers) total += user.spent;
    return total;
  }
  uint64_t Gifts() const { return FGiftsBooked; }
  uint64_t BankAnswers() const { return FBankAnswers; }
  bool Pending() const {
    for (const auto& [number, user] : FUsers)
      if (user.awaitingGift || user.awaitingBank) return true;
    return false;
  }

 private:
  int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

  void Send(ENetPeer* peer, const std::string& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // On success ENet owns the packet and frees it. On failure it stays ours, so it is destroyed
    // here and not counted as sent.
    if (enet_peer_send(peer, 0, packet) != 0) {
      enet_packet_destroy(packet);
      return;
    }
    ++FSent;
  }
  void SendRoom(User& user, const vr::ClientMessage& message) {
    Send(user.roomPeer, message.SerializeAsString());
  }
  // Builds one lobby message: a byte with the message type, then the encoded request. Each request
  // carries the account number and the digest, so no sign-in comes before it.
  void SendBank(User& user, int16_t operation, int32_t amount) {
    TBankRequest request;
    request.UserNumber = static_cast<int32_t>(user.number);
    request.PasswordDigest = PasswordDigest(kPassword);
    request.Operation = operation;
    request.Amount = amount;
    const QByteArray body = request.Encode();
    std::string bytes(1, static_cast<char>(kQuillnetApplicationMessage));
    bytes.append(body.constData(), static_cast<size_t>(body.size()));
    Send(user.bankPeer, bytes);
  }

  User* UserOf(ENetPeer* peer) { return static_cast<User*>(peer->data); }

  // Takes the waiting events of one host without blocking; rooms tells which of the user's two
  // connections the host serves.
  void Service(ENetHost* host, bool rooms) {
    ENetEvent event;
    int handled = 0;
    // At most 2000 events a call, so heavy traffic on one host cannot keep the other host or Act
    // from their turn.
    while (handled++ < 2000 && enet_host_service(host, &event, 0) > 0) {
      User* user = event.peer->data ? UserOf(event.peer) : nullptr;
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          if (user && rooms) Enter(*user);
          // The first bank message is a plain query, sent as soon as the connection stands.
          // Deposits and withdrawals follow on later turns.
          if (user && !rooms) {
            SendBank(*user, kBankQuery, 0);
            user->awaitingBank = true;
            user->askedAt = Clock::now();
          }
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          ++FReceived;
          if (user && rooms) RoomMessage(*user, *event.packet);
          if (user && !rooms) BankMessage(*user, *event.packet);
          // RoomMessage and BankMessage only read the packet, so it is freed here for both, and
          // also when the peer has no user.
          enet_packet_destroy(event.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          // The peer may not be used after this event. A null roomPeer makes Act connect again at
          // the user's next turn, and clearing awaitingGift keeps that user from waiting for an
          // answer of the ended session.
          if (user && rooms) {
            user->roomPeer = nullptr;
            user->entered = false;
            user->awaitingGift = false;
          }
          if (user && !rooms) {
            user->bankPeer = nullptr;
            user->awaitingBank = false;
          }
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    // Sends what the handlers and the last Act queued, without waiting for the next service call.
    enet_host_flush(host);
  }

  void Enter(User& user) {
    vr::ClientMessage message;
    message.mutable_enter()->set_user_id(static_cast<uint32_t>(user.number));
    message.mutable_enter()->set_room_id(static_cast<uint32_t>(user.room));
    message.mutable_enter()->set_login_digest(PasswordDigest(kPassword).toStdString());
    SendRoom(user, message);
  }

  void RoomMessage(User& user, const ENetPacket& packet) {
    vr::ServerMessage message;
    if (!message.ParseFromArray(packet.data, static_cast<int>(packet.dataLength))) return;
    if (message.has_enter_result()) {
      user.entered = message.enter_result().ok();
      // Only users who really entered are listed, as Give picks its receivers from this list.
      if (user.entered) FInRoom[user.room].push_back(user.number);
    } else if (message.has_gift_record() &&
               message.gift_record().from().user_id() == static_cast<uint32_t>(user.number)) {
      // Only the giver books the record, so a gift is counted once even when others receive the
      // record too. It is added whether or not the user is still waiting, so a record later than
      // the ten second limit still reaches the coin check.
      user.spent += message.gift_record().coins_spent();
    } else if (message.has_balance() && user.awaitingGift) {
      // A balance counts as a booked gift only while one is awaited; a balance at other times
      // falls through and changes nothing.
      user.awaitingGift = false;
      ++FGiftsBooked;
    } else if (message.has_notice() && message.notice().kind() == vr::NOTICE_SYSTEM) {
      user.awaitingGift = false;  // a refusal: the receiver left, too fast, ...
    }
  }

  void BankMessage(User& user, const ENetPacket& packet) {
    // One type byte and at least one byte of body are needed, because the decoder is given
    // everything after the first byte.
    if (packet.dataLength < 2) return;
    const auto result = TBankResult::Decode(packet.data + 1, packet.dataLength - 1);
    if (!result) return;
    user.awaitingBank = false;
    ++FBankAnswers;
  }

  // Gives each user whose time has come one turn. Turns are 500 to 2500 ms apart, 1.5 s on
  // average, so 500 users make about 333 turns a second.
  void Act() {
    const Clock::time_point now = Clock::now();
    for (auto& [number, user] : FUsers) {
      // An answer lost with its session is not waited for forever.
      if ((user.awaitingGift || user.awaitingBank) && now - user.askedAt > std::chrono::seconds(10))
        user.awaitingGift = user.awaitingBank = false;
      if (now < user.nextAction) continue;
      // Set before the checks below, so a user that is still connecting or waiting just loses this
      // turn and tries again at the next.
      user.nextAction = now + std::chrono::milliseconds(Random(500, 2500));
      // Connecting takes the whole turn; Enter is sent later, when Service sees the connect event.
      // The data pointer is set at once, before Service can run again, so that event finds its
      // user. When no peer is free the pointer stays null and the next turn tries again.
      if (!user.roomPeer) {
        user.roomPeer = enet_host_connect(FRoomHost, &FRoomAddress, 1, 0);
        if (user.roomPeer) user.roomPeer->data = &user;
        continue;
      }
      if (!user.entered || user.awaitingGift || user.awaitingBank) continue;
      // Of the values 0 to 99, 0 to 54 chat, 55 to 74 give a gift, 75 to 94 use the bank and 95 to
      // 99 leave: 55, 20, 20 and 5 percent.
      const int choice = Random(0, 99);
      if (choice < 55) {
        Chat(user);
      } else if (choice < 75) {
        Give(user);
      } else if (choice < 95) {
        Bank(user);
      } else {
        // Leaves; comes back at a later turn.
        vr::ClientMessage leave;
        // The leave message has no fields set here; touching it is enough to select it.
        leave.mutable_leave();
        SendRoom(user, leave);
        auto& members = FInRoom[user.room];
        // Taken off the list at once, so nobody picks this user as a receiver. roomPeer stays set
        // until the disconnect event clears it, and only then does a later turn connect again; in
        // between, entered being false skips the user's turns.
        members.erase(std::remove(members.begin(), members.end(), user.number), members.end());
        user.entered = false;
      }
    }
  }

  void Chat(User& user) {
    vr::ClientMessage message;
    // The text is sent as GBK, and the running count of sent messages makes the lines differ.
    message.mutable_chat()->set_html(
        gbk::encode(QStringLiteral("<font color=\"#000000\">大家好 %1</font>").arg(FSent))
            .toStdString());
    SendRoom(user, message);
  }

  void Give(User& user) {
    const auto& members = FInRoom[user.room];
    // A gift needs someone else in the room and at least one plain gift in the catalogue;
    // otherwise the turn passes with nothing sent.
    if (members.size() < 2 || FGifts.empty()) return;
    const int64_t to =
        members[static_cast<size_t>(Random(0, static_cast<int>(members.size()) - 1))];
    // The draw covers the whole list, the giver included, so drawing oneself wastes the turn. The
    // entered check is needed because a dropped connection clears entered but leaves the number in
    // the list.
    if (to == user.number || !FUsers[to].entered) return;
    const rooms::GiftPrice& gift =
        FGifts[static_cast<size_t>(Random(0, static_cast<int>(FGifts.size()) - 1))];
    vr::ClientMessage message;
    message.mutable_gift()->set_to_user_id(static_cast<uint32_t>(to));
    message.mutable_gift()->set_gift_id(gift.id);
    message.mutable_gift()->set_count(Random(1, 3));
    SendRoom(user, message);
    // Holds this user's next action until a balance or a system notice arrives, the session ends
    // or ten seconds pass.
    user.awaitingGift = true;
    user.askedAt = Clock::now();
  }

  void Bank(User& user) {
    // The lobby connection is opened at the first bank turn, not at the start; that turn does
    // nothing else.
    if (!user.bankPeer) {
      user.bankPeer = enet_host_connect(FLobbyHost, &FLobbyAddress, 1, 0);
      if (user.bankPeer) user.bankPeer->data = &user;
      return;
    }
    SendBank(user, Random(0, 1) ? kBankDeposit : kBankWithdraw, Random(1, 1000));
    user.awaitingBank = true;
    user.askedAt = Clock::now();
  }

  std::vector<rooms::GiftPrice> FGifts;
  ENetHost* FRoomHost = nullptr;
  ENetHost* FLobbyHost = nullptr;
  ENetAddress FRoomAddress{};
  ENetAddress FLobbyAddress{};
  // Peers keep plain pointers to these users. A std::map never moves its elements, so the pointers
  // stay good as long as no user is erased.
  std::map<int64_t, User> FUsers;
  std::map<int64_t, std::vector<int64_t>> FInRoom;
  // The fixed seed repeats the same sequence of numbers, but which user gets which number still
  // depends on timing.
  std::mt19937 FRandom{20261221};
  uint64_t FReceived = 0;
  uint64_t FSent = 0;
  uint64_t FGiftsBooked = 0;
  uint64_t FBankAnswers = 0;
};

// Plain gifts of the room catalogue: their price is all they move.
std::vector<rooms::GiftPrice> PlainGifts(const std::string& folder) {
  const rooms::GiftCatalogues catalogues = rooms::ReadGiftCatalogues(folder);
  std::vector<rooms::GiftPrice> plain;
  // Looks the ids up one by one from 0 and stops at 20 gifts, so the crowd uses the suitable gifts
  // with the lowest ids.
  for (int id = 0; id < 100000 && plain.size() < 20; ++id) {
    const rooms::GiftPrice* gift = catalogues.room.Find(id);
    // A free gift would add nothing to the coin check, and the upper price keeps the users from
    // running out of coins early.
    if (gift && gift->kind == static_cast<int32_t>(TGiftKind::Plain) && gift->price > 0 &&
        gift->price <= 10000)
      plain.push_back(*gift);
  }
  return plain;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Settings settings = ParseSettings(argc, argv);
  if (enet_initialize() != 0) return 1;
  // Declared before the service, so it is destroyed after it: the database folder outlives the
  // process using it.
  QTemporaryDir dir;
  const std::string database = dir.filePath("soak.db").toStdString();
  const std::vector<int64_t> crowd = SeedCrowd(database, settings.users);
  const int64_t coinsBefore = CrowdCoins(database, crowd);
  const std::string giftFolder = std::string(VELORA_SOURCE_DIR) + "/data/GiftItem";
  const std::vector<rooms::GiftPrice> gifts = PlainGifts(giftFolder);

  // The session limit passed below overrides the 5000 of the kit, since a later line wins. Each
  // user may hold a room and a bank connection from the one address, so 500 users get 2 * 500 + 16
  // = 1016.
  benchservice::TServiceProcess service;
  // Its log is the service's business; the figures are the crowd's.
  if (!service.Start(QString::fromStdString(database),
                     QStringLiteral("gift_folder = %1\nsessions_per_address = %2\n")
                         .arg(QString::fromStdString(giftFolder))
                         .arg(settings.users * 2 + 16),
                     true))
    return 1;
  std::printf("soak: %d users in %d rooms for %d s, %zu plain gifts\n", settings.users, kRooms,
              settings.seconds, gifts.size());
  std::printf("%8s %12s %14s %14s %8s %8s\n", "seconds", "rss KiB", "received/s", "sent/s", "gifts",
              "bank");

  Crowd users(crowd, service.RoomPort(), service.LobbyPort(), gifts);
  if (!users.Made()) return 1;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(settings.seconds);
  uint64_t lastReceived = 0;
  uint64_t lastSent = 0;
  long firstRss = 0;
  long lastRss = 0;
  // One slice for each printed line. next moves on from the planned time and not from the clock,
  // so small overruns do not add up. The last slice is cut at the end: 65 seconds make six slices
  // of ten and one of five.
  for (Clock::time_point next = start; next < end;) {
    next = std::min(end, next + std::chrono::seconds(10));
    const uint64_t receivedBefore = users.Received();
    const uint64_t sentBefore = users.Sent();
    const Clock::time_point sliceStart = Clock::now();
    users.Run(next, true);
    // The rates are divided by the time the slice really took, which can differ a little from ten
    // seconds.
    const double seconds = std::chrono::duration<double>(Clock::now() - sliceStart).count();
    lastRss = service.ResidentKiB();
    // 0 means the memory could not be read, so the first readable figure is kept.
    if (firstRss == 0) firstRss = lastRss;
    lastReceived = users.Received();
    lastSent = users.Sent();
    std::printf("%8.0f %12ld %14.0f %14.0f %8llu %8llu\n",
                std::chrono::duration<double>(Clock::now() - start).count(), lastRss,
                (lastReceived - receivedBefore) / seconds, (lastSent - sentBefore) / seconds,
                static_cast<unsigned long long>(users.Gifts()),
                static_cast<unsigned long long>(users.BankAnswers()));
    std::fflush(stdout);
  }
  // The answers still on their way, then everyone leaves.
  users.Run(Clock::now() + std::chrono::seconds(3), false);
  // Comes after the three seconds of draining: a gift record that arrives then still counts as
  // spent, while one missed would make the store look short of coins.
  users.Leave();
  // The service must have ended before the coins are read, so that the store holds its final
  // state.
  const bool stopped = service.Stop();

  const int64_t coinsAfter = CrowdCoins(database, crowd);
  const int64_t spent = users.Spent();
  // The test allows no tolerance: 5,000,000,000 before and 1,200,000 spent must leave exactly
  // 4,998,800,000.
  const bool exact = coinsAfter == coinsBefore - spent;
  std::printf("rss: %ld KiB after the first 10 s, %ld KiB at the end\n", firstRss, lastRss);
  std::printf("coins: %lld before, %lld spent on gifts, %lld after: %s\n",
              static_cast<long long>(coinsBefore), static_cast<long long>(spent),
              static_cast<long long>(coinsAfter), exact ? "exact" : "MISMATCH");
  if (!stopped) std::printf("the service did not stop cleanly\n");
  return exact && stopped ? 0 : 1;
}
