// A sheet of one face from its surface and loops of SP-curves (CRTSFA): an edge per curve,
// the curve ends of a loop merged into vertices within the edge tolerance.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/curve_eval.h"
#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/project.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

constexpr int kSamples = 24;  // per curve, for lengths and the uv polygons

struct loop_curve {
  int tag = 0;
  int sp = 0;  // the SP-curve itself (the basis of a trimmed one)
  double t0 = 0, t1 = 0;
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};  // 3D ends
  double length = 0;
  std::vector<double> uv;  // kSamples + 1 points, u v each
};

double dist3(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The SP-curve under `tag` (itself, or the basis of a trimmed curve) when it lies on
// `surface`; else null.
const psk_geom* spcurve_on(int tag, int surface, int* sp_tag) {
  int err = 0;
  *sp_tag = tag;
  const psk_geom* g = psk_geom_of(tag, &err);
  if (!g || g->cls != PSK_CLASS_CURVE) return nullptr;
  if (g->type == PSK_CURVE_TRIMMED) {
    if (g->refs.empty()) return nullptr;
    *sp_tag = g->refs[0];
    g = psk_geom_of(g->refs[0], &err);
    if (!g) return nullptr;
  }
  if (g->type != PSK_CURVE_SP || g->refs.empty() || g->refs[0] != surface || g->gco_id < 0)
    return nullptr;
  return g;
}

// Samples a loop curve: ends, length, uv points. 0 or a store code.
int sample(int tag, const psk_geom& sp, loop_curve* out) {
  out->tag = tag;
  if (int err = psk_curve_interval(tag, &out->t0, &out->t1)) return err;
  double prev[3] = {0, 0, 0};
  out->uv.clear();
  for (int i = 0; i <= kSamples; ++i) {
    double t = out->t0 + (out->t1 - out->t0) * i / kSamples;
    double p[3];
    if (int err = psk_curve_eval(tag, t, p, nullptr)) return err;
    double uvw[6] = {0, 0, 0, 0, 0, 0};
    if (eval_gco_curve(const_cast<gco_block*>(&sp.block), sp.gco_id, 1, &t, 0, uvw) != 0)
      return PSK_ERR_UNSUPPORTED;
    out->uv.push_back(uvw[0]);
    out->uv.push_back(uvw[1]);
    if (i == 0) std::copy(p, p + 3, out->a);
    if (i > 0) out->length += dist3(prev, p);
    if (i == kSamples) std::copy(p, p + 3, out->b);
    std::copy(p, p + 3, prev);
  }
  return 0;
}

// Replaces a loop curve by its copy moved in uv by `shift`. 0 or a store code.
int move_curve(loop_curve* cur, const double shift[2]) {
  int err = 0;
  const psk_geom* sp = psk_geom_of(cur->sp, &err);
  if (!sp) return err;
  const int dim = sp->ints[0], n = sp->ints[2];
  std::vector<double> reals = sp->reals;
  for (int k = 0; k < n; ++k)
    for (int d = 0; d < 2; ++d) reals[static_cast<size_t>(dim * k + d)] += shift[d];
  int moved = 0;
  if ((err = psk_geom_create(PSK_CLASS_CURVE, PSK_CURVE_SP, sp->ints, std::move(reals), sp->refs, &moved)))
    return err;
  int tag = moved;
  if (cur->tag != cur->sp &&
      (err = psk_geom_create(PSK_CLASS_CURVE, PSK_CURVE_TRIMMED, {}, {cur->t0, cur->t1}, {moved}, &tag)))
    return err;
  const psk_geom* msp = psk_geom_of(moved, &err);
  if (!msp) return err;
  loop_curve again;
  if ((err = sample(tag, *msp, &again))) return err;
  again.sp = moved;
  *cur = std::move(again);
  return 0;
}

constexpr double kTurn = 2.0 * 3.14159265358979323846;

// Which of the surface's parameters are angles that run round it.
bool surface_wraps(const psk_geom& surface, bool wraps[2]) {
  double box[4];
  wraps[0] = wraps[1] = false;
  if (psk_surface_box_of(surface, box) != 0) return false;
  psk_surface_wraps(surface, box, &wraps[0], &wraps[1]);
  return wraps[0] || wraps[1];
}

// On a surface whose parameter is an angle, a curve of a loop may come in a turn away from
// the curve before it (the two uses of a seam project onto one side): such a curve is
// replaced by its copy moved by whole turns, so that the loop runs on in uv as it does in
// space. 0 or a store code.
int join_loop_turns(const psk_geom& surface, std::vector<loop_curve>* loop) {
  bool wraps[2];
  if (!surface_wraps(surface, wraps)) return 0;
  for (size_t i = 1; i < loop->size(); ++i) {
    const loop_curve& prev = (*loop)[i - 1];
    loop_curve& cur = (*loop)[i];
    double shift[2] = {0.0, 0.0};
    for (int d = 0; d < 2; ++d)
      if (wraps[d]) shift[d] = kTurn * std::round((prev.uv[2 * kSamples + d] - cur.uv[d]) / kTurn);
    if (shift[0] == 0.0 && shift[1] == 0.0) continue;
    if (int err = move_curve(&cur, shift)) return err;
  }
  return 0;
}

// Likewise a whole loop may lie a turn away from the others (a hole in a cylinder whose
// outer loop starts its turn past the hole): each loop closed in uv is moved by whole turns
// to lie in the span of the loop widest in that parameter, where the face's outer loop is.
// 0 or a store code.
int join_face_turns(const psk_geom& surface, std::vector<std::vector<loop_curve>>* loops) {
  bool wraps[2];
  if (loops->size() < 2 || !surface_wraps(surface, wraps)) return 0;
  const size_t n = loops->size();
  std::vector<double> lo(2 * n, HUGE_VAL), hi(2 * n, -HUGE_VAL);
  for (size_t i = 0; i < n; ++i)
    for (const loop_curve& c : (*loops)[i])
      for (int k = 0; k <= kSamples; ++k)
        for (int d = 0; d < 2; ++d) {
          lo[2 * i + d] = std::min(lo[2 * i + d], c.uv[2 * k + d]);
          hi[2 * i + d] = std::max(hi[2 * i + d], c.uv[2 * k + d]);
        }
  for (int d = 0; d < 2; ++d) {
    if (!wraps[d]) continue;
    size_t widest = 0;
    for (size_t i = 1; i < n; ++i)
      if (hi[2 * i + d] - lo[2 * i + d] > hi[2 * widest + d] - lo[2 * widest + d]) widest = i;
    const double mid = 0.5 * (lo[2 * widest + d] + hi[2 * widest + d]);
    for (size_t i = 0; i < n; ++i) {
      std::vector<loop_curve>& loop = (*loops)[i];
      const double* a = loop.front().uv.data();
      const double* b = loop.back().uv.data() + 2 * kSamples;
      // A loop that runs round the surface is open in uv and has no span to move into.
      if (i == widest || std::fabs(b[d] - a[d]) > 0.5 * kTurn) continue;
      const double shift_d = kTurn * std::round((mid - 0.5 * (lo[2 * i + d] + hi[2 * i + d])) / kTurn);
      if (shift_d == 0.0) continue;
      double shift[2] = {0.0, 0.0};
      shift[d] = shift_d;
      for (loop_curve& c : loop)
        if (int err = move_curve(&c, shift)) return err;
    }
  }
  return 0;
}

struct uv_pt {
  double u, v;
};

double orient(const uv_pt& a, const uv_pt& b, const uv_pt& c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Segments ab and cd cross at a point inside both (touching ends do not count).
bool crosses(const uv_pt& a, const uv_pt& b, const uv_pt& c, const uv_pt& d, double eps) {
  double d1 = orient(a, b, c), d2 = orient(a, b, d), d3 = orient(c, d, a), d4 = orient(c, d, b);
  return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
         ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

double signed_area(const std::vector<uv_pt>& poly) {
  double s = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const uv_pt& p = poly[i];
    const uv_pt& q = poly[(i + 1) % poly.size()];
    s += p.u * q.v - q.u * p.v;
  }
  return 0.5 * s;
}

bool inside(const std::vector<uv_pt>& poly, const uv_pt& p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const uv_pt& a = poly[i];
    const uv_pt& b = poly[j];
    if ((a.v > p.v) != (b.v > p.v) && p.u < (b.u - a.u) * (p.v - a.v) / (b.v - a.v) + a.u) in = !in;
  }
  return in;
}

// The uv loops cross, or do not nest as one outer loop round holes (loops closed in uv;
// a loop running round a periodic surface is not nested). sense 1: the face along the
// surface normal, so its outer loop runs anticlockwise in uv.
bool loops_bad(const std::vector<std::vector<loop_curve>>& loops, int sense, int closed_surface,
               double wrap_gap) {
  std::vector<std::vector<uv_pt>> polys;
  std::vector<int> wraps;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const auto& loop : loops) {
    std::vector<uv_pt> poly;
    for (const loop_curve& c : loop)
      for (int i = 0; i < kSamples; ++i) poly.push_back({c.uv[2 * i], c.uv[2 * i + 1]});
    for (const uv_pt& q : poly) {
      lo[0] = std::min(lo[0], q.u), hi[0] = std::max(hi[0], q.u);
      lo[1] = std::min(lo[1], q.v), hi[1] = std::max(hi[1], q.v);
    }
    const std::vector<double>& last = loop.back().uv;
    uv_pt end{last[2 * kSamples], last[2 * kSamples + 1]};
    wraps.push_back(std::hypot(end.u - poly[0].u, end.v - poly[0].v) > wrap_gap);
    polys.push_back(std::move(poly));
  }
  const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const double eps = 1e-9 * extent * extent;
  // Crossings within a loop (segments not adjacent) and between loops.
  for (size_t i = 0; i < polys.size(); ++i) {
    const auto& p = polys[i];
    const size_t np = p.size();
    const size_t segs_p = wraps[i] ? np - 1 : np;
    for (size_t j = i; j < polys.size(); ++j) {
      const auto& q = polys[j];
      const size_t nq = q.size();
      const size_t segs_q = wraps[j] ? nq - 1 : nq;
      for (size_t a = 0; a < segs_p; ++a)
        for (size_t b = (i == j ? a + 2 : 0); b < segs_q; ++b) {
          if (i == j && (b + 1) % np == a) continue;
          if (crosses(p[a], p[(a + 1) % np], q[b], q[(b + 1) % nq], eps)) return true;
        }
    }
  }
  // Nesting of the loops closed in uv.
  int outer = -1, outers = 0, wrapping = 0;
  std::vector<int> holes;
  for (size_t i = 0; i < polys.size(); ++i) {
    if (wraps[i]) {
      ++wrapping;
      continue;
    }
    double a = signed_area(polys[i]) * (sense ? 1.0 : -1.0);
    if (a > 0) {
      outer = static_cast<int>(i);
      ++outers;
    } else {
      holes.push_back(static_cast<int>(i));
    }
  }
  if (outers > 1) return true;
  if (outers == 0 && !holes.empty() && !wrapping && !closed_surface) return true;
  for (int h : holes) {
    // Every point of a hole inside the outer loop: a hole touching it at a sample is out.
    if (outer >= 0)
      for (const uv_pt& q : polys[static_cast<size_t>(h)])
        if (!inside(polys[static_cast<size_t>(outer)], q)) return true;
    for (int k : holes)
      if (k != h && inside(polys[static_cast<size_t>(k)], polys[static_cast<size_t>(h)][0]))
        return true;
  }
  return false;
}

// 1 when Su x Sv of the surface's uv runs against its normal, judged at the first loop point
// where both are defined.
int uv_against_normal(int surface, const std::vector<std::vector<loop_curve>>& loops) {
  for (const auto& loop : loops)
    for (const loop_curve& c : loop)
      for (int i = 0; i <= kSamples; ++i) {
        double p[3], du[3], dv[3], n[3];
        if (psk_surface_eval(surface, c.uv[2 * i], c.uv[2 * i + 1], p, du, dv, n) != 0) continue;
        const double x[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                             du[0] * dv[1] - du[1] * dv[0]};
        const double d = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
        if (d != 0.0 && std::isfinite(d)) return d < 0.0;
      }
  return 0;
}

// Reads a tag list's items. 0, or the code for something that is not a tag list.
int tag_items(int list, std::vector<int>* out) {
  int err = 0;
  const psk_entity* l = psk_get_class(list, PSK_CLASS_LIST, &err);
  if (!l) return err;
  if (l->type != PSK_LIST_TAG) return PSK_ERR_BAD_LIST_INDEX;
  *out = l->ints;
  return 0;
}

}  // namespace

void CRTSFA(const int* surface, const int* orientation, const int* loops, const double* etol,
            const double* ftol, const int* one, const int* option, int* body, int* face, int* state,
            int* ifail) {
  psk_call_ctx c = psk_enter("CRTSFA", "surface %d orientation %d loops %d etol %g ftol %g",
                             *surface, *orientation, *loops, *etol, *ftol);
  *body = -1;
  *face = 0;
  *state = 0;
  if (c.fired) {
    *state = c.fault_state;
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  const psk_entity* s = psk_get(*surface);
  if (!s) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (s->cls != PSK_CLASS_SURFACE) {
    *ifail = psk_leave(c, PSK_ERR_INVALID_SURFACE);
    return;
  }
  if ((*orientation != 0 && *orientation != 1) || *one != 1 || *option != PSK_CRTSFA_OPTION ||
      !(*etol > 0) || !(*ftol > 0) || !std::isfinite(*etol) || !std::isfinite(*ftol)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  psk_abort_scope scope("CRTSFA");
  std::vector<int> loop_lists;
  if (int err = tag_items(*loops, &loop_lists)) {
    *ifail = psk_leave(c, err);
    return;
  }
  auto answer = [&](int st) {
    *state = st;
    int err = st == PSK_CRTSFA_OK || st == PSK_CRTSFA_NO_LOOP ? 0 : PSK_ERR_FACE_NOT_MADE;
    *ifail = psk_leave(c, err, st);
  };
  // Loops of curves; an empty loop contributes nothing, a curve off the surface spoils it.
  std::vector<std::vector<loop_curve>> loop_curves;
  for (int l : loop_lists) {
    std::vector<int> curves;
    if (int err = tag_items(l, &curves)) {
      *ifail = psk_leave(c, err);
      return;
    }
    if (psk_abort_checkpoint(static_cast<int>(loop_curves.size()) + 1)) {
      *ifail = psk_leave(c, PSK_ERR_ABORTED);
      return;
    }
    if (curves.empty()) continue;
    std::vector<loop_curve> lc;
    for (int t : curves) {
      int sp_tag = 0;
      const psk_geom* sp = spcurve_on(t, *surface, &sp_tag);
      if (!sp) return answer(PSK_CRTSFA_NO_LOOP);
      loop_curve one_curve;
      if (sample(t, *sp, &one_curve) != 0) return answer(PSK_CRTSFA_NO_LOOP);
      one_curve.sp = sp_tag;
      lc.push_back(std::move(one_curve));
    }
    loop_curves.push_back(std::move(lc));
  }
  if (loop_curves.empty()) return answer(PSK_CRTSFA_NO_LOOP);
  // Curve ends meet the next curve's start (a loop's last meets its first).
  for (const auto& lc : loop_curves)
    for (size_t i = 0; i < lc.size(); ++i)
      if (dist3(lc[i].b, lc[(i + 1) % lc.size()].a) > *etol) return answer(PSK_CRTSFA_GAP);
  for (const auto& lc : loop_curves)
    for (const loop_curve& k : lc)
      if (k.length < *etol) return answer(PSK_CRTSFA_BAD_LOOPS);
  int gerr = 0;
  const psk_geom* sg = psk_geom_of(*surface, &gerr);
  int stype = sg ? sg->type : 0;
  if (sg)
    for (auto& lc : loop_curves)
      if (int err = join_loop_turns(*sg, &lc)) {
        *ifail = psk_leave(c, err);
        return;
      }
  if (sg)
    if (int err = join_face_turns(*sg, &loop_curves)) {
      *ifail = psk_leave(c, err);
      return;
    }
  int closed_surface = stype == PSK_SURF_SPHERE || stype == PSK_SURF_TORUS;
  // A loop whose uv ends stay apart although its 3D ends met runs round a periodic surface.
  // The loops' turn is judged in uv, whose Su x Sv may run against the kernel's normal
  // (cylinders and cones: height, then angle).
  int sense = *orientation;
  if (uv_against_normal(*surface, loop_curves)) sense = !sense;
  if (loops_bad(loop_curves, sense, closed_surface, std::max(1e-3, 100.0 * *etol)))
    return answer(PSK_CRTSFA_BAD_LOOPS);

  if (psk_abort_checkpoint(0)) {
    *ifail = psk_leave(c, PSK_ERR_ABORTED);
    return;
  }
  // Build: sheet body, region, shell, face, a loop per list, a fin and an edge per curve.
  int b = psk_new(PSK_CLASS_BODY);
  int region = psk_new(PSK_CLASS_REGION);
  int shell = psk_new(PSK_CLASS_SHELL);
  int f = psk_new(PSK_CLASS_FACE);
  {
    psk_entity* r = psk_modify(region);
    r->body = b;
    r->owner = b;
    r->kids = {shell};
    psk_entity* sh = psk_modify(shell);
    sh->body = b;
    sh->owner = region;
    sh->kids = {f};
    psk_entity* fe = psk_modify(f);
    fe->body = b;
    fe->owner = shell;
    fe->geom = *surface;
    fe->sense = *orientation;
    psk_entity* be = psk_modify(b);
    be->type = PSK_BODY_SHEET;
    be->kids = {region};
  }
  std::vector<int> face_loops;
  for (const auto& lc : loop_curves) {
    const size_t n = lc.size();
    int loop = psk_new(PSK_CLASS_LOOP);
    // Vertex i sits where curve i - 1 ends and curve i starts.
    std::vector<int> verts(n);
    for (size_t i = 0; i < n; ++i) {
      const double* a = lc[(i + n - 1) % n].b;
      const double* q = lc[i].a;
      double mid[3] = {(a[0] + q[0]) / 2, (a[1] + q[1]) / 2, (a[2] + q[2]) / 2};
      int point = 0;
      psk_make_point(mid, &point);
      int v = psk_new(PSK_CLASS_VERTEX);
      psk_entity* ve = psk_modify(v);
      ve->body = b;
      ve->geom = point;
      double gap = dist3(a, q);
      ve->tolerance = gap > PSK_SESSION_PRECISION ? gap : 0.0;
      verts[i] = v;
    }
    std::vector<int> fins;
    for (size_t i = 0; i < n; ++i) {
      int edge = psk_new(PSK_CLASS_EDGE);
      int fin = psk_new(PSK_CLASS_FIN);
      psk_entity* fi = psk_modify(fin);
      fi->body = b;
      fi->owner = loop;
      fi->link[0] = edge;
      fi->sense = 1;
      fi->geom = lc[i].sp;
      // The edge's 3D curve on the SP-curve's parameter; the SP-curve itself when none
      // can be made.
      int curve3d = 0;
      double deviation = 0;
      if (psk_occt_curve_of_spcurve(lc[i].tag, &curve3d, &deviation) != 0) {
        curve3d = lc[i].tag;
        deviation = 0;
      }
      psk_entity* e = psk_modify(edge);
      e->body = b;
      e->geom = curve3d;
      e->tolerance = deviation > PSK_SESSION_PRECISION ? deviation : 0.0;
      e->link[0] = verts[i];
      e->link[1] = verts[(i + 1) % n];
      e->kids = {fin};
      fins.push_back(fin);
    }
    psk_entity* le = psk_modify(loop);
    le->body = b;
    le->owner = f;
    le->kids = fins;
    face_loops.push_back(loop);
  }
  psk_modify(f)->kids = face_loops;
  psk_topology_debug_check(b);
  *body = b;
  *face = f;
  answer(PSK_CRTSFA_OK);
}
