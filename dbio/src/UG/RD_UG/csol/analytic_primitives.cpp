/*
 * Turns three kinds of NX feature into rotational primitives described by a base and a top point,
 * two radii and a length, the sizes both as numbers and as expression texts. Each reader asks NX
 * for the parameter strings, evaluates them, fills a rot_values and passes it to put_primitive,
 * which builds the record, fills the next slot and advances the counter. Diameters are halved in
 * both forms so that number and text agree. The returned strings belong to the reader, which frees
 * them whether the query fails or succeeds.
 */
#include "dbio/src/UG/RD_UG/csol/analytic_primitives.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// The presence of the variable turns the extra lines on, whatever its value, and it is looked up
// again at each call.
bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// Cylinder and sphere leave r1 at 0 and give their radius as r2; the cone uses r1 for the base and
// r2 for the top. r2_text may start empty because all three readers set it.
struct rot_values {
  double base[3] = {0, 0, 0}, top[3] = {0, 0, 0};
  double r1 = 0, r2 = 0, length = 0;
  std::string r1_text = "0.0", r2_text, length_text = "0.0";
};

// The slot at *next_gco_id must exist before the call. The feature info serves create_prot alone
// and is freed straight after it.
void put_primitive(const char* word, tag_t tag, int layer, int kind, const rot_values& v,
                   gco_slot* slots, int* next_gco_id) {
  if (debug_on()) progress_debug("<FEAT> -    creating %s prim at gco id %d\n", word, *next_gco_id);
  gco::feature_info* info = create_feature_info(-1);
  gco::psol* p = create_psol(2600, kind);
  if (p)
    p->prim = create_prot(2600, info, v.base, v.top, v.r1, v.r1_text.c_str(), v.r2,
                          v.r2_text.c_str(), v.length, v.length_text.c_str());
  free_feature_info(&info);
  gco_slot& s = slots[*next_gco_id];
  s.id = static_cast<int>(tag);
  s.header = create_entity_header(600, 29, layer, 'm', 'y', 'y', 'g');
  s.record = p;
  ++*next_gco_id;
}

std::string text(const char* s) { return s ? s : ""; }

// The direction is used at the length it has, so it must be a unit vector for the two points to
// lie height apart. Location (1, 0, 0), height 10 and direction (0, 0, 1) give the top (1, 0, 10).
void axis_end(const double location[3], double height, const double direction[3], rot_values* v) {
  for (int i = 0; i < 3; ++i) {
    v->base[i] = location[i];
    v->top[i] = location[i] + height * direction[i];
    if (debug_on()) progress_debug("<FEAT> -   dir_x[%d] = %f\n", i, direction[i]);
  }
}

}  // namespace

void get_cylinder_info(tag_t tag, int layer, int, feat_struc*, int, const double direction[3],
                       const double location[3], gco_slot* slots, int* next_gco_id) {
  char *diameter = nullptr, *height = nullptr;
  if (UF_MODL_ask_cylinder_parms(tag, 1, &diameter, &height)) {
    progress_debug("<FEAT> - Error obtaining CYLINDER parameters for entity %d\n", static_cast<int>(tag));
    UF_free(diameter);
    UF_free(height);
    return;
  }
  const double d = evaluate_parameter_expression(diameter);
  const double h = evaluate_parameter_expression(height);
  if (debug_on()) {
    progress_debug("<FEAT> -   Cylinder Diameter = %s Value = %f\n", text(diameter).c_str(), d);
    progress_debug("<FEAT> -            Height = %s Value = %f\n", text(height).c_str(), h);
  }
  rot_values v;
  // A diameter of 12 gives the radius 6, and the text is scaled by the same 0.5. The texts must be
  // made before the strings are freed below.
  v.r2 = d / 2;
  v.r2_text = scale_expression_string(diameter, d, 0.5);
  v.length = h;
  v.length_text = text(height);
  axis_end(location, h, direction, &v);
  put_primitive("cylinder", tag, layer, 3, v, slots, next_gco_id);
  UF_free(diameter);
  UF_free(height);
}

void get_sphere_info(tag_t tag, int layer, int, feat_struc*, int, const double location[3],
                     gco_slot* slots, int* next_gco_id) {
  char* diameter = nullptr;
  if (UF_MODL_ask_sphere_parms(tag, 1, &diameter)) {
    progress_debug("<FEAT> - Error obtaining SPHERE parameters for entity %d\n", static_cast<int>(tag));
    UF_free(diameter);
    return;
  }
  const double d = evaluate_parameter_expression(diameter);
  if (debug_on()) progress_debug("<FEAT> -   Sphere Diameter = %s Value %f \n", text(diameter).c_str(), d);
  rot_values v;
  v.r2 = d / 2;
  v.r2_text = scale_expression_string(diameter, d, 0.5);
  // A sphere has no axis: both points are its centre, and the length stays 0 with the text "0.0".
  for (int i = 0; i < 3; ++i) v.base[i] = v.top[i] = location[i];
  put_primitive("sphere", tag, layer, 1, v, slots, next_gco_id);
  UF_free(diameter);
}

void get_cone_info(tag_t tag, int layer, int, feat_struc*, int, const double direction[3],
                   const double location[3], gco_slot* slots, int* next_gco_id) {
  char* diameters[2] = {nullptr, nullptr};
  char *height = nullptr, *half_angle = nullptr;
  // The failing case is a branch and not an early return, so both outcomes run through the same
  // four frees at the end.
  const int st = UF_MODL_ask_cone_parms(tag, 1, diameters, &height, &half_angle);
  if (st) {
    progress_debug("<FEAT> - Error obtaining CONE parameters for entity %d\n", static_cast<int>(tag));
  } else {
    const double base = evaluate_parameter_expression(diameters[0]);
    double top = evaluate_parameter_expression(diameters[1]);
    // A tiny or negative top diameter counts as a pointed cone: 4e-8 becomes 0, and the radius and
    // its text are then derived from that 0.
    if (top < 1e-7) top = 0.0;
    const double h = evaluate_parameter_expression(height);
    // The half angle is evaluated for the debug line only; the two radii and the height define the
    // cone.
    const double angle = evaluate_parameter_expression(half_angle);
    if (debug_on()) {
      if (diameters[0]) progress_debug("<FEAT> -   Cone  Base Diameter = %s Value %f\n", diameters[0], base);
      if (diameters[1]) progress_debug("<FEAT> -         Top  Diameter = %s Value %f\n", diameters[1], top);
      if (height) progress_debug("<FEAT> -         Height        = %s Value %f\n", height, h);
      if (half_angle) progress_debug("<FEAT> -         Half angle    = %s Value %f\n", half_angle, angle);
    }
    rot_values v;
    v.r1 = base / 2;
    v.r1_text = scale_expression_string(diameters[0], base, 0.5);
    v.r2 = top / 2;
    v.r2_text = scale_expression_string(diameters[1], top, 0.5);
    v.length = h;
    v.length_text = text(height);
    axis_end(location, h, direction, &v);
    put_primitive("cone", tag, layer, 4, v, slots, next_gco_id);
  }
  UF_free(diameters[0]);
  UF_free(diameters[1]);
  UF_free(height);
  UF_free(half_angle);
}
