#pragma once
// Feature control frames of GD&T annotations on written faces.

#include <vector>

#include "gco/block.h"

// The frame starting at row *text (from 1) of annotation list[position]: that row and every
// following row of the same characteristic, each with the datums of its relation group
// (from *frame). The frame goes on the tolerance feature of exactly the annotation's faces,
// else on a new one named "#" and the reference face's gco id. On return *text is the last
// row used and *frame the group after the last one used. 0 (an NX refusal is reported and
// still gives 0), or -1 when the faces, their feature type or the row's type cannot be had
// (message; the attachments become datum entries).
int create_gdt_fcf_ug(gco_block* block, int count, const std::vector<int>& list, int position,
                      int* frame, int* text);
