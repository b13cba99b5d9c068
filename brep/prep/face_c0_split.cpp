/*
 * Cuts a face on a NURBS surface into pieces by slicing it at chosen knot values of u or v. The
 * entry point rebuilds the face's uv curves first, since the cutting steps work on them, then runs
 * the seam and C0 line passes over the face and over the faces made so far. New faces travel back
 * as slot ids: each step fills its own list and the caller appends it. Negative codes mean
 * failure, and 1 from a C0 pass means the surface was only trimmed. Because a cut or trim can
 * replace records or move slots, the surface is looked up again by face id instead of being kept
 * across such calls.
 */
#include "brep/prep/face_c0_split.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/progress_divert.h"
#include "brep/prep/psurf_face_trim.h"
#include "brep/prep/uv_loop_joints.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"

int (*c0_split_edge_data)(gco_block* block, int face_id, double tol,
                          int report) = generate_face_edge_data;

namespace {

gco::psurface* face_psurface(gco_block* block, int face_id) {
  const gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  return f ? gco_record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE) : nullptr;
}

// Distinct knots of one direction of a NURBS psurface (empty for other kinds).
struct distinct {
  std::vector<double> values;
  std::vector<int> mults;
};
// A direction with n control points and degree p stores n + p - 1 knots. Degree 3 with 7 columns
// gives 9 knots, for example 0 0 0 .5 .5 .5 1 1 1, which come back as values 0, .5, 1 with
// multiplicities 3, 3, 3. The arrays from unique_knots are copied and then freed here.
distinct direction_knots(const gco::psurface* s, int dir) {
  distinct d;
  if (s->kind != 'n') return d;
  const double* k = dir == 1 ? s->uknots : s->vknots;
  const int n = dir == 1 ? s->ncols + s->degree_u - 1 : s->nrows + s->degree_v - 1;
  if (!k || n < 1) return d;
  int count = 0;
  double* v = nullptr;
  int* m = nullptr;
  unique_knots(k, n, &count, &v, &m);
  d.values.assign(v, v + count);
  d.mults.assign(m, m + count);
  delete[] v;
  delete[] m;
  return d;
}

bool has_c0_knot(const gco::psurface* s, int dir) {
  const int p = dir == 1 ? s->degree_u : s->degree_v;
  const int n = dir == 1 ? s->ncols : s->nrows;
  // With at most p + 1 control points there is a single span and so no interior knot. The loop
  // below leaves out the first and last distinct knots, whose full multiplicity is only the end of
  // the surface.
  if (n <= p + 1) return false;
  const distinct d = direction_knots(s, dir);
  for (size_t i = 1; i + 1 < d.values.size(); ++i)
    if (d.mults[i] == p) return true;
  return false;
}

// split_face_ids with the block's count as the next free slot.
int cut_face(gco_block* block, int face_id, int dir, double x, std::vector<int>* made) {
  int top = block->count, k = 0;
  const int rc = split_face_ids(block, face_id, dir, x, &top, &k, made);
  // The count only ever moves up, and never past the capacity. A failed cut may still have
  // advanced it, but its face list is emptied so that callers do not append those ids.
  if (top > block->count) block->count = std::min(top, block->capacity);
  if (rc != 0) made->clear();
  return rc;
}

void append(std::vector<int>* ids, const std::vector<int>& more) {
  ids->insert(ids->end(), more.begin(), more.end());
}

// One generate_face_edge_data try, the face's slot id put back first (a failed try marks it).
int edge_data_try(gco_block* block, int face_id, int slot_id, double tol) {
  block->slots[face_id].id = slot_id;
  return c0_split_edge_data(block, face_id, tol, 1);
}

}  // namespace

int split_face_at_c0_lines(gco_block* block, int face_id, int dir, int* n, std::vector<int>* ids) {
  *n = 0;
  ids->clear();
  gco::psurface* s = face_psurface(block, face_id);
  if (!s) return -1;
  if (s->kind != 'n') return 0;
  const int t = trim_psurf_to_face_c0_knots(block, face_id, dir);
  if (t < 0) return t;
  // The trim may have put another surface in place or moved the slots, so the pointer from before
  // it is not used again.
  s = face_psurface(block, face_id);
  if (!s) return -1;
  const int p = dir == 1 ? s->degree_u : s->degree_v;
  // One span is left after the trim, so no line can lie inside; what remains to report is whether
  // the trim changed anything.
  if ((dir == 1 ? s->ncols : s->nrows) <= p + 1) return t == 1 ? 1 : 0;
  const distinct d = direction_knots(s, dir);
  int result = 0;
  for (size_t i = 1; i + 1 < d.values.size() && result >= 0; ++i) {
    if (d.mults[i] != p) continue;
    std::vector<int> made;
    const int rc = cut_face(block, face_id, dir, d.values[i], &made);
    if (rc != 0 || made.empty()) {
      result = rc;
      continue;
    }
    append(ids, made);
    // Each piece is cut again until no line of its surface lies inside it.
    std::vector<int> pieces = {face_id};
    append(&pieces, made);
    for (int piece : pieces) {
      int k = 0;
      std::vector<int> more;
      result = split_face_at_c0_lines(block, piece, dir, &k, &more);
      append(ids, more);
      if (result < 0) break;
    }
    break;
  }
  *n = static_cast<int>(ids->size());
  if (*n > 0) return result;
  return result != 0 ? result : (t == 1 ? 1 : 0);
}

int split_face_at_seams(gco_block* block, int face_id, int* changed, int* n, std::vector<int>* ids) {
  *n = 0;
  ids->clear();
  gco::psurface* s = face_psurface(block, face_id);
  if (!s) return -1;
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(s, &uc, &vc, box);
  if (!uc && !vc) return 0;
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (face_edge_use_count(f) < 1) return -1;
  if (!f->edgecurve[0] && generate_face_edge_data_unit(block, face_id) != 0) return -1;
  double fb[4];
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f || get_face_uv_box(f, fb) != 0) return -1;
  for (int dir = 1; dir <= 2; ++dir) {
    if (!(dir == 1 ? uc : vc)) continue;
    // Boxes are umin, vmin, umax, vmax, so dir - 1 and dir + 1 pick the low and high bound of the
    // direction. With a period of 6.28 the limit is about 6.217: a face 3.14 wide gets its surface
    // trimmed, one 6.25 wide counts as filling the period and is cut.
    const double period = box[dir + 1] - box[dir - 1], width = fb[dir + 1] - fb[dir - 1];
    if (0.99 * period > width) {
      if (trim_closed_psurf_to_face(block, face_id, dir, fb) < 0) return -1;
      *changed = 1;
      continue;
    }
    s = face_psurface(block, face_id);
    if (!s) return -1;
    const distinct d = direction_knots(s, dir);
    double x;
    if (d.values.size() < 3) {
      if (d.values.size() < 2) continue;
      x = 0.5 * (d.values[0] + d.values[1]);
    } else {
      size_t best = 1;
      for (size_t i = 2; i + 1 < d.values.size(); ++i)
        if (d.mults[i] > d.mults[best]) best = i;
      x = d.values[best];
    }
    std::vector<int> made;
    if (cut_face(block, face_id, dir, x, &made) == 0) append(ids, made);
  }
  *n = static_cast<int>(ids->size());
  return 0;
}

int split_psurface_face_at_c0(gco_block* block, int face_id, int* changed, int* n,
                              std::vector<int>* ids) {
  *n = 0;
  ids->clear();
  gco::psurface* s = face_psurface(block, face_id);
  if (!s) return -1;
  if (!has_c0_knot(s, 1) && !has_c0_knot(s, 2)) return 0;
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  free_face_uv_curves(f);

  // Edge data at growing tolerances. Every try's lines are diverted: those of the first try
  // reach the run log only when every try fails, those of a retry never do.
  const int slot_id = block->slots[face_id].id;
  // The tolerance is 2e-6 mm expressed in model units; with a factor of 25.4 the first try uses
  // about 7.9e-8.
  double tol = 2e-6 / run_options.units_factor;
  FILE* kept = nullptr;
  std::string path;
  const bool diverted = divert_progress_log(&kept, &path) == 0;
  int rc = edge_data_try(block, face_id, slot_id, tol);
  const int retries = ps_bridge_options.pstolmodel > 0 ? 3 : 2;
  // Each retry diverts the log again inside the first diversion, so discarding its lines leaves
  // those of the first try intact until the outcome is known.
  for (int k = 0; k < retries && rc != 0; ++k) {
    FILE* kept2 = nullptr;
    std::string path2;
    const bool diverted2 = divert_progress_log(&kept2, &path2) == 0;
    tol *= 10.0;
    rc = edge_data_try(block, face_id, slot_id, tol);
    if (diverted2) restore_progress_log_discard(kept2, &path2);
  }
  if (rc != 0) {
    // The first try's lines are put back before the error line is written, which keeps the two in
    // that order in the run log.
    if (diverted) restore_progress_log_keep(kept, &path);
    progress_error("Error in generation of edge data for face id %d\n", face_id);
    return rc;
  }
  if (diverted) restore_progress_log_discard(kept, &path);

  join_face_loop_uv_ends(block, face_id);
  int lowest = 0, top = block->count, made_count = 0;
  std::vector<int> made;
  int e = create_face_uv_edges(block, face_id, &lowest, &top, &made_count, &made);
  if (top > block->count) block->count = std::min(top, block->capacity);
  append(ids, made);
  auto count = [&]() { return static_cast<int>(ids->size()); };
  std::vector<int> more;
  int k = 0;
  if (count() == 0) {
    e += split_face_at_seams(block, face_id, changed, &k, &more);
    append(ids, more);
  }

  // Only the faces that exist before the u pass are visited by index, because
  // split_face_at_c0_lines already follows up the pieces it makes itself. The v pass takes its own
  // count later and so covers the faces made in u as well.
  const int m = count();
  if (e == 0) {
    e = split_face_at_c0_lines(block, face_id, 1, &k, &more);
    append(ids, more);
  }
  // A result of 1 (trimmed, not cut) is kept in e without stopping the passes; a negative one ends
  // them.
  for (int i = 0; i < m && e >= 0; ++i) {
    const int r = split_face_at_c0_lines(block, (*ids)[i], 1, &k, &more);
    if (r != 0) e = r;
    append(ids, more);
  }
  const int before_v = count();
  if (e >= 0) {
    const int r = split_face_at_c0_lines(block, face_id, 2, &k, &more);
    if (r != 0) e = r;
    append(ids, more);
  }
  for (int i = 0; i < before_v && e >= 0; ++i) {
    const int r = split_face_at_c0_lines(block, (*ids)[i], 2, &k, &more);
    if (r != 0) e = r;
    append(ids, more);
  }
  if (e == 1) {
    *changed = 1;
  } else if (e != 0) {
    *n = count();
    return e;
  }

  // The surfaces may have been trimmed or divided since the first seam pass, so whether they are
  // closed is tested afresh for the face and for each face made before this point.
  const int before_seams = count();
  int r = split_face_at_seams(block, face_id, changed, &k, &more);
  append(ids, more);
  for (int i = 0; i < before_seams && r == 0; ++i) {
    r = split_face_at_seams(block, (*ids)[i], changed, &k, &more);
    if (r == 0) append(ids, more);
  }
  *n = count();
  return r;
}
