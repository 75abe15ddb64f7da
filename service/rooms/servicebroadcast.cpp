/*
 * Passes each published message to the subscribers in a mutex-guarded list.
 */
#include "service/rooms/servicebroadcast.h"

#include <algorithm>

namespace rooms {

void LocalBroadcast::Publish(const velora::room::ServerMessage& message) {
  // Delivery runs on a copy with FLock released: the mutex is not recursive, so a subscriber
  // calling Subscribe or Unsubscribe from its callback would otherwise deadlock.
  std::vector<std::pair<int, Subscriber>> subscribers;
  {
    std::lock_guard<std::mutex> guard(FLock);
    subscribers = FSubscribers;
  }
  for (const auto& [token, deliver] : subscribers) deliver(message);
}

int LocalBroadcast::Subscribe(Subscriber subscriber) {
  std::lock_guard<std::mutex> guard(FLock);
  const int token = FNextToken++;
  FSubscribers.emplace_back(token, std::move(subscriber));
  return token;
}

void LocalBroadcast::Unsubscribe(int token) {
  std::lock_guard<std::mutex> guard(FLock);
  std::erase_if(FSubscribers, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace rooms
