#pragma once
// The output objects of an extrude's section, and the report of the whole section (its
// rules with their inputs, outputs and output curves) to the run log as information lines.
// Objects are shown with the names of their NX types, from NX's uf_object_types.h.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nxopen/uf_types.h"

// [out] tags: the section's output objects; texts: "Extrude Section" for each. Both empty
// when the section has none or NX refuses it. Reports the section on the way. 0.
int get_section_data(tag_t section, std::vector<tag_t>* tags, std::vector<std::string>* texts);
// Step one of get_section_data: the rules reported, their output objects collected (out
// values replaced only when some were found), the starting object, point and direction.
void collect_section_outputs(tag_t section, std::vector<tag_t>* tags, std::vector<std::string>* texts);

// One block per selection rule, each with its type's inputs; a face region or tangent
// rule's boundary rules nested after its boundary faces. Inputs keep their objects in the
// order of the rule type's fields (a rule with two lists splits them at split_at).
void report_selection_rules(int n_rules, const int* rule_types, const nx_sc_input* inputs);
// The curve structure of an NX curve: heading, then captions and values by its type.
void report_curve_struct(tag_t curve);
// "<label> = eid <tag>:  <type name> (<type>/<subtype>)"; nothing for tag 0.
void report_object(const char* label, tag_t tag);

// The name of an NX type and subtype: "arc", "expression", "part" for 5, 65536, 65537;
// "(uf_object_types.h not found)" when the header under UGII_BASE_DIR cannot be read; else
// its name from the header (blanks for underscores; "Unknown type" when it is not there).
std::string lookup_object_type_name(int type, int subtype);
// The header's text read from in (lines of any length), as lookup_object_type_name.
std::string object_type_name_from(std::istream& in, int type, int subtype);
// A line "#define UF_<name> <int>": true with the name (at most 255 characters) and value.
bool parse_type_define(std::string_view line, std::string* name, int* value);

// A failed NX call (status not 0): "*** ERROR code <status> at line <line> in <source>:",
// NX's message and the call's text. The status.
int report_uf_call(const char* source, int line, const char* call, int status);
void report_int(const char* label, int value);
void report_double(const char* label, double value);
void report_logical(const char* label, int value);
void report_string(const char* label, const char* value);
// Rows of per_row values, the first after "<label> = ", the others indented to match.
void report_doubles(const char* label, const double* values, int rows, int per_row);
