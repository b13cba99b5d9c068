// read_rezur_part end to end on fixture parts of both precisions: every native kind in its
// slot and checked against its closed form, the part attributes, the open, format and
// header faults with their messages, and the bundled sample rebuilt byte for byte.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/design.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/rezur/sample_part.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// Half a turn in radians; the surface of revolution below is evaluated at this angle.
constexpr double kPi = 3.14159265358979323846;

// Distance from the z axis: p[2] is not read, so a packed xyz point can be passed directly and its
// height does not matter.
double norm_xy(const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

// Adds lookup by miptr to the shared read fixture. Cases look for an entity by its number and not
// by a slot index, so they do not depend on where the reader put it.
class RezurDriver : public rezur_test::rezur_read_test {
 protected:
  // The slot holding entity `miptr` (-1 when none).
  int slot_of(int miptr) const {
    // The first match wins when two slots carry the same id.
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id == miptr) return i;
    // Cases also use this result as proof that an entity was skipped or dropped.
    return -1;
  }
  // T and `type` are passed separately and must name the same kind; the compiler cannot check that
  // they agree.
  template <typename T>
  T* record_of(int miptr, int type) {
    const int s = slot_of(miptr);
    // The record pointer carries no type, so the header's type is checked before the cast. An
    // absent entity, a slot without a header and an entity of another kind all give null, which
    // the callers' ASSERT_NE turns into a plain failure.
    if (s < 0 || !block.slots[s].header || block.slots[s].header->type != type) return nullptr;
    return static_cast<T*>(block.slots[s].record);
  }
};

}  // namespace

// Each TEST_P below runs twice, with prec() 1 and 2, and the fixture part is written in that
// precision. The plain TESTs further down run once.
INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurDriver, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Curves and surfaces are evaluated at a few parameters and the points put into the shape's own
// equation. The checks therefore hold for any stored form that describes the same shape.
TEST_P(RezurDriver, EveryNativeKindLandsInItsSlotAsItsClosedForm) {
  const std::string folder = dir.file("bracket");
  ASSERT_EQ(write_part_folder(folder, build_pd(sample_bracket_part(prec()))), 0);
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  EXPECT_EQ(run_status.read_status, 0) << run_log();
  // One slot for each miptr from 1 to 13, the part header included.
  EXPECT_EQ(block.count, 13);
  EXPECT_DOUBLE_EQ(run_options.units_factor, 1.0);

  auto* d = record_of<gco::design>(1, GCO_DESIGN);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, folder.c_str());
  EXPECT_EQ(d->source_code, 4);
  EXPECT_DOUBLE_EQ(d->unit_factor, 1.0);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The time is that of the folder itself, so a file created in it or removed from it between the
  // read and this stat would break the check.
  EXPECT_EQ(d->last_modification_date, static_cast<int32_t>(st.st_mtime));
  std::string text;
  ASSERT_EQ(get_text_attribute(&block, 0, 21001, text), 0);
  EXPECT_EQ(text, "bracket");
  // The tag is the last component of the path, while the design record's name is the whole path.
  ASSERT_EQ(get_tag_attr(&block, 0, text), 0);
  EXPECT_EQ(text, "bracket");
  // The same folder time a second time, now as decimal text and without the cut to 32 bits.
  ASSERT_EQ(get_text_attribute(&block, 0, 20010904, text), 0);
  EXPECT_EQ(text, std::to_string(static_cast<long long>(st.st_mtime)));

  auto* pt = record_of<gco::point>(2, GCO_POINT);
  ASSERT_NE(pt, nullptr);
  EXPECT_NEAR(pt->x, 1.0, 1e-6);
  EXPECT_NEAR(pt->z, 3.0, 1e-6);
  int32_t system = 0, colour = 0;
  // Only the presence of a colour is checked, not the two values returned.
  EXPECT_EQ(get_colour_attr(&block, slot_of(2), &system, &colour), 0);  // layer 5

  // The arc drawn 2 wide on its left: radius 10 + 1.
  auto* arc = record_of<gco::conic>(3, GCO_CONIC);
  ASSERT_NE(arc, nullptr);
  // Five parameters strictly inside the curve and room for five xyz points. Both arrays are used
  // again for the ellipse further down.
  double u[5] = {0.1, 0.3, 0.5, 0.7, 0.9}, out[15];
  ASSERT_EQ(eval_conic_points(arc, 5, u, 1, out), 0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(norm_xy(&out[3 * k]), 11.0, 1e-4);
    // The radius alone would also pass for an arc in the wrong quadrant, so x and y must not be
    // negative either. The small negative bound allows for rounding near the axes.
    EXPECT_GE(out[3 * k], -1e-9);
    EXPECT_GE(out[3 * k + 1], -1e-9);
  }

  auto* line = record_of<gco::string>(4, GCO_STRING);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->nsections, 1);
  // Points are stored as flat xyz triples, so index 3 is the x of the second point.
  EXPECT_NEAR(line->sections[0].points[3], 10.0, 1e-6);
  auto* str = record_of<gco::string>(5, GCO_STRING);
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(str->sections[0].npoints, 3);
  auto* poly = record_of<gco::string>(13, GCO_STRING);
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->sections[0].npoints, 5);  // closed by its first point
  // Index 12 is 4 * 3, the x of the fifth point, which must be back at the start.
  EXPECT_NEAR(poly->sections[0].points[12], 0.0, 1e-6);

  // The B-spline's ends are its end poles (clamped uniform cubic of four poles).
  auto* curve = record_of<gco::pcurve>(6, GCO_PCURVE);
  ASSERT_NE(curve, nullptr);
  // Two points of three values: ends[0] is x at parameter 0 and ends[3] is x at parameter 1.
  double ends[6];
  const double u01[2] = {0.0, 1.0};
  ASSERT_EQ(eval_pcurve_points(curve, 2, u01, 1, ends), 0);
  EXPECT_NEAR(ends[0], 0.0, 1e-5);
  EXPECT_NEAR(ends[3], 3.0, 1e-5);

  // Bilinear patch through (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 1): z = x y.
  auto* ps = record_of<gco::psurface>(7, GCO_PSURFACE);
  ASSERT_NE(ps, nullptr);
  // Two (u, v) pairs. The check compares z with the product of the point's own x and y, so it does
  // not depend on which parameter runs along which axis.
  const double uv1[4] = {0.25, 0.5, 0.75, 0.5};
  double sp[6];
  ASSERT_EQ(eval_psurface_points(ps, 2, uv1, sp), 0);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(sp[3 * k + 2], sp[3 * k] * sp[3 * k + 1], 1e-6);

  // Tabulated cylinder: radius 2, from z = 10 lo to z = 10 hi.
  auto* tc = record_of<gco::tcylinder>(8, GCO_TCYLINDER);
  ASSERT_NE(tc, nullptr);
  // Three pairs whose second value is the height parameter: 0.25, 1.0 and 0.5 must give z = 2.5,
  // 10 and 5.
  const double uvt[6] = {0.0, 0.25, 2.0, 1.0, 4.0, 0.5};
  double tp[9];
  ASSERT_EQ(eval_tcyl_points(tc, 3, uvt, tp), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(norm_xy(&tp[3 * k]), 2.0, 1e-4);
    EXPECT_NEAR(tp[3 * k + 2], 10 * uvt[2 * k + 1], 1e-4);
  }

  // A line at x = 3 revolved about z: a cylinder of radius 3.
  auto* sr = record_of<gco::srevolution>(9, GCO_SREVOLUTION);
  ASSERT_NE(sr, nullptr);
  // Two pairs, the second at half a turn. A point on the cylinder stays 3 from the axis at both,
  // so turning the wrong line or using the wrong axis would show.
  const double uvs[4] = {0.5, 1.0, 1.0, kPi};
  double rp[6];
  ASSERT_EQ(eval_srev_points(sr, 2, uvs, rp), 0);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(norm_xy(&rp[3 * k]), 3.0, 1e-4);

  // Ruled surface corners: the arc's ends and the line's ends.
  auto* rs = record_of<gco::rsurface>(10, GCO_RSURFACE);
  ASSERT_NE(rs, nullptr);
  // Must hold before the loop below, which reads 4 * 3 = 12 values.
  ASSERT_EQ(rs->corners->sections[0].npoints, 4);
  const double* c = rs->corners->sections[0].points;
  // The corners alternate between the two rails: arc (0, -2, 0), line (0, 0, 4), arc (2, 0, 0),
  // line (1, 0, 4).
  const double want[12] = {0, -2, 0, 0, 0, 4, 2, 0, 0, 1, 0, 4};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(c[k], want[k], 1e-5) << k;

  auto* pl = record_of<gco::plane>(11, GCO_PLANE);
  ASSERT_NE(pl, nullptr);
  const double uvp[2] = {1.0, -2.0};
  double pp[3];
  ASSERT_EQ(eval_plane_points(pl, 1, uvp, pp), 0);
  // The parameters are not zero, so a plane tilted away from z = 5 would be noticed here.
  EXPECT_NEAR(pp[2], 5.0, 1e-5);

  // Ellipse of half-axes 4 and 2 about the origin.
  auto* el = record_of<gco::conic>(12, GCO_CONIC);
  ASSERT_NE(el, nullptr);
  // A point (x, y) must satisfy x²/16 + y²/4 = 1; the tip (4, 0), for example, gives 16/16 + 0 =
  // 1.
  ASSERT_EQ(eval_conic_points(el, 5, u, 1, out), 0);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(out[3 * k] * out[3 * k] / 16 + out[3 * k + 1] * out[3 * k + 1] / 4, 1.0, 1e-4);

  const std::string t = run_log();
  // In these lines the gco id is the slot index, one less than the miptr: miptr 8 is gco id 7. The
  // word in front is the kind found in the part, so "line" and "string" differ although both
  // become a GCO_STRING.
  EXPECT_NE(t.find("design entity miptr 1 gco id 0 layer 0 read\n"), std::string::npos) << t;
  EXPECT_NE(t.find("conic entity miptr 3  gco id 2 layer 1 read\n"), std::string::npos);
  EXPECT_NE(t.find("line entity miptr 4  gco id 3 layer 1 read\n"), std::string::npos);
  EXPECT_NE(t.find("string entity miptr 5  gco id 4 layer 1 read\n"), std::string::npos);
  EXPECT_NE(t.find("tcyl entity miptr 8  gco id 7 layer 1 read\n"), std::string::npos);
}

TEST_P(RezurDriver, OpenAndFormatFaultsEndTheCallWithTheirMessages) {
  // The messages go to the screen as well as to the log, so both failing reads run while stdout is
  // captured.
  testing::internal::CaptureStdout();
  const std::string missing = dir.file("missing");
  EXPECT_EQ(read_rezur_part(missing.c_str(), &block), -1);
  // A part cut inside its header and directory.
  std::vector<unsigned char> bytes = build_pd(sample_bracket_part(prec()));
  // The file exists and can be opened, so this read gets as far as the format check, unlike the
  // missing folder above.
  bytes.resize(40);
  const std::string cut = dir.file("cut");
  ASSERT_EQ(write_part_folder(cut, bytes), 0);
  EXPECT_EQ(read_rezur_part(cut.c_str(), &block), -1);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("  Error in opening REZUR part - " + missing + "\n"), std::string::npos) << screen;
  // Searched as one string, which also proves that the format line comes directly before the open
  // line.
  EXPECT_NE(screen.find("  Error in format of REZUR part\n  Error in opening REZUR part - " + cut + "\n"),
            std::string::npos);
  EXPECT_NE(screen.find("  Error in opening REZUR part - " + cut + "\n"), std::string::npos);
  EXPECT_NE(run_log().find("  Error in opening REZUR part - " + cut + "\n"), std::string::npos);
  // Neither failed read may leave an entity behind in the block.
  EXPECT_EQ(block.count, 0);
}

TEST_P(RezurDriver, AnUnreadablePartHeaderFailsTheRead) {
  part p = sample_bracket_part(prec());
  // model[0] is miptr 1, the part header. Its record now carries number 9 and no longer agrees
  // with its place in the index. With an ordinary entity the same mismatch costs that entity
  // alone; here the whole call gives -1.
  p.model[0].record_number = 9;
  const std::string folder = dir.file("bad");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_rezur_part(folder.c_str(), &block), -1);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("  Error in reading REZUR database\n"), std::string::npos);
  const std::string t = run_log();
  EXPECT_NE(t.find("Error in accessing cadds design entity\n"), std::string::npos);
  EXPECT_NE(t.find("  Error in reading REZUR database\n"), std::string::npos);
  // The part was closed: the next read opens it afresh.
  EXPECT_EQ(current_rezur_part(), nullptr);
}

TEST_P(RezurDriver, BlankedEntitiesAreReadOnlyWithReadBlank) {
  part p = sample_bracket_part(prec());
  // Bit 2 of the flag word marks miptr 2 as blanked.
  p.model[1].flag_word = 1 << 2;
  const std::string folder = dir.file("blank");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0);
  EXPECT_EQ(slot_of(2), -1);
  // The block is emptied and set back to its initial state before it is read into again, so the
  // second result cannot hold entities of the first.
  free_gco_block(&block);
  block = gco_block();
  read_options.read_blank = 1;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0);
  const int s = slot_of(2);
  ASSERT_GE(s, 0);
  // Reading a blanked entity does not show it: its header still says not visible.
  EXPECT_EQ(block.slots[s].header->visible, 'n');
}

TEST(RezurDriverNames, PartNamesAndZompreyNumbers) {
  struct row {
    const char* path;
    const char* name;
  } names[] = {{"/parts/bracket/_pd", "/parts/bracket"}, {"/parts/bracket", "/parts/bracket"},
               {"ab_pd", "a"}, {"_pd", ""}, {"x", "x"}};
  // The suffix goes together with the one character before it, whatever that is:
  // "/parts/bracket/_pd" loses "/_pd" and "ab_pd" loses "b_pd". A bare "_pd" gives an empty name,
  // and a path without the suffix stays as it is.
  for (const row& r : names) {
    std::string n;
    rezur_part_name_of_path(r.path, n);
    EXPECT_EQ(n, r.name) << r.path;
  }
  struct zrow {
    const char* name;
    const char* number;
  } numbers[] = {{"12345/789/1", "12345/789/1"},
                 {"/p/12345/789/1", "12345/789/1"},
                 {"/p/12345/789/12", "12345/789/12"},
                 {"/p/q/short", "short"},
                 {"plain", "plain"}};
  // A path ending in 12345/789/1 or 12345/789/12 keeps those three components, while "/p/q/short"
  // keeps just its last one. A name without a slash is returned whole.
  for (const zrow& r : numbers) {
    std::string n;
    rezur_zomprey_number(r.name, n);
    EXPECT_EQ(n, r.number) << r.name;
  }
}

// The committed sample is the double-precision sample part as the fixture writer makes it.
TEST(RezurDriverSample, BundledSampleIsTheFixturePartByteForByte) {
  // Precision 2 is the double one. A change to the sample part or to the fixture writer makes this
  // case fail until the committed file is renewed.
  const std::vector<unsigned char> built = build_pd(sample_bracket_part(2));
  const char* rel = "/sample/bracket/_pd";
  std::vector<unsigned char> file;
  ASSERT_EQ(read_committed_bytes(std::string(CAD_TESTDATA_DIR) + rel, built, &file), 0) << rel;
  EXPECT_EQ(file, built) << rel << ": regenerate with REZUR_WRITE_SAMPLE=1";
}

// The fuzz target's seeds are fixture parts.
TEST(RezurDriverSample, FuzzSeedsAreFixtureParts) {
  const std::string dir = std::string(CAD_TESTDATA_DIR) + "/fuzz/rezur_part/";
  // Each seed is a file name with the part that file must hold.
  for (const auto& [name, p] : fuzz_seed_parts()) {
    const std::vector<unsigned char> built = build_pd(p);
    std::vector<unsigned char> file;
    ASSERT_EQ(read_committed_bytes(dir + name, built, &file), 0) << name;
    EXPECT_EQ(file, built) << name << ": regenerate with REZUR_WRITE_SAMPLE=1";
  }
}

// The seed with every realm reads through every pass; what this build cannot read is
// reported, and the rest stands.
TEST_P(RezurDriver, ADrawingPartReadsThroughEveryPass) {
  // Kept in a local because the next line binds a reference to one of its elements.
  const auto seeds = fuzz_seed_parts();
  // Depends on the order of the seeds: index 2 is the drawing part in precision 1, index 3 the one
  // in precision 2.
  const part& p = seeds[prec() == 1 ? 2 : 3].second;
  const std::string folder = dir.file("drawing");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  entity_mask[MASK_DRAW] = 1;
  entity_mask[MASK_AXIS] = 1;
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  const std::string t = run_log();
  // Errors on single entities set the status to 1, yet the call itself still returned 0 above.
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_NE(t.find("Error on read - drawing entity miptr"), std::string::npos) << t;
  EXPECT_NE(t.find("Error on read - solid entity miptr 6\n"), std::string::npos);
  EXPECT_NE(t.find("Error on re-processing - dimension entity, gco id"), std::string::npos);
  EXPECT_NE(t.find("draw point entity miptr"), std::string::npos);
  // The view-dependent tagged point and the hatch with its position attribute.
  const int s = slot_of(2);
  ASSERT_GE(s, 0);
  EXPECT_EQ(block.slots[s].header->realm, 'v');
  EXPECT_EQ(block.slots[s].header->realm_id, 3);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&block, s, tag), 0);
  EXPECT_EQ(tag, "PUM");
  const int h = slot_of(3);
  ASSERT_GE(h, 0);
  ASSERT_NE(block.slots[h].record, nullptr);
  int index = -1;
  EXPECT_EQ(find_attr_by_code(&block, h, 31101, &index), 0);
  EXPECT_NE(t.find("xhatch entity miptr 3 gco id"), std::string::npos);
  // The relation was read, then dropped by the outermost call.
  EXPECT_NE(t.find("relation entity miptr 5 "), std::string::npos);
  // The log line checked just before is needed: an empty lookup alone would also fit a relation
  // that was never read.
  EXPECT_EQ(slot_of(5), -1);
}

// The end-of-read passes (here: relations dropped) belong to the call that is not reading
// a figure part, whatever property definitions it finds loaded.
TEST_P(RezurDriver, OnlyACallOutsideAFigurePartRunsTheClosingPasses) {
  const auto seeds = fuzz_seed_parts();
  const std::string folder = dir.file("drawing");
  ASSERT_EQ(write_part_folder(folder, build_pd(seeds[prec() == 1 ? 2 : 3].second)), 0);
  testsupport::write_file(dir.file("props"), "COST 1\n");
  setenv("QVCDATAPROP", dir.file("props").c_str(), 1);
  // The property flag varies on its own so that the table shows it has no effect: relation_kept
  // follows figure_part in all four rows.
  struct row {
    int figure_part;
    int props_loaded;
    bool relation_kept;
  } rows[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 1, true}};
  for (const row& r : rows) {
    // The trace packs both inputs into one number: 11 is a figure part with definitions loaded, 10
    // one without.
    SCOPED_TRACE(r.figure_part * 10 + r.props_loaded);
    free_gco_block(&block);
    block = gco_block();
    entity_mask[MASK_DRAW] = 1;
    read_options.props = r.props_loaded;
    if (r.props_loaded) {
      // Loaded before the read, the way a nested call would find them.
      ASSERT_EQ(read_property_definitions(), 0);
    }
    // Raised just for this read and lowered right after it, because it is global and would carry
    // over into the next row.
    rezur_reading_figure_part = r.figure_part;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
    rezur_reading_figure_part = 0;
    // A nested call leaves the outer call's definitions loaded.
    EXPECT_EQ(property_definitions_loaded(), r.props_loaded);
    free_property_definitions();
    EXPECT_EQ(slot_of(5) >= 0, r.relation_kept);
    // What a nested read keeps, the figure reader frees.
    EXPECT_EQ(free_rezur_relations(&block), r.relation_kept ? 1 : 0);
    EXPECT_EQ(slot_of(5), -1);
  }
  unsetenv("QVCDATAPROP");
}

// The figure report of a routed part lies in the temporary folder under the part's name and
// stays there only with debug messages on.
TEST_P(RezurDriver, TheOutReportStaysOnlyUnderDebug) {
  const std::string temp = dir.file("temp");
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  // Set before the read because the report's path is built from it. The environment belongs to the
  // whole process, so it is cleared at the end.
  setenv("QVC_TEMP_DIR", temp.c_str(), 1);
  const std::string folder = dir.file("bracket");
  ASSERT_EQ(write_part_folder(folder, build_pd(sample_bracket_part(prec()))), 0);
  const std::string report = temp + "/bracket.outReport";
  // Debug runs second on purpose of the check after the loop, which needs the report that this
  // round leaves on disk.
  for (int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    // Removes what an earlier round may have left, so the stat below speaks for this round alone.
    std::remove(report.c_str());
    free_gco_block(&block);
    block = gco_block();
    entity_mask[MASK_DRAW] = 1;
    read_options.plant_design_kind = 1;
    progress_log.debug = debug;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
    // The path comes from the block just read, so its design entity must still be there.
    EXPECT_EQ(rezur_out_report_path(&block), report);
    struct stat st;
    EXPECT_EQ(::stat(report.c_str(), &st) == 0, debug == 1);
  }
  EXPECT_NE(read_file(report).find("# Extended NFIG report file for REZUR part " + folder), std::string::npos)
      << read_file(report);
  // Without the design header the report takes the name "default".
  free_gco_block(&block);
  // An empty block has no design entity to take the part's name from.
  block = gco_block();
  EXPECT_EQ(rezur_out_report_path(&block), temp + "/default.outReport");
  unsetenv("QVC_TEMP_DIR");
}

// An index entry whose record names another entity is a read error of that entity only.
TEST_P(RezurDriver, AnIndexEntryThatMissesItsRecordIsOneReadError) {
  part p = sample_bracket_part(prec());
  // model[1] is miptr 2: the index still lists it there, but the record says 40.
  p.model[1].record_number = 40;
  const std::string folder = dir.file("entry");
  ASSERT_EQ(write_part_folder(folder, build_pd(p)), 0);
  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(slot_of(2), -1);
  // The next entity is still read, so one bad record does not upset the position of those after
  // it.
  EXPECT_GE(slot_of(3), 0);
  const std::string t = run_log();
  EXPECT_NE(t.find("Error on read - point entity miptr 2\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("Error on read - conic"), std::string::npos);
}
