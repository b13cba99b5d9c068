// Booleans, placement features, tapers, hollows, face offsets and the expression helpers.

#include "dbio/src/UG/features/form_features_ug.h"

#include <cstdio>
#include <cstring>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/features/feature_refs_ug.h"
#include "dbio/src/UG/features/trim_analysis_ug.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

using ugfeat::mm;

namespace {

// The one unite status that makes boolean_bodies_ug try again with the two bodies exchanged;
// another failure is final at once.
constexpr int kUniteRetry = 875283;
// Handled as a warning: boolean_bodies_ug clears this status and goes on with the next tool,
// provided that a tool it no longer needs can be deleted.
constexpr int kToolOutside = 670030;
// The only result of find_placement_face_ug that placement_of answers with a datum plane. Other
// nonzero results end the writer.
constexpr int kNoPlacementFace = -9999;

// The sub-record of kind `kind` in slot prim_id with its feature info; null when absent.
template <typename T>
T* prim_of(gco_block* block, int prim_id, int kind) {
  // The kind must match before the cast, since nothing else ties the untyped prim pointer to T;
  // each caller has to pair the record type with its own kind number. Testing feature here as well
  // lets the writers read location and direction without a null check of their own.
  gco::psol* p = ugfeat::psol_at(block, prim_id);
  if (!p || p->kind != kind || !p->prim) return nullptr;
  T* r = static_cast<T*>(p->prim);
  return r->feature ? r : nullptr;
}

// The body of a boolean argument (which 1 target, 2 tool): a body, or a feature's body.
int boolean_body(tag_t tag, int which, tag_t* body) {
  *body = 0;
  int type = 0, subtype = 0;
  char text[64];
  std::snprintf(text, sizeof text, "Failure to ask boolean solid %d type", which);
  if (int s = UF_OBJ_ask_type_and_subtype(tag, &type, &subtype)) return report_uf_error(text, s);
  if (type == UF_feature_type) {
    std::snprintf(text, sizeof text, "Failure to find body %d tag from feature", which);
    // tag is a by-value parameter, so it can take the body's tag in place of the feature's without
    // touching the caller's variable.
    if (int s = UF_MODL_ask_feat_body(tag, &tag)) return report_uf_error(text, s);
    // The type and subtype still describe the feature, so they are asked again for the body. If
    // that fails, type 0 makes the solid test below refuse the tag.
    if (UF_OBJ_ask_type_and_subtype(tag, &type, &subtype) != 0) type = 0;
  }
  // Both values are needed, because NX gives faces and edges the solid type too and tells them
  // apart by subtype. On refusal *body keeps the 0 set at the start.
  if (type != UF_solid_type || subtype != UF_solid_body_subtype) {
    progress_error("ERROR : solid %d tag %d is invalid for boolean\n", which, static_cast<int>(tag));
    return -1;
  }
  *body = tag;
  return 0;
}

// The datum plane object of a datum plane feature (placements take the plane).
tag_t plane_of(tag_t dplane_feature) {
  int n = 0;
  tag_t* objs = nullptr;
  tag_t plane = 0;
  // Only the first object is taken. The array belongs to this function once NX has filled it, so
  // its tag is copied out before the array is freed.
  if (UF_MODL_ask_feat_object(dplane_feature, &n, &objs) == 0 && n > 0) plane = objs[0];
  UF_free(objs);
  return plane;
}

// A fixed datum plane through point with normal dir, as a placement (0 when refused).
tag_t datum_plane(const double point[3], const double dir[3], const char* what) {
  tag_t dp = 0;
  char text[64];
  std::snprintf(text, sizeof text, "Failure to create %s datum plane", what);
  if (int s = UF_MODL_create_fixed_dplane(point, dir, &dp)) {
    report_uf_error(text, s);
    return 0;
  }
  // The create call yields the tag of the feature, which cannot serve as a placement, so plane_of
  // replaces it with the tag of its plane.
  return plane_of(dp);
}

// The placement of a feature: the planar face through the location, else a datum plane
// there. 0 to go on ([out] *face the face found, 0 for a datum plane), else the result.
int placement_of(gco_block* block, int count, int prim_id, tag_t body, const char* what,
                 const gco::feature_info* f, tag_t* placement, tag_t* face = nullptr) {
  tag_t found = 0;
  *placement = 0;
  if (face) *face = 0;
  // placement and face differ in one case only: with a datum plane, placement holds the plane
  // while face stays 0. A caller can therefore tell a real face of the body from a substitute,
  // which wr_hole_ug uses when it looks for the far side of a through hole.
  const int r = find_placement_face_ug(block, count, prim_id, body, &found);
  if (r == 0) {
    *placement = found;
    if (face) *face = found;
    return 0;
  }
  if (r == kNoPlacementFace) {
    // This text ends without a newline, so the next call completes the same log line; a message
    // put between them would split it.
    progress_warn("WARNING : Face for %s feature %d not obtained - ", what, prim_id);
    progress_warn("Creating datum plane instead\n");
    *placement = datum_plane(f->location, f->direction, what);
    return 0;
  }
  progress_error("ERROR : Face for %s feature %d not obtained\n", what, prim_id);
  return r;
}

// The formula a text names by: the part before its first '=', or the value when it has no
// text (a kind-4 hole's depth, a flipped chamfer's offset).
std::string name_side(const char* text, double value) {
  // For example "p5=12.5" gives "p5", while "12.5" has no '=' and comes back whole. A null or
  // empty text goes to feature_expression_string with the value alone.
  if (!text || !*text) return feature_expression_string(nullptr, value);
  const char* eq = std::strchr(text, '=');
  return eq ? std::string(text, eq) : std::string(text);
}

}  // namespace

// ---- booleans ----

int boolean_bodies_ug(int operation, tag_t target, int tool_count, const tag_t* tools,
                      int* out_count, std::vector<int>* out_bodies) {
  *out_count = 0;
  // Both outputs are emptied before the first check, so a refused operation or target leaves no
  // bodies from an earlier call in the caller's variables.
  out_bodies->clear();
  if (operation < 1 || operation > 3) {
    progress_error("ERROR : boolean operation %d is invalid\n", operation);
    return -1;
  }
  tag_t tgt = 0;
  // The target is resolved once, before the loop, but each tool only when its turn comes. An
  // invalid third tool is therefore noticed after the first two have already changed the model.
  int status = boolean_body(target, 1, &tgt);
  if (status != 0) return status;
  // This is only a capacity hint, with room for the target and one body for each tool. With a
  // tool_count of 0 or less the loop does not run and the result is 0 with an empty list.
  out_bodies->reserve(static_cast<size_t>(tool_count > 0 ? tool_count + 1 : 1));
  // The same body can come back for several tools: uniting target 10 with tools 11 and 12 normally
  // reports 10 twice, and the list must still hold it once. The order of first appearance is kept.
  auto add = [&](tag_t b) {
    for (int have : *out_bodies)
      if (have == static_cast<int>(b)) return;
    out_bodies->push_back(static_cast<int>(b));
  };
  for (int i = 0; i < tool_count; ++i) {
    tag_t tool = 0;
    status = boolean_body(tools[i], 2, &tool);
    if (status != 0) break;
    int n = 0;
    tag_t* result = nullptr;
    // Holds the bodies of this tool only. They reach out_bodies at the end of the pass, after the
    // status has been judged.
    std::vector<tag_t> bodies;
    if (operation == 1) {
      status = UF_MODL_unite_bodies(tgt, tool);
      if (status == kUniteRetry) {
        status = UF_MODL_unite_bodies(tool, tgt);
        // After the exchange the former tool is the body that survives. tgt has to follow it, or
        // the next tool would be united with a body that was used up.
        if (status == 0) tgt = tool;
      }
      // The unite call returns no list of bodies as the other two operations do, so the surviving
      // target is entered by hand.
      if (status == 0) bodies.push_back(tgt);
    } else if (operation == 2) {
      status = UF_MODL_intersect_bodies(tgt, tool, &n, &result);
    } else {
      status = UF_MODL_subtract_bodies(tgt, tool, &n, &result);
    }
    // result stays null for a unite, so the pointer is tested along with the count. The tags are
    // copied and the array freed before the status tests, because those can leave the loop.
    for (int k = 0; result && k < n; ++k) bodies.push_back(result[k]);
    UF_free(result);
    // This test must come before the general failure branch, which would otherwise end the loop.
    // The status can also come from the exchanged second unite.
    if (status == kToolOutside) {
      progress_warn("WARNING : Tool body completely outside target body\n");
      // Nothing was cut or joined, so the list is rebuilt from what remains: target and tool for a
      // union, the target alone for an intersection or subtraction.
      bodies.clear();
      bodies.push_back(tgt);
      if (operation == 1) {
        progress_info("INFO : Continuing with both bodies\n");
        bodies.push_back(tool);
      } else if (int s = UF_OBJ_delete_object(tool)) {
        status = report_uf_error("Failure to delete tool body after boolean operation", s);
        break;
      }
      // Cleared so that the remaining tools are still handled, and so that a last tool outside the
      // target does not turn the whole call into a failure.
      status = 0;
    } else if (status != 0) {
      report_uf_error("Failure to perform boolean operation", status);
      break;
    }
    for (tag_t b : bodies) add(b);
  }
  *out_count = static_cast<int>(out_bodies->size());
  // Every break of the loop arrives here, so the count agrees with the list after a failure too.
  return status;
}

// ---- placement features ----

int wr_boss_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pboss>(block, feature_id, 20);
  if (!r) return -1;
  // The texts are held in named strings because the create call receives plain pointers into them,
  // which must stay valid until it returns.
  const std::string d = feature_expression_string(r->diameter_exp, r->diameter);
  const std::string h = feature_expression_string(r->height_exp, r->height);
  const std::string a = feature_expression_string(r->taper_angle_exp, r->taper_angle);
  tag_t place = 0;
  // The placement comes before the create call because it is one of its arguments. A nonzero
  // result is passed on unchanged, with *feature still 0.
  if (int s = placement_of(block, count, feature_id, body, "boss", r->feature, &place)) return s;
  const gco::feature_info* f = r->feature;
  const int s = UF_MODL_create_boss(f->location, f->direction, d.c_str(), h.c_str(), a.c_str(),
                                    place, feature);
  // The status goes through report_uf_error on success as well; 0 comes back as 0, so the call
  // doubles as the return value.
  return report_uf_error("Failure to add boss to body", s);
}

int wr_hole_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::phole>(block, feature_id, 16);
  if (!r) return -1;
  const gco::feature_info* f = r->feature;
  tag_t place = 0, face = 0;
  // face is asked for besides place because the through search below must leave out the face the
  // hole starts on. With a datum plane it is 0 and excludes nothing.
  if (int s = placement_of(block, count, feature_id, body, "hole", f, &place, &face)) return s;
  // These three are not const: depth is replaced for a through hole without a second face, and all
  // three are made again for the second feature of kind 4.
  std::string dia = feature_expression_string(r->diameter_exp, r->diameter);
  std::string depth = feature_expression_string(r->depth_exp, r->depth);
  std::string tip = feature_expression_string(r->tip_angle_exp, r->tip_angle);
  const std::string csd = feature_expression_string(r->csunk_diameter_exp, r->csunk_diameter);
  const std::string cbd = feature_expression_string(r->cbore_diameter_exp, r->cbore_diameter);
  const std::string csa = feature_expression_string(r->csunk_angle_exp, r->csunk_angle);
  const std::string cbdepth = feature_expression_string(r->cbore_depth_exp, r->cbore_depth);
  double depth_value = r->depth;

  tag_t thru = 0;
  if (r->through_flag == 1) {
    int flag = 0;
    nx_list_p faces = nullptr;
    find_feature_faces_ug(block, count, feature_id, body, &flag, &faces);
    // The list decides, not the search's result: without one, thru stays 0 and the hole gets the
    // fixed depth below.
    if (faces) {
      int n = 0;
      int s = UF_MODL_ask_list_count(faces, &n);
      if (s != 0) report_uf_error("Failure to ask body face count", s);
      // Takes the first listed face that is not the placement face. With faces {A, B} and
      // placement A, thru becomes B; with {A} alone it stays 0. An ask that fails also stops the
      // loop.
      for (int i = 0; s == 0 && i < n && !thru; ++i) {
        tag_t t = 0;
        if ((s = UF_MODL_ask_list_item(faces, i, &t)) != 0)
          report_uf_error("Failure to ask body face list item", s);
        else if (t != face)
          thru = t;
      }
      ugfeat::delete_list_reported(&faces, "Failure to delete hole face list");
      // The return waits until the list has been deleted, so a failed ask does not leak it.
      if (s != 0) return s;
    }
    // The recorded depth text is dropped here in favour of a plain number in part units. With a
    // units_factor of 25.4, for instance, 5000 mm becomes 196.850394. The depth text is passed
    // along with thru either way.
    if (!thru) {
      depth_value = mm(5000.0);
      char b[64];
      std::snprintf(b, sizeof b, "%f", depth_value);
      depth = b;
    }
  }

  int kind = r->hole_type;
  if (kind < 1 || kind > 4) kind = 1;
  const double* loc = f->location;
  const double* dir = f->direction;
  int s = 0;
  if (kind == 1) {
    s = UF_MODL_create_simple_hole(loc, dir, dia.c_str(), depth.c_str(), tip.c_str(), place, thru, feature);
  } else if (kind == 2) {
    s = UF_MODL_create_c_sunk_hole(loc, dir, dia.c_str(), depth.c_str(), csd.c_str(), csa.c_str(),
                                   tip.c_str(), place, thru, feature);
  } else if (kind == 3) {
    s = UF_MODL_create_c_bore_hole(loc, dir, dia.c_str(), depth.c_str(), cbd.c_str(), cbdepth.c_str(),
                                   tip.c_str(), place, thru, feature);
  } else {
    // Kind 4 takes two NX features. This first one makes the counter-bore and main hole from the
    // normal placement; the counter-sunk one follows from the counter-bore's floor.
    s = UF_MODL_create_c_bore_hole(loc, dir, dia.c_str(), depth.c_str(), cbd.c_str(), cbdepth.c_str(),
                                   tip.c_str(), place, thru, feature);
    // Reported here because s is overwritten by the second create call, whose status becomes the
    // writer's result.
    report_uf_error("Failure to add hole to body", s);
    // The counter-sunk hole starts at the counter-bore's floor and names both depths.
    double at[3];
    // With location (0, 0, 10), direction (0, 0, -1) and cbore_depth 4, the floor point is (0, 0,
    // 6). The step equals the depth only if direction is a unit vector.
    for (int i = 0; i < 3; ++i) at[i] = loc[i] + r->cbore_depth * dir[i];
    const tag_t floor = datum_plane(at, dir, "hole");
    // The second hole starts lower, so it must be shorter to end at the same bottom: depth 20 less
    // a counter-bore of 4 leaves 16.
    const double new_depth = r->depth - r->cbore_depth;
    // Keeps the link to both named depths instead of freezing the number: "p5=20" and "p6=4" give
    // "(p5)-(p6)". name_side cuts the assignments off because they cannot stand inside a formula,
    // and the brackets keep the subtraction right when a side is itself a sum.
    const std::string sub =
        "(" + name_side(r->depth_exp, r->depth) + ")-(" + name_side(r->cbore_depth_exp, r->cbore_depth) + ")";
    // The diameter and tip texts were already handed to the first feature, so they are made again
    // for this one. The counter-sink texts have not been used yet and serve as they are.
    dia = feature_expression_string(r->diameter_exp, r->diameter);
    tip = feature_expression_string(r->tip_angle_exp, r->tip_angle);
    depth = feature_expression_string(sub.c_str(), new_depth);
    s = UF_MODL_create_c_sunk_hole(at, dir, dia.c_str(), depth.c_str(), csd.c_str(), csa.c_str(),
                                   tip.c_str(), floor, thru, feature);
  }
  return report_uf_error("Failure to add hole to body", s);
}

int wr_slot_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pslot>(block, feature_id, 17);
  if (!r) return -1;
  const gco::feature_info* f = r->feature;
  tag_t place = 0;
  if (int s = placement_of(block, count, feature_id, body, "slot", f, &place)) return s;
  int kind = r->slot_type;
  if (kind < 1 || kind > 5) kind = 1;
  const std::string w = feature_expression_string(r->width_exp, r->width);
  const std::string d = feature_expression_string(r->depth_exp, r->depth);
  // These carry the sizes that only some kinds have: the radius for 3, bottom width and depth for
  // 4, the angle for 5. For kinds 1 and 2 they stay empty and are not passed.
  std::string extra1, extra2;
  if (kind == 3) extra1 = feature_expression_string(r->radius_exp, r->radius);
  if (kind == 4) {
    extra1 = feature_expression_string(r->bottom_width_exp, r->bottom_width);
    extra2 = feature_expression_string(r->bottom_depth_exp, r->bottom_depth);
  }
  if (kind == 5) extra1 = feature_expression_string(r->angle_exp, r->angle);
  const std::string len = feature_expression_string(r->distance_exp, r->distance);
  tag_t t1 = 0, t2 = 0;
  // The two faces are used as a pair. If the search fails both are reset, since it may have filled
  // one of them before giving up. Without the through flag they are 0 from the start.
  if (r->through_flag == 1 && find_slot_thru_faces_ug(block, count, feature_id, body, &t1, &t2) != 0)
    t1 = t2 = 0;
  const double* loc = f->location;
  const double* dir = f->direction;
  // A slot has a lengthwise direction, so NX needs this second vector besides the one a boss or
  // hole is made with.
  const double* xd = f->ref_direction;
  int s = 0;
  switch (kind) {
    case 2:
      s = UF_MODL_create_ball_slot(loc, dir, xd, w.c_str(), d.c_str(), len.c_str(), place, t1, t2, feature);
      break;
    case 3:
      s = UF_MODL_create_u_slot(loc, dir, xd, w.c_str(), d.c_str(), extra1.c_str(), len.c_str(), place,
                                t1, t2, feature);
      break;
    case 4:
      // All sizes are plain strings, so the compiler cannot catch an exchange. The order here is
      // width, depth, bottom width, bottom depth, then length.
      s = UF_MODL_create_t_slot(loc, dir, xd, w.c_str(), d.c_str(), extra1.c_str(), extra2.c_str(),
                                len.c_str(), place, t1, t2, feature);
      break;
    case 5:
      s = UF_MODL_create_dove_tail_slot(loc, dir, xd, w.c_str(), d.c_str(), extra1.c_str(), len.c_str(),
                                        place, t1, t2, feature);
      break;
    default:
      s = UF_MODL_create_rect_slot(loc, dir, xd, w.c_str(), d.c_str(), len.c_str(), place, t1, t2, feature);
  }
  return report_uf_error("Failure to add slot to body", s);
}

int wr_pocket_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::ppock>(block, feature_id, 19);
  if (!r) return -1;
  const gco::feature_info* f = r->feature;
  tag_t place = 0;
  if (int s = placement_of(block, count, feature_id, body, "pocket", f, &place)) return s;
  int s = 0;
  // Each branch makes only the texts it passes on. The cylindrical form has neither corner radius
  // nor reference direction, because it is round.
  if (r->pocket_type == 2) {
    const std::string d = feature_expression_string(r->diameter_exp, r->diameter);
    const std::string dp = feature_expression_string(r->depth_exp, r->depth);
    const std::string fr = feature_expression_string(r->floor_radius_exp, r->floor_radius);
    const std::string ta = feature_expression_string(r->taper_angle_exp, r->taper_angle);
    s = UF_MODL_create_cyl_pocket(f->location, f->direction, d.c_str(), dp.c_str(), fr.c_str(), ta.c_str(),
                                  place, feature);
  } else {
    std::string sz[3] = {feature_expression_string(r->length_exp, r->length), feature_expression_string(r->width_exp, r->width),
                         feature_expression_string(r->depth_exp, r->depth)};
    const std::string cr = feature_expression_string(r->corner_radius_exp, r->corner_radius);
    const std::string fr = feature_expression_string(r->floor_radius_exp, r->floor_radius);
    const std::string ta = feature_expression_string(r->taper_angle_exp, r->taper_angle);
    // NX takes the three sizes as an array of writable pointers, hence the non-const strings and
    // data(). The array only points into sz, so sz must outlive the create call, and its order of
    // length, width, depth is what gives each entry its meaning.
    char* sizes[3] = {sz[0].data(), sz[1].data(), sz[2].data()};
    s = UF_MODL_create_rect_pocket(f->location, f->direction, f->ref_direction, sizes, cr.c_str(), fr.c_str(),
                                   ta.c_str(), place, feature);
  }
  return report_uf_error("Failure to add pocket to body", s);
}

int wr_pad_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::ppad>(block, feature_id, 21);
  if (!r) return -1;
  const gco::feature_info* f = r->feature;
  tag_t place = 0;
  if (int s = placement_of(block, count, feature_id, body, "pad", f, &place)) return s;
  // Laid out as for the rectangular pocket, but the third size is the height, and a pad has no
  // floor radius.
  std::string sz[3] = {feature_expression_string(r->length_exp, r->length), feature_expression_string(r->width_exp, r->width),
                       feature_expression_string(r->height_exp, r->height)};
  const std::string cr = feature_expression_string(r->corner_radius_exp, r->corner_radius);
  const std::string ta = feature_expression_string(r->taper_angle_exp, r->taper_angle);
  char* sizes[3] = {sz[0].data(), sz[1].data(), sz[2].data()};
  const int s = UF_MODL_create_rect_pad(f->location, f->direction, f->ref_direction, sizes, cr.c_str(),
                                        ta.c_str(), place, feature);
  return report_uf_error("Failure to add pad to body", s);
}

int wr_groove_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pgrve>(block, feature_id, 18);
  if (!r) return -1;
  const gco::feature_info* f = r->feature;
  tag_t face = 0;
  // A groove is cut around an existing face, so the datum plane that placement_of can fall back on
  // is no substitute here.
  const int g = find_groove_face_ug(block, count, feature_id, body, &face);
  if (g != 0 || !face) {
    progress_error("Error - face for groove feature %d not obtained\n", feature_id);
    return g;
  }
  int kind = r->groove_type;
  if (kind < 1 || kind > 3) kind = 1;
  const std::string d = feature_expression_string(r->diameter_exp, r->diameter);
  const std::string w = feature_expression_string(r->width_exp, r->width);
  int s = 0;
  if (kind == 2) {
    s = UF_MODL_create_ball_groove(f->location, f->direction, d.c_str(), w.c_str(), face, feature);
  } else if (kind == 3) {
    // Only the U form has a radius, so its text is made in this branch alone.
    const std::string cr = feature_expression_string(r->radius_exp, r->radius);
    s = UF_MODL_create_u_groove(f->location, f->direction, d.c_str(), w.c_str(), cr.c_str(), face, feature);
  } else {
    s = UF_MODL_create_rect_groove(f->location, f->direction, d.c_str(), w.c_str(), face, feature);
  }
  return report_uf_error("Failure to add groove to body", s);
}

// ---- tapers, hollows, face offsets ----

int wr_taper_ug(gco_block* block, int count, int feature_id, int body_count, const tag_t* bodies,
                tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pdrft>(block, feature_id, 24);
  if (!r) return -1;
  // select_trim_faces_ug takes the first free slot by address, so it is given a copy and count
  // itself cannot change.
  int first_free = count, state = 0;
  std::vector<nx_list_p> lists;
  if (select_trim_faces_ug(block, &first_free, feature_id, body_count, bodies, &state, &lists) != 0) {
    // The selection may have filled some lists before it failed, so all of them are released on
    // this path too.
    for (nx_list_p& l : lists) ugfeat::delete_list_reported(&l, "Failure to delete to taper face list");
    progress_error("Error - faces for taper feature %d not obtained\n", feature_id);
    return -1;
  }
  const std::string angle = feature_expression_string(r->taper_angle_exp, r->taper_angle);
  const gco::feature_info* f = r->feature;
  int result = 0, made = 0;
  // lists and bodies run in parallel: list j holds the faces to taper on bodies[j]. Both bounds
  // are needed, because the number of lists is set by the selection and not by body_count.
  for (size_t j = 0; j < lists.size() && static_cast<int>(j) < body_count; ++j) {
    int n = 0;
    if (lists[j]) {
      if (int s = UF_MODL_ask_list_count(lists[j], &n)) {
        report_uf_error("Failure to ask body face count", s);
        break;
      }
    }
    // A null list leaves n at 0 and is skipped together with an empty one: a body without matching
    // faces is not an error. Its list is left for the sweep after the loop.
    if (n < 1) continue;
    tag_t made_tag = 0;
    const int s = UF_MODL_create_face_taper(f->location, f->direction, angle.c_str(), lists[j], &made_tag);
    // The sweep after the loop visits this entry again, so it matters that the list is handed over
    // by address and its pointer cleared.
    ugfeat::delete_list_reported(&lists[j], "Failure to delete to taper face list");
    *feature = made_tag;
    if (s == 0 && made_tag) {
      char* name = nullptr;
      UF_MODL_ask_feat_name(made_tag, &name);
      progress_debug("<FEAT> : Taper feature %d name %s created on solid %d\n", static_cast<int>(made_tag),
                     name ? name : "", static_cast<int>(bodies[j]));
      UF_free(name);
      ++made;
    } else {
      // NX can report 0 and still give no tag. Such a body counts as refused, and -1 takes the
      // place of the misleading 0.
      result = report_uf_error("Failure to taper body", s != 0 ? s : -1);
    }
  }
  for (nx_list_p& l : lists) ugfeat::delete_list_reported(&l, "Failure to delete to taper face list");
  // When no body had faces, nothing was refused and result is still 0. Without this line the
  // caller would take that for success.
  if (made == 0 && result == 0) result = -1;
  return result;
}

int wr_hollow_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pshll>(block, feature_id, 26);
  if (!r) return -1;
  int flag = 0;
  nx_list_p faces = nullptr;
  const int f = find_feature_faces_ug(block, count, feature_id, body, &flag, &faces);
  if (f != 0 || !faces) {
    ugfeat::delete_list_reported(&faces, "Failure to delete to hollow face list");
    progress_error("ERROR : faces for hollow feature %d not obtained\n", feature_id);
    return f;
  }
  if (r->thickness2 != 0.0) {
    progress_error("ERROR : Outside thickness ignored for feature %d\n", feature_id);
    run_status.write_status = 1;
  }
  // NX hollows inwards by a negative thickness; the scaled expression only lends its text.
  const std::string text = create_scaled_exp_ug(r->thickness1_exp, r->thickness1, -1.0);
  if (text.empty()) {
    // No thickness text to hand over: NX is not asked to read a null text.
    ugfeat::delete_list_reported(&faces, "Failure to delete to hollow face list");
    return -1;
  }
  // The helper's expression is removed before the hollow is made. text is a string of its own, so
  // it stays valid afterwards.
  delete_exp_by_string_ug(text.c_str());
  const int s = UF_MODL_create_hollow(text.c_str(), faces, feature);
  report_uf_error("Failure to hollow body", s);
  // The list is needed until the hollow has been tried and is released on success and failure
  // alike, which is why the status waits in s.
  ugfeat::delete_list_reported(&faces, "Failure to delete to hollow face list");
  return s;
}

int wr_face_offset_ug(gco_block* block, int count, int feature_id, tag_t body, tag_t* feature) {
  *feature = 0;
  auto* r = prim_of<gco::pthck>(block, feature_id, 31);
  if (!r) return -1;
  int flag = 0;
  nx_list_p faces = nullptr;
  const int f = find_feature_faces_ug(block, count, feature_id, body, &flag, &faces);
  if (f != 0 || !faces) {
    ugfeat::delete_list_reported(&faces, "Failure to delete to offset face list");
    progress_error("Error - faces for offset face feature %d not obtained\n", feature_id);
    return f;
  }
  // A record without value or text arrays is read as offset 0.0 with no text. Only entry 0 of each
  // array is used.
  const double v = r->thick_values ? r->thick_values[0] : 0.0;
  const char* t = r->thick_exp ? r->thick_exp[0] : nullptr;
  // The value keeps its sign here, unlike the thickness in wr_hollow_ug.
  const std::string text = feature_expression_string(t, v);
  const int s = UF_MODL_create_face_offset(text.c_str(), faces, feature);
  report_uf_error("Failure to offset faces", s);
  ugfeat::delete_list_reported(&faces, "Failure to delete to offset face list");
  return s;
}

