// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

// What a parser of the command line's options made of one argument.
enum class OptionResult {
  NotThis,  // none of its options: for the next parser, or the mode
  Taken,    // its option, stored in the options it fills
  Invalid,  // its option with a bad value; the message says why
};

// One kind of option (the sound's, MIDI's...): fills its own options and
// sets `error` where it returns Invalid.
using OptionParser = std::function<OptionResult(std::string_view arg, std::string* error)>;

// Offers each of argv[1..argc-1] to the parsers in turn until one takes or
// refuses it; the arguments none takes stay in `rest`, argv[0] first, in
// their order, for the mode. False at the first Invalid, with its message.
bool ParseOptions(int argc, char** argv, std::span<const OptionParser> parsers, std::vector<char*>* rest,
                  std::string* error);

}  // namespace tessarine
