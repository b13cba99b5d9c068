/*
 * Builds a two-bend pipe solid for tests, shifts its shape by small amounts and reads its section
 * radii back. The two centre line arcs go into a scratch block, a pipe record refers to them by
 * id, and the converter writes the solid into the caller's block. Perturbing and reading back walk
 * the slots in the same order with the same filter, so their results match by position.
 */
#include "support/bend_pipe.h"

#include <cmath>
#include <cstdint>

#include "brep/shapes/pipe_brep.h"
#include "brep/solvers/solver_records.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/feature_info.h"
#include "gco/records/generator.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"

namespace bendpipe {

namespace {

const double kPi = 3.14159265358979323846;

// X and Y must be perpendicular unit vectors; a0 and a1 are angles in radians from X towards Y.
int add_arc(gco_block* b, const double C[3], const double X[3], const double Y[3], double R,
            double a0, double a1) {
  const double Z[3] = {X[1] * Y[2] - X[2] * Y[1], X[2] * Y[0] - X[0] * Y[2],
                       X[0] * Y[1] - X[1] * Y[0]};
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  // The centre is passed in the arc's own axes, hence the projection: the second bend's C (6, 0,
  // 0) with X (-1, 0, 0) gives (-6, 0, 0).
  double local[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    local[0] += C[i] * X[i];
    local[1] += C[i] * Y[i];
    local[2] += C[i] * Z[i];
  }
  return facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, local, R, a0, a1, orient));
}

}  // namespace

int build_s_bend(gco_block* out) {
  facefix::fixture_block lines;
  const double O[3] = {0, 0, 0}, C2[3] = {2 * kBendRadius, 0, 0}, X[3] = {1, 0, 0},
               mX[3] = {-1, 0, 0}, Y[3] = {0, 1, 0};
  // The first arc runs from (0, -3, 0) to (3, 0, 0), the second from there to (6, 3, 0). Both head
  // along +y at the joint, which keeps the bends tangent.
  const std::vector<int32_t> path = {add_arc(&lines.b, O, X, Y, kBendRadius, -kPi / 2, 0.0),
                                     add_arc(&lines.b, C2, mX, Y, kBendRadius, 0.0, kPi / 2)};
  gco_slot s;
  s.id = 77;
  s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* p = create_psol(2600, 7);
  p->prim = create_ppipe(2600, fi, (int)path.size(), path.data(), kSectionRadius, "ro", 0.0,
                         "ri", 1e-4);
  free_feature_info(&fi);
  s.record = p;
  const int rc = convert_pipe_to_brep(&s, &lines.b, out);
  free_psol(&p);
  free_entity_header(&s.header);
  return rc;
}

// Section area times the centre line length of two quarter turns, 3 * pi: about 7.402 for r = 0.5.
double s_bend_volume(double r) { return kPi * r * r * kBendRadius * kPi; }

void perturb(gco_block* b, const std::vector<double>& offsets) {
  size_t k = 0;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!s.header || !s.record) continue;
    if (s.header->type == GCO_SREVOLUTION) {
      auto* sr = static_cast<gco::srevolution*>(s.record);
      if (sr->curve && sr->curve->curve_type == GCO_CONIC && !offsets.empty()) {
        // k advances only here, so two offsets p, q reach four such surfaces as p, q, p, q.
        static_cast<gco::conic*>(sr->curve->curve)->hmajor += offsets[k++ % offsets.size()];
        commit_srev_shape(sr, nullptr, nullptr);
      }
    } else if (s.header->type == GCO_VERTEX) {
      double* p = static_cast<gco::vertex*>(s.record)->org;
      // The direction depends on the slot index alone, so it repeats from run to run; slot 0 would
      // give (1, 0, 1) before scaling.
      const double d[3] = {std::cos(i * 1.3), std::sin(i * 0.7), std::cos(i * 2.1)};
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int j = 0; j < 3; ++j) p[j] += 1e-6 * d[j] / n;
    }
  }
}

std::vector<double> section_radii(gco_block* b) {
  std::vector<double> out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header || !s.record || s.header->type != GCO_SREVOLUTION) continue;
    const auto* sr = static_cast<const gco::srevolution*>(s.record);
    if (sr->curve && sr->curve->curve_type == GCO_CONIC)
      out.push_back(static_cast<const gco::conic*>(sr->curve->curve)->hmajor);
  }
  return out;
}

}  // namespace bendpipe
