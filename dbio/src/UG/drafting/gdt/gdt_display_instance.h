#pragma once
// Display instances of NX GD&T features, made only when QV_CREATE_DISPLAY_INSTANCE is set.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// A display instance of NX GD&T feature `feature` for annotation gco_id, attached at NX
// object `attach`, of NX instance type `type`, in the work view; its origin the first text's
// and its attach point by the terminator symbol or the attachment's point nearest the text.
// The WCS is moved to the text's axes meanwhile and given back. The instance's tag; 0 when
// QV_CREATE_DISPLAY_INSTANCE is unset; -1 on failure.
int create_gdt_display_instance_ug(gco_block* block, int gco_id, int attach, tag_t feature,
                                   int type);
