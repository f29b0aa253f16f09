// Opens a window, draws a few shapes and some text, echoes key and mouse events to standard
// output and ends when the window manager asks to close the window. The text typed so far goes
// to CLIPBOARD and PRIMARY with Ctrl+C; Ctrl+V prints what CLIPBOARD holds, a middle click what
// PRIMARY holds (try it with xclip).
#include <cstdio>
#include <cstring>
#include <string>

#include "winx11/x11_win32.h"

namespace {

// Paints the whole window from the background up, so it can be called again at any size without
// traces of the last picture. The shapes keep fixed places; the line alone follows the width.
void draw(Display* display, Window window, GC gc, XFontStruct* font, int width, int height) {
  XSetForeground(display, gc, 0x00F4F1EA);
  XFillRectangle(display, window, gc, 0, 0, width, height);
  XSetForeground(display, gc, 0x002F6FB3);
  XFillRectangle(display, window, gc, 20, 20, 120, 70);
  XSetForeground(display, gc, 0x00D9534F);
  // X measures arcs in 64ths of a degree, so 360 * 64 is a full circle.
  XFillArc(display, window, gc, 170, 20, 80, 80, 0, 360 * 64);
  XSetForeground(display, gc, 0x00222222);
  XSetLineAttributes(display, gc, 3, LineSolid, CapRound, JoinRound);
  // Ends 20 pixels short of the right edge: at a width of 480 it runs from 20 to 460.
  XDrawLine(display, window, gc, 20, 120, width - 20, 120);
  // The GC keeps its settings between calls, so the thin line is restored before the rectangle's
  // outline.
  XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  XDrawRectangle(display, window, gc, 270, 20, 90, 70);
  // The font may have failed to load; the shapes are then drawn without the text.
  if (font) {
    XSetFont(display, gc, font->fid);
    const char* line = "x11demo: type, click, scroll, Ctrl+C, Ctrl+V; close to quit";
    XDrawString(display, window, gc, 20, 150, line, static_cast<int>(std::strlen(line)));
  }
}

void echo(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      // XLookupString takes a pointer to a non-const event, hence the copy.
      XKeyEvent key = event.xkey;
      char text[32] = {};
      KeySym keysym = 0;
      // XLookupString returns a byte count and does not terminate the text, so the print below is
      // bounded by n. A key without text, such as an arrow, gives n = 0 and an empty string.
      int n = XLookupString(&key, text, sizeof text - 1, &keysym, nullptr);
      // Null for a keysym without a name, which is printed as a question mark.
      const char* name = XKeysymToString(keysym);
      std::printf("%s keycode=0x%02x keysym=0x%04x (%s) state=0x%x text=\"%.*s\"\n",
                  event.type == KeyPress ? "KeyPress" : "KeyRelease", key.keycode, keysym,
                  name ? name : "?", key.state, n, text);
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      std::printf("%s button=%u x=%d y=%d state=0x%x\n",
                  event.type == ButtonPress ? "ButtonPress" : "ButtonRelease", event.xbutton.button,
                  event.xbutton.x, event.xbutton.y, event.xbutton.state);
      break;
    case MotionNotify:
      std::printf("MotionNotify x=%d y=%d root=%d,%d\n", event.xmotion.x, event.xmotion.y,
                  event.xmotion.x_root, event.xmotion.y_root);
      break;
    case Expose:
      std::printf("Expose %d,%d %dx%d\n", event.xexpose.x, event.xexpose.y, event.xexpose.width,
                  event.xexpose.height);
      break;
    case ConfigureNotify:
      std::printf("ConfigureNotify %dx%d\n", event.xconfigure.width, event.xconfigure.height);
      break;
    case SelectionClear: std::printf("SelectionClear: another client took the selection\n"); break;
    default: break;
  }
  // Standard output is usually block-buffered when it goes to a pipe; the flush lets a reader see
  // the event at once.
  std::fflush(stdout);
}

// Callback for the text requests made in clipboard_keys. A null text means there was nothing to
// paste; otherwise length bounds the print, so no terminating zero is relied on.
void pasted(void*, Atom selection, const char* text, int length) {
  char* name = XGetAtomName(nullptr, selection);
  if (text)
    std::printf("pasted from %s: \"%.*s\"\n", name, length, text);
  else
    std::printf("nothing to paste from %s\n", name);
  // The name returned by XGetAtomName belongs to the caller and is released with XFree.
  XFree(name);
  std::fflush(stdout);
}

// Ctrl+C and Ctrl+V, a middle click; everything else typed is kept for the next copy.
void clipboard_keys(Display* display, Window window, const XEvent& event, std::string& typed) {
  // A middle click asks for PRIMARY, as is the custom under X. The event's own time goes with the
  // request, which is how selection requests are ordered.
  if (event.type == ButtonPress && event.xbutton.button == Button2)
    ov_win32_request_text(display, window, XInternAtom(display, "PRIMARY", False),
                          event.xbutton.time, pasted, nullptr);
  if (event.type != KeyPress) return;
  XKeyEvent key = event.xkey;
  char text[32];
  KeySym keysym = 0;
  Status status = 0;
  // The status decides whether text may be used. On XBufferOverflow the count is the size needed,
  // not the bytes written, so appending n bytes then would read past the 32 of the buffer; the
  // append below therefore asks for XLookupChars or XLookupBoth.
  int n = Xutf8LookupString(nullptr, &key, text, sizeof text, &keysym, &status);
  bool control = key.state & ControlMask;
  // Keysyms of Latin-1 characters equal their codes, so a plain 'c' can be compared. Testing
  // control first also keeps the control characters these combinations produce out of the typed
  // text.
  if (control && keysym == 'c') {
    // Both selections get the same text, with the key's time as the moment of ownership. typed is
    // not cleared, so the next copy holds this text and whatever is typed after it.
    for (const char* name : {"CLIPBOARD", "PRIMARY"})
      ov_win32_own_text(display, window, XInternAtom(display, name, False), typed.data(),
                        static_cast<int>(typed.size()), key.time);
    std::printf("copied \"%s\"\n", typed.c_str());
  } else if (control && keysym == 'v') {
    // Nothing is printed here: the text is delivered to pasted().
    ov_win32_request_text(display, window, XInternAtom(display, "CLIPBOARD", False), key.time,
                          pasted, nullptr);
  } else if (!control && (status == XLookupChars || status == XLookupBoth)) {
    typed.append(text, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11demo: cannot open the display\n");
    return 1;
  }
  // The starting size, later replaced by the one each ConfigureNotify reports.
  int width = 480, height = 180;
  Window window = XCreateSimpleWindow(display, OVXRootWindow(display, 0), 40, 40, width, height, 0,
                                      0, 0x00FFFFFF);
  if (!window) {
    std::fprintf(stderr, "x11demo: cannot create a window\n");
    XCloseDisplay(display);
    return 1;
  }
  XStoreName(display, window, "x11demo");
  // StructureNotifyMask brings the ConfigureNotify events on which the loop below redraws at the
  // new size.
  XSelectInput(display, window,
               ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask);
  // With this protocol registered, a request to close arrives as a ClientMessage and the loop can
  // end in order; without it, a window manager may simply cut the connection.
  Atom close_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &close_atom, 1);
  GC gc = XCreateGC(display, window, 0, nullptr);
  // Null when no font matches; draw() and the cleanup both test for that.
  XFontStruct* font = XLoadQueryFont(display, "-*-dejavu sans-medium-r-normal--14-*-*-*-*-*-*-*");
  draw(display, window, gc, font, width, height);
  XMapWindow(display, window);
  std::printf("window 0x%x mapped\n", window);
  std::fflush(stdout);

  std::string typed;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    // Events of the clipboard exchange are taken out first; one handled here is neither echoed nor
    // treated as input.
    if (ov_win32_selection_event(display, &event)) continue;
    echo(event);
    clipboard_keys(display, window, event, typed);
    // The first data item of the message names the protocol, so other client messages do not end
    // the loop.
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == close_atom)
      break;
    if (event.type == ConfigureNotify) {
      width = event.xconfigure.width;
      height = event.xconfigure.height;
      draw(display, window, gc, font, width, height);
      // Sends the drawing now instead of leaving it to the next wait for an event.
      XFlush(display);
    }
  }
  std::printf("close requested\n");
  // The font and the GC are released while the display they belong to is still open.
  if (font) XFreeFont(display, font);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return 0;
}
