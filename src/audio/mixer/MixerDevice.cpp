// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mixer/MixerDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "audio/mixer/Config.h"
#include "audio/mixer/MixerVoice.h"
#include "audio/mixer/SampleData.h"

namespace tessarine {

// The state the audio thread reads: the voice slots and the render cycle
// counter that tells the GUI side when a released voice is no longer touched.
class MixerCore {
 public:
  explicit MixerCore(std::uint32_t rate) : outputRate(rate), scratch(mixer::kScratchFrames * 2) {
    for (auto& s : slots) s.store(nullptr, std::memory_order_relaxed);
  }
  ~MixerCore() = default;

  // GUI thread (any thread, serialised by the mutex).
  int Register(MixerVoice* voice) {
    std::lock_guard<std::mutex> lock(guiMutex);
    SweepLocked();
    for (std::uint32_t i = 0; i < mixer::kMaxVoices; ++i) {
      if (!used[i]) {
        used[i] = true;
        slots[i].store(voice, std::memory_order_release);
        std::uint32_t count = slotCount.load(std::memory_order_relaxed);
        if (i + 1 > count) slotCount.store(i + 1, std::memory_order_release);
        Kick();
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Unlinks the slot (if any) and keeps `keep` alive until the audio thread
  // can no longer hold a pointer into it.
  void Retire(int slot, std::shared_ptr<const void> keep) {
    std::lock_guard<std::mutex> lock(guiMutex);
    if (slot >= 0) slots[slot].store(nullptr, std::memory_order_seq_cst);
    const std::uint64_t cycle = renderCycle.load(std::memory_order_seq_cst);
    if (slot >= 0) used[slot] = false;
    if ((cycle & 1u) != 0) {
      retired.push_back({std::move(keep), cycle});
    } else {
      keep.reset();  // no render in progress, later ones cannot see it
    }
    SweepLocked();
  }

  void Sweep() {
    std::lock_guard<std::mutex> lock(guiMutex);
    SweepLocked();
  }

  // Sample storage against the ceiling.  // GUI thread
  bool Charge(std::uint64_t bytes) {
    if (ProcessMemoryHeadroom() < bytes + mixer::kMemoryReserve) return false;
    std::lock_guard<std::mutex> lock(guiMutex);
    if (bytes > sampleLimit || storedBytes > sampleLimit - bytes) return false;
    storedBytes += bytes;
    return true;
  }
  void Release(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(guiMutex);
    storedBytes -= std::min(bytes, storedBytes);
  }
  void SetSampleLimit(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(guiMutex);
    sampleLimit = bytes;
  }
  std::uint64_t StoredSampleBytes() {
    std::lock_guard<std::mutex> lock(guiMutex);
    return storedBytes;
  }

  // Tells the audio thread that a voice's wanted state has changed (after
  // the change is stored), so the next render mixes every voice again.  // any thread
  void Kick() {
    changes.fetch_add(1, std::memory_order_seq_cst);
    // Dekker fashion with WaitWhileIdle: either the waiter sees the change
    // or this sees the waiter, and then the lock orders the notification
    // after its check.
    if (waiters.load(std::memory_order_seq_cst) != 0) {
      { std::lock_guard<std::mutex> lock(waitMutex); }
      changed.notify_all();
    }
  }

  bool Idle() const noexcept {
    return changes.load(std::memory_order_acquire) == idleAt.load(std::memory_order_acquire);
  }

  // Output thread, between renders.
  void WaitWhileIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(waitMutex);
    waiters.fetch_add(1, std::memory_order_seq_cst);
    changed.wait_for(lock, limit, [this] {
      return changes.load(std::memory_order_seq_cst) != idleAt.load(std::memory_order_acquire);
    });
    waiters.fetch_sub(1, std::memory_order_seq_cst);
  }

  // Audio thread.
  void Render(float* out, std::uint32_t frames) noexcept {
    // Nothing sounded last time and nothing changed since: silence, without
    // looking at a voice.
    const std::uint64_t seen = changes.load(std::memory_order_acquire);
    if (seen == idleAt.load(std::memory_order_relaxed)) {
      std::memset(out, 0, sizeof(float) * 2 * frames);
      Tap(out, frames);
      return;
    }
    renderCycle.fetch_add(1, std::memory_order_seq_cst);
    std::memset(out, 0, sizeof(float) * 2 * frames);
    const std::uint32_t rate = outputRate.load(std::memory_order_acquire);
    const std::uint32_t count = slotCount.load(std::memory_order_acquire);
    bool sounding = false;
    bool ended = false;
    for (std::uint32_t i = 0; i < count; ++i) {
      // seq_cst, as Retire's store and its load of renderCycle are: only
      // then does the model forbid this load seeing a retired voice while
      // Retire sees an even cycle (on x86 it costs nothing).
      MixerVoice* v = slots[i].load(std::memory_order_seq_cst);
      if (v == nullptr) continue;
      // Only this thread writes endedSerial.
      const std::uint32_t endedBefore = v->endedSerial.load(std::memory_order_relaxed);
      v->Mix(out, frames, rate);
      sounding = sounding || v->Sounding();
      ended = ended || v->endedSerial.load(std::memory_order_relaxed) != endedBefore;
    }
    if (ended) {
      passEnds.fetch_add(1, std::memory_order_release);
      // Inside the odd render cycle, so that SetListener can wait it out.
      if (PassEndListener* l = listener.load(std::memory_order_seq_cst)) l->OnPassEnded();
    }
    renderCycle.fetch_add(1, std::memory_order_seq_cst);
    Tap(out, frames);
    for (std::uint32_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // A change made during this render has moved `changes` past `seen`, so
    // the next render still mixes.
    if (!sounding) idleAt.store(seen, std::memory_order_release);
  }

  void RenderInt16(std::int16_t* out, std::uint32_t frames) noexcept {
    // The tap hears silence too: it keeps time by the blocks it is given.
    if (Idle() && tap.load(std::memory_order_relaxed) == nullptr) {
      std::memset(out, 0, sizeof(std::int16_t) * 2 * frames);
      return;
    }
    while (frames > 0) {
      const std::uint32_t n = std::min(frames, mixer::kScratchFrames);
      Render(scratch.data(), n);
      for (std::uint32_t i = 0; i < 2 * n; ++i) out[i] = static_cast<std::int16_t>(std::lrint(scratch[i] * 32767.0f));
      out += 2 * n;
      frames -= n;
    }
  }

  // GUI thread. Waits (briefly, bounded) for a render that may still be
  // calling the previous listener.
  void SetListener(PassEndListener* l) {
    listener.store(l, std::memory_order_seq_cst);
    const std::uint64_t cycle = renderCycle.load(std::memory_order_seq_cst);
    if ((cycle & 1u) == 0) return;
    for (int i = 0; i < 20000 && renderCycle.load(std::memory_order_seq_cst) == cycle; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  std::uint64_t PassEnds() const { return passEnds.load(std::memory_order_acquire); }

  // The rate renders are played at; each render takes it once, whole.  // any thread
  std::uint32_t Rate() const { return outputRate.load(std::memory_order_acquire); }
  void SetRate(std::uint32_t rate) { outputRate.store(rate, std::memory_order_release); }

  // GUI thread. Dekker fashion with Tap: once the wait sees no render inside
  // the tap, every later one loads the new pointer.
  void SetTap(MixTap* t) {
    tap.store(t, std::memory_order_seq_cst);
    while (inTap.load(std::memory_order_seq_cst)) std::this_thread::yield();
  }

 private:
  void Tap(float* out, std::uint32_t frames) noexcept {
    inTap.store(true, std::memory_order_seq_cst);
    if (MixTap* t = tap.load(std::memory_order_seq_cst)) t->Take(out, frames);
    inTap.store(false, std::memory_order_release);
  }

  struct Retired {
    std::shared_ptr<const void> object;
    std::uint64_t cycle;
  };
  void SweepLocked() {
    if (retired.empty()) return;
    const std::uint64_t now = renderCycle.load(std::memory_order_seq_cst);
    std::erase_if(retired, [now](const Retired& r) { return now > r.cycle; });
  }

  std::atomic<std::uint32_t> outputRate;
  std::atomic<MixerVoice*> slots[mixer::kMaxVoices];
  std::atomic<std::uint32_t> slotCount{0};
  std::atomic<std::uint64_t> renderCycle{0};
  std::vector<float> scratch;  // audio thread only
  // Changes of any voice's wanted state, and the count at the start of the
  // last render after which nothing sounded (written by the audio thread).
  // Equal, they mean silence until the next change.
  std::atomic<std::uint64_t> changes{0};
  std::atomic<std::uint64_t> passEnds{0};
  std::atomic<PassEndListener*> listener{nullptr};
  std::atomic<MixTap*> tap{nullptr};
  std::atomic<bool> inTap{false};
  std::atomic<std::uint64_t> idleAt{0};
  std::atomic<int> waiters{0};
  std::mutex waitMutex;  // never taken by the audio thread
  std::condition_variable changed;

  std::mutex guiMutex;  // never taken by the audio thread
  bool used[mixer::kMaxVoices] = {};
  std::vector<Retired> retired;
  std::uint64_t storedBytes = 0;
  std::uint64_t sampleLimit = DefaultSampleMemoryLimit();
};

namespace {

// A static buffer or a duplicate. The GUI-side view of the transport lives
// here, so "playing" is answered without the audio thread.
class MixerBuffer final : public SoundBuffer {
 public:
  // The storage is charged to the core by the caller and given back here.
  MixerBuffer(std::shared_ptr<MixerCore> c, const WaveFormat& f, const SampleLayout& l, std::uint32_t bytes,
              std::uint64_t charged)
      : core(std::move(c)), format(f), layout(l), bufferBytes(bytes), charge(charged), frequency(f.samplesPerSec) {
    NewFill();
    voice = std::make_shared<MixerVoice>(core->Rate(), ClampedRate(frequency), 0, 0);
  }

  MixerBuffer(const MixerBuffer& original)
      : SoundBuffer(),
        core(original.core),
        format(original.format),
        layout(original.layout),
        bufferBytes(original.bufferBytes),
        data(original.data),
        frequency(original.frequency),
        volume(original.volume),
        pan(original.pan) {
    voice = std::make_shared<MixerVoice>(core->Rate(), ClampedRate(frequency), volume, pan);
    voice->data.store(data.get(), std::memory_order_relaxed);
    duplicate = true;
  }

  ~MixerBuffer() override {
    if (!duplicate) core->Release(charge);
    struct Holder {
      std::shared_ptr<MixerVoice> voice;
      std::shared_ptr<const SampleData> data;
    };
    auto holder = std::make_shared<Holder>(Holder{std::move(voice), std::move(data)});
    core->Retire(slot, std::move(holder));
  }

  // A buffer already published is filled in a fresh copy: the voices may be
  // reading it. A format kept as floats starts again from silence.
  DsResult Lock(void** where, std::uint32_t* bytes) override {
    if (duplicate || where == nullptr || bytes == nullptr) return ds::kErrInvalidCall;
    if (!fill && raw.empty()) {
      try {
        NewFill();
      } catch (const std::bad_alloc&) {
        return ds::kErrOutOfMemory;
      }
    }
    *where = LockedBytes();
    *bytes = bufferBytes;
    return ds::kOk;
  }

  DsResult Unlock(void* where, std::uint32_t) override {
    if (duplicate || where == nullptr || where != LockedBytes()) return ds::kErrInvalidParam;
    std::shared_ptr<const SampleData> decoded;
    if (fill) {
      // The byte past the whole frames may have landed in the padding.
      const std::size_t end = static_cast<std::size_t>(SampleData::kPadFrames + fill->frames) * fill->channels;
      std::fill(fill->pcm16.begin() + static_cast<std::ptrdiff_t>(end), fill->pcm16.end(), std::int16_t{0});
      decoded = std::move(fill);
      fill.reset();
    } else {
      try {
        decoded = DecodeSamples(layout, raw.data(), raw.size());
      } catch (const std::bad_alloc&) {
        return ds::kErrOutOfMemory;
      }
      std::vector<std::uint8_t>().swap(raw);  // one copy stays: the decoded one
    }
    // seq_cst, pairing with the render's load as the slots do (see Render).
    voice->data.store(decoded.get(), std::memory_order_seq_cst);
    core->Kick();
    std::swap(data, decoded);
    if (decoded) core->Retire(-1, std::move(decoded));
    return ds::kOk;
  }

  DsResult Play(std::uint32_t flags) override {
    if (slot < 0) {
      slot = core->Register(voice.get());
      if (slot < 0) return ds::kErrOutOfMemory;
    }
    const bool loop = (flags & ds::kPlayLooping) != 0;
    if (!IsPlaying()) ++serial;  // a new start; otherwise only the loop flag changes
    playing = true;
    looping = loop;
    rampIn = (flags & ds::kPlayRampIn) != 0;
    Publish();
    return ds::kOk;
  }

  DsResult Stop() override {
    playing = false;
    Publish();
    return ds::kOk;
  }

  DsResult SetCurrentPosition(std::uint32_t bytePosition) override {
    const std::uint32_t frame = bytePosition / layout.bytesPerFrame;
    ++seekSerial;
    voice->seek.store(static_cast<std::uint64_t>(seekSerial) << 32 | frame, std::memory_order_release);
    core->Kick();
    return ds::kOk;
  }

  DsResult SetFrequency(std::uint32_t hz) override {
    if (hz < ds::kMinFrequency || hz > ds::kMaxFrequency) return ds::kErrInvalidParam;
    if (hz == frequency) return ds::kOk;
    frequency = hz;
    voice->frequency.store(hz, std::memory_order_release);
    core->Kick();
    return ds::kOk;
  }

  DsResult GetFrequency(std::uint32_t* hz) override {
    if (hz == nullptr) return ds::kErrInvalidParam;
    *hz = frequency;
    return ds::kOk;
  }

  DsResult SetVolume(std::int32_t v) override {
    if (v < ds::kVolumeMin || v > 0) return ds::kErrInvalidParam;
    if (v == volume) return ds::kOk;
    volume = v;
    voice->volume.store(v, std::memory_order_release);
    core->Kick();
    return ds::kOk;
  }

  DsResult SetPan(std::int32_t p) override {
    if (p < ds::kPanLeft || p > ds::kPanRight) return ds::kErrInvalidParam;
    if (p == pan) return ds::kOk;
    pan = p;
    voice->pan.store(p, std::memory_order_release);
    core->Kick();
    return ds::kOk;
  }

  DsResult GetStatus(std::uint32_t* status) override {
    if (status == nullptr) return ds::kErrInvalidParam;
    *status = IsPlaying() ? ds::kStatusPlaying | (looping ? ds::kStatusLooping : 0u) : 0u;
    return ds::kOk;
  }

  DsResult Restore() override { return ds::kOk; }  // memory is never lost here

  std::uint32_t PlayFrame() const { return voice->positionFrame.load(std::memory_order_relaxed); }

 private:
  // 16-bit data is read straight into the voices' storage; other widths go
  // through a byte buffer, silent to begin with (0x80 for unsigned 8-bit),
  // so the byte past the data plays as silence.
  void NewFill() {
    if (layout.kind == SampleLayout::Kind::Signed16) {
      fill = data ? std::make_shared<SampleData>(*data) : MakeSampleStorage(layout, bufferBytes);
    } else {
      raw.assign(bufferBytes, layout.kind == SampleLayout::Kind::Unsigned8 ? std::uint8_t{0x80} : std::uint8_t{0});
    }
  }
  void* LockedBytes() {
    if (fill) return fill->pcm16.data() + SampleData::kPadFrames * fill->channels;
    return raw.empty() ? nullptr : raw.data();
  }

  // A file's own rate may lie outside what SetFrequency accepts.
  static std::uint32_t ClampedRate(std::uint32_t hz) { return std::clamp(hz, 1u, 4u * ds::kMaxFrequency); }

  bool IsPlaying() {
    if (playing && voice->endedSerial.load(std::memory_order_acquire) == serial) playing = false;
    return playing;
  }

  void Publish() {
    const std::uint64_t word = static_cast<std::uint64_t>(serial) << 32 | (playing ? MixerVoice::kPlaying : 0) |
                               (looping ? MixerVoice::kLooping : 0) | (rampIn ? MixerVoice::kRampIn : 0);
    if (voice->transport.exchange(word, std::memory_order_acq_rel) != word) core->Kick();
  }

  std::shared_ptr<MixerCore> core;
  WaveFormat format;
  SampleLayout layout;
  std::uint32_t bufferBytes = 0;
  std::uint64_t charge = 0;
  std::shared_ptr<SampleData> fill;  // being filled, not yet seen by a voice
  std::vector<std::uint8_t> raw;     // file bytes waiting to be decoded
  std::shared_ptr<const SampleData> data;
  std::shared_ptr<MixerVoice> voice;
  int slot = -1;
  bool duplicate = false;
  std::uint32_t frequency;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  bool playing = false;
  bool looping = false;
  bool rampIn = false;
  std::uint32_t serial = 0;
  std::uint32_t seekSerial = 0;
};

}  // namespace

namespace {
std::uint32_t PlayableRate(std::uint32_t rate) {
  return std::clamp(rate, mixer::kMinOutputRate, mixer::kMaxOutputRate);
}
}  // namespace

MixerDevice::MixerDevice(std::uint32_t rate) : core(std::make_shared<MixerCore>(PlayableRate(rate))) {}

std::uint32_t MixerDevice::OutputRate() const { return core->Rate(); }

void MixerDevice::FollowRate(std::uint32_t rate) { core->SetRate(PlayableRate(rate)); }

MixerDevice::~MixerDevice() = default;

DsResult MixerDevice::CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) {
  if (out == nullptr) return ds::kErrInvalidParam;
  out->reset();
  if (desc.format == nullptr || desc.bufferBytes == 0 || desc.bufferBytes > mixer::kMaxBufferBytes)
    return ds::kErrInvalidParam;
  SampleLayout layout;
  if (!PlayableLayout(*desc.format, &layout)) return ds::kErrBadFormat;
  core->Sweep();
  const std::uint64_t stored = StoredBytes(layout, desc.bufferBytes);
  if (!core->Charge(stored)) return ds::kErrOutOfMemory;
  try {
    *out = std::make_unique<MixerBuffer>(core, *desc.format, layout, desc.bufferBytes, stored);
  } catch (const std::bad_alloc&) {
    core->Release(stored);
    return ds::kErrOutOfMemory;
  }
  return ds::kOk;
}

DsResult MixerDevice::DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) {
  if (out == nullptr) return ds::kErrInvalidParam;
  out->reset();
  auto* source = dynamic_cast<MixerBuffer*>(&original);
  if (source == nullptr) return ds::kErrInvalidParam;
  try {
    *out = std::make_unique<MixerBuffer>(*source);
  } catch (const std::bad_alloc&) {
    return ds::kErrOutOfMemory;
  }
  return ds::kOk;
}

void MixerDevice::Render(float* stereo, std::uint32_t frames) noexcept { core->Render(stereo, frames); }

void MixerDevice::RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept {
  core->RenderInt16(stereo, frames);
}

void MixerDevice::SetSampleMemoryLimit(std::uint64_t bytes) { core->SetSampleLimit(bytes); }

std::uint64_t MixerDevice::SampleMemory() const { return core->StoredSampleBytes(); }

std::uint64_t ProcessMemoryHeadroom() {
  constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};
  struct rlimit space {};
  struct rlimit data {};
  const bool spaceLimited = getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
  const bool dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
  if (!spaceLimited && !dataLimited) return kUnlimited;
  // Pages of the whole address space, then (sixth) of data and stack.
  unsigned long long sizePages = 0, dataPages = 0, skip = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  const bool read = statm != nullptr && std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &sizePages, &skip, &skip,
                                                    &skip, &skip, &dataPages) == 6;
  if (statm != nullptr) std::fclose(statm);
  if (!read) return 0;  // limited, and nobody can say by how much: take nothing
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  auto left = [](std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; };
  std::uint64_t headroom = kUnlimited;
  if (spaceLimited) headroom = std::min<std::uint64_t>(headroom, left(space.rlim_cur, sizePages * page));
  if (dataLimited) headroom = std::min<std::uint64_t>(headroom, left(data.rlim_cur, dataPages * page));
  return headroom;
}

std::uint64_t DefaultSampleMemoryLimit() {
  if (const char* mb = std::getenv(mixer::kSampleMemoryVariable); mb != nullptr && *mb != '\0') {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(mb, &end, 10);
    if (*end == '\0' && v > 0 && v < (1ull << 44)) return v << 20;
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return mixer::kFallbackSampleMemory;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / mixer::kSampleMemoryShare;
}

bool MixerDevice::Idle() const noexcept { return core->Idle(); }

void MixerDevice::WaitWhileIdle(std::chrono::milliseconds limit) { core->WaitWhileIdle(limit); }

void MixerDevice::Wake() { core->Kick(); }

void MixerDevice::SetPassEndListener(PassEndListener* listener) { core->SetListener(listener); }

void MixerDevice::SetMixTap(MixTap* tap) { core->SetTap(tap); }

std::uint64_t MixerDevice::PassEnds() const { return core->PassEnds(); }

std::uint32_t MixerDevice::PlayFrame(SoundBuffer& buffer) {
  auto* b = dynamic_cast<MixerBuffer*>(&buffer);
  return b != nullptr ? b->PlayFrame() : 0;
}

}  // namespace tessarine
