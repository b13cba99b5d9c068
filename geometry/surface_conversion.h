#pragma once
// Surface conversions of the curve library that the surface routines call (tabulated
// cylinder re-trimming, ruled surface to psurface); they live in surface_to_psurface.h.

#include "geometry/surface_to_psurface.h"
