// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/Shell.h"

namespace tessarine {

// Where the association is looked for and kept.
struct AssociationPaths {
  std::string programPath;              // the running program
  std::string dataHome;                 // the user's XDG data folder
  std::vector<std::string> systemDirs;  // the system's data folders ($XDG_DATA_DIRS)
};

// Registers setup files (*.tsn) with the desktop: a desktop entry that opens
// them with this program and a shared-mime-info type. An installed program
// has both in the system's data folders; a copy of the program installed
// nowhere else gets them in the user's XDG data folder, written only when
// their content differs, so a normal start reads two small files and writes
// nothing. A user's copy would hide the system's entry and outlive the
// program, so none is written beside a system-wide one or for a program run
// from its build folder, and one whose program is gone is removed.
class FileAssociation {
 public:
  // The desktop entry's name: the program's reverse-DNS id.
  static constexpr std::string_view kAppId = "invalid.tessarine.tessarine";
  static constexpr std::string_view kDesktopFileName = "invalid.tessarine.tessarine.desktop";
  // The name earlier versions wrote into the user's folder at every start.
  static constexpr std::string_view kLegacyDesktopFileName = "tessarine.desktop";
  static constexpr std::string_view kMimeFileName = "tessarine.xml";
  static constexpr std::string_view kMimeType = "application/x-tessarine-setup";
  static constexpr std::string_view kTypeName = "Tessarine Setup File";
  static constexpr std::string_view kIconName = "tessarine";
  // The desktop entry with the program's Exec argument left as this word;
  // packaging/tessarine.desktop.in holds the same text.
  static constexpr std::string_view kExecPlaceholder = "@TESSARINE_EXEC@";
  static const std::string_view kDesktopTemplate;
  static const std::string_view kMimeInfoText;

  enum class WriteResult { Unchanged, Written, Failed };

  // One Exec argument as a desktop entry file must hold it: quoted, with
  // ", `, $ and \ escaped, % doubled, then the string escapes of the file.
  static std::string QuoteExecArgument(const std::string& argument);
  static std::string DesktopEntryText(const std::string& programPath);
  // Creates the folders on the way; leaves a file with the same content alone.
  static WriteResult WriteIfDifferent(const std::string& path, const std::string& content);
  // $XDG_DATA_HOME when absolute, else $HOME/.local/share; empty when neither.
  static std::string UserDataHome();
  // $XDG_DATA_DIRS (absolute entries), else /usr/local/share and /usr/share.
  static std::vector<std::string> SystemDataDirs();
  // The running program, the user's and the system's data folders.
  static AssociationPaths CurrentPaths();
  // A program in a CMake build tree (a CMakeCache.txt beside it or above).
  static bool RunsFromBuildTree(const std::string& programPath);
  // A desktop entry for the program in a system data folder or in the share
  // folder of the prefix the program is installed under.
  static bool SystemEntryExists(const AssociationPaths& paths);
  // The program an entry's Exec line starts, unquoted; empty when the file
  // cannot be read or names no program.
  static std::string ExecProgram(const std::string& desktopEntryPath);

  // Writes the two files under dataHome whatever else exists and, when one of
  // them changed, asks the desktop's tools to refresh their caches. False
  // when a file could not be written.
  static bool WriteUserEntry(const std::string& programPath, const std::string& dataHome, Shell& shell);
  // Removes the user's copies (of this and earlier versions); false when one
  // could not be removed.
  static bool RemoveUserEntry(const std::string& dataHome, Shell& shell);
  // Window creation: tidies the user's copies and writes them only where the
  // program has no entry otherwise. Failures are silent.
  static void RegisterFileType(const AssociationPaths& paths, Shell& shell);
  static void RegisterFileType(Shell& shell);
};

}  // namespace tessarine
