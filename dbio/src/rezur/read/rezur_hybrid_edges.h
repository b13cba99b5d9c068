#pragma once
// Edge data of a B-rep solid read from REZUR 5 Data Exchange data.

#include "gco/block.h"

// For every face of the solid in slot (its slot id above 0; nothing otherwise): the
// degenerate edge-use check, check_plane_vectors on a plane surface, the uv edge data
// (generate_face_edge_data, tolerance 1e-4), the ruled-surface extension, the surface range
// fitted to the face, and for a face that was on a ruled surface the edge data once more.
// Faces or surfaces outside the block are skipped. Returns the number of edge-data
// generations that failed.
int process_hybrid_solid_edges(gco_block* block, int slot);
