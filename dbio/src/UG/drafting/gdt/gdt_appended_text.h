#pragma once
// Texts of a GD&T annotation above or below its frame row, as the frame's appended text.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The frame row is the first text with a sub-text starting with a characteristic symbol
// (150-165); each text whose origin lies more than that sub-text's height above or below
// it becomes NX frame fcf's appended text above (0) or below (1), its sub-texts joined as
// NX drafting text. A text without characters is passed over. 0; -1 when no frame row is
// found or memory runs out.
int set_gdt_appended_text_ug(const gco::dimension2* annotation, tag_t fcf);
