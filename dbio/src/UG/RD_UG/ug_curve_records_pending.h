#pragma once
// Routines of the NX reader not built yet (their bodies report "not available in this build"
// and fail), and the headers of the built ones the curve records use.

#include <string>

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "platform/nxopen/uf_types.h"

#include "dbio/src/UG/RD_UG/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/ug_plane_bsurface.h"

// Adds MATERIAL_NAME (60000); an existing one is replaced only with replace set (1), else -1.
int set_material_name_attr(gco_block* block, int gco_id, const char* name, int replace);
// The read-leg line of one entity.
void log_processed_ug_entity(tag_t tag, int layer, const char* word, int gco_id, int colour);
