/*
 * Manages constraint records, each owning an array of pointers to separately allocated geometries,
 * and turns their codes into names for the listing. create_gco_constraint checks all its input
 * first, then allocates the record, the array and one geometry after another through
 * create_constraint_geometry. If a geometry fails, free_constraint takes the half-built record
 * down, which works because unfilled slots are null. copy_constraint is the same creation fed with
 * the source's own fields.
 */
#include "gco/records/constraint.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
// Indexed by the constraint type, so the order of the entries is the numbering: 4 gives
// CONS_PARALLEL and 22, the last, CONS_ASSOC_OFFSET. Inserting a name in the middle would shift
// every later code.
const char* const kTypeNames[] = {"CONS_NONE",
                                  "CONS_FIXED",
                                  "CONS_HORIZONTAL",
                                  "CONS_VERTICAL",
                                  "CONS_PARALLEL",
                                  "CONS_PERPENDICULAR",
                                  "CONS_COLLINEAR",
                                  "CONS_EQUAL_LENGTH",
                                  "CONS_EQUAL_RADIUS",
                                  "CONS_CONSTANT_LENGTH",
                                  "CONS_CONSTANT_ANGLE",
                                  "CONS_COINCIDENT",
                                  "CONS_CONCENTRIC",
                                  "CONS_MIRROR",
                                  "CONS_POINT_ON_CURVE",
                                  "CONS_MIDPOINT",
                                  "CONS_TANGENT",
                                  "CONS_POINT_ON_STRING",
                                  "CONS_SLOPE",
                                  "CONS_UNIFORM_SCALED",
                                  "CONS_NON_UNIFORM_SCALED",
                                  "CONS_ASSOC_TRIM",
                                  "CONS_ASSOC_OFFSET"};
const char* const kVertexNames[] = {"VERTEX_NONE",   "VERTEX_START_",           "VERTEX_END",
                                    "VERTEX_CENTRE", "VERTEX_SPLINE_DEF_POINT", "VERTEX_ANCHOR"};
const char* const kHelpNames[] = {"No help data", "Help point", "Help parameter"};

// The table length N is deduced from the array, so a longer table needs no change here. A code
// outside it gives an empty string rather than null, since the dump passes the result to %s.
template <size_t N>
const char* name_of(const char* const (&table)[N], int code) {
  // The sign is tested before the cast; a negative code cast to size_t would become a huge number.
  return code >= 0 && (size_t)code < N ? table[code] : "";
}
}  // namespace

const char* constraint_type_name(int type) { return name_of(kTypeNames, type); }
const char* constraint_vertex_type_name(int vertex_type) {
  return name_of(kVertexNames, vertex_type);
}
const char* constraint_help_name(int use_help) { return name_of(kHelpNames, use_help); }

gco::Constraint_geometry* create_constraint_geometry(int mode, int geom_id, int vertex_type,
                                                     int vertex_index, int use_help,
                                                     const double* help_point, double help_parm) {
  const char* name = "create_constraint_geometry";
  // Only the filling mode reads help_point, and it needs one even when use_help is 0, because the
  // three coordinates are copied regardless.
  if (mode == 3500 && !help_point) {
    print_gco_error(GCO_ERR_NULL, name);
    return nullptr;
  }
  // An unknown mode is reported but does not stop here: the caller still gets a default record, so
  // a non-null result does not prove that the mode was accepted.
  if (mode != 0 && mode != -1 && mode != 3500) print_gco_error(GCO_ERR_CREATE, name);
  gco::Constraint_geometry* g = new (std::nothrow) gco::Constraint_geometry();
  if (!g) {
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  if (mode != 3500) return g;
  g->geom_id = geom_id;
  g->vertex_type = vertex_type;
  g->vertex_index = vertex_index;
  g->use_help = use_help;
  for (int i = 0; i < 3; ++i) g->help_point[i] = help_point[i];
  g->help_parm = help_parm;
  return g;
}

void free_constraint_geometry(gco::Constraint_geometry** g) {
  if (!g || !*g) return;
  delete *g;
  *g = nullptr;
}

gco::constraint* create_gco_constraint(int mode, int type, int no_of_geoms,
                                       const gco::Constraint_geometry* const* geoms) {
  const char* name = "create_gco_constraint";
  if (mode == 3500) {
    // A negative count is treated like missing input. The loop stops at the first null geometry,
    // and nothing has been allocated yet, so the error path can simply return.
    bool missing = no_of_geoms < 0 || (no_of_geoms > 0 && !geoms);
    for (int i = 0; !missing && i < no_of_geoms; ++i) missing = geoms[i] == nullptr;
    if (missing) {
      print_gco_error(GCO_ERR_NULL, name);
      return nullptr;
    }
  }
  if (mode != 0 && mode != -1 && mode != 3500) print_gco_error(GCO_ERR_CREATE, name);
  gco::constraint* c = new (std::nothrow) gco::constraint();
  if (!c) {
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  if (mode != 3500) return c;
  c->type = type;
  // Leaves con_geoms null, so a count of 0 never goes with an allocated array.
  if (no_of_geoms == 0) return c;
  c->con_geoms = new (std::nothrow) gco::Constraint_geometry*[(size_t)no_of_geoms];
  if (!c->con_geoms) {
    delete c;
    print_gco_error(GCO_ERR_ALLOC, name);
    return nullptr;
  }
  // Slots are nulled before the count is set and before any geometry is made, so free_constraint
  // can walk the whole array at any point. If the second of three geometries fails, it releases
  // slot 0 and skips slots 1 and 2.
  for (int i = 0; i < no_of_geoms; ++i) c->con_geoms[i] = nullptr;
  c->no_of_geoms = no_of_geoms;
  for (int i = 0; i < no_of_geoms; ++i) {
    const gco::Constraint_geometry* g = geoms[i];
    c->con_geoms[i] = create_constraint_geometry(3500, g->geom_id, g->vertex_type, g->vertex_index,
                                                 g->use_help, g->help_point, g->help_parm);
    // create_constraint_geometry has already reported the failure under its own name, so no second
    // message is printed. free_constraint also nulls c.
    if (!c->con_geoms[i]) {
      free_constraint(&c);
      return nullptr;
    }
  }
  return c;
}

gco::constraint* copy_constraint(gco::constraint** src) {
  if (!src || !*src || (*src)->rec_type != GCO_CONSTRAINT) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_constraint");
    return nullptr;
  }
  const gco::constraint* s = *src;
  // The new record shares no geometry with the source, so the two can be freed in either order. A
  // failure inside the creation is reported under that function's name, not as copy_constraint.
  return create_gco_constraint(3500, s->type, s->no_of_geoms, s->con_geoms);
}

// Releases from the inside out: the geometries, their array, then the record. Unlike
// copy_constraint it does not look at the type code, and a null argument passes silently.
void free_constraint(gco::constraint** c) {
  if (!c || !*c) return;
  gco::constraint* r = *c;
  if (r->con_geoms) {
    for (int i = 0; i < r->no_of_geoms; ++i) free_constraint_geometry(&r->con_geoms[i]);
    delete[] r->con_geoms;
  }
  delete r;
  *c = nullptr;
}

void dump_gco_constraint(const gco::constraint* c) {
  if (!c) return;
  progress_info("----------- GCO CONSTRAINT OBJECT STRUCTURE ----------\n");
  progress_info("<int>    rd->type = %d %s\n", c->type, constraint_type_name(c->type));
  progress_info("<int>    rd->no_of_geoms = %d\n", c->no_of_geoms);
  // Tests the array as well as the count, so a record with a count but no array prints just its
  // header lines.
  for (int i = 0; i < c->no_of_geoms && c->con_geoms; ++i) {
    const gco::Constraint_geometry* g = c->con_geoms[i];
    if (!g) continue;
    progress_info("<Constraint_geometry>  rd->con_geoms[%d] ====> \n", i);
    progress_info("----------- GCO CONSTRAINT GEOMETRY OBJECT STRUCTURE -----------\n");
    progress_info("<int>    rd->con_geoms[%d]->geom_id = %d \n", i, g->geom_id);
    progress_info("<int>    rd->con_geoms[%d]->vertex_type = %d %s\n", i, g->vertex_type,
                  constraint_vertex_type_name(g->vertex_type));
    progress_info("<int>    rd->con_geoms[%d]->vertex_index = %d\n", i, g->vertex_index);
    progress_info("<int>    rd->con_geoms[%d]->use_help = %d %s \n", i, g->use_help,
                  constraint_help_name(g->use_help));
    for (int k = 0; k < 3; ++k)
      progress_info("<double> rd->con_geoms[%d]->help_point[%d] = %f\n", i, k, g->help_point[k]);
    progress_info("<double> rd->con_geoms[%d]->help_parm = %f\n", i, g->help_parm);
  }
}
