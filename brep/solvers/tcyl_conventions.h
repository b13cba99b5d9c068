#pragma once
// Conventions that every tabulated-cylinder solver shares.
//
// - Direction and extents: get_tcyl_axis gives the unit direction d = unit(D1 - D0) and the
//   extents a = d.D0, b = d.D1. Resetting the direction to d' always writes D0 := a d',
//   D1 := b d' with the surface's own extents (set_tcyl_line_directrix).
// - The surface point at (u, v) is G(u) + D0 + t (D1 - D0), t = (v - low) / (high - low):
//   moving the generator by s moves the surface by s.
// - A solver builds its new directrix and generator on a copy of the record (tcyl_change)
//   and stores both together only when every surface step succeeded, so a refused solver
//   leaves the surface exactly as it was (direction included). Edges and vertices are then
//   changed one record at a time; those done before a later failure stay done.
// - A conic's world centre is orient.vertex and its frame axes are orient's columns x
//   (major axis), y, z (normal). Rebuilding a conic from a centre C and axes x, y means
//   build_axis_system (set_conic_frame); moving it by s rebuilds it at C + s with its axes.
// - Iso direction of an edge form on a tcylinder: forms 1, 2, 5 are rulings (u constant,
//   iso direction 1), forms 3, 4, 6 copies of the generator (v constant, 2), others 0.
// Debug lines are written only while fix_debug is on; error lines always.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/tcylinder.h"

// A tcylinder's pending change: work is a copy of the record that the solver changes; the
// direction and extents are the record's own as it was when the change began.
struct tcyl_change {
  gco::tcylinder* t = nullptr;     // the record in the block
  gco::tcylinder* work = nullptr;  // owned copy
  double d[3] = {0.0, 0.0, 0.0};
  double a = 0.0, b = 0.0;
  tcyl_change() = default;
  tcyl_change(const tcyl_change&) = delete;
  tcyl_change& operator=(const tcyl_change&) = delete;
  ~tcyl_change();
};

// Starts a change of t: [out] ch->work a copy, ch->d, a, b from get_tcyl_axis. 0; -1 when
// the directrix is not a straight line or the copy cannot be made (nothing held).
int begin_tcyl_change(gco::tcylinder* t, tcyl_change* ch);
// Resets the work copy's direction to d (normalised; the extents a, b of the record). 0; -1
// (work untouched) for a null d or extents closer than 1e-5.
int reset_tcyl_direction(tcyl_change* ch, const double d[3]);
// The work copy's current unit direction (its directrix), or ch->d when that fails.
void tcyl_change_direction(const tcyl_change* ch, double d[3]);
// Stores the work copy's directrix and generator in the record (the old ones freed), drops
// the record's sample cache and releases the copy. Bounds are kept.
void commit_tcyl_change(tcyl_change* ch);

// d_o, negated unless d.d_o > 0 (a zero dot product negates). [out] out.
void aligned_tcyl_direction(const double d[3], const double d_o[3], double out[3]);

// World centre Z and frame axes x, y, z of a conic (any of the outputs may be null).
void tcyl_conic_frame(const gco::conic* c, double Z[3], double x[3], double y[3], double z[3]);
// Moves a conic by s: rebuilt at its centre + s with its own axes. 0; -1 (unchanged).
int move_conic_by(gco::conic* c, const double s[3]);
// Moves a generator's curve by s: a conic rebuilt at centre + s, a pcurve's origin moved
// (its cache dropped), a string's every point moved when strings is 1. 0; -1 (unchanged)
// for another kind, a string when strings is 0, or a missing curve.
int move_tcyl_generator(gco::generator* g, const double s[3], int strings);

// Iso direction of an edge form on a tcylinder (above).
int tcyl_form_iso_direction(int form);

// The slot of the edge's curve (edges entry e) when the edge and its curve exist, else null;
// [out] *curve its gco id (may be null).
gco_slot* tcyl_edge_curve_slot(gco_block* block, const edge_data& e, int* curve);
// Position (the vertex record's org) of vertices[v], or null when v or its record is not
// there.
double* tcyl_vertex_org(gco_block* block, std::vector<vertex_data>* vertices, int v);
// Frees a curve record by its kind (conic, string, pcurve) and nulls the pointer.
void free_tcyl_curve_record(void** record, int type);
// Puts record (kind type) into the curve slot cs in place of its old record, which is freed
// by its own kind; the header's type code follows.
void replace_edge_curve(gco_slot* cs, void* record, int type);

// The conic *N reversed when its normal runs against the old conic's.
void orient_tcyl_conic_like(gco::conic** N, const gco::conic* old);
// Trims the conic N to run from X0 to X1 (the end past a full turn beyond the start) and puts
// it into the curve slot cs in place of its conic, dumped under the two debug titles. 0; -1
// when an end does not project (N freed, cs untouched).
int store_tcyl_edge_conic(gco_slot* cs, gco::conic* N, const double X0[3], const double X1[3],
                          const char* before, const char* after);

// Debug line "<head> %-.8f %-.8f %-.8f, %-.8f %-.8f\n" of a direction and the two bounds
// (head ends with a space, e.g. "tcyl type1 original vec ").
void log_tcyl_vec(const char* head, const double d[3], double low, double high);
