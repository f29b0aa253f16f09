// The subset of the Xlib client API that the application and the toolkit draw through.
//
// Calls keep Xlib's names and argument lists. Ids and pixel values are 32 bits wide; a pixel is
// 0x00RRGGBB. There is one display per process and every call is serialised by one recursive
// lock, so calls may come from any thread. Unknown or zero ids are ignored: the call returns its
// failure value (usually 0) and changes nothing.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Scalar types and basic constants
// ---------------------------------------------------------------------------------------------

typedef std::uint32_t XID;
typedef XID Window;
typedef XID Drawable;
typedef XID Pixmap;
typedef XID Font;
typedef XID Atom;
typedef XID Colormap;
typedef XID VisualID;
typedef XID KeySym;
typedef std::uint32_t Time;
typedef int Bool;
typedef int Status;

constexpr int True = 1;
constexpr int False = 0;
constexpr XID None = 0;
constexpr KeySym NoSymbol = 0;

typedef struct _XDisplay Display;  // defined inside the layer
typedef struct _XGC* GC;           // owned by the layer

// The only visual: 32-bit TrueColor. A Display pointer is also a pointer to its visual.
struct Visual {
  std::uint32_t visualid;      // 33
  std::uint32_t c_class;       // 4 (TrueColor)
  std::uint32_t red_mask;      // 0x00FF0000
  std::uint32_t green_mask;    // 0x0000FF00
  std::uint32_t blue_mask;     // 0x000000FF
  std::uint32_t bits_per_rgb;  // 8
  std::uint32_t map_entries;   // 256
};

constexpr int TrueColor = 4;

// ---------------------------------------------------------------------------------------------
// Events (produced by the window side)
// ---------------------------------------------------------------------------------------------

constexpr int KeyPress = 2;
constexpr int KeyRelease = 3;
constexpr int ButtonPress = 4;
constexpr int ButtonRelease = 5;
constexpr int MotionNotify = 6;
constexpr int Expose = 12;
constexpr int ConfigureNotify = 22;
constexpr int PropertyNotify = 28;
constexpr int SelectionClear = 29;
constexpr int SelectionRequest = 30;
constexpr int SelectionNotify = 31;
constexpr int ClientMessage = 33;

constexpr long NoEventMask = 0;
constexpr long KeyPressMask = 1L << 0;
constexpr long KeyReleaseMask = 1L << 1;
constexpr long ButtonPressMask = 1L << 2;
constexpr long ButtonReleaseMask = 1L << 3;
constexpr long PointerMotionMask = 1L << 6;
constexpr long ExposureMask = 1L << 15;
constexpr long StructureNotifyMask = 1L << 17;
constexpr long PropertyChangeMask = 1L << 22;

// Modifier and button bits of the `state` fields.
constexpr unsigned ShiftMask = 0x1;
constexpr unsigned LockMask = 0x2;
constexpr unsigned ControlMask = 0x4;
constexpr unsigned Mod1Mask = 0x8;
constexpr unsigned Button1Mask = 0x100;
constexpr unsigned Button2Mask = 0x200;
constexpr unsigned Button3Mask = 0x400;

constexpr unsigned Button1 = 1;
constexpr unsigned Button2 = 2;
constexpr unsigned Button3 = 3;
constexpr unsigned Button4 = 4;
constexpr unsigned Button5 = 5;

struct XAnyEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
};

struct XKeyEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  Time time;
  int x, y;
  int x_root, y_root;
  unsigned int state;
  unsigned int keycode;
  Bool same_screen;
};
typedef XKeyEvent XKeyPressedEvent;
typedef XKeyEvent XKeyReleasedEvent;

struct XButtonEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  Time time;
  int x, y;
  int x_root, y_root;
  unsigned int state;
  unsigned int button;
  Bool same_screen;
};
typedef XButtonEvent XButtonPressedEvent;
typedef XButtonEvent XButtonReleasedEvent;

struct XMotionEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Window root;
  Window subwindow;
  Time time;
  int x, y;
  int x_root, y_root;
  unsigned int state;
  char is_hint;
  Bool same_screen;
};
typedef XMotionEvent XPointerMovedEvent;

struct XExposeEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  int x, y;
  int width, height;
  int count;
};

struct XConfigureEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window event;
  Window window;
  int x, y;
  int width, height;
  int border_width;
  Window above;
  Bool override_redirect;
};

struct XClientMessageEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Atom message_type;
  int format;
  union {
    char b[20];
    short s[10];
    std::int32_t l[5];
  } data;
};

// A property of `window` was changed (PropertyNewValue) or deleted (PropertyDelete). Queued only
// while the window's event mask has PropertyChangeMask.
constexpr int PropertyNewValue = 0;
constexpr int PropertyDelete = 1;
struct XPropertyEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Atom atom;
  Time time;
  int state;
};

// `window` no longer owns `selection`: another window took it at `time`.
struct XSelectionClearEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window window;
  Atom selection;
  Time time;
};

// A client asks the owner of `selection` to store it as `target` in `property` of `requestor`
// (property None: an old client; use the target's atom), then to answer with a SelectionNotify.
struct XSelectionRequestEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window owner;
  Window requestor;
  Atom selection;
  Atom target;
  Atom property;
  Time time;
};

// The answer to XConvertSelection: the data is in `property` of `requestor`, or property is
// None when the owner refused or there was no owner.
struct XSelectionEvent {
  int type;
  std::uint32_t serial;
  Bool send_event;
  Display* display;
  Window requestor;
  Atom selection;
  Atom target;
  Atom property;
  Time time;
};

typedef union _XEvent {
  int type;
  XAnyEvent xany;
  XKeyEvent xkey;
  XButtonEvent xbutton;
  XMotionEvent xmotion;
  XExposeEvent xexpose;
  XConfigureEvent xconfigure;
  XClientMessageEvent xclient;
  XPropertyEvent xproperty;
  XSelectionClearEvent xselectionclear;
  XSelectionRequestEvent xselectionrequest;
  XSelectionEvent xselection;
  std::int32_t pad[24];
} XEvent;

// ---------------------------------------------------------------------------------------------
// Window attributes and hints (window side)
// ---------------------------------------------------------------------------------------------

constexpr int IsUnmapped = 0;
constexpr int IsViewable = 2;

struct XWindowAttributes {
  int x, y;
  int width, height;
  int border_width;
  int depth;
  Visual* visual;
  Window root;
  int c_class;
  int bit_gravity;
  int win_gravity;
  int backing_store;
  std::uint32_t backing_planes;
  std::uint32_t backing_pixel;
  Bool save_under;
  Colormap colormap;
  Bool map_installed;
  int map_state;
  std::int32_t all_event_masks;
  std::int32_t your_event_mask;
  std::int32_t do_not_propagate_mask;
  Bool override_redirect;
};

// What XSetWMNormalHints tells the window manager; flags says which fields hold.
constexpr std::int32_t USPosition = 1 << 0;
constexpr std::int32_t USSize = 1 << 1;
constexpr std::int32_t PPosition = 1 << 2;
constexpr std::int32_t PSize = 1 << 3;
constexpr std::int32_t PMinSize = 1 << 4;
constexpr std::int32_t PMaxSize = 1 << 5;
constexpr std::int32_t PResizeInc = 1 << 6;
constexpr std::int32_t PAspect = 1 << 7;
constexpr std::int32_t PBaseSize = 1 << 8;
constexpr std::int32_t PWinGravity = 1 << 9;
struct XSizeHints {
  std::int32_t flags;
  int x, y;
  int width, height;
  int min_width, min_height;
  int max_width, max_height;
  int width_inc, height_inc;
  struct {
    int x, y;
  } min_aspect, max_aspect;
  int base_width, base_height;
  int win_gravity;
};

// ---------------------------------------------------------------------------------------------
// Graphics contexts and drawing
// ---------------------------------------------------------------------------------------------

struct XGCValues {
  int function;
  std::uint32_t plane_mask;
  std::uint32_t foreground;
  std::uint32_t background;
  int line_width;
  int line_style;
  int cap_style;
  int join_style;
  int fill_style;
  int fill_rule;
  int arc_mode;
  Pixmap tile;
  Pixmap stipple;
  int ts_x_origin;
  int ts_y_origin;
  Font font;
  int subwindow_mode;
  Bool graphics_exposures;
  int clip_x_origin;
  int clip_y_origin;
  Pixmap clip_mask;
  int dash_offset;
  char dashes;
};

// Value-mask bits that XCreateGC and XChangeGC honour.
constexpr unsigned long GCFunction = 1UL << 0;
constexpr unsigned long GCForeground = 1UL << 2;
constexpr unsigned long GCBackground = 1UL << 3;
constexpr unsigned long GCLineWidth = 1UL << 4;
constexpr unsigned long GCLineStyle = 1UL << 5;
constexpr unsigned long GCCapStyle = 1UL << 6;
constexpr unsigned long GCJoinStyle = 1UL << 7;
constexpr unsigned long GCFont = 1UL << 14;
constexpr unsigned long GCClipXOrigin = 1UL << 17;
constexpr unsigned long GCClipYOrigin = 1UL << 18;
constexpr unsigned long GCClipMask = 1UL << 19;
constexpr unsigned long GCArcMode = 1UL << 22;

constexpr int LineSolid = 0;
constexpr int LineOnOffDash = 1;
constexpr int LineDoubleDash = 2;

constexpr int CapNotLast = 0;
constexpr int CapButt = 1;
constexpr int CapRound = 2;
constexpr int CapProjecting = 3;

constexpr int JoinMiter = 0;
constexpr int JoinRound = 1;
constexpr int JoinBevel = 2;

constexpr int GXclear = 0;
constexpr int GXand = 1;
constexpr int GXandReverse = 2;
constexpr int GXcopy = 3;
constexpr int GXandInverted = 4;
constexpr int GXnoop = 5;
constexpr int GXxor = 6;
constexpr int GXor = 7;
constexpr int GXnor = 8;
constexpr int GXequiv = 9;
constexpr int GXinvert = 10;
constexpr int GXorReverse = 11;
constexpr int GXcopyInverted = 12;
constexpr int GXorInverted = 13;
constexpr int GXnand = 14;
constexpr int GXset = 15;

constexpr int ArcChord = 0;
constexpr int ArcPieSlice = 1;

constexpr int CoordModeOrigin = 0;
constexpr int CoordModePrevious = 1;

constexpr int Complex = 0;
constexpr int Nonconvex = 1;
constexpr int Convex = 2;

constexpr int Unsorted = 0;
constexpr int YSorted = 1;
constexpr int YXSorted = 2;
constexpr int YXBanded = 3;

struct XPoint {
  short x, y;
};

struct XRectangle {
  short x, y;
  unsigned short width, height;
};

// ---------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------

constexpr int XYBitmap = 0;
constexpr int XYPixmap = 1;
constexpr int ZPixmap = 2;
constexpr int LSBFirst = 0;
constexpr int MSBFirst = 1;
constexpr std::uint32_t AllPlanes = 0xFFFFFFFFu;

// A pixel array in the caller's memory. bits_per_pixel 1: bit (x mod 8) of byte
// data[y * bytes_per_line + x / 8], least significant bit first; otherwise the little-endian
// 32-bit word at data + y * bytes_per_line + x * 4. The image owns `data` (released with free).
typedef struct _XImage {
  int width, height;
  int xoffset;
  int format;
  char* data;
  int byte_order;
  int bitmap_unit;
  int bitmap_bit_order;
  int bitmap_pad;
  int depth;
  int bytes_per_line;
  int bits_per_pixel;
  std::uint32_t red_mask;
  std::uint32_t green_mask;
  std::uint32_t blue_mask;
  void* obdata;
  // Xlib's member-function table; always null here, the image calls are plain functions.
  struct funcs {
    void* create_image;
    void* destroy_image;
    void* get_pixel;
    void* put_pixel;
    void* sub_image;
    void* add_pixel;
  } f;
} XImage;

// ---------------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------------

struct XCharStruct {
  std::int32_t lbearing;
  std::int32_t rbearing;
  std::int32_t width;
  std::int32_t ascent;
  std::int32_t descent;
  std::int32_t attributes;
};

struct XFontProp {
  Atom name;
  std::uint32_t card32;
};

struct XFontStruct {
  Font fid;
  std::uint32_t direction;
  std::uint32_t min_char_or_byte2;
  std::uint32_t max_char_or_byte2;
  std::uint32_t min_byte1;
  std::uint32_t max_byte1;
  Bool all_chars_exist;
  std::uint32_t default_char;
  int n_properties;
  XFontProp* properties;
  XCharStruct min_bounds;
  XCharStruct max_bounds;
  XCharStruct* per_char;
  int ascent;
  int descent;
};

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

struct XColor {
  std::uint32_t pixel;
  unsigned short red, green, blue;  // 0 to 65535
  char flags;
  char pad;
};

constexpr char DoRed = 1;
constexpr char DoGreen = 2;
constexpr char DoBlue = 4;

// ---------------------------------------------------------------------------------------------
// Keyboard (window side)
// ---------------------------------------------------------------------------------------------

struct XComposeStatus {
  char* compose_ptr;
  int chars_matched;
};

constexpr KeySym XK_BackSpace = 0xFF08;
constexpr KeySym XK_Tab = 0xFF09;
constexpr KeySym XK_ISO_Left_Tab = 0xFE20;
constexpr KeySym XK_Return = 0xFF0D;
constexpr KeySym XK_KP_Enter = 0xFF8D;
constexpr KeySym XK_Escape = 0xFF1B;
constexpr KeySym XK_Delete = 0xFFFF;
constexpr KeySym XK_Home = 0xFF50;
constexpr KeySym XK_Left = 0xFF51;
constexpr KeySym XK_Up = 0xFF52;
constexpr KeySym XK_Right = 0xFF53;
constexpr KeySym XK_Down = 0xFF54;
constexpr KeySym XK_Page_Up = 0xFF55;
constexpr KeySym XK_Prior = 0xFF55;
constexpr KeySym XK_Page_Down = 0xFF56;
constexpr KeySym XK_Next = 0xFF56;
constexpr KeySym XK_End = 0xFF57;
constexpr KeySym XK_Insert = 0xFF63;
constexpr KeySym XK_Shift_L = 0xFFE1;
constexpr KeySym XK_Control_L = 0xFFE3;
constexpr KeySym XK_Caps_Lock = 0xFFE5;
constexpr KeySym XK_Alt_L = 0xFFE9;
constexpr KeySym XK_space = 0x20;
constexpr KeySym XK_KP_0 = 0xFFB0;
constexpr KeySym XK_KP_9 = 0xFFB9;
constexpr KeySym XK_KP_Multiply = 0xFFAA;
constexpr KeySym XK_KP_Add = 0xFFAB;
constexpr KeySym XK_KP_Subtract = 0xFFAD;
constexpr KeySym XK_KP_Decimal = 0xFFAE;
constexpr KeySym XK_KP_Divide = 0xFFAF;
constexpr KeySym XK_F1 = 0xFFBE;
constexpr KeySym XK_F12 = 0xFFC9;
constexpr KeySym XK_F24 = 0xFFD5;

// ---------------------------------------------------------------------------------------------
// Display, screen and threads
// ---------------------------------------------------------------------------------------------

// Opens the one display (the name is ignored) or returns it when already open; null when no
// window system can be reached.
Display* XOpenDisplay(const char* display_name);
// Releases every drawable, GC and font; ids start again at 1 on the next open. Returns 0.
int XCloseDisplay(Display* display);
// Runs callback at the start of every later XCloseDisplay of an open display, while its
// resources still exist, so that caches of fonts, colours or drawables can forget what belongs
// to it. Adding the same callback again changes nothing.
void ov_win32_on_close_display(void (*callback)(Display* display));
// Why the display was lost while open (its server went away or stopped answering, which also
// ends XNextEvent's wait with a close request): a sentence such as "the X server did not answer
// within 5 s"; null while nothing was lost. Valid until the next XOpenDisplay.
const char* ov_win32_display_lost(Display* display);
// Prepares the layer for calls from several threads; always succeeds (returns 1).
int XInitThreads(void);
// Take and release the layer's one recursive lock; calls may be made while holding it.
void XLockDisplay(Display* display);
void XUnlockDisplay(Display* display);
// Advances the display's request counter: 1, 2, 3 ... (0 for a null display).
std::uint32_t XNextRequest(Display* display);
// No extension exists: zeroes the outputs and returns False.
Bool XQueryExtension(Display* display, const char* name, int* major_opcode_return,
                     int* first_event_return, int* first_error_return);
// Releases memory the layer handed out (for example XGetAtomName's strings). Returns 1.
int XFree(void* data);

int OVXDefaultScreen(Display* display);
Window OVXRootWindow(Display* display, int screen);
std::uint32_t OVXBlackPixel(Display* display, int screen);
std::uint32_t OVXWhitePixel(Display* display, int screen);
int OVXDefaultDepth(Display* display, int screen);
Visual* OVXDefaultVisual(Display* display, int screen);
GC OVXDefaultGC(Display* display, int screen);
Colormap OVXDefaultColormap(Display* display, int screen);
int OVXDisplayWidth(Display* display, int screen);
int OVXDisplayHeight(Display* display, int screen);

// ---------------------------------------------------------------------------------------------
// Windows and events (window side)
// ---------------------------------------------------------------------------------------------

// A hidden top-level window (parent and border are ignored) whose pixel store is filled with
// background; 0 on failure. Drawing goes into the pixel store only; the screen shows it after
// XFlush, XSync, XMapWindow and whenever the window system asks for a repaint.
Window XCreateSimpleWindow(Display* display, Window parent, int x, int y, unsigned int width,
                           unsigned int height, unsigned int border_width, std::uint32_t border,
                           std::uint32_t background);
// The window leaves the screen; its pixel store and id stay until the display is closed.
int XDestroyWindow(Display* display, Window w);
int XMapWindow(Display* display, Window w);
int XUnmapWindow(Display* display, Window w);
int XStoreName(Display* display, Window w, const char* window_name);
// Only ExposureMask and StructureNotifyMask filter events; input events are always queued.
int XSelectInput(Display* display, Window w, long event_mask);
// The first atom becomes data.l[0] of the close request's ClientMessage.
Status XSetWMProtocols(Display* display, Window w, Atom* protocols, int count);
// Writes the hints as the window's WM_NORMAL_HINTS property (type WM_SIZE_HINTS), where a window
// manager reads them; a null hints does nothing.
void XSetWMNormalHints(Display* display, Window w, XSizeHints* hints);
Status XGetWindowAttributes(Display* display, Window w, XWindowAttributes* attributes);
Status XGetGeometry(Display* display, Drawable d, Window* root_return, int* x_return, int* y_return,
                    unsigned int* width_return, unsigned int* height_return,
                    unsigned int* border_width_return, unsigned int* depth_return);
int XClearWindow(Display* display, Window w);
// A width or height of 0 clears nothing; with exposures an Expose of the rectangle as given
// is queued.
int XClearArea(Display* display, Window w, int x, int y, unsigned int width, unsigned int height,
               Bool exposures);
int XResizeWindow(Display* display, Window w, unsigned int width, unsigned int height);
int XMoveWindow(Display* display, Window w, int x, int y);
int XMoveResizeWindow(Display* display, Window w, int x, int y, unsigned int width,
                      unsigned int height);
int XRaiseWindow(Display* display, Window w);
int XSetWindowBackground(Display* display, Window w, std::uint32_t background_pixel);

// Shows every mapped window's pixel store, except windows inside a frame. Returns 0.
int XFlush(Display* display);
// A frame of window w: from ov_win32_begin_frame to its ov_win32_end_frame the calling thread
// holds the display lock (as XLockDisplay) and nothing of w reaches the screen: XFlush, XSync and
// XMapWindow present nothing of it, and a repaint the window system asks for waits. The end
// presents the picture once, whole (what changed, or all of it when a repaint waited), so no
// capture, on the screen or through XGetImage from another thread, sees it half drawn. Frames
// nest (the outermost end presents); each begin needs its end on the same thread, also for a
// window that does not exist.
void ov_win32_begin_frame(Display* display, Window w);
void ov_win32_end_frame(Display* display, Window w);
// Reads the window system's messages, drops the queue when discard is true, then flushes.
int XSync(Display* display, Bool discard);
int XPending(Display* display);
// Blocks until an event is queued (without holding the lock) and takes it. Returns 0.
int XNextEvent(Display* display, XEvent* event_return);
// As XNextEvent, but the event stays at the front of the queue.
int XPeekEvent(Display* display, XEvent* event_return);
// Take the first queued event of the type, or of a type whose mask bit is in event_mask
// (a ClientMessage matches no mask); False when there is none.
Bool XCheckTypedEvent(Display* display, int event_type, XEvent* event_return);
Bool XCheckMaskEvent(Display* display, long event_mask, XEvent* event_return);

// ---------------------------------------------------------------------------------------------
// Graphics contexts
// ---------------------------------------------------------------------------------------------

// A new GC with the defaults (black on white, 1-pixel solid lines, GXcopy, no clip); the values
// named in mask are then copied from values. d is ignored.
GC XCreateGC(Display* display, Drawable d, unsigned long valuemask, XGCValues* values);
// Copies the fields named in mask; 0 for a null gc or values.
int XChangeGC(Display* display, GC gc, unsigned long valuemask, XGCValues* values);
// Releases gc; freeing the default GC leaves the display without one. 0 when gc is unknown.
int XFreeGC(Display* display, GC gc);
int XSetForeground(Display* display, GC gc, std::uint32_t foreground);
int XSetBackground(Display* display, GC gc, std::uint32_t background);
int XSetFont(Display* display, GC gc, Font font);
int XSetLineAttributes(Display* display, GC gc, unsigned int line_width, int line_style,
                       int cap_style, int join_style);
int XSetFunction(Display* display, GC gc, int function);
int XSetClipMask(Display* display, GC gc, Pixmap pixmap);
int XSetClipOrigin(Display* display, GC gc, int clip_x_origin, int clip_y_origin);
// Clips to the union of the rectangles, offset by (x, y); an empty list clips everything away.
int XSetClipRectangles(Display* display, GC gc, int clip_x_origin, int clip_y_origin,
                       XRectangle* rectangles, int n, int ordering);

// ---------------------------------------------------------------------------------------------
// Drawing primitives. A null gc means the default GC. Each returns 1 when it drew, 0 for an
// unknown drawable, one without pixels, or no GC (the list calls return 1 always).
// ---------------------------------------------------------------------------------------------

int XDrawPoint(Display* display, Drawable d, GC gc, int x, int y);
int XDrawPoints(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int mode);
// Both end points are drawn.
int XDrawLine(Display* display, Drawable d, GC gc, int x1, int y1, int x2, int y2);
int XDrawLines(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int mode);
// The outline covers (width + 1) by (height + 1) pixels.
int XDrawRectangle(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height);
int XDrawRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles);
// Fills exactly width by height pixels.
int XFillRectangle(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
                   unsigned int height);
int XFillRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int nrectangles);
// Angles in 64ths of a degree, counter-clockwise from three o'clock; a negative angle2 sweeps
// clockwise, |angle2| >= 360 * 64 is the whole ellipse.
int XDrawArc(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2);
int XFillArc(Display* display, Drawable d, GC gc, int x, int y, unsigned int width,
             unsigned int height, int angle1, int angle2);
// Even-odd filling; shape is ignored.
int XFillPolygon(Display* display, Drawable d, GC gc, XPoint* points, int npoints, int shape,
                 int mode);

// ---------------------------------------------------------------------------------------------
// Pixmaps, images and area copies
// ---------------------------------------------------------------------------------------------

// A pixmap of 32-bit words, all 0; 0 when width or height is 0. d is ignored.
Pixmap XCreatePixmap(Display* display, Drawable d, unsigned int width, unsigned int height,
                     unsigned int depth);
// A depth-1 pixmap whose words are 0 or 1, from rows of (width + 7) / 8 bytes, LSB first.
Pixmap XCreateBitmapFromData(Display* display, Drawable d, const char* data, unsigned int width,
                             unsigned int height);
// Releases a pixmap's pixels; the id stays retired. 0 for windows, the root and unknown ids.
int XFreePixmap(Display* display, Pixmap pixmap);
// Takes over data (from malloc, or null). Depth below 2 gives a 1-bit image, else 32-bit.
XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset,
                     char* data, unsigned int width, unsigned int height, int bitmap_pad,
                     int bytes_per_line);
int XDestroyImage(XImage* image);
// 0 outside the image; 32-bit pixels come back without their top byte.
std::uint32_t XGetPixel(XImage* image, int x, int y);
int XPutPixel(XImage* image, int x, int y, std::uint32_t pixel);
// Pixels outside the drawable read as 0; null for an unknown drawable.
XImage* XGetImage(Display* display, Drawable d, int x, int y, unsigned int width,
                  unsigned int height, std::uint32_t plane_mask, int format);
// Writes through the GC's clip, never through its raster function.
int XPutImage(Display* display, Drawable d, GC gc, XImage* image, int src_x, int src_y, int dest_x,
              int dest_y, unsigned int width, unsigned int height);
// A plain copy limited by the GC's clip; overlapping copies within one drawable are correct.
int XCopyArea(Display* display, Drawable src, Drawable dest, GC gc, int src_x, int src_y,
              unsigned int width, unsigned int height, int dest_x, int dest_y);

// ---------------------------------------------------------------------------------------------
// Fonts and text. Text is UTF-8; lengths and counts are in bytes.
// ---------------------------------------------------------------------------------------------

// Maps an XLFD or alias onto the monospaced or the proportional face with the requested pixel
// size, weight and slant. Every call makes a new font; null when none could be made.
XFontStruct* XLoadQueryFont(Display* display, const char* name);
int XFreeFont(Display* display, XFontStruct* font_struct);
int XTextWidth(XFontStruct* font_struct, const char* string, int count);
// Draws on the baseline at (x, y) in the foreground colour; the background is never painted.
int XDrawString(Display* display, Drawable d, GC gc, int x, int y, const char* string, int length);
int XDrawImageString(Display* display, Drawable d, GC gc, int x, int y, const char* string,
                     int length);

// ---------------------------------------------------------------------------------------------
// Colours. The colormap is ignored: pixels are computed from the components.
// ---------------------------------------------------------------------------------------------

Status XAllocColor(Display* display, Colormap colormap, XColor* color);
int XQueryColor(Display* display, Colormap colormap, XColor* color);
// Looks the name up in a small built-in table (exact, case-sensitive); 0 and zeroed outputs
// when it is not there.
Status XAllocNamedColor(Display* display, Colormap colormap, const char* color_name,
                        XColor* screen_def, XColor* exact_def);

// ---------------------------------------------------------------------------------------------
// Atoms, keysyms and keyboard (window side)
// ---------------------------------------------------------------------------------------------

// Atoms are numbered from 100 in order of first use; None when only_if_exists and the name is
// new, or for a null name.
Atom XInternAtom(Display* display, const char* atom_name, Bool only_if_exists);
// A malloc'ed copy of the name (release with XFree); null for an atom never interned.
char* XGetAtomName(Display* display, Atom atom);
// For a key event from the window system: copies up to bytes_buffer bytes of the typed text
// (no terminating zero) and returns their count (0 for releases); stores the keysym.
int XLookupString(XKeyEvent* event_struct, char* buffer_return, int bytes_buffer,
                  KeySym* keysym_return, XComposeStatus* status_in_out);
// The event's keysym, 0 when none is known; index is ignored.
KeySym XLookupKeysym(XKeyEvent* key_event, int index);
// The typed text of a key press as whole UTF-8 characters: what XLookupString copies, but a
// buffer too small for all of it gets nothing, status XBufferOverflow and the size it needs as
// the result. Otherwise status is XLookupBoth, XLookupChars, XLookupKeySym or XLookupNone. The
// layer has one input method (dead keys and compose sequences of the window system), so ic is
// not used and may be null.
typedef struct _XIC* XIC;
constexpr Status XBufferOverflow = -1;
constexpr Status XLookupNone = 1;
constexpr Status XLookupChars = 2;
constexpr Status XLookupKeySym = 3;
constexpr Status XLookupBoth = 4;
int Xutf8LookupString(XIC ic, XKeyEvent* event, char* buffer_return, int bytes_buffer,
                      KeySym* keysym_return, Status* status_return);
// " ".."~" as one character, the named keys, "F1".."F35"; null otherwise. The string is valid
// until the calling thread's next call.
char* XKeysymToString(KeySym keysym);
// One byte gives its value; otherwise the exact name of a named key ("space" included), or 0.
KeySym XStringToKeysym(const char* string);

// ---------------------------------------------------------------------------------------------
// Window properties and selections (window side)
//
// Properties and selection owners live in the window system, so other clients see them: a
// window of another client (a selection's requestor or owner) appears under an id with the top
// bit set, which only these calls and XSelectInput's PropertyChangeMask accept. Format-32 items
// are 32-bit words, as everywhere in this layer. Selection events are always queued (they have
// no mask); PropertyNotify only for PropertyChangeMask.
// ---------------------------------------------------------------------------------------------

constexpr Window kOvForeignWindow = 0x80000000u;  // the bit that marks another client's window
constexpr Time CurrentTime = 0;
constexpr Atom AnyPropertyType = 0;

constexpr int PropModeReplace = 0;
constexpr int PropModePrepend = 1;
constexpr int PropModeAppend = 2;

// Results of XGetWindowProperty.
constexpr int Success = 0;
constexpr int BadValue = 2;
constexpr int BadWindow = 3;
constexpr int BadAtom = 5;
constexpr int BadMatch = 8;

// Makes owner (None: nobody) the owner of selection from time on (CurrentTime: now). The window
// system ignores a time before the selection last changed hands or in the future; check with
// XGetSelectionOwner. The previous owner, if another window, gets a SelectionClear. Returns 1.
int XSetSelectionOwner(Display* display, Atom selection, Window owner, Time time);
// The owner's id (another client's has kOvForeignWindow set), None when there is none.
Window XGetSelectionOwner(Display* display, Atom selection);
// Asks the owner to store the selection as target in property of requestor; the answer is a
// SelectionNotify to requestor (at once, with property None, when there is no owner). Returns 1
// (0 for an unknown requestor or atom).
int XConvertSelection(Display* display, Atom selection, Atom target, Atom property,
                      Window requestor, Time time);

// Replaces, prepends to or appends to the property: nelements items of format 8, 16 or 32 bits
// (32-bit items are words; items of type ATOM are the layer's atoms). Prepending and appending
// need the property's own type and format (an X server drops such a change after the call).
// Returns 1; 0 when refused (unknown window or atom, bad format or mode, more data than the
// window system takes in one request).
int XChangeProperty(Display* display, Window w, Atom property, Atom type, int format, int mode,
                    const unsigned char* data, int nelements);
// Reads long_length 32-bit units of the property from long_offset (units). A missing property
// gives type None, format 0 and no data; a type other than req_type (unless AnyPropertyType)
// gives the actual type and format, bytes_after = the whole length and no data. Otherwise
// prop_return gets a malloc'ed copy of the bytes plus a terminating zero (release with XFree),
// bytes_after what lies beyond, and with delete the property is deleted once all was read.
// Success, or BadWindow, BadAtom or BadValue (offset beyond the end).
int XGetWindowProperty(Display* display, Window w, Atom property, long long_offset,
                       long long_length, Bool delete_property, Atom req_type,
                       Atom* actual_type_return, int* actual_format_return,
                       unsigned long* nitems_return, unsigned long* bytes_after_return,
                       unsigned char** prop_return);
// Returns 1 (0 for an unknown window or atom); a property that does not exist is no error.
int XDeleteProperty(Display* display, Window w, Atom property);
// Sends a SelectionNotify to w through the window system, or a ClientMessage to one of the
// layer's own windows: queued in this process, marked send_event, and ending the event wait, so
// that another thread can wake the one in XNextEvent. Other types, other clients' windows for a
// ClientMessage, propagate and event_mask are not used. Nonzero on success, 0 otherwise; safe
// from any thread.
Status XSendEvent(Display* display, Window w, Bool propagate, long event_mask, XEvent* event_send);
// The largest request the window system takes without extensions, in 4-byte units: what a
// property change may carry before a selection owner sends in pieces (INCR).
long XMaxRequestSize(Display* display);

// ---------------------------------------------------------------------------------------------
// Text selections: the layer's helper over the selection calls above
//
// The event loop hands every event to ov_win32_selection_event before anything else. It answers
// other clients' requests for the texts the helper serves (TARGETS, TIMESTAMP, UTF8_STRING and
// STRING; a text larger than one request goes in pieces by the INCR protocol), and it carries
// the window's own requests through to their callbacks. Everything runs on the calling thread,
// inside ov_win32_selection_event; a window that stops handing it events stalls its transfers.
// ---------------------------------------------------------------------------------------------

// Serves length bytes of UTF-8 text (copied) as selection from window owner, until another
// window takes the selection. time should be the time of the user's action that selected or
// copied. False when the window system did not make owner the owner.
Bool ov_win32_own_text(Display* display, Window owner, Atom selection, const char* text, int length,
                       Time time);
// Called once per request: text (UTF-8, length bytes) when it arrived; null text when there was
// no owner, the owner refused, the text was not text or larger than the helper takes (64 MiB),
// or a newer request of the same window for the same selection replaced this one.
typedef void (*OvTextArrived)(void* context, Atom selection, const char* text, int length);
// Asks for selection as text (UTF8_STRING, then STRING), delivered into a property of
// requestor named after the selection; adds PropertyChangeMask to requestor's event mask.
// False (and no callback) for an unknown window.
Bool ov_win32_request_text(Display* display, Window requestor, Atom selection, Time time,
                           OvTextArrived arrived, void* context);
// True when the event was part of the helper's transfers and needs nothing more. A
// SelectionClear of a served selection makes the helper forget the text and returns False, so
// that the caller can drop its highlight too.
Bool ov_win32_selection_event(Display* display, const XEvent* event);

// ---------------------------------------------------------------------------------------------
// Child process registry (window side)
// ---------------------------------------------------------------------------------------------

// On POSIX the process id itself stands in for the process handle.
typedef int OvProcessHandle;
// Starts tracking a child; an entry for the same pid is replaced.
void ov_win32_register_child(int pid, OvProcessHandle handle);
// Polls without waiting: pid when the child has ended (its exit code & 0xFF through status;
// 1 when it was terminated by a signal) and the entry is gone, 0 while it runs, -1 for an
// unregistered pid or a failed poll.
int ov_win32_child_exited(int pid, int* status);
// Terminates the child (registered or not): 0 on success, -1 on failure. A registered entry
// stays until ov_win32_child_exited reaps it.
int ov_win32_kill_child(int pid);
