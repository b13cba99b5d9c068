// Coordinate frames, reference points and reference planes, and the running PMI id they
// take or leave.
#include <gtest/gtest.h>

#include <string>

#include "framework/run_log.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/reference_geometry.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/run_log_capture.h"

namespace {

// The running PMI id lives in the global jt_run, so it is reset before and after each test;
// otherwise the ids would depend on the order in which the tests run.
class ReferenceGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    jtk_reset();
    reset_jt_run_values();
    part = JtkEntityFactory::createPart("p", 0);
  }
  void TearDown() override {
    jtk_reset();
    reset_jt_run_values();
  }
  // The index counts the entities of all types in the order they were created, so it differs from
  // an index within one type once types are mixed.
  std::string name_of(int index) {
    JtkString name;
    part->getPMIEntity(JtkPMI_ENTITY, index)->getName(name);
    return name.bytes();
  }
  JtkPart* part = nullptr;
};

TEST_F(ReferenceGeometry, PointsTakeTheirHeIdsAndLeaveTheRunningId) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  // The value 12 is none of the ids passed in, so a point that took or moved the running id would
  // show.
  jt_run.running_pmi_id = 12;
  gco::point* a = create_point(100, 1.0, 2.0, 3.0);
  gco::point* b = create_point(100, -4.0, 0.5, 0.0);
  EXPECT_EQ(writeRefPoint(part, a, 5, nullptr), 0);
  EXPECT_EQ(writeRefPoint(part, b, 9, nullptr), 0);
  // A given name replaces the built one, which would have been Ref_Point_11; the id still comes
  // from the argument.
  EXPECT_EQ(writeRefPoint(part, a, 11, "Datum_A"), 0);
  // A negative id is refused before anything is created: the count below stays at 3 after four
  // calls.
  EXPECT_EQ(writeRefPoint(part, a, -1, nullptr), -1);
  EXPECT_EQ(jt_run.running_pmi_id, 12);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_REFERENCE_POINT), 3);
  EXPECT_EQ(part->getPMIEntity(JtkPMI_ENTITY, 0)->getId(), 5);
  EXPECT_EQ(part->getPMIEntity(JtkPMI_ENTITY, 1)->getId(), 9);
  EXPECT_EQ(name_of(0), "Ref_Point_5");
  EXPECT_EQ(name_of(1), "Ref_Point_9");
  EXPECT_EQ(name_of(2), "Datum_A");
  EXPECT_TRUE(log.has("Create Ref Point With Id 9\n")) << log.str();
  EXPECT_NE(jtk_dump().find(".setPoint(-4, 0.5, 0)"), std::string::npos) << jtk_dump();
  free_point(&a);
  free_point(&b);
}

TEST_F(ReferenceGeometry, FrameValuesAreSinglePrecision) {
  jt_run.running_pmi_id = 3;
  gco::espace* axes = create_espace(0);
  axes->name = new char[6]{'A', 'x', 'e', 's', '1', '\0'};
  axes->origin[0] = 0.1;
  axes->origin[1] = 1.0 / 3.0;
  // Row 0 is the X axis and row 1 the Y axis. Both have length 1, as 0.36 + 0.64 = 1, and unlike
  // signs in the two rows would expose swapped rows or columns.
  axes->matrix[0][0] = 0.6;
  axes->matrix[0][1] = 0.8;
  axes->matrix[1][0] = -0.8;
  axes->matrix[1][1] = 0.6;
  axes->matrix[2][2] = 7;  // the Z row is not part of the frame
  // A frame returns the id it took, 3, and moves the running id on to 4, whereas a point returns 0
  // and leaves it.
  EXPECT_EQ(writeAxisSystemPMI(part, axes), 3);
  EXPECT_EQ(jt_run.running_pmi_id, 4);
  JtkPMIEntity* frame = part->getPMIEntity(JtkPMI_COORDINATE_FRAME, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getId(), 3);
  EXPECT_EQ(name_of(0), "Axes1");
  // 0.1 and 1/3 as the floats nearest them, widened back (the dump's shortest forms).
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find(".setCoordinateFrame([0.10000000149011612 0.3333333432674408 0], [0.6000000238418579 "
                      "0.800000011920929 0], [-0.800000011920929 0.6000000238418579 0])"),
            std::string::npos)
      << dump;
  free_espace(&axes);
}

TEST_F(ReferenceGeometry, PlaneTakesTheRunningIdThenMovesItOn) {
  jt_run.running_pmi_id = 40;
  // Four corners of a 10 by 5 rectangle follow one another around its edge, three values each, and
  // reach setPlane in that order.
  const double corners[12] = {0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0};
  EXPECT_EQ(writeRefPlane(part, corners, nullptr), 40);
  EXPECT_EQ(name_of(0), "Ref_Plane_40");
  EXPECT_EQ(part->getPMIEntity(JtkPMI_ENTITY, 0)->getId(), 40);
  // The running id has moved on past the plane's, so the next plane takes 41.
  EXPECT_EQ(jt_run.running_pmi_id, 41);
  // A plane with a name of its own still uses up an id, so names and ids stay independent.
  EXPECT_EQ(writeRefPlane(part, corners, "Top"), 41);
  EXPECT_EQ(name_of(1), "Top");
  EXPECT_NE(jtk_dump().find(".setPlane([0 0 0 10 0 0 10 5 0 0 5 0])"), std::string::npos) << jtk_dump();
  jt_run.running_pmi_id = 43;
  // Without its inputs the splice writer creates nothing and hands back the running id unchanged,
  // so the count stays at the two planes.
  EXPECT_EQ(writeSplicePMI(part, nullptr, nullptr, nullptr), 43);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 2);
  // A refused creation writes nothing and leaves the id.
  jtk_fault("JtkEntityFactory::createPMI", 1, 0, 0);
  EXPECT_EQ(writeRefPlane(part, corners, nullptr), -1);
  // The id may move only once the entity exists; otherwise a failed plane would leave a gap in the
  // numbering.
  EXPECT_EQ(jt_run.running_pmi_id, 43);
}

}  // namespace
