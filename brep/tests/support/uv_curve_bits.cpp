/*
 * Turns a uv curve into a string of raw bytes and uses such strings to check that two settings of
 * a caller's flag give the same curve. One function makes, copies and frees a curve and puts the
 * flag back; the expect functions compare its strings for settings 1 and 0, either for one use or
 * for the uses reached by the fixture walk.
 */
#include "support/uv_curve_bits.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "brep/faces/edge_uv_curves.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "support/face_fixtures.h"

namespace uvbits {

std::string record_bits(int rc, const double* ends, const gco::pcurve* pc) {
  std::string s = "rc " + std::to_string(rc);
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(ends, 6 * sizeof(double));
  if (!pc) return s + " none";
  // Fields are copied by value one at a time, since a copy of the whole record would bring in its
  // pointers, which differ between equal curves. As bytes, 0.0 and -0.0 count as different.
  const int16_t ints[8] = {pc->degree,   pc->npoints, pc->trim_flag, pc->uniform,
                           pc->rational, pc->closed,  pc->iges_type, pc->planar};
  put(ints, sizeof ints);
  put(&pc->kind, 1);
  put(pc->extents, sizeof pc->extents);
  put(pc->origin, sizeof pc->origin);
  put(pc->points, 4 * sizeof(double) * pc->npoints);
  if (pc->knots) put(pc->knots, sizeof(double) * pcurve_knot_count(pc->degree, pc->npoints));
  return s;
}

std::string edge_uv_bits(gco_block* b, int surface, int curve, int dir, double tol, int* flag,
                         int mode) {
  const int saved = *flag;
  *flag = mode;
  // Zeroed so that a call that fails before writing the ends still gives comparable bytes.
  double ends[6] = {0, 0, 0, 0, 0, 0};
  gco::pcurve* pc = nullptr;
  const int rc = create_edge_curve_uv(b, surface, curve, dir, tol, ends, &pc);
  *flag = saved;
  const std::string bits = record_bits(rc, ends, pc);
  if (pc) free_pcurve(&pc);
  return bits;
}

void for_each_fixture_edge_use(
    const std::function<void(gco_block*, int face, int use, int surface, int curve)>& fn) {
  for (const auto& nb : facefix::all_fixtures()) {
    SCOPED_TRACE(nb.name);
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    const facefix::fixture fx = nb.build(b);
    for (int fid : fx.faces) {
      const auto* f = static_cast<gco::face*>(b->slots[fid].record);
      int i = 0;
      for (int l = 0; l < f->ndom; ++l)
        for (int k = 0; k < f->nedges[l]; ++k, ++i) {
          // A use without an edge is skipped, but i still counts it, since i indexes edgeptr
          // across the loops.
          if (f->edgeptr[i] <= 0) continue;
          fn(b, fid, i, f->surfid, static_cast<gco::edge*>(b->slots[f->edgeptr[i]].record)->curvid);
        }
    }
  }
}

int expect_use_alike(gco_block* b, int surface, int curve, int* flag,
                     const std::vector<double>& tols) {
  int made = 0;
  for (double tol : tols)
    for (int dir : {1, 0}) {
      // Made in its own statement to fix the order: the arguments of EXPECT_EQ may be evaluated in
      // either order.
      const std::string first = edge_uv_bits(b, surface, curve, dir, tol, flag, 1);
      EXPECT_EQ(first, edge_uv_bits(b, surface, curve, dir, tol, flag, 0))
          << "surface " << surface << " curve " << curve << " tol " << tol << " dir " << dir;
      made += first.rfind("rc 0", 0) == 0;
    }
  return made;
}

int expect_fixture_uses_alike(int* flag) {
  int uses = 0;
  for_each_fixture_edge_use([&](gco_block* b, int fid, int i, int surface, int curve) {
    for (double tol : {1e-2, 1e-3, 1e-4, 1e-5})
      for (int dir : {1, 0}) {
        EXPECT_EQ(edge_uv_bits(b, surface, curve, dir, tol, flag, 1),
                  edge_uv_bits(b, surface, curve, dir, tol, flag, 0))
            << "face " << fid << " use " << i << " tol " << tol << " dir " << dir;
        ++uses;
      }
  });
  return uses;
}

}  // namespace uvbits
