#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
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
  return QDesktopServices::openUrl(address) ? kStarted : kNoAssociation;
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
