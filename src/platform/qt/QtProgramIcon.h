// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

namespace tessarine {

// The program's icon: the application's window icon when one is set, else
// the installed "tessarine" icon (the desktop theme's, or the one installed
// beside the program), else the style's information icon.
QIcon ProgramIcon();

}  // namespace tessarine
