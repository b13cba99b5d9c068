// NX Open C++ builders as the writer drives them: datum axes, composite curves and datum
// coordinate systems; an injected commit failure; nothing left behind.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"
#include "support/nx_geometry.h"

namespace {

struct builder_fixture : nx_fixture {
  tag_t part = 0;
  NXOpen::Part* display = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("b.prt").c_str(), UF_PART_metric, &part), 0);
    display = NXOpen::Session::GetSession()->Parts()->Display();
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
    nx_fixture::TearDown();
  }
  std::vector<tag_t> feature_objects(tag_t feature) {
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
    std::vector<tag_t> out(objs, objs + n);
    UF_free(objs);
    return out;
  }
  std::vector<std::string> payload(tag_t t) {
    EXPECT_EQ(UF_PART_save(), 0);
    char* h = UF_TAG_ask_handle_of_tag(t);
    const std::string handle = h;
    UF_free(h);
    return nx_payload_fields(path("b.prt"), std::atoi(handle.substr(handle.rfind(':') + 1).c_str()));
  }
};

int type_of(tag_t t) {
  int type = 0, sub = 0;
  EXPECT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
  return type;
}

TEST_F(builder_fixture, a_datum_axis_from_two_points) {
  using namespace NXOpen;
  Features::DatumAxisBuilder* b = display->Features()->CreateDatumAxisBuilder(nullptr);
  b->SetType(Features::DatumAxisBuilder::Types(7));
  Point* p1 = display->Points()->CreatePoint(Point3d(1, 2, 3));
  Point* p2 = display->Points()->CreatePoint(Point3d(1, 2, 8));
  Direction* d = display->Directions()->CreateDirection(p1, p2, SmartObject::UpdateOption(1));
  b->SetPoint(p1);
  b->SetVector(d);
  b->SetResizedEndDistance(5.0);
  NXObject* made = b->Commit();
  ASSERT_NE(made, nullptr);
  const tag_t feature = made->Tag();
  b->Destroy();
  EXPECT_EQ(type_of(feature), UF_feature_type);
  const std::vector<tag_t> objs = feature_objects(feature);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(type_of(objs[0]), UF_datum_axis_type);
  // G pid DAXIS 0 0 7 origin direction length
  const std::vector<std::string> want = {"DAXIS", "0", "0", "7", "1", "2", "3", "0", "0", "1", "5"};
  const std::vector<std::string> got = payload(objs[0]);
  ASSERT_EQ(got.size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), want);
  // Equal points make no direction; a builder without a vector makes nothing.
  try {
    display->Directions()->CreateDirection(p1, p1, SmartObject::UpdateOption(1));
    ADD_FAILURE();
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
  }
  Features::DatumAxisBuilder* empty = display->Features()->CreateDatumAxisBuilder(nullptr);
  try {
    empty->Commit();
    ADD_FAILURE();
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
  }
  empty->Destroy();
}

TEST_F(builder_fixture, a_composite_curve_of_lines_and_an_arc_round_trips) {
  using namespace NXOpen;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  nx_curve_arc a{nx_matrix(x, y), 0, std::atan(1.0) * 2, {0, 0, 0}, 10};
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  const tag_t l1 = nx_line(0, 10, 0, -5, 10, 0), l2 = nx_line(20, 0, 0, 10, 0, 0);
  std::vector<IBaseCurve*> curves;
  for (tag_t t : {l2, arc, l1}) {
    auto* c = dynamic_cast<Curve*>(NXObjectManager::Get(t));
    ASSERT_NE(c, nullptr);
    curves.push_back(c);
  }
  Features::CompositeCurveBuilder* b = display->Features()->CreateCompositeCurveBuilder(nullptr);
  b->CurveFitData()->SetTolerance(0.01);
  b->CurveFitData()->SetAngleTolerance(0.5);
  b->SetAllowSelfIntersection(true);
  b->SetParentPart(Features::CompositeCurveBuilder::PartType(0));
  b->SetAssociative(true);
  b->Section()->SetAllowSelfIntersection(true);
  b->Section()->SetAllowDegenerateCurves(false);
  CurveDumbRule* rule = display->ScRuleFactory()->CreateRuleBaseCurveDumb(curves);
  std::vector<SelectionIntentRule*> rules(1, rule);
  b->Section()->AddToSection(rules, nullptr, nullptr, nullptr, Point3d(0, 0, 0), Section::Mode(0), false);
  NXObject* made = b->Commit();
  b->Destroy();
  ASSERT_NE(made, nullptr);
  const std::vector<std::string> got = payload(made->Tag());
  // G pid FEATURE 2 4 0 (no objects) 3 <curve pids> 6 settings
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(got[1], "FEATURE");
  EXPECT_EQ(got[3], "4");
  EXPECT_EQ(got[5], "3");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 9, got.end()),
            (std::vector<std::string>{"6", "0.01", "0.5", "1", "1", "1", "0"}));
  // Save, open, save: the same bytes.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("b.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("b2.prt").c_str()), 0);
  EXPECT_EQ(read(path("b.prt")), read(path("b2.prt")));
}

TEST_F(builder_fixture, a_datum_csys_holds_its_origin_axes_and_planes) {
  using namespace NXOpen;
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  Matrix3x3 m;  // X along y, Y along -x
  m.Xx = 0, m.Xy = 1, m.Xz = 0;
  m.Yx = -1, m.Yy = 0, m.Yz = 0;
  CartesianCoordinateSystem* cs = display->CoordinateSystems()->CreateCoordinateSystem(Point3d(10, 0, 0), m, false);
  b->SetCsys(cs);
  b->SetDisplayScaleFactor(1.0);
  NXObject* made = b->Commit();
  b->Destroy();
  ASSERT_NE(made, nullptr);
  const std::vector<tag_t> objs = feature_objects(made->Tag());
  ASSERT_EQ(objs.size(), 8u);
  const int want[8] = {UF_point_type, UF_coordinate_system_type, UF_datum_axis_type, UF_datum_axis_type,
                       UF_datum_axis_type, UF_datum_plane_type, UF_datum_plane_type, UF_datum_plane_type};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(type_of(objs[i]), want[i]) << i;
  EXPECT_EQ(objs[1], cs->Tag());
  // The X axis runs along the GCO x axis's image (0, 1, 0) from (10, 0, 0).
  const std::vector<std::string> x = payload(objs[2]);
  EXPECT_EQ(std::vector<std::string>(x.begin() + 5, x.end()),
            (std::vector<std::string>{"10", "0", "0", "0", "1", "0", "1"}));
  const std::vector<std::string> origin = payload(objs[0]);
  EXPECT_EQ(std::vector<std::string>(origin.begin() + 5, origin.end()), (std::vector<std::string>{"10", "0", "0"}));
  // Axes 89.9 degrees apart are made orthonormal from X; a left-handed matrix is refused.
  Matrix3x3 near;
  const double t = 89.9 * std::atan(1.0) / 45.0;
  near.Yx = std::cos(t), near.Yy = std::sin(t);
  CartesianCoordinateSystem* skew = display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), near, false);
  const std::vector<std::string> csys = payload(skew->Tag());  // G pid CSYS 0 1 <matrix> 3 origin
  ASSERT_EQ(csys.size(), 9u);
  std::vector<std::string> matrix;
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("b.prt").c_str(), &recs, &fault), 0) << fault;
  for (const nxk_prt_record& r : recs)
    if (r.kind == "G" && r.fields[0] == csys[4]) matrix = r.fields;
  ASSERT_EQ(matrix.size(), 14u);  // G pid MATRIX 0 0 9 values
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(std::stod(matrix[5 + i]), identity[i], 1e-15) << i;
  Matrix3x3 left;
  left.Xx = 0, left.Xy = 1, left.Yx = 1, left.Yy = 0;
  try {
    display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), left, false);
    ADD_FAILURE();
  } catch (const NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
  }
}

TEST_F(builder_fixture, an_injected_commit_throws_its_code_and_makes_nothing) {
  using namespace NXOpen;
  ASSERT_EQ(nxk_fault("DatumCsysBuilder::Commit", 1, 1105043, 0), 0);
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  CartesianCoordinateSystem* cs =
      display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), Matrix3x3(), false);
  b->SetCsys(cs);
  b->SetDisplayScaleFactor(1.0);
  int code = 0;
  try {
    b->Commit();
  } catch (const NXException& e) {
    code = e.ErrorCode();
  }
  b->Destroy();
  EXPECT_EQ(code, 1105043);
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_ask_object(UF_feature_type, 0, &f), 0);
  EXPECT_EQ(f, 0);
  EXPECT_NE(nxk_call_log_text().find("DatumCsysBuilder::Commit() -> 1105043 injected"), std::string::npos);
  // The next commit is not armed.
  Features::DatumCsysBuilder* again = display->Features()->CreateDatumCsysBuilder(nullptr);
  again->SetCsys(cs);
  EXPECT_NE(again->Commit(), nullptr);
  again->Destroy();
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
