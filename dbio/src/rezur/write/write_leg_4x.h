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

// The assembly writer. 1 when the block holds neither a detail nor a design, or its only
// one is a design and c4x_ps_attr is off: the caller writes it as one part. The assembly
// file and its parts are not available in this build: for any other block it reports so,
// sets the write status to 1 and returns -1 (the caller writes nothing).
int write_ps_assembly_4x(const char* output, gco_block* block);

}  // namespace rezur_write
