#pragma once
// Copying an annotation's graphics into its rendered form, with each graphic's terminator
// symbols stroked into lines right after it, and copying its datum references.

namespace gco {
struct dimension2;
}

// Appends to output copies of source's graphics: first the leader and dimension lines
// (type 0 or 2, sub_type 0), each without symbol indexes and followed by its stroked
// symbols, then every other graphic copied whole (indexes kept) and followed likewise.
// Always 0; a source without graphics changes nothing.
int stroke_copy_dim2_graphics(const gco::dimension2* source, gco::dimension2* output);
// When source has datum entries and output has none, output gets copies of all of them.
// Always 0.
int copy_dim2_datums(const gco::dimension2* source, gco::dimension2* output);
