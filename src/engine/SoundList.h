// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "engine/SoundListPort.h"

namespace tessarine {

// The order of the sound list, shared by the window's list and the renderer.
// A key stores its sound as a position in this order, so it follows the word
// sort of the system the setups come from: hyphens and apostrophes only break
// ties; symbols (space ! " # $ % & ( ) * , . / : ; ? @ [ \ ] ^ _ ` { | } ~ + < = >)
// before digits before letters; letters without regard to case, an accented
// Latin letter right after its plain one (ae, oe, ij and sharp s as two
// letters); then accents, then case (lower first), then the hyphens and
// apostrophes. Other characters follow the letters by code point; bytes that
// are not UTF-8 are read as Latin-1. Names still equal compare by bytes.
bool SoundNameLess(const std::string& a, const std::string& b);
void SortSoundNames(std::vector<std::string>& names);
// True for a name that "*.wav" matches, the extension in any case.
bool IsSoundFileName(const std::string& name);
// The sound files of folder in list order; false when the folder cannot be
// read. Only files are listed, never folders.
bool ListSoundFolder(const std::string& folder, std::vector<std::string>* names);

// A sound list that only holds its entries: the renderer's and the tests'.
class SoundNameList : public SoundListPort {
 public:
  int EntryCount() const override { return static_cast<int>(entries.size()); }
  std::string EntryText(int index) const override;
  void SetEntries(const std::vector<std::string>& names) override { entries = names; }
  void SelectEntry(int index) override;

  std::vector<std::string> entries;
  int selected = -1;
};

}  // namespace tessarine
