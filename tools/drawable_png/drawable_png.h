// A drawable's pixels written out as a PNG, for the tools that draw pictures off-screen.
#pragma once

#include <functional>
#include <string>

#include "winx11/x11_win32.h"

// Reads the width x height area at (0, 0) of d and writes it to path. False with `error` set
// when the area cannot be read or the file cannot be written.
bool write_drawable_png(Display* display, Drawable d, int width, int height,
                        const std::string& path, std::string& error);

// The whole of a picture tool's main: takes the one argument OUT.png, opens the headless window
// system (never a window on screen), lets `draw` paint a width x height pixmap of `depth` bits
// and writes it. Returns the process status: 0, 1 on a failure (said on stderr), 2 on bad usage.
int picture_tool_main(int argc, char** argv, const char* name, int width, int height, int depth,
                      const std::function<void(Display*, Pixmap, GC)>& draw);
