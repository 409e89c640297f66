#include "panel/CommandBar.h"

namespace tessarine {

CommandBar::CommandBar(const std::string& barName, int barX, int barY, WidgetHost* barHost)
    : name(barName), x(barX), y(barY), host(barHost) {
  fileMenuButton.CreateBitmapButton(command_bar_id::kFileMenuButton, "", x, y, host, "FILEUP", "FILEDN");
  fileMenuButton.SetCursorByName("FCUR");
  editMenuButton.CreateBitmapButton(command_bar_id::kEditMenuButton, "", x + 42, y, host, "EDITUP", "EDITDN");
  editMenuButton.SetCursorByName("ECUR");
  functionMenuButton.CreateBitmapButton(command_bar_id::kFunctionMenuButton, "", x + 85, y, host, "FUNCUP",
                                        "FUNCDN");
  functionMenuButton.SetCursorByName("MCUR");
  rect = Union(Union(fileMenuButton.GetRect(), editMenuButton.GetRect()), functionMenuButton.GetRect());
}

CommandBar::~CommandBar() = default;

void CommandBar::SetMenuButtonColors(ColorRef text, ColorRef back) {
  fileMenuButton.SetColors(text, back);
  editMenuButton.SetColors(text, back);
  functionMenuButton.SetColors(text, back);
}

}  // namespace tessarine
