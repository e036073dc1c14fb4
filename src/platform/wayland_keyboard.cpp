/*
 * Attaches a second wl_keyboard to the Wayland connection SDL already holds, to see which surface
 * has the keyboard. Follow sets it up for a window on a separate event queue: the registry
 * listener binds a seat, the seat listener asks for its keyboard, and the keyboard listener notes
 * enter and leave in holder_. Those listeners run while that queue is dispatched, in Follow's
 * round trips and in Update, which compares holder_ with reported_ and posts focus events to SDL.
 * Wait combines this with sleeping on the connection. Stop undoes it all and must run while the
 * connection is still open.
 */
#include "wayland_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client-protocol.h>

#include <algorithm>

#include "target.h"

namespace platform {

namespace {

// Looked up rather than linked, so that the package depends on the Wayland library only through
// SDL, which loads it when it shows the window there.
struct WaylandClient {
  // Requests are marshalled by hand through these, since the protocol header's inline functions
  // would need the library linked.
  wl_event_queue* (*createQueue)(wl_display*);
  void (*destroyQueue)(wl_event_queue*);
  int (*dispatchQueuePending)(wl_display*, wl_event_queue*);
  int (*roundtripQueue)(wl_display*, wl_event_queue*);
  int (*fd)(wl_display*);
  int (*flush)(wl_display*);
  void* (*createWrapper)(void*);
  void (*destroyWrapper)(void*);
  void (*setQueue)(wl_proxy*, wl_event_queue*);
  wl_proxy* (*marshalFlags)(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t,
                            std::uint32_t, ...);
  int (*addListener)(wl_proxy*, void (**)(void), void*);
  void (*destroy)(wl_proxy*);
  std::uint32_t (*version)(wl_proxy*);
  const wl_interface* registryInterface;
  const wl_interface* seatInterface;
  const wl_interface* keyboardInterface;
};

template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
  return function != nullptr;
}

const WaylandClient* Client() {
  // Runs once: a failure is remembered as null just as success is, and the library stays loaded
  // because the pointers lead into it.
  static const WaylandClient* found = [] () -> const WaylandClient* {
    static WaylandClient client;
    void* library = SDL_LoadObject("libwayland-client.so.0");
    if (!library) return nullptr;
    const bool all =
        Find(library, "wl_display_create_queue", client.createQueue) &&
        Find(library, "wl_event_queue_destroy", client.destroyQueue) &&
        Find(library, "wl_display_dispatch_queue_pending", client.dispatchQueuePending) &&
        Find(library, "wl_display_roundtrip_queue", client.roundtripQueue) &&
        Find(library, "wl_display_get_fd", client.fd) &&
        Find(library, "wl_display_flush", client.flush) &&
        Find(library, "wl_proxy_create_wrapper", client.createWrapper) &&
        Find(library, "wl_proxy_wrapper_destroy", client.destroyWrapper) &&
        Find(library, "wl_proxy_set_queue", client.setQueue) &&
        Find(library, "wl_proxy_marshal_flags", client.marshalFlags) &&
        Find(library, "wl_proxy_add_listener", client.addListener) &&
        Find(library, "wl_proxy_destroy", client.destroy) &&
        Find(library, "wl_proxy_get_version", client.version) &&
        Find(library, "wl_registry_interface", client.registryInterface) &&
        Find(library, "wl_seat_interface", client.seatInterface) &&
        Find(library, "wl_keyboard_interface", client.keyboardInterface);
    return all ? &client : nullptr;
  }();
  return found;
}

wl_proxy* Proxy(void* object) { return static_cast<wl_proxy*>(object); }

// The release requests came with these versions; before them the proxy is only forgotten.
constexpr std::uint32_t SeatReleaseSince = 5;
constexpr std::uint32_t KeyboardReleaseSince = 3;
constexpr std::uint32_t SeatVersionUsed = 5;

}  // namespace

WaylandKeyboard::~WaylandKeyboard() { Stop(); }

bool WaylandKeyboard::Follow(SDL_Window* window) {
  if (window_ == window && window) return true;
  // A window that failed the checks below is not probed again until Stop clears tried_.
  if (tried_ == window) return false;
  Stop();
  tried_ = window;
  SDL_SysWMinfo info;
  if (!SystemWindowInfo(window, info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  const WaylandClient* client = Client();
  if (!client) return false;
  // Set before anything is created: Stop releases what exists only when window_ is set.
  window_ = window;
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  // A queue of its own, so that SDL's dispatching never calls in here.
  queue_ = client->createQueue(display_);
  // New proxies inherit the queue of the proxy they are made from. The wrapper carries the private
  // queue, so the registry, and through it the seat and the keyboard, land there while SDL's
  // display proxy keeps its own.
  displayOnQueue_ = Proxy(client->createWrapper(display_));
  if (!queue_ || !displayOnQueue_) {
    Stop();
    return false;
  }
  client->setQueue(displayOnQueue_, queue_);
  registry_ = reinterpret_cast<wl_registry*>(
      client->marshalFlags(displayOnQueue_, WL_DISPLAY_GET_REGISTRY, client->registryInterface,
                           client->version(displayOnQueue_), 0, nullptr));
  // Static because libwayland keeps the pointer to a listener, not a copy.
  static const wl_registry_listener registryListener{OnGlobal, OnGlobalRemoved};
  client->addListener(Proxy(registry_),
                      reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(
                          &registryListener)),
                      this);
  // The globals, then the seat's capabilities.
  client->roundtripQueue(display_, queue_);
  // The bind sent by OnGlobal in the first trip is answered in this one, where OnCapabilities asks
  // for the keyboard; the keyboard's first enter is left to a later dispatch.
  client->roundtripQueue(display_, queue_);
  return true;
}

void WaylandKeyboard::Forget(SDL_Window* window) {
  // A window that was only tried counts too: a later window may get the same address, and tried_
  // would then turn it away.
  if (window == window_ || window == tried_) Stop();
}

void WaylandKeyboard::Stop() {
  const WaylandClient* client = window_ ? Client() : nullptr;
  if (client) {
    if (keyboard_) {
      if (client->version(Proxy(keyboard_)) >= KeyboardReleaseSince) {
        client->marshalFlags(Proxy(keyboard_), WL_KEYBOARD_RELEASE, nullptr,
                             client->version(Proxy(keyboard_)), WL_MARSHAL_FLAG_DESTROY);
      } else {
        client->destroy(Proxy(keyboard_));
      }
    }
    if (seat_) {
      if (seatVersion_ >= SeatReleaseSince) {
        client->marshalFlags(Proxy(seat_), WL_SEAT_RELEASE, nullptr, seatVersion_,
                             WL_MARSHAL_FLAG_DESTROY);
      } else {
        client->destroy(Proxy(seat_));
      }
    }
    if (registry_) client->destroy(Proxy(registry_));
    if (displayOnQueue_) client->destroyWrapper(displayOnQueue_);
    // Last, as a queue must outlive the proxies attached to it; the display is left open, being
    // SDL's.
    if (queue_) client->destroyQueue(queue_);
  }
  keyboard_ = nullptr;
  seat_ = nullptr;
  registry_ = nullptr;
  displayOnQueue_ = nullptr;
  queue_ = nullptr;
  window_ = nullptr;
  tried_ = nullptr;
  display_ = nullptr;
  surface_ = nullptr;
  holder_ = reported_ = Holder::Elsewhere;
}

void WaylandKeyboard::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  const WaylandClient* client = Client();
  // The first seat is the one a desktop has.
  if (self->seat_ || SDL_strcmp(interface, client->seatInterface->name) != 0) return;
  // Binding above the version offered is a protocol error. A seat offered at 7 is bound at 5; one
  // offered at 3 stays at 3, so Stop merely destroys it, while its keyboard, also at 3, is
  // released.
  self->seatVersion_ = std::min(version, SeatVersionUsed);
  self->seat_ = reinterpret_cast<wl_seat*>(
      client->marshalFlags(Proxy(registry), WL_REGISTRY_BIND, client->seatInterface,
                           self->seatVersion_, 0, name, interface, self->seatVersion_, nullptr));
  static const wl_seat_listener seatListener{OnCapabilities, OnName};
  client->addListener(Proxy(self->seat_),
                      reinterpret_cast<void (**)(void)>(const_cast<wl_seat_listener*>(
                          &seatListener)),
                      self);
}

void WaylandKeyboard::OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  // Capabilities can be told again; a keyboard already held is kept and no second one is made.
  if (self->keyboard_ || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) return;
  const WaylandClient* client = Client();
  self->keyboard_ = reinterpret_cast<wl_keyboard*>(
      client->marshalFlags(Proxy(seat), WL_SEAT_GET_KEYBOARD, client->keyboardInterface,
                           client->version(Proxy(seat)), 0, nullptr));
  static const wl_keyboard_listener keyboardListener{OnKeymap, OnEnter,     OnLeave,
                                                     OnKey,    OnModifiers, OnRepeatInfo};
  client->addListener(Proxy(self->keyboard_),
                      reinterpret_cast<void (**)(void)>(const_cast<wl_keyboard_listener*>(
                          &keyboardListener)),
                      self);
}

// SDL reads the keymap from its own keyboard; this copy of the descriptor is only closed.
void WaylandKeyboard::OnKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd,
                               std::uint32_t) {
  close(fd);
}

// Every surface of the program but the window's own is the frame's: SDL's pointer never holds
// the keyboard. A surface already gone was the frame's too.
void WaylandKeyboard::OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                              wl_array*) {
  auto* self = static_cast<WaylandKeyboard*>(data);
  self->holder_ = surface && surface == self->surface_ ? Holder::Window : Holder::Frame;
}

void WaylandKeyboard::OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  static_cast<WaylandKeyboard*>(data)->holder_ = Holder::Elsewhere;
}

WaylandKeyboard::Holder WaylandKeyboard::Update() {
  if (!window_) return Holder::Elsewhere;
  // Dispatches just what was already read from the connection, so it does not wait; SDL's pumping
  // does the reading, for both queues.
  Client()->dispatchQueuePending(display_, queue_);
  if (holder_ != reported_) {
    // SDL sees the window's own surface come and go; the frame's only this side does.
    if (holder_ == Holder::Frame) PostFocus(true);
    // From Window to Frame, SDL reports the loss and the gain is posted above; from Frame to
    // Window nothing is posted, as SDL sees that enter itself; from Frame to Elsewhere the loss is
    // posted here.
    if (reported_ == Holder::Frame && holder_ == Holder::Elsewhere) PostFocus(false);
    reported_ = holder_;
  }
  return holder_;
}

void WaylandKeyboard::PostFocus(bool gained) const {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window_);
  event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
}

bool WaylandKeyboard::Wait(SDL_Window* window, int timeout) {
  if (!Follow(window)) return false;
  // Pumping reads the connection and may fill the private queue too, so Update follows it, and the
  // check for events follows Update, which may post some. The poll below watches the connection
  // alone and would sleep past an event already queued.
  SDL_PumpEvents();
  Update();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  // Requests still buffered must go out before the sleep, or the compositor cannot answer them.
  Client()->flush(display_);
  pollfd readable{Client()->fd(display_), POLLIN, 0};
  // A negative timeout waits without limit. Data that ends the wait is not read here but by a
  // later pump.
  poll(&readable, 1, timeout);
  return true;
}

}  // namespace platform
