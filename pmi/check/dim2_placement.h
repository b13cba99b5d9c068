#pragma once
// Text placement of the record check: the texts fitted into the dimension extents box told
// by the source (line counts against its height, the line spacing that fills it, the
// texts of an unframed true dimension laid out around the value text), texts far from the
// box, at another depth or exactly on the value text.

#include "pmi/check/dim2_check.h"

// Width p1.x - p0.x and height p2.y - p0.y of the extents box (after its turn).
inline double dim2_extents_width(const dim2_check_context& x) { return x.extents[2] - x.extents[0]; }
inline double dim2_extents_height(const dim2_check_context& x) { return x.extents[5] - x.extents[1]; }

// Stages of the record check, in the order it runs them.
// The value text's first line spacing against the extents height.
void check_dim2_value_height(dim2_check& c);
// Line counts of the roles against the texts counted; the value text's spacing from the
// extents height (tparam only).
void check_dim2_role_lines(dim2_check& c);
// The texts of an unframed true dimension placed around the value text inside the
// extents; no reports (the placements reach the block only with some counted problem).
void place_dim2_texts(dim2_check& c);
// Absolute roughness texts inside the extents.
void check_dim2_roughness_texts(dim2_check& c);
// Text origins against the box, a common depth and texts lying on the value text.
void check_dim2_text_origins(dim2_check& c);
// The height and line spacing of a multi-line non-dimension text from the extents height.
void check_dim2_note_height(dim2_check& c);
