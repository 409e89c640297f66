// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtApplication.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainWindow.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/OutputChoice.h"
#include "audio/output/backends/AllBackends.h"
#include "midi/AdapterSupport.h"
#include "midi/FollowingMidiInput.h"
#include "midi/MidiOptions.h"
#include "midi/MidiPreferences.h"
#include "midi/jack/JackMidiInput.h"
#include "midi/rtmidi/RtMidiInput.h"
#include "platform/jack/JackClient.h"
#include "platform/qt/QtBackgroundKeysDialog.h"
#include "platform/qt/QtEventFdWake.h"
#include "platform/qt/QtSoundOutputDialog.h"
#include "setup/FileAssociation.h"
#include "setup/Preferences.h"
#include "shell/DisplayCheck.h"
#include "shell/QtExternalInput.h"
#include "shell/QtKeyTranslator.h"
#include "shell/QtMainWindow.h"
#include "shell/QtServices.h"
#include "shell/QtWindowClient.h"

namespace tessarine {
namespace {

// How often sources plugged in later are looked for.
constexpr int kMidiPollMs = 1000;

// The arguments Qt has left: the setup file, when one is named.
std::vector<std::string> WindowArguments(const QStringList& arguments) {
  std::vector<std::string> rest;
  for (qsizetype i = 1; i < arguments.size(); ++i) rest.push_back(QFile::encodeName(arguments[i]).toStdString());
  return rest;
}

// What the dialog shows of the running output.
SoundOutputStatus SoundOutputStatusOf(SoundSystem* sound) {
  SoundOutputStatus status;
  if (sound == nullptr) {
    status.description = "no sound";
    return status;
  }
  // Whichever output plays now: the one chosen, or the one that replaced it
  // after its server came back.
  const SoundStatus now = sound->Status();
  status.description = now.backend;
  status.rate = now.rate;
  status.frames = now.blockFrames;
  if (now.latencyFrames != 0) status.latencyFrames = now.latencyFrames;
  status.xruns = static_cast<std::int64_t>(now.xruns);
  status.failed = !now.playing;
  status.clientName = JackClient::CurrentName();
  return status;
}

// The window's title names the copy when the server gave it another name
// than the plain one (a second copy on the same server).
void ShowClientName(QtMainWindow& window) {
  const std::string name = JackClient::CurrentName();
  window.SetClientName(name == JackClient::kPlainName ? std::string() : name);
}

// The MIDI library's threads wake the GUI thread through the eventfd.
class MidiWake final : public MidiWaker {
 public:
  explicit MidiWake(QtEventFdWake& guiWake) : wake(guiWake) {}
  void Wake() override { wake.Signal(); }

 private:
  QtEventFdWake& wake;
};

// The MIDI input the options and the stored choice ask for, following the
// sound's API; while off ("none") it opens nothing until a source is chosen.
// Without a MIDI system that is told in one line, and the input opens later
// if the sound finds a JACK server. A --midi-input that names no source
// there is told in one line with the sources there are.
std::unique_ptr<MidiInput> OpenMidi(const MidiOptions& options, const std::string& source, SoundSystem* sound,
                                    MidiWaker& waker) {
  auto open = [&waker](const std::string& api, std::string* error) {
    return api == midi_option::kJack ? OpenJackMidiInput(waker, error) : OpenAlsaMidiInput(waker, error);
  };
  auto soundApi = [sound] {
    if (sound == nullptr) return FollowingMidiInput::Sound{};
    const SoundStatus status = sound->Status();
    return FollowingMidiInput::Sound{status.api, status.playing};
  };
  auto tell = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  auto midi = std::make_unique<FollowingMidiInput>(options, source, open, soundApi, tell, &waker);
  std::string error;
  if (!midi->Open(&error)) {
    std::fprintf(stderr, "tessarine: no MIDI input (%s): %s\n", midi->ApiName().c_str(), error.c_str());
  } else if (options.input) {
    const std::string unmatched = UnmatchedChoiceLine(*options.input, midi->Sources());
    if (!unmatched.empty()) std::fprintf(stderr, "%s\n", unmatched.c_str());
  }
  return midi;
}

// Qt's application object as the program wants it: its names (Wayland
// compositors find the icon and the entry by the desktop file's), its font,
// and key repeats told apart.
void StyleApplication() {
  QApplication::setApplicationName(QStringLiteral("Tessarine"));
  QApplication::setDesktopFileName(QString::fromLatin1(FileAssociation::kAppId.data(), FileAssociation::kAppId.size()));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(9);
  QApplication::setFont(font);
  QtKeyTranslator::UseDetectableAutoRepeat();
}

// The JACK client closes on a thread of its own once the sound and the MIDI
// input are gone: the end waits a moment for it, so that the server is left
// tidy, but never for a server that stalls.
struct FinishJack {
  FinishJack() = default;
  FinishJack(const FinishJack&) = delete;
  FinishJack& operator=(const FinishJack&) = delete;
  ~FinishJack() { JackClient::FinishClosing(std::chrono::milliseconds(1000)); }
};

// The output chosen in "Sound Output..." unless the command line says
// otherwise; with none there, the silent clock while a server or card is
// waited for (`waiting`). Null when nothing can play, not even later.
std::unique_ptr<SoundSystem> OpenSound(const AudioOptions& audio, QtServices& qtServices, bool* waiting) {
  AudioOptions chosen;
  std::string storedFailure;
  std::string audioError;
  std::unique_ptr<SoundSystem> sound = OpenWithStoredChoice(audio, Preferences(qtServices.Settings()).LoadSoundOutput(),
                                                            &OpenSoundSystem, &chosen, &storedFailure, &audioError);
  if (!storedFailure.empty())
    std::fprintf(stderr, "tessarine: the output chosen in Sound Output... did not open (%s); choosing another\n",
                 storedFailure.c_str());
  *waiting = false;
  if (sound) return sound;
  std::fprintf(stderr, "tessarine: no sound: %s\n", audioError.c_str());
  // A sound server started later is played through as soon as it is there.
  // Said in the title, not in a note at the start: a server that starts a
  // moment after the program (a desktop's autostart) would find the window
  // hidden behind a box that is no longer true.
  sound = SoundSystem::WaitFor(chosen, AllBackends());
  *waiting = sound != nullptr;
  return sound;
}

// What the sound's watch tells, shown in the window's title; a waiting
// sound starts once the window hears it (its first word: no sound yet).
void ShowSoundNotes(SoundSystem& sound, QtMainWindow& window, bool waiting) {
  // Told on the output's watch thread; the window hears it on its own.
  sound.SetListener([&window](bool lost, const std::string& text) {
    QMetaObject::invokeMethod(
        &window,
        [&window, lost, text] {
          window.ShowSoundNote(lost, text);
          ShowClientName(window);  // a server found again, or switched to, may have named the copy anew
        },
        Qt::QueuedConnection);
  });
  if (waiting) sound.Start();
}

// The sound's listener let go of before the window goes, however the run ends.
struct Unhook {
  explicit Unhook(SoundSystem* hooked) : sound(hooked) {}
  SoundSystem* sound;
  Unhook(const Unhook&) = delete;
  Unhook& operator=(const Unhook&) = delete;
  ~Unhook() {
    if (sound != nullptr) sound->SetListener({});
  }
};

// What "Sound Output..." shows and does: a choice plays at once; with no
// sound system at all (an own output that did not open) it waits for the
// next start.
// Both are the caller's and outlive what is returned.
BackendSoundOutputInfo SoundOutputChoices(const std::unique_ptr<SoundSystem>* sound, const AudioOptions* audio) {
  return BackendSoundOutputInfo(
      AllBackends(), [sound] { return SoundOutputStatusOf(sound->get()); },
      [sound, audio](const SoundOutputChoice& choice, std::string* why) {
        return *sound == nullptr || UseChoiceNow(**sound, *audio, choice, AllBackends(), why);
      });
}

// The virtual microphone as stored, unless the command line says otherwise.
MicrophoneControl* ApplyMicrophone(SoundSystem& sound, const MicrophoneOptions& options, QtServices& qtServices,
                                   bool waiting) {
  const MicrophoneChoice microphone = ChooseMicrophone(options, Preferences(qtServices.Settings()).LoadMicrophone());
  sound.Microphone().Apply(microphone);
  if (microphone.on && !sound.Microphone().Made() && !waiting)
    std::fprintf(stderr, "tessarine: no virtual microphone yet: %s\n", sound.Microphone().Status().why.c_str());
  return &sound.Microphone();
}

// The remote control on the session bus, answering from the core while it
// runs (`*live`); a second copy names itself in the title.
void StartRemote(QtExternalInput& externalInput, QtMainWindow& window, MainWindow* const* live, int instance) {
  RemoteState remoteState;
  remoteState.title = [&window] { return window.SetupTitle(); };
  remoteState.soundingKeys = [live] { return *live != nullptr ? (*live)->SoundingKeys() : std::vector<int>{}; };
  remoteState.unbound = [&externalInput] { return externalInput.Unbound(); };
  remoteState.masterVolume = [live] { return *live != nullptr ? int{(*live)->GetSetup().masterVolume} : 0; };
  remoteState.oscIgnored = [&externalInput] { return externalInput.Status().oscIgnored; };
  const int copy = externalInput.StartRemote(instance, remoteState);
  if (copy > 1) window.SetCopyNote("copy " + std::to_string(copy));
}

// The window core on the services, shown, until Qt's loop ends; `live` is
// the core while it runs, for MIDI and the remote control.
int RunWindow(const MainWindowServices& services, const std::vector<std::string>& args, QtMainWindow& window,
              QtExternalInput& externalInput, MainWindow*& live, QTimer& midiPoll, QtServices& qtServices) {
  MainWindow core(services);
  externalInput.SetSink(&core);
  QtWindowClientFor<MainWindow> client(core);
  window.SetClient(&client);
  window.CenterOnScreen();
  core.Create(args);
  window.show();
  window.SetFocusToWindow();
  live = &core;
  core.OnMidiArrived();  // whatever came during start-up
  const int result = QApplication::exec();
  live = nullptr;
  externalInput.SetSink(nullptr);
  midiPoll.stop();
  window.SetClient(nullptr);
  qtServices.Ticks().Stop();
  return result;
}

}  // namespace

int RunGui(int argc, char** argv, const AudioOptions& audio, const MidiOptions& midiOptions,
           const InputOptions& inputOptions, const MicrophoneOptions& microphoneOptions, bool startAtOnce) {
  // Told before Qt is asked, which would abort.
  if (const std::string noDisplay = NoDisplayReasonNow(); !noDisplay.empty()) {
    std::fputs(NoDisplayMessage(noDisplay).c_str(), stderr);
    return 1;
  }
  std::optional<PlatformStartGuard> platformStart(std::in_place);
  QApplication app(argc, argv);
  platformStart.reset();
  StyleApplication();
  const std::vector<std::string> args = WindowArguments(QApplication::arguments());

  FinishJack finishJack;
  std::unique_ptr<SoundSystem> sound;  // outlives the window
  QtMainWindow window;
  QtServices qtServices(window);
  bool soundWaiting = false;
  sound = OpenSound(audio, qtServices, &soundWaiting);
  if (sound) ShowSoundNotes(*sound, window, soundWaiting);
  Unhook unhook{sound.get()};
  BackendSoundOutputInfo soundInfo = SoundOutputChoices(&sound, &audio);
  QtSoundOutputDialog soundDialog(&window);
  MainWindowServices services = qtServices.Services(sound ? &sound->Device() : nullptr);
  services.soundInfo = &soundInfo;
  services.soundDialog = &soundDialog;
  services.startAtOnce = startAtOnce;
  if (sound) services.microphone = ApplyMicrophone(*sound, microphoneOptions, qtServices, soundWaiting);

  MainWindow* live = nullptr;  // the core while it can take MIDI
  QtEventFdWake midiWake([&live] {
    if (live != nullptr) live->OnMidiArrived();
  });
  MidiWake midiWaker(midiWake);
  const std::string midiSource = ChooseMidiSource(midiOptions, LoadMidiSettings(qtServices.Settings()));
  std::unique_ptr<MidiInput> midi = OpenMidi(midiOptions, midiSource, sound.get(), midiWaker);
  services.midi = midi.get();
  ShowClientName(window);

  // Keys from beside the window: the chord over other windows, the remote
  // control on the session bus, OSC. They reach the core once it exists.
  QtExternalInput externalInput;
  QtBackgroundKeysDialog backgroundKeysDialog(&window);
  StartRemote(externalInput, window, &live, inputOptions.instance);
  services.externalInput = &externalInput;
  services.backgroundKeysDialog = &backgroundKeysDialog;
  services.inputOptions = inputOptions;
  QTimer midiPoll;
  QObject::connect(&midiPoll, &QTimer::timeout, [&midi, &window] {
    midi->Poll();
    ShowClientName(window);  // the MIDI input may have opened the client
  });
  midiPoll.start(kMidiPollMs);

  return RunWindow(services, args, window, externalInput, live, midiPoll, qtServices);
}

}  // namespace tessarine
