/*
 * Replaces the 3D curves of a face's edges with curves computed from its uv curves and its
 * surface. make_edge_curves_on_surface prepares the uv data and the surface, then goes loop by
 * loop, new curves first and vertex re-fits after them. For one curve the exact forms are tried
 * first; what remains goes to make_curve_on_surface, which samples the surface along the uv curve,
 * passes points and tangents to fit_cubic_through_points and splits the spans where the fit
 * strays. The old edge curve is freed once its replacement exists, so a failure costs one edge and
 * not the face.
 */
#include "brep/prep/edge_curves_on_surface.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "brep/check/vertex_refit.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/face_surface_fit.h"
#include "brep/prep/uv_loop_joints.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_pcurves.h"

namespace {

// A line written straight into the run log, without a message class.
void plain_line(const char* text) {
  FILE* f = progress_log.file ? progress_log.file : stdout;
  std::fputs(text, f);
  std::fflush(f);
}

// Compares axis by axis, so the accepted region is a cube: with tol 1 an offset of (1, 1, 1)
// passes although its length is about 1.73.
bool within(const double* a, const double* b, double tol) {
  return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol &&
         std::fabs(a[2] - b[2]) <= tol;
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The exact image of an iso-line uv curve as a pcurve. 0, or -1 when there is none.
int iso_pcurve(gco::pcurve* uv, gco_block* block, int surface_id, gco::pcurve** out) {
  // c is owned here until it is handed on. A string or conic is converted and then freed; a pcurve
  // is passed through, and c is nulled so that the free below leaves it alone.
  void* c = nullptr;
  int type = 0;
  if (iso_uv_curve_to_3d(block, surface_id, uv, &c, &type) != 0 || !c) return -1;
  int rc = -1;
  gco::pcurve* pc = nullptr;
  if (type == GCO_STRING) {
    rc = string_to_pcurve(static_cast<gco::string*>(c), &pc);
  } else if (type == GCO_CONIC) {
    rc = conic_to_nurbs_pcurve(static_cast<gco::conic*>(c), &pc);
  } else if (type == GCO_PCURVE) {
    pc = static_cast<gco::pcurve*>(c);
    c = nullptr;
    rc = 0;
  }
  if (c) free_curve_by_type(&c, type);
  if (rc != 0 || !pc) {
    if (pc) free_pcurve(&pc);
    return -1;
  }
  *out = pc;
  return 0;
}

// Samples per breakpoint span of the fit.
int samples_per_span(const gco::pcurve* uv, const gco_slot& surface) {
  // The result is a multiple of 4, on which make_curve_on_surface depends: it fits through samples
  // 0, 4, 8 and so on and checks the rest. Degree 4 on a psurface of degrees 3 and 3 gives 4 * (1
  // + 1) = 8.
  if (uv->degree < 4) return 4;
  int extra = 0;
  if (surface.header && surface.header->type == GCO_PSURFACE && surface.record) {
    const auto* s = static_cast<const gco::psurface*>(surface.record);
    extra = (s->degree_u + s->degree_v) / 6;
  }
  return 4 * ((uv->degree - 2) / 2 + extra);
}

// The uv curve's breakpoints over its range: its distinct knots, clipped to the extents.
std::vector<double> breakpoints(const gco::pcurve* uv) {
  double a, b;
  get_pcurve_extents(uv, &a, &b);
  std::vector<double> out = {a};
  const int n = pcurve_knot_count(uv->degree, uv->npoints);
  if (uv->kind == 'n' && uv->knots && n > 0) {
    int count = 0;
    double* v = nullptr;
    int* m = nullptr;
    unique_knots(uv->knots, n, &count, &v, &m);
    // Knots closer to an end than this margin are dropped, as they would make a span of almost no
    // length. Knots 0 0 0 1 2 2 2 with extents 0.5 to 2 give 0.5, 1, 2.
    const double e = 1e-9 * (b - a);
    for (int i = 0; i < count; ++i)
      if (v[i] > a + e && v[i] < b - e) out.push_back(v[i]);
    delete[] v;
    delete[] m;
  }
  out.push_back(b);
  return out;
}

}  // namespace

int fit_cubic_through_points(const double* Q, const double* T, const double* t, int n,
                             gco::pcurve** out) {
  // Control points are stored relative to Q[0], which is passed on as the origin. With n = 2 the
  // inner loop does not run, and the result is the single Bezier segment given by the two points
  // and tangents.
  if (!Q || !T || !t || !out || n < 2) return -1;
  std::vector<double> P(4 * (size_t)(n + 2), 1.0), knots;
  auto set = [&](int i, const double* x) {
    for (int c = 0; c < 3; ++c) P[4 * (size_t)i + c] = x[c] - Q[c];
  };
  double x[3];
  set(0, Q);
  for (int c = 0; c < 3; ++c) x[c] = Q[c] + T[c] * (t[1] - t[0]) / 3;
  set(1, x);
  for (int i = 1; i + 1 < n; ++i) {
    const double da = t[i] - t[i - 1], db = t[i + 1] - t[i];
    const double* Qp = Q + 3 * (i - 1);
    const double* Qi = Q + 3 * i;
    const double* Qn = Q + 3 * (i + 1);
    double A[3], B[3], C[3], D[3];
    for (int c = 0; c < 3; ++c) {
      A[c] = Qp[c] + T[3 * (i - 1) + c] * da / 3;
      B[c] = Qi[c] - T[3 * i + c] * da / 3;
      C[c] = Qi[c] + T[3 * i + c] * db / 3;
      D[c] = Qn[c] - T[3 * (i + 1) + c] * db / 3;
    }
    const double qb = dist3(Qi, B), ba = dist3(B, A), qc = dist3(Qi, C), dc = dist3(D, C);
    // A, B and C, D are the inner Bezier points of the segments before and after Qi. The leg A to
    // B is carried on past B by the length |Qi - B|, likewise D to C past C, and the control point
    // is the mean of the two ends. Where the ratio would reach about 3.16 or A and B coincide, 3.0
    // is used, which also avoids a division by zero.
    const double ra = ba * ba > 0.1 * qb * qb ? qb / ba : 3.0;
    const double rb = dc * dc > 0.1 * qc * qc ? qc / dc : 3.0;
    for (int c = 0; c < 3; ++c) x[c] = (B[c] + ra * (B[c] - A[c]) + C[c] + rb * (C[c] - D[c])) / 2;
    set(i + 1, x);
  }
  const double* Ql = Q + 3 * (n - 1);
  for (int c = 0; c < 3; ++c) x[c] = Ql[c] - T[3 * (n - 1) + c] * (t[n - 1] - t[n - 2]) / 3;
  set(n, x);
  set(n + 1, Ql);
  // Three equal knots at either end, not four: the count is points + degree - 1. Parameters 2, 3,
  // 5 give 0 0 0 1 3 3 3, seven knots for five control points.
  knots = {0.0, 0.0, 0.0};
  for (int i = 1; i < n; ++i) knots.push_back(t[i] - t[0]);
  knots.push_back(t[n - 1] - t[0]);
  knots.push_back(t[n - 1] - t[0]);
  const double ext[2] = {0.0, t[n - 1] - t[0]};
  gco::pcurve* pc = create_pcurve(702, 3, n + 2, P.data(), knots.data(), Q, 1, ext, 0, 0, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

void remove_coincident_end_rows(gco::psurface* s, double tol) {
  if (!s || s->kind != 'n' || !s->rows || !s->rows[0] || !s->uknots || !s->vknots) return;
  double* net = s->rows[0];
  // The net is addressed as one block with s->ncols as the stride. After a column drop the row
  // pointers no longer match it until they are rebuilt at the end.
  auto pt = [&](int r, int c) { return net + 4 * ((size_t)r * s->ncols + c); };
  auto rows_meet = [&](int r0, int r1) {
    for (int c = 0; c < s->ncols; ++c)
      if (!(dist3(pt(r0, c), pt(r1, c)) <= tol)) return false;
    return true;
  };
  auto cols_meet = [&](int c0, int c1) {
    for (int r = 0; r < s->nrows; ++r)
      if (!(dist3(pt(r, c0), pt(r, c1)) <= tol)) return false;
    return true;
  };
  auto drop_row = [&](int row, int knot) {
    const int nk = s->nrows + s->degree_v - 1;
    for (int r = row; r + 1 < s->nrows; ++r)
      for (int c = 0; c < 4 * s->ncols; ++c) pt(r, 0)[c] = pt(r + 1, 0)[c];
    for (int k = knot; k + 1 < nk; ++k) s->vknots[k] = s->vknots[k + 1];
    --s->nrows;
  };
  auto drop_col = [&](int col, int knot) {
    const int nk = s->ncols + s->degree_u - 1, nc = s->ncols;
    // Packs the net in place. The write position does not overtake the read position, so no value
    // is lost before it is copied; nc keeps the old stride for reading.
    double* to = net;
    for (int r = 0; r < s->nrows; ++r)
      for (int c = 0; c < nc; ++c) {
        if (c == col) continue;
        const double* from = net + 4 * ((size_t)r * nc + c);
        for (int k = 0; k < 4; ++k) *to++ = from[k];
      }
    for (int k = knot; k + 1 < nk; ++k) s->uknots[k] = s->uknots[k + 1];
    --s->ncols;
  };
  bool dropped = false;
  if (s->degree_v >= 2) {
    // More than degree + 1 rows means that there is an inner knot to go with the row. Degree 3
    // with 6 rows has 8 knots: the start drops knot 3, the first inner one, while at the end nrows
    // - 2 = 4 is the last inner one. The end test uses the row count left by the start drop.
    if (s->nrows > s->degree_v + 1 && rows_meet(0, 1)) drop_row(1, s->degree_v), dropped = true;
    if (s->nrows > s->degree_v + 1 && rows_meet(s->nrows - 1, s->nrows - 2))
      drop_row(s->nrows - 2, s->nrows - 2), dropped = true;
  }
  if (s->degree_u >= 2) {
    if (s->ncols > s->degree_u + 1 && cols_meet(0, 1)) drop_col(1, s->degree_u), dropped = true;
    if (s->ncols > s->degree_u + 1 && cols_meet(s->ncols - 1, s->ncols - 2))
      drop_col(s->ncols - 2, s->ncols - 2), dropped = true;
  }
  if (!dropped) return;
  for (int r = 0; r < s->nrows; ++r) s->rows[r] = net + 4 * (size_t)r * s->ncols;
  free_psurface_iso_cache(&s->cache);
}

int make_curve_on_surface(gco::pcurve* uv, gco_block* block, int surface_id, double tol,
                          gco::pcurve** out) {
  gco_slot* surface = gco_slot_at(block, surface_id);
  if (!uv || !out || !surface || !surface->header || !surface->record) return -1;
  if (surface->header->type == GCO_PLANE) {
    gco::pcurve* pc = nullptr;
    plane_pcurve_to_3d(uv, static_cast<const gco::plane*>(surface->record), &pc);
    if (!pc) return -1;
    *out = pc;
    return 0;
  }
  if (iso_pcurve(uv, block, surface_id, out) == 0) return 0;

  std::vector<double> br = breakpoints(uv);
  const int S = samples_per_span(uv, *surface);
  gco::pcurve* fit = nullptr;
  // A pass samples, fits, measures and cuts the marked spans into four, so that the next one has
  // more nodes where the fit strayed. There are at most three, and the fit of the last pass run is
  // returned.
  for (int pass = 0; pass < 3; ++pass) {
    const int spans = static_cast<int>(br.size()) - 1;
    const int count = spans * S + 1;
    std::vector<double> t((size_t)count), e(6 * (size_t)count), uvp(2 * (size_t)count),
        sp(9 * (size_t)count);
    for (int j = 0; j < spans; ++j)
      for (int i = 0; i < S; ++i) t[(size_t)j * S + i] = br[j] + (br[j + 1] - br[j]) * i / S;
    t.back() = br.back();
    if (eval_nurbs_pcurve_tangents(uv, count, t.data(), 0, e.data()) != 0) {
      progress_error("Error in calculation of edge curve u,v data\n");
      if (fit) free_pcurve(&fit);
      return -1;
    }
    for (int i = 0; i < count; ++i) uvp[2 * i] = e[6 * i], uvp[2 * i + 1] = e[6 * i + 1];
    if (eval_surface_points_derivs(block, surface_id, count, uvp.data(), sp.data()) != 0) {
      progress_error("Error in calculation of edge curve point data\n");
      if (fit) free_pcurve(&fit);
      return -1;
    }
    bool one_point = true;
    for (int i = 1; i < count && one_point; ++i) one_point = within(&sp[9 * i], &sp[0], tol);
    if (one_point) {
      if (fit) free_pcurve(&fit);
      return 1;
    }
    std::vector<double> Q, T, tp;
    // count - 1 is a multiple of 4, so both ends of the curve are among the fitted points.
    for (int i = 0; i < count; i += 4) {
      const double* d = &e[6 * (size_t)i];
      const double* p = &sp[9 * (size_t)i];
      Q.insert(Q.end(), p, p + 3);
      // Chain rule: d[3] and d[4] are du/dt and dv/dt, p[3..5] and p[6..8] the surface's u and v
      // derivatives. The tangent thus refers to the same parameter as tp.
      for (int c = 0; c < 3; ++c) T.push_back(d[3] * p[3 + c] + d[4] * p[6 + c]);
      tp.push_back(t[i]);
    }
    if (fit) free_pcurve(&fit);
    if (fit_cubic_through_points(Q.data(), T.data(), tp.data(), static_cast<int>(tp.size()), &fit) != 0)
      return -1;
    std::vector<bool> marked((size_t)spans, false);
    bool any = false;
    for (int i = 0; i < count; ++i) {
      // Fitted points are passed over. This also keeps the last sample, i = spans * S, from
      // indexing one past the end of marked.
      if (i % 4 == 0) continue;
      double foot[3], param, dist;
      if (project_point_to_pcurve(fit, &sp[9 * (size_t)i], foot, &param, &dist) != 0 || dist > tol) {
        marked[(size_t)(i / S)] = true;
        any = true;
      }
    }
    if (!any) break;
    std::vector<double> next = {br[0]};
    for (int j = 0; j < spans; ++j) {
      if (marked[j])
        for (int k = 1; k < 4; ++k) next.push_back(br[j] + (br[j + 1] - br[j]) * k / 4);
      next.push_back(br[j + 1]);
    }
    br.swap(next);
  }
  *out = fit;
  return 0;
}

int make_edge_curves_on_surface(gco_block* block, int face_id, double tol) {
  if (generate_face_edge_data(block, face_id, tol, 1) != 0) return -1;
  join_face_loop_uv_ends(block, face_id);
  trim_face_surface(block, face_id);
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const int surface_id = f->surfid;
  if (auto* ps = gco_record_of<gco::psurface>(block, surface_id, GCO_PSURFACE))
    remove_coincident_end_rows(ps, 0.001 / run_options.units_factor);
  int at = 0;
  for (int loop = 0; loop < f->ndom; ++loop) {
    const int n = f->nedges[loop];
    for (int i = at; i < at + n; ++i) {
      gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE);
      gco::pcurve* uv = f->edgecurve[i];
      gco_slot* cs = e ? gco_slot_at(block, e->curvid) : nullptr;
      if (!e || !uv || !cs || !cs->header) continue;
      void* made = nullptr;
      // The type travels with the curve: an iso line keeps the form it comes in, while the plane
      // and fitted results are pcurves.
      int type = GCO_PCURVE;
      if (gco_slot_type(block, surface_id) == GCO_PLANE) {
        gco::pcurve* pc = nullptr;
        plane_pcurve_to_3d(uv, gco_record_of<gco::plane>(block, surface_id, GCO_PLANE), &pc);
        made = pc;
      } else if (iso_uv_curve_to_3d(block, surface_id, uv, &made, &type) != 0) {
        made = nullptr;
        type = GCO_PCURVE;
        gco::pcurve* pc = nullptr;
        if (make_curve_on_surface(uv, block, surface_id, tol, &pc) == 0) made = pc;
      }
      if (!made) {
        plain_line("Error in creation of curve on surface\n");
        continue;
      }
      // The old record is freed while the slot still has its old type. Record and type are then
      // replaced together, and reverse_curve, which works on the slot, has to come after both.
      free_gco_data(block->slots, e->curvid);
      cs->record = made;
      cs->header->type = type;
      if (f->direction[i] < 0) reverse_curve(cs);
    }
    // A second run over the loop, so that a vertex is re-fitted once the curves of both its
    // neighbouring uses in this loop have had their turn.
    for (int i = at; i < at + n; ++i) {
      const gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE);
      if (!e) continue;
      const int v = f->direction[i] >= 1 ? e->vertid[0] : e->vertid[1];
      if (refit_vertex_edges(block, v, tol) != 0) plain_line("Error in refix of vertex point\n");
    }
    at += n;
  }
  return 0;
}
