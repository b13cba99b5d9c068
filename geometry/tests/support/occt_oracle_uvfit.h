#pragma once
// Fixtures of the uv fitting tests. Test targets only.

#include "gco/records/psurface.h"

namespace oracle {
// Kind 'n', degree 3 in u with a triple interior knot at 0.5 (a C0 knot line), degree 1 in
// v, geometrically the smooth z = 0.3 x^2 + 0.1 y with x = u, y = v on [0, 1]^2 (each half the
// degree-raised Bezier of the parabola). Free with free_test_psurface.
gco::psurface* c0_line_patch();
}  // namespace oracle
