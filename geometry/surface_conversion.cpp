// The conversions declared through surface_conversion.h are built in
// surface_to_psurface.cpp.
#include "geometry/surface_conversion.h"
