// SPDX-License-Identifier: GPL-3.0-or-later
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

// Checks how a program registers itself for its setup files on a Linux desktop: by a desktop entry
// that names the program and a MIME description that names the type. The first tests need no user
// folder and compare quoting and generated text with fixed strings and the packaged templates. The
// two fixtures then work in throwaway folders under the temp directory, with a fake shell that
// records the cache refresh commands instead of running them. Many tests clear that record between
// steps, so what it holds afterwards belongs to the last step alone.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two layers of escaping meet here. Quoting puts a backslash before a quote, dollar, backtick or
// backslash, and the desktop file's own string rule then doubles each backslash. So one quote
// becomes two backslashes and a quote, and one backslash becomes four. A tab or newline passes
// only the second layer and ends as backslash-t or backslash-n, while a percent sign is doubled so
// that it is not read as a field code like %f.
TEST(FileAssociation, ExecArgumentsAreQuotedAndEscapedForTheDesktopEntryFile) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case& c : {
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

// The texts compiled into the program must equal the packaged files byte for byte, so a change to
// one has to be made in the other as well.
TEST(FileAssociation, GeneratedFilesMatchTheInstalledTemplates) {
  const fs::path packaging = fs::path(TESS_SOURCE_DIR) / "packaging";
  std::string desktop = ReadAll(packaging / "tessarine.desktop.in");
  // ReadAll gives an empty string for a file it cannot open, so this stops the test early when the
  // source folder is wrong.
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(desktop, FileAssociation::kDesktopTemplate);
  EXPECT_EQ(ReadAll(packaging / "tessarine.xml"), FileAssociation::kMimeInfoText);

  const std::string entry = FileAssociation::DesktopEntryText("/home/u/My Programs/tessarine");
  // The newlines on both sides pin the whole line. The quotes enclose the program alone, and %f
  // stays outside them, since a field code does not belong inside a quoted argument.
  EXPECT_NE(entry.find("\nExec=\"/home/u/My Programs/tessarine\" %f\n"), std::string::npos);
  EXPECT_NE(entry.find("\nMimeType=application/x-tessarine-setup;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=tessarine\n"), std::string::npos);
  // No @ may be left over from the template once it is filled in. The check works because the path
  // used here has none of its own.
  EXPECT_EQ(entry.find("@"), std::string::npos);
  EXPECT_NE(std::string(FileAssociation::kMimeInfoText).find("<glob pattern=\"*.tsn\"/>"),
            std::string::npos);
  EXPECT_NE(std::string(FileAssociation::kMimeInfoText).find("<comment>Tessarine Setup File</comment>"),
            std::string::npos);
}

class FileAssociationFiles : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folders. The
  // share folder is removed but not made, so registration has to create every folder it needs.
  void SetUp() override {
    home = fs::temp_directory_path() / ("tess_assoc_" + std::to_string(::getpid())) / "share";
    fs::remove_all(home.parent_path());
    desktop = home / "applications" / "invalid.tessarine.tessarine.desktop";
    mime = home / "mime" / "packages" / "tessarine.xml";
  }
  void TearDown() override { fs::remove_all(home.parent_path()); }
  void Register(const std::string& program) { FileAssociation::WriteUserEntry(program, home.string(), shell); }
  fs::path home, desktop, mime;
  fakes::FakeShell shell;
};

// The refresh commands are compared in order, desktop database first, and each gets its own
// folder: applications for the entry, but mime rather than mime/packages for the type.
TEST_F(FileAssociationFiles, FirstStartWritesBothFilesAndRefreshesTheCaches) {
  Register("/opt/tess app/tessarine");
  EXPECT_EQ(ReadAll(desktop), FileAssociation::DesktopEntryText("/opt/tess app/tessarine"));
  EXPECT_EQ(ReadAll(mime), FileAssociation::kMimeInfoText);
  const std::vector<std::vector<std::string>> expected{
      {"update-desktop-database", (home / "applications").string()},
      {"update-mime-database", (home / "mime").string()}};
  EXPECT_EQ(shell.started, expected);
}

TEST_F(FileAssociationFiles, LaterStartsWriteNothingUntilSomethingDiffers) {
  Register("/opt/tessarine");
  shell.started.clear();
  const auto before = fs::last_write_time(mime);
  // Both files are set back an hour because a rewrite within the clock's resolution could leave
  // the time looking the same. Any write would now move it forward visibly.
  fs::last_write_time(mime, before - std::chrono::hours(1));
  fs::last_write_time(desktop, before - std::chrono::hours(1));

  Register("/opt/tessarine");
  EXPECT_TRUE(shell.started.empty());
  EXPECT_EQ(fs::last_write_time(mime), before - std::chrono::hours(1));
  EXPECT_EQ(fs::last_write_time(desktop), before - std::chrono::hours(1));

  // The program moved: only the desktop entry changes.
  Register("/usr/local/bin/tessarine");
  // The MIME text does not depend on the program's path, so it still matches and its cache is left
  // alone. Only the entry differs, which gives one command instead of two.
  EXPECT_EQ(shell.started.size(), 1u);
  EXPECT_EQ(shell.started.at(0).at(0), "update-desktop-database");
  EXPECT_EQ(ReadAll(desktop), FileAssociation::DesktopEntryText("/usr/local/bin/tessarine"));
}

// The four damaged forms are an empty file, one a byte short, one a byte long, and one of the
// right length with a changed byte. The last shows that comparing sizes is not enough; the content
// has to be read.
TEST_F(FileAssociationFiles, ADamagedFileIsRewritten) {
  const std::string content(FileAssociation::kMimeInfoText);
  for (const std::string& damaged :
       {std::string(), content.substr(0, content.size() - 1), content + "\n",
        std::string(content).replace(10, 1, "X")}) {
    fs::create_directories(mime.parent_path());
    // The temporary stream closes at the end of this statement, so the damaged bytes are on disk
    // before WriteIfDifferent reads them.
    std::ofstream(mime, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(FileAssociation::WriteIfDifferent(mime.string(), content),
              FileAssociation::WriteResult::Written);
    EXPECT_EQ(ReadAll(mime), content);
  }
  EXPECT_EQ(FileAssociation::WriteIfDifferent(mime.string(), content),
            FileAssociation::WriteResult::Unchanged);
}

// Regular files stand where the folders should go, which stops even root, whom permission bits
// would not. Nothing was written, so no cache refresh may start.
TEST_F(FileAssociationFiles, AnUnwritableDataFolderFailsSilently) {
  fs::create_directories(home);
  std::ofstream(home / "applications") << "a file where a folder belongs";
  std::ofstream(home / "mime") << "likewise";
  Register("/opt/tessarine");
  EXPECT_TRUE(shell.started.empty());
  EXPECT_TRUE(fs::is_regular_file(home / "applications"));

  shell.started.clear();
  // An empty data folder, which UserDataHome returns when HOME is empty too, must be refused
  // rather than taken as a path relative to the working directory.
  EXPECT_FALSE(FileAssociation::WriteUserEntry("/opt/tessarine", "", shell));
  EXPECT_TRUE(shell.started.empty());
}

TEST(FileAssociation, TheDesktopEntryIsNamedByTheProgramsId) {
  EXPECT_EQ(FileAssociation::kAppId, TESS_APP_ID);
  EXPECT_EQ(FileAssociation::kDesktopFileName, std::string(TESS_APP_ID) + ".desktop");
}

// ExecProgram has to reverse both layers of escaping and drop the %f, so each path written by
// DesktopEntryText comes back unchanged. An unquoted Exec line is read as well, up to the first
// space, and a missing file gives an empty string.
TEST(FileAssociation, ExecProgramUndoesTheQuoting) {
  const fs::path dir = fs::temp_directory_path() / ("tess_exec_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* program : {"/usr/bin/tessarine", "/opt/My Apps/tessarine", "/opt/say \"hi\"/t", "/opt/$HOME/`x`",
                              "/opt/back\\slash", "/opt/100%/t", "/opt/it's;(odd)&|<>~*?#"}) {
    std::ofstream(dir / "e.desktop", std::ios::binary | std::ios::trunc) << FileAssociation::DesktopEntryText(program);
    EXPECT_EQ(FileAssociation::ExecProgram((dir / "e.desktop").string()), program);
  }
  std::ofstream(dir / "e.desktop", std::ios::trunc) << "[Desktop Entry]\nExec=tessarine %f\n";
  EXPECT_EQ(FileAssociation::ExecProgram((dir / "e.desktop").string()), "tessarine");
  EXPECT_EQ(FileAssociation::ExecProgram((dir / "missing.desktop").string()), "");
  fs::remove_all(dir);
}

// At start the user's copy is written only for a program that has no entry
// otherwise: not one run from its build tree, not one installed with a
// system-wide entry (in $XDG_DATA_DIRS or its own prefix's share folder).
class FileAssociationAtStart : public ::testing::Test {
 protected:
  // The only system folder listed is usr/share. An entry in usr/local/share can therefore be found
  // only through the prefix of a program in usr/local/bin, which keeps the two ways of finding one
  // apart.
  void SetUp() override {
    root = fs::temp_directory_path() / ("tess_assoc_start_" + std::to_string(::getpid()));
    fs::remove_all(root);
    paths.dataHome = (root / "home/.local/share").string();
    paths.systemDirs = {(root / "usr/share").string()};
    entry = fs::path(paths.dataHome) / "applications" / FileAssociation::kDesktopFileName;
    mime = fs::path(paths.dataHome) / "mime/packages/tessarine.xml";
  }
  void TearDown() override { fs::remove_all(root); }
  // Makes a real file, because registration treats an entry whose program does not exist
  // differently from one whose program does.
  std::string Program(const std::string& relative) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "program";
    return p.string();
  }
  void Touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path root, entry, mime;
  AssociationPaths paths;
  fakes::FakeShell shell;
};

// The build tree case has its cache file two folders above the program's own, so the search must
// climb. The same cache file is present in the other cases too, where it lies beside the program's
// path and must not count. The last case has an entry in the right folder under another name,
// which does not register this program.
TEST_F(FileAssociationAtStart, TheUsersCopyIsWrittenOnlyWhereNothingElseRegistersTheProgram) {
  const struct {
    const char* program;
    const char* systemEntry;  // relative to root; null: none
    bool written;
  } cases[] = {
      {"opt/tess/tessarine", nullptr, true},
      {"build/src/app/tessarine", nullptr, false},  // build/CMakeCache.txt below
      {"opt/tess/tessarine", "usr/share/applications/invalid.tessarine.tessarine.desktop", false},
      {"usr/local/bin/tessarine", "usr/local/share/applications/invalid.tessarine.tessarine.desktop", false},
      {"usr/local/bin/tessarine", "usr/local/share/applications/other.desktop", true},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty root, or an entry written by the one before would decide the
    // result of the next.
    fs::remove_all(root);
    Touch(root / "build/CMakeCache.txt");
    if (c.systemEntry) Touch(root / c.systemEntry);
    paths.programPath = Program(c.program);
    shell.started.clear();
    FileAssociation::RegisterFileType(paths, shell);
    EXPECT_EQ(fs::exists(entry), c.written) << c.program << " " << (c.systemEntry ? c.systemEntry : "");
    EXPECT_EQ(fs::exists(mime), c.written) << c.program;
    EXPECT_EQ(shell.started.size(), c.written ? 2u : 0u) << c.program;
  }
}

// The running program sits in a build tree, so it writes no entry of its own and the result shows
// the removal alone. The existing entry names a path under root that was never created.
TEST_F(FileAssociationAtStart, AUsersEntryWhoseProgramIsGoneIsRemovedWithItsType) {
  paths.programPath = Program("build/bin/tessarine");
  Touch(root / "build/CMakeCache.txt");
  ASSERT_TRUE(FileAssociation::WriteUserEntry((root / "removed/tessarine").string(), paths.dataHome, shell));
  shell.started.clear();
  FileAssociation::RegisterFileType(paths, shell);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(mime));
  EXPECT_EQ(shell.started.size(), 2u);

  // One the user asked for (--register) whose program is there stays.
  ASSERT_TRUE(FileAssociation::WriteUserEntry(paths.programPath, paths.dataHome, shell));
  FileAssociation::RegisterFileType(paths, shell);
  EXPECT_EQ(ReadAll(entry), FileAssociation::DesktopEntryText(paths.programPath));
  EXPECT_TRUE(fs::exists(mime));
}

// A system-wide entry covers the program, so no new user copy hides the result. The file under the
// older name goes when it holds the text this program generates.
TEST_F(FileAssociationAtStart, TheEntryEarlierVersionsWroteIsRemovedAndAStrangersIsKept) {
  paths.programPath = Program("usr/bin/tessarine");
  Touch(root / "usr/share/applications/invalid.tessarine.tessarine.desktop");
  const fs::path legacy = fs::path(paths.dataHome) / "applications/tessarine.desktop";
  Touch(legacy, FileAssociation::DesktopEntryText(paths.programPath));
  FileAssociation::RegisterFileType(paths, shell);
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_FALSE(fs::exists(entry));

  // This entry has the same file name and also starts a program called tessarine, so neither of
  // these is enough to claim it. Its remaining text is not what DesktopEntryText gives, and it
  // stays.
  Touch(legacy, "[Desktop Entry]\nName=Some other tessarine\nExec=/usr/bin/tessarine\n");
  FileAssociation::RegisterFileType(paths, shell);
  EXPECT_TRUE(fs::exists(legacy));
}

// An explicit removal does not look at what the older name holds: the file made here contains just
// "x" and still goes. A second call finds nothing, which counts as success but starts no refresh.
TEST_F(FileAssociationAtStart, RemovingTheUsersCopyTakesEveryNameAndRefreshesTheCaches) {
  ASSERT_TRUE(FileAssociation::WriteUserEntry("/opt/tessarine", paths.dataHome, shell));
  Touch(fs::path(paths.dataHome) / "applications/tessarine.desktop");
  shell.started.clear();
  EXPECT_TRUE(FileAssociation::RemoveUserEntry(paths.dataHome, shell));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(mime));
  EXPECT_FALSE(fs::exists(fs::path(paths.dataHome) / "applications/tessarine.desktop"));
  EXPECT_EQ(shell.started.size(), 2u);
  shell.started.clear();
  EXPECT_TRUE(FileAssociation::RemoveUserEntry(paths.dataHome, shell));
  EXPECT_TRUE(shell.started.empty());
}

TEST(FileAssociationHome, DataHomeFollowsTheXdgRules) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copies are taken because a later setenv or unsetenv may invalidate the pointers getenv
  // returned. After the loop those pointers are only tested for null.
  const std::string keepXdg = savedXdg ? savedXdg : "", keepHome = savedHome ? savedHome : "";

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  for (const Case& c : {Case{"/data/xdg", "/home/u", "/data/xdg"},
                        Case{"relative/xdg", "/home/u", "/home/u/.local/share"},
                        Case{"", "/home/u", "/home/u/.local/share"},
                        Case{nullptr, "/home/u", "/home/u/.local/share"},
                        Case{nullptr, "", ""}}) {
    // Unset and empty are separate cases that must give the same result, the fallback under HOME.
    // A relative path is ignored in the same way, and with no usable HOME the answer is empty.
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(FileAssociation::UserDataHome(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  // Restores a variable that was unset by unsetting it, not by making it empty, so tests that run
  // later in this process see the environment unchanged.
  if (savedXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (savedHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace tessarine
