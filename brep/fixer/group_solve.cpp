// The constraint stage's group walk, fix test and solving loop.

#include "brep/fixer/group_solve.h"

#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_order.h"
#include "brep/solvers/surface_solvers.h"
#include "framework/run_log.h"

namespace {

void trace(const char* text) {
  if (fix_debug) progress_debug("%s", text);
}

// The other surface of an edge seen from surface s.
int other_surface(const edge_data& e, int s) { return e.surf1 == s ? e.surf2 : e.surf1; }

// Looks at the gaps to the two given surfaces alone, so a wide gap to a third surface at the same
// vertex does not count here. An index outside the table, such as -1, answers false.
bool vertex_gap_above(const std::vector<vertex_data>& vertices, int v, int s1, int s2,
                      double tol) {
  if (v < 0 || v >= (int)vertices.size()) return false;
  const vertex_data& vd = vertices[v];
  for (int k = 0; k < vd.nsurf && k < (int)vd.surfaces.size() && k < (int)vd.gaps.size(); ++k)
    if ((vd.surfaces[k] == s1 || vd.surfaces[k] == s2) && read_work_gap(vd.gaps[k]) > tol)
      return true;
  return false;
}

}  // namespace

int group_needs_fix(const constraint_table& table, const std::vector<face_data>& faces,
                    const std::vector<edge_data>& edges, const std::vector<vertex_data>& vertices,
                    int count, const int* face_group, double fix_tol) {
  for (int g = 0; g < count; ++g) {
    const int f = face_group[g];
    // The table and the face list are indexed by the same face number, so an index has to fit
    // both.
    if (f < 0 || f >= (int)table.size() || f >= (int)faces.size()) continue;
    const constraint_set& set = table[f];
    for (int c = 0; c < set.nconstraint; ++c) {
      const constraint_entry& en = set.constraints[c];
      // In these entries face_id is an index into the vertex table, not a face, so they have to be
      // handled before any code that treats the entry as a neighbour face.
      if (en.type == 8 || en.type == 9) {
        if (en.face_id < 0 || en.face_id >= (int)vertices.size()) continue;
        const vertex_data& vd = vertices[en.face_id];
        for (int k = 0; k < vd.nsurf && k < (int)vd.gaps.size(); ++k)
          if (read_work_gap(vd.gaps[k]) > fix_tol) return 1;
        continue;
      }
      const face_data& fd = faces[f];
      for (int k = 0; k < fd.nreal && k < (int)fd.list.size(); ++k) {
        const int ei = fd.list[k];
        if (ei < 0 || ei >= (int)edges.size()) continue;
        const edge_data& e = edges[ei];
        // The edge is matched by surface id, since several faces can lie on the neighbour's
        // surface.
        if (other_surface(e, set.surf_gco_id) != en.surf_gco_id) continue;
        if (read_work_gap(e.gap1) > fix_tol || read_work_gap(e.gap2) > fix_tol ||
            read_work_gap(e.face_gap) > fix_tol)
          return 1;
        if (vertex_gap_above(vertices, e.start, set.surf_gco_id, en.surf_gco_id, fix_tol) ||
            vertex_gap_above(vertices, e.end, set.surf_gco_id, en.surf_gco_id, fix_tol))
          return 1;
        break;  // only the first such edge
      }
    }
  }
  return 0;
}

// The order matters because the solvers share the tables and the geometry: a later face is solved
// against what the earlier ones left behind.
int solve_group_in_order(gco_block* block, constraint_table* table, std::vector<face_data>* faces,
                         std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                         int count, const int* order, double fix_tol, double heal_tol) {
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const int f = order[i];
    if (f < 0 || f >= (int)table->size()) continue;
    const constraint_set& set = (*table)[f];
    const int type = fixer_surface_type(block, set.surf_gco_id);
    // For an order of plane, tcylinder and srevolution with nbefore 0, 1 and 2, the plane is
    // passed over and the other two are solved. A psurface is solved even with nbefore 0.
    if (set.nbefore <= 0 && type != GCO_PSURFACE) continue;
    if (fix_debug) progress_debug("Constrain surface %d\n", set.surf_gco_id);
    switch (type) {
      case GCO_PSURFACE:
        sum += psurf_edge_fixer(block, f, table, faces, edges, vertices, fix_tol);
        break;
      case GCO_TCYLINDER:
        sum += tcyl_solver(block, f, table, faces, edges, vertices, fix_tol, heal_tol);
        break;
      case GCO_SREVOLUTION:
        sum += srev_solver(block, f, table, faces, edges, vertices, fix_tol, heal_tol);
        break;
      case GCO_PLANE:
        sum += plane_solver(block, f, table, faces, edges, vertices);
        break;
      default:
        break;
    }
  }
  return sum;
}

int solve_face_groups(gco_block* block, int /*solid*/, double heal_tol, double fix_tol,
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                      std::vector<face_data>* faces, int nfaces) {
  if (nfaces > (int)faces->size()) nfaces = (int)faces->size();
  if (nfaces <= 0) return 0;
  constraint_table table;
  create_constraint_table(block, *faces, &table);
  // group and order have one slot per face and are reused by every group, so their contents hold
  // for the current group alone.
  std::vector<int> group(nfaces, 0), visited(nfaces, 0), order(nfaces, 0);
  // A face the matcher sees again (met from a later group) starts from a fresh set.
  auto match = [&](int f, int* count) {
    // The surface id is saved first because the fresh set would lose it, and the ordering, the fix
    // test and the solvers all find the surface through it.
    const int surf = table[f].surf_gco_id;
    table[f] = constraint_set{};
    table[f].surf_gco_id = surf;
    match_face_neighbours(block, (*faces)[f].face, heal_tol, &table[f], edges, vertices, faces,
                          nfaces, (*faces)[f], group.data(), count);
    // Keeps the loops below inside the group array.
    if (*count > nfaces) *count = nfaces;
  };
  for (int i = 0; i < nfaces; ++i) {
    // A face already taken into an earlier group does not start one of its own, though a later
    // group may still meet it again.
    if (visited[i]) continue;
    int count = 1;
    group[0] = i;
    match(i, &count);
    // count grows while the loop runs, because each match may append faces. If face 0 adds 3 and
    // face 3 adds 5, the group becomes 0, 3, 5 and the loop ends once 5 adds nothing new.
    for (int j = 1; j < count; ++j) {
      const int f = group[j];
      if (f < 0 || f >= nfaces) continue;
      match(f, &count);
      visited[f] = 1;
    }
    visited[i] = 1;
    // A face that met no other has nothing to be aligned with.
    if (count < 2) continue;
    if (!group_needs_fix(table, *faces, *edges, *vertices, count, group.data(), fix_tol)) {
      trace("Automatic Yippee - no fix needed\n");
      continue;
    }
    // A group that cannot be ordered is left unsolved and the walk goes on with the next face.
    if (order_group_constraints(block, faces, edges, vertices, &table, group.data(), count,
                                heal_tol, order.data()) != 0) {
      trace("Rats\n");
      continue;
    }
    const int r = solve_group_in_order(block, &table, faces, edges, vertices, count, order.data(),
                                       fix_tol, heal_tol);
    trace(r == 0 ? "Yippee\n" : "Whoops\n");
  }
  free_constraint_table(&table);
  return 0;
}
