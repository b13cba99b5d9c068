#pragma once
// The NX reader's datum axes, datum planes and plane-like surfaces as GCO records: a lone
// datum axis becomes a two-point string marked "CSYS_TYPE" "Axis" (the NX writer makes a
// datum axis of such a string again).

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Code of the CSYS_TYPE attribute.
constexpr int UG_CSYS_TYPE_CODE = 10161121;
// Length of an axis whose size and box NX cannot give.
constexpr double UG_DATUM_AXIS_DEFAULT_LENGTH = 100.0;

// A standalone datum axis (196, of a DATUM_AXIS feature) as a string at the block's count
// from its origin over its length along its direction, in run units; id the tag, header
// (type 3, `layer`, 'm', 'y', 'n' when blanked, 'n') and CSYS_TYPE "Axis". The length is
// NX's axis size, else its box diagonal, else 100 (not scaled). 0 when made (the box
// query's status when the length fell back to 100); -1 nothing made (display properties
// or axis parameters unreadable, an axis of another feature, one the block holds already);
// NX's status when its feature cannot be asked; 0 and nothing made for an axis without one.
int RD_datum_axis_UG(tag_t tag, int layer, gco_block* block);

// A datum plane (197) through get_datum_plane_data, whose result it returns; layer unused.
int RD_datum_plane_UG(tag_t tag, int layer, gco_block* block);

// Fills slot->record from a B-surface (43: psurface, GCO type 7, "bsurface") or a plane (46:
// plane, 22, "plane"). [out] gco_type and word for those; nx_type always. The reader's
// result, or -1 with "Error - unsupported surface type %d" for any other type. The caller
// makes the header and counts the slot.
int RD_surface_UG(tag_t tag, gco_slot* slot, int* gco_type, const char** word, int* nx_type);
