// Named styles: four colours with their pixels, two line metrics and a font, and the manager
// that holds a window's styles and answers look-ups by name without ever failing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/srgb.h"
#include "winx11/x11_win32.h"

// A plain value, copied freely; copies share the font, which belongs to the font cache.
struct SStyle {
  std::uint32_t bg_pixel = 0;      // pixel of bg_color
  std::uint32_t active_pixel = 0;  // pixel of active_color
  std::uint32_t border_pixel = 0;  // pixel of border_color
  std::uint32_t text_pixel = 0;    // pixel of text_color
  Srgb bg_color;                   // background of controls and panels
  Srgb active_color;               // background of a control while it is pressed
  Srgb border_color;               // outlines, frames, focus marks, check-box frame
  Srgb text_color;                 // text and marks
  bool valid = false;              // carries real colours; only then are the card paths taken
  int radius = 0;                  // corner radius of the flat look, pixels
  int line_width = 1;              // width of outlines, pixels
  XFontStruct* font = nullptr;     // not owned
  std::string name;                // key for look-ups
};

// The styles of one window, with the display and screen their colours and fonts are made on.
struct SStyle_Manager {
  std::vector<SStyle> items;  // insertion order; the first of equal names wins
  Display* display = nullptr;
  Window window = 0;  // recorded, not used
  int screen = 0;     // screen of the colour allocations
  GC gc = nullptr;    // recorded, not used
  int current = 0;    // index of the fallback style

  // Allocates the four pixels (a failed one is black) and loads font_name, else "fixed", else
  // "helvetica". When none of them loads, prints "Failed to load any font (tried: ...)" on
  // standard output and adds nothing.
  void add_style_ex(std::string name, Srgb bg, Srgb active, Srgb border, Srgb text, int radius,
                    int line_width, std::string font_name);

  // A copy of the first style named name; otherwise of the current style (current is reset to 0
  // when out of range); a default SStyle when there are none.
  SStyle resolve(const std::string& name);
};
