// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtShell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "platform/LocalPaths.h"

namespace tessarine {

namespace {

bool StartQuietly(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  return process.startDetached();
}

}  // namespace

bool QtShell::CanonicalPath(const std::string& path, std::string& full) {
  return LocalPaths::CanonicalPath(path, full);
}

ShortcutResolution QtShell::ResolveShortcut(const std::string& path, std::string& target) {
  return LocalPaths::ResolveShortcut(path, target);
}

int QtShell::OpenUrl(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid() || address.scheme().isEmpty()) return kFileNotFound;
  // The desktop services start the opener and report only that it started;
  // whether it found anything to open the page with it tells by its exit.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(address) ? kStarted : kNoAssociation;
  return RunOpener(opener, address.toString(QUrl::FullyEncoded));
}

int QtShell::RunOpener(const QString& opener, const QString& address) {
  // Owned by the application: an opener still running when we stop waiting
  // is starting a browser and is left to it.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({address});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(kOpenerWaitMs)) {
    process->deleteLater();
    return kFileNotFound;
  }
  // Waits without taking user input, so nothing can act on the half-done click.
  QEventLoop wait;
  QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
  QTimer::singleShot(kOpenerWaitMs, &wait, &QEventLoop::quit);
  if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
  if (process->state() != QProcess::NotRunning) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return kStarted;
  }
  process->deleteLater();
  if (process->exitStatus() != QProcess::NormalExit) return kNoAssociation;
  switch (process->exitCode()) {
    case 0:
      return kStarted;
    case 1:  // the address was refused
    case 2:  // no such file
      return kFileNotFound;
    default:  // 3: no tool for it; 4: the tool failed
      return kNoAssociation;
  }
}

bool QtShell::BrowserCommandLine(std::string& commandLine) {
  const char* browsers = std::getenv("BROWSER");
  if (!browsers) return false;
  QString first = QString::fromLocal8Bit(browsers).section(QLatin1Char(':'), 0, 0).trimmed();
  if (first.isEmpty()) return false;
  first.replace(QStringLiteral("%s"), QStringLiteral("%1"));
  commandLine = first.toStdString();
  return true;
}

int QtShell::RunCommandLine(const std::string& commandLine) {
  QStringList words = QProcess::splitCommand(QString::fromStdString(commandLine));
  if (words.isEmpty()) return kFileNotFound;
  const QString program = words.takeFirst();
  return StartQuietly(program, words) ? kStarted : kFileNotFound;
}

bool QtShell::StartProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  QStringList arguments;
  for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  return StartQuietly(QString::fromStdString(argv[0]), arguments);
}

}  // namespace tessarine
