#pragma once
// Terminator symbols of an annotation (arrows, dots, crosses, squares ...) drawn as line and
// arc graphics (type 3). Symbols are read from `source`; graphics go to `output` at the
// running index *next, which comes back past the last graphic made (output's ngraphics
// grows with it). Arrows and triangles align with the leader line they sit on among the
// output's graphics before *next, and that leader's end moves to the symbol's base.

namespace gco {
struct dimension2;
struct graphics;
}  // namespace gco

// Strokes the symbols that graphic `graphic` of source lists. A symbol that already has
// graphics, or of a type that is not stroked (6 X, 7 '/'), is passed over with an
// information line. Always 0; a graphic index outside source's list does nothing.
int stroke_dim2_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int graphic);
// The one-record form: symbols and graphics of the same record.
int stroke_dim2_symbol(gco::dimension2* record, int* next, int graphic);

// Symbol strokers: 0, or -1 (information line, nothing made) for a symbol of another type
// or an index outside source's symbols.
int stroke_arrow_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
int stroke_circle_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
int stroke_cross_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
int stroke_plus_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
int stroke_triangle_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
int stroke_square_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol);
// Nine fill lines of the triangle (apex, base corner p0, base corner p1) in the symbol's
// style: for t = 0.1 .. 0.9 from p0 + t (apex - p0) to p1 + t (apex - p1).
void stroke_fill_lines(gco::dimension2* output, int* next, const double corners[3][2],
                       const gco::dimension2* source, int symbol);

// Inserts g (taken over) into output's graphics at *next (clamped to 0..ngraphics) and
// advances *next. 0, or -1 for a null output or graphic (g is then freed).
int insert_dim2_graphic(gco::dimension2* output, int* next, gco::graphics* g);
