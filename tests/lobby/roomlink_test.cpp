/*
 * Feeds address strings to ParseRoomLink and checks which ones it accepts and what it reads from
 * them. Addresses of other schemes must give no result, even when room: stands further on in the
 * text. An accepted link is split at its commas into room number, a second field no expectation
 * looks at, port, password flag and hidden flag.
 */
#include "lobby/roomlink.h"

#include <gtest/gtest.h>

namespace {

TEST(RoomLink, OtherAddressesAreNoRoomLinks) {
  for (const char* address : {"http://127.0.0.1:8080/hall", "about:blank", "roomx:1", "", "room",
                              "data:text/html,room:1", "javascript:room:1"}) {
    EXPECT_FALSE(ParseRoomLink(QString::fromLatin1(address))) << address;
  }
}

TEST(RoomLink, FieldsAreReadByPosition) {
  struct Case {
    const char* Address;
    int64_t Room;
    uint16_t Port;
    bool Password;
    bool HasHidden;
    bool Hidden;
  };
  // A field keeps its position when it is empty: room:1002,,,1,0 gets port 10086 by default and
  // still reads 1 as the password flag. Port 70000 does not fit uint16_t and falls back as well. A
  // last flag of 2 counts as present but not as hidden.
  const Case cases[] = {
      {"room:123,x,9000,0,1", 123, 9000, false, true, true},
      {"room:123", 123, 10086, false, false, false},
      {"ROOM:123", 123, 10086, false, false, false},
      {"room:1002,x,10086,1", 1002, 10086, true, false, false},
      {"room:1002,,,1,0", 1002, 10086, true, true, false},
      {"room:7,x,abc,0,1", 7, 10086, false, true, true},
      {"room:7,x,70000", 7, 10086, false, false, false},
      {"room:7,x,0", 7, 10086, false, false, false},
      {"room:7,x,-5", 7, 10086, false, false, false},
      {"room:abc,x,9000", 0, 9000, false, false, false},
      {"room:", 0, 10086, false, false, false},
      {"room:99999999999", 0, 10086, false, false, false},
      {"room:-4,x,9000", -4, 9000, false, false, false},
      {"room:5,x,9000,2,2", 5, 9000, false, true, false},
      {"room: 12 ,x, 9001 , 1 , 1 ", 12, 9001, true, true, true},
      {"room:5,x,9000,0,1,extra", 5, 9000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    const std::optional<TRoomLink> link = ParseRoomLink(QString::fromLatin1(c.Address));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->RoomID, c.Room);
    EXPECT_EQ(link->Port, c.Port);
    EXPECT_EQ(link->AsksPassword, c.Password);
    EXPECT_EQ(link->HasHiddenField, c.HasHidden);
    EXPECT_EQ(link->Hidden, c.Hidden);
  }
}

}  // namespace
