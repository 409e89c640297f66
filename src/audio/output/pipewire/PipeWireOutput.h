// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// A playback stream of its own in the PipeWire graph at the graph's rate
// (or `options.rate` when asked), asking for a quantum of `options.frames`
// when a block size was asked for, else a small one of its own (a request:
// the graph may run another). Null when no PipeWire server answers; the
// reason is in `error`.  // GUI thread
std::unique_ptr<SoundOutput> OpenPipeWireOutput(const AudioOptions& options, std::string* error);

// The graph's audio sinks, by node name (what --audio-device takes) and
// description. False when no PipeWire server answers.  // GUI thread
bool ListPipeWireSinks(std::vector<OutputDeviceInfo>* devices, std::string* error);

// Adds the "pipewire" back end to the table.
void AddPipeWireBackend(OutputBackends* backends);

}  // namespace tessarine
