// Surface trims without the collapsed-side guard, partial psurface copies, uv box maps.

#include "brep/faces/surface_trim_map.h"

#include <cmath>
#include <vector>

#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Helpers that trim surfaces by type, copy a psurface and move uv curves from one parameter box to
// another. The two trim functions look up the slot's record and pass the range to the routine for
// its type. map_face_uv_curves is separate from them: it rewrites the control points of a face's
// curves in place, so the caller must keep surface and curves in step. string_line_points
// evaluates a straight segment.
int slot_type(const gco_slot* s) {
  return s && s->record ? *static_cast<const int32_t*>(s->record) : 0;
}

// These types carry no trim here: the trim functions report success and leave the record
// unchanged.
bool analytic_or_plane(int type) {
  return type == GCO_PLANE || type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE ||
         type == GCO_TORUS;
}

}  // namespace

int trim_surface_u_raw(gco_block* block, int gco_id, double start, double end) {
  gco_slot* s = gco_slot_at(block, gco_id);
  const int type = slot_type(s);
  switch (type) {
    case GCO_PSURFACE: return trim_psurface_u(static_cast<gco::psurface*>(s->record), start, end);
    case GCO_TCYLINDER: return tcyl_trim_u(static_cast<gco::tcylinder*>(s->record), start, end);
    case GCO_SREVOLUTION:
      return srev_trim_u(static_cast<gco::srevolution*>(s->record), start, end);
    case GCO_RSURFACE: return rsurface_trim_u(static_cast<gco::rsurface*>(s->record), start, end);
    // An empty slot has type 0 and ends here with -1, like a type without a trim routine.
    default: return analytic_or_plane(type) ? 0 : -1;
  }
}

int trim_surface_v_raw(gco_block* block, int gco_id, double start, double end) {
  gco_slot* s = gco_slot_at(block, gco_id);
  const int type = slot_type(s);
  switch (type) {
    case GCO_PSURFACE: return trim_psurface_v(static_cast<gco::psurface*>(s->record), start, end);
    case GCO_TCYLINDER: return trim_tcylinder(static_cast<gco::tcylinder*>(s->record), start, end);
    case GCO_SREVOLUTION:
      return srev_trim_v(static_cast<gco::srevolution*>(s->record), start, end);
    // An rsurface has a case only in the u function; in v it falls through to -1.
    default: return analytic_or_plane(type) ? 0 : -1;
  }
}

gco::psurface* copy_partial_psurface(gco::psurface* s, double a, double b, double c, double d) {
  if (check_gco_pointer(GCO_PSURFACE, &s) != 0 || s->rec_type != GCO_PSURFACE) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_partial_psurface");
    return nullptr;
  }
  // Without a full set of knots and rows there is nothing to count spans on.
  if (s->kind != 'n' || !s->uknots || !s->vknots || !s->rows) return copy_psurface(&s);
  const int p = s->degree_u, n = s->ncols, q = s->degree_v, m = s->nrows;
  const double* U = s->uknots;
  const double* V = s->vknots;
  // Spans wholly outside the box, counted from each end over the inner knots.
  auto below = [](const double* K, int from, int to, double x) {
    int k = 0;
    for (int i = from; i <= to && K[i] < x; ++i) ++k;
    return k;
  };
  auto above = [](const double* K, int from, int to, double x) {
    int k = 0;
    for (int i = from; i >= to && K[i] > x; --i) ++k;
    return k;
  };
  // Example with degree 3, 10 columns and inner knots 1 to 6 at indices 4 to 9: a = 2.5 passes
  // knots 1 and 2, so g = 2; b = 3.5 passes knot 4 at index 7 and stops at 3, so h = 1. Seven
  // columns remain.
  const int g = below(U, p + 1, n - 3, a), h = above(U, n - 3, p + 3, b);
  const int gv = below(V, q + 1, m - 3, c), hv = above(V, m - 3, q + 3, d);
  // A reduced net needs at least degree + 1 points each way; below that, or when no span drops
  // out, the surface is copied directly.
  if (g + h + gv + hv == 0 || n - g - h < p + 1 || m - gv - hv < q + 1) return copy_psurface(&s);

  const int nc = n - g - h, nr = m - gv - hv;
  std::vector<double> net(4 * static_cast<size_t>(nc) * nr);
  // Points are four doubles each, stored row by row; the first gv rows and first g columns are
  // skipped, matching the knot pointers moved on by g and gv below.
  for (int r = 0; r < nr; ++r)
    for (int k = 0; k < nc; ++k)
      for (int j = 0; j < 4; ++j) net[4 * (static_cast<size_t>(r) * nc + k) + j] = s->rows[gv + r][4 * (g + k) + j];
  gco::psurface* red =
      create_psurface(802, p, q, nc, nr, net.data(), s->spare_value, U + g, V + gv, s->origin,
                      s->uniform_u, s->uniform_v, s->rational, s->uclosed, s->vclosed,
                      s->iges_type, s->planar);
  if (!red) return nullptr;
  bool tried = false, trimmed = false;
  if (g + h > 0) {
    tried = true;
    trimmed = psurface_trim_u(red, a, b) == 0 || trimmed;
  }
  if (gv + hv > 0) {
    tried = true;
    trimmed = psurface_trim_v(red, c, d) == 0 || trimmed;
  }
  (void)tried;
  // The reduced surface is only a working object and is released whatever the trims returned.
  free_psurface(&red);
  // Whether or not the cut succeeded, the whole copy is what evaluates like s.
  return copy_psurface(&s);
}

int map_face_uv_curves(gco::face* f, int direction, const double src[4], const double dst[4]) {
  if (!f || !src || !dst || direction < 1 || direction > 3) return -1;
  const bool du = direction == 1 || direction == 3, dv = direction == 2 || direction == 3;
  double ku = 1.0, kv = 1.0;
  if (du) {
    // Both widths are checked before the curve loop, so a -1 leaves every curve unchanged. A
    // reversed dst is accepted and gives a negative scale.
    if (src[2] - src[0] < 1e-6) return -1;
    // From 0..2 to 10..11 the scale is 0.5, and u = 1 lands on 10.5.
    ku = (dst[2] - dst[0]) / (src[2] - src[0]);
  }
  if (dv) {
    if (src[3] - src[1] < 1e-6) return -1;
    kv = (dst[3] - dst[1]) / (src[3] - src[1]);
  }
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && !f->edgecurve)) return -1;
  for (int i = 0; i < n; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    // Uses without a curve or control points are skipped, not treated as errors.
    if (!pc || !pc->points || pc->npoints < 1) continue;
    const int np = pc->npoints;
    // The new v origin comes from the second control point when there is one, while u uses the
    // first.
    const int ref_v = np > 1 ? 1 : 0;
    double ou = pc->origin[0], ov = pc->origin[1];
    // Points are stored relative to the origin, so it is added before mapping. With origin 1,
    // first point 0.5 and the box above, 1.5 maps to 10.75, which becomes the new origin.
    if (du) ou = (pc->points[0] + pc->origin[0] - src[0]) * ku + dst[0];
    if (dv) ov = (pc->points[4 * ref_v + 1] + pc->origin[1] - src[1]) * kv + dst[1];
    for (int j = 0; j < np; ++j) {
      double* P = pc->points + 4 * j;
      // Uses the old origin throughout, which is why pc->origin is replaced only after the loop.
      // Continuing the example, a second point 1 is 2 absolute, maps to 11 and is stored as 0.25.
      if (du) P[0] = (P[0] + pc->origin[0] - src[0]) * ku + dst[0] - ou;
      if (dv) P[1] = (P[1] + pc->origin[1] - src[1]) * kv + dst[1] - ov;
    }
    pc->origin[0] = ou;
    pc->origin[1] = ov;
    // The cached data belongs to the old coordinates and must go with them.
    free_pcurve_data(&pc->cache);
  }
  return 0;
}

void string_line_points(const gco::string* s, int count, const double* params, double* points) {
  // On unusable input the output array is left untouched, and the caller gets no signal.
  if (!s || !params || !points || count < 1 || s->nsections < 1 || !s->sections ||
      s->sections[0].npoints < 2 || !s->sections[0].points)
    return;
  const double* P0 = s->sections[0].points;
  const double* P1 = P0 + 3;
  // Parameter 0 gives the first point and 1 the second, without clamping: from (0, 0, 0) to (2, 4,
  // 0), 0.25 gives (0.5, 1, 0) and 2 runs past the end.
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] = P0[c] + (P1[c] - P0[c]) * params[i];
}
