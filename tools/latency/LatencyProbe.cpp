// SPDX-License-Identifier: GPL-3.0-or-later
// Key-to-sound latency, end to end: presses a real key through the X server
// (XTest) and finds the first non-silent frame that a recorder client of the
// same sound server receives, both timed on CLOCK_MONOTONIC.
//
//   tess_latency_probe jack CLIENT [options]      record CLIENT's JACK ports
//   tess_latency_probe jack CLIENT:PREFIX [...]   record CLIENT's ports whose names begin with PREFIX
//   tess_latency_probe pulse SOURCE [options]     record a Pulse source (a monitor)
//   tess_latency_probe bare-jack                  the floor: an X window and a
//                                                 JACK client that sounds while a key is down
// options: --presses=N (20) --key=KEYSYM (1) --hold-ms=N (80) --chord-ms=N (0:
// no 47-key chord; else hold all 47 keys that long and count JACK xruns)
// --warmup=N (2 presses first, shown but not counted)
// --midi=PORT (jack only): play MIDI notes into PORT instead of pressing keys,
// from a sender client of the same server, --note=N (37, the `1` key) held
// --hold-ms exactly (the note-off is written that many frames later), and
// time from the note-on's frame to the first loud frame, both in the
// server's frames (no clock between them)
//
// JACK frames carry the server's microsecond clock; a Pulse record stream
// tells how long ago the first frame it hands over was captured. The result
// is one line per press and a summary:
//   result presses=N median_ms=M p95_ms=P min_ms=A max_ms=B missed=K xruns=X press_xruns=Y
// (xruns: JACK's count while the 47-key chord sounds, -1 without one or off
// JACK; press_xruns: while the single presses were measured).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kThreshold = 1.0e-4f;           // about -80 dBFS: any real onset
constexpr std::int64_t kQuietNs = 150'000'000;  // silence wanted before a press
constexpr std::int64_t kOnsetWaitNs = 1'000'000'000;
constexpr int kMaxPorts = 8;
// The character keys that play, in layout order, as X key symbols.
const char* const kLayoutKeysyms[] = {
    "grave", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "minus", "equal", "q", "w", "e",
    "r", "t", "y", "u", "i", "o", "p", "bracketleft", "bracketright", "backslash", "a", "s", "d", "f", "g", "h",
    "j", "k", "l", "semicolon", "apostrophe", "z", "x", "c", "v", "b", "n", "m", "comma", "period", "slash"};

std::int64_t MonoNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the recorder thread tells the pressing thread.
struct Onsets {
  std::atomic<bool> armed{false};
  std::atomic<std::int64_t> onsetNs{0};     // first loud frame since armed
  std::atomic<std::int64_t> onsetFrame{-1};  // the same in the JACK server's frames
  std::atomic<std::int64_t> armedAtNs{0};   // frames stamped earlier belong to an older press
  std::atomic<std::int64_t> lastLoudNs{0};  // newest loud frame
  std::atomic<std::int64_t> lastLoudArrivalNs{0};  // when a loud frame last reached us
  std::atomic<int> xruns{0};

  // recorder thread: a block of `frames` frames whose first frame sounded at
  // `firstNs`, `frameNs` apart
  void Scan(const float* const* channels, int channelCount, std::uint32_t frames, std::int64_t firstNs,
            double frameNs, std::int64_t firstFrame = -1) {
    for (std::uint32_t i = 0; i < frames; ++i) {
      float peak = 0.0f;
      for (int c = 0; c < channelCount; ++c) peak = std::max(peak, std::fabs(channels[c][i]));
      if (peak <= kThreshold) continue;
      const auto at = firstNs + static_cast<std::int64_t>(frameNs * i);
      lastLoudNs.store(at, std::memory_order_relaxed);
      lastLoudArrivalNs.store(MonoNs(), std::memory_order_relaxed);
      if (armed.load(std::memory_order_acquire) && at >= armedAtNs.load(std::memory_order_relaxed)) {
        onsetNs.store(at, std::memory_order_relaxed);
        onsetFrame.store(firstFrame < 0 ? -1 : firstFrame + i, std::memory_order_relaxed);
        armed.store(false, std::memory_order_release);
      }
    }
  }
};

Onsets onsets;
bool countsXruns = false;  // only JACK tells its clients of xruns

// ---- JACK recorder -------------------------------------------------------

struct JackRecorder {
  jack_client_t* client = nullptr;
  jack_port_t* ports[kMaxPorts] = {};
  int portCount = 0;
  std::int64_t clockOffsetNs = 0;  // CLOCK_MONOTONIC minus the server's clock
  std::uint32_t rate = 48000;

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackRecorder*>(arg);
    const float* channels[kMaxPorts];
    for (int p = 0; p < self->portCount; ++p)
      channels[p] = static_cast<const float*>(jack_port_get_buffer(self->ports[p], frames));
    const jack_nframes_t first = jack_last_frame_time(self->client);
    const std::int64_t firstNs = std::int64_t(jack_frames_to_time(self->client, first)) * 1000 + self->clockOffsetNs;
    onsets.Scan(channels, self->portCount, frames, firstNs, 1e9 / self->rate, first);
    return 0;
  }
  static int Xrun(void*) {
    onsets.xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }

  bool Open(const std::string& source) {
    client = jack_client_open("tess-latency-rec", JackNoStartServer, nullptr);
    if (client == nullptr) {
      std::fprintf(stderr, "latency: no JACK server\n");
      return false;
    }
    rate = jack_get_sample_rate(client);
    // Calibrate the server's clock against ours (equal on Linux, but cheap to be sure).
    std::vector<std::int64_t> offsets;
    for (int i = 0; i < 9; ++i) {
      const std::int64_t a = MonoNs();
      const std::int64_t j = std::int64_t(jack_get_time()) * 1000;
      const std::int64_t b = MonoNs();
      offsets.push_back((a + b) / 2 - j);
    }
    std::nth_element(offsets.begin(), offsets.begin() + 4, offsets.end());
    clockOffsetNs = offsets[4];
    // A client's output ports, or those whose names begin as `source` does
    // when it names a client's port ("Tessarine:mic_out").
    const std::string pattern = "^" + (source.find(':') == std::string::npos ? source + ":" : source);
    const char** names = jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (names == nullptr || names[0] == nullptr) {
      std::fprintf(stderr, "latency: %s has no JACK output ports\n", source.c_str());
      return false;
    }
    for (int i = 0; names[i] != nullptr && portCount < kMaxPorts; ++i) {
      const std::string name = "in_" + std::to_string(portCount + 1);
      ports[portCount++] = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(client, &Process, this);
    jack_set_xrun_callback(client, &Xrun, this);
    if (jack_activate(client) != 0) return false;
    for (int i = 0; i < portCount; ++i) jack_connect(client, names[i], jack_port_name(ports[i]));
    jack_free(names);
    std::printf("jack rate=%u period=%u clock_offset_us=%lld\n", rate, jack_get_buffer_size(client),
                static_cast<long long>(clockOffsetNs / 1000));
    return true;
  }
  ~JackRecorder() {
    if (client != nullptr) jack_client_close(client);
  }
};

// ---- Pulse recorder --------------------------------------------------------

struct PulseRecorder {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::string source;
  static constexpr std::uint32_t kRate = 48000;
  std::vector<float> left, right;
  // The record stream's timing is noisy chunk by chunk; the frames run on
  // one clock, so each chunk's estimate of when frame 0 was captured goes
  // into a window and its median times every frame.
  std::uint64_t framesRead = 0;
  std::vector<std::int64_t> zeroEstimates;
  std::size_t nextEstimate = 0;
  std::int64_t ZeroNs(std::int64_t estimate) {
    constexpr std::size_t kWindow = 63;
    if (zeroEstimates.size() < kWindow) zeroEstimates.push_back(estimate);
    else zeroEstimates[nextEstimate++ % kWindow] = estimate;
    std::vector<std::int64_t> sorted = zeroEstimates;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
  }

  static void OnRead(pa_stream* s, size_t, void* arg) {
    auto* self = static_cast<PulseRecorder*>(arg);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
      if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
      // The stream knows how long ago its first unread frame was captured.
      pa_usec_t latency = 0;
      int negative = 0;
      const std::int64_t now = MonoNs();
      std::int64_t firstNs = now;
      if (pa_stream_get_latency(s, &latency, &negative) == 0)
        firstNs = negative ? now + std::int64_t(latency) * 1000 : now - std::int64_t(latency) * 1000;
      const std::uint32_t frames = bytes / (2 * sizeof(float));
      const double frameNs = 1e9 / kRate;
      const std::int64_t zeroNs = self->ZeroNs(firstNs - std::int64_t(double(self->framesRead) * frameNs));
      firstNs = zeroNs + std::int64_t(double(self->framesRead) * frameNs);
      self->framesRead += frames;
      if (data != nullptr) {
        const auto* f = static_cast<const float*>(data);
        self->left.resize(frames);
        self->right.resize(frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
          self->left[i] = f[2 * i];
          self->right[i] = f[2 * i + 1];
        }
        const float* channels[2] = {self->left.data(), self->right.data()};
        onsets.Scan(channels, 2, frames, firstNs, frameNs);
      }
      pa_stream_drop(s);
    }
  }
  static void OnState(pa_context* c, void* arg) {
    (void)c;
    pa_threaded_mainloop_signal(static_cast<PulseRecorder*>(arg)->loop, 0);
  }
  static void OnStreamState(pa_stream*, void* arg) { pa_threaded_mainloop_signal(static_cast<PulseRecorder*>(arg)->loop, 0); }

  bool Open(const std::string& src) {
    source = src;
    loop = pa_threaded_mainloop_new();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "tess-latency-rec");
    pa_context_set_state_callback(context, &OnState, this);
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_start(loop);
    bool ok = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ok) {
      const pa_context_state_t st = pa_context_get_state(context);
      if (st == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(st)) ok = false;
      else pa_threaded_mainloop_wait(loop);
    }
    if (ok) {
      const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
      stream = pa_stream_new(context, "tess-latency-rec", &spec, nullptr);
      pa_stream_set_state_callback(stream, &OnStreamState, this);
      pa_stream_set_read_callback(stream, &OnRead, this);
      pa_buffer_attr attr{};
      attr.maxlength = std::uint32_t(-1);
      attr.fragsize = pa_usec_to_bytes(2000, &spec);  // hand over every 2 ms
      const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                           PA_STREAM_ADJUST_LATENCY);
      ok = pa_stream_connect_record(stream, source.c_str(), &attr, flags) >= 0;
      while (ok) {
        const pa_stream_state_t st = pa_stream_get_state(stream);
        if (st == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(st)) ok = false;
        else pa_threaded_mainloop_wait(loop);
      }
    }
    if (!ok) std::fprintf(stderr, "latency: cannot record from %s: %s\n", source.c_str(), pa_strerror(pa_context_errno(context)));
    else std::printf("pulse source=%s rate=%u\n", source.c_str(), kRate);
    pa_threaded_mainloop_unlock(loop);
    return ok;
  }
  ~PulseRecorder() {
    if (loop == nullptr) return;
    pa_threaded_mainloop_stop(loop);
    if (stream != nullptr) pa_stream_unref(stream);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
  }
};

// ---- MIDI sender -----------------------------------------------------------------

// A JACK client of its own that writes a note-on at the start of the cycle
// after it is asked for, and its note-off a set number of frames later.
struct MidiSender {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  unsigned char note = 37;
  std::uint32_t holdFrames = 0;
  std::atomic<bool> onWanted{false};
  std::atomic<std::int64_t> onFrame{-1};  // the note-on's frame, once written
  std::int64_t offFrame = -1;             // process thread only

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<MidiSender*>(arg);
    void* buffer = jack_port_get_buffer(self->port, frames);
    jack_midi_clear_buffer(buffer);
    const std::int64_t first = jack_last_frame_time(self->client);
    if (self->onWanted.exchange(false, std::memory_order_acq_rel)) {
      const unsigned char on[3] = {0x90, self->note, 100};
      jack_midi_event_write(buffer, 0, on, 3);
      self->offFrame = first + self->holdFrames;
      self->onFrame.store(first, std::memory_order_release);
    }
    // A cycle lost to an xrun must not lose the note-off: it goes out late.
    if (self->offFrame >= 0 && self->offFrame < first + frames) {
      const unsigned char off[3] = {0x80, self->note, 0};
      jack_midi_event_write(buffer, static_cast<jack_nframes_t>(std::max<std::int64_t>(0, self->offFrame - first)), off, 3);
      self->offFrame = -1;
    }
    return 0;
  }

  bool Open(const std::string& target, int noteNumber, int holdMs) {
    client = jack_client_open("tess-latency-midi", JackNoStartServer, nullptr);
    if (client == nullptr) {
      std::fprintf(stderr, "latency: no JACK server for the MIDI sender\n");
      return false;
    }
    note = static_cast<unsigned char>(std::clamp(noteNumber, 0, 127));
    holdFrames = static_cast<std::uint32_t>(std::int64_t{holdMs} * jack_get_sample_rate(client) / 1000);
    port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &Process, this);
    if (port == nullptr || jack_activate(client) != 0) return false;
    // The program makes its MIDI port once its sound plays.
    for (int i = 0; i < 200 && jack_port_by_name(client, target.c_str()) == nullptr; ++i) SleepMs(50);
    if (jack_connect(client, jack_port_name(port), target.c_str()) != 0 &&
        !jack_port_connected_to(port, target.c_str())) {
      std::fprintf(stderr, "latency: cannot connect to %s\n", target.c_str());
      return false;
    }
    std::printf("midi note=%d hold_frames=%u into %s\n", note, holdFrames, target.c_str());
    return true;
  }
  ~MidiSender() {
    if (client != nullptr) jack_client_close(client);
  }
};

// ---- pressing ------------------------------------------------------------------

struct Options {
  int presses = 20;
  std::string key = "1";
  int holdMs = 80;
  int chordMs = 0;
  int warmup = 2;  // presses first, not counted: a sink may wake slowly
  std::string midiPort;  // empty: press keys
  int note = 37;
};

bool WaitQuiet(std::int64_t deadlineNs) {
  while (MonoNs() < deadlineNs) {
    const std::int64_t now = MonoNs();
    if (now - onsets.lastLoudNs.load(std::memory_order_relaxed) > kQuietNs &&
        now - onsets.lastLoudArrivalNs.load(std::memory_order_relaxed) > kQuietNs)
      return true;
    SleepMs(5);
  }
  return false;
}

double Percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return NAN;
  std::sort(sorted.begin(), sorted.end());
  const double at = p * double(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(at));
  const auto hi = std::min(sorted.size() - 1, lo + 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - double(lo));
}

void PrintResult(const std::vector<double>& ms, int missed, int xruns, int pressXruns) {
  std::printf("result presses=%zu median_ms=%.2f p95_ms=%.2f min_ms=%.2f max_ms=%.2f missed=%d xruns=%d press_xruns=%d\n",
              ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.95),
              ms.empty() ? NAN : *std::min_element(ms.begin(), ms.end()),
              ms.empty() ? NAN : *std::max_element(ms.begin(), ms.end()), missed, xruns, pressXruns);
}

// Note-on to sound, in the server's frames.
int MeasureMidi(const Options& options, std::uint32_t rate) {
  MidiSender sender;
  if (!sender.Open(options.midiPort, options.note, options.holdMs)) return 1;
  SleepMs(300);  // the connection settles
  std::vector<double> ms;
  int missed = 0;
  onsets.xruns.store(0);
  for (int i = -options.warmup; i < options.presses; ++i) {
    if (!WaitQuiet(MonoNs() + 3'000'000'000)) {
      std::fprintf(stderr, "latency: the output does not fall silent\n");
      break;
    }
    onsets.onsetNs.store(0);
    onsets.onsetFrame.store(-1);
    sender.onFrame.store(-1);
    const std::int64_t asked = MonoNs();
    onsets.armedAtNs.store(asked, std::memory_order_relaxed);
    onsets.armed.store(true, std::memory_order_release);
    sender.onWanted.store(true, std::memory_order_release);
    std::int64_t onset = -1;
    while (MonoNs() - asked < kOnsetWaitNs) {
      if (!onsets.armed.load(std::memory_order_acquire)) {
        onset = onsets.onsetFrame.load(std::memory_order_relaxed);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    onsets.armed.store(false);
    const std::int64_t on = sender.onFrame.load(std::memory_order_acquire);
    SleepMs(options.holdMs);  // the note-off has gone out
    if (i < 0) {
      std::printf("warm-up note: %.2f ms\n", onset < 0 || on < 0 ? NAN : double(onset - on) * 1000.0 / rate);
    } else if (onset < 0 || on < 0) {
      ++missed;
      std::printf("note %d: no sound\n", i + 1);
    } else {
      ms.push_back(double(onset - on) * 1000.0 / rate);
      std::printf("note %d: %.2f ms\n", i + 1, ms.back());
    }
    std::fflush(stdout);
    SleepMs(120 + ((i + 9) * 37) % 90);
  }
  PrintResult(ms, missed, -1, onsets.xruns.load());
  return ms.size() >= 1 && missed == 0 ? 0 : 1;
}

int Measure(const Options& options) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "latency: no X display\n");
    return 1;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "latency: the X server has no XTest\n");
    return 1;
  }
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(options.key.c_str()));
  if (code == 0) {
    std::fprintf(stderr, "latency: no key for %s\n", options.key.c_str());
    return 1;
  }
  auto send = [&](KeyCode k, bool down) {
    XTestFakeKeyEvent(display, k, down ? True : False, CurrentTime);
    XFlush(display);
  };
  std::vector<double> ms;
  int missed = 0;
  onsets.xruns.store(0);
  for (int i = -options.warmup; i < options.presses; ++i) {
    if (!WaitQuiet(MonoNs() + 3'000'000'000)) {
      std::fprintf(stderr, "latency: the output does not fall silent\n");
      break;
    }
    onsets.onsetNs.store(0);
    const std::int64_t pressed = MonoNs();
    onsets.armedAtNs.store(pressed, std::memory_order_relaxed);
    onsets.armed.store(true, std::memory_order_release);
    send(code, true);
    std::int64_t onset = 0;
    while (MonoNs() - pressed < kOnsetWaitNs) {
      onset = onsets.onsetNs.load(std::memory_order_relaxed);
      if (onset != 0 && !onsets.armed.load(std::memory_order_acquire)) break;
      onset = 0;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    SleepMs(options.holdMs);
    send(code, false);
    onsets.armed.store(false);
    if (i < 0) {
      std::printf("warm-up press: %.2f ms\n", onset == 0 ? NAN : double(onset - pressed) / 1e6);
    } else if (onset == 0) {
      ++missed;
      std::printf("press %d: no sound\n", i + 1);
    } else {
      ms.push_back(double(onset - pressed) / 1e6);
      std::printf("press %d: %.2f ms\n", i + 1, ms.back());
    }
    std::fflush(stdout);
    // A varying gap, so presses fall at every phase of the server's period.
    SleepMs(120 + ((i + 9) * 37) % 90);
  }
  const int pressXruns = countsXruns ? onsets.xruns.load() : -1;
  int xruns = -1;
  if (options.chordMs > 0) {
    onsets.xruns.store(0);
    std::vector<KeyCode> codes;
    for (const char* name : kLayoutKeysyms) codes.push_back(XKeysymToKeycode(display, XStringToKeysym(name)));
    for (KeyCode k : codes) {
      send(k, true);
      SleepMs(2);
    }
    SleepMs(options.chordMs);
    for (KeyCode k : codes) send(k, false);
    SleepMs(200);
    if (countsXruns) xruns = onsets.xruns.load();
  }
  XCloseDisplay(display);
  PrintResult(ms, missed, xruns, pressXruns);
  return ms.size() >= 1 && missed == 0 ? 0 : 1;
}

// ---- the floor: a bare X + JACK client ---------------------------------------------

std::atomic<bool> bareDown{false};
jack_port_t* barePorts[2] = {};

int BareProcess(jack_nframes_t frames, void*) {
  const float level = bareDown.load(std::memory_order_relaxed) ? 0.25f : 0.0f;
  for (auto* port : barePorts) {
    auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
    std::fill(out, out + frames, level);
  }
  return 0;
}

int BareJack() {
  Display* display = XOpenDisplay(nullptr);
  jack_client_t* client = jack_client_open("Bare", JackNoStartServer, nullptr);
  if (display == nullptr || client == nullptr) {
    std::fprintf(stderr, "latency: the bare client needs an X display and a JACK server\n");
    return 1;
  }
  barePorts[0] = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  barePorts[1] = jack_port_register(client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, &BareProcess, nullptr);
  jack_activate(client);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(display, window, "bare-latency-client");
  XClassHint hint{const_cast<char*>("bare"), const_cast<char*>("bare")};
  XSetClassHint(display, window, &hint);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
  XMapWindow(display, window);
  XFlush(display);
  // Runs until killed.
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == KeyPress) bareDown.store(true, std::memory_order_relaxed);
    if (e.type == KeyRelease) bareDown.store(false, std::memory_order_relaxed);
  }
}

bool ParseOptions(int argc, char** argv, int first, Options* o) {
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name, std::string* out) {
      const std::string prefix = std::string(name) + "=";
      if (a.rfind(prefix, 0) != 0) return false;
      *out = a.substr(prefix.size());
      return true;
    };
    std::string v;
    if (value("--presses", &v)) o->presses = std::max(1, std::atoi(v.c_str()));
    else if (value("--key", &v)) o->key = v;
    else if (value("--hold-ms", &v)) o->holdMs = std::max(1, std::atoi(v.c_str()));
    else if (value("--chord-ms", &v)) o->chordMs = std::max(0, std::atoi(v.c_str()));
    else if (value("--warmup", &v)) o->warmup = std::max(0, std::atoi(v.c_str()));
    else if (value("--midi", &v)) o->midiPort = v;
    else if (value("--note", &v)) o->note = std::atoi(v.c_str());
    else {
      std::fprintf(stderr, "latency: unknown option %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "bare-jack") return BareJack();
  Options options;
  if ((mode != "jack" && mode != "pulse") || argc < 3 || !ParseOptions(argc, argv, 3, &options)) {
    std::fprintf(stderr, "usage: tess_latency_probe jack CLIENT|pulse SOURCE [--presses=N] [--key=KEYSYM] "
                         "[--hold-ms=N] [--chord-ms=N] [--midi=PORT --note=N]\n       tess_latency_probe bare-jack\n");
    return 2;
  }
  if (mode == "jack") {
    JackRecorder recorder;
    if (!recorder.Open(argv[2])) return 1;
    countsXruns = true;
    SleepMs(200);
    return options.midiPort.empty() ? Measure(options) : MeasureMidi(options, recorder.rate);
  }
  PulseRecorder recorder;
  if (!recorder.Open(argv[2])) return 1;
  SleepMs(300);
  return Measure(options);
}
