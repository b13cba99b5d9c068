#pragma once
// Sketches of the work part: one active at a time between initialize and terminate. A sketch
// (134) holds its plane (X and Y directions, origin), its objects and its constraints (302,
// ours). Solving is recorded: update changes no geometry; the status is 3 (well constrained)
// with 0 degrees of freedom unless answered. 990013 when no sketch is active, 990008 for
// values no caller passes; outputs zeroed on a fault.

#include "platform/nxopen/uf_types.h"

// Makes `name` the active sketch: [out] the work part's sketch of that name, or 0 when it is
// still to be created. 990013 when a sketch is active already.
int UF_SKET_initialize_sketch(const char* name, tag_t* sketch);
// Creates the active sketch (option 2; matrix: X direction, Y direction, origin): objects and
// reference flags unused (0), plane direction 0 or 1. 990012 when it exists.
int UF_SKET_create_sketch(const char* name, int option, const double matrix[9],
                          const tag_t objects[2], const int reference[2], int plane_dir,
                          tag_t* sketch);
// Adds curves and points of the part to the active sketch (each once).
int UF_SKET_add_objects(tag_t sketch, int count, const tag_t* objects);
int UF_SKET_update_sketch(tag_t sketch);
// Takes an answer (nxk_answer): status and degrees of freedom.
int UF_SKET_ask_sketch_status(tag_t sketch, int* status, int* dof_needed);
int UF_SKET_terminate_sketch();
int UF_SKET_ask_preferences(nx_sket_preferences* preferences);
// dimension_label 1-3, text_height > 0, decimal_places 0-9.
int UF_SKET_set_preferences(const nx_sket_preferences* preferences);
// A geometric constraint (types 1-16, 30-36) of n geometries, each an object of the sketch.
int UF_SKET_create_geometric_constraint(tag_t sketch, int type, int n, const nx_sket_con_geom* geoms,
                                        tag_t* constraint);
// A dimensional constraint (17-23, 36) of n objects of the sketch (association 1-3, modifier
// 0-1) with its text at origin: a dimension object (26) and an expression p<n> of the value
// measured (the radius or diameter of one arc; the distance of two objects' points; else 0).
int UF_SKET_create_dimensional_constraint(tag_t sketch, int type, int n,
                                          const nx_sket_dim_object* objects,
                                          const double origin[3], tag_t* constraint);
// [out] the type, the objects (allocated, UF_free), the dimension and its expression.
int UF_SKET_read_dimensional_constraint(tag_t sketch, tag_t constraint, int* type, int* n,
                                        nx_sket_dim_object** objects, tag_t* dimension,
                                        tag_t* expression);
// [out] the type and the geometries (allocated, UF_free).
int UF_SKET_read_geometric_constraint(tag_t constraint, int* type, int* n,
                                      nx_sket_con_geom** geoms);

// ---- reads ----
// Of any sketch of a loaded part (active or not); 990002 for a tag that is no sketch,
// outputs zeroed on a fault. Arrays allocated (UF_free), null when empty.
// Name, subtype, csys (X, Y and Z axes, origin; no csys object).
int UF_SKET_ask_sketch_info(tag_t sketch, nx_sket_info* info);
// [out] a new list (UF_MODL_delete_list) of the features, in feature order, made of a curve
// of the sketch (extrusions, revolutions, sweeps).
int UF_SKET_ask_sketch_features(tag_t sketch, nx_list_p* features);
// The sketch's curves and points in the order added (alive ones).
int UF_SKET_ask_geoms_of_sketch(tag_t sketch, int* n_geoms, tag_t** geoms);
// The dimension objects (26) of its dimensional constraints, in creation order.
int UF_SKET_ask_dimensions_of_sketch(tag_t sketch, int* n_dims, tag_t** dims);
// Its geometric constraints, in creation order.
int UF_SKET_ask_geo_cons_of_sketch(tag_t sketch, int* n_cons, tag_t** cons);
// A dimension of the sketch (from UF_SKET_ask_dimensions_of_sketch): the constraint type,
// its two objects (the second empty for one), its text origin and its expression.
// 990002 for a dimension of no constraint of the sketch.
int UF_SKET_read_dimension(tag_t sketch, tag_t dimension, int* type,
                           nx_sket_dim_object objects[2], double origin[3], tag_t* expression);
