// NX Open C++ views: lightweight section views put in a layout, cameras applied to views,
// erasing through the view's display manager, view settings, the listing of object details.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct cpp_view_fixture : nx_fixture {
  tag_t part = 0, body = 0, point = 0;
  NXOpen::Session* session = nullptr;
  NXOpen::Part* work = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0}, p[3] = {50, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    ASSERT_EQ(UF_CURVE_create_point(p, &point), 0);
    session = NXOpen::Session::GetSession();
    work = session->Parts()->Work();
    ASSERT_NE(work, nullptr);
  }
  template <class T>
  static T* object(tag_t t) {
    return dynamic_cast<T*>(NXOpen::NXObjectManager::Get(t));
  }
  // The object details of one object, as the listing file holds them.
  std::string details(NXOpen::NXObject* o) {
    const std::string file = path("listing.txt");
    session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, file);
    session->Information()->DisplayObjectsDetails({o});
    session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
    return read(file);
  }
};

TEST_F(cpp_view_fixture, lightweight_section_view_replaces_the_work_view) {
  // As the writer does: a copy of the standard view, the original renamed out of the way.
  NXOpen::ModelingView* front = work->ModelingViews()->FindObject("Front");
  ASSERT_EQ(uc6449("Front"), 0);
  tag_t copy = 0;
  ASSERT_EQ(UF_VIEW_copy_view(front->Tag(), "Front_#1", &copy), 0);
  ASSERT_EQ(uc6449("Front_#1"), 0);
  ASSERT_EQ(UF_VIEW_rename(copy, "XXX"), 0);
  NXOpen::LightweightSectionBuilder* b =
      work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  b->SetViewName("Front_#1");
  b->SetOrigin(NXOpen::Point3d(5, 10, 15));
  b->SetNormal(NXOpen::Vector3d(0, 2, 0));
  b->AddObjectsToSection({object<NXOpen::NXObject>(point)});
  EXPECT_FALSE(b->Validate());  // a point is no body
  EXPECT_THROW(b->Commit(), NXOpen::NXException);
  b->Destroy();
  b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  b->SetViewName("Front_#1");
  b->SetOrigin(NXOpen::Point3d(5, 10, 15));
  b->SetNormal(NXOpen::Vector3d(0, 2, 0));
  b->AddObjectsToSection({object<NXOpen::NXObject>(body)});
  ASSERT_TRUE(b->Validate());
  b->Commit();
  NXOpen::LightweightSectionView* sv = b->SectionView();
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(std::string(sv->Name().GetText()), "Front_#1");
  const NXOpen::Matrix3x3 rot = b->RotationMatrix();
  EXPECT_NEAR(rot.Zy, 1.0, 1e-12);  // the plane's unit normal
  b->Destroy();
  // The section view takes the old view's place in L1 and becomes the work view.
  NXOpen::Layout* l1 = work->Layouts()->FindObject("L1");
  l1->ReplaceView(work->ModelingViews()->WorkView(), sv, false);
  EXPECT_EQ(work->ModelingViews()->WorkView(), sv);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(sv->Tag(), &type, &subtype), 0);
  EXPECT_EQ(type, UF_view_type);
  EXPECT_EQ(subtype, 17);
  ASSERT_EQ(UF_VIEW_delete(copy), 0);
  EXPECT_NE(details(sv).find("Lightweight Section View: Yes"), std::string::npos);
  EXPECT_EQ(details(front).find("Lightweight Section View"), std::string::npos);
  // The section found by name reads back into a second builder.
  NXOpen::LightweightSection* s = work->PmiLightweightSections()->FindObject("LW_SECTION1");
  NXOpen::LightweightSectionBuilder* again = work->PmiLightweightSections()->CreateLightweightSectionBuilder(s);
  EXPECT_EQ(again->Origin().Y, 10.0);
  EXPECT_EQ(again->Normal().Y, 1.0);
  again->Destroy();
  EXPECT_EQ(work->PmiLightweightSections()->FindObject("Front_#1"), s);  // by its view's name
  EXPECT_THROW(work->PmiLightweightSections()->FindObject("LW_SECTION9"), NXOpen::NXException);
  EXPECT_THROW(work->PmiLightweightSections()->FindObject("XXX"), NXOpen::NXException);
  // A view outside the layout cannot be replaced.
  EXPECT_THROW(l1->ReplaceView(front, sv, false), NXOpen::NXException);
  // The records go through a save and open unchanged.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("c.prt"));
  EXPECT_NE(first.find("\nV SECTION 11\"LW_SECTION1\""), std::string::npos);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("c.prt").c_str(), &part, &ls), 0);
  ASSERT_EQ(UF_PART_save_as(path("c2.prt").c_str()), 0);
  EXPECT_EQ(read(path("c2.prt")), first);
}

TEST_F(cpp_view_fixture, cameras_apply_to_views_and_name_themselves_in_the_listing) {
  NXOpen::CameraBuilder* b = work->Cameras()->CreateCameraBuilder(nullptr);
  b->SetCameraPosition(NXOpen::Point3d(10, 0, 10));
  b->SetTargetPosition(NXOpen::Point3d(10, 0, 10));
  EXPECT_FALSE(b->Validate());  // position on the target
  b->SetTargetPosition(NXOpen::Point3d(10, -5, 10));
  b->SetMagnification(2.5);
  b->SetFieldOfViewAngle(45);
  ASSERT_TRUE(b->Validate());
  NXOpen::Camera* camera = dynamic_cast<NXOpen::Camera*>(b->Commit());
  b->Destroy();
  ASSERT_NE(camera, nullptr);
  NXOpen::ModelingView* view = work->ModelingViews()->WorkView();
  camera->ApplyToView(view);
  // The view looks from the position at the target: its Z points back to the position.
  const NXOpen::Matrix3x3 m = view->Matrix();
  EXPECT_NEAR(m.Zx, 0.0, 1e-12);
  EXPECT_NEAR(m.Zy, 1.0, 1e-12);
  EXPECT_NEAR(m.Zz, 0.0, 1e-12);
  EXPECT_NEAR(m.Xx * m.Yx + m.Xy * m.Yy + m.Xz * m.Yz, 0.0, 1e-12);
  EXPECT_EQ(view->Origin().Y, -5.0);
  EXPECT_EQ(view->Scale(), 2.5);
  const std::string listing = details(view);
  EXPECT_NE(listing.find("Camera: Camera1\n"), std::string::npos) << listing;
  // An edit keeps what it does not set.
  NXOpen::CameraBuilder* edit = work->Cameras()->CreateCameraBuilder(work->Cameras()->FindObject("Camera1"));
  EXPECT_EQ(edit->FieldOfViewAngle(), 45.0);
  edit->SetMagnification(-1);
  EXPECT_THROW(edit->Commit(), NXOpen::NXException);
  edit->Destroy();
  // A drafting view takes no camera.
  const nx_drawing_info a3 = [] {
    nx_drawing_info d;
    d.size_state = UF_DRAW_METRIC_SIZE;
    d.size_code = 4;
    return d;
  }();
  tag_t dwg = 0, sheet = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D", &a3, &dwg), 0);
  ASSERT_EQ(UF_DRAW_ask_view_of_drawing(dwg, &sheet), 0);
  EXPECT_THROW(camera->ApplyToView(object<NXOpen::View>(sheet)), NXOpen::NXException);
  EXPECT_NE(object<NXOpen::DraftingView>(sheet), nullptr);
}

TEST_F(cpp_view_fixture, view_members_erase_settings_and_applications) {
  NXOpen::ModelingView* top = work->ModelingViews()->FindObject("Top");
  top->SetScale(3.0);
  EXPECT_EQ(top->Scale(), 3.0);
  EXPECT_THROW(top->SetScale(0.0), NXOpen::NXException);
  top->FitAfterShowOrHide(1);
  const NXOpen::Point3d c = top->Origin();  // the block (0-10, 0-20, 0-30) and the point (50, 0, 0)
  EXPECT_DOUBLE_EQ(c.X, 25.0);
  EXPECT_DOUBLE_EQ(c.Y, 10.0);
  EXPECT_DOUBLE_EQ(c.Z, 15.0);
  EXPECT_FALSE(top->SyncViews());
  top->SetSyncViews(true);
  EXPECT_TRUE(top->SyncViews());
  // Erasing checks every object first.
  tag_t feature = 0;
  ASSERT_EQ(nxk_make_object(part, UF_feature_type, 0, &feature), 0);
  EXPECT_THROW(top->DependentDisplayManager()->Erase({object<NXOpen::NXObject>(point), object<NXOpen::NXObject>(feature)}),
               NXOpen::NXException);
  int n = 0;
  nx_vde_data* vde = nullptr;
  ASSERT_EQ(UF_VIEW_ask_vde_data(point, &n, &vde), 0);
  EXPECT_EQ(n, 0);
  top->DependentDisplayManager()->Erase({object<NXOpen::NXObject>(point)});
  top->Fit();
  EXPECT_DOUBLE_EQ(top->Origin().X, 5.0);  // the block alone
  ASSERT_EQ(UF_VIEW_ask_vde_data(point, &n, &vde), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(vde[0].view, top->Tag());
  UF_free(vde);
  // Perspective through the edit-view-settings builder.
  NXOpen::Drawings::EditViewSettingsBuilder* e = work->SettingsManager()->CreateDrawingEditViewSettingsBuilder({top});
  e->ProcessForMultipleObjectsSettings();
  EXPECT_FALSE(e->Perspective());
  e->SetPerspective(true);
  e->Commit();
  e->Destroy();
  int perspective = 0;
  ASSERT_EQ(UF_VIEW_ask_perspective(top->Tag(), &perspective), 0);
  EXPECT_EQ(perspective, 1);
  // Applications.
  EXPECT_EQ(std::string(session->ApplicationName().GetText()), "UG_APP_MODELING");
  session->ApplicationSwitchImmediate("UG_APP_DRAFTING");
  work->Drafting()->EnterDraftingApplication();
  EXPECT_EQ(std::string(session->ApplicationName().GetText()), "UG_APP_DRAFTING");
  EXPECT_THROW(session->ApplicationSwitchImmediate("UG_APP_NOPE"), NXOpen::NXException);
  // An armed fault throws its status.
  ASSERT_EQ(nxk_fault("Layout::ReplaceView", 1, 990003, 0), 0);
  try {
    work->Layouts()->Current()->ReplaceView(top, top, false);
    ADD_FAILURE() << "no throw";
  } catch (const NXOpen::NXException& x) {
    EXPECT_EQ(x.ErrorCode(), 990003);
  }
  // A listing file that cannot be made.
  EXPECT_THROW(session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, path("no/such/dir/f.txt")),
               NXOpen::NXException);
}

TEST_F(cpp_view_fixture, csys_info_and_promotions) {
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, o[3] = {1, 2, 3};
  tag_t matrix = 0, csys = 0, got = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
  ASSERT_EQ(UF_CSYS_create_csys(o, matrix, &csys), 0);
  double origin[3];
  ASSERT_EQ(UF_CSYS_ask_csys_info(csys, &got, origin), 0);
  EXPECT_EQ(got, matrix);
  EXPECT_EQ(origin[2], 3.0);
  EXPECT_EQ(UF_CSYS_ask_csys_info(point, &got, origin), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(got, 0);
  ASSERT_EQ(UF_MODL_prom_map_object_down(body, &got), 0);
  EXPECT_EQ(got, body);
}

}  // namespace
