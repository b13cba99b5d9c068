#pragma once
// NX drawing member views as GCO drawing views (type 15): display settings, layer bits,
// borders, clipping, scale, the model-to-drawing matrix and where the model origin lands.

#include <cstdint>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Words of a drawing view's layer and entity masks: 257 bits, layers 0-256.
constexpr int UG_VIEW_MASK_BITS = 257;
constexpr int UG_VIEW_MASK_WORDS = 17;

// Clears (on 0) or sets the bit of layer n in a 17-word mask: bit 7 - n % 8 of byte n / 8,
// byte 2w the low byte of word w. Layers outside 0-256 are passed over.
void set_view_layer_bit(uint16_t mask[UG_VIEW_MASK_WORDS], int layer, int on);
// 1 when the layer's bit is set, 0 when clear or outside 0-256.
int view_layer_bit(const uint16_t mask[UG_VIEW_MASK_WORDS], int layer);

// The factor from the part's units to the drawing's: unit factor 1 (millimetre part) or 25.4
// (inch part), drawing units code 1 inches, 2 millimetres. Other pairings: 1.
double drawing_unit_factor(double unit_factor, int units_code);

// One member view of drawing `drawing_name` (tag, units code 1 inch, 2 mm) into the next
// slot (*count, advanced on success). With the disclosure filter on, a view whose disclosure
// flag is 0 is passed over. 0 read or passed over, else the failing NX call's status.
int RD_drawing_view_UG(const char* drawing_name, tag_t drawing, int units_code,
                       const char* view_name, tag_t view, gco_block* block, int* count);
// The reading itself: a view already in the first *count slots is not read again (0).
int Read_drawing_view_UG(const char* drawing_name, tag_t drawing, int units_code,
                         const char* view_name, tag_t view, gco_block* block, int* count);

// The boolean value of the view's "NX_Disclosure" user attribute; 0 when it has none.
int is_publish_for_disclosure(tag_t view);
