// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/osc/OscReceiver.h"

#include <lo/lo.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "input/OscCommands.h"

namespace tessarine {

namespace {

// The largest UDP datagram.
constexpr std::size_t kMaxDatagram = 65536;

}  // namespace

// onQueued may be empty: Receive tests wake before calling it. No socket or thread exists until
// Listen succeeds.
OscReceiver::OscReceiver(std::function<void()> onQueued) : wake(std::move(onQueued)) {}

OscReceiver::~OscReceiver() { Stop(); }

// A failed Listen leaves the receiver stopped, since the old socket is already gone and the
// members are set only at the end. error is written on every failure and so must not be null.
bool OscReceiver::Listen(const std::string& address, int port, std::string* error) {
  Stop();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); rc != 0) {
    *error = "OSC cannot listen on " + address + ": " + gai_strerror(rc);
    return false;
  }
  int fd = -1;
  std::string why;
  // A host name can resolve to several addresses, IPv4 and IPv6 alike. The first that binds is
  // kept and the loop ends; why holds the reason of the last bind that failed.
  for (addrinfo* ai = found; ai != nullptr && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      why = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *error = "OSC cannot listen on " + address + " port " + service + ": " + why;
    return false;
  }
  // Run waits in poll without a timeout, so Stop needs a descriptor of its own to wake it.
  stopFd = eventfd(0, EFD_CLOEXEC);
  if (stopFd < 0) {
    close(fd);
    *error = std::string("OSC cannot start: ") + std::strerror(errno);
    return false;
  }
  // Both descriptors must be set before the thread starts, because Run reads them at once.
  socket = fd;
  thread = std::thread([this] { Run(); });
  return true;
}

// A negative socket means no thread runs, so a second Stop does nothing. The thread is joined
// before the descriptors are closed; otherwise it could poll a number the system has already given
// to something else. Calling this on the receiving thread would make it join itself.
void OscReceiver::Stop() {
  if (socket < 0) return;
  const std::uint64_t one = 1;
  if (write(stopFd, &one, sizeof one) < 0) {
    // The thread also ends when its socket closes under it; nothing else can be done.
  }
  thread.join();
  close(socket);
  close(stopFd);
  socket = -1;
  stopFd = -1;
}

void OscReceiver::Run() {
  std::vector<unsigned char> buffer(kMaxDatagram);
  std::array<pollfd, 2> fds{pollfd{socket, POLLIN, 0}, pollfd{stopFd, POLLIN, 0}};
  while (true) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop signal is looked at before the socket, so datagrams still waiting are left unread.
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    const ssize_t size = recv(socket, buffer.data(), buffer.size(), 0);
    if (size < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    Receive(buffer.data(), static_cast<std::size_t>(size));
  }
}

void OscReceiver::Receive(const void* data, std::size_t size) {
  // liblo validates the whole message; a bundle or anything malformed fails here.
  int result = 0;
  lo_message message = lo_message_deserialise(const_cast<void*>(data), size, &result);
  if (message == nullptr) {
    ignored.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const char* path = lo_get_path(const_cast<void*>(data), static_cast<ssize_t>(size));
  const char* types = lo_message_get_types(message);
  const int argc = lo_message_get_argc(message);
  lo_arg** argv = lo_message_get_argv(message);
  std::array<OscArgument, 4> args{};
  // At most four arguments fit in args; a message with five is counted as ignored and its
  // arguments are never read.
  bool taken = path != nullptr && types != nullptr && argc >= 0 && argc <= static_cast<int>(args.size());
  for (int i = 0; taken && i < argc; ++i) {
    args[static_cast<std::size_t>(i)].type = types[i];
    switch (types[i]) {
      case LO_INT32: args[static_cast<std::size_t>(i)].number = argv[i]->i; break;
      case LO_INT64: args[static_cast<std::size_t>(i)].number = static_cast<double>(argv[i]->h); break;
      case LO_FLOAT: args[static_cast<std::size_t>(i)].number = argv[i]->f; break;
      case LO_DOUBLE: args[static_cast<std::size_t>(i)].number = argv[i]->d; break;
      // Other types, a string for example, pass on their type letter with the number left at its
      // default; OscCommandFor decides whether they fit.
      default: break;
    }
  }
  InputCommand command;
  if (taken)
    taken = OscCommandFor(path, std::span<const OscArgument>(args.data(), static_cast<std::size_t>(argc)), &command);
  // argv belongs to the message, so it is freed only after the numbers are copied out.
  lo_message_free(message);
  if (!taken) {
    ignored.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // A command the queue refuses wakes nobody and is not added to ignored here, because Ignored()
  // adds queue.Dropped() itself.
  if (queue.Push(command) && wake) wake();
}

}  // namespace tessarine
