// A drawable's pixels written out as a PNG, for the tools that draw pictures off-screen.
#pragma once

#include <string>

#include "winx11/x11_win32.h"

// Reads the width x height area at (0, 0) of d and writes it to path. False with `error` set
// when the area cannot be read or the file cannot be written.
bool write_drawable_png(Display* display, Drawable d, int width, int height,
                        const std::string& path, std::string& error);
