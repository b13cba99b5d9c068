/*
 * Cuts the solids shown in a section view inside the NX part and reads the pieces into the GCO
 * block. Both section functions take the same path: target_tag picks the NX body, the body is
 * intersected, split or trimmed, mark_cut_faces marks the faces on the cut, and read_section_body
 * appends the piece behind *index. The new solids are then tagged and given a visibility state in
 * the view. Each section function opens an undo mark before it changes the part, so a piece has to
 * be read while that guard is alive. Callers can tell that something was read from *index having
 * moved.
 */
#include "dbio/src/UG/RD_UG/views/ug_lw_section_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"
#include "dbio/src/UG/RD_UG/views/ug_master_cut.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/solids/ug_body_topology.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kTrimOutside = 670030;  // the plane misses the body: passed over

bool trace_on() { return ug_read_state.trace != 0; }
// A factor of zero or below counts as 1.0, so the lengths divided by it further down cannot run
// into a division by zero.
double unit_factor() { return ug_read_state.unit_factor > 0 ? ug_read_state.unit_factor : 1.0; }

std::string view_name_of(gco_block* block, int view_id) {
  const gco_slot* s = gco_slot_at(block, view_id);
  if (!s || !s->header || s->header->type != GCO_VIEW_3D || !s->record) return "";
  const auto* v = static_cast<const gco::view_3d*>(s->record);
  return v->name ? v->name : "";
}

bool solid_slot(gco_block* block, int i) {
  const gco_slot* s = gco_slot_at(block, i);
  return s && s->header && (s->header->type == GCO_BSOLID || s->header->type == GCO_OSOLID);
}

int face_count(tag_t body) {
  nx_list_p l = nullptr;
  if (UF_MODL_ask_body_faces(body, &l) != 0) return 0;
  int n = 0;
  UF_MODL_ask_list_count(l, &n);
  UF_MODL_delete_list(&l);
  return n;
}

std::vector<tag_t> faces_of(tag_t body) {
  std::vector<tag_t> out;
  nx_list_p l = nullptr;
  if (UF_MODL_ask_body_faces(body, &l) != 0) return out;
  int n = 0;
  UF_MODL_ask_list_count(l, &n);
  for (int i = 0; i < n; ++i) {
    tag_t f = 0;
    if (UF_MODL_ask_list_item(l, i, &f) == 0) out.push_back(f);
  }
  UF_MODL_delete_list(&l);
  return out;
}

// Planar faces through one of the section points take the cap colour and a name.
void mark_cut_faces(tag_t body, const double* points, int n_points, int cap_colour, bool colour) {
  for (tag_t face : faces_of(body)) {
    int type = 0;
    if (UF_MODL_ask_face_type(face, &type) != 0 || type != 22) continue;
    nx_evalsf_p ev = nullptr;
    if (UF_EVALSF_initialize(face, &ev) != 0) continue;
    // The points are the plane origins that may have cut this piece: six for a box, one for a
    // plane section. One hit is enough, and the break keeps the face from being coloured and named
    // again. For a face in z = 0, a point lying on it gives distance 0 and matches, while a point
    // at z = 5 is at least 5 away and does not.
    for (int k = 0; k < n_points; ++k) {
      nx_evalsf_pos3 pos;
      if (UF_EVALSF_find_closest_point(ev, points + 3 * k, &pos) != 0) continue;
      progress_debug("<SURF_CHCK> - Dist from UF_EVALSF = %f\n", pos.distance);
      if (pos.distance < 0.001) {
        const double* p = points + 3 * k;
        progress_debug("INFO : Cut face at (%f %f %f)\n", p[0], p[1], p[2]);
        if (colour) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(face, cap_colour));
        char name[32];
        std::snprintf(name, sizeof name, "FACE_%d", face);
        report_uf_error("UF_OBJ_set_name", UF_OBJ_set_name(face, name));
        break;
      }
    }
    UF_EVALSF_free(&ev);
  }
}

// Reads `body` behind the last filled slot *index. [out] first, end: the slots added;
// *index then on the last of them.
void read_section_body(tag_t body, int layer, gco_block* block, int* index, int* first, int* end) {
  // New slots must not land on filled ones: with *index = 12 and block->count = 20 reading starts
  // at slot 20, with *index = 25 and the same count at slot 26.
  int n = std::max(*index + 1, block->count);
  *first = *end = n;
  // Room is made before the read because RD_ps_solid_UG is handed the slots and the capacity as
  // they are at the call. If the block cannot grow, first equals end, so the caller's loop over
  // the new slots does nothing and *index stays.
  if (n + UG_SECTION_BODY_ROOM > block->capacity && grow_gco_block(block, n + UG_SECTION_BODY_ROOM - block->capacity) != 0)
    return;
  int word = 0;
  ++ug_model_view_state.solid_count;
  RD_ps_solid_UG(body, layer, block->slots, block->capacity, &n, &word, 0);
  // *index moves only if slots were added, which read_lw_section_view uses to see whether the
  // section gave a body. With n going from 20 to 23, first is 20, end is 23 and *index becomes 22.
  if (n > *first) {
    block->count = std::max(block->count, n);
    *end = n;
    *index = n - 1;
  }
}

// The common target handling: the tag to work on, or 0 to skip. *outside: not in the work part.
tag_t target_tag(gco_block* block, const ug_section_targets& t, int i, tag_t work, bool* outside) {
  *outside = false;
  if (!t.gco_ids || !t.tags || t.gco_ids[i] < 1) return 0;
  const gco_slot* s = gco_slot_at(block, t.gco_ids[i]);
  if (!s || s->id <= 0) return 0;
  tag_t tag = static_cast<tag_t>(s->id), owner = 0;
  // The slot may hold the tag of a prototype while the view shows an occurrence of it. With slot
  // tag 500 owned by another part and view tag 900, the result is 900 with *outside set. If both
  // tags are the same there is no second body to turn to, and the target is skipped. A failed
  // owner query counts as not owned.
  if (UF_OBJ_ask_owning_part(tag, &owner) != 0 || owner != work) {
    if (tag == t.tags[i]) {
      progress_debug("INFO : Body tag %d is not in current work part - can't trim\n", tag);
      return 0;
    }
    tag = t.tags[i];
    *outside = true;
  }
  return tag;
}

tag_t promote(tag_t body) {
  progress_debug("INFO : Promoting body tag %d\n", body);
  tag_t feature = 0, promoted = 0;
  if (report_uf_error("UF_MODL_create_promotion ", UF_MODL_create_promotion(body, &feature)) != 0) return 0;
  report_uf_error("UF_MODL_ask_feat_body ", UF_MODL_ask_feat_body(feature, &promoted));
  return promoted;
}

tag_t feature_body(tag_t feature) {
  tag_t body = 0;
  UF_MODL_ask_feat_body(feature, &body);
  return body;
}

// The box tool for one target: four lines from p0 extruded by t2 along d3.
tag_t box_tool(const double p0[3], const double* d1, const double* d2, const double* d3, const double t[3]) {
  double c[4][3];
  for (int k = 0; k < 3; ++k) {
    // The corners run round the base rectangle. With p0 at the origin, d1 and d2 along x and y and
    // t = (10, 20, 30) they are (0,0,0), (10,0,0), (10,20,0) and (0,20,0), and 30 becomes the
    // height of the extrusion. The directions must be unit vectors for t to hold true lengths.
    c[0][k] = p0[k];
    c[1][k] = p0[k] + t[0] * d1[k];
    c[2][k] = c[1][k] + t[1] * d2[k];
    c[3][k] = p0[k] + t[1] * d2[k];
  }
  nx_list_p list = nullptr;
  if (report_uf_error("UF_MODL_create_list", UF_MODL_create_list(&list)) != 0) return 0;
  bool ok = true;
  for (int e = 0; e < 4 && ok; ++e) {
    nx_curve_line l;
    // The modulo closes the outline: the fourth line runs from c[3] back to c[0].
    for (int k = 0; k < 3; ++k) l.start_point[k] = c[e][k], l.end_point[k] = c[(e + 1) % 4][k];
    tag_t line = 0;
    char what[64];
    std::snprintf(what, sizeof what, "UF_CURVE_create_line for extrude tool line %d", e + 1);
    ok = report_uf_error(what, UF_CURVE_create_line(&l, &line)) == 0 &&
         report_uf_error("UF_MODL_put_list_item for extrude tool", UF_MODL_put_list_item(list, line)) == 0;
  }
  tag_t tool = 0;
  if (ok) {
    char height[64];
    std::snprintf(height, sizeof height, "%f", t[2]);
    char zero[] = "0.0";
    char* const limits[2] = {zero, height};
    nx_list_p features = nullptr;
    if (report_uf_error("UF_MODL_create_extruded", UF_MODL_create_extruded(list, "0.0", limits, p0, d3, UF_NULLSIGN,
                                                                          &features)) == 0) {
      int n = 0;
      report_uf_error("calling UF_MODL_ask_list_count for extrude features", UF_MODL_ask_list_count(features, &n));
      for (int i = 0; i < n; ++i) {
        tag_t f = 0;
        int type = 0, sub = 0;
        if (UF_MODL_ask_list_item(features, i, &f) == 0 && UF_OBJ_ask_type_and_subtype(f, &type, &sub) == 0 &&
            type == UF_feature_type)
          tool = feature_body(f);
      }
      UF_MODL_delete_list(&features);
    }
  }
  // This frees the list only. The lines and the tool body stay in the part until the caller's undo
  // mark takes them back.
  UF_MODL_delete_list(&list);
  return tool;
}

// Bodies of boolean results: a solid as it is, a feature its body.
std::vector<tag_t> result_bodies(const std::vector<tag_t>& results) {
  std::vector<tag_t> out;
  for (tag_t r : results) {
    int type = 0, sub = 0;
    if (UF_OBJ_ask_type_and_subtype(r, &type, &sub) != 0) continue;
    if (type == UF_solid_type && sub == UF_solid_body_subtype) out.push_back(r);
    else if (type == UF_feature_type) {
      if (tag_t b = feature_body(r)) out.push_back(b);
    }
  }
  return out;
}

}  // namespace

int create_body_rep_of_box_section(tag_t view, int view_id, gco_block* block, int* index, tag_t,
                                   const double edges[9], const double points[18], const double normals[18],
                                   const double thickness[3], const ug_section_targets& targets, int layer,
                                   int cap_colour, int cap_shown) {
  if (trace_on()) progress_debug("DEBG : Begin create_body_rep_of_box_section\n");
  if (!block || !index || !edges || !points || !normals || !thickness) return 0;
  const std::string vname = view_name_of(block, view_id);
  static const char* const k_names[6] = {"X3", "X ", "Y3", "Y ", "Z3", "Z "};
  for (int k = 0; k < 6; ++k) {
    progress_debug("org%s = %f %f %f\n", k_names[k], points[3 * k], points[3 * k + 1], points[3 * k + 2]);
    progress_debug("norm%s = %f %f %f\n", k_names[k], normals[3 * k], normals[3 * k + 1], normals[3 * k + 2]);
  }
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    // Declared inside the try block, so it is destroyed on a normal exit and, when NX throws,
    // before a handler below runs. What was read into the block stays; only the NX part goes back.
    pmi_undo_guard undo(session, "Box Section", "create_body_rep_of_box_section", pmi_undo_guard::kLastVisible);
    const tag_t work = UF_ASSEM_ask_work_part();
    for (int i = 0; i < targets.count; ++i) {
      bool outside = false;
      const tag_t tag = target_tag(block, targets, i, work, &outside);
      if (!tag) continue;
      const double *d1 = edges, *d2 = edges + 3, *d3 = edges + 6;
      double p0[3];
      // Offsets 3, 9 and 15 are the low planes k = 1, 3 and 5. Their common point is the corner
      // from which the tool grows, so the edges have to point from the low to the high planes.
      // Planes that do not meet in one point leave the target as it is.
      if (intersect_3_planes(points + 3, normals + 3, points + 9, normals + 9, points + 15, normals + 15, p0) != 0)
        continue;
      progress_debug("INFO : 3 section plane intersection pt (%f %f %f)\n", p0[0], p0[1], p0[2]);
      progress_debug("INFO : Edge lengths (%f %f %f)\n", thickness[0], thickness[1], thickness[2]);
      const tag_t tool = box_tool(p0, d1, d2, d3, thickness);
      if (!tool) continue;  // no tool: the target stays as it is
      int n = 0;
      tag_t* res = nullptr;
      std::vector<tag_t> results;
      const int irc = UF_MODL_intersect_bodies(tag, tool, &n, &res);
      if (irc != 0) progress_debug("irc = %d\n", irc);
      for (int k = 0; irc == 0 && k < n; ++k) results.push_back(res[k]);
      UF_free(res);
      // A body from outside the work part gets a second try as a promoted body with the same tool.
      // An error code above also leads here, since it leaves results empty.
      if (results.empty() && outside) {
        if (const tag_t promoted = promote(tag)) {
          intersect_promoted_body(promoted, tool, &results);
          progress_debug("INFO : No of feature tags from Promoted Body intersection = %d\n",
                         static_cast<int>(results.size()));
        }
      }
      for (tag_t piece : result_bodies(results)) {
        // Colours and names go on before the read; set afterwards, they would come too late for
        // the solid in the block. All six origins are tested because a piece can be bounded by
        // several sides of the box.
        mark_cut_faces(piece, points, 6, cap_colour, cap_shown != 0);
        int first = 0, end = 0;
        read_section_body(piece, layer, block, index, &first, &end);
        for (int s = end - 1; s >= first; --s) {
          if (!solid_slot(block, s)) continue;
          progress_debug("INFO LW Box section BREP at gco id %d view '%s\n", s, vname.c_str());
          add_tag_attr(block, s, vname.c_str());
          progress_debug("INFO : Cut body (gco id %d) added to view '%s'\n", s, vname.c_str());
          set_view_vis_attr(block->count, block, s, view_id, view, 2);
        }
      }
      progress_debug("INFO : Make original body (gco id %d, Tag %d) invisible in view '%s'\n", targets.gco_ids[i], tag,
                     vname.c_str());
      // Reached also when the intersection left nothing: a target wholly outside the box has to
      // vanish from the view, or it would show uncut beside the pieces of the others.
      set_view_vis_attr(block->count, block, targets.gco_ids[i], view_id, view, 0);
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'create_body_rep_of_box_section' for tag " << view
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << view << std::endl;
  }
  if (trace_on()) progress_debug("DEBG : End create_body_rep_of_box_section [0]\n");
  return 0;
}

int split_body_at_section_plane(tag_t body, tag_t dplane, const double normal[3], const double point[3],
                                std::vector<tag_t>* kept) {
  if (trace_on()) progress_debug("DEBG : Begin split_body_at_section_plane\n");
  if (kept) kept->clear();
  if (!body || !kept) return 0;
  int status = 0;
  try {
    const double uf = unit_factor();
    const double acc[11] = {0.01 / uf};
    // A factor of 25.4 selects inch units for the mass properties. Otherwise the centre comes back
    // in metres, which is why it is multiplied by 1000 below: 0.05 m becomes 50 mm.
    const int units = std::fabs(uf - 25.4) < 0.001 ? 1 : 4;
    tag_t wcs = 0;
    UF_CSYS_ask_wcs(&wcs);
    // Must be counted before the split, which may change the body itself. When a single piece
    // comes back, this count is what shows whether the plane cut anything.
    const int faces = face_count(body);
    progress_debug("INFO : Attempt split body on tag %d\n", body);
    int n = 0;
    tag_t* pieces = nullptr;
    tag_t b = body;
    status = UF_MODL_split_body(1, &b, dplane, &n, &pieces);
    if (status != 0) {
      if (ug_read_state.debug) report_uf_error("UF_MODL_split_body", status);
    } else {
      progress_debug("INFO : No of split bodies = %d\n", n);
      if (n == 1) {
        const int after = face_count(pieces[0]);
        // With 6 faces before and 6 after, the plane is taken to have missed and nothing is kept;
        // with 6 before and 7 after the piece is kept. A count below 1, which is also what a
        // failed face query gives, is treated as a miss.
        if (faces < 1 || after < 1 || faces == after)
          progress_debug("INFO : No splitting done - plane outside of body\n");
        else
          kept->push_back(pieces[0]);
      } else {
        for (int i = 0; i < n; ++i) {
          progress_debug("INFO : split body tag %d\n", pieces[i]);
          int type = 0;
          // Pieces that are not solid are dropped, and so are those without mass properties:
          // without a centre their side of the plane is unknown.
          if (UF_MODL_ask_body_type(pieces[i], &type) != 0 || type != 5601) continue;
          double mp[47] = {}, st[13] = {};
          if (UF_MODL_ask_mass_props_3d(&pieces[i], 1, 1, units, 1.0, 1, acc, mp, st) != 0) continue;
          double c[3] = {mp[3], mp[4], mp[5]}, cw[3];
          if (units == 4)
            for (double& x : c) x *= 1000.0;
          // The centre is compared with normal and point, so it is mapped from work to absolute
          // coordinates first. If the mapping fails, the unmapped centre is used.
          if (UF_CSYS_map_point(UF_CSYS_WORK_COORDS, c, UF_CSYS_ROOT_COORDS, cw) != 0) std::copy(c, c + 3, cw);
          progress_debug("INFO : CoG of split body tag %d = (%f %f %f)\n", pieces[i], c[0], c[1], c[2]);
          progress_debug("INFO : CoG (WCS) %f %f %f\n", cw[0], cw[1], cw[2]);
          double f[3];
          // The line through the centre along the normal meets the plane at f, the foot of the
          // perpendicular, so the direction from f to the centre tells the side.
          if (intersect_line_plane(cw, normal, point, normal, f) != 0) continue;
          double u[3] = {cw[0] - f[0], cw[1] - f[1], cw[2] - f[2]};
          const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
          if (len > 0)
            for (double& x : u) x /= len;
          const double w = std::sqrt((u[0] - normal[0]) * (u[0] - normal[0]) + (u[1] - normal[1]) * (u[1] - normal[1]) +
                                     (u[2] - normal[2]) * (u[2] - normal[2]));
          // w is the distance between u and the normal, which must have unit length. With normal
          // (0,0,1) through the origin, a centre at z = 8 gives u = (0,0,1) and w = 0 and is
          // dropped; z = -8 gives w = 2 and is kept. A centre on the plane leaves u at zero, so w
          // = 1 and the piece is kept.
          if (w > 0.1) {
            progress_debug("INFO :\t- keep body tag %d\n", pieces[i]);
            kept->push_back(pieces[i]);
          }
        }
      }
      UF_free(pieces);
    }
    progress_debug("IFO : No of split bodies kept = %d\n", static_cast<int>(kept->size()));
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'split_body_at_section_plane'  Message : " << e.Message() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown in 'split_body_at_section_plane'\n " << std::endl;
  }
  if (trace_on()) progress_debug("DEBG : End split_body_at_section_plane [%d]\n", status);
  // A status of 0 does not prove a cut: a plane that missed the body also gives 0, so callers have
  // to look at kept as well.
  return status;
}

int intersect_promoted_body(tag_t promoted, tag_t tool, std::vector<tag_t>* result) {
  if (!result) return -1;
  result->clear();
  int rc = 0;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* display = session->Parts()->Display();
    if (!display) return -1;
    // No mark of its own: undoing one here would take back the bodies it returns, and the
    // caller's mark takes the part back once they are read.
    NXOpen::Features::BooleanBuilder* b = display->Features()->CreateBooleanBuilderUsingCollector(nullptr);
    pmi_builder_guard keep(b);
    b->SetTolerance(0.01);
    b->SetOperation(NXOpen::Features::Feature::BooleanTypeIntersect);
    auto* target = dynamic_cast<NXOpen::Body*>(NXOpen::NXObjectManager::Get(promoted));
    auto* tool_body = dynamic_cast<NXOpen::Body*>(NXOpen::NXObjectManager::Get(tool));
    if (!target || !tool_body) return -1;
    b->Targets()->Add(target);
    b->BooleanRegionSelect()->AssignTargets({target});
    NXOpen::ScCollector* c = display->ScCollectors()->CreateCollector();
    c->ReplaceRules({display->ScRuleFactory()->CreateRuleBodyDumb({tool_body})}, false);
    b->SetToolBodyCollector(c);
    if (!b->Validate()) {
      rc = -1;
    } else {
      b->Commit();
      for (NXOpen::NXObject* o : b->GetCommittedObjects()) {
        int type = 0, sub = 0;
        if (!o || UF_OBJ_ask_type_and_subtype(o->Tag(), &type, &sub) != 0 || type != UF_feature_type) continue;
        auto* f = dynamic_cast<NXOpen::Features::Feature*>(o);
        // Two routes lead to the bodies: the entities of the feature and the owners of its faces.
        // The find calls keep the result free of duplicates; a piece with six faces is named six
        // times by the second route but added once.
        if (f)
          for (NXOpen::NXObject* e : f->GetEntities())
            if (e && UF_OBJ_ask_type_and_subtype(e->Tag(), &type, &sub) == 0 && type == UF_solid_type &&
                sub == UF_solid_body_subtype && std::find(result->begin(), result->end(), e->Tag()) == result->end())
              result->push_back(e->Tag());
        nx_list_p faces = nullptr;
        if (UF_MODL_ask_feat_faces(o->Tag(), &faces) != 0) continue;
        int n = 0;
        UF_MODL_ask_list_count(faces, &n);
        progress_debug("INFO : No of faces for feat %d = %d\n", o->Tag(), n);
        for (int i = 0; i < n; ++i) {
          tag_t face = 0, body = 0;
          if (UF_MODL_ask_list_item(faces, i, &face) != 0 || UF_MODL_ask_face_body(face, &body) != 0) continue;
          progress_debug("INFO : face (%d of %d) tag %d is of body %d\n", i + 1, n, face, body);
          if (body && std::find(result->begin(), result->end(), body) == result->end()) result->push_back(body);
        }
        UF_MODL_delete_list(&faces);
      }
    }
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'intersect_promoted_body' for tag " << promoted << " Message : "
              << e.Message() << " Code : " << e.ErrorCode() << std::endl;
    rc = -1;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for intersect_promoted_body Tag " << promoted << std::endl;
    rc = -1;
  }
  return rc;
}

namespace {

// Trims `body` at `plane` (cutting away the side its normal points to). [out] the body left.
bool trim_at(tag_t body, tag_t plane, int* status, tag_t* left) {
  tag_t feature = 0;
  *status = UF_MODL_trim_body(body, plane, 0, &feature);
  *left = *status == 0 ? feature_body(feature) : 0;
  // A trim that worked but whose feature names no body leaves the original tag in use, so on
  // success *left is not 0 for a valid body.
  if (*status == 0 && !*left) *left = body;
  return *status == 0;
}

}  // namespace

int create_body_rep_of_plane_section(tag_t view, int view_id, gco_block* block, int* index, tag_t,
                                     const double points[18], const double normals[18],
                                     const ug_section_targets& targets, int layer, int cap_colour, int cap_shown,
                                     int clip_slice, double thickness) {
  if (trace_on()) progress_debug("DEBG : Begin create_body_rep_of_plane_section\n");
  if (!cap_shown || !block || !index || !points || !normals) {
    if (trace_on()) progress_debug("DEBG : End create_body_rep_of_plane_section [0]\n");
    return 0;
  }
  // The variable swaps the order of the two methods. Unset, each body is split first and trimmed
  // if that gives nothing; set to any value, it is trimmed first and split if the trim fails.
  const bool try_trim = std::getenv("QV_BODY_TRY_TRIM") != nullptr;
  const std::string vname = view_name_of(block, view_id);
  const double uf = unit_factor();
  double o[3] = {points[0], points[1], points[2]};
  const double nrm[3] = {normals[0], normals[1], normals[2]};
  const double sn[3] = {-nrm[0], -nrm[1], -nrm[2]};
  const double v = nx_read_options.xsec_org_distance;
  const bool adjust = nx_read_options.xsec_org_adjust != 0 && std::fabs(v) > 1e-5;
  const bool thick_slice = clip_slice && thickness > 0.001;
  // Distance from the section plane to the parallel slice plane, measured against the normal. A
  // real thickness comes first, then twice the adjustment distance, then 0.4. The last two are
  // divided by the unit factor, while the thickness is used as given.
  const double s = thick_slice ? thickness : (adjust ? 2 * v / uf : 0.4 / uf);
  double slice[3];
  // Computed before the adjustment moves o. With factor 1, v = 0.1 and no thickness, s is 0.2: the
  // slice plane lies 0.2 behind the old origin, o then moves back by 0.1, and a slab of 0.1 is
  // left. Computed after the move, the slab would be 0.2.
  for (int k = 0; k < 3; ++k) slice[k] = o[k] - s * nrm[k];
  if (adjust) {
    for (int k = 0; k < 3; ++k) o[k] -= v / uf * nrm[k];
    progress_debug("orgX3 (after adj) = %f %f %f\n", o[0], o[1], o[2]);
  }
  progress_debug("orgX3 = %f %f %f\n", o[0], o[1], o[2]);
  progress_debug("normX3 = %f %f %f\n", nrm[0], nrm[1], nrm[2]);
  progress_debug("normX3slice = %f %f %f\n", sn[0], sn[1], sn[2]);
  progress_debug("orgX3slice = %f %f %f\n", slice[0], slice[1], slice[2]);
  progress_debug("INFO : There are %d bodies to trim\n", targets.count);
  int result = 0, trimmed_total = 0, sliced_total = 0, sliced_bodies = 0;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    pmi_undo_guard undo(session, "Trim", "create_body_rep_of_plane_section", pmi_undo_guard::kLastVisible);
    const tag_t work = UF_ASSEM_ask_work_part();
    for (int i = 0; i < targets.count; ++i) {
      bool outside = false;
      tag_t tag = target_tag(block, targets, i, work, &outside);
      if (!tag) continue;
      const int gid = targets.gco_ids[i];
      int scheme = -1, colour = -1, nx_colour = 0;
      get_solid_face_colour(block, gid, &scheme, &colour);
      if (colour < 0) {
        progress_debug("INFO : No colour on gco Body id %d, (tag %d)\n", gid, tag);
      } else {
        map_colour_ug(scheme, colour, &nx_colour);
        progress_debug("INFO : Vis body colour %d converted to NX colour %d\n", colour, nx_colour);
      }
      tag_t dplane = 0, slice_plane = 0;
      // The planes are made anew for each target. The slice plane has the opposite normal, so
      // cutting at both leaves the slab between them. A plane that cannot be made ends the whole
      // function with -1: pieces of earlier targets remain in the block, and the step after the
      // loop that hides the targets is not reached.
      if (report_uf_error("UF_MODL_create_fixed_dplane", UF_MODL_create_fixed_dplane(o, nrm, &dplane)) != 0 || !dplane) {
        if (trace_on()) progress_debug("DEBG : End create_body_rep_of_plane_section [-1]\n");
        return -1;
      }
      if (clip_slice &&
          (report_uf_error("UF_MODL_create_fixed_dplane slice", UF_MODL_create_fixed_dplane(slice, sn, &slice_plane)) != 0 ||
           !slice_plane)) {
        if (trace_on()) progress_debug("DEBG : End create_body_rep_of_plane_section [-1]\n");
        return -1;
      }
      // Unlike in the box section, a body from outside is promoted before the first attempt. From
      // here on tag is the promoted body, while gid still names the original solid in the block.
      if (outside && !(tag = promote(tag))) continue;

      std::vector<tag_t> kept;
      int st = 0;
      tag_t left = 0;
      bool trimmed = false;
      if (try_trim) {
        progress_debug("INFO : Attempt trim of body tag %d (%d of %d)\n", tag, i + 1, targets.count);
        trimmed = trim_at(tag, dplane, &st, &left);
      }
      // The split runs when no trim was asked for, or when the trim failed for a reason other than
      // the plane missing the body. Only in the default order does an unsuccessful split lead to a
      // trim, so neither method is tried twice on the same body.
      if (!trimmed && (!try_trim || st != kTrimOutside)) {
        const int sp = split_body_at_section_plane(tag, dplane, nrm, o, &kept);
        if (!try_trim && (sp != 0 || kept.empty())) {
          progress_debug("INFO : Split failed - Attempt trim of body tag %d (%d of %d)\n", tag, i + 1, targets.count);
          trimmed = trim_at(tag, dplane, &st, &left);
        }
      }
      if (trimmed) {
        progress_debug("INFO : Body %d (gco id %d) trimmed at org (%f %f %f), Norm (%f %f %f)\n", tag, gid, o[0], o[1],
                       o[2], nrm[0], nrm[1], nrm[2]);
        kept.push_back(left);
      }
      if (kept.empty()) {
        progress_debug("INFO : Failed to trim/split Body %d (gco id %d) at org (%f %f %f), Norm (%f %f %f)\n", tag, gid,
                       o[0], o[1], o[2], nrm[0], nrm[1], nrm[2]);
        continue;
      }
      progress_debug("INFO : %d trimmed bodies result\n", static_cast<int>(kept.size()));
      trimmed_total += static_cast<int>(kept.size());
      std::vector<tag_t> bodies;
      for (tag_t k : kept) {
        if (!clip_slice) {
          bodies.push_back(k);
          continue;
        }
        std::vector<tag_t> slices;
        tag_t sl = 0;
        int ss = 0;
        // For this second cut the trim comes first whatever the environment variable says, and the
        // split follows unless the status is kTrimOutside. A piece that yields no slice adds
        // nothing to bodies.
        if (trim_at(k, slice_plane, &ss, &sl)) {
          progress_debug("INFO : Body %d (gco id %d) sliced at org (%f %f %f), Norm (%f %f %f)\n", k, gid, slice[0],
                         slice[1], slice[2], sn[0], sn[1], sn[2]);
          slices.push_back(sl);
        } else if (ss != kTrimOutside) {
          split_body_at_section_plane(k, slice_plane, sn, slice, &slices);
        }
        if (!slices.empty()) {
          progress_debug("INFO : trimmed body %d (%d of %d) => %d sliced bodies\n", k, i + 1, targets.count,
                         static_cast<int>(slices.size()));
          sliced_total += static_cast<int>(slices.size());
          ++sliced_bodies;
        }
        bodies.insert(bodies.end(), slices.begin(), slices.end());
      }
      for (tag_t piece : bodies) {
        // The whole piece is coloured first and the cut face after it, so the cut face ends up
        // with the cap colour and the rest with the colour of the original solid.
        if (colour >= 0 && report_uf_error("UF_OBJ_set_color on split body", UF_OBJ_set_color(piece, nx_colour)) != 0)
          progress_debug(" Colour %d\n", nx_colour);
        mark_cut_faces(piece, o, 1, cap_colour, true);
        int first = 0, end = 0;
        read_section_body(piece, layer, block, index, &first, &end);
        for (int sl = end - 1; sl >= first; --sl) {
          if (!solid_slot(block, sl)) continue;
          // With view name "A" and slot 57 the tag is "A_57", so pieces can be told apart; the box
          // section gives its pieces the view name alone.
          const std::string tagtext = vname + "_" + std::to_string(sl);
          add_tag_attr(block, sl, tagtext.c_str());
          progress_debug("INFO LW One Plane Section BREP '%s' at gco id %d view '%s\n", tagtext.c_str(), sl, vname.c_str());
          const int32_t marks[3] = {view_id, static_cast<int32_t>(view), 1};
          add_int_arr_attribute_k_u(block, sl, ATTR_CODE_SECTION_VIEW_SOLID, "QV_ATTR_SECTION_VIEW_SOLID", 3, marks, 'k');
          set_view_vis_attr(block->count, block, sl, view_id, view, 2);
        }
      }
    }
    // Runs after the loop because the totals decide for the view as a whole. If the first cut gave
    // no piece, the targets stay as they are. With keep_trim_bodies off, or once a piece has been
    // sliced, the targets that have a slot are hidden, including those that could not be cut.
    if ((nx_read_options.keep_trim_bodies == 0 || sliced_bodies > 0) && trimmed_total > 0) {
      progress_debug("INFO : LW section slice - removing all bodies from view '%s'\n", vname.c_str());
      for (int i = 0; i < targets.count; ++i)
        if (targets.gco_ids && targets.gco_ids[i] > 0) {
          progress_debug("INFO : removing body gco id %d (tag %d) from view\n", targets.gco_ids[i], targets.tags[i]);
          set_view_vis_attr(block->count, block, targets.gco_ids[i], view_id, view, 0);
        }
      attributes* l = slot_attributes(block, view_id);
      // The clip plane of the view goes too, now that the cut exists as solids. The code alone
      // does not identify it, hence the test on the names. Counting down keeps the indexes still
      // to be visited valid after a deletion.
      for (int k = l ? l->count - 1 : -1; k >= 0; --k) {
        const attribute& a = l->items[k];
        if (a.code == ATTR_CODE_VIEW_POINT &&
            (std::string(a.name) == "CLIP_PLANE_ORG" || std::string(a.name) == "CLIP_PLANE_NORM")) {
          progress_debug("INFO : Removing CLIP_PLANE attr from view %d (keep_trim_bodies = OFF)\n", view_id);
          delete_attribute(block, view_id, k);
        }
      }
    }
    progress_debug("INFO : Total section bodies created = %d\n", sliced_total);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'create_body_rep_of_plane_section' for tag " << view
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << view << std::endl;
  }
  if (trace_on()) progress_debug("DEBG : End create_body_rep_of_plane_section [%d]\n", result);
  return result;
}
