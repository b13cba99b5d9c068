// The JT export entry on small blocks: the product structure the stand-in holds (nodes,
// ids, instances and their placements, units), the dispatch of each entity type to its
// writer under the B-rep types and collapse modes, the order of the preparation passes,
// and the run-wide values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "gco/records/bsolid.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/model_views.h"
#include "jt/structure/jt_export.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

using fixtures::add_entity;

namespace {

std::string read_file(const std::string& path) { return testsupport::read_file(path); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class JtExport : public ::testing::Test {
 protected:
  void SetUp() override {
    install_layer_services();
    reset_options();
    reset_run_state();
    jtk_reset();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_options();
    reset_run_state();
    jtk_reset();
  }
  // Runs the export with the log classes on; returns the run log.
  std::string run(int* result = nullptr) {
    testsupport::run_log_capture log;
    progress_log.errors = 1;
    progress_log.info = 1;
    progress_log.warnings = 1;
    progress_log.debug = 1;
    const int r = put_gco_block_dmtk(out.c_str(), &block);
    if (result) *result = r;
    return log.str();
  }
  testsupport::scratch_dir tmp;
  std::string out = tmp.file("product");
  gco_block block;
};

// A detail holding a B-rep solid, placed by two dittos, the second mirrored in x.
struct two_uses {
  int solid, detail, ditto1, ditto2;
};
two_uses add_two_uses(gco_block* b) {
  two_uses ids;
  add_entity(b, GCO_DESIGN, 'n', create_design(0));
  ids.solid = add_entity(b, GCO_BSOLID, 'g', create_bsolid(0));
  const int32_t members[1] = {ids.solid};
  ids.detail = add_entity(b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
  add_tag_attr(b, ids.detail, "BRACKET");
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  const double mirrored[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, -5, 0, 0};
  ids.ditto1 = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, ids.detail, 1.0, moved));
  ids.ditto2 = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, ids.detail, 1.0, mirrored));
  return ids;
}

// Two assembly details that each place a ditto and hold a cube of their own: each cube goes
// to "<name>_geom", whose node id is its own (no GCO entity's, not the other's), and the part
// mapping table names that part for every face of its cube, not the assembly; the root has an
// id no GCO entity has.
TEST_F(JtExport, GeometryBesideDittosIsMappedToItsOwnPart) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  struct assembly_case {
    const char* tag;
    fixtures::cube_ids cube;
    int detail = -1;
  } cases[2] = {{"FRAME", {}}, {"BASE", {}}};
  for (assembly_case& c : cases) {
    c.cube = fixtures::add_cube(&block);
    block.slots[c.cube.solid].header->subordinate = 'g';
    const int32_t leaf_members[1] = {c.cube.point};
    const int leaf = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, leaf_members));
    const int inner = add_entity(&block, GCO_DITTO, 'g', create_ditto(2710, leaf, 1.0, at));
    const int32_t members[2] = {inner, c.cube.solid};
    c.detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, members));
    add_tag_attr(&block, c.detail, c.tag);
    add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, c.detail, 1.0, at));
  }
  jt_options.brep_type = 0;
  jt_options.disable_scale_mirror = 1;
  const std::string log = run();
  JtkAssembly* root = jt_run.root;
  ASSERT_NE(root, nullptr);
  EXPECT_GE(root->getId(), block.count) << log;
  const std::string dump = jtk_dump();
  ASSERT_TRUE(has(dump, "Part #")) << dump;
  ASSERT_NE(jt_run.part_mapping, nullptr);
  std::set<int> geom_ids;
  for (const assembly_case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The "_geom" part under the assembly.
    JtkHierarchy* geom = nullptr;
    const std::string want = std::string(c.tag) + "_geom";
    for (int k = 0; k < root->numChildren() && !geom; ++k) {
      auto* inst = static_cast<JtkInstance*>(root->getChild(k));
      auto* a = static_cast<JtkAssembly*>(inst->getInstancedNode());
      for (int n = 0; a && a->typeID() == JtkASSEMBLY && n < a->numChildren(); ++n) {
        JtkString name;
        a->getChild(n)->getName(name);
        if (name.bytes() == want) geom = a->getChild(n);
      }
    }
    ASSERT_NE(geom, nullptr) << dump;
    EXPECT_GE(geom->getId(), block.count);
    EXPECT_NE(geom->getId(), root->getId());
    geom_ids.insert(geom->getId());
    for (int face : c.cube.faces) {
      int node = -1;
      ASSERT_EQ(jt_run.part_mapping->getBForA(block.slots[face].id, node), 1) << face << log;
      EXPECT_EQ(node, geom->getId()) << face;
      EXPECT_NE(node, c.detail);
    }
  }
  EXPECT_EQ(geom_ids.size(), 2u);
}

TEST_F(JtExport, DetailUsedTwiceOnceMirroredGivesTwoInstancesOfOnePart) {
  const two_uses ids = add_two_uses(&block);
  jt_options.disable_scale_mirror = 1;
  run_options.units_factor = 25.4;
  int result = 0;
  const std::string log = run(&result);
  // With no kernel session the solid makes no body: the run says so through its status.
  EXPECT_EQ(result, 0) << log;
  EXPECT_EQ(run_status.write_status, 1) << log;
  EXPECT_FALSE(has(log, "make_mirror_scale_details")) << log;

  JtkAssembly* root = jt_run.root;
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->numChildren(), 2);
  const int ditto_ids[2] = {ids.ditto1, ids.ditto2};
  const double want[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1},
                              {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 0, 0, 1}};
  JtkHierarchy* shared = nullptr;
  for (int k = 0; k < 2; ++k) {
    auto* inst = static_cast<JtkInstance*>(root->getChild(k));
    ASSERT_EQ(inst->typeID(), JtkINSTANCE);
    EXPECT_EQ(inst->getId(), ditto_ids[k]);
    double m[16];
    inst->getTransform(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], want[k][i]) << k << " " << i;
    JtkHierarchy* node = inst->getInstancedNode();
    ASSERT_EQ(node->typeID(), JtkPART);
    if (shared) {
      EXPECT_EQ(node, shared);
    }
    shared = node;
  }
  auto* part = static_cast<JtkPart*>(shared);
  EXPECT_EQ(part->getId(), ids.detail);
  EXPECT_EQ(part->getUnits(), 7);
  JtkString name;
  part->getName(name);
  EXPECT_EQ(name.bytes(), "BRACKET");
  EXPECT_EQ(jt_run.unit_code, 7);
  EXPECT_STREQ(jt_run.unit_name, "INCHES");

  const std::string golden = std::string(CAD_TESTDATA_DIR) + "/jt/two_uses_mirrored.dump";
  EXPECT_EQ(read_file(out + ".jtdump"), read_file(golden));
}

TEST_F(JtExport, OccurrenceTreeGivesTheSecondUseAPartOfItsOwn) {
  const two_uses ids = add_two_uses(&block);
  jt_options.disable_scale_mirror = 1;
  jt_options.occur_tree = 1;
  const int count = block.count;
  const std::string log = run();
  EXPECT_TRUE(has(log, "Write JT Data As Occurance Tree")) << log;
  JtkAssembly* root = jt_run.root;
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->numChildren(), 2);
  JtkHierarchy* first = static_cast<JtkInstance*>(root->getChild(0))->getInstancedNode();
  JtkHierarchy* second = static_cast<JtkInstance*>(root->getChild(1))->getInstancedNode();
  ASSERT_NE(first, second);
  EXPECT_EQ(first->getId(), ids.detail);
  EXPECT_EQ(second->getId(), count);  // the copy made for the second use
  for (JtkHierarchy* node : {first, second}) {
    JtkString name;
    node->getName(name);
    EXPECT_EQ(name.bytes(), "BRACKET");
  }
}

TEST_F(JtExport, MirroringDittoGetsADetailOfItsOwn) {
  add_two_uses(&block);
  int result = 0;
  const std::string log = run(&result);
  // The mirrored use places a mirrored copy; every writer it needs is built.
  EXPECT_TRUE(has(log, "New detail id 6 (old 2) created with name BRACKET-mirrored\n")) << log;
  EXPECT_FALSE(has(log, "not available in this build")) << log;
  EXPECT_EQ(result, 0);
}

TEST_F(JtExport, DittoCycleIsReportedNotFollowed) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  // Detail 2 places detail 1's ditto and detail 1 places detail 2's.
  const int32_t a[1] = {3};
  const int32_t b[1] = {4};
  add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, a));
  add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, b));
  const double id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  add_entity(&block, GCO_DITTO, 'g', create_ditto(2710, 2, 1.0, id));
  add_entity(&block, GCO_DITTO, 'g', create_ditto(2710, 1, 1.0, id));
  add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, 1, 1.0, id));
  int result = 0;
  const std::string log = run(&result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(has(log, "Error - detail 1 places itself through its dittos")) << log;
}

// A root-level entity of each type reaches its writer.
struct dispatch_case {
  int brep_type;
  int collapse;
  int type;
  const char* writer;
  const char* built = nullptr;  // the line a built writer gives each entity, with its gco id
};

void* record_of(int type) {
  switch (type) {
    case GCO_POINT: return create_point(100, 1.0, 2.0, 3.0);
    case GCO_BSOLID:
    case GCO_OSOLID: {
      auto* s = create_bsolid(0);
      s->rec_type = type;
      return s;
    }
    case GCO_PSOL: return create_psol(0);
    case GCO_PSURFACE: return create_psurface(0);
    case GCO_FSOL: return create_fsol(0);
    case GCO_FSOL2: return create_fsol2(0);
    case GCO_VIEW_3D: return create_view_3d(0);
    default: return nullptr;
  }
}

TEST_F(JtExport, EachTypeReachesItsWriterUnderEveryBrepTypeAndCollapseMode) {
  const dispatch_case cases[] = {
      {2, 3, GCO_FSOL, "WR_Fsol_to_JT", "Completed Fsol GCO Id "},
      {0, 0, GCO_FSOL2, "WR_Fsol2_to_JT", "Processing Fsol2 GCO Id "},
      {2, 3, GCO_POINT, "WR_Points_to_JT", "PointSet #"},
      {2, 0, GCO_POINT, "WR_Points_to_JT", "PointSet #"},
  };
  for (const dispatch_case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + " type " + std::to_string(c.type) + " mode " + std::to_string(c.collapse));
    free_gco_block(&block);
    block = gco_block();
    reset_options();
    reset_run_state();
    jtk_reset();
    jt_options.brep_type = c.brep_type;
    jt_options.collapse_mode = c.collapse;
    add_entity(&block, GCO_DESIGN, 'n', create_design(0));
    const int id = add_entity(&block, c.type, 'n', record_of(c.type));
    add_entity(&block, c.type, 'n', record_of(c.type));
    int result = 0;
    const std::string log = run(&result);
    if (c.built) {
      EXPECT_EQ(result, 0) << log;
      // Points go to their writer once for the part, into one set.
      const std::string seen = c.type == GCO_POINT ? jtk_dump() : log;
      if (c.type != GCO_POINT) {
        EXPECT_TRUE(has(log, c.built + std::to_string(id) + " ")) << log;
      }
      EXPECT_EQ(count_of(seen, c.built), c.type == GCO_POINT ? 1 : 2) << seen;
      continue;
    }
    EXPECT_EQ(result, 1);
    const std::string line = std::string("ERROR: ") + c.writer + " - not available in this build";
    EXPECT_TRUE(has(log, line + " (gco id " + std::to_string(id) + ")") ||
                (c.type == GCO_POINT && has(log, line + " (gco id -1)")))
        << log;
    // Points go to their writer once for the part; everything else once per entity.
    EXPECT_EQ(count_of(log, line), c.type == GCO_POINT ? 1 : 2) << log;
    EXPECT_EQ(run_status.write_status, 1);
  }
}

// The XT writers of each type, told apart by their first lines: the range keywords pass
// over the solids, and with no kernel session the surfaces and primitives make nothing.
TEST_F(JtExport, EachTypeReachesItsXtWriter) {
  struct xt_case {
    int collapse, type;
    const char* first;   // the first entity's line (%d its gco id)
    const char* second;  // the second's
    int result, write_status;
  };
  const xt_case cases[] = {
      {1, GCO_BSOLID, "Omit XT Brep index 1\n", "Omit XT Brep index 2\n", 0, 0},
      {3, GCO_OSOLID, "Omit XT Open Solid index 1\n", "Omit XT Open Solid index 2\n", 0, 0},
      {3, GCO_PSURFACE, "Processing Surface %d\n", "Processing Surface %d\n", 1, 1},  // no sheet: lost
      {0, GCO_PSOL, "ERROR: Failed to create primitive solid %d type", "ERROR: Failed to create primitive solid %d type", 1, 1},
  };
  for (const xt_case& c : cases) {
    SCOPED_TRACE(c.first);
    free_gco_block(&block);
    block = gco_block();
    reset_options();
    reset_run_state();
    jtk_reset();
    jt_options.collapse_mode = c.collapse;
    jt_options.start_brep_range = jt_options.start_osolid_range = 99;
    add_entity(&block, GCO_DESIGN, 'n', create_design(0));
    const int id = add_entity(&block, c.type, 'n', record_of(c.type));
    add_entity(&block, c.type, 'n', record_of(c.type));
    int result = -1;
    const std::string log = run(&result);
    char first[120], second[120];
    std::snprintf(first, sizeof first, c.first, id);
    std::snprintf(second, sizeof second, c.second, id + 1);
    EXPECT_TRUE(has(log, first)) << log;
    EXPECT_TRUE(has(log, second)) << log;
    EXPECT_EQ(result, c.result) << log;
    EXPECT_EQ(run_status.write_status, c.write_status) << log;
    // The part's XT units are set before its first body.
    EXPECT_TRUE(has(read_file(out + ".jtdump"), "xt units 5\n"));
  }
}

TEST_F(JtExport, CurvesGoToTheirWriterOncePerPart) {
  const fixtures::detail_ids d = fixtures::add_detail_with_dittos(&block);
  const double line[6] = {0, 0, 0, 1, 1, 1};
  add_entity(&block, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}));
  add_entity(&block, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}));
  // The root's two strings and the detail's line, the detail written once whatever uses it;
  // the collapse modes 0 and 4 give the root's and the detail's curves parts of their own,
  // each with its B-rep.
  struct {
    int collapse, brep_wire;
    const char* shape;
    int breps;
  } cases[] = {{1, 1, "Wire #", 0}, {3, 0, "LineStripSet #", 0}, {0, 1, "Wire #", 2}, {4, 1, "Wire #", 2}};
  ASSERT_EQ(d.detail, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collapse);
    reset_options();
    jtk_reset();
    jt_options.collapse_mode = c.collapse;
    jt_options.brep_wire = c.brep_wire;
    jt_options.disable_scale_mirror = 1;  // the second ditto scales
    const std::string log = run();
    const std::string dump = jtk_dump();
    EXPECT_EQ(count_of(dump, c.shape), 3) << dump;
    EXPECT_EQ(count_of(dump, "Brep #"), c.breps) << dump;
    // The detail's point too reaches its writer once.
    EXPECT_EQ(count_of(dump, "PointSet #"), 1) << dump;
  }
}

TEST_F(JtExport, XtUnitsAreSetBeforeTheFirstBodyOfAPart) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_BSOLID, 'n', create_bsolid(0));
  add_entity(&block, GCO_BSOLID, 'n', create_bsolid(0));
  run();
  const std::string calls = jtk_call_log_text();
  EXPECT_EQ(count_of(calls, "JtkXTEntityFactory::setUnits(5)"), 1) << calls;
  EXPECT_TRUE(has(jtk_dump(), "xt units 5"));
  // Under JT B-rep no XT units are set.
  jtk_reset();
  jt_options.brep_type = 0;
  run();
  EXPECT_EQ(count_of(jtk_call_log_text(), "setUnits(5)"), 0);
}

TEST_F(JtExport, FacettedSolid2SwitchesBrepWireOff) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_FSOL2, 'n', create_fsol2(0));
  EXPECT_EQ(jt_options.brep_wire, 1);
  run();
  EXPECT_EQ(jt_options.brep_wire, 0);
}

TEST_F(JtExport, PmiPlanesAndViewsGoToThePmiWriters) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_ESPACE, 'n', create_espace(0));
  const int view = add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(0));
  const int plane = add_entity(&block, GCO_PLANE, 'n', create_plane(0));
  jt_options.wr_ref_planes = 1;
  const std::string log = run();
  // The view becomes a model view of the part, written after its other entities.
  const std::string dump = jtk_dump();
  EXPECT_TRUE(has(dump, "PMIModelView #")) << dump;
  EXPECT_TRUE(has(dump, "PMIViewSet #")) << dump;
  EXPECT_TRUE(has(log, "Recomputing eye_origin and camera target for Model View ")) << log;
  EXPECT_EQ(block.slots[view].second_id, jt_run.running_pmi_id - 1) << log;  // its design group follows
  // The axis system and the plane become the part's coordinate frame and reference plane.
  EXPECT_TRUE(has(dump, "PMIReferenceGeometry #")) << dump;
  EXPECT_TRUE(has(dump, "PMIReferencePlane #")) << dump;
  EXPECT_TRUE(has(log, "ESPACE - no semantic PMI to read ...\n")) << log;
  EXPECT_TRUE(has(log, "PLANE as PMI Ref BBox Calc ")) << log;
  // Without reference planes the plane is left out on the run's own keywords: counted, no loss.
  jtk_reset();
  jt_options.wr_ref_planes = 0;
  const std::string plain = run();
  EXPECT_TRUE(has(plain, "JT output leaves out 1 datum planes: wr_ref_planes not given\n")) << plain;
  EXPECT_FALSE(has(plain, "is not supported in JT output")) << plain;
  // The debug switch names the type the part writer does not write; without it nothing.
  EXPECT_TRUE(has(plain, "GCO Entity " + std::to_string(plane) + " type  Plane  currently not supported\n")) << plain;
  EXPECT_FALSE(has(log, "currently not supported")) << log;
  jtk_reset();
  testsupport::run_log_capture quiet;
  progress_log.info = progress_log.warnings = 1;
  progress_log.debug = 0;
  put_gco_block_dmtk(out.c_str(), &block);
  EXPECT_FALSE(quiet.has("currently not supported")) << quiet.str();
  EXPECT_TRUE(quiet.has("JT output leaves out 1 datum planes")) << quiet.str();
}

// A capture that an earlier run left unwritten (it stopped between a view's capture and
// the model views) is not this run's: the run starts with no capture list.
TEST_F(JtExport, ARunStartsWithoutAnEarlierRunsCaptures) {
  reset_model_view_captures();
  addCapture("STALE VIEW");
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(0));
  const std::string log = run();
  const std::string dump = jtk_dump();
  EXPECT_EQ(count_of(dump, "PMIModelView #"), 1) << dump;
  EXPECT_FALSE(has(dump, "STALE VIEW")) << dump;
  ASSERT_NE(model_view_captures(), nullptr);
  EXPECT_EQ(model_view_captures()->count, 1);
  reset_model_view_captures();
}

TEST_F(JtExport, PassOrderFollowsTheCollapseMode) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_BSOLID, 'n', create_bsolid(0));
  jt_options.c1_mode = 2;
  jt_options.remove_fsol = 1;
  jt_options.fixup = 1;
  jt_options.occur_tree = 1;
  tess_options.tess_output = 1;
  auto order = [](const std::string& log) {
    std::vector<std::string> seen;
    const char* passes[] = {"check_c1_surfaces", "make_mirror_scale_details", "convert_fsols_to_brep",
                            "fix_solids_for_jt", "buildOccurrenceTree", "relabel_solids_for_tess"};
    std::vector<std::pair<size_t, std::string>> at;
    for (const char* p : passes)
      for (size_t k = log.find(std::string("JT export pass ") + p); k != std::string::npos;
           k = log.find(std::string("JT export pass ") + p, k + 1))
        at.push_back({k, p});
    std::sort(at.begin(), at.end());
    for (auto& a : at) seen.push_back(a.second);
    return seen;
  };
  const std::string log = run();
  EXPECT_TRUE(has(log, "C1 Discontinutity checks ...")) << log;
  EXPECT_TRUE(has(log, "Write JT Data As Occurance Tree")) << log;
  EXPECT_TRUE(has(log, "Generic GCO MGR :---- OCCUR TREE ----\n")) << log;
  EXPECT_EQ(order(log), (std::vector<std::string>{"check_c1_surfaces", "make_mirror_scale_details",
                                                  "convert_fsols_to_brep", "fix_solids_for_jt",
                                                  "buildOccurrenceTree", "relabel_solids_for_tess",
                                                  "relabel_solids_for_tess"}))
      << log;
  jtk_reset();
  jt_options.collapse_mode = 3;
  const std::string collapsed = run();
  EXPECT_EQ(order(collapsed), (std::vector<std::string>{"check_c1_surfaces", "convert_fsols_to_brep",
                                                        "fix_solids_for_jt", "make_mirror_scale_details",
                                                        "buildOccurrenceTree", "relabel_solids_for_tess",
                                                        "relabel_solids_for_tess"}))
      << collapsed;
}

TEST_F(JtExport, FixupOffIsSaidAndDoesNotFail) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  int result = -5;
  const std::string log = run(&result);
  EXPECT_TRUE(has(log, "User has selected to omit the fixup phase")) << log;
  EXPECT_EQ(result, 0) << log;  // nothing to write, nothing failed
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(JtExport, Catia6InputCalculatesViewsFromGeometry) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  block.aux = 'Y';
  const std::string log = run();
  EXPECT_TRUE(has(log, "view_calc_on - auto enabled for Catia6 data")) << log;
  EXPECT_EQ(jt_options.view_calc, 2);
  // Set off, it stays off.
  reset_options();
  jt_options.view_calc = 0;
  jtk_reset();
  run();
  EXPECT_EQ(jt_options.view_calc, 0);
}

TEST_F(JtExport, CameraBoxOfTheGeometryAloneUnderViewCalcOn) {
  add_entity(&block, GCO_DESIGN, 'n', create_design(0));
  add_entity(&block, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
  add_entity(&block, GCO_POINT, 'n', create_point(100, 4.0, -1.0, 5.0));
  const double far[3] = {100, 100, 100};
  add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(3401, "far", far, nullptr, nullptr));
  jt_options.view_calc = 2;
  const std::string log = run();
  EXPECT_TRUE(has(log, "view_calc_on - calculate geom only extents")) << log;
  const double want[6] = {1, -1, 3, 4, 2, 5};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(jt_run.camera_box[i], want[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_LE(jt_run.model_box[i], jt_run.camera_box[i]);
  for (int i = 3; i < 6; ++i) EXPECT_GE(jt_run.model_box[i], jt_run.camera_box[i]);
}

TEST(JtUnitCode, CodesByUnitFactor) {
  const struct {
    double factor;
    int code;
    const char* name;
  } cases[] = {{1, 2, "MILLIMETERS"}, {1.05, 2, "MILLIMETERS"}, {25.4, 7, "INCHES"}, {10, 3, "CENTIMETERS"},
               {1000, 5, "METERS"},   {304.8, 8, "FEET"},       {914.4, 9, "YARDS"},  {2, 0, "UNKNOWN"}};
  for (const auto& c : cases) {
    const char* name = nullptr;
    EXPECT_EQ(jt_unit_code(c.factor, &name), c.code) << c.factor;
    EXPECT_STREQ(name, c.name);
  }
}

TEST(JtExportOutput, AnUnwritableOutputFailsAndLeavesNoFile) {
  install_layer_services();
  reset_options();
  reset_run_state();
  jtk_reset();
  gco_block b;
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  testsupport::scratch_dir tmp;
  const std::string out = tmp.file("missing/folder/product");
  testsupport::run_log_capture log;
  progress_log.errors = 1;
  EXPECT_EQ(put_gco_block_dmtk(out.c_str(), &b), 1);
  EXPECT_TRUE(has(log.str(), "could not be written")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
  free_gco_block(&b);
  reset_run_state();
  jtk_reset();
}

}  // namespace

namespace {

// The fuzz seeds (an every-type file among them) run through the export: what the block
// holds is written or reported, and the product has a root.
TEST(JtExportSeeds, EverySeedRunsThroughTheExport) {
  install_layer_services();
  for (const char* name : {"every_type.gco", "points.gco", "box.gco", "at_type_fields.gco", "at_type_numbers.gco",
                           "at_type_dittos.gco", "pmi_note.gco", "pmi_fcf.gco", "pmi_target.gco"}) {
    SCOPED_TRACE(name);
    reset_options();
    reset_run_state();
    jtk_reset();
    gco_block b;
    const std::string path = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_jt/" + name;
    ASSERT_GT(read_gco_file(path.c_str(), &b), 0);
    testsupport::scratch_dir tmp;
    testsupport::run_log_capture log;
    progress_log.errors = 1;
    progress_log.warnings = 1;
    const int r = put_gco_block_dmtk(tmp.file("seed").c_str(), &b);
    EXPECT_TRUE(r == 0 || r == 1);
    EXPECT_NE(jt_run.root, nullptr);
    EXPECT_TRUE(testsupport::file_exists(tmp.file("seed.jtdump")));
    // A failed run says what failed.
    if (r == 1) {
      EXPECT_TRUE(log.has("not available in this build") || log.has("not supported in JT output")) << log.str();
    }
    free_gco_block(&b);
  }
  jtk_reset();
  reset_options();
  reset_run_state();
}

}  // namespace
