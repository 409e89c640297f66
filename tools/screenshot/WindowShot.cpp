// SPDX-License-Identifier: GPL-3.0-or-later
// Saves pictures of the window with the demo setup open, and measures what
// painting it and leaving it open cost.
//
//   tess_window_shot [--out DIR] [--setup FILE]      window.png, window-colors.png
//   tess_window_shot --measure-paint N               N full repaints, time per repaint, beside a
//                                                    bare Qt window's (the peer) in the same run
//   tess_window_shot --measure-idle SECONDS          CPU used by the open, idle window
//   tess_window_shot --measure-sounding SECONDS      CPU used while all 47 keys sound (latched loops)
//   tess_window_shot --measure-start                 time from the process's start to the end of the
//                                                    first paint of the whole window, then exits
//   tess_window_shot --measure-start-bare            the same for a bare Qt window (the peer)
//   tess_window_shot --measure-start-rounds N        N rounds of both, alternating, each a fresh
//                                                    process; prints the medians
//   tess_window_shot --measure-fade-phase N          N presses of a key after idle spells of varied
//                                                    length: time from each press to its first fade step
//   --sound off                                      no sound device (the mixer's clock is not counted)
//   --audio-output=... --audio-api=... --audio-frames=N   the program's audio options (default: null output)
//
// Unless QT_QPA_PLATFORM says otherwise the offscreen platform is used.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <map>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/KeyCodeTable.h"
#include "app/MainWindow.h"
#include "audio/output/SoundSystem.h"
#include "audio/output/backends/AllBackends.h"
#include "platform/StderrNotes.h"
#include "platform/qt/QtCanvas.h"
#include "shell/QtMainWindow.h"
#include "shell/QtServices.h"
#include "shell/QtWindowClient.h"

namespace {

using namespace tessarine;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool Save(QtMainWindow& window, const QString& path) {
  QApplication::processEvents();
  const bool ok = window.grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(path));
  return ok;
}

// A canvas that times what it passes on, per kind of drawing.
class TimingCanvas : public Canvas {
 public:
  explicit TimingCanvas(Canvas& wrapped) : inner(wrapped) {}
  bool RectVisible(const Rect& r) const override { return inner.RectVisible(r); }
  void FillSolidRect(const Rect& r, ColorRef color) override {
    Time(fill, [&] { inner.FillSolidRect(r, color); });
  }
  void DrawText(std::string_view words, const Rect& r, unsigned format, ColorRef color, std::string_view fontName,
                int pointSize) override {
    Time(text, [&] { inner.DrawText(words, r, format, color, fontName, pointSize); });
  }
  void DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor, ColorRef backColor) override {
    Time(images, [&] { inner.DrawMonoImage(image, x, y, textColor, backColor); });
  }
  void ExcludeClipRect(const Rect& r) override {
    Time(clip, [&] { inner.ExcludeClipRect(r); });
  }
  struct Cost {
    double us = 0;
    long calls = 0;
  };
  Cost fill, text, images, clip;

 private:
  template <class F>
  void Time(Cost& cost, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    cost.us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++cost.calls;
  }
  Canvas& inner;
};

// Microseconds per full repaint through the widget's paint handler, and per
// paint of the core alone onto an image of the client area.
void MeasurePaint(QtMainWindow& window, MainWindow& core, int count) {
  std::vector<double> repaint, direct;
  QImage image(QtMainWindow::kClientWidth, QtMainWindow::kClientHeight, QImage::Format_RGB32);
  const QRegion all(0, 0, QtMainWindow::kClientWidth, QtMainWindow::kClientHeight);
  for (int i = 0; i < count; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    window.repaint();
    auto t1 = std::chrono::steady_clock::now();
    {
      QPainter painter(&image);
      QtCanvas canvas(painter, all);
      core.Paint(canvas);
    }
    auto t2 = std::chrono::steady_clock::now();
    repaint.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  auto report = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("%-28s median %8.1f us  mean %8.1f us  p95 %8.1f us  (n=%zu)\n", what, v[v.size() / 2],
                sum / static_cast<double>(v.size()), v[v.size() * 95 / 100], v.size());
  };
  // The peer, in the same run: a bare Qt window of the same size, repainted
  // as often (its paint is the background fill Qt makes for it).
  QWidget bare;
  bare.setFixedSize(QtMainWindow::kClientWidth, QtMainWindow::kClientHeight);
  bare.show();
  QApplication::processEvents();
  std::vector<double> peer;
  for (int i = 0; i < count; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    bare.repaint();
    peer.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  report("full repaint (widget)", repaint);
  report("full repaint (bare Qt window)", peer);
  report("full paint onto an image", direct);
  // Where one paint's time goes.
  QPainter painter(&image);
  QtCanvas canvas(painter, all);
  TimingCanvas timing(canvas);
  core.Paint(timing);
  for (auto [what, cost] : {std::pair{"fills", timing.fill}, std::pair{"text", timing.text},
                            std::pair{"1-bit images", timing.images}, std::pair{"clip exclusions", timing.clip}})
    std::printf("  one paint: %-16s %5ld calls %8.1f us\n", what, cost.calls, cost.us);
}

// Milliseconds since the process was started, read at the end of the first
// paint of `widget` (after the paint handler has run).
class FirstPaintClock : public QObject {
 public:
  explicit FirstPaintClock(const char* label) : what(label) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen) {
      seen = true;
      QTimer::singleShot(0, [this] {
        std::printf("%s: first paint done %.1f ms after the process started\n", what, MsSinceProcessStart());
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }
  // The process's start time from /proc (in clock ticks since boot) is too
  // coarse; the launcher passes its own monotonic start instead.
  static double MsSinceProcessStart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
    const char* start = std::getenv("TESS_LAUNCH_MONOTONIC_NS");
    if (start == nullptr) return -1;
    return nowMs - std::strtod(start, nullptr) * 1e-6;
  }

 private:
  const char* what;
  bool seen = false;
};

int MeasureStartBare() {
  QWidget bare;
  bare.setFixedSize(QtMainWindow::kClientWidth, QtMainWindow::kClientHeight);
  FirstPaintClock clock("bare Qt window");
  bare.installEventFilter(&clock);
  bare.show();
  return QApplication::exec();
}

// Runs this program once with `mode`, the launch time in its environment,
// and returns the milliseconds it reports (negative on failure).
double LaunchOnce(const char* mode, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string launch = std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("TESS_LAUNCH_MONOTONIC_NS", launch.c_str(), 1);
    std::vector<std::string> argStrings = {"tess_window_shot", mode};
    argStrings.insert(argStrings.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto at = out.find("first paint done ");
  if (at == std::string::npos) return -1;
  return std::strtod(out.c_str() + at + 17, nullptr);
}

int MeasureStartRounds(int rounds, const std::vector<std::string>& extra) {
  std::vector<double> bare, window;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(LaunchOnce("--measure-start-bare", {}));
    window.push_back(LaunchOnce("--measure-start", extra));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("start to first whole paint, median of %d: window %.1f ms, bare Qt window %.1f ms\n", rounds,
              median(window), median(bare));
  return median(window) < 0 || median(bare) < 0 ? 1 : 0;
}

// Per thread of this process: name, CPU nanoseconds, voluntary switches
// (each one a sleep, so a wake-up follows).
struct ThreadUse {
  std::string name;
  long long cpuNs = 0;
  long long wakes = 0;
};
std::map<std::string, ThreadUse> ReadThreads() {
  std::map<std::string, ThreadUse> out;
  QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::string base = "/proc/self/task/" + tid.toStdString() + "/";
    ThreadUse use;
    std::ifstream(base + "comm") >> use.name;
    std::ifstream(base + "schedstat") >> use.cpuNs;
    std::ifstream status(base + "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.wakes = std::atoll(line.c_str() + 24);
    out[tid.toStdString()] = use;
  }
  return out;
}

// The virtual-key code of key index `key`.
int VirtualKeyOf(int key) {
  for (int vk = 1; vk < 256; ++vk)
    if (key_codes::KeyIndexFromVirtualKey(vk) == key) return vk;
  return 0;
}

// All 47 keys latched and looping, pressed one after another as the
// keyboard would; then the process's CPU over `seconds`.
void MeasureSounding(MainWindow& core, double seconds) {
  Setup& setup = core.GetSetup();
  for (KeySlot& key : setup.keys) key.playMode = play_mode::kLoopToggle;
  for (int k = 0; k < kKeyCount; ++k) {
    core.RouteKeyDown(VirtualKeyOf(k));
    core.RouteKeyUp(VirtualKeyOf(k));
  }
  // Let the presses and their fades run before measuring the steady state
  // (on the window's own loop: leaving QApplication::exec ends the ticks).
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  int sounding = 0;
  for (int k = 0; k < kKeyCount; ++k) sounding += core.GetEngine().IsSounding(k) ? 1 : 0;
  const auto threads0 = ReadThreads();
  const double cpu0 = ProcessCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  std::map<std::string, ThreadUse> threads1;
  // Read just before the loop is left: leaving it ends the ticks.
  QTimer::singleShot(static_cast<int>(seconds * 1000), [&threads1] {
    threads1 = ReadThreads();
    QApplication::quit();
  });
  QApplication::exec();
  const double cpu = ProcessCpuSeconds() - cpu0;
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
  std::printf("%d keys sounding: %.3f s CPU over %.2f s = %.2f%% of one core\n", sounding, cpu, elapsed,
              100.0 * cpu / elapsed);
  for (const auto& [tid, after] : threads1) {
    const auto before = threads0.find(tid);
    if (before == threads0.end()) continue;
    const double share = 100.0 * static_cast<double>(after.cpuNs - before->second.cpuNs) * 1e-9 / elapsed;
    const double wakes = static_cast<double>(after.wakes - before->second.wakes) / elapsed;
    if (share >= 0.01 || wakes >= 1)
      std::printf("  thread %-16s %5.2f%% of one core, %6.0f wake-ups per second%s\n", after.name.c_str(), share, wakes,
                  tid == std::to_string(getpid()) ? " (GUI)" : "");
  }
}

// Presses key 26 (gate) after idle spells of 40..240 ms and times, on the GUI
// thread's own loop, how long its first fade step takes to come.
void MeasureFadePhase(MainWindow& core, int presses) {
  constexpr int kKey = 26;
  Setup& setup = core.GetSetup();
  setup.keys[kKey].playMode = play_mode::kGate;
  SoundEngine& engine = core.GetEngine();
  std::vector<double> waits;
  std::uint32_t x = 7;
  auto spin = [](auto done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 1);
  };
  for (int i = 0; i < presses; ++i) {
    x = x * 1103515245u + 12345u;
    const int idleMs = 40 + static_cast<int>((x >> 16) % 200);
    QElapsedTimer idle;
    idle.start();
    spin([&] { return idle.elapsed() >= idleMs; }, idleMs + 10);
    const auto t0 = std::chrono::steady_clock::now();
    core.RouteKeyDown(VirtualKeyOf(kKey));
    spin([&] { return setup.keys[kKey].fadeInRemaining < 100; }, 1000);
    waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    core.RouteKeyUp(VirtualKeyOf(kKey));
    spin([&] { return !engine.IsFlaggedSounding(kKey); }, 1000);
  }
  std::sort(waits.begin(), waits.end());
  double sum = 0;
  for (double w : waits) sum += w;
  std::printf("press to first fade step over %d presses: mean %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms\n",
              presses, sum / static_cast<double>(waits.size()), waits[waits.size() / 2], waits.front(), waits.back());
}

void MeasureIdle(double seconds) {
  const double cpu0 = ProcessCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QApplication::quit(); });
  QApplication::exec();
  const double cpu = ProcessCpuSeconds() - cpu0;
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
  std::printf("idle window: %.3f s CPU over %.2f s = %.3f%% of one core\n", cpu, elapsed, 100.0 * cpu / elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QString outDir = QStringLiteral(".");
  QString setupFile = QStringLiteral(TESS_SOURCE_DIR "/resources/demo/Demo.tsn");
  int paintCount = 0;
  double idleSeconds = 0;
  bool withSound = true;
  double soundingSeconds = 0;
  int fadePresses = 0;
  bool measureStart = false;
  AudioOptions audio;
  audio.output = audio_option::kNull;
  QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--measure-start-bare") return MeasureStartBare();
    if (args[i] == "--measure-start-rounds" && i + 1 < args.size()) {
      std::vector<std::string> extra;
      for (qsizetype j = 1; j < args.size(); ++j)
        if (j != i && j != i + 1) extra.push_back(QFile::encodeName(args[j]).toStdString());
      return MeasureStartRounds(std::max(1, args[i + 1].toInt()), extra);
    }
    if (args[i] == "--measure-start") {
      measureStart = true;
      args.removeAt(i--);
      continue;
    }
    std::string error;
    if (ParseAudioOption(QFile::encodeName(args[i]).toStdString(), &audio, &error) == OptionResult::Taken)
      args.removeAt(i--);
  }
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--out") outDir = args[i + 1];
    else if (args[i] == "--measure-fade-phase") fadePresses = std::max(1, args[i + 1].toInt());
    else if (args[i] == "--measure-sounding") soundingSeconds = std::max(0.1, args[i + 1].toDouble());
    else if (args[i] == "--setup") setupFile = args[i + 1];
    else if (args[i] == "--measure-paint") paintCount = std::max(1, args[i + 1].toInt());
    else if (args[i] == "--measure-idle") idleSeconds = std::max(0.1, args[i + 1].toDouble());
    else if (args[i] == "--sound") withSound = args[i + 1] != "off";
    else {
      std::fprintf(stderr,
                   "usage: tess_window_shot [--out DIR] [--setup FILE] [--measure-paint N] [--measure-idle S] "
                   "[--sound off]\n");
      return 2;
    }
  }

  // The user's settings and desktop files stay untouched.
  QTemporaryDir scratch;
  std::string error;
  std::unique_ptr<SoundSystem> sound = withSound ? OpenSoundSystem(audio, &error) : nullptr;
  if (withSound && !sound) std::fprintf(stderr, "no sound: %s\n", error.c_str());
  QtMainWindow window;
  QtServices qt(window, scratch.filePath(QStringLiteral("settings.ini")));
  StderrNotes notes;
  MainWindowServices services = qt.Services(sound ? &sound->Device() : nullptr, {.notes = &notes});
  services.dataHome = QFile::encodeName(scratch.path()).toStdString();

  MainWindow core(services);
  QtWindowClientFor<MainWindow> client(core);
  window.SetClient(&client);
  core.Create({QFile::encodeName(setupFile).toStdString()});
  FirstPaintClock firstPaint("window");
  if (measureStart) window.installEventFilter(&firstPaint);
  window.show();
  int result = 0;
  if (measureStart) {
    QApplication::exec();
  } else if (fadePresses > 0) {
    MeasureFadePhase(core, fadePresses);
  } else if (soundingSeconds > 0) {
    MeasureSounding(core, soundingSeconds);
  } else if (paintCount > 0) {
    QApplication::processEvents();
    MeasurePaint(window, core, paintCount);
  } else if (idleSeconds > 0) {
    MeasureIdle(idleSeconds);
  } else {
    QDir().mkpath(outDir);
    if (!Save(window, QDir(outDir).filePath(QStringLiteral("window.png")))) result = 1;
    core.ToggleColorEditor();
    if (!Save(window, QDir(outDir).filePath(QStringLiteral("window-colors.png")))) result = 1;
  }
  window.SetClient(nullptr);
  return result;
}
