#pragma once
// The four NX assorted-parts lists of one object as the writers collect them.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// The working lists; the NX lists point into them once everything is collected.
struct ap_lists {
  std::vector<nx_drf_ap_arc> arcs;
  std::vector<std::vector<double>> segments;
  std::vector<nx_drf_ap_arrow> arrows;
  std::vector<std::string> strings;
  std::vector<double> origins;  // x, y per text
  nx_drf_assortpart_arc nx_arcs;
  nx_drf_assortpart_line nx_lines;
  nx_drf_assortpart_arrow nx_arrows;
  nx_drf_assortpart_text nx_texts;
  std::vector<nx_drf_ap_line> lines;
  std::vector<nx_drf_ap_text> texts;
};

// Initialises the NX lists, reporting a failing initialisation.
void init_assortpart_lists(ap_lists* l);
// Points the NX lists at what was collected (a list stays empty without elements).
void fill_assortpart_lists(ap_lists* l);
// The dimension2 of slot gco_id among the first count, or null.
gco::dimension2* assorted_dimension_of(gco_block* block, int count, int gco_id);
