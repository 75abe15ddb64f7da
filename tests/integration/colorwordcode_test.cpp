// Which chat texts the service relays as colour words.
#include "service/rooms/colorwordcode.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorWordCodeTest, OnlyTheCodeAlone) {
  struct Case {
    const char* text;
    bool code;
  };
  // The code must be the whole text, with its letter case kept and a number from 1 to 99: 0, 100
  // and a missing number fail, and so does a single space before or after.
  for (const Case& c :
       {Case{"\\ColorWord1", true}, Case{"\\ColorWord99", true}, Case{"\\ColorWord0", false},
        Case{"\\ColorWord", false}, Case{"\\ColorWord100", false}, Case{"\\ColorWordx", false},
        Case{"\\colorword1", false}, Case{" \\ColorWord1", false}, Case{"\\ColorWord1 ", false},
        Case{"hi \\ColorWord1", false}}) {
    EXPECT_EQ(rooms::IsColorWordCode(c.text), c.code) << c.text;
  }
}

}  // namespace
