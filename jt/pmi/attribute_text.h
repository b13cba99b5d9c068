#pragma once
// Attribute values as the JT properties give them, and the attributes the system keeps for
// itself (kept out of node and PMI properties).

#include <string>

struct attribute;

// The text of an attribute's values: doubles "%.16g", floats "%.6g", ints "%d", the
// characters or the text otherwise; several values separated by one blank. A bit mask (code
// 1, whatever its kind) gives its bit count, then its mask bytes ("%d" each); an eight-field
// value (code 2) its ints and its two doubles (fields 2 and 4) in their places.
std::string attribute_value_text(const attribute& a);

// 1 when the attribute name is one the property writer keeps out of JT properties.
int is_known_attribute(const char* name);
