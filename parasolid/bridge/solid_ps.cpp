/*
 * Turns the B-rep of a solid or an open solid into a kernel body. Both entry points repair and
 * prepare the B-rep, create a bare topology, attach a surface, curve or point to every face, edge
 * and vertex, then set tolerances and have the kernel check the result. The tag array of
 * body_topology links the steps: ids and tags are matched by position, and later steps may replace
 * tags in it. attach_road holds the differences between the two roads during attachment, where the
 * open road records what it makes so that a failure can be undone. The outcome of kernel calls
 * passes through the shared ps_error_word.
 */
#include "parasolid/bridge/solid_ps.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "brep/check/surface_reversal.h"
#include "brep/check/topology_check.h"
#include "brep/check/topology_edit.h"
#include "brep/check/validate_faces.h"
#include "brep/check/check_values.h"
#include "brep/faces/face_boundary.h"
#include "brep/fixer/fix_solid.h"
#include "brep/prep/degenerate_surfaces.h"
#include "brep/prep/edge_vertex_tol.h"
#include "brep/prep/open_solid_support.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/small_features.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/curve_utils.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/surface_dump.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/brep_ops.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_simplify.h"
#include "geometry/surfaces/surface_trim.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/check_faults_ps.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/kernel_repair_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/surface_ps.h"
#include "parasolid/bridge/tolerant_model_ps.h"
#include "parasolid/bridge/topology_ps.h"
#include "parasolid/bridge/vertex_fix_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

// Timing is off while this is null: each method of timing_line that writes tests it first.
FILE* brep_timing_stream = nullptr;

namespace {

constexpr int SIMPLIFY_OPTION = 13681;
constexpr int MASS_SELECTOR = 14002;
constexpr int PARAM_CHECK_GEOMETRY = 12;
constexpr int PARAM_CHECK_LEVEL = 10;


// Interface parameters 12 and 10 as the attachment wants them ("nocheck"): set to 1 and 0,
// and put back when the guard is restored or goes out of scope, on whatever exit.
struct check_params_guard {
  // The old values are kept with one flag for each parameter, so that restoring touches just those
  // that were really changed.
  int old12 = 0, old10 = 0;
  double r12 = 0.0, r10 = 0.0;
  bool set12 = false, set10 = false;
  // Both old values are read before either is changed. If one of the reads fails, neither
  // parameter is set, and the message is the only effect.
  void apply() {
    int e12 = 0, e10 = 0;
    const int p12 = PARAM_CHECK_GEOMETRY, p10 = PARAM_CHECK_LEVEL;
    OUINTP(&p12, &old12, &r12, &e12);
    OUINTP(&p10, &old10, &r10, &e10);
    if (e12 == 0 && e10 == 0) {
      const int one = 1, zero = 0;
      SEINTP(&p12, &one, &r12, &e12);
      set12 = e12 == 0;
      SEINTP(&p10, &zero, &r10, &e10);
      set10 = e10 == 0;
    }
    if (e12 + e10 != 0) progress_error("Errors in applying nocheck requirements for ATTGEO %d %d\n", e12, e10);
  }
  // Clearing the flags makes a second call do nothing, so the explicit calls, the clean-up on
  // return and the destructor can all run one after the other.
  void restore() {
    if (!set12 && !set10) return;
    int e12 = 0, e10 = 0;
    const int p12 = PARAM_CHECK_GEOMETRY, p10 = PARAM_CHECK_LEVEL;
    if (set12) SEINTP(&p12, &old12, &r12, &e12);
    if (set10) SEINTP(&p10, &old10, &r10, &e10);
    set12 = set10 = false;
    if (e12 + e10 != 0) progress_error("Errors in resetting nocheck requirements for ATTGEO %d %d\n", e12, e10);
  }
  ~check_params_guard() { restore(); }
};

// The timing line of one call: stamps write the seconds since the previous one.
struct timing_line {
  // Whole seconds are measured, so a step shorter than that often shows as 0.
  std::time_t start = std::time(nullptr), last = start;
  // fmt must hold exactly one integer conversion. The callers pass ",%d", which builds one
  // comma-separated line between first and overall.
  void stamp(const char* fmt) {
    if (!brep_timing_stream) return;
    const std::time_t now = std::time(nullptr);
    std::fprintf(brep_timing_stream, fmt, static_cast<int>(now - last));
    last = now;
  }
  void first(int solid_id) {
    if (!brep_timing_stream) return;
    const std::time_t now = std::time(nullptr);
    std::fprintf(brep_timing_stream, "%d,%d", solid_id, static_cast<int>(now - start));
    last = now;
  }
  void overall() {
    if (!brep_timing_stream) return;
    std::fprintf(brep_timing_stream, ",%d\n", static_cast<int>(std::time(nullptr) - start));
    std::fflush(brep_timing_stream);
  }
};

// Tolerant modelling is on for levels 1 to 99; 0 and 100 both leave it off.
bool factor_on() { return ps_bridge_options.pstolmodel >= 1 && ps_bridge_options.pstolmodel <= 99; }

// Takes closed and open solids alike. Null covers an empty slot and any other entity type, which
// is how callers notice that a repair step has removed the solid.
gco::bsolid* solid_record(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->record || !s->header) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(s->record);
}

// faceid is one flat list over all shells. With nfaces of 6 and 4 the total is 10, and the second
// shell starts at faceid[6].
int solid_face_count(const gco::bsolid* s) {
  int n = 0;
  for (int i = 0; i < s->nshells; ++i) n += s->nfaces[i];
  return n;
}

// The pointer leads into the global string, so it should be used at once and not kept.
const char* label() { return translator_identity_record.source_id_label.c_str(); }

// The CHCKEN lists of the last check.
struct fault_lists {
  int count = 0, states = 0, entities = 0, positions = 0;
  bool open = false;  // the open-solid road's clean-up message
  void release() {
    // Without faults there is nothing to delete, so a release after a passed check, or a second
    // release, does nothing.
    if (count <= 0) return;
    int ifail = 0;
    if (states) DELENT(&states, &ifail);
    if (entities) DELENT(&entities, &ifail);
    // The positions list refers to entities of its own. Their tags are read first and deleted one
    // by one, since they could not be found any more once the list is gone.
    if (positions) {
      std::vector<int> tags(count);
      const int one = 1;
      ifail = 0;
      GTTGLI(&positions, &one, &count, tags.data(), &ifail);
      if (ifail != 0) {
        if (open)
          progress_error("Error in clean up for opensolid topology\n");
        else
          progress_error("Error in clean up for solid topology\n");
      } else {
        for (int t : tags) {
          // The first failed deletion stops the rest, but the list itself is still deleted below.
          if (t <= 0 || ifail != 0) continue;
          DELENT(&t, &ifail);
        }
      }
      int e = 0;
      DELENT(&positions, &e);
    }
    // The lists are reset for the next check, while the flag that picks the message wording
    // survives.
    const bool was_open = open;
    *this = fault_lists{};
    open = was_open;
  }
};

// How the geometry is attached. The solid road sets a roll mark before each face's surface
// and mends a psurface the kernel refuses; the open-solid road does neither, and records
// every entity that received geometry and every geometry made, in order, so that a failure
// can take them away again.
struct attach_road {
  bool open = false;
  std::vector<int>* topology = nullptr;
  std::vector<int>* geometry = nullptr;
  // Called before the attachment is tried, so that geometry the kernel then refuses is still on
  // record for removal. On the solid road both vectors are null and nothing is recorded.
  void made(int tag) const {
    if (geometry && tag > 0) geometry->push_back(tag);
  }
  void attached(int tag) const {
    if (topology) topology->push_back(tag);
  }
};

// Attaches the face's surface (step by step as the kernel refuses it). 0 or -1 (reported).
int attach_face(gco_block* work, int face_id, int face_tag, int solid_id, const attach_road& road) {
  gco::face* f = gco_record_of<gco::face>(work, face_id, GCO_FACE);
  if (!f) return -1;
  const int sid = f->surfid;
  gco_slot* ss = gco_slot_at(work, sid);
  if (!ss || !ss->header) return -1;
  const int type = ss->header->type;
  int sense = 1;
  bool reversed = false;
  // Types from cylinder to torus keep their geometry and express the direction through the sense
  // passed to ATTGEO. Any other surface is itself reversed for the creation and attached with
  // sense 1.
  if (type >= GCO_CYLINDER && type <= GCO_TORUS) {
    sense = f->dirn <= 0 ? 1 : 0;
  } else if (f->dirn <= 0) {  // direction 0 counts as reversed, as for the analytic ones
    reversed = reverse_surface(ss) == 0;
  }
  gco_slot copy = *ss;
  const char* kind = " ";
  int stag = 0;
  const int made = create_surface_ps(&copy, &kind, &stag);
  // The reversal is undone as soon as the kernel surface exists, also when its creation failed, so
  // the block keeps its own orientation. The flag is true just when the first reversal worked.
  if (reversed) reverse_surface(ss);
  if (made != 0) {
    progress_error("Error in creation of surface id %d he-id [%d] for original solid %d\n", sid, ss->id,
                   solid_id);
    return -1;
  }
  road.made(stag);
  if (ps_bridge_options.tolm_diags) write_gco_tag_map_line(sid, ss->id, stag, 0, kind);
  int ifail = 0;
  // The mark lets the fallbacks below roll the kernel back to the state before the refused
  // attachment.
  if (!road.open) ROLSMK(&ifail);
  ATTGEO(&face_tag, &stag, &sense, &ps_error_word);
  // A repair may answer with a new tag. That one is recorded too, and the attachment is tried once
  // more; when the repair fails, ps_error_word keeps the first error.
  if (ps_error_word != 0) {
    const int before = stag;
    if (repair_surface_ps(&stag) == 0) {
      if (stag != before) road.made(stag);
      ATTGEO(&face_tag, &stag, &sense, &ps_error_word);
    }
  }
  // Last resort for a refused psurface: replace it by a plane when it is nearly flat, or trim it
  // to the face when it is closed. The flatness tolerance scales with the units: a units_factor of
  // 1000 gives 2.5e-6.
  if (!road.open && ps_error_word == PSK_ERR_BAD_GEOMETRY && type == GCO_PSURFACE) {
    auto* ps = static_cast<gco::psurface*>(ss->record);
    gco::plane* plane = nullptr;
    int uc = 0, vc = 0;
    double box[4], lbox[4];
    if (fit_plane_to_psurface(ps, &plane, 0.0025 / run_options.units_factor) == 0 && plane) {
      ROLBLM(&ifail);
      // The slot poses as a plane just for this creation. Record and type change together and both
      // must be put back before the plane is freed, or the slot would point to freed memory. If no
      // plane surface can be made, the old error word stands and the face fails below.
      ss->record = plane;
      ss->header->type = GCO_PLANE;
      gco_slot pcopy = *ss;
      int ptag = 0;
      if (create_surface_ps(&pcopy, &kind, &ptag) == 0) ATTGEO(&face_tag, &ptag, &sense, &ps_error_word);
      ss->record = ps;
      ss->header->type = GCO_PSURFACE;
      free_plane(&plane);
    } else if (check_surface_closed(work, sid, &uc, &vc, box) == 0 && (uc || vc) &&
               get_face_loop_uv_box(f, 0, lbox) == 0) {
      ROLBLM(&ifail);
      // The boxes hold low u, low v, high u, high v, so d and d + 2 are the two ends of one
      // direction.
      for (int d = 0; d < 2; ++d) {
        if (!(d == 0 ? uc : vc)) continue;
        const double lo = lbox[d], hi = lbox[d + 2], slo = box[d], shi = box[d + 2];
        // A closed direction is trimmed just when the loop box lies inside the surface range and
        // is narrower. With a range of 0 to 1, a box of 0.2 to 0.7 trims, while -0.1 to 0.4
        // crosses the seam and does not. The trim changes the psurface in the working block for
        // good.
        if (lo >= slo && hi <= shi && shi - slo > hi - lo)
          d == 0 ? psurface_trim_u(ps, lo, hi) : psurface_trim_v(ps, lo, hi);
      }
      gco_slot tcopy = *ss;
      if (create_surface_ps(&tcopy, &kind, &stag) == 0) ATTGEO(&face_tag, &stag, &sense, &ps_error_word);
      if (ps_error_word == 0)
        progress_info("INFO : Attachment ok after fix close\n");
      else
        dump_face(f);
    }
  }
  // Reached when every attempt has failed. The -1 ends the attachment of the whole body, not just
  // of this face.
  if (ps_error_word != 0) {
    progress_info("INFO : A problem (%d) occurred attaching surface %d %s %d to solid %d topology\n",
                  ps_error_word, sid, label(), ss->id, solid_id);
    if (ps_error_word == PSK_ERR_BAD_GEOMETRY) {
      progress_info("INFO : ... The Surface Geometry does not pass Parasolid's checks\n");
      progress_info("INFO : ... The body will be created by sewing\n");
      dump_surface_entity(work, sid);
    }
    return -1;
  }
  // Recorded just after a successful attachment, as this list names the entities that geometry
  // must be detached from.
  road.attached(face_tag);
  if (road.open) progress_debug("INFO : attaching face %d to surface %d\n", face_tag, stag);
  return 0;
}

int attach_edge(gco_block* work, int edge_id, int edge_tag, int solid_id, const attach_road& road) {
  const gco::edge* e = gco_record_of<gco::edge>(work, edge_id, GCO_EDGE);
  gco_slot* cs = e ? gco_slot_at(work, e->curvid) : nullptr;
  // The message differs by road. The lambda returns -1 so that callers can report and leave in one
  // statement.
  auto no_curve = [&](int curve_id, int slot_id) {
    if (road.open)
      progress_error("Error in creation of curve id %d he-id [%d] for orignal solid %d\n", curve_id, slot_id,
                     solid_id);
    else
      progress_error("Error in creation of curve id %d he-id [%d] for original solid %d \n", curve_id, slot_id,
                     solid_id);
    return -1;
  };
  // Covers a missing edge record as well as a missing curve slot; ids that are not known are shown
  // as -1.
  if (!cs) return no_curve(e ? e->curvid : -1, -1);
  gco_slot copy = *cs;
  const char* kind = " ";
  int ctag = 0;
  if (create_curve_ps(&copy, 1, &kind, &ctag) != 0) return no_curve(e->curvid, cs->id);
  road.made(ctag);
  if (ps_bridge_options.tolm_diags) write_gco_tag_map_line(e->curvid, cs->id, ctag, 0, kind);
  const int sense = 1;
  ATTGEO(&edge_tag, &ctag, &sense, &ps_error_word);
  if (ps_bridge_options.tolm_diags) progress_info("TOL_MOD : Curve tag %d attached to PS EDGE tag %d \n", ctag, edge_tag);
  if (ps_error_word != 0) {
    // One repair and one retry, as for surfaces. Curves have no further fallback and set no roll
    // mark on either road.
    const int before = ctag;
    if (repair_curve_ps(&ctag) == 0) {
      if (ctag != before) road.made(ctag);
      ATTGEO(&edge_tag, &ctag, &sense, &ps_error_word);
    }
  }
  if (ps_error_word != 0) {
    progress_info("INFO : A problem (%d) occurred attaching curve %d %s %d to solid %d topology\n",
                  ps_error_word, e->curvid, label(), cs->id, solid_id);
    if (ps_error_word == PSK_ERR_BAD_GEOMETRY) {
      progress_info("INFO : ... The Curve Geometry does not pass Parasolid's checks\n");
      progress_info("INFO : ... The body will be created by sewing\n");
      dump_curve_entity(work->slots, e->curvid);
    }
    return -1;
  }
  road.attached(edge_tag);
  return 0;
}

int attach_vertex(gco_block* work, int vertex_id, int vertex_tag, int solid_id, const attach_road& road) {
  const gco::vertex* v = gco_record_of<gco::vertex>(work, vertex_id, GCO_VERTEX);
  int ptag = 0;
  // The slot is read for the message just when the vertex record was found, since that proves the
  // index valid.
  if (!v || create_vertex_point_ps(v, &ptag) != 0) {
    progress_error("Error in creation of vertex point id %d he-id [%d] for original solid %d\n", vertex_id,
                   v ? work->slots[vertex_id].id : -1, solid_id);
    return -1;
  }
  road.made(ptag);
  if (ps_bridge_options.tolm_diags) write_gco_tag_map_line(vertex_id, work->slots[vertex_id].id, ptag, 0, "vertex point");
  const int sense = 1;
  ATTGEO(&vertex_tag, &ptag, &sense, &ps_error_word);
  if (ps_bridge_options.tolm_diags) progress_info("TOL_MOD : Point tag %d attached to PS VERTEX tag %d \n", ptag, vertex_tag);
  // A refused point gets no repair and no second try.
  if (ps_error_word != 0) {
    if (road.open)
      progress_error("Error %d in attachment of vertex to opensolid topology\n", ps_error_word);
    else
      progress_error("Error %d in attachment of vertex to solid topology\n", ps_error_word);
    return -1;
  }
  road.attached(vertex_tag);
  return 0;
}

// Steps 7-13 on the working solid: uv curves on closed surfaces, validation, partial
// degeneracy, vertex fixing. Returns nothing: every failure there only writes its message.
void prepare_closed_face_curves(gco_block* work, int ws) {
  gco::bsolid* s = solid_record(work, ws);
  if (!s) return;
  const int n = solid_face_count(s);
  for (int i = 0; i < n; ++i) {
    // The solid is looked up again for each face, as the calls in the loop work on the block that
    // holds it.
    s = solid_record(work, ws);
    const int fid = s->faceid[i];
    gco::face* f = gco_record_of<gco::face>(work, fid, GCO_FACE);
    if (!f) continue;
    int uc = 0, vc = 0;
    double box[4];
    if (check_surface_closed(work, f->surfid, &uc, &vc, box) != 0 || !(uc || vc)) continue;
    // A face without a curve array is skipped, and so is one whose first entry is set, because it
    // already has its uv curves.
    if (!f->edgecurve || f->edgecurve[0]) continue;
    if (generate_face_edge_data_unit(work, fid) != 0) {
      progress_debug("INFO : failure to make_face_curvelist (sol=%d, face=%d)\n", ws, i);
      // If the full computation of the uv curves fails, simple ones take their place, so one bad
      // face does not stop the others.
      make_simple_face_edges(work, fid);
    }
  }
}

void split_partial_degeneracies(gco_block* work, int ws) {
  gco::bsolid* s = solid_record(work, ws);
  if (!s) return;
  const int before = work->count;
  // The face counts are copied because a split adds entities to the block while the loop runs.
  // With counts of 6 and 4 the second shell is read from faceid[6] on.
  const std::vector<int> counts(s->nfaces, s->nfaces + s->nshells);
  int offset = 0;
  for (size_t sh = 0; sh < counts.size(); ++sh) {
    for (int i = 0; i < counts[sh]; ++i) {
      s = solid_record(work, ws);
      // Stops this shell's loop when the solid has gone or has fewer faces than the copied counts
      // say.
      if (!s || offset + i >= solid_face_count(s)) break;
      const int fid = s->faceid[offset + i];
      const gco::face* f = gco_record_of<gco::face>(work, fid, GCO_FACE);
      if (!f || gco_slot_type(work, f->surfid) != GCO_PSURFACE) continue;
      if (split_partially_degenerate_face(work, fid, 1e-5 / run_options.units_factor) != 0)
        progress_error("Error in processing of partially degenerate surface\n");
    }
    offset += counts[sh];
  }
  if (work->count > before)
    progress_info("Partial Degen Fix has increased num_ents from %d to %d\n", before, work->count);
}

// A face of vertex loops only on a surface closed one way and collapsed at both ends the
// other way (a ball once its seam is out) covers the surface whole: it is no leftover.
bool whole_pole_face(gco_block* work, const gco::face* f) {
  int uc = 0, vc = 0, du = 0, dv = 0;
  double box[4];
  // If closedness cannot be determined the answer is false, and the caller then treats a face
  // without edges as a leftover.
  if (check_surface_closed(work, f->surfid, &uc, &vc, box) != 0) return false;
  get_surface_range(work, f->surfid, &du, &dv, box);
  return (uc && dv == 3) || (vc && du == 3);
}

void remove_faces_without_edges(gco_block* work, int ws) {
  for (int i = 0;; ++i) {
    gco::bsolid* s = solid_record(work, ws);
    if (!s || i >= solid_face_count(s)) return;
    const int fid = s->faceid[i];
    // The trim comes before the edge test, and the face record is fetched after it, so the test
    // sees the face as the trim left it.
    trim_closed_surface_for_continuity(work, fid);
    const gco::face* f = gco_record_of<gco::face>(work, fid, GCO_FACE);
    if (fid < 0 || !f) continue;
    bool any = false, lone = false;
    const int uses = face_edge_use_count(f);
    // A positive entry is an edge use and a negative one a vertex loop. The scan ends at the first
    // edge, as that alone keeps the face.
    for (int u = 0; u < uses && !any; ++u) any = f->edgeptr[u] > 0, lone = lone || f->edgeptr[u] < 0;
    // After a deletion the next face moves into this position, so the index steps back: with faces
    // a, b, c and b deleted at 1, the next pass reads c at 1. A face that cannot be deleted is
    // passed over, so the loop still ends.
    if (!any && !(lone && whole_pole_face(work, f)) && delete_face_from_solid(work, fid) == 0) --i;
  }
}

// The tags and ids of a body's topology and where each kind starts in the tag array.
struct body_topology {
  // The tags are laid out as body, shells, faces, loops, edges, vertices.
  std::vector<int> tags, edge_ids, vertex_ids;
  int nfaces = 0, nloops = 0, nedges = 0, nverts = 0;
  int first_face = 0, first_edge = 0, first_vertex = 0;
  // Call this once the counts are filled in. A box with 1 shell, 6 faces, 6 loops, 12 edges and 8
  // vertices has its faces at index 2, its edges at 14 and its vertices at 26, in 34 tags.
  void place(int nshells) {
    first_face = 1 + nshells;
    first_edge = first_face + nfaces + nloops;
    first_vertex = first_edge + nedges;
  }
};

// A surface, curve and point for every face (in face_ids order), edge and vertex, each with
// its attributes; the timing stamps after the faces and the edges. 0, or -1 (reported).
int attach_body_geometry(gco_block* work, const std::vector<int>& face_ids, const body_topology& t,
                         int solid_id, int row, const attach_road& road, timing_line* timing) {
  // Face i of face_ids belongs to tag first_face + i, so the list must have the order in which the
  // topology was created. The first failure ends the work and leaves the entities after it without
  // geometry.
  for (int i = 0; i < t.nfaces && i < static_cast<int>(face_ids.size()); ++i) {
    if (attach_face(work, face_ids[i], t.tags[t.first_face + i], solid_id, road) != 0) return -1;
    add_ps_attributes(work, face_ids[i], t.tags[t.first_face + i], row);
  }
  if (timing) timing->stamp(",%d");
  for (int j = 0; j < t.nedges; ++j) {
    if (attach_edge(work, t.edge_ids[j], t.tags[t.first_edge + j], solid_id, road) != 0) return -1;
    add_ps_attributes(work, t.edge_ids[j], t.tags[t.first_edge + j], row);
  }
  if (timing) timing->stamp(",%d");
  for (int j = 0; j < t.nverts; ++j) {
    if (attach_vertex(work, t.vertex_ids[j], t.tags[t.first_vertex + j], solid_id, road) != 0) return -1;
    add_ps_attributes(work, t.vertex_ids[j], t.tags[t.first_vertex + j], row);
  }
  return 0;
}

// Edge and vertex tolerances from their EDGE_TOL and VERTEX_TOL (tags may be replaced).
void set_body_tolerances(gco_block* work, body_topology* t, int level) {
  // The address of the tag is passed, so a replaced tag lands in t->tags. Steps after this must
  // read the tags from there and not from earlier copies.
  for (int j = 0; j < t->nedges; ++j)
    set_edge_tolerance_ps(work, t->edge_ids[j], &t->tags[t->first_edge + j], level);
  for (int j = 0; j < t->nverts; ++j)
    set_vertex_tolerance_ps(work, t->vertex_ids[j], &t->tags[t->first_vertex + j]);
}

// PK repair of the body's edges, faces and shells; the answers are not acted on.
void repair_body(const body_topology& t) {
  if (!ps_bridge_options.repair_bodies) return;
  repair_edges_ps(t.nedges, t.tags.data() + t.first_edge);
  repair_faces_ps(t.nfaces, t.tags.data() + t.first_face);
  repair_shells_ps(t.tags[0]);
}

// SIMPEN on the body; its error word.
int simplify_body(int* body) {
  const int one = 1, option = SIMPLIFY_OPTION;
  int count = 0, ifail = 0;
  SIMPEN(body, &one, &option, &count, &ifail);
  if (ifail != 0)
    progress_error("Error %d trying to Simplify Body Tag %d\n", ifail, *body);
  else if (count > 0)
    progress_info("%d Geometry Items Simplified in Body tag %d\n", count, *body);
  // Both callers put this value into the tag map line; a failed simplification does not fail the
  // body.
  return ifail;
}

// The body's surface area and volume in the run log (millimetres for a small body).
void log_mass_properties(int* body) {
  const int one = 1, selector = MASS_SELECTOR;
  const double accuracy = 0.95;
  int lists[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, body, &selector, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
  // A failed computation leaves the log without mass properties and has no effect on the body.
  if (ifail != 0) return;
  double area = 0.0, volume = 0.0;
  int e = 0;
  GTRLLI(&lists[0], &one, &one, &area, &e);
  GTRLLI(&lists[1], &one, &one, &volume, &e);
  // Both limits must hold. A 4 mm cube has 9.6e-5 m**2 and 6.4e-8 m**3 and is shown as 96 mm**2
  // and 64 mm**3; a 10 mm cube has 6e-4 m**2 and stays in metres.
  if (area < 1e-4 && volume < 1e-6)
    progress_info("Body mass properties surface area %.10f mm**2 volume %.10f mm**3\n", area * 1e6,
                  volume * 1e9);
  else
    progress_info("Body mass properties surface area %.10f m**2 volume %.10f m**3\n", area, volume);
  for (int l : lists)
    if (l) DELENT(&l, &e);
}

}  // namespace

// A return of 0 does not promise a body: when the repairs leave no solid, *body is -1 with 0.
// After a check that could not be settled the return is -1 while *body still holds the tag, so
// callers must look at both.
int wr_brep_solid_ps(gco_block* block, int solid_id, int* body) {
  *body = -1;
  timing_line timing;
  int result = 0;
  // The attribute definitions are made once; a non-zero colour definition shows that they exist.
  if (ps_attdef_colour == 0) define_ps_attributes();
  if (progress_log.debug) {
    progress_debug("INFO : Eval brep topology (sol %d)\n", solid_id);
    result = check_brep_topology(block, solid_id);
  }
  gco_slot* own = gco_slot_at(block, solid_id);
  // The row is looked up with the id from the caller's block, before the work moves to a copy
  // where the solid has another slot.
  const int row = entity_property_mode && own ? find_entity_property_index(own->id) : -1;

  gco_block scratch, prepared;
  gco_block* work = block;
  int ws = solid_id;
  // The repairs below change the B-rep, so they run on a copy in which the solid is slot 0. If the
  // copy fails, they run on the caller's block itself and change it.
  const bool copied = copy_brep_block(block, solid_id, &scratch) == 0;
  if (copied) {
    work = &scratch;
    ws = 0;
  } else {
    progress_info("Failed to copy brep to block\n");
  }
  timing.first(solid_id);

  body_topology t;
  // This is a reference, so tags replaced by the tolerance steps and the retries are seen here
  // too.
  std::vector<int>& tags = t.tags;
  fault_lists faults;
  check_params_guard params;
  // Every return from here on must go through finish. It puts the parameters back, deletes the
  // fault lists, frees the scratch blocks that were filled and closes the timing line.
  auto finish = [&](int rc) {
    params.restore();
    faults.release();
    if (prepared.slots) release_scratch_block(&prepared);
    if (scratch.slots) release_scratch_block(&scratch);
    timing.overall();
    return rc;
  };

  const bool healed = ps_bridge_options.heal != 0;
  const double fix_tol = ps_length_scale * 2.5e-10;
  if (healed) {
    const double heal_tol =
        ps_bridge_options.heal_tol > 0.0 ? ps_bridge_options.heal_tol : 0.001 / run_options.units_factor;
    // Failures of the healing and fixing steps are reported, but the conversion goes on with what
    // they left.
    if (fix_solid(work, ws, heal_tol, fix_tol) != 0) progress_error("Unsuccessful result for healing process\n");
  }
  if (trim_bow_tie_surfaces(work, ws) != 0) run_status.write_status = 1;
  if (fix_degenerate_vertices(work, ws, 0.05 / run_options.units_factor) != 0)
    progress_error("Error in processing of degenerate surface vertices\n");
  // The steps above can leave no solid at all. That counts as success without a body.
  if (!solid_record(work, ws)) return finish(0);

  prepare_closed_face_curves(work, ws);
  // Validation needs the scratch copy and is skipped when the work runs on the caller's block.
  if (copied && ps_bridge_options.validate_solid) validate_solid_faces_block(work, ws);
  if (ps_bridge_options.fix_pdegen) split_partial_degeneracies(work, ws);
  if (fix_solid_vertices(work, ws) != 0) progress_error("Error in initial vertex fixing \n");

  if (ps_bridge_options.brep_prep_code == 0) {
    int changed = 0, count = work->count, capacity = 0;
    gco_slot* out = nullptr;
    if (prepare_brep(work, ws, &changed, &out, &count, &capacity) != 0) {
      progress_error("Error in preparation of brep solid id %d for Parasolid\n", solid_id);
      // Even after a failure a block that was handed out is put into prepared, so that finish
      // frees it.
      if (changed && out) {
        prepared.slots = out, prepared.count = count, prepared.capacity = capacity;
      }
      return finish(-1);
    }
    // From here the work goes on in the new block, with the solid at slot 0. The scratch block
    // stays alive until finish. Without a change, work and ws stay as they were.
    if (changed && out) {
      prepared.slots = out, prepared.count = count, prepared.capacity = capacity;
      work = &prepared;
      ws = 0;
    }
  }
  timing.stamp(",%d");

  const int level = ps_bridge_options.pstolmodel;
  if (factor_on()) {
    // The vertices are fixed a second time because prepare_brep may have put a new block in place
    // since the first pass.
    if (fix_solid_vertices(work, ws) != 0) progress_error("Error in vertex fixing \n");
    if (ps_bridge_options.ps_fix_small) {
      // This t hides the body_topology of the same name until the end of the block.
      const double t = 0.0025 / run_options.units_factor;
      if (check_viewer_tols(work, ws, t, t, t) != 0) {
        progress_error("Error in analysis for solid\n");
      } else {
        // The fixer follows the analysis and is skipped when that fails; the check attributes are
        // removed whether the fixer worked or not.
        if (fix_solid_small_features(work, t, ws) != 0) progress_error("Error in fix analysis for solid\n");
        result = remove_check_attributes(work, ws);
      }
    }
    if (!(ps_bridge_options.isolate_face > 0)) {
      double largest = 0.0;
      // After healing the smallest tolerance follows the healing precision: a ps_length_scale of
      // 1000 gives 2.5e-7. Otherwise it is 1e-8.
      if (calc_edge_vertex_tolerances_min(work, ws, healed ? fix_tol : 1e-8, &largest) != 0)
        progress_error("Error in edge and vertex tolerance calcs for tolerant modelling\n");
      if (ps_bridge_options.vertex_check && check_vertex_edge_curve_tols(work, ws) != 0)
        progress_error("Error in checks for vertex edge curve tolerance\n");
      if (remove_short_edges(work, ws, level) != 0) {
        progress_info("Edge Length checks have removed tiny body\n");
        // No body is made: the answer says so, as when the solid slot is empty.
        return finish(0);
      }
    }
  }
  timing.stamp(",%d");

  // This must come before the topology is created, because afterwards face ids and tags are
  // matched by position and a removed face would shift them.
  remove_faces_without_edges(work, ws);
  if (create_brep_topology_ps(work, ws, &t.tags, &t.edge_ids, &t.vertex_ids, &t.nfaces, &t.nloops, &t.nedges,
                              &t.nverts) != 0)
    return finish(-1);
  // The parameters are changed just for the attachment and put back right after it, so the repair
  // and the check run with the session's own settings.
  if (ps_bridge_options.nocheck) params.apply();
  timing.stamp(",%d");
  const gco::bsolid* s = solid_record(work, ws);
  if (!s) return finish(-1);
  t.place(s->nshells);
  const int nfaces = t.nfaces, nedges = t.nedges, nverts = t.nverts;
  const int first_face = t.first_face, first_edge = t.first_edge, first_vertex = t.first_vertex;
  const std::vector<int>& edge_ids = t.edge_ids;
  const std::vector<int>& vertex_ids = t.vertex_ids;
  // A copy of the face list, in the same order as the face tags.
  const std::vector<int> face_ids(s->faceid, s->faceid + solid_face_count(s));
  if (attach_body_geometry(work, face_ids, t, solid_id, row, attach_road{}, &timing) != 0) return finish(-1);
  params.restore();
  timing.stamp(",%d");

  int mark_status = 0;
  if (factor_on()) {
    // The mark is set before any tolerance is applied. The retries after the check run just when
    // it was set without an error.
    ROLSMK(&mark_status);
    set_body_tolerances(work, &t, level);
  }
  if (ps_bridge_options.gco_tag_map) {
    // The map is written even when info messages are off, and the old setting is put back
    // afterwards.
    const int saved = progress_log.info;
    progress_log.info = 1;
    for (int j = 0; j < nedges; ++j)
      progress_info("GCO_TAG_MAP : [Edge  ] GCO Id [%d] HeId [%d] PS Tag [%d]\n", edge_ids[j],
                    work->slots[edge_ids[j]].id, tags[first_edge + j]);
    for (int j = 0; j < nverts; ++j)
      progress_info("GCO_TAG_MAP : [Vert  ] GCO Id [%d] HeId [%d] PS Tag [%d]\n", vertex_ids[j],
                    work->slots[vertex_ids[j]].id, tags[first_vertex + j]);
    progress_log.info = saved;
  }
  timing.stamp(",%d");

  *body = tags[0];
  repair_body(t);
  timing.stamp(",%d");

  int check_status = 0;
  if (!ps_bridge_options.nocheck) {
    const int zero = 0;
    int ifail = 0;
    CHCKEN(body, &zero, &zero, &faults.count, &faults.states, &faults.entities, &faults.positions, &ifail);
    check_status = ifail;
    // An error word without faults does not fail the body; it is just passed on as the status in
    // the tag map line.
    if (faults.count > 0) {
      if (factor_on()) {
        if (mark_status != 0) {
          progress_error("Error %d in roll mark setting for tolerant modelling\n", mark_status);
        } else {
          // Up to three retries with growing factors: for a level factor of 1.5 they use 3, 4.5
          // and 6. Each retry reads the current fault lists, so these are released after it and
          // before the next check. A failed retry keeps the last lists for the analysis below.
          for (int r = 0; r < 3; ++r) {
            const double x = (r + 2) * tolerant_model_factor_of(level);
            if (retry_tolerant_model_ps(faults.states, faults.entities, faults.count, x, work, nedges, nverts,
                                        first_edge, first_vertex, edge_ids, vertex_ids, &tags) != 0)
              break;
            faults.release();
            CHCKEN(body, &zero, &zero, &faults.count, &faults.states, &faults.entities, &faults.positions,
                   &ifail);
            check_status = ifail;
            if (ifail == 0 && faults.count == 0) break;
          }
        }
      }
      if (faults.count > 0) {
        const int answer =
            analyse_check_faults_ps(*body, faults.states, faults.entities, faults.positions, faults.count, work,
                                    ws, tags, first_face, nfaces, first_edge, nedges, edge_ids);
        // Just the keep answer lets a body with faults through; any other answer ends the call
        // with an error.
        if (answer != PS_CHECK_FAULTS_KEEP) {
          progress_error("CHCKEN gives %d errors - MENDEN returns %d\n", faults.count, answer);
          progress_error("Solid mend unsuccessful\n");
          return finish(-1);
        }
        check_status = answer;
      }
    }
  }
  if (ps_bridge_options.pssimp_code != 0) check_status = simplify_body(body);
  timing.stamp(",%d");
  write_gco_tag_map_line(ws, work->slots[ws].id, *body, check_status, "solid body");
  if (ps_bridge_options.mprops_code != 0) log_mass_properties(body);
  // The attributes of the body go on last, and their result is what the function returns. It
  // replaces the result of the debug check at the top.
  result = add_ps_attributes(work, ws, *body, row);
  return finish(result);
}

namespace {

constexpr int MEND_SUCCEEDED = 15501;

// The recorded tags newest first under a debug heading, ten to a line after the first.
void debug_tag_list(const char* heading, const std::vector<int>& tags) {
  progress_debug("%s", heading);
  // Counts down and is fine with an empty list. With 12 tags, index 11 stands alone, then come 10
  // and 9, then 8 to 0 with no line end after them.
  for (size_t i = tags.size(); i-- > 0;) {
    const char end = i + 1 == tags.size() || i % 10 == 9 ? '\n' : ' ';
    progress_debug("%d%c", tags[i], end);
  }
}

// Takes a failed sheet body away: the body, or, when the kernel will not delete it, the
// geometry from every entity that received some and then every geometry made (newest first).
void remove_failed_sheet(int body, const std::vector<int>& topology, const std::vector<int>& geometry,
                         bool debug) {
  if (body <= 0) return;
  int ifail = 0;
  DELENT(&body, &ifail);
  // Once the body itself is deleted nothing more is done; the lists are needed just when the
  // kernel refuses.
  if (ifail == 0) return;
  progress_error("Error %d in deleting sheet body tag %d\n", ifail, body);
  if (debug) debug_tag_list("INFO : detatching geom tags :\n", topology);
  // Geometry is detached from all entities first, so that the deletions below do not meet geometry
  // still in use. Errors are reported and the loops go on, to remove as much as possible.
  for (size_t i = topology.size(); i-- > 0;) {
    int e = 0;
    DETGEO(&topology[i], &e);
    if (e != 0) progress_error("Error %d in detatching geometry tag %d\n", e, topology[i]);
  }
  if (debug) debug_tag_list("INFO : deleting geom ents :\n", geometry);
  for (size_t i = geometry.size(); i-- > 0;) {
    int tag = geometry[i], e = 0;
    DELENT(&tag, &e);
    if (e != 0) progress_error("Error %d in deleting geometry ent tag %d\n", e, tag);
  }
}

}  // namespace

// Unlike the solid road, a failure here leaves no body: *body is -1 whenever the return is -1, and
// the kernel entities are taken away again.
int wr_open_solid_topol_ps(gco_block* block, int solid_id, int* body) {
  *body = -1;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  if (ps_attdef_colour == 0) define_ps_attributes();
  gco_slot* own = gco_slot_at(block, solid_id);
  const int row = entity_property_mode && own ? find_entity_property_index(own->id) : -1;

  gco_block healed_copy, topo;
  gco_block* work = block;
  int ws = solid_id;
  const bool healed = ps_bridge_options.heal != 0;
  const double fix_tol = ps_length_scale * 2.5e-10;
  if (healed) {
    // Healing works on a copy of its own. If that copy fails, it works on the caller's block.
    if (copy_brep_block(block, solid_id, &healed_copy) == 0) {
      work = &healed_copy;
      ws = 0;
    }
    const double heal_tol =
        ps_bridge_options.heal_tol > 0.0 ? ps_bridge_options.heal_tol : 0.001 / run_options.units_factor;
    if (fix_solid(work, ws, heal_tol, fix_tol) != 0) progress_error("Unsuccessful result for healing process\n");
  }
  auto release_copies = [&]() {
    if (topo.slots) release_scratch_block(&topo);
    if (healed_copy.slots) release_scratch_block(&healed_copy);
  };
  // The tolerances go onto the topology copy, so that the caller's block stays as it was.
  if (copy_brep_block(work, ws, &topo) != 0) {
    release_copies();
    return -1;
  }
  const int level = ps_bridge_options.pstolmodel;
  if (factor_on()) {
    double largest = 0.0;
    if (calc_edge_vertex_tolerances_min(&topo, 0, healed ? fix_tol : 1e-8, &largest) != 0)
      progress_error("Error in edge and vertex tolerance calcs for tolerant modelling\n");
    if (ps_bridge_options.vertex_check && check_vertex_edge_curve_tols(&topo, 0) != 0)
      progress_error("Error in checks for vertex edge curve tolerance\n");
  }
  body_topology t;
  if (create_open_solid_topology_ps(&topo, &t.tags, &t.edge_ids, &t.vertex_ids, &t.nfaces, &t.nloops, &t.nedges,
                                    &t.nverts) != 0) {
    release_copies();
    return -1;
  }
  const gco::bsolid* s = solid_record(&topo, 0);
  t.place(s->nshells);
  const std::vector<int> face_ids(s->faceid, s->faceid + solid_face_count(s));

  std::vector<int> topology_made, geometry_made;
  // The values are the open flag, then the list for entities with geometry, then the list for
  // geometry made.
  const attach_road road{true, &topology_made, &geometry_made};
  fault_lists faults;
  faults.open = true;
  check_params_guard params;
  bool failed = false;
  // The error word is made non-zero as well, so that a failure without a kernel error is still
  // visible to whoever reads it later.
  auto fail = [&]() {
    if (ps_error_word == 0) ps_error_word = -1;
    failed = true;
  };

  if (ps_bridge_options.nocheck) params.apply();
  if (attach_body_geometry(&topo, face_ids, t, solid_id, row, road, nullptr) != 0) fail();
  params.restore();
  if (!failed) {
    if (factor_on()) set_body_tolerances(&topo, &t, level);
    *body = t.tags[0];
    // The attributes are read from the block the topology copy was taken from, with the solid's
    // slot there, and not from slot 0 of the copy.
    add_ps_attributes(work, ws, *body, row);
    repair_body(t);
  }

  int check_status = 0;
  if (!failed && !ps_bridge_options.nocheck) {
    const int zero = 0;
    int ifail = 0;
    CHCKEN(body, &zero, &zero, &faults.count, &faults.states, &faults.entities, &faults.positions, &ifail);
    check_status = ifail;
    if (faults.count > 0) {
      if (factor_on())
        progress_info("INFO : CHCKEN returns error %d (%d faults) for sheet body tag %d\n", ifail, faults.count,
                      *body);
      bool mended = false, mend_tried = false;
      int retcode = 0;
      // Mending is tried just when this environment variable is set. A success must be confirmed
      // by a new check; if that still finds faults, the body fails without the analysis below.
      if (std::getenv("QV_PS_MEND")) {
        progress_info("Solid mend attempt in progress\n");
        mend_tried = true;
        int mend_fail = 0;
        MENDEN(body, &zero, &zero, &retcode, &mend_fail);
        if (mend_fail == 0 && retcode == MEND_SUCCEEDED) {
          progress_info("Solid mend successful ");
          faults.release();
          CHCKEN(body, &zero, &zero, &faults.count, &faults.states, &faults.entities, &faults.positions, &ifail);
          check_status = ifail;
          if (ifail != 0 || faults.count > 0) {
            progress_info(" - but CHCKEN gives %d faults, ifail = %d\n", faults.count, ifail);
            fail();
          } else {
            progress_info(" - CHCKEN OK\n");
            mended = true;
          }
        }
      }
      // Reached when no mending was asked for or MENDEN did not succeed. The lists are then still
      // those of the first check, which the analysis needs.
      if (!mended && !failed) {
        const int answer =
            analyse_check_faults_ps(*body, faults.states, faults.entities, faults.positions, faults.count, &topo, 0,
                                    t.tags, t.first_face, t.nfaces, t.first_edge, t.nedges, t.edge_ids);
        if (answer != PS_CHECK_FAULTS_KEEP) {
          if (mend_tried) {
            progress_error("CHCKEN gives %d errors - MENDEN returns %d, retcod = %d\n", faults.count, answer,
                           retcode);
            progress_error("Solid mend unsuccessful\n");
          }
          fail();
        } else {
          check_status = answer;
        }
      }
    }
  }
  // A body is handed back only with the error word clear; otherwise it is taken away.
  if (!failed && ps_error_word != 0) failed = true;
  if (!failed) {
    if (ps_bridge_options.pssimp_code != 0) check_status = simplify_body(body);
    write_gco_tag_map_line(0, topo.slots[0].id, *body, check_status, "sheet body");
    if (ps_bridge_options.mprops_code != 0) log_mass_properties(body);
  }
  // The tag map line above still reads topo, so the copies are released after it. The removal
  // below needs just tags and the two lists.
  release_copies();
  if (failed) {
    // The tag comes from t.tags because *body is still -1 when the attachment failed.
    remove_failed_sheet(t.tags[0], topology_made, geometry_made, debug);
    *body = -1;
  }
  faults.release();
  return failed ? -1 : 0;
}
