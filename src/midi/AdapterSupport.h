// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

// The monotonic clock in microseconds, as the adapters stamp arrivals.
std::int64_t MidiNowUs() noexcept;

// Which of the listed sources a --midi-input choice names: every hardware
// one (empty choice), none ("none"), the one at a number, or those whose name
// contains the text. `hardware` flags the sources connected by default.
std::vector<bool> ChosenSources(const std::vector<std::string>& names, const std::vector<bool>& hardware,
                                const std::string& choice);

}  // namespace tessarine
