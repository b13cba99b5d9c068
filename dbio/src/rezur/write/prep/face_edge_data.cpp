/*
 * Rebuilds the (u, v) curves of a face's edge uses in place, inside the face record that a block
 * slot holds. gen_face_edge_data_4x does the whole face: uses with an edge first, then those
 * without, loop alignment last. refit_face_edge_uv_4x takes a single use, compares its straight
 * segment with the 3D edge and, where they part, puts in a cubic along the surface's iso-line. For
 * a use with an edge, the old curve is freed only once a new one exists, so a failure leaves it
 * usable. The global face_refit_mode is raised during the whole-face rebuild and must be 0 again
 * on every way out.
 */
#include "dbio/src/rezur/write/prep/face_edge_data.h"

#include <cmath>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_loops.h"
#include "dbio/src/rezur/write/prep/slot_stand_in.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_eval.h"

namespace rezur_write {

int face_refit_mode = 0;

namespace {

// Matches the untyped release callback that slot_stand_in::begin takes; free_pcurve wants the
// address of a typed pointer, hence the local.
void free_pcurve_record(void* r) {
  auto* pc = static_cast<gco::pcurve*>(r);
  free_pcurve(&pc);
}

// Null for a wrong type, a negative use count, or uses without edgeptr or edgecurve arrays. The
// direction array is not tested, so callers must allow for it being null and then take a use as
// forward.
gco::face* face_record(gco_block* block, int face_id, gco_slot** slot) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->header || s->header->type != GCO_FACE || !s->record) return nullptr;
  auto* f = static_cast<gco::face*>(s->record);
  if (face_edge_use_count(f) < 0 || (face_edge_use_count(f) > 0 && (!f->edgeptr || !f->edgecurve)))
    return nullptr;
  if (slot) *slot = s;
  return f;
}

gco::edge* edge_record(gco_block* block, int edge_id) {
  gco_slot* s = gco_slot_at(block, edge_id);
  if (!s || !s->header || s->header->type != GCO_EDGE || !s->record) return nullptr;
  return static_cast<gco::edge*>(s->record);
}

// Distinct knots of a curve: the break points of a NURBS knot vector, else its two ends.
std::vector<double> distinct_knots(const gco::pcurve* pc) {
  std::vector<double> out;
  if (pc->kind == 'n' && pc->knots) {
    int k = 0;
    double* v = nullptr;
    get_distinct_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), pc->degree, &k, &v);
    if (v) out.assign(v, v + k);
    delete[] v;
  }
  // Fewer than two break points, or a curve without a knot vector, falls back to the extents, so
  // callers can count on at least two values.
  if (out.size() < 2) {
    double a = 0, b = 1;
    get_pcurve_extents(pc, &a, &b);
    out = {a, b};
  }
  return out;
}

// Tolerance in steps by edge length. With a factor of 1, L = 5 gives 0.001, L = 0.5 gives 0.0005,
// and both L = 0.005 and L = 0.0005 give 0.00005. Below 0.0001 the result is -1, which the caller
// must test before squaring it.
double length_tolerance(double L) {
  const double f = run_options.units_factor > 0 ? run_options.units_factor : 1.0;
  if (L >= 1.0 / f) return 0.001 / f;
  if (L >= 0.01 / f) return 0.001 * L;
  if (L >= 0.001 / f) return 0.01 * L;
  if (L >= 0.0001 / f) return 0.1 * L;
  return -1.0;
}

double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

}  // namespace

int gen_face_edge_data_4x(gco_block* block, int face_id) {
  gco_slot* fslot = nullptr;
  gco::face* f = face_record(block, face_id, &fslot);
  if (!f) return -1;
  face_refit_mode = FACE_REFIT_ON;
  const int total = face_edge_use_count(f);
  int result = 0;
  for (int i = 0; i < total; ++i) {
    if (f->edgeptr[i] <= 0) continue;
    gco::edge* e = edge_record(block, f->edgeptr[i]);
    slot_stand_in conic_form;
    if (e) {
      gco_slot* cs = gco_slot_at(block, e->curvid);
      gco::pcurve* pc = nullptr;
      if (cs && cs->header && cs->header->type == GCO_CONIC && cs->record &&
          conic_to_nurbs_pcurve(static_cast<gco::conic*>(cs->record), &pc) == 0 && pc)
        conic_form.begin(cs, pc, GCO_PCURVE, free_pcurve_record);
    }
    gco::pcurve* uv = nullptr;
    double ends[6];
    const int dir = f->direction ? f->direction[i] : 1;
    if (e && create_edge_curve_uv_alt(block, f->surfid, e->curvid, dir, ends, &uv) == 0 && uv) {
      if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
      f->edgecurve[i] = uv;
    } else {
      if (uv) free_pcurve(&uv);
      result = -1;
      // Only a use left without any curve marks the face; one that kept an older curve still turns
      // the result into -1.
      if (!f->edgecurve[i]) {
        progress_error("Error in generation of face %d edge data\n", face_id);
        fslot->id = -9999;
      }
    }
  }
  for (int loop = 0, start = 0; loop < f->ndom; start += f->nedges[loop], ++loop)
    for (int pos = 0; pos < f->nedges[loop]; ++pos) {
      if (f->edgeptr[start + pos] != 0) continue;
      if (create_degenerate_edge_uv(block, face_id, loop, pos, start + pos) != 0) {
        progress_error("Error in generation of face %d degenerate edge data\n", face_id);
        fslot->id = -9999;
        result = -1;
      }
    }
  // The mark decides here, not result: a marked face has a use without a curve, so its loops are
  // not aligned. A face whose failed uses kept older curves goes on to the alignment and then
  // returns -1.
  if (fslot->id == -9999) {
    face_refit_mode = 0;
    return -1;
  }
  align_face_uv_loops(f, block);
  face_refit_mode = 0;
  return result;
}

int refit_face_edge_uv_4x(gco_block* block, int face_id, int use) {
  gco::face* f = face_record(block, face_id, nullptr);
  if (!f || use < 0 || use >= face_edge_use_count(f)) return -1;
  if (f->edgeptr[use] <= 0) return 0;
  gco::pcurve* old = f->edgecurve[use];
  if (!old || old->npoints > 2 || !old->points) return 0;
  gco_slot* ss = gco_slot_at(block, f->surfid);
  if (!ss || !ss->header || ss->header->type != GCO_PSURFACE || !ss->record) return 0;
  const auto* surf = static_cast<const gco::psurface*>(ss->record);
  gco::edge* e = edge_record(block, f->edgeptr[use]);
  if (!e) return -1;
  gco_slot* cs = gco_slot_at(block, e->curvid);
  if (!cs || !cs->header || !cs->record) return 0;
  gco::pcurve* c = nullptr;
  gco::pcurve* converted = nullptr;
  if (cs->header->type == GCO_PCURVE) {
    c = static_cast<gco::pcurve*>(cs->record);
  } else if (cs->header->type == GCO_CONIC) {
    if (conic_to_nurbs_pcurve(static_cast<gco::conic*>(cs->record), &converted) != 0 || !converted) return -1;
    c = converted;
  } else {
    return 0;
  }
  // Frees the converted conic and the iso-curve on each return below. c may instead point at the
  // slot's own record, which must not be freed, so only converted is handed over.
  struct owned_curves {
    gco::pcurve* conic_form;
    gco::pcurve* iso = nullptr;
    ~owned_curves() {
      if (conic_form) free_pcurve(&conic_form);
      if (iso) free_pcurve(&iso);
    }
  } owned{converted};
  const bool forward = !f->direction || f->direction[use] > 0;

  // Check samples, normalised over the curve's range.
  const std::vector<double> knots = distinct_knots(c);
  const int K = static_cast<int>(knots.size());
  std::vector<double> t;
  // Four samples per knot span plus the end, so 4 knots give 3 * 4 + 1 = 13. With fewer knots,
  // eleven fixed samples are used that leave out both ends.
  if (K >= 4) {
    const double range = knots[K - 1] - knots[0];
    if (!(range > 0)) return -1;
    double s = 0;
    for (int j = 1; j < K; ++j) {
      const double step = 0.25 * (knots[j] - knots[j - 1]) / range;
      for (int q = 0; q < 4; ++q) t.push_back(s + q * step);
      s += 4 * step;
    }
    t.push_back(1.0);
  } else {
    t = {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95};
  }
  const int n = static_cast<int>(t.size());
  std::vector<double> tu(n), uvp(3 * n), uv2(2 * n), sp(3 * n), cp(3 * n);
  // The uv curve runs in the direction of the use, the edge in its own, so a reversed use is read
  // from its far end: t = 0.1 on the edge pairs with 0.9 on the uv curve.
  for (int i = 0; i < n; ++i) tu[i] = forward ? t[i] : 1.0 - t[i];
  if (eval_pcurve_points(old, n, tu.data(), 1, uvp.data()) != 0) return -1;
  for (int i = 0; i < n; ++i) {
    uv2[2 * i] = uvp[3 * i];
    uv2[2 * i + 1] = uvp[3 * i + 1];
  }
  if (eval_psurface_points(surf, n, uv2.data(), sp.data()) != 0) return -1;
  if (eval_pcurve_points(c, n, t.data(), 1, cp.data()) != 0) return -1;
  double L = 0;
  for (int i = 1; i < n; ++i) L += std::sqrt(dist2(&cp[3 * i], &cp[3 * (i - 1)]));
  const double d = length_tolerance(L);
  if (d < 0) return 0;
  bool off = false;
  // Squares are compared, so a sample counts as off beyond about 0.71 * d: for d = 0.001, at
  // roughly 0.0007.
  for (int i = 0; i < n && !off; ++i) off = dist2(&cp[3 * i], &sp[3 * i]) > 0.5 * d * d;
  if (!off) return 0;

  // Along which iso-line the segment runs.
  const double us = uv2[0], vs = uv2[1], du = uv2[2 * (n - 1)] - us, dv = uv2[2 * (n - 1) + 1] - vs;
  int run;  // 0: u runs (v fixed), 1: v runs (u fixed)
  double sigma;
  // du and dv are taken in the edge's direction, so sigma tells whether the running coordinate
  // grows or falls along the edge. A segment oblique in (u, v) follows no iso-line and is kept.
  if (std::fabs(du) > std::fabs(dv) && std::fabs(dv) < 0.0001) {
    run = 0;
    sigma = du < 0 ? -1.0 : 1.0;
  } else if (std::fabs(du) < 0.0001) {
    run = 1;
    sigma = dv < 0 ? -1.0 : 1.0;
  } else {
    return 0;
  }
  const double fixed = run == 0 ? vs : us;
  double a = old->points[run] + old->origin[run];
  double b = old->points[4 * (old->npoints - 1) + run] + old->origin[run];
  // a and b must follow the edge's direction like the samples; the finished curve is turned back
  // at the end.
  if (!forward) std::swap(a, b);
  int iso_type = 0;
  void* iso = nullptr;
  if (get_surface_iso_curve(block, f->surfid, run == 0 ? 2 : 1, fixed, 0, &iso_type, &iso) != 0 || !iso)
    return -1;
  if (iso_type != GCO_PCURVE) {
    free_curve_by_type(&iso, iso_type);
    return -1;
  }
  owned.iso = static_cast<gco::pcurve*>(iso);
  gco::pcurve* g = owned.iso;

  // Fit samples in the curve's own parameter.
  const int p = c->degree;
  // Samples per span thin out as knots increase: 2 knots give 10 + 1 = 11 samples, while 20 knots
  // at degree 3 give 19 * 5 + 1 = 96.
  const int m = (K < 15 || p > 7) ? 10 : (K < 30 || p > 3) ? p + 2 : p;
  if (K < 2 || m < 1) return -1;
  std::vector<double> ft;
  for (int j = 1; j < K; ++j)
    for (int i = 0; i < m; ++i) ft.push_back(knots[j - 1] + i * (knots[j] - knots[j - 1]) / m);
  ft.push_back(knots[K - 1]);
  const int P = static_cast<int>(ft.size());
  std::vector<double> ct(6 * P);
  if (eval_pcurve_tangents(c, P, ft.data(), 0, ct.data()) != 0) return -1;
  std::vector<double> s(P), lambda(P);
  for (int i = 0; i < P; ++i) {
    double foot[3], dist = 0, gt[6];
    const bool end_sample = i == 0 || i == P - 1;
    // The ends take the old segment's own values instead of projections, so the new curve meets
    // its loop neighbours where the old one did.
    if (end_sample) {
      s[i] = i == 0 ? a : b;
    } else if (project_point_to_pcurve(g, &ct[6 * i], foot, &s[i], &dist) != 0) {
      return -1;
    }
    if (eval_pcurve_tangents(g, 1, &s[i], 0, gt) != 0) {
      if (!(end_sample && converted) || project_point_to_pcurve(g, &ct[6 * i], foot, &s[i], &dist) != 0 ||
          eval_pcurve_tangents(g, 1, &s[i], 0, gt) != 0)
        return -1;
    }
    const double g2 = gt[3] * gt[3] + gt[4] * gt[4] + gt[5] * gt[5];
    const double c1 = std::sqrt(ct[6 * i + 3] * ct[6 * i + 3] + ct[6 * i + 4] * ct[6 * i + 4] +
                                ct[6 * i + 5] * ct[6 * i + 5]);
    // Ratio of the two speeds, that is, how fast the iso-curve's parameter moves per unit of the
    // edge's. Where the iso-curve's derivative nearly vanishes, 1 avoids dividing by almost zero.
    lambda[i] = g2 <= 1e-6 ? 1.0 : c1 / std::sqrt(g2);
  }

  // Two control values per sample: C1 at the samples, the curve's parameterisation.
  std::vector<double> value(2 * P);
  for (int i = 0; i < P; ++i) {
    value[2 * i] = i == 0 ? s[0] : s[i] - sigma * lambda[i] * (ft[i] - ft[i - 1]) / 3.0;
    value[2 * i + 1] = i == P - 1 ? s[P - 1] : s[i] + sigma * lambda[i] * (ft[i + 1] - ft[i]) / 3.0;
  }
  // Keeps each inner control value within 40 % of the step from its sample. Between s = 0 and s =
  // 1, one at 0.9 leaving the first is pulled back to 0.4, and one arriving at the second may not
  // fall below 0.6, so the two cannot cross and make the curve double back.
  for (int i = 1; i < P; ++i) {
    const double back = 0.6 * s[i] + 0.4 * s[i - 1];
    if (sigma * (value[2 * i] - back) < 0) value[2 * i] = back;
    const double ahead = 0.6 * s[i - 1] + 0.4 * s[i];
    if (sigma * (value[2 * (i - 1) + 1] - ahead) > 0) value[2 * (i - 1) + 1] = ahead;
  }
  std::vector<double> pts(4 * 2 * P), kv;
  for (int k = 0; k < 2 * P; ++k) {
    pts[4 * k + run] = value[k];
    pts[4 * k + (1 - run)] = fixed;
    pts[4 * k + 2] = 0.0;
    pts[4 * k + 3] = 1.0;
  }
  // Ends threefold and inner knots double: 3 + 2 * (P - 2) + 3 = 2P + 2 knots for 2P control
  // points, one fewer at each end than the fourfold form. The double knots are what makes the
  // cubic C1 at the samples.
  kv.assign(3, ft[0]);
  for (int i = 1; i < P - 1; ++i) kv.insert(kv.end(), 2, ft[i]);
  kv.insert(kv.end(), 3, ft[P - 1]);
  const double origin[3] = {0, 0, 0}, ext[2] = {ft[0], ft[P - 1]};
  if (2 * P > 32767) return -1;
  gco::pcurve* fresh = create_pcurve(702, 3, 2 * P, pts.data(), kv.data(), origin, 0, ext, 0, 0, 0, 0, 1);
  if (!fresh) return -1;
  if (!forward) reverse_pcurve_with_cache(&fresh);
  // The old curve goes only now, after the last step that can fail; old is stale from here on.
  free_pcurve(&f->edgecurve[use]);
  f->edgecurve[use] = fresh;
  return 0;
}

}  // namespace rezur_write
