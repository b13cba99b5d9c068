// The dynamic section of a lightweight section: type, clip, cap and box planes set through the
// builder, kept by the section, read back by a later builder and through a save and open;
// bad values refused by the setters and by the part-file reader.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"
#include "support/nx_geometry.h"

namespace {

// Sets a section's dynamic settings through one builder, commits, and reads them back through
// another, in the same session and after a save and open. make_box() and expect_box() are the
// writing and reading halves of that trip and are joined by the section's name, which outlives the
// closed part. Objects are compared by the pids taken in SetUp, and the work pointer has to be
// fetched again after each open. The refusal tests then alter one record of the saved text at a
// time and give it to the reader, expecting a fault that names the cause.
struct dynamic_section : nx_fixture {
  tag_t part = 0, body = 0, line = 0, arc = 0;
  int body_pid = 0, line_pid = 0, arc_pid = 0;  // tags change when the part is opened again
  NXOpen::Part* work = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    // With edges 10, 20 and 30 the body spans 1 to 11, 2 to 22 and 3 to 33, the bounding box that
    // expect_box() looks for.
    const double corner[3] = {1, 2, 3};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    nx_curve_line l;
    l.end_point[0] = 4;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    nx_curve_arc a{nx_matrix(x, y), 0, 3, {0, 0, 0}, 2};
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    work = NXOpen::Session::GetSession()->Parts()->Work();
    ASSERT_NE(work, nullptr);
    body_pid = pid_of(body), line_pid = pid_of(line), arc_pid = pid_of(arc);
  }
  // The pid is the number after the last colon of the handle. A tag without a handle gives an
  // empty string, on which std::stoi throws, so the test fails instead of comparing a made-up
  // number.
  static int pid_of(tag_t t) {
    char* h = UF_TAG_ask_handle_of_tag(t);
    const std::string s = h ? h : "";
    UF_free(h);
    return std::stoi(s.substr(s.rfind(':') + 1));
  }
  static NXOpen::NXObject* object(tag_t t) { return dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(t)); }
  // A box section through the body, cap blue, with both curves; the section's name.
  std::string make_box() {
    NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
    b->SetViewName("BOX");
    b->AddObjectsToSection({object(body)});
    b->AddSectionCurves({object(line), object(arc)});
    NXOpen::DynamicSectionBuilder* d = b->DynamicSection();
    d->SetType(2);
    d->SetClipType(1);
    d->SetShowCap(false);
    d->SetShowClip(false);
    d->SetCapColor({0, 0, 1});
    // Origin, normal and thickness go to the active plane, so SetActivePlane has to come first in
    // each pass. For m = 2 the origin is (2, 4, 6), the normal (0, 2, 0) and the thickness 20. The
    // normals have length 2 so that the later check can see them made unit vectors.
    for (int m = 1; m <= 3; ++m) {
      d->SetActivePlane(m);
      d->SetOrigin(NXOpen::Point3d(m, 2 * m, 3 * m));
      d->SetNormal(NXOpen::Vector3d(m == 1 ? 2 : 0, m == 2 ? 2 : 0, m == 3 ? 2 : 0));
      d->SetPlaneThickness(10.0 * m);
    }
    d->SetActivePlane(0);
    EXPECT_TRUE(b->Validate());
    b->Commit();
    // The name is read after the commit and copied before Destroy ends the builder.
    const std::string name = b->SectionName().GetText();
    b->Destroy();
    return name;
  }
  // Reads through a new builder made on the found section, so the values come from what the
  // section kept and not from the builder that set them.
  void expect_box(const std::string& name) {
    NXOpen::LightweightSection* s = work->PmiLightweightSections()->FindObject(name);
    NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(s);
    NXOpen::DynamicSectionBuilder* d = b->DynamicSection();
    EXPECT_EQ(d->Type(), 2);
    EXPECT_EQ(d->ClipType(), 1);
    EXPECT_FALSE(d->ShowCap());
    EXPECT_FALSE(d->ShowClip());
    EXPECT_EQ(d->CapColor().GetRgb().B, 1.0);
    EXPECT_EQ(d->CapColor().GetRgb().R, 0.0);
    for (int m = 1; m <= 3; ++m) {
      SCOPED_TRACE(m);
      d->SetActivePlane(m);
      EXPECT_EQ(d->GetOrigin().Y, 2.0 * m);
      const NXOpen::Vector3d n = d->GetNormal();
      EXPECT_EQ(n.X + n.Y + n.Z, 1.0);  // made a unit vector
      // With the sum above also 1, the component along the plane's own axis is 1 and the other two
      // cancel out.
      EXPECT_EQ(m == 1 ? n.X : m == 2 ? n.Y : n.Z, 1.0);
      EXPECT_EQ(d->GetPlaneThickness(), 10.0 * m);
    }
    const std::vector<NXOpen::NXObject*> curves = b->GetSectionCurves();
    ASSERT_EQ(curves.size(), 2u);
    // The order of the curves counts too: the line was added before the arc.
    EXPECT_EQ(pid_of(curves[0]->Tag()), line_pid);
    EXPECT_EQ(pid_of(curves[1]->Tag()), arc_pid);
    ASSERT_EQ(b->ObjectsToSection().size(), 1u);
    EXPECT_EQ(pid_of(b->ObjectsToSection()[0]->Tag()), body_pid);
    NXOpen::Point3d lo, hi;
    b->GetBoundingBox(&lo, &hi);
    EXPECT_NEAR(lo.X, 1, 1e-9);
    EXPECT_NEAR(lo.Y, 2, 1e-9);
    EXPECT_NEAR(lo.Z, 3, 1e-9);
    EXPECT_NEAR(hi.X, 11, 1e-9);
    EXPECT_NEAR(hi.Y, 22, 1e-9);
    EXPECT_NEAR(hi.Z, 33, 1e-9);
    b->Destroy();
  }
};

TEST_F(dynamic_section, a_box_section_is_kept_and_goes_through_a_save_and_open) {
  const std::string name = make_box();
  expect_box(name);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("d.prt"));
  // From here the old tags and the work pointer belong to a closed part; only the name and the
  // pids carry over.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &ls), 0);
  work = NXOpen::Session::GetSession()->Parts()->Work();
  expect_box(name);
  ASSERT_EQ(UF_PART_save_as(path("d2.prt").c_str()), 0);
  // Saving what was just read must give the same text, so a field dropped or reordered on reading
  // shows up here.
  EXPECT_EQ(read(path("d2.prt")), first);
}

TEST_F(dynamic_section, a_plain_section_keeps_the_defaults_and_a_deleted_curve_is_dropped) {
  NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  b->SetViewName("ONE");
  b->SetNormal(NXOpen::Vector3d(0, 1, 0));
  b->AddSectionCurves({object(line), object(arc)});
  b->Commit();
  const std::string name = b->SectionName().GetText();
  b->Destroy();
  // Deleted after the commit and with no builder open, so the section itself has to let go of the
  // curve, and the saved file must still open.
  ASSERT_EQ(UF_OBJ_delete_object(line), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &ls), 0);
  work = NXOpen::Session::GetSession()->Parts()->Work();
  b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(work->PmiLightweightSections()->FindObject(name));
  NXOpen::DynamicSectionBuilder* d = b->DynamicSection();
  EXPECT_EQ(d->Type(), 0);
  EXPECT_TRUE(d->ShowCap());
  EXPECT_TRUE(d->ShowClip());
  EXPECT_EQ(d->CapColor().GetRgb().R, 1.0);  // red
  EXPECT_EQ(d->GetNormal().Y, 1.0);           // plane 0 is the builder's plane
  ASSERT_EQ(b->GetSectionCurves().size(), 1u);
  EXPECT_EQ(pid_of(b->GetSectionCurves()[0]->Tag()), arc_pid);
  b->Destroy();
}

TEST_F(dynamic_section, bad_values_are_refused) {
  NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  b->SetViewName("BAD");
  NXOpen::DynamicSectionBuilder* d = b->DynamicSection();
  // Each value lies just outside what other tests set with success: type 2, clip type 1, plane 3
  // and a colour part of 1 are accepted.
  EXPECT_THROW(d->SetType(3), NXOpen::NXException);
  EXPECT_THROW(d->SetClipType(2), NXOpen::NXException);
  EXPECT_THROW(d->SetActivePlane(4), NXOpen::NXException);
  EXPECT_THROW(d->SetPlaneThickness(-1), NXOpen::NXException);
  EXPECT_THROW(d->SetCapColor({0, 1.5, 0}), NXOpen::NXException);
  // A refused setter leaves the former value in place; the green part is still 0, not 1.5.
  EXPECT_EQ(d->Type(), 0);
  EXPECT_EQ(d->GetActivePlane(), 0);
  EXPECT_EQ(d->CapColor().GetRgb().G, 0.0);
  // A box needs each axis normal; a body is no section curve.
  d->SetType(2);
  d->SetActivePlane(2);
  // The setter itself takes a zero normal; the fault is found by Validate, and Commit refuses as
  // well. Planes 1 and 3 were not touched, so their initial normals are good enough for a box once
  // plane 2 is mended.
  d->SetNormal(NXOpen::Vector3d(0, 0, 0));
  EXPECT_FALSE(b->Validate());
  EXPECT_THROW(b->Commit(), NXOpen::NXException);
  d->SetNormal(NXOpen::Vector3d(0, 1, 0));
  EXPECT_TRUE(b->Validate());
  // Adding a body as a curve does not throw either; it makes the builder invalid.
  b->AddSectionCurves({object(body)});
  EXPECT_FALSE(b->Validate());
  b->Destroy();

  make_box();
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("d.prt"));
  const size_t at = first.find("V R9K ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = first.find('\n', at);
  // This text hides the fixture's line tag for the rest of the test. It ends before the newline,
  // so a replacement keeps the line break.
  const std::string line = first.substr(at, end - at);
  auto with = [&](const std::string& to) { return first.substr(0, at) + to + first.substr(end); };
  // Splits at each single space and joins again with one, so the other fields come back unchanged.
  // "V" and "R9K" are words 0 and 1, hence field 1 is w[2]; a field beyond the end makes at()
  // throw.
  auto field = [&](int k, const std::string& v) {  // field k after "V R9K"
    std::vector<std::string> w;
    for (size_t i = 0, j; i <= line.size(); i = j + 1) {
      j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      w.push_back(line.substr(i, j - i));
    }
    w.at(k + 1) = v;
    std::string out = w[0];
    for (size_t i = 1; i < w.size(); ++i) out += " " + w[i];
    return with(out);
  };
  struct row {
    const char* name;
    std::string text;
    const char* why;
  };
  // Each row has one defect and a piece of the fault text that must name it. A doubled record
  // fails because the second copy follows the first and not a section; cutting at the last space
  // drops the last curve.
  const row rows[] = {
      {"a type of 3", field(1, "3"), "section type"},
      {"a cap colour above 1", field(5, "2"), "cap colour"},
      {"an axis normal not of unit length", field(17, "2"), "unit vector"},
      {"a negative thickness", field(26, "-1"), "thickness"},
      {"a curve that is a body", field(31, std::to_string(pid_of(body))), "no curve"},
      {"a record twice", with(line + "\n" + line), "follows no section"},
      {"a missing curve", with(line.substr(0, line.rfind(' '))), "a field is missing"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // The reader works on the text alone, so no part has to be opened for a broken record.
    EXPECT_EQ(nxk_read_part_text(r.text, &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.why), std::string::npos) << fault;
  }
}

// Offsets, rotation angles and matrix, plane lock, loading and series: kept by the section,
// through a save and open, and written only when set; bad values refused.
TEST_F(dynamic_section, the_further_settings_are_kept_and_refused_when_bad) {
  NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  b->SetViewName("TURNED");
  b->AddObjectsToSection({object(body)});
  NXOpen::DynamicSectionBuilder* d = b->DynamicSection();
  EXPECT_FALSE(d->LockPlanes());
  EXPECT_FALSE(d->LoadAllIntersecting());
  EXPECT_EQ(d->NumberInSeries(), 1);
  EXPECT_EQ(d->GetRotationMatrix().Xx, 1.0);
  // Committed with the initial values untouched, to show below that they add no V R9Q line to the
  // file.
  b->Commit();
  const std::string plain = b->SectionName().GetText();
  b->Destroy();
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(path("d.prt")).find("V R9Q"), std::string::npos);  // defaults: no line

  // Opened on the existing section, so the commit below changes that section and its name stays
  // valid for the lookups.
  b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(work->PmiLightweightSections()->FindObject(plain));
  d = b->DynamicSection();
  d->SetType(2);
  d->SetLockPlanes(true);
  d->SetLoadAllIntersecting(true);
  d->SetNumberInSeries(3);
  // SetOffset works on the active plane while SetRotationAngle takes the plane's number. The
  // offsets are -1, 0.5, 2 and 3.5 and the angles 5, 15, 25 and 35, so values landing on the wrong
  // plane would be noticed.
  for (int m = 0; m <= 3; ++m) {
    d->SetActivePlane(m);
    d->SetOffset(1.5 * m - 1);
    d->SetRotationAngle(m, 10.0 * m + 5);
  }
  const NXOpen::Matrix3x3 quarter{0, 1, 0, -1, 0, 0, 0, 0, 1};  // a quarter turn about Z
  d->SetRotationMatrix(quarter);
  // The refused calls come after the good ones and before the commit, so expect_set() also shows
  // that they changed nothing; the NaN is aimed at plane 3, which must keep its 3.5.
  EXPECT_THROW(d->SetRotationMatrix(NXOpen::Matrix3x3{2, 0, 0, 0, 1, 0, 0, 0, 1}), NXOpen::NXException);
  EXPECT_THROW(d->SetNumberInSeries(0), NXOpen::NXException);
  EXPECT_THROW(d->SetRotationAngle(4, 1), NXOpen::NXException);
  EXPECT_THROW(d->GetRotationAngle(-1), NXOpen::NXException);
  EXPECT_THROW(d->SetOffset(std::nan("")), NXOpen::NXException);
  b->Commit();
  b->Destroy();
  // Takes work by reference, so the same check serves before the close and again after work is
  // fetched anew.
  auto expect_set = [&]() {
    NXOpen::LightweightSectionBuilder* e =
        work->PmiLightweightSections()->CreateLightweightSectionBuilder(work->PmiLightweightSections()->FindObject(plain));
    NXOpen::DynamicSectionBuilder* k = e->DynamicSection();
    EXPECT_TRUE(k->LockPlanes());
    EXPECT_TRUE(k->LoadAllIntersecting());
    EXPECT_EQ(k->NumberInSeries(), 3);
    for (int m = 0; m <= 3; ++m) {
      k->SetActivePlane(m);
      EXPECT_EQ(k->GetOffset(), 1.5 * m - 1) << m;
      EXPECT_EQ(k->GetRotationAngle(m), 10.0 * m + 5) << m;
    }
    const NXOpen::Matrix3x3 r = k->GetRotationMatrix();
    // The opposite signs of Xy and Yx tell the matrix from its transpose, which would turn the
    // other way.
    EXPECT_EQ(r.Xy, 1.0);
    EXPECT_EQ(r.Yx, -1.0);
    EXPECT_EQ(r.Xx, 0.0);
    e->Destroy();
  };
  expect_set();
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("d.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &ls), 0);
  work = NXOpen::Session::GetSession()->Parts()->Work();
  expect_set();
  ASSERT_EQ(UF_PART_save_as(path("d2.prt").c_str()), 0);
  EXPECT_EQ(read(path("d2.prt")), first);

  const size_t at = first.find("V R9Q ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = first.find('\n', at);
  const std::string line = first.substr(at, end - at);
  const size_t r9k = first.find("V R9K ");
  ASSERT_NE(r9k, std::string::npos);
  // The V R9Q line has to come after the V R9K line; one of the rows below swaps them.
  ASSERT_LT(r9k, at);
  const std::string r9k_line = first.substr(r9k, first.find('\n', r9k) - r9k);
  auto with = [&](const std::string& to) { return first.substr(0, at) + to + first.substr(end); };
  // Splits and joins as in the test above, so field 1 is again the third word of the line.
  auto field = [&](int k, const std::string& v) {  // field k after "V R9Q"
    std::vector<std::string> w;
    for (size_t i = 0, j; i <= line.size(); i = j + 1) {
      j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      w.push_back(line.substr(i, j - i));
    }
    w.at(k + 1) = v;
    std::string out = w[0];
    for (size_t i = 1; i < w.size(); ++i) out += " " + w[i];
    return with(out);
  };
  struct row {
    const char* name;
    std::string text;
    const char* why;
  };
  // The swapped row puts V R9Q where V R9K stood, so it no longer has the dynamic section before
  // it and is refused like a doubled record. The last row drops the final matrix value.
  const row rows[] = {
      {"a lock of 2", field(1, "2"), "plane lock"},
      {"no section in series", field(3, "0"), "in series"},
      {"a matrix row not of unit length", field(12, "2"), "not orthonormal"},
      {"a record twice", with(line + "\n" + line), "follows no section"},
      {"the dynamic section after it",
       first.substr(0, r9k) + line + "\n" + r9k_line + first.substr(end), "follows no section"},
      {"a missing matrix value", with(line.substr(0, line.rfind(' '))), "a field is missing"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(r.text, &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.why), std::string::npos) << fault;
  }
}

}  // namespace
