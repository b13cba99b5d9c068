#pragma once
// NX model views read into GCO view_3d entities (type 46): centre, scale, orientation, XY
// window, Z clip, perspective distance and the view's own layer mask; the model-view reader
// completes each one (camera, fitting, sections).

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads model view `view` (named `name`) unless the disclosure filter is on and the view is
// not published for disclosure (0 then, nothing read). Otherwise Read_view_3d_UG's result.
int RD_view_3d_UG(tag_t view, const char* name, gco_block* block, int* count);

// Makes the view the work view and reads it into slot *count (the block grown when full;
// its count covers the slot): id the view tag, second id 0, header 46 'm' 'y' 'y' 'n'. The
// slot index with *count advanced by one, or -1 (nothing added) when the work view cannot be
// set or the centre, scale or matrix cannot be read.
int Read_view_3d_UG(tag_t view, const char* name, gco_block* block, int* count);
