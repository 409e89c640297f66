#pragma once
#include <cstdint>
#include <string>

#include "platform/Rect.h"
#include "widgets/MToggleButton.h"

namespace tessarine {

class Setup;
class WidgetHost;

// Control ids of the three menu buttons.
namespace command_bar_id {
inline constexpr int kFileMenuButton = 1002;
inline constexpr int kEditMenuButton = 1003;
inline constexpr int kFunctionMenuButton = 1004;
}  // namespace command_bar_id

// The three menu buttons in the window's top-left corner and the object that
// receives every menu and shortcut command. GUI thread.
class CommandBar {
 public:
  CommandBar(const std::string& name, int x, int y, WidgetHost* host);
  virtual ~CommandBar();
  CommandBar(const CommandBar&) = delete;
  CommandBar& operator=(const CommandBar&) = delete;

  void SetMenuButtonColors(ColorRef text, ColorRef back);

  MToggleButton& FileMenuButton() { return fileMenuButton; }
  MToggleButton& EditMenuButton() { return editMenuButton; }
  MToggleButton& FunctionMenuButton() { return functionMenuButton; }
  const Rect& GetRect() const { return rect; }
  std::int16_t UndoState() const { return undoState; }

 protected:
  std::string name;
  Rect rect;
  int x = 0;
  int y = 0;
  Setup* setup = nullptr;
  MToggleButton fileMenuButton;
  MToggleButton editMenuButton;
  MToggleButton functionMenuButton;
  WidgetHost* host = nullptr;
  std::int16_t undoState = 0;
};

}  // namespace tessarine
