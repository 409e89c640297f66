// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fakes/SpecialFiles.h"
#include "setup/AtomicFile.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/tess-save-XXXXXX";
    path_ = mkdtemp(name);
    chmod(path_.c_str(), 0755);  // the unprivileged child must reach in
  }
  ~Folder() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path_, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec)) chmod(e.path().c_str(), 0755);
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Spit(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct stat Lstat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

const Bytes kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
const Bytes kNew = {'n', 'e', 'w'};

// Whatever reaches the save path that is not a regular file the user may
// write is left exactly as it was, and nothing is left beside it.
TEST(SaveRules, RefusesWhatItMustNotReplace) {
  struct Case {
    const char* name;
    std::function<void(const Folder&)> make;  // makes "target" (and what it needs)
    bool needsRoot;
  };
  const Case cases[] = {
      {"read-only file", [](const Folder& f) {
         Spit(f.File("target"), kOld);
         ASSERT_EQ(chmod(f.File("target").c_str(), 0444), 0);
       }, false},
      {"FIFO", [](const Folder& f) { ASSERT_EQ(mkfifo(f.File("target").c_str(), 0666), 0); }, false},
      {"link to a FIFO", [](const Folder& f) {
         ASSERT_EQ(mkfifo(f.File("fifo").c_str(), 0666), 0);
         ASSERT_EQ(symlink(f.File("fifo").c_str(), f.File("target").c_str()), 0);
       }, false},
      {"character device", [](const Folder& f) {
         // A node of the null device of its own, so nothing real is at stake.
         ASSERT_EQ(mknod(f.File("target").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
       }, true},
      {"link to a character device", [](const Folder& f) {
         ASSERT_EQ(mknod(f.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         ASSERT_EQ(symlink(f.File("null").c_str(), f.File("target").c_str()), 0);
       }, true},
      {"dangling link", [](const Folder& f) { ASSERT_EQ(symlink(f.File("nowhere").c_str(), f.File("target").c_str()), 0); },
       false},
      {"looping link", [](const Folder& f) {
         ASSERT_EQ(symlink(f.File("b").c_str(), f.File("target").c_str()), 0);
         ASSERT_EQ(symlink(f.File("target").c_str(), f.File("b").c_str()), 0);
       }, false},
      {"folder", [](const Folder& f) { fs::create_directory(f.File("target")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;  // only root makes device nodes
    Folder f;
    c.make(f);
    const std::vector<std::string> before = f.Names();
    const struct stat was = Lstat(f.File("target"));
    EXPECT_FALSE(WriteFileAtomically(f.File("target"), kNew));
    const struct stat now = Lstat(f.File("target"));
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(f.Names(), before);
    if (S_ISREG(was.st_mode)) {
      EXPECT_EQ(Slurp(f.File("target")), kOld);
    }
  }
}

// The same for a plain user, who may not write a file of someone else's.
TEST(SaveRules, APlainUserMayNotReplaceAFileTheyCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  Folder f;
  const std::string target = f.File("theirs.tsn");
  Spit(target, kOld);
  chmod(target.c_str(), 0644);  // root's, not writable by nobody
  ASSERT_EQ(chown(f.File("").c_str(), fakes::kNobody, fakes::kNoGroup), 0);  // the folder is nobody's
  EXPECT_TRUE(fakes::RunAsNobody([&] { return !WriteFileAtomically(target, kNew); }));
  EXPECT_EQ(Slurp(target), kOld);
  EXPECT_EQ(Lstat(target).st_uid, 0u);
}

TEST(SaveRules, KeepsModeAndOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  ASSERT_EQ(chown(target.c_str(), fakes::kNobody, fakes::kNoGroup), 0);
  ASSERT_EQ(chmod(target.c_str(), 0664), 0);
  ASSERT_TRUE(WriteFileAtomically(target, kNew));
  EXPECT_EQ(Slurp(target), kNew);
  const struct stat now = Lstat(target);
  EXPECT_EQ(now.st_uid, fakes::kNobody);
  EXPECT_EQ(now.st_gid, fakes::kNoGroup);
  EXPECT_EQ(now.st_mode & 07777, 0664u);
  EXPECT_EQ(f.Names(), std::vector<std::string>{"kit.tsn"});
}

// When a new file would not keep things as they were, the file itself is
// written: a folder that takes no new file, an owner a plain user cannot
// give a new file, a file with other hard links.
TEST(SaveRules, WritesInPlaceWhereANewFileWouldNotDo) {
  struct Case {
    const char* name;
    bool asNobody;
    std::function<void(const Folder&, const std::string&)> make;
  };
  const Case cases[] = {
      {"writable file in a read-only folder", true, [](const Folder& f, const std::string& t) {
         fs::create_directory(f.File("ro"));
         Spit(t, kOld);
         ASSERT_EQ(chmod(t.c_str(), 0666), 0);
         ASSERT_EQ(chmod(f.File("ro").c_str(), 0555), 0);
       }},
      {"someone else's writable file", true, [](const Folder& f, const std::string& t) {
         fs::create_directory(f.File("ro"));
         ASSERT_EQ(chown(f.File("ro").c_str(), fakes::kNobody, fakes::kNoGroup), 0);
         Spit(t, kOld);
         ASSERT_EQ(chmod(t.c_str(), 0666), 0);  // root's
       }},
      {"file with a second hard link", false, [](const Folder& f, const std::string& t) {
         fs::create_directory(f.File("ro"));
         Spit(t, kOld);
         ASSERT_EQ(link(t.c_str(), f.File("other-name").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && geteuid() != 0) continue;
    Folder f;
    const std::string target = f.File("ro/kit.tsn");
    c.make(f, target);
    const struct stat was = Lstat(target);
    const std::vector<std::string> names = f.Names();
    const bool written = c.asNobody ? fakes::RunAsNobody([&] { return WriteFileAtomically(target, kNew); })
                                    : WriteFileAtomically(target, kNew);
    EXPECT_TRUE(written);
    EXPECT_EQ(Slurp(target), kNew);  // cut to the new length
    const struct stat now = Lstat(target);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(f.Names(), names);
  }
}

TEST(SaveRules, ALinkToARegularFileReplacesTheFileAndKeepsTheLink) {
  Folder f;
  fs::create_directory(f.File("real"));
  Spit(f.File("real/kit.tsn"), kOld);
  ASSERT_EQ(symlink("real/kit.tsn", f.File("link.tsn").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(f.File("link.tsn"), kNew));
  EXPECT_TRUE(fs::is_symlink(f.File("link.tsn")));
  EXPECT_EQ(fs::read_symlink(f.File("link.tsn")), "real/kit.tsn");
  EXPECT_EQ(Slurp(f.File("real/kit.tsn")), kNew);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"kit.tsn", "link.tsn", "real"}));
}

TEST(SaveRules, TemporaryFilesOfAKilledSaveGoWithTheNextSave) {
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  struct Leftover {
    const char* name;
    mode_t mode;
    bool removed;
  } leftovers[] = {
      {"kit.tsn.Ab3xYz", 0600, true},   // what a killed save leaves
      {"kit.tsn.q7RT0w", 0600, true},
      {"kit.tsn.backup", 0600, false},  // a copy a person named
      {"kit.tsn.Ab3xY", 0600, false},   // not six characters
      {"kit.tsn.Ab3xYz1", 0600, false},
      {"kit.tsn.Ab-xYz", 0600, false},
      {"kit.tsn.Zz9Zz9", 0644, false},  // the user's own permissions: a file of theirs
      {"other.tsn.Ab3xYz", 0600, false},
  };
  for (const auto& l : leftovers) {
    Spit(f.File(l.name), kOld);
    chmod(f.File(l.name).c_str(), l.mode);
  }
  ASSERT_TRUE(WriteFileAtomically(target, kNew));
  for (const auto& l : leftovers) EXPECT_EQ(fs::exists(f.File(l.name)), !l.removed) << l.name;
  EXPECT_EQ(Slurp(target), kNew);
}

// Nothing the program reads may block in open(): a FIFO put where a file is
// expected is refused at once.
TEST(ReadRules, AFifoIsRefusedWithoutWaiting) {
  Folder f;
  const std::string fifo = f.File("kit.tsn");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(symlink(fifo.c_str(), f.File("link.tsn").c_str()), 0);
  for (const std::string& path : {fifo, f.File("link.tsn")}) {
    SCOPED_TRACE(path);
    Bytes bytes = {1};
    bool read = true;
    EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo, [&] { read = ReadFilePrefix(path, 100, bytes); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(bytes.empty());
  }
  Spit(f.File("plain.tsn"), kOld);
  Bytes bytes;
  ASSERT_TRUE(ReadFilePrefix(f.File("plain.tsn"), 4, bytes));
  EXPECT_EQ(bytes, (Bytes{'o', 'l', 'd', ' '}));
}

}  // namespace
}  // namespace tessarine
