#pragma once

struct SDL_Window;

namespace platform {

// Blocks until an event is waiting for SDL_PollEvent or timeout milliseconds have passed
// (timeout < 0: no limit). window is the one the program shows; it may be null.
void WaitForEvents(SDL_Window* window, int timeout);

}  // namespace platform
