// The surface writers against what NX holds (part file payloads, the revolve and sweep
// calls), and the two polynomial conversions sampled against their closed forms.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/entities/ug_surfaces.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/psurface_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

// Builds surface records in memory, passes them to the surface writers or to the polynomial
// conversions, and compares what comes out with known geometry. The writer tests run in a new
// metric part and look at the arguments of the NX calls or at the payloads read back after a save.
// The conversion tests sample the resulting psurface and measure its distance from the exact
// shape. The builders copy curves into the surface record, so a test frees its own curve as well
// as the surface, unless the surface was handed to a block.
const double kPi = 4.0 * std::atan(1.0);

gco::string* segment(double x0, double y0, double z0, double x1, double y1, double z1) {
  const double p[6] = {x0, y0, z0, x1, y1, z1};
  return create_string({{302, 2, p}, {304, 0, nullptr}});
}

// A surface of revolution about the z axis of `curve` (type, record; both copied).
gco::srevolution* srev(int type, void* curve, double start, double end) {
  gco::string* axis = segment(0, 0, 0, 0, 0, 1);
  gco::generator* g = create_generator(1200, type, &curve);
  gco::srevolution* s = create_srevolution(1300, start, end, &axis, &g);
  // The surface holds its own copies of the axis and the generator, so these two are released
  // here. The caller's curve is left alone and stays the caller's to free.
  free_string(&axis);
  free_generator(&g);
  return s;
}

// Takes over the directrix but not the generator curve: the directrix is freed here, so it can be
// built in the call itself, while `curve` can serve several cylinders and is freed by the test.
gco::tcylinder* tcyl(int type, void* curve, gco::string* directrix, double lo = 0, double hi = 1) {
  void* d = directrix;
  gco::tcylinder* t = create_tcylinder(1100, lo, hi, GCO_STRING, &d, type, &curve);
  free_string(&directrix);  // copied into the record
  return t;
}

struct ug_surfaces : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("f.prt").c_str(), UF_PART_metric, &part), 0);
    // Drops the calls made while opening the part, so that a test can ask for an empty call log.
    nxk_clear_calls();
  }
  std::vector<nxk_prt_record> saved() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("f.prt"), &records), 0);
    return records;
  }
};

// Dense samples of a psurface over its knot ranges; f(point) is the closed form's error.
template <typename F>
double worst_sample(const gco::psurface* ps, F f) {
  // The knot vectors leave out the outermost knot at either end and hold ncols + degree - 1
  // values. With 3 columns and degree 2 that is 4 knots, such as 0, 0, 1, 1, and the last index is
  // 3 + 2 - 2 = 3.
  const double u0 = ps->uknots[0], u1 = ps->uknots[ps->ncols + ps->degree_u - 2];
  const double v0 = ps->vknots[0], v1 = ps->vknots[ps->nrows + ps->degree_v - 2];
  double worst = 0.0;
  const int n = 40;
  // Both loops include their end value, so the borders are sampled too: 41 x 41 points.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double uv[2] = {u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n};
      double p[3];
      EXPECT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
      worst = std::fmax(worst, f(p));
    }
  return worst;
}

TEST_F(ug_surfaces, revolutions_just_past_a_turn_go_to_360) {
  struct row {
    double end;
    // The end angle as it appears in the call, in degrees. 1e-5 rad past a turn would print as
    // 360.000573 if passed on, so "360.000000" shows that it was cut to a full turn. 0.001 rad
    // past gives 360.057296, which is passed on unchanged and refused.
    const char* text;
    int result;
  } rows[] = {{2 * kPi + 1e-5, "360.000000", 0}, {2 * kPi + 0.001, "360.057296", -1}};
  for (const row& r : rows) {
    gco::string* line = segment(1, 0, 0, 1, 0, 2);
    gco::srevolution* s = srev(GCO_STRING, line, 0.0, r.end);
    // Cleared for each row, so that exactly one revolve call is expected below.
    nxk_clear_calls();
    tag_t tag = 0;
    EXPECT_EQ(wr_srevolution_ug(s, &tag), r.result);
    const auto revolves = args_of("UF_MODL_create_revolved");
    ASSERT_EQ(revolves.size(), 1u);
    EXPECT_NE(revolves[0].find(r.text), std::string::npos) << revolves[0];
    EXPECT_EQ(called("UF_OBJ_delete_object"), r.result == 0);  // the generator goes on success
    EXPECT_EQ(logged("creating solid of revolution - "), r.result != 0);
    free_srevolution(&s);
    free_string(&line);
  }
  // The revolved feature: 0 to 360 degrees about the z axis through the origin.
  const auto records = saved();
  int revolved = 0;
  for (const prt_payload& f : prt_payloads(records, "FEATURE")) {
    if (f.ints.at(0) != NXK_FEATURE_REVOLVED) continue;
    ++revolved;
    // The payload is the start and end angle, a point on the axis and the axis direction. The
    // refused second row must leave no feature, which is why the count below is 1.
    EXPECT_LT(max_diff(f.reals, {0, 360, 0, 0, 0, 0, 0, 1}), 1e-12);
  }
  EXPECT_EQ(revolved, 1);
}

TEST_F(ug_surfaces, a_pcurve_generator_goes_through_a_bsurface) {
  // Three poles of x, y, z and weight: the radius goes from 1 to 2 and back to 1 while z rises
  // from 0 to 2.
  const double pts[12] = {1, 0, 0, 1, 2, 0, 1, 1, 1, 0, 2, 1};
  gco::pcurve* pc = create_pcurve(700, 2, 3, pts);
  gco::srevolution* s = srev(GCO_PCURVE, pc, 0.0, kPi);
  tag_t tag = 0;
  // Called directly, the writer declines this generator with -99, a different code from the -1 of
  // a failed revolve, and does so before any call to NX.
  EXPECT_EQ(wr_srevolution_ug(s, &tag), -99);
  EXPECT_TRUE(nxk_calls().empty());
  ug_block b;
  b.point();
  // The block now holds the surface record, so this test frees only the curve it was copied from.
  const int id = b.add(GCO_SREVOLUTION, s);
  // The same record sent through the dispatcher succeeds, because there the surface is converted
  // to a psurface first.
  ASSERT_EQ(process_entity("f", &b.block, b.block.count, id, 1.0, nullptr), 0);
  EXPECT_TRUE(logged("*** srevolution converted to psurface\n"));
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(b.slot(id).second_id, &type, &subtype);
  EXPECT_EQ(type, UF_bsurface_type);
  EXPECT_EQ(b.slot(id).header->type, GCO_SREVOLUTION);  // the slot keeps its surface
  free_pcurve(&pc);
}

TEST_F(ug_surfaces, uniform_psurfaces_get_clamped_knots_and_weighted_poles) {
  // 's', degree 2 by 1, 4 poles per row, 2 rows, origin (0, 0, 7), rational, one weight 2.
  double pts[32];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) {
      // Row by row with four doubles per pole, so pole (r, c) starts at 4 * (4r + c).
      double* p = pts + 4 * (4 * r + c);
      p[0] = c, p[1] = r, p[2] = c * r, p[3] = (r == 1 && c == 2) ? 2.0 : 1.0;
    }
  gco::psurface* ps = create_psurface(800, 2, 1, 4, 2, pts, 0.0);
  // This form of create_psurface takes neither an origin nor a rational flag, so both are set on
  // the record afterwards.
  ps->origin[2] = 7;
  ps->rational = 1;
  tag_t tag = 0;
  ASSERT_EQ(wr_psurface_ug(ps, &tag), 0);
  const auto surfaces = prt_payloads(saved(), "BSURF");
  ASSERT_EQ(surfaces.size(), 1u);
  const prt_payload& s = surfaces[0];
  // Poles and then orders in u and v, an order being the degree plus one.
  EXPECT_EQ(s.ints, (std::vector<long>{4, 2, 3, 2}));
  // NX gets poles + order knots in each direction, 4 + 3 = 7 and 2 + 2 = 4, followed by 8 poles of
  // four values.
  ASSERT_EQ(s.reals.size(), 7u + 4u + 32u);
  EXPECT_EQ(std::vector<double>(s.reals.begin(), s.reals.begin() + 7),
            (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  EXPECT_EQ(std::vector<double>(s.reals.begin() + 7, s.reals.begin() + 11),
            (std::vector<double>{0, 0, 1, 1}));
  // Pole (row 1, column 2): (2, 1, 2 + 7) weighted by 2.
  const size_t at = 11 + 4 * (4 * 1 + 2);
  // The offset passes the 11 knots and six poles: 11 + 4 * 6 = 35. The record keeps the plain
  // position and the weight apart, while NX receives the position already multiplied by the
  // weight.
  EXPECT_EQ(std::vector<double>(s.reals.begin() + at, s.reals.begin() + at + 4),
            (std::vector<double>{4, 2, 18, 2}));
  free_psurface(&ps);
}

// Through NX and back, a surface is the one its record evaluates to: the weights count
// only when the record is flagged rational.
TEST_F(ug_surfaces, psurfaces_come_back_through_nx_as_their_record_evaluates) {
  double pts[24];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // The middle column has weights 3 and 2, so using or ignoring them gives clearly different
      // surfaces. At u = 0.5, v = 0 and before any origin, z is 1.5 / 2 = 0.75 with the weights
      // and 0.5 without.
      double* p = pts + 4 * (3 * r + c);
      p[0] = c, p[1] = 2 * r, p[2] = c * r + (c == 1), p[3] = c == 1 ? 3.0 - r : 1.0;
    }
  // The reader keeps this in global state. It is set before the first read and reset at the end of
  // the test.
  ug_read_state.unit_factor = 1.0;
  for (const char kind : {'s', 'n'})
    for (const short rational : {0, 1}) {
      SCOPED_TRACE(std::string(1, kind) + (rational ? " rational" : ""));
      const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 7};
      gco::psurface* ps = kind == 's' ? create_psurface(800, 2, 1, 3, 2, pts, 0.0)
                                      : create_psurface(802, 2, 1, 3, 2, pts, 0.0, uk, vk, origin, 0,
                                                        0, rational, 0, 0, 0, 0);
      ASSERT_NE(ps, nullptr);
      // Set for both kinds, as the 's' form of create_psurface has no argument for it.
      ps->rational = rational;
      tag_t tag = 0;
      ASSERT_EQ(wr_psurface_ug(ps, &tag), 0);
      gco_slot slot;
      ASSERT_EQ(read_bsurface_ug(tag, &slot), 0);
      // The reader hands its record over in a bare slot that no block owns, so the test frees it.
      auto* back = static_cast<gco::psurface*>(slot.record);
      ASSERT_NE(back, nullptr);
      // Both kinds run over 0..1 each way, as NX's surface does.
      for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.3, 1.0}) {
          const double at[2] = {u, v};
          double want[3], got[3];
          ASSERT_EQ(eval_psurface_points(ps, 1, at, want), 0);
          ASSERT_EQ(eval_psurface_points(back, 1, at, got), 0);
          // Points are compared instead of poles and knots, so the record that comes back may be
          // laid out differently as long as it describes the same surface.
          EXPECT_LT(max_diff({got, got + 3}, {want, want + 3}), 1e-12) << u << " " << v;
        }
      free_psurface(&back);
      free_psurface(&ps);
    }
  reset_ug_read_state();
}

TEST_F(ug_surfaces, tabulated_cylinders_sweep_along_their_directrix) {
  tag_t tag = 0;
  gco::string* line = segment(1, 0, 0, 2, 0, 0);
  // Too short: refused, the generator line stays.
  gco::tcylinder* t = tcyl(GCO_STRING, line, segment(0, 0, 5, 0, 0, 5 + 5e-5));
  // The directrix is 5e-5 long, the value the log prints as 0.000050. The refusal comes before the
  // sweep call.
  EXPECT_EQ(wr_tcylinder_ug(t, &tag), -1);
  EXPECT_TRUE(logged("Tcyl - length of tcyl too small (0.000050)\n"));
  EXPECT_FALSE(called("uf5340"));
  free_tcylinder(&t);
  // Three directrix points: refused with its counts.
  const double three[9] = {0, 0, 0, 0, 0, 1, 0, 0, 2};
  t = tcyl(GCO_STRING, line, create_string({{300, 3, three}, {304, 0, nullptr}}));
  EXPECT_EQ(wr_tcylinder_ug(t, &tag), -1);
  EXPECT_TRUE(logged("Tcyl unsupported directrix definition nsegs 1 nlocs 3\n"));
  free_tcylinder(&t);
  // (0, 0, 5) to (0, 0, 15): along (0, 0, 1) between 5 and 15.
  t = tcyl(GCO_STRING, line, segment(0, 0, 5, 0, 0, 15));
  // The counts and arguments checked below then belong to this sweep alone.
  nxk_clear_calls();
  ASSERT_EQ(wr_tcylinder_ug(t, &tag), 0);
  const auto sweeps = args_of("uf5340");
  ASSERT_EQ(sweeps.size(), 1u);
  // The limits are the positions of the directrix's ends along its unit direction, (0, 0, 5) and
  // (0, 0, 15) on (0, 0, 1), so they do not start at 0.
  EXPECT_NE(sweeps[0].find(",5,15,0,0,1"), std::string::npos) << sweeps[0];
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_solid_type);
  free_tcylinder(&t);
  free_string(&line);
}

TEST_F(ug_surfaces, planes_through_three_points) {
  const double org[3] = {1, 2, 3}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  gco::plane* p = create_plane(2500, 1, 0, 0, -1, org, u, v);
  ASSERT_NE(p, nullptr);
  tag_t tag = 0;
  ASSERT_EQ(wr_plane_ug(p, &tag), 0);
  const auto planes = prt_payloads(saved(), "PLANE");
  ASSERT_EQ(planes.size(), 1u);
  // The payload is the origin followed by the normal u x v, here (0, 1, 0) x (0, 0, 1) = (1, 0,
  // 0). Swapping the two axes would turn the normal round.
  EXPECT_LT(max_diff(planes[0].reals, {1, 2, 3, 1, 0, 0}), 1e-15);
  free_plane(&p);
}

TEST_F(ug_surfaces, a_generator_point_on_the_axis_gives_a_pole_row_at_its_foot) {
  // The line starts on the axis at z = 2 and leaves it at a slope. Its first point does not move
  // as it revolves, so the first pole of each row has to be (0, 0, 2) with weight 1.
  gco::string* line = segment(0, 0, 2, 1, 0, 3);
  gco::srevolution* s = srev(GCO_STRING, line, 0.0, kPi / 2);
  gco::psurface* ps = nullptr;
  ASSERT_EQ(srev_to_polynomial_psurface(s, 1e-4, &ps), 0);
  ASSERT_GE(ps->nrows, 2);
  for (int j = 0; j < ps->nrows; ++j) {
    const double* p = ps->rows[j];  // column 0: the point on the axis
    EXPECT_LT(max_diff({p[0], p[1], p[2], p[3]}, {0, 0, 2, 1}), 1e-15) << j;
  }
  free_psurface(&ps);
  free_srevolution(&s);
  free_string(&line);
}

TEST_F(ug_surfaces, a_generator_on_the_axis_has_no_conversion) {
  // The whole line lies on the axis, so revolving it sweeps no surface. The conversion returns -1
  // and leaves the output pointer null, so there is nothing to free.
  gco::string* on_axis = segment(0, 0, 0, 0, 0, 2);
  gco::srevolution* s = srev(GCO_STRING, on_axis, 0.0, 1.0);
  gco::psurface* ps = nullptr;
  EXPECT_EQ(srev_to_polynomial_psurface(s, 1e-4, &ps), -1);
  EXPECT_EQ(ps, nullptr);
  free_srevolution(&s);
  free_string(&on_axis);
}

TEST_F(ug_surfaces, polynomial_conversions_stay_within_twice_their_tolerance) {
  const double tol = 1e-4;
  // A revolved line: the cylinder of radius 1 between z 0 and 2, swept over 0 .. 3.
  gco::string* line = segment(1, 0, 0, 1, 0, 2);
  gco::srevolution* cyl = srev(GCO_STRING, line, 0.0, 3.0);
  gco::psurface* ps = nullptr;
  ASSERT_EQ(srev_to_polynomial_psurface(cyl, tol, &ps), 0);
  // The error is the distance from radius 1 plus any overshoot in z beyond 0 to 2, so a surface
  // that is round but too long fails as well.
  EXPECT_LT(worst_sample(ps, [](const double* p) {
              return std::fabs(std::hypot(p[0], p[1]) - 1.0) +
                     std::fmax(0.0, std::fmax(-p[2], p[2] - 2.0));
            }), 2 * tol);
  // `ps` is used for three conversions in turn, so each result is freed before the next one is
  // stored.
  free_psurface(&ps);

  // A revolved semicircle of radius 3 about the axis: the sphere about the origin.
  const double c[3] = {0, 0, 0}, xz[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  // The matrix puts the arc in the xz plane. From -pi/2 to pi/2 its x is 3 cos(t), never negative,
  // and both ends lie on the axis at z = 3 and z = -3. The full turn below therefore gives the
  // sphere once, with a pole at either end.
  gco::conic* half = create_conic(200, c, 3.0, -kPi / 2, kPi / 2, xz);
  ASSERT_NE(half, nullptr);
  gco::srevolution* sphere = srev(GCO_CONIC, half, 0.0, 2 * kPi);
  ASSERT_EQ(srev_to_polynomial_psurface(sphere, tol, &ps), 0);
  EXPECT_LT(worst_sample(ps, [](const double* p) {
              return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 3.0);
            }), 2 * tol);
  free_psurface(&ps);

  // A swept arc: radius 2 about (0, 0) in z = 0, from 0 to 2 rad, along (0, 0, 4).
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic* arc = create_conic(200, c, 2.0, 0.0, 2.0, id);
  gco::tcylinder* t = tcyl(GCO_CONIC, arc, segment(0, 0, 0, 0, 0, 4), 0.0, 1.0);
  ASSERT_EQ(tcyl_to_polynomial_psurface(t, tol, &ps), 0);
  // The straight directrix needs just two rows; the approximation is in the arc's direction alone.
  EXPECT_EQ(ps->nrows, 2);
  // An angle outside 0 to 2 is multiplied by the radius to make it a length like the other terms:
  // 2.1 rad counts as 0.1 * 2 = 0.2.
  EXPECT_LT(worst_sample(ps, [](const double* p) {
              const double angle = std::atan2(p[1], p[0]);
              return std::fabs(std::hypot(p[0], p[1]) - 2.0) +
                     std::fmax(0.0, std::fmax(-angle, angle - 2.0) * 2.0) +
                     std::fmax(0.0, std::fmax(-p[2], p[2] - 4.0));
            }), 2 * tol);
  free_psurface(&ps);
  free_tcylinder(&t);
  free_conic(&arc);
  free_srevolution(&cyl);
  free_srevolution(&sphere);
  free_conic(&half);
  free_string(&line);
}

}  // namespace
