#pragma once
// A pipe of two bends (an S of two quarter turns of radius 3, section radius 0.5) as the
// pipe converter makes it: surfaces of revolution, each bend in two halves, meeting
// tangentially; and the 1e-6 perturbations the fixer tests put on it. Test targets only.

#include <vector>

#include "gco/block.h"

namespace bendpipe {

const double kBendRadius = 3.0, kSectionRadius = 0.5;

// [out] *out: the B-rep solid in slot 0 of a new block. 0, or the converter's failure.
int build_s_bend(gco_block* out);
// Volume of the S-bend for a section radius r.
double s_bend_volume(double r);
// The section radius of every srevolution whose generator is a circle changed by the next
// of the offsets in turn (none when empty); every vertex moved by 1e-6 in a direction of
// its own.
void perturb(gco_block* b, const std::vector<double>& offsets);
// Section radius of every srevolution whose generator is a circle, in slot order.
std::vector<double> section_radii(gco_block* b);

}  // namespace bendpipe
