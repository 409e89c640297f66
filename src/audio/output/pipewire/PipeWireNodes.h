// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

struct spa_dict;

namespace tessarine {

// Once, before any other PipeWire call of the process.
void InitPipeWire();

// Shows `visit` the properties of each node the server holds now, on a
// connection of its own that is closed again before this returns. False
// (and `error` says why) when no server is running.  // any thread but an audio one
bool ForEachPipeWireNode(const std::function<void(const spa_dict& props)>& visit, std::string* error);

}  // namespace tessarine
