#pragma once

union SDL_Event;
struct SDL_Window;

namespace platform {

// Another program can take the window away: on X11 any client may destroy it, and Xlib would
// end the program on the errors that follow. These notice it, so that the program can end
// on its own terms.

// Before the video subsystem starts: errors about the watched window are no longer fatal.
void ExpectWindowLoss();
// The window the program shows; a new one replaces the last.
void WatchForLoss(SDL_Window* window);
// Every event the application takes in passes here.
void NoteWindowEvent(const SDL_Event& event);
bool WindowLost();
// Where nothing tells the program of the loss, how often to look, in milliseconds; -1: never.
int WindowLossCheckInterval();

}  // namespace platform
