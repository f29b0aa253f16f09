// Entries (the placeholder, typed text with a selection, a password) and a text view with a
// long wrapped report, a selection and its scroll bar, in the flat look and under a light and a
// dark theme: a look at what the entry and the text view make.
#include <string>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_view.h"
#include "toolkit/window_look.h"
#include "tools/picture/picture.h"

namespace {

// Three columns of 400 make the sheet 1200 pixels wide.
constexpr int kColumn = 400, kWidth = 3 * kColumn, kHeight = 420;

// Where the widgets are drawn. All the pointers are borrowed, and styles stays null until
// draw_column makes a copy that points to its own manager.
struct Surface {
  Display* display;
  Drawable drawable;
  GC gc;
  SStyle_Manager* styles;
};

void place(WidgetCore& w, const Surface& s, int x0, int y0, int x1, int y1) {
  place_widget(w, {s.display, 0, s.drawable, s.gc, s.styles}, x0, y0, x1, y1);
}

// The figures agree with each other: two spare copies of 2417152 bytes and one of 1024 make
// 4835328 bytes, or 4.61 MiB. The hex escapes are UTF-8 bytes of multi-byte characters, so from
// there on byte and character offsets differ.
const char kReport[] =
    "Scanning /home/user/photos/2026 with the keep policy newest\n"
    "== 3 files x 2417152 bytes  sha256 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15\n"
    "   KEEP (newest): /home/user/photos/2026/holidays/beach/IMG_0042.jpg\n"
    "   DROP /home/user/photos/2026/holidays/beach/copies of the copies/IMG_0042 (1).jpg\n"
    "   DROP /home/user/photos/backup/IMG_0042.jpg\n"
    "== 2 files x 1024 bytes  sha256 60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f55\n"
    "   KEEP (newest): /home/user/notes/jos\xC3\xA9/\xE6\x96\x87\xE4\xBB\xB6.txt\n"
    "   DROP /home/user/old/notes.txt\n"
    "\n"
    "2 duplicate groups, 3 duplicate files, 4835328 bytes wasted (4.61 MiB)\n";

void draw_column(const Surface& s, const OvTheme* theme, int left, const char* title) {
  // The design and the active theme are shared between columns, so both are set anew here, with
  // the design reset before the theme is applied to it. A null theme also replaces the active
  // theme of an earlier column.
  xf::design_ref() = xf::Design{};
  ov_theme_active_ref() = theme;
  ov_apply_design(theme);
  SStyle_Manager styles;
  styles.display = s.display;
  xf::add_window_styles(styles, theme);
  if (styles.items.empty()) return;
  // Points to the local styles. The widgets below are declared later and so are destroyed first,
  // which keeps the manager alive for as long as they are.
  const Surface here{s.display, s.drawable, s.gc, &styles};
  const SStyle style = styles.resolve("");

  const Srgb bg = theme ? xf::srgb(theme->bg) : Srgb{240, 240, 240};
  xf::design_ref().backdrop = bg;
  XSetForeground(s.display, s.gc, xf::alloc_color_cached(s.display, 0, bg.r, bg.g, bg.b));
  XFillRectangle(s.display, s.drawable, s.gc, left, 0, kColumn, kHeight);
  XSetFont(s.display, s.gc, style.font->fid);
  XSetForeground(s.display, s.gc, style.text_pixel);
  XDrawString(s.display, s.drawable, s.gc, left + 20, 24, title, int(std::string(title).size()));

  // Leaves a margin of 20 pixels on both sides, so the widgets are 360 wide; in the second column
  // they run from 420 to 780.
  const int x = left + 20, right = left + kColumn - 20;
  GtkEntry empty;
  place(empty, here, x, 40, right, 68);
  // No text is set, which leaves the entry to its placeholder.
  empty.placeholder = "Directory to scan";
  empty.draw();

  GtkEntry typed;
  place(typed, here, x, 80, right, 108);
  typed.has_focus = true;
  typed.set_text(
      "/home/user/photos/2026/jos\xC3\xA9/\xE6\x96\x87\xE4\xBB\xB6/copies of the copies");
  // The selection starts at offset 18, just before 2026 in the path, and ends at the cursor,
  // beyond the first multi-byte character. Both fields are written directly, so the entry is then
  // asked to bring the cursor into view before it is drawn.
  typed.anchor = 18;
  typed.cursor = 31;
  typed.ensure_cursor_visible();
  typed.draw();

  GtkEntry secret;
  place(secret, here, x, 120, right, 148);
  secret.password = true;
  secret.set_text("hunter2 and more");
  secret.draw();

  GtkTextView view;
  place(view, here, x, 164, right, 400);
  view.editable = false;
  view.has_focus = true;
  // These are the words that open the report's file lines, trailing blank included, so they have
  // to follow the wording of kReport.
  view.hanging_heads = {"KEEP (newest): ", "DROP "};
  view.set_text(kReport);
  // Both offsets fall in the first DROP line, which starts at 221 and has 83 characters. The 60
  // selected ones need 480 pixels at 8 each, more than the view's 360, so the selection has to
  // cross a wrap.
  view.anchor = 230;
  view.cursor = 290;
  view.draw();
}

void draw(Display* display, Pixmap sheet, GC gc) {
  // The null stands in until draw_column supplies the styles of its column.
  const Surface surface{display, sheet, gc, nullptr};
  draw_column(surface, nullptr, 0, "flat");
  draw_column(surface, ov_theme_find("github-light"), kColumn, "github-light");
  draw_column(surface, ov_theme_find("dracula"), 2 * kColumn, "dracula");
}

}  // namespace

const Picture kTextWidgetsPicture = {
    "text-widgets",
    "entries and a text view with a wrapped report, a selection and its scroll bar",
    kWidth,
    kHeight,
    32,
    draw};
