// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/jack/JackMicrophone.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/output/MicrophoneFeed.h"
#include "platform/jack/JackClient.h"

namespace tessarine {

namespace {

constexpr std::chrono::milliseconds kConnectorEndWait{1000};
// Names shown in the status before the rest are only counted.
constexpr std::size_t kNamesShown = 3;

std::string OwnPrefix(jack_client_t* client) { return std::string(jack_get_client_name(client)) + ":"; }

bool IsOwn(const std::string& port, const std::string& own) { return port.compare(0, own.size(), own) == 0; }

// The other ports `port` is connected to, added to `peers` once each.
void AddConnections(jack_client_t* client, jack_port_t* port, std::vector<std::string>* peers) {
  const char** names = jack_port_get_all_connections(client, port);
  if (names == nullptr) return;
  for (const char** p = names; *p != nullptr; ++p)
    if (std::find(peers->begin(), peers->end(), *p) == peers->end()) peers->emplace_back(*p);
  jack_free(names);
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
  return text;
}

// Connects a link whichever way it runs: out of our output ports, into our inputs.
void Connect(jack_client_t* client, const JackLink& link) {
  jack_port_t* ours = jack_port_by_name(client, link.ours.c_str());
  if (ours == nullptr) return;
  if ((jack_port_flags(ours) & JackPortIsOutput) != 0)
    jack_connect(client, link.ours.c_str(), link.theirs.c_str());
  else
    jack_connect(client, link.theirs.c_str(), link.ours.c_str());
}

}  // namespace

std::vector<std::string> JackCaptureSources(jack_client_t* client) {
  std::vector<std::string> physical, other;
  const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  if (names == nullptr) return physical;
  const std::string own = OwnPrefix(client);
  for (const char** p = names; *p != nullptr; ++p) {
    if (IsOwn(*p, own)) continue;
    jack_port_t* port = jack_port_by_name(client, *p);
    const bool isPhysical = port != nullptr && (jack_port_flags(port) & JackPortIsPhysical) != 0;
    (isPhysical ? physical : other).emplace_back(*p);
  }
  jack_free(names);
  physical.insert(physical.end(), other.begin(), other.end());
  return physical;
}

std::vector<std::string> JackSourcePorts(jack_client_t* client, const std::string& source) {
  // The program's own ports are none of them: the microphone would hear itself.
  std::vector<std::string> found;
  if (source.empty()) return found;
  for (const std::string& port : JackCaptureSources(client)) {
    if (port == source) return {port};
    if (found.size() < 2 && port.compare(0, source.size() + 1, source + ":") == 0) found.push_back(port);
  }
  return found;
}

// What the microphone and its connector share. The connector makes the
// chosen source's connections on a thread of its own: a connection waits on
// the server, which may stall, and the GUI thread must not.
struct JackMicrophone::Links {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable ended;
  bool quit = false;
  bool done = false;
  std::string wanted;             // the chosen source; empty: none
  bool changed = true;            // a new choice: what was linked for the old one goes
  bool looked = false;            // the connector has looked for the choice since it was made
  bool present = false;           // the chosen source's ports are there
  std::vector<JackLink> linked;   // the connections made for the choice
  std::vector<JackLink> restore;  // the user's connections of the microphone before, made once
  std::string inLeft, inRight;

  // The connector's thread: links the choice whenever its source is there
  // and was not (a port connected by hand and cut by hand stays cut).
  void Run(const std::shared_ptr<JackClient>& client) {
    bool needed = false;
    std::vector<JackLink> drop;
    std::unique_lock<std::mutex> lock(mutex);
    std::vector<JackLink> again = std::move(restore);
    while (!quit) {
      if (changed) {
        drop.insert(drop.end(), linked.begin(), linked.end());
        linked.clear();
        changed = false;
        looked = false;
        present = false;
        needed = !wanted.empty();
      }
      const std::string source = wanted;
      lock.unlock();
      std::vector<JackLink> made;
      bool there = false;
      if (!drop.empty() || !again.empty() || !source.empty()) {
        client->WithHandle([&](jack_client_t* c) {
          for (const JackLink& link : drop) jack_disconnect(c, link.theirs.c_str(), link.ours.c_str());
          for (const JackLink& link : again) Connect(c, link);
          const std::vector<std::string> from = JackSourcePorts(c, source);
          there = !from.empty();
          if (!there || !needed) return;
          // A mono source goes to both sides.
          made = {{inLeft, from[0]}, {inRight, from[std::min<std::size_t>(1, from.size() - 1)]}};
          for (const JackLink& link : made) Connect(c, link);
        });
      }
      drop.clear();
      again.clear();
      lock.lock();
      if (changed) {
        // Made for a choice given up meanwhile: undone in the next round.
        linked.insert(linked.end(), made.begin(), made.end());
      } else {
        if (!made.empty()) linked = std::move(made);
        needed = !there && !source.empty();  // linked again once it is back
        present = there;
        looked = true;
      }
      wake.wait_for(lock, std::chrono::milliseconds(jack_microphone::kLookMs), [this] { return quit || changed; });
    }
    done = true;
    ended.notify_all();
  }
};

JackMicrophone::JackMicrophone(std::shared_ptr<JackClient> c, JackMicrophoneSeat& s, MicrophoneFeed& f, Ports p,
                               const std::string& source, std::vector<JackLink> restore)
    : client(std::move(c)), seat(s), feed(f), ports(p), links(std::make_shared<Links>()) {
  for (std::size_t i = 0; i < ports.size(); ++i) names[i] = jack_port_name(ports[i]);
  links->wanted = source;
  links->restore = std::move(restore);
  links->inLeft = names[2];
  links->inRight = names[3];
  try {
    std::thread([l = links, c = client] { l->Run(c); }).detach();
  } catch (const std::system_error&) {
    links->done = true;  // no thread to be had: what is connected by hand still passes
  }
}

JackMicrophone::~JackMicrophone() {
  {
    std::unique_lock<std::mutex> lock(links->mutex);
    links->quit = true;
    links->wake.notify_all();
    // A connection under way while the server stalls is left to finish by itself.
    links->ended.wait_for(lock, kConnectorEndWait, [this] { return links->done; });
  }
  seat.Leave(*this, UsersLinks());
  client->ReleasePorts({ports.begin(), ports.end()});
}

std::vector<JackLink> JackMicrophone::UsersLinks() {
  std::vector<JackLink> all;
  client->WithHandle([&](jack_client_t* c) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      std::vector<std::string> peers;
      AddConnections(c, ports[i], &peers);
      for (std::string& peer : peers) all.push_back({names[i], std::move(peer)});
    }
  });
  std::lock_guard<std::mutex> lock(links->mutex);
  std::erase_if(all, [this](const JackLink& link) {
    return std::find(links->linked.begin(), links->linked.end(), link) != links->linked.end();
  });
  return all;
}

void JackMicrophone::Begin(jack_nframes_t frames) noexcept {
  for (std::size_t i = 0; i < ports.size(); ++i)
    buffers[i] = static_cast<float*>(jack_port_get_buffer(ports[i], frames));
}

void JackMicrophone::Chunk(std::uint32_t at, std::uint32_t frames) noexcept {
  const float* inLeft = buffers[2] + at;
  const float* inRight = buffers[3] + at;
  for (std::uint32_t i = 0; i < frames; ++i) {
    capture[2 * i] = inLeft[i];
    capture[2 * i + 1] = inRight[i];
  }
  // Written and read in the same cycle, right after the mix's chunk: the
  // rings hand over this very chunk.
  feed.Capture(capture.data(), frames);
  feed.Pull(mixed.data(), frames);
  float* outLeft = buffers[0] + at;
  float* outRight = buffers[1] + at;
  for (std::uint32_t i = 0; i < frames; ++i) {
    outLeft[i] = mixed[2 * i];
    outRight[i] = mixed[2 * i + 1];
  }
}

void JackMicrophone::Silence(jack_nframes_t frames) noexcept {
  std::fill(buffers[0], buffers[0] + frames, 0.0f);
  std::fill(buffers[1], buffers[1] + frames, 0.0f);
}

void JackMicrophone::SetPassThrough(const std::string& source) {
  std::lock_guard<std::mutex> lock(links->mutex);
  if (source == links->wanted) return;
  links->wanted = source;
  links->changed = true;
  links->wake.notify_all();
}

bool JackMicrophone::Alive() const { return !client->Lost(); }

MicrophoneStatus JackMicrophone::Status() {
  MicrophoneStatus status;
  status.where = std::string("JACK ports ") + jack_microphone::kOutLeft + "/" + jack_microphone::kOutRight +
                 "; pass-through from " + jack_microphone::kInLeft + "/" + jack_microphone::kInRight;
  std::vector<std::string> out, in;
  client->WithHandle([&](jack_client_t* c) {
    AddConnections(c, ports[0], &out);
    AddConnections(c, ports[1], &out);
    AddConnections(c, ports[2], &in);
    AddConnections(c, ports[3], &in);
  });
  status.recording = !out.empty();
  status.recordingWords = out.empty() ? "nothing connected to mic_out" : "mic_out connected to " + Listed(out);
  status.passThrough =
      in.empty() ? "nothing connected to mic_in: connect your microphone to it" : "mic_in connected to " + Listed(in);
  std::lock_guard<std::mutex> lock(links->mutex);
  if (!links->wanted.empty() && links->looked && !links->present && !links->changed)
    status.passThrough += "; " + links->wanted + " is not there; connected to mic_in once it is";
  return status;
}

}  // namespace tessarine
