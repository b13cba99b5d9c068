#pragma once
// Mass properties carried as an attribute (code 80001 "MPROPS", five doubles: volume,
// area, centre of gravity x, y, z, in the block's units) and the rewriting of an
// expression string whose value is multiplied by a factor.

#include <string>

#include "gco/block.h"

constexpr int MPROPS_ATTR_CODE = 80001;

// [out] mprops: the first five values of the entity's first "MPROPS" attribute. For B-rep,
// open, facetted and CSG solids (types 26, 27, 28, 30, 47). Returns 0, or -1 (mprops
// untouched) for an id outside the block, a slot without a header, another type, or an
// attribute that is absent, not of doubles, holds more than 20 or fewer than 5 values.
int get_solid_mprops(gco_block* block, int gco_id, double* mprops);
// The same for a design, detail or ditto (types 13, 35, 36).
int get_assembly_mprops(gco_block* block, int gco_id, double* mprops);
// Stores n values as the entity's "MPROPS" attribute: in place when the one it has holds
// at least n values (resized to n), else as a new attribute (flag 'u') after the old one
// is deleted. Returns 0, or -1 when the old attribute cannot be read, resized or deleted,
// or the new one cannot be added.
int store_mprops_attr(gco_block* block, int gco_id, const double* values, int n);

// The expression that gives factor times the value of `expression` (may be null). An
// absent or empty expression gives the product printed with "%.16g". A factor of 2 that
// undoes a trailing "*0.5", or of -1 that undoes a trailing "*-1", is cancelled only when
// that factor multiplies the whole right-hand side; a named expression (name=...) that is
// not simplified becomes "name*f", any other "(expr)*f" (f printed with "%g").
std::string scale_expression_string(const char* expression, double value, double factor);

// v := f v (three doubles).
void vec_scale_in_place(double* v, double f);
