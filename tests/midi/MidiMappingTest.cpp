// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "midi/MidiMapping.h"

namespace tessarine {
namespace {

using Kind = MidiEvent::Kind;
using Act = MidiAction::Kind;

// Checks how one decoded MIDI message, taken with the stored settings, becomes an action on the
// keys, the bend, the master volume or the kill switch. A table of rows feeds one parameterised
// body, which calls MapMidiEvent and compares the kind and value it returns; a separate test
// covers ClampMidiSettings. The rows share this half width, so the bend values expected in the
// table are scaled to it and must change with it.
constexpr int kHalfWidth = 223;

struct MappingCase {
  std::string name;
  MidiEvent event;
  MidiSettings settings;
  MidiAction action;
};

// Channel 0 means no filter: the row with a note on channel 5 still maps with it.
MidiSettings Base(int note, int channel = 0) { return MidiSettings{note, channel, ""}; }

class MidiMappingCases : public ::testing::TestWithParam<MappingCase> {};

TEST_P(MidiMappingCases, MapsTheMessage) {
  const MappingCase& c = GetParam();
  const MidiAction got = MapMidiEvent(c.event, c.settings, kHalfWidth);
  EXPECT_EQ(got.kind, c.action.kind);
  // Compared for ignored messages too, so a message that maps to nothing must also leave the value
  // at its default.
  EXPECT_EQ(got.value, c.action.value);
}

// The key is the note minus the base note and must fall in 0 to 46: with base 36, note 82 gives 46
// and note 83 gives the empty action. Bend is scaled by the half width over 8192 and rounded to
// nearest: 4096 * 223 / 8192 = 111.5 gives 112, and -2048 gives -55.75, so -56.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiMappingCases,
    ::testing::Values(
        MappingCase{"base_note_is_key_0", {Kind::NoteOn, 1, 36, 100}, Base(36), {Act::KeyDown, 0}},
        MappingCase{"note_82_is_the_last_key", {Kind::NoteOn, 5, 82, 1}, Base(36), {Act::KeyDown, 46}},
        MappingCase{"below_the_keys", {Kind::NoteOn, 1, 35, 100}, Base(36), {}},
        MappingCase{"above_the_keys", {Kind::NoteOn, 1, 83, 100}, Base(36), {}},
        MappingCase{"other_base", {Kind::NoteOn, 1, 60, 100}, Base(48), {Act::KeyDown, 12}},
        MappingCase{"note_off_releases", {Kind::NoteOff, 1, 62, 0}, Base(36), {Act::KeyUp, 26}},
        MappingCase{"velocity_not_used", {Kind::NoteOn, 1, 37, 1}, Base(36), {Act::KeyDown, 1}},
        MappingCase{"channel_filter_passes", {Kind::NoteOn, 10, 40, 100}, Base(36, 10), {Act::KeyDown, 4}},
        MappingCase{"channel_filter_blocks_notes", {Kind::NoteOn, 9, 40, 100}, Base(36, 10), {}},
        MappingCase{"channel_filter_blocks_kill", {Kind::ControlChange, 2, 123, 0}, Base(36, 1), {}},
        MappingCase{"bend_full_down", {Kind::PitchBend, 1, 0, -8192}, Base(36), {Act::Bend, -kHalfWidth}},
        MappingCase{"bend_full_up", {Kind::PitchBend, 1, 0, 8191}, Base(36), {Act::Bend, kHalfWidth}},
        MappingCase{"bend_half_up", {Kind::PitchBend, 1, 0, 4096}, Base(36), {Act::Bend, 112}},
        MappingCase{"bend_quarter_down", {Kind::PitchBend, 1, 0, -2048}, Base(36), {Act::Bend, -56}},
        MappingCase{"bend_back_at_centre_ends_it", {Kind::PitchBend, 1, 0, 0}, Base(36), {Act::BendEnd, 0}},
        MappingCase{"volume_top", {Kind::ControlChange, 1, 7, 127}, Base(36), {Act::MasterVolume, 100}},
        MappingCase{"volume_bottom", {Kind::ControlChange, 1, 7, 0}, Base(36), {Act::MasterVolume, 0}},
        MappingCase{"volume_middle", {Kind::ControlChange, 1, 7, 64}, Base(36), {Act::MasterVolume, 50}},
        MappingCase{"all_sound_off", {Kind::ControlChange, 3, 120, 0}, Base(36), {Act::KillAll, 0}},
        MappingCase{"all_notes_off", {Kind::ControlChange, 3, 123, 0}, Base(36), {Act::KillAll, 0}},
        MappingCase{"modulation_ignored", {Kind::ControlChange, 1, 1, 90}, Base(36), {}},
        MappingCase{"program_change_ignored", {Kind::Other, 1, 5, 0}, Base(36), {}}),
    [](const ::testing::TestParamInfo<MappingCase>& tested) { return tested.param.name; });

TEST(MidiMapping, ClampKeepsStoredSettingsValid) {
  // A note goes to the nearer end of 0 to 127, but a channel above 16 becomes 0, not 16.
  EXPECT_EQ(ClampMidiSettings({200, 17, "x"}), (MidiSettings{127, 0, "x"}));
  EXPECT_EQ(ClampMidiSettings({-4, -1, ""}), (MidiSettings{0, 0, ""}));
  EXPECT_EQ(ClampMidiSettings({40, 16, "2"}), (MidiSettings{40, 16, "2"}));
}

}  // namespace
}  // namespace tessarine
