#pragma once
// Installs the geometry layer's routines behind the hooks of gco/geometry_services.h, so
// that the drafting, view and material routines of the GCO layer reach them. Programs call
// it once at start-up, before the read leg.

// Installs every geometry service built so far (block extents, curve end points, the nearest
// surface point, material properties and colours); the others keep their "not available in this build" stand-ins.
void install_geometry_layer_services();
