// The service cleans chat HTML before it forwards it, with the client's
// allow-list: a client that cleans nothing still shows safe lines.

#include <gtest/gtest.h>

#include "room_hall_fixture.h"

namespace {

class FaultChatHtml : public halltest::RoomHallTest {};

TEST_F(FaultChatHtml, ALineIsForwardedCleanedWhateverTheSenderPutInIt) {
  const rooms::SessionId alice = Enter(10005, "alice123");
  const rooms::SessionId bob = Enter(10006, "bob123");
  FClock.Advance(20000);
  // A script goes together with its content, and a picture from elsewhere goes as a whole. On the
  // b and a tags just the harmful attribute is dropped and the tag stays, while an id: link passes
  // unchanged.
  const struct {
    const char* name;
    QString html;
    QString forwarded;
  } cases[] = {
      {"a script", "hi<script>alert(1)</script>", "hi"},
      {"an event attribute", "<b onclick=\"steal()\">hi</b>", "<b>hi</b>"},
      {"a script link", "<a href=\"javascript:steal()\">hi</a>", "<a>hi</a>"},
      {"a picture from anywhere", "<img src=\"http://x/y.gif\">hi", "hi"},
      {"a nickname link stays", "<a href=\"id:10005:alice\">alice</a>",
       "<a href=\"id:10005:alice\">alice</a>"},
      {"an unclosed tag is closed", "<font color=red>hi", "<font color=red>hi</font>"},
  };
  for (const auto& c : cases) {
    // Lines from the case before would still be counted for bob and break the check for exactly
    // one.
    FOutbox.received.clear();
    FClock.Advance(1000);
    Say(alice, c.html);
    const QStringList lines = Lines(bob);
    // It must stop the test here, since front() needs a line to read.
    ASSERT_EQ(lines.size(), 1) << c.name;
    EXPECT_EQ(lines.front(), c.forwarded) << c.name;
  }
}

}  // namespace
