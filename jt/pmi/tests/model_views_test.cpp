// Model views: cameras worked out from the view's axes and attributes, unique names, view
// sets, PMI members with their paths, sections, zoom and the default view.
#include "jt/pmi/model_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/design.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// Puts view records with attributes into a GCO block, captures them with captureModelView and
// turns the captures into JT entities with writeModelViews. The results are read back from the
// part's PMI, the capture getters, the run log and the toolkit's dump. Options, run values and the
// capture list are global, so views must be captured before writing, and writing uses the list up.
// Some tests call the zoom, snapping, naming and reference point functions directly.
constexpr int kNode = 31;
constexpr double kPi = 3.14159265358979323846;

// Ids expected by the tests follow from the starting values here. The running PMI id is 40, so the
// first entity written gets 41, and the design is added first, so it holds slot 0. Changing either
// shifts the numbers checked further down.
class ModelViews : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    reset_model_view_captures();
    run_status = run_status_rec();
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(kNode);
    jt_run.running_pmi_id = 40;
    // Several tests look for information and debug messages in the captured log, so both levels
    // are switched on.
    progress_log.info = progress_log.debug = 1;
    add_entity(&block, GCO_DESIGN, 'n', create_design(0), 700);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_model_view_captures();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    reset_options();
  }
  // Returns the slot index, not the he_id, which is 900 plus the block's count and so differs from
  // view to view. A null view_type leaves the VIEW_TYPE attribute off altogether, which is a case
  // of its own in the tests.
  int view(const char* name, const double x[3], const double y[3], const char* view_type = nullptr,
           const double origin[3] = nullptr) {
    const int id = add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(3401, name, origin, x, y), 900 + block.count);
    if (view_type) add_text_attribute_u(&block, id, 30312, "VIEW_TYPE", view_type);
    return id;
  }
  // Adds another attribute on each call and replaces none, so calling it twice with one name
  // leaves two triples on the view.
  void triple(int id, const char* name, double a, double b, double c) {
    const double v[3] = {a, b, c};
    add_double_attribute_u(&block, id, 444445, name, 3, v);
  }
  // Four values come back for this vector: the view direction in 0 to 2 and the rotation angle in
  // degrees in 3.
  std::vector<double> direction(int c) {
    std::vector<double> d(4);
    getVector(c, kEyeDirection, d.data());
    return d;
  }
  JtkPMIEntity* pmi(int type, int index) { return part->getPMIEntity(type, index); }
  // The cast is unchecked, and the index counts the part's model views from 0.
  JtkPMIModelView* model_view(int index) { return static_cast<JtkPMIModelView*>(pmi(JtkPMI_MODEL_VIEW, index)); }
  std::string name_of(JtkPMIEntity* e) {
    JtkString s;
    e->getName(s);
    return s.bytes();
  }

  gco_block block;
  JtkPart* part = nullptr;
};

// The axes of a front view: Y x X = (0,1,0) x (1,0,0) = (0,0,-1), so the camera looks along -z.
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// Take the quarter turn: Y = (-1,0,0) and up U = (0,1,0) are 90 degrees apart, Y x U = (0,0,-1),
// and its product with V = (0,0,-1) is +1, hence +90. With Y = (1,0,0) the product is -1, hence
// -90. Upside down, Y x U is zero and the angle is expected as +180. The scaled row shows that
// axis lengths do not reach the direction.
TEST_F(ModelViews, ViewDirectionAndRotationFollowTheAxes) {
  // Expected: V = Y x X; the angle between Y and the world up projected (world z when
  // looking along y, towards -z for +y), signed by V . (Y x U).
  struct row {
    const char* what;
    double x[3], y[3];
    double v[3], angle;
  } rows[] = {
      {"front", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0},
      {"along +y, up -z", {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 0},
      {"along -y, up +z", {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 0},
      {"along +y, upside down", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 180},
      {"quarter turn", {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, 90},
      {"quarter turn back", {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, -90},
      {"scaled axes", {3, 0, 0}, {0, 0.5, 0}, {0, 0, -1}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Emptying the captures keeps the rows apart. The block is not emptied, so each row works on a
    // view in a new slot.
    reset_model_view_captures();
    const int id = view("v", r.x, r.y, "Capture");
    const int c = captureModelView(part, block.slots, id);
    ASSERT_GE(c, 0);
    const std::vector<double> d = direction(c);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], r.v[i], 1e-12);
    EXPECT_NEAR(d[3], r.angle, 1e-9);
  }
}

TEST_F(ModelViews, AxisToleranceSnapsNearAxes) {
  const double x[3] = {0.001, 0.002, 0.99999};
  // A tolerance of 0.01 pulls 0.001 to 0 and 0.99999 to 1, while a negative one switches the
  // snapping off.
  for (double tol : {0.01, -1.0}) {
    SCOPED_TRACE(tol);
    reset_model_view_captures();
    jt_options.view_axis_tol = tol;
    const int c = captureModelView(part, block.slots, view("v", x, kY, "Capture"));
    const std::vector<double> d = direction(c);  // V = Y x X = (x2, 0, -x0) of the unit X
    if (tol > 0) {
      EXPECT_EQ(d[0], 1.0);
      EXPECT_EQ(d[2], 0.0);
    } else {
      // The divisor is the length of the whole X, including x[1], although V has no y part. X is
      // scaled to unit length before the product and V is not scaled again, so V is about 2e-6
      // shorter than 1, far more than the 1e-12 allowed here.
      const double n = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      EXPECT_NEAR(d[0], x[2] / n, 1e-12);
      EXPECT_NEAR(d[2], -x[0] / n, 1e-12);
    }
  }
  double v[3] = {0.0, -0.004, -0.999};
  // -0.004 lies within 0.005 of 0 and -0.999 within 0.005 of -1, so the snap keeps the sign.
  snapViewAxis(v, 0.005);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v[2], -1.0);
}

// The diagonal is sqrt(100 + 400 + 900) = 37.42, half of it 18.71. At 15 degrees the eye stands
// 18.71 / 0.268 = 69.8 from the centre, at z = 84.8; at 30 degrees it stands 32.4 away, at z =
// 47.4.
TEST_F(ModelViews, RecomputedCameraLooksAtTheBoxCentre) {
  // Front view of the camera box (0,0,0)-(10,20,30): V = -z, the view-space diagonal is the
  // box diagonal, eye = centre - V (d/2)/tan(angle).
  const double box[6] = {0, 0, 0, 10, 20, 30};
  for (int i = 0; i < 6; ++i) jt_run.camera_box[i] = box[i];
  struct row {
    const char* view_type;
    const char* camera;
    std::vector<double> angle;  // CAPTURE_ANGLE values, none when empty
    int view_calc;
    bool recomputed;
    // The expected angle in degrees. CAPTURE_ANGLE counts when it holds exactly one value: {30}
    // gives 30, but {30, 40} falls back to 15.
    double g;
  } rows[] = {
      {"View", nullptr, {}, 1, true, 15},
      {nullptr, nullptr, {}, 1, true, 15},
      {"Offset Section View", nullptr, {}, 1, true, 15},
      {"Capture Without Camera", nullptr, {}, 1, true, 15},
      {"Capture", "3DUnknownCamera", {}, 1, true, 15},
      {"Capture", "3DConicCamera", {}, 2, true, 15},
      {"View", nullptr, {30}, 1, true, 30},
      {"View", nullptr, {30, 40}, 1, true, 15},
      {"Capture", "3DConicCamera", {}, 1, false, 0},
  };
  // Neither this origin nor the target below matches a recomputed value, so the checks can tell a
  // kept camera from a calculated one. Only the conic camera under view_calc 1 keeps them.
  const double origin[3] = {7, 8, 9};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.view_type ? r.view_type : "none") + " " + std::to_string(r.angle.size()));
    reset_model_view_captures();
    jt_options.view_calc = r.view_calc;
    const int id = view("v", kX, kY, r.view_type, origin);
    triple(id, "CAMERA_TARGET", 1, 2, 3);
    if (r.camera) add_text_attribute_u(&block, id, 30305, "CAPTURE_VIEW_TYPE", r.camera);
    if (!r.angle.empty())
      add_double_attribute_u(&block, id, 30307, "CAPTURE_ANGLE", static_cast<int>(r.angle.size()), r.angle.data());
    const int c = captureModelView(part, block.slots, id);
    double eye[3], target[3];
    getVector(c, kEyePosition, eye);
    getVector(c, kTarget, target);
    if (!r.recomputed) {
      EXPECT_EQ(std::vector<double>(eye, eye + 3), std::vector<double>(origin, origin + 3));
      EXPECT_EQ(std::vector<double>(target, target + 3), (std::vector<double>{1, 2, 3}));
      continue;
    }
    const double e = (std::sqrt(1400.0) / 2) / std::tan(r.g * kPi / 180);
    const double want[3] = {5, 10, 15 + e};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], want[i], 1e-9);
    EXPECT_EQ(std::vector<double>(target, target + 3), (std::vector<double>{5, 10, 15}));
  }
}

// A refused call returns -1 and adds nothing, which is why the first accepted view gets capture
// number 0. A view without a target is still captured, with a warning.
TEST_F(ModelViews, CaptureRefusesOtherSlotsAndWarnsWithoutTarget) {
  testsupport::run_log_capture log;
  EXPECT_EQ(captureModelView(part, block.slots, 0), -1);  // the design
  const int id = view("lonely", kX, kY, "Capture");
  // An id of -1 makes the slot unacceptable even though its view record is intact; giving it an id
  // again is enough to have it captured.
  block.slots[id].id = -1;
  EXPECT_EQ(captureModelView(part, block.slots, id), -1);
  EXPECT_EQ(model_view_captures()->count, 0);
  block.slots[id].id = 950;
  EXPECT_EQ(captureModelView(part, block.slots, id), 0);
  EXPECT_TRUE(log.has("Warning! No Camera Target found for Model View lonely\n")) << log.str();
  // Only a triple of exactly that name counts; the last one wins.
  triple(id, "CAMERA_TARGETX", 9, 9, 9);
  triple(id, "CAMERA_TARGET", 1, 1, 1);
  triple(id, "CAMERA_TARGET", 4, 5, 6);
  double t[3];
  // The result is the number of triples with the exact name, 2 here, while t receives the values
  // of the last.
  EXPECT_EQ(getNamedDoubleTriple(block.slots[id].attrs, "CAMERA_TARGET", t), 2);
  EXPECT_EQ(std::vector<double>(t, t + 3), (std::vector<double>{4, 5, 6}));
  // Out-of-range capture numbers.
  EXPECT_EQ(setViewSlot(5, 1), -1);
  EXPECT_EQ(getName(5), nullptr);
  EXPECT_EQ(hasClipPlane(-1), 0);
}

// The suffix number runs over the whole list, not per name. In A, B, A, B the first clash takes 1
// and the second takes 2, which gives A_1 and B_2.
TEST_F(ModelViews, NamesAreMadeUnique) {
  struct row {
    std::vector<const char*> in, out;
  } rows[] = {{{"Top", "Top", "Top"}, {"Top", "Top_1", "Top_2"}}, {{"A", "B", "A", "B"}, {"A", "B", "A_1", "B_2"}}};
  for (const row& r : rows) {
    reset_model_view_captures();
    for (const char* n : r.in) addCapture(n);
    for (size_t i = 0; i < r.out.size(); ++i) EXPECT_STREQ(getUniqueViewName(static_cast<int>(i)), r.out[i]);
  }
}

TEST_F(ModelViews, ViewsGoToTheirSetsAndEachEntityAdvancesTheId) {
  jt_options.modelviews = 0;
  jt_options.general_views_name_set = true;
  jt_options.general_views_name = "Other";
  const char* kinds[] = {"Capture", "View", "Offset Section View", "Capture Without Camera", nullptr};
  std::vector<int> ids;
  for (const char* k : kinds) ids.push_back(view("Top", kX, kY, k));
  // An origin together with a normal is what gives this one view a section; the other four get
  // none.
  triple(ids[1], "CLIP_PLANE_ORG", 1, 2, 3);
  triple(ids[1], "CLIP_PLANE_NORM", 0, 0, 1);
  for (int id : ids) captureModelView(part, block.slots, id);
  testsupport::run_log_capture log;
  // 3 sets (41-43), five views (44-48), one section (49).
  EXPECT_EQ(writeModelViews(part, block.slots), 49);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_VIEW_SET), 3);
  const char* set_names[] = {"SavedViews", "AnnotationPlanes", "Other"};
  const int set_sizes[] = {1, 2, 2};
  for (int k = 0; k < 3; ++k) {
    auto* s = static_cast<JtkPMIViewSet*>(pmi(JtkPMI_VIEW_SET, k));
    EXPECT_EQ(name_of(s), set_names[k]);
    EXPECT_EQ(s->numModelViews(), set_sizes[k]) << k;
  }
  ASSERT_EQ(part->numPMIEntities(JtkPMI_MODEL_VIEW), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(model_view(i)->getId(), 44 + i);
    // Writing stores the new JT id in the view's slot.
    EXPECT_EQ(block.slots[ids[i]].second_id, 44 + i);
  }
  EXPECT_EQ(name_of(model_view(2)), "Top_2");
  EXPECT_EQ(part->numPMIEntities(JtkPMI_DESIGN_GROUP), 0);
  JtkPMIEntity* section = pmi(JtkPMI_SECTION, 0);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->getId(), 49);
  // The section is named after the view's own name, "Top", although as the second of that name the
  // view itself is Top_1.
  EXPECT_EQ(name_of(section), "Top-Section");
  EXPECT_EQ(model_view(1)->numMembers(), 1);
  // Written once: a second call finds the list consumed.
  EXPECT_EQ(writeModelViews(part, block.slots), -1);
  // The next part's first capture starts a new list.
  EXPECT_EQ(captureModelView(part, block.slots, ids[0]), 0);
}

TEST_F(ModelViews, CameraIsWrittenInSinglePrecision) {
  // A conic camera under the first view calculation keeps the view's origin and target.
  const double origin[3] = {0.1, 1.0 / 3.0, 0.7};
  const int id = view("v", kX, kY, "Capture", origin);
  triple(id, "CAMERA_TARGET", 0.2, 0.3, 0.6);
  add_text_attribute_u(&block, id, 30305, "CAPTURE_VIEW_TYPE", "3DConicCamera");
  // Any other calculation would replace the origin and target by values from the camera box, and
  // the texts searched for below would not appear.
  jt_options.view_calc = 1;
  captureModelView(part, block.slots, id);
  writeModelViews(part, block.slots);
  const std::string dump = jtk_dump();
  // The floats nearest each value, widened back.
  EXPECT_NE(dump.find(".setEyePosition(0.10000000149011612, 0.3333333432674408, 0.699999988079071)"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find(".setTargetPoint(0.20000000298023224, 0.30000001192092896, 0.6000000238418579)"),
            std::string::npos)
      << dump;
}

// A view without attribute 30308 counts as managed, and one with the value 0 does not. The ids run
// 41 to 43 for the sets, then 44 to 46 for two views and one group. The group's 45 shows that it
// is numbered along with its view and not after all views.
TEST_F(ModelViews, ManagedViewsGetADesignGroup) {
  const int managed = view("Shown", kX, kY, "View");
  const int unmanaged = view("All", kX, kY, "View");
  add_int_attribute_u(&block, unmanaged, 30308, "", 0);
  captureModelView(part, block.slots, managed);
  captureModelView(part, block.slots, unmanaged);
  testsupport::run_log_capture log;
  EXPECT_EQ(writeModelViews(part, block.slots), 3 + 40 + 3);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_DESIGN_GROUP), 1);
  EXPECT_EQ(name_of(pmi(JtkPMI_DESIGN_GROUP, 0)), "Shown");
  EXPECT_EQ(pmi(JtkPMI_DESIGN_GROUP, 0)->getId(), 45);
  EXPECT_TRUE(log.has("View All is not managed - VIS ENT mask will be ignore and all GEOM shown\n")) << log.str();
}

// The replacement is the part's name and the view's id: part "p" and id 44 give "p-44". The second
// view is plain ASCII and keeps its name even with the fix on.
TEST_F(ModelViews, ViewNameFixReplacesEightBitNames) {
  jt_options.modelviews = 0;
  jt_options.view_name_fix = 1;
  captureModelView(part, block.slots, view("Vue\xc3\xa9", kX, kY, "View"));
  captureModelView(part, block.slots, view("plain", kX, kY, "View"));
  testsupport::run_log_capture log;
  writeModelViews(part, block.slots);
  EXPECT_EQ(name_of(model_view(0)), "p-44");
  EXPECT_EQ(name_of(model_view(1)), "plain");
  EXPECT_TRUE(log.has("View name [Vue\xc3\xa9] replaced By [p-44]\n")) << log.str();
}

// The eye starts 8 above the target, so zoom 2 halves the distance to 4 and puts it at z = 5. A
// conic camera ignores the zoom, and 1e-7 is rejected with a message, leaving the eye where it
// was.
TEST_F(ModelViews, CaptureZoomMovesTheEye) {
  jt_options.capture_zoom = 1;
  struct row {
    std::vector<std::pair<int, double>> zooms;  // code 30306 values
    const char* camera;
    double factor;  // expected eye distance over the original
    bool error;
  } rows[] = {{{{30306, 2}}, nullptr, 0.5, false},
              {{{30306, 2}}, "3DConicCamera", 1, false},
              {{{30306, 1e-7}}, nullptr, 1, true},
              {{}, nullptr, 1, false}};
  for (const row& r : rows) {
    // This drops the design too, so the view lands in slot 0. That does no harm here, as
    // applyCaptureZoom is given just the entity and the attribute list.
    free_gco_block(&block);
    const int id = view("z", kX, kY, "Capture");
    for (auto& z : r.zooms) attach_double_attr(&block, id, z.first, "CAPTURE_ZOOM", z.second);
    if (r.camera) add_text_attribute_u(&block, id, 30305, "CAPTURE_VIEW_TYPE", r.camera);
    auto* mv = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
    mv->setTargetPoint(1, 1, 1);
    mv->setEyePosition(1, 1, 9);
    testsupport::run_log_capture log;
    applyCaptureZoom(mv, block.slots[id].attrs);
    double e[3];
    mv->getEyePosition(e[0], e[1], e[2]);
    EXPECT_NEAR(e[2] - 1, 8 * r.factor, 1e-12);
    EXPECT_EQ(log.has("capture zoom factor too small - near infinity !\n"), r.error) << log.str();
  }
}

// Four PMI are named, three become members: 60 with its split piece 61, and 70 from the other
// part. The one with id -1 was not written and the one with id 99 cannot be found, so neither is
// added.
TEST_F(ModelViews, PmiMembersTakeSplitPiecesAndPaths) {
  jt_options.modelviews = 0;
  // An assembly node holding a part with PMI of its own.
  JtkAssembly* root = JtkEntityFactory::createAssembly("model");
  root->setId(1);
  JtkAssembly* asm_node = JtkEntityFactory::createAssembly("asm");
  // The fixture's part has this id as well, but it is never added to this tree, so a search from
  // the root meets just the assembly.
  asm_node->setId(kNode);
  root->addChild(asm_node);
  JtkPart* other = JtkEntityFactory::createPart("other", 0);
  other->setId(310);
  asm_node->addChild(other);
  jt_run.root = root;
  auto note = [](JtkUnitHierarchy* n, int id) { JtkEntityFactory::createPMI(JtkPMI_NOTE, n)->setId(id); };
  note(asm_node, 60);
  note(asm_node, 61);  // split piece of the first
  note(other, 70);
  // The dimension's id is that of the JT node holding the PMI, and second_id is the PMI's id in
  // that node. Together they tell the writer where to look.
  auto dim = [&](int node, int pmi_id) {
    const int id = add_entity(&block, GCO_DIMENSION2, 'n', nullptr, node);
    block.slots[id].second_id = pmi_id;
    return id;
  };
  const int here = dim(kNode, 60), there = dim(310, 70), unwritten = dim(kNode, -1), lost = dim(kNode, 99);
  // The two lists run in parallel: the slot in the first owns the additional PMI id at the same
  // position in the second.
  jt_run.stroke_split_a = {here};
  jt_run.stroke_split_b = {61};
  const int v = view("v", kX, kY, "View");
  for (int p : {here, there, unwritten, lost}) add_int_attribute_u(&block, v, 30301, "view_visible_pmi", p);
  captureModelView(asm_node, block.slots, v);
  testsupport::run_log_capture log;
  writeModelViews(asm_node, block.slots);
  auto* mv = static_cast<JtkPMIModelView*>(asm_node->getPMIEntity(JtkPMI_MODEL_VIEW, 0));
  EXPECT_EQ(mv->numMembers(), 3);
  // The count in the message is taken from the attributes, before any of them is looked up, so it
  // says 4 and not 3.
  EXPECT_TRUE(log.has("Found 4 associated pmi for view\n")) << log.str();
  EXPECT_TRUE(log.has("Unable to locate PMI entity created from gco id " + std::to_string(lost) + " entity id = 99\n"))
      << log.str();
  const std::string calls = jtk_call_log_text();
  EXPECT_NE(calls.find("other.part;"), std::string::npos) << calls;
}

// The three view sets use 41 to 43 even when some stay empty, so the first view is 44 and the
// default one 45.
TEST_F(ModelViews, DefaultViewIsSetFromTheDesign) {
  jt_options.modelviews = 0;
  JtkAssembly* root = JtkEntityFactory::createAssembly("model");
  root->setId(1);
  root->addChild(part);
  jt_run.root = root;
  captureModelView(part, block.slots, view("first", kX, kY, "View"));
  const int def = view("default", kX, kY, "View");
  captureModelView(part, block.slots, def);
  // The attribute sits on the design in slot 0 and names the view by he_id, not by slot index.
  add_int_attribute_u(&block, 0, 20150216, "DEF_VIEW_HEID", block.slots[def].id);
  // The reference's path is the root path of the node with the view's he_id.
  JtkPart* holder = JtkEntityFactory::createPart("holder", 0);
  holder->setId(block.slots[def].id);
  root->addChild(holder);
  testsupport::run_log_capture log;
  writeModelViews(part, block.slots);
  JtkPMIReference* back = JtkEntityFactory::createPMIReference();
  ASSERT_EQ(part->getDefaultModelView(back), 1);
  EXPECT_EQ(back->getEntityId(), 45);
  EXPECT_EQ(back->getEntityType(), 98);
  JtkString path;
  back->getPath(path);
  EXPECT_EQ(path.bytes(), "holder");
  // The reference came from the factory to this test, so the test gives it back.
  back->unref();
  EXPECT_TRUE(log.has("Default View HE ID " + std::to_string(block.slots[def].id) + "\n")) << log.str();
  EXPECT_TRUE(log.has("Default View ID 45\n")) << log.str();
}

}  // namespace

namespace {

// Points made for reference points: the id of each comes from the point writer's table, not
// from the vertex, whose float coordinates lose ids above 2^24 (16,777,217 reads 16,777,216).
TEST_F(ModelViews, PointsBecomeReferencePointsByTheirTableIds) {
  EXPECT_NE(static_cast<int>(static_cast<float>(16777217)), 16777217);
  jt_options.create_point_as_ref_point = 1;
  const int a = add_entity(&block, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0), 501);
  const int b = add_entity(&block, GCO_POINT, 'n', create_point(100, 4.0, 5.0, 6.0), 502);
  JtkPointSet* set = JtkEntityFactory::createPointSet(0, 0);
  // The vertex says slot a; the table says b.
  const float v[3] = {static_cast<float>(a), static_cast<float>(a), static_cast<float>(a)};
  // Three floats make one vertex. All of them hold slot a, so an id read from the coordinates
  // would give 501 and not the expected 502.
  set->addPrimitive(v, 3, nullptr, 0, nullptr, 0);
  jt_run.ref_point_sets = {set};
  // Slot b stands at the same position as its point set in the list above, and its he_id, 502,
  // becomes the reference point's id.
  jt_run.ref_point_ids = {b};
  EXPECT_EQ(writePointsAsRefPoints(part, set, &block), 1);
  ASSERT_EQ(part->numPMIEntities(JtkPMI_REFERENCE_POINT), 1);
  EXPECT_EQ(pmi(JtkPMI_REFERENCE_POINT, 0)->getId(), 502);
  EXPECT_EQ(block.slots[a].id, 501);  // untouched
  set->unref();
}

}  // namespace
