// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OptionResult.h"

namespace tessarine {

// Sorts the arguments in one pass; the order of the parsers decides which gets an argument that
// two would take.
bool ParseOptions(int argc, char** argv, std::span<const OptionParser> parsers, std::vector<char*>* rest,
                  std::string* error) {
  // With argc 0 there is no program name to copy, so rest ends up empty.
  rest->assign(argv, argv + (argc > 0 ? 1 : 0));
  for (int i = 1; i < argc; ++i) {
    // Stands when parsers is empty, so every argument then goes to rest.
    OptionResult result = OptionResult::NotThis;
    for (const OptionParser& parser : parsers) {
      result = parser(argv[i], error);
      if (result != OptionResult::NotThis) break;
    }
    if (result == OptionResult::Invalid) return false;
    if (result == OptionResult::NotThis) rest->push_back(argv[i]);
  }
  return true;
}

}  // namespace tessarine
