// Parameter reads: each feature's parameters as the texts of the expressions it was made
// with, in the order of its create routine, picked out per routine.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_features.h"

namespace {

// A feature's inputs split into expressions and other objects (alive ones, in order).
struct parms {
  nxk_part* p = nullptr;
  nxk_object* f = nullptr;
  // 1 gives texts as name=formula, 0 the formula alone.
  int edit = 1;
  // Positions in the ask routines count in this list, which follows the order of the feature's
  // inputs.
  std::vector<nxk_object*> exps;
  std::vector<nxk_object*> others;
  // The text of the i-th expression ("" when the feature has none there).
  std::string text(size_t i) const {
    if (i >= exps.size()) return {};
    // For an expression p0 with formula 10 this is p0=10 with edit 1 and 10 with edit 0.
    return edit ? exps[i]->name + "=" + exps[i]->formula : exps[i]->formula;
  }
  char* dup(size_t i) const {
    const std::string t = text(i);
    // An absent or empty text becomes a null pointer, so a caller can tell it from a copied
    // string; a non-empty one is a fresh copy by nxk_strdup.
    return t.empty() ? nullptr : nxk_strdup(t);
  }
  double value(size_t i) const {
    double v = 0;
    // A nonzero status from nxk_exp_value counts as 0, as does a missing expression, so callers
    // can't tell a failure from a true zero.
    if (i < exps.size() && nxk_exp_value(*p, *exps[i], &v)) v = 0;
    return v;
  }
  // Through: a face given after the placement.
  int thru() const { return others.size() > 1 ? 1 : 0; }
};

// Opens the read of a feature of one of `kinds` (0, or the status).
int open(nxk_call& c, tag_t feature, std::initializer_list<int> kinds, int edit, parms* out) {
  c.tag(feature).num(edit);
  if (int s = nxk_begin(c)) return s;
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(feature, &f, &p)) return s;
  // Two ints are needed: ints[0] is the kind and ints[1] the number of objects the feature holds,
  // which come first in refs.
  if (f->type != UF_feature_type || f->geom.kind != "FEATURE" || f->geom.ints.size() < 2)
    return NXK_ERR_WRONG_TYPE;
  bool ok = false;
  for (int k : kinds) ok |= f->geom.ints[0] == k;
  if (!ok) return NXK_ERR_WRONG_TYPE;
  // The kind is checked before edit, so a wrong feature gives NXK_ERR_WRONG_TYPE even when edit is
  // bad too.
  if (edit != 0 && edit != 1) return NXK_ERR_INVALID_ARG;
  out->p = p;
  out->f = f;
  out->edit = edit;
  // The inputs start after the held objects: with ints[1] at 1, refs[0] is the held object and
  // refs[1] the first input. Inputs that are gone or not alive are skipped, which moves later ones
  // up.
  for (size_t i = static_cast<size_t>(f->geom.ints[1]); i < f->geom.refs.size(); ++i) {
    auto it = p->objects.find(f->geom.refs[i]);
    if (it == p->objects.end() || !it->second->alive) continue;
    (it->second->type == UF_expression_type ? out->exps : out->others).push_back(it->second.get());
  }
  return 0;
}

// Gives out[k] the text of expression at[k].
void give(const parms& r, std::initializer_list<size_t> at, std::initializer_list<char**> out) {
  // at needs no fewer entries than out, as i is stepped without a check. Entries at the same
  // position in both lists belong together.
  const size_t* i = at.begin();
  for (char** o : out) *o = r.dup(*i++);
}

// Called before the feature is looked at, so that a failed read leaves null pointers and not
// whatever the caller had there.
void clear(std::initializer_list<char**> out) {
  for (char** o : out) *o = nullptr;
}

// The common form: the texts at `at` into `out`, and a through flag when asked.
int ask(const char* routine, tag_t feature, int edit, std::initializer_list<int> kinds,
        std::initializer_list<size_t> at, std::initializer_list<char**> out,
        int* thru_flag = nullptr) {
  clear(out);
  if (thru_flag) *thru_flag = 0;
  nxk_call c(routine, feature);
  parms r;
  if (int s = open(c, feature, kinds, edit, &r)) return c.done(s);
  give(r, at, out);
  if (thru_flag) *thru_flag = r.thru();
  return c.done(0);
}

}  // namespace

int UF_MODL_ask_block_parms(tag_t feature, int edit, char* size[3]) {
  return ask("UF_MODL_ask_block_parms", feature, edit, {NXK_FEATURE_BLOCK}, {0, 1, 2},
             {&size[0], &size[1], &size[2]});
}

// The height is stored first and the diameter second, so the positions are {1, 0} for outputs
// given as diameter, height.
int UF_MODL_ask_cylinder_parms(tag_t feature, int edit, char** diameter, char** height) {
  return ask("UF_MODL_ask_cylinder_parms", feature, edit, {NXK_FEATURE_CYLINDER}, {1, 0},
             {diameter, height});
}

// The inputs are height, first diameter, second diameter. The half angle isn't stored: it is
// worked out from their values, which is why this routine doesn't go through ask.
int UF_MODL_ask_cone_parms(tag_t feature, int edit, char* diameters[2], char** height,
                           char** half_angle) {
  clear({&diameters[0], &diameters[1], height, half_angle});
  nxk_call c("UF_MODL_ask_cone_parms", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_CONE}, edit, &r)) return c.done(s);
  give(r, {1, 2, 0}, {&diameters[0], &diameters[1], height});
  const double h = r.value(0);
  // With a height of 0, or one that can't be evaluated, the half angle stays null.
  if (h > 0) {
    // Half the difference of the diameters over the height: diameters 20 and 0 with height 10 give
    // atan2(10, 10), or 45 degrees. It is negative when the second diameter is larger. The text is
    // a plain number even with edit 1, as no expression stands behind it.
    const double deg = std::atan2((r.value(1) - r.value(2)) / 2, h) * 180.0 / std::numbers::pi;
    *half_angle = nxk_strdup(nxk_real_text(deg));
  }
  return c.done(0);
}

int UF_MODL_ask_sphere_parms(tag_t feature, int edit, char** diameter) {
  return ask("UF_MODL_ask_sphere_parms", feature, edit, {NXK_FEATURE_SPHERE}, {0}, {diameter});
}

int UF_MODL_ask_boss_parms(tag_t feature, int edit, char** diameter, char** height,
                           char** taper_angle) {
  return ask("UF_MODL_ask_boss_parms", feature, edit, {NXK_FEATURE_BOSS}, {0, 1, 2},
             {diameter, height, taper_angle});
}

// The flag is 1 when the feature has at least two inputs that aren't expressions, the placement
// and a face after it.
int UF_MODL_ask_simple_hole_parms(tag_t feature, int edit, char** diameter, char** depth,
                                  char** tip_angle, int* thru_flag) {
  return ask("UF_MODL_ask_simple_hole_parms", feature, edit, {NXK_FEATURE_SIMPLE_HOLE},
             {0, 1, 2}, {diameter, depth, tip_angle}, thru_flag);
}

// Made as (diameter, depth, countersink diameter, countersink angle, tip angle).
int UF_MODL_ask_c_sunk_hole_parms(tag_t feature, int edit, char** csink_diameter,
                                  char** diameter, char** depth, char** csink_angle,
                                  char** tip_angle, int* thru_flag) {
  // Positions turn the stored order into the order of the arguments: position 2, the countersink
  // diameter, goes out first, and the diameter and depth at 0 and 1 follow.
  return ask("UF_MODL_ask_c_sunk_hole_parms", feature, edit, {NXK_FEATURE_C_SUNK_HOLE},
             {2, 0, 1, 3, 4}, {csink_diameter, diameter, depth, csink_angle, tip_angle},
             thru_flag);
}

// Made as (diameter, depth, counterbore diameter, counterbore depth, tip angle).
int UF_MODL_ask_c_bore_hole_parms(tag_t feature, int edit, char** cbore_diameter,
                                  char** diameter, char** cbore_depth, char** depth,
                                  char** tip_angle, int* thru_flag) {
  // The two depths are easy to swap: the counterbore's is at 3 and the hole's at 1.
  return ask("UF_MODL_ask_c_bore_hole_parms", feature, edit, {NXK_FEATURE_C_BORE_HOLE},
             {2, 0, 3, 1, 4}, {cbore_diameter, diameter, cbore_depth, depth, tip_angle},
             thru_flag);
}

int UF_MODL_ask_rect_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                char** distance, int* thru_flag) {
  return ask("UF_MODL_ask_rect_slot_parms", feature, edit, {NXK_FEATURE_RECT_SLOT}, {0, 1, 2},
             {width, depth, distance}, thru_flag);
}

int UF_MODL_ask_ball_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                char** distance, int* thru_flag) {
  return ask("UF_MODL_ask_ball_slot_parms", feature, edit, {NXK_FEATURE_BALL_SLOT}, {0, 1, 2},
             {width, depth, distance}, thru_flag);
}

int UF_MODL_ask_u_slot_parms(tag_t feature, int edit, char** width, char** depth, char** radius,
                             char** distance, int* thru_flag) {
  // The radius sits between depth and distance, so the distance is at position 3 here, against 2
  // in the rectangular and ball slots.
  return ask("UF_MODL_ask_u_slot_parms", feature, edit, {NXK_FEATURE_U_SLOT}, {0, 1, 2, 3},
             {width, depth, radius, distance}, thru_flag);
}

int UF_MODL_ask_t_slot_parms(tag_t feature, int edit, char** top_width, char** top_depth,
                             char** bottom_width, char** bottom_depth, char** distance,
                             int* thru_flag) {
  return ask("UF_MODL_ask_t_slot_parms", feature, edit, {NXK_FEATURE_T_SLOT}, {0, 1, 2, 3, 4},
             {top_width, top_depth, bottom_width, bottom_depth, distance}, thru_flag);
}

int UF_MODL_ask_dovetail_slot_parms(tag_t feature, int edit, char** width, char** depth,
                                    char** angle, char** distance, int* thru_flag) {
  return ask("UF_MODL_ask_dovetail_slot_parms", feature, edit, {NXK_FEATURE_DOVE_TAIL_SLOT},
             {0, 1, 2, 3}, {width, depth, angle, distance}, thru_flag);
}

int UF_MODL_ask_cyl_pocket_parms(tag_t feature, int edit, char** diameter, char** depth,
                                 char** floor_radius, char** taper_angle) {
  return ask("UF_MODL_ask_cyl_pocket_parms", feature, edit, {NXK_FEATURE_CYL_POCKET},
             {0, 1, 2, 3}, {diameter, depth, floor_radius, taper_angle});
}

int UF_MODL_ask_rect_pocket_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                                  char** floor_radius, char** taper_angle) {
  // The three sizes come first, then the two radii and the taper at 3, 4 and 5. The pad read below
  // has no floor radius, so its taper is at 4.
  return ask("UF_MODL_ask_rect_pocket_parms", feature, edit, {NXK_FEATURE_RECT_POCKET},
             {0, 1, 2, 3, 4, 5},
             {&sizes[0], &sizes[1], &sizes[2], corner_radius, floor_radius, taper_angle});
}

int UF_MODL_ask_rect_pad_parms(tag_t feature, int edit, char* sizes[3], char** corner_radius,
                               char** taper_angle) {
  return ask("UF_MODL_ask_rect_pad_parms", feature, edit, {NXK_FEATURE_RECT_PAD},
             {0, 1, 2, 3, 4}, {&sizes[0], &sizes[1], &sizes[2], corner_radius, taper_angle});
}

int UF_MODL_ask_rect_groove_parms(tag_t feature, int edit, char** diameter, char** width) {
  return ask("UF_MODL_ask_rect_groove_parms", feature, edit, {NXK_FEATURE_RECT_GROOVE}, {0, 1},
             {diameter, width});
}

int UF_MODL_ask_ball_groove_parms(tag_t feature, int edit, char** diameter, char** ball_diameter) {
  return ask("UF_MODL_ask_ball_groove_parms", feature, edit, {NXK_FEATURE_BALL_GROOVE}, {0, 1},
             {diameter, ball_diameter});
}

int UF_MODL_ask_u_groove_parms(tag_t feature, int edit, char** diameter, char** width,
                               char** corner_radius) {
  return ask("UF_MODL_ask_u_groove_parms", feature, edit, {NXK_FEATURE_U_GROOVE}, {0, 1, 2},
             {diameter, width, corner_radius});
}

int UF_MODL_ask_blend_parms(tag_t feature, int edit, char** radius) {
  // Both kinds keep the radius as their first expression. For an edge blend that is the default
  // radius; UF_MODL_ask_edge_blend reads the values per edge.
  return ask("UF_MODL_ask_blend_parms", feature, edit,
             {NXK_FEATURE_BLEND, NXK_FEATURE_EDGE_BLEND}, {0}, {radius});
}

int UF_MODL_ask_chamfer_parms(tag_t feature, int edit, int* subtype, char** offset1,
                              char** offset2, char** angle) {
  *subtype = 0;
  clear({offset1, offset2, angle});
  // Not done through ask, because the subtype comes from the settings and needs the opened
  // feature.
  nxk_call c("UF_MODL_ask_chamfer_parms", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_CHAMFER}, edit, &r)) return c.done(s);
  give(r, {0, 1, 2}, {offset1, offset2, angle});
  *subtype = r.f->geom.reals.empty() ? 0 : static_cast<int>(r.f->geom.reals[0]);
  return c.done(0);
}

int UF_MODL_ask_taper_parms(tag_t feature, int edit, char** angle) {
  return ask("UF_MODL_ask_taper_parms", feature, edit, {NXK_FEATURE_FACE_TAPER}, {0}, {angle});
}

int UF_MODL_ask_hollow_parms(tag_t feature, int edit, char** thickness) {
  return ask("UF_MODL_ask_hollow_parms", feature, edit, {NXK_FEATURE_HOLLOW}, {0}, {thickness});
}

int UF_MODL_ask_offset_parms(tag_t feature, int edit, char** offset) {
  return ask("UF_MODL_ask_offset_parms", feature, edit, {NXK_FEATURE_FACE_OFFSET}, {0}, {offset});
}

int UF_MODL_ask_circular_iset_parms(tag_t feature, int edit, char** radius, char** number,
                                    char** angle) {
  *radius = nullptr;
  // The stored order is number, angle. ask clears only the outputs passed to it, so radius has to
  // be set above.
  return ask("UF_MODL_ask_circular_iset_parms", feature, edit, {NXK_FEATURE_CIRCULAR_ISET},
             {0, 1}, {number, angle});
}

// Made as (number X, distance X, number Y, distance Y).
int UF_MODL_ask_linear_iset_parms(tag_t feature, int edit, char** number_x, char** number_y,
                                  char** distance_x, char** distance_y) {
  // Number and distance alternate in the record, so the two numbers are at 0 and 2 and the two
  // distances at 1 and 3.
  return ask("UF_MODL_ask_linear_iset_parms", feature, edit, {NXK_FEATURE_LINEAR_ISET},
             {0, 2, 1, 3}, {number_x, number_y, distance_x, distance_y});
}

int UF_MODL_ask_thicken_sheet_parms(tag_t feature, int edit, tag_t* sheet, char** offset1,
                                    char** offset2) {
  *sheet = 0;
  clear({offset1, offset2});
  nxk_call c("UF_MODL_ask_thicken_sheet_parms", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_THICKEN}, edit, &r)) return c.done(s);
  give(r, {0, 1}, {offset1, offset2});
  // The sheet is picked by type among the other inputs; if several are bodies, the last one wins.
  // With none alive, sheet stays 0.
  for (const nxk_object* o : r.others)
    if (o->type == UF_solid_type && o->subtype == UF_solid_body_subtype) *sheet = o->tag;
  return c.done(0);
}

int UF_MODL_ask_sweep_parms(tag_t feature, int edit, char** taper_angle, char* limits[2]) {
  // ask is given only the limits, so taper_angle must be cleared here.
  clear({taper_angle, &limits[0], &limits[1]});
  return ask("UF_MODL_ask_sweep_parms", feature, edit,
             {NXK_FEATURE_SWEEP_ALONG_GUIDE, NXK_FEATURE_TUBE}, {0, 1}, {&limits[0], &limits[1]});
}

int UF_MODL_ask_patch_body_parms(tag_t feature, tag_t* target, tag_t* tool, int* reverse) {
  *target = *tool = 0;
  *reverse = 0;
  nxk_call c("UF_MODL_ask_patch_body_parms", feature);
  parms r;
  // edit is 1 only to satisfy open, as no text is handed out.
  if (int s = open(c, feature, {NXK_FEATURE_PATCH_BODY}, 1, &r)) return c.done(s);
  const nxk_object& f = *r.f;
  // The target is the first object the feature holds, the tool its first alive input that isn't an
  // expression.
  if (f.geom.ints[1] >= 1 && !f.geom.refs.empty()) {
    auto it = r.p->objects.find(f.geom.refs[0]);
    if (it != r.p->objects.end() && it->second->alive) *target = it->second->tag;
  }
  if (!r.others.empty()) *tool = r.others[0]->tag;
  *reverse = f.geom.reals.empty() ? 0 : static_cast<int>(f.geom.reals[0]);
  return c.done(0);
}

int UF_MODL_ask_subdiv_face_parms(tag_t feature, tag_t* face, int* n_curves, tag_t** curves,
                                  int* projection_type, double projection_vector[3]) {
  *face = 0;
  *n_curves = *projection_type = 0;
  *curves = nullptr;
  for (int i = 0; i < 3; ++i) projection_vector[i] = 0;
  nxk_call c("UF_MODL_ask_subdiv_face_parms", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_SUBDIVIDE_FACE}, 1, &r)) return c.done(s);
  // Inputs: the face, then the curves; settings: projection type, vector.
  const nxk_object& f = *r.f;
  const size_t at = static_cast<size_t>(f.geom.ints[1]);
  // Looks an input up by its place in refs. r.others wouldn't do, since it drops objects that
  // aren't alive: with the face gone, the first curve would be taken for the face.
  auto alive = [&](size_t i) -> const nxk_object* {
    auto it = r.p->objects.find(f.geom.refs[i]);
    return it != r.p->objects.end() && it->second->alive ? it->second.get() : nullptr;
  };
  if (const nxk_object* o = alive(at)) *face = o->tag;
  std::vector<tag_t> found;
  for (size_t i = at + 1; i < f.geom.refs.size(); ++i)
    if (const nxk_object* o = alive(i)) found.push_back(o->tag);
  if (!found.empty()) {
    *curves = static_cast<tag_t*>(nxk_alloc(found.size() * sizeof(tag_t)));
    std::memcpy(*curves, found.data(), found.size() * sizeof(tag_t));
    *n_curves = static_cast<int>(found.size());
  }
  *projection_type = static_cast<int>(f.geom.reals[0]);
  for (int i = 0; i < 3; ++i) projection_vector[i] = f.geom.reals[static_cast<size_t>(1 + i)];
  return c.done(0);
}

int UF_MODL_ask_hollow_data(tag_t feature, double* tolerance, char** thickness, int* n_pierced,
                            tag_t** pierced, int* n_boundary, tag_t** boundary, int* n_offset,
                            tag_t** offset_faces, char*** offset_thickness) {
  *tolerance = 0;
  *thickness = nullptr;
  *n_pierced = *n_boundary = *n_offset = 0;
  *pierced = *boundary = *offset_faces = nullptr;
  *offset_thickness = nullptr;
  nxk_call c("UF_MODL_ask_hollow_data", feature);
  parms r;
  // edit is fixed at 1, so the thickness comes back as name=formula.
  if (int s = open(c, feature, {NXK_FEATURE_HOLLOW}, 1, &r)) return c.done(s);
  *tolerance = r.p->dtol;
  *thickness = r.dup(0);
  if (!r.others.empty()) {
    *pierced = static_cast<tag_t*>(nxk_alloc(r.others.size() * sizeof(tag_t)));
    for (size_t i = 0; i < r.others.size(); ++i) (*pierced)[i] = r.others[i]->tag;
    *n_pierced = static_cast<int>(r.others.size());
  }
  return c.done(0);
}

int UF_MODL_ask_scale(tag_t feature, int* type, tag_t* point, tag_t* direction, tag_t* csys,
                      char* factors[3]) {
  *type = 0;
  *point = *direction = *csys = 0;
  clear({&factors[0], &factors[1], &factors[2]});
  nxk_call c("UF_MODL_ask_scale", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_UNIFORM_SCALE}, 1, &r)) return c.done(s);
  // A uniform scale has its factor in the first expression; the other two entries stay null.
  factors[0] = r.dup(0);
  std::vector<double> v;
  // Type and point come from nxk_take_answer; when it has nothing to give, both stay 0.
  if (nxk_take_answer("UF_MODL_ask_scale", &v)) {
    *type = static_cast<int>(v[0]);
    *point = static_cast<tag_t>(v[1]);
  }
  return c.done(0);
}

namespace {

// Strictly less, because the closing null needs a byte as well.
bool fits(const std::string& t) { return t.size() < static_cast<size_t>(NXK_TEXT_BUFSIZE); }

// Copies the text with its closing null and doesn't check the length: call fits first, or the copy
// can run past the field.
void put(char field[NXK_TEXT_BUFSIZE], const std::string& t) {
  std::memcpy(field, t.c_str(), t.size() + 1);
}

}  // namespace

// Reads the whole record into vectors before it allocates or fills anything in data. An error
// return halfway therefore leaves data in its cleared state and no nxk_alloc block behind.
int UF_MODL_ask_edge_blend(tag_t feature, nx_edge_blend_data* data) {
  *data = nx_edge_blend_data();
  nxk_call c("UF_MODL_ask_edge_blend", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_EDGE_BLEND}, 1, &r)) return c.done(s);
  // Settings: cliff, A, B, value, C, D, E, count; per edge: points k, second edge, first and
  // second text flags, k positions. Inputs: the default radius, then per edge its edge, its
  // second edge, its texts and its points' radii.
  const nxk_object& f = *r.f;
  const std::vector<double>& g = f.geom.reals;
  // A ref that is out of range, gone or not alive gives null, but the caller has already stepped
  // in, so the later inputs keep their places.
  auto ref = [&](size_t i) -> nxk_object* {
    if (i >= f.geom.refs.size()) return nullptr;
    auto it = r.p->objects.find(f.geom.refs[i]);
    return it != r.p->objects.end() && it->second->alive ? it->second.get() : nullptr;
  };
  auto exp_text = [&](const nxk_object* e) {
    return e && e->type == UF_expression_type ? e->name + "=" + e->formula : std::string();
  };
  // The eight fixed settings must be there before g[7] is read.
  if (g.size() < 8) return c.done(NXK_ERR_BAD_PART_FILE);
  const int n = static_cast<int>(g[7]);
  std::vector<nx_blend_edge> edges(static_cast<size_t>(n));
  std::vector<std::vector<nx_blend_radius_point>> points(static_cast<size_t>(n));
  // at walks the settings from the first edge's block, in walks the inputs from the default
  // radius. The two must advance exactly as the record was laid out, or each later edge is read
  // from the wrong place.
  size_t at = 8, in = static_cast<size_t>(f.geom.ints[1]);
  const std::string def = exp_text(ref(in++));
  if (!fits(def)) return c.done(NXK_ERR_INVALID_ARG);
  for (int e = 0; e < n; ++e) {
    // The four fields of the edge's head are read below: number of points, second edge flag and
    // two text flags.
    if (at + 4 > g.size()) return c.done(NXK_ERR_BAD_PART_FILE);
    const size_t k = static_cast<size_t>(g[at]);
    nx_blend_edge& be = edges[static_cast<size_t>(e)];
    const nxk_object* edge = ref(in++);
    be.edge = edge ? edge->tag : 0;
    // The second edge takes an input only when its flag is set, so in is stepped only then.
    if (g[at + 1] != 0) {
      const nxk_object* e2 = ref(in++);
      be.edge2 = e2 ? e2->tag : 0;
    }
    for (int t = 0; t < 2; ++t) {
      // A text that isn't flagged has no input, so it is passed over without a step.
      if (g[at + 2 + static_cast<size_t>(t)] == 0) continue;
      const std::string text = exp_text(ref(in++));
      if (!fits(text)) return c.done(NXK_ERR_INVALID_ARG);
      put(t == 0 ? be.text1 : be.text2, text);
    }
    // Checked before the loop, which reads k positions after the head.
    if (at + 4 + k > g.size()) return c.done(NXK_ERR_BAD_PART_FILE);
    for (size_t j = 0; j < k; ++j) {
      nx_blend_radius_point pt;
      const std::string text = exp_text(ref(in++));
      if (!fits(text)) return c.done(NXK_ERR_INVALID_ARG);
      put(pt.radius, text);
      pt.position = g[at + 4 + j];
      points[static_cast<size_t>(e)].push_back(pt);
    }
    be.n_points = static_cast<int>(k);
    // An edge with 2 points takes 6 settings: starting at 8, the flags are at 9 to 11, the
    // positions at 12 and 13, and the next edge begins at 14.
    at += 4 + k;
  }
  data->cliff_edge = static_cast<int>(g[0]);
  data->option_a = static_cast<char>(g[1]);
  data->option_b = static_cast<char>(g[2]);
  data->value = g[3];
  put(data->default_radius, def);
  data->option_c = static_cast<char>(g[4]);
  data->option_d = static_cast<char>(g[5]);
  data->option_e = static_cast<char>(g[6]);
  data->n_edges = n;
  if (n > 0) {
    data->edges = static_cast<nx_blend_edge*>(nxk_alloc(sizeof(nx_blend_edge) * static_cast<size_t>(n)));
    for (int e = 0; e < n; ++e) {
      nx_blend_edge& out = data->edges[e];
      out = edges[static_cast<size_t>(e)];
      const auto& pts = points[static_cast<size_t>(e)];
      out.points = nullptr;
      if (!pts.empty()) {
        out.points = static_cast<nx_blend_radius_point*>(nxk_alloc(sizeof(nx_blend_radius_point) * pts.size()));
        for (size_t j = 0; j < pts.size(); ++j) out.points[j] = pts[j];
      }
    }
  }
  return c.done(0);
}

int UF_MODL_ask_blend_face_data(tag_t feature, nx_blend_face_data* data) {
  *data = nx_blend_face_data();
  nxk_call c("UF_MODL_ask_blend_face_data", feature);
  parms r;
  if (int s = open(c, feature, {NXK_FEATURE_FACE_BLEND}, 1, &r)) return c.done(s);
  // Inputs: the radius expression, then the first set's faces (as many as the setting), then
  // the second set's.
  const nxk_object& f = *r.f;
  const size_t at = static_cast<size_t>(f.geom.ints[1]);
  const size_t n1 = static_cast<size_t>(f.geom.reals[0]);
  std::vector<tag_t> sets[2];
  // Goes by place in refs, so a face that isn't alive doesn't move others into the wrong set. With
  // a setting of 2, the inputs after the radius at offsets 0 and 1 are the first set and offset 2
  // starts the second, even if offset 0 is gone.
  for (size_t i = at + 1; i < f.geom.refs.size(); ++i) {
    auto it = r.p->objects.find(f.geom.refs[i]);
    if (it != r.p->objects.end() && it->second->alive)
      sets[i - at - 1 < n1 ? 0 : 1].push_back(it->second->tag);
  }
  nx_blend_face_data out;
  out.radius = r.dup(0);
  tag_t** lists[2] = {&out.faces1, &out.faces2};
  int* counts[2] = {&out.n_faces1, &out.n_faces2};
  for (int k = 0; k < 2; ++k) {
    if (sets[k].empty()) continue;
    *lists[k] = static_cast<tag_t*>(nxk_alloc(sets[k].size() * sizeof(tag_t)));
    std::memcpy(*lists[k], sets[k].data(), sets[k].size() * sizeof(tag_t));
    *counts[k] = static_cast<int>(sets[k].size());
  }
  *data = out;
  return c.done(0);
}
