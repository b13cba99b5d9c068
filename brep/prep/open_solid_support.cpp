/*
 * Works on records reached by slot id inside a gco block. Corner splitting walks each face's
 * single list of edge uses loop by loop and hands each use, with the edge before it, to
 * split_corner, which appends a vertex and rewires both edges. Surface trimming borrows uv curves
 * for its own duration, and the inspection copy fills a second block through add_debug_copy. Calls
 * that may grow a block or rebuild a face are followed by a fresh lookup by id, because pointers
 * taken earlier may no longer hold.
 */
#include "brep/prep/open_solid_support.h"

#include <cstdint>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_boundary.h"
#include "brep/facet/face_surface_fit.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_range.h"

namespace {

gco::bsolid* solid_record(gco_block* block, int id) {
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(block->slots[id].record);
}

gco::edge* edge_at(gco_block* block, int id) {
  return gco_record_of<gco::edge>(block, id, GCO_EDGE);
}

// Corner split at the use `k` of face `face_id`: e the use's edge, prev the loop's
// previous edge. 0 done or nothing to do; -1 the block could not grow or a record be made.
int split_corner(gco_block* block, int solid_id, int face_id, int k, int prev) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  const int e = f->edgeptr[k];
  gco::edge* er = edge_at(block, e);
  if (!er) return 0;
  // The use starts at vertid[0] when it runs along the edge and at vertid[1] when it runs against
  // it, so direction -1 makes end 1.
  const int end = f->direction[k] > 0 ? 0 : 1;
  const int v = er->vertid[end];
  gco::vertex* vr = gco_record_of<gco::vertex>(block, v, GCO_VERTEX);
  // A vertex with two edges is already a plain corner. One with four edges drops to two after a
  // single split, so later uses that meet it change nothing.
  if (!vr || vr->ncurves <= 2) return 0;
  if (!edge_at(block, prev)) return 0;
  if (block->count >= block->capacity && grow_gco_block(block, 2) != 0) return -1;
  // The slot array may have moved: every record pointer is taken again.
  vr = gco_record_of<gco::vertex>(block, v, GCO_VERTEX);
  er = edge_at(block, e);
  gco::edge* pr = edge_at(block, prev);
  const int32_t edges[2] = {e, prev};
  gco::vertex* nv = create_vertex(2300, vr->org, solid_id, 2, edges);
  entity_header* hdr = nv ? copy_entity_header(&block->slots[v].header) : nullptr;
  // No slot or edge has been touched yet, so a failure only has to release the new vertex.
  if (!nv || !hdr) {
    free_vertex(&nv);
    return -1;
  }
  const int n = block->count;
  gco_slot& slot = block->slots[n];
  // The new slot repeats the old vertex's id, so two slots carry the same id from here on; the
  // edges tell them apart by slot index.
  slot.id = block->slots[v].id;
  slot.header = hdr;
  slot.record = nv;
  block->count = n + 1;
  er->vertid[end] = n;
  if (pr->vertid[0] == v)
    pr->vertid[0] = n;
  else
    pr->vertid[1] = n;
  remove_vertex_edge(vr, e);
  remove_vertex_edge(vr, prev);
  return 0;
}

}  // namespace

int split_multi_edge_vertices(gco_block* block, int solid_id) {
  gco::bsolid* s = solid_record(block, solid_id);
  if (!s) return 0;
  const int nf = bsolid_face_count(s);
  // Splits only append vertices, so the face count read once stays valid, while the solid record
  // is looked up again on each pass.
  for (int i = 0; i < nf; ++i) {
    s = solid_record(block, solid_id);
    const int face_id = s->faceid[i];
    gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
    if (!f || face_edge_use_count(f) < 0) continue;
    int start = 0;
    for (int d = 0; d < f->ndom; ++d) {
      const int n = f->nedges[d];
      if (n < 1) continue;
      // The first corner of a loop lies between its last and first use. When the last use names no
      // edge, the one before it serves: for uses 5, 6, 0 the corner at 5 gets prev 6.
      int prev = 0;
      if (f->edgeptr[start + n - 1] > 0)
        prev = f->edgeptr[start + n - 1];
      else if (n > 1)
        prev = f->edgeptr[start + n - 2];
      for (int k = start; k < start + n; ++k) {
        const int e = f->edgeptr[k];
        // A use without an edge leaves prev alone, so the next real edge is paired with the last
        // real one.
        if (e <= 0) continue;
        if (split_corner(block, solid_id, face_id, k, prev) != 0) return -1;
        f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
        prev = e;
      }
      start += n;
    }
  }
  return 0;
}

int trim_closed_surface_for_continuity(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return 0;
  const int surf = f->surfid;
  gco::psurface* ps = gco_record_of<gco::psurface>(block, surf, GCO_PSURFACE);
  if (!ps) return 0;
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(ps, &uc, &vc, box);
  if (!uc && !vc) return 0;
  bool made = false;
  // Only the first use is looked at to decide whether the whole face already has uv curves.
  if (face_edge_use_count(f) > 0 && !f->edgecurve[0]) {
    if (regen_face_uv_data(block, face_id) != 0) {
      progress_error("Error in processing closed face surface %d edges\n", surf);
      // The failed rebuild may have left some curves behind; they are freed and the surface stays
      // untrimmed, with 0 still returned.
      f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
      if (f) free_face_uv_curves(f);
      return 0;
    }
    made = true;
  }
  const char* label = translator_identity_record.source_id_label.c_str();
  const int sid = block->slots[surf].id;
  // A zero result does not by itself mean that the surface changed; surface_trimmed_flag decides
  // whether the success message appears.
  if (trim_face_surface(block, face_id) != 0) {
    progress_info("ERROR Trimming Surface %s %d ", label, sid);
    progress_blank("to avoid continuity problems\n");
  } else if (surface_trimmed_flag) {
    progress_info("Surface %s %d has been ", label, sid);
    progress_blank("trimmed to avoid continuity problems\n");
  }
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  // Curves the face had on entry stay with it.
  if (made && f) free_face_uv_curves(f);
  return 0;
}

namespace {

// Copies slot id of block into dest's slot at its count, coloured and numbered.
void add_debug_copy(gco_block* dest, int* number, gco_block* block, int id, int colour) {
  if (!gco_slot_at(block, id) || dest->count >= dest->capacity) return;
  const int n = dest->count;
  if (copy_gco_data(block->slots, id, dest->slots, n) != 0) return;
  // The count and the running number move only after a successful copy, so a failed one leaves no
  // gap in either. From number 10, a surface and three curves get layers 10 to 13.
  dest->count = n + 1;
  set_colour_attr(dest, n, 100, colour);
  if (dest->slots[n].header) {
    dest->slots[n].header->subordinate = 'n';
    dest->slots[n].header->layer = *number;
  }
  ++*number;
}

}  // namespace

int add_face_debug_geometry(gco_block* dest, int* number, gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f || !dest || !number) return -1;
  const int uses = face_edge_use_count(f);
  if (uses < 0) return -1;
  const int n = 1 + uses;
  // Room is made for the whole face up front because add_debug_copy never grows dest. An edge used
  // twice by the face is counted, and copied, twice.
  if (dest->capacity < dest->count + n && grow_gco_block(dest, n) != 0) return -1;
  add_debug_copy(dest, number, block, f->surfid, 65280);
  for (int k = 0; k < uses; ++k) {
    gco::edge* e = edge_at(block, f->edgeptr[k]);
    if (e) add_debug_copy(dest, number, block, e->curvid, 16711680);
  }
  return 0;
}

int get_sewing_tolerance_attr(gco_block* block, int gco_id, double* value) {
  int index = -1;
  if (find_attr_by_code(block, gco_id, SEWING_TOL_ATTR_CODE, &index) != 0) return 0;
  int32_t code = 0;
  char kind = 0;
  int count = 0;
  if (get_attribute_by_index(block, gco_id, index, &code, &kind, &count) != 0 || kind != 'd' ||
      count < 1)
    return 0;
  // The buffer holds all values of the attribute, since the read is asked for count of them,
  // although only the first is handed out.
  std::vector<double> v((size_t)count, 0.0);
  int n = count;
  if (get_attr_doubles(block, gco_id, index, &n, v.data()) != 0 || n < 1) return 0;
  *value = v[0];
  return 1;
}

int reopen_file_truncate(FILE** stream, const char* path) {
  // Closing first puts buffered text into the old file before the truncation; if path names that
  // same file, the text cannot reappear in the emptied one.
  if (*stream) {
    std::fflush(*stream);
    std::fclose(*stream);
  }
  *stream = std::fopen(path, "w");
  return 0;
}
