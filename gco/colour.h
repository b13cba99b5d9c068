#pragma once
// Colour conversion of the colour attribute: a colour system and a number to red, green and
// blue fractions and a colour index (10 white, 11 red, 12 green, 13 blue, 14 yellow,
// 15 magenta, 16 cyan, 17 black; 0 a colour without an index; -1 an invalid colour).

// Colour system 1. [out] rgb[3], set to black first. Returns the colour index.
int colour_number_to_rgb(int number, double* rgb);
// Colour system 0 (the 65-colour palette). [out] rgb[3]. Returns the colour index.
int palette0_to_rgb(int number, double* rgb);
// Systems 0, 1 and 100 (packed 0xRRGGBB). [out] red, green, blue. Returns the colour index;
// another system: a run-log warning and -1 (outputs untouched).
int convert_colour(int system, int number, double* red, double* green, double* blue);
