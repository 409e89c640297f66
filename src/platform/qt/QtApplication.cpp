#include "platform/qt/QtApplication.h"

#include <cstdio>

namespace tessarine {

int RunGui(int, char**) {
  std::fputs("tessarine: the window is not part of this build yet; see --help\n", stderr);
  return 2;
}

}  // namespace tessarine
