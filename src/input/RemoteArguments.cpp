// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/RemoteArguments.h"

#include <charconv>
#include <string_view>

#include "input/InputSettings.h"
#include "input/KeyNames.h"

namespace tessarine {

namespace {

// Turns the command line into an ordered list of commands for a running copy. ParseRemoteArguments
// looks each argument up with FindVerb, reads a value from after '=' or from the next argument,
// and sets aside what it does not know. Only after the whole line is read does it decide between
// NotThis, Invalid and Taken, and request is written in the last case alone.
struct Verb {
  std::string_view name;
  InputCommandKind kind;
  bool takesValue;
};
constexpr Verb kVerbs[] = {{"--press", InputCommandKind::Press, true},
                           {"--release", InputCommandKind::Release, true},
                           {"--tap", InputCommandKind::Tap, true},
                           {"--kill-all", InputCommandKind::KillAll, false},
                           {"--master", InputCommandKind::MasterVolume, true}};

// Matches the whole name, or the name followed by '=' for verbs with a value: "--press=q" gives
// the value "q". "--pressed" and "--kill-all=1" match nothing. inlineValue is set only when
// hasInline comes back true.
const Verb* FindVerb(std::string_view arg, std::string_view* inlineValue, bool* hasInline) {
  for (const Verb& verb : kVerbs) {
    if (arg == verb.name) {
      *hasInline = false;
      return &verb;
    }
    // The size test comes first because the character after the name is read next.
    if (verb.takesValue && arg.size() > verb.name.size() && arg.starts_with(verb.name) &&
        arg[verb.name.size()] == '=') {
      *inlineValue = arg.substr(verb.name.size() + 1);
      *hasInline = true;
      return &verb;
    }
  }
  return nullptr;
}

// value may be overwritten even when the result is false, so it must be used only on true.
bool ParseVolume(std::string_view text, int* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end && *value >= 0 && *value <= 100;
}

}  // namespace

OptionResult ParseRemoteArguments(const std::vector<std::string>& args, RemoteRequest* request, std::string* error) {
  RemoteRequest parsed;
  std::vector<std::string> others;
  InputOptions instance;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view value;
    bool hasInline = false;
    const Verb* verb = FindVerb(arg, &value, &hasInline);
    if (verb == nullptr) {
      std::string why;
      if (arg.starts_with("--instance=")) {
        if (ParseInputOption(arg, &instance, &why) == OptionResult::Invalid) {
          *error = why;
          return OptionResult::Invalid;
        }
        // Not put in others, as it may accompany the requests. If it is given twice, the last one
        // counts.
        continue;
      }
      // Not yet an error: without any request on the line these belong to a normal start.
      others.emplace_back(arg);
      continue;
    }
    InputCommand command{verb->kind, -1, 0};
    if (verb->takesValue) {
      if (!hasInline) {
        if (i + 1 >= args.size()) {
          *error = std::string(verb->name) + (verb->kind == InputCommandKind::MasterVolume
                                                   ? " takes a volume from 0 to 100"
                                                   : " takes a key: its character or its number 00..46");
          return OptionResult::Invalid;
        }
        // The next argument is consumed whatever it looks like, so "--press --tap" fails with
        // "--tap" as a bad key.
        value = args[++i];
      }
      if (verb->kind == InputCommandKind::MasterVolume) {
        if (!ParseVolume(value, &command.value)) {
          *error = "--master takes a volume from 0 to 100, not '" + std::string(value) + "'";
          return OptionResult::Invalid;
        }
      } else {
        command.key = ParseKeyName(value);
        if (command.key < 0) {
          *error = NoPlayingKeyMessage(value);
          return OptionResult::Invalid;
        }
      }
    }
    parsed.commands.push_back(command);
  }
  // A line with --instance alone also ends here, since it asks a running copy for nothing.
  if (parsed.commands.empty()) return OptionResult::NotThis;
  if (!others.empty()) {
    *error = "'" + others.front() + "' cannot go with the requests to the running copy";
    return OptionResult::Invalid;
  }
  // 0 means the option was not given, which leaves the default of 1, the first copy.
  if (instance.instance != 0) parsed.instance = instance.instance;
  *request = std::move(parsed);
  return OptionResult::Taken;
}

}  // namespace tessarine

namespace tessarine::remote_bus {

// Instance 1 gets the plain name, and 3 gets kName followed by ".Instance3". Both the sender and
// the copy that registers use this function, so they agree on the name.
std::string NameOf(int instance) {
  std::string name = kName;
  if (instance > 1) name += ".Instance" + std::to_string(instance);
  return name;
}

}  // namespace tessarine::remote_bus
