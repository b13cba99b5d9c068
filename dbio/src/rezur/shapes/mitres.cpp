/*
 * Builds solid ducts and pipes along a polyline with sharp corners. The rectangular build carries
 * four corner points from joint to joint, lays a plane and a loop of four lines on each side and
 * cap, and has rebuild_face_edges turn them into faces for sewing. The round build projects two
 * half circles from joint to joint and rules a surface between neighbours.
 * build_round_mitre_surfaces must run before build_round_mitre_solid, which reads the slot list it
 * fills. Both creators assemble everything in a block of their own and append it to the caller's
 * block as the last step.
 */
#include "dbio/src/rezur/shapes/mitres.h"

#include <cmath>
#include <vector>

#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/projected_pcurves.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

namespace {

// The unit bisector normal of the joint at p1 between segments a (in) and b (out).
void joint_normal(const double* a, const double* b, double* n) {
  // Both inputs are unit vectors, so their sum points halfway between them: a = (1, 0, 0) and b =
  // (0, 1, 0) give (0.707, 0.707, 0). A route that doubles straight back sums to zero, which unit3
  // refuses, and the section is then square to the incoming segment.
  for (int i = 0; i < 3; ++i) n[i] = a[i] + b[i];
  if (!unit3(n)) for (int i = 0; i < 3; ++i) n[i] = a[i];
}

// Point q moved along d onto the plane through o with normal n; false when d lies in it.
bool onto_plane(const double* q, const double* d, const double* o, const double* n, double* out) {
  const double dn = vec_dot(d, n);
  // With unit vectors dn is the cosine of the angle between d and the normal. At a joint that
  // angle is half the turn, so turns above about 179.9 degrees are refused, where the point would
  // run off towards infinity. The caller's out is then left unwritten.
  if (std::fabs(dn) < 0.001) return false;
  double w[3] = {o[0] - q[0], o[1] - q[1], o[2] - q[2]};
  const double t = vec_dot(w, n) / dn;
  for (int i = 0; i < 3; ++i) out[i] = q[i] + t * d[i];
  return true;
}

bool nline_points(gco_block* block, std::vector<double>& p, int* id, int* layer) {
  return nline_first_section(block, p, id, layer) == 0;
}

}  // namespace

// The route's plane comes from the first segment and the chord between the first and last points;
// the points between are not looked at. With two points the chord is the first segment itself, so
// such a run takes the straight branch.
void mitre_section_frame(const double* p, int n, double x[3], double y[3]) {
  double d0[3], chord[3];
  dir3(p, p + 3, d0);
  dir3(p, p + 3 * (n - 1), chord);
  vec_cross(d0, chord, x);
  if (std::sqrt(vec_dot(x, x)) >= 1e-4 && unit3(x)) {
    vec_cross(x, d0, y);
    unit3(y);
    return;
  }
  // A straight run: the frame of a rectangular duct along the first segment.
  double u[3], v[3];
  // Close to vertical the cross product with Z shrinks to nothing, so u is fixed instead of
  // computed.
  if (std::fabs(d0[0]) < 1e-4 && std::fabs(d0[1]) < 1e-4) {
    u[0] = 0, u[1] = 1, u[2] = 0;
    vec_cross(d0, u, v);
  } else {
    // A segment along (1, 0, 0) gives u = (0, -1, 0) and v = (0, 0, 1): the width lies level and
    // the height upright.
    const double Z[3] = {0, 0, 1};
    vec_cross(d0, Z, u);
    unit3(u);
    vec_cross(u, d0, v);
    unit3(v);
  }
  // y x d0 = x as in the bent case (a right-handed section frame).
  for (int i = 0; i < 3; ++i) {
    y[i] = u[i];
    x[i] = -v[i];
  }
}

int create_mitr_shape(gco_block* block, char* keywords, double unit_size, int nline_count,
                      double /*figure_units*/) {
  if (!block) return -1;
  if (nline_count <= 0) {
    report_missing_nline("MITR");
    return -1;
  }
  const double scale = shape_length_scale(unit_size);
  double w = 0, h = 0;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "w") w = v * scale;
    else if (name == "h") h = v * scale;
    else progress_error("Error - Unrecognized keyword %s\n", name.c_str());
  }
  std::vector<double> p;
  int id = 0, layer = 0;
  if (!nline_points(block, p, &id, &layer)) {
    report_missing_nline("MITR");
    return -1;
  }
  // No size, no duct.
  if (!(w > 0 && h > 0)) {
    // The condition is a negated "above 0", so a NaN size is turned away along with a missing one,
    // which is still 0 here.
    progress_error("Error - MITR needs a width and a height above 0: w = %f, h = %f\n", w, h);
    progress_error("Error: Unable to build MITR solid for MIPTR %d gcoid %d\n", id, 0);
    return -1;
  }
  int n = (int)p.size() / 3;
  const double tol = unit_size > 0 ? 1.0 / unit_size : 1.0;
  // The index stays put after an erase, so the point that moved up is measured against the same
  // start. On the last segment the earlier point goes, which keeps the route's true end. With tol
  // = 0.1, x = 0, 0.05, 5, 5.05 becomes 0, 5.05.
  for (int i = 0; i < n - 1;) {
    double d[3] = {p[3 * i + 3] - p[3 * i], p[3 * i + 4] - p[3 * i + 1], p[3 * i + 5] - p[3 * i + 2]};
    if (std::sqrt(vec_dot(d, d)) < tol) {
      const int drop = i == n - 2 ? i : i + 1;
      p.erase(p.begin() + 3 * drop, p.begin() + 3 * drop + 3);
      --n;
    } else {
      ++i;
    }
  }
  if (n < 2) {
    progress_warn("MIPTR %d gcoid %d MITR too short - ignored\n", id, 0);
    return -1;
  }
  double x[3], y[3];
  mitre_section_frame(p.data(), n, x, y);
  // Corners of every section, 4 points each.
  std::vector<double> sec((size_t)12 * n);
  for (int j = 0; j < 4; ++j) {
    // The signs walk round the rectangle: (+, +), (-, +), (-, -), (+, -) along y and x. Later
    // loops join corner j to j + 1 and depend on this order.
    const double sa = (j == 0 || j == 3) ? 1 : -1, sb = j < 2 ? 1 : -1;
    for (int i = 0; i < 3; ++i) sec[3 * j + i] = p[i] + sa * w / 2 * y[i] + sb * h / 2 * x[i];
  }
  for (int k = 1; k < n; ++k) {
    const double* pk = &p[3 * k];
    double a[3], nrm[3];
    dir3(&p[3 * (k - 1)], pk, a);
    // Inner joints share one section between two segments; the last section is square to its own
    // segment.
    if (k < n - 1) {
      double b[3];
      dir3(pk, &p[3 * (k + 1)], b);
      joint_normal(a, b, nrm);
    } else {
      for (int i = 0; i < 3; ++i) nrm[i] = a[i];
    }
    // Each corner slides along the segment, so the long edges stay parallel to it and the sides
    // stay flat. For a run along X that turns to Y at (10, 0, 0), the corner at y = 1 lands on (9,
    // 1, 0) and the one at y = -1 on (11, -1, 0).
    for (int j = 0; j < 4; ++j)
      if (!onto_plane(&sec[12 * (k - 1) + 3 * j], a, pk, nrm, &sec[12 * k + 3 * j])) {
        progress_error("Error: Unable to project segment end section curve\n");
        return -1;
      }
  }
  gco_block b;
  // Once b exists a failure goes through here so that its records are freed; the caller's block
  // has not been touched yet.
  auto fail = [&](const char* message) {
    if (message) progress_error("%s", message);
    free_gco_block(&b);
    progress_error("Error: Unable to build MITR solid for MIPTR %d gcoid %d\n", id, 0);
    return -1;
  };
  // Planes and curves are matched by position alone: face f takes planes[f] and the next four
  // entries of curves. The loops that fill them must therefore visit the faces in the same order,
  // sides by segment and corner, then the start cap, then the end cap.
  std::vector<int> planes, curves;
  int next = 0;
  // The index wraps, so corner 4 is corner 0 and the loops can ask for j + 1 freely.
  auto corner = [&](int k, int j) { return &sec[12 * k + 3 * (j % 4)]; };
  for (int k = 0; k + 1 < n; ++k)
    for (int j = 0; j < 4; ++j) {
      const double *Q0 = corner(k, j), *Q1 = corner(k, j + 1), *R1 = corner(k + 1, j + 1);
      double e1[3], e2[3], N[3], v[3];
      dir3(Q1, R1, e1);
      dir3(Q1, Q0, e2);
      vec_cross(e1, e2, N);
      unit3(N);
      vec_cross(N, e1, v);
      // The slot number is noted before the call, because put_shape_plane moves next on.
      next = b.count;
      planes.push_back(next);
      if (put_shape_plane(&b, &next, N, Q1, e1, v) != 0) return fail("Memory allocation error\n");
      b.count = next;
    }
  for (int end = 0; end < 2; ++end) {
    // The two caps start from different corners so that each normal e1 x e2 agrees with the way
    // its loop is drawn further down.
    const int k = end ? n - 1 : 0;
    double e1[3], e2[3], N[3], v[3];
    const double* o = end ? corner(k, 2) : corner(k, 3);
    if (end) {
      dir3(corner(k, 2), corner(k, 3), e1);
      dir3(corner(k, 2), corner(k, 1), e2);
    } else {
      dir3(corner(k, 3), corner(k, 2), e1);
      dir3(corner(k, 3), corner(k, 0), e2);
    }
    vec_cross(e1, e2, N);
    unit3(N);
    vec_cross(N, e1, v);
    next = b.count;
    planes.push_back(next);
    if (put_shape_plane(&b, &next, N, o, e1, v) != 0) return fail("Memory allocation error\n");
    b.count = next;
  }
  auto line = [&](const double* a, const double* c) {
    const int at = put_line_string(&b, a, c, 20);
    if (at >= 0) curves.push_back(at);
    return at >= 0;
  };
  // Each side runs Q0, Q1, R1, R0 and back, which turns about the N computed for its plane. Two
  // neighbouring sides pass over their common edge in opposite directions.
  for (int k = 0; k + 1 < n; ++k)
    for (int j = 0; j < 4; ++j)
      if (!line(corner(k, j), corner(k, j + 1)) || !line(corner(k, j + 1), corner(k + 1, j + 1)) ||
          !line(corner(k + 1, j + 1), corner(k + 1, j)) || !line(corner(k + 1, j), corner(k, j)))
        return fail("Error - Unable to create profile for Reducer Face\n");
  // The start cap is drawn backwards (0, 3, 2, 1, 0) and the end cap forwards, each against the
  // side edges it meets, so the whole shell is oriented one way.
  for (int j = 4; j > 0; --j)
    if (!line(corner(0, j), corner(0, j - 1)))
      return fail("Error - Unable to create profile for Reducer Face\n");
  for (int j = 0; j < 4; ++j)
    if (!line(corner(n - 1, j), corner(n - 1, j + 1)))
      return fail("Error - Unable to create profile for Reducer Face\n");
  // Three points give 4 * 2 + 2 = 10 faces and 40 curves. The senses are all 1 because each line
  // was drawn in its loop's direction.
  const int faces = 4 * (n - 1) + 2;
  std::vector<int> counts((size_t)faces, 4), senses(curves.size(), 1), made;
  next = b.count;
  if (rebuild_face_edges(&b, &next, planes.data(), faces, curves.data(), senses.data(),
                         counts.data(), &made) != 0)
    return fail("Unable to create planar Faces for Reducer\n");
  b.count = next;
  int sid = -1;
  if (sew_faces_into_solid(&b, faces, run_options.units_factor, &sid) != 0)
    return fail("Unable to create Solid for electrical duct.\n");
  if (append_shape_entities(&b, block, id, layer, true) != 0) {
    free_gco_block(&b);
    progress_error("Error: Unable to copy brep for a MITR\n");
    return -1;
  }
  free_gco_block(&b);
  progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}

// Carries the half circles along the route in up and low, one curve per point, and then rules
// between neighbours. The vector c points backwards out of the start, and e = c x m equals the
// first segment's d(0), so the upper half begins on the upper silhouette.
int build_round_mitre_surfaces(gco_block* b, double d1, double d2, const double* p, int n,
                               int* list) {
  if (n < 2) return -1;
  double c[3], chord[3], m[3], e[3];
  dir3(p + 3, p, c);
  dir3(p, p + 3 * (n - 1), chord);
  vec_cross(chord, c, m);
  // A run without a plane of its own gets a section axis instead, which keeps m a unit vector
  // square to the first segment.
  if (!(std::sqrt(vec_dot(m, m)) >= 1e-4) || !unit3(m)) {
    double x[3], y[3];
    mitre_section_frame(p, n, x, y);
    for (int i = 0; i < 3; ++i) m[i] = x[i];
  }
  vec_cross(c, m, e);
  unit3(e);
  const bool tapered = std::fabs(d1 - d2) > 1e-5;
  // The radius falls by point, whatever the segment lengths: d1 = 10, d2 = 4 and four points give
  // a step of 1 and radii 5, 4, 3, 2.
  const double step = (d1 - d2) / 2 / (n - 1);
  double me[3], mm[3];
  for (int i = 0; i < 3; ++i) {
    me[i] = -e[i];
    mm[i] = -m[i];
  }
  // Upper (e, m, -e) and lower (-e, -m, e) halves: one way round.
  std::vector<gco::pcurve*> up((size_t)n, nullptr), low((size_t)n, nullptr);
  // The section curves belong to this function, and each exit from here on has to free them.
  auto release = [&]() {
    for (auto* q : up)
      if (q) free_pcurve(&q);
    for (auto* q : low)
      if (q) free_pcurve(&q);
  };
  up[0] = half_circle_about(p, e, m, d1 / 2);
  low[0] = half_circle_about(p, me, mm, d1 / 2);
  if (!up[0] || !low[0]) {
    release();
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Silhouettes in the route plane: segment i's upper line from p(i) + h(i) d(i) to
  // p(i+1) + h(i+1) d(i), its lower line the same with -d(i); d(i) = m x c(i).
  const int segs = n - 1;
  std::vector<double> up0((size_t)3 * segs), upd((size_t)3 * segs), lo0((size_t)3 * segs),
      lod((size_t)3 * segs);
  for (int i = 0; i < segs; ++i) {
    const double* pi = p + 3 * i;
    const double* pj = p + 3 * (i + 1);
    double ci[3], di[3], a1[3], a2[3], b1[3], b2[3];
    dir3(pi, pj, ci);
    vec_cross(m, ci, di);
    const double hi = d1 / 2 - i * step, hj = d1 / 2 - (i + 1) * step;
    for (int q = 0; q < 3; ++q) {
      a1[q] = pi[q] + hi * di[q];
      a2[q] = pj[q] + hj * di[q];
      b1[q] = pi[q] - hi * di[q];
      b2[q] = pj[q] - hj * di[q];
      up0[3 * i + q] = a1[q];
      lo0[3 * i + q] = b1[q];
    }
    dir3(a1, a2, &upd[3 * i]);
    dir3(b1, b2, &lod[3 * i]);
  }
  for (int k = 0; k < segs; ++k) {
    const double* pk = p + 3 * k;
    const double* p1 = p + 3 * (k + 1);
    double a[3], L[3], M[3], t1, t2;
    dir3(pk, p1, a);
    // Neighbouring silhouettes meet at the joint. A pipe of diameter 2 along X that turns to Y at
    // (10, 0, 0) has upper lines y = 1 and x = 9 and lower lines y = -1 and x = 11, so L = (9, 1,
    // 0) and M = (11, -1, 0).
    if (k + 1 < segs) {
      if (intersect_lines_3d(&up0[3 * k], &upd[3 * k], &up0[3 * (k + 1)], &upd[3 * (k + 1)], &t1,
                             &t2, L) != 1 ||
          intersect_lines_3d(&lo0[3 * k], &lod[3 * k], &lo0[3 * (k + 1)], &lod[3 * (k + 1)], &t1,
                             &t2, M) != 1) {
        release();
        progress_error("Error - Unable to calculate Mitre segment intersections\n");
        return -1;
      }
    } else {
      double dl[3];
      // The last segment has no neighbour to meet, so its end points are set off square to it at
      // half of d2.
      vec_cross(m, a, dl);
      const double he = d2 / 2;
      for (int q = 0; q < 3; ++q) {
        L[q] = p1[q] + he * dl[q];
        M[q] = p1[q] - he * dl[q];
      }
    }
    // The joint plane holds both silhouettes' meeting points and is square to the route plane.
    double lm[3], nrm[3];
    dir3(M, L, lm);
    vec_cross(lm, m, nrm);
    unit3(nrm);
    int rc;
    gco::pcurve *nu = nullptr, *nl = nullptr;
    if (tapered) {
      // Sections of a cone move from its apex.
      double apex[3];
      if (intersect_lines_3d(&up0[3 * k], &upd[3 * k], &lo0[3 * k], &lod[3 * k], &t1, &t2, apex) !=
          1) {
        release();
        progress_error("Error - Unable to calculate Mitre segment projection\n");
        return -1;
      }
      rc = project_pcurve_from_point(up[k], M, nrm, apex, &nu);
      if (rc == 0) rc = project_pcurve_from_point(low[k], M, nrm, apex, &nl);
      // Weights scaled to the first one, so every row of the ruled net has weights of one sign.
      for (gco::pcurve* q : {nu, nl}) {
        if (!q || !q->points || !(std::fabs(q->points[3]) > 0)) continue;
        // A common factor in the weights leaves a rational curve unchanged: -2, -1.4, -2 become 1,
        // 0.7, 1. Only the weight of each group of four is divided.
        const double w0 = q->points[3];
        for (int i = 0; i < q->npoints; ++i) q->points[4 * i + 3] /= w0;
      }
    } else {
      rc = project_pcurve_along_vector(up[k], M, nrm, a, &nu);
      if (rc == 0) rc = project_pcurve_along_vector(low[k], M, nrm, a, &nl);
    }
    // Stored before the result is looked at, so that release() also frees the upper half when the
    // lower one failed.
    up[k + 1] = nu;
    low[k + 1] = nl;
    if (rc != 0 || !nu || !nl) {
      if (nu && !up[k + 1]) free_pcurve(&nu);
      release();
      progress_error("Error: Unable to project Mitre segment end section curve\n");
      return -1;
    }
  }
  for (int k = 0; k + 1 < n; ++k)
    for (int half = 0; half < 2; ++half) {
      const auto& s = half ? low : up;
      gco::psurface* surf = ruled_across(s[k], s[k + 1]);
      const int at = surf ? put_shape_slot(b, b->count, GCO_PSURFACE, 'n', surf, 0, 20) : -1;
      if (at < 0) {
        release();
        progress_error("Error: Unable to assemble Mitre segment surfaces\n");
        return -1;
      }
      list[2 * k + half] = at;
    }
  release();
  return 0;
}

int build_round_mitre_solid(gco_block* b, const double* p, int n, const int* list,
                            double unit_factor, bool* faces_left) {
  if (faces_left) *faces_left = false;
  if (!b || !p || !list || n < 2) return -1;
  const int nsurf = 2 * (n - 1);
  std::vector<int> faces((size_t)nsurf);
  for (int s = 0; s < nsurf; ++s) {
    if (sheet_face_of(b, list[s], &faces[s]) != 0) {
      progress_error("Unable to create Mitre Faces\n");
      return -1;
    }
    // Along the pipe times round it points inwards: for a pipe along X with e = Y and m = Z, X x Z
    // = -Y at the point on e. The faces are turned for that reason.
    static_cast<gco::face*>(b->slots[faces[s]].record)->dirn = -1;
  }
  // Cap curves: the u = 0 sides of the first segment, the u = 1 sides of the last.
  int curves[4];
  for (int cap = 0; cap < 2; ++cap)
    for (int half = 0; half < 2; ++half) {
      // With two points there is one segment, and the same pair of faces supplies both caps.
      const int fs = cap ? faces[nsurf - 2 + half] : faces[half];
      const int at = copy_face_edge_curve(b, fs, cap ? 1 : 3, 4, 20);
      if (at == -1) {
        progress_error("Unsupported edge curve type for Mitre Face\n");
        return -1;
      }
      if (at < 0) {
        progress_error("Memory allocation error\n");
        return -1;
      }
      curves[2 * cap + half] = at;
    }
  int planes[2], next = b->count;
  for (int cap = 0; cap < 2; ++cap) {
    const double* o = cap ? p + 3 * (n - 1) : p;
    double N[3], u[3], v[3];
    // Each cap's normal leads out of the pipe, backwards at the start and forwards at the end.
    if (cap) dir3(p + 3 * (n - 2), o, N);
    else dir3(p + 3, p, N);
    // u towards the cap circle's first point: any unit vector in the plane will do.
    const auto* c = static_cast<const gco::pcurve*>(b->slots[curves[2 * cap]].record);
    // The curve's points are stored relative to its origin, which has to be added before they are
    // compared with o.
    const double q[3] = {c->points[0] + c->origin[0], c->points[1] + c->origin[1],
                         c->points[2] + c->origin[2]};
    dir3(o, q, u);
    vec_cross(N, u, v);
    planes[cap] = next;
    if (put_shape_plane(b, &next, N, o, u, v) != 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
  }
  b->count = next;
  // Both caps' loops run with their curves, which round each cap about its outward normal.
  const int counts[2] = {2, 2}, senses[4] = {1, 1, 1, 1};
  std::vector<int> made;
  if (rebuild_face_edges(b, &next, planes, 2, curves, senses, counts, &made) != 0) {
    progress_error("Unable to create planar Faces for Mitre\n");
    return -1;
  }
  b->count = next;
  int sid = -1;
  if (sew_faces_into_solid(b, nsurf + 2, unit_factor, &sid) != 0) {
    progress_error("Unable to create Solid for Mitre. Shape left as Faces.\n");
    // Set for a sewing failure alone: b then holds a full set of faces that the caller can still
    // use.
    if (faces_left) *faces_left = true;
    return -1;
  }
  return 0;
}

int create_mitn_shape(gco_block* block, char* keywords, double unit_size, int nline_count,
                      double figure_units) {
  if (!block) return -1;
  if (nline_count <= 0) {
    report_missing_nline("MITn");
    return -1;
  }
  const double scale = shape_length_scale(unit_size);
  double d1 = 0, d2 = 0;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "d" || name == "d1") d1 = v * scale;
    else if (name == "d2") d2 = v * scale;
    else progress_error("Error - Unrecognized keyword %s\n", name.c_str());
  }
  // A plain d therefore makes a pipe of constant diameter, while a negative d2 is kept and refused
  // below.
  if (d2 == 0) d2 = d1;
  std::vector<double> p;
  int id = 0, layer = 0;
  const bool have = nline_points(block, p, &id, &layer);
  const int n = (int)p.size() / 3;
  if (!have || n < 2 || !(d1 > 0 && d2 > 0)) {
    progress_error("Error - Mitre needs two centreline points and diameters above 0: points %d, "
                   "d1 = %f, d2 = %f\n",
                   have ? n : 0, d1, d2);
    progress_error("Error - Unable to build Mitre solid\n");
    return -1;
  }
  gco_block b;
  std::vector<int> list((size_t)2 * (n - 1));
  if (build_round_mitre_surfaces(&b, d1, d2, p.data(), n, list.data()) != 0) {
    free_gco_block(&b);
    progress_error("Error - Unable to create Mitre surfaces\n");
    return -1;
  }
  bool left = false;
  if (build_round_mitre_solid(&b, p.data(), n, list.data(), figure_units, &left) != 0) {
    // The faces are passed on even though the shape counts as failed; after an earlier failure
    // nothing is appended.
    if (left) append_shape_entities(&b, block, id, layer, true);
    free_gco_block(&b);
    progress_error("Error - Unable to build Mitre solid\n");
    return -1;
  }
  const int rc = append_shape_entities(&b, block, id, layer, true);
  free_gco_block(&b);
  if (rc != 0) return -1;
  progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}
