#pragma once
// Drawing (REZUR type 102) and view (type 104) records of the drawing realm into the GCO
// drawing and view records, with the view's model-to-draw transformation, depth range
// and masks.
//
// Both readers work on the current part of the record layer (rezur_part_file.h), leave no
// record open and the model realm selected afterwards, and fail with -1 and no message
// (the entity loop reports the entity); *out is untouched on failure.

#include <cstdint>
#include <vector>

#include "gco/records/drawing.h"
#include "gco/records/view.h"

// Words of a 256-bit mask.
constexpr int kRezurMaskWords = 16;

// [in] words: the first 16 words of a 1044 or 1045 list (fewer: -1, out untouched).
// [out] out: each word bit-reversed (bit 0 becomes bit 15); for a layer mask the top bit
// of the last word is cleared before. 0 or -1.
int rezur_mask_words(const std::vector<int>& words, bool layer_mask, uint16_t out[kRezurMaskWords]);

// Drawing entity n (an absolute drawing-realm number): name, drawing number (1022), units
// (10 x the unit real, 5600), extents (1024), scale, the views (2304 104: zero entries
// dropped, the rest made absolute), and the layer and entity masks of the mask record
// whose relative number is the drawing number (REZUR type 103, 5536 1044 and 1045 of at
// least 16 words). Both dates are the part file's modification time.
// [out] *out a new record (create_drawing mode 1000). 0 or -1.
int read_drawing_4x(int entity, gco::drawing** out);

// View entity n: its drawing D (2304 102, relative), the name and D's scale s, the view
// number (1042), blanked flag (1043, 0 when absent), rotation and scroll (5056 1046),
// depth offset (5056 1048, real 11; 0 when absent), sheet transform (5056 10411), scale u
// (5216 1047; 1 when absent), extents and depth (5408), draw values (5344; 0 when absent)
// and masks (5536 1044, 1045). With f = part unit factor / s: origin from the scroll
// (sx u f, sy u f) through the sheet transform, depth range / (u f) - dz, model-to-draw =
// sheet matrix x rotation. A zero s, u or f, or a short list, is -1.
// [out] *out a new record (create_view mode 1601, draw data 0); *visible (may be null)
// 'n' for a blanked view, else 'y'. 0 or -1 (both untouched).
int read_view_4x(int entity, gco::view** out, char* visible = nullptr);
