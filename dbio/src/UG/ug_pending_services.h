#pragma once
// Minimal forms of three writer-driver services that the colour, mapping-file and attribute
// code needs before the driver's own land: NX error lines, the mask-file filter and the
// diagnostics switch. Each is to be replaced by the driver's routine of the same meaning.

#include "gco/block.h"

// The NX error line of a failed call: 0 at once for status 0; otherwise "ERROR : <routine>
// - <NX message>" when NX has a message for the status, nothing when it has none. Returns
// the status.
int ug_report_uf_error(const char* routine, int status);

// 1 when the live slot's entity passes the mask file (every entity passes without one):
// the flag of its mask class times the flag of its layer; 0 otherwise and for a slot that
// is not live.
int ug_entity_in_mask(gco_block* block, int gco_id);

// 1 when QVL_DEBUG is set (any value), else 0.
int ug_diagnostics_on();
