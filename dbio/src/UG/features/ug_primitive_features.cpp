// Primitive solids as NX features, Parasolid bodies or kestrow bodies.
#include "dbio/src/UG/features/ug_primitive_features.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "brep/shapes/block_pyramid_brep.h"
#include "dbio/src/UG/features/profiles_ug.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "dbio/src/UG/features/ug_sweep_features.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/entities/ug_surfaces.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "parasolid/bridge/contour_ps.h"
#include "parasolid/bridge/primitive_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "platform/nxopen/uf.h"

namespace {

bool feat_diags() { return write_options.feat_diags != 0; }

constexpr int k_solid_body_type = 5601;  // UF_MODL_ask_body_type of a solid

// The sub-record of primitive gco_id when it is a psol of one of the kinds, else null.
template <class T>
T* prim_of(gco_block* block, int count, int gco_id, std::initializer_list<int> kinds) {
  // An id at or past count gives null, and so does a matching primitive without a sub-record. The
  // cast to T is unchecked, so each kind a caller lists must be one whose sub-record really is a
  // T.
  const gco_slot* s = gco_id < count ? gco_slot_at(block, gco_id) : nullptr;
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_PSOL || !s->record) return nullptr;
  const auto* p = static_cast<const gco::psol*>(s->record);
  for (int k : kinds)
    if (p->kind == k) return static_cast<T*>(p->prim);
  return nullptr;
}

// Returns -1 so that a writer can end with this call. It does not set the write status;
// wr_primitive_feature_ug does that for a writer that failed.
int no_primitive(int gco_id, const char* what) {
  progress_error("ERROR : gco id %d is no %s primitive\n", gco_id, what);
  return -1;
}

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A new kernel partition made current, for a body built in NX's Parasolid session.
int new_partition() {
  // The partition is made current only if it could be created, and both failures share one
  // message. On a nonzero result the caller must not go on to build a body.
  tag_t partition = 0;
  int s = UF_PS_create_partition(&partition);
  if (s == 0) s = UF_PS_set_current_partition(partition);
  if (s != 0) report_uf_error("Creating Parasolid partition", s);
  return s;
}

std::vector<tag_t> list_items(nx_list_p list) {
  std::vector<tag_t> out;
  int n = 0;
  // A list that cannot be counted gives an empty vector and an item that cannot be read is left
  // out, so the result may be shorter than the list.
  if (UF_MODL_ask_list_count(list, &n) != 0) return out;
  for (int i = 0; i < n; ++i) {
    tag_t t = 0;
    if (UF_MODL_ask_list_item(list, i, &t) == 0) out.push_back(t);
  }
  return out;
}

// Deletes the features of a list; 0 or NX's status (reported with `label`).
int delete_features(nx_list_p features, const char* label) {
  // This removes the features from the part. The list itself still belongs to the caller, who
  // frees it with UF_MODL_delete_list.
  const int s = UF_MODL_delete_feature(features);
  if (s != 0) report_uf_error(label, s);
  return s;
}

// Body type of a feature's body: 0 with *type, or the failing status (reported).
int feature_body_type(tag_t feature, tag_t* body, int* type) {
  *body = 0;
  *type = 0;
  // The body type can only be asked once the body is known. When either call fails *type is still
  // 0, which no caller takes for a solid.
  int s = UF_MODL_ask_feat_body(feature, body);
  if (s != 0) return report_uf_error("Failure to ask feature body", s);
  s = UF_MODL_ask_body_type(*body, type);
  if (s != 0) report_uf_error("Failure to ask feature body type", s);
  return s;
}

// The one feature of an extrusion or revolution from a profile builder, checked solid.
struct sweep_texts {
  const char* sheet;       // "ERROR : Sheet body created as ... Feature\n"
  const char* fallback;    // "ERROR : ... processing will be used for this feature\n"
  const char* del;         // "Failure to delete sheet body ... feature"
  const char* more;        // "ERROR : more than 1 ... solid created\n"
  // Used as the printf format itself with the primitive kind as argument, so it must hold exactly
  // one %d. The other texts are not formats.
  const char* ok;          // "INFO : ... for primtype %d created OK\n"
};

// Three outcomes. One solid feature gives 0 and its tag. Several features also give 0, but *tag is
// not set and the write status is, so no direct writer runs after them. No feature, or one that is
// not solid, gives -1, which makes smart_then_direct turn to the direct writer.
int take_single_solid_feature(nx_list_p features, const sweep_texts& t, int kind, tag_t* tag) {
  const std::vector<tag_t> made = list_items(features);
  if (made.size() > 1) {
    progress_error("%s", t.more);
    run_status.write_status = 1;
    return 0;
  }
  if (made.empty()) return -1;
  tag_t body = 0;
  int type = 0;
  if (feature_body_type(made[0], &body, &type) == 0 && type == k_solid_body_type) {
    *tag = made[0];
    if (feat_diags()) progress_info(t.ok, kind);
    return 0;
  }
  progress_error("%s", t.sheet);
  progress_error("%s", t.fallback);
  // The sheet feature has to go before the fallback runs, otherwise it would stay in the part
  // beside the solid made in its place.
  delete_features(features, t.del);
  run_status.write_status = 1;
  return -1;
}

}  // namespace

// ---- the writers ----

int wr_cone_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::prot>(block, count, gco_id, {4});
  if (!p) return no_primitive(gco_id, "cone");
  double base[3], top[3];
  double r[2] = {p->radius1, p->radius2};
  const char* r_exp[2] = {p->radius1_exp, p->radius2_exp};
  for (int i = 0; i < 3; ++i) base[i] = p->base_point[i], top[i] = p->top_point[i];
  // A point cone is built from its wide end.
  if (r[0] < 0.001) {
    // Points, radii and expressions are swapped together so that each radius stays with its own
    // end and text. Radii 0 and 5 from (0,0,0) to (0,0,10) become radii 5 and 0 from (0,0,10), and
    // the axis computed next points along -z with a height of 10.
    for (int i = 0; i < 3; ++i) std::swap(base[i], top[i]);
    std::swap(r[0], r[1]);
    std::swap(r_exp[0], r_exp[1]);
  }
  double axis[3] = {top[0] - base[0], top[1] - base[1], top[2] - base[2]};
  // The squared length is tested, so the limit is a height of about 3.2e-5. It must come before
  // the division by h, which would otherwise divide by zero for equal points.
  if (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] < 1e-9) {
    progress_error("ERROR : in cone definition - zero height\n");
    return -1;
  }
  const double h = length3(axis);
  for (double& a : axis) a /= h;
  const std::string height = feature_expression_string(p->height_exp, h);
  std::string d[2] = {diameter_expression_ug(r_exp[0], r[0]), diameter_expression_ug(r_exp[1], r[1])};
  // NX takes plain char pointers, so these point into the strings in d, which must not change or
  // go away before the cone is made.
  char* diameters[2] = {d[0].data(), d[1].data()};
  const int s = UF_MODL_create_cone1(UF_NULLSIGN, base, height.c_str(), diameters, axis, tag);
  if (s != 0) report_uf_error("Failure to create cone solid", s);
  return s;
}

int wr_cylinder_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::prot>(block, count, gco_id, {3});
  if (!p) return no_primitive(gco_id, "cylinder");
  double axis[3] = {p->top_point[0] - p->base_point[0], p->top_point[1] - p->base_point[1],
                    p->top_point[2] - p->base_point[2]};
  // Same limit as for the cone: a squared length below 1e-9 means no usable height, and the axis
  // could not be normalised.
  if (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] < 1e-9) {
    progress_error("ERROR : in cylinder definition - zero height\n");
    return -1;
  }
  const double h = length3(axis);
  for (double& a : axis) a /= h;
  const std::string height = feature_expression_string(p->height_exp, h);
  // radius2 is the outer radius and is made first; radius1 is the bore, and one of 1e-6 or less
  // means a full cylinder.
  const std::string d = diameter_expression_ug(p->radius2_exp, p->radius2);
  int s = UF_MODL_create_cyl1(UF_NULLSIGN, p->base_point, height.c_str(), d.c_str(), axis, tag);
  if (s != 0) return report_uf_error("Failure to create cylinder", s);
  if (p->radius1 > 1e-6) {
    // The bore: the same height, by the name the outer cylinder gave it.
    const std::string again = feature_expression_string(height.c_str(), h);
    const std::string di = diameter_expression_ug(p->radius1_exp, p->radius1);
    tag_t inner = 0;
    // UF_NEGATIVE makes NX subtract this cylinder from the body just created. The tag returned
    // afterwards is that of the bore, the later of the two features on the same body.
    s = UF_MODL_create_cyl1(UF_NEGATIVE, p->base_point, again.c_str(), di.c_str(), axis, &inner);
    if (s != 0) return report_uf_error("Failure to create inner cylinder", s);
    *tag = inner;
  }
  return s;
}

int wr_block_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::ppipd>(block, count, gco_id, {2});
  if (!p) return no_primitive(gco_id, "parallelepiped");
  const double right = std::numbers::pi / 2;
  // The three angles between the edges decide the route. Each must lie within a factor of 0.00001
  // of a right angle, that is between about 89.9991 and 90.0009 degrees, or the block counts as
  // skew, since NX's block feature can only be rectangular.
  const double angles[3] = {vec_angle(p->x_axis, p->y_axis), vec_angle(p->y_axis, p->z_axis),
                            vec_angle(p->x_axis, p->z_axis)};
  bool square = true;
  for (double a : angles) square = square && a >= 0.99999 * right && a <= 1.00001 * right;
  if (!square) {
    // A skew block: its B-rep built in NX's Parasolid session.
    gco_block scratch;
    if (block_to_brep(&block->slots[gco_id], &scratch) != 0) return -1;
    int body = -1;
    int s = new_partition();
    // The body is built from the scratch B-rep only if the new partition is current. Scratch is
    // released on success and failure alike before the result is judged, and a zero status without
    // a body still counts as a failure.
    if (s == 0) s = wr_brep_solid_ps(&scratch, 0, &body);
    release_scratch_block(&scratch);
    if (s != 0 || body <= 0) return s != 0 ? s : -1;
    *tag = body;
    *ps_body = 1;
    return 0;
  }
  double mtx[9], z[3];
  int s = UF_MTX3_initialize(p->x_axis, p->y_axis, mtx);
  if (s != 0) return report_uf_error("Failure to create matrix for block", s);
  // NX builds a right-handed frame from the first two edges, so z is X x Y whatever direction the
  // third edge has.
  UF_MTX3_z_vec(mtx, z);
  double corner[3] = {p->origin[0], p->origin[1], p->origin[2]};
  double w[3] = {p->z_axis[0], p->z_axis[1], p->z_axis[2]};
  vec_normalize(w);
  // The edges are known to be square here, so w is either z or its opposite. With origin (0,0,0),
  // a third edge along (0,0,-1) and a size of 5, z is (0,0,1) and the corner moves to (0,0,-5),
  // from where the block rises to the origin.
  int equal = 0;
  UF_VEC3_is_equal(w, z, 1e-6, &equal);
  if (!equal)  // the third edge runs against X x Y: the block starts that edge lower
    for (int i = 0; i < 3; ++i) corner[i] -= p->sizes[2] * z[i];
  tag_t matrix = 0, csys = 0, old = 0;
  s = UF_CSYS_create_matrix(mtx, &matrix);
  if (s != 0) return report_uf_error("Failure to create matrix object for block", s);
  const double origin[3] = {0, 0, 0};
  s = UF_CSYS_create_csys(origin, matrix, &csys);
  if (s != 0) return report_uf_error("Failure to create CSYS for block", s);
  // NX lays a block's edges along the axes of the WCS, so the WCS has to be turned to the block's
  // frame first. The user's one is kept in old and must be put back.
  s = UF_CSYS_ask_wcs(&old);
  if (s != 0) return report_uf_error("Failure to get current CSYS for block", s);
  s = UF_CSYS_set_wcs(csys);
  if (s != 0) return report_uf_error("Failure to change to CSYS for block", s);
  std::string len[3];
  for (int i = 0; i < 3; ++i) len[i] = feature_expression_string(p->sizes_exp[i], p->sizes[i]);
  char* lens[3] = {len[0].data(), len[1].data(), len[2].data()};
  s = UF_MODL_create_block1(UF_NULLSIGN, corner, lens, tag);
  if (s != 0) report_uf_error("Failure to create block", s);
  // The old WCS is set back even when the block failed, because everything made later would
  // otherwise use the block's axes. A creation error takes precedence over an error from this call
  // in the result.
  const int r = UF_CSYS_set_wcs(old);
  if (r != 0) report_uf_error("Failure to change to current CSYS for block", r);
  return s != 0 ? s : r;
}

int wr_sphere_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::prot>(block, count, gco_id, {1});
  if (!p) return no_primitive(gco_id, "sphere");
  // For a sphere the radius is in radius2 and the centre in base_point; the other point and radius
  // are not used.
  const std::string d = diameter_expression_ug(p->radius2_exp, p->radius2);
  const int s = UF_MODL_create_sphere1(UF_NULLSIGN, p->base_point, d.c_str(), tag);
  if (s != 0) report_uf_error("Failure to create sphere solid", s);
  return s;
}

int wr_torus_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::prot>(block, count, gco_id, {5});
  if (!p) return no_primitive(gco_id, "torus");
  double a[3] = {p->top_point[0] - p->base_point[0], p->top_point[1] - p->base_point[1],
                 p->top_point[2] - p->base_point[2]};
  if (a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < 1e-9) {
    progress_error("ERROR : in torus definition - degenerate axis vector");
    return -1;
  }
  vec_normalize(a);
  // u normal to a from a's two largest components.
  int i = 0, j = std::fabs(a[1]) >= std::fabs(a[2]) ? 1 : 2;
  if (std::fabs(a[0]) < std::fabs(a[1]) && std::fabs(a[0]) < std::fabs(a[2])) i = 1, j = 2;
  double u[3] = {0, 0, 0}, w[3];
  u[i] = a[j];
  u[j] = -a[i];
  vec_cross(a, u, w);
  vec_normalize(w);
  // u is not of unit length until now. The product of w and a, both unit and at right angles,
  // gives it length 1 in the same direction, which the frame below relies on.
  vec_cross(w, a, u);
  // The arc's plane: X -a, Y u (so Z -w); its centre in that frame.
  const double m[9] = {-a[0], u[0], -w[0], -a[1], u[1], -w[1], -a[2], u[2], -w[2]};
  tag_t matrix = 0;
  if (create_matrix_ug(m, &matrix) != 0) return -1;
  // The circle that is swept sits at distance radius1 from the torus centre, along u, and has
  // radius2 as its own radius.
  const double c[3] = {p->base_point[0] + p->radius1 * u[0], p->base_point[1] + p->radius1 * u[1],
                       p->base_point[2] + p->radius1 * u[2]};
  nx_curve_arc arc;
  arc.matrix_tag = matrix;
  arc.start_angle = 0;
  arc.end_angle = 2 * std::numbers::pi;
  const double x[3] = {-a[0], -a[1], -a[2]}, mz[3] = {-w[0], -w[1], -w[2]};
  // An NX arc takes its centre in the coordinates of its matrix, not in absolute ones, hence the
  // dot products with the three axes.
  arc.arc_center[0] = vec_dot(c, x);
  arc.arc_center[1] = vec_dot(c, u);
  arc.arc_center[2] = vec_dot(c, mz);
  arc.radius = p->radius2;
  tag_t circle = 0;
  int s = UF_CURVE_create_arc(&arc, &circle);
  if (s != 0) return report_uf_error("Failure to create torus arc", s);
  // The plain circle is the default profile. With smart_sketch a sketch made from it takes its
  // place, and if that fails the circle is still used, so the torus does not depend on the sketch.
  tag_t profile = circle;
  if (write_options.smart_sketch) {
    const double cpln[9] = {c[0], c[1], c[2], x[0], x[1], x[2], u[0], u[1], u[2]};
    if (ug_diagnostics_on()) {
      progress_info("INFO : cpln = \n");
      for (int k = 0; k < 9; ++k) progress_info("%f%c", cpln[k], k % 3 == 2 ? '\n' : ' ');
    }
    tag_t sketch = 0;
    if (sketch_from_curves_ug(&circle, 1, cpln, &sketch) == 0 && sketch) profile = sketch;
    else progress_error("Error creating sketch - using curve\n");
  }
  nx_list_p objects = nullptr, features = nullptr;
  UF_MODL_create_list(&objects);
  UF_MODL_put_list_item(objects, profile);
  // The limits of a revolution are in degrees, while the arc's angles above are in radians.
  char* limits[2] = {const_cast<char*>("0.0"), const_cast<char*>("360.0")};
  char* offsets[2] = {const_cast<char*>("0.0"), const_cast<char*>("0.0")};
  s = UF_MODL_create_revolution(objects, nullptr, limits, offsets, nullptr, 0, 1, p->base_point, a,
                                UF_NULLSIGN, &features);
  UF_MODL_delete_list(&objects);
  if (s != 0) report_uf_error("Failure to create torus arc", s);
  // A failed revolution leaves made empty, so it ends in the same error branch as a revolution
  // that gave no feature or several. The tags are copied before the feature list is freed.
  const std::vector<tag_t> made = s == 0 ? list_items(features) : std::vector<tag_t>();
  if (features) UF_MODL_delete_list(&features);
  if (made.size() != 1) {
    progress_error("ERROR : creating torus as revolution\n");
    run_status.write_status = 1;
    return -1;
  }
  *tag = made[0];
  return 0;
}

int wr_pyramid_solid_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::pprmd>(block, count, gco_id, {9});
  if (!p) return no_primitive(gco_id, "pyramid");
  // This works on the contour curves in the block itself and must run before pyramid_to_brep,
  // which takes that block as its source.
  if (fix_pcurve_coincident_ends(p->n_curves, p->curve_ids, block) != 0) {
    progress_error("ERROR : in contour curves for pyramid primitive\n");
    return -1;
  }
  gco_block scratch;
  if (pyramid_to_brep(&block->slots[gco_id], block, &scratch) != 0) return -1;
  // Scratch holds the pyramid's B-rep with the solid at index 0. ps_body stays 0, so
  // wr_primitive_feature_ug uses the tag as an NX object without converting it.
  const int s = wr_solid_ug(&scratch, 0, tag);
  if (s == 0) progress_info("INFO : Pyramid solid successfully created via Parasolid\n");
  release_scratch_block(&scratch);
  return s;
}

namespace {

// Needs a profile whose curves and frame are filled in. When no sketch comes out, even with a zero
// status from the call, it returns -1; both sketch routes then stop and smart_then_direct goes on
// to the direct writer.
int sketch_or_curves(ug_primitive_profile& pr, tag_t* profile_tag) {
  tag_t sketch = 0;
  if (sketch_from_curves_ug(pr.curves.data(), static_cast<int>(pr.curves.size()), pr.frame,
                            &sketch) != 0 || !sketch) {
    progress_error("Error creating sketch from curves - using curves\n");
    return -1;
  }
  *profile_tag = sketch;
  return 0;
}

}  // namespace

int wr_extrude_from_prim_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const gco_slot* slot = gco_id < count ? gco_slot_at(block, gco_id) : nullptr;
  const auto* psol = slot && slot->header && slot->header->type == GCO_PSOL
                         ? static_cast<const gco::psol*>(slot->record) : nullptr;
  if (!psol) return no_primitive(gco_id, "solid");
  ug_primitive_profile pr;
  // A block (2) and a cylinder (3) have a constant section, so they can be extruded. Other kinds
  // are refused before a profile is built.
  if (psol->kind != 2 && psol->kind != 3) {
    progress_error("Unsupported primitive type '%d' for conversion to extrude\n", psol->kind);
    return -1;
  }
  const int built = psol->kind == 3 ? cylinder_profile_ug(block, gco_id, &pr)
                                    : ppiped_profile_ug(block, gco_id, &pr);
  if (built != 0) {
    progress_error("Error processing cylinder parms for extrude\n");
    return -1;
  }
  tag_t sketch = 0;
  if (sketch_or_curves(pr, &sketch) != 0) return -1;
  nx_list_p objects = nullptr, features = nullptr;
  UF_MODL_create_list(&objects);
  UF_MODL_put_list_item(objects, sketch);
  // These point into the strings of pr, so pr must not change before the extrusion is made.
  char* limits[2] = {pr.limits[0].data(), pr.limits[1].data()};
  char* offsets[2] = {pr.offsets[0].data(), pr.offsets[1].data()};
  int s = UF_MODL_create_extrusion(objects, nullptr, pr.taper.c_str(), limits, offsets, nullptr, 0,
                                   1, pr.direction, UF_NULLSIGN, &features);
  UF_MODL_delete_list(&objects);
  // An NX failure sets the write status here and comes back unchanged; smart_then_direct then
  // tries the direct writer.
  if (s != 0) {
    report_uf_error("Creating Extruded Solid", s);
    run_status.write_status = 1;
    return s;
  }
  const sweep_texts t = {"ERROR : Sheet body created as Extruded Feature\n",
                         "ERROR : Cylinder primitive processing will be used for this feature\n",
                         "Failure to delete sheet body extruded feature",
                         "ERROR : more than 1 Extruded solid created\n",
                         "INFO : Extrusion for primtype %d created OK\n"};
  s = take_single_solid_feature(features, t, psol->kind, tag);
  // The list is freed last because take_single_solid_feature reads it and may still need it to
  // delete a sheet feature.
  UF_MODL_delete_list(&features);
  return s;
}

int wr_revolve_from_prim_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const gco_slot* slot = gco_id < count ? gco_slot_at(block, gco_id) : nullptr;
  const auto* psol = slot && slot->header && slot->header->type == GCO_PSOL
                         ? static_cast<const gco::psol*>(slot->record) : nullptr;
  if (!psol) return no_primitive(gco_id, "solid");
  ug_primitive_profile pr;
  // A sphere (1) and a cone (4) are solids of revolution; each has its own profile builder, which
  // also supplies the axis point and direction used below.
  if (psol->kind == 1) {
    if (sphere_profile_ug(block, gco_id, &pr) != 0) {
      progress_error("Error processing sphere parms for revolve\n");
      return -1;
    }
  } else if (psol->kind == 4) {
    if (cone_profile_ug(block, gco_id, &pr) != 0) {
      progress_error("Error processing cone parms for revolve\n");
      return -1;
    }
  } else {
    progress_error("Unsupported primitive type '%d' for conversion to revolve\n", psol->kind);
    return -1;
  }
  tag_t sketch = 0;
  if (sketch_or_curves(pr, &sketch) != 0) return -1;
  nx_list_p objects = nullptr, features = nullptr;
  UF_MODL_create_list(&objects);
  UF_MODL_put_list_item(objects, sketch);
  // The turn is a full one in degrees, with no offsets, so the limits are fixed texts and not
  // taken from the profile.
  char* limits[2] = {const_cast<char*>("0.0"), const_cast<char*>("360.0")};
  char* offsets[2] = {const_cast<char*>("0.0"), const_cast<char*>("0.0")};
  int s = UF_MODL_create_revolution(objects, nullptr, limits, offsets, nullptr, 0, 1, pr.axis_point,
                                    pr.direction, UF_NULLSIGN, &features);
  UF_MODL_delete_list(&objects);
  if (s != 0) {
    report_uf_error("Creating Revolved Solid", s);
    run_status.write_status = 1;
    return s;
  }
  const sweep_texts t = {"ERROR : Sheet body created as Revolved Feature\n",
                         "ERROR : Primitive processing will be used for this feature\n",
                         "Failure to delete sheet body revolved feature",
                         "ERROR : more than 1 Revolved solid created\n",
                         "INFO : Revolved for primtype %d created OK\n"};
  s = take_single_solid_feature(features, t, psol->kind, tag);
  UF_MODL_delete_list(&features);
  return s;
}

int wr_thicken_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::pofst>(block, count, gco_id, {12});
  if (!p) return no_primitive(gco_id, "offset");
  // The sheet: an open solid, the open solid owning a face, or a psurface's B-surface.
  tag_t sheet = 0;
  // sheet_id may name a face, in which case the face's solid is used instead. That second id is
  // checked against count again, as it comes from the record.
  int source = p->sheet_id;
  const gco_slot* s = source < count ? gco_slot_at(block, source) : nullptr;
  if (s && s->id >= 0 && s->header && s->header->type == GCO_FACE && s->record) {
    source = static_cast<const gco::face*>(s->record)->solid;
    s = source < count ? gco_slot_at(block, source) : nullptr;
  }
  // 0 stands for a slot that cannot be used. Neither branch below then applies, sheet stays 0, and
  // the error after them is given.
  const int type = s && s->id >= 0 && s->header && s->record ? s->header->type : 0;
  if (type == GCO_OSOLID) {
    if (const int r = wr_open_solid_ug(block, count, source, &sheet)) return r;
  } else if (type == GCO_PSURFACE) {
    if (const int r = wr_psurface_ug(static_cast<const gco::psurface*>(s->record), &sheet)) return r;
  }
  // This also catches entities of a type that cannot supply a sheet, and writers that returned 0
  // without making one.
  if (!sheet) {
    report_uf_error("Failure to create thicken sheet feature", NXK_ERR_WRONG_TYPE);
    progress_error("ERROR : no sheet to thicken for offset primitive %d\n", gco_id);
    return -1;
  }
  // Each offset is passed as text, from its expression and its value, because NX takes the two
  // thicknesses as expressions.
  const std::string first = feature_expression_string(p->offset1_exp, p->offset1);
  const std::string second = feature_expression_string(p->offset2_exp, p->offset2);
  const int r = UF_MODL_create_thicken_sheet(sheet, first.c_str(), second.c_str(), UF_NULLSIGN, tag);
  if (r != 0) report_uf_error("Failure to create thicken sheet feature", r);
  return r;
}

int wr_tube_feature_ug(gco_block* block, int count, int gco_id, tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  const auto* p = prim_of<gco::ppipe>(block, count, gco_id, {7});
  if (!p) return no_primitive(gco_id, "pipe");
  nx_list_p guides = nullptr;
  int s = UF_MODL_create_list(&guides);
  if (s != 0) return report_uf_error("adding guide curve to list", s);
  std::vector<tag_t> curves;
  // A path curve that is missing or cannot be written ends the tube at once, since a gap in the
  // path could not be swept.
  for (int i = 0; i < p->n_path && p->path_ids; ++i) {
    const int id = p->path_ids[i];
    gco_slot* g = id < count ? gco_slot_at(block, id) : nullptr;
    tag_t curve = 0;
    s = g && g->id >= 0 && g->header ? wr_edge_curve_ug(g, &curve) : -1;
    if (s == 0) s = UF_MODL_put_list_item(guides, curve);
    if (s != 0) {
      report_uf_error("adding guide curve to list", s);
      UF_MODL_delete_list(&guides);
      return s;
    }
    if (ug_diagnostics_on()) progress_info("<FEAT> - Guide curve %d - tag id %d\n", id, curve);
    set_ent_name_ug(curve);
    curves.push_back(curve);
  }
  std::string d[2] = {diameter_expression_ug(p->outer_radius_exp, p->outer_radius),
                      diameter_expression_ug(p->inner_radius_exp, p->inner_radius)};
  // NX expects the outer diameter first and the inner one second. Both pointers lead into d.
  char* diameters[2] = {d[0].data(), d[1].data()};
  nx_list_p features = nullptr;
  s = UF_MODL_create_tube(guides, diameters, UF_NULLSIGN, &features);
  if (s != 0) {
    report_uf_error("UF_MODL_create_tube", s);
    report_uf_error("Creating Tube/Cable", s);
    run_status.write_status = 1;
  } else {
    int n = 0;
    UF_MODL_ask_list_count(features, &n);
    // As with the sketch routes, several features return 0 without a tag, so the Parasolid retry
    // in wr_primitive_feature_ug does not run.
    if (n > 1) {
      progress_error("ERROR : more than 1 Extruded solid created\n");
      run_status.write_status = 1;
    } else {
      tag_t feature = 0, body = 0;
      int type = 0;
      s = UF_MODL_ask_list_item(features, 0, &feature);
      if (s != 0) report_uf_error("UF_MODL_ask_list_item", s);
      else s = feature_body_type(feature, &body, &type);
      // The tag given back is the body, not the feature. wr_primitive_feature_ug therefore treats
      // a pipe as a finished solid and adds no feature name or list entry for it.
      if (s == 0 && type == k_solid_body_type) {
        *tag = body;
      } else {
        progress_error("ERROR : Sheet body created as Tube/Cable Feature\n");
        progress_error("ERROR : Tube/Cable primitive processing will be used for this feature\n");
        delete_features(features, "Failure to delete sheet body Tube/Cable feature");
        s = -1;
      }
    }
  }
  // The path curves were made just to guide the tube, so they are hidden, whether or not the tube
  // succeeded.
  for (tag_t c : curves) UF_OBJ_set_blank_status(c, 1);
  if (features) UF_MODL_delete_list(&features);
  UF_MODL_delete_list(&guides);
  return s;
}

// ---- the dispatch ----

namespace {

// A kind's writer through NX's Parasolid session: a new partition current, then the build.
int ps_route(int (*build)(const gco_slot*, gco_block*, int*), gco_block* block, int gco_id,
             tag_t* tag, int* ps_body) {
  *tag = 0;
  *ps_body = 0;
  // The partition must be current before build runs, since the body is made in it. build gets the
  // slot, the block and the place for the body; a status of 0 with no positive body tag still
  // fails with -1.
  if (const int s = new_partition()) return s;
  int body = -1;
  const int s = build(&block->slots[gco_id], block, &body);
  if (s != 0 || body <= 0) return s != 0 ? s : -1;
  *tag = body;
  *ps_body = 1;
  return 0;
}

// Kinds 16 to 26 index the table from 0, so 19 gives entry 3, "Primitive Pocket". Null tells
// wr_primitive_feature_ug that the kind is unsupported. A new label must go in at the place its
// kind has.
const char* form_feature_label(int kind) {
  static const char* labels[] = {"Primitive Hole",   "Primitive Slot",   "Primitive Groove",
                                 "Primitive Pocket", "Primitive Boss",   "Primitive Pad",
                                 "Primitive User",   "Primitive Fillet", "Primitive Draft",
                                 "Primitive Chamfer", "Primitive Shell"};
  if (kind >= 16 && kind <= 26) return labels[kind - 16];
  if (kind == 30) return "Primitive Variable Fillet";
  if (kind == 31) return "Primitive Thickness";
  return nullptr;
}

using writer = int (*)(gco_block*, int, int, tag_t*, int*);

// The sketch route first with smart_sketch, then the direct writer under its own label.
int smart_then_direct(writer sketch_route, const char* sketch_label, writer direct,
                      const char* label, gco_block* block, int count, int gco_id,
                      std::string* out_label, tag_t* tag, int* ps_body) {
  if (write_options.smart_sketch) {
    *out_label = sketch_label;
    // A failed sketch route leaves nothing behind in the outputs: the direct writer clears *tag
    // and *ps_body first, and the label is overwritten.
    if (sketch_route(block, count, gco_id, tag, ps_body) == 0) return 0;
  }
  *out_label = label;
  return direct(block, count, gco_id, tag, ps_body);
}

}  // namespace

// Makes the solid of one operand of op, k = 1 for operand1 and 2 for operand2. A writer chosen by
// the primitive's kind makes it; then its features go into op->features[k - 1], and its bodies are
// coloured and returned in bodies. The outputs are cleared first, so a failure never leaves values
// of an earlier call in them.
int wr_primitive_feature_ug(gco_block* block, int count, csg_op_record* op, int k,
                            std::string* label, std::string* name, std::vector<tag_t>* bodies) {
  label->clear();
  name->clear();
  bodies->clear();
  if (!op || (k != 1 && k != 2)) return -1;
  const int gco_id = k == 1 ? op->operand1 : op->operand2;
  // Id 0 is refused here as well as negative ids and ids past the end.
  gco_slot* slot = gco_id > 0 && gco_id < count ? gco_slot_at(block, gco_id) : nullptr;
  const auto* psol = slot && slot->id >= 0 && slot->header && slot->header->type == GCO_PSOL
                         ? static_cast<const gco::psol*>(slot->record) : nullptr;
  if (!psol) {
    progress_error("ERROR : gco id %d is no primitive solid\n", gco_id);
    progress_error("ERROR : Primitive solid entity write failed\n");
    run_status.write_status = 1;
    return -1;
  }
  int colour = 0;
  int32_t scheme = 0, number = 0;
  if (get_colour_attr(block, gco_id, &scheme, &number) == 0) {
    // A number of scheme 5 is used as the NX colour directly; other schemes go through the colour
    // map. If colour stays 0, the bodies are not coloured.
    if (scheme == 5) colour = number;
    else map_colour_ug(scheme, number, &colour);
  }
  tag_t tag = 0;
  int ps_body = 0;
  // Two ways lead here: the vase, prism and sweep writers fill this list themselves, while the
  // others return one tag, which is added to it after the switch.
  std::vector<tag_t> made;
  int status = 0;
  const int kind = psol->kind;
  switch (kind) {
    case 1:
      status = smart_then_direct(wr_revolve_from_prim_ug, "Primitive Rotational Sweep",
                                 wr_sphere_feature_ug, "Primitive Sphere", block, count, gco_id,
                                 label, &tag, &ps_body);
      break;
    case 2:
      status = smart_then_direct(wr_extrude_from_prim_ug, "Primitive Linear Sweep",
                                 wr_block_feature_ug, "Primitive Parallelepiped", block, count,
                                 gco_id, label, &tag, &ps_body);
      break;
    case 3:
      status = smart_then_direct(wr_extrude_from_prim_ug, "Primitive Linear Sweep",
                                 wr_cylinder_feature_ug, "Primitive Cylinder", block, count,
                                 gco_id, label, &tag, &ps_body);
      break;
    case 4:
      status = smart_then_direct(wr_revolve_from_prim_ug, "Primitive Rotational Sweep",
                                 wr_cone_feature_ug, "Primitive Cone", block, count, gco_id, label,
                                 &tag, &ps_body);
      break;
    case 5:
      *label = "Primitive Torus";
      status = wr_torus_feature_ug(block, count, gco_id, &tag, &ps_body);
      break;
    case 6:
      *label = "Primitive Rotational Sweep";
      status = wr_vase_feature_ug(block, count, gco_id, op, k, &made);
      break;
    case 8:
      *label = "Primitive Linear Sweep";
      status = wr_prism_feature_ug(block, count, gco_id, op, k, &made);
      break;
    case 27:
      *label = "Primitive Sweep along a guide";
      status = wr_sweep_feature_ug(block, count, gco_id, op, k, &made);
      break;
    case 7:
      *label = "Primitive Pipe";
      status = wr_tube_feature_ug(block, count, gco_id, &tag, &ps_body);
      // A tube NX could not make is tried again through Parasolid. ps_route clears the tag and
      // sets ps_body if it succeeds.
      if (status != 0) status = ps_route(pipe_prim_to_ps, block, gco_id, &tag, &ps_body);
      break;
    case 9:
      *label = "Primitive Pyramid";
      status = wr_pyramid_solid_ug(block, count, gco_id, &tag, &ps_body);
      break;
    case 11:
      *label = "Primitive Closed";
      status = ps_route(close_prim_to_ps, block, gco_id, &tag, &ps_body);
      break;
    case 12:
      *label = "Primitive Offset";
      status = wr_thicken_feature_ug(block, count, gco_id, &tag, &ps_body);
      if (status != 0) {
        progress_info("INFO : Retrying using Parasolid");
        status = ps_route(offset_prim_to_ps, block, gco_id, &tag, &ps_body);
      }
      break;
    case 13:
      *label = "Primitive Project";
      status = ps_route(project_prim_to_ps, block, gco_id, &tag, &ps_body);
      break;
    case 14:
    case 15: {
      *label = kind == 14 ? "Primitive Volume" : "Primitive Isolated Solid";
      gco_slot* solid = psol->prim_id > 0 && psol->prim_id < count ? gco_slot_at(block, psol->prim_id)
                                                                   : nullptr;
      if (!solid || solid->id < 0 || !solid->header) {
        progress_error("ERROR : gco id %d is no solid\n", psol->prim_id);
        status = -1;
        break;
      }
      // The solid is marked 'n' just while it is written. The old mark is put back before status
      // is looked at, so it returns after a failed write too.
      const char usage = solid->header->subordinate;
      solid->header->subordinate = 'n';
      const int solid_id = psol->prim_id;
      status = wr_solid_ug(block, solid_id, &tag);
      gco_slot_at(block, solid_id)->header->subordinate = usage;  // the block may have grown
      break;
    }
    default:
      // A form feature has no solid of its own, so this returns 0 with a label but no name and no
      // bodies. Callers must accept an empty bodies list as success.
      if (const char* form = form_feature_label(kind)) {
        *label = form;  // its operation makes the feature
        return 0;
      }
      progress_error("ERROR : unsupported primitive %d\n", kind);
      status = -1;
      break;
  }
  if (status != 0) {
    progress_error("ERROR : Primitive solid entity write failed\n");
    run_status.write_status = 1;
    return status;
  }
  // A Parasolid tag means nothing to the NX object calls below, so it is first turned into an NX
  // object. tag is cleared before the call so that the kernel's number cannot be taken for one.
  if (ps_body) {
    const int ps = tag;
    tag = 0;
    status = UF_PS_create_obj_from_ps_tag(ps, &tag);
    if (status != 0) {
      report_uf_error("Creating UG object from PS body", status);
      return -1;
    }
  }
  // A writer may succeed without a tag, for instance when several solids came out; made is then
  // empty and the loop does nothing.
  if (tag) made.push_back(tag);
  // A reference, so that a list created below is stored in op and outlives this call. It is
  // created for the first feature; a list already there is extended.
  nx_list_p& features = op->features[k - 1];
  for (tag_t t : made) {
    int type = 0, subtype = 0;
    // The object type decides how the body is found: a feature is asked for it, a solid body is
    // the result itself, and anything else ends the call with -1.
    status = UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    if (status != 0) report_uf_error("asking object type", status);
    tag_t body = 0;
    if (status == 0 && type == UF_feature_type) {
      char* feature_name = nullptr;
      status = UF_MODL_ask_feat_name(t, &feature_name);
      if (status != 0) report_uf_error("asking feature name", status);
      else *name = feature_name ? feature_name : "";
      UF_free(feature_name);
      if (!features) {
        status = UF_MODL_create_list(&features);
        if (status != 0) report_uf_error("Failure to create feature list", status);
      }
      if (features) {
        status = UF_MODL_put_list_item(features, t);
        if (status != 0) report_uf_error("Failure to add to feature list", status);
      }
      status = UF_MODL_ask_feat_body(t, &body);
      if (status != 0) report_uf_error("converting feature tag to solid tag", status);
    } else if (status == 0 && type == UF_solid_type && subtype == UF_solid_body_subtype) {
      body = t;
    } else if (status == 0) {
      progress_error("ERROR : feature/solid tag %d is invalid\n", t);
      return -1;
    }
    // An object whose body could not be found is passed over, and the remaining ones are still
    // handled.
    if (!body) continue;
    bodies->push_back(body);
    if (colour != 0) {
      if (feat_diags()) progress_info("<FEAT> : Colouring solid tag %d colour code %d\n", body, colour);
      status = UF_OBJ_set_color(body, colour);
      if (status != 0) report_uf_error("colouring solid", status);
    }
  }
  return status;
}
