// Runs one case that needs the caches as a fresh process has them and prints what it saw:
//   switch [VALUE]  sets ORVANE_NO_CACHE to VALUE (when given) before the first cache operation,
//                   changes the variable afterwards, and prints "on" or "off" for each half
//   width-entries   the widths seen around the clear-all past 8192 entries
//   width-bytes     the widths seen around the clear-all at 8 MiB of keys
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/cache.h"

namespace {

// Two loads of one name give one font only while caching is on.
const char* caching_seen(Display* dpy) {
  return xf::load_font_cached(dpy, "fixed") == xf::load_font_cached(dpy, "fixed") ? "on" : "off";
}

int run_switch(int argc, char** argv) {
  if (argc > 2) setenv("ORVANE_NO_CACHE", argv[2], 1);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  const char* first = caching_seen(dpy);
  const char* now = std::getenv("ORVANE_NO_CACHE");
  setenv("ORVANE_NO_CACHE", now && std::strcmp(now, "1") == 0 ? "0" : "1", 1);
  std::printf("%s %s\n", first, caching_seen(dpy));
  XCloseDisplay(dpy);
  return 0;
}

// A font record the windowing layer does not know: it measures count x max_bounds.width, so
// changing that width shows whether a width came from the cache.
XFontStruct fake_font(int width) {
  XFontStruct font{};
  font.fid = 0x7FFFFFF0;
  font.max_bounds.width = width;
  return font;
}

int run_width_entries() {
  XFontStruct font = fake_font(1);
  for (int i = 0; i < 8192; ++i) xf::text_width_cached(&font, "k" + std::to_string(i));
  font.max_bounds.width = 3;
  const int full = xf::text_width_cached(&font, "k0");   // 8192 entries: a hit
  xf::text_width_cached(&font, "extra1");                // stored as the 8193rd
  const int past = xf::text_width_cached(&font, "k0");   // still a hit
  xf::text_width_cached(&font, "extra2");                // more than 8192: emptied first
  const int after = xf::text_width_cached(&font, "k0");  // measured again
  font.max_bounds.width = 5;
  std::printf("%d %d %d %d\n", full, past, after, xf::text_width_cached(&font, "extra2"));
  return 0;
}

int run_width_bytes() {
  const std::size_t mib = std::size_t(1) << 20;
  XFontStruct font = fake_font(1);
  for (char c = 'a'; c < 'h'; ++c) xf::text_width_cached(&font, std::string(mib, c));  // 7 MiB
  font.max_bounds.width = 2;
  const int kept = xf::text_width_cached(&font, std::string(mib, 'a'));
  const int huge = xf::text_width_cached(&font, std::string(9 * mib, 'z'));  // never stored
  const int still = xf::text_width_cached(&font, std::string(mib, 'a'));
  xf::text_width_cached(&font, std::string(mib, 'h'));  // the eighth MiB passes the budget
  const int after = xf::text_width_cached(&font, std::string(mib, 'a'));
  font.max_bounds.width = 4;
  std::printf("%d %d %d %d %d\n", kept, huge, still, after,
              xf::text_width_cached(&font, std::string(9 * mib, 'z')));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  if (which == "switch") return run_switch(argc, argv);
  if (which == "width-entries") return run_width_entries();
  if (which == "width-bytes") return run_width_bytes();
  std::fprintf(stderr, "usage: cache_probe switch [VALUE] | width-entries | width-bytes\n");
  return 2;
}
