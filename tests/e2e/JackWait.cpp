// SPDX-License-Identifier: GPL-3.0-or-later
// Waits, as one JACK client held open throughout, until ports exist and are
// connected; for the tests in place of polling with jack_lsp.
//
//   tess_jack_wait [--ready FILE] [--timeout S] [--settle MS] [--print REGEX] COND...
//
// COND is port:NAME (a port or alias of that name exists) or
// conn:NAME>PREFIX (that port is connected to a port whose name starts with
// PREFIX). Once all hold at once it waits MS more (300 unless told), prints
// the ports --print matches, one a line, and exits 0; 1 on timeout, with
// what the server has on stderr.
//
// Why not jack_lsp in a loop: jackd 1.9.21 with the dummy driver now and then
// never runs a client that is activated while other clients open and close
// (every jack_lsp is one), and the whole graph can stop with it. With --ready
// the client is open before the awaited program starts, and it closes only
// after the settle, once the program's clients have run their first cycles.
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Condition {
  std::string port;
  std::string prefix;  // empty: the port only has to exist
};

bool Holds(jack_client_t* client, const Condition& c) {
  jack_port_t* port = jack_port_by_name(client, c.port.c_str());
  if (port == nullptr) return false;
  if (c.prefix.empty()) return true;
  const char** connections = jack_port_get_all_connections(client, port);
  if (connections == nullptr) return false;
  bool found = false;
  for (const char** p = connections; *p != nullptr && !found; ++p)
    found = std::strncmp(*p, c.prefix.c_str(), c.prefix.size()) == 0;
  jack_free(connections);
  return found;
}

void PrintPorts(jack_client_t* client, const char* pattern, std::FILE* out, bool withConnections) {
  const char** ports = jack_get_ports(client, pattern, nullptr, 0);
  if (ports == nullptr) return;
  for (const char** p = ports; *p != nullptr; ++p) {
    std::fprintf(out, "%s\n", *p);
    if (!withConnections) continue;
    const char** connections = jack_port_get_all_connections(client, jack_port_by_name(client, *p));
    if (connections == nullptr) continue;
    for (const char** c = connections; *c != nullptr; ++c) std::fprintf(out, "   %s\n", *c);
    jack_free(connections);
  }
  jack_free(ports);
}

int Usage() {
  std::fprintf(stderr,
               "usage: tess_jack_wait [--ready FILE] [--timeout S] [--settle MS] [--print REGEX] "
               "port:NAME|conn:NAME>PREFIX...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* ready = nullptr;
  const char* print = nullptr;
  double timeoutS = 10;
  long settleMs = 300;
  std::vector<Condition> conditions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--ready" && hasValue) {
      ready = argv[++i];
    } else if (arg == "--timeout" && hasValue) {
      timeoutS = std::atof(argv[++i]);
    } else if (arg == "--settle" && hasValue) {
      settleMs = std::atol(argv[++i]);
    } else if (arg == "--print" && hasValue) {
      print = argv[++i];
    } else if (arg.rfind("port:", 0) == 0) {
      conditions.push_back({arg.substr(5), {}});
    } else if (arg.rfind("conn:", 0) == 0 && arg.find('>') != std::string::npos) {
      const auto gt = arg.find('>');
      conditions.push_back({arg.substr(5, gt - 5), arg.substr(gt + 1)});
    } else {
      return Usage();
    }
  }
  if (conditions.empty()) return Usage();

  jack_status_t status{};
  jack_client_t* client = jack_client_open("tess_jack_wait", JackNoStartServer, &status);
  if (client == nullptr) {
    std::fprintf(stderr, "tess_jack_wait: no JACK server\n");
    return 2;
  }
  if (ready != nullptr) {
    if (std::FILE* f = std::fopen(ready, "w")) std::fclose(f);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutS);
  bool all = false;
  while (!all && std::chrono::steady_clock::now() < deadline) {
    all = true;
    for (const Condition& c : conditions) all = all && Holds(client, c);
    if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!all) {
    std::fprintf(stderr, "tess_jack_wait: timed out; the server has:\n");
    PrintPorts(client, nullptr, stderr, true);
    jack_client_close(client);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  if (print != nullptr) PrintPorts(client, print, stdout, false);
  jack_client_close(client);
  return 0;
}
