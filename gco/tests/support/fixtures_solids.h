#pragma once
// Records of the solid, history and sketch types for the tests: a filled primitive solid
// of every kind, a feature record, a two-loop profile, facetted solids and sketch data.
//
// The filled primitives number their values in file order after the feature record:
// value k is the double k + 0.5 (solid_num), the int k (solid_int) or the text "e<k>"
// (solid_text), so a test can rebuild the expected record from the layout alone. Lists
// hold two ids; unit vectors are given as (0, 0, 2); a shell holds two face-offset groups
// over the fixture feature's two faces, a variable fillet one edge of one point.

#include <string>

#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"

namespace solids_fixture {

double solid_num(int k);
int solid_int(int k);
std::string solid_text(int k);

// The feature record of every filled primitive: info_code 7, edges {11, 12}, faces
// {21, 22} with flags {1, 0}, location (1, 2, 3), direction (0, 0, 1), ref_direction
// (1, 0, 0), extra ids {31}, base faces {41}.
gco::feature_info* make_feature();
// The profile of the filled kinds 6, 8 and 27 (build_cont_def): one region (cont_flag 1)
// of two loops, curves {5, 6} and {7}, frame kProfileFrame.
gco::cont_def* make_profile();
extern const double kProfileFrame[9];

// The plane of kind 10: 0 x + 0 y + 1 z - 3 = 0, org (1, 2, 3), uvec (1, 0, 0), vvec (0, 1, 0).
// Kinds 14 and 15 refer to the solid 77.
constexpr int kReferencedSolid = 77;

// A new psol of the kind 1-31 with its sub-record filled through the kind's create
// routine in mode 2600 (null when that failed).
gco::psol* make_filled_psol(int kind);

}  // namespace solids_fixture
