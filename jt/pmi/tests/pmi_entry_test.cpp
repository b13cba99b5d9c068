// The PMI entry of a part: routing of annotations by kind, stroked annotations with and
// without their semantic link, the semantic-only mode, axis systems, reference points and
// reference planes from planes and open solids.
#include "jt/pmi/jt_pmi_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/conic.h"
#include "gco/typed_attributes.h"
#include "gco/geometry_services.h"
#include "geometry/geometry_services_install.h"
#include "jt/geometry/jt_run_tables.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"
#include "dim2_builders.h"

using fixtures::add_entity;

namespace {

// The part's id. A writer that succeeds puts it into the slot's id, so finding it there means that
// the slot now names a written entity.
constexpr int kNode = 31;

class PmiEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(kNode);
    // A known start for the ids checked below. The stroked annotations here end up with 41, while
    // an axis system, reference point or plane takes 40 itself.
    jt_run.running_pmi_id = 40;
    progress_log.info = progress_log.debug = 1;
    install_geometry_layer_services();
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    reset_options();
    // Takes the services out again so that later tests do not run with them installed.
    install_geometry_services(nullptr);
  }
  // A drawn annotation at a slot whose id differs from its index.
  int annotation(int dim_type, int sub_type = 0) {
    // The line added next is the annotation's graphic. Without one the entry skips the stroked
    // entity, so tests of that path build their records by hand.
    gco::dimension2* d = dim2::make(dim_type, sub_type);
    dim2::add_line(d, 0, 0, 0, 1, 0);
    // The id is 800 plus the slot count before the add, which is also the new index; the tests
    // therefore expect an untouched slot to hold 800 + id.
    return add_entity(&block, GCO_DIMENSION2, 'n', d, 800 + block.count);
  }
  // The cast is unchecked, so the slot must hold a dimension2.
  gco::dimension2* record(int id) { return static_cast<gco::dimension2*>(block.slots[id].record); }
  // The index counts all PMI entities of the part in the order they were written, the stroked one
  // before a weld's own.
  int pmi_type(int index) { return part->getPMIEntity(JtkPMI_ENTITY, index)->getCadType(); }

  gco_block block;
  JtkPart* part = nullptr;
};

// Each row sends one annotation through the entry and checks the entity type, a call that only its
// kind writer makes, and the slot. Type 8 has no route: it returns -1 and sets the write status,
// but its stroked entity has been written by then.
TEST_F(PmiEntry, EachKindGoesToItsWriter) {
  struct row {
    int dim_type;
    int jt_type;
    const char* writer;  // the writer that reports it is not built, or null
    const char* mark;    // a call its kind writer records on the entity, or null
    int result;
  } rows[] = {{0, 119, nullptr, ".setType(1, 0)", 0},
              {1, 119, nullptr, ".setType(3, 0)", 0},
              {2, 119, nullptr, ".setType(2, 0)", 0},
              {3, 131, nullptr, nullptr, 0},  // stroked as a note: no dimension of its own to fill
              {9, 131, nullptr, ".setIdentifier(\"note identifier\", 0)", 0},
              {27, 131, nullptr, ".setIdentifier(\"note identifier\", 0)", 0},
              {10, 122, nullptr, nullptr, 0},  // no linked semantic entity
              {11, 123, nullptr, ".setIndividuallyApplied(1, 0)", 0},
              {12, 124, nullptr, ".setMovable(0, 0)", 0},
              {14, 121, nullptr, ".setInvertText(0, 1)", 0},
              {15, 125, nullptr, nullptr, 0},
              {26, 126, nullptr, nullptr, 0},
              {25, 126, nullptr, nullptr, 0},
              {8, 137, nullptr, nullptr, -1}};
  for (const row& r : rows) {
    SetUp();
    testsupport::run_log_capture log;
    const int id = annotation(r.dim_type);
    // The weld writer needs a value to make its own entity; without one, types 15 and 26 would
    // give one entity instead of two.
    record(id)->nvals = 1;
    EXPECT_EQ(writePMIEntity(part, &block, id), r.result) << r.dim_type;
    // A weld writes an entity of its own after the stroked one.
    const bool weld = r.dim_type == 15 || r.dim_type == 26;
    ASSERT_EQ(part->numPMIEntities(JtkPMI_ENTITY), weld ? 2 : 1) << r.dim_type;
    EXPECT_EQ(pmi_type(0), r.jt_type) << r.dim_type;
    if (r.writer) {
      EXPECT_TRUE(log.has(std::string("ERROR: ") + r.writer + " - not available in this build (gco id " +
                          std::to_string(id)))
          << r.dim_type << log.str();
    }
    EXPECT_EQ(log.has("not available in this build"), r.writer != nullptr) << r.dim_type << log.str();
    const std::string dump = jtk_dump();
    if (r.mark) {
      EXPECT_NE(dump.find(r.mark), std::string::npos) << r.dim_type << dump;
    }
    // The slot names the entity unless its writer failed.
    const bool written = r.writer == nullptr;
    EXPECT_EQ(block.slots[id].id, written ? kNode : 800 + id) << r.dim_type;
    if (written) {
      // The stroked entity moves the running id from 40 to 41 and a weld's own entity to 42. The
      // slot keeps the last one written.
      EXPECT_EQ(block.slots[id].second_id, weld ? 42 : 41) << r.dim_type;
    }
    const bool unrouted = r.dim_type == 8;
    EXPECT_EQ(run_status.write_status, unrouted ? 1 : 0) << r.dim_type;
    EXPECT_EQ(log.has("Unhandled Dimension Type for GCO_ID = " + std::to_string(id) + "\n"), unrouted);
    TearDown();
  }
}

// Missing content is no error for a kind writer: both calls return 0, and what was or was not
// written shows only in the slots and the entity count.
TEST_F(PmiEntry, KindWritersNeedTextsOrValues) {
  testsupport::run_log_capture log;
  gco::dimension2* d = dim2::without_texts(dim2::make(0));
  dim2::add_line(d, 0, 0, 0, 1, 0);
  const int bare = add_entity(&block, GCO_DIMENSION2, 'n', d, 77);
  const int weld = annotation(15);  // no values
  EXPECT_EQ(writePMIEntity(part, &block, bare), 0);
  EXPECT_EQ(writePMIEntity(part, &block, weld), 0);
  // No text: no entity, the slot as it was.
  EXPECT_EQ(block.slots[bare].id, 77);
  // This one is the weld's stroked entity. The weld writer added none of its own without values,
  // and the dimension without texts gave none although it has a graphic.
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 1);
  EXPECT_EQ(block.slots[weld].id, kNode);
  EXPECT_FALSE(log.has("not available in this build")) << log.str();
}

TEST_F(PmiEntry, AStrokedAnnotationWithALinkIsWrittenOnceWithItsLinkedContent) {
  testsupport::run_log_capture log;
  const int id = annotation(0, 99);
  // The attribute's value is the index of the linked slot. The lookup hands back 57 without
  // checking what is there, so the writer that uses it has to check.
  add_int_attribute_u(&block, id, 30311, "QV_ATTR_SEMANTIC_PMI", 57);
  EXPECT_EQ(findLinkedSemanticPMI(&block, id), 57);
  writePMIEntity(part, &block, id);
  // The dimension writer fills in the stroked entity instead of adding a second one, so an
  // unusable link still leaves exactly one.
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 1);
  EXPECT_EQ(pmi_type(0), 119);
  // Slot 57 holds no dimension2: the dimension writer completes nothing.
  EXPECT_TRUE(log.has("PMI " + std::to_string(id) + " - no dimension2 at GCO_ID = 57, nothing completed\n"))
      << log.str();
  // The leading-zero call belongs to the linked content, so its absence shows that nothing was
  // completed.
  EXPECT_EQ(jtk_dump().find(".setDimensionLeadingZero("), std::string::npos);
  EXPECT_TRUE(log.has("DIM2 [" + std::to_string(id) + "] - has linked semantic data id =57\n"));
}

// Type 24 has a stroked form but no kind writer. Without a link the entry stops after the strokes
// and returns 0; with a link it goes on to the routing, finds no writer and fails.
TEST_F(PmiEntry, ARenderedDimensionIsStrokedOnlyUnlessLinked) {
  testsupport::run_log_capture log;
  const int plain = annotation(24);
  EXPECT_EQ(findLinkedSemanticPMI(&block, plain), -1);
  EXPECT_EQ(writePMIEntity(part, &block, plain), 0);
  EXPECT_EQ(pmi_type(0), 119);
  EXPECT_EQ(block.slots[plain].id, kNode);
  EXPECT_EQ(block.slots[plain].second_id, 41);
  EXPECT_EQ(run_status.write_status, 0);

  const int linked = annotation(24);
  // The link leads to the first annotation's slot, a real dimension2, so the failure comes from
  // the type and not from a bad link.
  add_int_attribute_u(&block, linked, 30311, "QV_ATTR_SEMANTIC_PMI", plain);
  EXPECT_EQ(writePMIEntity(part, &block, linked), -1);
  // One entity from each call: a failed routing does not take back the strokes already written.
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 2);  // the stroked entity stays
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(log.has("Unhandled Dimension Type for GCO_ID = " + std::to_string(linked) + "\n")) << log.str();
  EXPECT_TRUE(log.has("Unhandled Dimension Type = 24, SubType = 0, GCO_ID = " + std::to_string(linked) + "\n"));
  EXPECT_FALSE(log.has("not available in this build"));
}

TEST_F(PmiEntry, StrokedAnnotationsWithoutGraphicsOrRemovedAreSkipped) {
  testsupport::run_log_capture log;
  const int removed = annotation(23);
  // This annotation has a graphic, so the negative id alone makes the entry skip it.
  block.slots[removed].id = -5;
  // No line is added, so this one is skipped for its missing graphic. Both skips return 0, since
  // there is nothing to report as failed.
  gco::dimension2* d = dim2::make(23);
  const int empty = add_entity(&block, GCO_DIMENSION2, 'n', d, 66);
  EXPECT_EQ(writePMIEntity(part, &block, removed), 0);
  EXPECT_EQ(writePMIEntity(part, &block, empty), 0);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 0);
  EXPECT_TRUE(log.has("skip PMI ID " + std::to_string(removed) + " - neg he_id\n")) << log.str();
  EXPECT_TRUE(log.has("skip PMI ID " + std::to_string(empty) + " - no Graphic\n"));
  // A semantic note without graphics goes to the note writer alone, which makes its note.
  gco::dimension2* note = dim2::make(9);
  const int bare = add_entity(&block, GCO_DIMENSION2, 'n', note, 67);
  EXPECT_EQ(writePMIEntity(part, &block, bare), 0);
  EXPECT_TRUE(log.has("Semantic PMI ID " + std::to_string(bare) + " - no Graphic\n"));
  EXPECT_TRUE(log.has("PMI " + std::to_string(bare) + " no graphics - so no PMI-GEOM assocations needed !\n"));
  ASSERT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 1);
  EXPECT_EQ(pmi_type(0), 131);
}

TEST_F(PmiEntry, SemanticOnlyWritesNotesAlone) {
  jt_options.semantic_pmi = 1;
  jt_options.extended_pmi = 0;
  testsupport::run_log_capture log;
  const int linear = annotation(0);
  // The linear dimension is dropped quietly with result 0. The count of one further down covers
  // both calls and so proves that it wrote nothing.
  EXPECT_EQ(writePMIEntity(part, &block, linear), 0);
  EXPECT_FALSE(log.has("not available in this build")) << log.str();
  const int text = annotation(9);
  writePMIEntity(part, &block, text);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_ENTITY), 1);
  EXPECT_EQ(pmi_type(0), 131);
  EXPECT_TRUE(log.has("PMI NOTE entity validity 1\n")) << log.str();
  // On this path the slot keeps its own id, unlike after a stroked write, where it becomes kNode.
  EXPECT_EQ(block.slots[text].id, 800 + text);
}

TEST_F(PmiEntry, AxisSystemsBecomeFramesAndOtherTypesFail) {
  testsupport::run_log_capture log;
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::espace* axes = create_espace(0);
  axes->name = new char[3]{'C', 'S', 0};
  // k runs through the matrix row by row: k = 5 is row 1, column 2.
  for (int k = 0; k < 9; ++k) axes->matrix[k / 3][k % 3] = m[k];
  const int id = add_entity(&block, GCO_ESPACE, 'n', axes, 90);
  EXPECT_EQ(writePMIEntity(part, &block, id), 0);
  EXPECT_EQ(pmi_type(0), JtkPMI_COORDINATE_FRAME);
  EXPECT_EQ(block.slots[id].id, kNode);
  // The frame takes the current id, 40, and the running id moves on afterwards; an annotation's
  // slot would hold 41 here.
  EXPECT_EQ(block.slots[id].second_id, 40);
  EXPECT_EQ(jt_run.running_pmi_id, 41);
  EXPECT_TRUE(log.has("ESPACE - no semantic PMI to read ...\n"));

  // A conic is neither an annotation nor an axis system, so the entry rejects it with -1 and sets
  // the write status.
  const int conic = add_entity(&block, GCO_CONIC, 'n', create_conic(0), 91);
  EXPECT_EQ(writePMIEntity(part, &block, conic), -1);
  EXPECT_TRUE(log.has("Dimension " + std::to_string(conic) + " does not have correct type\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(PmiEntry, ReferencePointsKeepTheRunningId) {
  const int id = add_entity(&block, GCO_POINT, 'n', create_point(100, 1, 2, 3), 55);
  add_tag_attr(&block, id, "PT_A");
  // The result is 1 for a point written and 0 for a slot of another type, the reverse of
  // writePMIEntity, where 0 is success.
  EXPECT_EQ(writeRefPointPMI(part, &block, id), 1);
  EXPECT_EQ(writeRefPointPMI(part, &block, id), 1);
  EXPECT_EQ(jt_run.running_pmi_id, 40);
  // Each call adds a mapping entry and an entity; the same point written twice is not merged.
  ASSERT_EQ(jt_run.part_mapping->getCount(), 2);
  int a = 0, b = 0;
  // Item 0 pairs the slot's former id, 55, with the part. It has to be recorded before the slot's
  // id is overwritten with kNode.
  jt_run.part_mapping->getItem(0, a, b);
  EXPECT_EQ(a, 55);
  EXPECT_EQ(b, kNode);
  EXPECT_EQ(block.slots[id].id, kNode);
  EXPECT_EQ(block.slots[id].second_id, 40);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_REFERENCE_POINT), 2);
  EXPECT_NE(jtk_dump().find("id 55 name \"PT_A\""), std::string::npos) << jtk_dump();
  const int annotation_id = annotation(9);
  EXPECT_EQ(writeRefPointPMI(part, &block, annotation_id), 0);
}

// Half the plane's side is the diagonal of the model's box, but at least 3. The corner (0.4, 0.8,
// 0.8) gives a diagonal of 1.2, so 3 is used; (6, 8, 0) gives 10.
TEST_F(PmiEntry, PlanesSpanTheModelAndAtLeastThree) {
  struct row {
    double far_corner[3];
    double half;
  } rows[] = {{{0.4, 0.8, 0.8}, 3}, {{6, 8, 0}, 10}};
  for (const row& r : rows) {
    SetUp();
    // Two points are enough to span the box, with one corner at the origin so that the far
    // corner's length is the diagonal.
    add_entity(&block, GCO_POINT, 'n', create_point(100, 0, 0, 0), 1);
    add_entity(&block, GCO_POINT, 'n', create_point(100, r.far_corner[0], r.far_corner[1], r.far_corner[2]), 2);
    // The plane lies at x = 1 and runs along y and z. With half 3 the corners around (1, 2, 3) are
    // (1, 5, 6), (1, 5, 0), (1, -1, 0) and (1, -1, 6).
    const double org[3] = {1, 2, 3}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    const int id = add_entity(&block, GCO_PLANE, 'n', create_plane(2500, 1, 0, 0, -1, org, u, v), 3);
    testsupport::run_log_capture log;
    EXPECT_EQ(writePlaneAsRefPlane(part, &block, id), 1);
    const double h = r.half;
    char corners[200];
    std::snprintf(corners, sizeof corners, ".setPlane([1 %g %g 1 %g %g 1 %g %g 1 %g %g])", 2 + h, 3 + h, 2 + h, 3 - h,
                  2 - h, 3 - h, 2 - h, 3 + h);
    EXPECT_NE(jtk_dump().find(corners), std::string::npos) << corners << jtk_dump();
    // The name carries the running id as it was before the write; the id moves to 41 afterwards.
    EXPECT_NE(jtk_dump().find("name \"Ref_Plane_40\""), std::string::npos);
    EXPECT_EQ(jt_run.running_pmi_id, 41);
    EXPECT_TRUE(log.has("PLANE as PMI Ref BBox Calc ")) << log.str();
    // A plane is not recorded in the reference-plane table.
    EXPECT_TRUE(jt_run.ref_plane_he_ids.empty());
    TearDown();
  }
}

TEST_F(PmiEntry, OpenSolidsOfFourEdgeUsesBecomeReferencePlanes) {
  fixtures::cube_ids cube = fixtures::add_cube(&block);
  const int32_t nfaces[1] = {1};
  const int32_t face[1] = {cube.faces[2]};
  const int solid = add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, nfaces, face), 444);
  // The result is 0 whether or not a plane is made, so the entity count is the real check here and
  // in the loop below.
  EXPECT_EQ(writeOpenSolidAsRefPlane(part, &block, solid), 0);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_REFERENCE_PLANE), 1);
  // The corners are the face's vertices in loop order.
  std::string expected = ".setPlane([";
  for (int k = 0; k < 4; ++k) {
    const int v = fixtures::kCubeFaces[2][k];
    // The vertex number holds its coordinates as bits, x lowest: vertex 6 is 110 in binary, so x =
    // 0, y = 1 and z = 1. The space is left out only before the very first number.
    for (int c = 0; c < 3; ++c) expected += std::string(k + c ? " " : "") + std::to_string(v >> c & 1);
  }
  expected += "])";
  EXPECT_NE(jtk_dump().find(expected), std::string::npos) << expected << jtk_dump();
  // The two tables run in parallel: the solid's former id 444 and the plane's PMI id 40 share
  // index 0.
  EXPECT_EQ(jt_run.ref_plane_he_ids, std::vector<int>{444});
  EXPECT_EQ(jt_run.ref_plane_pmi_ids, std::vector<int>{40});

  // Three or five edge uses: nothing.
  for (int uses : {3, 5}) {
    auto* f = create_face(2100, solid, cube.planes[0], 1, uses, 1);
    // Only the number of edge uses is set and no uses are filled in, so the writer has to turn the
    // face down by its count.
    f->nedges[0] = uses;
    const int32_t fid[1] = {add_entity(&block, GCO_FACE, 'g', f, 500 + uses)};
    const int other = add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, nfaces, fid), 600 + uses);
    EXPECT_EQ(writeOpenSolidAsRefPlane(part, &block, other), 0) << uses;
  }
  EXPECT_EQ(part->numPMIEntities(JtkPMI_REFERENCE_PLANE), 1);
  EXPECT_EQ(jt_run.ref_plane_he_ids.size(), 1u);
}

}  // namespace
