/*
 * Vertices are pulled onto the planes around them in three layers. The outer loop goes from a
 * vertex through its edges and their two faces to the plane records, and collects a signed
 * distance and a unit normal per plane id. If one distance is too large, the middle step merges
 * near-parallel planes and turns the rest into a displacement, which a 3 x 3 linear solve supplies
 * when two or more planes remain. Distances are measured from the position about to be moved, so
 * gathering for a vertex ends before its move begins.
 */
#include "brep/facet/vertex_planes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/vector_algebra.h"

namespace {

const char* label() { return translator_identity_record.source_id_label.c_str(); }

int slot_id(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

// The record of gco_id when its slot holds that type, else null.
void* record_of(gco_block* block, int gco_id, int type) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return s->record;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int solve_plane_system(const double* n1, const double* n2, const double* n3, double d1,
                       double d2, double d3, double* x) {
  // The right-hand sides ride along as a fourth column, so row swaps and eliminations keep them
  // matched to their normals. x is written after the last pivot test, which is why a failure
  // leaves it untouched.
  double m[3][4] = {{n1[0], n1[1], n1[2], d1}, {n2[0], n2[1], n2[2], d2},
                    {n3[0], n3[1], n3[2], d3}};
  int first = 0;
  for (int r = 1; r < 3; ++r)
    if (std::fabs(m[r][0]) > std::fabs(m[first][0])) first = r;
  if (first != 0)
    for (int c = 0; c < 4; ++c) std::swap(m[0][c], m[first][c]);
  const double kPivot = 1e-6;
  if (std::fabs(m[0][0]) < kPivot) return -1;
  for (int r = 1; r < 3; ++r) {
    double f = m[r][0] / m[0][0];
    for (int c = 0; c < 4; ++c) m[r][c] -= f * m[0][c];
  }
  // Rows 1 and 2 change places just when the pivot in row 1 is too small. Normals (1,0,0),
  // (0,0,1), (0,1,0) take this path: column 1 holds 0 in row 1 and 1 in row 2.
  if (std::fabs(m[1][1]) < kPivot) {
    if (std::fabs(m[2][1]) <= kPivot) return -1;
    for (int c = 0; c < 4; ++c) std::swap(m[1][c], m[2][c]);
  }
  double f = m[2][1] / m[1][1];
  for (int c = 1; c < 4; ++c) m[2][c] -= f * m[1][c];
  if (std::fabs(m[2][2]) < kPivot) return -1;
  double z = m[2][3] / m[2][2];
  double y = (m[1][3] - m[1][2] * z) / m[1][1];
  x[0] = (m[0][3] - m[0][1] * y - m[0][2] * z) / m[0][0];
  x[1] = y;
  x[2] = z;
  return 0;
}

void fix_vertex_to_planes(double* pos, int k, double* dists, double* normals) {
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  // Parallel planes (either sense) collapse to one at the middle of their spread.
  for (int i = 0; i < k; ++i) {
    double lo = dists[i], hi = dists[i];
    // j advances past a plane that stays. After a merge the following planes have moved down one
    // place, so index j already holds the next one to test.
    for (int j = i + 1; j < k;) {
      const double c = dot3(normals + 3 * i, normals + 3 * j);
      // A cosine within 0.01 of 1 in size means within about 8 degrees of parallel. With plane i
      // at 0.002 and an opposed plane at -0.004, dj is 0.004 and the merged distance 0.003,
      // measured along plane i's normal.
      if (std::fabs(std::fabs(c) - 1.0) < 0.01) {
        // A plane of the other sense measures the vertex with the other sign.
        const double dj = c < 0.0 ? -dists[j] : dists[j];
        lo = std::min(lo, dj);
        hi = std::max(hi, dj);
        for (int m = j; m + 1 < k; ++m) {
          dists[m] = dists[m + 1];
          for (int c = 0; c < 3; ++c) normals[3 * m + c] = normals[3 * (m + 1) + c];
        }
        --k;
      } else {
        ++j;
      }
    }
    dists[i] = 0.5 * (lo + hi);
    if (hi - lo > 5e-4 / uf) {
      progress_warn("Warning - vertex at %f %f %f  incorrect for > 1 plane\n", pos[0], pos[1],
                    pos[2]);
      progress_warn("        dists %f %f\n", lo, hi);
    }
  }
  const bool diag = brep_options.soldiags == 1;
  if (k == 1) {
    for (int c = 0; c < 3; ++c) pos[c] -= dists[0] * normals[c];
    if (diag)
      progress_info("vertex fix 2 - dist %f vert %f %f %f\n", dists[0], pos[0], pos[1], pos[2]);
    return;
  }
  double x[3];
  if (k == 2) {
    // The common normal gets distance 0, so the vertex does not slide along the line where the
    // planes meet. For normals (1,0,0) and (0,1,0) with distances 0.002 and 0.003, x is (0.002,
    // 0.003, 0), and subtracting it brings both distances to zero.
    double n3[3];
    if (vec_unit_cross(normals, normals + 3, n3, 0.001) != 0) return;
    if (solve_plane_system(normals, normals + 3, n3, dists[0], dists[1], 0.0, x) != 0) return;
    for (int c = 0; c < 3; ++c) pos[c] -= x[c];
    if (diag) {
      progress_info("vertex fix - 2 planes - dists %f, %f", dists[0], dists[1]);
      progress_info(" vert %f %f %f\n", pos[0], pos[1], pos[2]);
    }
    return;
  }
  // Zero planes also end here. With more than three left, the fourth and later ones have no
  // influence on the position.
  if (k < 3) return;
  if (solve_plane_system(normals, normals + 3, normals + 6, dists[0], dists[1], dists[2], x) != 0)
    return;
  for (int c = 0; c < 3; ++c) pos[c] -= x[c];
  if (diag) {
    progress_info("vertex fix - 3 planes - dists %f, %f, %f", dists[0], dists[1], dists[2]);
    progress_info(" vert %f %f %f\n", pos[0], pos[1], pos[2]);
  }
}

int fix_vertices_to_planes(gco_block* block, const ogl_edge_data* edges, int nedges,
                           int nvertices, ogl_vertex_data* vertices) {
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  std::vector<int> ids;
  std::vector<double> dists, normals;
  for (int v = 0; v < nvertices; ++v) {
    ogl_vertex_data& vx = vertices[v];
    if (vx.nedges <= 0) continue;
    ids.clear();
    dists.clear();
    normals.clear();
    bool off = false;
    const int n = std::min<int>(vx.nedges, static_cast<int>(vx.edges.size()));
    for (int e = 0; e < n; ++e) {
      int ei = vx.edges[e];
      if (ei < 0 || ei >= nedges) {
        progress_error("Vertex %d lists an invalid edge index %d\n", v, ei);
        return -1;
      }
      for (int f = 0; f < 2; ++f) {
        auto* face = static_cast<gco::face*>(record_of(block, edges[ei].face[f], GCO_FACE));
        if (!face) continue;
        int pid = face->surfid;
        auto* pl = static_cast<gco::plane*>(record_of(block, pid, GCO_PLANE));
        // Faces on the same plane record contribute one plane. Two records with equal geometry
        // both get in and are merged later by direction.
        if (!pl || std::find(ids.begin(), ids.end(), pid) != ids.end()) continue;
        double nrm[3];
        if (vec_unit_cross(pl->uvec, pl->vvec, nrm, 0.001) != 0) {
          progress_error("Failure to evaluate plane data for vertex %f %f %f\n", vx.position[0],
                         vx.position[1], vx.position[2]);
          progress_error(" in plane %s %d\n", label(), slot_id(block, pid));
          return -1;
        }
        double rel[3] = {vx.position[0] - pl->org[0], vx.position[1] - pl->org[1],
                         vx.position[2] - pl->org[2]};
        double d = dot3(rel, nrm);
        ids.push_back(pid);
        dists.push_back(d);
        normals.insert(normals.end(), nrm, nrm + 3);
        // One distant plane is enough to start the move, which is then given the near planes as
        // well.
        if (std::fabs(d) > 1.25e-4 / uf) off = true;
      }
    }
    if (off)
      fix_vertex_to_planes(vx.position, static_cast<int>(ids.size()), dists.data(),
                           normals.data());
  }
  return 0;
}
