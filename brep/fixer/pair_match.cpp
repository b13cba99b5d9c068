/*
 * Finds the surfaces that one face must stay tangent to, and the vertices where too many surfaces
 * meet, and records both as entries of the face's constraint set. match_face_neighbours picks a
 * matcher by surface type; the four matchers run the same edge walk and differ in the fill
 * function that classifies a pair of surfaces and sets the entry's type and values. Neighbours
 * found on the way are appended to the caller's group, which is how a group grows while the caller
 * is still walking it. Face entries go in first and vertex entries after them, and later searches
 * rely on that order.
 */
#include "brep/fixer/pair_match.h"

#include <algorithm>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/fixer_surfaces.h"
#include "brep/fixer/srev_classify.h"
#include "brep/fixer/tcyl_classify.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/planes_lines.h"

namespace {

// What one matcher call works with.
struct match_ctx {
  gco_block* block;
  int face_gco_id;
  // Already raised by match_tolerance when the call came through match_face_neighbours. It is 0 in
  // the context that add_vertex_constraints builds, where nothing is classified.
  double tol;
  constraint_set* set;
  std::vector<edge_data>* edges;
  std::vector<vertex_data>* vertices;
  std::vector<face_data>* faces;
  int nfaces;
  const face_data* face;
  // The caller's array, with room for nfaces face indices, and its fill count. Both change through
  // these pointers even though the context is passed as const.
  int* group;
  int* count;
  // Surface of the face, or -1 when the face slot cannot be read.
  int this_surf;
};

// One parallel edge as seen from this face.
struct edge_view {
  const edge_data* E;
  int k;       // position in the face's edge list
  int other;   // other surface gco id
  // Names with t belong to this face's surface and those with o to the other one; match_walk swaps
  // them when this surface is the edge's surf2.
  int tform, oform;
  double pt, po;
  int O;       // iso direction on this surface
};

// Folds the edge forms into a direction: form 6 gives 2, form 1 gives 1. Any other form gives 0,
// which the fill functions take as an edge without an iso direction.
int iso_direction(int form) {
  if (form == 1 || form == 2 || form == 5) return 1;
  if (form == 3 || form == 4 || form == 6) return 2;
  return 0;
}
bool boundary_form(int f) { return f >= 1 && f <= 4; }
// u_form holds exactly where iso_direction gives 1, and v_form where it gives 2.
bool u_form(int f) { return f == 1 || f == 2 || f == 5; }
bool v_form(int f) { return f == 3 || f == 4 || f == 6; }

const char* surface_name(int type) {
  switch (type) {
    case GCO_PSURFACE: return "psurf";
    case GCO_TCYLINDER: return "tcyl";
    case GCO_SREVOLUTION: return "srev";
    case GCO_PLANE: return "plane";
    case GCO_CYLINDER: return "cylinder";
    case GCO_CONE: return "cone";
    default: return "default";
  }
}

void trace(const char* text) {
  if (fix_debug) progress_debug("%s", text);
}

int face_surface(gco_block* block, int face_gco_id) {
  const auto* f = gco_record_of<gco::face>(block, face_gco_id, GCO_FACE);
  return f ? f->surfid : -1;
}

// Several faces can lie on one surface and the lowest index stands for all of them, so the face
// found need not be the one across the edge.
int first_face_on(const match_ctx& c, int surf) {
  const int n = std::min(c.nfaces, (int)c.faces->size());
  for (int i = 0; i < n; ++i)
    if (face_surface(c.block, (*c.faces)[i].face) == surf) return i;
  return -1;
}

bool in_group(const match_ctx& c, int face_index) {
  return std::find(c.group, c.group + *c.count, face_index) != c.group + *c.count;
}

// Refuses the -1 of a failed face search, a face already in the group, and growth beyond nfaces.
// The raised count makes the caller's loop visit the new face.
void group_add(const match_ctx& c, int face_index) {
  if (face_index < 0 || in_group(c, face_index) || *c.count >= c.nfaces) return;
  c.group[(*c.count)++] = face_index;
}

// The neighbour's use position of the k-th edge and the edge's first vertex position.
bool shared_use(const match_ctx& c, int k, double* position, double org[3]) {
  // Unless exactly two faces share the edge, the result is false and position and org keep the
  // caller's values.
  int nbr = -1, pos = -1;
  if (find_shared_edge_use(c.block, c.face_gco_id, k, &nbr, &pos) != 0) return false;
  *position = pos;
  // k picks from the face's edge list here but counts the face's positive edge pointers in
  // find_shared_edge_use, so the list has to keep the order of the face's uses for both to mean
  // the same edge.
  const auto* e = gco_record_of<gco::edge>(c.block, c.edges->at(c.face->list[k]).edge,
                                           GCO_EDGE);
  const auto* v = e ? gco_record_of<gco::vertex>(c.block, e->vertid[0], GCO_VERTEX) : nullptr;
  // An unreadable vertex leaves org as the caller set it, and the result is still true.
  if (v)
    for (int i = 0; i < 3; ++i) org[i] = v->org[i];
  return true;
}

int vertex_gco_id(const match_ctx& c, int index) {
  if (index < 0 || index >= (int)c.vertices->size()) return -1;
  return (*c.vertices)[index].vertex;
}

// Entry filling per type of this face's surface.
void fill_psurface_neighbour(const edge_view& v, constraint_entry* e) {
  // Direction 1 gives type 6 and direction 2 gives type 5. value1 is the position on this surface
  // and value2 the one on the psurface.
  e->type = v.O == 1 ? 6 : v.O == 2 ? 5 : 0;
  e->iso_type = v.O;
  e->value1 = v.pt;
  e->value2 = v.po;
}

// The entry arrives with type and iso_type 0, so a branch that cannot classify the pair can return
// and leave type 0 behind. In general value1 belongs to this surface and value2 to the other.
void fill_srev(const match_ctx& c, const edge_view& v, constraint_entry* e) {
  gco_block* b = c.block;
  auto* S = gco_record_of<gco::srevolution>(b, c.this_surf, GCO_SREVOLUTION);
  const int otype = gco_slot_type(b, v.other);
  const bool o12 = v.O == 1 || v.O == 2;
  double pos = 0.0, org[3] = {0.0, 0.0, 0.0};
  switch (otype) {
    case GCO_PSURFACE: fill_psurface_neighbour(v, e); return;
    case GCO_PLANE: {
      const auto* pl = gco_record_of<gco::plane>(b, v.other, GCO_PLANE);
      if (o12 && shared_use(c, v.k, &pos, org)) {
        e->type = 5;
        e->iso_type = v.O;
        e->value1 = v.pt;
        // Not a parameter: the index of the edge among the plane face's uses, stored as a double.
        e->value2 = pos;
        std::copy(org, org + 3, e->org);
        return;
      }
      // Without an iso direction on the edge, the whole surfaces are compared instead. The codes
      // cross over: result 1 means iso_type 2 and result 2 means iso_type 1.
      double p = 0.0;
      const int r = classify_srev_plane(S, pl, c.tol, &p);
      if (r == 1 || r == 2) {
        e->type = 5;
        e->iso_type = r == 1 ? 2 : 1;
        e->value1 = p;
      } else {
        trace("Error in srev-plane p-edge\n");
      }
      return;
    }
    case GCO_SREVOLUTION: {
      auto* other = gco_record_of<gco::srevolution>(b, v.other, GCO_SREVOLUTION);
      double pa = 0.0, pb = 0.0;
      const int r = classify_srev_pair(S, other, c.tol, &pa, &pb);
      e->iso_type = v.O;
      if (r == 0) {
        e->iso_type = 0;
        trace("Error in match of srev vs srev\n");
      } else if (r == 1 || r == 2) {
        e->type = r;
        // The position and point are not used; the call only tests that two faces share the edge.
        // Otherwise the type is kept and the two values are not set.
        if (o12 && shared_use(c, v.k, &pos, org)) {
          e->value1 = v.pt;
          e->value2 = v.po;
        }
      } else if (r == 3 || r == 14) {
        // Result 14 turns into type 4 along direction 1 and stays 14 along any other; result 3
        // passes through.
        e->type = (r == 14 && v.O == 1) ? 4 : r;
        e->value1 = v.pt;
        e->value2 = v.po;
      } else if (r == 4) {
        e->type = 4;
        e->value1 = v.pt;
        e->value2 = v.po;
      } else if (r == 5 && o12) {
        // Here the values come from the classifier and not from the edge's own positions.
        e->type = 7;
        e->value1 = pa;
        e->value2 = pb;
      } else if (r == 5) {
        e->iso_type = 0;
        trace("Error in srev-srev type 5 match iso\n");
      } else if (r == 6 || r == 7) {
        e->type = 10;
        e->value1 = pa;
        e->value2 = pb;
      } else {
        e->iso_type = 0;
        if (fix_debug) progress_debug("Error in srev-srev type %d match\n", r);
      }
      if (e->type == 4) {
        // A cylinder-like srevolution against one with a conic generator: a blend.
        double radius = 0.0;
        // radius is only a place for the result; the test needs the return status alone. A
        // straight-line srevolution next to one with a conic generator changes type 4 into 10,
        // whichever of the two is this face.
        const bool line_s = srev_line_radius(S, c.tol, &radius) == 0;
        const bool line_o = srev_line_radius(other, c.tol, &radius) == 0;
        const bool conic_s = S && generator_conic(S->curve);
        const bool conic_o = other && generator_conic(other->curve);
        if ((line_s && conic_o) || (line_o && conic_s)) e->type = 10;
      }
      return;
    }
    case GCO_TCYLINDER: {
      auto* T = gco_record_of<gco::tcylinder>(b, v.other, GCO_TCYLINDER);
      double a = 0.0, bb = 0.0;
      // The classifier takes the tcylinder first whichever side the face is on, so a belongs to
      // the other surface here and bb to this one. That is why value1 takes bb and value2 takes a.
      const int r = classify_tcyl_srev(T, S, c.tol, &a, &bb);
      e->iso_type = v.O;
      switch (r) {
        case 0:
          e->iso_type = 0;
          trace("Error in match of srev and tcyl\n");
          return;
        case 1:
          e->type = 7;
          if (o12 && shared_use(c, v.k, &pos, org)) {
            e->value1 = v.pt;
            e->value2 = v.po;
          }
          return;
        case 2:
        case 3:
        case 4:
          // Mirror of the same case in fill_tcyl: result 2 is type 6 here and 5 there, results 3
          // and 4 are type 5 here and 6 there. An unexpected direction is traced, but the entry is
          // kept.
          e->type = r == 2 ? 6 : 5;
          e->value1 = bb;
          e->value2 = a;
          if (r == 2 && v.O != 1) trace("Error in srev-tcyl type 2 match\n");
          if (r == 3 && v.O != 2) trace("Error in srev-tcyl type 3 match\n");
          if (r == 4 && v.O != 2) trace("Error in srev-tcyl type 4 match\n");
          return;
        case 5:
          // A string generator fixes the direction at 1 whatever the edge says. For other
          // generators the edge's position on the tcylinder is stored only when the edge has a v
          // form there.
          if (T && generator_string(T->curve)) {
            e->type = 5;
            e->iso_type = 1;
            e->value1 = bb;
            e->value2 = 0.0;
          } else {
            e->type = 10;
            e->value1 = 0.0;
            if (v_form(v.oform)) e->value2 = v.po;
          }
          return;
        case 6:
          e->value1 = bb;
          e->value2 = a;
          trace("Error in srev-tcyl type 6 match\n");
          return;
        case 7:
          e->type = 11;
          e->value1 = v.pt;
          if (v_form(v.oform)) e->value2 = v.po;
          return;
        default:
          e->iso_type = 0;
          if (fix_debug) progress_debug("Error in srev-tcyl type %d match\n", r);
          return;
      }
    }
    default: return;
  }
}

void fill_tcyl(const match_ctx& c, const edge_view& v, constraint_entry* e) {
  gco_block* b = c.block;
  auto* T = gco_record_of<gco::tcylinder>(b, c.this_surf, GCO_TCYLINDER);
  const int otype = gco_slot_type(b, v.other);
  const bool o12 = v.O == 1 || v.O == 2;
  switch (otype) {
    case GCO_PSURFACE: fill_psurface_neighbour(v, e); return;
    case GCO_PLANE: {
      const auto* pl = gco_record_of<gco::plane>(b, v.other, GCO_PLANE);
      // Set before the ruling is looked up, so a failed lookup leaves type 6 with iso_type 0.
      e->type = 6;
      if (v.O == 0) {
        double p = 0.0;
        // The edge has no iso direction here, so the ruling is found from its two end vertices.
        // The table holds indices, and vertex_gco_id turns them into slot ids, or -1 for a missing
        // one.
        if (tcyl_plane_ruling(T, pl, c.tol, b, vertex_gco_id(c, v.E->start),
                              vertex_gco_id(c, v.E->end), &p) == 1) {
          e->iso_type = 1;
          e->value1 = p;
        } else {
          trace("Error in tcyl-plane fpedge\n");
        }
      } else if (v.O == 1) {
        e->iso_type = 1;
        e->value1 = v.pt;
      } else {
        trace("Error in tcyl-plane fpedge\n");
      }
      return;
    }
    case GCO_SREVOLUTION: {
      auto* S = gco_record_of<gco::srevolution>(b, v.other, GCO_SREVOLUTION);
      double a = 0.0, bb = 0.0;
      // This face is the tcylinder, so a goes to value1 and bb to value2, the reverse of
      // fill_srev.
      const int r = classify_tcyl_srev(T, S, c.tol, &a, &bb);
      e->iso_type = v.O;
      switch (r) {
        case 0:
          e->iso_type = 0;
          trace("Error in match of tcyl and srev\n");
          return;
        case 1:
          e->type = 7;
          if (o12) {
            e->value1 = a;
            e->value2 = bb;
          }
          return;
        case 2:
        case 3:
        case 4:
          e->type = r == 2 ? 5 : 6;
          e->value1 = a;
          e->value2 = bb;
          if (r == 2 && v.O != 2) trace("Error in tcyl-srev type 2 match\n");
          if (r == 3 && v.O != 1) trace("Error in tcyl-srev type 3 match\n");
          if (r == 4 && v.O != 2) trace("Error in tcyl-srev type 4 match\n");
          return;
        case 5:
          // The edge's direction is tested before the generator, so a string generator with an
          // edge along direction 2 still gives type 10.
          if (v.O == 2) {
            e->type = 10;
            e->iso_type = 2;
            e->value1 = v.pt;
            e->value2 = 0.0;
          } else if (T && generator_string(T->curve)) {
            e->type = 5;
            e->value1 = 0.0;
            e->value2 = bb;
          } else {
            e->iso_type = 0;
            trace("Error in tcyl-srev type 5 match\n");
          }
          return;
        case 7:
          e->type = 11;
          e->value1 = v.pt;
          e->value2 = v.po;
          if (v.O != 2) trace("Error in tcyl-srev type 7 match\n");
          return;
        default:
          e->iso_type = 0;
          if (fix_debug) progress_debug("Error in tcyl-srev type %d match\n", r);
          return;
      }
    }
    case GCO_TCYLINDER: {
      auto* T2 = gco_record_of<gco::tcylinder>(b, v.other, GCO_TCYLINDER);
      double pos = 0.0, org[3] = {0.0, 0.0, 0.0};
      // Required for every tcylinder pair, even where the point is not stored: an edge not shared
      // by exactly two faces leaves the entry at type 0.
      if (!shared_use(c, v.k, &pos, org)) {
        trace("Error in tcyl-tcyl p-edge\n");
        return;
      }
      double a = 0.0, bb = 0.0;
      // Three tests run in turn, each one only while the result is still 0: the pair as a whole,
      // then a contact between the two, then the two rulings at this edge.
      int r = classify_tcyl_pair(T, T2, c.tol);
      if (r == 0) r = classify_tcyl_contact(T, T2, c.tol, &a, &bb);
      // Comparing rulings needs the edge to run along direction 1 on both surfaces; a and bb are
      // then the edge's own positions.
      if (r == 0 && v.O == 1 && u_form(v.oform)) {
        r = tcyl_rulings_coincide(T, T2, c.tol, v.pt, v.po);
        a = v.pt;
        bb = v.po;
      }
      if (r >= 1 && r <= 3) {
        e->type = r;
        e->iso_type = v.O;
        if (o12) {
          e->value1 = v.pt;
          e->value2 = v.po;
        }
      } else if (r == 4 && v.O == 1 && u_form(v.oform)) {
        e->type = 4;
        e->iso_type = 1;
        e->value1 = v.pt;
        e->value2 = v.po;
        std::copy(org, org + 3, e->org);
      } else if ((r == 5 || r == 6 || r == 7) && v.O == 1) {
        // Result 5 becomes type 6, results 6 and 7 become type 12. A result of 7 along another
        // direction is caught by the next branch, which keeps type 12 but clears iso_type and
        // value1.
        e->type = r == 5 ? 6 : 12;
        e->iso_type = 1;
        e->value1 = a;
        e->value2 = bb;
      } else if (r == 7) {
        e->type = 12;
        e->iso_type = 0;
        e->value1 = 0.0;
        e->value2 = bb;
      } else if (fix_debug) {
        progress_debug("Error in tcyl-tcyl type %d match\n", r);
      }
      return;
    }
    default: return;
  }
}

// No branch sets value1, since the positions stored here are all on the other surface. Most
// failures go to progress_error and are reported even while fix_debug is off.
void fill_plane(const match_ctx& c, const edge_view& v, constraint_entry* e) {
  gco_block* b = c.block;
  const auto* P = gco_record_of<gco::plane>(b, c.this_surf, GCO_PLANE);
  const int otype = gco_slot_type(b, v.other);
  double pos = 0.0, org[3] = {0.0, 0.0, 0.0};
  switch (otype) {
    case GCO_PLANE: {
      const auto* other = gco_record_of<gco::plane>(b, v.other, GCO_PLANE);
      // The comparison's result is itself the entry type, and 0 means the planes do not match.
      e->type = (P && other) ? planes_coincide(P, other, c.tol) : 0;
      if (e->type == 0) progress_error("Error in plane-plane compare\n");
      return;
    }
    case GCO_SREVOLUTION: {
      auto* S = gco_record_of<gco::srevolution>(b, v.other, GCO_SREVOLUTION);
      // A v form gives type 5 and a u form type 6. An edge with neither goes to the classifier,
      // whose results 1 and 2 lead to the same two types.
      if (v_form(v.oform)) {
        if (!S || !generator_string(S->curve)) {
          progress_error("Error in plane srev type 5 constraint\n");
        } else if (shared_use(c, v.k, &pos, org)) {
          e->type = 5;
          e->value2 = v.po;
        }
      } else if (u_form(v.oform)) {
        if (shared_use(c, v.k, &pos, org)) {
          e->type = 6;
          e->value2 = v.po;
          std::copy(org, org + 3, e->org);
        }
      } else {
        double p = 0.0;
        const int r = classify_srev_plane(S, P, c.tol, &p);
        if (r == 1 || r == 2) {
          e->type = r == 1 ? 5 : 6;
          e->value2 = p;
        } else {
          progress_error("Error in plane srev constraint\n");
        }
      }
      return;
    }
    case GCO_TCYLINDER: {
      auto* T = gco_record_of<gco::tcylinder>(b, v.other, GCO_TCYLINDER);
      if (v_form(v.oform)) {
        if (T && generator_string(T->curve)) {
          e->type = 5;
          e->value2 = v.po;
        } else {
          progress_error("Error in plane tcyl type 5 constraint\n");
        }
      } else if (u_form(v.oform)) {
        // Unlike the srevolution branch above, no shared use is asked for and no point is stored.
        e->type = 6;
        e->value2 = v.po;
      } else {
        double p = 0.0;
        if (tcyl_plane_ruling(T, P, c.tol, b, vertex_gco_id(c, v.E->start),
                              vertex_gco_id(c, v.E->end), &p) == 1) {
          e->type = 6;
          e->value2 = p;
        }
      }
      return;
    }
    case GCO_PSURFACE:
      e->type = 7;
      // The raw edge form is stored here, not the direction 1 or 2 that other entries hold, so a
      // form of 6 stays 6. fill_psurf does the same with its own side's form.
      e->iso_type = v.oform;
      e->value2 = v.po;
      return;
    default: return;
  }
}

void fill_psurf(const match_ctx& c, const edge_view& v, constraint_entry* e) {
  gco_block* b = c.block;
  const int otype = gco_slot_type(b, v.other);
  switch (otype) {
    case GCO_PSURFACE: {
      const auto* A = gco_record_of<gco::psurface>(b, c.this_surf, GCO_PSURFACE);
      const auto* B = gco_record_of<gco::psurface>(b, v.other, GCO_PSURFACE);
      const int r = classify_psurf_pair(A, B, v.tform, v.oform, c.tol);
      e->type = r;
      e->iso_type = v.tform;
      // A pair that does not match keeps its forms but has both positions cleared.
      e->value1 = r ? v.pt : 0.0;
      e->value2 = r ? v.po : 0.0;
      // The other surface's form, kept as a number in a value field because iso_type already holds
      // this side's form.
      e->value3 = v.oform;
      return;
    }
    case GCO_SREVOLUTION:
    case GCO_TCYLINDER:
      // The type follows the direction on the swept surface, as in fill_psurface_neighbour, where
      // the swept surface is this one. Both faces at the edge thus record 6 for direction 1 and 5
      // for direction 2.
      e->type = u_form(v.oform) ? 6 : v_form(v.oform) ? 5 : 0;
      e->iso_type = v.tform;
      e->value1 = v.pt;
      e->value2 = v.po;
      return;
    case GCO_PLANE:
      // Counterpart of the psurface case in fill_plane: both sides use type 7 and store the form
      // and position on the psurface.
      e->type = 7;
      e->iso_type = v.tform;
      e->value1 = v.pt;
      return;
    default: return;
  }
}

using fill_fn = void (*)(const match_ctx&, const edge_view&, constraint_entry*);

void trace_busy_vertices(const match_ctx& c, const edge_data& E, bool parallel, bool psurf) {
  if (!fix_debug) return;
  const int ends[2] = {E.start, E.end};
  for (int idx : ends) {
    if (idx < 0 || idx >= (int)c.vertices->size()) continue;
    const vertex_data& V = (*c.vertices)[idx];
    if (V.nsurf <= 3) continue;
    if (parallel)
      progress_debug("parallel edge vertex has %d surfaces\n", V.nsurf);
    else if (psurf)
      progress_debug("surface %d edge %d non-parallel edge vertex %d has %d surfaces\n",
                     c.this_surf, E.edge, V.vertex, V.nsurf);
    else
      progress_debug("non-parallel edge vertex has %d surfaces\n", V.nsurf);
  }
}

// Shared walk of the four matchers. psurf tells whether this face lies on a psurface, which
// changes the test for parallel edges and leaves out the vertex entries.
int match_walk(const match_ctx& c, fill_fn fill, const char* this_name, bool psurf) {
  constraint_set* set = c.set;
  int busy = 0, sum = 0;
  count_busy_vertex_uses(c.block, c.face_gco_id, &busy, &sum);
  const int nreal = std::min(c.face->nreal, (int)c.face->list.size());
  // Two slots per edge plus one per busy vertex: 4 edges and 1 busy vertex ask for 9. The clamp
  // stops a negative edge count from lowering the sum.
  alloc_constraint_set(set, 2 * std::max(nreal, 0) + busy);
  std::vector<int> met;
  for (int k = 0; k < nreal; ++k) {
    const int ei = c.face->list[k];
    if (ei < 0 || ei >= (int)c.edges->size()) continue;
    const edge_data& E = (*c.edges)[ei];
    edge_view v{&E, k, E.surf2, E.form1, E.form2, E.iso1, E.iso2, 0};
    // Turns the edge round when this surface is surf2. An edge with surfaces 20 and 31 and forms 1
    // and 5, seen from 31, has other 20, tform 5 and oform 1.
    if (E.surf1 != c.this_surf) v = edge_view{&E, k, E.surf1, E.form2, E.form1, E.iso2, E.iso1, 0};
    const bool other_psurf = gco_slot_type(c.block, v.other) == GCO_PSURFACE;
    bool parallel = E.type == 0;
    // A type 1 edge counts as parallel when it lies on a boundary of a psurface on either side.
    // Each of the two faces tests the same condition from its own side, so both reach the same
    // answer.
    if (E.type == 1)
      parallel = psurf ? (boundary_form(v.tform) || (other_psurf && boundary_form(v.oform)))
                       : (other_psurf && boundary_form(v.oform));
    if (!parallel) {
      trace_busy_vertices(c, E, false, psurf);
      continue;
    }
    // One entry per neighbouring surface, filled from the first parallel edge that meets it;
    // further edges with that surface add nothing. An edge with this surface on both sides gives
    // no entry.
    if (v.other >= 0 && v.other != c.this_surf &&
        std::find(met.begin(), met.end(), v.other) == met.end()) {
      met.push_back(v.other);
      v.O = iso_direction(v.tform);
      const int pos = add_face_constraint(set);
      // The reference stays good through fill because the fill functions add no entries to the
      // set.
      constraint_entry& e = set->constraints[pos];
      // -1 when no face of the solid lies on that surface. group_add ignores it, while the entry
      // itself stays.
      e.face_id = first_face_on(c, v.other);
      group_add(c, e.face_id);
      e.surf_gco_id = v.other;
      e.type = 0;
      e.iso_type = 0;
      fill(c, v, &e);
      if (fix_debug) {
        progress_debug("parallel int type %d of %s %d with %s %d form %d %d", e.type, this_name,
                       c.this_surf, surface_name(gco_slot_type(c.block, v.other)), v.other,
                       v.tform, v.oform);
        progress_debug(" error %.10f\n", E.face_gap);
      }
    }
    trace_busy_vertices(c, E, true, psurf);
  }
  // A psurface face gets no vertex entries, so its count stays at the face entries.
  int entries = set->nconstraint;
  if (!psurf)
    add_vertex_constraints(c.block, set, c.edges, c.vertices, c.faces, c.nfaces, *c.face,
                           c.group, c.count, &entries);
  set->nconstraint = entries;
  // The point entries are what is left after the face entries: 4 entries with 3 for faces leave 1.
  set->pconstraint = set->nconstraint - set->fconstraint;
  return 0;
}

match_ctx make_ctx(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                   std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                   std::vector<face_data>* faces, int nfaces, const face_data& face,
                   int* face_group, int* group_count) {
  // The context keeps the address of face, so the caller's record has to outlive it.
  return match_ctx{block,  face_gco_id, tol,        set,         edges,
                   vertices, faces,     nfaces,     &face,       face_group,
                   group_count, face_surface(block, face_gco_id)};
}

}  // namespace

double match_tolerance(double tol) {
  // A lower limit, not a cap. With a units_factor of 10 it is 0.00001, so a tol of 0.000001 is
  // raised to that and one of 0.001 is kept.
  const double u = run_options.units_factor;
  return std::max(tol, u > 0.0 ? 0.0001 / u : 0.0001);
}

int count_busy_vertex_uses(gco_block* block, int face_gco_id, int* count, int* sum) {
  *count = 0;
  *sum = 0;
  const auto* f = gco_record_of<gco::face>(block, face_gco_id, GCO_FACE);
  if (!f) return -1;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    if (f->edgeptr[i] <= 0) continue;
    const auto* e = gco_record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE);
    if (!e) continue;
    // Takes the vertex where the use starts in its own direction. Consecutive uses of a loop meet
    // end to start, so each corner is counted once and not twice.
    const int vid = f->direction[i] > 0 ? e->vertid[0] : e->vertid[1];
    const auto* v = gco_record_of<gco::vertex>(block, vid, GCO_VERTEX);
    // A vertex with 5 curves adds 1 to the count and 3 to the sum; one with 3 curves adds nothing.
    if (v && v->ncurves > 3) {
      ++*count;
      *sum += v->ncurves - 2;
    }
  }
  return 0;
}

int find_shared_edge_use(gco_block* block, int face_gco_id, int k, int* neighbour,
                         int* position) {
  *position = -1;
  const auto* f = gco_record_of<gco::face>(block, face_gco_id, GCO_FACE);
  if (!f || k < 0) return -1;
  const int n = face_edge_use_count(f);
  int edge_id = -1;
  for (int i = 0, seen = 0; i < n; ++i) {
    if (f->edgeptr[i] <= 0) continue;
    // k counts positive edge pointers only: with pointers 12, 0, 15 a k of 1 gives edge 15.
    if (seen++ == k) {
      edge_id = f->edgeptr[i];
      break;
    }
  }
  if (edge_id < 0) return -1;
  const auto* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  // An edge with one face, or with more than two, has no single neighbour to report.
  if (!e || e->nface != 2) return -1;
  *neighbour = e->faceid[0] == face_gco_id ? e->faceid[1] : e->faceid[0];
  const auto* nf = gco_record_of<gco::face>(block, *neighbour, GCO_FACE);
  if (!nf || nf->ndom < 1) return -1;
  const int nn = face_edge_use_count(nf);
  // Unlike k, the position counts every slot of the neighbour, including those without an edge.
  for (int i = 0; i < nn; ++i)
    if (nf->edgeptr[i] == edge_id) {
      *position = i;
      return 0;
    }
  return -1;
}

// Adds a point entry for each vertex of the face where more than three surfaces other than
// psurfaces meet. Three surfaces in general position already fix a point, so a fourth has to be
// made to agree with it. The face entries must all be in the set before the call.
int add_vertex_constraints(gco_block* block, constraint_set* set,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                           std::vector<face_data>* faces, int nfaces, const face_data& face,
                           int* face_group, int* group_count, int* entry_count) {
  match_ctx c{block, face.face, 0.0, set, edges, vertices, faces, nfaces, &face, face_group,
              group_count, face_surface(block, face.face)};
  const int nreal = std::min(face.nreal, (int)face.list.size());
  for (int k = 0; k < nreal; ++k) {
    const int ei = face.list[k];
    if (ei < 0 || ei >= (int)edges->size()) continue;
    const int ends[2] = {(*edges)[ei].start, (*edges)[ei].end};
    for (int vi : ends) {
      if (vi < 0 || vi >= (int)vertices->size()) continue;
      const vertex_data& V = (*vertices)[vi];
      if (V.nsurf <= 3) continue;
      const int ns = std::min(V.nsurf, (int)V.surfaces.size());
      int ordinary = 0;
      for (int s = 0; s < ns; ++s)
        if (gco_slot_type(block, V.surfaces[s]) != GCO_PSURFACE) ++ordinary;
      // A vertex on 5 surfaces of which 2 are psurfaces has 3 ordinary ones and is passed over.
      if (ordinary <= 3) continue;
      bool held = false;
      // Neighbouring edges share a vertex, so it comes up more than once. The search starts behind
      // the face entries because their face_id is a face index that could equal vi by chance.
      for (int q = set->fconstraint; q < set->nconstraint && !held; ++q)
        held = set->constraints[q].face_id == vi;
      if (held) continue;
      for (int s = 0; s < ns; ++s) {
        const int surf = V.surfaces[s];
        if (gco_slot_type(block, surf) == GCO_PSURFACE) continue;
        bool grouped = false;
        for (int g = 0; g < *group_count && !grouped; ++g) {
          const int gf = face_group[g];
          // Compared by surface, not by face index: another face on the same surface may already
          // be in the group, and group_add alone would not notice that.
          grouped = gf >= 0 && gf < (int)faces->size() &&
                    face_surface(block, (*faces)[gf].face) == surf;
        }
        if (grouped) continue;
        const int fi = first_face_on(c, surf);
        // A surface without a face in the list brings nothing into the group, but the vertex still
        // gets its entry.
        if (fi < 0) continue;
        if (fix_debug) progress_debug("Add vertex face surface %d constraint to face list\n", surf);
        group_add(c, fi);
      }
      const int pos = add_point_constraint(set);
      if (fix_debug)
        progress_debug("Add vertex %d constraint(%d) to face %d\n", V.vertex, pos,
                       set->surf_gco_id);
      constraint_entry& e = set->constraints[pos];
      e.type = 9;
      // For a point entry this field holds the vertex's slot id, and face_id the vertex's index in
      // the table; group_needs_fix reads the index back when it sees type 9.
      e.surf_gco_id = V.vertex;
      e.face_id = vi;
      e.iso_type = 0;
    }
  }
  *entry_count = set->nconstraint;
  return 0;
}

int match_srev_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    std::vector<face_data>* faces, int nfaces, const face_data& face,
                    int* face_group, int* group_count) {
  return match_walk(make_ctx(block, face_gco_id, tol, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count),
                    fill_srev, "srev", false);
}

int match_tcyl_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    std::vector<face_data>* faces, int nfaces, const face_data& face,
                    int* face_group, int* group_count) {
  return match_walk(make_ctx(block, face_gco_id, tol, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count),
                    fill_tcyl, "tcyl", false);
}

int match_plane_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                     std::vector<face_data>* faces, int nfaces, const face_data& face,
                     int* face_group, int* group_count) {
  return match_walk(make_ctx(block, face_gco_id, tol, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count),
                    fill_plane, "plane", false);
}

// The one matcher that passes true for psurf.
int match_psurf_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                     std::vector<face_data>* faces, int nfaces, const face_data& face,
                     int* face_group, int* group_count) {
  return match_walk(make_ctx(block, face_gco_id, tol, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count),
                    fill_psurf, "psurf", true);
}

int match_face_neighbours(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                          std::vector<face_data>* faces, int nfaces, const face_data& face,
                          int* face_group, int* group_count) {
  // Raised once here; the matchers called directly use the tolerance they are given.
  const double t = match_tolerance(tol);
  switch (gco_slot_type(block, face_surface(block, face_gco_id))) {
    case GCO_SREVOLUTION:
      return match_srev_face(block, face_gco_id, t, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count);
    case GCO_TCYLINDER:
      return match_tcyl_face(block, face_gco_id, t, set, edges, vertices, faces, nfaces, face,
                             face_group, group_count);
    case GCO_PLANE:
      return match_plane_face(block, face_gco_id, t, set, edges, vertices, faces, nfaces, face,
                              face_group, group_count);
    case GCO_PSURFACE:
      return match_psurf_face(block, face_gco_id, t, set, edges, vertices, faces, nfaces, face,
                              face_group, group_count);
    // Cylinders, cones and a face whose surface cannot be read end here: no entries, no change to
    // the group, and still 0.
    default: return 0;
  }
}
