// The model box of a part and what follows from it: centre, largest coordinate, view size.
// Primitive bounds are checked by sampling the primitive's surface.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/model_extents.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/text.h"

namespace {

using namespace rezur_write;

constexpr double kPi = 3.14159265358979323846;

// Slot ids (the source system's) differ from the gco ids.
struct extents_block {
  extents_block() { grow_gco_block(&block, 16); }
  ~extents_block() { free_gco_block(&block); }
  extents_block(const extents_block&) = delete;
  extents_block& operator=(const extents_block&) = delete;
  int add(int type, void* record, char usage = 'n') {
    const int i = block.count++;
    block.slots[i].id = 5000 + 11 * i;
    block.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    block.slots[i].record = record;
    return i;
  }
  int point(double x, double y, double z, char usage = 'n') {
    return add(GCO_POINT, create_point(100, x, y, z), usage);
  }
  int rotational(int kind, const double base[3], const double top[3], double r1, double r2) {
    gco::psol* p = create_psol(2600, kind);
    auto* r = create_prot(0);
    std::memcpy(r->base_point, base, 3 * sizeof(double));
    std::memcpy(r->top_point, top, 3 * sizeof(double));
    r->radius1 = r1;
    r->radius2 = r2;
    p->prim = r;
    return add(GCO_PSOL, p);
  }
  gco_block block;
};

double box_of(double box[6]) { return box[0]; }

bool inside(const double box[6], const double p[3]) {
  for (int k = 0; k < 3; ++k)
    if (p[k] < box[k] - 1e-9 || p[k] > box[k + 3] + 1e-9) return false;
  return true;
}

TEST(ModelExtents, NoGeometryGivesTheDefaultWindow) {
  extents_block b;
  b.add(GCO_TEXT, create_text(0));
  c4x_max_coord = 16;
  calc_model_extents_4x(&b.block, b.block.count);
  EXPECT_DOUBLE_EQ(c4x_max_coord, 1000);
  EXPECT_NEAR(view_size, 1131.2, 1e-9);
  for (double c : model_centre) EXPECT_DOUBLE_EQ(c, 0);
}

TEST(ModelExtents, SizeCentreAndLargestCoordinate) {
  struct row {
    const char* what;
    std::vector<std::array<double, 3>> points;
    double max_coord, view, centre_x;
  } rows[] = {
      // dx 400, dy dz 10: u 172, v 287; 1.414 u < v gives 0.25 v.
      {"negative x only", {{-500, 0, 0}, {-100, 10, 10}}, 500, 0.25 * 287, -300},
      // dx dy 10, dz 100: u 88, v 14; 0.3535 u.
      {"tall", {{0, 0, 0}, {10, 10, 100}}, 100, 0.3535 * 88, 5},
      // Beyond 100000 the starting bound stays on its side.
      {"beyond the start", {{200000, 1, 1}, {300000, 2, 2}}, 300000, -1, 200000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    extents_block b;
    for (const auto& p : r.points) b.point(p[0], p[1], p[2]);
    calc_model_extents_4x(&b.block, b.block.count);
    EXPECT_DOUBLE_EQ(c4x_max_coord, r.max_coord);
    if (r.view >= 0) {
      EXPECT_NEAR(view_size, r.view, 1e-9);
    }
    EXPECT_DOUBLE_EQ(model_centre[0], r.centre_x);
  }
}

TEST(ModelExtents, SolidMembersCountOnlyThroughTheirSolidAndPlanesByTheirOrigin) {
  extents_block b;
  b.point(1, 1, 1);
  b.point(-9000, 0, 0, 'g');  // a member of a solid
  const double org[3] = {30, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  b.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v));
  calc_model_extents_4x(&b.block, b.block.count);
  EXPECT_DOUBLE_EQ(c4x_max_coord, 30);
  EXPECT_DOUBLE_EQ(model_centre[0], 15.5);
  EXPECT_DOUBLE_EQ(model_centre[1], 0.5);
}

// Sampled points of each rotational primitive lie in its bound.
TEST(ModelExtents, RotationalPrimitivesEncloseTheirSurfaces) {
  const double base[3] = {10, -20, 5}, top[3] = {13, -16, 17};  // axis length 13
  double axis[3], e1[3], e2[3];
  const double len = 13.0;
  for (int k = 0; k < 3; ++k) axis[k] = (top[k] - base[k]) / len;
  // Two unit vectors across the axis.
  e1[0] = -axis[1], e1[1] = axis[0], e1[2] = 0;
  const double n1 = std::hypot(e1[0], e1[1]);
  for (double& x : e1) x /= n1;
  e2[0] = axis[1] * e1[2] - axis[2] * e1[1];
  e2[1] = axis[2] * e1[0] - axis[0] * e1[2];
  e2[2] = axis[0] * e1[1] - axis[1] * e1[0];
  struct row {
    int kind;
    double r1, r2;
  } rows[] = {{1, 0, 6}, {3, 0, 4}, {4, 2, 7}, {5, 9, 2.5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.kind);
    extents_block b;
    const int g = r.kind == 1 ? b.rotational(1, base, base, r.r1, r.r2) : b.rotational(r.kind, base, top, r.r1, r.r2);
    double box[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    extent_psol(&b.block, g, box);
    ASSERT_LT(box_of(box), box[3]);
    for (int i = 0; i <= 24; ++i)
      for (int j = 0; j <= 24; ++j) {
        const double a = 2 * kPi * i / 24, t = j / 24.0, phi = 2 * kPi * j / 24;
        double p[3];
        for (int k = 0; k < 3; ++k) {
          const double ring = std::cos(a) * e1[k] + std::sin(a) * e2[k];
          if (r.kind == 1) {  // sphere of radius r2 about the centre
            const double lat = kPi * (t - 0.5);
            p[k] = base[k] + r.r2 * (std::cos(lat) * ring + std::sin(lat) * axis[k]);
          } else if (r.kind == 5) {  // torus: major r1 about the base point, minor r2
            p[k] = base[k] + (r.r1 + r.r2 * std::cos(phi)) * ring + r.r2 * std::sin(phi) * axis[k];
          } else {  // cylinder (r2) or cone (r1 at the base, r2 at the top), lateral surface
            const double rad = r.kind == 3 ? r.r2 : r.r1 + t * (r.r2 - r.r1);
            p[k] = base[k] + t * len * axis[k] + rad * ring;
          }
        }
        EXPECT_TRUE(inside(box, p)) << i << " " << j;
      }
  }
}

TEST(ModelExtents, ParallelepipedCornersAndCsgOperands) {
  extents_block b;
  b.point(0, 0, 0);  // gco id 0 is never an operand (operands are ids above 0)
  gco::psol* box = create_psol(2600, 2);
  const double origin[3] = {1, 2, 3}, x[3] = {1, 0, 0}, y[3] = {0.6, 0.8, 0}, z[3] = {0, 0, 1}, sizes[3] = {10, 5, 2};
  box->prim = create_ppipd(0);
  auto* pp = static_cast<gco::ppipd*>(box->prim);
  std::memcpy(pp->origin, origin, sizeof origin);
  std::memcpy(pp->x_axis, x, sizeof x);
  std::memcpy(pp->y_axis, y, sizeof y);
  std::memcpy(pp->z_axis, z, sizeof z);
  std::memcpy(pp->sizes, sizes, sizeof sizes);
  const int prim = b.add(GCO_PSOL, box);
  const int brep = b.add(GCO_BSOLID, nullptr);  // an operand that is no primitive
  ASSERT_EQ(prim, 1);
  double box6[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  extent_psol(&b.block, prim, box6);
  // Corners: x from 1 to 1 + 10 + 3, y from 2 to 2 + 4, z from 3 to 5.
  const double want[6] = {1, 2, 3, 14, 6, 5};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box6[k], want[k], 1e-12) << k;

  const int32_t opers[3] = {1, prim, brep};
  const int32_t ids[1] = {1};
  const int csg = b.add(GCO_CSOL, create_csol(2800, 1, opers, ids, 0, nullptr));
  double c6[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  extent_csol(&b.block, csg, c6);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(c6[k], want[k], 1e-12) << k;

  // Only the B-rep operand: nothing added.
  const int32_t only_brep[3] = {1, brep, 0};
  const int csg2 = b.add(GCO_CSOL, create_csol(2800, 1, only_brep, ids, 0, nullptr));
  double e6[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  extent_csol(&b.block, csg2, e6);
  EXPECT_GT(e6[0], e6[3]);
  // Ids outside the block add nothing and read nothing.
  extent_psol(&b.block, 999, e6);
  extent_csol(&b.block, -3, e6);
  EXPECT_GT(e6[0], e6[3]);
}

}  // namespace
