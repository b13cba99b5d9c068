#pragma once
// Properties of PMI entities that the run's PMI fidelity level asks for (keyword
// pmi_if_level): at level 2 the fidelity properties of a stroked entity, above 0 the PMI
// counts of a model view.

#include "gco/block.h"

class JtkPMIGenericEntity;

// At fidelity level 2, adds to entity (the PMI written for annotation gco_id)
// "CAD_PMI_ASSOCIATED_GEOM_AREA" ("%.16g mm2": the summed area of the faces the annotation
// names by its AT-TYPE text or datum list), "CAD_PMI_ASSOCIATED_GEOM_LENGTH" ("%.16g mm":
// the summed length of the edges it names) and "CAD_PMI_STRING" (getCadPmiString; left out
// when that fails). A face or edge whose size cannot be had counts 0. The number of
// properties added (0 below level 2).
int add_pmi_fidelity_properties(gco_block* block, int gco_id, JtkPMIGenericEntity* entity);

// The annotation kind words of the fidelity text, by dim_type: "DIM", "TXT", "FCF", "DTM",
// "TGT", "SRF", "WLD".
const char* pmi_kind_word(int dim_type);

// With a fidelity level above 0, adds to the model view of view view_gco_id one property
// "CAD_PMI_<kind>_COUNT" ("%d") for each kind among the live annotations its
// view_visible_pmi attributes (30301) name, in the order of pmi_kind_word's list. The
// number of properties added.
int add_pmi_count_properties(gco_block* block, int view_gco_id, JtkPMIGenericEntity* view);
