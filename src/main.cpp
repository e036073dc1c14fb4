#include <cstdio>
#include <exception>

#include "main_f.h"
#include "platform/application.h"

int main() {
  try {
#ifdef __EMSCRIPTEN__
    // The page's event loop runs the game after main has left, unwinding this frame.
    static platform::TApplication Application;
#else
    platform::TApplication Application;
#endif
    Application.Initialize();
    Application.SetTitle("Kelmoran");
    Application.CreateForm(main_f::MainForm);
    Application.Run();
  } catch (const platform::EWindowLost& error) {
    std::fprintf(stderr, "kelmoran: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelmoran: %s\n", error.what());
    return 1;
  }
  return 0;
}
