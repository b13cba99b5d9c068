#pragma once
// The text appearance of a sketch dimension's dimension2, from the NX annotation
// preferences of the dimension object.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Gives d->text[0] (which must exist) one sub-text sized, spaced, coloured and set in the
// font of the dimension's preferences, and its angle and placement. The font name is
// copied bounded (15 characters); a failed font-name query leaves it as it was. No result.
void set_sketch_dim_text(gco::dimension2* d, tag_t dimension);
