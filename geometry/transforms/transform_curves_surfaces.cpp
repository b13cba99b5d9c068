// Transforms of curve and surface records.

#include "geometry/transforms/transform_curves_surfaces.h"

#include <algorithm>

#include "gco/entity_header.h"
#include "gco/records/generator.h"
#include "gco/vector_algebra.h"

namespace {

// The first element's address serves as nine doubles by rows, the layout vec_mult_mat3 reads.
const double* matrix_of(const gco_transform& G) { return &G.m[0][0]; }

// orient := G^T orient (each local axis column carried by G).
void turn_frame(const gco_transform& G, double orient[3][3]) {
  // The product needs its own buffer: each new element reads a whole column of orient, so writing
  // in place would mix old and new values.
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += G.m[k][i] * orient[k][j];
      r[i][j] = sum;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orient[i][j] = r[i][j];
}

// vertex += orient^T T.
void shift_local(const double orient[3][3], const double* T, double* vertex) {
  // A conic's vertex is held in its own frame, so a world shift is projected on each axis column.
  // With local x along world y, T = (0, 5, 0) adds 5 to vertex[0] and nothing to the others. The
  // columns must be orthonormal for this to hold.
  for (int j = 0; j < 3; ++j)
    vertex[j] += orient[0][j] * T[0] + orient[1][j] * T[1] + orient[2][j] * T[2];
}

void pcurve_points(gco::pcurve* pc, const gco_transform* G, const double* T) {
  if (!pc->points) return;
  // Points are four doubles apart, and only the first three change. The weight stays, and T is
  // added unscaled because the coordinates are not multiplied by the weight.
  for (int i = 0; i < pc->npoints; ++i) {
    double* p = pc->points + 4 * i;
    if (G) vec_mult_mat3(p, matrix_of(*G));
    if (T) vec_add(p, T, p);
  }
}

void psurface_points(gco::psurface* ps, const gco_transform* G, const double* T) {
  if (!ps->rows) return;
  for (int r = 0; r < ps->nrows; ++r) {
    double* row = ps->rows[r];
    if (!row) continue;
    for (int c = 0; c < ps->ncols; ++c) {
      double* p = row + 4 * c;
      if (G) vec_mult_mat3(p, matrix_of(*G));
      if (T) vec_add(p, T, p);
    }
  }
}

// Similarity move of a generator's curve; a generator that cannot be moved is left.
void transform_generator(gco::generator* g, const gco_transform& M, const gco_transform& R,
                         double s, double d) {
  if (!g || !g->curve) return;
  // Points, strings and spline records take M whole, since mapping their coordinates already
  // scales them. A conic stores sizes apart from its frame, so it needs R, s and d as well.
  switch (g->curve_type) {
    case GCO_POINT: transform_point_entity(M, reinterpret_cast<gco::point**>(&g->curve)); break;
    case GCO_CONIC: transform_conic(reinterpret_cast<gco::conic**>(&g->curve), M, R, s, d); break;
    case GCO_STRING: transform_string(M, reinterpret_cast<gco::string**>(&g->curve)); break;
    case GCO_PCURVE: transform_pcurve(M, reinterpret_cast<gco::pcurve**>(&g->curve)); break;
    case GCO_PSURFACE: transform_psurface(M, reinterpret_cast<gco::psurface**>(&g->curve)); break;
    default: break;
  }
}

double matrix_determinant(const gco_transform& G) {
  double det = 0.0;
  matrix_determinant3(matrix_of(G), &det);
  return det;
}

// The same line run the other way: sections and their points in reverse order.
void reverse_string_points(gco::string* s) {
  if (!s || !s->sections) return;
  // Both levels must turn: sections {A B} {C D E} become {C D E} {A B} here, and {E D C} {B A}
  // after the loop.
  std::reverse(s->sections, s->sections + s->nsections);
  for (int i = 0; i < s->nsections; ++i) {
    gco::string_section& sec = s->sections[i];
    for (int a = 0, b = sec.npoints - 1; sec.points && a < b; ++a, --b)
      std::swap_ranges(sec.points + 3 * a, sec.points + 3 * a + 3, sec.points + 3 * b);
  }
}

// A mirror turns the sense of rotation about the moved axis; negating the axis keeps each
// (u, v) on the mirror image of its old point, so the sweep covers the mirrored region and
// the uv curves of faces on the surface stay valid.
void keep_srev_sweep_under_mirror(gco::srevolution* v, double det) {
  // Only the sign counts, so the determinant of a scaled matrix serves as well as that of a
  // rotation.
  if (det < 0.0) reverse_string_points(v->axis);
}

void transform_generator_rigid(gco::generator* g, const gco_transform& G) {
  if (!g || !g->curve) return;
  switch (g->curve_type) {
    case GCO_POINT: transform_point_entity(G, reinterpret_cast<gco::point**>(&g->curve)); break;
    // This is the one case that differs from the similarity version: the conic's sizes are not
    // touched, so G must carry no scale.
    case GCO_CONIC: rotate_conic(G, reinterpret_cast<gco::conic**>(&g->curve)); break;
    case GCO_STRING: transform_string(G, reinterpret_cast<gco::string**>(&g->curve)); break;
    case GCO_PCURVE: transform_pcurve(G, reinterpret_cast<gco::pcurve**>(&g->curve)); break;
    case GCO_PSURFACE: transform_psurface(G, reinterpret_cast<gco::psurface**>(&g->curve)); break;
    default: break;
  }
}

}  // namespace

int transform_point(const gco_transform& G, gco::point** p) {
  if (!p || !*p) return -1;
  // The matrix product works on three doubles from x on, so x, y and z must stay adjacent in the
  // record.
  vec_mult_mat3(&(*p)->x, matrix_of(G));
  return 0;
}

int translate_point(const double* T, gco::point** p) {
  if (!p || !*p) return -1;
  (*p)->x += T[0];
  (*p)->y += T[1];
  (*p)->z += T[2];
  return 0;
}

int transform_point_entity(const gco_transform& G, gco::point** p) {
  // Matrix before translation, as in p M + T. With scale 2 and shift 1, x = 3 gives 7; the other
  // order would give 8.
  if (transform_point(G, p) != 0) return -1;
  return translate_point(G.t, p);
}

int rotate_string(const gco_transform& G, gco::string** s) {
  if (!s || !*s) return -1;
  gco::string* str = *s;
  // A string without sections, or a section without points, is skipped and still counts as
  // success.
  for (int i = 0; str->sections && i < str->nsections; ++i) {
    gco::string_section& sec = str->sections[i];
    for (int k = 0; sec.points && k < sec.npoints; ++k) vec_mult_mat3(sec.points + 3 * k, matrix_of(G));
  }
  return 0;
}

int translate_string(const double* T, gco::string** s) {
  if (!s || !*s) return -1;
  gco::string* str = *s;
  for (int i = 0; str->sections && i < str->nsections; ++i) {
    gco::string_section& sec = str->sections[i];
    for (int k = 0; sec.points && k < sec.npoints; ++k) vec_add(sec.points + 3 * k, T, sec.points + 3 * k);
  }
  return 0;
}

int transform_string(const gco_transform& G, gco::string** s) {
  if (rotate_string(G, s) != 0) return -1;
  return translate_string(G.t, s);
}

int rotate_conic(const gco_transform& G, gco::conic** c) {
  if (!c || !*c) return -1;
  // Turning the frame alone carries the centre round the origin, because vertex is relative to the
  // frame. The shift must come second, as it projects G.t on the turned axes. So this is the full
  // rigid move, translation included.
  turn_frame(G, (*c)->orient);
  shift_local((*c)->orient, G.t, (*c)->vertex);
  return 0;
}

int translate_conic(const double* T, gco::conic** c) {
  if (!c || !*c) return -1;
  shift_local((*c)->orient, T, (*c)->vertex);
  return 0;
}

int rotate_conic_frame(const gco_transform& G, gco::conic** c) {
  if (!c || !*c) return -1;
  // G.t is left out for callers that translate in a second step; rotate_conic there would apply
  // the shift twice.
  turn_frame(G, (*c)->orient);
  return 0;
}

int transform_conic(gco::conic** c, const gco_transform& M, const gco_transform& R, double s,
                    double d) {
  if (!c || !*c || (*c)->rec_type != GCO_CONIC) return -1;
  gco::conic* con = *c;
  // R has zero translation, so this only turns the frame; M.t must wait until the vertex has been
  // scaled.
  const int result = rotate_conic(R, c);
  if (d < 0.0) {
    // The turned frame is left-handed: keep its x and y (so every point stays where the
    // mirror put it) and rebuild z.
    double centre[3], x[3], y[3], z[3], local[3], frame[9];
    // The centre is taken out to world coordinates first, because with a new z axis the same
    // centre has different local coordinates. Frame and vertex are therefore replaced together.
    mat3_mult_vec_axes(con->vertex, &con->orient[0][0], centre, x, y, z);
    if (build_axis_system(centre, x, y, local, frame) == 0) {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) con->orient[i][j] = frame[3 * i + j];
        con->vertex[i] = local[i];
      }
    }
  }
  // Scaling the local vertex scales the world centre about the origin, since the frame has unit
  // axes. M.t follows unscaled: a local x of 3 with s = 2 and a shift of 1 along that axis ends at
  // 7.
  for (double& v : con->vertex) v *= s;
  shift_local(con->orient, M.t, con->vertex);
  con->hmajor *= s;
  con->hminor *= s;
  // For type 'p' the two limits are lengths along the curve's frame, not angles, so they grow with
  // s. Other types keep theirs, as a similarity preserves angles.
  if (con->type == 'p') {
    con->start_angle *= s;
    con->end_angle *= s;
  }
  return result;
}

int rotate_pcurve(const gco_transform& G, gco::pcurve** pc) {
  if (!pc || !*pc) return -1;
  // The cache goes before the points change, so nothing computed from the old position can be read
  // afterwards.
  free_pcurve_data(&(*pc)->cache);
  pcurve_points(*pc, &G, nullptr);
  vec_mult_mat3((*pc)->origin, matrix_of(G));
  return 0;
}

int translate_pcurve(const double* T, gco::pcurve** pc) {
  if (!pc || !*pc) return -1;
  free_pcurve_data(&(*pc)->cache);
  pcurve_points(*pc, nullptr, T);
  return 0;
}

// G may include scale: moving the control points by an affine map moves the whole curve by it,
// with knots and weights unchanged.
int transform_pcurve(const gco_transform& G, gco::pcurve** pc) {
  if (!pc || !*pc) return -1;
  free_pcurve_data(&(*pc)->cache);
  if (rotate_pcurve(G, pc) != 0) return -1;
  return translate_pcurve(G.t, pc);
}

int rotate_psurface(const gco_transform& G, gco::psurface** ps) {
  if (!ps || !*ps) return -1;
  // As for curves, cached data of the old position must not outlive the move.
  free_psurface_iso_cache(&(*ps)->cache);
  psurface_points(*ps, &G, nullptr);
  vec_mult_mat3((*ps)->origin, matrix_of(G));
  return 0;
}

int translate_psurface(const double* T, gco::psurface** ps) {
  if (!ps || !*ps) return -1;
  free_psurface_iso_cache(&(*ps)->cache);
  psurface_points(*ps, nullptr, T);
  return 0;
}

int transform_psurface(const gco_transform& G, gco::psurface** ps) {
  if (!ps || !*ps) return -1;
  free_psurface_iso_cache(&(*ps)->cache);
  if (rotate_psurface(G, ps) != 0) return -1;
  return translate_psurface(G.t, ps);
}

int rotate_plane(const gco_transform& G, gco::plane** p) {
  if (!p || !*p) return -1;
  gco::plane* pl = *p;
  // d is left alone here: turning about the origin does not change the plane's distance from it.
  // That requires G to be a pure rotation or mirror.
  vec_mult_mat3(pl->org, matrix_of(G));
  vec_mult_mat3(pl->uvec, matrix_of(G));
  vec_mult_mat3(pl->vvec, matrix_of(G));
  double n[3] = {pl->a, pl->b, pl->c};
  vec_mult_mat3(n, matrix_of(G));
  pl->a = n[0];
  pl->b = n[1];
  pl->c = n[2];
  return 0;
}

int translate_plane(const double* T, gco::plane** p) {
  if (!p || !*p) return -1;
  gco::plane* pl = *p;
  vec_add(pl->org, T, pl->org);
  // Keeps a x + b y + c z + d = 0 true for the shifted points. The plane z = 2 has c = 1, d = -2;
  // a shift of 3 in z gives d = -5, that is z = 5.
  pl->d -= pl->a * T[0] + pl->b * T[1] + pl->c * T[2];
  return 0;
}

int transform_plane_rigid(const gco_transform& G, gco::plane** p) {
  if (rotate_plane(G, p) != 0) return -1;
  return translate_plane(G.t, p);
}

int transform_plane(gco::plane** p, const gco_transform& M, const gco_transform& R, double s,
                    double d) {
  // R turns uvec, vvec and the normal without changing their lengths; scale and M.t reach only the
  // position below.
  const int result = transform_plane_rigid(R, p);
  if (result != 0) return result;
  gco::plane* pl = *p;
  // A mirror reverses uvec x vvec relative to the turned normal. With u = x, v = y, n = z mirrored
  // in x, the product becomes -z while n stays z, so n is negated to match.
  if (d < 0.0) {
    pl->a = -pl->a;
    pl->b = -pl->b;
    pl->c = -pl->c;
    pl->d = -pl->d;
  }
  for (int i = 0; i < 3; ++i) pl->org[i] = s * pl->org[i] + M.t[i];
  // Recomputed from the moved origin, which must lie on the plane. With normal z, origin height 2,
  // s = 3 and shift 1, the origin goes to 7 and d to -7.
  pl->d = -(pl->a * pl->org[0] + pl->b * pl->org[1] + pl->c * pl->org[2]);
  return 0;
}

int transform_tcylinder(gco::tcylinder** tc, const gco_transform& M, const gco_transform& R,
                        double s, double d) {
  if (!tc || !*tc || (*tc)->rec_type != GCO_TCYLINDER) return -1;
  gco::tcylinder* t = *tc;
  free_tcylinder_cache(&t->cache);
  // Checked before any geometry moves, so a directrix of another type cannot leave the generator
  // moved on its own.
  if (!t->directrix || t->directrix->curve_type != GCO_STRING || !t->directrix->curve) return -1;
  // The directrix gives a sweep direction and length, so it takes the matrix, scale included, but
  // no translation; the generator carries the position.
  rotate_string(M, reinterpret_cast<gco::string**>(&t->directrix->curve));
  transform_generator(t->curve, M, R, s, d);
  return 0;
}

int transform_srevolution(gco::srevolution** sr, const gco_transform& M,
                          const gco_transform& R, double s, double d) {
  if (!sr || !*sr || (*sr)->rec_type != GCO_SREVOLUTION) return -1;
  gco::srevolution* v = *sr;
  transform_string(M, &v->axis);
  // Must follow the axis move. Mirroring z turns a +z axis into -z, about which x would sweep
  // towards -y; reversing the points restores +z and the sweep from x to y.
  keep_srev_sweep_under_mirror(v, d);
  transform_generator(v->curve, M, R, s, d);
  free_srevolution_cache(&v->cache);
  return 0;
}

int transform_rsurface(gco::rsurface** rs, const gco_transform& M, const gco_transform& R,
                       double s, double d) {
  if (!rs || !*rs || (*rs)->rec_type != GCO_RSURFACE) return -1;
  gco::rsurface* r = *rs;
  // The corners are positions and take the full M, unlike a cylinder's directrix.
  transform_string(M, &r->corners);
  if (r->generators) {
    transform_generator(r->generators[0], M, R, s, d);
    transform_generator(r->generators[1], M, R, s, d);
  }
  return 0;
}

int transform_tcylinder_rigid(const gco_transform& G, gco::tcylinder** tc) {
  if (!tc || !*tc) return -1;
  gco::tcylinder* t = *tc;
  if (!t->directrix || t->directrix->curve_type != GCO_STRING || !t->directrix->curve) return -1;
  free_tcylinder_cache(&t->cache);
  rotate_string(G, reinterpret_cast<gco::string**>(&t->directrix->curve));
  transform_generator_rigid(t->curve, G);
  return 0;
}

int transform_srevolution_rigid(const gco_transform& G, gco::srevolution** sr) {
  if (!sr || !*sr) return -1;
  gco::srevolution* v = *sr;
  transform_string(G, &v->axis);
  // No determinant is passed to the rigid version, so the mirror test computes it from G.
  keep_srev_sweep_under_mirror(v, matrix_determinant(G));
  transform_generator_rigid(v->curve, G);
  free_srevolution_cache(&v->cache);
  return 0;
}

namespace {

// One generator of a ruled surface by the rigid rules; -1 for a type it cannot move.
int move_ruled_generator(gco::generator* g, const gco_transform* G, const double* T) {
  // A missing curve is an error here, whereas transform_generator passes over it silently.
  if (!g || !g->curve) return -1;
  switch (g->curve_type) {
    case GCO_POINT: {
      auto** p = reinterpret_cast<gco::point**>(&g->curve);
      return G ? transform_point(*G, p) : translate_point(T, p);
    }
    case GCO_CONIC: {
      auto** c = reinterpret_cast<gco::conic**>(&g->curve);
      // Frame only, because transform_rsurface_rigid applies G.t in its own translation pass.
      return G ? rotate_conic_frame(*G, c) : translate_conic(T, c);
    }
    case GCO_STRING: {
      auto** s = reinterpret_cast<gco::string**>(&g->curve);
      return G ? rotate_string(*G, s) : translate_string(T, s);
    }
    case GCO_PCURVE: {
      auto** pc = reinterpret_cast<gco::pcurve**>(&g->curve);
      return G ? rotate_pcurve(*G, pc) : translate_pcurve(T, pc);
    }
    case GCO_PSURFACE: {
      auto** ps = reinterpret_cast<gco::psurface**>(&g->curve);
      return G ? rotate_psurface(*G, ps) : translate_psurface(T, ps);
    }
    default: return -1;
  }
}

int move_rsurface(gco::rsurface** rs, const gco_transform* G, const double* T) {
  if (!rs || !*rs) return -1;
  gco::rsurface* r = *rs;
  // Exactly one of G and T is given, and it selects the turn or the shift for corners and
  // generators alike.
  int result = G ? rotate_string(*G, &r->corners) : translate_string(T, &r->corners);
  if (!r->generators) return -1;
  // A failure on the first generator does not keep the second from being moved; it is only
  // remembered in the result.
  for (int i = 0; i < 2; ++i)
    if (move_ruled_generator(r->generators[i], G, T) != 0) result = -1;
  return result == 0 ? 0 : -1;
}

}  // namespace

int rotate_rsurface(const gco_transform& G, gco::rsurface** rs) { return move_rsurface(rs, &G, nullptr); }

int translate_rsurface(const double* T, gco::rsurface** rs) { return move_rsurface(rs, nullptr, T); }

int transform_rsurface_rigid(const gco_transform& G, gco::rsurface** rs) {
  // The translation pass runs only when the corners and both generators have turned.
  if (rotate_rsurface(G, rs) != 0) return -1;
  return translate_rsurface(G.t, rs);
}

int transform_curve_rigid(const gco_transform& G, gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    // rotate_conic already applies G.t, so all three cases make the same complete move.
    case GCO_CONIC: return rotate_conic(G, reinterpret_cast<gco::conic**>(&slot->record));
    case GCO_STRING: return transform_string(G, reinterpret_cast<gco::string**>(&slot->record));
    case GCO_PCURVE: return transform_pcurve(G, reinterpret_cast<gco::pcurve**>(&slot->record));
    default: return -1;
  }
}

int transform_curve_similarity(gco_block* block, int gco_id, const gco_transform& M,
                               const gco_transform& R, double s, double d) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  // Only curve records are accepted; points and surfaces give -1. The address of the slot's record
  // pointer is passed, as the transforms take a pointer to pointer.
  switch (slot->header->type) {
    case GCO_CONIC: return transform_conic(reinterpret_cast<gco::conic**>(&slot->record), M, R, s, d);
    case GCO_STRING: return transform_string(M, reinterpret_cast<gco::string**>(&slot->record));
    case GCO_PCURVE: return transform_pcurve(M, reinterpret_cast<gco::pcurve**>(&slot->record));
    default: return -1;
  }
}
