#pragma once
// Profile repair of the swept primitives (vase, prism, sweep along guides) before they
// become NX features: pcurves that are really lines or arcs are replaced, joints that miss
// by a little are closed, an open vase profile is closed through its axis, and a prism's
// sweep vector is turned to the profile's normal. The block is changed in place; nothing
// here calls NX. Debug lines ("<FEAT> : ...") only with feat_diags.

#include "gco/block.h"

// Vase (kind 6), prism (8) or sweep (27) at gco_id: every domain of the contour has its
// pcurves simplified (line within 1e-4 / units, else an arc spanning more than half a
// degree) and its joints and its closing gap closed (above 1e-8 / units and below
// 0.1 / units; prism and sweep joints without upper bound). An open vase domain (closing gap
// 0.1 / units or more) gets lines to, along and from its axis, appended as new slots
// (id 0, usage 'g', the primitive's layer) and to the domain. Other kinds and entities are
// left alone. Returns 0, or -1 when the block cannot grow for an added line (the lines
// added so far stay).
int fix_primitive_contour(gco_block* block, int gco_id, int feat_diags);

// Sweep (kind 27) at gco_id: its guide curves simplified and joined (every joint gap above
// 1e-8 / units closed; the closing gap below 0.1 / units). Other entities untouched. 0.
int fix_primitive_guide(gco_block* block, int gco_id, int feat_diags);

// profile_frame: origin, first and second axis of the contour plane. When the sweep vector
// v (not normalised) runs along the plane's normal (|v . n| >= 0.999), v is made to point
// along +n, both extents are divided by v . n, and when the first then exceeds the second
// the extents and the two frames are swapped. 0; -1 ("Sweep vector in plane of contour")
// with nothing changed when |v . n| < 1e-4.
int check_sweep_vector(const double profile_frame[9], double frame1[9], double frame2[9],
                       double v[3], double extents[2]);
