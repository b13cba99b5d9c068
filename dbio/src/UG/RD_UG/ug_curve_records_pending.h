#pragma once
// Routines of the NX reader built elsewhere at the same time; until they are merged the
// bodies here report "not available in this build" and fail.

#include <string>

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "platform/nxopen/uf_types.h"

// A plane record through point normal to normal. 0; -1 memory; -2 zero normal.
int plane_from_point_normal(const double point[3], const double normal[3], gco::plane** out);
// A NURBS psurface from NX B-surface data (poles x w, y w, z w, w; u fastest). 0; -1, -2,
// -3 on failure.
int bsurface_to_psurface(int nu, int nv, int ku, int kv, int closed_u, int closed_v,
                         const double unused[4], const double* knots_u, const double* knots_v,
                         const double* poles, gco::psurface** out);
// Packed RGB of an NX colour index, -1 when NX cannot give it.
int get_ug_colour_rgb(int colour);
// The colour's name; empty when it has none.
std::string get_ug_colour_name(int colour);
// Adds MATERIAL_NAME (60000); an existing one is replaced only with replace set (1), else -1.
int set_material_name_attr(gco_block* block, int gco_id, const char* name, int replace);
// The read-leg line of one entity.
void log_processed_ug_entity(tag_t tag, int layer, const char* word, int gco_id, int colour);
