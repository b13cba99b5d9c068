/*
 * Closes an open control net into a solid by adding a flat base and a planar wall under each
 * curved side. The sides are first classified and their points moved onto the shape found. From
 * the four kinds make_layout derives the slot numbers, and the face, edge and vertex builders each
 * recompute that layout so their cross references agree. Edges must come before vertices, because
 * they fill the corner positions that the vertices read. All this runs on a copy of the surface
 * and in a scratch block.
 */
#include "brep/prep/close_patch_prim.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "brep/prep/close_surface_prim.h"
#include "brep/prep/point_row_fit.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

constexpr double kTol = 0.001;

// Two points each way are the least that works, as the sense test reads row 1 and column 1. Kind
// 'n' must also bring both knot vectors.
bool usable(const gco::psurface* s) {
  return s && s->rows && s->ncols >= 2 && s->nrows >= 2 &&
         (s->kind == 'n' || s->kind == 's' || s->kind == 'z') &&
         (s->kind != 'n' || (s->uknots && s->vknots));
}

int side_count(const gco::psurface* s, int k) { return k % 2 == 0 ? s->ncols : s->nrows; }

// Control point j of side k, in increasing index order.
double* side_point(const gco::psurface* s, int k, int j) {
  // A point is four doubles, x, y, z and weight. The result points into the net itself, so writing
  // through it moves the surface.
  const int L = s->ncols - 1, M = s->nrows - 1;
  switch (k) {
    case 0: return s->rows[0] + 4 * j;
    case 1: return s->rows[j] + 4 * L;
    case 2: return s->rows[M] + 4 * j;
    default: return s->rows[j];
  }
}

// Corner k (0 c00, 1 c10, 2 c11, 3 c01), relative to the origin.
const double* corner(const gco::psurface* s, int k) {
  // Walking the boundary as sides 0, 1, 2, 3, corner k is where side k starts; the loops below
  // rely on this shared numbering.
  const int L = s->ncols - 1, M = s->nrows - 1;
  switch (k) {
    case 0: return s->rows[0];
    case 1: return s->rows[0] + 4 * L;
    case 2: return s->rows[M] + 4 * L;
    default: return s->rows[M];
  }
}

void sub3(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// Slot numbers of one layout.
struct layout {
  // E0 and V0 are the first edge and first vertex slot. Slot 0 is the solid, so 0 can mean "none"
  // in the arrays below.
  int C = 0, J = 0, F = 0, E = 0, E0 = 0, V0 = 0, slots = 0;
  int side_edge[4] = {0, 0, 0, 0};  // 0 for a zero-length side
  int chord[4] = {0, 0, 0, 0};      // 0 unless curved
  int side_face[4] = {0, 0, 0, 0};  // face slot of a curved side's side face
  int ordinal[4] = {-1, -1, -1, -1};
  int diagonal = 0;
};

layout make_layout(const int kinds[4]) {
  layout l;
  for (int k = 0; k < 4; ++k) {
    l.C += kinds[k] == 0;
    l.J += kinds[k] == 2;
  }
  // Faces are the surface, 2 - J base faces and C side faces; edges are 4 - J sides, C chords and
  // 1 - J diagonals, which holds for J of 0 or 1 only. With C = 2, J = 0: F = 5, E = 7, E0 = 11,
  // V0 = 25, 29 slots. Edges then take 11 to 17, curves 18 to 24, vertices 25 to 28.
  l.F = l.C - l.J + 3;
  l.E = l.C - 2 * l.J + 5;
  l.E0 = 2 * l.F + 1;
  l.V0 = l.E0 + 2 * l.E;
  l.slots = 4 * l.C - 7 * l.J + 21;
  int i = 0, m = 0;
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] == 2) continue;
    l.ordinal[k] = i;
    l.side_edge[k] = l.E0 + i++;
  }
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] != 0) continue;
    // Chords follow the 4 - J side edges. Side faces start behind the base pairs, at slot 8 after
    // two triangles or 6 after a single base face.
    l.chord[k] = l.E0 + (4 - l.J) + m;
    l.side_face[k] = 8 - 2 * l.J + 2 * m;
    ++m;
  }
  if (l.J == 0) l.diagonal = l.E0 + l.E - 1;
  return l;
}

// Vertex at corner c: that of the first side of non-zero length from side c on.
int corner_vertex(const layout& l, int c) {
  // A zero-length side has no vertex of its own because its two corners coincide. With side 1
  // collapsed, corner 1 takes the vertex of side 2.
  for (int i = 0; i < 4; ++i)
    if (l.ordinal[(c + i) % 4] >= 0) return l.V0 + l.ordinal[(c + i) % 4];
  return 0;
}

// Base face that holds side k.
int base_face_of(const layout& l, int k) { return (l.J == 1 || k < 2) ? 4 : 6; }

// Base edge of side k: its chord when curved, else its own edge (0 for zero length).
int base_edge(const layout& l, const int kinds[4], int k) {
  return kinds[k] == 0 ? l.chord[k] : l.side_edge[k];
}

// Plane axes and the face of a loop of straight uv segments between corner points.
gco::face* straight_loop_face(int solid_id, int plane_slot, int dirn, int n, const int* edges,
                              const int* dirs, const double* xy) {
  gco::face* f = create_face(2100, solid_id, plane_slot, 1, n, dirn);
  if (!f) return nullptr;
  f->nedges[0] = n;
  for (int i = 0; i < n; ++i) {
    // The uv line always runs from corner i to the next one in loop order; dirs[i] only records
    // whether the edge itself runs the same way.
    const int j = (i + 1) % n;
    f->edgeptr[i] = edges[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = close_prim_uv_line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], 0);
    if (!f->edgecurve[i]) {
      free_face(&f);
      return nullptr;
    }
  }
  return f;
}

// Takes over both records: each ends up in the block or is freed here, so callers must not free
// them. A stored plane stays in its slot when the face fails.
bool put_pair(gco_block* b, int plane_slot, gco::plane* pl, gco::face* f) {
  if (!scratch::put(b, plane_slot, GCO_PLANE, pl)) {
    if (pl) free_plane(&pl);
    if (f) free_face(&f);
    return false;
  }
  if (!scratch::put(b, plane_slot + 1, GCO_FACE, f)) {
    if (f) free_face(&f);
    return false;
  }
  return true;
}

}  // namespace

int classify_close_patch_sides(gco::psurface* s, int kinds[4], double frames[36]) {
  if (!usable(s)) return -1;
  // The sides are moved on a copy of the net, committed when all four are classified.
  const int nc = s->ncols, nr = s->nrows;
  std::vector<double> net(4 * nc * nr);
  for (int r = 0; r < nr; ++r) std::memcpy(&net[4 * nc * r], s->rows[r], sizeof(double) * 4 * nc);
  std::vector<double*> rows(nr);
  for (int r = 0; r < nr; ++r) rows[r] = &net[4 * nc * r];
  gco::psurface view = *s;
  view.rows = rows.data();
  view.cache = nullptr;
  int kind[4] = {1, 1, 1, 1};
  double frame[36] = {0};
  // Neighbouring sides share a corner, so sides 3 and 1 are fitted to corners that sides 0 and 2
  // have already moved. Changing this order can change the result.
  for (const int k : {0, 2, 3, 1}) {
    const int n = side_count(&view, k);
    std::vector<double> p(3 * n), t(n), y(n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < 3; ++i) p[3 * j + i] = side_point(&view, k, j)[i];
    double O[3], D[3] = {0, 0, 0}, Y[3] = {0, 0, 0};
    int far = 0;
    const int line = fit_point_row_line(p.data(), n, kTol, O, D, t.data(), &far);
    if (line == -1) {
      kind[k] = 2;
    } else if (line == 1) {
      kind[k] = 1;
    } else {
      if (fit_point_row_plane(p.data(), n, kTol, O, D, t.data(), far, Y, y.data()) != 1) {
        progress_error("Error for close surface primitive - non planar boundary\n");
        return -1;
      }
      kind[k] = 0;
      // The net is relative to the surface origin while frames are in model coordinates, so O is
      // shifted and the directions are not.
      for (int i = 0; i < 3; ++i) {
        frame[9 * k + i] = s->origin[i] + O[i];
        frame[9 * k + 3 + i] = D[i];
        frame[9 * k + 6 + i] = Y[i];
      }
    }
    // Rebuilding a point from its fitted coordinates drops its offset from the line or plane. With
    // O = 0, D along x, Y along z, t = 2 and y = 1, (2, 0.0004, 1) becomes (2, 0, 1).
    for (int j = 0; j < n; ++j) {
      double* P = side_point(&view, k, j);
      for (int i = 0; i < 3; ++i)
        P[i] = kind[k] == 2 ? O[i] : O[i] + t[j] * D[i] + (kind[k] == 0 ? y[j] * Y[i] : 0.0);
    }
  }
  for (int r = 0; r < nr; ++r) std::memcpy(s->rows[r], rows[r], sizeof(double) * 4 * nc);
  if (s->cache) free_psurface_iso_cache(&s->cache);
  for (int k = 0; k < 4; ++k) kinds[k] = kind[k];
  for (int i = 0; i < 36; ++i) frames[i] = frame[i];
  return 0;
}

int close_patch_face_sense(const gco::psurface* s, const int kinds[4]) {
  const int L = s->ncols - 1, M = s->nrows - 1;
  auto P = [&](int r, int c) { return s->rows[r] + 4 * c; };
  int first = -1, J = 0;
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] == 0 && first < 0) first = k;
    J += kinds[k] == 2;
  }
  if (first < 0) {
    // With every side straight the far end lies on the side itself and the corner test
    // cannot tell the sides apart: the base's middle is measured against the surface's
    // normal at the middle of its box instead.
    double box[4], uv[2], d[9];
    psurface_param_box(s, box);
    uv[0] = 0.5 * (box[0] + box[2]);
    uv[1] = 0.5 * (box[1] + box[3]);
    // d holds the point, then the two first derivatives, whose cross product is the normal. A
    // failed evaluation, or h of exactly 0, falls through to the corner test below.
    if (eval_psurface_points_derivs(s, 1, uv, d) == 0) {
      double B[3], n[3], q[3];
      for (int i = 0; i < 3; ++i)
        B[i] = s->origin[i] + (J == 0 ? 0.5 * (corner(s, 0)[i] + corner(s, 2)[i])
                                      : 0.25 * (corner(s, 0)[i] + corner(s, 1)[i] +
                                                corner(s, 2)[i] + corner(s, 3)[i]));
      sub3(B, d, q);
      vec_cross(d + 3, d + 6, n);
      const double h = vec_dot(q, n);
      if (h != 0.0) return h > 0 ? -1 : 1;
    }
  }
  const double *c0, *along, *across, *far;
  // From the side's starting corner, along follows the loop and across steps into the net. Their
  // cross product has the orientation of u cross v on all four sides; on side 2 both steps run
  // backwards and the signs cancel.
  switch (first) {
    case 0: c0 = P(0, 0), along = P(0, 1), across = P(1, 0), far = P(0, L); break;
    case 1: c0 = P(0, L), along = P(1, L), across = P(0, L - 1), far = P(M, L); break;
    case 2: c0 = P(M, L), along = P(M, L - 1), across = P(M - 1, L), far = P(M, 0); break;
    case 3: c0 = P(M, 0), along = P(M - 1, 0), across = P(M, 1), far = P(0, 0); break;
    default:
      // With row 0 collapsed its points all equal c00 and give no direction, so the neighbours
      // come from row 1.
      if (kinds[0] == 2)
        c0 = P(0, 0), along = P(1, L), across = P(1, 1), far = P(M, L);
      else
        c0 = P(0, 0), along = P(0, 1), across = P(1, 1), far = P(0, L);
  }
  double a[3], b[3], f[3], n[3];
  sub3(along, c0, a);
  sub3(across, c0, b);
  sub3(far, c0, f);
  vec_cross(a, b, n);
  // For side 0 bulging upwards with c0 = (0,0,0), a = (1,0,1), b = (0,1,0) and f = (4,0,0), n is
  // (-1,0,1) and the product -4, so the sense is 1.
  return vec_dot(f, n) > 0 ? -1 : 1;
}

int build_close_base_triangle(const gco::psurface* s, const int base_edges[5], int triangle,
                              int plane_slot, int solid_id, int dirn, gco::plane** plane,
                              gco::face** face) {
  *plane = nullptr;
  *face = nullptr;
  const double* P[3];
  int edges[3], dirs[3];
  // Side edges run in increasing index order and the diagonal from c00 to c11. Sides 2 and 3 are
  // therefore used backwards, and the diagonal is used backwards in triangle 1 but forwards in
  // triangle 2.
  if (triangle == 1) {
    P[0] = corner(s, 0), P[1] = corner(s, 1), P[2] = corner(s, 2);
    edges[0] = base_edges[0], edges[1] = base_edges[1], edges[2] = base_edges[4];
    dirs[0] = 1, dirs[1] = 1, dirs[2] = -1;
  } else {
    P[0] = corner(s, 0), P[1] = corner(s, 2), P[2] = corner(s, 3);
    edges[0] = base_edges[4], edges[1] = base_edges[2], edges[2] = base_edges[3];
    dirs[0] = 1, dirs[1] = -1, dirs[2] = -1;
  }
  // Reversing the loop reverses the edge order and each sign, and the swapped corners flip N.
  // Triangle 1 becomes c00, c11, c10 with diagonal +1, side 1 -1, side 0 -1.
  if (dirn < 1) {
    std::swap(P[1], P[2]);
    std::swap(edges[0], edges[2]);
    std::swap(dirs[0], dirs[2]);
    for (int& d : dirs) d = -d;
  }
  double O[3], a[3], b[3], N[3];
  for (int i = 0; i < 3; ++i) O[i] = P[0][i] + s->origin[i];
  sub3(P[1], P[0], a);
  sub3(P[2], P[0], b);
  if (vec_unit_cross(a, b, N, kTol) != 0) {
    progress_error("Error in generation of close base plane\n");
    progress_error("Degenerate edge or included angle of base is < .05 degrees\n");
    return -1;
  }
  // Takes the axis where N has its smallest component, so the cross product with N cannot vanish.
  // N = (0,0,1) selects y and gives U = (-1,0,0), V = (0,-1,0), with U, V, N right-handed.
  int i = std::fabs(N[1]) <= std::fabs(N[0]) ? 1 : 0;
  if (std::fabs(N[i]) > std::fabs(N[2])) i = 2;
  double e[3] = {0, 0, 0}, U[3], V[3];
  e[i] = 1.0;
  if (vec_unit_cross(N, e, U, kTol) != 0 || vec_unit_cross(N, U, V, kTol) != 0) {
    progress_error("Error in generation of close base plane\n");
    return -1;
  }
  double xy[6];
  for (int k = 0; k < 3; ++k) {
    double q[3];
    sub3(P[k], P[0], q);
    xy[2 * k] = vec_dot(q, U);
    xy[2 * k + 1] = vec_dot(q, V);
  }
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(O, N), O, U, V);
  gco::face* f = pl ? straight_loop_face(solid_id, plane_slot, 1, 3, edges, dirs, xy) : nullptr;
  if (!f) {
    if (pl) free_plane(&pl);
    return -1;
  }
  *plane = pl;
  *face = f;
  return 0;
}

int build_close_base_face(const gco::psurface* s, const int base_edges[5], const int kinds[4],
                          int plane_slot, int solid_id, int dirn, gco::plane** plane,
                          gco::face** face) {
  *plane = nullptr;
  *face = nullptr;
  const double* c00 = corner(s, 0);
  const double *A = corner(s, 1), *B = corner(s, 2);
  // With side 0 collapsed c10 equals c00 and would give a zero U, so c11 and c01 span the plane
  // instead.
  if (kinds[0] == 2) {
    A = corner(s, 2);
    B = corner(s, 3);
  } else if (kinds[1] != 2) {
    B = corner(s, 3);
  }
  double O[3], U[3], b[3], N[3], V[3];
  for (int i = 0; i < 3; ++i) O[i] = c00[i] + s->origin[i];
  sub3(A, c00, U);
  sub3(B, c00, b);
  if (vec_normalize(U) != 0 || vec_unit_cross(U, b, N, kTol) != 0 ||
      vec_unit_cross(N, U, V, kTol) != 0) {
    progress_error("Error in generation of close base plane\n");
    return -1;
  }
  int edges[4], dirs[4], n = 0;
  double xy[8];
  // Skipping a collapsed side also drops its duplicate starting corner, so the loop has three uses
  // when J is 1.
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] == 2) continue;
    double q[3];
    sub3(corner(s, k), c00, q);
    edges[n] = base_edges[k];
    dirs[n] = k < 2 ? 1 : -1;
    xy[2 * n] = vec_dot(q, U);
    xy[2 * n + 1] = vec_dot(q, V);
    ++n;
  }
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(O, N), O, U, V);
  gco::face* f = pl ? straight_loop_face(solid_id, plane_slot, dirn, n, edges, dirs, xy) : nullptr;
  if (!f) {
    if (pl) free_plane(&pl);
    return -1;
  }
  *plane = pl;
  *face = f;
  return 0;
}

int build_close_side_face(const gco::psurface* s, int k, const double frames[36], int side_edge,
                          int chord_edge, int plane_slot, int solid_id, int dirn,
                          gco::plane** plane, gco::face** face) {
  *plane = nullptr;
  *face = nullptr;
  const double* O = frames + 9 * k;
  const double* U = O + 3;
  // Y points towards the bulge, so V = -Y puts the curve below the chord. Out along the curve and
  // back along the chord is then counter-clockwise: uv points (0,0), (2,-1), (4,0) enclose an area
  // of +2.
  const double V[3] = {-O[6], -O[7], -O[8]};
  double N[3];
  vec_cross(U, V, N);
  const int n = side_count(s, k);
  const std::vector<double> knots = close_prim_knots(s, k % 2 == 0 ? 1 : 2);
  const int degree = k % 2 == 0 ? s->degree_u : s->degree_v;
  if (knots.empty()) return -1;
  // The weights stay with the points, so the curve is the edge's own iso-line in the plane.
  std::vector<double> pts(4 * n);
  for (int j = 0; j < n; ++j) {
    const double* P = side_point(s, k, j);
    const double q[3] = {s->origin[0] + P[0] - O[0], s->origin[1] + P[1] - O[1],
                         s->origin[2] + P[2] - O[2]};
    pts[4 * j] = vec_dot(q, U);
    pts[4 * j + 1] = vec_dot(q, V);
    pts[4 * j + 2] = 0.0;
    pts[4 * j + 3] = s->rational > 0 ? P[3] : 1.0;
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {knots.front(), knots.back()};
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(O, N), O, U, V);
  gco::face* f = pl ? create_face(2100, solid_id, plane_slot, 1, 2, dirn) : nullptr;
  if (f) {
    f->nedges[0] = 2;
    f->edgeptr[0] = side_edge;
    f->edgeptr[1] = chord_edge;
    f->direction[0] = 1;
    f->direction[1] = -1;
    f->edgecurve[0] = create_pcurve(702, degree, n, pts.data(), knots.data(), origin, 0, ext, 0,
                                    s->rational > 0 ? 1 : 0, 0, 0, 0);
    f->edgecurve[1] = close_prim_uv_line(pts[4 * (n - 1)], pts[4 * (n - 1) + 1], pts[0], pts[1], 1);
    if (!f->edgecurve[0] || !f->edgecurve[1]) free_face(&f);
  }
  if (!f) {
    if (pl) free_plane(&pl);
    return -1;
  }
  *plane = pl;
  *face = f;
  return 0;
}

int build_close_patch_faces(gco::psurface* s, const int kinds[4], const double frames[36],
                            int C, int J, int solid_id, gco_block* b) {
  // Slot numbers depend on C and J, so counts that disagree with kinds are refused before anything
  // is written to the block.
  const layout l = make_layout(kinds);
  if (l.C != C || l.J != J || J > 1) return -1;
  const int sense = close_patch_face_sense(s, kinds);
  gco::psurface* sc = nullptr;
  gco::face* f = nullptr;
  build_four_sided_face(s, l.side_edge, 1, solid_id, sense, &sc, &f);
  if (!sc) return -1;
  if (!scratch::put(b, 1, GCO_PSURFACE, sc)) {
    free_psurface(&sc);
    free_face(&f);
    return -1;
  }
  if (!scratch::put(b, 2, GCO_FACE, f)) {
    free_face(&f);
    return -1;
  }
  int base[5];
  // The base has straight edges only, so a curved side contributes its chord; the diagonal goes
  // last.
  for (int k = 0; k < 4; ++k) base[k] = base_edge(l, kinds, k);
  base[4] = l.diagonal;
  gco::plane* pl = nullptr;
  if (J == 0) {
    for (int tri = 1; tri <= 2; ++tri) {
      // The base loops follow the same corner order as the surface boundary, so they need the
      // opposite sense for the solid to lie between them.
      if (build_close_base_triangle(s, base, tri, 1 + 2 * tri, solid_id, -sense, &pl, &f) != 0 ||
          !put_pair(b, 1 + 2 * tri, pl, f))
        return -1;
    }
  } else if (build_close_base_face(s, base, kinds, 3, solid_id, -sense, &pl, &f) != 0 ||
             !put_pair(b, 3, pl, f)) {
    return -1;
  }
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] != 0) continue;
    const int slot = l.side_face[k] - 1;
    // A side face uses its edge in increasing index order. That agrees with the loop on sides 0
    // and 1 and opposes it on sides 2 and 3, hence the change of sign.
    if (build_close_side_face(s, k, frames, l.side_edge[k], l.chord[k], slot, solid_id,
                              k < 2 ? -sense : sense, &pl, &f) != 0 ||
        !put_pair(b, slot, pl, f))
      return -1;
  }
  return 0;
}

int build_close_patch_edges(gco::psurface* s, const int kinds[4], int C, int J,
                            double corners[12], gco_block* b) {
  const layout l = make_layout(kinds);
  if (l.C != C || l.J != J || J > 1) return -1;
  // Corner pairs follow increasing index, so side 2 runs from corner 3 to corner 2. The -1
  // directions in the base loops depend on this.
  static const int kEnds[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
  static const int kIsoDir[4] = {2, 1, 2, 1};
  static const int kIsoAt[4] = {0, 1, 1, 0};
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] == 2) continue;
    const int e = l.side_edge[k];
    const int other = kinds[k] == 0 ? l.side_face[k] : base_face_of(l, k);
    if (!scratch::put_edge(b, e, e + l.E, 2, other, corner_vertex(l, kEnds[k][0]),
                           corner_vertex(l, kEnds[k][1])))
      return -1;
    gco::pcurve* c = nullptr;
    if (psurface_iso_pcurve_by_kind(s, kIsoDir[k], kIsoAt[k], 1, &c) != 0) {
      progress_error("Close surface - iso evaluation error at %f\n",
                     static_cast<double>(kIsoAt[k]));
      return -1;
    }
    // The curve runs in increasing index order, so sides 2 and 3 start the loop at its last point:
    // side 2 starts at c11.
    const double* q = c->points + (k < 2 ? 0 : 4 * (c->npoints - 1));
    for (int i = 0; i < 3; ++i) corners[3 * k + i] = c->origin[i] + q[i];
    if (!scratch::put(b, e + l.E, GCO_PCURVE, c)) {
      free_pcurve(&c);
      return -1;
    }
  }
  auto model = [&](const double* p, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + s->origin[i];
  };
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] != 0) continue;
    const int e = l.chord[k];
    double a[3], z[3];
    model(side_point(s, k, 0), a);
    model(side_point(s, k, side_count(s, k) - 1), z);
    gco::string* str = scratch::line_string(a, z);
    // The test stops at the first failure, so on entry to this branch the string is in no slot and
    // must be freed.
    if (!scratch::put_edge(b, e, e + l.E, base_face_of(l, k), l.side_face[k],
                           corner_vertex(l, kEnds[k][0]), corner_vertex(l, kEnds[k][1])) ||
        !scratch::put(b, e + l.E, GCO_STRING, str)) {
      if (str) free_string(&str);
      return -1;
    }
  }
  if (J == 0) {
    double a[3], z[3];
    model(corner(s, 0), a);
    model(corner(s, 2), z);
    gco::string* str = scratch::line_string(a, z);
    if (!scratch::put_edge(b, l.diagonal, l.diagonal + l.E, 4, 6, corner_vertex(l, 0),
                           corner_vertex(l, 2)) ||
        !scratch::put(b, l.diagonal + l.E, GCO_STRING, str)) {
      if (str) free_string(&str);
      return -1;
    }
  }
  return 0;
}

int build_close_patch_vertices(const int kinds[4], int C, int J, int solid_id,
                               const double corners[12], gco_block* b) {
  const layout l = make_layout(kinds);
  if (l.C != C || l.J != J || J > 1) return -1;
  for (int k = 0; k < 4; ++k) {
    if (kinds[k] == 2) continue;
    // The edges at this corner belong to side k and the side before it. With J at most 1, one
    // extra step clears a collapsed side. Two sides, two chords and the diagonal make at most
    // five.
    int prev = (k + 3) % 4;
    if (kinds[prev] == 2) prev = (prev + 3) % 4;
    int edges[5], n = 0;
    edges[n++] = l.side_edge[k];
    if (kinds[k] == 0) edges[n++] = l.chord[k];
    edges[n++] = l.side_edge[prev];
    if (kinds[prev] == 0) edges[n++] = l.chord[prev];
    if (J == 0 && (k == 0 || k == 2)) edges[n++] = l.diagonal;
    gco::vertex* v = create_vertex(2300, corners + 3 * k, solid_id, n, edges);
    if (!scratch::put(b, l.V0 + l.ordinal[k], GCO_VERTEX, v)) {
      if (v) free_vertex(&v);
      return -1;
    }
  }
  return 0;
}

int build_close_patch_brep(gco::psurface* s, const entity_header* header, int solid_slot_id,
                           gco_block* out) {
  if (!usable(s)) return -1;
  // Everything runs on a copy; the caller's surface changes only when the solid is made.
  gco::psurface* work = copy_psurface(&s);
  if (!work) return -1;
  int kinds[4];
  double frames[36];
  if (classify_close_patch_sides(work, kinds, frames) != 0) {
    free_psurface(&work);
    return -1;
  }
  const layout l = make_layout(kinds);
  if (l.J > 1) {
    // With two collapsed sides the slot numbering of one entity would fall on another's.
    progress_error("Close primitive surface has %d zero length edges\n", l.J);
    progress_error("This construction is not supported\n");
    free_psurface(&work);
    return -1;
  }
  gco_block blk;
  std::vector<int> faces;
  // Each face follows its surface, so face ids are the even slots 2 to 2F.
  for (int i = 1; i <= l.F; ++i) faces.push_back(2 * i);
  bool ok = scratch::alloc_slots(header, solid_slot_id, l.slots, &blk);
  if (ok) {
    const int32_t nf = l.F;
    ok = scratch::put(&blk, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faces.data()));
    double corners[12] = {0};
    ok = ok && build_close_patch_faces(work, kinds, frames, l.C, l.J, 0, &blk) == 0 &&
         build_close_patch_edges(work, kinds, l.C, l.J, corners, &blk) == 0 &&
         build_close_patch_vertices(kinds, l.C, l.J, 0, corners, &blk) == 0;
    if (ok) {
      // Copying the rows is enough, since classification changes nothing else in the surface
      // except its cache.
      for (int r = 0; r < s->nrows; ++r)
        std::memcpy(s->rows[r], work->rows[r], sizeof(double) * 4 * s->ncols);
      if (s->cache) free_psurface_iso_cache(&s->cache);
    }
    if (scratch::hand_over(ok, &blk, out) != 0) ok = false;
  }
  free_psurface(&work);
  return ok ? 0 : -1;
}
