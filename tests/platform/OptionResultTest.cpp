// SPDX-License-Identifier: GPL-3.0-or-later
// The one loop over the command line's option parsers.
#include "platform/OptionResult.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessarine {
namespace {

// A parser of "--NAME=VALUE" that takes any value but "bad", and records
// every argument it is offered.
struct Recorder {
  // Set this before parsing, as the prefix is built from it: "a" answers to "--a=".
  std::string name;
  std::vector<std::string> offered;
  std::vector<std::string> values;
  OptionResult Parse(std::string_view arg, std::string* error) {
    // Recorded before the prefix is looked at, so arguments that are declined count as offered
    // too.
    offered.emplace_back(arg);
    const std::string prefix = "--" + name + "=";
    if (!arg.starts_with(prefix)) return OptionResult::NotThis;
    const std::string_view value = arg.substr(prefix.size());
    if (value == "bad") {
      *error = prefix + " is bad";
      return OptionResult::Invalid;
    }
    values.emplace_back(value);
    return OptionResult::Taken;
  }
};

struct Parsed {
  bool ok = false;
  std::vector<std::string> rest;
  std::string error;
};

// The argv pointers lead into the strings of args, which is this function's own copy. The result
// therefore holds strings of its own and not pointers, which would dangle after the return.
Parsed ParseWith(std::vector<std::string> args, Recorder& a, Recorder& b) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The order is the precedence: a is asked before b.
  const OptionParser parsers[] = {
      [&a](std::string_view arg, std::string* why) { return a.Parse(arg, why); },
      [&b](std::string_view arg, std::string* why) { return b.Parse(arg, why); },
  };
  std::vector<char*> rest;
  Parsed run;
  run.ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), parsers, &rest, &run.error);
  run.rest.assign(rest.begin(), rest.end());
  return run;
}

TEST(ParseOptions, EachArgumentGoesToTheFirstParserThatAnswersAndTheRestStaysInOrder) {
  Recorder a, b;
  a.name = "a";
  b.name = "b";
  // Options of both parsers are mixed with plain arguments, so a sorted or grouped rest would
  // show.
  const Parsed run = ParseWith({"prog", "--b=1", "kit.tsn", "--a=2", "-x", "--b=3"}, a, b);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.rest, (std::vector<std::string>{"prog", "kit.tsn", "-x"}));
  EXPECT_EQ(a.values, (std::vector<std::string>{"2"}));
  EXPECT_EQ(b.values, (std::vector<std::string>{"1", "3"}));
  // What the first takes is not offered to the second.
  EXPECT_EQ(b.offered, (std::vector<std::string>{"--b=1", "kit.tsn", "-x", "--b=3"}));
}

TEST(ParseOptions, StopsAtTheFirstBadValueWithItsMessage) {
  Recorder a, b;
  a.name = "a";
  b.name = "b";
  // The first parser takes 1, then the second answers Invalid and the loop ends. The later "--a=2"
  // would otherwise add a second value to a.
  const Parsed run = ParseWith({"prog", "--a=1", "--b=bad", "--a=2", "--b=bad"}, a, b);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.error, "--b= is bad");
  EXPECT_EQ(a.values, (std::vector<std::string>{"1"})) << "nothing after the bad value is taken";
}

TEST(ParseOptions, TheProgramNameIsNeverOffered) {
  Recorder a, b;
  a.name = "a";
  b.name = "b";
  // The program name looks like an option that a would take, yet it goes straight to the rest.
  const Parsed run = ParseWith({"--a=1"}, a, b);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.rest, (std::vector<std::string>{"--a=1"}));
  EXPECT_TRUE(a.offered.empty());
  // An empty command line has no program name either, so the loop must not count on argv[0] being
  // there.
  const Parsed none = ParseWith({}, a, b);
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.rest.empty());
}

}  // namespace
}  // namespace tessarine
