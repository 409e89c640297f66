// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the bundled demo: the synthesised sound folder and a setup that
// plays it, into the folder given (resources/demo in the source tree).
//
// The setup names the installed folder; opened from anywhere else it finds
// its sounds beside itself, because its own folder has the same name.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DemoKit.h"
#include "engine/SoundList.h"
#include "platform/StderrNotes.h"
#include "recorder/Performance.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

using namespace tessarine;

namespace {

// Rows fill this by position, so the order of the fields is part of the table's format; values
// left off the end of a row take the defaults below.
struct KeyPlan {
  char key;
  // Has to match a file name from MakeDemoKit exactly, spaces included, because it is looked up by
  // name.
  const char* sound;
  std::int16_t mode;
  // One sample can serve several keys at different notes: `w` plays "pluck 2 d.wav" at 60 and `o`
  // plays the same file at 72.
  int note = 60;
  int volume = 80;
  // Rows that set their own value lie on either side of this one, from 70 for the high tom to 140
  // for the low tom.
  int pan = 100;
  int fineTune = 0;
};

constexpr std::int16_t kHeld = play_mode::kRepeatWhileHeld;
constexpr std::int16_t kGate = play_mode::kGate;
constexpr std::int16_t kToggle = play_mode::kToggle;
constexpr std::int16_t kLoop = play_mode::kLoopToggle;

// Drums on the number row, plucked notes on the upper letters, bass on the
// middle row, pads and effects on the bottom row.
const KeyPlan kPlan[] = {
    {'`', "kick.wav", kHeld, 60, 90},          {'1', "kick.wav", kHeld, 60, 90},
    {'2', "snare.wav", kHeld, 60, 80},         {'3', "hat closed.wav", kHeld, 60, 70, 130},
    {'4', "hat open.wav", kHeld, 60, 65, 130}, {'5', "clap.wav", kHeld, 60, 75},
    {'6', "tom high.wav", kHeld, 60, 80, 70},  {'7', "tom low.wav", kHeld, 60, 80, 140},
    {'8', "cowbell.wav", kHeld, 60, 60},       {'9', "zap.wav", kHeld, 60, 60},
    {'0', "bell.wav", kHeld, 60, 70},          {'-', "snare.wav", kHeld, 55, 75},
    {'=', "clap.wav", kHeld, 64, 70},
    {'q', "pluck 1 c.wav", kHeld},             {'w', "pluck 2 d.wav", kHeld},
    {'e', "pluck 3 e.wav", kHeld},             {'r', "pluck 4 f.wav", kHeld},
    {'t', "pluck 5 g.wav", kHeld},             {'y', "pluck 6 a.wav", kHeld},
    {'u', "pluck 7 b.wav", kHeld},             {'i', "pluck 8 c.wav", kHeld},
    {'o', "pluck 2 d.wav", kHeld, 72},         {'p', "pluck 3 e.wav", kHeld, 72},
    {'[', "pluck 4 f.wav", kHeld, 72},         {']', "pluck 5 g.wav", kHeld, 72},
    {'\\', "bell.wav", kToggle, 67, 60},
    {'a', "bass 1 c.wav", kGate},              {'s', "bass 2 e.wav", kGate},
    {'d', "bass 3 f.wav", kGate},              {'f', "bass 4 g.wav", kGate},
    {'g', "bass 5 a.wav", kGate},              {'h', "bass 1 c.wav", kGate, 72},
    {'j', "bass 2 e.wav", kGate, 72},          {'k', "bass 4 g.wav", kGate, 72},
    {'l', "bass 5 a.wav", kGate, 72},          {';', "drone.wav", kLoop, 60, 60},
    {'\'', "drone.wav", kLoop, 67, 50},
    {'z', "pad c major.wav", kLoop, 60, 70, 80}, {'x', "pad a minor.wav", kLoop, 60, 70, 120},
    {'c', "pad c major.wav", kLoop, 65, 65},   {'v', "pad a minor.wav", kLoop, 67, 65},
    {'b', "pluck 1 c.wav", kGate, 48},         {'n', "pluck 3 e.wav", kGate, 48},
    {'m', "pluck 5 g.wav", kGate, 48},         {',', "zap.wav", kToggle, 48, 50},
    {'.', "cowbell.wav", kHeld, 67, 50},       {'/', "zap.wav", kHeld, 72, 50},
};

}  // namespace

// Writes the sounds first and the setup last, since the setup refers to sounds by their place in
// the sorted list of names. Exits with 2 for wrong usage, 1 when a file cannot be written and 0 on
// success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<std::string> names;
  for (const auto& sound : demo::MakeDemoKit()) {
    // The first failure ends the run before the setup is written; sounds already written stay in
    // the folder.
    if (!demo::WriteWav(out + "/" + sound.fileName, sound.pcm, 44100)) {
      std::fprintf(stderr, "make_demo: cannot write %s\n", sound.fileName.c_str());
      return 1;
    }
    // Names come from the kit and not from a folder listing, so other files in the output folder
    // do not shift the positions.
    names.push_back(sound.fileName);
  }
  // Must come before the positions are taken: a key slot stores an index into this order, not a
  // name.
  SortSoundNames(names);
  std::map<std::string, int> position;
  for (size_t i = 0; i < names.size(); ++i) position[names[i]] = static_cast<int>(i);

  Setup setup;
  for (const KeyPlan& plan : kPlan) {
    // A key's slot number is its character's place in kLayoutString, so each character in the plan
    // has to occur there.
    const auto k = static_cast<int>(kLayoutString.find(plan.key));
    KeySlot& slot = setup.keys[k];
    // at() throws for a name the kit does not contain, so a misspelt sound stops the tool before
    // Demo.tsn is written. Keys that share a sound, such as ` and 1 with "kick.wav", get the same
    // index.
    slot.sampleIndex = static_cast<std::int16_t>(position.at(plan.sound));
    slot.playMode = plan.mode;
    // The plan holds plain ints; the casts narrow them to the slot's 16 bits, which the table's
    // values, none above 140, fit easily.
    slot.note = static_cast<std::int16_t>(plan.note);
    slot.volume = static_cast<std::int16_t>(plan.volume);
    slot.pan = static_cast<std::int16_t>(plan.pan);
    slot.fineTune = static_cast<std::int16_t>(plan.fineTune);
  }
  setup.masterVolume = 80;
  setup.soundFolder = "/usr/share/tessarine/demo";
  // Derived from the folder just set, so the title and the path cannot disagree.
  setup.soundFolderTitle = FolderTitle(setup.soundFolder);
  setup.colors = {0x42FF7C, 0x1EC600, 0x006000, 0x073D00, 0x000000};
  Performance performance;
  // The writer takes a performance along with the setup; the demo passes one with a count of zero.
  performance.count = 0;
  StderrNotes notes;
  // The writer returns true on success, which is turned round here into the exit code.
  return WriteSetupFile(out + "/Demo.tsn", setup, performance, notes) ? 0 : 1;
}
