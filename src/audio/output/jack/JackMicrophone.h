// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <jack/jack.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/output/VirtualMicrophone.h"

namespace tessarine {

class JackClient;
class JackMicrophone;

namespace jack_microphone {
inline constexpr const char* kOutLeft = "mic_out_L";
inline constexpr const char* kOutRight = "mic_out_R";
inline constexpr const char* kInLeft = "mic_in_L";
inline constexpr const char* kInRight = "mic_in_R";
// The most frames the output's cycle hands over at once.
inline constexpr std::uint32_t kMaxChunkFrames = 512;
// How often the chosen source is looked for while it is not there.
inline constexpr int kLookMs = 300;
}  // namespace jack_microphone

// A connection between one of the microphone's ports and another client's,
// by full port names.
struct JackLink {
  std::string ours;
  std::string theirs;
  bool operator==(const JackLink&) const = default;
};

// What a JACK microphone sits in: the output whose process cycle runs it.
class JackMicrophoneSeat {
 public:
  virtual ~JackMicrophoneSeat() = default;
  // Returns once the cycle is out of `microphone` for good. `links` are the
  // connections the user made to its ports, made again for the next one.  // GUI thread or the output watch
  virtual void Leave(JackMicrophone& microphone, std::vector<JackLink> links) = 0;
};

// The virtual microphone on JACK: the ports mic_out_L/mic_out_R carry the
// microphone's mix and mic_in_L/mic_in_R take the pass-through, on the
// output's client. The output renders the mix once per cycle and hands each
// chunk of it on (Chunk), so the microphone's share, the capture and the
// speakers' share all meet in one process callback: the feed's rings are
// written and read in the same cycle and never drift. Whatever is
// connected to mic_in passes through (at its volume, unless muted); a
// chosen source (a port, or a client's first two outputs) is connected to
// mic_in by the microphone, again whenever it comes back, and disconnected
// when another is chosen.
class JackMicrophone final : public VirtualMicrophone {
 public:
  // The ports, registered on `client`: mic_out_L, mic_out_R, mic_in_L, mic_in_R.
  using Ports = std::array<jack_port_t*, 4>;
  JackMicrophone(std::shared_ptr<JackClient> client, JackMicrophoneSeat& seat, MicrophoneFeed& feed, Ports ports,
                 const std::string& source, std::vector<JackLink> restore);
  // Leaves the seat first, then lets the ports go.
  ~JackMicrophone() override;
  JackMicrophone(const JackMicrophone&) = delete;
  JackMicrophone& operator=(const JackMicrophone&) = delete;

  // The output's process cycle: the ports' buffers once per cycle, then
  // each chunk of the mix once the feed has taken it, or silence for a
  // cycle without the mix.  // JACK's process thread
  void Begin(jack_nframes_t frames) noexcept;
  void Chunk(std::uint32_t at, std::uint32_t frames) noexcept;
  void Silence(jack_nframes_t frames) noexcept;

  // GUI thread.
  void SetPassThrough(const std::string& source) override;
  bool PassesWhatIsConnected() const override { return true; }
  bool Alive() const override;
  MicrophoneStatus Status() override;

 private:
  struct Links;
  std::vector<JackLink> UsersLinks();

  const std::shared_ptr<JackClient> client;
  JackMicrophoneSeat& seat;
  MicrophoneFeed& feed;
  const Ports ports;
  std::array<std::string, 4> names;  // the ports' full names
  std::shared_ptr<Links> links;      // shared with the thread that connects the chosen source
  // JACK's process thread only.
  std::array<float*, 4> buffers{};
  std::array<float, std::size_t{2} * jack_microphone::kMaxChunkFrames> capture{};
  std::array<float, std::size_t{2} * jack_microphone::kMaxChunkFrames> mixed{};
};

// The audio outputs of the server's other clients that may be passed
// through, by full port name: the physical capture ports first.  // not JACK's threads
std::vector<std::string> JackCaptureSources(jack_client_t* client);

// The ports `source` names: the port of that name, else the first two
// audio outputs of the client of that name; empty when there are none.  // not JACK's threads
std::vector<std::string> JackSourcePorts(jack_client_t* client, const std::string& source);

}  // namespace tessarine
