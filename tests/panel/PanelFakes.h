/*
 * Keeps in plain public fields what the code under test would have shown on screen or asked of its
 * window, so a test can act through the real interfaces and then read the outcome directly. The
 * panel host gives each list child to its creator and keeps only a raw pointer by id, so a lookup
 * is good for as long as the creator keeps the child. The controller host shares the test's Setup
 * and modifiers by reference, and both must outlive it.
 */
#pragma once
// Stand-ins for the window the panel is built in and the window services the
// controller asks for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panel/ControllerHost.h"
#include "panel/PanelHost.h"
#include "platform/ListBoxControl.h"
#include "setup/Setup.h"
#include "widgets/FakeWidgetHost.h"

namespace tessarine::panel_test {

// An in-memory list child.
class FakeListBoxControl : public ListBoxControl {
 public:
  FakeListBoxControl(int id, const Rect& rect) : id(id), rect(rect) {}

  void ResetContent() override {
    entries.clear();
    selection = -1;
  }
  // An index outside the list appends instead of failing: with two entries, both -1 and 5 become
  // 2. The selection keeps its number when an entry goes in above it.
  void InsertEntry(int index, const std::string& text) override {
    if (index < 0 || index > Count()) index = Count();
    entries.insert(entries.begin() + index, text);
  }
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string Text(int index) const override {
    return index >= 0 && index < Count() ? entries[index] : std::string();
  }
  // An index without an entry clears the selection to -1. Tests that play the user's choice write
  // the field directly and so pass by this check.
  void SetSelection(int index) override { selection = index >= 0 && index < Count() ? index : -1; }
  int GetSelection() const override { return selection; }
  void SetColors(ColorRef t, ColorRef b, ColorRef st, ColorRef sb) override {
    textColor = t;
    backColor = b;
    selectedTextColor = st;
    selectedBackColor = sb;
  }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  void SetFocus() override { focused = true; }
  bool HasFocus() const override { return focused; }

  int id;
  Rect rect;
  std::vector<std::string> entries;
  int selection = -1;
  bool visible = true;
  bool focused = false;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  ColorRef selectedTextColor = 0;
  ColorRef selectedBackColor = 0;
};

// The fake window as both widget host and panel host.
class FakePanelHost : public FakeWidgetHost, public PanelHost {
 public:
  std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) override {
    auto list = std::make_unique<FakeListBoxControl>(id, rect);
    // The pointer is taken before ownership passes to the caller. A second list with the same id
    // replaces the first in the map.
    lists[id] = list.get();
    return list;
  }
  void RemoveTabStop(EditControl& field) override { noTabStop.push_back(&field); }

  std::map<int, FakeListBoxControl*> lists;
  std::vector<EditControl*> noTabStop;
};

// Records what the controller asked of the window. SaveUndo keeps the record
// as the command bar does, so a test can see what it held at that moment.
class FakeControllerHost : public ControllerHost {
 public:
  FakeControllerHost(Setup& setup, const Modifiers& modifiers) : setup(setup), modifiers(modifiers) {}

  void SaveUndo() override {
    // Copied at the moment of the call, so a controller that stored its new value first would
    // leave that value in the record and fail the undo checks.
    Setup::CopyKeySettings(setup.SelectedSlot(), setup.undoRecord);
    setup.undoKey = setup.selectedKey;
    calls.push_back("SaveUndo");
  }
  void OpenFileMenu() override { calls.push_back("OpenFileMenu"); }
  void OpenEditMenu() override { calls.push_back("OpenEditMenu"); }
  void OpenFunctionMenu() override { calls.push_back("OpenFunctionMenu"); }
  void OpenColorMenu() override { calls.push_back("OpenColorMenu"); }
  void ToggleColorEditor() override { calls.push_back("ToggleColorEditor"); }
  void PickBaseColor() override { calls.push_back("PickBaseColor"); }
  void RandomBaseColor() override { calls.push_back("RandomBaseColor"); }
  void RandomizeColorScheme() override { calls.push_back("RandomizeColorScheme"); }
  void GiveFocusToWindow() override { calls.push_back("GiveFocusToWindow"); }
  const Modifiers& GetModifiers() const override { return modifiers; }

  // Matches the whole name and gives 0 for a call that was not made, which is how tests prove that
  // something did not happen.
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  Setup& setup;
  const Modifiers& modifiers;
  std::vector<std::string> calls;
};

}  // namespace tessarine::panel_test
