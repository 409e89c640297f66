/*
 * Runs the whole GUI session: it sets up Qt, sorts the command line into audio options and other
 * arguments, opens sound, then joins the window, its services and the core and runs the event
 * loop. Sound is optional, so a failed open only prints a message. The result is 2 for a bad audio
 * option, 1 when the window cannot be created, and otherwise the event loop's own.
 */
#include "platform/qt/QtApplication.h"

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
#include "audio/output/rtaudio/RtAudioOutput.h"
#include "platform/qt/QtKeyTranslator.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtNotes.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtWindowClient.h"

namespace tessarine {
namespace {

// Splits the arguments Qt has left into the audio choice and the rest (the
// setup file, when one is named). False on a bad audio option.
bool SplitArguments(const QStringList& arguments, AudioOptions& audio, std::vector<std::string>& rest) {
  // Starts at 1 because argument 0 is the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const std::string arg = QFile::encodeName(arguments[i]).toStdString();
    if (arg == audio_option::kListDevices) continue;
    std::string error;
    switch (ParseAudioOption(arg, &audio, &error)) {
      case AudioOptionResult::Taken:
        break;
      case AudioOptionResult::Invalid:
        std::fprintf(stderr, "tessarine: %s\n", error.c_str());
        return false;
      case AudioOptionResult::NotAudio:
        rest.push_back(arg);
        break;
    }
  }
  return true;
}

}  // namespace

int RunGui(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setDesktopFileName(QStringLiteral("tessarine"));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(9);
  QApplication::setFont(font);
  QtKeyTranslator::UseDetectableAutoRepeat();

  AudioOptions audio;
  std::vector<std::string> args;
  if (!SplitArguments(QApplication::arguments(), audio, args)) return 2;

  std::string audioError;
  std::unique_ptr<SoundSystem> sound = OpenSoundSystem(audio, &audioError);
  if (!sound) std::fprintf(stderr, "tessarine: no sound: %s\n", audioError.c_str());

  QtMainWindow window;
  QtServices qtServices(window);
  // The services hold at most a plain pointer to the device; sound is declared earlier and so
  // outlives them and the core.
  const MainWindowServices services = qtServices.Services(sound ? &sound->Device() : nullptr);

  int result = 0;
  {
    // This inner scope destroys client and core before the services, window and sound they work
    // with.
    MainWindow core(services);
    QtWindowClientFor<MainWindow> client(core);
    window.SetClient(&client);
    window.CenterOnScreen();
    if (!core.Create(args)) {
      // client dies with this return, so the window is detached from it first.
      window.SetClient(nullptr);
      QtNotes().ShowNote("The window could not be created.");
      return 1;
    }
    window.show();
    window.SetFocusToWindow();
    result = app.exec();
    window.SetClient(nullptr);
    // Stopped while core still exists, before the scope ends.
    qtServices.Ticks().Stop();
  }
  return result;
}

}  // namespace tessarine
