// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LocalPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tessarine {
namespace {

namespace fs = std::filesystem;

class LocalPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files; what an earlier run with the same id left is removed first.
    root = fs::temp_directory_path() / ("tess_paths_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "my sounds" / "sub");
    std::ofstream(root / "my sounds" / "demo.tsn") << "x";
    // The temporary directory may itself be reached through a link. Without this the expected
    // paths would differ from the resolved ones. It comes after the directories are made because
    // canonical fails on a path that does not exist.
    root = fs::canonical(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(LocalPathsTest, CanonicalPathIsAbsoluteAndResolvesDotsAndLinks) {
  fs::create_directory_symlink(root / "my sounds", root / "linked");
  const std::string expected = (root / "my sounds" / "demo.tsn").string();
  for (const fs::path& input : {root / "my sounds" / "sub" / ".." / "demo.tsn",
                                root / "linked" / "demo.tsn", root / "." / "my sounds" / "demo.tsn"}) {
    std::string full;
    ASSERT_TRUE(LocalPaths::CanonicalPath(input.string(), full)) << input;
    EXPECT_EQ(full, expected) << input;
  }

  // A relative name is resolved against the working directory, which belongs to the whole process.
  // The check is an EXPECT so that a failure still reaches the line that restores it, before
  // TearDown removes the directory.
  const fs::path saved = fs::current_path();
  fs::current_path(root / "my sounds");
  std::string full;
  EXPECT_TRUE(LocalPaths::CanonicalPath("demo.tsn", full));
  fs::current_path(saved);
  EXPECT_EQ(full, expected);
}

TEST_F(LocalPathsTest, CanonicalPathFailsForMissingOrEmptyPathsAndKeepsTheOutput) {
  // No path at all, a missing file in a directory that exists, and a file in a directory that does
  // not.
  for (const std::string& input : {std::string(), (root / "nothing.tsn").string(),
                                  (root / "nowhere" / "demo.tsn").string()}) {
    std::string full = "unchanged";
    EXPECT_FALSE(LocalPaths::CanonicalPath(input, full)) << input;
    EXPECT_EQ(full, "unchanged");
  }
}

TEST_F(LocalPathsTest, ShortcutsAreSymbolicLinksFollowedToTheEnd) {
  const fs::path target = root / "my sounds" / "demo.tsn";
  fs::create_symlink(target, root / "demo.lnk");
  fs::create_symlink(root / "demo.lnk", root / "chain.lnk");
  // A relative target counts from the directory of the link, not from the working directory, which
  // is elsewhere here.
  fs::create_symlink("my sounds/demo.tsn", root / "relative.lnk");
  fs::create_symlink(root / "gone.tsn", root / "dangling.lnk");
  std::ofstream(root / "windows.lnk") << "L\0\0\0";

  struct Case {
    const char* name;
    ShortcutResolution expected;
  };
  // NoTarget is a link whose end does not exist. NotReadable is a name that is no link at all, be
  // it an ordinary file or nothing. Only Resolved may write the output.
  for (const Case& c : {Case{"demo.lnk", ShortcutResolution::Resolved},
                        Case{"chain.lnk", ShortcutResolution::Resolved},
                        Case{"relative.lnk", ShortcutResolution::Resolved},
                        Case{"dangling.lnk", ShortcutResolution::NoTarget},
                        Case{"windows.lnk", ShortcutResolution::NotReadable},
                        Case{"missing.lnk", ShortcutResolution::NotReadable}}) {
    std::string resolved = "unchanged";
    EXPECT_EQ(LocalPaths::ResolveShortcut((root / c.name).string(), resolved), c.expected) << c.name;
    EXPECT_EQ(resolved, c.expected == ShortcutResolution::Resolved ? target.string() : "unchanged")
        << c.name;
  }
}

TEST(LocalPathsProgram, RunningProgramPathNamesThisTestProgram) {
  std::string path;
  ASSERT_TRUE(LocalPaths::RunningProgramPath(path));
  EXPECT_TRUE(fs::path(path).is_absolute());
  // This is the file name of the test executable, so renaming that build target means changing it
  // here.
  EXPECT_EQ(fs::path(path).filename(), "platform_test");
}

}  // namespace
}  // namespace tessarine
