#pragma once
// Sub-records every REZUR dimension writer shares: the dimension kind (4448), its view
// (2720), the value format (4544), the text placement of linear dimensions (4512), and the
// view numbers and drawing membership of a dimension entity.

#include <vector>

struct entity_header;
struct gco_block;
namespace gco {
struct dimension2;
}

namespace rezur_write {

struct datum_pair_4x;
struct dim2_element_lists;

// REZUR view number of the view with the picture number: 0 when drawings are not written
// as views, -1 when no view has it (or no table is set up).
int map_view_number_4x(int picture_number);

// Leading and trailing symbol codes of the value text (1 "R" or "r", 2 the code 131).
void dim_symbol_codes_4x(const gco::dimension2* d, const dim2_element_lists& lists, int* leading,
                         int* trailing);

// The words of sub-record 4448 for the dimension of the slot. Linear dimensions take the
// side code of the first pair (its ones digit stored back) and may have their dim_angle set
// (0 for horizontal, 90 or 270 for nearly so); a projection angle that is not orthogonal
// to it is refused. [out] first, *real, *single_form, last. 0 or -1 (message written).
int dimkind2_words_4x(int gco_id, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                      const dim2_element_lists& lists, int first[3], double* real, int* single_form,
                      int last[3]);
// Writes the dimension-kind sub-record 4448, and 2720 (5, V) when the view number V of the
// dimension is above 0. 0 or -1.
int dw_dimkind2_4x(int gco_id, gco_block* block, int count, std::vector<datum_pair_4x>* pairs,
                   const dim2_element_lists& lists);
// The value-format sub-record 4544. 0 or -1.
int dimval_4x(const gco::dimension2* d);
// Counts and values of the text-placement sub-record 4512 of a linear dimension, from the
// first dimension line and the datum distance of the first pair. [out] reals1 (2), reals2 (1).
void dim_text_place_4x(const gco::dimension2* d, int first_line, double datum_distance, int* k1,
                       double reals1[2], int* k2, double reals2[1]);
// Writes 4512 from dim_text_place_4x. 0 or -1.
int dw_dim_text_place_4x(const gco::dimension2* d, int first_line, double datum_distance);

// A view annotation (class 'v') becomes a drawing entity of the current drawing.
void dim_drawing_membership_4x(entity_header* header);

}  // namespace rezur_write
