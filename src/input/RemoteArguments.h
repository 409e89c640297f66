// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "input/InputCommand.h"
#include "platform/OptionResult.h"

namespace tessarine {

// The command line's requests to the running copy: --press KEY, --release
// KEY, --tap KEY, --kill-all, --master VALUE (each also as --press=KEY),
// in the order given, and --instance=N for the copy to address.
struct RemoteRequest {
  std::vector<InputCommand> commands;
  int instance = 1;
};

// Taken when the arguments are requests to the running copy, NotThis when
// none asks it for anything (the window starts as usual). Invalid, with a
// message, for a key or value that names nothing, or for an argument that
// cannot go with the requests.
OptionResult ParseRemoteArguments(const std::vector<std::string>& args, RemoteRequest* request, std::string* error);

}  // namespace tessarine

namespace tessarine::remote_bus {

// The remote control on the session bus: the first copy of the program
// owns kName, the others kName + ".Instance" + N for N = 2, 3, ...
inline constexpr const char* kName = "invalid.tessarine.tessarine";
inline constexpr const char* kPath = "/invalid/tessarine/tessarine";
inline constexpr const char* kInterface = "invalid.tessarine.tessarine.RemoteControl";

// The bus name of copy number instance (1 for the first).
std::string NameOf(int instance);

}  // namespace tessarine::remote_bus
