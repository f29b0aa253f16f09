// The framework's fixed catalogue of colour themes and the process-wide active theme.
#pragma once

#include <cstdint>

struct OvRgb {
  uint8_t r, g, b;
};

struct OvTheme {
  const char* name;  // key for --theme and ORVANE_THEME
  const char* display_name;
  const char* description;  // printed in the theme list
  bool dark;
  OvRgb bg;     // window background
  OvRgb fg;     // main text
  OvRgb panel;  // raised surfaces
  OvRgb accent;
  OvRgb highlight;  // selection background
  OvRgb border;
  OvRgb muted;  // secondary text
  OvRgb ok;
  OvRgb warn;
  OvRgb err;
  OvRgb series[8];  // further palette colours
};

inline constexpr int kOvThemeCount = 12;
extern const OvTheme kOvThemes[kOvThemeCount];

// The theme the option parser chose; null while none was chosen.
const OvTheme*& ov_theme_active_ref();

// The row whose name equals `name` exactly, or null.
const OvTheme* ov_theme_find(const char* name);
