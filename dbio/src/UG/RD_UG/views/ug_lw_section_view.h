#pragma once
// A lightweight section view's section as the model-view reader records it: clip planes,
// section datum plane, section bodies (with trim_section_bodies), solids hidden, section
// curves and their extents.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int ATTR_CODE_SECTION_CORNERS = 201612016;
constexpr int ATTR_CODE_SECTION_ORIGIN = 20161220;
constexpr int ATTR_CODE_SECTION_EXTENTS = 20161222;

// What NX's section builders give for one section.
struct ug_lw_section_data {
  int type = 0;        // 0 one plane, 1 two parallel planes, 2 box; others: one plane
  int clip_type = 0;   // 1: a clip slice (one-plane sections only)
  int show_clip = 1;
  int cap_shown = 1;   // as NX reports it (the cap setting may override)
  double cap_rgb[3] = {1, 0, 0};  // 0 to 1
  // The active planes as NX gives them: plane 0 (plane sections), axes 1-3 (box) at 0-2.
  double origin[3][3] = {};
  double normal[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  double thickness[3] = {0, 0, 0};
  double datum_origin[3] = {0, 0, 0};
  double corners[12] = {};
  std::vector<tag_t> curves;  // section curves of plane 0
};

// Records section `d` of model view `view` on its view_3d at slot *index (Part steps from
// the section type on): marks the slot (second id -999), writes CLIP_PLANE_ORG/NORM, builds
// section bodies when the run asks for them, hides the solids they replace, reads the
// section curves and SECTION_EXTENTS. *index ends on the last slot filled. 0.
int read_lw_section_view(tag_t view, gco_block* block, int* index, const ug_lw_section_data& d);
