#pragma once
// The headers of the routines the curve records use from other pieces of the reader.

#include <string>

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "platform/nxopen/uf_types.h"

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/curves/ug_plane_bsurface.h"
