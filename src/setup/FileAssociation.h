#pragma once
#include <string>
#include <string_view>

#include "platform/Shell.h"

namespace tessarine {

// Registers setup files (*.tsn) with the desktop: a desktop entry that opens
// them with this program and a shared-mime-info type, both in the user's XDG
// data folder. Written at every start, but only when their content differs,
// so a normal start reads two small files and writes nothing.
class FileAssociation {
 public:
  static constexpr std::string_view kDesktopFileName = "tessarine.desktop";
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
  // Writes the two files under dataHome and, when one of them changed, asks
  // the desktop's tools to refresh their caches. Failures are silent.
  static void RegisterFileType(const std::string& programPath, const std::string& dataHome,
                               Shell& shell);
  // Window creation: registers the running program in the user's data folder.
  static void RegisterFileType(Shell& shell);
};

}  // namespace tessarine
