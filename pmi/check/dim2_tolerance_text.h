#pragma once
// The missing tolerance text of the record check: a dimension that shows its tolerance and
// has values but no tolerance text gets one, formatted from the first value block
// (precision, decimal separator, trailing zeros, degrees) and placed after the value text.

#include <string>

#include "pmi/check/dim2_check.h"

// Stage of the record check: when tparam entry 0 shows the tolerance, the record has
// values and no tolerance text was found, reports it, appends an upper-tolerance text made
// from text 0 (its first sub-text at 0.75 of the size), fills it and gives it a tparam entry.
void check_dim2_tolerance_text(dim2_check& c);
// Fills the last text of the working copy from the tolerance values and places it after
// the value text (or the rightmost text), moving a suffix text after it. Always 0.
int fill_tolerance_text(dim2_check& c);
// The tolerance value as fixed-point text with precision decimals ("0" for a magnitude
// below 1e-9); with strip, trailing zeros of the decimals are removed (a final point stays).
std::string format_tolerance_value(double value, int precision, bool strip);
