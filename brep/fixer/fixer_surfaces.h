#pragma once
// Small reads of the surfaces that the constraint ordering rules test: the record of a
// surface slot by type, and what a swept surface's generator holds.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"

gco::srevolution* fixer_srev(gco_block* block, int surf_gco_id);
gco::tcylinder* fixer_tcyl(gco_block* block, int surf_gco_id);
gco::plane* fixer_plane(gco_block* block, int surf_gco_id);

// The generator of an srevolution or tcylinder slot, or null.
gco::generator* fixer_generator(gco_block* block, int surf_gco_id);
// The generator's conic (any kind), or null.
gco::conic* generator_conic(const gco::generator* g);
// The generator's conic when it is a circular arc, or null.
gco::conic* generator_arc(const gco::generator* g);
// The generator's string, or null.
gco::string* generator_string(const gco::generator* g);
// The generator's pcurve, or null.
gco::pcurve* generator_pcurve(const gco::generator* g);
// Whether the string is one section of two points.
bool one_segment_string(const gco::string* s);
// [out] p0, p1: the ends and d the unit direction of a one-segment string. False when the
// string has no direction.
bool string_line_ends(const gco::string* s, double p0[3], double p1[3], double d[3]);
