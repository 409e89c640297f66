// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/OscCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessarine {
namespace {

// Runs OscCommandFor over a table of messages, each a path with typed arguments, and checks which
// become an InputCommand. Each Case holds the message, whether it is taken and the command
// expected from it. Paths must match exactly, including case and the absence of a trailing slash.
// Key numbers come as 'i' or 'h', and the volume as 'i', 'f' or 'd'.
struct Case {
  const char* path;
  std::vector<OscArgument> args;
  bool taken;
  InputCommandKind kind;
  int key;
  int value;
};

TEST(OscCommands, TheAddressSpace) {
  // NaN compares false with both limits, so a range check that merely looks for values below 0 or
  // above 100 would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A volume is checked before it is rounded: 70.4 becomes 70, but 100.5 and -0.5 are refused, not
  // pulled back to 100 or 0.
  const Case cases[] = {
      {"/tessarine/key/press", {{'i', 13}}, true, InputCommandKind::Press, 13, 0},
      {"/tessarine/key/release", {{'i', 0}}, true, InputCommandKind::Release, 0, 0},
      {"/tessarine/key/press", {{'h', 46}}, true, InputCommandKind::Press, 46, 0},
      {"/tessarine/killall", {}, true, InputCommandKind::KillAll, -1, 0},
      {"/tessarine/master", {{'f', 70.4}}, true, InputCommandKind::MasterVolume, -1, 70},
      {"/tessarine/master", {{'i', 100}}, true, InputCommandKind::MasterVolume, -1, 100},
      {"/tessarine/master", {{'d', 0}}, true, InputCommandKind::MasterVolume, -1, 0},
      // Ignored: out of range, wrong types or counts, unknown addresses.
      {"/tessarine/key/press", {{'i', 47}}, false, {}, 0, 0},
      {"/tessarine/key/press", {{'i', -1}}, false, {}, 0, 0},
      {"/tessarine/key/press", {{'f', 13}}, false, {}, 0, 0},
      {"/tessarine/key/press", {{'s', 0}}, false, {}, 0, 0},
      {"/tessarine/key/press", {}, false, {}, 0, 0},
      {"/tessarine/key/press", {{'i', 1}, {'i', 2}}, false, {}, 0, 0},
      {"/tessarine/killall", {{'i', 1}}, false, {}, 0, 0},
      {"/tessarine/master", {{'f', 100.5}}, false, {}, 0, 0},
      {"/tessarine/master", {{'f', -0.5}}, false, {}, 0, 0},
      {"/tessarine/master", {{'f', nan}}, false, {}, 0, 0},
      {"/tessarine/master", {{'f', INFINITY}}, false, {}, 0, 0},
      {"/tessarine/master", {{'T', 0}}, false, {}, 0, 0},
      {"/tessarine/key/tap", {{'i', 1}}, false, {}, 0, 0},
      {"/tessarine/key/press/", {{'i', 1}}, false, {}, 0, 0},
      {"/Tessarine/killall", {}, false, {}, 0, 0},
      {"", {}, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    // 99 is no playing key and no value in the table, so finding it afterwards proves that nothing
    // was written.
    InputCommand command{InputCommandKind::Tap, 99, 99};
    const bool taken = OscCommandFor(c.path, c.args, &command);
    EXPECT_EQ(taken, c.taken) << c.path;
    // The kind, key and value in the ignored rows are fillers and are not compared.
    if (taken) {
      EXPECT_EQ(command.kind, c.kind) << c.path;
      EXPECT_EQ(command.key, c.key) << c.path;
      EXPECT_EQ(command.value, c.value) << c.path;
    } else {
      EXPECT_EQ(command.key, 99) << c.path << ": an ignored message leaves the command alone";
    }
  }
}

}  // namespace
}  // namespace tessarine
