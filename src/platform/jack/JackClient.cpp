// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/jack/JackClient.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessarine {

namespace {

// A client of ours still closing holds its name until the server has let it
// go; a new one waits that long at most before it opens.
constexpr std::chrono::milliseconds kClosingWait{2000};
constexpr std::chrono::milliseconds kReleaseWait{1000};

struct Registry {
  std::mutex mutex;  // guards current, all and pending
  std::condition_variable settled;
  std::weak_ptr<JackClient> current;
  std::vector<std::weak_ptr<JackClient>> all;  // every client opened and not yet freed
  int pending = 0;                             // closes and port releases under way
  std::mutex opening;                          // one open at a time: two parts never open two clients
};

// Never destroyed: a close may still be under way when the program ends.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Runs `work` on a thread of its own, counted as pending until it is done,
// and waits for it up to `limit`.
void RunAside(std::function<void()> work, std::chrono::milliseconds limit) {
  Registry& r = TheRegistry();
  auto finished = std::make_shared<bool>(false);
  auto task = std::make_shared<std::function<void()>>(std::move(work));
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.pending;
  }
  auto job = [&r, finished, task] {
    (*task)();
    *task = nullptr;  // what it held goes before it counts as done
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      --r.pending;
      *finished = true;
    }
    r.settled.notify_all();
  };
  try {
    std::thread(job).detach();
  } catch (const std::system_error&) {
    job();  // no thread to be had: the caller waits instead
    return;
  }
  if (limit.count() <= 0) return;
  std::unique_lock<std::mutex> lock(r.mutex);
  r.settled.wait_for(lock, limit, [&finished] { return *finished; });
}

void Quiet(const char*) {}

}  // namespace

void JackClient::SilenceLibrary() {
  static const bool done = [] {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    return true;
  }();
  (void)done;
}

JackClient::JackClient(jack_client_t* handle)
    : client(handle), name(jack_get_client_name(handle)), rate(jack_get_sample_rate(handle)) {
  bufferFrames.store(jack_get_buffer_size(handle), std::memory_order_relaxed);
}

JackClient::~JackClient() = default;

void JackClient::CloseLostClients() {
  Registry& r = TheRegistry();
  {
    // A close under way for a lost client would meet the new open.
    std::unique_lock<std::mutex> lock(r.mutex);
    r.settled.wait_for(lock, kClosingWait, [&r] { return r.pending == 0; });
  }
  std::vector<std::shared_ptr<JackClient>> lost;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::weak_ptr<JackClient>> open;
    for (const auto& weak : r.all) {
      std::shared_ptr<JackClient> c = weak.lock();
      if (!c) continue;
      open.push_back(weak);
      if (c->Lost()) lost.push_back(std::move(c));
    }
    r.all = std::move(open);
  }
  for (const auto& c : lost) c->CloseHandle();
}

void JackClient::CloseHandle() {
  std::lock_guard<std::mutex> lock(handleMutex);
  if (client == nullptr) return;
  jack_client_close(client);
  client = nullptr;
}

std::shared_ptr<JackClient> JackClient::Shared(std::string* error) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> opening(r.opening);
  if (auto existing = Existing()) return existing;
  CloseLostClients();
  SilenceLibrary();
  jack_status_t status{};
  jack_client_t* handle = jack_client_open(kPlainName, JackNoStartServer, &status);
  if (handle == nullptr) {
    *error = "the JACK server is not running";
    return nullptr;
  }
  std::shared_ptr<JackClient> opened(new JackClient(handle), &JackClient::Close);
  if (!opened->Activate()) {
    *error = "the JACK server would not run the client";
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(r.mutex);
  r.current = opened;
  r.all.push_back(opened);
  return opened;
}

jack_client_t* JackClient::OpenLook() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> opening(r.opening);
  CloseLostClients();
  SilenceLibrary();
  return jack_client_open("Tessarine list", JackNoStartServer, nullptr);
}

void JackClient::CloseLook(jack_client_t* look) {
  if (look != nullptr) jack_client_close(look);
}

std::shared_ptr<JackClient> JackClient::Existing() {
  Registry& r = TheRegistry();
  std::shared_ptr<JackClient> c;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    c = r.current.lock();
  }
  if (c && c->Lost()) c.reset();  // outside the lock: this may be the last holder
  return c;
}

std::string JackClient::CurrentName() {
  const std::shared_ptr<JackClient> c = Existing();
  return c ? c->Name() : std::string();
}

void JackClient::FinishClosing(std::chrono::milliseconds limit) {
  Registry& r = TheRegistry();
  std::unique_lock<std::mutex> lock(r.mutex);
  r.settled.wait_for(lock, limit, [&r] { return r.pending == 0; });
}

bool JackClient::Activate() {
  // Every callback is set before the client runs, as JACK requires.
  jack_on_info_shutdown(client, &JackClient::OnShutdown, this);
  return jack_set_process_callback(client, &JackClient::OnProcess, this) == 0 &&
         jack_set_buffer_size_callback(client, &JackClient::OnBufferSize, this) == 0 &&
         jack_set_sample_rate_callback(client, &JackClient::OnSampleRate, this) == 0 &&
         jack_set_xrun_callback(client, &JackClient::OnXrun, this) == 0 && jack_activate(client) == 0;
}

void JackClient::Close(JackClient* self) {
  // Closing waits for the server, and for the process thread to leave its
  // callback; only then may the memory that callback reaches go.
  RunAside(
      [self] {
        self->CloseHandle();
        delete self;
      },
      std::chrono::milliseconds(0));
}

bool JackClient::Add(JackPart* part) {
  for (auto& slot : parts) {
    JackPart* empty = nullptr;
    if (slot.compare_exchange_strong(empty, part, std::memory_order_seq_cst)) return true;
  }
  return false;
}

void JackClient::Remove(JackPart* part) {
  for (auto& slot : parts) {
    JackPart* expected = part;
    slot.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst);
  }
  // The slot is empty for every cycle that starts from now on; a cycle that
  // began before may still be in the part.
  const std::uint64_t now = cycle.load(std::memory_order_seq_cst);
  if ((now & 1) != 0)
    while (cycle.load(std::memory_order_acquire) == now) std::this_thread::yield();
}

jack_port_t* JackClient::RegisterPort(const std::string& portName, const char* type, unsigned long flags) {
  jack_port_t* port = nullptr;
  WithHandle([&](jack_client_t* c) { port = jack_port_register(c, portName.c_str(), type, flags, 0); });
  return port;
}

void JackClient::ReleasePorts(std::vector<jack_port_t*> ports) {
  if (ports.empty()) return;
  RunAside(
      [self = shared_from_this(), ports = std::move(ports)] {
        self->WithHandle([&](jack_client_t* c) {
          for (jack_port_t* port : ports)
            if (port != nullptr) jack_port_unregister(c, port);
        });
      },
      kReleaseWait);
}

int JackClient::OnProcess(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackClient*>(arg);  // JACK's process thread
  self->cycle.fetch_add(1, std::memory_order_seq_cst);
  for (auto& slot : self->parts)
    if (JackPart* part = slot.load(std::memory_order_seq_cst)) part->Process(frames);
  self->cycle.fetch_add(1, std::memory_order_release);
  return 0;
}

int JackClient::OnBufferSize(jack_nframes_t frames, void* arg) {
  static_cast<JackClient*>(arg)->bufferFrames.store(frames, std::memory_order_relaxed);
  return 0;
}

int JackClient::OnSampleRate(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackClient*>(arg);
  if (frames != self->rate) self->rateChanged.store(true, std::memory_order_release);
  return 0;
}

int JackClient::OnXrun(void* arg) {
  static_cast<JackClient*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void JackClient::OnShutdown(jack_status_t, const char*, void* arg) {
  // The client stays, to be closed; the server has let go of it already.
  static_cast<JackClient*>(arg)->lost.store(true, std::memory_order_release);
}

}  // namespace tessarine
