// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the window the panel is built in and the window services the
// controller asks for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeListBoxControl.h"
#include "fakes/FakeWidgetHost.h"
#include "panel/ControllerHost.h"
#include "panel/PanelHost.h"
#include "setup/Setup.h"

namespace tessarine::fakes {

// The fake window as both widget host and panel host.
class FakePanelHost : public FakeWidgetHost, public PanelHost {
 public:
  std::unique_ptr<ListBoxControl> CreateListBoxControl(int id, const Rect& rect) override {
    auto list = std::make_unique<FakeListBoxControl>(id, rect);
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
  FakeControllerHost(Setup& document, const Modifiers& keys) : setup(document), modifiers(keys) {}

  void SaveUndo() override {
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
  void EditMidiInput() override { calls.push_back("EditMidiInput"); }
  const Modifiers& GetModifiers() const override { return modifiers; }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  Setup& setup;
  const Modifiers& modifiers;
  std::vector<std::string> calls;
};

}  // namespace tessarine::fakes
