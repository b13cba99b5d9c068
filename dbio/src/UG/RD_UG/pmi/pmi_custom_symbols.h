#pragma once
// The geometry NX's text rendering leaves out of three PMI annotations' dimension2: a custom
// symbol's strokes (the symbol smashed inside NX under an undo mark, read, and undone), a 3D
// centreline's segment (its end points from NX's object listing) and, for the run log only,
// a cutting plane symbol. `running_index` is the index of the annotation's slot on entry;
// new entities go after it as the curve routines say (pmi_dim2_curves.h).

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// get_custom_data_pcurves with pmi_pcurves on, else get_custom_data. 0.
int get_pmi_custom_data(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index);
// Smashes custom symbol `tag` and reads its lines and arcs as graphics, its sketches' lines,
// and its drafting aids through the annotation reader (shifted into the text's plane when
// orient_pmi_in_view is on and their matrix differs). Every sub-text takes the lettering
// colour. The smash is undone on every exit, exceptions included (a failed undo is logged).
// 0.
int get_custom_data(tag_t tag, gco::dimension2* d);
// The same with lines, arcs and conics as pcurve entities, sketches as pcurves, and the
// symbol's leaders after it (also when it cannot be smashed). 0.
int get_custom_data_pcurves(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index);

// Lists centreline `tag` into a file made by mkstemp (prefix "tstmp") in the temporary
// folder (removed on every path), reads its start and end points from it and adds the
// segment between them as pcurves (add_points_as_pcurves_to_dim2) after the running index.
// The first sub-text takes the centreline's colour, the first text the origin and the
// identity. Outside an NX session standard output goes to /dev/null during the listing. 0.
int get_centerline_data(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index);

// [out] point: x, y and z of the block of NX listing `path` that starts at the first line
// holding `keyword`: the first line from there holding "XC" and the two after it, each the
// number after the line's last "=". 1 when found; 0 (point untouched) for no file, no
// keyword, a missing line or one without "=" or a number after it. Lines are read in pieces
// of at most 396 bytes.
int get_listing_point(const char* path, const char* keyword, double point[3]);

// Writes what NX tells of cutting plane symbol `tag` (its view and view type, its annotation
// plane's tag and type, asked twice, and its views) to the run log's debug class; changes
// nothing. 0.
int get_cutting_plane_symbol(tag_t tag, gco::dimension2* d, gco_block* block, int* running_index);
namespace NXOpen::Annotations {
class CuttingPlaneSymbol;
}
// The lines of get_cutting_plane_symbol for the symbol's wrapper (null: none). NX exceptions
// reach the caller.
void log_cutting_plane_symbol(NXOpen::Annotations::CuttingPlaneSymbol* symbol);
