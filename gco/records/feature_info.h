#pragma once
// Feature information (not an entity): the head of every primitive solid sub-record. It
// names the edges and faces a feature acts on and carries its location and directions.

#include <cstdint>

namespace gco {
struct feature_info {
  int32_t info_code = 0;            // carried as given; 0 as the readers make it
  int32_t n_edges = 0;
  int32_t* edge_ids = nullptr;      // owned, n_edges gco_ids; null when n_edges < 1
  int32_t n_faces = 0;              // parent faces (or datum planes)
  int32_t* face_ids = nullptr;      // owned, n_faces gco_ids
  int32_t* face_flags = nullptr;    // owned, one code per parent (1 found, 0 not, 5/8 bounds)
  double location[3] = {0.0, 0.0, 0.0};
  double direction[3] = {0.0, 0.0, 0.0};
  double ref_direction[3] = {0.0, 0.0, 0.0};
  int32_t n_extra = 0;
  int32_t* extra_ids = nullptr;     // owned, carried as given
  int32_t n_base_faces = 0;
  int32_t* base_face_ids = nullptr; // owned
};
}  // namespace gco

// Mode 0 or -1 (low 16 bits, so 65535 too): the empty record (counts 0, arrays null,
// vectors zero). Any other mode of this form: GCO error 2, the empty record.
gco::feature_info* create_feature_info(int mode);
// Mode 2600: every field copied (arrays element by element, vectors from their address).
// A count below 1 is stored as 0 with a null array. A count of 1 or more whose array is
// missing, or a missing location, direction or reference direction: GCO error 7, null.
// Modes 0 and -1 ignore the fields; others: GCO error 2, the empty record. Null also when
// memory runs out (GCO error 6), with nothing half-made left behind.
gco::feature_info* create_feature_info(int mode, int info_code, int n_edges,
                                       const int32_t* edge_ids, int n_faces,
                                       const int32_t* face_ids, const int32_t* face_flags,
                                       const double* location, const double* direction,
                                       const double* ref_direction, int n_extra,
                                       const int32_t* extra_ids, int n_base_faces,
                                       const int32_t* base_face_ids);
// [in] src: mode 2600 from every field of src (the primitive create routines use it).
// Null for a null src (GCO error 7) or as create_feature_info in mode 2600.
gco::feature_info* copy_feature_info_fields(const gco::feature_info* src);
// [in/out] releases the five arrays and the record and nulls the pointer; nothing for a
// null pointer.
void free_feature_info(gco::feature_info** f);
// Debug lines "<int>    <path>->info_code = ..." of every field through progress_info,
// path being how the caller reaches the record (for example "rd->prim->feature").
void dump_feature_info(const gco::feature_info* f, const char* path);
