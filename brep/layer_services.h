#pragma once
// One start-up call that installs every routine a lower layer reaches through a hook:
// the geometry services of the GCO layer, the face transform of the entity transforms and
// the face services of the surface simplification. Programs call it before the read leg.
void install_layer_services();
