// SPDX-License-Identifier: GPL-3.0-or-later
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

// Builds the texts of a desktop entry and a MIME package and decides whether the user's data
// folder should hold them. RegisterFileType first removes outdated entries, then either writes
// both files through WriteUserEntry or, when no user entry is left, drops the type file.
// QuoteExecArgument and ExecProgram are inverses, so a program path written into an entry can be
// read back and tested for existence. The class keeps no state: the folders come in through the
// arguments, the rest is read from disk, and changed files lead to a cache refresh through Shell.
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

// Works in two layers, which ExecProgram undoes in reverse order. The path a$b becomes "a\$b"
// after the first loop and "a\\$b" in the file, because the second loop doubles each backslash,
// also those the first one added.
std::string FileAssociation::QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A single % would start a field code, like the %f that follows the program in the template.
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
  // The position is used unchecked, so kDesktopTemplate has to keep the placeholder; with npos,
  // replace would throw.
  size_t at = text.find(kExecPlaceholder);
  text.replace(at, kExecPlaceholder.size(), QuoteExecArgument(programPath));
  return text;
}

FileAssociation::WriteResult FileAssociation::WriteIfDifferent(const std::string& path,
                                                               const std::string& content) {
  // A missing or unreadable file makes ReadFilePrefix return false, so it counts as different and
  // is written.
  std::vector<std::uint8_t> existing;
  // One byte more than the content tells a longer file from an equal one.
  if (ReadFilePrefix(path, content.size() + 1, existing) && existing.size() == content.size() &&
      std::equal(existing.begin(), existing.end(), content.begin(),
                 [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
    return WriteResult::Unchanged;
  // ec is not looked at: if the folder is still missing, WriteFileAtomically cannot create its
  // temporary file and reports the failure.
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

std::vector<std::string> FileAssociation::SystemDataDirs() {
  std::vector<std::string> dirs;
  const char* env = std::getenv("XDG_DATA_DIRS");
  // The default is used only for an unset or empty variable. A value that has nothing but relative
  // entries gives an empty list.
  const std::string list = env && env[0] ? env : "/usr/local/share:/usr/share";
  std::size_t from = 0;
  while (from <= list.size()) {
    // npos is clamped to the end of the list, so the last entry is cut like the others; from then
    // becomes size + 1 and ends the loop. "/a::b:/c" gives "/a" and "/c".
    const std::size_t to = std::min(list.find(':', from), list.size());
    const std::string dir = list.substr(from, to - from);
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
    from = to + 1;
  }
  return dirs;
}

AssociationPaths FileAssociation::CurrentPaths() {
  AssociationPaths paths;
  LocalPaths::RunningProgramPath(paths.programPath);
  paths.dataHome = UserDataHome();
  paths.systemDirs = SystemDataDirs();
  return paths;
}

bool FileAssociation::RunsFromBuildTree(const std::string& programPath) {
  std::error_code ec;
  for (fs::path dir = fs::path(programPath).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "CMakeCache.txt", ec)) return true;
    // The parent of the root is the root itself, so without this break an absolute path would loop
    // forever. A relative path ends at the empty one instead.
    if (dir == dir.root_path()) break;
  }
  return false;
}

// The prefix is derived from the path alone, so its entry is found even when XDG_DATA_DIRS leaves
// it out: /opt/tessarine/bin/tessarine adds /opt/tessarine/share.
bool FileAssociation::SystemEntryExists(const AssociationPaths& paths) {
  std::vector<fs::path> dirs(paths.systemDirs.begin(), paths.systemDirs.end());
  // PREFIX/bin/tessarine has its entry in PREFIX/share.
  if (!paths.programPath.empty()) dirs.push_back(fs::path(paths.programPath).parent_path().parent_path() / "share");
  std::error_code ec;
  for (const fs::path& dir : dirs)
    if (fs::exists(dir / "applications" / kDesktopFileName, ec)) return true;
  return false;
}

std::string FileAssociation::ExecProgram(const std::string& desktopEntryPath) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFilePrefix(desktopEntryPath, 64 * 1024, bytes)) return {};
  const std::string text(bytes.begin(), bytes.end());
  std::size_t at = text.rfind("\nExec=", std::string::npos);
  if (at == std::string::npos) return {};
  at += 6;
  // Without a further newline find returns npos, and the count is then large enough for substr to
  // take the rest.
  const std::string line = text.substr(at, text.find('\n', at) - at);
  // The file's string escapes first, then the Exec quoting.
  std::string value;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      value += line[i];
    }
  }
  std::string program;
  if (!value.empty() && value[0] == '"') {
    for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
      // Stepping over the backslash here keeps an escaped quote from reaching the loop's test,
      // where it would end the argument.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      program += value[i];
    }
  } else {
    // An unquoted command ends at its first space; without one, the whole value is the program.
    program = value.substr(0, value.find(' '));
  }
  std::string unpercented;
  for (std::size_t i = 0; i < program.size(); ++i) {
    unpercented += program[i];
    // Skips the second half of a doubled %, so "100%%" reads as "100%". A single % stays.
    if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
  }
  return unpercented;
}

// The two files are handled independently: a failed entry does not keep the type from being
// written, and each cache is refreshed only when its own file changed. Unchanged counts as
// success.
bool FileAssociation::WriteUserEntry(const std::string& programPath, const std::string& dataHome, Shell& shell) {
  if (dataHome.empty() || programPath.empty()) return false;
  const std::string applications = dataHome + "/applications";
  const std::string mime = dataHome + "/mime";
  const WriteResult entry =
      WriteIfDifferent(applications + "/" + std::string(kDesktopFileName), DesktopEntryText(programPath));
  if (entry == WriteResult::Written) shell.StartProgram({"update-desktop-database", applications});
  const WriteResult type =
      WriteIfDifferent(mime + "/packages/" + std::string(kMimeFileName), std::string(kMimeInfoText));
  // The tool takes the mime folder itself, not the packages folder below it that holds the file.
  if (type == WriteResult::Written) shell.StartProgram({"update-mime-database", mime});
  return entry != WriteResult::Failed && type != WriteResult::Failed;
}

namespace {

// Removes path when it is there; true when it is gone afterwards.
bool RemoveIfPresent(const fs::path& path, bool& removed) {
  std::error_code ec;
  // symlink_status looks at the link and not its target, so a dangling link still counts as
  // present and is removed.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  // Or-ing lets one flag gather several removals, so the caller can refresh the cache once for all
  // of them.
  removed |= fs::remove(path, ec);
  return !ec;
}

// Earlier versions wrote their entry under the old name at every start.
bool IsOurLegacyEntry(const fs::path& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFilePrefix(path.string(), 64 * 1024, bytes)) return false;
  const std::string text(bytes.begin(), bytes.end());
  // The whole line is the mark of ownership. RegisterFileType leaves a file of the old name alone
  // when it lacks this line or cannot be read.
  return text.find("\nMimeType=application/x-tessarine-setup;\n") != std::string::npos;
}

}  // namespace

bool FileAssociation::RemoveUserEntry(const std::string& dataHome, Shell& shell) {
  if (dataHome.empty()) return true;
  const fs::path applications = fs::path(dataHome) / "applications";
  const fs::path mime = fs::path(dataHome) / "mime";
  bool entries = false, types = false;
  bool ok = RemoveIfPresent(applications / kDesktopFileName, entries);
  // &= does not short-circuit, so the remaining files are still removed after one failure.
  ok &= RemoveIfPresent(applications / kLegacyDesktopFileName, entries);
  ok &= RemoveIfPresent(mime / "packages" / kMimeFileName, types);
  if (entries) shell.StartProgram({"update-desktop-database", applications.string()});
  if (types) shell.StartProgram({"update-mime-database", mime.string()});
  return ok;
}

// Removal has to come before the checks on disk. For a program in ~/.local/bin, SystemEntryExists
// also looks in ~/.local/share, where an entry for a vanished program would pass as an installed
// one and block the new entry.
void FileAssociation::RegisterFileType(const AssociationPaths& paths, Shell& shell) {
  if (paths.dataHome.empty()) return;
  const fs::path applications = fs::path(paths.dataHome) / "applications";
  const fs::path entry = applications / kDesktopFileName;
  const fs::path legacy = applications / kLegacyDesktopFileName;
  bool removed = false;
  std::error_code ec;
  // A user's entry whose program is gone would start nothing.
  const std::string program = ExecProgram(entry.string());
  // Only an absolute path can be tested for existence, so an entry that starts a bare command, or
  // from which no program can be read, is kept.
  if (!program.empty() && program[0] == '/' && !fs::exists(program, ec)) RemoveIfPresent(entry, removed);
  if (IsOurLegacyEntry(legacy)) RemoveIfPresent(legacy, removed);
  if (removed) shell.StartProgram({"update-desktop-database", applications.string()});

  // The result of WriteUserEntry is dropped; since files with equal content are left alone, a
  // failed write is simply tried again at the next call.
  if (!paths.programPath.empty() && !RunsFromBuildTree(paths.programPath) && !SystemEntryExists(paths)) {
    WriteUserEntry(paths.programPath, paths.dataHome, shell);
    return;
  }
  // The type is only ever needed beside the user's own entry.
  if (!fs::exists(entry, ec)) {
    bool typeRemoved = false;
    const fs::path mime = fs::path(paths.dataHome) / "mime";
    RemoveIfPresent(mime / "packages" / kMimeFileName, typeRemoved);
    if (typeRemoved) shell.StartProgram({"update-mime-database", mime.string()});
  }
}

void FileAssociation::RegisterFileType(Shell& shell) { RegisterFileType(CurrentPaths(), shell); }

}  // namespace tessarine
