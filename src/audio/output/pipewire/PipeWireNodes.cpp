// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pipewire/PipeWireNodes.h"

#include <pipewire/pipewire.h>

#include <cstdint>
#include <cstring>

namespace tessarine {

namespace {

// Walks the registry until the server's answer to a sync says it has told
// every global there was.
struct NodeWalk {
  // Quitting this loop is the only way the callbacks end the wait in ForEachPipeWireNode.
  pw_main_loop* loop = nullptr;
  int pending = 0;
  // Borrowed from the caller of ForEachPipeWireNode, which does not return before the walk is
  // over.
  const std::function<void(const spa_dict&)>* visit = nullptr;

  static void OnGlobal(void* data, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict* props) {
    auto* self = static_cast<NodeWalk*>(data);
    // The registry tells of globals of many kinds, and one may come without properties; `visit`
    // takes a reference, so null is dropped here.
    if (props != nullptr && std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) (*self->visit)(*props);
  }
  static void OnDone(void* data, std::uint32_t id, int seq) {
    auto* self = static_cast<NodeWalk*>(data);
    // Both the object and the number must match, so that the end of some other request does not
    // cut the walk short.
    if (id == PW_ID_CORE && seq == self->pending) pw_main_loop_quit(self->loop);
  }
  static void OnError(void* data, std::uint32_t, int, int, const char*) {
    pw_main_loop_quit(static_cast<NodeWalk*>(data)->loop);
  }
};

}  // namespace

void InitPipeWire() {
  // A local static is initialised once even when several threads arrive together; the later ones
  // wait until pw_init has returned.
  static const bool done = [] {
    pw_init(nullptr, nullptr);
    return true;
  }();
  (void)done;
}

bool ForEachPipeWireNode(const std::function<void(const spa_dict& props)>& visit, std::string* error) {
  InitPipeWire();
  pw_main_loop* loop = pw_main_loop_new(nullptr);
  if (loop == nullptr) {
    *error = "PipeWire's loop cannot be made";
    return false;
  }
  pw_context* context = pw_context_new(pw_main_loop_get_loop(loop), nullptr, 0);
  pw_core* core = context != nullptr ? pw_context_connect(context, nullptr, 0) : nullptr;
  const bool ok = core != nullptr;
  if (ok) {
    NodeWalk walk{loop, 0, &visit};
    pw_registry* registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    pw_registry_events registryEvents{};
    registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents.global = &NodeWalk::OnGlobal;
    pw_core_events coreEvents{};
    coreEvents.version = PW_VERSION_CORE_EVENTS;
    coreEvents.done = &NodeWalk::OnDone;
    coreEvents.error = &NodeWalk::OnError;
    spa_hook registryListener{};
    spa_hook coreListener{};
    pw_registry_add_listener(registry, &registryListener, &registryEvents, &walk);
    pw_core_add_listener(core, &coreListener, &coreEvents, &walk);
    // Asked for after the registry: the server answers in order, so the existing globals arrive
    // before this sync's done event. The loop is not running yet, so `pending` is set before
    // OnDone can compare it.
    walk.pending = pw_core_sync(core, PW_ID_CORE, 0);
    pw_main_loop_run(loop);
    // The hooks and `walk` live on this stack frame, so they are unhooked before the objects that
    // call them go.
    spa_hook_remove(&registryListener);
    spa_hook_remove(&coreListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    pw_core_disconnect(core);
  } else {
    *error = "no PipeWire server is running";
  }
  // The context runs on the loop and so goes before it; a failed connect still leaves a context to
  // free.
  if (context != nullptr) pw_context_destroy(context);
  pw_main_loop_destroy(loop);
  return ok;
}

}  // namespace tessarine
