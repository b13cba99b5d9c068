// Sheets in the kernel stand-in: curves and B-surfaces copied into the kernel (metres), the
// trim of a B-surface by curve loops (uf5409), swept (uf5340) and revolved sheets.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/curves/conic_to_pcurve.h"
#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_legacy.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Copies v into a new kernel list, which the caller must delete; 0 means the list could not be
// made or filled. Positions in kernel lists start at 1, and an empty v gives an empty list.
int int_list(const std::vector<int>& v, int type = PSK_LIST_INT) {
  int list = 0, err = 0;
  CRLIST(&type, &list, &err);
  if (err) return 0;
  const int first = 1, n = static_cast<int>(v.size());
  if (n) {
    if (type == PSK_LIST_TAG)
      PTTGLI(&list, &first, &n, v.data(), &err);
    else
      PTINLI(&list, &first, &n, v.data(), &err);
  }
  return err ? 0 : list;
}

int real_list(const std::vector<double>& v) {
  int list = 0, err = 0, type = PSK_LIST_REAL;
  CRLIST(&type, &list, &err);
  const int first = 1, n = static_cast<int>(v.size());
  if (!err && n) PTRLLI(&list, &first, &n, v.data(), &err);
  return err ? 0 : list;
}

// A B-curve of a GCO NURBS record, scaled to metres.
int kernel_bcurve(const gco::pcurve* pc, double f, int* curve) {
  const int n = pc->npoints, order = pc->degree + 1;
  // Weights that all equal the first have no effect on the shape, so such a curve is passed as
  // non-rational with three values per pole.
  int rational = 0;
  for (int i = 1; i < n; ++i)
    if (pc->points[4 * i + 3] != pc->points[3]) rational = 1;
  const int dim = rational ? 4 : 3;
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) {
    // Points are stored relative to the record's origin, which is added before scaling. The weight
    // is not a length and stays unscaled.
    for (int k = 0; k < 3; ++k) pts.push_back((pc->points[4 * i + k] + pc->origin[k]) * f);
    if (rational) pts.push_back(pc->points[4 * i + 3]);
  }
  std::vector<double> knots;
  // The record holds n + order - 2 knots and the kernel call gets n + order, so the first and last
  // are repeated. A cubic with four points has 6 stored knots and passes 8.
  knots.push_back(pc->knots[0]);
  knots.insert(knots.end(), pc->knots, pc->knots + (n + order - 2));
  knots.push_back(pc->knots[n + order - 3]);
  int zero = 0, result = 0, err = 0;
  CRBSPC(&dim, &order, &n, pts.data(), knots.data(), &zero, &result, curve, &err);
  return err;
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Errors are ignored, so one entity that cannot be deleted does not stop the rest.
void nxk_kernel_delete(const std::vector<int>& tags) {
  for (int t : tags) {
    if (!t) continue;
    int tag = t, err = 0;
    DELENT(&tag, &err);
  }
}

int nxk_kernel_curve(const nxk_part& p, const nxk_object& o, nxk_curve_rec* rec, int* curve,
                     double* t0, double* t1) {
  *curve = 0;
  const double f = nxk_part_metres(&p);
  int err = 0;
  if (rec->line) {
    const double* r = o.geom.reals.data();
    const double s[3] = {r[0] * f, r[1] * f, r[2] * f};
    const double d[3] = {(r[3] - r[0]) * f, (r[4] - r[1]) * f, (r[5] - r[2]) * f};
    CRLICU(s, d, curve, &err);
    *t0 = 0.0;
    *t1 = norm3(d);
    return err;
  }
  // Other conics fall through and are converted to NURBS below.
  if (rec->conic && (rec->conic->type == 'a' || rec->conic->type == 'e')) {
    // Circles and ellipses exactly: centre and axes in the model from the matrix rows.
    const gco::conic* k = rec->conic;
    double centre[3], normal[3], major[3];
    for (int i = 0; i < 3; ++i) {
      const double x = k->orient[i][0], y = k->orient[i][1];
      // The vertex is given in the conic's own frame. The columns of orient are that frame's axes,
      // so this sum turns it into model coordinates.
      centre[i] = (k->vertex[0] * x + k->vertex[1] * y + k->vertex[2] * k->orient[i][2]) * f;
      normal[i] = k->orient[i][2];
      // An ellipse's major axis is the frame's x axis turned by theta within its plane.
      major[i] = k->type == 'a' ? x : std::cos(k->theta) * x + std::sin(k->theta) * y;
    }
    const double r1 = k->hmajor * f, r2 = k->hminor * f;
    if (k->type == 'a')
      CRCICU(centre, normal, &r1, curve, &err);
    else
      CRELCU(centre, normal, &r1, major, &r2, curve, &err);
    if (err) return err;
    double a[3], b[3];
    // The record's limits are not used as kernel parameters, since the circle call is given no
    // start direction. Instead the end points are evaluated and the kernel is asked for their
    // parameters.
    if (nxk_curve_eval(rec, rec->lo, a, nullptr) || nxk_curve_eval(rec, rec->hi, b, nullptr))
      return PSK_ERR_BAD_VALUE;
    for (int i = 0; i < 3; ++i) a[i] *= f, b[i] *= f;
    ENPAPC(curve, a, t0, &err);
    if (!err) ENPAPC(curve, b, t1, &err);
    if (err) return err;
    const double turn = 8.0 * std::atan(1.0);
    // On a full turn both ends are the same point, so the second parameter is set from the first.
    // An arc that passes the kernel's zero gets a turn added: t0 = 5.5 and t1 = 0.5 become 5.5 and
    // about 6.78.
    if (rec->hi - rec->lo >= turn - 1e-12)
      *t1 = *t0 + turn;
    else if (*t1 <= *t0)
      *t1 += turn;
    return 0;
  }
  gco::pcurve* pc = rec->spline;
  gco::pcurve* made = nullptr;
  if (rec->conic) {
    if (conic_to_nurbs_pcurve(rec->conic, &made) != 0 || !made) return PSK_ERR_BAD_VALUE;
    pc = made;
  }
  // The limits are the first and last stored knots of the curve passed. The last has index npoints
  // + degree - 2, which is 5 for a cubic with four points.
  err = kernel_bcurve(pc, f, curve);
  *t0 = pc->knots[0];
  *t1 = pc->knots[pc->npoints + pc->degree - 2];
  // pc may point at this converted record, so it is freed after its knots have been read.
  if (made) free_pcurve(&made);
  return err;
}

int nxk_kernel_bsurf(const nxk_part& p, const nxk_geom& g, int* surface) {
  *surface = 0;
  const double f = nxk_part_metres(&p);
  const int nu = g.ints[0], nv = g.ints[1], ou = g.ints[2], ov = g.ints[3];
  const double* r = g.reals.data();
  // The reals hold nu + ou knots in u, then nv + ov in v, then the poles at four values each.
  const double* poles = r + nu + ou + nv + ov;
  int rational = 0;
  for (int i = 1; i < nu * nv; ++i)
    if (poles[4 * i + 3] != poles[3]) rational = 1;
  const int dim = rational ? 4 : 3;
  std::vector<double> pts;
  for (int i = 0; i < nu * nv; ++i) {
    const double w = poles[4 * i + 3];
    // Surface poles are stored multiplied by their weight, unlike curve points, so they are
    // divided first: a stored (20, 0, 0, 2) is the position x = 10 with weight 2.
    for (int k = 0; k < 3; ++k) pts.push_back(poles[4 * i + k] / w * f);
    if (rational) pts.push_back(w);
  }
  int zero = 0, result = 0, err = 0;
  CRBSPS(&dim, &ou, &ov, &nu, &nv, pts.data(), r, r + nu + ou, &zero, &result, surface, &err);
  return err;
}

// Callers should just test for non-zero, since the result may come from nxk_curve_of or from the
// kernel.
int nxk_kernel_wire(const nxk_part& p, const nxk_object& o, int* body) {
  *body = 0;
  nxk_curve_rec rec;
  if (int s = nxk_curve_of(p, o, &rec)) return s;
  int curve = 0;
  double t0 = 0, t1 = 0;
  if (int err = nxk_kernel_curve(p, o, &rec, &curve, &t0, &t1)) return err;
  const int range = real_list({t0, t1});
  const int nopts = 1, option = PSK_CRBYGE_RANGE;
  int err = 0;
  CRBYGE(&curve, &nopts, &option, &range, body, &err);
  // The range list serves this one call. The curve is deleted just on failure, because on success
  // the body is built on it.
  nxk_kernel_delete({range});
  if (err) {
    *body = 0;
    nxk_kernel_delete({curve});
  }
  return err;
}

// Collects the tags of the attached geometry while the body can still be asked, then deletes the
// body, then the geometry it no longer holds.
void nxk_delete_body(int body) {
  // The body's geometry first: deleting the body leaves it behind, and its identifiers would
  // then be taken when the body comes back from a part file. Fins count: a sheet's fins hold
  // SP-curves of their own.
  std::vector<int> geometry;
  const struct {
    int cls;
    void (*ask)(const int*, int*, int*);
  } kinds[] = {{PSK_CLASS_EDGE, IDCOFE}, {PSK_CLASS_FIN, IDCOFE}, {PSK_CLASS_VERTEX, IDPOFV}};
  for (const auto& k : kinds) {
    int list = 0, n = 0, err = 0;
    IDCOEN(&body, &k.cls, &list, &n, &err);
    if (err) continue;
    for (int e : nxk_list_items(list)) {
      int g = 0;
      k.ask(&e, &g, &err);
      if (!err && g) geometry.push_back(g);
    }
    nxk_kernel_delete({list});
  }
  int list = 0, n = 0, err = 0;
  const int face = PSK_CLASS_FACE;
  IDCOEN(&body, &face, &list, &n, &err);
  // Faces are handled apart from the table above because IDSOFF also returns a sense.
  if (!err)
    for (int f : nxk_list_items(list)) {
      int g = 0, sense = 0;
      IDSOFF(&f, &g, &sense, &err);
      if (!err && g) geometry.push_back(g);
    }
  nxk_kernel_delete({list});
  nxk_kernel_delete({body});
  // The same geometry may be reported by more than one entity, and each tag must be deleted once.
  std::sort(geometry.begin(), geometry.end());
  geometry.erase(std::unique(geometry.begin(), geometry.end()), geometry.end());
  nxk_kernel_delete(geometry);
}

// Does nothing when the kernel session is not running. Tags are zeroed after deletion, so a second
// call finds nothing left to delete.
void nxk_drop_bodies(nxk_part* part) {
  if (!psk_session_running()) return;
  for (auto& kv : part->objects) {
    if (kv.second->ps_body) {
      nxk_delete_body(kv.second->ps_body);
      kv.second->ps_body = 0;
    }
    if (kv.second->kept_tool) {
      nxk_delete_body(kv.second->kept_tool);
      kv.second->kept_tool = 0;
    }
  }
}

int nxk_body_ps_tag(tag_t body, int* ps_body) {
  *ps_body = 0;
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(body, &o, nullptr)) return s;
  // Sheets pass this test too, because uf5409 gives them UF_solid_type.
  if (o->type != UF_solid_type || !o->ps_body) return NXK_ERR_WRONG_TYPE;
  *ps_body = o->ps_body;
  return 0;
}

// ---- uf5409 ----

namespace {

struct loop_curve {
  const nxk_object* o = nullptr;
  int dir = 1;
  // nxk_curve_rec cannot be copied or moved, so it is held by pointer to let loop_curve move into
  // a vector.
  std::unique_ptr<nxk_curve_rec> rec;
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};  // in the loop's direction
};

double dist3(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return norm3(d);
}

// Gives twice the signed area of triangle o, a, b, positive when b lies to the left of the line
// from o to a. For (0,0), (1,0), (0,1) it is 1.
double cross2(const double* o, const double* a, const double* b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Whether segments ab and cd meet (touching counts; the caller passes over the pairs that
// share an end by construction).
bool segments_cross(const double* a, const double* b, const double* c, const double* d) {
  const double d1 = cross2(c, d, a), d2 = cross2(c, d, b), d3 = cross2(a, b, c),
               d4 = cross2(a, b, d);
  if (d1 == 0 && d2 == 0) {
    // On one line: they meet when their boxes overlap.
    for (int k = 0; k < 2; ++k)
      if (std::max(a[k], b[k]) < std::min(c[k], d[k]) || std::max(c[k], d[k]) < std::min(a[k], b[k]))
        return false;
    return true;
  }
  // The segments meet when each has its ends on opposite sides of the other's line. A zero means
  // an end lies on the line, which counts as touching.
  return ((d1 >= 0 && d2 <= 0) || (d1 <= 0 && d2 >= 0)) &&
         ((d3 >= 0 && d4 <= 0) || (d3 <= 0 && d4 >= 0));
}

constexpr int k_samples = 8;  // segments per curve in the loop checks

// The checks and the face. *code 0, 9, 10 or 13; on 0 and 13 *body is the sheet.
struct trimmer {
  nxk_part* p = nullptr;
  const nxk_object* surface = nullptr;
  // tol is in part units and f is the metres in one part unit.
  double tol = 0, f = 0;
  std::vector<std::vector<loop_curve>> loops;
  std::vector<int> made;  // kernel entities to delete on failure
  int ksurf = 0;

  // Copies the surface into the kernel, tests that the loops close, samples them into uv, looks
  // for crossings, works out which way each loop turns, and leaves the topology to build. On
  // failure the caller must delete what is in made.
  int run(int* body) {
    *body = 0;
    const int err = nxk_kernel_bsurf(*p, surface->geom, &ksurf);
    if (err) return NXK_TRIM_KERNEL_FAILED;
    made.push_back(ksurf);
    // Loops close: each curve ends where the next starts.
    for (auto& loop : loops)
      for (size_t j = 0; j < loop.size(); ++j)
        if (dist3(loop[j].end, loop[(j + 1) % loop.size()].start) > tol)
          return NXK_TRIM_LOOPS_INVALID;
    // Samples in uv and their distances from the surface.
    int off = 0;
    std::vector<std::vector<double>> uv(loops.size());
    for (size_t i = 0; i < loops.size(); ++i)
      for (loop_curve& lc : loops[i]) {
        // The last point is left out because it is the first sample of the next curve. A loop of
        // four curves gives 32 points.
        for (int k = 0; k < k_samples; ++k) {
          double a = static_cast<double>(k) / k_samples;
          // A reversed curve is sampled from its high limit down, so the points follow the loop: k
          // = 2 gives 0.75 instead of 0.25.
          if (lc.dir < 0) a = 1.0 - a;
          const double t = lc.rec->lo + (lc.rec->hi - lc.rec->lo) * a;
          double q[3];
          if (nxk_curve_eval(lc.rec.get(), t, q, nullptr)) return NXK_TRIM_KERNEL_FAILED;
          const double qm[3] = {q[0] * f, q[1] * f, q[2] * f};
          double distance = 0, closest[3], params[2];
          int option = 0, nearest = 0, e = 0;
          // Finds the nearest point on the surface; params are its u and v, which serve the
          // crossing and turning tests.
          CLPTEN(qm, &ksurf, &option, &distance, closest, params, &nearest, &e);
          if (e) return NXK_TRIM_KERNEL_FAILED;
          // The distance is in metres, so the tolerance is scaled to match. A curve too far off
          // does not stop the trim but changes its final code.
          if (distance > tol * f) off = 1;
          uv[i].push_back(params[0]);
          uv[i].push_back(params[1]);
        }
      }
    // Loops may not cross themselves or each other (edges meeting at their ends do not).
    for (size_t i = 0; i < uv.size(); ++i)
      for (size_t j = i; j < uv.size(); ++j) {
        const size_t ni = uv[i].size() / 2, nj = uv[j].size() / 2;
        for (size_t a = 0; a < ni; ++a)
          for (size_t b = (i == j ? a + 1 : 0); b < nj; ++b) {
            // Neighbouring segments of one loop share an end, as do its last and first, so they
            // would be taken for crossings. Between different loops no pair is passed over.
            if (i == j && (b == a + 1 || (a == 0 && b == ni - 1))) continue;
            if (segments_cross(&uv[i][2 * a], &uv[i][2 * ((a + 1) % ni)], &uv[j][2 * b],
                               &uv[j][2 * ((b + 1) % nj)]))
              return NXK_TRIM_LOOPS_INVALID;
          }
      }
    // The outer loop runs anticlockwise about the face normal, holes clockwise.
    std::vector<double> area(uv.size(), 0.0);
    for (size_t i = 0; i < uv.size(); ++i) {
      const size_t n = uv[i].size() / 2;
      for (size_t a = 0; a < n; ++a) {
        const size_t b = (a + 1) % n;
        // Adds up twice the signed area of the loop in uv, of which just the sign is used. A unit
        // square run anticlockwise gives 2.
        area[i] += uv[i][2 * a] * uv[i][2 * b + 1] - uv[i][2 * b] * uv[i][2 * a + 1];
      }
    }
    // When the outer loop runs clockwise in uv, the face is given the opposite sense to the
    // surface and the loop is left as it is.
    const int sense = area[0] > 0 ? 1 : 0;
    if (int s = build(sense, area, body)) return s;
    return off ? NXK_TRIM_CURVES_OFF : NXK_TRIM_OK;
  }

  // Describes the sheet to CRTOBY as entities with ids and children, then attaches surface, curves
  // and points to the tags that come back.
  int build(int sense, const std::vector<double>& area, int* body) {
    // Entry i of classes, ids and kids describes one entity, in the order body, shell, face,
    // loops, edges, vertices. The returned tags are read by that order, so all three must grow
    // together.
    std::vector<int> classes = {PSK_CLASS_BODY, PSK_CLASS_SHELL, PSK_CLASS_FACE};
    std::vector<int> ids = {1, 2, 3};
    std::vector<std::vector<int>> kids = {{2}, {3}, {}};
    std::vector<int> loop_ids;
    std::vector<const loop_curve*> edges;
    std::vector<std::vector<double>> vertices;
    std::vector<std::vector<int>> edge_kids;
    std::vector<std::vector<int>> loop_kids(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) {
      const size_t m = loops[i].size();
      const int first_vertex = static_cast<int>(vertices.size());
      // Each curve adds just its start vertex, as its end is the start of the next curve in the
      // loop.
      for (const loop_curve& lc : loops[i]) vertices.emplace_back(lc.start, lc.start + 3);
      std::vector<int> uses;
      for (size_t j = 0; j < m; ++j) {
        const int v0 = 100000 + first_vertex + static_cast<int>(j);
        const int v1 = 100000 + first_vertex + static_cast<int>((j + 1) % m);
        const int e = 1000 + static_cast<int>(edges.size());
        const loop_curve& lc = loops[i][j];
        // A loop of one closed curve starts and ends at the same vertex, so its edge gets a single
        // child.
        if (v0 == v1)
          edge_kids.push_back({v0});
        else
          edge_kids.push_back(lc.dir > 0 ? std::vector<int>{v0, v1} : std::vector<int>{v1, v0});
        // An edge lists its vertices in the curve's own direction, whichever way the loop runs it.
        // A negative id in uses marks an edge the loop runs backwards.
        edges.push_back(&lc);
        uses.push_back(lc.dir > 0 ? e : -e);
      }
      const bool outer = i == 0;
      const bool anticlockwise = area[i] > 0;
      // A hole turning the outer loop's way is run the other way round.
      if (!outer && anticlockwise == (sense == 1)) {
        std::reverse(uses.begin(), uses.end());
        // Turning a loop round needs both the order and the signs changed: {1004, -1005} becomes
        // {1005, -1004}.
        for (int& u : uses) u = -u;
      }
      loop_kids[i] = uses;
      loop_ids.push_back(10 + static_cast<int>(i));
      kids[2].push_back(10 + static_cast<int>(i));
    }
    for (size_t i = 0; i < loops.size(); ++i) {
      classes.push_back(PSK_CLASS_LOOP);
      ids.push_back(loop_ids[i]);
      kids.push_back(loop_kids[i]);
    }
    for (size_t e = 0; e < edges.size(); ++e) {
      classes.push_back(PSK_CLASS_EDGE);
      ids.push_back(1000 + static_cast<int>(e));
      kids.push_back(edge_kids[e]);
    }
    for (size_t v = 0; v < vertices.size(); ++v) {
      classes.push_back(PSK_CLASS_VERTEX);
      ids.push_back(100000 + static_cast<int>(v));
      kids.push_back({});
    }
    std::vector<int> lists, child_lists;
    for (const auto& k : kids) {
      // An entity without children is given 0 in place of a list.
      const int l = k.empty() ? 0 : int_list(k);
      child_lists.push_back(l);
      if (l) lists.push_back(l);
    }
    // The child lists are themselves kernel entities, so the list that holds them must be of tag
    // type.
    const int cl = int_list(classes), il = int_list(ids), ch = int_list(child_lists, PSK_LIST_TAG);
    lists.insert(lists.end(), {cl, il, ch});
    const int option = PSK_CRTOBY_CLOSED_BY_EXTRA_FACES;
    int result = 0, state = 0, bad_id = 0, err = 0;
    CRTOBY(&option, &cl, &il, &ch, &result, &state, &bad_id, &err);
    std::vector<int> tags = result ? nxk_list_items(result) : std::vector<int>();
    if (result) lists.push_back(result);
    // The result list can go too, since its items were copied into tags above.
    nxk_kernel_delete(lists);
    // One tag per described entity is required, or the lookups by position below would hit the
    // wrong entities.
    if (err || state != PSK_CRTOBY_OK || tags.size() != classes.size()) return NXK_TRIM_KERNEL_FAILED;
    *body = tags[0];
    // Recorded before any geometry is attached, so that a later failure deletes the body as well.
    made.push_back(tags[0]);
    // Geometry, attached without the kernel's checks: a curve off the surface is the
    // caller's warning, not a failure.
    int saved_i = 0, err2 = 0;
    double saved_r = 0;
    const int param = PSK_PARAM_NO_CHECK, one = 1;
    // Saves the session's current setting, which is put back before fail is tested, so both
    // outcomes restore it.
    OUINTP(&param, &saved_i, &saved_r, &err2);
    SEINTP(&param, &one, &saved_r, &err2);
    int fail = 0;
    // Keeps the first error and does nothing after it, so the loops below can run on without
    // testing each call.
    auto attach = [&](int entity, int geometry, int s) {
      int e = 0;
      if (!fail) ATTGEO(&entity, &geometry, &s, &e);
      if (e) fail = e;
    };
    attach(tags[2], ksurf, sense);
    // The 3 stands for body, shell and face. With two loops the edges start at tags[5].
    const size_t first_edge = 3 + loops.size();
    for (size_t e = 0; e < edges.size(); ++e) {
      int curve = 0;
      double t0 = 0, t1 = 0;
      if (!fail) fail = nxk_kernel_curve(*p, *edges[e]->o, edges[e]->rec.get(), &curve, &t0, &t1);
      // After a failure this may be 0, which nxk_kernel_delete passes over.
      made.push_back(curve);
      // The sense is always 1 because the edge's vertices were listed in the curve's direction.
      attach(tags[first_edge + e], curve, 1);
    }
    const size_t first_vertex = first_edge + edges.size();
    for (size_t v = 0; v < vertices.size(); ++v) {
      const double x = vertices[v][0] * f, y = vertices[v][1] * f, z = vertices[v][2] * f;
      int point = 0, e = 0;
      if (!fail) CRCAPO(&x, &y, &z, &point, &e);
      if (e) fail = e;
      made.push_back(point);
      attach(tags[first_vertex + v], point, 1);
    }
    SEINTP(&param, &saved_i, &saved_r, &err2);
    if (fail) {
      *body = 0;
      return NXK_TRIM_KERNEL_FAILED;
    }
    return 0;
  }
};

}  // namespace

// Checks the arguments in a fixed order, each with its own code, then trims. On success the
// surface object itself becomes the sheet and keeps its tag.
void uf5409(const tag_t* surface, const double* tolerance, const int* trim_flag,
            const int* nloops, const int* counts, const int* types, const tag_t* curves,
            const int* dirs, int* code) {
  *code = NXK_TRIM_BAD_SURFACE;
  nxk_call c("uf5409", *surface);
  c.tag(*surface).num(*tolerance).num(*trim_flag).num(*nloops);
  // A status from nxk_begin is handed to the caller as the code.
  if (int s = nxk_begin(c)) return void(c.done(*code = s));
  nxk_object* so = nullptr;
  nxk_part* p = nullptr;
  auto finish = [&](int k) {
    *code = k;
    c.done(k);
  };
  if (nxk_object_of(*surface, &so, &p) || so->type != UF_bsurface_type || p != nxk_work_part())
    return finish(NXK_TRIM_BAD_SURFACE);
  // Written as a negated comparison so that a NaN tolerance is refused too.
  if (!(*tolerance > 0) || !std::isfinite(*tolerance)) return finish(NXK_TRIM_BAD_TOLERANCE);
  if (*trim_flag != 1) return finish(NXK_TRIM_BAD_FLAG);
  if (*nloops < 1 || *nloops > 10000) return finish(NXK_TRIM_BAD_LOOP_COUNT);
  long total = 0;
  for (int i = 0; i < *nloops; ++i) {
    if (counts[i] < 1 || counts[i] > 100000) return finish(NXK_TRIM_BAD_EDGE_COUNT);
    total += counts[i];
  }
  // The first loop must be the outer one, type 1, and the rest holes, type 2.
  for (int i = 0; i < *nloops; ++i)
    if (types[i] != (i == 0 ? 1 : 2)) return finish(NXK_TRIM_BAD_LOOP_TYPE);
  trimmer t;
  t.p = p;
  t.surface = so;
  t.tol = *tolerance;
  t.f = nxk_part_metres(p);
  // The curves of all loops lie in one flat array, so k is not reset between loops. With counts
  // {4, 1} the hole's curve is curves[4].
  long k = 0;
  for (int i = 0; i < *nloops; ++i) {
    t.loops.emplace_back();
    for (int j = 0; j < counts[i]; ++j, ++k) {
      c.tag(curves[k]);
      nxk_object* o = nullptr;
      nxk_part* op = nullptr;
      if (nxk_object_of(curves[k], &o, &op) || op != p || !nxk_is_curve(*o))
        return finish(NXK_TRIM_BAD_CURVE);
      loop_curve lc;
      lc.o = o;
      lc.rec = std::make_unique<nxk_curve_rec>();
      if (nxk_curve_of(*p, *o, lc.rec.get())) return finish(NXK_TRIM_BAD_CURVE);
      t.loops.back().push_back(std::move(lc));
    }
  }
  // Directions are tested after all curves have been resolved, so a bad curve is reported ahead of
  // a bad direction.
  for (long e = 0; e < total; ++e)
    if (dirs[e] != 1 && dirs[e] != -1) return finish(NXK_TRIM_BAD_DIRECTION);
  k = 0;
  for (auto& loop : t.loops)
    for (loop_curve& lc : loop) {
      lc.dir = dirs[k++];
      nxk_curve_rec* r = lc.rec.get();
      double a[3], b[3];
      if (nxk_curve_eval(r, r->lo, a, nullptr) || nxk_curve_eval(r, r->hi, b, nullptr))
        return finish(NXK_TRIM_BAD_CURVE);
      // With direction -1 the two ends swap, so start and end follow the loop. The closure test
      // and the vertices rely on this.
      std::copy(lc.dir > 0 ? a : b, (lc.dir > 0 ? a : b) + 3, lc.start);
      std::copy(lc.dir > 0 ? b : a, (lc.dir > 0 ? b : a) + 3, lc.end);
    }
  std::vector<double> answer;
  int answered = -1;
  // An answer taken here replaces the code that is reported. A failure code returns before the
  // kernel is touched, while the two success codes still let the trim run.
  if (nxk_take_answer("uf5409", &answer)) {
    answered = static_cast<int>(answer[0]);
    if (answered != NXK_TRIM_OK && answered != NXK_TRIM_CURVES_OFF) return finish(answered);
  }
  int body = 0;
  int result = t.run(&body);
  if (result != NXK_TRIM_OK && result != NXK_TRIM_CURVES_OFF) {
    // The part has not been changed yet, so deleting the kernel entities is enough to undo a
    // failed trim.
    nxk_kernel_delete(t.made);
    return finish(result);
  }
  // The surface's tag is the sheet's now.
  so->type = UF_solid_type;
  so->subtype = UF_solid_body_subtype;
  nxk_tree_changed();
  // The surface payload is replaced, so the object can no longer be read as a B-surface.
  so->geom = nxk_geom{"BODY", {0}, {}, {}};
  so->ps_body = body;
  nxk_bind_ps(body, so);
  p->modified = 1;
  // A failure of the trim itself has already returned with its own code, so an answer replaces
  // just a success code.
  finish(answered >= 0 ? answered : result);
}

// ---- swept and revolved sheets ----

namespace {

// A curve that belongs to another part is refused as a wrong type.
int curve_arg(nxk_part* p, tag_t curve, nxk_object** o) {
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(curve, o, &op)) return s;
  if (op != p || !nxk_is_curve(**o)) return NXK_ERR_WRONG_TYPE;
  return 0;
}

}  // namespace

void uf5340(const tag_t* curve, const double* start, const double* end,
            const double direction[3], tag_t* sheet) {
  *sheet = 0;
  nxk_call c("uf5340", *curve);
  c.tag(*curve).num(*start).num(*end).num(direction[0]).num(direction[1]).num(direction[2]);
  if (int s = nxk_begin(c)) return void(c.done(s));
  nxk_part* p = nxk_work_part();
  if (!p) return void(c.done(NXK_ERR_NO_PART));
  nxk_object* o = nullptr;
  if (int s = curve_arg(p, *curve, &o)) return void(c.done(s));
  const double len = norm3(direction);
  // The end must lie beyond the start. The direction may have any finite length above zero, since
  // it is normalised below.
  if (!std::isfinite(*start) || !std::isfinite(*end) || !(*end > *start) || !(len > 0) ||
      !std::isfinite(len))
    return void(c.done(NXK_ERR_INVALID_ARG));
  const double f = nxk_part_metres(p);
  const double u[3] = {direction[0] / len, direction[1] / len, direction[2] / len};
  int body = 0;
  if (nxk_kernel_wire(*p, *o, &body)) return void(c.done(NXK_ERR_INVALID_ARG));
  int err = 0, transform = 0, lateral = 0;
  // The wire is first moved to the start distance and then swept over the difference: 10 and 30
  // move it by 10 and sweep it by 20. A start of zero needs no move.
  if (*start != 0.0) {
    const double distance = *start * f;
    CRETRA(u, &distance, &transform, &err);
    if (!err) APPTRA(&body, &transform, &err);
    nxk_kernel_delete({transform});
  }
  const double sweep[3] = {u[0] * (*end - *start) * f, u[1] * (*end - *start) * f,
                           u[2] * (*end - *start) * f};
  if (!err) SWEENT(&body, sweep, &lateral, &err);
  // The list of lateral entities is not used here and is deleted whether or not the sweep
  // succeeded.
  nxk_kernel_delete({lateral});
  if (err) {
    nxk_kernel_delete({body});
    return void(c.done(NXK_ERR_INVALID_ARG));
  }
  *sheet = nxk_add_body(p, body)->tag;
  c.done(0);
}

// Revolves each profile curve into a body of its own and gathers them under one feature, returned
// in a new list. The limits are text, read as angles in degrees.
int UF_MODL_create_revolved(nx_list_p objects, const char* const limit[2], const double point[3],
                            const double direction[3], int sign, nx_list_p* features) {
  *features = nullptr;
  nxk_call c("UF_MODL_create_revolved");
  c.arg(limit && limit[0] ? limit[0] : "(null)").arg(limit && limit[1] ? limit[1] : "(null)");
  for (int i = 0; i < 3; ++i) c.num(point[i]);
  for (int i = 0; i < 3; ++i) c.num(direction[i]);
  c.num(sign);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  auto& lists = nxk_state().lists;
  auto lit = lists.find(objects);
  if (lit == lists.end() || lit->second->items.empty() || sign != 0 || !limit || !limit[0] ||
      !limit[1])
    return c.done(NXK_ERR_INVALID_ARG);
  double angles[2];
  for (int i = 0; i < 2; ++i) {
    char* e = nullptr;
    angles[i] = std::strtod(limit[i], &e);
    while (e && *e == ' ') ++e;
    // Spaces after the number are passed over, but other text refuses the call: "90 " is read as
    // 90 and "90 deg" is refused.
    if (e == limit[i] || !e || *e || !std::isfinite(angles[i])) return c.done(NXK_ERR_INVALID_ARG);
  }
  const double sweep = angles[1] - angles[0];
  const double len = norm3(direction);
  // The sweep must be more than 0 and at most 360 degrees.
  if (!(sweep > 0) || sweep > 360.0 || !(len > 0)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_object*> profile;
  for (tag_t t : lit->second->items) {
    c.tag(t);
    nxk_object* o = nullptr;
    if (int s = curve_arg(p, t, &o)) return c.done(s);
    profile.push_back(o);
  }
  // atan(1) is an eighth of a turn, or 45 degrees, so deg is the radians in one degree.
  const double f = nxk_part_metres(p), deg = std::atan(1.0) / 45.0;
  const double pm[3] = {point[0] * f, point[1] * f, point[2] * f};
  const double u[3] = {direction[0] / len, direction[1] / len, direction[2] / len};
  std::vector<int> bodies;
  int fail = 0;
  for (nxk_object* o : profile) {
    int body = 0, err = 0, transform = 0, lateral = 0;
    if (nxk_kernel_wire(*p, *o, &body)) {
      fail = 1;
      break;
    }
    // Listed before it is turned and swept, so the clean-up after the loop also deletes a body
    // that fails halfway.
    bodies.push_back(body);
    if (angles[0] != 0.0) {
      // The wire is turned to the first angle and then swept by the difference: limits 30 and 120
      // turn it by 30 and sweep it by 90.
      const double a = angles[0] * deg;
      CREROT(pm, u, &a, &transform, &err);
      if (!err) APPTRA(&body, &transform, &err);
      nxk_kernel_delete({transform});
    }
    const double a = sweep * deg;
    if (!err) SWIENT(&body, pm, u, &a, &lateral, &err);
    nxk_kernel_delete({lateral});
    if (err) {
      fail = 1;
      break;
    }
  }
  // No object has been added to the part until every curve has succeeded, so one failure leaves
  // the part as it was.
  if (fail) {
    nxk_kernel_delete(bodies);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  std::vector<int> made, inputs;
  // Body objects are made before the feature because it refers to them by pid.
  for (int b : bodies) made.push_back(nxk_add_body(p, b)->pid);
  for (nxk_object* o : profile) inputs.push_back(o->pid);
  // The feature keeps the angles in degrees, the point in part units and the direction at unit
  // length, not the metres and radians given to the kernel.
  nxk_object* feature = nxk_add_feature(
      p, NXK_FEATURE_REVOLVED, made, inputs,
      {angles[0], angles[1], point[0], point[1], point[2], u[0], u[1], u[2]});
  auto l = std::make_unique<nx_list>();
  l->items.push_back(feature->tag);
  *features = l.get();
  // The session state owns the list and the caller gets a plain pointer, which is also the key by
  // which later calls look it up. std::move is just a cast, so l.get() is still valid in the same
  // statement.
  lists[l.get()] = std::move(l);
  return c.done(0);
}
