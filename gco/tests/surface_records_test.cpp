// Surface records: generators of every curve type, psurfaces, swept and ruled surfaces,
// planes and the analytic surfaces: modes, frames, deep copies, frees and dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "support/record_test_log.h"

namespace {

// Builds the exact text a routine prints to stdout when it refuses a call. Tests join these
// strings in call order and compare the whole capture, so a missing, extra or reordered message
// fails them.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Checks three consecutive doubles against an absolute tolerance. Callers pass an offset into a
// flat point array to pick a point: + 3 is the second point of an xyz array, + 4 the second of an
// array with four doubles a point.
void expect_vec(const double* v, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

// One record of each curve type a generator can hold.
std::vector<std::pair<int, void*>> curve_records() {
  const double line[6] = {0, 0, 0, 1, 2, 3};
  const double pts[8] = {0, 0, 0, 1, 1, 1, 0, 1};
  // The vector holds bare pointers that free nothing. Whoever calls this must release each record
  // with free_generator_curve, giving the type number because a void* no longer carries it.
  return {{GCO_POINT, create_point(100, 1.0, 2.0, 3.0)},
          {GCO_CONIC, create_conic(-1)},
          {GCO_STRING, create_string({{302, 2, line}, {304, 0, nullptr}})},
          {GCO_PCURVE, create_pcurve(700, 1, 2, pts)},
          {GCO_PSURFACE, create_psurface(-1)}};
}

TEST(Generator, HoldsADeepCopyOfEachCurveType) {
  // The binding is a copy of the pair, so &rec below is the address of a local pointer; clearing
  // it does not touch the vector.
  for (auto [type, rec] : curve_records()) {
    SCOPED_TRACE(type);
    ASSERT_NE(rec, nullptr);
    gco::generator* g = create_generator(1200, type, &rec);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rec_type, GCO_KIND_GENERATOR);
    EXPECT_EQ(g->curve_type, type);
    ASSERT_NE(g->curve, nullptr);
    EXPECT_NE(g->curve, rec);  // the caller keeps its own record
    // Reads the first int32 of the record through the untyped pointer, which works because each of
    // these record types starts with its own type number.
    EXPECT_EQ(*static_cast<int32_t*>(g->curve), type);
    gco::generator* c = copy_generator(&g);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->curve_type, type);
    EXPECT_NE(c->curve, g->curve);
    // The source record is still whole after the generators are gone (ASan checks).
    free_generator(&g);
    // g is already freed here, so a curve shared by g and c would be freed twice. Freeing rec
    // afterwards tests the same thing for the caller's record.
    free_generator(&c);
    EXPECT_EQ(g, nullptr);
    free_generator_curve(type, &rec);
  }
  gco::generator* dflt = create_generator(-1);
  ASSERT_NE(dflt, nullptr);
  EXPECT_EQ(dflt->curve_type, GCO_POINT);
  EXPECT_EQ(static_cast<gco::point*>(dflt->curve)->x, 0.0);
  free_generator(&dflt);
}

TEST(Generator, RefusesOtherCurveTypesAndModes) {
  gco::point* p = create_point(100, 1.0, 1.0, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_generator(1200, GCO_COMP_CRV, reinterpret_cast<void**>(&p)), nullptr);
  // 1201 is refused although the curve type is a valid one, so the mode is checked as well as the
  // type.
  EXPECT_EQ(create_generator(1201, GCO_POINT, reinterpret_cast<void**>(&p)), nullptr);
  gco::generator bad;
  bad.curve_type = 8;
  // copy_generator takes the address of a pointer, so the stack record needs a named pointer. The
  // record is never passed to free_generator, since it was not allocated.
  gco::generator* badp = &bad;
  EXPECT_EQ(copy_generator(&badp), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_generator") +
                                                        gco_error(2, "create_generator") +
                                                        gco_error(1, "copy_generator"));
  // Both creations were refused, and neither took over the point, so it is still the test's to
  // free.
  free_point(&p);
}

TEST(Psurface, ModesCopiesAndFree) {
  gco::psurface* d = create_psurface(-1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, 'z');
  EXPECT_EQ(d->degree_u, 3);
  EXPECT_EQ(d->degree_v, 1);
  EXPECT_EQ(d->ncols, 4);
  EXPECT_EQ(d->nrows, 2);
  // Row 1 is row 0 lifted to z = 1; rows share one block row after row.
  EXPECT_EQ(d->rows[1], d->rows[0] + 16);
  // Points take four doubles each, so with 4 columns a row is 16 doubles long. Offset 12 is column
  // 3 of row 0, and offset 4 in the next check is column 1 of row 1.
  expect_vec(d->rows[0] + 12, 1, -1, 0);
  expect_vec(d->rows[1] + 4, 1, 1, 1);

  // 2 rows of 3 columns with four doubles a point make 24 values. They are all different, so a
  // misplaced point shows, and multiples of 0.5 are exact in binary, so the copies can be compared
  // with ==.
  std::vector<double> pts(2 * 3 * 4);
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = 0.5 * (double)i;
  gco::psurface* bs = create_psurface(800, 2, 1, 3, 2, pts.data(), 7.5);
  ASSERT_NE(bs, nullptr);
  bs->rational = 1;  // a B-spline copy keeps points and sizes only
  gco::psurface* bc = copy_psurface(&bs);
  ASSERT_NE(bc, nullptr);
  EXPECT_EQ(bc->kind, 's');
  EXPECT_EQ(bc->spare_value, 7.5);
  EXPECT_EQ(bc->rational, 0);
  EXPECT_EQ(std::vector<double>(bc->rows[0], bc->rows[0] + 24), pts);
  EXPECT_EQ(bc->uknots, nullptr);

  // The knot count is columns + degree - 1: 3 + 2 - 1 = 4 in u and 2 + 1 - 1 = 2 in v. Arrays of
  // another length would not match the sizes passed below.
  const double uk[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {1, 2, 3};
  gco::psurface* nu =
      create_psurface(802, 2, 1, 3, 2, pts.data(), 0.0, uk, vk, origin, 1, 0, 1, 0, 1, 128, 0);
  ASSERT_NE(nu, nullptr);
  // Set by hand after creation, to show that a copy of this kind of surface carries these fields
  // too, whereas the B-spline copy above dropped its rational flag.
  nu->closure_cache = 6;
  nu->reserved2 = 9;
  gco::psurface* nc = copy_psurface(&nu);
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(std::vector<double>(nc->uknots, nc->uknots + 4), std::vector<double>(uk, uk + 4));
  EXPECT_EQ(std::vector<double>(nc->vknots, nc->vknots + 2), std::vector<double>(vk, vk + 2));
  expect_vec(nc->origin, 1, 2, 3);
  EXPECT_EQ(nc->vclosed, 1);
  EXPECT_EQ(nc->iges_type, 128);
  EXPECT_EQ(nc->closure_cache, 6);
  EXPECT_EQ(nc->reserved2, 9);

  // A cache keeps its own counts; freeing the surface releases every iso-curve (ASan).
  nc->cache = new gco::psurface_iso_cache;
  nc->cache->nu_iso = 3;
  // The null sits between two real curves, so a free that stopped at the first null would leak the
  // last one. The arrays come from new[] and belong to nc from here on.
  nc->cache->u_iso = new gco::pcurve* [3] { create_pcurve(-1), nullptr, create_pcurve(-1) };
  nc->cache->u_iso_params = new double[3]{0, 0.5, 1};

  gco::psurface* empty = create_psurface(0);
  gco::psurface* ec = copy_psurface(&empty);
  ASSERT_NE(ec, nullptr);
  EXPECT_EQ(ec->rows, nullptr);

  testing::internal::CaptureStdout();
  // Null points with nonzero sizes give code 7, while the oversized column count in the next call
  // gives code 2. That count has to be refused before any point is read, because pts holds only 24
  // doubles.
  EXPECT_EQ(create_psurface(800, 1, 1, 2, 2, nullptr, 0.0), nullptr);
  EXPECT_EQ(create_psurface(800, 1, 1, 40000, 1, pts.data(), 0.0), nullptr);
  // Unlike the two calls above, an unknown mode prints its message and still returns a record,
  // with kind left at 0. The caller therefore has to free it.
  gco::psurface* wrong = create_psurface(803);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(7, "create_psurface") +
                                                        gco_error(2, "create_psurface") +
                                                        gco_error(2, "create_psurface"));
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->kind, 0);
  // The loop goes through pointers to the variables, so it can check that each one was cleared. It
  // covers full, empty and refused records alike.
  for (gco::psurface** p : {&d, &bs, &bc, &nu, &nc, &empty, &ec, &wrong}) {
    free_psurface(p);
    EXPECT_EQ(*p, nullptr);
  }
}

TEST(SweptSurfaces, DefaultsAndDeepCopies) {
  gco::tcylinder* tc = create_tcylinder(-1);
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->directrix->curve_type, GCO_STRING);
  const gco::string* dir = static_cast<gco::string*>(tc->directrix->curve);
  EXPECT_EQ(std::vector<double>(dir->sections[0].points, dir->sections[0].points + 6),
            (std::vector<double>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(tc->curve->curve_type, GCO_CONIC);
  EXPECT_EQ(static_cast<gco::conic*>(tc->curve->curve)->hmajor, 1.0);
  EXPECT_EQ(tc->high_bound, 1.0);
  gco::tcylinder* tcc = copy_tcylinder(&tc);
  ASSERT_NE(tcc, nullptr);
  // Compares the curves inside the generators, two levels down. A new generator wrapped around the
  // old curve would pass a check on the outer pointers alone.
  EXPECT_NE(tcc->curve->curve, tc->curve->curve);
  EXPECT_EQ(static_cast<gco::conic*>(tcc->curve->curve)->type, 'a');

  gco::srevolution* sr = create_srevolution(-1);
  ASSERT_NE(sr, nullptr);
  // A full turn, 2 pi, compared exactly because the default is stored as a constant and not
  // computed with rounding in the test.
  EXPECT_EQ(sr->end_angle, 6.283185307179586);
  expect_vec(sr->axis->sections[0].points + 3, 0, 1, 0);
  gco::srevolution* src = copy_srevolution(&sr);
  ASSERT_NE(src, nullptr);
  EXPECT_NE(src->axis, sr->axis);
  expect_vec(static_cast<gco::string*>(src->curve->curve)->sections[0].points + 3, 1, 1, 1);

  gco::rsurface* rs = create_rsurface(-1);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->corners->sections[0].npoints, 4);
  // The second corner must equal the first point of generators[1], checked on the next line:
  // corners and curves are stored separately and have to agree.
  expect_vec(rs->corners->sections[0].points + 3, 0, 1, 0);  // start of curve 2
  expect_vec(static_cast<gco::string*>(rs->generators[1]->curve)->sections[0].points, 0, 1, 0);
  // The default is 0, so a nonzero value is needed to prove that the copy carries the field.
  rs->jdir = 1;
  gco::rsurface* rsc = copy_rsurface(&rs);
  ASSERT_NE(rsc, nullptr);
  EXPECT_EQ(rsc->jdir, 1);
  EXPECT_NE(rsc->generators[0], rs->generators[0]);

  // An empty record copies as an empty record.
  gco::tcylinder* te = create_tcylinder(0);
  gco::tcylinder* tec = copy_tcylinder(&te);
  ASSERT_NE(tec, nullptr);
  EXPECT_EQ(tec->directrix, nullptr);

  // Caches the surface routines hang on the records go with them (ASan).
  tc->cache = new gco::tcyl_sample_cache{2, new double[2]{0, 1}, new double[6]{}};
  // The second circle slot is left null, so the free must cope with a cache that is only partly
  // filled.
  sr->cache = new gco::srev_circle_cache{2, new double[2]{0, 1},
                                         new gco::conic* [2] { create_conic(-1), nullptr }};
  free_tcylinder(&tc);
  free_tcylinder(&tcc);
  free_tcylinder(&te);
  free_tcylinder(&tec);
  free_srevolution(&sr);
  free_srevolution(&src);
  free_rsurface(&rs);
  free_rsurface(&rsc);
  EXPECT_EQ(rs, nullptr);
}

// The first generator is built from a valid point before the second meets curve type 8. The
// failure thus comes midway, and the test fixes what the caller gets back then.
TEST(SweptSurfaces, BadCurveTypeIsReported) {
  gco::point* p = create_point(-1);
  testing::internal::CaptureStdout();
  gco::tcylinder* tc = create_tcylinder(1100, 0.0, 2.0, GCO_POINT, reinterpret_cast<void**>(&p), 8,
                                        reinterpret_cast<void**>(&p));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_tcylinder"));
  ASSERT_NE(tc, nullptr);  // returned as far as it was built: an empty record
  EXPECT_NE(tc->directrix, nullptr);
  EXPECT_EQ(tc->curve, nullptr);
  // The check gives 0 although curve is null, so that result does not vouch for the parts inside
  // the record. Code that uses the curve must test it separately.
  EXPECT_EQ(check_null_structure(GCO_TCYLINDER, &tc), 0);
  free_tcylinder(&tc);
  free_point(&p);
}

// One input and its expected frame. An all-zero u or v stands for an axis that create_plane has to
// work out; the wanted axes are unit vectors.
struct plane_case {
  const char* what;
  double n[3];
  double u[3], v[3];
  double want_u[3], want_v[3];
};

TEST(Plane, AxesAreCompletedFromTheNormal) {
  // In the second case n x u = (0, 0, 2) x (0, 5, 0) = (-10, 0, 0), made unit (-1, 0, 0). In the
  // last, u falls back to the y axis, since the x axis has no part across the normal, and v = (1,
  // 0, 0) x (0, 1, 0) = (0, 0, 1).
  const plane_case cases[] = {
      {"both axes kept, made unit", {0, 0, 1}, {2, 0, 0}, {0, 3, 0}, {1, 0, 0}, {0, 1, 0}},
      {"v from n x u", {0, 0, 2}, {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {"u from v x n", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      {"both from the x axis", {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"x axis along the normal: y axis", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const plane_case& c : cases) {
    SCOPED_TRACE(c.what);
    const double org[3] = {1, 2, 3};
    // The origin is not matched against the coefficients: in the first case c * z is 3 and d is 4,
    // and the plane is still made.
    gco::plane* p = create_plane(2500, c.n[0], c.n[1], c.n[2], 4.0, org, c.u, c.v);
    ASSERT_NE(p, nullptr);
    expect_vec(p->uvec, c.want_u[0], c.want_u[1], c.want_u[2]);
    expect_vec(p->vvec, c.want_v[0], c.want_v[1], c.want_v[2]);
    EXPECT_EQ(p->d, 4.0);  // coefficients as given
    gco::plane* q = copy_plane(&p);
    ASSERT_NE(q, nullptr);
    expect_vec(q->org, 1, 2, 3);
    free_plane(&p);
    free_plane(&q);
  }
}

TEST(Plane, ZeroNormalWithADegenerateAxisIsRefused) {
  // The third vector is not exactly zero: a length of 1e-7 already counts as degenerate. It would
  // have to be rebuilt from the normal, which is zero too, so no frame can be found.
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, zero[3] = {0, 0, 1e-7};
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_plane(2500, 0.0, 0.0, 0.0, 0.0, org, u, zero), nullptr);
  // An unknown mode also prints code 2 but returns a default plane with normal (0, 0, 1), whereas
  // the refused call above returns null.
  gco::plane* dflt = create_plane(2501);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_plane") + gco_error(2, "create_plane"));
  ASSERT_NE(dflt, nullptr);
  // Reads a, b and c as one vector, which relies on them being adjacent doubles in that order in
  // the plane record.
  expect_vec(&dflt->a, 0, 0, 1);
  free_plane(&dflt);
  // With two good axes the normal is never needed.
  gco::plane* ok = create_plane(2500, 0.0, 0.0, 0.0, 0.0, org, u, u);
  ASSERT_NE(ok, nullptr);
  free_plane(&ok);
}

TEST(AnalyticSurfaces, FramesAreMadeOrthonormal) {
  // ref and axis are deliberately not perpendicular (their dot product is 2) and not unit length,
  // so the results show which of the two each surface keeps and which it turns.
  const double pt[3] = {1, 2, 3}, ref[3] = {1, 0, 1}, axis[3] = {0, 0, 2};
  gco::cylinder* cy = create_cylinder(3000, 2.0, pt, ref, axis);
  gco::sphere* sp = create_sphere(3200, 2.0, pt, ref, axis);
  ASSERT_NE(cy, nullptr);
  ASSERT_NE(sp, nullptr);
  // The cylinder keeps its axis and turns the reference axis into the plane across it.
  expect_vec(cy->axis, 0, 0, 1);
  // Taking the part along the axis (0, 0, 1) out of (1, 0, 1) leaves (1, 0, 0).
  expect_vec(cy->ref_axis, 1, 0, 0);
  // The sphere keeps its reference axis and turns the axis.
  const double r = std::sqrt(0.5);
  expect_vec(sp->ref_axis, r, 0, r);
  // The unit axis (0, 0, 1) less its part along the reference, (0.5, 0, 0.5), is (-0.5, 0, 0.5),
  // which has unit form (-r, 0, r).
  expect_vec(sp->axis, -r, 0, r);
  EXPECT_NEAR(dot(sp->axis, sp->ref_axis), 0.0, 1e-15);

  gco::cone* co = create_cone(3100, 1.5, 0.3, pt, ref, axis);
  gco::torus* to = create_torus(3300, 5.0, 1.0, pt, ref, axis);
  ASSERT_NE(co, nullptr);
  ASSERT_NE(to, nullptr);
  // The cone follows the cylinder's rule and keeps its axis; the torus, checked next, follows the
  // sphere's and keeps its reference axis.
  expect_vec(co->ref_axis, 1, 0, 0);
  expect_vec(to->axis, -r, 0, r);
  // A reference along the axis leaves a zero vector once its axial part is removed, so there is no
  // direction to make unit and creation fails.
  const double parallel[3] = {0, 0, 5};
  EXPECT_EQ(create_cylinder(3000, 1.0, pt, parallel, axis), nullptr);  // no message

  gco::cylinder* cc = copy_cylinder(&cy);
  gco::torus* tcopy = copy_torus(&to);
  ASSERT_NE(cc, nullptr);
  ASSERT_NE(tcopy, nullptr);
  EXPECT_EQ(tcopy->minor_radius, 1.0);
  expect_vec(cc->point, 1, 2, 3);
  for (gco::cylinder** p : {&cy, &cc}) free_cylinder(p);
  for (gco::torus** p : {&to, &tcopy}) free_torus(p);
  free_sphere(&sp);
  free_cone(&co);
}

TEST(AnalyticSurfaces, ModeZeroIsAnErrorAndMinusOneTheDefaults) {
  testing::internal::CaptureStdout();
  gco::cylinder* c0 = create_cylinder(0);
  gco::cone* k0 = create_cone(0);
  // 3000 is the mode used for cylinders; the torus takes 3300, so this is refused like mode 0. All
  // three calls still return records that must be freed.
  gco::torus* t0 = create_torus(3000);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      gco_error(2, "create_cylinder") + gco_error(2, "create_cone") + gco_error(2, "create_torus"));
  ASSERT_TRUE(c0 && k0 && t0);
  EXPECT_EQ(c0->rec_type, GCO_CYLINDER);
  EXPECT_EQ(c0->radius, 0.0);
  EXPECT_EQ(c0->axis[2], 0.0);
  gco::cone* k1 = create_cone(-1);
  gco::torus* t1 = create_torus(-1);
  const double pt[3] = {0, 0, 4};
  // Mode 3202 is given only a radius and a centre, and the frame is filled with the default z axis
  // and x reference.
  gco::sphere* s2 = create_sphere(3202, 3.0, pt);
  ASSERT_TRUE(k1 && t1 && s2);
  EXPECT_EQ(k1->angle, 0.7853981633974483);
  EXPECT_EQ(t1->minor_radius, 0.1);
  expect_vec(s2->axis, 0, 0, 1);
  expect_vec(s2->ref_axis, 1, 0, 0);
  free_cylinder(&c0);
  free_cone(&k0);
  free_cone(&k1);
  free_torus(&t0);
  free_torus(&t1);
  free_sphere(&s2);
  // k0 and s2 were freed above and their pointers cleared. Freeing or copying through a cleared
  // pointer is reported with code 1.
  testing::internal::CaptureStdout();
  free_cone(&k0);
  EXPECT_EQ(copy_sphere(&s2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "free_cone") + gco_error(1, "copy_sphere"));
}

TEST(SurfaceDumps, PlaneCylinderAndRuledSurface) {
  record_test_log log;
  const double org[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  gco::plane* p = create_plane(2500, 0.0, 0.0, 1.0, -1.0, org, u, v);
  dump_gco_plane(p);
  // Adds nothing to the log: the expected text below holds a single plane.
  dump_gco_plane(nullptr);
  EXPECT_EQ(log.text(),
            "----------- GCO PLANE OBJECT STRUCTURE -----------\n"
            "<double>\tplane->a\t\t= 0.000000\n"
            "<double>\tplane->b\t\t= 0.000000\n"
            "<double>\tplane->c\t\t= 1.000000\n"
            "<double>\tplane->d\t\t= -1.000000\n"
            "<double>\tplane->org[0]\t= 0.000000\n"
            "<double>\tplane->org[1]\t= 0.000000\n"
            "<double>\tplane->org[2]\t= 1.000000\n"
            "<double>\tplane->uvec[0]\t= 1.000000\n"
            "<double>\tplane->uvec[1]\t= 0.000000\n"
            "<double>\tplane->uvec[2]\t= 0.000000\n"
            "<double>\tplane->vvec[0]\t= 0.000000\n"
            "<double>\tplane->vvec[1]\t= 1.000000\n"
            "<double>\tplane->vvec[2]\t= 0.000000\n"
            "---------------------------------------------------\n");
  free_plane(&p);

  // Each new log points the shared progress_log at its own file, so later dumps no longer reach
  // the earlier one. All the logs stay alive until the test ends and close in reverse order.
  record_test_log log2;
  gco::cone* c = create_cone(-1);
  dump_gco_cone(c);
  EXPECT_EQ(log2.text(),
            "----------- GCO CONE OBJECT STRUCTURE -----------\n"
            "   radius 1.000000   cone angle 0.785398\n"
            "Centre line point  0.000000 0.000000 0.000000 \n"
            "Centre line vector  0.000000 0.000000 1.000000 \n"
            "Reference axis      1.000000 0.000000 0.000000 \n"
            "----- CONE ----------- END ---------------------------\n");
  free_cone(&c);

  record_test_log log3;
  gco::rsurface* rs = create_rsurface(-1);
  // Set by hand to reach the printer's branch for an unrecognised form.
  rs->pform = 7;
  dump_gco_rsurface(rs);
  const std::string text = log3.text();
  // A position of 0 means the dump must begin with this text, not merely contain it.
  EXPECT_EQ(text.find("----------- GCO RSURFACE OBJECT STRUCTURE -----------\n"
                      "   jdir = 0 => start of curve 1 joined to start of curve 2\n"
                      "   pform = 7 unknown type\n"
                      "   Vstart 0.000000  Vend 0.000000\n\n"
                      "Generator curve 1\n"
                      "----------- GCO STRING OBJECT STRUCTURE -----------\n"),
            0u);
  EXPECT_NE(text.find(" \nGenerator curve 2\n"), std::string::npos);
  // The first END line closes the nested dump of the second curve, and the other closes the ruled
  // surface, so the order shows the nesting.
  const std::string tail =
      "---------------------- END ---------------------------\n"
      " \n----- RSURFACE ---- END ---------------------------\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  free_rsurface(&rs);
}

TEST(SurfaceDumps, PsurfaceKnotLines) {
  std::vector<double> pts(4 * 9 * 2, 1.0);
  // 9 + 2 - 1 = 10 u knots, enough to run past one printed line of seven, and 2 + 1 - 1 = 2 v
  // knots, left at zero. The u knots are numbered 0 to 9 so the text shows where the line breaks.
  std::vector<double> uk(9 + 2 - 1), vk(2);
  for (size_t i = 0; i < uk.size(); ++i) uk[i] = (double)i;
  const double origin[3] = {0, 0, 0};
  gco::psurface* ps = create_psurface(802, 2, 1, 9, 2, pts.data(), 0.0, uk.data(), vk.data(),
                                      origin, 0, 0, 0, 0, 0, 0, 0);
  record_test_log log;
  dump_psurface(ps);
  const std::string text = log.text();
  // Ten u knots: a line end after the seventh; the open last line is closed.
  EXPECT_NE(text.find(" \nU knots  0.000000 1.000000 2.000000 3.000000 4.000000 5.000000 "
                      "6.000000 \n 7.000000 8.000000 9.000000 \n \nV knots  0.000000 "
                      "0.000000\n\n  uniform in u 0\n"),
            std::string::npos);
  EXPECT_NE(text.find("  planar 0 \n \n---------------------- END"), std::string::npos);
  // Three coordinates are printed before the line ends, although each point occupies four doubles
  // in pts.
  EXPECT_NE(text.find("Row 1\n      0   1.000000000 1.000000000 1.000000000\n"), std::string::npos);
  free_psurface(&ps);
}

}  // namespace
