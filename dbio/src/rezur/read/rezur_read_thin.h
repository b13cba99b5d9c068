#pragma once
// Interfaces of the REZUR readers that later work builds (B-rep solids and their checks,
// dimensions), in a thin form:
// where the input they need is absent, or their option is off, they do what the full
// routine does then; with work to do they report "<routine> - ... not available in this
// build" as an error (read error flag set) and fail, leaving the block unchanged.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
// The solid topology check and the shell split, which the solid pass calls with these.
#include "dbio/src/rezur/read/rezur_solids.h"

// The property routines, once thin here.
#include "dbio/src/rezur/read/rezur_properties.h"

// The dimension reader, once thin here.
#include "dbio/src/rezur/text/dimension_reader.h"

// ---- drawings and views, once thin here ----
#include "dbio/src/rezur/read/rezur_drawing_selection.h"
#include "dbio/src/rezur/read/rezur_drawings.h"
#include "dbio/src/rezur/read/rezur_visibility.h"

// ---- B-rep solids ----
// The solid readers and the native edge pass, once thin here.
#include "dbio/src/rezur/read/rezur_solid_readers.h"
#include "dbio/src/rezur/read/rezur_hybrid_edges.h"
// The whole-block checks, once thin here.
#include "dbio/src/rezur/read/rezur_block_checks.h"

// Forgets which warnings were written (tests, next run).
void reset_rezur_thin_warnings();
