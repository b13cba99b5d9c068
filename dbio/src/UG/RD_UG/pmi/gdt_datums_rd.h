#pragma once
// NX GD&T datums into GCO: a datum feature dimension2 with its faces and datum targets, or
// a group of datum features for a multiple datum.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The gco_id of the entity made for GD&T object `object` (a datum feature dimension2, or a
// group for a multiple datum, its datums reused when read before), or -1 when it is
// neither. Entities go in at *count, which is raised past them.
int RD_GDT_datum_UG(tag_t object, gco_block* block, int* count);

// The gco_id of the datum feature dimension2 made for datum `datum` (its targets before
// it, each a datum target entity); the slot's id is the datum's tag.
int read_gdt_datum_ug(tag_t datum, gco_block* block, int* count);
