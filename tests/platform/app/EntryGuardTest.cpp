/*
 * Runs step bodies that return or throw under an EntryGuard and compares the returned status and
 * the captured error output.
 */
#include "platform/app/EntryGuard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// What a step throws becomes one printable line and status 3; running out
// of memory names the step under way.
TEST(EntryGuard, FailuresAreOneLineAndStatusThree) {
  struct Case {
    std::function<int()> body;
    int status;
    std::string line;
  };
  for (auto c : {
           Case{[] { return 1; }, 1, ""},
           Case{[]() -> int { throw std::runtime_error("data/art/Star.svg: damaged"); }, 3,
                "ondrix: data/art/Star.svg: damaged\n"},
           Case{[]() -> int { throw std::bad_alloc(); }, 3,
                "ondrix: out of memory while reading the levels\n"},
           Case{[]() -> int {
                  // The literal is split because a hex escape takes in every hex digit after it,
                  // and b is one.
                  throw std::invalid_argument(
                      "a\x01"
                      "b\nc");
                },
                3, "ondrix: a\\x01b\\x0ac\n"},
           Case{[]() -> int { throw 7; }, 3,
                "ondrix: an unknown failure while reading the levels\n"},
       }) {
    EntryGuard guard;
    // The step's name shows up just for failures without a message of their own: bad_alloc and a
    // thrown int.
    guard.doing("reading the levels");
    testing::internal::CaptureStderr();
    int status = guard.run(c.body);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.line);
  }
}

}  // namespace
