#pragma once
// Record layouts of the solid, history and sketch types (rows 28-30, 39-42 and 47 of the
// layout table), with the feature information and contour sub-records they carry, under
// the rules of gco/file_records.h. A missing record, sub-record, feature information,
// contour definition or counted list where the layout needs one sets the status to -1
// with a run-log error, so a slot is never left without the values its type promises.

#include "gco/block.h"
#include "gco/file_encoding.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"

namespace gco {
struct psol;
struct csol;
struct fsol;
struct fsol2;
struct cst;
struct constraint;
struct sketch;
struct expression;
}  // namespace gco

// info_code; n_edges and edge_ids; n_faces, face_ids, face_flags; location, direction,
// ref_direction; n_extra and extra_ids; n_base_faces and base_face_ids.
int put_gco_feature_info(gco_writer* w, const gco::feature_info* f, int* status);
// One contour loop: n_curves, the n curve ids (plain ints, not the id form), the n values,
// the n texts (length, then characters); nothing but the count when n_curves is 0. Writes
// only while *status is 0; returns the status: 0, the first failed put's, or -1 (with a
// run-log error, nothing written) for a null record, a negative count, or ids, values or
// texts missing for a positive count.
int put_cont_dom(gco_writer* w, const gco::cont_dom* m, int* status);
// The same with a status of its own: 0, or the first failure's status.
int put_cont_dom(gco_writer* w, const gco::cont_dom* m);
// n_sols; per region n_doms, each loop through put_cont_dom, then cont_flag; frame.
int put_gco_cont_def(gco_writer* w, const gco::cont_def* d, int* status);
// 8, kind, then the sub-record of a kind 1-31 (kind 10: the plane's four coefficients and
// three vectors; 14 and 15: the referenced id; others: feature information first).
int put_gco_psol_record(gco_writer* w, const gco::psol* p, int* status);
// 4, n_opers, the triples, oper_ids, n_breps, brep_ids.
int put_gco_csol_record(gco_writer* w, const gco::csol* c, int* status);
// 666999667, npts, nfac, the points (text: a line each), the facets (text: a line each):
// nloops, normal, the loops when nloops is positive, facet_attr.
int put_gco_fsol_record(gco_writer* w, const gco::fsol* f, int* status);
// 666999667, npts, nfac, points then normals, facets, n_groups and the groups.
int put_gco_fsol2_record(gco_writer* w, const gco::fsol2* f, int* status);
// 1, num_points, inv_dir, each block: point, lock value, code, its vectors and curve value.
int put_gco_cst_record(gco_writer* w, const gco::cst* c, int* status);
// 8, type, no_of_geoms, each geometry.
int put_gco_constraint_record(gco_writer* w, const gco::constraint* c, int* status);
// 8, cpln, the prim, geom, dim2 (then exp) and con lists.
int put_gco_sketch_record(gco_writer* w, const gco::sketch* s, int* status);
// 8, type, expression, value, lower_limit, upper_limit.
int put_gco_expression_record(gco_writer* w, const gco::expression* e, int* status);

// Slot writers of the rows.
int put_gco_fsol_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_psol_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_csol_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_cst_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_constraint_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_sketch_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_expression_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_fsol2_slot(gco_writer* w, const gco_slot* slot, int* status);
