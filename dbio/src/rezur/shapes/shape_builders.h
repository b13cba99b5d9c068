#pragma once
// The shape builders of the procedure-file keyword table. Each reads its keywords (lower
// case "name=value" pairs joined by ','; cut up in place), places the shape with the
// section's origin and frame (rows X, Y, Z; both read and written) and appends one B-rep
// solid (type 26, with its faces, edges, vertices, curves and surfaces) to block. Lengths
// are in procedure-file units of unit_size millimetres. Each returns 0 when the solid was
// appended, nonzero otherwise.

#include "dbio/src/rezur/shapes/basic_shapes.h"
#include "dbio/src/rezur/shapes/econ.h"
#include "dbio/src/rezur/shapes/elbows.h"
#include "dbio/src/rezur/shapes/grrt.h"
#include "dbio/src/rezur/shapes/grtr.h"
#include "dbio/src/rezur/shapes/mitres.h"
#include "dbio/src/rezur/shapes/reducers.h"
#include "dbio/src/rezur/shapes/rrel.h"
#include "dbio/src/rezur/shapes/toroid.h"
#include "gco/block.h"

