#pragma once
// Surface of revolution record (type 9): a curve revolved about an axis.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"

namespace gco {
// Circle cache of an srevolution, built by the surface routines; owned by the record.
struct srev_circle_cache {
  int32_t n = 0;
  double* values = nullptr;  // n generator parameters (new[])
  conic** circles = nullptr; // n owned arc conics or null (new[])
};

struct srevolution {
  int32_t rec_type = GCO_SREVOLUTION;
  string* axis = nullptr;  // owned; its first section is the axis line; null: empty record
  double start_angle = 0.0;  // radians
  double end_angle = 0.0;
  generator* curve = nullptr;  // owned revolved curve; null: empty record
  srev_circle_cache* cache = nullptr;  // owned
};
}  // namespace gco

// Mode 0: empty record. Mode -1: axis (0,0,0)-(0,1,0), revolved curve the line
// (0,0,0)-(1,1,1), angles 0 and 2 pi. Other modes of this form: GCO error 2, a record with
// its type code set. Null only when memory runs out.
gco::srevolution* create_srevolution(int mode);
// Mode 1300: the angles, the axis string (copied) and a generator whose curve is copied
// into a new generator. A missing axis or generator: GCO error 7, null. Mode 0/-1 as
// above; other modes: GCO error 2, a record with its type code set.
gco::srevolution* create_srevolution(int mode, double start_angle, double end_angle,
                                     gco::string** axis, gco::generator** curve);
// [in] address of an srevolution pointer. Empty source: empty copy; else mode 1300 from
// its fields. No cache. Null (GCO error 1) on a null pointer.
gco::srevolution* copy_srevolution(gco::srevolution** src);
// [in/out] frees the axis, the generator, the cache and the record; nulls the pointer.
// GCO error 1 and nothing freed when either is null.
void free_srevolution(gco::srevolution** sr);
// [in/out] releases the cache's values, conics and itself, nulls the pointer.
void free_srevolution_cache(gco::srev_circle_cache** cache);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_srev(const gco::srevolution* sr);
