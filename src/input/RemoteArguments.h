// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "input/InputCommand.h"

namespace tessarine {

// The command line's requests to the running copy: --press KEY, --release
// KEY, --tap KEY, --kill-all, --master VALUE (each also as --press=KEY),
// in the order given, and --instance=N for the copy to address.
struct RemoteRequest {
  std::vector<InputCommand> commands;
  int instance = 1;
};

enum class RemoteArgumentsResult { NotRemote, Remote, Invalid };

// NotRemote when no argument asks the running copy for anything (the window
// starts as usual). Invalid, with a message, for a key or value that names
// nothing, or for an argument that cannot go with the requests.
RemoteArgumentsResult ParseRemoteArguments(const std::vector<std::string>& args, RemoteRequest* request,
                                           std::string* error);

}  // namespace tessarine
