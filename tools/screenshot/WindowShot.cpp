// Saves pictures of the window with the demo setup open, and measures what
// painting it and leaving it open cost.
//
//   tess_window_shot [--out DIR] [--setup FILE]      window.png, window-colors.png
//   tess_window_shot --measure-paint N               N full repaints, time per repaint
//   tess_window_shot --measure-idle SECONDS          CPU used by the open, idle window
//   --sound off                                      no sound device (the mixer's clock is not counted)
//
// Unless QT_QPA_PLATFORM says otherwise the offscreen platform is used.
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "audio/output/SoundSystem.h"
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
  explicit TimingCanvas(Canvas& inner) : inner_(inner) {}
  bool RectVisible(const Rect& r) const override { return inner_.RectVisible(r); }
  void FillSolidRect(const Rect& r, ColorRef color) override {
    Time(fill, [&] { inner_.FillSolidRect(r, color); });
  }
  void DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color, std::string_view fontName,
                int pointSize) override {
    Time(text_, [&] { inner_.DrawText(text, r, format, color, fontName, pointSize); });
  }
  void DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor, ColorRef backColor) override {
    Time(images, [&] { inner_.DrawMonoImage(image, x, y, textColor, backColor); });
  }
  void ExcludeClipRect(const Rect& r) override {
    Time(clip, [&] { inner_.ExcludeClipRect(r); });
  }
  struct Cost {
    double us = 0;
    long calls = 0;
  };
  Cost fill, text_, images, clip;

 private:
  template <class F>
  void Time(Cost& cost, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    cost.us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++cost.calls;
  }
  Canvas& inner_;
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
  report("full repaint (widget)", repaint);
  report("full paint onto an image", direct);
  // Where one paint's time goes.
  QPainter painter(&image);
  QtCanvas canvas(painter, all);
  TimingCanvas timing(canvas);
  core.Paint(timing);
  for (auto [what, cost] : {std::pair{"fills", timing.fill}, std::pair{"text", timing.text_},
                            std::pair{"1-bit images", timing.images}, std::pair{"clip exclusions", timing.clip}})
    std::printf("  one paint: %-16s %5ld calls %8.1f us\n", what, cost.calls, cost.us);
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
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--out") outDir = args[i + 1];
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
  AudioOptions audio;
  audio.output = audio_option::kNull;
  std::unique_ptr<SoundSystem> sound = withSound ? SoundSystem::Open(audio, nullptr, &error) : nullptr;
  QtMainWindow window;
  QtServices qt(window, scratch.filePath(QStringLiteral("settings.ini")));
  StderrNotes notes;
  MainWindowServices services = qt.Services(sound ? &sound->Device() : nullptr);
  services.notes = &notes;
  services.dataHome = QFile::encodeName(scratch.path()).toStdString();

  MainWindow core(services);
  QtWindowClientFor<MainWindow> client(core);
  window.SetClient(&client);
  if (!core.Create({QFile::encodeName(setupFile).toStdString()})) {
    std::fprintf(stderr, "the window could not be created\n");
    return 1;
  }
  window.show();
  int result = 0;
  if (paintCount > 0) {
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
