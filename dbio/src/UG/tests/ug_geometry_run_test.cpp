// A whole write with the build's curve, axis system and group writers: the part file holds
// the geometry, the run log a result line per entity, the call log the NX calls.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/espace.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

// Runs the complete writer, put_UG_gco_block, on a small hand-built block and then reads the saved
// part file back. Each test fills the block through b, writes it once, and compares the file's
// records with the geometry put in. It then checks the run log for a result line pairing gco id
// and NX id, and the call log for the NX routines used. The expected numbers differ from the input
// where the writer converts them, as with arc angles and spline knots. Attributes are switched off
// for all the runs.
struct ug_geometry_run : ug_fixture {
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    write_options.write_attrs = 0;
  }
};

TEST_F(ug_geometry_run, curves_axes_and_a_group_reach_the_part) {
  const int point = b.point(1, 2, 3);
  const double c[3] = {0, 0, 0}, id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The arc runs from angle 5 to angle 1, so its end is smaller than its start and the arc passes
  // through zero.
  const int arc = b.add(GCO_CONIC, create_conic(200, c, 2.0, 5.0, 1.0, id), 2);
  // Four poles of x, y, z and weight. With degree 2 a full knot vector would need 4 + 2 + 1 = 7
  // values; the five below leave out one repeat at each end.
  const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  const double knots[5] = {0, 0, 1, 2, 2};
  const double origin[3] = {0, 0, 10}, ext[2] = {0, 2};
  const int curve =
      b.add(GCO_PCURVE, create_pcurve(702, 2, 4, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0));
  const int axes = b.add(GCO_ESPACE, create_espace(1800, "FRAME", 10, 0, 0, 1, 1, 1, id), 3);
  const int line = b.line();
  // Marks the line as subordinate, here to the group that lists it as its one member.
  b.slot(line).header->subordinate = 'g';
  const int32_t members[1] = {line};
  const int group = b.add(GCO_GROUP, create_detail(2701, 1, members), 1);
  // The tag attribute supplies the name that the log line for the group quotes.
  add_tag_attr(&b.block, group, "LINES");

  ASSERT_EQ(put_UG_gco_block(path("out").c_str(), &b.block), 0);
  // Later stages (views, GD&T set-up) still say they are not built; no entity fails.
  EXPECT_FALSE(logged("Error in NX write on gco id")) << log();

  // Reading the file back proves that the geometry was saved, not merely created in the session.
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("out.prt"), &records), 0);
  EXPECT_EQ(prt_payloads(records, "POINT").at(0).reals, (std::vector<double>{1, 2, 3}));
  const auto arcs = prt_payloads(records, "ARC");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].reals.at(0), 5.0, 1e-15);
  // The end angle has a full turn added, 1 + 2 pi or about 7.283, so that it lies beyond the start
  // of 5.
  EXPECT_NEAR(arcs[0].reals.at(1), 1.0 + 8 * std::atan(1.0), 1e-15);
  const auto splines = prt_payloads(records, "SPLINE");
  ASSERT_EQ(splines.size(), 1u);
  // The end knots are repeated once more and the range 0 to 2 is scaled to 0 to 1, which moves the
  // middle knot from 1 to 0.5. The poles follow straight after these seven values.
  EXPECT_EQ(std::vector<double>(splines[0].reals.begin(), splines[0].reals.begin() + 7),
            (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  EXPECT_EQ(std::vector<double>(splines[0].reals.begin() + 7, splines[0].reals.begin() + 11),
            (std::vector<double>{0, 0, 10, 1}));  // the first pole with the origin
  const auto systems = prt_payloads(records, "CSYS");
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0].reals, (std::vector<double>{10, 0, 0}));
  const auto groups = prt_payloads(records, "GROUP");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].ints.size(), 1u);  // the line alone

  // The writer must have stored the new NX id in second_id, because the expected log line is built
  // from that field.
  for (int gid : {point, arc, curve, axes, group})
    EXPECT_TRUE(logged("INFO : gco id " + std::to_string(gid) + " NX id " +
                       std::to_string(b.slot(gid).second_id)))
        << gid << "\n" << log();
  EXPECT_TRUE(logged("INFO : Processing Group (gco id " + std::to_string(group) + ") 'LINES'"));
  // A writer that is not built in logs this text, so its absence shows that the real ones ran.
  for (const char* w : {"wr_point_ug", "wr_arc_ug", "wr_pcurve_ug", "wr_espace_ug", "wr_group_ug",
                        "wr_string_ug"})
    EXPECT_FALSE(logged(std::string(w) + " - not available")) << w;
  for (const char* r : {"UF_CURVE_create_point", "UF_CURVE_create_arc", "UF_MODL_create_spline",
                        "DatumCsysBuilder::Commit", "UF_GROUP_create_group",
                        "UF_GROUP_add_member_to_group", "UF_CURVE_create_line"})
    EXPECT_TRUE(called(r)) << r;
}

}  // namespace

namespace {

TEST_F(ug_geometry_run, surfaces_and_a_facetted_solid_reach_the_part) {
  write_options.poly_sol = 1;
  // A degree 1 by 1 patch with 2 by 2 poles. The last pole is lifted to z = 1, so the patch is not
  // planar and a mix-up of poles would show.
  const double flat[16] = {0, 0, 0, 1, 4, 0, 0, 1, 0, 4, 0, 1, 4, 4, 1, 1};
  const int surface = b.add(GCO_PSURFACE, create_psurface(800, 1, 1, 2, 2, flat, 0.0));
  const double org[3] = {0, 0, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // The coefficients and the origin must describe the same plane: z - 5 = 0 holds at (0, 0, 5).
  const int plane = b.add(GCO_PLANE, create_plane(2500, 0, 0, 1, -5, org, u, v));
  gco::fsol* f = create_fsol(2851, 3, 1);
  // Coordinates are stored three to a point, so index 3 is the x of the second point and index 7
  // the y of the third.
  f->points[3] = 1, f->points[7] = 1;
  // A loop is its point count followed by point indices from 0. The length 4 passed below includes
  // the count itself.
  const int32_t tri[] = {3, 0, 1, 2};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, tri);
  f->facets[0].nloops = 1;
  const int solid = b.add(GCO_FSOL, f);

  ASSERT_EQ(put_UG_gco_block(path("out").c_str(), &b.block), 0);
  EXPECT_FALSE(logged("Error in NX write on gco id")) << log();
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("out.prt"), &records), 0);
  const auto bsurfs = prt_payloads(records, "BSURF");
  ASSERT_EQ(bsurfs.size(), 1u);
  // The poles close the payload, so its last four values are the lifted corner and its weight.
  EXPECT_EQ(std::vector<double>(bsurfs[0].reals.end() - 4, bsurfs[0].reals.end()),
            (std::vector<double>{4, 4, 1, 1}));  // the last pole
  const auto planes = prt_payloads(records, "PLANE");
  ASSERT_EQ(planes.size(), 1u);
  // The origin comes first, then the normal, which is the cross product of u and v.
  EXPECT_EQ(planes[0].reals, (std::vector<double>{0, 0, 5, 0, 0, 1}));
  const auto models = prt_payloads(records, "FACETS");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].ints.at(0), 1);  // one facet, edits done
  EXPECT_EQ(models[0].ints.at(1), 1);
  for (int gid : {surface, plane, solid})
    EXPECT_TRUE(logged("INFO : gco id " + std::to_string(gid) + " NX id " +
                       std::to_string(b.slot(gid).second_id)))
        << gid << "\n" << log();
  EXPECT_TRUE(logged(" ent type polyhedral solid\n")) << log();
  for (const char* r : {"UF_MODL_create_bsurf", "uf5374", "UF_FACET_create_model",
                        "UF_FACET_model_edits_done"})
    EXPECT_TRUE(called(r)) << r;
}

}  // namespace
