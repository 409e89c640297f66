#pragma once

namespace tessarine {

// Starts the window: no argument, or one setup file name to open.
int RunGui(int argc, char** argv);

}  // namespace tessarine
