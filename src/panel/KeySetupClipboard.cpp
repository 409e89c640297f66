// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/KeySetupClipboard.h"

#include <string>
#include <vector>

#include "engine/SoundEngine.h"
#include "engine/SoundListPort.h"
#include "colors/ColorScheme.h"
#include "panel/SetupController.h"
#include "platform/Clipboard.h"
#include "platform/Notes.h"
#include "setup/KeySlot.h"
#include "setup/Setup.h"

namespace tessarine {

void KeySetupClipboard::Wire(const KeySetupClipboardWiring& wiring) {
  w = wiring;
  if (!HasSelectedKey()) return;
  // Both records start as copies of the selected key. undoState is not changed, so this alone does
  // not offer an undo.
  Setup::CopyKeySettings(w.setup->SelectedSlot(), w.setup->clipRecord);
  Setup::CopyKeySettings(w.setup->SelectedSlot(), w.setup->undoRecord);
}

bool KeySetupClipboard::HasSelectedKey() const {
  // Also false before wiring. The other methods rely on this test before they index the keys.
  return w.setup != nullptr && w.setup->selectedKey >= 0 && w.setup->selectedKey < kKeyCount;
}

void KeySetupClipboard::Note(std::string_view text) {
  if (w.notes) w.notes->ShowNote(std::string(text));
}

bool KeySetupClipboard::CanPasteKeySetup() const {
  // Tests only that the format is present; the block itself is decoded when pasting and may still
  // be refused there.
  return w.clipboard != nullptr && w.clipboard->HasFormat(kKeySetupFormat);
}

void KeySetupClipboard::SaveUndo() {
  if (!HasSelectedKey()) return;
  Setup::CopyKeySettings(w.setup->SelectedSlot(), w.setup->undoRecord);
  // There is one level: a later save replaces both record and key, and drops a pending redo.
  w.setup->undoKey = w.setup->selectedKey;
  undoState = undo_state::kUndo;
}

void KeySetupClipboard::CopyKeySetup() {
  if (!HasSelectedKey()) return;
  Setup::CopyKeySettings(w.setup->SelectedSlot(), w.setup->clipRecord);
  const auto record = EncodeKeySlotRecord(w.setup->clipRecord);
  const std::vector<Clipboard::Item> items = {
      {std::string(kKeySetupFormat), std::vector<std::uint8_t>(record.begin(), record.end())}};
  // A missing clipboard is reported like a failed write. The setup's clipRecord holds the copy
  // either way.
  if (w.clipboard == nullptr || !w.clipboard->Set(items, nullptr)) Note(kCopyFailedText);
}

void KeySetupClipboard::PasteKeySetup() {
  if (!HasSelectedKey() || w.engine == nullptr) return;
  Setup& s = *w.setup;
  const int k = s.selectedKey;
  // A sounding key is never overwritten.
  if (w.engine->IsSounding(k)) return;
  // Follows the sounding test, so a refused paste leaves the earlier undo record alone.
  SaveUndo();
  std::vector<std::uint8_t> block;
  if (w.clipboard != nullptr && w.clipboard->ReadFormat(kKeySetupFormat, block) &&
      DecodeKeySlotRecord(block, s.clipRecord)) {
    // Must come between decoding and copying, so that the key receives the adjusted values.
    HoldKeySettingsInRange(s.clipRecord);
    Setup::CopyKeySettings(s.clipRecord, s.keys[k]);
  } else {
    Note(kPasteProblemText);
  }
  w.engine->AssignSample(s.keys[k].sampleIndex);
  if (w.controller) w.controller->ShowSelectedKey(false);
  s.modified = true;
}

void KeySetupClipboard::UndoCommand() {
  if (w.setup == nullptr || undoState == undo_state::kNothing) return;
  Setup& s = *w.setup;
  if (s.undoKey < 0 || s.undoKey >= kKeyCount) return;
  // Key and record trade places below, so the same command undoes and redoes. With volume 50 in
  // the record and 70 in the key, one call leaves 70 and 50, the next swaps them back.
  undoState = undoState == undo_state::kRedo ? undo_state::kUndo : undo_state::kRedo;
  // The undo belongs to the key that was saved, so the selection moves there before k is read.
  if (s.undoKey != s.selectedKey) s.selectedKey = s.undoKey;
  const int k = s.selectedKey;
  // Both sample numbers are taken before the swap overwrites them.
  const std::int16_t newSample = s.undoRecord.sampleIndex;
  const std::int16_t oldSample = s.keys[k].sampleIndex;
  const KeySlot temporary = s.undoRecord;
  // The copy clears the key's ready flag; its voice stays as it was unless
  // the sound changes below, so the flag must too, or the next tick would
  // stop every start of the key at once.
  const std::uint8_t ready = s.keys[k].voiceReady;
  Setup::CopyKeySettings(s.keys[k], s.undoRecord);
  Setup::CopyKeySettings(temporary, s.keys[k]);
  s.keys[k].voiceReady = ready;
  if (w.controller) w.controller->ShowSelectedKey(false);
  // Without an engine the settings are still swapped; only the sound is left alone.
  if (w.engine == nullptr) return;
  if (newSample != oldSample) {
    if (w.soundList) w.soundList->SelectEntry(newSample);
    w.engine->AssignSample(newSample);
  }
  w.engine->ApplyKeyPan(k);
  // A muted key is silenced at level 0 while its restored volume stays in the slot.
  if (s.keys[k].muted == 0)
    w.engine->ApplyKeyVolume(k);
  else
    w.engine->SetKeyLevel(k, 0);
}

}  // namespace tessarine
