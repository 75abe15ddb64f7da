#pragma once
// The addresses each room has shut out ("kick and block the IP"), kept in
// the store so that a restart does not lift them.

#include <cstdint>

#include "service/store/store.h"

namespace rooms {

class IpBlockList {
 public:
  explicit IpBlockList(Store& store) : FStore(store) {}

  // Addresses in network byte order, as the transport reports them.
  void Block(int64_t room, uint32_t ip);
  bool IsBlocked(int64_t room, uint32_t ip) const;

 private:
  Store& FStore;
};

}  // namespace rooms
