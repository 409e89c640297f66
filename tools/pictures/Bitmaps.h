// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawings of every 1-bit picture the window uses, by resource name.
#include <map>
#include <string>

#include "MonoPicture.h"

namespace tessarine::pictures {

std::map<std::string, MonoPicture> DrawBitmaps();

}  // namespace tessarine::pictures
