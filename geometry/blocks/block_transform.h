#pragma once
// Transforms applied to whole blocks, details and groups, the drawing-units scaling of a
// block, and block utilities that sit beside them (lookup by tag, attribute spreading).

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Transforms one entity by its type with the limited rules of the single-entity transform
// (a face only flips under a mirror, a CSG history only swaps its operations, a composite
// curve only scales its tolerance). 0; -1 for a refused type (5, 12-15, 17-21, 24, 26, 27,
// 35, 36, 43, 45, 46, 48), a missing record or a failing step.
int transform_gco_entity(gco_block* block, int gco_id, const gco_transform& M);
// Derives R, s, d and hands the entity to the full dispatcher. Its result.
int transform_entity_scaled(gco_block* block, int gco_id, const gco_transform& M);
// Transforms every standalone entity and every member of a standalone group once; each
// member's own subordinate flag is restored afterwards. Placement attributes (code 44445,
// 13 doubles) of designs and dittos are composed with M. Sum of the entity results.
int transform_gco_block(gco_block* block, const gco_transform& M);
// Transforms the members of a detail (groups through transform_group). -1 when the slot is
// not a detail; otherwise the sum of the member results.
int transform_detail(gco_block* block, int detail_id, const gco_transform& M);
// Transforms each member of the group not yet marked 't' and marks it 't' (nested groups
// too), so an entity reached through several groups moves once. -1 when not a group, or
// nesting deeper than 64 (reported); else the sum of the member results.
int transform_group(gco_block* block, int group_id, const gco_transform& M);
// Turns the 't' marks of the group's members (recursively) back into 'g'. 0, or -1 when not
// a group.
int clear_group_marks(gco_block* block, int group_id);
// Scales the drawing entities of every drawing whose units differ from the run's
// units_factor (direction 0: units / units_factor, else the inverse). Always 0; failures
// are reported per entity.
int scale_gco_block(int direction, gco_block* block, int count);
// [out] index: first detail (resp. ditto) with id 0 or more whose TAG is text. 0, or -1
// (index untouched).
int find_detail_by_tag(gco_block* block, const char* text, int* index);
int find_ditto_by_tag(gco_block* block, const char* text, int* index);
// Spreads attribute lists from standalone dittos to their details and on to the details'
// members, drops the first code-11001 attribute of every entity above id 0, and spreads
// edge lists to their curves. 0.
int propagate_entity_attributes(gco_block* block);
// Releases each present array and nulls its pointer.
void free_int_arrays(int** a, int** b);
// [out] result: outer after inner (p result = (p inner) outer); result may be an input. 0.
int compose_transforms(const gco_transform& outer, const gco_transform& inner, gco_transform* result);
// [out] m (rows): rotation by angle about the unit axis. 0, or -1 when the axis length is
// not 1 within 1e-12.
int axis_rotation_matrix(double angle, const double axis[3], double m[9]);
