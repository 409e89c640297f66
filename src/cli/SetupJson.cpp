// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SetupJson.h"

#include <algorithm>
#include <cstdio>

#include "recorder/Performance.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

namespace tessarine {

// Writes a setup and its recorded events as one JSON object by appending to a string, without a
// JSON library. Text goes through an escaper that handles quotes, backslashes and bytes below 0x20
// and leaves other bytes alone, so UTF-8 passes unchanged. Keys and events become one-line objects
// through a shared field writer, and the caller lays them out in arrays.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // characters.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// name is written without escaping, so it must need none. last drops the comma, which JSON does
// not allow before a closing brace.
void Field(std::string& out, const char* name, long long value, bool last = false) {
  out += '"';
  out += name;
  out += "\": ";
  out += std::to_string(value);
  if (!last) out += ", ";
}

std::string KeyJson(const KeySlot& k) {
  std::string out = "{";
  Field(out, "note", k.note);
  Field(out, "fineTune", k.fineTune);
  Field(out, "volume", k.volume);
  Field(out, "playMode", k.playMode);
  Field(out, "sampleIndex", k.sampleIndex);
  Field(out, "pan", k.pan);
  Field(out, "muted", k.muted);
  Field(out, "bendRange", k.bendRange);
  Field(out, "bendShift", k.bendShift);
  Field(out, "spare", k.spare);
  Field(out, "reserved", k.reserved, true);
  return out + "}";
}

std::string EventJson(const PerformanceEvent& e) {
  std::string out = "{";
  Field(out, "time", e.time);
  Field(out, "key", e.key);
  Field(out, "type", e.type);
  Field(out, "value", e.value, true);
  return out + "}";
}

}  // namespace

std::string SetupToJson(const Setup& setup, const Performance& performance) {
  std::string out = "{\n";
  out += "  \"version\": " + std::to_string(static_cast<long long>(setup.version)) + ",\n";
  out += "  \"masterVolume\": " + std::to_string(setup.masterVolume) + ",\n";
  out += "  \"quickFade\": " + std::to_string(setup.quickFade) + ",\n";
  out += "  \"soundFolder\": " + JsonString(setup.soundFolder) + ",\n";
  out += "  \"soundFolderTitle\": " + JsonString(setup.soundFolderTitle) + ",\n";
  out += "  \"colors\": ";
  if (setup.version >= kFirstVersionWithColors) {
    out += "[";
    for (std::size_t i = 0; i < setup.colors.size(); ++i) {
      if (i) out += ", ";
      out += std::to_string(setup.colors[i]);
    }
    out += "]";
  } else {
    out += "null";
  }
  out += ",\n  \"keys\": [\n";
  for (std::size_t k = 0; k < setup.keys.size(); ++k)
    out += "    " + KeyJson(setup.keys[k]) + (k + 1 < setup.keys.size() ? ",\n" : "\n");
  out += "  ],\n  \"events\": [";
  // A negative count is made 0 before it becomes a size_t, where it would turn huge.
  const std::size_t count = std::min<std::size_t>(performance.count < 0 ? 0 : performance.count,
                                                  performance.events.size());
  for (std::size_t i = 0; i < count; ++i)
    out += (i ? ",\n    " : "\n    ") + EventJson(performance.events[i]);
  // Without events the array closes on the line that opened it.
  out += count ? "\n  ]\n}\n" : "]\n}\n";
  return out;
}

}  // namespace tessarine
