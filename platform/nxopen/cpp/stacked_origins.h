#pragma once
// Stacked associative origins of annotations (fixture-set, session only). Internal to
// platform/nxopen.

#include "platform/nxopen/uf_types.h"

// [out] on, alignment: the live annotation that `annotation`'s origin is stacked on and the
// alignment. False when it has none or that annotation is dead.
bool nxk_stacked_origin_of(tag_t annotation, tag_t* on, int* alignment);
