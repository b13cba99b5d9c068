// Curve record layouts of the GCO file, value by value: point, conic, string, pcurve
// (B-spline without knots, NURBS with them) and composite curve; missing records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/file_records.h"
#include "support/gco_file_bytes.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

using namespace gcobytes;
using testsupport::scratch_dir;

// Each test passes binary() or text() a callback that writes one record to a scratch file, and
// gets back what followed the magic. The callback's status pointer leads to the fixture's own
// status, which starts at 0 and is never reset between calls, so a test that writes again after a
// failure must clear it first.
class CurveLayouts : public ::testing::Test {
 protected:
  // The record's bytes (binary form) and the status the writer left.
  std::string binary(const std::function<void(gco_writer*, int*)>& put) {
    return written_after_magic(dir.file("r.vwr"), GCO_FORM_BINARY,
                               [&](gco_writer* w) { put(w, &status); });
  }
  std::string text(const std::function<void(gco_writer*, int*)>& put) {
    std::string all = written_after_magic(dir.file("r.gco"), GCO_FORM_TEXT,
                                          [&](gco_writer* w) { put(w, &status); });
    // substr(1) throws on an empty string, so the text form is only for records expected to write
    // something.
    return all.substr(1);  // the comma after the magic
  }
  scratch_dir dir;
  record_test_log log;
  int status = 0;
};

TEST_F(CurveLayouts, Point) {
  gco::point p;
  p.x = 1.5;
  p.y = -2;
  p.z = 1e-20;
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_point_record(w, &p, st); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(to_hex(got), to_hex(be32(1) + bed(1.5) + bed(-2) + bed(1e-20)));
}

TEST_F(CurveLayouts, ConicWritesItsKindAsAnIntAndOrientRowByRow) {
  gco::conic c;
  c.type = 'a';
  c.vertex[0] = 1;
  c.vertex[1] = 2;
  c.vertex[2] = 3;
  c.theta = 0.25;
  c.hmajor = 5;
  c.hminor = 4;
  c.start_angle = 0.5;
  c.end_angle = 2.5;
  // The matrix is not symmetric, so the order shows: by rows it starts 0,1,0,-1, by columns it
  // would start 0,-1,0,1.
  const double orient[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) c.orient[r][k] = orient[r][k];
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_conic_record(w, &c, st); });
  // The kind 'a' goes out as the 32-bit integer 97, not as a single byte; the text form likewise
  // shows the number and not the letter.
  std::string want = be32(1) + be32(97) + bed(1) + bed(2) + bed(3) + bed(0.25) + bed(5) + bed(4) +
                     bed(0.5) + bed(2.5);
  want += bed(0) + bed(1) + bed(0) + bed(-1) + bed(0) + bed(0) + bed(0) + bed(0) + bed(1);
  EXPECT_EQ(to_hex(got), to_hex(want));
  EXPECT_EQ(text([&](gco_writer* w, int* st) { put_gco_conic_record(w, &c, st); }),
            "1,97,1,2,3,0.25,5,4,0.5,2.5,0,1,0,-1,0,0,0,0,1\n");
}

TEST_F(CurveLayouts, StringWritesEachSectionWithItsCount) {
  double a[6] = {0, 0, 0, 1, 2, 3};
  double b[3] = {4, 5, 6};
  gco::string_section sections[2];
  sections[0].npoints = 2;
  sections[0].points = a;
  sections[1].npoints = 1;
  sections[1].points = b;
  gco::string s;
  s.nsections = 2;
  s.sections = sections;
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_string_record(w, &s, st); });
  // The points and sections are local arrays the records do not own, so the pointers are cleared
  // before the records are destroyed. The bytes are already in got by then.
  sections[0].points = sections[1].points = nullptr;
  s.sections = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(to_hex(got), to_hex(be32(1) + be32(2) + be32(2) + bed(0) + bed(0) + bed(0) + bed(1) +
                                bed(2) + bed(3) + be32(1) + bed(4) + bed(5) + bed(6)));
}

// Degree 3, four control points (x, y, z, w).
struct cubic {
  // Four values for each of four points, 16 in all. The vectors are declared before pc, so they
  // are filled when the constructor takes their addresses and outlive pc on destruction.
  std::vector<double> points = {0, 0, 0, 1, 1, 2, 0, 0.5, 2, 2, 0, 0.5, 3, 0, 0, 1};
  std::vector<double> knots = {0, 0, 0, 1, 1, 1};
  gco::pcurve pc;
  // Only the kind differs between cubics; knots, origin and flags are set for all of them. A
  // B-spline test therefore shows that these are left out because of the kind, not because they
  // are absent.
  explicit cubic(char kind) {
    pc.kind = kind;
    pc.degree = 3;
    pc.npoints = 4;
    pc.points = points.data();
    pc.knots = knots.data();
    pc.origin[0] = 10;
    pc.origin[1] = 20;
    pc.origin[2] = 30;
    pc.trim_flag = 1;
    pc.extents[0] = 0.25;
    pc.extents[1] = 0.75;
    pc.uniform = 0;
    pc.rational = 1;
    pc.closed = 0;
    pc.iges_type = 126;
    pc.planar = 1;
  }
  // This body runs before the members are destroyed, so pc no longer points at memory that belongs
  // to the vectors.
  ~cubic() {
    pc.points = nullptr;
    pc.knots = nullptr;
  }
  std::string point_bytes() const {
    std::string b;
    for (double x : points) b += bed(x);
    return b;
  }
};

TEST_F(CurveLayouts, BsplinePcurveEndsAfterItsControlPoints) {
  cubic c('s');
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_pcurve_record(w, &c.pc, st); });
  EXPECT_EQ(status, 0);
  // 115 is 's'; kind 'z' (122) below has the same short layout.
  EXPECT_EQ(to_hex(got), to_hex(be32(1) + be32(115) + be32(3) + be32(4) + c.point_bytes()));
  cubic z('z');
  std::string bez = binary([&](gco_writer* w, int* st) { put_gco_pcurve_record(w, &z.pc, st); });
  EXPECT_EQ(to_hex(bez), to_hex(be32(1) + be32(122) + be32(3) + be32(4) + z.point_bytes()));
}

TEST_F(CurveLayouts, NurbsPcurveAddsKnotsOriginTrimAndFlags) {
  cubic c('n');
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_pcurve_record(w, &c.pc, st); });
  EXPECT_EQ(status, 0);
  std::string want = be32(1) + be32(110) + be32(3) + be32(4) + c.point_bytes();
  for (double k : c.knots) want += bed(k);  // npoints + degree - 1 = 6
  want += bed(10) + bed(20) + bed(30) + be32(1) + bed(0.25) + bed(0.75);
  // Order: uniform, rational, closed, iges_type, planar, each widened to a 32-bit integer.
  want += be32(0) + be32(1) + be32(0) + be32(126) + be32(1);
  EXPECT_EQ(to_hex(got), to_hex(want));
}

TEST_F(CurveLayouts, CompositeCurveOfTwoMembers) {
  int32_t ids[2] = {4, 9};
  int32_t dirs[2] = {1, -1};
  int32_t cont[2] = {0, 1};
  gco::comp_crv cc;
  cc.ncurves = 2;
  cc.curve_ids = ids;
  cc.directions = dirs;
  cc.continuity = cont;
  cc.closed = 1;
  cc.tolerance = 0.001;
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_comp_crv_record(w, &cc, st); });
  cc.curve_ids = cc.directions = cc.continuity = nullptr;
  EXPECT_EQ(status, 0);
  // The leading 9 is the record's first value, where the other curve records here start with 1;
  // the later 9 is the second member's id. The lists follow one after another, not member by
  // member: ids 4, 9, then directions 1, -1, then continuity 0, 1.
  EXPECT_EQ(to_hex(got), to_hex(be32(9) + be32(2) + be32(4) + be32(9) + be32(1) + be32(-1) +
                                be32(0) + be32(1) + be32(1) + bed(0.001)));
}

// A missing record or array is reported and nothing of the record is written.
TEST_F(CurveLayouts, MissingRecordsAndArraysSetTheStatus) {
  // The what text is also the middle of the expected log message, "its <what> is missing".
  struct Case {
    const char* what;
    std::function<void(gco_writer*, int*)> put;
  };
  gco::string no_sections;
  no_sections.nsections = 2;
  gco::pcurve no_points;
  no_points.kind = 's';
  no_points.degree = 1;
  no_points.npoints = 2;
  // Points are present and only the knots are missing. As got must still be empty, the knots have
  // to be checked before the first value is written. Kind 'n' is needed, since 's' writes no
  // knots.
  gco::pcurve no_knots;
  std::vector<double> pts(8, 1.0);
  no_knots.kind = 'n';
  no_knots.degree = 1;
  no_knots.npoints = 2;
  no_knots.points = pts.data();
  gco::comp_crv no_members;
  no_members.ncurves = 3;
  const std::vector<Case> cases = {
      {"pcurve record", [](gco_writer* w, int* st) { put_gco_pcurve_record(w, nullptr, st); }},
      {"composite curve record",
       [](gco_writer* w, int* st) { put_gco_comp_crv_record(w, nullptr, st); }},
      {"string sections",
       [&](gco_writer* w, int* st) { put_gco_string_record(w, &no_sections, st); }},
      {"pcurve control points",
       [&](gco_writer* w, int* st) { put_gco_pcurve_record(w, &no_points, st); }},
      {"pcurve knots", [&](gco_writer* w, int* st) { put_gco_pcurve_record(w, &no_knots, st); }},
      {"composite curve member list",
       [&](gco_writer* w, int* st) { put_gco_comp_crv_record(w, &no_members, st); }},
  };
  for (const Case& c : cases) {
    // The previous case left -1 here, and a nonzero status on entry makes a writer write nothing,
    // so without the reset later cases would not reach their own check.
    status = 0;
    // Only log text added after this mark is searched, so a message from an earlier case cannot
    // satisfy this one.
    size_t mark = log.text().size();
    std::string got = binary(c.put);
    EXPECT_EQ(status, -1) << c.what;
    EXPECT_EQ(got, "") << c.what;
    EXPECT_NE(log.text().substr(mark).find(std::string("its ") + c.what + " is missing"),
              std::string::npos)
        << c.what;
  }
  // pts is declared after no_knots and so is destroyed first; without this line the record would
  // be left with a dangling pointer.
  no_knots.points = nullptr;
}

TEST_F(CurveLayouts, RecordAfterAFailureWritesNothing) {
  gco::point p;
  // The point itself is valid, so only the earlier status can stop the write. It must also come
  // back as 10, not be replaced by the -1 of a missing record.
  status = 10;
  std::string got = binary([&](gco_writer* w, int* st) { put_gco_point_record(w, &p, st); });
  EXPECT_EQ(got, "");
  EXPECT_EQ(status, 10);
}

TEST_F(CurveLayouts, TableKnowsWhichTypesHaveALayout) {
  // The range runs past both ends of the table, so negative, zero and too large types are tried as
  // well. For example 16 and 22 have a layout, while 17 to 21 between them do not.
  for (int t = -2; t <= 50; ++t) {
    bool none = t <= 0 || t == 5 || t == 12 || (t >= 17 && t <= 21) || t == 43 || t > 48;
    EXPECT_EQ(gco_type_has_layout(t), none ? 0 : 1) << t;
  }
  for (int t : {1, 2, 3, 6, 44}) EXPECT_NE(find_gco_record_writer(t), nullptr) << t;
}

}  // namespace
