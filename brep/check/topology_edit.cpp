// B-rep topology editing.

#include "brep/check/topology_edit.h"

int find_face_edge(const gco::face* f, int value, int* domain, int* pos, int* list_pos) {
  (void)f; (void)value; (void)pos; (void)list_pos;
  if (domain) *domain = -1;
  return -1;
}

int find_free_slot(gco_block* block, int* start, int* slot) {
  (void)block; (void)start; (void)slot;
  return -1;
}

int merge_vertices(gco_block* block, int keep, int drop, double tol) {
  (void)block; (void)keep; (void)drop; (void)tol;
  return -1;
}

int merge_edge_vertices(gco_block* block, int edge_id, int v_id) {
  (void)block; (void)edge_id; (void)v_id;
  return -1;
}

int remove_face_domain(int domain, gco::face* f) {
  (void)domain; (void)f;
  return -3;
}

int delete_face_from_solid(gco_block* block, int face_id) {
  (void)block; (void)face_id;
  return -1;
}

int remove_vertex_edge(gco::vertex* v, int edge_id) {
  (void)v; (void)edge_id;
  return 0;
}

int get_edge_param_range(gco_block* block, int edge_id, double range[2]) {
  (void)block; (void)edge_id; (void)range;
  return -1;
}

void copy_vec3(const double src[3], double dst[3]) {
  for (int i = 0; i < 3; ++i) dst[i] = src[i];
}
