// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/X11Frame.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace window {

namespace {

// Xlib reports a refused attach (a server on another machine) through its process-wide error handler;
// the flag lives only while create() waits for the answer, on the main thread.
bool attachRefused = false;
// Returning lets the app go on with the flag set; Xlib's default handler would print the error and
// exit the process.
int noteRefusal(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

}  // namespace

// Owns what create() acquires step by step, so each early return there releases just what exists
// by then.
struct X11Frame::Parts {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool attached = false;

  // The server's detach is confirmed by XSync before the segment is unmapped here. The display is
  // borrowed from SDL and stays open.
  ~Parts() {
    if (attached) {
      XShmDetach(display, &shm);
      XSync(display, False);
    }
    if (image) {
      image->data = nullptr;  // the shared segment is not Xlib's to free
      XDestroyImage(image);
    }
    if (shm.shmaddr && shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
    if (gc) XFreeGC(display, gc);
  }
};

X11Frame::X11Frame(std::unique_ptr<Parts> parts) : m(std::move(parts)) {}
// Waits for outstanding puts before the member `m` is destroyed and takes the shared memory with
// it.
X11Frame::~X11Frame() { readByServer(); }

std::unique_ptr<X11Frame> X11Frame::create(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  auto p = std::make_unique<Parts>();
  p->display = info.info.x11.display;
  p->window = info.info.x11.window;
  if (!XShmQueryExtension(p->display)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(p->display, p->window, &attributes) || !attributes.visual) return nullptr;
  const Visual* visual = attributes.visual;
  if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) return nullptr;
  p->image = XShmCreateImage(p->display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                             &p->shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Rows must be packed without padding: a 320 pixel wide frame needs a stride of exactly 1280
  // bytes.
  if (!p->image || p->image->bits_per_pixel != 32 || p->image->bytes_per_line != width * 4) return nullptr;
  p->shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(p->image->bytes_per_line) * static_cast<std::size_t>(height),
                        IPC_CREAT | 0600);
  if (p->shm.shmid < 0) return nullptr;
  p->shm.shmaddr = p->image->data = static_cast<char*>(shmat(p->shm.shmid, nullptr, 0));
  // Marked for removal at once: it goes when both sides have let go, even if the app is killed.
  shmctl(p->shm.shmid, IPC_RMID, nullptr);
  if (p->shm.shmaddr == reinterpret_cast<char*>(-1)) return nullptr;
  p->shm.readOnly = False;
  // Flushes out errors of earlier requests to the handler still in place, so that one arriving
  // after the swap belongs to the attach.
  XSync(p->display, False);
  attachRefused = false;
  XErrorHandler before = XSetErrorHandler(noteRefusal);
  const bool sent = XShmAttach(p->display, &p->shm);
  // XShmAttach only queues the request; a refusal arrives during this round trip, so it has to
  // come before the old handler is restored.
  XSync(p->display, False);
  XSetErrorHandler(before);
  if (!sent || attachRefused) return nullptr;
  // Set only once the server has accepted, since the destructor detaches on this flag.
  p->attached = true;
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  if (!p->gc) return nullptr;
  XSetForeground(p->display, p->gc, 0);  // black in a TrueColor visual
  return std::unique_ptr<X11Frame>(new X11Frame(std::move(p)));
}

unsigned char* X11Frame::pixels() const { return reinterpret_cast<unsigned char*>(m->image->data); }

int X11Frame::stride() const { return m->image->bytes_per_line; }

void X11Frame::put(const std::vector<PixelRect>& parts, int x, int y, const SDL_Rect& clip,
                   const std::vector<SDL_Rect>& black) {
  for (const PixelRect& part : parts) {
    const SDL_Rect at{x + part.x, y + part.y, part.width, part.height};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&at, &clip, &shown)) continue;
    // The source offset is the clipped position less the frame's origin: with x = -4, a part at 0
    // and a clip starting at 0, shown.x is 0 and copying starts at image column 4. False asks for
    // no completion event; readByServer() waits instead.
    XShmPutImage(m->display, m->window, m->gc, m->image, shown.x - x, shown.y - y, shown.x, shown.y,
                 static_cast<unsigned>(shown.w), static_cast<unsigned>(shown.h), False);
  }
  // Empty or negative sizes are skipped, as the cast to unsigned would turn a negative one into a
  // huge width or height.
  for (const SDL_Rect& r : black)
    if (r.w > 0 && r.h > 0)
      XFillRectangle(m->display, m->window, m->gc, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  // Sends the requests without waiting for an answer.
  XFlush(m->display);
  m_pending = true;
}

// With nothing pending this costs no round trip, so calling it repeatedly is cheap.
void X11Frame::readByServer() {
  // The server has read the image once it answers.
  if (m_pending) XSync(m->display, False);
  m_pending = false;
}

}  // namespace window
