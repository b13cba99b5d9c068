#pragma once
// Constraint record (type 40): ties one or more sketch geometries together (parallel,
// tangent, coincident ...).

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct Constraint_geometry {
  int32_t geom_id = 0;       // gco_id of a sketch curve or point
  int32_t vertex_type = 0;   // which point of it (0 none .. 5 anchor)
  int32_t vertex_index = 0;  // a spline's defining point (vertex type 4), else 0
  int32_t use_help = 0;      // 0 no help data, 1 help point, 2 help parameter
  double help_point[3] = {0.0, 0.0, 0.0};
  double help_parm = 0.0;
};

struct constraint {
  int32_t rec_type = GCO_CONSTRAINT;
  int32_t type = 0;                        // constraint type 0-22 (constraint_type_name)
  int32_t no_of_geoms = 0;
  Constraint_geometry** con_geoms = nullptr;  // owned; null when no_of_geoms is 0
};
}  // namespace gco

// Names the dump prints: "CONS_TANGENT" for 16, "VERTEX_START_" for 1, "Help point" for 1;
// "" for a code outside its table.
const char* constraint_type_name(int type);
const char* constraint_vertex_type_name(int vertex_type);
const char* constraint_help_name(int use_help);

// Modes are compared as whole ints. Mode 0 or -1: the all-zero geometry. Mode 3500: the
// fields; no help point: GCO error 7, null. Other modes: GCO error 2 under
// "create_constraint_geometry", the zero record. Null when memory runs out (error 6).
gco::Constraint_geometry* create_constraint_geometry(int mode, int geom_id = 0,
                                                     int vertex_type = 0, int vertex_index = 0,
                                                     int use_help = 0,
                                                     const double* help_point = nullptr,
                                                     double help_parm = 0.0);
// [in/out] releases one geometry and nulls the pointer; nothing for null.
void free_constraint_geometry(gco::Constraint_geometry** g);

// Mode 0 or -1: the empty record (type 40, count 0, no array). Mode 3500: the type and a
// deep copy of each of the no_of_geoms geometries (through create_constraint_geometry
// 3500); geometries counted but the array or one of them missing, or a negative count:
// GCO error 7, null. Other modes: GCO error 2 under "create_gco_constraint", the empty
// record. Null when memory runs out (error 6).
gco::constraint* create_gco_constraint(int mode, int type = 0, int no_of_geoms = 0,
                                       const gco::Constraint_geometry* const* geoms = nullptr);
// [in] address of a constraint pointer: mode 3500 from its fields. Null with GCO error 1
// ("copy_constraint") for a null record or one whose type code is not 40.
gco::constraint* copy_constraint(gco::constraint** src);
// [in/out] releases each geometry, the array and the record and nulls the pointer.
void free_constraint(gco::constraint** c);
// Debug listing through progress_info.
void dump_gco_constraint(const gco::constraint* c);
