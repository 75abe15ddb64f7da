#pragma once
// Messages for every room of the service at once: world gifts,
// loudspeaker lines, system notices to all rooms. A hall subscribes and
// delivers what is published to everyone it has entered; today publisher
// and subscribers live in one process, and a message bus between room
// servers can later sit behind the same two calls.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "room.pb.h"

namespace rooms {

class ServiceBroadcast {
 public:
  using Subscriber = std::function<void(const velora::room::ServerMessage&)>;

  virtual ~ServiceBroadcast() = default;
  // Hands the message to every subscriber, the publisher's own hall too.
  virtual void Publish(const velora::room::ServerMessage& message) = 0;
  // The token ends the subscription; a subscriber ends it before it goes.
  virtual int Subscribe(Subscriber subscriber) = 0;
  virtual void Unsubscribe(int token) = 0;
};

// The in-process form: subscribers are called on the publisher's thread,
// in the order they subscribed.
class LocalBroadcast : public ServiceBroadcast {
 public:
  void Publish(const velora::room::ServerMessage& message) override;
  int Subscribe(Subscriber subscriber) override;
  void Unsubscribe(int token) override;

 private:
  std::mutex FLock;  // guards FSubscribers and FNextToken
  std::vector<std::pair<int, Subscriber>> FSubscribers;
  int FNextToken = 1;
};

}  // namespace rooms
