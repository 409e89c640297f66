// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "panel/CommandBar.h"

namespace tessarine {

// The ids of the window's controls, which the panel creates, the controller
// tests and the mouse routing passes on. A dial with id N reports its parts
// as N + 1 (up arrow), N + 2 (down arrow), N + 3 (number field) and N + 4
// (bar); a button group with id N reports button k as N + 1 + k.
namespace control_id {
inline constexpr int kBackgroundPicture = 0;
inline constexpr int kInfoField = 3;
inline constexpr int kMuteButton = 1001;
inline constexpr int kFileMenuButton = command_bar_id::kFileMenuButton;
inline constexpr int kEditMenuButton = command_bar_id::kEditMenuButton;
inline constexpr int kFunctionMenuButton = command_bar_id::kFunctionMenuButton;
inline constexpr int kKillButton = 1005;
inline constexpr int kMasterVolumeDial = 1050;
inline constexpr int kMasterPitchDial = 1060;
inline constexpr int kPitchDial = 1070;
inline constexpr int kFineTuneDial = 1080;
inline constexpr int kVolumeDial = 1090;
inline constexpr int kBendShiftSpin = 1100;
inline constexpr int kBendRangeSpin = 1110;
inline constexpr int kPanBar = 1120;
inline constexpr int kPlayModeGroup = 1130;
inline constexpr int kSoundList = 1140;
inline constexpr int kPitchBendBar = 1150;
inline constexpr int kFirstKey = 2000;
inline constexpr int kColorEditorBackground = 3000;
inline constexpr int kRedSlider = 3010;
inline constexpr int kGreenSlider = 3020;
inline constexpr int kBlueSlider = 3030;
inline constexpr int kSwatchGroup = 3040;
inline constexpr int kPickColorButton = 3051;
inline constexpr int kAutoColorButton = 3052;
inline constexpr int kRandomSchemeButton = 3053;

// How many ids above its own a composite control answers for.
inline constexpr int kDialSpan = 5;
}  // namespace control_id

}  // namespace tessarine
