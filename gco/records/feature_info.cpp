#include "gco/records/feature_info.h"

#include <new>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/records/record_helpers.h"

namespace {
const char* const kName = "create_feature_info";

gco::feature_info* empty_record() {
  gco::feature_info* f = new (std::nothrow) gco::feature_info();
  if (!f) print_gco_error(GCO_ERR_ALLOC, kName);
  return f;
}

// A list of n ids: null for n < 1; the copy otherwise. [out] *ok false when memory ran out.
int32_t* copy_list(const int32_t* a, int n, bool* ok) {
  if (n < 1) return nullptr;
  int32_t* c = gco_dup_ints(a, n);
  if (!c) *ok = false;
  return c;
}

void dump_ids(const char* path, const char* name, int n, const int32_t* ids) {
  for (int i = 0; i < n && ids; ++i)
    progress_info("<int>    %s->%s[%d] = %d\n", path, name, i, ids[i]);
}

void dump_vector(const char* path, const char* name, const double* v) {
  progress_info("<double> %s->%s = %f %f %f\n", path, name, v[0], v[1], v[2]);
}
}  // namespace

gco::feature_info* create_feature_info(int mode) {
  int m = gco_mode16(mode);
  if (m != 0 && m != -1) print_gco_error(GCO_ERR_CREATE, kName);
  return empty_record();
}

gco::feature_info* create_feature_info(int mode, int info_code, int n_edges,
                                       const int32_t* edge_ids, int n_faces,
                                       const int32_t* face_ids, const int32_t* face_flags,
                                       const double* location, const double* direction,
                                       const double* ref_direction, int n_extra,
                                       const int32_t* extra_ids, int n_base_faces,
                                       const int32_t* base_face_ids) {
  if (gco_mode16(mode) != 2600) return create_feature_info(mode);
  if ((n_edges >= 1 && !edge_ids) || (n_faces >= 1 && (!face_ids || !face_flags)) ||
      (n_extra >= 1 && !extra_ids) || (n_base_faces >= 1 && !base_face_ids) || !location ||
      !direction || !ref_direction) {
    print_gco_error(GCO_ERR_NULL, kName);
    return nullptr;
  }
  gco::feature_info* f = empty_record();
  if (!f) return nullptr;
  bool ok = true;
  f->info_code = info_code;
  f->n_edges = n_edges > 0 ? n_edges : 0;
  f->edge_ids = copy_list(edge_ids, n_edges, &ok);
  f->n_faces = n_faces > 0 ? n_faces : 0;
  f->face_ids = copy_list(face_ids, n_faces, &ok);
  f->face_flags = copy_list(face_flags, n_faces, &ok);
  for (int i = 0; i < 3; ++i) {
    f->location[i] = location[i];
    f->direction[i] = direction[i];
    f->ref_direction[i] = ref_direction[i];
  }
  f->n_extra = n_extra > 0 ? n_extra : 0;
  f->extra_ids = copy_list(extra_ids, n_extra, &ok);
  f->n_base_faces = n_base_faces > 0 ? n_base_faces : 0;
  f->base_face_ids = copy_list(base_face_ids, n_base_faces, &ok);
  if (!ok) {
    free_feature_info(&f);
    print_gco_error(GCO_ERR_ALLOC, kName);
    return nullptr;
  }
  return f;
}

gco::feature_info* copy_feature_info_fields(const gco::feature_info* s) {
  if (!s) {
    print_gco_error(GCO_ERR_NULL, kName);
    return nullptr;
  }
  return create_feature_info(2600, s->info_code, s->n_edges, s->edge_ids, s->n_faces,
                             s->face_ids, s->face_flags, s->location, s->direction,
                             s->ref_direction, s->n_extra, s->extra_ids, s->n_base_faces,
                             s->base_face_ids);
}

void free_feature_info(gco::feature_info** f) {
  if (!f || !*f) return;
  gco::feature_info* r = *f;
  gco_free_ints(&r->edge_ids);
  gco_free_ints(&r->face_ids);
  gco_free_ints(&r->face_flags);
  gco_free_ints(&r->extra_ids);
  gco_free_ints(&r->base_face_ids);
  delete r;
  *f = nullptr;
}

void dump_feature_info(const gco::feature_info* f, const char* path) {
  if (!path) path = "rd";
  if (!f) {
    progress_info("<feature_info> %s = NULL\n", path);
    return;
  }
  progress_info("<int>    %s->info_code = %d\n", path, f->info_code);
  progress_info("<int>    %s->n_edges = %d\n", path, f->n_edges);
  dump_ids(path, "edge_ids", f->n_edges, f->edge_ids);
  progress_info("<int>    %s->n_faces = %d\n", path, f->n_faces);
  dump_ids(path, "face_ids", f->n_faces, f->face_ids);
  dump_ids(path, "face_flags", f->n_faces, f->face_flags);
  dump_vector(path, "location", f->location);
  dump_vector(path, "direction", f->direction);
  dump_vector(path, "ref_direction", f->ref_direction);
  progress_info("<int>    %s->n_extra = %d\n", path, f->n_extra);
  dump_ids(path, "extra_ids", f->n_extra, f->extra_ids);
  progress_info("<int>    %s->n_base_faces = %d\n", path, f->n_base_faces);
  dump_ids(path, "base_face_ids", f->n_base_faces, f->base_face_ids);
}
