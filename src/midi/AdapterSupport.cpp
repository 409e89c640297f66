// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/AdapterSupport.h"

#include <charconv>
#include <ctime>

#include "midi/MidiMapping.h"

namespace tessarine {

std::int64_t MidiNowUs() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::vector<bool> ChosenSources(const std::vector<std::string>& names, const std::vector<bool>& hardware,
                                const std::string& choice) {
  std::vector<bool> chosen(names.size(), false);
  if (choice == midi_setting::kNoInput) return chosen;
  if (choice.empty()) {
    for (std::size_t i = 0; i < names.size() && i < hardware.size(); ++i) chosen[i] = hardware[i];
    return chosen;
  }
  std::size_t number = 0;
  const char* end = choice.data() + choice.size();
  const auto [ptr, ec] = std::from_chars(choice.data(), end, number);
  if (ec == std::errc() && ptr == end) {
    if (number < names.size()) chosen[number] = true;
    return chosen;
  }
  // By name: the first source whose name holds the text, so that one
  // controller is connected even when it offers several ports.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].find(choice) != std::string::npos) {
      chosen[i] = true;
      break;
    }
  }
  return chosen;
}

}  // namespace tessarine
