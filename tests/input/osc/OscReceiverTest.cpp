// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/osc/OscReceiver.h"

#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

// Tests OscReceiver first with datagrams handed straight to Receive, then through a real UDP
// socket on the loopback address. Serialised turns a liblo message into the bytes of one datagram
// and frees the message, so the caller must not use it again. A datagram that decodes to a command
// is queued and calls the wake function; one that does not is counted by Ignored and wakes nobody.
std::vector<unsigned char> Serialised(const char* path, lo_message message) {
  std::size_t size = 0;
  // Given no buffer, liblo allocates one itself, which the caller has to free; hence the copy into
  // a vector first.
  void* data = lo_message_serialise(message, path, nullptr, &size);
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  std::free(data);
  lo_message_free(message);
  return bytes;
}


// The result is 32 bytes: the 20 characters of the path padded with zeros to 24, then ",i" padded
// to 4, then the 4 bytes of the key.
std::vector<unsigned char> Press(int key) {
  lo_message m = lo_message_new();
  lo_message_add_int32(m, key);
  return Serialised("/tessarine/key/press", m);
}

TEST(OscReceiver, DecodedMessagesAreQueuedAndTheRestCounted) {
  int wakes = 0;
  OscReceiver receiver([&wakes] { ++wakes; });
  const auto press = Press(26);
  receiver.Receive(press.data(), press.size());
  lo_message master = lo_message_new();
  lo_message_add_float(master, 70.0f);
  const auto volume = Serialised("/tessarine/master", master);
  receiver.Receive(volume.data(), volume.size());
  EXPECT_EQ(wakes, 2);
  InputCommand command;
  ASSERT_TRUE(receiver.Queue().Pop(&command));
  EXPECT_EQ(command.kind, InputCommandKind::Press);
  EXPECT_EQ(command.key, 26);
  ASSERT_TRUE(receiver.Queue().Pop(&command));
  EXPECT_EQ(command.kind, InputCommandKind::MasterVolume);
  EXPECT_EQ(command.value, 70);

  // Cut short, a flipped type tag, a bundle, nothing at all, an unknown address.
  std::vector<std::vector<unsigned char>> bad = {std::vector<unsigned char>(press.begin(), press.end() - 4),
                                                 press, {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                                 {}, {}};
  // With 32 bytes, index 25 is the tag letter, just after the comma at 24.
  bad[1][press.size() - 7] = 's';  // ",i" becomes ",s" with an int's bytes as the string
  lo_message unknown = lo_message_new();
  bad[4] = Serialised("/tessarine/key/hold", unknown);
  for (const auto& datagram : bad) receiver.Receive(datagram.data(), datagram.size());
  EXPECT_EQ(receiver.Ignored(), bad.size());
  EXPECT_FALSE(receiver.Queue().Pop(&command));
  EXPECT_EQ(wakes, 2);
}

TEST(OscReceiver, ListensOnTheLoopbackAddressAndSaysWhyNot) {
  // The wake comes while the test sleeps in its loop, so from another thread, and the counter has
  // to be atomic.
  std::atomic<int> wakes{0};
  OscReceiver receiver([&wakes] { wakes.fetch_add(1); });
  // A free port: the system's choice for a socket closed again.
  int probe = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0, left by the zeroed address, lets the system choose; getsockname then writes the choice
  // back into addr, which is also where the datagram is sent later.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t length = sizeof addr;
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &length);
  const int port = ntohs(addr.sin_port);

  std::string error;
  // The probe socket still holds the port here, so it must stay open until the failures have been
  // checked and be closed before the Listen meant to succeed.
  EXPECT_FALSE(receiver.Listen("127.0.0.1", port, &error)) << "the port is taken";
  EXPECT_NE(error.find("cannot listen on 127.0.0.1 port " + std::to_string(port)), std::string::npos) << error;
  EXPECT_FALSE(receiver.Listen("no such host.invalid", port, &error));
  EXPECT_NE(error.find("no such host.invalid"), std::string::npos) << error;
  close(probe);

  ASSERT_TRUE(receiver.Listen("127.0.0.1", port, &error)) << error;
  int sender = socket(AF_INET, SOCK_DGRAM, 0);
  const auto press = Press(13);
  sendto(sender, press.data(), press.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // The wait ends at the first wake; five seconds is the limit, so a lost datagram fails the test
  // and does not hang it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (wakes.load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  InputCommand command;
  // Popped once without a retry, so the receiver must queue the command before it calls the wake
  // function.
  ASSERT_TRUE(receiver.Queue().Pop(&command));
  EXPECT_EQ(command.key, 13);
  close(sender);
  receiver.Stop();
  EXPECT_FALSE(receiver.Listening());
  ASSERT_TRUE(receiver.Listen("127.0.0.1", port, &error)) << "the port is free again after Stop: " << error;
}

}  // namespace
}  // namespace tessarine
