/*
 * Turns a colour number from one of three systems into red, green and blue fractions plus a colour
 * index. convert_colour picks the route: system 0 is a table lookup, system 1 tries a few fixed
 * colours and then linear bands, and system 100 unpacks three bytes and looks for an exact match
 * among named colours. Results go through a local buffer, so the caller's outputs are written only
 * once the system is known to be supported. The tables are constant, so calls do not affect each
 * other.
 */
#include "gco/colour.h"

#include "framework/run_log.h"

namespace {
struct palette_entry {
  double r, g, b;
  int index;
};

// Colour system 0, numbers 1-65.
const palette_entry kPalette0[66] = {
    {0, 0, 0, -1},
    {1, 1, 1, 10}, {0, 0, 1, 13}, {1, 1, 1, 10}, {.7451, .7451, .7451, 0},
    {1, 0, 0, 11}, {0, 0, 1, 13}, {0, 1, 0, 12}, {1, 0, 1, 0},
    {1, 1, 0, 14}, {0, 1, 1, 0}, {.784, 0, 0, 0}, {.569, 0, 0, 0},
    {0, 0, .784, 0}, {0, 0, .569, 0}, {1, 0, .784, 0}, {1, 0, .569, 0},
    {.784, 0, 1, 0}, {.784, 0, .784, 0}, {.784, 0, .569, 0}, {.569, 0, 1, 0},
    {.569, 0, .784, 0}, {.569, 0, .569, 0}, {.784, 1, 0, 0}, {.569, 1, 0, 0},
    {0, 1, .784, 0}, {0, 1, .569, 0}, {1, .96, .7, 0}, {1, 1, .569, 0},
    {.784, 1, 1, 0}, {.784, 1, .784, 0}, {.784, 1, .569, 0}, {.569, 1, 1, 0},
    {.569, 1, .784, 0}, {.569, 1, .569, 0}, {1, .784, 1, 0}, {1, .784, .784, 0},
    {1, .784, .569, 0}, {1, .784, 0, 0}, {.784, .784, 1, 0}, {.784, .784, .784, 0},
    {.784, .784, .569, 0}, {.784, .784, 0, 0}, {.569, .784, 1, 0}, {.569, .784, .784, 0},
    {.569, .784, .569, 0}, {.569, .784, 0, 0}, {0, .784, 1, 0}, {0, .784, .784, 0},
    {0, .784, .569, 0}, {0, .784, 0, 0}, {1, .569, 1, 0}, {1, .569, .784, 0},
    {1, .569, .569, 0}, {1, .569, 0, 0}, {.784, .569, 1, 0}, {.784, .569, .784, 0},
    {.784, .569, .569, 0}, {.784, .569, 0, 0}, {.569, .569, 1, 0}, {.569, .569, .784, 0},
    {.569, .569, 0, 0}, {0, .569, 1, 0}, {0, .569, .784, 0}, {0, .569, .569, 0},
    {0, .569, 0, 0},
};

void set_rgb(double* rgb, double r, double g, double b) {
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
}

// A band of 15 (or fewer) numbers: x = number - offset, each component x / its divisor
// (0 for a zero divisor).
struct band {
  int first, last, offset;
  double dr, dg, db;
};

// Together the bands cover 6 to 125 without a gap or overlap, so the first match is the only one.
// Number 20 has x = 15 and gives 0.5, 0.5, 1; number 117 has x = 7 and gives 0, 0.875, 0.35.
const band kBands[] = {
    {6, 20, 5, 30, 30, 15},    {21, 35, 20, 15, 0, 0},    {36, 50, 35, 0, 15, 0},
    {51, 65, 50, 0, 0, 15},    {66, 80, 65, 15, 15, 0},   {81, 95, 80, 15, 0, 15},
    {96, 110, 95, 0, 30, 15},  {111, 117, 110, 0, 8, 20}, {118, 125, 117, 24, 24, 8},
};
}  // namespace

int colour_number_to_rgb(int number, double* rgb) {
  set_rgb(rgb, 0, 0, 0);
  switch (number) {
    // Black is already set, so only the -1 tells this invalid number from a real black.
    case 0: return -1;
    case 1: set_rgb(rgb, 1, 1, 1); return 10;
    case 2: set_rgb(rgb, 1, 0, 0); return 11;
    case 3: set_rgb(rgb, 0, 1, 0); return 12;
    case 4: set_rgb(rgb, 0, 0, 1); return 13;
    case 5: set_rgb(rgb, 1, 1, 0); return 14;
    default: break;
  }
  for (const band& b : kBands) {
    if (number < b.first || number > b.last) continue;
    double x = number - b.offset;
    set_rgb(rgb, b.dr ? x / b.dr : 0, b.dg ? x / b.dg : 0, b.db ? x / b.db : 0);
    return 0;
  }
  // Negative numbers and numbers above 125 end here as black with index 0, not as invalid.
  return 0;
}

int palette0_to_rgb(int number, double* rgb) {
  // The limit is the last row of kPalette0 and must move with the table.
  if (number < 0 || number > 65) {
    set_rgb(rgb, 0, 0, 0);
    return 0;
  }
  const palette_entry& e = kPalette0[number];
  set_rgb(rgb, e.r, e.g, e.b);
  return e.index;
}

int convert_colour(int system, int number, double* red, double* green, double* blue) {
  double rgb[3] = {0, 0, 0};
  int index;
  if (system == 0) {
    index = palette0_to_rgb(number, rgb);
  } else if (system == 1) {
    index = colour_number_to_rgb(number, rgb);
  } else if (system == 100) {
    // 0xFFFF00 unpacks to 255, 255, 0 and gets index 14; 0xFFFF01 matches no named colour and
    // keeps index 0. Bits above the low 24 are ignored.
    int r = (number >> 16) & 0xff, g = (number >> 8) & 0xff, b = number & 0xff;
    set_rgb(rgb, r / 255.0, g / 255.0, b / 255.0);
    struct named {
      int r, g, b, index;
    };
    static const named kNamed[] = {{255, 255, 255, 10}, {255, 0, 0, 11},   {0, 255, 0, 12},
                                   {0, 0, 255, 13},     {255, 255, 0, 14}, {255, 0, 255, 15},
                                   {0, 255, 255, 16},   {0, 0, 0, 17}};
    index = 0;
    for (const named& n : kNamed)
      if (n.r == r && n.g == g && n.b == b) index = n.index;
  } else {
    progress_warn("Warning - colour system currently unsupported\n");
    progress_warn("          colour will be ignored\n");
    return -1;
  }
  if (red) *red = rgb[0];
  if (green) *green = rgb[1];
  if (blue) *blue = rgb[2];
  return index;
}
