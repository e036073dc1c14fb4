#pragma once

#include <cstdint>

struct SDL_Window;
struct wl_array;
struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_proxy;
struct wl_registry;
struct wl_seat;
struct wl_surface;

namespace platform {

// Which surface of the program holds the keyboard, as the compositor tells it. SDL hears only of
// its window's own surface; a click on the frame libdecor draws around the window gives the
// keyboard to one of the frame's surfaces, and SDL then reports the focus lost while the keys
// still come, for no window.
class WaylandKeyboard {
 public:
  enum class Holder { Elsewhere, Window, Frame };

  WaylandKeyboard() = default;
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;
  ~WaylandKeyboard();

  // Starts following the keyboard for window; false where the window is not on Wayland.
  bool Follow(SDL_Window* window);
  // Before the window goes: its connection may close after it.
  void Forget(SDL_Window* window);
  // Takes in what the compositor said since: the holder now. The keyboard coming to the frame or
  // leaving it, which SDL does not see, is posted as the window's focus gained or lost.
  Holder Update();
  // Blocks until an event waits or timeout milliseconds have passed (< 0: no limit), handling
  // what the compositor says meanwhile; false where the window is not on Wayland.
  bool Wait(SDL_Window* window, int timeout);

 private:
  void Stop();
  void PostFocus(bool gained) const;

  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                       const char* interface, std::uint32_t version);
  static void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}
  static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void OnName(void*, wl_seat*, const char*) {}
  static void OnKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t);
  static void OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*);
  static void OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*);
  static void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {}
  static void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}
  static void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  SDL_Window* tried_ = nullptr;
  SDL_Window* window_ = nullptr;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_proxy* displayOnQueue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  unsigned seatVersion_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  Holder holder_ = Holder::Elsewhere;
  Holder reported_ = Holder::Elsewhere;
};

}  // namespace platform
