// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SoundListBox.h"

#include "engine/SoundList.h"
#include "panel/PanelHost.h"
#include "platform/SystemColors.h"

namespace tessarine {

namespace {
// Keeps the sound names in a list child made by the host and passes reads and changes on to it.
// Create must come first. Without a child, changes to entries or selection do nothing and reads
// give -1, 0 or an empty string, while colours are still remembered. Positions matter to callers,
// because keys refer to sounds by index.
constexpr std::size_t kExtensionLength = 4;  // ".wav"
}

std::string SoundListEntryLabel(int index, std::string_view entryText) {
  const int n = index + 1;
  // Index 8 gives " 09" and index 9 gives " 10".
  std::string label = n < 10 ? " 0" : " ";
  label += std::to_string(n);
  label += "  ";
  // A name shorter than its extension shows no name rather than garbage.
  if (entryText.size() > kExtensionLength) label += entryText.substr(0, entryText.size() - kExtensionLength);
  return label;
}

void SoundListBox::Create(int newId, PanelHost* newHost, ColorRef text, ColorRef back, int x, int y, int width,
                          int height, std::string_view) {
  rect = RectFromSize(x, y, width, height);
  id = newId;
  host = newHost;
  textColor = text != 0 ? text : kSystemHighlightColor;
  backColor = back != 0 ? back : kSystemButtonFaceColor;
  selectedTextColor = backColor;
  selectedBackColor = textColor;
  control = host != nullptr ? host->CreateListBoxControl(id, rect) : nullptr;
  if (control) control->SetColors(textColor, backColor, selectedTextColor, selectedBackColor);
}

void SoundListBox::SetColors(ColorRef text, ColorRef back, ColorRef selectedText, ColorRef selectedBack) {
  textColor = text;
  backColor = back;
  selectedTextColor = selectedText;
  selectedBackColor = selectedBack;
  if (control) control->SetColors(text, back, selectedText, selectedBack);
}

void SoundListBox::AddString(const std::string& text) {
  if (!control) return;
  // Steps past each entry that text does not sort before, so a name equal to an existing one lands
  // after it.
  int at = 0;
  const int count = control->Count();
  while (at < count && !SoundNameLess(text, control->Text(at))) ++at;
  control->InsertEntry(at, text);
}

void SoundListBox::SetCurSel(int index) {
  if (!control) return;
  control->SetSelection(index >= 0 && index < control->Count() ? index : -1);
}

int SoundListBox::GetCurSel() const { return control ? control->GetSelection() : -1; }

int SoundListBox::EntryCount() const { return control ? control->Count() : 0; }

std::string SoundListBox::EntryText(int index) const { return control ? control->Text(index) : std::string(); }

// Appends the names in the order given without sorting, so they must arrive in list order for
// AddString to place later ones correctly.
void SoundListBox::SetEntries(const std::vector<std::string>& names) {
  if (!control) return;
  control->ResetContent();
  for (const std::string& name : names) control->InsertEntry(control->Count(), name);
}

}  // namespace tessarine
