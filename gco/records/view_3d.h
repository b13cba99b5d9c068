#pragma once
// Model view record (type 46): a named camera of the model.

#include <cstdint>
#include <initializer_list>

#include "gco/block.h"

namespace gco {
struct view_3d {
  int32_t rec_type = GCO_VIEW_3D;
  char* name = nullptr;  // owned (new[]); empty, not null, in a default view
  double origin[3] = {0.0, 0.0, 0.0};
  double xvec[3] = {1.0, 0.0, 0.0};  // horizontal direction
  double yvec[3] = {0.0, 1.0, 0.0};  // vertical direction
  int32_t autofit = 1;  // 1: fit the view to the model
  double scale = 1.0;
  int32_t zclip = 0;    // 1: clip in depth
  double zmin = 0.0;
  double zmax = 0.0;
  int32_t perspective = 0;
  double pdist = 1000.0;
  double xmin = -1000.0;  // view window
  double xmax = -1000.0;
  double ymin = -1000.0;
  double ymax = -1000.0;
};
}  // namespace gco

// Mode 0 or -1: empty name, origin 0, xvec (1, 0, 0), yvec (0, 1, 0), autofit 1, scale 1,
// no clip (0, 0), no perspective, pdist 1000, window all -1000. The mode is read as 16
// bits; others: GCO error 2, null. No memory: GCO error 6, null.
gco::view_3d* create_view_3d(int mode);
// Mode 3401: a copy of name (null as empty) and the three vectors (null keeps the
// default); the rest as mode 0.
// Mode 3402: as 3401, then the values taken in turn: autofit; scale only when autofit is
// 0; zclip; zmin and zmax only when zclip is 1; perspective; pdist only when perspective
// is 1; xmin, xmax, ymin, ymax. Integers are given as their double value. Fields whose
// values are not given keep their mode-3401 values.
gco::view_3d* create_view_3d(int mode, const char* name, const double* origin,
                             const double* xvec, const double* yvec,
                             std::initializer_list<double> further = {});
// Mode 3403: as 3401 with every field given.
gco::view_3d* create_view_3d(int mode, const char* name, const double* origin,
                             const double* xvec, const double* yvec, int autofit, double scale,
                             int zclip, double zmin, double zmax, int perspective, double pdist,
                             double xmin, double xmax, double ymin, double ymax);
// [in] address of a view_3d pointer. A deep copy (empty for a record without a name), or
// null with GCO error 1 "copy_view_3d".
gco::view_3d* copy_view_3d(gco::view_3d** src);
// [in/out] releases the name and the record; nulls the pointer. Null: nothing.
void free_view_3d(gco::view_3d** v);
// Object dump through progress_info; the record is not changed. Nothing for null.
void dump_gco_view_3d(const gco::view_3d* v);
