#pragma once
// uv curves of edge uses whose 3D curve is a pcurve (type 6), made by sampling the curve and
// inverting the samples onto the face's surface: an edge along a boundary line of the
// parameter box (a seam running between poles) becomes a straight uv line, every other edge
// gets a uv pcurve fitted span by span.
//
// Arguments of both: the reader's slots, the surface's and the edge curve's GCO ids, the
// use's direction (below 1: reversed), ends[6] (the edge's 3D start and end in the use's
// direction) and *out (the new uv curve, the caller's). A psurface gets its closed flags
// stored in its record. On -1 *out is left untouched.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// A surface collapsed on no side: create_edge_curve_uv's result. Otherwise the samples of
// the curve's distinct knots (two knots: cut in thirds), each interval cut in four, are
// inverted from the middle outward; a run along v = vmin / vmax (u = umin / umax on a
// surface collapsed in v) gives the straight uv line, its ends put on the pole corners the
// curve's ends meet; else fit_pcurve_edge_uv_curve. 0 or -1.
int pcurve_edge_uv_curve(gco_slot* slots, int surface_id, int curve_id, int dirn, double ends[6],
                         gco::pcurve** out);

// Up to 12 passes of sampling, inversion, uv tangents and a cubic segment fit, refining the
// failed spans (tolerance x100 per refinement; x10 for spans failed at poles from pass 7).
// Gives up with a dump of the samples, the surface and the curve through progress_info.
// 0 or -1.
int fit_pcurve_edge_uv_curve(gco_slot* slots, int surface_id, int curve_id, int dirn,
                             double ends[6], gco::pcurve** out);

// Normalised curve parameters pcurve_edge_uv_curve samples at: the distinct knots (two of
// them: cut in thirds), each interval cut in four; 4m - 3 values for m breaks.
std::vector<double> pcurve_edge_sample_params(const gco::pcurve* pc);
