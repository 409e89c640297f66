// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/rtmidi/RtMidiInput.h"

#include <RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "midi/AdapterSupport.h"
#include "midi/MidiMapping.h"

namespace tessarine {

namespace {

constexpr const char* kClientName = "Tessarine";
constexpr const char* kPortName = "midi_in";
// The kernel's loop-back client is no controller; our own ports never are.
constexpr const char* kThrough = "Midi Through";

// One RtMidi input: the library's thread pushes into its own queue, so every
// queue keeps a single producer.
struct Connection {
  std::unique_ptr<RtMidiIn> in;
  MidiQueue queue;
  MidiWaker* waker = nullptr;
  std::string source;  // empty for the virtual port
  int id = 0;
};

void OnMessage(double, std::vector<unsigned char>* message, void* user) {
  auto* connection = static_cast<Connection*>(user);  // RtMidi's thread
  if (message == nullptr || message->empty()) return;
  connection->queue.PushBytes(message->data(), message->size(), MidiNowUs());
  connection->waker->Wake();
}

void OnError(RtMidiError::Type, const std::string&, void*) {}

constexpr const char* kSequencerDevice = "/dev/snd/seq";

bool HasSequencer() { return access(kSequencerDevice, R_OK | W_OK) == 0; }

bool IsOurs(const std::string& name) { return name.rfind(kClientName, 0) == 0; }
bool IsHardware(const std::string& name) { return !IsOurs(name) && name.rfind(kThrough, 0) != 0; }

// The sequencer's sources but our own ports, numbered as --midi-input takes them.
std::vector<MidiSource> ListSources(RtMidiIn& lister) {
  std::vector<MidiSource> sources;
  const unsigned count = lister.getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = lister.getPortName(i);
    if (IsOurs(name)) continue;
    const bool hardware = IsHardware(name);
    sources.push_back({std::move(name), hardware});
  }
  return sources;
}

class AlsaMidiInput final : public MidiInput {
 public:
  explicit AlsaMidiInput(MidiWaker& guiWaker) : waker(guiWaker) {}

  bool Open(std::string* error) {
    try {
      lister = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
      lister->setErrorCallback(&OnError, nullptr);
      OpenVirtualPort();
    } catch (const RtMidiError& e) {
      *error = e.getMessage();
      return false;
    }
    return true;
  }

  void Drain(MidiChunkSink& sink) override {
    MidiChunk chunk;
    if (virtualPort)
      while (virtualPort->queue.Pop(&chunk)) sink.OnChunk(virtualPort->id, chunk);
    for (auto& c : sources)
      while (c->queue.Pop(&chunk)) sink.OnChunk(c->id, chunk);
    // What the closed ones had queued still counts, then their notes go.
    std::vector<std::unique_ptr<Connection>> finished;
    finished.swap(closed);
    for (auto& c : finished) {
      while (c->queue.Pop(&chunk)) sink.OnChunk(c->id, chunk);
      sink.OnChunk(c->id, MidiChunk::Gone(MidiNowUs()));
      droppedBefore += c->queue.Dropped();
    }
  }

  void Poll() override { Connect(); }

  std::vector<std::string> Sources() override { return SourceNames(Listed()); }

  void SelectSource(const std::string& source) override {
    choice = source;
    for (auto& c : sources) Close(std::move(c));
    sources.clear();
    if (choice == midi_setting::kNoInput) {
      if (virtualPort) Close(std::move(virtualPort));  // off altogether, the port others connect to as well
      return;
    }
    try {
      if (!virtualPort) OpenVirtualPort();
    } catch (const RtMidiError&) {
    }
    Connect();
  }

  std::string ApiName() const override { return "alsa"; }

  std::uint64_t Dropped() const override {
    std::uint64_t dropped = droppedBefore + (virtualPort ? virtualPort->queue.Dropped() : 0);
    for (const auto& c : sources) dropped += c->queue.Dropped();
    for (const auto& c : closed) dropped += c->queue.Dropped();
    return dropped;
  }

 private:
  // The library's thread for it is stopped; what it queued waits for the
  // next drain, which lets its notes go.
  void Close(std::unique_ptr<Connection> c) {
    c->in.reset();
    closed.push_back(std::move(c));
    waker.Wake();
  }

  std::unique_ptr<Connection> MakeConnection(const std::string& source) {
    auto c = std::make_unique<Connection>();
    c->in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
    c->in->setErrorCallback(&OnError, nullptr);
    c->in->ignoreTypes(true, true, true);  // SysEx, clock and active sensing never reach the queue
    c->waker = &waker;
    c->source = source;
    c->id = nextId++;
    c->in->setCallback(&OnMessage, c.get());
    return c;
  }

  void OpenVirtualPort() {
    auto c = MakeConnection("");
    c->in->openVirtualPort(kPortName);
    virtualPort = std::move(c);
  }

  // Connects each chosen source not yet connected and lets go of vanished ones.
  void Connect() {
    if (choice == midi_setting::kNoInput) return;
    const std::vector<MidiSource> listed = Listed();
    const std::vector<std::string> names = SourceNames(listed);
    const std::vector<bool> chosen = ChosenSources(listed, choice);
    for (auto& c : sources)
      if (std::find(names.begin(), names.end(), c->source) == names.end()) Close(std::move(c));
    std::erase(sources, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!chosen[i] || Connected(names[i])) continue;
      try {
        auto c = MakeConnection(names[i]);
        // The library numbers the ports of the full list, ours included.
        RtMidiIn& in = *c->in;
        const unsigned count = in.getPortCount();
        for (unsigned p = 0; p < count; ++p) {
          if (in.getPortName(p) != names[i]) continue;
          in.openPort(p, kPortName);
          sources.push_back(std::move(c));
          break;
        }
      } catch (const RtMidiError&) {
        // Gone again, or busy: the next poll tries once more.
      }
    }
  }

  std::vector<MidiSource> Listed() {
    try {
      return ListSources(*lister);
    } catch (const RtMidiError&) {
      return {};
    }
  }

  bool Connected(const std::string& source) const {
    return std::any_of(sources.begin(), sources.end(), [&](const auto& c) { return c->source == source; });
  }

  MidiWaker& waker;
  std::unique_ptr<RtMidiIn> lister;
  std::unique_ptr<Connection> virtualPort;
  std::vector<std::unique_ptr<Connection>> sources;
  std::vector<std::unique_ptr<Connection>> closed;
  std::uint64_t droppedBefore = 0;
  std::string choice;
  int nextId = 0;
};

}  // namespace

std::unique_ptr<MidiInput> OpenAlsaMidiInput(MidiWaker& waker, std::string* error) {
  // Asked first, so that a machine without one hears it once, from us, and
  // not from ALSA and RtMidi as well.
  if (!HasSequencer()) {
    *error = std::string("no ALSA sequencer (") + kSequencerDevice + ")";
    return nullptr;
  }
  try {
    auto input = std::make_unique<AlsaMidiInput>(waker);
    if (!input->Open(error)) return nullptr;
    return input;
  } catch (const RtMidiError& e) {
    *error = e.getMessage();
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return nullptr;
}

bool ListAlsaMidiSources(std::FILE* out) {
  std::fprintf(out, "ALSA sequencer (--midi-api=alsa)\n");
  if (!HasSequencer()) {
    std::fprintf(out, "  unavailable: no %s\n", kSequencerDevice);
    return false;
  }
  try {
    RtMidiIn lister(RtMidi::LINUX_ALSA, "Tessarine list");
    lister.setErrorCallback(&OnError, nullptr);
    WriteMidiSources(out, ListSources(lister));
    return true;
  } catch (const RtMidiError& e) {
    std::fprintf(out, "  unavailable: %s\n", e.getMessage().c_str());
  }
  return false;
}

}  // namespace tessarine
