#include "cli/CommandLine.h"
#include "platform/qt/QtApplication.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  if (tessarine::RunCommandLineMode(argc, argv, &exitCode)) return exitCode;
  return tessarine::RunGui(argc, argv);
}
