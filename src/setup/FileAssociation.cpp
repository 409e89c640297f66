#include "setup/FileAssociation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "platform/LocalPaths.h"
#include "setup/AtomicFile.h"

namespace tessarine {

const std::string_view FileAssociation::kDesktopTemplate =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Tessarine\n"
    "GenericName=Sound Board\n"
    "Comment=Play WAV samples from the PC keyboard\n"
    "Keywords=sound board;sampler;keyboard;pads;\n"
    "Exec=@TESSARINE_EXEC@ %f\n"
    "Icon=tessarine\n"
    "Terminal=false\n"
    "Categories=AudioVideo;Audio;\n"
    "MimeType=application/x-tessarine-setup;\n";

const std::string_view FileAssociation::kMimeInfoText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-tessarine-setup\">\n"
    "    <comment>Tessarine Setup File</comment>\n"
    "    <icon name=\"tessarine\"/>\n"
    "    <glob pattern=\"*.tsn\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

namespace fs = std::filesystem;

std::string FileAssociation::QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The file's string escapes are undone before the quoting, so they go on last.
  std::string escaped;
  for (char c : quoted) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string FileAssociation::DesktopEntryText(const std::string& programPath) {
  std::string text(kDesktopTemplate);
  size_t at = text.find(kExecPlaceholder);
  text.replace(at, kExecPlaceholder.size(), QuoteExecArgument(programPath));
  return text;
}

FileAssociation::WriteResult FileAssociation::WriteIfDifferent(const std::string& path,
                                                               const std::string& content) {
  std::vector<std::uint8_t> existing;
  // One byte more than the content tells a longer file from an equal one.
  if (ReadFilePrefix(path, content.size() + 1, existing) && existing.size() == content.size() &&
      std::equal(existing.begin(), existing.end(), content.begin(),
                 [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
    return WriteResult::Unchanged;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  return WriteFileAtomically(path, bytes) ? WriteResult::Written : WriteResult::Failed;
}

std::string FileAssociation::UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share";
  return {};
}

void FileAssociation::RegisterFileType(const std::string& programPath, const std::string& dataHome,
                                       Shell& shell) {
  if (dataHome.empty() || programPath.empty()) return;
  const std::string applications = dataHome + "/applications";
  const std::string mime = dataHome + "/mime";
  if (WriteIfDifferent(applications + "/" + std::string(kDesktopFileName),
                       DesktopEntryText(programPath)) == WriteResult::Written)
    shell.StartProgram({"update-desktop-database", applications});
  if (WriteIfDifferent(mime + "/packages/" + std::string(kMimeFileName), std::string(kMimeInfoText)) ==
      WriteResult::Written)
    shell.StartProgram({"update-mime-database", mime});
}

void FileAssociation::RegisterFileType(Shell& shell) {
  std::string program;
  if (LocalPaths::RunningProgramPath(program)) RegisterFileType(program, UserDataHome(), shell);
}

}  // namespace tessarine
