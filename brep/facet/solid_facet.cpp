#include "brep/facet/solid_facet.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "brep/facet/ogl_edge_attrs.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"

namespace {

// The record of a slot holding an entity of the given type, else null.
template <typename T>
T* typed_record(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

gco::bsolid* solid_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record) return nullptr;
  if (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(s->record);
}

// Exactly n ints of the entity's first attribute with the code; a shorter or longer one is
// refused, because the counts beside it size what is read next.
int read_ints(gco_block* block, int id, int32_t code, int n, std::vector<int32_t>* out) {
  int index = 0;
  if (n < 0 || find_attr_by_code(block, id, code, &index) != 0) return -1;
  std::vector<int32_t> v(static_cast<std::size_t>(std::max(n, 1)));
  int got = n;
  if (get_attr_ints(block, id, index, &got, v.data()) != 0 || got != n) return -1;
  v.resize(static_cast<std::size_t>(n));
  *out = std::move(v);
  return 0;
}

int read_doubles(gco_block* block, int id, int32_t code, int n, std::vector<double>* out) {
  int index = 0;
  if (n < 0 || find_attr_by_code(block, id, code, &index) != 0) return -1;
  std::vector<double> v(static_cast<std::size_t>(std::max(n, 1)));
  int got = n;
  if (get_attr_doubles(block, id, index, &got, v.data()) != 0 || got != n) return -1;
  v.resize(static_cast<std::size_t>(n));
  *out = std::move(v);
  return 0;
}

}  // namespace

int read_ogl_solid_header(gco_block* block, int solid_id, int* nfaces, int* nedges,
                          std::vector<int>* edge_ids) {
  if (!nfaces || !nedges || !edge_ids) return -1;
  std::vector<int32_t> head, list;
  if (read_ints(block, solid_id, OGL_SOL_DATA_HEADER, 2, &head) != 0) return -1;
  if (head[0] < 0 || head[1] < 0) return -1;
  if (read_ints(block, solid_id, OGL_SOL_EDGE_LIST, head[1], &list) != 0) return -1;
  *nfaces = head[0];
  *nedges = head[1];
  edge_ids->assign(list.begin(), list.end());
  return 0;
}

int read_ogl_edge_data(gco_block* block, int edge_id, int nfaces, ogl_edge_data* e) {
  if (!e) return -1;
  const gco::edge* ed = typed_record<gco::edge>(block, edge_id, GCO_EDGE);
  if (!ed) return -1;
  ogl_edge_data r;
  r.curve = ed->curvid;
  r.vertex[0] = ed->vertid[0];
  r.vertex[1] = ed->vertid[1];
  for (int k = 0; k < 2; ++k) r.face[k] = k < ed->nface ? ed->faceid[k] : -1;

  std::vector<int32_t> data, ids;
  std::vector<double> tpt;
  if (read_ints(block, edge_id, OGL_EDGE_DATA, 6, &data) != 0) return -1;
  r.npts = data[0];
  r.npts2 = data[1];
  // The point lists are sized by npts; readers that prefer npts2 must stay inside them.
  if (r.npts < 1 || r.npts2 > r.npts) return -1;
  r.position[0] = data[2];
  r.position[1] = data[3];
  for (int k = 0; k < 2; ++k) {
    r.face_index[k] = data[4 + k];
    if (r.face_index[k] < -1 || r.face_index[k] >= nfaces) return -1;
  }
  if (read_doubles(block, edge_id, OGL_EDGE_CURVE_T, r.npts, &r.params) != 0 ||
      read_doubles(block, edge_id, OGL_EDGE_UV, 4 * r.npts, &r.uv) != 0 ||
      read_doubles(block, edge_id, OGL_EDGE_TPT, 10, &tpt) != 0 ||
      read_ints(block, edge_id, OGL_EDGE_IPTS, r.npts, &ids) != 0)
    return -1;
  for (int c = 0; c < 4; ++c) r.end_params[c] = tpt[static_cast<std::size_t>(c)];
  for (int c = 0; c < 3; ++c) {
    r.start_point[c] = tpt[static_cast<std::size_t>(4 + c)];
    r.end_point[c] = tpt[static_cast<std::size_t>(7 + c)];
  }
  r.point_ids.assign(ids.begin(), ids.end());
  *e = std::move(r);
  return 0;
}

int read_ogl_face_data(gco_block* block, int face_id, int nedges, ogl_face_data* f) {
  if (!f) return -1;
  const gco::face* fc = typed_record<gco::face>(block, face_id, GCO_FACE);
  if (!fc || fc->ndom < 0) return -1;
  gco_slot* ss = gco_slot_at(block, fc->surfid);
  if (!ss || !ss->header || !ss->record) return -1;
  ogl_face_data r;
  r.surface = fc->surfid;
  r.surface_type = ss->header->type;
  r.sense = fc->dirn;
  r.nloops = fc->ndom;

  std::vector<int32_t> per_loop, list;
  if (read_ints(block, face_id, OGL_FACE_NEDGES_LIST, r.nloops, &per_loop) != 0) return -1;
  long long k = 0;
  for (int32_t n : per_loop) {
    if (n < 0) return -1;
    k += n;
  }
  if (2 * k > INT32_MAX) return -1;
  if (read_ints(block, face_id, OGL_FACE_EDGE_LIST, static_cast<int>(2 * k), &list) != 0)
    return -1;
  // Face facetting follows both halves: the ids to slots, the indices into the edge records.
  for (long long i = 0; i < k; ++i) {
    if (!typed_record<gco::edge>(block, list[static_cast<std::size_t>(i)], GCO_EDGE)) return -1;
    const int32_t index = list[static_cast<std::size_t>(k + i)];
    if (index < 0 || index >= nedges) return -1;
  }
  r.edges_per_loop.assign(per_loop.begin(), per_loop.end());
  r.edge_list.assign(list.begin(), list.end());
  *f = std::move(r);
  return 0;
}

int reinit_ogl_fsurf_data(gco_block* block, int solid_id, std::vector<ogl_face_data>* faces,
                          std::vector<ogl_edge_data>* edges, int* nfaces, int* nedges) {
  if (!faces || !edges || !nfaces || !nedges) return -1;
  int nf = 0, ne = 0;
  std::vector<int> edge_ids;
  if (read_ogl_solid_header(block, solid_id, &nf, &ne, &edge_ids) != 0) return -1;
  const gco::bsolid* sol = solid_record(block, solid_id);
  // The header's face count indexes the solid's face list.
  if (!sol || bsolid_face_count(sol) < nf) return -1;
  std::vector<ogl_face_data> f;
  std::vector<ogl_edge_data> e;
  try {
    f.resize(static_cast<std::size_t>(nf));
    e.resize(static_cast<std::size_t>(ne));
  } catch (const std::bad_alloc&) {
    progress_error("OGL fsurf re-initialisation - memory allocation failure\n");
    return -1;
  }
  try {
    for (int i = 0; i < ne; ++i)
      if (read_ogl_edge_data(block, edge_ids[static_cast<std::size_t>(i)], nf,
                             &e[static_cast<std::size_t>(i)]) != 0)
        return -1;
    for (int i = 0; i < nf; ++i)
      if (read_ogl_face_data(block, sol->faceid[i], ne, &f[static_cast<std::size_t>(i)]) != 0)
        return -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  *faces = std::move(f);
  *edges = std::move(e);
  *nfaces = nf;
  *nedges = ne;
  return 0;
}

void free_ogl_work_data(std::vector<ogl_face_data>* faces, std::vector<ogl_edge_data>* edges) {
  // Swapping with empties gives the memory back; clear() would keep the capacity.
  if (faces) std::vector<ogl_face_data>().swap(*faces);
  if (edges) std::vector<ogl_edge_data>().swap(*edges);
}
