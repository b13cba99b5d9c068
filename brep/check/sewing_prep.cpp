// Sewing preparation of bodies read face by face, and the sewing dumps.

#include "brep/check/sewing_prep.h"

#include <new>
#include <vector>

#include "brep/check/edge_merge.h"
#include "brep/check/open_edge_merge.h"
#include "brep/check/sewing_debug.h"
#include "brep/check/short_edge.h"
#include "brep/check/thin_face.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_disconnect.h"
#include "brep/check/vertex_match.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/surface_dump.h"
#include "gco/records/cone.h"
#include "gco/records/curve_utils.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

using topo::edge_at;
using topo::face_at;
using topo::solid_at;
using topo::vertex_at;

namespace {

// The sign of a value read from a file (-1, 0, 1): products of such values go through
// their signs, so that none overflows.
int sign_of(int v) { return (v > 0) - (v < 0); }

void dump_curve(gco_block* block, int curve_id) {
  if (gco_slot_at(block, curve_id)) dump_curve_entity(block->slots, curve_id);
}

void dump_face_and_surface(gco_block* block, int face_id) {
  progress_info("face %d\n", face_id);
  gco::face* f = face_at(block, face_id);
  dump_face(f);
  if (f) dump_surface_entity(block, f->surfid);
}

void dump_faces(gco_block* block, const std::vector<int>& faces) {
  for (int id : faces) {
    progress_info("FACE %d\n", id);
    dump_gco_face_uses(face_at(block, id));
  }
}

void dump_vertices(gco_block* block, const std::vector<int>& verts) {
  for (int id : verts) {
    progress_info("Vertex %d\n", id);
    dump_gco_vertex(vertex_at(block, id));
  }
}

// With live_only, an id whose slot no longer holds an edge is skipped. The final dump needs this
// because the list was gathered before the merges and the new body records.
void dump_edges(gco_block* block, const std::vector<int>& edges, bool live_only) {
  for (int id : edges) {
    gco::edge* e = edge_at(block, id);
    if (live_only) {
      gco_slot* s = gco_slot_at(block, id);
      if (!s || !s->header || s->header->type != GCO_EDGE) continue;
    }
    progress_info("Edge %d\n", id);
    dump_gco_edge(e);
    if (e) dump_curve(block, e->curvid);
  }
}

// Gives 0 for a missing record, no shells or a missing array, so a caller may read faceid[0..n-1]
// without testing the pointers again.
int face_count(const gco::bsolid* s) {
  if (!s || s->nshells < 1 || !s->nfaces) return 0;
  const int n = bsolid_face_count(s);
  return n > 0 && s->faceid ? n : 0;
}

// A record that cannot be found counts as empty, so the caller drops that body from its list too.
bool has_no_faces(gco_block* block, int body) {
  const gco::bsolid* s = solid_at(block, body);
  return !s || s->nshells < 1 || !s->nfaces || s->nfaces[0] == 0;
}

// Clears body i of the list and closes the gap.
void remove_body(gco_block* block, int* bodies, int* count, int i) {
  topo::clear_entity(block, bodies[i]);
  // The next body moves into entry i, so the caller must not advance i afterwards. Removing i = 1
  // from 10, 11, 12 leaves 10, 12 and a count of 2.
  for (int j = i; j + 1 < *count; ++j) bodies[j] = bodies[j + 1];
  *count -= 1;
}

// The use of edge e in face g that mates use u_pos of face f: the first use of e in g, or
// for a seam (g is f) the first use other than u_pos. -1 when none.
int mating_use(const gco::face* g, int e, bool same_face, int u_pos) {
  // Positions run through the uses of all domains in one sequence. For a seam used at positions 2
  // and 5 of one face, u_pos 2 gives 5 and u_pos 5 gives 2.
  const int n = face_edge_use_count(g);
  if (n < 0 || !g->edgeptr) return -1;
  for (int p = 0; p < n; ++p)
    if (g->edgeptr[p] == e && !(same_face && p == u_pos)) return p;
  return -1;
}

int set_body_record(gco_block* block, int slot, int sheet, const std::vector<int>& faces) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s) return 1003;
  const int32_t nf = (int32_t)faces.size();
  std::vector<int32_t> ids(faces.begin(), faces.end());
  // Record and header are both made before the slot is touched, so a failure of either frees the
  // other and leaves the slot as it was.
  gco::bsolid* rec = create_bsolid(2400, sheet, 1, &nf, ids.data());
  entity_header* h =
      create_entity_header(600, sheet ? GCO_OSOLID : GCO_BSOLID, 1, 'm', 'y', 'y', 'n');
  if (!rec || !h) {
    if (rec) free_bsolid(&rec);
    if (h) free_entity_header(&h);
    return 1003;
  }
  if (s->header) free_entity_header(&s->header);
  s->header = h;
  s->record = rec;
  s->id = 1;
  s->second_id = -1;
  return 0;
}

}  // namespace

void dump_gco_face_uses(const gco::face* f) {
  if (!f) return;
  progress_info("----------- GCO FACE OBJECT STRUCTURE -----------\n");
  progress_info("face->solid  %d\n", f->solid);
  progress_info("face->surfid %d\n", f->surfid);
  progress_info("face->dirn   %d\n", f->dirn);
  progress_info("face->ndom   %d\n", f->ndom);
  // Runs on across the domains, because edgeptr and direction are flat arrays. With 4 and 3 edges,
  // domain 1 starts at entry 4 while its printed edge number starts again at 0.
  int at = 0;
  for (int d = 0; d < f->ndom && f->nedges; ++d) {
    progress_info("domain %d\n", d);
    progress_info("   face->nedges[%d] %d\n", d, f->nedges[d]);
    for (int i = 0; i < f->nedges[d] && f->edgeptr && f->direction; ++i, ++at) {
      progress_info("   edge   %d\n", i);
      progress_info("     edgeptr %d, direction %d\n", f->edgeptr[at], f->direction[at]);
      if (f->edgeptr[at] == 0) progress_info("   null geometry edge\n");
    }
  }
  progress_info("---------------------- END ---------------------------\n");
}

// Edits the block in place and rewrites bodies and *count. Returns 1001 for a bad list, 1002 for
// fewer than two faces in all, -1 when short edge removal fails, 1003 for no memory, no slot or
// failed vertex matching, 1008 and 1009 from the regrouping, or the code of a failed step. An
// error return does not undo the edits made before it.
int prepare_solids_for_sewing(gco_block* block, int* bodies, int* count, double tol) {
  // Set first, so that every call leaves the switch as its environment says.
  set_sew_solid_debug_from_environment();
  const bool debug = sew_solid_debug != 0;

  // The list.
  if (!block || !count || (*count > 0 && !bodies)) return 1001;
  // The whole list is checked before the first edit, so a 1001 or 1002 return leaves the block
  // unchanged.
  for (int i = 0; i < *count; ++i) {
    gco_slot* s = gco_slot_at(block, bodies[i]);
    if (!s || !s->header || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) ||
        !solid_at(block, bodies[i]))
      return 1001;
  }
  // Faces are counted over all bodies together, so one body with two faces is enough, and so are
  // two bodies with one face each.
  int total = 0;
  for (int i = 0; i < *count; ++i) total += face_count(solid_at(block, bodies[i]));
  if (*count <= 0 || total < 2) return 1002;

  try {
    // Short edges.
    for (int i = 0; i < *count;) {
      if (delete_short_edges(block, bodies[i], tol) != 0) return -1;
      if (has_no_faces(block, bodies[i])) {
        if (debug) {
          progress_info("Body id %d has had small face(s) removed\n", bodies[i]);
          progress_info("Body has no faces left - removed from list\n");
        }
        remove_body(block, bodies, count, i);
        continue;
      }
      ++i;
    }

    // Sliver faces.
    for (int i = 0; i < *count;) {
      const int body = bodies[i];
      // M follows the live face count. When face p goes, the next face takes its place, so p
      // stays: with M = 6, removing p = 2 gives M = 5 and p = 2 is looked at again.
      int M = face_count(solid_at(block, body));
      for (int p = 0; p < M;) {
        // Looked up afresh on each pass, because the merge of the pass before may have changed the
        // body's record or its face list.
        gco::bsolid* s = solid_at(block, body);
        if (!s || p >= face_count(s)) break;
        const int face = s->faceid[p];
        double width = 0.0;
        bool removed = false;
        // The tests run left to right, so the merge is tried only on a face that was measured and
        // is narrower than 1.05 tol, for example below 0.0105 for a tol of 0.01.
        if (check_thin_face(block, face, -1, tol, &width) == 0 && width < 1.05 * tol &&
            merge_face_edges(block, body, face, tol) == 0) {
          const int now = face_count(solid_at(block, body));
          // Only a smaller face count proves that the face is gone. Otherwise p moves on, which
          // keeps the loop finite.
          if (now < M) {
            progress_info("Sliver face id %d width %f deleted from body %d for sew process\n",
                          face, width, body);
            M = now;
            removed = true;
          }
        }
        if (!removed) ++p;
      }
      if (has_no_faces(block, body)) {
        if (debug) {
          progress_info("Body id %d has had sliver face(s) removed\n", body);
          progress_info("Body has no faces left - removed from list\n");
        }
        remove_body(block, bodies, count, i);
        continue;
      }
      ++i;
    }

    // An emptied list is a success, with *count already 0; there is nothing left to sew.
    if (*count == 0) {
      progress_info("Removal of small features has left no bodies for sewing\n");
      return 0;
    }

    // Gather the faces, their open edges and those edges' vertices.
    std::vector<int> faces, open_edges, verts;
    // Indexed by slot id and shared by edges and vertices, which cannot clash because an id names
    // a single slot.
    std::vector<char> seen((size_t)block->count, 0);
    for (int i = 0; i < *count; ++i) {
      gco::bsolid* s = solid_at(block, bodies[i]);
      const int nf = face_count(s);
      for (int k = 0; k < nf; ++k) faces.push_back(s->faceid[k]);
    }
    for (int fid : faces) {
      gco::face* f = face_at(block, fid);
      const int nu = f ? face_edge_use_count(f) : 0;
      for (int u = 0; u < nu && f->edgeptr; ++u) {
        const int e = f->edgeptr[u];
        gco::edge* ed = e > 0 ? edge_at(block, e) : nullptr;
        // Only edges with exactly one face are open. The seen mark keeps an edge from being listed
        // twice.
        if (!ed || ed->nface != 1 || seen[e]) continue;
        seen[e] = 1;
        open_edges.push_back(e);
      }
    }
    // Only a capacity hint for the pieces that splitting may add to the list; it sets no limit.
    open_edges.reserve(open_edges.size() * 5);
    for (int e : open_edges) {
      gco::edge* ed = edge_at(block, e);
      for (int k = 0; k < 2; ++k) {
        const int v = ed->vertid[k];
        if (!vertex_at(block, v) || seen[v]) continue;
        seen[v] = 1;
        verts.push_back(v);
      }
    }

    if (debug) {
      progress_info("initial face data\n");
      dump_faces(block, faces);
      progress_info("initial vertex list\n");
      dump_vertices(block, verts);
      progress_info("initial edge list\n");
      dump_edges(block, open_edges, false);
    }

    // Match and merge the vertices.
    vertex_groups groups;
    if (match_vertices(block, verts, tol, &groups) < 0) return 1003;
    int rc = merge_matched_vertices(block, &verts, (int)open_edges.size(), groups);
    if (rc != 0) return rc;

    // The first deleted slot, or block->count when there is none: with slots 4 and 7 of 10 deleted
    // it is 4, with none it is 10. The same cursor is handed to each later step that takes slots.
    int cursor = block->count;
    for (int i = 0; i < block->count; ++i)
      if (!block->slots[i].header && block->slots[i].id == GCO_SLOT_DELETED) {
        cursor = i;
        break;
      }

    // Runs after the vertex merge, so edges are split at the merged vertices, and before the
    // coincident edge merge, which then compares the pieces.
    rc = split_edges_at_vertices(block, &open_edges, verts, &cursor, tol);
    if (rc != 0) return rc;
    if (debug) {
      progress_info("sorted vertex list\n");
      dump_vertices(block, verts);
      progress_info("edge list\n");
      dump_edges(block, open_edges, false);
    }

    rc = merge_coincident_edges(block, open_edges, tol);
    if (rc != 0) return rc;
    rc = disconnect_vertex_fans(block, verts, &cursor);
    if (rc != 0) return rc;
    if (brep_options.merge_sewn_edges) join_edges_at_vertices(block, verts, tol);

    // Drop the old bodies; their faces, edges and vertices stay.
    for (int i = 0; i < *count; ++i) topo::clear_entity(block, bodies[i]);

    // Regroup the faces into bodies.
    std::vector<int> assigned;
    // Sized only now, because the steps above may have added slots to the block.
    std::vector<int> body_of((size_t)block->count, -1);  // new body number of a face
    int made = 0;
    for (int start_face : faces) {
      if (start_face >= 0 && start_face < (int)body_of.size() && body_of[start_face] >= 0)
        continue;
      if (debug) dump_face_and_surface(block, start_face);
      // The assigned list is also the queue of the walk: faces appended below are visited by the
      // same loop. If the first group has 3 faces, the second starts at first = 3.
      const size_t first = assigned.size();
      assigned.push_back(start_face);
      body_of[start_face] = made;
      int sheet = 0;
      for (size_t k = first; k < assigned.size(); ++k) {
        // Copied by value, since the push_back below may move the vector's storage.
        const int F = assigned[k];
        gco::face* f = face_at(block, F);
        const int nu = f ? face_edge_use_count(f) : 0;
        for (int u = 0; u < nu && f->edgeptr && f->direction; ++u) {
          const int e = f->edgeptr[u];
          if (e <= 0) continue;
          gco::edge* ed = edge_at(block, e);
          if (!ed) continue;
          // A single edge with fewer than two faces makes the whole group a sheet body.
          if (ed->nface < 2) {
            sheet = 1;
            continue;
          }
          // For a seam both entries are F, so G is F and the mating use has to be the other one in
          // the same face.
          const int G = ed->faceid[0] == F ? ed->faceid[1] : ed->faceid[0];
          gco::face* g = face_at(block, G);
          const int q = g ? mating_use(g, e, G == F, u) : -1;
          if (q < 0 || G < 0 || G >= (int)body_of.size()) return 1008;
          if (debug) dump_face_and_surface(block, G);
          // Neighbours agree when the product is -1, meaning that they run along the edge in
          // opposite senses. With all four signs 1 the product is 1, and turning g's dirn to -1
          // makes it -1.
          const int product =
              sign_of(g->direction[q]) * sign_of(f->direction[u]) * sign_of(f->dirn) * sign_of(g->dirn);
          // A face already in this group keeps its direction, since turning it could upset the
          // edges settled before. A mismatch here is only reported, and only in debug mode.
          if (body_of[G] == made) {
            if (product != -1 && debug) {
              progress_error("Error in topology match ");
              progress_error("- adjacent face directions don't match\n");
            }
            continue;
          }
          if (debug) progress_info("edge %d - %d\n", u, e);
          assigned.push_back(G);
          body_of[G] = made;
          if (product != -1) {
            // Done before G's own edges are visited, so the direction of the start face spreads
            // outwards through the group.
            g->dirn = -g->dirn;
            if (debug) progress_info("face %d reversal\n", G);
          }
        }
      }
      // The new ids overwrite the caller's list, which has room for *count entries only. Two
      // bodies in and a third group found gives 1009.
      if (made == *count) return 1009;
      int slot = -1;
      if (find_free_slot(block, &cursor, &slot) != 0) return 1003;
      const std::vector<int> members(assigned.begin() + (long)first, assigned.end());
      rc = set_body_record(block, slot, sheet, members);
      if (rc != 0) return rc;
      bodies[made] = slot;
      for (int F : members) {
        gco::face* f = face_at(block, F);
        if (!f) continue;
        // Faces and the end vertices of their edges are pointed at the new body, since the old
        // bodies were cleared above. A vertex reached from two groups keeps the later slot.
        f->solid = slot;
        const int nu = face_edge_use_count(f);
        for (int u = 0; u < nu && f->edgeptr; ++u) {
          gco::edge* ed = f->edgeptr[u] > 0 ? edge_at(block, f->edgeptr[u]) : nullptr;
          if (!ed) continue;
          for (int j = 0; j < 2; ++j)
            if (gco::vertex* v = vertex_at(block, ed->vertid[j])) v->solid = slot;
        }
      }
      ++made;
      if (debug)
        progress_info(sheet ? "sewn sheet body %d - %d faces\n" : "sewn solid body %d - %d faces\n",
                      slot, (int)members.size());
    }

    if (debug) {
      progress_info("final face data\n");
      dump_faces(block, faces);
      progress_info("final vertex list\n");
      dump_vertices(block, verts);
      progress_info("final edge list\n");
      dump_edges(block, open_edges, true);
      progress_info("\nfinal body list - %d bodies\n", made);
      for (int i = 0; i < made; ++i) {
        progress_info("%d ", bodies[i]);
        if ((i + 1) % 15 == 0) progress_info("\n");
      }
      // Ends a line that is not full: 17 bodies print as 15 and 2, and only the second line needs
      // this newline.
      if (made % 15 != 0) progress_info("\n");
    }
    *count = made;
  } catch (const std::bad_alloc&) {
    // Edits made before memory ran out stay in the block, and *count does not yet hold the number
    // of new bodies.
    return 1003;
  }
  return 0;
}
