#pragma once
// The field tables of the primitive solid sub-records: one row per field in record (and
// file) order, so that creating, copying, freeing, dumping and writing all 25 sub-record
// layouts is one walk over a table instead of 25 hand-written copies. The create, copy and
// free routines named in psol_subrecords.h and the file writer use them.

#include <cstddef>

#include "gco/records/feature_info.h"

enum class psol_field_kind {
  i32,           // int32_t
  f64,           // double
  pair,          // double at off, its text (char*) at off2
  ipair,         // int32_t at off, its text at off2
  vec3,          // double[3]
  unit_vec3,     // double[3], divided by its length when the record is made
  frame9,        // double[9]
  matrix12,      // double[12]
  f64x3,         // double[3] of values
  text3,         // char*[3]
  i32x5,         // int32_t[5]
  id_list,       // int32_t count at off, int32_t* array at off2
  profile,       // gco::cont_def*
  thick_groups,  // int32_t count at off, gco::pthck** at off2
  fillet_edges,  // int32_t count at off, gco::fillet_edge** at off2
  thick_values,  // double* at off, char** at off2; count = the feature's n_faces
};

struct psol_field {
  const char* name;
  psol_field_kind kind;
  size_t off;
  size_t off2;
};

// What decides that a copy is the empty record instead of a copy of the fields.
enum class psol_copy_key { feature, profile, count, thick };

struct psol_sub_desc {
  const char* name;         // "pboss"
  const char* create_name;  // "create_pboss" (the pyramid's is "create_prmd")
  const char* copy_name;    // "copy_pboss"
  const psol_field* fields; // after `feature`, which every sub-record holds first
  int nfields;
  psol_copy_key key;
  size_t key_off;           // the profile pointer or the count of the key
  void* (*make)();          // a new empty record, or null
  void (*destroy)(void*);   // releases the record itself (not its members)
};

// The table of the kind's sub-record; null for kinds without one of this family (10, the
// plane; 14 and 15, by reference; anything outside 1-31).
const psol_sub_desc* psol_sub_desc_of(int kind);
// The table of the face-offset record (kind 31, also the element of a shell's groups).
const psol_sub_desc& pthck_desc();

// Create in the given mode; in mode 2600 from the feature record and the fields of tmpl
// (a record of the table's type whose texts, lists and owned records are the caller's).
void* psol_sub_create(const psol_sub_desc& d, int mode, const gco::feature_info* feature,
                      const void* tmpl);
// Deep copy of the record src (the copy routine of the table).
void* psol_sub_copy(const psol_sub_desc& d, const void* src);
// [in/out] releases everything the record owns and the record; nulls *rec.
void psol_sub_free(const psol_sub_desc& d, void** rec);
// One line per field through progress_info, each led by path ("rd->prim").
void psol_sub_dump(const psol_sub_desc& d, const void* rec, const char* path);

// Typed access to a field of a record through its offset.
template <typename T>
T* psol_field_at(void* rec, size_t off) {
  return reinterpret_cast<T*>(static_cast<char*>(rec) + off);
}
template <typename T>
const T* psol_field_at(const void* rec, size_t off) {
  return reinterpret_cast<const T*>(static_cast<const char*>(rec) + off);
}
// The feature record every sub-record of the tables holds first.
inline gco::feature_info* psol_sub_feature(const void* rec) {
  return *static_cast<gco::feature_info* const*>(rec);
}
