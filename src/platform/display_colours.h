#pragma once

struct SDL_Window;

namespace platform {

// How many colours the display the window is on shows at once, when it is fewer than the
// pictures need (thousands, or 15 bits); 0 when it shows enough or cannot tell.
long FewColoursShown(SDL_Window* window);

}  // namespace platform
