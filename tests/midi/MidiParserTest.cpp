// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi/MidiParser.h"

namespace tessarine {
namespace {

using Kind = MidiEvent::Kind;

// Feeds raw byte streams to MidiParser and compares the events that come out. Parse pushes the
// bytes through one at a time and collects an event whenever Feed reports a complete message; the
// parameterised body then compares the list field by field with the expected one. The streams
// centre on what the parser must remember between bytes: the running status, a half-read message
// and an open SysEx.
struct Expected {
  Kind kind;
  int channel;
  int data1;
  int data2;
};

// A new parser for each stream means no running status leaks from one case into the next. The same
// event object is reused, so its fields are copied out as soon as Feed returns true.
std::vector<Expected> Parse(const std::vector<std::uint8_t>& bytes) {
  MidiParser parser;
  std::vector<Expected> out;
  MidiEvent event;
  for (std::uint8_t b : bytes)
    if (parser.Feed(b, &event)) out.push_back({event.kind, event.channel, event.data1, event.data2});
  return out;
}

struct ParserCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::vector<Expected> events;
};

class MidiParserCases : public ::testing::TestWithParam<ParserCase> {};

TEST_P(MidiParserCases, YieldsTheMessagesOfTheStream) {
  const ParserCase& c = GetParam();
  const std::vector<Expected> got = Parse(c.bytes);
  // Stops the test on a count mismatch, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(got.size(), c.events.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(got[i].kind, c.events[i].kind);
    EXPECT_EQ(got[i].channel, c.events[i].channel);
    EXPECT_EQ(got[i].data1, c.events[i].data1);
    EXPECT_EQ(got[i].data2, c.events[i].data2);
  }
}

// Real-time bytes such as 0xF8 leave a half-read message and the running status alone, while SysEx
// and system common bytes cancel the status, so data after them is dropped until a new one comes.
// Bend data arrives low seven bits first and is centred on 8192: 0x01, 0x20 gives 4097 - 8192 =
// -4095.
INSTANTIATE_TEST_SUITE_P(
    Streams, MidiParserCases,
    ::testing::Values(
        ParserCase{"note_on_and_off", {0x90, 36, 100, 0x80, 36, 64}, {{Kind::NoteOn, 1, 36, 100}, {Kind::NoteOff, 1, 36, 64}}},
        ParserCase{"channel_from_low_nibble", {0x9F, 60, 1}, {{Kind::NoteOn, 16, 60, 1}}},
        ParserCase{"velocity_zero_is_note_off", {0x93, 40, 0}, {{Kind::NoteOff, 4, 40, 0}}},
        ParserCase{"running_status", {0x90, 36, 100, 38, 90, 36, 0}, {{Kind::NoteOn, 1, 36, 100}, {Kind::NoteOn, 1, 38, 90}, {Kind::NoteOff, 1, 36, 0}}},
        ParserCase{"real_time_inside_a_message", {0x90, 0xF8, 36, 0xFE, 100, 0xF8, 37, 5}, {{Kind::NoteOn, 1, 36, 100}, {Kind::NoteOn, 1, 37, 5}}},
        ParserCase{"sysex_ignored_and_status_needed_after",
                   {0x90, 36, 1, 0xF0, 0x7E, 0x90, 0x10, 0xF7, 40, 1, 0x91, 41, 2},
                   {{Kind::NoteOn, 1, 36, 1}, {Kind::NoteOn, 2, 41, 2}}},
        ParserCase{"sysex_cut_short_by_a_status", {0xF0, 1, 2, 3, 0x92, 50, 60}, {{Kind::NoteOn, 3, 50, 60}}},
        ParserCase{"stray_data_without_status", {36, 100, 0x90, 36, 100}, {{Kind::NoteOn, 1, 36, 100}}},
        ParserCase{"system_common_skipped_and_cancels_running_status", {0x90, 36, 1, 0xF2, 36, 1, 37, 1}, {{Kind::NoteOn, 1, 36, 1}}},
        ParserCase{"song_select_data_not_a_note", {0xB0, 7, 10, 0xF3, 5, 0xB0, 7, 20},
                   {{Kind::ControlChange, 1, 7, 10}, {Kind::ControlChange, 1, 7, 20}}},
        ParserCase{"pitch_bend_14_bit", {0xE0, 0x00, 0x40, 0xE0, 0x00, 0x00, 0xE0, 0x7F, 0x7F, 0xE1, 0x01, 0x20},
                   {{Kind::PitchBend, 1, 0, 0}, {Kind::PitchBend, 1, 0, -8192}, {Kind::PitchBend, 1, 0, 8191},
                    {Kind::PitchBend, 2, 0, (0x20 << 7 | 0x01) - 8192}}},
        ParserCase{"one_data_byte_messages", {0xC0, 5, 6, 0xD1, 70, 0x90, 36, 9},
                   {{Kind::Other, 1, 5, 0}, {Kind::Other, 1, 6, 0}, {Kind::Other, 2, 70, 0}, {Kind::NoteOn, 1, 36, 9}}},
        ParserCase{"status_interrupts_a_half_message", {0x90, 36, 0x80, 36, 0}, {{Kind::NoteOff, 1, 36, 0}}}),
    [](const ::testing::TestParamInfo<ParserCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace tessarine
