/*
 * Narrows the u or v range of a surface inside its own record. The two dispatchers at the end pick
 * a routine by the slot's type. A NURBS surface is copied into flat arrays, cut at the start and
 * then at the end by net_split, and written back once both cuts have worked. net_split arranges
 * either direction as a set of curves, and split_lines inserts knots until each curve can be
 * divided at the cut. Surfaces that stand on generator curves are trimmed through those curves or
 * the sweep angles instead.
 */
#include "geometry/surfaces/surface_trim.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/uniform_knots.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// One line of a net (a row for dir1, a column for dir2) as a curve of dim 3, split and
// kept on one side. lines: nlines curves of n points each, contiguous.
int split_lines(std::vector<double>& pts, std::vector<double>& wts, int nlines, int* n,
                int p, std::vector<double>& knots, int rational, double x, int side) {
  // Stored knot vectors leave out the outermost knot at each end, so n points of degree p go with
  // n + p - 1 knots: a cubic with 4 points has 6, such as 0 0 0 1 1 1.
  const int n0 = *n, nk = n0 + p - 1;
  if (p < 1 || n0 < p + 1 || nk < 2) return -1;
  const double eps = 1e-7 * (knots[nk - 1] - knots[0]);
  // The cut must lie strictly inside the range, more than eps from both ends. The negated
  // comparisons also turn away a NaN.
  if (!(eps > 0.0) || !(x > knots[0] + eps) || !(x < knots[nk - 1] - eps)) return -1;
  // Multiplicity of x among the interior knots, and how many interior knots lie before it.
  int mult = 0, before = 0;
  double delta = 0.0;
  // Interior knots sit at p to nk - p - 1. When x falls within eps of one, x is snapped to it, so
  // that insertion raises that knot's multiplicity instead of creating a tiny span beside it;
  // delta remembers the shift.
  for (int i = p; i < nk - p && knots[i] < x + eps; ++i) {
    if (std::fabs(knots[i] - x) < eps) {
      delta = x - knots[i];
      x = knots[i];
      for (int j = i; j < nk - p && knots[j] < x + eps; ++j) ++mult;
      break;
    }
    ++before;
  }
  // With multiplicity p at x the curve passes through a control point there, so points and knots
  // can be divided at that place without changing the shape.
  const int times = p - mult > 0 ? p - mult : 0;
  const int n1 = n0 + times;
  std::vector<double> new_knots;
  std::vector<double> out_pts, out_wts;
  int kept = 0, kept_knots = 0, first_point = 0, first_knot = 0;
  // Both sides would include the point at the cut. Cubic, 5 points, knots 0 0 0 0.5 1 1 1, x =
  // 0.7: before = 1, times = 3, n1 = 8. Side 1 keeps points 0..4 and 7 knots; side 2 keeps points
  // 4..7 and the 6 knots from index 4.
  if (side == 1) {
    kept_knots = before + 2 * p;
    kept = before + p + 1;
  } else {
    kept_knots = n1 - before - 1;
    kept = n1 - before - p;
    first_point = n1 - kept;
    first_knot = p + before;
  }
  if (kept < p + 1) return -1;
  out_pts.resize((std::size_t)nlines * kept * 3);
  if (rational) out_wts.resize((std::size_t)nlines * kept);
  for (int l = 0; l < nlines; ++l) {
    // Each line starts from its own copy of the original knots, since the insertion extends points
    // and knots together; the buffers are sized for the count after insertion.
    std::vector<double> lp((std::size_t)n1 * 3), lw(rational ? (std::size_t)n1 : 0);
    std::vector<double> lk((std::size_t)(n1 + p - 1));
    for (int i = 0; i < n0 * 3; ++i) lp[i] = pts[(std::size_t)l * n0 * 3 + i];
    if (rational)
      for (int i = 0; i < n0; ++i) lw[i] = wts[(std::size_t)l * n0 + i];
    for (int i = 0; i < nk; ++i) lk[i] = knots[i];
    int count = n0;
    if (insert_knot(lp.data(), &count, p, lk.data(), rational, rational ? lw.data() : nullptr, 3,
                    x, times) != 0 ||
        count != n1)
      return -1;
    double* op = out_pts.data() + (std::size_t)l * kept * 3;
    for (int i = 0; i < kept * 3; ++i) op[i] = lp[(std::size_t)first_point * 3 + i];
    if (rational)
      for (int i = 0; i < kept; ++i) out_wts[(std::size_t)l * kept + i] = lw[first_point + i];
    // The new knots depend only on the old knots and x, not on the points, so the first line's
    // result serves all lines.
    if (l == 0) new_knots.assign(lk.begin() + first_knot, lk.begin() + first_knot + kept_knots);
  }
  if (mult > 0 && delta != 0.0) {
    // The cut sits on the knot; move the kept end to first order onto the requested value.
    const int k = kept_knots;
    // This is the knot span next to the cut: the last one when keeping below, the first one when
    // keeping above.
    const double span = side == 1 ? new_knots[k - 1] - new_knots[k - p - 1]
                                  : new_knots[p] - new_knots[0];
    if (std::fabs(span) > 0.0) {
      for (int l = 0; l < nlines; ++l) {
        double* op = out_pts.data() + (std::size_t)l * kept * 3;
        // Keep below: P_last += p (P_last - P_prev) delta / span; keep above:
        // P_0 += p (P_1 - P_0) delta / span.
        double* end = side == 1 ? op + (std::size_t)(kept - 1) * 3 : op;
        const double* next = side == 1 ? op + (std::size_t)(kept - 2) * 3 : op + 3;
        // With p = 3, span = 0.5 and delta = 1e-8 the factor is 6e-8, so the end point moves by
        // that fraction of its distance to the neighbouring point. A negative delta moves it the
        // other way.
        const double f = p * delta / span;
        for (int i = 0; i < 3; ++i)
          end[i] += f * (side == 1 ? end[i] - next[i] : next[i] - end[i]);
      }
    }
    // All p copies of the end knot move together, which keeps the end clamped and makes the range
    // stop at the requested value instead of the snapped one.
    for (int i = 0; i < p; ++i) new_knots[side == 1 ? k - 1 - i : i] = x + delta;
  }
  // The caller's vectors are replaced only here, so every earlier return of -1 leaves them as they
  // were.
  pts.swap(out_pts);
  wts.swap(out_wts);
  knots.swap(new_knots);
  *n = kept;
  return 0;
}

// Gathers a flat net into lines along dir (1: rows as they are; 2: columns), and back.
void to_lines(const double* net, const double* w, int n1, int n2, int dir, int rational,
              std::vector<double>& pts, std::vector<double>& wts) {
  pts.resize((std::size_t)n1 * n2 * 3);
  wts.resize(rational ? (std::size_t)n1 * n2 : 0);
  for (int r = 0; r < n2; ++r)
    for (int c = 0; c < n1; ++c) {
      const std::size_t src = (std::size_t)r * n1 + c;
      // For columns the index is transposed. In a net of 3 columns and 2 rows, the point at row 1,
      // column 0 is number 3 in the net and number 1 in the lines, right after its column's first
      // point.
      const std::size_t dst = dir == 1 ? src : (std::size_t)c * n2 + r;
      for (int i = 0; i < 3; ++i) pts[dst * 3 + i] = net[src * 3 + i];
      if (rational) wts[dst] = w[src];
    }
}

// Inverse of to_lines. The counts passed in are those after the cut, so the smaller net is packed
// without gaps at the front of the arrays.
void from_lines(const std::vector<double>& pts, const std::vector<double>& wts, int n1, int n2,
                int dir, int rational, double* net, double* w) {
  for (int r = 0; r < n2; ++r)
    for (int c = 0; c < n1; ++c) {
      const std::size_t dst = (std::size_t)r * n1 + c;
      const std::size_t src = dir == 1 ? dst : (std::size_t)c * n2 + r;
      for (int i = 0; i < 3; ++i) net[dst * 3 + i] = pts[src * 3 + i];
      if (rational) w[dst] = wts[src];
    }
}

int net_split(double* net, int* n1, int* n2, int dir, int degree, double* knots, int rational,
              double* weights, double x, int side) {
  if (!net || !knots || (rational && !weights) || (side != 1 && side != 2)) return -1;
  const int a = *n1, b = *n2;
  const int n = dir == 1 ? a : b, nlines = dir == 1 ? b : a;
  if (n < degree + 1 || nlines < 1) return -1;
  std::vector<double> pts, wts;
  to_lines(net, weights, a, b, dir, rational, pts, wts);
  // The knot count follows from the current point count, so a caller may pass a longer array whose
  // tail is left over from an earlier cut.
  std::vector<double> k(knots, knots + (n + degree - 1));
  int kept = n;
  if (split_lines(pts, wts, nlines, &kept, degree, k, rational, x, side) != 0) return -1;
  const int na = dir == 1 ? kept : a, nb = dir == 1 ? b : kept;
  // The kept part never has more points or knots than the input, even though insertion adds some
  // in between, so it fits in the caller's arrays.
  from_lines(pts, wts, na, nb, dir, rational, net, weights);
  for (std::size_t i = 0; i < k.size(); ++i) knots[i] = k[i];
  *n1 = na;
  *n2 = nb;
  return 0;
}

// The psurface trim of one direction (dir 1: u, 2: v).
int psurface_trim(gco::psurface* s, int dir, double start, double end) {
  if (!s || !s->rows || (s->kind != 'n' && s->kind != 's' && s->kind != 'z')) return -1;
  const int pu = s->degree_u, pv = s->degree_v, nc = s->ncols, nr = s->nrows;
  if (pu < 1 || pv < 1 || nc < pu + 1 || nr < pv + 1) return -1;
  if (s->kind == 'n' && (!s->uknots || !s->vknots)) return -1;
  for (int r = 0; r < nr; ++r)
    if (!s->rows[r]) return -1;
  int ucode, vcode;
  double box[4];
  // The box holds the low u, low v, high u and high v. Bit 1 of a direction's code limits its
  // start and bit 2 its end.
  psurface_degenerate_ends(s, &ucode, &vcode, box);
  const int code = dir == 1 ? ucode : vcode;
  const double lo = dir == 1 ? box[0] : box[1], hi = dir == 1 ? box[2] : box[3];
  if ((code & 1) && start < lo) start = lo;
  if ((code & 2) && end > hi) end = hi;
  const int p = dir == 1 ? pu : pv, n = dir == 1 ? nc : nr, m = n + p - 1;
  std::vector<double> knots((std::size_t)m);
  if (s->kind == 'n') {
    const double* src = dir == 1 ? s->uknots : s->vknots;
    for (int i = 0; i < m; ++i) knots[i] = src[i];
  } else {
    // These kinds are not required to carry knot arrays, so their uniform knots are generated here
    // to give the cut something to work on.
    util_uniform_knots(p, m, knots.data());
  }
  // The tolerances scale with the knot range. For 0..2, eps is 2e-7, the narrowest accepted trim
  // is 2e-4 wide, and ends within 2e-8 of the knot ends count as no trim.
  const double k0 = knots[0], k1 = knots[m - 1], eps = 1e-7 * (k1 - k0);
  if (end < start + 1000.0 * eps) return -1;
  if (std::fabs(start - k0) < 0.1 * eps && std::fabs(end - k1) < 0.1 * eps) return 0;
  const int rational = s->rational != 0 ? 1 : 0;
  std::vector<double> net((std::size_t)nc * nr * 3), w((std::size_t)nc * nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const double* P = s->rows[r] + 4 * c;
      const std::size_t i = (std::size_t)r * nc + c;
      for (int k = 0; k < 3; ++k) net[i * 3 + k] = P[k];
      w[i] = P[3];
    }
  int n1 = nc, n2 = nr;
  int rc = 0;
  // An end within eps of the knot end is not cut, because split_lines would refuse it. An end
  // further outside does reach split_lines and fails there, which is how an out-of-range request
  // becomes an error.
  if (std::fabs(start - k0) > eps)
    rc = net_split(net.data(), &n1, &n2, dir, p, knots.data(), rational, w.data(), start, 2);
  // This cut works on what the first one left: the counts and the front of the knot array already
  // describe the shortened net.
  if (rc == 0 && std::fabs(end - k1) > eps)
    rc = net_split(net.data(), &n1, &n2, dir, p, knots.data(), rational, w.data(), end, 1);
  if (rc != 0) {
    progress_error("Error in parametric trimming of surface\n");
    return -1;
  }
  const int nnew = dir == 1 ? n1 : n2, mnew = nnew + p - 1;
  // Arrays for the commit, all made before the record is touched.
  double* cut = new (std::nothrow) double[(std::size_t)mnew];
  double* other = nullptr;
  const int q = dir == 1 ? pv : pu, mo = (dir == 1 ? nr : nc) + q - 1;
  // Kind 'n' needs explicit knots in both directions, so the direction that is not cut gets its
  // uniform knots written out as well.
  if (s->kind != 'n') other = new (std::nothrow) double[(std::size_t)mo];
  if (!cut || (s->kind != 'n' && !other)) {
    delete[] cut;
    delete[] other;
    progress_error("Error in parametric trimming of surface\n");
    return -1;
  }
  for (int i = 0; i < mnew; ++i) cut[i] = knots[i];
  if (other) util_uniform_knots(q, mo, other);
  // The net shrinks in place: repack the block and point the rows at it again.
  double* block = s->rows[0];
  std::vector<double> packed((std::size_t)n1 * n2 * 4);
  for (int r = 0; r < n2; ++r)
    for (int c = 0; c < n1; ++c) {
      const std::size_t i = (std::size_t)r * n1 + c;
      for (int k = 0; k < 3; ++k) packed[i * 4 + k] = net[i * 3 + k];
      // A surface that is not rational has no weights carried through the cut, so 1.0 is written
      // for every point.
      packed[i * 4 + 3] = rational ? w[i] : 1.0;
    }
  for (std::size_t i = 0; i < packed.size(); ++i) block[i] = packed[i];
  for (int r = 0; r < n2; ++r) s->rows[r] = block + (std::size_t)r * n1 * 4;
  s->ncols = (int16_t)n1;
  s->nrows = (int16_t)n2;
  // A reference to the record's own pointer lets the old array be released and the new one
  // installed for either direction; the record then owns cut.
  double*& own = dir == 1 ? s->uknots : s->vknots;
  delete[] own;
  own = cut;
  if (other) {
    double*& oth = dir == 1 ? s->vknots : s->uknots;
    delete[] oth;
    oth = other;
    // Cut knots are no longer uniform: the record carries them explicitly from now on.
    s->kind = 'n';
  }
  // Only the cut direction loses its flags. Trimming u neither opens a surface closed in v nor
  // changes the spacing of the v knots.
  if (dir == 1) {
    s->uniform_u = 0;
    s->uclosed = 0;
  } else {
    s->uniform_v = 0;
    s->vclosed = 0;
  }
  s->closure_cache = 0;
  if (s->cache) free_psurface_iso_cache(&s->cache);
  return 0;
}

}  // namespace

int net_split_dir1(double* net, int* n1, int n2, int degree, double* knots, int rational,
                   double* weights, double x, int side) {
  if (!n1) return -1;
  // The row count cannot change in this direction, so the address of the local copy is enough.
  return net_split(net, n1, &n2, 1, degree, knots, rational, weights, x, side);
}

int net_split_dir2(double* net, int n1, int* n2, int degree, double* knots, int rational,
                   double* weights, double x, int side) {
  if (!n2) return -1;
  return net_split(net, &n1, n2, 2, degree, knots, rational, weights, x, side);
}

int psurface_trim_u(gco::psurface* s, double start, double end) {
  return psurface_trim(s, 1, start, end);
}

int psurface_trim_v(gco::psurface* s, double start, double end) {
  return psurface_trim(s, 2, start, end);
}

int tcyl_trim_u(gco::tcylinder* t, double start, double end) {
  if (!t || !t->curve) return -1;
  const int rc = set_curve_extents(t->curve, start, end);
  // The cache is dropped only after the curve has changed; a failed trim keeps it.
  if (rc == 0 && t->cache) free_tcylinder_cache(&t->cache);
  return rc;
}

int srev_trim_u(gco::srevolution* s, double start, double end) {
  if (!s || !s->curve) return -1;
  const int rc = set_curve_extents(s->curve, start, end);
  if (rc == 0 && s->cache) free_srevolution_cache(&s->cache);
  return rc;
}

int srev_trim_v(gco::srevolution* s, double start, double end) {
  if (!s) return -1;
  // The generator curve is not involved: narrowing the sweep means replacing its two angles.
  s->start_angle = start;
  s->end_angle = end;
  if (s->cache) free_srevolution_cache(&s->cache);
  return 0;
}

int rsurface_trim_u(gco::rsurface* r, double start, double end) {
  if (!r || !r->generators || !r->generators[0] || !r->generators[1]) return -1;
  double s1, e1, s2, e2;
  if (get_generator_extents(r->generators[0], &s1, &e1) != 0 ||
      get_generator_extents(r->generators[1], &s2, &e2) != 0)
    return -1;
  // Trim copies and keep them only when both succeed.
  gco::generator* c1 = copy_generator(&r->generators[0]);
  gco::generator* c2 = copy_generator(&r->generators[1]);
  if (!c1 || !c2) {
    if (c1) free_generator(&c1);
    if (c2) free_generator(&c2);
    return -1;
  }
  // start and end are fractions of each curve's own range. With 0.25 and 0.5, a curve on 0..2 is
  // trimmed to 0.5..1 and one on 10..14 to 11..12.
  const int rc2 = set_curve_extents(c2, s2 + start * (e2 - s2), s2 + end * (e2 - s2));
  const int rc1 = set_curve_extents(c1, s1 + start * (e1 - s1), s1 + end * (e1 - s1));
  if (rc1 != 0 || rc2 != 0) {
    free_generator(&c1);
    free_generator(&c2);
    return rc1 + rc2;
  }
  // The originals are released only now, and the record takes ownership of the trimmed copies.
  free_generator(&r->generators[0]);
  free_generator(&r->generators[1]);
  r->generators[0] = c1;
  r->generators[1] = c2;
  return 0;
}

int get_generator_extents(const gco::generator* g, double* start, double* end) {
  const int type = g ? g->curve_type : -1;
  if (g && g->curve) {
    if (type == GCO_CONIC) {
      const auto* c = static_cast<const gco::conic*>(g->curve);
      *start = c->start_angle;
      *end = c->end_angle;
      return 0;
    }
    if (type == GCO_STRING) {
      *start = 0.0;
      *end = 1.0;
      return 0;
    }
    if (type == GCO_PCURVE) {
      get_pcurve_extents(static_cast<const gco::pcurve*>(g->curve), start, end);
      return 0;
    }
  }
  // A null generator is reported as type -1. A generator without a curve also ends here, reported
  // under its own type.
  progress_error("Error in definition of generator extents\n");
  progress_error("- unsupported generator curve type %d\n", type);
  return -1;
}

int trim_surface_u(gco_block* block, int gco_id, double start, double end) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  void* rec = slot->record;
  switch (slot->header->type) {
    case GCO_PSURFACE: return psurface_trim_u(static_cast<gco::psurface*>(rec), start, end);
    case GCO_TCYLINDER: return tcyl_trim_u(static_cast<gco::tcylinder*>(rec), start, end);
    case GCO_SREVOLUTION: return srev_trim_u(static_cast<gco::srevolution*>(rec), start, end);
    case GCO_RSURFACE: return rsurface_trim_u(static_cast<gco::rsurface*>(rec), start, end);
    // For these types 0 means that the request was accepted without cutting anything.
    case GCO_PLANE:
    case GCO_CYLINDER:
    case GCO_CONE:
    case GCO_SPHERE:
    case GCO_TORUS: return 0;
    default: return -1;
  }
}

int trim_surface_v(gco_block* block, int gco_id, double start, double end) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  void* rec = slot->record;
  switch (slot->header->type) {
    case GCO_PSURFACE: return psurface_trim_v(static_cast<gco::psurface*>(rec), start, end);
    // In v a tabulated cylinder is trimmed along its straight directrix, so the generator curve
    // stays untouched.
    case GCO_TCYLINDER: return trim_tcylinder(static_cast<gco::tcylinder*>(rec), start, end);
    case GCO_SREVOLUTION: return srev_trim_v(static_cast<gco::srevolution*>(rec), start, end);
    case GCO_PLANE:
    case GCO_CYLINDER:
    case GCO_CONE:
    case GCO_SPHERE:
    case GCO_TORUS: return 0;
    default: return -1;
  }
}
