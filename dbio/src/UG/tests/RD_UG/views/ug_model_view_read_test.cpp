// Model views read into view_3d entities: the work view, Z clip, perspective and layer
// mask of the 3D view reader; fitting, cameras and the default view of the model-view
// reader; the NX part left as it was, also after an NX exception.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/views/ug_view_3d.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Returns the bytes unchanged, which matters twice: saved parts are compared for equality, and the
// disclosure test edits the text and writes it back as a part file. A file that can't be opened
// gives an empty string.
std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a new metric part m.prt and a block with three point slots in use, so the first
// view read goes to slot 3. The 3D view reader takes the count by pointer next to the block, so
// count and block.count must be kept in step. Options and reader state are globals and are reset
// before and after each test.
struct model_view_read : ug_fixture {
  tag_t part = 0;
  gco_block block;
  int count = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    reset_ug_model_view_state();
    // -1 stands for no customer setting read; the fitting table below starts from the same value.
    ug_view_fitting_option = -1;
    nx_read_options = nx_read_options_rec{};
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    // Three slots in use before the views, so a slot index never equals a tag or 0.
    ASSERT_EQ(grow_gco_block(&block, 3), 0);
    for (int i = 0; i < 3; ++i) {
      block.slots[i].id = 500 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    // Both counts must agree before the first read, as the view is added behind the slots they
    // cover.
    block.count = count = 3;
    progress_log.debug = 1;
    ug_read_state.debug = 1;
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    reset_ug_model_view_state();
    ug_view_fitting_option = -1;
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 0;
    ug_fixture::TearDown();
  }
  // Asks NX each time and keeps no tag, so the answer also holds after a part has been closed and
  // opened again. A failed lookup is recorded and gives 0.
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  // Null for a slot that is out of range, has no header or holds another type, so a test can check
  // for a view and get its record in one call.
  const gco::view_3d* rec(int id) {
    const gco_slot* s = gco_slot_at(&block, id);
    if (!s || !s->header || s->header->type != GCO_VIEW_3D) return nullptr;
    return static_cast<const gco::view_3d*>(s->record);
  }
  // The values of every attribute of that name on slot id, in order.
  std::vector<std::vector<double>> doubles(int id, const char* name) {
    // One inner list for each attribute found: an empty result means the attribute is absent, and
    // a size above 1 shows that it was added twice.
    std::vector<std::vector<double>> out;
    const attributes* l = slot_attributes(&block, id);
    for (int k = 0; l && k < l->count; ++k)
      if (std::string(l->items[k].name) == name) {
        std::vector<double> v;
        // Kind 'd' is read from d and other kinds from i, widened to double, so that integer
        // values such as layer flags compare like real ones.
        for (int j = 0; j < l->items[k].count; ++j)
          v.push_back(l->items[k].kind == 'd' ? l->items[k].values[j].d : l->items[k].values[j].i);
        out.push_back(v);
      }
    return out;
  }
  // A slot with no attribute list counts as 0, the same as one with an empty list.
  int attr_count(int id) {
    const attributes* l = slot_attributes(&block, id);
    return l ? l->count : 0;
  }
  // Saves first, then reads the file back, so a comparison of two dumps covers what the part file
  // holds, the views included.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return file_text(path("m.prt"));
  }
  static bool no_marks_left() { return nxk_session_report().find("undo marks 0\n") != std::string::npos; }
  // Makes a camera from its position, target, zoom and field of view angle, and returns its tag,
  // or 0 if the commit gave no object. The null argument asks for a new camera. The builder is
  // destroyed after the commit in either case, as a test below expects the session to report no
  // builders left.
  tag_t camera(double px, double py, double pz, double tx, double ty, double tz, double zoom, double fov) {
    auto* p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    NXOpen::CameraBuilder* b = p->Cameras()->CreateCameraBuilder(nullptr);
    b->SetCameraPosition(NXOpen::Point3d(px, py, pz));
    b->SetTargetPosition(NXOpen::Point3d(tx, ty, tz));
    b->SetMagnification(zoom);
    b->SetFieldOfViewAngle(fov);
    NXOpen::NXObject* made = b->Commit();
    b->Destroy();
    return made ? made->Tag() : 0;
  }
  // A view_3d slot of its own for view `name` after those in use; its index.
  int view_slot(const char* name) {
    // For tests that call the model-view reader directly, which is handed the index of a view
    // slot. Growing only makes room; block.count still names the first free slot and is raised
    // once that slot is filled.
    EXPECT_EQ(grow_gco_block(&block, 1), 0);
    const int index = block.count;
    block.slots[index].id = static_cast<int>(view(name));
    block.slots[index].header = create_entity_header(600, GCO_VIEW_3D, 0, 'm', 'y', 'y', 'n');
    block.slots[index].record = create_view_3d(3401, name, nullptr, nullptr, nullptr);
    block.count = count = index + 1;
    return index;
  }
  static void apply(tag_t camera, tag_t view) {
    auto* c = dynamic_cast<NXOpen::Camera*>(NXOpen::NXObjectManager::Get(camera));
    auto* v = dynamic_cast<NXOpen::View*>(NXOpen::NXObjectManager::Get(view));
    // A failed ASSERT returns from this helper only; the calling test goes on without the camera
    // applied.
    ASSERT_NE(c, nullptr);
    c->ApplyToView(v);
  }
};

// A view already the work view is read without changing it; the record holds NX's centre,
// scale, matrix rows and window, the slot the view's tag.
TEST_F(model_view_read, the_work_view_is_read_without_changing_it) {
  ASSERT_EQ(uc6449("Right"), 0);
  const double centre[3] = {4, -5, 6};
  ASSERT_EQ(uc6431("Right", centre, 2.5), 0);
  const tag_t right = view("Right");
  // Cleared after the preparation, because the test's own uc6449 call would otherwise be taken for
  // one made by the reader.
  nxk_clear_calls();
  EXPECT_EQ(RD_view_3d_UG(right, "Right", &block, &count), 3);
  EXPECT_FALSE(called("uc6449"));
  EXPECT_EQ(count, 4);
  ASSERT_NE(rec(3), nullptr);
  EXPECT_EQ(block.slots[3].id, static_cast<int>(right));
  EXPECT_EQ(block.slots[3].second_id, 0);
  EXPECT_EQ(block.slots[3].header->realm, 'm');
  double m[9], xy[4];
  // The expected values are asked from NX: m holds the matrix by rows, so m[0..2] is the X
  // direction and m[3..5] the Y direction, and xy comes as x min, x max, y min, y max.
  ASSERT_EQ(uc6433("Right", m), 0);
  ASSERT_EQ(UF_VIEW_ask_xy_clip(right, xy), 0);
  const gco::view_3d* r = rec(3);
  EXPECT_STREQ(r->name, "Right");
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(r->origin[k], centre[k]);
    EXPECT_DOUBLE_EQ(r->xvec[k], m[k]);
    EXPECT_DOUBLE_EQ(r->yvec[k], m[3 + k]);
  }
  EXPECT_DOUBLE_EQ(r->scale, 2.5);
  EXPECT_EQ(r->autofit, 0);
  EXPECT_EQ(r->zclip, 0);
  EXPECT_EQ(r->perspective, 0);
  EXPECT_DOUBLE_EQ(r->pdist, 0.0);
  EXPECT_DOUBLE_EQ(r->xmin, xy[0]);
  EXPECT_DOUBLE_EQ(r->xmax, xy[1]);
  EXPECT_DOUBLE_EQ(r->ymin, xy[2]);
  EXPECT_DOUBLE_EQ(r->ymax, xy[3]);
}

TEST_F(model_view_read, a_failed_work_view_change_takes_the_other_road_or_skips_the_view) {
  const tag_t top = view("Top");
  // Only the first uc6449 call fails, so the one made by the alternative method gets through.
  ASSERT_EQ(nxk_fault("uc6449", 1, 1, 0), 0);
  EXPECT_EQ(RD_view_3d_UG(top, "Top", &block, &count), 3);
  EXPECT_TRUE(logged("INFO : Unable to change work view to 'Top', attempting alt method"));
  EXPECT_TRUE(logged("INFO : Alt method worked, work view set to 'Top'"));
  EXPECT_EQ(count, 4);

  // Both roads fail: the view is skipped and nothing is added.
  ASSERT_EQ(nxk_fault("uc6449", 1, 1, 1), 0);
  const tag_t front = view("Front");
  EXPECT_EQ(RD_view_3d_UG(front, "Front", &block, &count), -1);
  EXPECT_TRUE(logged("ERROR: 1 from uc6449 (changing work view after 'make_displayed_view') view [Front] will be skipped"));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(block.count, 4);
  // Without this the work view change would fail again and the matrix read tested next would not
  // be reached.
  nxk_clear_faults();
  // A failed centre or matrix read skips the view silently.
  ASSERT_EQ(nxk_fault("uc6433", 1, 990001, 0), 0);
  EXPECT_EQ(Read_view_3d_UG(front, "Front", &block, &count), -1);
  EXPECT_EQ(count, 4);
}

// Status 2 is on and 1 is off, and both must be 2. {2, 2} with distances {7, -3} gives zclip 1,
// zmax 7 and zmin -3. {1, 2} with {0, -3} gives zclip 0 and both limits 0, although NX still lists
// a distance of -3.
TEST_F(model_view_read, z_clip_is_on_only_when_neither_status_is_off) {
  struct row {
    int status[2];
    double dist[2];
    int zclip;
  };
  const row rows[] = {{{2, 2}, {7, -3}, 1}, {{1, 2}, {0, -3}, 0}, {{2, 1}, {7, 0}, 0}, {{1, 1}, {0, 0}, 0}};
  for (const row& r : rows) {
    ASSERT_EQ(uc6437("Top", r.status, r.dist), 0);
    // Each pass adds a new slot for the same view, so the record must be looked up by the id
    // returned here.
    const int id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
    ASSERT_GE(id, 0);
    EXPECT_EQ(rec(id)->zclip, r.zclip) << r.status[0] << r.status[1];
    // zmin is the second (back) distance, zmax the first.
    EXPECT_DOUBLE_EQ(rec(id)->zmin, r.zclip ? r.dist[1] : 0.0);
    EXPECT_DOUBLE_EQ(rec(id)->zmax, r.zclip ? r.dist[0] : 0.0);
  }
}

TEST_F(model_view_read, perspective_type_2_keeps_its_distance_and_the_flag_stays_off) {
  ASSERT_EQ(nxk_answer("UF_VIEW_ask_perspective", {2, 250}), 0);
  int id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
  EXPECT_DOUBLE_EQ(rec(id)->pdist, 250.0);
  EXPECT_EQ(rec(id)->perspective, 0);
  // The same distance is offered with type 1 and is not kept: the type decides, not whether a
  // distance is there.
  ASSERT_EQ(nxk_answer("UF_VIEW_ask_perspective", {1, 250}), 0);
  id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
  EXPECT_DOUBLE_EQ(rec(id)->pdist, 0.0);
}

TEST_F(model_view_read, a_view_with_its_own_layers_gets_the_mask) {
  int flags[NXK_MAX_LAYER] = {};
  // Index i stands for layer i + 1, so these are layers 1, 7 and 256, the first and the last layer
  // among them. The other flags are zero from the initialiser.
  flags[0] = flags[6] = flags[255] = 1;
  ASSERT_EQ(uc6447("Top", 2, flags), 0);
  const int top = RD_view_3d_UG(view("Top"), "Top", &block, &count);
  const auto masks = doubles(top, "QV_GCO_VIEW_3D_LAYMASK");
  ASSERT_EQ(masks.size(), 1u);
  // The mask holds a value for all 256 layers, the ones that are off included.
  ASSERT_EQ(masks[0].size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(masks[0][i], flags[i]) << i;
  const int front = RD_view_3d_UG(view("Front"), "Front", &block, &count);  // the part's layers
  EXPECT_TRUE(doubles(front, "QV_GCO_VIEW_3D_LAYMASK").empty());
  // A mask that cannot be read leaves the view without one.
  ASSERT_EQ(uc6447("Right", 2, flags), 0);
  ASSERT_EQ(nxk_fault("uc6446", 1, 990001, 0), 0);
  const int right = RD_view_3d_UG(view("Right"), "Right", &block, &count);
  // The failed mask read costs only the mask; the view itself is still added.
  ASSERT_GE(right, 0);
  EXPECT_TRUE(doubles(right, "QV_GCO_VIEW_3D_LAYMASK").empty());
  EXPECT_TRUE(logged("Error 990001 from uc6446 (layer mask) view Right"));
}

// With both options on, only a view whose disclosure attribute is true is read. Front has the text
// "true", Right the integer 0 and Top no attribute, so only Front passes. A skipped view returns 0
// and not -1, which cannot be mistaken for a slot because the first three are taken.
TEST_F(model_view_read, the_disclosure_filter_skips_views_not_published) {
  nx_read_options.publish_pfd_filter = 1;
  nx_read_options.publish_pfd_views = 1;
  // NX's titles are reserved: the attribute comes in through the part file.
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(view("Front"), "XX_Disclosure", -3, "true", 0), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(view("Right"), "XX_Disclosure", -3, 0, 0), 0);
  std::string text = dump();
  // The new prefix is as long as the old one, so nothing else in the file moves. A replaced title
  // no longer matches, so the search can go on from the same place without finding it again.
  for (size_t at = text.find("XX_Disclosure"); at != std::string::npos; at = text.find("XX_Disclosure", at))
    text.replace(at, 2, "NX");
  // The part has to be closed before its file is rewritten, so that the open below reads the
  // edited text.
  ASSERT_EQ(UF_PART_close_all(), 0);
  {
    // The inner block closes the stream, and so writes out the last of the text, before the part
    // is opened.
    std::ofstream out(path("m.prt"), std::ios::binary);
    out << text;
  }
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("m.prt").c_str(), &part, &st), 0);
  const tag_t top = view("Top"), front = view("Front");
  EXPECT_EQ(RD_view_3d_UG(view("Right"), "Right", &block, &count), 0);  // false
  EXPECT_EQ(RD_view_3d_UG(top, "Top", &block, &count), 0);
  // Skipped views leave both counts at 3, so Front still gets slot 3.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(RD_view_3d_UG(front, "Front", &block, &count), 3);
}

// The fitting table: (customer setting, run setting) -> fitted, and its log line.
TEST_F(model_view_read, view_fitting_follows_the_table_and_warns_once) {
  nx_curve_line l;
  // The line runs from (10, 20, 30) to (30, 40, 50), so its box has its centre at (20, 30, 40),
  // well away from the view's own centre (-7, 8, 9). The two outcomes can't be confused.
  l.start_point[0] = 10, l.start_point[1] = 20, l.start_point[2] = 30;
  l.end_point[0] = 30, l.end_point[1] = 40, l.end_point[2] = 50;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  struct row {
    int customer, setting;
    bool fitted;
    const char* line;
  };
  // In these rows run setting 1 fits whatever the customer setting, and 0 switches fitting off.
  // Run setting 2 leaves it to the customer setting: 0 fits, while 1, 2 and the unread -1 do not.
  const row rows[] = {{-1, 1, true, nullptr},
                      {-1, 2, false, nullptr},
                      {0, 2, true, "INFO : Fitting view 'Top' (2)"},
                      {1, 2, false, "INFO : No View Fitting done "},
                      {2, 2, false, "INFO : No View Fitting done "},
                      {2, 1, true, "INFO : Fitting view 'Top' (1)"},
                      {0, 0, false, "INFO :  View Fitting swithed OFF "}};
  const double centre[3] = {-7, 8, 9};
  for (const row& r : rows) {
    ug_view_fitting_option = r.customer;
    nx_read_options.fit_view = r.setting;
    // Set again for each row, so that a row starts from the same centre whatever the row before it
    // did.
    ASSERT_EQ(uc6431("Top", centre, 3.0), 0);
    // The log grows over the whole test and some rows expect the same line, so the search has to
    // start where this row's output begins.
    const int n0 = static_cast<int>(log().size());
    const int id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
    ASSERT_GE(id, 0);
    const gco::view_3d* v = rec(id);
    // Fitted: the centre of the line's box; otherwise the view's own centre.
    const double want[3] = {r.fitted ? 20.0 : -7, r.fitted ? 30.0 : 8, r.fitted ? 40.0 : 9};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v->origin[k], want[k], 1e-9) << r.customer << r.setting;
    if (r.line) {
      EXPECT_NE(log().find(r.line, n0), std::string::npos) << r.line;
    }
    // The fit is taken back in NX.
    double c[3], s = 0;
    ASSERT_EQ(uc6430("Top", c, &s), 0);
    // The fitted centre has x 20, so -7 shows that the view is back where it was.
    EXPECT_DOUBLE_EQ(c[0], -7);
  }
  // The box came once for the whole run, whichever text came first.
  const std::string text = log();
  size_t n = 0;
  for (size_t at = text.find("W A R N I N G"); at != std::string::npos; at = text.find("W A R N I N G", at + 1)) ++n;
  EXPECT_EQ(n, 1u);
  // The first row has no customer setting, so the box shown has this text. The later rows do set
  // one, but by then the warning has been given.
  EXPECT_TRUE(logged("       View Fitting is ON, no Customer Setting read\n"));
  EXPECT_FALSE(logged("Customer Setting is 'As Saved'"));
}

TEST_F(model_view_read, the_camera_gives_the_eye_point_and_the_target) {
  struct row {
    double position[3], target[3];
  };
  // Distance 10 along Z from (1, 2, 3); then distance 10 along (0.6, 0, 0.8).
  const row rows[] = {{{1, 2, 13}, {1, 2, 3}}, {{7, 2, 11}, {1, 2, 3}}};
  for (const row& r : rows) {
    const tag_t c = camera(r.position[0], r.position[1], r.position[2], r.target[0], r.target[1], r.target[2], 1.5, 40);
    ASSERT_NE(c, 0);
    apply(c, view("Top"));
    const int id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
    ASSERT_GE(id, 0);
    // Mind the names: the attribute CAMERA_TARGET is compared with the camera's position, and
    // CAMERA_POSITION with its target.
    const auto eye = doubles(id, "CAMERA_TARGET"), target = doubles(id, "CAMERA_POSITION");
    ASSERT_EQ(eye.size(), 1u);
    ASSERT_EQ(target.size(), 1u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(eye[0][k], r.position[k], 1e-9);
      EXPECT_NEAR(target[0][k], r.target[k], 1e-9);
    }
    EXPECT_EQ(doubles(id, "CAPTURES_ZOOM"), std::vector<std::vector<double>>{{1.5}});
    EXPECT_EQ(doubles(id, "CAPTURES_ANGLE"), std::vector<std::vector<double>>{{40}});
    std::string type;
    EXPECT_EQ(get_text_attribute(&block, id, ATTR_CODE_VIEW_TYPE, type), 0);
    EXPECT_EQ(type, "View");
  }
  // A view without a camera gets none of these.
  const int front = RD_view_3d_UG(view("Front"), "Front", &block, &count);
  // No attribute at all, so the view type text is left out too when there is no camera.
  EXPECT_EQ(attr_count(front), 0);
  EXPECT_TRUE(logged("INFO : Unable to get Camera infor for view 'Front'\n"));
}

TEST_F(model_view_read, the_default_view_is_marked) {
  const tag_t top = view("Top");
  apply(camera(0, 0, 10, 0, 0, 0, 1, 30), top);
  // Set by hand after the fixture's reset has cleared it; the view is marked when its tag is this
  // one.
  ug_model_view_state.default_view = top;
  const int id = RD_view_3d_UG(top, "Top", &block, &count);
  std::string name;
  EXPECT_EQ(get_text_attribute(&block, id, 20150213, name), 0);
  EXPECT_EQ(name, "Top");
  // The tag is stored as a number beside the name, and the outer list of one shows that it was
  // added once.
  EXPECT_EQ(doubles(id, "DEF_VIEW_HEID"), std::vector<std::vector<double>>{{static_cast<double>(top)}});
}

// Fitting and the camera read change nothing in the part, also when NX throws midway.
TEST_F(model_view_read, the_part_ends_as_it_was) {
  nx_curve_line l;
  l.end_point[0] = 40;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  apply(camera(0, 0, 10, 0, 0, 0, 1, 30), view("Top"));
  // Top is the work view already, so a difference in the dump would come from the fit or the
  // camera read and not from a change of work view.
  ASSERT_EQ(uc6449("Top"), 0);
  // Fitting is switched on so that the reader really changes the view and has something to take
  // back.
  nx_read_options.fit_view = 1;
  // Taken after the line, the camera and the work view are in place, so that only the reader's own
  // changes can show.
  const std::string before = dump();
  ASSERT_GE(RD_view_3d_UG(view("Top"), "Top", &block, &count), 0);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());

  // The first attempt to create a camera builder throws, which is after the view's own record has
  // been made.
  ASSERT_EQ(nxk_fault("CameraCollection::CreateCameraBuilder", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  const int id = RD_view_3d_UG(view("Top"), "Top", &block, &count);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_pmi_model_view_data' for tag " + std::to_string(view("Top")) +
                     " Message : "),
            std::string::npos);
  // An exception in the camera part costs the view only its camera data; the reader still returns
  // its slot.
  ASSERT_GE(id, 0);  // the view itself is kept
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// Reading a view that is not the work view leaves the work view and layout as they were: by
// either road of the 3D view reader, after an NX exception, and from the model-view reader
// alone.
TEST_F(model_view_read, the_work_view_is_given_back_after_a_read) {
  apply(camera(0, 0, 10, 0, 0, 0, 1, 30), view("Top"));
  // Front is the work view and Top is read, so each row has to change the work view and change it
  // back.
  ASSERT_EQ(uc6449("Front"), 0);
  const tag_t front = view("Front");
  const std::string before = dump();
  struct row {
    const char* what;
    const char* fault;  // the first call of it fails
    bool direct;        // the model-view reader on a slot of its own
  };
  const row rows[] = {{"uc6449", nullptr, false},
                      {"the alternative road", "uc6449", false},
                      {"an NX exception", "CameraCollection::CreateCameraBuilder", false},
                      {"the model-view reader", nullptr, true},
                      {"the model-view reader's exception", "CameraCollection::CreateCameraBuilder", true}};
  for (const row& r : rows) {
    if (r.fault) {
      ASSERT_EQ(nxk_fault(r.fault, 1, 990008, 0), 0);
    }
    // gtest allows one stdout capture at a time, so the one begun here must be ended in the same
    // pass, before the next row begins another.
    testing::internal::CaptureStdout();
    if (r.direct) {
      int index = view_slot("Top");
      // The result is 0 in the exception row too: the model-view reader does not report a failed
      // camera read through its return value.
      EXPECT_EQ(get_pmi_model_view_data(view("Top"), &block, &index), 0);
    } else {
      EXPECT_GE(RD_view_3d_UG(view("Top"), "Top", &block, &count), 0) << r.what;
    }
    testing::internal::GetCapturedStdout();
    // A fault that was not used up must not reach the checks below or the next row.
    nxk_clear_faults();
    tag_t work = 0;
    // Asked from NX directly; the dump below then covers the layout and the rest of the saved
    // part.
    ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
    EXPECT_EQ(work, front) << r.what;
    EXPECT_EQ(dump(), before) << r.what;
    EXPECT_TRUE(no_marks_left()) << r.what;
  }
}

// An undo that fails is logged; the work view still comes back.
TEST_F(model_view_read, a_failed_undo_still_gives_the_work_view_back) {
  ASSERT_EQ(uc6449("Front"), 0);
  const std::string before = dump();
  int index = view_slot("Top");
  // The undo itself throws here, so the work view can't come back through it and has to be set by
  // a step of its own.
  ASSERT_EQ(nxk_fault("Session::UndoLastNVisibleMarks", 1, 990008, 0), 0);
  EXPECT_EQ(get_pmi_model_view_data(view("Top"), &block, &index), 0);
  // Only the fixed start of the line is checked, as the text goes on with the mark.
  EXPECT_TRUE(logged("ERROR: get_pmi_model_view_data - undo to mark "));
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(work, view("Front"));
  EXPECT_EQ(dump(), before);
}

TEST_F(model_view_read, view_states_are_added_once_per_view) {
  // Starts from a slot with no attribute list, so the first call has to create one.
  block.slots[1].attrs = nullptr;
  EXPECT_EQ(set_view_vis_attr(block.count, &block, 1, 2, 77, 2), 0);
  // A second state for the same view is refused with 1 and the first is kept, so the lookup below
  // still gives 2 and not 0. Whichever state is set first for a slot and view therefore wins.
  EXPECT_EQ(set_view_vis_attr(block.count, &block, 1, 2, 77, 0), 1);
  EXPECT_EQ(find_view_vis_state(0, &block, 1, 2), 2);
  EXPECT_EQ(set_view_vis_attr(block.count, &block, 1, 0, 77, 0), 0);  // another view
  EXPECT_EQ(find_view_vis_state(0, &block, 1, 0), 0);
  // Only 3 slots are in use, so slot 9 is beyond the count and -1 is below it; both are refused
  // with -1.
  EXPECT_EQ(set_view_vis_attr(block.count, &block, 9, 2, 77, 0), -1);
  EXPECT_EQ(set_view_vis_attr(block.count, &block, -1, 2, 77, 0), -1);
}

}  // namespace
