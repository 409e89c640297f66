// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "fakes/SpecialFiles.h"

#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// Runs the settings store against real ini files in a temporary directory that the fixture makes
// anew for each test. The fixture sets only the path, in a subfolder not yet there, so a test that
// needs an existing file creates it first. Round trips write with one store object and read with
// another, which forces the value through the disk. The remaining cases give the store a FIFO, a
// blocked path or content that cannot be parsed whole, and check both what it answers and what it
// leaves on disk.
class QtSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::EnsureQtApp();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Tessarine/Tessarine.ini");
  }
  QTemporaryDir dir;
  QString path;
};

TEST_F(QtSettingsStoreTest, TextsSurviveARestartByteForByte) {
  const std::string key = "Tessarine\\data\\8";
  // Each text is prone to damage in an ini file: commas make lists, outer blanks get trimmed, a
  // semicolon starts a comment. They share one key, so the empty text also has to replace "off"
  // rather than be skipped.
  for (const std::string& text :
       {std::string("16777215\r\n255\r\n65280\r\n0\r\n12632256"), std::string("a, b, c"),
        std::string("  spaced  "), std::string("quote \" and \\ back"), std::string("line\n"),
        std::string("semi;colon=equals#hash"), std::string("\xC3\xA9t\xC3\xA9"), std::string("off"),
        std::string()}) {
    // The writing store is a temporary, gone at the end of this statement, so the read below
    // cannot be served from its memory.
    QtSettingsStore(path).WriteSetting(key, "colors", text);
    EXPECT_EQ(QtSettingsStore(path).ReadSetting(key, "colors"), text);
  }
}

// A FIFO in place of the settings file would hang the window at start:
// the store is then unusable, reads give the defaults and writes forget.
TEST_F(QtSettingsStoreTest, AFifoInPlaceOfTheFileIsIgnoredWithoutWaiting) {
  // mkfifo does not create parent folders.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Tessarine")));
  const std::string fifo = QFile::encodeName(path).toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // The start value differs from the expected empty answer, so the check also proves that the read
  // ran and returned.
  std::string read = "not asked";
  EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo, [&] {
    read = QtSettingsStore(path).ReadSetting("Pellucidor\\data\\8", "highResTimer");
  }));
  EXPECT_EQ(read, "");
  EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo, [&] {
    QtSettingsStore(path).WriteSetting("Pellucidor\\data\\8", "highResTimer", "off");
  }));
  // lstat looks at the entry itself. It must still be a FIFO: a write that renamed a new file over
  // it would have succeeded quietly and destroyed it.
  struct stat info {};
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(QtSettingsStoreTest, KeysAndValueNamesAreKeptApart) {
  {
    // The block ends this store before the file is opened again, so the checks below see what
    // reached the disk.
    QtSettingsStore store(path);
    store.WriteSetting("Tessarine\\data\\8", "colors", "1\r\n2\r\n3\r\n4\r\n5");
    store.WriteSetting("Pellucidor\\data\\8", "highResTimer", "off");
  }
  QtSettingsStore store(path);
  EXPECT_EQ(store.ReadSetting("Pellucidor\\data\\8", "highResTimer"), "off");
  // The misses differ from a stored entry in one part each: the value name under a known key, or
  // the last digit of the key.
  EXPECT_EQ(store.ReadSetting("Tessarine\\data\\8", "highResTimer"), "");
  EXPECT_EQ(store.ReadSetting("Pellucidor\\data\\8", "colors"), "");
  EXPECT_EQ(store.ReadSetting("Tessarine\\data\\9", "colors"), "");

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray ini = file.readAll();
  // The key's first part becomes the ini section; the rest goes into the entry name, as in
  // data\8\highResTimer.
  EXPECT_TRUE(ini.contains("[Pellucidor]")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("\\r\\n")) << ini.toStdString();
  EXPECT_FALSE(ini.contains('\r')) << "line breaks are escaped, not raw";
}

TEST_F(QtSettingsStoreTest, MissingUnreadableOrForeignValuesReadEmpty) {
  EXPECT_EQ(QtSettingsStore(path).ReadSetting("Tessarine\\data\\8", "colors"), "");

  // A plain file stands where the folder would have to be, so the ini file can be neither opened
  // nor created, whatever the user's permissions.
  QFile blocker(dir.filePath("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QtSettingsStore unwritable(dir.filePath("blocked/Tessarine.ini"));
  unwritable.WriteSetting("Tessarine\\data\\8", "colors", "x");
  // Here the write is forgotten even within the same store, unlike the file that exists but does
  // not read whole, whose changes are kept in memory.
  EXPECT_EQ(unwritable.ReadSetting("Tessarine\\data\\8", "colors"), "");

  QFile edited(dir.filePath("edited.ini"));
  ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
  // QSettings reads unquoted commas as a list of strings, not one text, so colors counts as
  // foreign and reads empty. The plain entry beside it still has to be read.
  edited.write("[Tessarine]\ndata\\8\\colors=1, 2, 3\n[Pellucidor]\ndata\\8\\highResTimer=off\n");
  edited.close();
  QtSettingsStore store(edited.fileName());
  EXPECT_EQ(store.ReadSetting("Tessarine\\data\\8", "colors"), "");
  EXPECT_EQ(store.ReadSetting("Pellucidor\\data\\8", "highResTimer"), "off");
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  // The marker keeps a file that fails to open from passing as an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A failed ASSERT leaves just this helper, not the calling test. The file is flushed and closed
// when the function returns, so a store used afterwards sees all the bytes.
void Put(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A file Qt cannot read as a whole would lose what it did not understand
// when written back: it stays byte for byte as it was, the session's
// changes live in memory (read back as made), and stderr says so once.
TEST_F(QtSettingsStoreTest, AFileThatCannotBeReadWholeIsLeftAsItIs) {
  QByteArray binary(4096, '\0');
  // A fixed pattern, the same in each run: 13, 252, 235 and so on. The step is odd, so any 256
  // neighbouring bytes take every value once, zero and line breaks included.
  for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919 + 13) % 256);
  const QByteArray ours = "[Pellucidor]\ndata\\8\\highResTimer=on\n";
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The text cases all hold a valid entry next to the one thing that spoils the file, so finding
  // something readable is not enough to allow a rewrite.
  const Case cases[] = {
      {"binary bytes", binary},
      {"a hand-written line without '='", ours + "my own note about these settings\n"},
      {"a comment", "; kept by hand\n" + ours},
      {"a hash comment", "# kept by hand\n" + ours},
      {"bytes that are no UTF-8", ours + "[Tessarine]\ndata\\8\\colors=caf\xE9\n"},
      {"an entry given twice", ours + "[Pellucidor]\ndata\\8\\highResTimer=off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(path, c.bytes);
    QtSettingsStore store(path);
    // Capturing begins after the store is built, so the message has to come from the writes.
    testing::internal::CaptureStderr();
    store.WriteSetting("Tessarine\\data\\8", "colors", "1\r\n2\r\n3\r\n4\r\n5");
    store.WriteSetting("Pellucidor\\data\\8", "highResTimer", "off");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Contents(path), c.bytes);
    // The file was just shown to be unchanged, so these answers can come only from this store's
    // memory.
    EXPECT_EQ(store.ReadSetting("Tessarine\\data\\8", "colors"), "1\r\n2\r\n3\r\n4\r\n5");
    EXPECT_EQ(store.ReadSetting("Pellucidor\\data\\8", "highResTimer"), "off");
    EXPECT_NE(said.find(QFile::encodeName(path).toStdString()), std::string::npos) << said;
    // Two writes, one line break: the second write adds no message.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // No temporary or backup file may stay behind next to the settings.
    QStringList names = QDir(QFileInfo(path).path()).entryList(QDir::Files);
    EXPECT_EQ(names, QStringList{QStringLiteral("Tessarine.ini")});
  }
}

// A file that reads whole is written, hand-made entries and all; once a
// file that did not read whole is mended, the changes kept meanwhile go in
// with the next one.
TEST_F(QtSettingsStoreTest, AFileThatReadsWholeTakesTheChangesKeptMeanwhile) {
  Put(path, "[Mine]\nwindow\\x = 12\n\n[Pellucidor]\ndata\\8\\highResTimer=on\n");
  QtSettingsStore(path).WriteSetting("Pellucidor\\data\\8", "highResTimer", "off");
  // Plain QSettings reads the foreign entry back, independently of the store; its API separates
  // key parts with a slash where the file has a backslash.
  EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Mine/window/x").toString(), "12");
  EXPECT_EQ(QtSettingsStore(path).ReadSetting("Pellucidor\\data\\8", "highResTimer"), "off");

  const QByteArray broken = "not an entry\n[Mine]\nwindow\\x=12\n";
  Put(path, broken);
  // This one object has to live through the mending, because the refused change exists only in its
  // memory.
  QtSettingsStore store(path);
  testing::internal::CaptureStderr();
  store.WriteSetting("Tessarine\\data\\8", "colors", "kept");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Contents(path), broken);
  Put(path, "[Mine]\nwindow\\x=12\n");  // the user mends it
  // Writing a different entry makes the store try the file again, and the earlier "kept" goes in
  // along with it.
  store.WriteSetting("Pellucidor\\data\\8", "highResTimer", "on");
  QtSettingsStore later(path);
  EXPECT_EQ(later.ReadSetting("Tessarine\\data\\8", "colors"), "kept");
  EXPECT_EQ(later.ReadSetting("Pellucidor\\data\\8", "highResTimer"), "on");
  EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Mine/window/x").toString(), "12");
}

TEST_F(QtSettingsStoreTest, TheDefaultFileLivesInTheXdgConfigurationFolder) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards saved only tells
  // whether the variable was set.
  const std::string keep = saved ? saved : "";
  // Has to precede the default constructor, which takes its path from this variable.
  setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
  QtSettingsStore store;
  EXPECT_EQ(store.Path(), dir.path() + "/Tessarine/Tessarine.ini");
  store.WriteSetting("Pellucidor\\data\\8", "highResTimer", "on");
  EXPECT_TRUE(QFile::exists(dir.path() + "/Tessarine/Tessarine.ini"));
  // Unset and empty are restored as different states, so later tests do not inherit a folder that
  // is about to be deleted.
  if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tessarine
