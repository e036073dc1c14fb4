/*
 * Creates the main form and runs it until it closes; a lost window exits with 2, other standard
 * exceptions with 1.
 */
#include <cstdio>
#include <exception>

#include "main_f.h"
#include "platform/application.h"

int main() {
  try {
    // Declared inside the try, so its forms are destroyed before a handler prints.
    platform::TApplication Application;
    Application.Initialize();
    Application.SetTitle("Kelmoran");
    Application.CreateForm<main_f::TMainForm>();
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
