#include "brep/facet/ogl_edge_attrs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gco/attributes.h"
#include "gco/entity_header.h"

namespace {

// The most values one attribute holds.
constexpr int kPieceValues = INT16_MAX;

attribute_group group_of(int32_t code, const char* name, char kind, int count, const void* values) {
  attribute_group g;
  g.code = code;
  g.flag = ATTR_UNKNOWN;
  g.name = name;
  g.kind = kind;
  g.count = count;
  g.values = values;
  return g;
}

// Replaces the entity's attribute of this code by one holding count values (int32_t for
// kind 'i', double for 'd').
int put_attribute(gco_block* block, int gco_id, int32_t code, const char* name, char kind,
                  int count, const void* values) {
  if (!gco_slot_at(block, gco_id)) return -1;
  int index = 0;
  if (find_attr_by_code(block, gco_id, code, &index) == 0 &&
      delete_attribute(block, gco_id, index) != 0)
    return -1;
  const attribute_group g = group_of(code, name, kind, count, values);
  attributes* list = create_attributes(1902, 1, &g);
  if (!list) return -1;
  const int rc = attach_attributes(block, gco_id, list);
  free_attributes(&list);
  return rc == 0 ? 0 : -1;
}

// The n attributes of one entity as put_attribute would leave them one after the other:
// the first old attribute of each code goes, the new ones follow the rest in their order.
// One list is made for them and appended once (or becomes the entity's list when it has
// none), instead of a list and a copy of the entity's list per attribute. Counts an
// attribute cannot hold, or memory running out before anything changed, take the one-by-one
// path, which stops at the refused attribute.
int put_attributes(gco_block* block, int gco_id, const attribute_group* g, int n) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s) return -1;
  bool fits = true;
  for (int k = 0; k < n; ++k) fits = fits && g[k].count >= 0 && g[k].count <= INT16_MAX;
  attributes* list = fits ? create_attributes(1902, n, g) : nullptr;
  if (!list) {
    for (int k = 0; k < n; ++k)
      if (put_attribute(block, gco_id, g[k].code, g[k].name, g[k].kind, g[k].count,
                        g[k].values) != 0)
        return -1;
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    int index = 0;
    if (find_attr_by_code(block, gco_id, g[k].code, &index) == 0 &&
        delete_attribute(block, gco_id, index) != 0) {
      free_attributes(&list);
      return -1;
    }
  }
  if (!s->attrs) {
    s->attrs = list;
    return 0;
  }
  const int rc = attach_attributes(block, gco_id, list);
  free_attributes(&list);
  if (rc == 0) return 0;
  for (int k = 0; k < n; ++k)
    if (put_attribute(block, gco_id, g[k].code, g[k].name, g[k].kind, g[k].count,
                      g[k].values) != 0)
      return -1;
  return 0;
}

}  // namespace

int put_solid_ogl_attributes(gco_block* block, int solid_id, int nfaces, int nedges,
                             const int* edge_ids) {
  if (nedges < 0 || (nedges > 0 && !edge_ids)) return -1;
  const int32_t header[2] = {nfaces, nedges};
  const attribute_group g[2] = {
      group_of(OGL_SOL_DATA_HEADER, "BREP_SOL_OGL_DATA_HEADER", 'i', 2, header),
      group_of(OGL_SOL_EDGE_LIST, "BREP_SOL_OGL_EDGE_LIST", 'i', nedges, edge_ids)};
  return put_attributes(block, solid_id, g, 2);
}

int put_face_ogl_attributes(gco_block* block, const int* face_ids, const ogl_face_data* faces,
                            int nfaces) {
  for (int i = 0; i < nfaces; ++i) {
    const ogl_face_data& f = faces[i];
    const std::vector<int32_t>& per_loop = f.edges_per_loop;
    std::size_t k = 0;
    for (int n : per_loop) k += n > 0 ? static_cast<std::size_t>(n) : 0;
    if (f.edge_list.size() < 2 * k) return -1;
    const attribute_group g[2] = {
        group_of(OGL_FACE_NEDGES_LIST, "BREP_FACE_OGL_NEDGES_LIST", 'i',
                 static_cast<int>(per_loop.size()), per_loop.data()),
        group_of(OGL_FACE_EDGE_LIST, "BREP_FACE_OGL_EDGE_LIST", 'i', static_cast<int>(2 * k),
                 f.edge_list.data())};
    if (put_attributes(block, face_ids[i], g, 2) != 0) return -1;
  }
  return 0;
}

int put_edge_ogl_attributes(gco_block* block, const int* edge_ids, const ogl_edge_data* edges,
                            int nedges) {
  for (int i = 0; i < nedges; ++i) {
    const ogl_edge_data& e = edges[i];
    const int id = edge_ids[i];
    const std::size_t n = e.npts > 0 ? static_cast<std::size_t>(e.npts) : 0;
    if (e.params.size() < n || e.uv.size() < 4 * n || e.point_ids.size() < n) return -1;
    double tpt[10];
    for (int c = 0; c < 4; ++c) tpt[c] = e.end_params[c];
    for (int c = 0; c < 3; ++c) {
      tpt[4 + c] = e.start_point[c];
      tpt[7 + c] = e.end_point[c];
    }
    const int ni = static_cast<int>(n);
    const int32_t data[6] = {e.npts, e.npts2, e.position[0], e.position[1], e.face_index[0],
                             e.face_index[1]};
    const attribute_group g[5] = {
        group_of(OGL_EDGE_DATA, "BREP_EDGE_OGL_DATA", 'i', 6, data),
        group_of(OGL_EDGE_CURVE_T, "BREP_FACE_OGL_EDGE_CURVE_T", 'd', ni, e.params.data()),
        group_of(OGL_EDGE_UV, "BREP_FACE_OGL_EDGE_UV", 'd', 4 * ni, e.uv.data()),
        group_of(OGL_EDGE_TPT, "BREP_FACE_OGL_EDGE_TPT", 'd', 10, tpt),
        group_of(OGL_EDGE_IPTS, "BREP_FACE_OGL_EDGE_IPTS", 'i', ni, e.point_ids.data())};
    if (4 * n <= kPieceValues) {
      if (put_attributes(block, id, g, 5) != 0) return -1;
      continue;
    }
    // A long edge at a fine tolerance has more values than one attribute holds: each list
    // goes in pieces of the same code, in order, after every old attribute of the code.
    std::vector<attribute_group> pieces;
    for (const attribute_group& a : g) {
      int index = 0;
      while (find_attr_by_code(block, id, a.code, &index) == 0)
        if (delete_attribute(block, id, index) != 0) return -1;
      const std::size_t size = a.kind == 'd' ? sizeof(double) : sizeof(int32_t);
      for (int from = 0; from == 0 || from < a.count; from += kPieceValues) {
        attribute_group piece = a;
        piece.count = std::min(kPieceValues, a.count - from);
        piece.values = static_cast<const char*>(a.values) + size * static_cast<std::size_t>(from);
        pieces.push_back(piece);
      }
    }
    if (put_attributes(block, id, pieces.data(), static_cast<int>(pieces.size())) != 0) return -1;
  }
  return 0;
}
