// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "input/InputQueue.h"

namespace tessarine {

// Takes OSC messages on one UDP address and port. liblo 0.31 binds its own
// servers to every address, so the socket is the program's own (bound to
// 127.0.0.1 unless the user names another address) and liblo decodes what
// arrives. The receiving thread only decodes, queues the command and wakes
// the GUI thread; whatever is malformed or unknown is dropped and counted.
class OscReceiver {
 public:
  // onQueued is called on the receiving thread after each queued command.
  explicit OscReceiver(std::function<void()> onQueued);
  ~OscReceiver();
  OscReceiver(const OscReceiver&) = delete;
  OscReceiver& operator=(const OscReceiver&) = delete;

  // Stops listening, then listens on address:port. False with the reason
  // when the address cannot be had.  // GUI thread
  bool Listen(const std::string& address, int port, std::string* error);
  void Stop();  // GUI thread
  bool Listening() const { return socket >= 0; }

  // The commands that have arrived, for the GUI thread to pop.
  InputQueue& Queue() { return queue; }
  // Messages ignored: malformed, unknown, out of range, or queued beyond the ring.  // any thread
  std::uint64_t Ignored() const { return ignored.load(std::memory_order_relaxed) + queue.Dropped(); }

  // One datagram, as the receiving thread handles it (tests feed it directly).
  void Receive(const void* data, std::size_t size);

 private:
  void Run();

  std::function<void()> wake;
  InputQueue queue;
  std::atomic<std::uint64_t> ignored{0};
  int socket = -1;
  int stopFd = -1;
  std::thread thread;
};

}  // namespace tessarine
