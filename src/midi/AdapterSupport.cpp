// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/AdapterSupport.h"

#include <charconv>
#include <ctime>

#include "midi/MidiMapping.h"

namespace tessarine {

// Stamps arrival times and turns a --midi-input choice into a selection of sources. ChosenSources
// holds the matching rule and answers with one flag per list index. UnmatchedChoiceLine runs its
// names through the same rule, so its message agrees with the selection, and it numbers sources as
// WriteMidiSources does. No state is kept between calls, so a number means something only against
// the list it was read from.
std::int64_t MidiNowUs() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::vector<bool> ChosenSources(const std::vector<MidiSource>& sources, const std::string& choice) {
  std::vector<bool> chosen(sources.size(), false);
  if (choice == midi_setting::kNoInput) return chosen;
  if (choice.empty()) {
    for (std::size_t i = 0; i < sources.size(); ++i) chosen[i] = sources[i].hardware;
    return chosen;
  }
  // Only digits up to the end count as a number: "2" picks index 2, while "2x" stops at the x and
  // is searched for as a name. A number past the last source picks nothing and does not fall back
  // to names; one too large for size_t does.
  std::size_t number = 0;
  const char* end = choice.data() + choice.size();
  const auto [ptr, ec] = std::from_chars(choice.data(), end, number);
  if (ec == std::errc() && ptr == end) {
    if (number < sources.size()) chosen[number] = true;
    return chosen;
  }
  // By name: the first source whose name holds the text, so that one
  // controller is connected even when it offers several ports.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].name.find(choice) != std::string::npos) {
      chosen[i] = true;
      break;
    }
  }
  return chosen;
}

std::vector<std::string> SourceNames(const std::vector<MidiSource>& sources) {
  std::vector<std::string> names;
  for (const MidiSource& s : sources) names.push_back(s.name);
  return names;
}

std::string UnmatchedChoiceLine(const std::string& choice, const std::vector<std::string>& sources) {
  if (choice.empty() || choice == midi_setting::kNoInput) return {};
  std::vector<MidiSource> listed;
  listed.reserve(sources.size());
  // The hardware flag can be false throughout, as it matters only for an empty choice, which has
  // already returned.
  for (const std::string& name : sources) listed.push_back({name, false});
  for (bool chosen : ChosenSources(listed, choice))
    if (chosen) return {};
  std::string line = "tessarine: --midi-input=" + choice + " matches no MIDI source; ";
  if (sources.empty()) return line + "there are none";
  line += "there are";
  for (std::size_t i = 0; i < sources.size(); ++i)
    line += (i == 0 ? " " : ", ") + std::to_string(i) + ": " + sources[i];
  return line;
}

void WriteMidiSources(std::FILE* out, const std::vector<MidiSource>& sources) {
  for (std::size_t i = 0; i < sources.size(); ++i)
    std::fprintf(out, "  %zu: %s%s\n", i, sources[i].name.c_str(), sources[i].hardware ? " (hardware)" : "");
  if (sources.empty()) std::fprintf(out, "  no sources\n");
}

}  // namespace tessarine
