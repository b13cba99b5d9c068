#pragma once
// The data preparation pass before a GCO block is written as a REZUR part: curves simplified
// and normalised, B-rep solids checked and their faces' uv edge data rebuilt and aligned,
// solids that cannot be written as solids broken into one open solid per face, ruled
// surfaces made NURBS, drawings scaled and emptied of views without content, layers brought
// into 0-254, colours mapped to REZUR numbers and TAG names made valid REZUR tags.

struct gco_block;

namespace rezur_write {

// Changes the block in place and may append slots. [in/out] errors: raised once per solid or
// face error. Sets the run's error flag (run_status.write_status) for approximate uv curves,
// colour-mapping and tag-name failures. Never stops: 0.
int fix_gco_data_4x(gco_block* block, int& errors);

}  // namespace rezur_write
