#pragma once
// Steps of stroking an NX dimension (RD_dimension2_stroke_UG, declared in
// pmi/pmi_stroke_services.h): its own lines, arcs and arrows read, its texts rendered by NX
// into "render txt" graphics, hole-callout lines above its text.

#include <string>
#include <vector>

#include "platform/nxopen/uf_drafting.h"

// The picture number of a stroked dimension of NX type `nx_type`: 100 x dim_type + sub_type
// of the type's kind; a type outside the table keeps dim_type 24 and sub_type -1 (2399).
// [out] dim_type the record's.
int stroked_dimension_picture(int nx_type, int* dim_type);

// The line as handed to NX: on a reference dimension, an NX text of type 5, or of type 1 on
// a dimension of caller's sub-type 1, 2 or 3, gets "(" in front unless it holds one and ")"
// behind unless it holds one; any other line is itself.
std::string reference_bracketed_line(const std::string& line, int text_type, int subtype, int reference);

// The labels of the texts for the unicode attribute, in text order (`order` indexes into
// texts): types 1 and 2 "DIM", 6 and 7 "FCF" when the first line holds "<&90>" else "TXT",
// any other type "DIM" on the first text only; a label equal to the last one set is
// cleared.
std::vector<std::string> dimension_text_labels(const nx_drf_draft_aid_text_info* texts,
                                               const std::vector<int>& order);

// The order the texts are rendered in: NX's; with `sort` and more than one text, from top to
// bottom (descending origin y) and, among texts whose y differs by less than 1e-5, from left
// to right, each exchange logged.
std::vector<int> dimension_text_order(const nx_drf_draft_aid_text_info* texts, int n, bool sort);
