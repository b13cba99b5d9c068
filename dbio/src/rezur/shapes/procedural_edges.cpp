/*
 * Gives each face of a procedural shape its own vertices, edges and loop, from a surface and a
 * closed chain of curves. The input is checked and the end points are computed before a slot is
 * written. Vertices, edges and faces then go into three consecutive runs of slots whose numbers
 * are known in advance, so records can refer to one another before they exist. Face edge data
 * comes last, when the topology is complete.
 */
#include "dbio/src/rezur/shapes/procedural_edges.h"

#include "brep/faces/face_boundary.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"

int rebuild_face_edges(gco_block* block, int* next, const int* surfaces, int face_count,
                       const int* curves, const int* senses, const int* counts,
                       std::vector<int>* face_ids) {
  if (!block || !next || *next < 0 || face_count < 0 || (face_count > 0 && (!surfaces || !counts)))
    return -1;
  long total = 0;
  for (int f = 0; f < face_count; ++f) {
    if (counts[f] < 1) return -1;
    total += counts[f];
  }
  if (total > 0 && (!curves || !senses)) return -1;
  const int N = static_cast<int>(total);
  const int P = *next;
  // Ten faces of four curves from slot 50 give N = 40: vertices 50 to 89, edges 90 to 129, faces
  // 130 to 139, and end = 140. The sum is done in long and refused if it would not fit a slot
  // number.
  const long end = static_cast<long>(P) + 2L * N + face_count;
  if (end > 0x7fffffff) return -1;

  // End points first: nothing is made for a chain that cannot be closed.
  std::vector<double> starts(3 * static_cast<size_t>(N));
  for (int k = 0; k < N; ++k) {
    double ends[6];
    if (curve_end_points_by_id(block, curves[k], ends) != 0) {
      progress_error("Unable to calculate edge curve end points, gco id = %d\n", curves[k]);
      return -1;
    }
    // A curve that runs against the loop starts, for the loop, at its own end point.
    const double* s = senses[k] == -1 ? ends + 3 : ends;
    for (int i = 0; i < 3; ++i) starts[3 * k + i] = s[i];
  }
  const int old_count = block->count;
  if (block->capacity < end && grow_gco_block(block, static_cast<int>(end - block->capacity)) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  for (int i = P; i < end; ++i)
    if (block->slots[i].header || block->slots[i].record) return -1;  // slots must be free
  // Empties the reserved range and restores the count; capacity gained by growing stays.
  auto undo = [&]() {
    for (int i = P; i < end; ++i) delete_gco_entity(block->slots, i);
    for (int i = P; i < end; ++i) block->slots[i] = gco_slot();
    block->count = old_count;
  };

  int first = 0;
  for (int f = 0; f < face_count; ++f) {
    const int n = counts[f];
    for (int j = 0; j < n; ++j) {
      const int k = first + j;
      // The index wraps within the face, so curve 0 of four follows curve 3. A loop of one closed
      // curve is its own predecessor, and its single vertex names the same edge twice.
      const int prev = first + (j + n - 1) % n;
      const int32_t edges[2] = {P + N + prev, P + N + k};
      if (put_shape_slot(block, P + k, GCO_VERTEX, 'g', create_vertex(2300, &starts[3 * k], 0, 2, edges)) < 0) {
        progress_error("Memory allocation error\n");
        undo();
        return -1;
      }
    }
    for (int j = 0; j < n; ++j) {
      const int k = first + j;
      const int nk = first + (j + 1) % n;
      const int32_t faces[1] = {P + 2 * N + f};
      int32_t verts[2] = {P + k, P + nk};
      // The edge keeps its curve's direction, so its vertices are swapped and the face's direction
      // entry records the reversal.
      if (senses[k] == -1) std::swap(verts[0], verts[1]);
      if (put_shape_slot(block, P + N + k, GCO_EDGE, 'g', create_edge(2200, curves[k], 1, faces, verts)) < 0) {
        progress_error("Memory allocation error\n");
        undo();
        return -1;
      }
    }
    gco::face* face = create_face(2100, 0, surfaces[f], 1, n, 1);
    if (put_shape_slot(block, P + 2 * N + f, GCO_FACE, 'g', face) < 0) {
      progress_error("Memory allocation error\n");
      undo();
      return -1;
    }
    face->nedges[0] = n;
    for (int j = 0; j < n; ++j) {
      face->edgeptr[j] = P + N + first + j;
      face->direction[j] = senses[first + j] == -1 ? -1 : 1;
    }
    first += n;
  }
  // The count is raised first because the calls below are given face slots beyond the old count.
  if (block->count < end) block->count = static_cast<int>(end);
  const double u = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  std::vector<int> ids;
  for (int f = 0; f < face_count; ++f) {
    const int id = P + 2 * N + f;
    ids.push_back(id);
    if (generate_face_edge_data(block, id, 0.00254 / u, 0) != 0)
      progress_error("Error - unable to recreate edges for gco face %d\n", id);
  }
  *next = static_cast<int>(end);
  // The outputs are written only here, after the last exit with -1.
  if (face_ids) *face_ids = ids;
  return 0;
}
