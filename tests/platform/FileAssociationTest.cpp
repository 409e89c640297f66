/*
 * Checks the text and files with which the program registers its setup file type for one user: a
 * desktop entry, a MIME description and the two cache refreshes that follow them. The first tests
 * look at generated text alone. The fixture then runs RegisterFileType on real files in a private
 * data folder and reads the started commands back from a fake shell. The last tests change
 * XDG_DATA_HOME and HOME for the whole process, so each copies the old values first and puts them
 * back afterwards.
 */
#include "setup/FileAssociation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/PlatformFakes.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so a comparison with
// non-empty text fails by itself. Binary mode keeps every byte, which the damaged-file test relies
// on.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two layers of escaping meet here. Inside the quotes, a double quote, dollar sign, backtick or
// backslash takes a backslash, and the desktop entry's string format then doubles each backslash.
// A percent sign is doubled because a single one starts a field code such as %f.
TEST(FileAssociation, ExecArgumentsAreQuotedAndEscapedForTheDesktopEntryFile) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case& c : {
           // The expected values are raw strings, so each backslash shown is one character. A
           // quote in the path becomes two backslashes and the quote; a backslash becomes two,
           // then four. Tab and newline go through the string layer alone and end up with one
           // backslash and a letter.
           Case{"/usr/bin/tessarine", R"("/usr/bin/tessarine")"},
           Case{"/opt/My Apps/tessarine", R"("/opt/My Apps/tessarine")"},
           Case{"/opt/say \"hi\"/t", R"("/opt/say \\"hi\\"/t")"},
           Case{"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`")"},
           Case{"/opt/back\\slash", R"("/opt/back\\\\slash")"},
           Case{"/opt/100%/t", R"("/opt/100%%/t")"},
           Case{"/opt/a\tb\nc", R"("/opt/a\tb\nc")"},
           Case{"/opt/it's;(odd)&|<>~*?#", R"("/opt/it's;(odd)&|<>~*?#")"},
       }) {
    EXPECT_EQ(FileAssociation::QuoteExecArgument(c.path), c.expected) << c.path;
  }
}

TEST(FileAssociation, GeneratedFilesMatchTheInstalledTemplates) {
  const fs::path packaging = fs::path(TESS_SOURCE_DIR) / "packaging";
  std::string desktop = ReadAll(packaging / "tessarine.desktop.in");
  // Stops here if the template could not be read, so a wrong source folder is not mistaken for a
  // difference in content.
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(desktop, FileAssociation::kDesktopTemplate);
  EXPECT_EQ(ReadAll(packaging / "tessarine.xml"), FileAssociation::kMimeInfoText);

  const std::string entry = FileAssociation::DesktopEntryText("/home/u/My Programs/tessarine");
  // The newlines at both ends make this match a whole line. The field code %f stands outside the
  // quotes, because field codes are not to be used inside a quoted argument.
  EXPECT_NE(entry.find("\nExec=\"/home/u/My Programs/tessarine\" %f\n"), std::string::npos);
  EXPECT_NE(entry.find("\nMimeType=application/x-tessarine-setup;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=tessarine\n"), std::string::npos);
  // The program path used above has no @ in it, so one found here could only be a placeholder left
  // over from the template.
  EXPECT_EQ(entry.find("@"), std::string::npos);
  EXPECT_NE(std::string(FileAssociation::kMimeInfoText).find("<glob pattern=\"*.tsn\"/>"),
            std::string::npos);
  EXPECT_NE(std::string(FileAssociation::kMimeInfoText).find("<comment>Tessarine Setup File</comment>"),
            std::string::npos);
}

class FileAssociationFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. The folder is not
    // created, so registration has to make the whole tree itself.
    home = fs::temp_directory_path() / ("tess_assoc_" + std::to_string(::getpid())) / "share";
    fs::remove_all(home.parent_path());
    desktop = home / "applications" / "tessarine.desktop";
    mime = home / "mime" / "packages" / "tessarine.xml";
  }
  void TearDown() override { fs::remove_all(home.parent_path()); }
  void Register(const std::string& program) {
    FileAssociation::RegisterFileType(program, home.string(), shell);
  }
  fs::path home, desktop, mime;
  fakes::FakeShell shell;
};

TEST_F(FileAssociationFiles, FirstStartWritesBothFilesAndRefreshesTheCaches) {
  Register("/opt/tess app/tessarine");
  EXPECT_EQ(ReadAll(desktop), FileAssociation::DesktopEntryText("/opt/tess app/tessarine"));
  EXPECT_EQ(ReadAll(mime), FileAssociation::kMimeInfoText);
  // The order counts as well as the commands. The MIME command gets the mime folder, not the
  // packages folder in which the file was written.
  const std::vector<std::vector<std::string>> expected{
      {"update-desktop-database", (home / "applications").string()},
      {"update-mime-database", (home / "mime").string()}};
  EXPECT_EQ(shell.started, expected);
}

TEST_F(FileAssociationFiles, LaterStartsWriteNothingUntilSomethingDiffers) {
  Register("/opt/tessarine");
  shell.started.clear();
  const auto before = fs::last_write_time(mime);
  // Setting both times back an hour makes any rewrite visible, even on a file system with coarse
  // timestamps, since a rewrite would bring the time back to now.
  fs::last_write_time(mime, before - std::chrono::hours(1));
  fs::last_write_time(desktop, before - std::chrono::hours(1));

  Register("/opt/tessarine");
  EXPECT_TRUE(shell.started.empty());
  EXPECT_EQ(fs::last_write_time(mime), before - std::chrono::hours(1));
  EXPECT_EQ(fs::last_write_time(desktop), before - std::chrono::hours(1));

  // The program moved: only the desktop entry changes.
  Register("/usr/local/bin/tessarine");
  EXPECT_EQ(shell.started.size(), 1u);
  EXPECT_EQ(shell.started.at(0).at(0), "update-desktop-database");
  EXPECT_EQ(ReadAll(desktop), FileAssociation::DesktopEntryText("/usr/local/bin/tessarine"));
}

TEST_F(FileAssociationFiles, ADamagedFileIsRewritten) {
  const std::string content(FileAssociation::kMimeInfoText);
  // The four cases are an empty file, one byte too few, one byte too many, and one changed byte at
  // the same length. The last one shows that comparing sizes is not enough.
  for (const std::string& damaged :
       {std::string(), content.substr(0, content.size() - 1), content + "\n",
        std::string(content).replace(10, 1, "X")}) {
    fs::create_directories(mime.parent_path());
    std::ofstream(mime, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(FileAssociation::WriteIfDifferent(mime.string(), content),
              FileAssociation::WriteResult::Written);
    EXPECT_EQ(ReadAll(mime), content);
  }
  EXPECT_EQ(FileAssociation::WriteIfDifferent(mime.string(), content),
            FileAssociation::WriteResult::Unchanged);
}

TEST_F(FileAssociationFiles, AnUnwritableDataFolderFailsSilently) {
  fs::create_directories(home);
  // A regular file in the folder's place makes creating the folder fail for every user, while
  // permission bits would not stop root.
  std::ofstream(home / "applications") << "a file where a folder belongs";
  std::ofstream(home / "mime") << "likewise";
  Register("/opt/tessarine");
  EXPECT_TRUE(shell.started.empty());
  EXPECT_TRUE(fs::is_regular_file(home / "applications"));

  shell.started.clear();
  // An empty data folder is what UserDataHome returns when neither variable helps. Registration
  // must then start no commands.
  FileAssociation::RegisterFileType("/opt/tessarine", "", shell);
  EXPECT_TRUE(shell.started.empty());
}

TEST_F(FileAssociationFiles, TheRunningProgramRegistersItselfInTheXdgDataFolder) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // The text is copied because setenv may invalidate the pointer that getenv returned. Afterwards
  // the pointer serves just to tell whether the variable was set.
  const std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  FileAssociation::RegisterFileType(shell);
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  EXPECT_NE(ReadAll(desktop).find("/platform_core_test\" %f\n"), std::string::npos);
  EXPECT_EQ(ReadAll(mime), FileAssociation::kMimeInfoText);
}

TEST(FileAssociationHome, DataHomeFollowsTheXdgRules) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepXdg = savedXdg ? savedXdg : "", keepHome = savedHome ? savedHome : "";

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // A relative or empty XDG_DATA_HOME counts as unset and falls back to .local/share below HOME.
  // With an empty HOME too, the result is empty rather than a path starting at the root folder.
  for (const Case& c : {Case{"/data/xdg", "/home/u", "/data/xdg"},
                        Case{"relative/xdg", "/home/u", "/home/u/.local/share"},
                        Case{"", "/home/u", "/home/u/.local/share"},
                        Case{nullptr, "/home/u", "/home/u/.local/share"},
                        Case{nullptr, "", ""}}) {
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(FileAssociation::UserDataHome(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  if (savedXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (savedHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace tessarine
