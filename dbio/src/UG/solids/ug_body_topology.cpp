// Tying NX faces and edges back to their GCO entities, and the surface check.
#include "dbio/src/UG/solids/ug_body_topology.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/brep_ops.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/drafting/drawing_adjust.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"

namespace {

// Code under which a GCO face keeps its FACE_SPLIT_LIST; find_gco_face_of_ug_face reads the list
// with it, in both of its passes.
constexpr int kFaceSplitListCode = 121203;
// These three codes tell CRLIST which kind of list to make. OUTATT fills one list of each kind, so
// attribute_first_int creates all three even though it reads just the integers.
constexpr int kListInt = 10001;
constexpr int kListReal = 10002;
constexpr int kListString = 10004;
constexpr int kMaxAttrChars = 256;

// The slot of a live range member of `type`, else null.
gco_slot* typed_slot(gco_block* block, int id, int type) {
  // A slot that neutralise has turned into a point no longer has the edge or face type, so loops
  // that fetch slots through here pass over it.
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == type ? s : nullptr;
}

// The slot's TAG text when it begins with '#', cleaned for NX; empty otherwise.
std::string hash_tag_name(gco_block* block, int id) {
  std::string text;
  if (get_tag_attr(block, id, text) != 0 || text.empty() || text[0] != '#') return {};
  // clean_name_ug edits a C string in place, so the text goes into a writable buffer with its own
  // terminator. The result is read back up to the first zero byte.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  clean_name_ug(buf.data());
  return buf.data();
}

// Gives an NX object the '#' TAG of its GCO slot as name. Without such a tag the object keeps the
// name it has. `what` only picks the wording of the message, and anything but "face" is reported
// as an edge.
void name_from_tag(gco_block* block, int id, tag_t object, const char* what) {
  const std::string name = hash_tag_name(block, id);
  if (name.empty()) return;
  UF_OBJ_set_name(object, name.c_str());
  if (std::strcmp(what, "face") == 0)
    progress_info("TAG : Add tag name %s to face\n", name.c_str());
  else
    progress_info("TAG : Add tag name %s to edge\n", name.c_str());
}

// A failed name query counts as having no name, so set_ent_name_ug also runs then. An existing
// name is kept, which lets callers run this on the same object more than once.
void default_name_if_none(tag_t object) {
  char name[NXK_TEXT_BUFSIZE];
  if (UF_OBJ_ask_name(object, name) != 0 || name[0] == '\0') set_ent_name_ug(object);
}

// A GCO edge or face proven invalid becomes a copy of the dummy point, so later steps skip it.
void neutralise(gco_block* block, int id, gco::point* dummy) {
  // The id must come from a lookup that already found a header, since neither slot nor header is
  // tested here.
  gco_slot& s = block->slots[id];
  s.id = -1;
  // The old record is released while the header still carries the edge or face type; only then are
  // type and record switched to the point. The slot gets its own copy of the dummy, so
  // track_body_topology_ug can free the dummy at the end.
  free_gco_data(block->slots, id);
  s.record = nullptr;
  s.header->type = GCO_POINT;
  s.record = qv_copy_point(&dummy);
}

// Copies an NX list into a vector and returns the first NX status that is not 0. An empty list
// gives an empty vector and 0. After a failure part way, the entries not yet read are 0.
int list_items(nx_list_p list, std::vector<tag_t>* out) {
  int n = 0;
  if (int s = UF_MODL_ask_list_count(list, &n)) return s;
  out->assign(static_cast<size_t>(std::max(n, 0)), 0);
  for (int i = 0; i < n; ++i)
    if (int s = UF_MODL_ask_list_item(list, i, &(*out)[static_cast<size_t>(i)])) return s;
  return 0;
}

// Handle 0 means the list was never created, so attribute_first_int can pass all three of its
// handles here whichever step failed. The deletion status is not reported.
void delete_kernel(int entity) {
  if (entity == 0) return;
  int err = 0;
  DELENT(&entity, &err);
}

// The first integer of an attribute through kernel lists. 0 with *value, else -1 (printed).
int attribute_first_int(int attrib, int* value) {
  int ilist = 0, slist = 0, rlist = 0, err = 0;
  int rc = -1;
  const int it = kListInt, st = kListString, rt = kListReal, max_chars = kMaxAttrChars;
  CRLIST(&it, &ilist, &err);
  if (err) {
    progress_error("Error %d creating int list\n", err);
    // Nothing has been created yet at this point, so leaving directly leaks no list. The later
    // steps instead fall through on `err` to the common clean-up at the end.
    return -1;
  }
  CRLIST(&st, &slist, &err);
  if (err) progress_error("Error %d creating string list\n", err);
  if (!err) {
    CRLIST(&rt, &rlist, &err);
    if (err) progress_error("Error %d creating real list\n", err);
  }
  if (!err) {
    OUTATT(&attrib, &max_chars, &ilist, &rlist, &slist, &err);
    if (err) progress_error("Error %d outputting attribute\n", err);
  }
  int n = 0;
  if (!err) {
    COLIST(&ilist, &n, &err);
    if (err) progress_error("Error %d counting items in list\n", err);
    else if (ug_diagnostics_on()) progress_debug("<ATTR> - %d items in list\n", n);
  }
  if (!err) {
    const int one = 1;
    // Kernel list positions start at 1: this reads one integer from position 1. `rc` turns 0 only
    // when this call succeeds, so the caller must not use *value after -1.
    GTINLI(&ilist, &one, &one, value, &err);
    if (err) progress_error("Error %d getting integer item from list\n", err);
    else rc = 0;
  }
  // The lists are kernel entities and not C++ objects, so they are deleted by hand on success and
  // on failure alike.
  delete_kernel(ilist);
  delete_kernel(slist);
  delete_kernel(rlist);
  return rc;
}

// An NX entity with its attribute value v: the first free slot of the range with that id.
void tie_by_value(gco_block* block, int low, int high, int type, int value, tag_t object,
                  bool debug) {
  // Only faces may share a GCO entity, through the split list. An edge whose matching slots are
  // all taken is left without a tie.
  const bool face = type == GCO_FACE;
  int candidate = -1;
  bool found = false;
  for (int i = low; i <= high; ++i) {
    gco_slot* s = typed_slot(block, i, type);
    if (!s || s->id != value) continue;
    // In the messages he_id is the slot's `id` and tg_id its `second_id`; -1 in second_id marks a
    // slot that no NX object has claimed. Say slots 10 and 14 are faces with id 7: the first NX
    // face with value 7 takes slot 10, the second finds 10 taken and takes 14.
    if (s->second_id == -1) {
      s->second_id = object;
      if (debug)
        progress_debug("<ATTR> - gco id [%d] - he_id '%d', tg_id set to '%d'\n", i, s->id, object);
      name_from_tag(block, i, object, face ? "face" : "edge");
      // A free slot wins over a taken one met earlier, so the remembered candidate is dropped and
      // the split list stays untouched.
      candidate = -1;
      found = true;
      break;
    }
    if (debug)
      progress_debug("<ATTR> - gco id [%d] - he_id '%d', has tg_id already set '%d'\n", i, s->id,
                     s->second_id);
    if (face) {
      // Later taken slots overwrite this, so the last one in the range is used. With slots 10 and
      // 14 both taken, a third NX face of the same value goes into the split list of 14.
      candidate = i;
      if (debug) progress_debug("       - possible face split - search for other face(s)\n");
    }
  }
  if (candidate >= 0) {
    add_face_split_tag(block, candidate, object);
    if (debug)
      progress_debug("<ATTR> - No other faces split from gco id %d (he_id %d) found in gco\n",
                     candidate, block->slots[candidate].id);
    found = true;
  }
  if (face && !found && write_options.write_names)
    progress_debug("<ATTR> - Error - no face match for attr value '%d'\n", value);
}

// An NX edge without the attribute: named from the nearest '#'-tagged GCO edge of the solid.
void name_edge_by_geometry(gco_block* block, int solid_id, int low, int high, tag_t edge,
                           gco::point* dummy) {
  // Only a name is passed on here; the GCO edge's tg_id is not written. The evaluator made for the
  // NX edge serves all candidates and is freed after the loop.
  nx_eval_p eval = nullptr;
  if (UF_EVAL_initialize(edge, &eval) != 0) return;
  double best = 1000.0;
  int best_id = -1;
  for (int i = low; i <= high; ++i) {
    gco_slot* s = typed_slot(block, i, GCO_EDGE);
    if (!s) continue;
    const auto* e = static_cast<const gco::edge*>(s->record);
    // This test comes before the one on the solid, so an edge in the range with a negative id, no
    // record or no face is neutralised whichever solid it belongs to.
    if (s->id < 0 || !e || e->nface < 1) {
      progress_info("Invalid edge at gco id %d - Edge has no associated face\n", i);
      neutralise(block, i, dummy);
      continue;
    }
    const gco_slot* fs = typed_slot(block, e->faceid[0], GCO_FACE);
    const auto* f = fs ? static_cast<const gco::face*>(fs->record) : nullptr;
    // The owning solid is found through the edge's first face. Edges without a '#' tag are dropped
    // before the curve work, as they have no name to give.
    if (!f || f->solid != solid_id || hash_tag_name(block, i).empty()) continue;
    const double half = 0.5;
    double mid[3], parm = 0.0, closest[3];
    // The GCO edge is represented by one point, its curve evaluated at parameter 0.5, and the NX
    // edge by the point closest to that. A failure in either evaluation only drops this candidate.
    if (eval_gco_curve(block, e->curvid, 1, &half, 1, mid) != 0) continue;
    if (UF_EVAL_evaluate_closest_point(eval, mid, &parm, closest) != 0) continue;
    const double d = std::sqrt((mid[0] - closest[0]) * (mid[0] - closest[0]) +
                               (mid[1] - closest[1]) * (mid[1] - closest[1]) +
                               (mid[2] - closest[2]) * (mid[2] - closest[2]));
    if (d < best) {
      best = d;
      best_id = i;
    }
  }
  // The nearest edge counts only below 0.01. A best distance of 0.004 passes the tag on; one of
  // 0.02 leads to set_ent_name_ug, and only when names are to be written.
  if (best_id >= 0 && best < 0.01)
    name_from_tag(block, best_id, edge, "edge");
  else if (write_options.write_names)
    set_ent_name_ug(edge);
  UF_EVAL_free(eval);
}

// A face's NX tag into a GCO face: its tg_id when free, else its FACE_SPLIT_LIST.
void record_face(gco_block* block, int id, tag_t face, bool debug) {
  // The first NX face to arrive owns the slot's tg_id and takes the '#' name; later ones are
  // appended to the split list and get a default name only if they have none.
  // find_gco_face_of_ug_face relies on this division.
  gco_slot& s = block->slots[id];
  if (s.second_id == -1) {
    s.second_id = face;
    if (debug)
      progress_debug("<ATTR> - gco id [%d] - he_id '%d', tg_id set to '%d'\n", id, s.id, face);
    name_from_tag(block, id, face, "face");
  } else {
    add_face_split_tag(block, id, face);
    if (write_options.write_names) default_name_if_none(face);
  }
}

// An NX face without the attribute: the GCO faces its middle point lies on.
void tie_face_by_geometry(gco_block* block, int low, int high, int ps_face, tag_t face,
                          gco::point* dummy, bool debug) {
  double range[4];
  int err = 0;
  ENPBEN(&ps_face, range, &err);
  if (err) {
    progress_error("Error %d calling ENPBEN\n", err);
    return;
  }
  if (debug)
    progress_debug("<ATTR> - face ps tag %d has uvlim (%f %f) (%f %f)\n", ps_face, range[0],
                   range[1], range[2], range[3]);
  // The box holds the u limits first and then the v limits, so limits (0, 4) and (2, 6) give the
  // parameter point (2, 4).
  const double uv[2] = {(range[0] + range[1]) / 2, (range[2] + range[3]) / 2};
  int surface = 0, sense = 0;
  // ENPOPS is given the surface under the face and not the face itself, so that surface is fetched
  // first.
  IDSOFF(&ps_face, &surface, &sense, &err);
  if (err) {
    progress_error("Error %d calling IDSOFF for face tag\n", err);
    return;
  }
  double p[3], normal[3];
  ENPOPS(&surface, uv, p, normal, &err);
  if (err) {
    progress_error("Error %d calling ENPOPS\n", err);
    return;
  }
  const double uf = ug_units_factor();
  // The kernel works in metres while the GCO geometry is compared in part units: times 1000 gives
  // millimetres, and dividing by the units factor gives part units. With a factor of 25.4, 0.0254
  // becomes 1.0.
  for (double& c : p) c = c * 1000.0 / uf;
  if (debug) progress_debug("<ATTR> - point on surface = (%f %f %f)\n", p[0], p[1], p[2]);
  double best = 100.0;
  int best_id = -1;
  bool matched = false;
  for (int i = low; i <= high; ++i) {
    gco_slot* s = typed_slot(block, i, GCO_FACE);
    if (!s) continue;
    // Faces with a negative id are turned into points as they are met, so a later NX face of the
    // same body does not meet them again.
    if (s->id < 0) {
      progress_info("Invalid FACE at gco id %d - he_id = %d\n", i, s->id);
      neutralise(block, i, dummy);
      continue;
    }
    const auto* f = static_cast<const gco::face*>(s->record);
    double foot[3], fuv[2] = {0, 0};
    // The foot point lies on the surface that the GCO face refers to. A face without a record, or
    // whose surface cannot be evaluated, is passed over without being changed.
    if (!f || eval_surface_point_normal(p, block, f->surfid, 0.001 / uf, 0, foot, fuv) != 0)
      continue;
    const double d = std::sqrt((p[0] - foot[0]) * (p[0] - foot[0]) + (p[1] - foot[1]) * (p[1] - foot[1]) +
                               (p[2] - foot[2]) * (p[2] - foot[2]));
    if (debug) progress_debug("<ATTR> - Dist of ug face tag %d to gco face %d = %f\n", face, i, d);
    if (d < best) {
      best = d;
      best_id = i;
    }
    // The loop goes on after a match, so an NX face is recorded in every GCO face within this
    // distance, not just in the closest one.
    if (d < 0.0001 / uf) {
      matched = true;
      record_face(block, i, face, debug);
    }
  }
  // With no match inside the tight limit, the closest face is taken if it lies under the starting
  // value of 100. The tie is made even when the distance is large; above 0.5 divided by the units
  // factor a message says so as well.
  if (!matched && best_id >= 0) {
    progress_debug("<ATTR> - Min dist is %f (to gco  id %d, UG face tag %d)\n", best, best_id, face);
    record_face(block, best_id, face, debug);
    if (best > 0.5 / uf)
      progress_debug("<ATTR> - Face tracking problems - Possible surface errors for ug face ENT%d\n",
                     face);
  }
  if (debug)
    for (int i = low; i <= high; ++i)
      if (const gco_slot* s = typed_slot(block, i, GCO_FACE))
        progress_debug("<ATTR> - face gco id %d, he_id = %d, tg_id = %d\n", i, s->id, s->second_id);
}

// Counts by the face record's own `solid` field, because the id range alone does not show which
// solid a face belongs to. The number is only used for a message.
int count_solid_faces(gco_block* block, int solid_id, int low, int high) {
  int n = 0;
  for (int i = low; i <= high; ++i) {
    const gco_slot* s = typed_slot(block, i, GCO_FACE);
    const auto* f = s ? static_cast<const gco::face*>(s->record) : nullptr;
    if (f && f->solid == solid_id) ++n;
  }
  return n;
}

// Returns 0 with the list filled, which the caller must delete, or -1 after printing the NX error
// text. The body's type and subtype are printed too, to show what kind of object the tag really
// denotes.
int list_body(tag_t body, bool edges, nx_list_p* list) {
  const int s = edges ? UF_MODL_ask_body_edges(body, list) : UF_MODL_ask_body_faces(body, list);
  if (s == 0) return 0;
  char msg[NXK_TEXT_BUFSIZE];
  if (edges)
    progress_debug("<ATTR> - Error %d getting edges for UG body (tag %d)\n", s, body);
  else
    progress_debug("<ATTR> - Error %d getting faces for UG body (tag %d)\n", s, body);
  progress_error("Error code %d, %s\n", s, uf_fail_text(s, msg));
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(body, &type, &subtype);
  progress_debug("<ATTR> - Body tag '%d' - type %d, stype %d\n", body, type, subtype);
  return -1;
}

// The run's surface-check settings, fixed at the first face checked.
struct surface_check_state {
  bool settled = false;
  double tol = 0.0;
  bool error_points = false;
  bool facet_points = false;
};
// One state is shared by the whole run: settle_surface_check fills it, and check_face_points_ug
// and print_check_table read it. The table is printed after the face checks, so its error point
// switch is settled whenever there are rows to show.
surface_check_state check_state;

const char kBlankBoxLine[] =
    "<CHCK>|                                                                     |\n";

void settle_surface_check() {
  // Options and environment are read once and the box is printed once. The tolerance keeps the
  // units factor of that moment, so later changes have no effect until reset_surface_check_state
  // is called.
  if (check_state.settled) return;
  check_state.settled = true;
  const double uf = ug_units_factor();
  progress_info("\n");
  progress_info("<CHCK>+----------------------Surface Checking Options-----------------------+\n");
  progress_info("%s", kBlankBoxLine);
  const char* env_tol = std::getenv("QVL_SURF_CHCK_TOL");
  // A positive command option wins over the environment variable, which wins over the default of
  // 0.0001. Each is divided by the units factor, because distances are compared in part units: an
  // option of 0.0254 with factor 25.4 gives 0.001.
  if (brep_options.surf_check_tol > 0) {
    check_state.tol = brep_options.surf_check_tol / uf;
    progress_info("<CHCK>| User Surface Offset Tolerance Setting : %1.10f             mm |\n",
                  check_state.tol);
  } else if (env_tol) {
    check_state.tol = std::atof(env_tol) / uf;
    progress_info("<CHCK>| User Surface Offset Tolerance Setting : %1.10f             mm |\n",
                  check_state.tol);
  } else {
    check_state.tol = 0.0001 / uf;
    progress_info("<CHCK>| Default Surface Offset Tolerance      : %1.10f             mm |\n",
                  check_state.tol);
    progress_info("<CHCK>| (please note environment variable 'QVL_SURF_CHCK_TOL' or command    |\n");
    progress_info("<CHCK>|  line option 'surf_check_tol' can be used to set this value)        |\n");
  }
  // Either source is enough. For the environment variable only its presence counts, so even a
  // value of "0" turns the plotting on.
  check_state.error_points =
      brep_options.plot_surf_check_error_pts != 0 || std::getenv("QVL_CREATE_ERR_PTS") != nullptr;
  progress_info("%s", kBlankBoxLine);
  if (check_state.error_points) {
    progress_info("<CHCK>| Error point plotting ENABLED                                        |\n");
  } else {
    progress_info("<CHCK>| (please note environment variable 'QVL_CREATE_ERR_PTS' or command   |\n");
    progress_info("<CHCK>|  line option 'plot_surf_check_error_pts' can be used to set this    |\n");
    progress_info("<CHCK>|  value)                                                             |\n");
  }
  check_state.facet_points = std::getenv("QVL_CREATE_FACET_PTS") != nullptr;
  progress_info("%s", kBlankBoxLine);
  if (check_state.facet_points) {
    progress_info("<CHCK>| Facet point plotting ENABLED                                        |\n");
  } else {
    progress_info("<CHCK>| (please note environment variable 'QVL_CREATE_FACET_PTS' can be used|\n");
    progress_info("<CHCK>|  to enable Facet point plotting)                                    |\n");
  }
  progress_info("<CHCK>+---------------------------------------------------------------------+\n");
}

const char kTableRule[] =
    "<CHCK>|------------+---------+----------------------------------+-----------+\n";

// Asking for a name can change the part: an unnamed object is first named by set_ent_name_ug and
// then asked again. If that fails too, the result is an empty string.
std::string object_name(tag_t object) {
  char name[NXK_TEXT_BUFSIZE];
  if (UF_OBJ_ask_name(object, name) != 0 || name[0] == '\0') {
    set_ent_name_ug(object);
    if (UF_OBJ_ask_name(object, name) != 0) name[0] = '\0';
  }
  return name;
}

// An empty error list prints the OK box. Otherwise each failure becomes one row, grouped by NX
// face, with body and face names shown only where they start.
void print_check_table(const std::string& body_name, surface_check_errors* errors) {
  if (errors->faces.empty()) {
    progress_info("<CHCK>+----------------------------------------------------------------+\n");
    progress_info("<CHCK>|                  Surface Checking OK for body '%10.10s'     |\n",
                  body_name.c_str());
    progress_info("<CHCK>+----------------------------------------------------------------+\n");
    return;
  }
  std::vector<size_t> order(errors->faces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Rows arrive in the order the points were checked, and one GCO face can yield rows for several
  // NX faces. Sorting the indices keeps faces and texts paired, and the stable sort keeps the
  // point order within a face. Faces 42, 17, 42 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return errors->faces[a] < errors->faces[b]; });
  progress_error("\n");
  progress_error("<CHCK>+----------------------Surface Checking Errors------------------------+\n");
  progress_error("%s", kTableRule);
  progress_error("<CHCK>| Body Id    | Face Id |       Point                      |  Offset   |\n");
  progress_error("%s", kTableRule);
  tag_t previous = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const tag_t face = errors->faces[order[k]];
    const std::string face_col = k > 0 && face == previous ? std::string(8, ' ') : object_name(face);
    // A blank column marks a further row of the same face and so draws no rule. The first row
    // needs none either, as the heading has just ended with one.
    if (k > 0 && !face_col.empty() && face_col[0] == 'E') progress_error("%s", kTableRule);
    const std::string body_col = k == 0 ? body_name : std::string(10, ' ');
    progress_error("<CHCK>| %-10.10s | %-7.7s | %s\n", body_col.c_str(), face_col.c_str(),
                   errors->texts[order[k]].c_str());
    previous = face;
    if (check_state.error_points) {
      double at[3];
      // The coordinates are read back from the row text, so the plotted point has the precision of
      // the table, at most ten characters a coordinate. Reading stops before the '|' because only
      // three numbers are asked for.
      if (std::sscanf(errors->texts[order[k]].c_str(), "%lf %lf %lf", &at[0], &at[1], &at[2]) == 3) {
        tag_t point = 0;
        report_uf_error("UF_CURVE_create_point for error point", UF_CURVE_create_point(at, &point));
      }
    }
  }
  progress_error("%s", kTableRule);
}

}  // namespace

// Assigning a fresh state also clears `settled`, so the next face checked reads the settings again
// and prints the box again.
void reset_surface_check_state() { check_state = surface_check_state{}; }

int find_ps_attribute_def(const char* name, int* attdef) {
  *attdef = 0;
  // The kernel takes the name with an explicit length, counted without the terminating zero.
  const int length = static_cast<int>(std::strlen(name));
  int err = 0;
  ENDFNM(name, &length, attdef, &err);
  if (err) progress_error("Error %d attempting to get '%s' attribute type tag\n", err, name);
  // A definition that does not exist and a failed call end the same way, with attdef 0.
  // track_body_topology_ug takes 0 to mean that it should work by geometry alone.
  if (err || *attdef == 0) {
    *attdef = 0;
    progress_warn("Warning - '%s' attributes have NOT been preserved\n", name);
    return -1;
  }
  progress_info("NOTE. '%s' attributes are preserved\n", name);
  return 0;
}

void get_solid_face_colour(gco_block* block, int solid_id, int* scheme, int* colour) {
  *scheme = -1;
  *colour = -1;
  gco_slot* s = gco_slot_at(block, solid_id);
  if (!s || !s->header || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID))
    return;
  const auto* solid = static_cast<const gco::bsolid*>(s->record);
  // A missing record gives -1, so the loop does not run and the test after it leaves both results
  // at -1, as it does for a solid with no faces.
  const int n = solid ? bsolid_face_count(solid) : -1;
  int32_t first_scheme = -1, first_value = -1;
  for (int i = 0; i < n; ++i) {
    int32_t sys = 0, value = 0;
    // The results are set only after the last face, so returning here or at a differing colour
    // leaves both at -1. Values 5, 5, 7 give -1. Only the colour value is compared; the scheme
    // returned is that of the first face.
    if (get_colour_attr(block, solid->faceid[i], &sys, &value) != 0) return;
    if (i == 0) {
      first_scheme = sys;
      first_value = value;
    } else if (value != first_value) {
      return;
    }
  }
  if (n < 1) return;
  *scheme = first_scheme;
  *colour = first_value;
}

int track_body_topology_ug(tag_t body, int attdef, int solid_id, gco_block* block, int low,
                           int high) {
  if (!block || !block->slots) return -1;
  low = std::max(low, 0);
  // Both ends are clamped to the slots that exist. An inverted range is allowed and simply makes
  // the searches find nothing.
  high = std::min(high, block->count - 1);
  const bool debug = ug_diagnostics_on();
  gco::point* dummy = create_point(0);
  if (!dummy) return -1;
  int result = 0;
  // Edges are handled first, then faces. A failure in the edge pass ends the run before any face
  // is tied.
  for (int pass = 0; pass < 2 && result == 0; ++pass) {
    const bool edges = pass == 0;
    const int type = edges ? GCO_EDGE : GCO_FACE;
    nx_list_p list = nullptr;
    if (list_body(body, edges, &list) != 0) {
      result = -1;
      break;
    }
    std::vector<tag_t> items;
    list_items(list, &items);
    progress_debug("<ATTR> - %d entities to process\n", static_cast<int>(items.size()));
    if (!edges)
      progress_debug("<ATTR> - %d faces in gco body %d\n",
                     count_solid_faces(block, solid_id, low, high), solid_id);
    for (size_t k = 0; k < items.size(); ++k) {
      const tag_t object = items[k];
      if (write_options.write_names) {
        progress_debug("<ATTR> - ent %d is %d\n", static_cast<int>(k), object);
        // The default name comes first so that a '#' TAG found during the tie can replace it.
        if (!edges) default_name_if_none(object);
      }
      int ps = 0;
      if (int s = UF_PS_ask_ps_tag_of_object(object, &ps)) {
        char msg[NXK_TEXT_BUFSIZE];
        progress_error("Error in getting ps tag for object %d\n", object);
        progress_error("Error code %d, %s\n", s, uf_fail_text(s, msg));
        result = s;
        // This leaves only the loop over the items. The list is still deleted below, and the
        // status in `result` then stops the passes and is returned.
        break;
      }
      int attrib = 0, err = 0;
      // Without a definition `attrib` stays 0, which sends the object down the geometric route,
      // just like an object that does not carry the attribute.
      if (attdef != 0) {
        IDATEN(&ps, &attdef, &attrib, &err);
        if (err) {
          progress_debug("<ATTR> - Error %d getting attribute tag\n", err);
          continue;
        }
      }
      if (attrib != 0) {
        int value = 0;
        // An attribute that is present but cannot be read leaves the object untied; the geometric
        // route is only for objects without one.
        if (attribute_first_int(attrib, &value) != 0) continue;
        if (debug)
          progress_debug("<ATTR> - (gco type %d) - integer item in list = %d\n", type, value);
        tie_by_value(block, low, high, type, value, object, debug);
      } else if (edges) {
        if (debug) progress_debug("<ATTR> - no attribute tag returned for edge tag %d\n", object);
        name_edge_by_geometry(block, solid_id, low, high, object, dummy);
      } else {
        tie_face_by_geometry(block, low, high, ps, object, dummy, debug);
      }
    }
    UF_MODL_delete_list(&list);
  }
  // Slots neutralised on the way hold copies, so freeing the dummy does not touch them.
  free_point(&dummy);
  return result;
}

// Works from the tg_id values alone, so track_body_topology_ug has to run first. It leaves the
// block's slots unchanged.
int copy_topology_attrs_ug(tag_t body, int solid_id, gco_block* block, int low, int high) {
  (void)solid_id;
  if (!block || !block->slots) return -1;
  low = std::max(low, 0);
  high = std::min(high, block->count - 1);
  for (int pass = 0; pass < 2; ++pass) {
    const bool edges = pass == 0;
    const int type = edges ? GCO_EDGE : GCO_FACE;
    nx_list_p list = nullptr;
    if (list_body(body, edges, &list) != 0) return -1;
    std::vector<tag_t> items;
    list_items(list, &items);
    for (tag_t object : items)
      for (int i = low; i <= high; ++i) {
        const gco_slot* s = typed_slot(block, i, type);
        // The search does not stop at the first hit: an NX object recorded in several slots
        // receives the attributes of each. Only tg_id is compared, so NX faces that stand solely
        // in a split list get nothing here.
        if (s && s->second_id == object && s->attrs) wr_entity_attrs_ug(block, i, object);
      }
    UF_MODL_delete_list(&list);
  }
  return 0;
}

int find_gco_face_of_ug_face(gco_block* block, int low, int high, tag_t face, int* face_id,
                             std::vector<tag_t>* tags) {
  *face_id = -1;
  tags->clear();
  // A zero face tag is refused before the search, and the outputs are already reset, so a caller
  // that gets 0 sees -1 and an empty list.
  if (!block || !block->slots || face == 0) return 0;
  low = std::max(low, 0);
  high = std::min(high, block->count - 1);
  std::vector<int> split;
  // The whole range is searched by tg_id before any split list is opened, so direct ownership wins
  // even if a lower slot lists the face. For a GCO face with tg_id 50 and split list 51, 52,
  // asking for 50 or for 51 gives the tags 51, 52, 50.
  for (int i = low; i <= high; ++i)
    if (const gco_slot* s = typed_slot(block, i, GCO_FACE); s && s->second_id == face) {
      if (ug_diagnostics_on()) progress_debug("<SURF_CHCK> - Gco Face %d has matching ug tag %d\n", i, face);
      get_int_attr_values(block, i, kFaceSplitListCode, split);
      tags->assign(split.begin(), split.end());
      tags->push_back(face);
      *face_id = i;
      return 1;
    }
  for (int i = low; i <= high; ++i) {
    const gco_slot* s = typed_slot(block, i, GCO_FACE);
    if (!s || get_int_attr_values(block, i, kFaceSplitListCode, split) == 0) continue;
    if (std::find(split.begin(), split.end(), face) == split.end()) continue;
    if (ug_diagnostics_on())
      progress_debug("<SURF_CHCK> - Gco Face %d (tg_id = %d) has matching label in split face list\n",
                     i, s->second_id);
    tags->assign(split.begin(), split.end());
    // The face's own NX face, so that its points are measured against the whole face.
    tags->push_back(s->second_id > 0 ? s->second_id : face);
    *face_id = i;
    return 1;
  }
  return 0;
}

int check_face_points_ug(gco_block* block, int face_id, const std::vector<tag_t>& tags,
                         tag_t default_face, int* failed, surface_check_errors* errors) {
  (void)default_face;
  *failed = 0;
  // Has to come before the first comparison, because the tolerance is 0 until it has been settled.
  settle_surface_check();
  const double uf = ug_units_factor();
  const bool debug = ug_diagnostics_on();
  // The search list: each face's surface, or the face itself when it has none.
  std::vector<int> entries;
  // Runs parallel to `entries`: position i holds the NX face behind kernel entity i. A tag without
  // a kernel entity is left out of both, so the positions keep matching.
  std::vector<tag_t> entry_faces;
  for (tag_t f : tags) {
    int ps = 0;
    if (report_uf_error("UF_PS_ask_ps_tag_of_object for surface checking",
                        UF_PS_ask_ps_tag_of_object(f, &ps)) != 0)
      continue;
    int surface = 0, sense = 0, err = 0;
    IDSOFF(&ps, &surface, &sense, &err);
    // A failed surface query is no error here: the face itself then takes part in the distance
    // search.
    entries.push_back(err ? ps : surface);
    entry_faces.push_back(f);
  }
  int ok = 0;
  const gco_slot* slot = gco_slot_at(block, face_id);
  int index = -1;
  // `index` starts at -1 and is moved on by each search, so the `continue` below goes to the next
  // check point. With nothing to measure against, the loop is skipped and both counts are 0.
  while (slot && !entries.empty() &&
         find_next_attribute(block, face_id, ATTR_CODE_FACET_POINT, &index) == 0) {
    const attribute& a = slot->attrs->items[index];
    // A check point needs at least three doubles; attributes of another kind or shorter ones are
    // passed over and counted neither way.
    if (a.kind != 'd' || a.count < 3 || !a.values) continue;
    const double point[3] = {a.values[0].d, a.values[1].d, a.values[2].d};
    double m[3];
    // The point goes from part units to the kernel's metres, the reverse of the scaling used on
    // results: with factor 25.4, 1.0 becomes 0.0254.
    for (int k = 0; k < 3; ++k) m[k] = point[k] * uf / 1000.0;
    if (check_state.facet_points) {
      tag_t pt = 0;
      if (report_uf_error("UF_CURVE_create_point for facet point", UF_CURVE_create_point(point, &pt)) == 0)
        report_uf_error("UF_OBJ_set_color for facet point", UF_OBJ_set_color(pt, 4));
    }
    int list = 0;
    // The kernel list is built anew for each point and deleted once the nearest entity has been
    // read from it, so the paths that leave early have at most this one list to delete.
    if (create_tag_list_ps(entries.data(), static_cast<int>(entries.size()), &list) != 0) {
      progress_error("<INFO> - Error writing tag_list for faces\n");
      *failed = -1;
      return ok;
    }
    const int option = 0;
    double distance = 0.0, closest[3], params[2];
    int nearest = 0, err = 0;
    CLPTEN(m, &list, &option, &distance, closest, params, &nearest, &err);
    if (err) {
      progress_error("<INFO> - Error %d getting min dist from gco face %d\n", err, face_id);
      // Points already counted stay in the return value and their rows stay in `errors`; the
      // caller recognises the failure by *failed being -1.
      delete_kernel(list);
      *failed = -1;
      return ok;
    }
    int entity = 0;
    const int one = 1;
    GTTGLI(&list, &nearest, &one, &entity, &err);
    delete_kernel(list);
    // `nearest` counts from 1, and it is checked before it is used to index entry_faces below.
    if (err || nearest < 1 || nearest > static_cast<int>(entries.size())) {
      progress_error("<INFO> - Error %d getting min face ps tag from list\n", err);
      *failed = -1;
      return ok;
    }
    double dist = distance * 1000.0 / uf;
    // A point that misses the tolerance gets a second measure, its offset along the surface normal
    // at the closest point, and the smaller value counts. A difference of (0.3, 0, 0.00005) with
    // normal (0, 0, 1) has distance 0.3 but offset 0.00005. If the normal cannot be had, the
    // distance stands.
    if (!(dist < check_state.tol)) {
      double sp[3], normal[3];
      ENPOPS(&entity, params, sp, normal, &err);
      if (!err && vec_normalize(normal) == 0) {
        double offset = 0.0;
        for (int k = 0; k < 3; ++k) offset += (sp[k] - m[k]) * normal[k];
        offset = std::fabs(offset) * 1000.0 / uf;
        if (offset < dist) dist = offset;
      }
    }
    const tag_t face = entry_faces[static_cast<size_t>(nearest - 1)];
    if (debug)
      progress_debug("<INFO> - Face (ug tag %d), Pt (%f %f %f) - min dist = %f\n", face, point[0],
                     point[1], point[2], dist);
    if (dist < check_state.tol) {
      ++ok;
    } else if (dist > check_state.tol) {
      // Every failing point is counted, while the table row is added only if the same face and
      // text are not there yet, so this count can exceed the number of rows.
      ++*failed;
      char x[32], y[32], z[32], text[128];
      std::snprintf(x, sizeof x, "%f", point[0]);
      std::snprintf(y, sizeof y, "%f", point[1]);
      std::snprintf(z, sizeof z, "%f", point[2]);
      // Each coordinate is cut to ten characters to keep the columns aligned: 1234.567890 is shown
      // as 1234.56789. This text is also what duplicates are recognised by and what
      // print_check_table reads the point from.
      std::snprintf(text, sizeof text, "%10.10s %10.10s %10.10s | %7.7f |", x, y, z, dist);
      bool seen = false;
      for (size_t e = 0; e < errors->faces.size() && !seen; ++e)
        seen = errors->faces[e] == face && errors->texts[e] == text;
      if (!seen) {
        errors->faces.push_back(face);
        errors->texts.push_back(text);
      }
      if (debug) {
        progress_debug("Min Dist from point to gco face %d, he_id = %d (ug_tag = %d) = %f\n", face_id,
                       slot->id, face, dist);
        progress_debug("        Point = %f %f %f\n", point[0], point[1], point[2]);
        const double on[3] = {closest[0] * 1000.0 / uf, closest[1] * 1000.0 / uf,
                              closest[2] * 1000.0 / uf};
        progress_debug("Point on face = %f %f %f\n", on[0], on[1], on[2]);
      }
    }
  }
  return ok;
}

int check_body_surfaces_ug(tag_t body, gco_block* block, int solid_id, int count) {
  if (!block || !block->slots) return -1;
  // The count sizes `done`, which is indexed by GCO face id, so it must not exceed the slots in
  // the block.
  count = std::min(count, block->count);
  std::vector<char> done;
  try {
    done.assign(static_cast<size_t>(std::max(count, 0)), 0);
  } catch (const std::bad_alloc&) {
    progress_debug("<SURF_CHCK> : Error - malloc failed\n");
    return -1;
  }
  const std::string body_name = object_name(body);
  nx_list_p list = nullptr;
  if (report_uf_error("Error from UF_MODL_ask_body_faces", UF_MODL_ask_body_faces(body, &list)) != 0)
    return -1;
  std::vector<tag_t> faces;
  if (report_uf_error("Error from UF_MODL_ask_list_count for body faces", list_items(list, &faces)) != 0) {
    UF_MODL_delete_list(&list);
    return -1;
  }
  const bool debug = ug_diagnostics_on();
  int low = 0, high = -1;
  if (get_brep_id_range(block, solid_id, &low, &high) != 0) {
    // Without an id range the search range is made empty, so each NX face is reported as having no
    // match instead of being compared with other solids' faces.
    low = 0;
    high = -1;
  }
  if (debug)
    progress_debug("<SURF_CHCK> : check_brep_ent_range for solid %d (hi=%d, lo=%d, gco_count=%d)\n",
                   solid_id, high, low, count);
  surface_check_errors errors;
  for (tag_t face : faces) {
    int gid = -1;
    std::vector<tag_t> tags;
    if (!find_gco_face_of_ug_face(block, low, high, face, &gid, &tags)) {
      progress_error("<SURF_CHCK : ERR> - no matching gco face found for UG face tag %d\n", face);
      continue;
    }
    if (debug) {
      progress_debug("<SURF_CHCK> : UG face (tag %d) matches gco face %d\n", face, gid);
      for (int j = gid + 1; j < count; ++j)
        if (typed_slot(block, j, GCO_FACE) && block->slots[j].second_id == face)
          progress_debug("<SURF_CHCK> : UG face (tag %d) also matches gco face %d\n", face, j);
    }
    // One GCO face may stand for several NX faces, and its points are measured against all of them
    // in a single call, so it is checked only once. The bound comes first because the id range can
    // reach past `count`, where `done` has no entry.
    if (gid >= count || done[static_cast<size_t>(gid)]) {
      progress_debug("<SURF_CHCK> : UG face (tag %d) already processed in gco face %d\n", face, gid);
      continue;
    }
    done[static_cast<size_t>(gid)] = 1;
    int failed = 0;
    const int ok = check_face_points_ug(block, gid, tags, face, &failed, &errors);
    // A kernel failure on one face does not end the check; the remaining faces are still examined.
    if (failed == -1) {
      progress_error("<SURF_CHCK> : ERROR - evaluating min dist for face %d\n", gid);
    } else if (debug) {
      if (ok == 0)
        progress_debug("<SURF_CHCK> : ERROR - No matching points (%d failed) on gco face %d\n", failed, gid);
      else if (failed > 0)
        progress_debug("<SURF_CHCK> : Warning - %d points failed (%d OK) on face tag %d\n", failed, ok, face);
      else
        progress_debug("<SURF_CHCK> :  Successful (%d) face point checking for gco face id %d (ug_face_tag = %d)\n",
                       ok, gid, face);
    }
  }
  UF_MODL_delete_list(&list);
  // The table covers the whole body, so it is printed once after all faces. Rows in it do not
  // change the return value, which stays 0.
  print_check_table(body_name, &errors);
  return 0;
}
