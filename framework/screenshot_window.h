// Capturing a window into a PNG file.
#pragma once

#include <string>

#include "winx11/x11_win32.h"

// Reads the whole window back and writes it to `path` with ov_write_png_rgb. The size comes
// from the window's attributes; `width` and `height` stand in when those cannot be read. Up to
// three captures, each after XSync and a 300 ms pause, while the window reads back as solid
// black. Takes the display lock for each capture only, not across the pauses or the encoding,
// so the window goes on drawing in between; the caller must not hold it. False with `error`
// set: "XGetImage failed", "screenshot is solid black after retries" or the writer's message.
bool ov_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& error);
