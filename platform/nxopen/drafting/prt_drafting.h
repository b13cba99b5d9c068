#pragma once
// The drafting records of the part file (prt_format.md): written and read for prt_file.cpp.

#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"

// The PREFS line of a part ("" when it keeps the defaults), and the D line of a drafting
// object ("" for any other object); deleted references are written as 0.
std::string nxk_write_drafting_prefs(const nxk_part& p);
std::string nxk_write_drafting(const nxk_part& p, const nxk_object& o);
// Read one PREFS or D line from `at` (just after its kind word) into the part or the object
// just read; every field goes to `fields`. false with *why at the first fault.
bool nxk_read_drafting_prefs(const std::string& line, size_t at, nxk_part* p,
                             std::vector<std::string>* fields, std::string* why);
bool nxk_read_drafting(const std::string& line, size_t at, const nxk_part& p, nxk_object* o,
                       std::vector<std::string>* fields, std::string* why);
// Moves the part-level drafting state (preferences, widths, options) of a part just read.
void nxk_take_drafting_state(nxk_part* from, nxk_part* to);
