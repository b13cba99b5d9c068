#pragma once
// Section bodies of a lightweight section view: each solid shown in the view is intersected
// with the section's box or trimmed (split) at its plane inside the NX part, the pieces are
// read into the GCO block as solids of that view only, and the NX part is taken back to how
// it was (undo mark, every exit).

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int ATTR_CODE_SECTION_VIEW_SOLID = 20210122;

// The solids of the view to section: NX tags and gco ids (-1: no GCO solid), n of each.
struct ug_section_targets {
  const int* gco_ids = nullptr;
  const tag_t* tags = nullptr;
  int count = 0;
};

// Box section. Planes k = 0..5 (X high, X low, Y high, Y low, Z high, Z low) at points[3k],
// normals[3k]; edge directions by rows; one thickness per axis. For each target: a box tool
// from the corner of the three low planes along the edges, intersected with the target; the
// pieces read behind *index (TAG the view name, state 2 in view_id); the target hidden in
// the view (state 0) unless no tool could be made. *index ends on the last slot filled. 0.
int create_body_rep_of_box_section(tag_t view, int view_id, gco_block* block, int* index, tag_t body,
                                   const double edges[9], const double points[18], const double normals[18],
                                   const double thickness[3], const ug_section_targets& targets, int layer,
                                   int cap_colour, int cap_shown);

// One-plane or two-parallel-planes section at plane 0: each target split (or trimmed) at the
// plane, for a clip slice again at the parallel plane behind it; the pieces behind read
// (TAG "<view>_<gco id>", QV_ATTR_SECTION_VIEW_SOLID, state 2). Nothing when the cap is not
// shown (0). 0; -1 when a section datum plane cannot be made.
int create_body_rep_of_plane_section(tag_t view, int view_id, gco_block* block, int* index, tag_t body,
                                     const double points[18], const double normals[18],
                                     const ug_section_targets& targets, int layer, int cap_colour, int cap_shown,
                                     int clip_slice, double thickness);

// Intersects promoted body `promoted` with `tool` through the boolean builder. [out] result:
// the solid bodies of the committed features and the bodies of their faces. 0, or -1 when
// the builder does not validate or NX throws. The caller's undo mark takes the part back.
int intersect_promoted_body(tag_t promoted, tag_t tool, std::vector<tag_t>* result);

// Splits `body` with datum plane `dplane` (normal, point) and keeps the solid pieces whose
// centre lies behind the plane or on it. [out] kept. The NX status of the last call (0 on
// success); a body of 0 gives 0 and nothing kept.
int split_body_at_section_plane(tag_t body, tag_t dplane, const double normal[3], const double point[3],
                                std::vector<tag_t>* kept);
