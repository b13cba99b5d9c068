// Record layouts of the solid, history and sketch types.
#include "gco/file_records_solids.h"

#include <cstdint>

#include "framework/run_log.h"
#include "gco/file_records.h"
#include "gco/records/constraint.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/expression.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_fields.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/sketch.h"

namespace {
using K = psol_field_kind;
// Both facetted solid writers start with this same number, so it does not tell the fsol layout
// from the fsol2 layout. A reader has to know the type from elsewhere.
constexpr int32_t kFacetLayout = 666999667;

// Reports a bad value for the entity in the writer's current slot and sets the status to -1. A
// status that is already nonzero is returned untouched and nothing is logged, so the first failure
// of a record is the one that stays. Callers can return the result directly.
int fail(gco_writer* w, const char* what, int value, int* status) {
  if (*status != 0) return *status;
  progress_error("Error - entity %d: %s %d\n", w->slot, what, value);
  *status = -1;
  return *status;
}

// A count and its list; a negative count or a list missing for its count fails the write.
int put_id_list(gco_writer* w, int n, const int32_t* ids, const char* what, int* status) {
  if (*status != 0) return *status;
  if (n < 0) return fail(w, "negative count of", n, status);
  if (n > 0 && !ids) return report_missing_gco_data(w, what, status);
  put_gco_int(w, n, status);
  for (int i = 0; i < n && *status == 0; ++i) put_gco_int(w, ids[i], status);
  return *status;
}

// The ints of a list whose count was written before.
int put_ints(gco_writer* w, int n, const int32_t* ids, const char* what, int* status) {
  // A negative n writes nothing and raises no error here, so the count has to be checked where it
  // is written.
  if (*status != 0) return *status;
  if (n > 0 && !ids) return report_missing_gco_data(w, what, status);
  for (int i = 0; i < n && *status == 0; ++i) put_gco_int(w, ids[i], status);
  return *status;
}

// n points of a facetted solid, each on a line of its own in the text form.
void put_point_rows(gco_writer* w, int n, const double* points, int* status) {
  // Coordinates are packed three to a point: point 2 starts at points[6]. The line end comes
  // before each point, so the first point does not share a line with the counts ahead of it. fsol2
  // normals use the same layout and go through here too.
  for (int i = 0; i < n && *status == 0; ++i) {
    end_gco_line(w, status);
    put_gco_point(w, points + 3 * i, status);
  }
}

// The loop condition is the only guard: with n at 0 the pointer is never read and may be null,
// while for a positive n the caller must have made sure that n doubles are there.
int put_doubles(gco_writer* w, const double* v, int n, int* status) {
  for (int i = 0; i < n && *status == 0; ++i) put_gco_double(w, v[i], status);
  return *status;
}

// Writes one edge of a fillet: the ids, two values each followed by its text, then the point count
// and the points. The count and the list pointer are tested before the first value goes out, so a
// bad edge header fails without a partial edge.
int put_fillet_edge(gco_writer* w, const gco::fillet_edge* e, int* status) {
  if (*status != 0) return *status;
  if (!e) return report_missing_gco_data(w, "fillet edge", status);
  if (e->npoints < 0) return fail(w, "negative fillet point count", e->npoints, status);
  if (e->npoints > 0 && !e->points) return report_missing_gco_data(w, "fillet points", status);
  put_gco_int(w, e->edge_form, status);
  put_gco_int(w, e->edge_id, status);
  put_gco_int(w, e->cliff_edge_id, status);
  put_gco_double(w, e->value_a, status);
  put_gco_string(w, e->text_a, status);
  put_gco_double(w, e->value_b, status);
  put_gco_string(w, e->text_b, status);
  put_gco_int(w, e->npoints, status);
  for (int i = 0; i < e->npoints && *status == 0; ++i) {
    // The list holds pointers, so each entry needs its own test. A null entry fails the record
    // after the count and the earlier points have already gone to the writer.
    const gco::fillet_point* p = e->points[i];
    if (!p) return report_missing_gco_data(w, "fillet point", status);
    put_gco_double(w, p->radius, status);
    put_gco_string(w, p->radius_text, status);
    put_gco_double(w, p->parameter, status);
    put_gco_int(w, p->spare_int, status);
    put_gco_double(w, p->spare_double, status);
  }
  return *status;
}

// Declared ahead because the two functions call each other: put_sub_record writes its fields
// through put_field, and a thick_groups field writes each of its groups as a sub-record again.
int put_sub_record(gco_writer* w, const psol_sub_desc& d, const void* rec, int* status);

// Writes one field of a primitive, found by byte offset in rec instead of by member name. off
// locates the value, or the count of a list; off2 locates the matching text or list pointer. The
// offsets and the kind must agree with the real struct, since the reads are typed by the kind
// alone. n_faces is used only by thick_values.
int put_field(gco_writer* w, const psol_field& f, const void* rec, int n_faces, int* status) {
  switch (f.kind) {
    case K::i32:
      return put_gco_int(w, *psol_field_at<int32_t>(rec, f.off), status);
    case K::f64:
      return put_gco_double(w, *psol_field_at<double>(rec, f.off), status);
    // The number and its text lie at separate offsets, so they need not be neighbours in the
    // struct; the file always has the number first.
    case K::pair:
      put_gco_double(w, *psol_field_at<double>(rec, f.off), status);
      return put_gco_string(w, *psol_field_at<char*>(rec, f.off2), status);
    case K::ipair:
      put_gco_int(w, *psol_field_at<int32_t>(rec, f.off), status);
      return put_gco_string(w, *psol_field_at<char*>(rec, f.off2), status);
    // These three kinds differ in name only as far as writing goes: each is three doubles stored
    // in the record itself, written unchanged. A unit_vec3 is not normalised or checked here.
    case K::vec3:
    case K::unit_vec3:
    case K::f64x3:
      return put_doubles(w, psol_field_at<double>(rec, f.off), 3, status);
    case K::frame9:
      return put_doubles(w, psol_field_at<double>(rec, f.off), 9, status);
    case K::matrix12:
      return put_doubles(w, psol_field_at<double>(rec, f.off), 12, status);
    // off is the start of an array of three string pointers inside the record, so the array is
    // indexed directly and not reached through a further pointer.
    case K::text3:
      for (int k = 0; k < 3; ++k) put_gco_string(w, psol_field_at<char*>(rec, f.off)[k], status);
      return *status;
    case K::i32x5:
      for (int k = 0; k < 5; ++k) put_gco_int(w, psol_field_at<int32_t>(rec, f.off)[k], status);
      return *status;
    // The field name from the descriptor becomes the name used in the message when the list is
    // missing.
    case K::id_list:
      return put_id_list(w, *psol_field_at<int32_t>(rec, f.off),
                         *psol_field_at<int32_t*>(rec, f.off2), f.name, status);
    case K::profile:
      return put_gco_cont_def(w, *psol_field_at<gco::cont_def*>(rec, f.off), status);
    // A count at off and an array of pthck pointers at off2. Each group is a full sub-record with
    // feature information of its own, and a null group is caught by put_sub_record.
    case K::thick_groups: {
      int n = *psol_field_at<int32_t>(rec, f.off);
      gco::pthck* const* g = *psol_field_at<gco::pthck**>(rec, f.off2);
      if (*status != 0) return *status;
      if (n < 0) return fail(w, "negative shell group count", n, status);
      if (n > 0 && !g) return report_missing_gco_data(w, "shell groups", status);
      put_gco_int(w, n, status);
      for (int k = 0; k < n && *status == 0; ++k) put_sub_record(w, pthck_desc(), g[k], status);
      return *status;
    }
    case K::fillet_edges: {
      int n = *psol_field_at<int32_t>(rec, f.off);
      gco::fillet_edge* const* e = *psol_field_at<gco::fillet_edge**>(rec, f.off2);
      if (*status != 0) return *status;
      if (n < 0) return fail(w, "negative fillet edge count", n, status);
      if (n > 0 && !e) return report_missing_gco_data(w, "fillet edges", status);
      put_gco_int(w, n, status);
      for (int k = 0; k < n && *status == 0; ++k) put_fillet_edge(w, e[k], status);
      return *status;
    }
    // One thickness and one text per face. The count is not written here, because it already
    // stands in the file as the face count of the feature information. With 2 faces the output is
    // two doubles, then two strings. Without faces both arrays may be null.
    case K::thick_values: {
      const double* v = *psol_field_at<double*>(rec, f.off);
      char* const* t = *psol_field_at<char**>(rec, f.off2);
      if (*status != 0) return *status;
      if (n_faces > 0 && (!v || !t)) return report_missing_gco_data(w, "face thicknesses", status);
      put_doubles(w, v, n_faces, status);
      for (int k = 0; k < n_faces && *status == 0; ++k) put_gco_string(w, t[k], status);
      return *status;
    }
  }
  return *status;
}

// Writes the feature information, then the fields in the order of the descriptor table. That order
// is the file order, so rearranging a table changes the layout.
int put_sub_record(gco_writer* w, const psol_sub_desc& d, const void* rec, int* status) {
  if (*status != 0) return *status;
  if (!rec) return report_missing_gco_data(w, "primitive sub-record", status);
  const gco::feature_info* f = psol_sub_feature(rec);
  // This call also covers a null f: it sets the status and the early return keeps f->n_faces below
  // from being read.
  if (put_gco_feature_info(w, f, status) != 0) return *status;
  const int n_faces = f->n_faces > 0 ? f->n_faces : 0;
  for (int i = 0; i < d.nfields && *status == 0; ++i)
    put_field(w, d.fields[i], rec, n_faces, status);
  return *status;
}

// The plane primitive takes this path of its own because it goes out as bare plane values, without
// the feature information that put_sub_record would put first.
int put_plane_values(gco_writer* w, const gco::plane* p, int* status) {
  if (*status != 0) return *status;
  if (!p) return report_missing_gco_data(w, "plane primitive", status);
  put_gco_double(w, p->a, status);
  put_gco_double(w, p->b, status);
  put_gco_double(w, p->c, status);
  put_gco_double(w, p->d, status);
  put_gco_point(w, p->org, status);
  put_gco_point(w, p->uvec, status);
  put_gco_point(w, p->vvec, status);
  return *status;
}

// The loops of a facet: nothing for a count below 1; the list must hold every loop.
int put_facet_loops(gco_writer* w, int nloops, const int32_t* loops, int loops_len, int facet,
                    int* status) {
  // The caller has already written nloops, so a facet with 0 loops, or a negative number of them,
  // is valid and simply has no loop integers after it.
  if (*status != 0 || nloops < 1) return *status;
  int complete = 0;
  // The loop count does not say how many integers the list takes. The helper works that out from
  // the list, bounded by loops_len, and clears complete when the list ends before the last loop
  // does.
  int n = fsol_facet_loop_ints(nloops, loops, loops_len, &complete);
  if (!complete) return fail(w, "loop list shorter than its loop count in facet", facet, status);
  return put_ints(w, n, loops, "facet loops", status);
}
}  // namespace

// Writes the block that starts each descriptor-driven primitive. The order of its lists is fixed
// by the layout.
int put_gco_feature_info(gco_writer* w, const gco::feature_info* f, int* status) {
  if (*status != 0) return *status;
  if (!f) return report_missing_gco_data(w, "feature information", status);
  put_gco_int(w, f->info_code, status);
  put_id_list(w, f->n_edges, f->edge_ids, "feature edges", status);
  put_id_list(w, f->n_faces, f->face_ids, "feature faces", status);
  // The flags run parallel to the face ids, so they reuse the count written with those ids. A
  // negative n_faces has already failed the line before, which makes this call return at once.
  put_ints(w, f->n_faces, f->face_flags, "feature face flags", status);
  put_gco_point(w, f->location, status);
  put_gco_point(w, f->direction, status);
  put_gco_point(w, f->ref_direction, status);
  put_id_list(w, f->n_extra, f->extra_ids, "feature extra ids", status);
  put_id_list(w, f->n_base_faces, f->base_face_ids, "feature base faces", status);
  return *status;
}

// A negative curve count passes the test of the value arrays and is then refused by put_id_list,
// before either array is read.
int put_cont_dom(gco_writer* w, const gco::cont_dom* m, int* status) {
  if (*status != 0) return *status;
  if (!m) return report_missing_gco_data(w, "contour loop", status);
  if (m->n_curves > 0 && (!m->curve_values || !m->curve_exps))
    return report_missing_gco_data(w, "contour curve values", status);
  // All ids, then all values, then all texts: the order the readers expect.
  put_id_list(w, m->n_curves, m->curve_ids, "contour curves", status);
  for (int c = 0; c < m->n_curves && *status == 0; ++c)
    put_gco_double(w, m->curve_values[c], status);
  for (int c = 0; c < m->n_curves && *status == 0; ++c)
    put_gco_string(w, m->curve_exps[c], status);
  return *status;
}

// For callers without a running status: it starts from 0, so an earlier failure of theirs does not
// stop this write, and they must look at the returned value.
int put_cont_dom(gco_writer* w, const gco::cont_dom* m) {
  int status = 0;
  return put_cont_dom(w, m, &status);
}

// Writes a profile as nested lists: regions, the loops of each region, the curves of each loop.
// Each region's flag follows its loops, and the nine frame doubles close the record. One region
// with two loops gives 1, 2, loop, loop, flag, frame.
int put_gco_cont_def(gco_writer* w, const gco::cont_def* d, int* status) {
  if (*status != 0) return *status;
  if (!d) return report_missing_gco_data(w, "contour definition", status);
  if (d->n_sols < 0) return fail(w, "negative contour region count", d->n_sols, status);
  if (d->n_sols > 0 && !d->sols) return report_missing_gco_data(w, "contour regions", status);
  put_gco_int(w, d->n_sols, status);
  for (int i = 0; i < d->n_sols && *status == 0; ++i) {
    const gco::cont_sol* s = d->sols[i];
    if (!s) return report_missing_gco_data(w, "contour region", status);
    if (s->n_doms < 0) return fail(w, "negative contour loop count", s->n_doms, status);
    if (s->n_doms > 0 && !s->doms) return report_missing_gco_data(w, "contour loops", status);
    put_gco_int(w, s->n_doms, status);
    for (int k = 0; k < s->n_doms && *status == 0; ++k) put_cont_dom(w, s->doms[k], status);
    put_gco_int(w, s->cont_flag, status);
  }
  put_doubles(w, d->frame, 9, status);
  return *status;
}

// After the layout number 8 and the kind, the kind alone decides what follows: nothing, an id,
// plane values or a sub-record by descriptor.
int put_gco_psol_record(gco_writer* w, const gco::psol* p, int* status) {
  if (*status != 0) return *status;
  if (!p) return report_missing_gco_data(w, "primitive solid record", status);
  put_gco_int(w, 8, status);
  put_gco_int(w, p->kind, status);
  // A kind outside 1 to 31 is no error: the record ends after the kind with status 0, so kind 0
  // gives just 8 and 0. The test also keeps such kinds away from the descriptor lookup below.
  if (p->kind < 1 || p->kind > 31) return *status;
  // These two kinds refer to their primitive by id, so prim is not read and may be null.
  if (p->kind == 14 || p->kind == 15) return put_gco_int(w, p->prim_id, status);
  if (p->kind == 10) return put_plane_values(w, static_cast<const gco::plane*>(p->prim), status);
  // The descriptor is dereferenced without a test, so every kind that gets this far needs an
  // entry. A new kind needs its descriptor as well as a wider range above.
  return put_sub_record(w, *psol_sub_desc_of(p->kind), p->prim, status);
}

int put_gco_csol_record(gco_writer* w, const gco::csol* c, int* status) {
  if (*status != 0) return *status;
  if (!c) return report_missing_gco_data(w, "CSG solid record", status);
  if (c->n_opers < 0) return fail(w, "negative operation count", c->n_opers, status);
  if (c->n_opers > 0 && (!c->opers || !c->oper_ids))
    return report_missing_gco_data(w, "CSG operations", status);
  put_gco_int(w, 4, status);
  put_gco_int(w, c->n_opers, status);
  // Each operation takes three integers in one flat array, with its id in a separate one. Two
  // operations give 4, 2, six integers, two ids, then the B-rep count and ids.
  put_ints(w, 3 * c->n_opers, c->opers, "CSG operations", status);
  put_ints(w, c->n_opers, c->oper_ids, "CSG operation ids", status);
  put_id_list(w, c->n_breps, c->brep_ids, "CSG B-rep ids", status);
  return *status;
}

int put_gco_fsol_record(gco_writer* w, const gco::fsol* f, int* status) {
  if (*status != 0) return *status;
  if (!f) return report_missing_gco_data(w, "facetted solid record", status);
  // All counts and array pointers are tested before the layout number goes out. When both counts
  // are negative the message shows the point count.
  if (f->npts < 0 || f->nfac < 0)
    return fail(w, "negative facetted solid count", f->npts < 0 ? f->npts : f->nfac, status);
  if ((f->npts > 0 && !f->points) || (f->nfac > 0 && !f->facets))
    return report_missing_gco_data(w, "facetted solid points or facets", status);
  put_gco_int(w, kFacetLayout, status);
  put_gco_int(w, f->npts, status);
  put_gco_int(w, f->nfac, status);
  put_point_rows(w, f->npts, f->points, status);
  for (int i = 0; i < f->nfac && *status == 0; ++i) {
    const gco::fsol_facet& t = f->facets[i];
    end_gco_line(w, status);
    put_gco_int(w, t.nloops, status);
    put_gco_point(w, t.normal, status);
    // The loop count and the normal come before the loops, and the facet index i goes along only
    // for the error message.
    put_facet_loops(w, t.nloops, t.loops, t.loops_len, i, status);
    put_gco_int(w, t.facet_attr, status);
  }
  return *status;
}

int put_gco_fsol2_record(gco_writer* w, const gco::fsol2* f, int* status) {
  if (*status != 0) return *status;
  if (!f) return report_missing_gco_data(w, "facetted solid record", status);
  if (f->npts < 0 || f->nfac < 0 || f->n_groups < 0)
    return fail(w, "negative facetted solid count",
                f->npts < 0   ? f->npts
                : f->nfac < 0 ? f->nfac
                              : f->n_groups,
                status);
  // Normals are required as soon as there are points, because there is one for each point and both
  // arrays are written with npts.
  if ((f->npts > 0 && (!f->points || !f->normals)) || (f->nfac > 0 && !f->facets) ||
      (f->n_groups > 0 && !f->groups))
    return report_missing_gco_data(w, "facetted solid points, normals, facets or groups", status);
  put_gco_int(w, kFacetLayout, status);
  put_gco_int(w, f->npts, status);
  put_gco_int(w, f->nfac, status);
  put_point_rows(w, f->npts, f->points, status);
  // The normals follow as a second block after all points, not interleaved with them, and without
  // a count of their own.
  put_point_rows(w, f->npts, f->normals, status);
  for (int i = 0; i < f->nfac && *status == 0; ++i) {
    const gco::fsol2_facet& t = f->facets[i];
    end_gco_line(w, status);
    put_gco_int(w, t.shape, status);
    put_gco_int(w, t.nloops, status);
    put_gco_int(w, t.face_id, status);
    put_gco_int(w, t.facet_ref, status);
    put_facet_loops(w, t.nloops, t.loops, t.loops_len, i, status);
    put_gco_int(w, t.colour, status);
  }
  // The group count comes only here, after the facets, although it was tested at the top so that a
  // negative one fails before any output.
  put_gco_int(w, f->n_groups, status);
  for (int i = 0; i < f->n_groups && *status == 0; ++i) {
    const gco::fsol2_group& g = f->groups[i];
    end_gco_line(w, status);
    put_gco_int(w, g.face_id, status);
    put_id_list(w, g.n_facets, g.facet_ids, "facet group list", status);
  }
  return *status;
}

int put_gco_cst_record(gco_writer* w, const gco::cst* c, int* status) {
  if (*status != 0) return *status;
  if (!c) return report_missing_gco_data(w, "cst record", status);
  if (c->num_points < 0) return fail(w, "negative cst point count", c->num_points, status);
  if (c->num_points > 0 && !c->cst_pt_blk)
    return report_missing_gco_data(w, "cst point blocks", status);
  put_gco_int(w, 1, status);
  put_gco_int(w, c->num_points, status);
  put_gco_int(w, c->inv_dir, status);
  for (int i = 0; i < c->num_points && *status == 0; ++i) {
    const gco::cst_point_block& b = c->cst_pt_blk[i];
    // The constraints word determines how many vectors and curve values a point carries. The
    // counts are not written themselves; the word goes out ahead of the data so that they can be
    // derived again. With nvec 2, six doubles follow.
    const int nvec = cst_vector_count(b.constraints);
    const int ncrv = cst_curve_count(b.constraints);
    if ((nvec > 0 && !b.cst_vec) || (ncrv > 0 && !b.cst_crv))
      return report_missing_gco_data(w, "cst vectors or curve value", status);
    put_gco_point(w, b.cst_pt, status);
    put_gco_int(w, b.pt_lock_con, status);
    put_gco_int(w, b.constraints, status);
    put_doubles(w, b.cst_vec, 3 * nvec, status);
    // However large ncrv is, a single double is written. The test also protects the dereference,
    // since cst_crv may be null when there is no curve constraint.
    if (ncrv > 0) put_gco_double(w, *b.cst_crv, status);
  }
  return *status;
}

int put_gco_constraint_record(gco_writer* w, const gco::constraint* c, int* status) {
  if (*status != 0) return *status;
  if (!c) return report_missing_gco_data(w, "constraint record", status);
  if (c->no_of_geoms < 0)
    return fail(w, "negative constraint geometry count", c->no_of_geoms, status);
  if (c->no_of_geoms > 0 && !c->con_geoms)
    return report_missing_gco_data(w, "constraint geometries", status);
  put_gco_int(w, 8, status);
  put_gco_int(w, c->type, status);
  put_gco_int(w, c->no_of_geoms, status);
  for (int i = 0; i < c->no_of_geoms && *status == 0; ++i) {
    // con_geoms is an array of pointers, so a null entry is found only when its turn comes, after
    // the earlier geometries were written.
    const gco::Constraint_geometry* g = c->con_geoms[i];
    if (!g) return report_missing_gco_data(w, "constraint geometry", status);
    put_gco_int(w, g->geom_id, status);
    put_gco_int(w, g->vertex_type, status);
    put_gco_int(w, g->vertex_index, status);
    put_gco_int(w, g->use_help, status);
    put_gco_point(w, g->help_point, status);
    put_gco_double(w, g->help_parm, status);
  }
  return *status;
}

int put_gco_sketch_record(gco_writer* w, const gco::sketch* s, int* status) {
  if (*status != 0) return *status;
  if (!s) return report_missing_gco_data(w, "sketch record", status);
  put_gco_int(w, 8, status);
  put_doubles(w, s->cpln, 9, status);
  put_id_list(w, s->no_of_prims, s->prim_ids, "sketch primitives", status);
  put_id_list(w, s->no_of_geoms, s->geom_ids, "sketch geometries", status);
  put_id_list(w, s->no_of_dim2s, s->dim2_ids, "sketch dimensions", status);
  // The expression ids pair up with the dimension ids and share their count, which is not
  // repeated. Two dimensions give 2, two dimension ids, two expression ids.
  put_ints(w, s->no_of_dim2s, s->exp_ids, "sketch expressions", status);
  put_id_list(w, s->no_of_cons, s->con_ids, "sketch constraints", status);
  return *status;
}

int put_gco_expression_record(gco_writer* w, const gco::expression* e, int* status) {
  if (*status != 0) return *status;
  if (!e) return report_missing_gco_data(w, "expression record", status);
  put_gco_int(w, 8, status);
  put_gco_int(w, e->type, status);
  put_gco_string(w, e->expression, status);
  put_gco_double(w, e->value, status);
  put_gco_double(w, e->lower_limit, status);
  put_gco_double(w, e->upper_limit, status);
  return *status;
}

// Defines the slot function for one type: it fetches the record from the slot and passes it to
// put_gco_<name>_record, which must exist for that name. A null record returns the status as the
// lookup left it. T must be the struct that belongs to the type code, because the cast is
// unchecked.
#define SOLID_SLOT_WRITER(name, T, type, what)                                    \
  int put_gco_##name##_slot(gco_writer* w, const gco_slot* slot, int* status) {   \
    auto* r = static_cast<const gco::T*>(gco_slot_record_of(w, slot, type, 0, what, status)); \
    return r ? put_gco_##name##_record(w, r, status) : *status;                   \
  }

// fsol and fsol2 share the same message text, so a log line about a missing record does not show
// which of the two types it was.
SOLID_SLOT_WRITER(fsol, fsol, GCO_FSOL, "facetted solid record")
SOLID_SLOT_WRITER(psol, psol, GCO_PSOL, "primitive solid record")
SOLID_SLOT_WRITER(csol, csol, GCO_CSOL, "CSG solid record")
SOLID_SLOT_WRITER(cst, cst, GCO_CST, "cst record")
SOLID_SLOT_WRITER(constraint, constraint, GCO_CONSTRAINT, "constraint record")
SOLID_SLOT_WRITER(sketch, sketch, GCO_SKETCH, "sketch record")
SOLID_SLOT_WRITER(expression, expression, GCO_EXPRESSION, "expression record")
SOLID_SLOT_WRITER(fsol2, fsol2, GCO_FSOL2, "facetted solid record")
