#pragma once
// Diagnostic dump of one GCO slot to the run log: its ids, its entity header and its record
// through the object dump of the entity type.

#include "gco/block.h"

// Prints "GCO_DATA OBJECT" with the slot's id and second id, then (when the slot has a
// header) the header dump, then "gco_data.entity = NULL" for a slot without record, or the
// record's object dump by the header's type (types without a dump print nothing more).
// Everything goes through progress_info; the slot is not changed. A record is taken to be
// of its header's type, as everywhere slots are read.
void dump_gco_data(gco_slot slot);
