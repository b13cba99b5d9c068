// Transforms of analytic solids, vertices, axis systems, texts, views and facetted solids.

#include "geometry/transforms/transform_solids.h"

#include <cmath>
#include <cstring>

#include "gco/attributes.h"
#include "gco/vector_algebra.h"

namespace {

const double* mat(const gco_transform& G) { return &G.m[0][0]; }

// Turns a record about the coordinate origin, which is why its point turns along with its axes. G
// should carry no scale: it would lengthen both axes while the radius stayed as it was.
template <typename Rec>
int rotate_frame(const gco_transform& G, Rec** r) {
  if (!r || !*r) return -1;
  vec_mult_mat3((*r)->point, mat(G));
  vec_mult_mat3((*r)->ref_axis, mat(G));
  vec_mult_mat3((*r)->axis, mat(G));
  return 0;
}

template <typename Rec>
int translate_frame(const double* T, Rec** r) {
  if (!r || !*r) return -1;
  vec_add((*r)->point, T, (*r)->point);
  return 0;
}

template <typename Rec>
int transform_frame(const gco_transform& G, Rec** r) {
  // The rotation must precede the translation, or G.t would be turned too. The radius is not
  // touched; a change of size goes through the scale functions.
  if (rotate_frame(G, r) != 0) return -1;
  return translate_frame(G.t, r);
}

// Scales about the coordinate origin. The axes are directions and keep their length, so only the
// point and the radius change.
template <typename Rec>
int scale_point_radius(double s, Rec** r) {
  if (!r || !*r) return -1;
  for (double& v : (*r)->point) v *= s;
  (*r)->radius *= s;
  return 0;
}

// Walks the loops of a facet's list, reversing each loop's indices; stays inside the list.
void reverse_loops(int nloops, int32_t* loops, int loops_len) {
  // The list holds, for each loop, a count followed by that many indices. Two loops stored as 3,
  // 7, 8, 9, 4, 1, 2, 3, 4 become 3, 9, 8, 7, 4, 4, 3, 2, 1; the counts stay in place.
  if (!loops || nloops == 0) return;
  // A negative loop count is treated as a single loop, while zero has already returned above.
  const int n = nloops > 0 ? nloops : 1;
  int pos = 0;
  for (int l = 0; l < n; ++l) {
    if (pos >= loops_len) return;
    const int count = loops[pos];
    // The count is checked before its indices are touched. A negative count or one running past
    // the list ends the walk, leaving the loops before it reversed.
    if (count < 0 || pos + 1 + count > loops_len) return;
    int32_t* first = loops + pos + 1;
    for (int a = 0, b = count - 1; a < b; ++a, --b) {
      const int32_t tmp = first[a];
      first[a] = first[b];
      first[b] = tmp;
    }
    pos += count + 1;
  }
}

// Callers that need only the rotation pass null for s. False means no usable R was derived, so R
// must not be applied then.
bool scale_and_rotation(const gco_transform& M, double* s, gco_transform* R) {
  return derive_transform_values(M, R, s, nullptr) == 0;
}

}  // namespace

int rotate_cylinder(const gco_transform& G, gco::cylinder** c) { return rotate_frame(G, c); }
int scale_cylinder(double s, gco::cylinder** c) { return scale_point_radius(s, c); }
int translate_cylinder(const double* T, gco::cylinder** c) { return translate_frame(T, c); }
// The scale is not applied here. A caller that also changes the size has to scale before
// translating, otherwise the translation would be scaled as well.
int transform_cylinder(const gco_transform& G, gco::cylinder** c) { return transform_frame(G, c); }
int rotate_cone(const gco_transform& G, gco::cone** c) { return rotate_frame(G, c); }
int scale_cone(double s, gco::cone** c) { return scale_point_radius(s, c); }
int translate_cone(const double* T, gco::cone** c) { return translate_frame(T, c); }
int transform_cone(const gco_transform& G, gco::cone** c) { return transform_frame(G, c); }
int rotate_sphere(const gco_transform& G, gco::sphere** c) { return rotate_frame(G, c); }
int scale_sphere(double s, gco::sphere** c) { return scale_point_radius(s, c); }
int translate_sphere(const double* T, gco::sphere** c) { return translate_frame(T, c); }
int transform_sphere(const gco_transform& G, gco::sphere** c) { return transform_frame(G, c); }
int rotate_torus(const gco_transform& G, gco::torus** c) { return rotate_frame(G, c); }
int translate_torus(const double* T, gco::torus** c) { return translate_frame(T, c); }
int transform_torus(const gco_transform& G, gco::torus** c) { return transform_frame(G, c); }

// The torus has two radii and no single radius member, so it cannot share scale_point_radius. Both
// radii take the same factor.
int scale_torus(double s, gco::torus** c) {
  if (!c || !*c) return -1;
  for (double& v : (*c)->point) v *= s;
  (*c)->major_radius *= s;
  (*c)->minor_radius *= s;
  return 0;
}

int transform_vertex(const gco_transform& G, gco::vertex** v) {
  if (!v || !*v) return -1;
  apply_transform_point(G, (*v)->org);
  return 0;
}

int transform_espace(const gco_transform& G, gco::espace** e) {
  if (!e || !*e) return -1;
  vec_mult_mat3((*e)->origin, mat(G));
  // The product is written over one of its own factors, so mat3_multiply has to cope with an
  // output that is also an input.
  mat3_multiply(&(*e)->matrix[0][0], mat(G), &(*e)->matrix[0][0]);
  vec_add((*e)->origin, G.t, (*e)->origin);
  return 0;
}

int transform_axis_system(gco::espace** e, const gco_transform& M, const gco_transform& R,
                          double s, double d) {
  if (!e || !*e || (*e)->rec_type != GCO_ESPACE) return -1;
  gco::espace* es = *e;
  const int result = transform_espace(R, e);
  // After a mirror the three turned axes no longer form a right-handed set. The frame is rebuilt
  // from the turned x and y axes; if that fails, the turned matrix stays as it is.
  if (d < 0.0) {
    double x[3], y[3], local[3], frame[9];
    std::memcpy(x, es->matrix[0], sizeof x);
    std::memcpy(y, es->matrix[1], sizeof y);
    if (build_axis_system(es->origin, x, y, local, frame) == 0) {
      // frame holds the axes as columns; the orientation holds them as rows.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) es->matrix[i][j] = frame[3 * j + i];
    }
  }
  // The origin was turned by R in transform_espace, so it is scaled and only then shifted by M.t.
  // The matrix stays free of the scale, which is collected in the scale fields.
  for (int i = 0; i < 3; ++i) {
    es->origin[i] *= s;
    es->scale[i] *= s;
    es->origin[i] += M.t[i];
  }
  return result;
}

int transform_text(const gco_transform& M, gco::text** t) {
  if (!t || !*t) return -1;
  gco::text* tx = *t;
  double frame[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // M is read with its indices exchanged, so this is the transpose of M times orient. The
      // result goes into a separate array because orient is still being read.
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += M.m[k][i] * tx->orient[k][j];
      frame[i][j] = sum;
    }
  // The model position is frame * origin; moving it by T needs frame^-1 T. For an
  // orthonormal frame scaled by s that is frame^T T / s^2, not frame^T T.
  double det = 0.0;
  // The comparison is negated so that a determinant that is not a number is refused too. Nothing
  // in the text has been changed up to this point.
  matrix_determinant3(&frame[0][0], &det);
  if (!(std::fabs(det) > 1e-300)) return -1;
  const double(*a)[3] = frame;
  // These are the cofactors only; the division by det follows in the loop below.
  double inv[3][3] = {
      {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
       a[0][1] * a[1][2] - a[0][2] * a[1][1]},
      {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
       a[0][2] * a[1][0] - a[0][0] * a[1][2]},
      {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
       a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
  for (int i = 0; i < 3; ++i) {
    // With a frame of twice the identity and t = (4, 0, 0), det is 8 and the first cofactor 4, so
    // the origin shifts by 4 * 4 / 8 = 2, which the frame maps back to 4.
    double shift = 0.0;
    for (int k = 0; k < 3; ++k) shift += inv[i][k] * M.t[k] / det;
    tx->origin[i] += shift;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tx->orient[i][j] = frame[i][j];
  return 0;
}

int transform_cst(const gco_transform& M, gco::cst** c) {
  if (!c || !*c) return -1;
  gco::cst* cs = *c;
  gco_transform R;
  // If no rotation can be derived, the points still move by M but the constraint vectors stay as
  // they are, and the result is still 0.
  const bool turn = scale_and_rotation(M, nullptr, &R);
  for (int i = 0; cs->cst_pt_blk && i < cs->num_points; ++i) {
    gco::cst_point_block& b = cs->cst_pt_blk[i];
    apply_transform_point(M, b.cst_pt);
    // How many vectors a point owns is worked out from its constraints, so cst_vec must hold three
    // doubles for each one counted.
    const int nvec = cst_vector_count(b.constraints);
    for (int k = 0; turn && b.cst_vec && k < nvec; ++k) vec_mult_mat3(b.cst_vec + 3 * k, mat(R));
  }
  return 0;
}

int transform_sketch(const gco_transform& M, gco::sketch** s) {
  if (!s || !*s) return -1;
  // All three triples take the full matrix, so under a scale of 2 the direction (1, 0, 0) becomes
  // (2, 0, 0). Only the first triple is a position, so it alone receives the translation.
  for (int k = 0; k < 3; ++k) vec_mult_mat3((*s)->cpln + 3 * k, mat(M));
  vec_add((*s)->cpln, M.t, (*s)->cpln);
  return 0;
}

int transform_constraint(const gco_transform& M, gco::constraint** c) {
  if (!c || !*c) return -1;
  gco::constraint* con = *c;
  for (int i = 0; con->con_geoms && i < con->no_of_geoms; ++i) {
    // The help point is moved only when it is marked as used; otherwise its stored value stays
    // unchanged.
    gco::Constraint_geometry* g = con->con_geoms[i];
    if (g && g->use_help == 1) apply_transform_point(M, g->help_point);
  }
  return 0;
}

int rotate_view_3d(const gco_transform& M, const gco_transform& R, gco::view_3d** v) {
  if (!v || !*v) return -1;
  // The origin takes M, scale included, while the two view vectors take R and keep their length.
  // The translation is left to translate_view_3d, which has to run afterwards.
  vec_mult_mat3((*v)->origin, mat(M));
  vec_mult_mat3((*v)->xvec, mat(R));
  vec_mult_mat3((*v)->yvec, mat(R));
  return 0;
}

int translate_view_3d(const double* T, gco::view_3d** v) {
  if (!v || !*v) return -1;
  vec_add((*v)->origin, T, (*v)->origin);
  return 0;
}

int transform_view_3d(const gco_transform& M, const gco_transform& R, double s,
                      gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->record) return -1;
  auto** v = reinterpret_cast<gco::view_3d**>(&slot->record);
  gco::view_3d* view = *v;
  // The view's scale, depth range, perspective distance and window limits are all multiplied by s,
  // so the window keeps its proportion to the scaled model.
  for (double* f : {&view->scale, &view->zmin, &view->zmax, &view->pdist, &view->xmin,
                    &view->xmax, &view->ymin, &view->ymax})
    *f *= s;
  if (rotate_view_3d(M, R, v) != 0 || translate_view_3d(M.t, v) != 0) return -1;
  attributes* list = slot->attrs;
  for (int i = 0; list && list->items && i < list->count; ++i) {
    attribute& a = list->items[i];
    // Only attributes holding exactly three doubles are considered, so the three reads below stay
    // within the values. The name then decides: points take all of M, the clip normal only turns,
    // and other names are left alone.
    if (a.code != 444445 || a.kind != 'd' || a.count != 3 || !a.values) continue;
    double p[3] = {a.values[0].d, a.values[1].d, a.values[2].d};
    if (std::strcmp(a.name, "CAMERA_TARGET") == 0 || std::strcmp(a.name, "CLIP_PLANE_ORG") == 0)
      apply_transform_point(M, p);
    else if (std::strcmp(a.name, "CLIP_PLANE_NORM") == 0)
      vec_mult_mat3(p, mat(R));
    else
      continue;
    for (int k = 0; k < 3; ++k) a.values[k].d = p[k];
  }
  return 0;
}

int rotate_fsol(const gco_transform& G, gco::fsol** f) {
  if (!f || !*f) return -1;
  gco::fsol* fs = *f;
  // This turns all npts triples, so it suits layouts in which each triple is a position or a
  // direction. Layout 2 needs the variant below.
  for (int i = 0; fs->points && i < fs->npts; ++i) vec_mult_mat3(fs->points + 3 * i, mat(G));
  for (int i = 0; fs->facets && i < fs->nfac; ++i) vec_mult_mat3(fs->facets[i].normal, mat(G));
  return 0;
}

int rotate_fsol_uv_layout(const gco_transform& G, gco::fsol** f) {
  if (!f || !*f) return -1;
  gco::fsol* fs = *f;
  // The array is taken as three blocks of equal size, of which the first two are turned. With npts
  // = 12 the first 8 triples turn and the last 4 keep their values.
  const int n = 2 * (fs->npts / 3);
  for (int i = 0; fs->points && i < n; ++i) vec_mult_mat3(fs->points + 3 * i, mat(G));
  for (int i = 0; fs->facets && i < fs->nfac; ++i) vec_mult_mat3(fs->facets[i].normal, mat(G));
  return 0;
}

int translate_fsol(int layout, const double* T, gco::fsol** f) {
  if (!f || !*f) return -1;
  gco::fsol* fs = *f;
  // Only positions may be shifted. Any triples stored after them in the same array are not
  // positions and must not receive T.
  const int n = fsol_position_count(layout, fs->npts);
  for (int i = 0; fs->points && i < n; ++i) vec_add(fs->points + 3 * i, T, fs->points + 3 * i);
  return 0;
}

int transform_fsol(int layout, const gco_transform& M, gco::fsol** f) {
  if (!f || !*f) return -1;
  double s = 0.0;
  gco_transform R;
  // Scale and rotation are derived before anything is written, so a refused transform leaves the
  // solid unchanged.
  if (!scale_and_rotation(M, &s, &R)) return -1;
  gco::fsol* fs = *f;
  const int n = fsol_position_count(layout, fs->npts);
  // The scale reaches the positions only, whereas the rotation below also covers the facet normals
  // and further triples. The translation comes last, so it is neither scaled nor turned.
  for (int i = 0; fs->points && i < 3 * n; ++i) fs->points[i] *= s;
  const int turned = layout == 2 ? rotate_fsol_uv_layout(R, f) : rotate_fsol(R, f);
  const int moved = translate_fsol(layout, M.t, f);
  return (turned != 0 || moved != 0) ? -1 : 0;
}

// Only the order of the indices in each loop changes; points and facet normals are left alone.
// transform_fsol does not call this, so a caller that mirrors has to do so itself.
void reverse_fsol_facets(gco::fsol* f, int /*layout*/) {
  if (!f || !f->facets) return;
  for (int i = 0; i < f->nfac; ++i)
    reverse_loops(f->facets[i].nloops, f->facets[i].loops, f->facets[i].loops_len);
}

int transform_fsol2(const gco_transform& M, gco::fsol2** f) {
  if (!f || !*f) return -1;
  gco_transform R;
  if (!scale_and_rotation(M, nullptr, &R)) return -1;
  gco::fsol2* fs = *f;
  for (int i = 0; fs->points && i < fs->npts; ++i) apply_transform_point(M, fs->points + 3 * i);
  // Normals only turn: scaling them would leave them non-unit.
  for (int i = 0; fs->normals && i < fs->npts; ++i) vec_mult_mat3(fs->normals + 3 * i, mat(R));
  return 0;
}

void reverse_fsol2_facets(gco::fsol2* f) {
  if (!f || !f->facets) return;
  for (int i = 0; i < f->nfac; ++i)
    reverse_loops(f->facets[i].nloops, f->facets[i].loops, f->facets[i].loops_len);
}

int scale_fsol_points(double s, gco::fsol** f, int layout) {
  if (!f || !*f) return -1;
  // Takes just the leading position triples, as the layout defines them, so direction or parameter
  // triples behind them keep their values.
  const int n = fsol_position_count(layout, (*f)->npts);
  for (int i = 0; (*f)->points && i < 3 * n; ++i) (*f)->points[i] *= s;
  return 0;
}

int scale_fsol2_points(double s, gco::fsol2** f) {
  if (!f || !*f) return -1;
  for (int i = 0; (*f)->points && i < 3 * (*f)->npts; ++i) (*f)->points[i] *= s;
  return 0;
}

// The angle is in radians, unlike the degrees used by rotated_angle_deg. The nine values are
// written row by row, so m must have room for all of them.
void make_z_rotation_matrix(double angle, double* m) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  std::memcpy(m, r, sizeof r);
}

// Turns the unit vector at phi degrees and measures the result against the x axis. That angle does
// not tell above from below, so the sign of y decides: a vector turned to (0, -1, 0) measures 90
// and is returned as 270.
double rotated_angle_deg(const double* G, double phi) {
  const double pi = 3.141592653589793;
  const double t = phi * pi / 180.0;
  double u[3] = {std::cos(t), std::sin(t), 0.0};
  vec_mult_mat3(u, G);
  unitise_vector(u);
  const double x_axis[3] = {1.0, 0.0, 0.0};
  const double a = vec_angle(u, x_axis) * 180.0 / pi;
  return u[1] < 0.0 ? 360.0 - a : a;
}

int rotate_dim2_term_symbols(gco::dimension2* dim, int first, double angle) {
  // A first index outside the symbol list is not an error: nothing is turned and the result is 0.
  if (!dim || !dim->term_symbols || first < 0 || first >= dim->nsymbols) return 0;
  double rot[9];
  make_z_rotation_matrix(angle, rot);
  for (int i = first; i < dim->nsymbols; ++i) {
    gco::dim2_symbol* sym = dim->term_symbols[i];
    if (!sym) continue;
    // Each symbol turns about the drawing origin, not about itself. The same matrix then updates
    // its angle, so position and direction stay in step; the argument is in radians, sym->angle in
    // degrees.
    double p[3] = {sym->position.x, sym->position.y, 0.0};
    vec_mult_mat3(p, rot);
    sym->position.x = p[0];
    sym->position.y = p[1];
    sym->angle = rotated_angle_deg(rot, sym->angle);
  }
  return 0;
}

int transform_ditto(gco::ditto** dt, const gco_transform& M, const gco_transform& R, double s) {
  if (!dt || !*dt || (*dt)->rec_type != GCO_DITTO) return -1;
  gco::ditto* d = *dt;
  d->scale *= s;
  // The transform holds nine matrix values followed by the translation. The translation takes all
  // of M, but the matrix takes only R, because the size is kept in d->scale: a scale of 1.5 with s
  // = 2 becomes 3, and using M would count the factor twice.
  double* t = d->transform + 9;
  apply_transform_point(M, t);
  mat3_multiply(d->transform, mat(R), d->transform);
  return 0;
}
