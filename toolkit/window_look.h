// The look every window of the family shares: its interface font, its two styles for a theme,
// and the theme's colours as the toolkit and the window's background take them. The window, the
// picture tool and the benchmarks all draw through these, so that what they show is the window.
#pragma once

#include <cstdint>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "winx11/x11_win32.h"

namespace xf {

// The system's monospaced face at 13 pixels.
inline constexpr char kInterfaceFont[] = "-misc-fixed-medium-r-normal--13-*";
// The same face a pixel smaller, for the one-line hint, whose 99 characters at the interface
// font's 8 pixels each would not fit the 716 pixels the default window gives it.
inline constexpr char kHintFont[] = "-misc-fixed-medium-r-normal--12-*";

Srgb srgb(const OvRgb& colour);

// Registers the window's styles on the manager's display and screen: "default" (the theme's
// panel, border and text colours, or a grey set without a theme) and "dark", both with corner
// radius 6, 1-pixel lines and the interface font, and "hint", "default" in the hint's font;
// current becomes the first "default".
void add_window_styles(SStyle_Manager& styles, const OvTheme* theme);

// The theme's background as a pixel of the screen (each channel widened to 16 bits by 257);
// the white pixel without a theme or when the colour cannot be allocated.
std::uint32_t window_background(Display* display, int screen, const OvTheme* theme);

}  // namespace xf
