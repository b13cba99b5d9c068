#pragma once
// Text parameters of a REZUR text record (sub-record 480), as the text font attribute
// reads them. Thin form until the REZUR text reader is built: it gives the defaults where
// the record holds no parameters, and refuses to decode them.

// find 1 searches the next 480 of the open record, 0 takes the current sub-record.
// Without one: 0 and the defaults (flag nibble 15, spacing bits 0, font -1,
// justification 'l', vjustification 'b', mirror 'n', height and width 0.4 / the current
// part's unit factor, second size, angle and slant 0). With one: "rd_text_params_4x -
// REZUR text parameters not available in this build" as an error and -1 (outputs
// untouched). Character outputs hold the character codes.
int rd_text_params_4x(int find, int* flag_nibble, int* spacing_a, int* spacing_b, int* font,
                      int* justification, int* vjustification, int* mirror, double* height,
                      double* second_size, double* angle, double* slant, double* width);
