// Graphics contexts: the GC record and its calls, and apply_gc, which turns a GC into the
// drawing state of a surface for one drawing call.
#include <algorithm>

#include "winx11/x11_internal.h"

namespace winx11 {

namespace {

// Wider pens than any 16-bit coordinate range could show would only overflow the arithmetic.
constexpr int kMaxLineWidth = 32767;

// A solid, flat, mitred pen of width 0 or 1 becomes the cosmetic pen of width 1. The same pen at
// width 5 is geometric and 5 wide, and a dashed pen of width 0 is geometric with its width raised
// to 1.
platform::Pen pen_for(const _XGC& gc) {
  platform::Pen pen;
  pen.colour = gc.foreground;
  // Both dash styles give the same pen.
  pen.style = gc.line_style == LineOnOffDash || gc.line_style == LineDoubleDash
                  ? platform::PenStyle::dash
                  : platform::PenStyle::solid;
  pen.cap = gc.cap_style == CapRound        ? platform::EndCap::round
            : gc.cap_style == CapProjecting ? platform::EndCap::square
                                            : platform::EndCap::flat;
  pen.join = gc.join_style == JoinRound   ? platform::LineJoin::round
             : gc.join_style == JoinBevel ? platform::LineJoin::bevel
                                          : platform::LineJoin::miter;
  // The default GC's pen is the fast cosmetic one-pixel pen.
  pen.geometric = !(pen.style == platform::PenStyle::solid && pen.cap == platform::EndCap::flat &&
                    pen.join == platform::LineJoin::miter && gc.line_width <= 1);
  pen.width = pen.geometric ? std::clamp(gc.line_width, 1, kMaxLineWidth) : 1;
  return pen;
}

// The mask pixmap's non-zero pixels, row by row in maximal runs, shifted by the clip origin.
std::optional<platform::Region> mask_region(const _XGC& gc) {
  const DrawableImpl* mask = find_drawable(gc.clip_mask);
  // No region means no clipping, so a mask id that finds no pixels lets the drawing cover the
  // whole surface.
  if (!mask || !mask->bits) return std::nullopt;
  std::vector<platform::Rect> runs;
  for (int y = 0; y < mask->height; ++y) {
    const std::uint32_t* row = mask->bits + std::size_t(y) * mask->width;
    // x has no step in the loop header because both branches advance it: past one zero pixel, or
    // past a whole run. With pixels 0 1 1 0 1 in row 0 and the origin at (10, 0), the runs are 11
    // to 13 and 14 to 15, right edge excluded.
    for (int x = 0; x < mask->width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int start = x;
      while (x < mask->width && row[x]) ++x;
      // Widened before adding, so a large origin cannot overflow an int before clamp_coord limits
      // the result.
      const long long ox = gc.clip_x_origin, oy = gc.clip_y_origin;
      runs.push_back({clamp_coord(start + ox), clamp_coord(y + oy), clamp_coord(x + ox),
                      clamp_coord(y + oy + 1)});
    }
  }
  return platform::region_from_rects(runs);
}

// A clip mask takes precedence over rectangles, and with neither set the result is nullopt, which
// leaves drawing unclipped. A rectangle at x 5 with width 20 and origin 10 covers 15 to 35.
std::optional<platform::Region> clip_region(const _XGC& gc) {
  if (gc.clip_mask != None) return mask_region(gc);
  if (!gc.has_clip_rects) return std::nullopt;
  std::vector<platform::Rect> rects;
  for (const XRectangle& r : gc.clip_rects) {
    const long long left = (long long)r.x + gc.clip_x_origin,
                    top = (long long)r.y + gc.clip_y_origin;
    rects.push_back({clamp_coord(left), clamp_coord(top), clamp_coord(left + r.width),
                     clamp_coord(top + r.height)});
  }
  return platform::region_from_rects(rects);  // an empty list clips everything away
}

// GXcopy has no case of its own and takes the default, as does every function not listed.
platform::Rop rop_for(int function) {
  switch (function) {
    case GXxor: return platform::Rop::xor_pen;
    case GXinvert: return platform::Rop::not_dest;
    case GXclear: return platform::Rop::black;
    case GXset: return platform::Rop::white;
    case GXnoop: return platform::Rop::nop;
    default: return platform::Rop::copy;
  }
}

}  // namespace

// Saves the state that the destructor puts back, so it must be constructed before apply_gc changes
// anything. A null surface makes the object do nothing.
Applied::Applied(platform::Surface* hdc) : hdc_(hdc) {
  if (!hdc_) return;
  old_pen_ = hdc_->state.pen;
  old_brush_ = hdc_->state.brush;
  old_font_ = hdc_->state.font;
  old_rop_ = hdc_->state.rop;
}

Applied::Applied(Applied&& other) noexcept
    : hdc_(other.hdc_),
      old_pen_(other.old_pen_),
      old_brush_(other.old_brush_),
      old_font_(other.old_font_),
      old_rop_(other.old_rop_) {
  // Disarms the source. Otherwise both destructors would restore the surface, the first of them
  // possibly before the drawing is done.
  other.hdc_ = nullptr;
}

Applied::~Applied() {
  if (!hdc_) return;
  platform::DrawState& st = hdc_->state;
  st.pen = old_pen_;
  st.brush = old_brush_;
  st.font = old_font_;
  // The clip is cleared, not restored, so no GC's clip outlasts its own call. Text colours and
  // background mode are left as they are, since apply_gc sets them afresh each time.
  st.clip.reset();
  st.rop = old_rop_;
}

// The drawable must have a surface; callers check that first. They must also keep the returned
// object alive while they draw, because its destructor undoes the settings.
Applied apply_gc(DrawableImpl& drawable, const _XGC& gc, bool outline) {
  Applied applied(drawable.surface.get());
  platform::DrawState& st = drawable.surface->state;
  st.pen = pen_for(gc);
  st.brush = outline ? platform::Brush{} : platform::Brush{false, gc.foreground};
  st.text_colour = gc.foreground;
  st.bk_colour = gc.background;
  st.bk_mode = platform::BkMode::transparent;
  auto font = g_fonts.find(gc.font);
  // An unknown or freed font leaves the surface's current font in place. The pointer is borrowed
  // from g_fonts, so g_mu has to stay held until the drawing ends.
  if (font != g_fonts.end() && font->second.hfont) st.font = font->second.hfont.get();
  st.clip = clip_region(gc);
  st.rop = rop_for(gc.function);
  return applied;
}

// Gives null when there is no display or its default GC has been freed, so callers must test the
// result.
_XGC* gc_or_default(GC gc) {
  if (gc) return gc;
  return g_display ? g_display->default_gc : nullptr;
}

}  // namespace winx11

using namespace winx11;

// The drawable is ignored: a context works with any of them. It lives until XFreeGC or
// XCloseDisplay.
GC XCreateGC(Display* display, Drawable, unsigned long valuemask, XGCValues* values) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  g_gcs.push_back(std::make_unique<_XGC>());
  GC gc = g_gcs.back().get();
  if (values && valuemask) XChangeGC(display, gc, valuemask, values);
  return gc;
}

// Reads only the members whose bits are in mask, so the caller may leave the others unset.
int XChangeGC(Display*, GC gc, unsigned long mask, XGCValues* v) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (!gc || !v) return 0;
  if (mask & GCFunction) gc->function = v->function;
  if (mask & GCForeground) gc->foreground = v->foreground;
  if (mask & GCBackground) gc->background = v->background;
  if (mask & GCLineWidth) gc->line_width = v->line_width;
  if (mask & GCLineStyle) gc->line_style = v->line_style;
  if (mask & GCCapStyle) gc->cap_style = v->cap_style;
  if (mask & GCJoinStyle) gc->join_style = v->join_style;
  if (mask & GCFont) gc->font = v->font;
  if (mask & GCClipXOrigin) gc->clip_x_origin = v->clip_x_origin;
  if (mask & GCClipYOrigin) gc->clip_y_origin = v->clip_y_origin;
  if (mask & GCClipMask) {
    gc->clip_mask = v->clip_mask;
    // Setting a mask replaces any rectangle list. With a mask of None this removes clipping
    // altogether.
    gc->has_clip_rects = false;
  }
  if (mask & GCArcMode) gc->arc_mode = v->arc_mode;
  return 1;
}

int XFreeGC(Display*, GC gc) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  // Compares addresses without following gc, so a handle that is not in the list just returns 0.
  auto it = std::find_if(g_gcs.begin(), g_gcs.end(),
                         [gc](const std::unique_ptr<_XGC>& p) { return p.get() == gc; });
  if (it == g_gcs.end()) return 0;
  // Without this, gc_or_default would go on handing out the freed context.
  if (g_display && g_display->default_gc == gc) g_display->default_gc = nullptr;
  g_gcs.erase(it);
  return 1;
}

namespace {

// The setters share one shape: change a field of a non-null gc under the lock; always 1.
template <class Change>
int set_gc(GC gc, Change change) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (gc) change(*gc);
  return 1;
}

}  // namespace

int XSetForeground(Display*, GC gc, std::uint32_t pixel) {
  return set_gc(gc, [&](_XGC& g) { g.foreground = pixel; });
}

int XSetBackground(Display*, GC gc, std::uint32_t pixel) {
  return set_gc(gc, [&](_XGC& g) { g.background = pixel; });
}

// Stores just the id. apply_gc looks it up at each drawing call, so the font may be freed while a
// GC still names it.
int XSetFont(Display*, GC gc, Font font) {
  return set_gc(gc, [&](_XGC& g) { g.font = font; });
}

int XSetLineAttributes(Display*, GC gc, unsigned int line_width, int line_style, int cap_style,
                       int join_style) {
  return set_gc(gc, [&](_XGC& g) {
    // Kept as given; pen_for limits the width when a pen is made.
    g.line_width = int(line_width);
    g.line_style = line_style;
    g.cap_style = cap_style;
    g.join_style = join_style;
  });
}

int XSetFunction(Display*, GC gc, int function) {
  return set_gc(gc, [&](_XGC& g) { g.function = function; });
}

// The pixmap is read at each drawing call, so later changes to its pixels change the clip as well.
int XSetClipMask(Display*, GC gc, Pixmap pixmap) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_mask = pixmap;
    g.has_clip_rects = false;
  });
}

// The origin shifts mask and rectangles alike and stays in force when XSetClipMask later changes
// the mask.
int XSetClipOrigin(Display*, GC gc, int x, int y) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_x_origin = x;
    g.clip_y_origin = y;
  });
}

// Copies the rectangles, so the caller's array may go away afterwards. It also overwrites the clip
// origin and drops any mask, which would otherwise take precedence.
int XSetClipRectangles(Display*, GC gc, int x, int y, XRectangle* rectangles, int n, int) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_mask = None;
    g.clip_x_origin = x;
    g.clip_y_origin = y;
    g.clip_rects.assign(rectangles && n > 0 ? rectangles : nullptr,
                        rectangles && n > 0 ? rectangles + n : nullptr);
    // Tells an empty list from no list: after a call with n of 0 nothing is drawn, whereas a GC
    // without this flag or a mask draws everywhere.
    g.has_clip_rects = true;
  });
}
