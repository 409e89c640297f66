#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/mixer/AudioSource.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

namespace output_watch {
// A running output that has not asked for sound for this long is taken as gone.
// Long enough for a sound server that stalls a new stream for a while.
inline constexpr std::chrono::milliseconds kStallLimit{2500};
inline constexpr std::chrono::milliseconds kPollPeriod{50};
inline constexpr const char* kFailedMessage = "Tessarine: the sound output stopped; playing on silently.\n";
}  // namespace output_watch

// Stands between an output and the mix. While the output works, its calls go
// straight through. When it fails (it says so, or its calls stop coming) the
// output is cut off for good, the failure is told once on stderr, and a null
// clock takes over pulling the mix, so voices keep advancing in real time
// and passes still end.
class OutputWatchdog final : public AudioSource {
 public:
  OutputWatchdog(SoundOutput& output, AudioSource& mix, std::chrono::milliseconds stallLimit);  // GUI thread
  ~OutputWatchdog() override;  // stops the fallback clock; the output must be stopped first
  OutputWatchdog(const OutputWatchdog&) = delete;
  OutputWatchdog& operator=(const OutputWatchdog&) = delete;

  // The output's calls.  // audio thread
  void Render(float* stereo, std::uint32_t frames) noexcept override;
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override;

  // Begins watching (the output has just been started).  // GUI thread
  void Start();
  bool FailedOver() const { return failed.load(std::memory_order_acquire); }

 private:
  bool Enter() noexcept;
  void Leave() noexcept;
  void Watch();
  void FailOver();

  SoundOutput& output;
  AudioSource& mix;
  const std::chrono::milliseconds stallLimit;
  std::atomic<bool> failed{false};
  std::atomic<bool> inside{false};
  std::atomic<std::uint64_t> calls{0};
  std::unique_ptr<SoundOutput> fallback;
  std::mutex mutex;  // GUI thread and watcher only
  std::condition_variable wake;
  bool quit = false;
  std::thread watcher;
};

}  // namespace tessarine
