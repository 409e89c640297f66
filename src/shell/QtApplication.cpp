#include "shell/QtApplication.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainWindow.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/backends/AllBackends.h"
#include "platform/qt/QtNotes.h"
#include "setup/FileAssociation.h"
#include "shell/QtKeyTranslator.h"
#include "shell/QtMainWindow.h"
#include "shell/QtServices.h"
#include "shell/QtWindowClient.h"

namespace tessarine {
namespace {

// The arguments Qt has left: the setup file, when one is named.
std::vector<std::string> WindowArguments(const QStringList& arguments) {
  std::vector<std::string> rest;
  for (qsizetype i = 1; i < arguments.size(); ++i) rest.push_back(QFile::encodeName(arguments[i]).toStdString());
  return rest;
}

}  // namespace

int RunGui(int argc, char** argv, const AudioOptions& audio) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  // Wayland compositors find the icon and the entry by this name.
  QApplication::setDesktopFileName(QString::fromLatin1(FileAssociation::kAppId.data(), FileAssociation::kAppId.size()));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(9);
  QApplication::setFont(font);
  QtKeyTranslator::UseDetectableAutoRepeat();

  const std::vector<std::string> args = WindowArguments(QApplication::arguments());

  std::string audioError;
  std::unique_ptr<SoundSystem> sound = OpenSoundSystem(audio, &audioError);
  if (!sound) std::fprintf(stderr, "tessarine: no sound: %s\n", audioError.c_str());

  QtMainWindow window;
  QtServices qtServices(window);
  const MainWindowServices services = qtServices.Services(sound ? &sound->Device() : nullptr);

  int result = 0;
  {
    MainWindow core(services);
    QtWindowClientFor<MainWindow> client(core);
    window.SetClient(&client);
    window.CenterOnScreen();
    if (!core.Create(args)) {
      window.SetClient(nullptr);
      QtNotes().ShowNote("The window could not be created.");
      return 1;
    }
    window.show();
    window.SetFocusToWindow();
    result = app.exec();
    window.SetClient(nullptr);
    qtServices.Ticks().Stop();
  }
  return result;
}

}  // namespace tessarine
