// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

// A piece of the program that runs in the JACK client's process cycle: the
// sound output's ports, the MIDI input's port.
class JackPart {
 public:
  virtual ~JackPart() = default;
  // Once per cycle, with the cycle's frame count. Never allocates, locks,
  // waits or logs.  // JACK's process thread
  virtual void Process(jack_nframes_t frames) noexcept = 0;
};

// The program's one client on a JACK server. The sound output and the MIDI
// input both live on it, so a copy of the program is one client with one
// name, one process thread and all its ports, which a patchbay keeps.
//
// Whatever the server does, no callback of the client runs on freed memory:
// the client and everything its callbacks reach are freed only once
// jack_client_close has returned. That close, and the ports' unregistering,
// wait on the server; they run on a thread of their own, so that a server
// that stalls (stopped, swapped out) never holds up the program.
//
// The JACK library frees by itself every client still open when a client
// opens after a server died. So a lost client's handle is closed before any
// other client of the program opens (its parts may still hold the object),
// and the program's threads reach the handle only through WithHandle.
class JackClient : public std::enable_shared_from_this<JackClient> {
 public:
  // The program's client on the running server: the one its parts share
  // while it is open and not lost, else a new one, activated. Null, with the
  // reason in `error`, when no server answers.  // GUI thread or the output watch
  static std::shared_ptr<JackClient> Shared(std::string* error);
  // The shared client when one is open and not lost; null otherwise.  // any thread but JACK's
  static std::shared_ptr<JackClient> Existing();
  // The name the server gave the shared client; empty when there is none.  // any thread but JACK's
  static std::string CurrentName();
  // Waits up to `limit` for the clients and ports being let go to be let go
  // (at the program's end, so that the server is left tidy).  // GUI thread
  static void FinishClosing(std::chrono::milliseconds limit);
  // Keeps the JACK library's own complaints off stderr; the program says
  // what went wrong itself.  // any thread
  static void SilenceLibrary();
  // A client of its own for one look at the server (the lists), to be given
  // to CloseLook; null without a server.  // GUI thread
  static jack_client_t* OpenLook();
  static void CloseLook(jack_client_t* look);

  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  // Runs use(handle) while the client is open, so that a lost client's
  // handle is not closed under it; false, without running it, once closed.
  // Every call on the handle but from the process callback goes through
  // here.  // not JACK's threads
  template <typename Use>
  bool WithHandle(Use&& use) {
    std::lock_guard<std::mutex> lock(handleMutex);
    if (client == nullptr) return false;
    use(client);
    return true;
  }
  const std::string& Name() const { return name; }
  std::uint32_t SampleRate() const { return rate; }  // the server's, at open
  // The period the server runs now; follows every change.  // any thread
  std::uint32_t BufferFrames() const { return bufferFrames.load(std::memory_order_relaxed); }
  std::uint64_t Xruns() const { return xruns.load(std::memory_order_relaxed); }
  // The server went away, or threw the client out: nothing runs any more.  // any thread
  bool Lost() const { return lost.load(std::memory_order_acquire); }
  // The server now runs at another rate than at open.  // any thread
  bool RateChanged() const { return rateChanged.load(std::memory_order_acquire); }

  // Runs `part` in every cycle from now on, until Remove. False when the
  // client has no room for another part.  // not JACK's threads
  bool Add(JackPart* part);
  // Returns once the process thread is out of `part` for good; waits for at
  // most the cycle under way, never for the server.  // not JACK's threads
  void Remove(JackPart* part);

  // Registers an audio or MIDI port; null when the server refuses.  // not JACK's threads
  jack_port_t* RegisterPort(const std::string& portName, const char* type, unsigned long flags);
  // Lets the ports go: waits up to a second for the server, then leaves it
  // to a thread of its own. The caller no longer touches them (Remove first).  // not JACK's threads
  void ReleasePorts(std::vector<jack_port_t*> ports);

  static constexpr std::size_t kMaxParts = 4;
  // The name asked for; a second copy on the same server gets another.
  static constexpr const char* kPlainName = "Tessarine";

 private:
  explicit JackClient(jack_client_t* handle);
  bool Activate();
  void CloseHandle();
  static void Close(JackClient* self);  // the shared pointer's deleter
  // Closes the handles of the program's lost clients.  // with the opening lock held
  static void CloseLostClients();

  static int OnProcess(jack_nframes_t frames, void* arg);
  static int OnBufferSize(jack_nframes_t frames, void* arg);
  static int OnSampleRate(jack_nframes_t frames, void* arg);
  static int OnXrun(void* arg);
  static void OnShutdown(jack_status_t code, const char* reason, void* arg);

  std::mutex handleMutex;  // guards client; never taken by JACK's threads
  jack_client_t* client;   // null once closed
  const std::string name;
  const std::uint32_t rate;
  std::array<std::atomic<JackPart*>, kMaxParts> parts{};
  // Odd while the process callback runs the parts: Remove waits it out.
  std::atomic<std::uint64_t> cycle{0};
  std::atomic<std::uint32_t> bufferFrames{0};
  std::atomic<std::uint64_t> xruns{0};
  std::atomic<bool> lost{false};
  std::atomic<bool> rateChanged{false};
};

}  // namespace tessarine
