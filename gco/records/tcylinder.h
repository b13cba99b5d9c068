#pragma once
// Tabulated cylinder record (type 8): a curve swept along a directrix.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/generator.h"

namespace gco {
// Sample cache of a tcylinder, built by the surface routines; owned by the record.
struct tcyl_sample_cache {
  int32_t n = 0;
  double* params = nullptr;  // n generator parameters (new[])
  double* points = nullptr;  // 3 n generator points (new[])
};

struct tcylinder {
  int32_t rec_type = GCO_TCYLINDER;
  double low_bound = 0.0;   // parameter range along the directrix
  double high_bound = 1.0;
  generator* directrix = nullptr;  // owned; null: empty record
  generator* curve = nullptr;      // owned swept curve; null: empty record
  tcyl_sample_cache* cache = nullptr;  // owned
};
}  // namespace gco

// Mode 0: empty record (bounds 0 and 1). Mode -1: directrix the line (0,0,0)-(0,0,1),
// swept curve the unit circle, bounds 0 and 1. Other modes of this form: GCO error 2, a
// record with its type code and zero fields. Null only when memory runs out.
gco::tcylinder* create_tcylinder(int mode);
// Mode 1100: the bounds, then the directrix and the swept curve by type and record (each
// copied into a generator, mode 1200). A curve type other than 1, 2, 3, 6, 7: GCO error 2
// and the record as far as it was built. Mode 0/-1 as above; other modes: GCO error 2, a
// record with its type code and zero fields.
gco::tcylinder* create_tcylinder(int mode, double low_bound, double high_bound,
                                 int directrix_type, void** directrix, int curve_type,
                                 void** curve);
// [in] address of a tcylinder pointer. Empty source: empty copy; else mode 1100 from its
// bounds and generators. No cache. Null (GCO error 1) on a null pointer.
gco::tcylinder* copy_tcylinder(gco::tcylinder** src);
// [in/out] frees both generators, the cache and the record; nulls the pointer. GCO error 1
// and nothing freed when either is null.
void free_tcylinder(gco::tcylinder** tc);
// [in/out] releases the cache's arrays and itself, nulls the pointer; nothing for null.
void free_tcylinder_cache(gco::tcyl_sample_cache** cache);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_tcyl(const gco::tcylinder* tc);
