#pragma once
// Record layouts of the surface, B-rep and structure types (rows 7-10, 16, 22-27, 31-36
// and 45 of the layout table), under the rules of gco/file_records.h.

#include <cstdint>

#include "framework/run_log.h"
#include "gco/file_records.h"

namespace gco {
struct generator;
struct psurface;
struct plane;
}  // namespace gco

// Status of a generator whose curve type has no layout; it fails the write.
constexpr int GCO_STATUS_BAD_GENERATOR = 10;

// generator: 1; curve type as int; the curve record by its type. Another curve type sets
// the status to 10; a missing generator or curve sets it to -1.
int put_gco_generator_record(gco_writer* w, const gco::generator* g, int* status);
// psurface: 1; kind as int; degrees and sizes as shorts; spare_value; the weighted points
// row by row; NURBS only: u and v knots, origin, seven flags. Missing: status -1.
int put_gco_psurface_record(gco_writer* w, const gco::psurface* ps, int* status);
// plane: 1; a, b, c, d; org, uvec, vvec. Missing: status -1.
int put_gco_plane_record(gco_writer* w, const gco::plane* p, int* status);

// Slot writers of the table rows.
int put_gco_psurface_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_tcylinder_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_srevolution_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_rsurface_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_plane_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_cylinder_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_cone_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_sphere_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_torus_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_vertex_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_edge_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_face_slot(gco_writer* w, const gco_slot* slot, int* status);
// Types 26 and 27: layout number 666999666.
int put_gco_bsolid_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_espace_slot(gco_writer* w, const gco_slot* slot, int* status);
// Types 35 and 45: 3, then 0 for a slot without a record, else the member count and ids.
int put_gco_detail_slot(gco_writer* w, const gco_slot* slot, int* status);
// 3, then -1 for a slot without a record or with a negative detail id, else the fields.
int put_gco_ditto_slot(gco_writer* w, const gco_slot* slot, int* status);
