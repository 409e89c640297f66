// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>

#include "input/RemoteArguments.h"

namespace tessarine {

// The command line's requests, sent to the running copy's remote control on
// the session bus; starts no window and needs no display. 0 when every
// request was taken, 1 when no copy runs (or has that number) or a request
// failed, each said on err.
int ForwardToRunningCopy(int argc, char** argv, const RemoteRequest& request, std::FILE* err);

}  // namespace tessarine
