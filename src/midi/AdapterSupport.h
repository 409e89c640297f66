// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessarine {

// The monotonic clock in microseconds, as the adapters stamp arrivals.
std::int64_t MidiNowUs() noexcept;

// A source a controller can be connected from, as an adapter lists it.
struct MidiSource {
  std::string name;
  bool hardware = false;  // connected by default
};

// Which of the listed sources a --midi-input choice names: every hardware
// one (empty choice), none ("none"), the one at a number, or the first whose
// name contains the text.
std::vector<bool> ChosenSources(const std::vector<MidiSource>& sources, const std::string& choice);

std::vector<std::string> SourceNames(const std::vector<MidiSource>& sources);

// The line a --midi-input choice that names none of the sources gets (a text
// no source's name holds, a number past the last), naming the sources there
// are, numbered; empty when it names one, or asks for every hardware source
// or for none.
std::string UnmatchedChoiceLine(const std::string& choice, const std::vector<std::string>& sources);

// The sources as --list-midi-inputs shows them, numbered as --midi-input takes them.
void WriteMidiSources(std::FILE* out, const std::vector<MidiSource>& sources);

}  // namespace tessarine
