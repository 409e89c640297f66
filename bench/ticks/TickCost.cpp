// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what the 1 ms tick costs on the GUI thread's Qt event loop.
//
//   tick_cost [--source pump|timerfd|postevent|qtimer] [--seconds N]
//   tick_cost --clock
//
// Runs N seconds with ticks needed (as while a key sounds), then N seconds
// with none needed (idle), and prints the process's CPU use in each phase as
// a percentage of one core, the tick rate and the tick-interval jitter.
// "postevent" (the tick thread posting a QEvent) and "qtimer" (a 1 ms precise
// QTimer) are the obvious alternatives, measured for comparison. --clock
// prints the time-stamp counter's calibration and how both clocks advance
// over one second.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/TickSource.h"
#include "platform/qt/QtTimerFdTicks.h"
#include "shell/QtTickPump.h"
#include "timer/HighResTimer.h"
#include "timer/SystemTimeSource.h"
#include "timer/TickThread.h"

namespace tessarine {
namespace {

using SteadyClock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Recorder : TickSink {
  std::vector<SteadyClock::time_point> stamps;
  void OnTick() override { stamps.push_back(SteadyClock::now()); }
};

// The tick thread waking the GUI thread with a posted QEvent per tick.
class PostEventTicks : public TickSource, private TickWaker, public QObject {
 public:
  PostEventTicks() : tickThread(*this) {}
  ~PostEventTicks() override { tickThread.Stop(); }
  TickCaps Caps() const override { return {}; }
  bool Start(std::uint32_t periodMs, TickSink& sink) override { return tickThread.Start(periodMs, sink); }
  void Stop() override { tickThread.Stop(); }
  void SetTicksNeeded(bool needed) override { tickThread.SetTicksNeeded(needed); }
  bool event(QEvent* e) override {
    if (e->type() != kTickEvent) return QObject::event(e);
    tickThread.Deliver();
    return true;
  }

 private:
  static constexpr QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::User + 14);
  void Wake() override { QCoreApplication::postEvent(this, new QEvent(kTickEvent)); }
  TickThread tickThread;  // QObject has thread()
};

// A precise 1 ms QTimer, stopped while no ticks are needed.
class QTimerTicks : public TickSource {
 public:
  QTimerTicks() {
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (sink) sink->OnTick();
    });
  }
  TickCaps Caps() const override { return {}; }
  bool Start(std::uint32_t periodMs, TickSink& tickSink) override {
    sink = &tickSink;
    timer.setInterval(static_cast<int>(periodMs));
    if (needed) timer.start();
    return true;
  }
  void Stop() override { timer.stop(); }
  void SetTicksNeeded(bool nowNeeded) override {
    needed = nowNeeded;
    if (nowNeeded && sink) timer.start();
    if (!nowNeeded) timer.stop();
  }

 private:
  QTimer timer;
  TickSink* sink = nullptr;
  bool needed = false;
};

std::unique_ptr<TickSource> MakeSource(const std::string& name) {
  if (name == "pump") return std::make_unique<QtTickPump>();
  if (name == "timerfd") return std::make_unique<QtTimerFdTicks>();
  if (name == "postevent") return std::make_unique<PostEventTicks>();
  if (name == "qtimer") return std::make_unique<QTimerTicks>();
  return nullptr;
}

// Runs the event loop for the given time and returns the CPU percentage of one core.
double RunPhase(QCoreApplication& app, double seconds) {
  const double cpu0 = CpuSeconds();
  const auto t0 = SteadyClock::now();
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&app] { app.exit(0); });
  app.exec();
  const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
  return 100.0 * (CpuSeconds() - cpu0) / wall;
}

void ReportJitter(const std::vector<SteadyClock::time_point>& stamps) {
  if (stamps.size() < 2) {
    std::printf("  ticks: %zu (no intervals)\n", stamps.size());
    return;
  }
  std::vector<double> lateness;  // |interval - 1 ms| in microseconds
  for (size_t i = 1; i < stamps.size(); ++i) {
    const double us = std::chrono::duration<double, std::micro>(stamps[i] - stamps[i - 1]).count();
    lateness.push_back(us > 1000 ? us - 1000 : 1000 - us);
  }
  std::sort(lateness.begin(), lateness.end());
  auto pct = [&](double p) { return lateness[static_cast<size_t>(p * (lateness.size() - 1))]; };
  const double span = std::chrono::duration<double>(stamps.back() - stamps.front()).count();
  std::printf("  ticks: %.0f per second\n", static_cast<double>(stamps.size() - 1) / span);
  std::printf("  interval deviation from 1 ms: median %.0f us, p99 %.0f us, max %.0f us\n", pct(0.5),
              pct(0.99), lateness.back());
}

int ReportClock() {
  SystemTimeSource time;
  const bool raised = time.RaisePriority();
  time.RestorePriority();
  const auto c0 = SteadyClock::now();
  HighResTimer timer(time, nullptr);
  const double calibrationMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - c0).count();
  std::printf("time-stamp counter: %s, calibrated to %d cycles per ms in %.0f ms (priority raise %s)\n",
              timer.hasTsc ? "present" : "absent", timer.cyclesPerMs, calibrationMs,
              raised ? "granted" : "refused");
  timer.SetUseTsc(true);
  const std::int64_t tsc0 = timer.Now();
  timer.SetUseTsc(false);
  const std::int64_t mono0 = timer.Now();
  const auto w0 = SteadyClock::now();
  while (SteadyClock::now() - w0 < std::chrono::seconds(1)) {
  }
  timer.SetUseTsc(true);
  const std::int64_t tsc1 = timer.Now();
  timer.SetUseTsc(false);
  const std::int64_t mono1 = timer.Now();
  std::printf("over one second: time-stamp clock %lld ms, monotonic clock %lld ms\n", static_cast<long long>(tsc1 - tsc0),
              static_cast<long long>(mono1 - mono0));
  return 0;
}

}  // namespace
}  // namespace tessarine

int main(int argc, char** argv) {
  using namespace tessarine;
  if (argc > 1 && std::strcmp(argv[1], "--clock") == 0) return ReportClock();
  std::string sourceName = "timerfd";
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--source") == 0) sourceName = argv[i + 1];
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  QCoreApplication app(argc, argv);
  std::unique_ptr<TickSource> source = MakeSource(sourceName);
  if (!source) {
    std::fprintf(stderr, "tick_cost: unknown source %s (pump, timerfd, postevent, qtimer)\n", sourceName.c_str());
    return 2;
  }
  Recorder recorder;
  source->Start(1, recorder);

  source->SetTicksNeeded(true);
  const double busy = RunPhase(app, seconds);
  std::vector<SteadyClock::time_point> ticked = recorder.stamps;
  source->SetTicksNeeded(false);
  recorder.stamps.clear();
  const double idle = RunPhase(app, seconds);
  const size_t idleTicks = recorder.stamps.size();
  source->Stop();

  std::printf("source %s, %.0f s per phase\n", sourceName.c_str(), seconds);
  std::printf(" ticking: %.2f %% of one core\n", busy);
  ReportJitter(ticked);
  std::printf(" idle:    %.2f %% of one core, %zu ticks\n", idle, idleTicks);
  return 0;
}
