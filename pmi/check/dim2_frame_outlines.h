#pragma once
// Frames text by text: a feature control frame's frame moved to its compartments (a
// two-line one made composite or split into two one-line frames); any other text's frame
// outline drawn from the dimension extents, the leaders trimmed to it, split-circle texts
// laid out on their two halves and texts centred in circles and rhombi.

#include "pmi/check/dim2_check.h"

// Stage of the record check; texts it appends are walked too.
void check_dim2_frame_outlines(dim2_check& c);
// Moves sub-texts j..end of text t into a new below text (type 10) on one line, text t
// rising by two heights of sub-text j; the new text gets a copy of t's frame, an entry
// (characteristic), and a place in frame_list. 0, or -1 with nothing changed when j names
// no sub-text or memory runs out.
int split_fcf_text(dim2_check& c, int t, int j, int characteristic);
