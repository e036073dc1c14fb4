// Milliseconds from starting a program to its window showing its first frame, watched from
// outside through the X server: the window is viewable and a 9 x 9 block at its centre is all
// black (for a program whose first frame is black) or all neither black nor the root colour.
//   first_frame black|nonblack PROGRAM [ARGS...]
// An SDL window has no background of its own, so until the program presents a frame it reads as
// whatever the root shows; the root must therefore be a solid colour other than black (Xvfb -wr).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kBlock = 9;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The first viewable top-level window of the process, found by its _NET_WM_PID.
Window FindWindow(Display* display, Atom pidAtom, pid_t pid) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success && data) {
      if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

// The colour of the root's top-left corner, or -1 if it cannot be read.
long RootColour(Display* display) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  const long colour = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return colour;
}

// Whether the block at the centre of the window shows the frame being waited for, in one
// XGetImage so a frame is never seen half drawn.
bool ShowsFrame(Display* display, Window window, bool wantBlack, unsigned long rootColour) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < kBlock ||
      attributes.height < kBlock) {
    return false;
  }
  XImage* image = XGetImage(display, window, (attributes.width - kBlock) / 2,
                            (attributes.height - kBlock) / 2, kBlock, kBlock, AllPlanes, ZPixmap);
  if (!image) return false;
  bool shows = true;
  for (int y = 0; y < kBlock && shows; ++y) {
    for (int x = 0; x < kBlock && shows; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      shows = wantBlack ? pixel == 0 : pixel != 0 && pixel != rootColour;
    }
  }
  XDestroyImage(image);
  return shows;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "black") != 0 && std::strcmp(argv[1], "nonblack") != 0)) {
    std::fprintf(stderr, "usage: first_frame black|nonblack PROGRAM [ARGS...]\n");
    return 2;
  }
  const bool wantBlack = std::strcmp(argv[1], "black") == 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frame: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const long rootColour = RootColour(display);
  if (rootColour <= 0) {
    std::fprintf(stderr,
                 "first_frame: the root window is black or unreadable, so a window nothing was "
                 "drawn in would pass for a black frame (start Xvfb with -wr)\n");
    XCloseDisplay(display);
    return 2;
  }
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  double shown = -1;
  while (Now() - start < 10000) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (const Window window = FindWindow(display, pidAtom, child)) {
      if (ShowsFrame(display, window, wantBlack, static_cast<unsigned long>(rootColour))) {
        shown = Now() - start;
        break;
      }
    }
    usleep(500);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  if (shown < 0) {
    std::fprintf(stderr, "first_frame: %s never showed its first frame\n", argv[2]);
    return 1;
  }
  std::printf("%.1f\n", shown);
  return 0;
}
