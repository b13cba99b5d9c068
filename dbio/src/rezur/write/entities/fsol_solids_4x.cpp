/*
 * Turns a facetted solid into a scratch B-rep model and writes that model into the current part as
 * a solid with its planes, faces, curves, edges and vertices. The ids are worked out before
 * anything is written, because the solid comes first and already points at faces and geometry that
 * follow it. The write order must therefore match the numbering: solid, plane and face pairs,
 * curve and edge pairs, vertices. Each returned id is compared with its planned one, and a
 * mismatch ends the write with -1.
 */
#include "dbio/src/rezur/write/entities/fsol_solids_4x.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/shapes/fsol_brep.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/edges_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/surfaces_4x.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_flags.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

// On success the caller owns the scratch block in *out and must hand it to release_scratch_block.
// A failed build returns before *out is assigned.
int fsol_to_brep_4x(const gco_slot* fsol_slot, gco_block* out) {
  if (!fsol_slot || !out) return -1;
  gco_block b;
  if (build_brep_from_fsol(fsol_slot, &b) != 0) return -1;
  // The fsol's colour on every plane and every edge string.
  int32_t system = 0, number = 0;
  // The attribute readers take a block and an id, so the lone fsol slot is wrapped as a one-slot
  // block and read as id 0. The const_cast serves that view; the fsol is only read through it
  // here.
  gco_block one = fixed_block_view(const_cast<gco_slot*>(fsol_slot), 1, 1);
  if (get_colour_attr(&one, 0, &system, &number) == 0) {
    const auto* sol = static_cast<const gco::bsolid*>(b.slots[0].record);
    const int F = bsolid_face_count(sol);
    for (int j = 0; j < F; ++j) set_colour_attr(&b, 2 * j + 1, system, number);
    // Ids up to 2F are the solid and the plane and face pairs, so the strings are looked for from
    // 2F + 1 on. With 6 faces the scan starts at id 13.
    for (int id = 2 * F + 1; id < b.count; ++id)
      if (b.slots[id].header && b.slots[id].header->type == GCO_STRING)
        set_colour_attr(&b, id, system, number);
  }
  // The solid keeps the fsol's TAG (the scratch solid would otherwise carry none).
  char tag[256];
  // An fsol without a TAG is no error. Failing to set one that exists is, and the scratch block
  // must be released here because the caller never receives it.
  if (copy_tag_attr(&one, 0, tag, sizeof tag) == 0 && set_tag_attr(&b, 0, tag) != 0) {
    release_scratch_block(&b);
    return -1;
  }
  *out = b;
  return 0;
}

void calc_facet_extents_4x(gco_block* scratch, const gco::face* face, face_extents* out) {
  // Four values per loop in the order umin, vmin, umax, vmax. A loop without usable pcurves keeps
  // its zeros.
  out->loops.assign(4 * static_cast<size_t>(std::max(face->ndom, 0)), 0.0);
  // Runs on across the loops: edgecurve and edgeptr are flat lists holding the uses of loop 0,
  // then those of loop 1, and so on. It must advance for each use, even one that gives no points.
  int at = 0;
  bool set3 = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  auto add3 = [&](const double* p) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = set3 ? std::min(lo[i], p[i]) : p[i];
      hi[i] = set3 ? std::max(hi[i], p[i]) : p[i];
    }
    set3 = true;
  };
  for (int l = 0; l < face->ndom; ++l) {
    double* bx = &out->loops[4 * static_cast<size_t>(l)];
    bool set = false;
    for (int k = 0; k < face->nedges[l]; ++k, ++at) {
      const gco::pcurve* pc = face->edgecurve ? face->edgecurve[at] : nullptr;
      if (pc && pc->npoints >= 1 && pc->points) {
        // A use is a straight segment, so its two end points bound it. Points are four doubles
        // apart and relative to the pcurve's origin, which is added back.
        for (int end = 0; end < 2; ++end) {
          const double* p = pc->points + 4 * (end == 0 ? 0 : pc->npoints - 1);
          const double u = p[0] + pc->origin[0], v = p[1] + pc->origin[1];
          if (!set) {
            bx[0] = bx[2] = u;
            bx[1] = bx[3] = v;
            set = true;
          }
          bx[0] = std::min(bx[0], u);
          bx[1] = std::min(bx[1], v);
          bx[2] = std::max(bx[2], u);
          bx[3] = std::max(bx[3], v);
        }
      }
      // An edge pointer of 0 or less is skipped, since slot 0 holds the solid. A use whose edge or
      // string cannot be resolved adds nothing to the 3D box.
      const int e = face->edgeptr[at];
      const gco_slot* es = e > 0 ? entity_slot_4x(scratch, e, scratch->count, GCO_EDGE) : nullptr;
      const int cid = es ? static_cast<const gco::edge*>(es->record)->curvid : -1;
      const gco_slot* cs = cid >= 0 ? entity_slot_4x(scratch, cid, scratch->count, GCO_STRING) : nullptr;
      const auto* st = cs ? static_cast<const gco::string*>(cs->record) : nullptr;
      if (st && st->nsections >= 1 && st->sections[0].npoints >= 2) {
        // String points are three doubles each, so + 3 is the second point, the other end of the
        // edge.
        add3(st->sections[0].points);
        add3(st->sections[0].points + 3);
      }
    }
  }
  double d2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    out->sphere[i] = 0.5 * (lo[i] + hi[i]);
    d2 += (hi[i] - lo[i]) * (hi[i] - lo[i]);
  }
  // Half the diagonal would just enclose the box; 0.55 leaves a tenth more. A 3 x 4 x 0 box has
  // diagonal 5 and gets radius 2.75 instead of 2.5. With no points found the sphere is all zeros.
  out->sphere[3] = 0.55 * std::sqrt(d2);
}

int WR_fsolid_4x(int gco_id, gco_block* block, int count, int room, int* c4x_id) {
  c4x_part* part = c4x_current_part;
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_FSOL);
  if (!part || !s || !c4x_id) return -1;
  gco_block sb;
  if (fsol_to_brep_4x(s, &sb) != 0) return -1;
  // Releases the scratch block on each return from here on, so the error paths below need no
  // cleanup of their own.
  struct release_on_exit {
    gco_block* b;
    ~release_on_exit() { release_scratch_block(b); }
  } guard{&sb};
  const int sc = sb.count;
  auto* sol = static_cast<gco::bsolid*>(sb.slots[0].record);
  const int F = bsolid_face_count(sol);
  std::vector<int> flags;
  int E = 0, V = 0;
  // Marks the scratch entities as edges or vertices and counts them. E and V size the id ranges
  // below, while the marks fill the lists those ranges are indexed with.
  if (util_gco_flags(&sb, sc, sol->faceid, F, &flags, &E, &V) != 0) return -1;
  // Two entries per edge (curve and edge) and two per face (plane and face). A cube has V = 8, E =
  // 12, F = 6, so d = 8 + 24 + 12 = 44, and with the solid's own entry it needs room for 45.
  const long long d = static_cast<long long>(V) + 2LL * E + 2LL * F;
  if (room < d + 1) {
    progress_error("Fsolid addition would exceed database size - error flagged\n");
    progress_error("Facetted solid %d faces, %d planes, %d edges, %d lines, %d verts\n", F, F, E, E, V);
    return -1;
  }
  // Exceeding these limits does not stop the write. The warning level is raised to at least 1 and
  // a higher one is kept.
  if (d > kFsolMaxEntries || F > kFsolMaxFaces || E > kFsolMaxEdges || V > kFsolMaxVertices) {
    progress_warn("Warning - this solid exceeds REZUR4X topology limits\n");
    progress_warn("       %d faces, %d planes, %d edges, %d lines, %d verts\n", F, F, E, E, V);
    if (run_status.write_warning < 1) run_status.write_warning = 1;
  }
  // Both lists are in ascending scratch id order. That order fixes the planned ids, and the write
  // loops below walk the same lists.
  std::vector<int> edges, vertices;
  for (int id = 0; id < sc; ++id) {
    if (flags[static_cast<size_t>(id)] == GCO_FLAG_EDGE) edges.push_back(id);
    else if (flags[static_cast<size_t>(id)] == GCO_FLAG_VERTEX) vertices.push_back(id);
  }
  // N is the id the solid will get, as the next free index entry. For the cube the planes and
  // faces take N + 1 to N + 12, the curves and edges N + 13 to N + 36, and the vertices N + 37 to
  // N + 44.
  const int N = part->index_count;
  // Maps a scratch id to its planned C4X id; 0 means none was planned.
  std::vector<int> id_of(static_cast<size_t>(sc), 0);
  std::vector<int> face_c4x, geometry;
  for (int i = 0; i < F; ++i) {
    const int fid = sol->faceid[i];
    const int sid = static_cast<gco::face*>(sb.slots[fid].record)->surfid;
    id_of[static_cast<size_t>(sid)] = N + 1 + 2 * i;
    id_of[static_cast<size_t>(fid)] = N + 2 + 2 * i;
    face_c4x.push_back(N + 2 + 2 * i);
  }
  for (int k = 0; k < E; ++k) {
    const int e = edges[static_cast<size_t>(k)];
    const int cid = static_cast<gco::edge*>(sb.slots[e].record)->curvid;
    if (cid < 0 || cid >= sc) return -1;
    id_of[static_cast<size_t>(cid)] = N + 1 + 2 * F + 2 * k;
    id_of[static_cast<size_t>(e)] = N + 2 + 2 * F + 2 * k;
    // The solid's geometry list holds the curves first; the planes are added after the vertices
    // are numbered.
    geometry.push_back(N + 1 + 2 * F + 2 * k);
  }
  for (int m = 0; m < V; ++m) id_of[static_cast<size_t>(vertices[static_cast<size_t>(m)])] = N + 1 + 2 * F + 2 * E + m;
  for (int i = 0; i < F; ++i) geometry.push_back(N + 1 + 2 * i);

  int solid_c4x = 0;
  if (dw_brep_4x(&sb, sc, 0, face_c4x, geometry, &solid_c4x) != 0 || solid_c4x != N) return -1;
  for (int i = 0; i < F; ++i) {
    const int fid = sol->faceid[i];
    auto* f = static_cast<gco::face*>(sb.slots[fid].record);
    face_extents ext;
    calc_facet_extents_4x(&sb, f, &ext);
    int pc = 0, fc = 0;
    // dw_plane_4x reads four values, so the box of the first loop sizes the plane's corners. The
    // plane must precede its face, which takes the plane's id.
    if (dw_plane_4x(f->surfid, &sb, sc, ext.loops.data(), &pc) != 0 ||
        pc != id_of[static_cast<size_t>(f->surfid)])
      return -1;
    const int nuses = face_edge_use_count(f);
    // One entry per edge use in loop order. A use without a valid edge stays 0, so the positions
    // still line up with the face's loops.
    std::vector<int> uses(static_cast<size_t>(nuses), 0);
    for (int u = 0; u < nuses; ++u)
      if (f->edgeptr[u] > 0 && f->edgeptr[u] < sc) uses[static_cast<size_t>(u)] = id_of[static_cast<size_t>(f->edgeptr[u])];
    if (dw_face_4x(fid, &sb, sc, kFaceKindPlane, pc, ext, uses, solid_c4x, &fc) != 0 ||
        fc != id_of[static_cast<size_t>(fid)])
      return -1;
  }
  for (int e : edges) {
    const auto* ed = static_cast<const gco::edge*>(sb.slots[e].record);
    int curve_type = 0, cc = 0, ec = 0;
    // The curve goes first: its planned id is one below the edge's, and the edge record needs both
    // its id and its type code.
    if (dw_curve_4x(ed->curvid, &sb, sc, &curve_type, &cc) != 0 || cc != id_of[static_cast<size_t>(ed->curvid)])
      return -1;
    // Room for two faces; an edge with a single face leaves the second at 0.
    int faces[2] = {0, 0};
    for (int k = 0; k < ed->nface && k < 2; ++k)
      if (ed->faceid[k] >= 0 && ed->faceid[k] < sc) faces[k] = id_of[static_cast<size_t>(ed->faceid[k])];
    const int v0 = ed->vertid[0], v1 = ed->vertid[1];
    if (v0 < 0 || v0 >= sc || v1 < 0 || v1 >= sc) return -1;
    if (dw_edge_4x(e, &sb, sc, curve_type, cc, id_of[static_cast<size_t>(v0)], id_of[static_cast<size_t>(v1)],
                   ed->nface, faces, &ec) != 0 ||
        ec != id_of[static_cast<size_t>(e)])
      return -1;
  }
  for (int v : vertices) {
    const auto* vx = static_cast<const gco::vertex*>(sb.slots[v].record);
    std::vector<int> ids;
    for (int k = 0; k < vx->ncurves; ++k) {
      const int e = vx->edgelist[k];
      // The edge list is filtered by the marks, so that an id without a planned edge entry does
      // not reach the vertex record.
      if (e >= 0 && e < sc && flags[static_cast<size_t>(e)] == GCO_FLAG_EDGE) ids.push_back(id_of[static_cast<size_t>(e)]);
    }
    int vc = 0;
    if (dw_vertex_4x(v, &sb, sc, solid_c4x, static_cast<int>(ids.size()), ids.data(), &vc) != 0 ||
        vc != id_of[static_cast<size_t>(v)])
      return -1;
  }
  *c4x_id = solid_c4x;
  return 0;
}

int WR_fsolid_entry_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const c4x_part* part = c4x_current_part;
  if (!part) return -1;
  // index_count is the next free entry, so the last one used is index_count - 1. With a limit of
  // 1000 and index_count 101, 900 entries remain.
  const int room = c4x_index_limit - (part->index_count - 1);
  return WR_fsolid_4x(gco_id, block, count, room, c4x_id) != 0 ? -1 : 0;
}

}  // namespace rezur_write
