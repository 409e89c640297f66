// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/output/VirtualMicrophone.h"

struct pw_thread_loop;
struct pw_core;

namespace tessarine {

// Virtual microphones on the PipeWire connection of the program's output:
// a node of class Audio/Source (marked node.virtual) named virtual_microphone::kName,
// owned by that connection, so the server removes it when the program ends
// however it ends. It pulls the microphone's blocks from the feed on the
// same data thread as the output's stream; the pass-through is a capture
// stream of its own, linked to the chosen source whenever that is there.
class PipeWireMicrophones final : public MicrophoneHost {
 public:
  // `loop` and `core` are the output's and outlive every microphone made.
  PipeWireMicrophones(pw_thread_loop* threadLoop, pw_core* connection, std::uint32_t frames)
      : loop(threadLoop), core(connection), quantum(frames) {}
  std::unique_ptr<VirtualMicrophone> Make(MicrophoneFeed& feed, const std::string& source, std::string* error) override;
  bool Sources(std::vector<std::string>* sources, std::string* error) override;

 private:
  pw_thread_loop* loop;
  pw_core* core;
  std::uint32_t quantum;
};

// The capture sources of the graph by node name (the microphone itself and
// monitors left out). False when no PipeWire server answers.  // GUI thread
bool ListPipeWireSources(std::vector<std::string>* sources, std::string* error);

}  // namespace tessarine
