// A weston module for the end-to-end checks: Alt+F4 asks the window with the keyboard focus to
// close, as the close button or shortcut of a desktop's compositor does. weston's own shells
// offer no such request, only killing the client.
extern "C" {
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
}

namespace {

void CloseFocusedWindow(weston_keyboard* keyboard, const timespec*, uint32_t, void*) {
  weston_surface* focus = keyboard->focus;
  if (!focus || !weston_surface_is_desktop_surface(focus)) return;
  weston_desktop_surface_close(weston_surface_get_desktop_surface(focus));
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char**) {
  weston_compositor_add_key_binding(compositor, KEY_F4, MODIFIER_ALT, CloseFocusedWindow,
                                    nullptr);
  return 0;
}
