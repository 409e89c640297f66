// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputBackend.h"

#include <algorithm>

#include "audio/output/ClockedOutput.h"
#include "audio/output/OfflineOutput.h"
#include "audio/output/WavFileOutput.h"

namespace tessarine {

namespace {
// The null and WAV outputs run at this fixed rate; the offline one takes its rate from the options
// instead.
constexpr std::uint32_t kFileRate = 44100;
}

bool OutputBackend::Answers(std::string_view wanted) const {
  return wanted == name || std::find(aliases.begin(), aliases.end(), wanted) != aliases.end();
}

void OutputBackends::Add(OutputBackend backend) { entries.push_back(std::move(backend)); }

// Checks the two options in turn, the API first, and reports only the first bad one. Nothing is
// opened here, so a name that passes may still fail in Open.
bool OutputBackends::Knows(const AudioOptions& options, std::string* error) const {
  const struct {
    const std::string& name;
    bool server;
    const char* option;
    const char* what;
  } named[] = {{options.api, true, "--audio-api", "sound systems"}, {options.output, false, "--audio-output", "outputs"}};
  for (const auto& n : named) {
    // An empty name means the option was not given, which is no error.
    if (n.name.empty()) continue;
    const OutputBackend* b = Find(n.name);
    // Finding the name is not enough, since the kind must match too: the WAV output given as
    // --audio-api is found but has server false, so it is refused and the message lists only the
    // servers.
    if (b && b->server == n.server) continue;
    std::string known;
    for (const OutputBackend& e : entries)
      if (e.server == n.server) known += (known.empty() ? "" : ", ") + e.name;
    if (error) *error = std::string(n.option) + "=" + n.name + ": not one of this program's " + n.what + " (" + known + ")";
    return false;
  }
  return true;
}

const OutputBackend* OutputBackends::Find(std::string_view name) const {
  // Names first, so that a back end of its own wins over another's alias.
  for (const OutputBackend& b : entries)
    if (b.name == name) return &b;
  // Reached only when no name matched. If two entries share an alias, the one added first wins.
  for (const OutputBackend& b : entries)
    if (b.Answers(name)) return &b;
  return nullptr;
}

std::unique_ptr<SoundOutput> OutputBackends::Open(const AudioOptions& options, std::string* error,
                                                  const OutputBackend** chosen) const {
  const std::string_view wanted = options.BackendName();
  if (!wanted.empty()) {
    const OutputBackend* backend = Find(wanted);
    // An entry without an opener is treated like an unknown name. The message is written
    // unchecked, so unlike in Knows, `error` must not be null.
    if (backend == nullptr || !backend->open) {
      *error = "unknown audio API " + std::string(wanted);
      return nullptr;
    }
    // A back end asked for by name gets no substitute: if it fails, the caller receives null and
    // that back end's own reason.
    auto out = backend->open(options, error);
    if (out && chosen != nullptr) *chosen = backend;
    return out;
  }
  std::string tried;
  for (std::string_view name : AutomaticChoiceOrder()) {
    // By name only: a name the table lacks may be another's alias ("pipewire"
    // is Pulse's without the native back end), which has its own place.
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const OutputBackend& b) { return b.name == name; });
    // Skipping entries that are not servers keeps the automatic choice from landing on a silent or
    // file output.
    if (it == entries.end() || !it->server || !it->open) continue;
    const OutputBackend* backend = &*it;
    // Fresh for each try, so that a reason is joined only to the back end that gave it.
    std::string why;
    if (auto out = backend->open(options, &why)) {
      if (chosen != nullptr) *chosen = backend;
      return out;
    }
    // Two failures build up as "A: reason; B: reason". If this stays empty, no candidate was in
    // the table at all, and the final message says so.
    tried += (tried.empty() ? "" : "; ") + backend->displayName + ": " + why;
  }
  *error = tried.empty() ? "no sound server output in this program" : "no sound output found (" + tried + ")";
  return nullptr;
}

std::vector<std::string_view> AutomaticChoiceOrder() { return {"jack", "pipewire", "pulse", "alsa"}; }

OutputBackends BuiltinBackends() {
  OutputBackends table;
  // This entry and the two below leave `server` false and have no device lister, so Open takes
  // them only by name and ListAudioDevices passes them over.
  table.Add({audio_option::kNull, {}, "No sound", false,
             [](const AudioOptions& o, std::string*) -> std::unique_ptr<SoundOutput> {
               return std::make_unique<NullOutput>(kFileRate, o.frames);
             },
             {}});
  table.Add({audio_option::kWav, {}, "WAV file", false,
             [](const AudioOptions& o, std::string* error) -> std::unique_ptr<SoundOutput> {
               auto file = std::make_unique<WavFileOutput>(kFileRate, o.frames);
               // The file is opened here and not at Start, so a path that cannot be written fails
               // the open with its reason.
               if (file->Open(o.wavPath)) return file;
               *error = "cannot write " + o.wavPath + ": " + file->OpenError();
               return nullptr;
             },
             {}});
  table.Add({audio_option::kOffline, {}, "Offline", false,
             [](const AudioOptions& o, std::string*) -> std::unique_ptr<SoundOutput> {
               return std::make_unique<OfflineOutput>(o.offlineRate);
             },
             {}});
  return table;
}

std::string DeviceLine(const OutputDeviceInfo& d) { return d.id + ": " + d.name + (d.isDefault ? " (default)" : ""); }

bool ListAudioDevices(const OutputBackends& backends, std::FILE* out) {
  bool any = false;
  for (const OutputBackend& backend : backends.All()) {
    if (!backend.listDevices) continue;
    std::fprintf(out, "%s (--audio-api=%s)\n", backend.displayName.c_str(), backend.name.c_str());
    std::vector<OutputDeviceInfo> devices;
    std::string error;
    // A back end that cannot be reached gets its reason printed and the listing goes on with the
    // next; it does not count towards the result.
    if (!backend.listDevices(&devices, &error)) {
      std::fprintf(out, "  unavailable: %s\n", error.c_str());
      continue;
    }
    for (const OutputDeviceInfo& d : devices)
      std::fprintf(out, "  %s\n", DeviceLine(d).c_str());
    if (devices.empty()) std::fprintf(out, "  no devices\n");
    any = any || !devices.empty();
  }
  return any;
}

}  // namespace tessarine
