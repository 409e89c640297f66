// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/RemoteArguments.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using Args = std::vector<std::string>;

// Checks how a command line becomes a RemoteRequest for a copy that is already running.
// ParseRemoteArguments answers Taken with the commands in the order given, NotThis when nothing is
// asked of a running copy, or Invalid with the reason in error. A value may follow its option as
// the next argument or after an equals sign.
TEST(RemoteArguments, RequestsInTheirOrder) {
  RemoteRequest request;
  std::string error;
  ASSERT_EQ(ParseRemoteArguments(
                {"--press", "q", "--release=q", "--tap", "00", "--kill-all", "--master", "70", "--instance=2"},
                &request, &error),
            OptionResult::Taken)
      << error;
  // Nine arguments give five commands: three use up the argument after them or carry a value, and
  // --instance picks the copy without being a command.
  ASSERT_EQ(request.commands.size(), 5u);
  EXPECT_EQ(request.commands[0].kind, InputCommandKind::Press);
  EXPECT_EQ(request.commands[0].key, 13);
  EXPECT_EQ(request.commands[1].kind, InputCommandKind::Release);
  EXPECT_EQ(request.commands[1].key, 13);
  EXPECT_EQ(request.commands[2].kind, InputCommandKind::Tap);
  EXPECT_EQ(request.commands[2].key, 0);
  EXPECT_EQ(request.commands[3].kind, InputCommandKind::KillAll);
  EXPECT_EQ(request.commands[4].kind, InputCommandKind::MasterVolume);
  EXPECT_EQ(request.commands[4].value, 70);
  EXPECT_EQ(request.instance, 2);
}

TEST(RemoteArguments, TheWindowStartsWhenNothingIsAskedOfTheRunningCopy) {
  // An instance number alone asks for nothing, so it does not count as a request.
  for (const Args& args : {Args{}, Args{"setup.tsn"}, Args{"--instance=2"}, Args{"--audio-api=jack", "x.tsn"}}) {
    RemoteRequest request;
    std::string error;
    EXPECT_EQ(ParseRemoteArguments(args, &request, &error), OptionResult::NotThis);
  }
  RemoteRequest request;
  std::string error;
  ASSERT_EQ(ParseRemoteArguments({"--kill-all"}, &request, &error), OptionResult::Taken);
  EXPECT_EQ(request.instance, 1) << "the first copy unless told";
}

TEST(RemoteArguments, BadRequestsSayWhy) {
  struct Case {
    Args args;
    const char* said;
  };
  // A key that is missing and a key that is wrong get different messages. The file name, fine on
  // its own above, is refused beside a request, and a good --tap does not excuse a bad instance
  // number.
  const Case cases[] = {
      {{"--press"}, "takes a key"},
      {{"--press", "Ü"}, "names no playing key"},
      {{"--tap=47"}, "names no playing key"},
      {{"--release", ""}, "names no playing key"},
      {{"--master"}, "0 to 100"},
      {{"--master", "101"}, "0 to 100"},
      {{"--master=-1"}, "0 to 100"},
      {{"--master", "loud"}, "0 to 100"},
      {{"--kill-all", "setup.tsn"}, "'setup.tsn' cannot go with"},
      {{"--tap", "q", "--instance=0"}, "copy's number"},
  };
  for (const Case& c : cases) {
    RemoteRequest request;
    std::string error;
    // args[0] is there to print because no case has an empty list.
    EXPECT_EQ(ParseRemoteArguments(c.args, &request, &error), OptionResult::Invalid) << c.args[0];
    EXPECT_NE(error.find(c.said), std::string::npos) << c.args[0] << ": " << error;
  }
}

}  // namespace
}  // namespace tessarine
