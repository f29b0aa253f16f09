// The toolkit's colour value: three channels, each 0 to 255.
#pragma once

struct Srgb {
  int r = 0;
  int g = 0;
  int b = 0;
};
