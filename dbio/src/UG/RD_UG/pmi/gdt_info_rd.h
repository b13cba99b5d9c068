#pragma once
// NX tolerance features (251) read into GD&T dimension2s from their data (size tolerance,
// frames, values, datums, faces), or as their stroked display instances merged onto one
// plane; and the small services of the dispatch around them.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// [out] name: the name of NX tolerance type `type` (" UF_GDT_..._TYPE", or " Unknown
// tolerance type %d"); the buffer holds at least 50 bytes.
void gdt_tolerance_type_name(int type, char name[50]);

// Flags of a feature's tolerance types, in list order: size_req 1 from a size tolerance (6)
// or directed dimension (9) while 0, -1 from a geometric tolerance (5), which wins; dir_req 1
// with a directed dimension; area_req 1 with a datum target of type 7.
void gdt_tolerance_flags(const int* types, int n, int* size_req, int* dir_req, int* area_req);

// 1 when any of the nine elements differs by more than 1e-5, else 0.
int orient_matrices_differ(const double a[9], const double b[9]);

// The error line "Error for UG id %d ident %s type %s\n" with the object's NX name (at most
// 79 characters), or "Error for UG id %d type %s\n" when it has none.
void report_ug_id_error(tag_t tag, const char* type_text);

// The dispatch's call of the PMI tree naming: get_pmi_instance_names with the same
// arguments, and its result.
int set_pmi_tree_names_entry(gco_block* block, int count, const tag_t* skip, int nskip);

// Moves the parts of display instance record t into GD&T record r (gco id rid, for the
// log): r's graphics when it has none, its terminator symbols when it has none and
// with_symbols is set, its texts when it has none or when the nine elements of its first
// text's orient add up to less than 0.1 in absolute value (r's texts then freed). t keeps
// what was not taken.
void take_gdt_instance_parts(gco::dimension2* r, int rid, gco::dimension2* t, int with_symbols);

// Merges the stroked dimension2s of slots first+1 .. *count-1 into slot first when they lie
// on its plane (first texts' orient within 1e-5, origin z within 1e-4): graphics moved,
// with pmi_attr "\x" and each one's PMI_POLYLINE_UNICODE text appended to first's (length
// and centre renewed), the later entities deleted. Other entities among them (the conics
// of tilted render arcs) stay, moved down after slot first with their graphics' dim_conic
// renumbered, and *count (and the block's count) ends past them. 1 when merged, else 0.
int merge_gdt_stroked_instances(gco_block* block, int first, int* count);

// Reads tolerance feature `feature` into GD&T dimension2s at *count (raised past them):
// datum identifiers (through RD_GDT_datum_UG, once), one record for a size tolerance or
// directed dimension, else one per feature control frame with its rows, datums and the
// size tolerance first; each takes its display instance's graphics, symbols (frames) and
// texts. The NX subtype is not used. 0.
int RD_GDT_info_UG(tag_t feature, int subtype, gco_block* block, int* count);

// Strokes the display instances of tolerance feature `feature` at *count (raised past
// them), one kind per tolerance type, and merges them into one record when they lie on one
// plane. The NX subtype is not used. 0.
int RD_GDT_stroke_info_UG(tag_t feature, int subtype, gco_block* block, int* count);
