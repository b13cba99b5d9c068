#pragma once
// Profiles of primitive features: the curves of a linear sweep's contour written in a
// temporary work coordinate system on its profile frame, the profile curves of the basic
// primitives (cylinder, block, cone, sphere) with what their extrusion or revolution needs,
// and a sketch on a profile frame holding written curves. A profile frame is nine doubles:
// origin, X direction, Y direction (Y need not be unit length). The work coordinate system
// is the same after every call as before it, and temporary coordinate systems are deleted.

#include <cstdint>
#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The profile of a basic primitive as NX curves, with what its extrusion (direction, taper,
// limit and offset texts) or revolution (axis point; axis in `direction`) needs.
struct ug_primitive_profile {
  std::vector<tag_t> curves;
  double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::string taper = "0.0";
  std::string limits[2];
  std::string offsets[2] = {"0.0", "0.0"};
  double direction[3] = {0, 0, 1};
  double axis_point[3] = {0, 0, 0};
};

// The profile of primitive gco_id (a psol of kind 3 cylinder, 2 block, 4 cone, 1 sphere).
// 0 with the profile complete; -1 after an error line (degenerate input, no plane, a wrong
// record) or a reported NX failure. Curves made before a failure stay in the part.
int cylinder_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* profile);
int ppiped_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* profile);
int cone_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* profile);
int sphere_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* profile);

// Writes the n contour curves ids (conics, strings, pcurves) in the frame's coordinate
// system. [out] *created and tags[0..*created): the curves made, in list order, packed (a
// curve NX refuses as degenerate, 875136, is skipped with a warning). tags has room for n.
// 0, or -1 (a curve that cannot be written; an NX failure of the coordinate systems, which
// sets the write status).
int wr_contour_curves_ug(int n, const int32_t* ids, gco_block* block, const double frame[9],
                         int* created, tag_t* tags);

// A new sketch "SKETCH_<n>" (n counts the run's calls from 1) on the frame holding the
// count curves. [out] *sketch (0 on failure). 0, or -1 after a reported failure.
int sketch_from_curves_ug(const tag_t* curves, int count, const double frame[9], tag_t* sketch);

// Back to the start of a run: the sketch counter from 0 (tests).
void reset_feature_writer_state();
