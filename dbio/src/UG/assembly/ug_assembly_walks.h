#pragma once
// Walks of the written assembly's component tree, run after the parts are complete, and the
// part-level layer and model-reference-set services. Walk faults go to standard output and
// the walk still returns 0.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Gives each listed ditto (gco ids) found under the displayed part's root component, at any
// depth, the tag of its part occurrence as tg_id. 0.
int reset_assembly_occ_tg_ids(tag_t part, gco_block* block, const std::vector<int>& dittos);
// Colours the occurrences of the listed dittos with their COLOUR, at any depth. 0.
int cycle_and_colour_assembly_occs(tag_t display_part, gco_block* block,
                                   const std::vector<int>& dittos);
// Blanks the occurrences of the listed dittos (not looking below a blanked one). 0.
int cycle_and_blank_assembly_occs(tag_t display_part, gco_block* block,
                                  const std::vector<int>& dittos);
// [out] statuses[1..256] from 256 values (layer 1 first): the first 1 gives 1 (work layer),
// later 1s give 2 (selectable), every other value 4 (invisible).
void layer_statuses_from_list(const std::vector<int>& states, int statuses[NXK_MAX_LAYER + 1]);
// Sets the work part's layers to those statuses in one call. The NX status (NX refuses a
// mask without a 1: the work layer cannot be made invisible).
int set_layer_status_from_list(const std::vector<int>& states);
// Puts every solid and sheet body of `part` (occurrences aside) into its model reference
// set, creating one under the customer default name when it has none. 0, 1 when it has
// none and no default name is given, or an NX status.
int check_solid_ref_sets(tag_t part);
// Copies each component instance's attributes onto its part occurrence, depth first from
// the part's root occurrence. The status of the last copy; 0 without a root occurrence.
int list_component_data(tag_t part);
