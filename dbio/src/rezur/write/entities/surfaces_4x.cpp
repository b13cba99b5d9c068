/*
 * Writes planes and parametric surfaces into the current part. WR_surface_4x picks a writer by the
 * surface's kind: B-spline and Bezier surfaces share one routine, and a NURBS surface goes out
 * whole or, when the c4x_asd option is set, as a series of Bezier patches. For the patches, knots
 * are inserted until each span stands alone, then the net is cut up. The writers check their input
 * before they open an entity, and the order of the sub-records after that is part of the format.
 * Source points are never altered; shifted or weighted copies are written.
 */
#include "dbio/src/rezur/write/entities/surfaces_4x.h"

#include <new>

#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/psurface_trim.h"

namespace rezur_write {

namespace {

constexpr int kNurbsSurface = 14, kBsplineSurface = 19, kBezierSurface = 20, kPlane = 88;
constexpr int kPropertyCode = 40962;
// Points per direction, so the highest degree a Bezier entity can take here is 7.
constexpr int kMaxBezierPoints = 8;
// Degree a rational patch would be fitted at.
constexpr int kRationalFitDegree = 9;

// Null unless the slot holds a surface with a first row and at least one row and column, so
// callers can read point (0, 0) without further checks.
gco::psurface* psurface_of(gco_block* block, int gco_id, int count) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_PSURFACE);
  auto* ps = s ? static_cast<gco::psurface*>(s->record) : nullptr;
  if (!ps || !ps->rows || !ps->rows[0] || ps->ncols < 1 || ps->nrows < 1) return nullptr;
  return ps;
}

int kind_word(int value) { return dw_srec96(7, 1, &value); }

int surface_kind_words() {
  const int w[3] = {1, 1, 0};
  return dw_srec96(5, 3, w);
}

int property_one() {
  const int one = 1;
  return dw_srec1728(kPropertyCode, 1, 1, &one, nullptr);
}

// Each row is its own array of four-double points: x, y, z and the weight.
const double* point_at(const gco::psurface* s, int row, int col) { return s->rows[row] + 4 * col; }

int simple_surface(int type, int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::psurface* s = psurface_of(block, gco_id, count);
  if (!s) return -1;
  // The row buffer is allocated before the entity is opened, so running out of memory leaves
  // nothing half written.
  std::vector<double> row;
  try {
    row.resize(4 * static_cast<size_t>(s->ncols));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  dw_open_entity_4x();
  if (dw_vis_4x(gco_id, block, count) != 0 || kind_word(type == kBsplineSurface ? 16 : 24) != 0 ||
      surface_kind_words() != 0 || dw_colour_4x(gco_id, block, count) != 0 ||
      dw_srec2368(s->degree_v, s->degree_u, s->nrows, s->ncols) != 0)
    return -1;
  for (int r = 0; r < s->nrows; ++r) {
    for (int c = 0; c < s->ncols; ++c) {
      const double* p = point_at(s, r, c);
      // This form has no separate origin sub-record, so the origin is added to each point. The
      // fourth value is copied unchanged.
      for (int k = 0; k < 3; ++k) row[4 * c + k] = p[k] + s->origin[k];
      row[4 * c + 3] = p[3];
    }
    if (dw_srec1120(s->ncols, row.data()) != 0) return -1;
  }
  if (property_one() != 0) return -1;
  return close_entity_tagged_4x(type, gco_id, block, count, 1, c4x_id);
}

// Distinct knot groups after the first degree knots: their values and multiplicities (the
// last group is the end of the range).
void knot_groups(const double* knots, int m, int degree, std::vector<double>* values,
                 std::vector<int>* mults) {
  // The tolerance scales with the knot range, so grouping does not depend on how the surface is
  // parametrised.
  const double tol = 1e-7 * (knots[m - 1] - knots[0]);
  double ref = knots[0];
  // Example: degree 3 with knots 0 0 0 0.5 1 1 1 starts at 0.5 and gives values {0.5, 1} with
  // multiplicities {1, 3}, which means two spans. Without the 0.5 the result is {1} and {3}, one
  // span.
  for (int i = degree; i < m; ++i) {
    if (values->empty() || knots[i] > ref + tol) {
      // Knots still equal to the start value open no group; without this skip a zero-length span
      // would be counted.
      if (!(knots[i] > ref + tol)) continue;  // still the first value
      ref = knots[i];
      values->push_back(ref);
      mults->push_back(1);
    } else {
      ++mults->back();
    }
  }
}

}  // namespace

int dw_bspline_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return simple_surface(kBsplineSurface, gco_id, block, count, c4x_id);
}

int dw_bezier_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return simple_surface(kBezierSurface, gco_id, block, count, c4x_id);
}

int dw_nsurf_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::psurface* s = psurface_of(block, gco_id, count);
  if (!s || !s->uknots || !s->vknots || s->degree_u < 1 || s->degree_v < 1) return -1;
  // The knot vectors carry no extra knot at either end: 4 columns at degree 3 have 4 + 3 - 1 = 6
  // knots, not 8.
  const int nu = s->ncols + s->degree_u - 1, nv = s->nrows + s->degree_v - 1;
  std::vector<double> row;
  try {
    row.resize(4 * static_cast<size_t>(s->ncols));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  int header[20];
  nurbs_surface_header_4x(s, header);
  const double zero = 0.0;
  const int zero_words[4] = {0, 0, 0, 0};
  const double zero_reals[2] = {0.0, 0.0};
  dw_open_entity_4x();
  // The origin goes out as a point of its own, so the control points further down are written
  // without it. Both knot vectors precede the points, u before v.
  if (dw_vis_4x(gco_id, block, count) != 0 || surface_kind_words() != 0 || kind_word(16) != 0 ||
      dw_colour_4x(gco_id, block, count) != 0 || dw_srec2816(header) != 0 ||
      dw_srec1184(1, &zero) != 0 || dw_srec1056(1, s->origin) != 0 ||
      dw_srec1376(4, zero_words, 2, zero_reals) != 0 || dw_srec3104(nu, s->uknots) != 0 ||
      dw_srec3104(nv, s->vknots) != 0)
    return -1;
  // Homogeneous products for the file only; the record keeps its own points.
  for (int r = 0; r < s->nrows; ++r) {
    for (int c = 0; c < s->ncols; ++c) {
      const double* p = point_at(s, r, c);
      double* q = &row[4 * static_cast<size_t>(c)];
      // A rational point is multiplied by its weight: (2, 0, 0) with weight 0.5 is written as (1,
      // 0, 0, 0.5). For a polynomial surface the stored fourth value is ignored and 1 is written.
      const double w = s->rational > 0 ? p[3] : 1.0;
      for (int k = 0; k < 3; ++k) q[k] = s->rational > 0 ? p[k] * w : p[k];
      q[3] = w;
    }
    if (dw_srec1120(s->ncols, row.data()) != 0) return -1;
  }
  if (subordinate_mark(gco_id, block, count, kSubordinateSurface) != 0) return -1;
  return close_entity_tagged_4x(kNurbsSurface, gco_id, block, count, 1, c4x_id);
}

// Cuts a net of three-double points into Bezier patches of the same degrees. The outputs nu and nv
// are the numbers of spans. For a rational surface the degrees are changed and patches comes back
// empty, so the caller must test the degrees before reading any patch.
int surf_to_bezier_patches(const double* net, int ncols, int nrows, int* degree_u, int* degree_v,
                           const double* uknots, const double* vknots, int rational,
                           std::vector<double>* patches, int* nu, int* nv) {
  if (!net || !degree_u || !degree_v || !uknots || !vknots || !patches || !nu || !nv) return -1;
  const int du = *degree_u, dv = *degree_v;
  // A net needs at least degree + 1 points in each direction to hold a single span.
  if (du < 1 || dv < 1 || ncols < du + 1 || nrows < dv + 1) return -1;
  const int mu = ncols + du - 1, mv = nrows + dv - 1;
  try {
    std::vector<double> uv, vv;
    std::vector<int> um, vm;
    knot_groups(uknots, mu, du, &uv, &um);
    knot_groups(vknots, mv, dv, &vv, &vm);
    // No group means that the knots never rise above their first value, so there is no span to
    // cut.
    if (uv.empty() || vv.empty()) return -1;
    const int su = static_cast<int>(uv.size()), sv = static_cast<int>(vv.size());
    if (rational) {
      // Rational patches would be fitted at degree 9, past what a Bezier entity holds:
      // refused before any fit.
      *degree_u = kRationalFitDegree;
      *degree_v = kRationalFitDegree;
      patches->clear();
      *nu = su;
      *nv = sv;
      return 0;
    }
    int add_u = 0, add_v = 0;
    // Each inner knot is to reach a multiplicity equal to the degree, which makes neighbouring
    // patches meet in a shared row of points. The last group is the end of the range and is left
    // out. In the example 0.5 at degree 3 has multiplicity 1 and needs 2 insertions.
    for (int j = 0; j + 1 < su; ++j) add_u += um[j] < du ? du - um[j] : 0;
    for (int j = 0; j + 1 < sv; ++j) add_v += vm[j] < dv ? dv - vm[j] : 0;
    const int cu = ncols + add_u, cv = nrows + add_v;
    // Net and knot vectors get their final size up front, because the insertions work in place in
    // these arrays.
    std::vector<double> P(3 * static_cast<size_t>(cu) * cv);
    std::copy(net, net + 3 * static_cast<size_t>(ncols) * nrows, P.begin());
    std::vector<double> U(uknots, uknots + mu), V(vknots, vknots + mv);
    U.resize(static_cast<size_t>(mu + add_u));
    V.resize(static_cast<size_t>(mv + add_v));
    int c = ncols, r = nrows;
    // The u insertions come first and raise c; the v insertions then run over the widened net.
    // Spans without missing multiplicity are passed over.
    for (int j = 0; j + 1 < su; ++j)
      if (um[j] < du &&
          net_insert_knot_dir1(P.data(), &c, r, du, U.data(), 0, nullptr, uv[j], du - um[j]) != 0)
        return -1;
    for (int j = 0; j + 1 < sv; ++j)
      if (vm[j] < dv &&
          net_insert_knot_dir2(P.data(), c, &r, dv, V.data(), 0, nullptr, vv[j], dv - vm[j]) != 0)
        return -1;
    // Su spans of degree du need su * du + 1 columns. Two cubic spans need 7, which is the
    // example's 5 columns plus 2 insertions. Any other size would make the copy below read the
    // wrong points.
    if (c != su * du + 1 || r != sv * dv + 1) return -1;
    const size_t per = 3 * static_cast<size_t>(du + 1) * (dv + 1);
    std::vector<double> out(per * su * sv);
    size_t at = 0;
    // Patches are stored with the u span outermost and the v span inside it, each patch row by
    // row. Patch i starts at column i * du, so at degree 3 the second starts at column 3, the last
    // column of the first.
    for (int i = 0; i < su; ++i)
      for (int j = 0; j < sv; ++j)
        for (int rr = 0; rr <= dv; ++rr)
          for (int cc = 0; cc <= du; ++cc) {
            const double* p = &P[3 * (static_cast<size_t>(j * dv + rr) * c + i * du + cc)];
            out[at++] = p[0];
            out[at++] = p[1];
            out[at++] = p[2];
          }
    *patches = std::move(out);
    *nu = su;
    *nv = sv;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int dw_asd_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::psurface* s = psurface_of(block, gco_id, count);
  if (!s || !s->uknots || !s->vknots) return -1;
  const int ncols = s->ncols, nrows = s->nrows;
  // The net is taken relative to the first control point, so the knot insertion works on
  // differences. The point is added back when the rows are written.
  const double* p00 = point_at(s, 0, 0);
  std::vector<double> net, patches;
  try {
    net.resize(3 * static_cast<size_t>(ncols) * nrows);
    for (int r = 0; r < nrows; ++r)
      for (int c = 0; c < ncols; ++c)
        for (int k = 0; k < 3; ++k)
          net[3 * (static_cast<size_t>(r) * ncols + c) + k] = point_at(s, r, c)[k] - p00[k];
  } catch (const std::bad_alloc&) {
    return -1;
  }
  int du = s->degree_u, dv = s->degree_v, nu = 0, nv = 0;
  const int rational = s->rational > 0 ? 1 : 0;
  // A polynomial surface keeps its degrees: refused before the patches are made.
  if (!rational && (du + 1 > kMaxBezierPoints || dv + 1 > kMaxBezierPoints)) {
    progress_error("Surface - degree %d x %d - cannot convert to ASD\n", du, dv);
    return -1;
  }
  if (surf_to_bezier_patches(net.data(), ncols, nrows, &du, &dv, s->uknots, s->vknots, rational,
                             &patches, &nu, &nv) != 0)
    return -1;
  // This catches rational surfaces: they come back with degree 9, so 10 points per direction, and
  // have no patches to write.
  if (du + 1 > kMaxBezierPoints || dv + 1 > kMaxBezierPoints) {
    progress_error("Surface - degree %d x %d - cannot convert to ASD\n", du, dv);
    return -1;
  }
  progress_info("Nurbs surface - degree %d x %d - %d x %d patches\n", du, dv, nu, nv);
  const int cols = du + 1, rows = dv + 1;
  std::vector<double> row(4 * static_cast<size_t>(cols));
  const size_t per = 3 * static_cast<size_t>(cols) * rows;
  // Each patch becomes an entity of its own under the same gco id, and the caller gets the C4X id
  // of the last one.
  int last = 0;
  for (int k = 0; k < nu * nv; ++k) {
    // Patches lie back to back, per doubles each, in the order surf_to_bezier_patches stored them.
    const double* patch = &patches[per * k];
    dw_open_entity_4x();
    if (dw_vis_4x(gco_id, block, count) != 0 || kind_word(24) != 0 || surface_kind_words() != 0 ||
        dw_srec2368(dv, du, rows, cols) != 0)
      return -1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const double* p = patch + 3 * (static_cast<size_t>(r) * cols + c);
        // Undoes the shift by the first control point and adds the surface's origin, since the
        // patch entity has no origin of its own.
        for (int d = 0; d < 3; ++d) row[4 * c + d] = p[d] + s->origin[d] + p00[d];
        // Patches reach this point only for polynomial surfaces, so the weight is 1.
        row[4 * c + 3] = 1.0;
      }
      if (dw_srec1120(cols, row.data()) != 0) return -1;
    }
    if (property_one() != 0) return -1;
    if (close_entity_tagged_4x(kBezierSurface, gco_id, block, count, 1, &last) != 0) return -1;
  }
  if (c4x_id) *c4x_id = last;
  return 0;
}

int dw_plane_4x(int gco_id, gco_block* block, int count, const double dpext[4], int* c4x_id) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_PLANE);
  if (!slot || !dpext) return -1;
  const auto* pl = static_cast<const gco::plane*>(slot->record);
  double umin = dpext[0], vmin = dpext[1], umax = dpext[2], vmax = dpext[3];
  // A side shorter than 0.1, or with its limits reversed, is stretched from its lower value: 2 to
  // 2.03 becomes 2 to 2.1. The corners thus never fall together in (u, v).
  if (umax - umin < 0.1) umax = umin + 0.1;
  if (vmax - vmin < 0.1) vmax = vmin + 0.1;
  // The corners run round the rectangle rather than row by row, each mapped to space as org + u *
  // uvec + v * vvec.
  const double uv[4][2] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
  double corners[12];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      corners[3 * i + k] = pl->org[k] + uv[i][0] * pl->uvec[k] + uv[i][1] * pl->vvec[k];
  dw_open_entity_4x();
  if (dw_vis_4x(gco_id, block, count) != 0 || surface_kind_words() != 0 ||
      dw_colour_4x(gco_id, block, count) != 0 || dw_srec4416() != 0 ||
      dw_srec4320(pl->a, pl->b, pl->c, pl->d) != 0 || dw_srec1056(4, corners) != 0 ||
      dw_srec1472(pl->org, pl->uvec, pl->vvec) != 0 ||
      subordinate_mark(gco_id, block, count, kSubordinateSurface) != 0)
    return -1;
  return close_entity_tagged_4x(kPlane, gco_id, block, count, 1, c4x_id);
}

int WR_plane_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  // With no face to give extents, the corners lie one uvec and one vvec either side of the plane's
  // origin.
  const double dpext[4] = {-1.0, -1.0, 1.0, 1.0};
  return dw_plane_4x(gco_id, block, count, dpext, c4x_id) < 0 ? -1 : 0;
}

int WR_surface_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::psurface* s = psurface_of(block, gco_id, count);
  if (!s) return -1;
  // Stays -1 for a kind that has no writer, so such a surface is refused before an entity is
  // opened.
  int rc = -1;
  switch (s->kind) {
    case 'n':
      rc = rezur_write_options.c4x_asd ? dw_asd_surf_4x(gco_id, block, count, c4x_id)
                                       : dw_nsurf_4x(gco_id, block, count, c4x_id);
      break;
    case 's': rc = dw_bspline_surf_4x(gco_id, block, count, c4x_id); break;
    case 'z': rc = dw_bezier_surf_4x(gco_id, block, count, c4x_id); break;
    default: break;
  }
  return rc < 0 ? -1 : 0;
}

}  // namespace rezur_write
