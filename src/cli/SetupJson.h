// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

class Performance;
class Setup;

// One JSON object describing setup and the first performance.count events:
// version, masterVolume, quickFade, soundFolder, soundFolderTitle, colors
// (null unless the version read carries them), keys, events.
std::string SetupToJson(const Setup& setup, const Performance& performance);

// s as a JSON string literal, quotes included; s must be UTF-8.
std::string JsonString(const std::string& s);

}  // namespace tessarine
