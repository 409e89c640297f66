// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

// Feeds an InputRouter commands from two sources, background keys and the remote, and compares
// what reached its target. Calls turns each callback into a line such as "down 26", so comparing
// one log checks the kind, the key and the order together. Handle's result says whether the
// command had an effect, while Held and AnyHeld show what the router remembers for one source.
// Each test declares its Calls before the router that reports to it, so the target outlives the
// router.
class Calls : public InputTarget {
 public:
  void InputKeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
  void InputKeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
  void InputKillAll() override { log.push_back("kill"); }
  void InputMasterVolume(int value) override { log.push_back("master " + std::to_string(value)); }
  std::vector<std::string> log;
};

InputCommand Press(int key) { return {InputCommandKind::Press, key, 0}; }
InputCommand Release(int key) { return {InputCommandKind::Release, key, 0}; }
InputCommand Tap(int key) { return {InputCommandKind::Tap, key, 0}; }

using Log = std::vector<std::string>;
constexpr InputSource kBg = InputSource::BackgroundKeys;
constexpr InputSource kRemote = InputSource::Remote;

TEST(InputRouter, AHeldKeyIsOnePressAndOneReleaseWhateverRepeats) {
  Calls calls;
  InputRouter router(calls);
  EXPECT_TRUE(router.Handle(kBg, Press(26)));
  EXPECT_FALSE(router.Handle(kBg, Press(26)));  // auto-repeat
  EXPECT_FALSE(router.Handle(kBg, Press(26)));
  EXPECT_TRUE(router.Held(kBg, 26));
  EXPECT_TRUE(router.Handle(kBg, Release(26)));
  EXPECT_FALSE(router.Handle(kBg, Release(26)));
  EXPECT_FALSE(router.Held(kBg, 26));
  EXPECT_EQ(calls.log, (Log{"down 26", "up 26"}));
}

TEST(InputRouter, ASourceReleasesOnlyWhatItPressed) {
  Calls calls;
  InputRouter router(calls);
  router.Handle(kBg, Press(13));
  EXPECT_FALSE(router.Handle(kRemote, Release(13)));  // the remote never held it
  EXPECT_TRUE(router.Handle(kRemote, Press(13)));     // its own press is its own
  EXPECT_TRUE(router.Handle(kRemote, Release(13)));
  // The target hears two downs and two ups for key 13: the router keeps the sources apart and does
  // not merge their holds, so the target has to cope with a key pressed twice.
  EXPECT_TRUE(router.Handle(kBg, Release(13)));
  EXPECT_EQ(calls.log, (Log{"down 13", "down 13", "up 13", "up 13"}));
}

TEST(InputRouter, TapPressesAndReleasesEvenAHeldKeyEndsReleased) {
  Calls calls;
  InputRouter router(calls);
  EXPECT_TRUE(router.Handle(kRemote, Tap(5)));
  router.Handle(kRemote, Press(6));
  // Key 6 is already down, so this tap adds just "up 6" to the log and no second "down 6".
  EXPECT_TRUE(router.Handle(kRemote, Tap(6)));
  EXPECT_FALSE(router.Held(kRemote, 6));
  EXPECT_EQ(calls.log, (Log{"down 5", "up 5", "down 6", "up 6"}));
}

TEST(InputRouter, KeysOutOfRangeAreIgnored) {
  Calls calls;
  InputRouter router(calls);
  // Playing keys run from 0 to 46, so -1 and 47 are the nearest numbers outside at either end.
  for (int key : {-1, 47, 1000}) {
    EXPECT_FALSE(router.Handle(kRemote, Press(key)));
    EXPECT_FALSE(router.Handle(kRemote, Release(key)));
    EXPECT_FALSE(router.Handle(kRemote, Tap(key)));
    EXPECT_FALSE(router.Held(kRemote, key));
  }
  EXPECT_TRUE(calls.log.empty());
}

TEST(InputRouter, ReleaseAllLetsGoOfOneSourceOnly) {
  Calls calls;
  InputRouter router(calls);
  router.Handle(kBg, Press(1));
  // 46 is the highest key, so a ReleaseAll that stopped one key early would leave it sounding.
  router.Handle(kBg, Press(46));
  router.Handle(kRemote, Press(2));
  // Forgets the three presses, so the log compared below holds nothing but what ReleaseAll caused.
  calls.log.clear();
  router.ReleaseAll(kBg);
  EXPECT_EQ(calls.log, (Log{"up 1", "up 46"}));
  EXPECT_FALSE(router.AnyHeld(kBg));
  EXPECT_TRUE(router.Held(kRemote, 2));
}

TEST(InputRouter, KillAllAndTheMasterVolumePassClamped) {
  Calls calls;
  InputRouter router(calls);
  router.Handle(kRemote, {InputCommandKind::KillAll, -1, 0});
  router.Handle(kRemote, {InputCommandKind::MasterVolume, -1, 70});
  router.Handle(kRemote, {InputCommandKind::MasterVolume, -1, 140});
  // The volume is held to 0 to 100: 140 arrives as 100 and -3 as 0, and neither is dropped the way
  // a key out of range is.
  router.Handle(kRemote, {InputCommandKind::MasterVolume, -1, -3});
  EXPECT_EQ(calls.log, (Log{"kill", "master 70", "master 100", "master 0"}));
}

}  // namespace
}  // namespace tessarine
