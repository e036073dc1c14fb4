#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform {

enum class KeyboardGrab { Unchanged, TakenAway, GivenBack };

// Asks SDL for the system's own window events where they can tell of keyboard grabs.
void WatchKeyboardGrabs();

// Whether event tells that another program grabbed the keyboard away from window, or that
// the grab ended with the keyboard back at window. SDL ignores both: a key released during
// the grab never reaches the window.
KeyboardGrab KeyboardGrabChange(const SDL_Event& event, SDL_Window* window);

}  // namespace platform
