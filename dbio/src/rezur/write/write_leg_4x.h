#pragma once
// The entry of the REZUR write leg for one part, as the program drivers and the assembly
// writer call it, and the assembly writer's entry.

struct gco_block;

namespace rezur_write {

// Writes the block as one REZUR part in the folder `output`. Clears the write-warning
// word; grows the block by 4 x count + 100 slots when its capacity is below 5 x count +
// 200 (the writer adds entities of its own); while read_options.draft_mode is not above 0
// the first standalone drawing, dimension2 or cross hatch sets it to 1; runs the data
// preparation (the write status becomes 1 when it reports errors) and the writer main with
// the keywords' precision and REZUR 5 code. -1 when the block cannot be grown (reported),
// else the writer main's result.
int put_4x_gco_block(const char* output, gco_block* block);

// The standalone 3D views of the block, which the writer has no form for: counted in the run
// log ("WARNING : <n> 3D views not written ..."), no loss. The count.
int count_3d_views_left_out_4x(const gco_block* block);

// The assembly writer (assembly/ps_assembly_4x.cpp). 1 when the block holds neither a
// detail nor a design, or its only one is a design and c4x_ps_attr is off: the caller
// writes it as one part; 1 also after a failed angle calculation (nothing of the assembly
// written). Otherwise the assembly folder with `_ps` and a part per detail and mirror use,
// written beside the target and put in its place whole (assembly/assembly_folder.h): 0 (-2
// when no part held geometry), or the first failure's result with the write status 1 (a
// `_ps` failure or a refused earlier folder: -1, no part written).
int write_ps_assembly_4x(const char* output, gco_block* block);

}  // namespace rezur_write
