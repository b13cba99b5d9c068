#pragma once
// The procedural figure pass and the plant design look-up are built; this header only
// forwards to them until its last includer moves.
#include "dbio/src/rezur/shapes/procedural_figures.h"
