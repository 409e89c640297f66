// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string_view>

namespace tessarine {

class Clipboard;
class Notes;
class Setup;
class SetupController;
class SoundEngine;
class SoundListPort;

// The clipboard format of one key's settings: a 44-byte record, the same
// name in every running copy of the program.
inline constexpr std::string_view kKeySetupFormat = "TSNKeySetup";
inline constexpr std::string_view kPasteProblemText = "\xC5\x92\xC3\x90 \xC2\xBF" "Clipboard != Paste? Yes, problem.";

// undoState values.
namespace undo_state {
inline constexpr std::int16_t kNothing = 0;
inline constexpr std::int16_t kUndo = 1;
inline constexpr std::int16_t kRedo = 2;
}  // namespace undo_state

struct KeySetupClipboardWiring {
  Setup* setup = nullptr;
  Clipboard* clipboard = nullptr;
  Notes* notes = nullptr;
  SoundEngine* engine = nullptr;
  SetupController* controller = nullptr;
  SoundListPort* soundList = nullptr;
};

// Copying one key's settings to the clipboard, pasting them onto the selected
// key, and one level of undo. A block from the clipboard is refused unless it
// is exactly one record, and each of its settings is held to its range
// (HoldKeySettingsInRange: a setup file read's rule and more, since the
// bytes may be anything). Until wired nothing happens.
// GUI thread.
class KeySetupClipboard {
 public:
  // Primes the clip and undo records from the selected key.
  void Wire(const KeySetupClipboardWiring& wiring);

  bool CanPasteKeySetup() const;
  void SaveUndo();
  // The key parts of the Copy and Paste commands.
  void CopyKeySetup();
  void PasteKeySetup();
  void UndoCommand();

  std::int16_t UndoState() const { return undoState; }

 private:
  bool HasSelectedKey() const;
  void Note(std::string_view text);

  KeySetupClipboardWiring w;
  std::int16_t undoState = undo_state::kNothing;
};

}  // namespace tessarine
