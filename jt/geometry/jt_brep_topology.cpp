/*
 * Turns solids, primitive solids and single surfaces of a block into JT regions. Primitives and
 * surfaces are first built up in a scratch block and then go through WR_Solid_to_JT like any
 * solid, down by shell and face to coedge and edge. A face needs its uv curves first, then its
 * surface replaced in the block by a psurface, and only then is it built in the toolkit. The
 * shared state st remembers which surfaces were converted and for which faces; the entries of a
 * scratch block must go before the block does.
 */
#include "jt/geometry/jt_brep_topology.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/prep/face_dump.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/primitive_brep.h"
#include "brep/prep/read_solid_validation.h"
#include "brep/shapes/prim_to_brep.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/records/surface_dump.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "jt/geometry/face_srev.h"
#include "jt/geometry/jt_brep_geometry.h"
#include "jt/geometry/jt_curves.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "jt/geometry/plane_patch.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kCadIdAttr = 30304;
// Slot id that marks a face as given up. It is looked for after a regeneration fails, to tell a
// lost face from one that merely got poor curves.
constexpr int kFaceUndefined = -9999;
constexpr int kScratchSlots = 50;

struct topology_state {
  int solid_counter = 0;
  int face_id_counter = -1;  // unset until the first generated id
  // Set while WR_Surface_to_JT writes its sheet and -1 otherwise; a value of 0 or more makes
  // WR_Face_to_JT generate new face ids.
  int source_surface = -1;
  gco_block* source_block = nullptr;
  // Surfaces converted for JT, by block and id: the record made, and the faces whose uv
  // curves lie on it. An entry whose record is no longer the slot's is stale.
  struct converted {
    // Compared by address and not read through, since the record may have been freed in the
    // meantime.
    const void* record = nullptr;
    std::set<int> faces;
  };
  std::map<std::pair<const gco_block*, int>, converted> current;
};
topology_state st;

// Tolerances in millimetres are divided by this factor. With 25.4, a tolerance of 1e-4 mm becomes
// about 3.9e-6 in the block's units; a factor of zero or below counts as 1, which keeps the
// division defined.
double unit_factor() { return run_options.units_factor > 0.0 ? run_options.units_factor : 1.0; }

// The entity and everything it holds given back: the maker references below it first, so
// that giving up its own frees the whole of it.
void drop_edge(JtkEdge* e) {
  if (!e) return;
  if (JtkXYZCurve* c = e->getCurve()) c->unref();
  e->unref();
}
void drop_coedge(JtkCoedge* c) {
  if (!c) return;
  drop_edge(c->getEdge());
  if (JtkUVCurve* u = c->getUVCurve()) u->unref();
  c->unref();
}
void drop_loop(JtkLoop* l) {
  if (!l) return;
  for (int i = 0; i < l->numCoedges(); ++i) drop_coedge(l->getCoedge(i));
  l->unref();
}
void drop_face(JtkFace* f) {
  // Works on a half-built face too: it releases what is attached so far. A loop, coedge or surface
  // not yet attached has to be released by the caller.
  if (!f) return;
  if (JtkNURBSSurface* s = f->getSurface()) s->unref();
  for (int i = 0; i < f->numLoops(); ++i) drop_loop(f->getLoop(i));
  f->unref();
}

// Loop starts within the face's use arrays.
std::vector<int> loop_starts(const gco::face* f) {
  // Loops of 4 and 3 uses give 0, 4, 7: loop i occupies s[i] up to s[i + 1] - 1, and the last
  // value is the total.
  std::vector<int> s(f->ndom + 1, 0);
  for (int i = 0; i < f->ndom; ++i) s[i + 1] = s[i] + f->nedges[i];
  return s;
}

gco::edge* edge_of(gco_block* block, int id) { return gco_record_of<gco::edge>(block, id, GCO_EDGE); }

// Start or end vertex of the use of the edge in the direction of the use.
int use_vertex(gco_block* block, int edge_id, int direction, bool end) {
  const gco::edge* e = edge_of(block, edge_id);
  if (!e) return -1;
  // For an edge with vertices 7 and 9, a use in direction -1 starts at 9 and ends at 7. A
  // direction of 0 counts as along the edge.
  const bool against = direction < 0;
  return end ? e->vertid[against ? 0 : 1] : e->vertid[against ? 1 : 0];
}

// The vertex of the degenerate use at loop position pos (first .. first + n - 1); pos moves
// past the degenerate uses taken into the same edge.
int degenerate_vertex(gco_block* block, const gco::face* f, int face_id, int first, int n, int* pos) {
  const int at = *pos;
  const int last = first + n - 1;
  if (at < last) {
    int next = at + 1;
    while (next <= last && f->edgeptr[next] <= 0) ++next;
    // With edge ids 12, 0, 0, 15 and pos at 1, next stops at 3 and pos becomes 2, so the caller's
    // own increment lands on edge 15 and one JT edge stands for both degenerate uses.
    if (next - 1 > at) {
      *pos = next - 1;
      progress_debug("SKIP next NON degenerate edge index %d \n", *pos - first);
    }
    // At the start of the loop there is no earlier use to ask, so the vertex is the start of the
    // next real edge. A loop made of degenerate uses alone has none and fails.
    if (at == first) {
      if (next > last) {
        progress_error("Failed to find next NON degenerate edge for face %d\n", face_id);
        return -1;
      }
      progress_debug("Found next NON degenerate edge %d for face %d\n", f->edgeptr[next], face_id);
      return use_vertex(block, f->edgeptr[next], f->direction[next], false);
    }
    // The use before is a real edge here, because a run of degenerate uses is consumed whole when
    // its first one is met.
    return use_vertex(block, f->edgeptr[at - 1], f->direction[at - 1], true);
  }
  progress_debug("LAST edge degen looking back from edge index %d \n", at - first);
  if (at == first) {
    progress_error("unable to look back for NON degenerate edge face %d\n", face_id);
    return -1;
  }
  if (f->edgeptr[at - 1] <= 0) {
    progress_error("Last 2+ edges are degenerate !");
    return -1;
  }
  return use_vertex(block, f->edgeptr[at - 1], f->direction[at - 1], true);
}

bool face_listed(int face_id) { return jt_options.print_face == 0 || jt_options.print_face == face_id; }

// The union of the faces on the plane as one face record that only borrows their uv
// curves, for the patch that holds them all.
int plane_patch_of_all(gco_block* block, int face_id, const gco::plane* plane, gco::psurface** out) {
  // face_id must be a live face, as the result is used without a test; prepare_face_surface has
  // checked it by then.
  const gco::face* me = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  std::vector<gco::pcurve*> curves;
  std::vector<int32_t> uses;
  for (int i : faces_sharing_surface(block, face_id)) {
    const gco::face* f = gco_record_of<gco::face>(block, i, GCO_FACE);
    if (!f || !f->edgecurve) continue;
    const int n = face_edge_use_count(f);
    for (int k = 0; k < n; ++k)
      if (f->edgecurve[k]) curves.push_back(f->edgecurve[k]);
  }
  uses.assign(curves.size(), 0);
  std::vector<int32_t> dirs(curves.size(), 1);
  int32_t count = static_cast<int32_t>(curves.size());
  gco::face all;
  all.surfid = me->surfid;
  all.ndom = 1;
  all.nedges = &count;
  all.edgeptr = uses.data();
  all.direction = dirs.data();
  all.edgecurve = curves.data();
  const int r = plane_to_psurface(plane, &all, out);
  all.nedges = nullptr, all.edgeptr = nullptr, all.direction = nullptr, all.edgecurve = nullptr;
  return r;
}

// The face's uv curves again on its surface ("in Face Curve Re-Evaluation ..."); -1 when the
// face is no longer defined, else the generator's result.
int regenerate(gco_block* block, int face_id) {
  const int r = generate_face_edge_data_unit(block, face_id);
  if (r != 0) {
    progress_warn("in Face Curve Re-Evaluation for gco id %d\n", face_id);
    // Other failures are passed on as the generator's own code; the caller may go on with them,
    // but not with a face marked as undefined.
    if (block->slots[face_id].id == kFaceUndefined) {
      progress_error("Face not completely defined...  Ignoring\n");
      return -1;
    }
  }
  return r;
}

bool box_in_unit_square(const gco::psurface* s) {
  double box[4];
  psurface_param_box(s, box);
  // Slack for rounding, so that a box of 0 to 1 + 1e-15 does not set off another normalisation.
  const double eps = 1e-12;
  return box[0] >= -eps && box[1] >= -eps && box[2] <= 1 + eps && box[3] <= 1 + eps;
}

// The replaced record of a surface entity freed, or kept aside with min_memory_off.
void retire_record(gco_slot* s) {
  if (jt_options.min_memory) {
    gco_slot one = *s;
    free_gco_data(&one, 0);
  } else {
    keep_replaced_record(s->header->type, s->record);
  }
  // The slot is without a record from here on, so the caller must store the new one before
  // anything else looks at the entity.
  s->record = nullptr;
}

int evaluate_curve_end(gco_block* block, int curve_id, double t, double out[3]) {
  return eval_gco_curve(block, curve_id, 1, &t, 1, out);
}

double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A scratch block is going: what was known of its surfaces goes with it.
void forget_block(const gco_block* block) {
  // The map is keyed by the block's address, and scratch blocks are local variables. A later one
  // can sit at the same address, where leftover entries could be taken for its own.
  for (auto it = st.current.begin(); it != st.current.end();)
    it = it->first.first == block ? st.current.erase(it) : std::next(it);
}

// Steps after the surface is set: the curves made again when asked, the surface extended
// for an extrapolated face, and normalised again when that took it out of 0..1.
int finish_face_surface(gco_block* block, int face_id, int sid, bool regen) {
  int result = 0;
  if (regen) {
    result = regenerate(block, face_id);
    // Curves that were made badly do not stop the work; their code is kept in result and returned
    // at the end. Only a face marked undefined ends it here.
    if (result == -1 && block->slots[face_id].id == kFaceUndefined) return -1;
  }
  // A non-zero answer from the extension ends the steps, and what is returned is the result of the
  // regeneration, not the extension's code.
  if (extend_surface_for_trim(block->slots, block->capacity, &block->count, face_id) != 0) return result;
  gco::psurface* now = gco_record_of<gco::psurface>(block, sid, GCO_PSURFACE);
  if (!now || box_in_unit_square(now)) return result;
  normalise_psurface_knots(now);
  snap_psurface_end_knots(now);
  // Normalising changed the parameter range the curves were made for, so they are made once more.
  // Success here also replaces a failure noted in the first regeneration.
  const int r = regenerate(block, face_id);
  if (r == 0) return 0;
  return block->slots[face_id].id == kFaceUndefined ? -1 : r;
}

}  // namespace

void reset_jt_brep_topology() {
  // The id counter goes back to unset as well, so the next run seeds it again from its own entity
  // count.
  st = topology_state{};
  close_surface_face_index();
}
int jt_source_surface_id() { return st.source_surface; }

int new_face_cad_id(gco_block* block, int surface_id) {
  // Seeded at the first request, so jt_run.initial_entity_count has to be set before any id is
  // asked for. The counter is raised before use: the first id is the seed plus 1.
  if (st.face_id_counter < 0) st.face_id_counter = jt_run.initial_entity_count + JT_FACE_ID_OFFSET;
  const int id = ++st.face_id_counter;
  progress_info("record cad id [%d] (face) on original surface [%d]\n", id, surface_id);
  gco_slot* s = gco_slot_at(block, surface_id);
  if (!s) return id;
  bool found = false;
  const int n = s->attrs ? s->attrs->count : 0;
  for (int i = 0; i < n; ++i) {
    const attribute& a = s->attrs->items[i];
    if (a.code != kCadIdAttr || a.kind != 't') continue;
    int count = a.count;
    std::vector<std::string> texts;
    if (count < 1 || get_attr_texts(block, surface_id, i, &count, texts) != 0 || texts.empty()) continue;
    // One surface can yield several faces, so ids are collected in the first text, separated by
    // commas: "812" becomes "812,5001" for the new id 5001.
    texts[0] += "," + std::to_string(id);
    std::vector<const char*> ptrs;
    for (const auto& t : texts) ptrs.push_back(t.c_str());
    modify_text_attr_values(block, surface_id, i, static_cast<int>(ptrs.size()), ptrs.data());
    found = true;
  }
  // Also reached when a matching attribute exists but is empty or cannot be read, since found is
  // set only after an actual append.
  if (!found) add_text_attribute_u(block, surface_id, kCadIdAttr, "capture_related_geom_ents", std::to_string(id).c_str());
  return id;
}

int make_face_2d_curves(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return 0;
  const int uses = face_edge_use_count(f);
  // A complete set of curves is kept as it is, without measuring it. One missing curve is enough
  // to have the whole face generated again.
  if (f->edgecurve && uses >= 0) {
    bool all = true;
    for (int k = 0; k < uses && all; ++k) all = f->edgecurve[k] != nullptr;
    if (all) return 1;
  }
  const double uf = unit_factor();
  // A rung holds when its curves keep the surface within its tolerance of their edges over
  // their whole range, not merely when they were made.
  auto made = [&](double tol, int flag) {
    double worst = 0.0;
    return generate_face_edge_data(block, face_id, tol, flag) == 0 &&
           face_uv_curves_off_edges(block, face_id, &worst) == 0 && worst <= tol;
  };
  // Returns 1 for success, the reverse of most functions here. The tolerances go from tight to
  // loose, and a later one is tried only when the one before failed; the last differs in its flag
  // as well as its tolerance.
  if (made(1e-6 / uf, 0)) return 1;
  progress_warn("failed to generate face %d curves tol 1e-6 mm \n", face_id);
  if (made(1e-4 / uf, 0)) {
    progress_info("successfully generated face %d curves tol 1e-4 mm\n", face_id);
    return 1;
  }
  progress_warn("failed to generate face %d curves tol 1e-4 mm \n", face_id);
  if (made(1e-2 / uf, 1)) {
    progress_info("successfully generated face %d curves tol 1e-2 mm\n", face_id);
    return 1;
  }
  progress_warn("failed to generate face %d curves tol 1e-2 mm \n", face_id);
  progress_warn("Unable to make 2D curves omit face %d\n", face_id);
  return 0;
}

int check_face_closure(gco_block* block, int face_id, double tol) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f || !f->edgecurve || face_edge_use_count(f) < 0) return -1;
  const std::vector<int> start = loop_starts(f);
  // A gap above tol is noted and the walk goes on, so that the log names all of them; a missing
  // record or a failed evaluation ends the check at once.
  bool finding = false;
  for (int l = 0; l < f->ndom; ++l) {
    const int first = start[l], n = f->nedges[l];
    if (n < 1) continue;
    // The first use is compared with the last one, which closes the loop: four real uses give the
    // pairs 3-0, 0-1, 1-2 and 2-3. A degenerate last use is stepped over, as it has no edge curve
    // to compare.
    int prev = first + n - 1;
    if (f->edgeptr[prev] <= 0 && n > 1) prev = first + n - 2;
    const int from = f->edgeptr[first] <= 0 ? first + 1 : first;
    for (int c = from; c < first + n; ++c) {
      if (f->edgeptr[c] <= 0) continue;
      const gco::pcurve* pc_c = f->edgecurve[c];
      const gco::pcurve* pc_p = f->edgecurve[prev];
      const gco::edge* ep = edge_of(block, f->edgeptr[prev]);
      const gco::edge* ec = edge_of(block, f->edgeptr[c]);
      if (!pc_c || !pc_p || !pc_c->points || !pc_p->points || !ep || !ec) {
        progress_error("Error in surface %d evaluation", f->surfid);
        return -1;
      }
      // 1. The uv curve ends on the surface.
      const int lp = pc_p->npoints - 1;
      // The uv curves are read in loop order, first pole of this one against last pole of the
      // previous one, without looking at the direction. Poles are stored relative to the origin,
      // four doubles each, hence the added origin and the index 4 * lp.
      const double uv[4] = {pc_c->points[0] + pc_c->origin[0], pc_c->points[1] + pc_c->origin[1],
                            pc_p->points[4 * lp] + pc_p->origin[0], pc_p->points[4 * lp + 1] + pc_p->origin[1]};
      double sp[6];
      if (eval_surface_points(block, f->surfid, 2, uv, sp) != 0) {
        progress_error("Error in surface %d evaluation", f->surfid);
        return -1;
      }
      double d = dist(sp, sp + 3);
      if (d > tol) {
        progress_error("Error on face %d between uv curves %d & %d = %f\n", face_id, prev - first, c - first, d);
        finding = true;
      }
      // 2. The edge curve ends.
      double pe[3], cs[3];
      // Edge curves keep their own direction, so a use against the edge ends at parameter 0 and
      // starts at 1.
      if (evaluate_curve_end(block, ep->curvid, f->direction[prev] >= 0 ? 1.0 : 0.0, pe) != 0) {
        progress_error("Error in curve %d evaluation", ep->curvid);
        return -1;
      }
      if (evaluate_curve_end(block, ec->curvid, f->direction[c] >= 0 ? 0.0 : 1.0, cs) != 0) {
        progress_error("Error in curve %d evaluation", ec->curvid);
        return -1;
      }
      d = dist(pe, cs);
      if (d > tol) {
        progress_error("Error on face %d between curves %d & %d = %f\n", face_id, ep->curvid, ec->curvid, d);
        finding = true;
      }
      // 3. The junction vertex on both curves.
      const int vid = use_vertex(block, f->edgeptr[prev], f->direction[prev], true);
      const gco::vertex* vx = gco_record_of<gco::vertex>(block, vid, GCO_VERTEX);
      const double* vp = vx ? vx->org : nullptr;
      double foot_p[3], foot_c[3], param, dp, dc;
      // A missing vertex is handled like a failed projection, and the test comes first so that a
      // null point is not projected.
      if (!vp || project_point_to_curve(block, ep->curvid, vp, foot_p, &param, &dp) != 0) {
        progress_error("Error in curve %d normal calculation", ep->curvid);
        return -1;
      }
      if (project_point_to_curve(block, ec->curvid, vp, foot_c, &param, &dc) != 0) {
        progress_error("Error in curve %d normal calculation", ec->curvid);
        return -1;
      }
      if (dp > tol) {
        progress_error("Error on face %d between vertex %d & curve %d = %f\n", face_id, vid, ep->curvid, dp);
        finding = true;
      }
      if (dc > tol) {
        progress_error("Error on face %d between vertex %d & curve %d = %f\n", face_id, vid, ec->curvid, dc);
        finding = true;
      }
      // 4. The curve ends against the vertex's foot points.
      if ((d = dist(cs, foot_c)) > tol) {
        progress_error("Error on face %d between curve %d end and vertex %d normal = %f\n", face_id, ep->curvid, vid, d);
        finding = true;
      }
      if ((d = dist(pe, foot_p)) > tol) {
        progress_error("Error on face %d between curve %d end and vertex %d normal = %f\n", face_id, ep->curvid, vid, d);
        finding = true;
      }
      // 5. The curve ends against the surface points of the uv ends.
      if ((d = dist(cs, sp)) > tol) {
        progress_error("Error on face %d between curve %d end and uv curve end = %f\n", face_id, ec->curvid, d);
        finding = true;
      }
      if ((d = dist(pe, sp + 3)) > tol) {
        progress_error("Error on face %d between curve %d end and uv curve end = %f\n", face_id, ep->curvid, d);
        finding = true;
      }
      // Moves on only past real edges, so the edges on both sides of a degenerate use are compared
      // with each other.
      prev = c;
    }
  }
  return finding ? -1 : 0;
}

int prepare_face_surface(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  if (!f->nedges || f->ndom < 1) {
    progress_info("Ignore Face [%d] - Empty edge list\n", face_id);
    return -1;
  }
  if (f->nedges[0] < 1) {
    progress_info("Ignore Face [%d] - No Edges defined\n", face_id);
    return -1;
  }
  const int sid = f->surfid;
  gco_slot* ss = gco_slot_at(block, sid);
  if (!ss || !ss->header || !ss->record) return -1;
  if (translator_identity_record.identity.find("0i") != std::string::npos && gco_slot_type(block, sid) == GCO_PSURFACE) {
    auto* ps = static_cast<gco::psurface*>(ss->record);
    if (ps->kind == 'z' || ps->kind == 's') {
      if (!run_options.quiet) {
        progress_info("Convert Bezier Surface id %d for face id %d\n", sid, face_id);
        screen_message("Convert Bezier Surface id %d for face id %d\n", sid, face_id);
      }
      // Guards the size of the knot vector: points plus degree minus 1 must not be negative in
      // either direction.
      if (ps->ncols + ps->degree_u - 1 < 0 || ps->nrows + ps->degree_v - 1 < 0) {
        progress_warn("Unable to convert Bezier Surface id %d for face id %d, [invalid knots/degrees]\n", sid, face_id);
        return -1;
      }
      if (psurface_set_uniform_knots(ps) != 0) {
        progress_warn("Unable to convert Bezier Surface id %d for face id %d\n", sid, face_id);
        return -1;
      }
    }
  }
  if (jt_options.fixup_face) generate_face_edge_data_unit(block, face_id);
  // Cylinders, cones, spheres and tori are gone after this step, so the branches below need to
  // know only planes, psurfaces and types 8 to 10. It comes before the lookup because it can
  // replace the record that the lookup compares.
  if (face_analytic_to_srev(block, face_id) != 0) return -1;

  const auto key = std::make_pair(static_cast<const gco_block*>(block), sid);
  auto known = st.current.find(key);
  if (known != st.current.end() && known->second.record != ss->record) {
    st.current.erase(known);
    known = st.current.end();
  }
  // Another face converted this surface: this face's curves still lie on the old form.
  bool regen = known != st.current.end() && !known->second.faces.count(face_id);
  const int type = gco_slot_type(block, sid);
  gco::psurface* work = nullptr;
  if (type == GCO_PSURFACE) {
    gco::psurface* src = static_cast<gco::psurface*>(ss->record);
    // The work is done on a copy, so a failure up to the retirement below leaves the slot with its
    // record.
    work = copy_psurface(&src);
    if (!work) return -1;
    if (work->kind != 'n' && psurface_set_uniform_knots(work) != 0) {
      free_psurface(&work);
      return -1;
    }
  } else if (type == GCO_PLANE) {
    // The patch has its own parameters in place of the plane's, so the curves must follow. It
    // covers the faces that share the plane, as the next of them will find the plane already
    // replaced.
    if (plane_patch_of_all(block, face_id, static_cast<gco::plane*>(ss->record), &work) != 0 || !work) return -1;
    regen = true;
  } else if (type >= GCO_TCYLINDER && type <= GCO_RSURFACE) {
    if (surface_to_psurface(block, sid) != 0 || gco_slot_type(block, sid) != GCO_PSURFACE) return -1;
    gco::psurface* src = static_cast<gco::psurface*>(ss->record);
    work = copy_psurface(&src);
    if (!work) return -1;
    regen = true;
  } else {
    return -1;
  }
  // type still holds what the surface was before the branches above. A surface that came in as a
  // psurface gets no entry, so its faces count as having curves that fit it.
  if (known == st.current.end() && type != GCO_PSURFACE) known = st.current.emplace(key, topology_state::converted{}).first;
  retire_record(ss);
  // A result of 1 calls for new curves, which otherwise would keep parameters of the old range.
  if (normalise_psurface_knots(work) == 1) regen = true;
  snap_psurface_end_knots(work);
  ss->record = work;
  ss->header->type = GCO_PSURFACE;
  if (known != st.current.end()) known->second.faces.insert(face_id);

  const int result = finish_face_surface(block, face_id, sid, regen);
  // Read from the slot again, because the steps just done may have put another record there. A
  // stale address would make the next face drop the entry and skip making its curves again.
  if (known != st.current.end()) known->second.record = block->slots[sid].record;
  return result;
}

JtkFace* WR_Face_to_JT(gco_block* block, int face_id, int part_node_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return nullptr;
  const bool listed = face_listed(face_id);
  progress_debug("processing Face GCO Id %d\n", face_id);
  if (listed) {
    progress_debug("Print ORIGINAL Face GCO Id %d\n", face_id);
    dump_face(f);
    dump_surface_entity(block, f->surfid);
  }
  if (!make_face_2d_curves(block, face_id)) return nullptr;
  // The closure check reads the uv curves, so it follows their making, and it runs while the
  // surface is still in its original form.
  if (jt_options.face_closure_tol > 0) {
    if (check_face_closure(block, face_id, jt_options.face_closure_tol) != 0) {
      progress_warn("Face %d not closed (tolerance %f) - omit face\n", face_id, jt_options.face_closure_tol);
      return nullptr;
    }
    progress_debug("Face %d is closed (tolerance %f)\n", face_id, jt_options.face_closure_tol);
  }
  if (prepare_face_surface(block, face_id) != 0) {
    // Among the reasons for leaving a face out, this is the one in this function that marks the
    // whole write as failed; the earlier two only return null.
    run_status.write_status = 1;
    return nullptr;
  }
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  const gco_slot& slot = block->slots[face_id];
  int jt_id = -1;
  // While a lone surface is being written, the id is generated and noted on that surface in its
  // own block, not on the scratch copy, which is released afterwards. Otherwise the slot id serves
  // when it is 1 or more, else -1.
  if (st.source_surface >= 0) {
    jt_id = new_face_cad_id(st.source_block ? st.source_block : block, st.source_surface);
    progress_debug("WR_Face_to_JT (CAD ID) geom  [%d] \n", jt_id);
  } else if (slot.id >= 1) {
    jt_id = slot.id;
    progress_debug("WR_Face_to_JT (CAD ID) [%d] \n", jt_id);
  }
  JtkFace* face = JtkEntityFactory::createFace(jt_id);
  if (!face) return nullptr;
  JtkNURBSSurface* surface = WR_Psurface_to_JT(block, f->surfid);
  if (listed) dump_surface_entity(block, f->surfid);
  if (!surface || face->setSurface(surface) != 1) {
    // A refused surface is not held by the face, so drop_face would not reach it and it is
    // released on its own.
    if (surface) surface->unref();
    drop_face(face);
    return nullptr;
  }
  if (f->dirn < 0) face->reverse();
  if (jt_options.reduce_face_knots && 0.005 / unit_factor() != 0 && !make_face_2d_curves(block, face_id)) {
    drop_face(face);
    return nullptr;
  }
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (listed) {
    dump_face(f);
    dump_gco_face(block, face_id, f, 0, 0.001);
  }
  const std::vector<int> start = loop_starts(f);
  for (int l = 0; l < f->ndom; ++l) {
    progress_debug("processing Face Edge Loop %d\n", l + 1);
    JtkLoop* loop = JtkEntityFactory::createLoop(-1);
    if (!loop) {
      drop_face(face);
      return nullptr;
    }
    // The type follows from the position alone: the face's first loop gets 1 and the others 2, so
    // the order of loops in the record matters.
    loop->setType(l == 0 ? 1 : 2);
    const int first = start[l], n = f->nedges[l];
    for (int pos = first; pos < first + n; ++pos) {
      JtkCoedge* coedge = JtkEntityFactory::createCoedge(-1);
      if (!coedge) {
        drop_loop(loop);
        drop_face(face);
        return nullptr;
      }
      JtkEdge* edge = nullptr;
      const int eid = f->edgeptr[pos];
      if (eid > 0) {
        edge = WR_Edge_to_JT(block, eid, f->direction[pos], part_node_id);
        if (!edge) {
          progress_error("Failed to process edge [%d] must omit face [%d]\n", eid, face_id);
          // The coedge is not in the loop yet, nor the loop in the face, so the three are released
          // one by one.
          coedge->unref();
          drop_loop(loop);
          drop_face(face);
          return nullptr;
        }
        coedge->setSense(f->direction[pos]);
      } else {
        // Kept because the next call may move pos to the end of a run of degenerate uses, while
        // the uv curve is taken from the first.
        const int use = pos;
        const int vertex = degenerate_vertex(block, f, face_id, first, n, &pos);
        if (vertex < 0) {
          progress_error("unable find vertex for degenerate edge - omit face\n");
          coedge->unref();
          drop_loop(loop);
          drop_face(face);
          return nullptr;
        }
        progress_debug("Generate Degenerate edge with vertex %d \n", vertex);
        edge = WR_Degen_Edge_to_JT(block, vertex);
        if (!edge) {
          coedge->unref();
          drop_loop(loop);
          drop_face(face);
          return nullptr;
        }
        // The run's uses share this edge: the uv curve is the first use's.
        coedge->setEdge(edge);
        if (JtkUVCurve* uv = WR_UVCurve_to_JT(f->edgecurve[use])) coedge->setUVCurve(uv);
        loop->addCoedge(coedge);
        continue;
      }
      coedge->setEdge(edge);
      if (JtkUVCurve* uv = WR_UVCurve_to_JT(f->edgecurve[pos])) coedge->setUVCurve(uv);
      loop->addCoedge(coedge);
    }
    face->addLoop(loop);
  }
  if (jt_recorders.face_material) {
    JtkMaterial* material = nullptr;
    if (jt_recorders.face_material(block, face_id, &material, f) == 0 && material) face->setMaterial(material);
  }
  // Comes after the last failure exit, so a face that was left out is not recorded as written.
  record_written_entity(slot.attrs, slot.id, JT_FACE_MEMBER_KIND, part_node_id);
  progress_debug("Completed Face GCO Id %d\n", face_id);
  return face;
}

JtkRegion* WR_Brep_to_JT(gco_block* block, int solid_id, JtkRegion* region, int part_node_id, int* omitted) {
  if (omitted) *omitted = 0;
  progress_debug("Processing Brep GCO Id %d\n", solid_id);
  // A region passed in is filled further, so several solids can share one; a new one is made only
  // when there is none.
  if (!region) region = JtkEntityFactory::createRegion(-1);
  if (!region) return nullptr;
  const gco::bsolid* s = static_cast<const gco::bsolid*>(gco_slot_at(block, solid_id) ? block->slots[solid_id].record : nullptr);
  const int type = gco_slot_type(block, solid_id);
  if (s && (type == GCO_BSOLID || type == GCO_OSOLID) && bsolid_face_count(s) >= 0) {
    // k runs on over the shells: with 6 and 2 faces, the second shell starts at faceid[6].
    int k = 0;
    for (int sh = 0; sh < s->nshells; ++sh) {
      JtkShell* shell = JtkEntityFactory::createShell(-1);
      // Without a shell the loop below still runs, so that all of its faces are named and counted
      // as left out.
      if (shell && region->addShell(shell) != 1) shell = nullptr;
      for (int i = 0; i < s->nfaces[sh]; ++i, ++k) {
        JtkFace* face = shell ? WR_Face_to_JT(block, s->faceid[k], part_node_id) : nullptr;
        if (face && shell->addFace(face) == 1) continue;
        // A face left out is a loss of the solid's: named here, counted for the caller.
        progress_error("Face %d of solid %d left out of the JT B-rep\n", s->faceid[k], solid_id);
        if (omitted) ++*omitted;
      }
    }
  }
  const attributes* attrs = gco_slot_at(block, solid_id) ? block->slots[solid_id].attrs : nullptr;
  if (jt_recorders.add_to_selection_sets)
    jt_recorders.add_to_selection_sets(attrs, gco_slot_at(block, solid_id) ? block->slots[solid_id].id : -1,
                                       JT_BODY_MEMBER_KIND, part_node_id);
  progress_debug("Completed Brep GCO Id %d\n", solid_id);
  // The region is returned even when faces were left out; the caller learns of a loss through
  // omitted alone.
  return region;
}

JtkRegion* WR_Solid_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id) {
  if (status) *status = 0;
  const int lo = jt_options.start_brep_range, hi = jt_options.end_brep_range;
  if (lo >= 0 && hi >= 0) {
    // Counts the calls made while a range is set, from 1, including solids made from primitives
    // and surfaces. With a range of 2 to 3 the first is skipped: null comes back with status 0, so
    // null alone does not mean failure.
    ++st.solid_counter;
    if (st.solid_counter < lo || st.solid_counter > hi) {
      progress_debug("DEBUG OPTION OMIT BREP RANGE %d - %d [%d]  GCO ID %d\n", lo, hi, st.solid_counter, gco_id);
      return nullptr;
    }
  }
  if (jt_options.split_face) {
    int changed = 0, count = block->count, capacity = 0;
    gco_slot* prepared = nullptr;
    if (prepare_brep(block, gco_id, &changed, &prepared, &count, &capacity) != 0) {
      // A failed split costs a warning, not the solid, which is written unsplit further down.
      progress_warn("Brep split failed for solid [%d]\n", gco_id);
      ++run_status.write_warning;
    } else if (changed == 1 && prepared) {
      progress_debug("Brep [%d] was successfully split\n", gco_id);
      gco_block split;
      split.slots = prepared;
      split.count = count;
      split.capacity = capacity;
      int omitted = 0;
      // The split solid sits in slot 0 of its own block, whatever its id was in the original one.
      JtkRegion* r = WR_Brep_to_JT(&split, 0, region, part_node_id, &omitted);
      if (omitted > 0 && status) *status = -1;
      // The entries have to go while the block still stands at this address, and the slots are
      // given back after the region is built from them.
      forget_block(&split);
      release_scratch_block(&split);
      return r;
    } else if (changed == 1) {
      progress_warn("Brep split required, but failed for solid [%d]\n", gco_id);
      ++run_status.write_warning;
    }
  }
  int omitted = 0;
  JtkRegion* r = WR_Brep_to_JT(block, gco_id, region, part_node_id, &omitted);
  if (omitted > 0 && status) *status = -1;
  return r;
}

JtkRegion* WR_Primsol_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id) {
  gco_block made;
  const int rc = prim_to_brep_block(block, block->count, gco_id, &made);
  if (status) *status = rc;
  if (rc != 0) {
    const gco::psol* p = gco_record_of<gco::psol>(block, gco_id, GCO_PSOL);
    progress_debug("PRIM SOLID : gco sub type [%d] not supported\n", p ? p->kind : -1);
    return nullptr;
  }
  JtkRegion* r = nullptr;
  if (check_brep_solid(&made, 0) == 0) {
    gco_slot& solid = made.slots[0];
    // The made solid takes a copy of the primitive's attributes, so that it is recorded in the
    // same selection sets. It must be a copy, since the scratch block frees its own.
    if (attributes* src = block->slots[gco_id].attrs) {
      if (solid.attrs) free_attributes(&solid.attrs);
      solid.attrs = copy_attributes(&src);
    }
    int inner = 0;
    r = WR_Solid_to_JT(&made, 0, &inner, region, part_node_id);
    // An inner 0 is not written, so the status keeps the value from the block's making.
    if (inner != 0 && status) *status = inner;
  }
  forget_block(&made);
  release_scratch_block(&made);
  return r;
}

JtkRegion* WR_Surface_to_JT(gco_block* block, int gco_id, int* status, JtkRegion* region, int part_node_id) {
  if (status) *status = 0;
  // The two conversions run in this order because the second accepts what the first produces. Both
  // let other types pass with 0, so the last test catches what is still no psurface, such as a
  // plane.
  if (analytic_to_srev(block, gco_id) != 0 || surface_to_psurface(block, gco_id) != 0 ||
      gco_slot_type(block, gco_id) != GCO_PSURFACE) {
    progress_error("in converting to NURBS - GCO Surface %d\n", gco_id);
    if (status) *status = -1;
    return nullptr;
  }
  gco_block sb;
  if (grow_gco_block(&sb, kScratchSlots) != 0) {
    if (status) *status = -1;
    return nullptr;
  }
  // Generated ids are wanted only with modelviews; without them the value stays -1 and the face
  // uses its slot id.
  st.source_surface = jt_options.modelviews ? gco_id : -1;
  st.source_block = block;
  const gco_slot& from = block->slots[gco_id];
  gco_slot& to = sb.slots[0];
  to.id = from.id;
  to.second_id = from.second_id;
  entity_header* h = from.header;
  to.header = copy_entity_header(&h);
  if (from.rels) {
    relations* rels = from.rels;
    to.rels = copy_relations(&rels);
  }
  if (from.attrs) {
    attributes* attrs = from.attrs;
    to.attrs = copy_attributes(&attrs);
  }
  gco::psurface* ps = static_cast<gco::psurface*>(from.record);
  // Header, relations, attributes and surface are all copied, because writing the sheet alters its
  // surface and the release at the end frees everything in the scratch block.
  to.record = copy_psurface(&ps);
  sb.count = 1;
  JtkRegion* r = nullptr;
  // Slot 0 holds the surface, so new entities of the sheet start at 1; sheet receives the index of
  // the solid to write.
  int sheet = -1, next = 1;
  if (to.header && to.record && create_sheet_from_surface(&sb, 0, &sheet, &next) == 0)
    r = WR_Solid_to_JT(&sb, sheet, status, region, part_node_id);
  // Cleared on success and failure alike; left set, it would give the faces of the next solid
  // generated ids noted on this surface.
  st.source_surface = -1;
  st.source_block = nullptr;
  forget_block(&sb);
  release_scratch_block(&sb);
  return r;
}
