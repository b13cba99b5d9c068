#pragma once
// A solid's edge along x at y = z = 0 bowed 0.01 up in the face y = 0, off the face z = 0: an
// edge off one of its surfaces, for the tests of the body check and its tolerance passes.

#include <gtest/gtest.h>

#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"

namespace bridgefix {

// Call through ASSERT_NO_FATAL_FAILURE or last: fails the test when no such edge exists.
inline void bow_x_edge(gco_block* b) {
  int bowed = -1;
  for (int id = 0; id < b->count; ++id) {
    const gco::edge* e = gco_record_of<gco::edge>(b, id, GCO_EDGE);
    if (!e) continue;
    const double* p0 = gco_record_of<gco::vertex>(b, e->vertid[0], GCO_VERTEX)->org;
    const double* p1 = gco_record_of<gco::vertex>(b, e->vertid[1], GCO_VERTEX)->org;
    if (p0[1] == 0 && p1[1] == 0 && p0[2] == 0 && p1[2] == 0) bowed = id;
  }
  ASSERT_GE(bowed, 0);
  gco::edge* e = gco_record_of<gco::edge>(b, bowed, GCO_EDGE);
  const double* p0 = gco_record_of<gco::vertex>(b, e->vertid[0], GCO_VERTEX)->org;
  const double* p1 = gco_record_of<gco::vertex>(b, e->vertid[1], GCO_VERTEX)->org;
  // A quadratic Bezier from p0 to p1 whose middle rises 0.01.
  const double pts[12] = {p0[0], 0, 0, 1, 0.5 * (p0[0] + p1[0]), 0, 0.02, 1, p1[0], 0, 0, 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  gco_slot& cs = b->slots[e->curvid];
  free_gco_data(b->slots, e->curvid);
  cs.record = pc;
  cs.header->type = GCO_PCURVE;
}

}  // namespace bridgefix
