/*
 * Provides the checks and the bookkeeping for splitting an edge of a face at a curve parameter.
 * One step tests the surface positions on either side of the split, one finds the edge's use on
 * its other face, and one makes room for the new edge in a face loop. Each works with positions in
 * arrays that run through all loops of the face in order, so inserting a use shifts every later
 * position, and positions found earlier must be adjusted or looked up again.
 */
#include "brep/faces/pole_split.h"

#include <new>

#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

// Returns the face only when its use count is not negative and, if it has uses, both per-use
// arrays exist, so callers can index them up to that count.
gco::face* face_of(gco_block* block, int face_id) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction))) return nullptr;
  return f;
}

gco::edge* edge_of(gco_block* block, int edge_id) {
  gco_slot* s = gco_slot_at(block, edge_id);
  if (!s || !s->header || s->header->type != GCO_EDGE || !s->record) return nullptr;
  return static_cast<gco::edge*>(s->record);
}

}  // namespace

int check_pole_split_point(gco_block* block, int face_id, int k, double x, double t0,
                           double t1, int ucode, int vcode, const double box[4]) {
  gco::face* f = face_of(block, face_id);
  if (!f || !box || k < 0 || k >= face_edge_use_count(f)) return -1;
  gco::edge* e = edge_of(block, f->edgeptr[k]);
  if (!e) return -1;
  const double R = t1 - t0;
  // Over a range of 0 to 1, a split at 0.5 is tested at 0.4 and 0.6. At 0.1 the start is too near,
  // so the tests fall at 0.05, halfway to it, and at 0.2.
  const double params[2] = {x - t0 < 0.2 * R ? 0.5 * (t0 + x) : x - 0.1 * R,
                            t1 - x < 0.2 * R ? 0.5 * (t1 + x) : x + 0.1 * R};
  double pts[6];
  if (eval_gco_curve(block, e->curvid, 2, params, 0, pts) != 0) return -1;
  const double factor = run_options.units_factor;
  const double tol = 1e-4 / (factor > 0.0 ? factor : 1.0);
  // The margins follow the box's size in u and in v separately, as the two ranges can differ
  // widely.
  const double r = 1e-6 * (box[2] - box[0]), w = 1e-6 * (box[3] - box[1]);
  for (int j = 0; j < 2; ++j) {
    double result[9], uv[2] = {0.0, 0.0};
    if (project_point_to_surface(pts + 3 * j, block, f->surfid, tol, 0, 1, result, uv) != 0)
      return -1;
    const double u = uv[0], v = uv[1];
    if (u < box[0] - r || u > box[2] + r || v < box[1] - w || v > box[3] + w) return -1;
    // Code 1 marks the low side as collapsed, 2 the high side and 3 both.
    if ((ucode == 1 || ucode == 3) && u - box[0] < r) return -1;
    if ((ucode == 2 || ucode == 3) && box[2] - u < r) return -1;
    if ((vcode == 1 || vcode == 3) && v - box[1] < w) return -1;
    if ((vcode == 2 || vcode == 3) && box[3] - v < w) return -1;
  }
  return 0;
}

int find_other_edge_use(gco_block* block, int face_id, int k, int* other_face, int* position,
                        int* domain) {
  gco::face* f = face_of(block, face_id);
  if (!f || !other_face || !position || !domain || k < 0 || k >= face_edge_use_count(f))
    return -1;
  const int edge_id = f->edgeptr[k];
  if (edge_id <= 0) return -1;
  gco::edge* e = edge_of(block, edge_id);
  if (!e || e->nface != 2) return -1;
  // For a seam both entries name this face, so other equals face_id and the search below has to
  // skip use k itself.
  const int other = e->faceid[0] == face_id ? e->faceid[1] : e->faceid[0];
  gco::face* g = face_of(block, other);
  *other_face = other;
  *position = -1;
  *domain = -1;
  // An unusable other face still counts as success: its id is reported and the position stays -1.
  if (!g) return 0;
  for (int d = 0, first = 0; d < g->ndom; first += g->nedges[d], ++d)
    for (int j = first; j < first + g->nedges[d]; ++j) {
      if (g->edgeptr[j] != edge_id || (other == face_id && j == k)) continue;
      *position = j;
      *domain = d;
      return 0;
    }
  return 0;
}

int insert_edge_use(gco::face* f, int domain, int i, int new_edge) {
  const int n = face_edge_use_count(f);
  if (n <= 0 || !f->edgeptr || !f->direction || domain < 0 || domain >= f->ndom) return -1;
  int first = 0;
  for (int d = 0; d < domain; ++d) first += f->nedges[d];
  // The new use must stay inside the loop it is counted in.
  if (i < first || i >= first + f->nedges[domain]) return -1;
  auto* ep = new (std::nothrow) int32_t[n + 1];
  auto* dir = new (std::nothrow) int32_t[n + 1];
  auto* ec = new (std::nothrow) gco::pcurve*[n + 1]();
  // All three arrays are needed before the face is touched; deleting a null pointer does nothing,
  // so one cleanup serves every case.
  if (!ep || !dir || !ec) {
    delete[] ep;
    delete[] dir;
    delete[] ec;
    return -1;
  }
  for (int j = 0, s = 0; j <= n; ++j) {
    // Leaves a gap at i + 1 while s runs on through the old arrays, so later uses land one place
    // higher.
    if (j == i + 1) continue;
    ep[j] = f->edgeptr[s];
    dir[j] = f->direction[s];
    ec[j] = f->edgecurve ? f->edgecurve[s] : nullptr;
    ++s;
  }
  dir[i + 1] = dir[i];
  ec[i + 1] = nullptr;
  // A reversed use is walked from the edge's end, so the new edge must be met first: old edge 7
  // with new edge 9 gives 9, 7 here and 7, 9 for a forward use.
  if (dir[i] < 1) {
    ep[i + 1] = ep[i];
    ep[i] = new_edge;
  } else {
    ep[i + 1] = new_edge;
  }
  delete[] f->edgeptr;
  delete[] f->direction;
  // Only the pointer array is released; the curves it pointed to live on through the new array.
  delete[] f->edgecurve;
  f->edgeptr = ep;
  f->direction = dir;
  f->edgecurve = ec;
  ++f->nedges[domain];
  return 0;
}
