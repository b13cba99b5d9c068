#pragma once
// The hole callout of a PMI hole dimension: the text lines NX assembles from the hole
// feature's parameters, with the formulas of the hole's depth expressions replaced by their
// values.

#include <string>
#include <vector>

#include "gco/records/dimension2.h"
#include "platform/nxopen/nxopen_hole_callout.h"
#include "platform/nxopen/uf_types.h"

// [out] lines, count: the callout lines of `settings` (none: empty and 0), for hole feature
// `hole` (0 none; a feature that is no hole package is read as none). Parameters are
// written prefixes, value, suffixes, " <$t>" and the upper tolerance when above 0; a line
// break ends a line that is not empty; a depth writes " THRU", its value only when it is a
// formula of the hole's depths, and " THRU" again for a hole through the body; a thread size
// writes the hole's thread size when it has one. A prefix, value or suffix equal to a formula
// text is written as the formula's value, truncated. 0; after an NX exception (a line on
// standard output) the outputs are left as they were.
int get_hole_callout_text(NXOpen::Annotations::HoleCalloutSettingsBuilder* settings, std::vector<std::string>* lines,
                          int* count, tag_t hole);

// [out] lines, count: the hole callout lines of PMI dimension `dimension` (`dim`, the
// dimension2 being made, is not read). A PMI hole, diameter or radius dimension is read by a
// radial dimension builder, a cylindrical one by a linear builder; when the builder measures
// by hole callout (method 9) the lines are those of its style's callout settings for the
// hole feature among its associated objects, and the outputs are set. Any other annotation
// or method leaves them as they were. 0; after an NX exception (a line on standard output)
// the outputs are left as they were.
int get_pmi_hole_callout_data(tag_t dimension, gco::dimension2* dim, std::vector<std::string>* lines, int* count);

// The hole feature among a hole dimension's associated objects: the last feature (type 205)
// whose name, or else whose type, contains "HOLE"; 0 when none. Each object is logged.
tag_t find_callout_hole_feature(const std::vector<tag_t>& objects);

// Adds the right-hand side of `equation` ("name=formula") with `value` to the formula table
// when it is a formula, not a plain number (digits and '.') or empty. 0.
int add_formula_values_to_array(const char* equation, double value, std::vector<std::string>* formulas,
                                std::vector<double>* values);
