// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "fakes/SpecialFiles.h"
#include "platform/ReplacementFile.h"
#include "setup/AtomicFile.h"

namespace tessarine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/tess-save-XXXXXX";
    path = mkdtemp(name);
    chmod(path.c_str(), 0755);  // the unprivileged child must reach in
  }
  ~Folder() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec)) chmod(e.path().c_str(), 0755);
    fs::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path;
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
// give a new file.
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

// A process id that ran and no longer runs.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A child that sleeps until killed; its id is one that runs.
class LiveChild {
 public:
  // With a path, the child holds an exclusive flock on that file.
  explicit LiveChild(const std::string& locked = "") {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid = fork();
    if (pid == 0) {
      if (!locked.empty()) {
        const int fd = open(locked.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      }
      (void)!write(ready[1], "r", 1);
      for (;;) pause();
    }
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
  }
  ~LiveChild() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid_t Pid() const { return pid; }

 private:
  pid_t pid = -1;
};

void Age(const std::string& path, int seconds) {
  const struct timespec past[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Only what is certainly left by a save that died goes: a temporary of a
// process that no longer runs, or one older than a few minutes that no
// writer holds, whatever its mode. A fresh one of a running save stays.
TEST(SaveRules, OnlyTemporariesOfDeadOrLongPastSavesGoWithTheNextSave) {
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  const LiveChild live;
  const std::string dead = std::to_string(DeadPid());
  const std::string running = std::to_string(live.Pid());
  const std::string held = f.File("kit.tsn.saving." + dead + ".Lk7mNo");
  Spit(held, kOld);
  const LiveChild holder(held);  // a writer at work, whatever its name says
  constexpr int kLongAgo = 6 * 60, kFresh = 0;
  struct Leftover {
    std::string name;
    mode_t mode;
    int age;
    bool removed;
  } leftovers[] = {
      {"kit.tsn.saving." + dead + ".Ab3xYz", 0600, kFresh, true},       // its save died
      {"kit.tsn.saving." + dead + ".Cd4eFg", 0644, kFresh, true},       // died just before the rename
      {"kit.tsn.saving." + running + ".Hi5jKl", 0600, kFresh, false},   // a save at work
      {"kit.tsn.saving." + running + ".Mn6oPq", 0644, kLongAgo, true},  // pid reused long after
      {"kit.tsn.saving." + std::to_string(getpid()) + ".Rs8tUv", 0600, kFresh, false},
      {"kit.tsn.saving." + dead + ".Lk7mNo", 0600, kLongAgo, false},  // held, see above
      {"kit.tsn.Ab3xYz", 0600, kLongAgo, true},  // an earlier version's, long past
      {"kit.tsn.q7RT0w", 0600, kFresh, false},
      {"kit.tsn.Zz9Zz9", 0644, kLongAgo, false},  // the user's own permissions: a file of theirs
      {"kit.tsn.backup", 0600, kLongAgo, false},  // a copy a person named
      {"kit.tsn.Ab3xY", 0600, kLongAgo, false},   // not six characters
      {"kit.tsn.Ab-xYz", 0600, kLongAgo, false},
      {"kit.tsn.saving.12x.Ab3xYz", 0600, kLongAgo, false},
      {"kit.tsn.saving." + dead + ".Ab3xY", 0600, kLongAgo, false},
      {"kit.tsn.saving." + dead, 0600, kLongAgo, false},
      {"other.tsn.saving." + dead + ".Ab3xYz", 0600, kLongAgo, false},
  };
  for (const auto& l : leftovers) {
    if (l.name != "kit.tsn.saving." + dead + ".Lk7mNo") Spit(f.File(l.name), kOld);
    chmod(f.File(l.name).c_str(), l.mode);
    Age(f.File(l.name), l.age);
  }
  // Not a file of its own: a link, or a name of a file that has another.
  ASSERT_EQ(symlink(target.c_str(), f.File("kit.tsn.saving." + dead + ".Sy3mLk").c_str()), 0);
  Spit(f.File("mine.wav"), kOld);
  ASSERT_EQ(link(f.File("mine.wav").c_str(), f.File("kit.tsn.saving." + dead + ".Hr4dLk").c_str()), 0);

  ASSERT_TRUE(WriteFileAtomically(target, kNew));
  for (const auto& l : leftovers) EXPECT_EQ(fs::exists(f.File(l.name)), !l.removed) << l.name;
  EXPECT_TRUE(fs::is_symlink(f.File("kit.tsn.saving." + dead + ".Sy3mLk")));
  EXPECT_TRUE(fs::exists(f.File("kit.tsn.saving." + dead + ".Hr4dLk")));
  EXPECT_EQ(Slurp(target), kNew);
}

// A save killed between its last write and the rename leaves a complete
// temporary that already has the target's mode; the next save removes it.
TEST(SaveRules, ATemporaryLeftJustBeforeItsRenameGoesWithTheNextSave) {
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const pid_t child = fork();
  if (child == 0) {
    ReplacementFile file;
    if (!file.Create(target) || !WriteAll(file.Descriptor(), kNew) || fchmod(file.Descriptor(), 0640) != 0) _exit(1);
    kill(getpid(), SIGKILL);  // the rename never comes
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(f.Names().size(), 2u);
  EXPECT_EQ(Slurp(target), kOld);
  ASSERT_TRUE(WriteFileAtomically(target, kNew));
  EXPECT_EQ(f.Names(), std::vector<std::string>{"kit.tsn"});
}

// Savers of one file at once, each many times: every save succeeds (none
// takes another's fresh temporary for a leftover), and the file is whole.
TEST(SaveRules, SavesOfOneFileAtOnceAllSucceed) {
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  constexpr int kWriters = 4, kSaves = 50;
  std::vector<Bytes> payloads;
  for (int w = 0; w < kWriters; ++w) payloads.push_back(Bytes(20000 + 1000 * w, static_cast<std::uint8_t>('a' + w)));
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) failed += WriteFileAtomically(target, payloads[w]) ? 0 : 1;
      _exit(failed > 255 ? 255 : failed);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one writer";
  }
  EXPECT_NE(std::find(payloads.begin(), payloads.end(), Slurp(target)), payloads.end());
  EXPECT_EQ(f.Names(), std::vector<std::string>{"kit.tsn"});
}

// A file with a second name is replaced as any other: its other name keeps
// the previous bytes, and the break is said once.
TEST(SaveRules, AFileWithAnotherHardLinkIsReplacedAndTheOtherNameKeepsTheOldBytes) {
  Folder f;
  const std::string target = f.File("kit.tsn");
  Spit(target, kOld);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(link(target.c_str(), f.File("other-name.tsn").c_str()), 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(WriteFileAtomically(target, kNew));
  ASSERT_TRUE(WriteFileAtomically(target, kOld));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Slurp(target), kOld);
  EXPECT_EQ(Slurp(f.File("other-name.tsn")), kOld);
  EXPECT_EQ(Lstat(target).st_nlink, 1u);
  EXPECT_EQ(Lstat(target).st_mode & 07777, 0640u);
  EXPECT_EQ(Lstat(f.File("other-name.tsn")).st_nlink, 1u);
  EXPECT_NE(said.find(target), std::string::npos) << said;
  EXPECT_NE(said.find("hard link"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Big enough that a save takes a while: a kill lands inside the write.
const Bytes kBigOld(1 << 20, 'o');
const Bytes kBigNew((1 << 20) + 4096, 'n');

// What a file under test may hold: exactly one of the contents given.
::testing::AssertionResult IsOneOf(const Bytes& got, std::initializer_list<const Bytes*> allowed) {
  for (const Bytes* b : allowed)
    if (got == *b) return ::testing::AssertionSuccess();
  const auto n = std::count(got.begin(), got.end(), got.empty() ? 0 : got[0]);
  return ::testing::AssertionFailure() << got.size() << " bytes, " << n << " of them '"
                                       << (got.empty() ? '-' : static_cast<char>(got[0])) << "': a mixture";
}

// A child saving a hard-linked file is killed at some moment of its save:
// the file holds the old bytes or the new ones, never part of each, and
// its other name keeps the old ones.
TEST(SaveRules, AHardLinkedFileKilledMidSaveIsOldOrNew) {
  std::mt19937 random(20240611);
  int mixed = 0, otherNameChanged = 0;
  for (int round = 0; round < 200; ++round) {
    Folder f;
    const std::string target = f.File("kit.tsn");
    Spit(target, kBigOld);
    ASSERT_EQ(link(target.c_str(), f.File("other-name.tsn").c_str()), 0);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(go[0]);
      (void)!write(go[1], "g", 1);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDERR_FILENO);
      _exit(WriteFileAtomically(target, kBigNew) ? 0 : 1);
    }
    close(go[1]);
    char c;
    ASSERT_EQ(read(go[0], &c, 1), 1);
    close(go[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const auto whole = IsOneOf(Slurp(target), {&kBigOld, &kBigNew});
    if (!whole) ADD_FAILURE() << "round " << round << ": " << whole.message();
    mixed += whole ? 0 : 1;
    otherNameChanged += Slurp(f.File("other-name.tsn")) == kBigOld ? 0 : 1;
    if (mixed > 3) break;  // enough said
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(otherNameChanged, 0);
}

// Two savers of one file at once, where the file cannot simply be renamed
// over (a hard link; a folder that takes no new file, written in place):
// it ends as one of them, whole.
TEST(SaveRules, TwoSavesAtOnceLeaveOneWhole) {
  const Bytes first((1 << 20) + 100, 'a');
  const Bytes second((1 << 20) - 100, 'b');
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "hard-linked");
    int mixed = 0, otherNameChanged = 0, failedSaves = 0;
    for (int round = 0; round < 100; ++round) {
      Folder f;
      fs::create_directory(f.File("kit"));
      const std::string target = f.File("kit/kit.tsn");
      Spit(target, kBigOld);
      if (inPlace) {
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        ASSERT_EQ(chmod(f.File("kit").c_str(), 0555), 0);
      } else {
        ASSERT_EQ(link(target.c_str(), f.File("other-name.tsn").c_str()), 0);
      }
      int go[2];
      ASSERT_EQ(pipe(go), 0);
      std::vector<pid_t> children;
      for (const Bytes* payload : {&first, &second}) {
        const pid_t child = fork();
        if (child == 0) {
          close(go[1]);
          // Root may write any folder: the in-place saver is a plain user.
          if (inPlace && geteuid() == 0 && (setgid(fakes::kNoGroup) != 0 || setuid(fakes::kNobody) != 0)) _exit(3);
          char c;
          if (read(go[0], &c, 1) != 0) _exit(2);  // both start when the pipe closes
          const int quiet = open("/dev/null", O_WRONLY);
          dup2(quiet, STDERR_FILENO);
          _exit(WriteFileAtomically(target, *payload) ? 0 : 1);
        }
        children.push_back(child);
      }
      close(go[0]);
      close(go[1]);
      for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        failedSaves += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
      }
      const auto whole = IsOneOf(Slurp(target), {&first, &second});
      if (!whole) ADD_FAILURE() << "round " << round << ": " << whole.message();
      mixed += whole ? 0 : 1;
      if (!inPlace) otherNameChanged += Slurp(f.File("other-name.tsn")) == kBigOld ? 0 : 1;
      if (mixed > 3) break;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(otherNameChanged, 0);
  }
}

// What a save onto a full disk or past the file size limit leaves: the old
// file, whole, and nothing beside it. Each case runs in a child of its own
// (its limit, its mount) and answers with its exit code.
enum SaveOutcome { kKept = 0, kSaved = 1, kChanged = 2, kLeftBehind = 3, kOtherReason = 4, kNoFixture = 5 };

const char* OutcomeText(int outcome) {
  switch (outcome) {
    case kKept: return "kept";
    case kSaved: return "the save claimed success";
    case kChanged: return "the old file was changed";
    case kLeftBehind: return "something was left beside it";
    case kOtherReason: return "the save failed for another reason than the one made";
    case kNoFixture: return "the fixture could not be made";
  }
  return "the child died";
}

int RunInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

enum class Route { Rename, HardLinked, InPlace };

const char* RouteName(Route route) {
  return route == Route::Rename ? "renamed over" : route == Route::HardLinked ? "hard-linked" : "in place";
}

// In the folder at root: "kit.tsn" holding old, reached the way route says.
// InPlace: the folder takes no new file from the saver (root saves as
// nobody: root may write any folder).
int SaveThatCannotFit(const std::string& root, Route route, const Bytes& old, const Bytes& bigger, int expectedErrno) {
  const std::string folder = root + "/kit";
  const std::string target = folder + "/kit.tsn";
  if (mkdir(folder.c_str(), 0755) != 0) return kNoFixture;
  Spit(target, old);
  if (route == Route::HardLinked && link(target.c_str(), (root + "/other-name.tsn").c_str()) != 0) return kNoFixture;
  if (route == Route::InPlace && (chmod(target.c_str(), 0666) != 0 || chmod(folder.c_str(), 0555) != 0))
    return kNoFixture;
  int error = 0;
  bool saved = false;
  if (route == Route::InPlace && geteuid() == 0) {
    // The answer comes back through a pipe: the errno the child saw.
    int answer[2];
    if (pipe(answer) != 0) return kNoFixture;
    const bool ok = fakes::RunAsNobody([&] {
      int e = 0;
      const bool s = WriteFileAtomically(target, bigger, &e);
      (void)!write(answer[1], &e, sizeof e);
      return s;
    });
    saved = ok;
    if (read(answer[0], &error, sizeof error) != sizeof error) return kNoFixture;
  } else {
    saved = WriteFileAtomically(target, bigger, &error);
  }
  chmod(folder.c_str(), 0755);
  if (saved) return kSaved;
  if (Slurp(target) != old) return kChanged;
  std::error_code ec;
  std::size_t names = 0;
  for (auto it = fs::directory_iterator(folder, ec); it != fs::directory_iterator(); ++it) ++names;
  if (names != 1) return kLeftBehind;
  return error == expectedErrno ? kKept : kOtherReason;
}

// The file size limit (ulimit -f) stops the new bytes partway.
TEST(SaveRules, ASaveStoppedByTheFileSizeLimitKeepsTheOldFile) {
  const Bytes old(300 * 1024, 'o');
  const Bytes bigger(700 * 1024, 'n');
  for (Route route : {Route::Rename, Route::HardLinked, Route::InPlace}) {
    SCOPED_TRACE(RouteName(route));
    Folder f;
    const int outcome = RunInChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {500 * 1024, 500 * 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return int{kNoFixture};
      return SaveThatCannotFit(f.File(""), route, old, bigger, EFBIG);
    });
    EXPECT_EQ(outcome, kKept) << OutcomeText(outcome);
  }
}

// A disk with room for less than the new file: a small tmpfs of its own,
// mounted in a mount namespace of the child's own.
TEST(SaveRules, ASaveOntoAFullDiskKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small filesystem needs root";
  const Bytes old(300 * 1024, 'o');
  const Bytes bigger(700 * 1024, 'n');
  for (Route route : {Route::Rename, Route::HardLinked, Route::InPlace}) {
    SCOPED_TRACE(RouteName(route));
    Folder f;
    const int outcome = RunInChild([&] {
      const std::string disk = f.File("disk");
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mkdir(disk.c_str(), 0755) != 0 || mount("tess-full", disk.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
        return int{kNoFixture};
      // 1 MB less the old file and a filler: room for less than the new bytes.
      Spit(disk + "/filler", Bytes(400 * 1024, 'f'));
      return SaveThatCannotFit(disk, route, old, bigger, ENOSPC);
    });
    if (outcome == kNoFixture) GTEST_SKIP() << "no tmpfs could be mounted here";
    EXPECT_EQ(outcome, kKept) << OutcomeText(outcome);
  }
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
