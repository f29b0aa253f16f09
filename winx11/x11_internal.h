// State shared by the layer's units: the display record, the drawable record, the registries and
// the one lock. Nothing here is part of the public interface.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winx11/platform/raster.h"
#include "winx11/platform/text.h"
#include "winx11/x11_win32.h"

struct _XDisplay {
  Visual visual;  // first member: a Display pointer is also a pointer to its visual
  GC default_gc = nullptr;
  std::uint32_t request = 0;
  std::deque<XEvent> events;
};

struct _XGC {
  std::uint32_t foreground = 0;
  std::uint32_t background = 0x00FFFFFF;
  int line_width = 1;
  int line_style = LineSolid;
  int cap_style = CapButt;
  int join_style = JoinMiter;
  int function = GXcopy;
  int arc_mode = ArcPieSlice;
  Font font = 0;
  Pixmap clip_mask = None;
  int clip_x_origin = 0;
  int clip_y_origin = 0;
  std::vector<XRectangle> clip_rects;
  bool has_clip_rects = false;
};

namespace winx11 {

// A top-level window of the window system; 0 means none.
using NativeWindow = std::uint64_t;

// One record per drawable (the root, each window, each pixmap), owned by g_drawables.
struct DrawableImpl {
  bool is_window = false;
  bool is_root = false;
  NativeWindow hwnd = 0;                       // null for pixmaps, the root, destroyed windows
  std::unique_ptr<platform::Surface> surface;  // pixel store and its drawing state
  std::uint32_t* bits = nullptr;               // top row first; null without a pixel store
  int width = 0;
  int height = 0;
  std::uint32_t depth = 0;       // 32 for windows and the root, as requested for pixmaps
  std::uint32_t background = 0;  // window clears and resizes; 0 for pixmaps
  std::uint32_t event_mask = 0;
  int border_width = 0;  // windows: the window system's border around the pixel store
  Atom wm_protocol = 0;
  bool mapped = false;
  int frame_depth = 0;           // frames open on the window: it presents nothing meanwhile
  bool repaint_waiting = false;  // the window system asked for a repaint during the frame
};

// A loaded font: the platform face and the structure handed to callers, both owned.
struct FontImpl {
  platform::TextFontPtr hfont;
  std::unique_ptr<XFontStruct> info;
};

// The layer's one lock; recursive because entry points call one another while holding it.
extern std::recursive_mutex g_mu;
extern Display* g_display;
// Drawable id d is element d - 1. Records are only appended; XCloseDisplay empties it.
extern std::vector<std::unique_ptr<DrawableImpl>> g_drawables;
extern std::vector<std::unique_ptr<_XGC>> g_gcs;
extern std::map<Font, FontImpl> g_fonts;
extern Font g_next_font;

// The record of drawable id, or null when id is 0 or beyond the registry.
DrawableImpl* find_drawable(XID id);
// Appends a record and returns its id.
XID add_drawable(std::unique_ptr<DrawableImpl> record);
// Gives the record a pixel store of the given size (contents unspecified); false on failure.
bool make_dib(DrawableImpl& record, int width, int height);
// Re-creates the pixel store at a new size, keeping the top-left overlap and filling the rest
// with the record's background; does nothing for sizes below 1 or on failure.
void resize_dib(DrawableImpl& record, int width, int height);
// Releases the pixel store (the record stays registered).
void free_dib(DrawableImpl& record);

// The one UTF-8 to UTF-16 conversion for text handed to the platform layer. Stops at the first
// zero byte or after length bytes (length < 0: at the zero byte); each malformed sequence
// becomes U+FFFD. A null text gives an empty string.
std::u16string widen(const char* text, int length = -1);

// Undoes apply_gc when it goes out of scope, also on early exits: restores the pen, brush, font
// and raster operation it found and removes the clip. The text and background colours and the
// background mode stay as set.
class Applied {
 public:
  explicit Applied(platform::Surface* hdc);  // remembers what hdc has selected now
  Applied(Applied&& other) noexcept;
  ~Applied();
  Applied(const Applied&) = delete;
  Applied& operator=(const Applied&) = delete;
  Applied& operator=(Applied&&) = delete;

 private:
  platform::Surface* hdc_;  // null: nothing to undo
  platform::Pen old_pen_;
  platform::Brush old_brush_;
  const platform::TextFont* old_font_ = nullptr;
  platform::Rop old_rop_ = platform::Rop::copy;
};

// Sets the drawable's surface up for one drawing call with gc: pen, brush (null in outline
// mode), colours, font, clip region and raster operation.
[[nodiscard]] Applied apply_gc(DrawableImpl& drawable, const _XGC& gc, bool outline);

// What an X font name asks for: an XLFD's pixel size (field 7, 13 when absent or 0), the
// monospaced face for "fixed", "courier" or "mono", bold, and italic or oblique. Null is "fixed".
platform::FontRequest parse_font_name(const char* name);

// Coordinates beyond this cannot name a pixel of any surface; clamping sums of caller values to
// it keeps the arithmetic free of overflow.
constexpr long long kCoordLimit = 1 << 28;
inline int clamp_coord(long long v) {
  return int(v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v);
}
inline int clamp_size(unsigned v) { return int(v > kCoordLimit ? kCoordLimit : v); }

// The name of an interned atom; false for an atom never interned.
bool atom_name(Atom atom, std::string& name);

// The GC to draw with: gc itself, or the open display's default GC for null.
_XGC* gc_or_default(GC gc);

// The radial start and end points of an X arc (angles in 64ths of a degree, counter-clockwise
// from three o'clock) for the platform's arc calls.
void arc_points(int x, int y, int width, int height, int angle1, int angle2, platform::Point& start,
                platform::Point& end);

}  // namespace winx11
