// Exact comparisons of edge-use uv curves made two ways: a curve's status, ends and every
// field as bits, and a walk over every edge use of the face fixtures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace uvbits {

// Status, ends (6 doubles) and every field of a uv curve, as bits.
std::string record_bits(int rc, const double* ends, const gco::pcurve* pc);

// One use's uv curve from create_edge_curve_uv with *flag set to mode (restored after).
std::string edge_uv_bits(gco_block* b, int surface, int curve, int dir, double tol, int* flag,
                         int mode);

// Expects one use to get the same uv curve with *flag 1 (made first) and 0, both directions,
// at each tolerance; the number of those made with status 0.
int expect_use_alike(gco_block* b, int surface, int curve, int* flag,
                     const std::vector<double>& tols);

// Calls fn(block, face slot, use index, surface, curve) for each edge use of each face fixture.
void for_each_fixture_edge_use(
    const std::function<void(gco_block*, int face, int use, int surface, int curve)>& fn);

// Expects every edge use of every face fixture to get the same uv curve with *flag 1 and 0,
// both directions, tolerances 1e-2 to 1e-5; the number of comparisons.
int expect_fixture_uses_alike(int* flag);

}  // namespace uvbits
