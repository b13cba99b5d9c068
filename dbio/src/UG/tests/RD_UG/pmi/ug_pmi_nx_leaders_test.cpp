// The NX Open reads of PMI leaders, welds, all-around frames and attachment planes, and the
// probes that ask NX Open classes, on stand-in annotations made in the test (and the weld of
// the PMI fixture part).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_nx_leaders.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Runs the leader, weld, all-around and attachment-plane readers on annotations created through UF
// calls in a new metric part. The static helpers make a note, a label or a GD&T symbol, and
// give_text puts sub-texts of known height into the record d. A test then calls a reader and
// compares its result, the outputs, the run log and, for failures, the captured standard output.
// Readers catch NX exceptions themselves, so a failure shows as one printed line and an ordinary
// return code. Armed faults last beyond a single statement, so TearDown clears them before the
// base fixture cleans up.
struct ug_pmi_nx_leaders : ug_dim2_read {
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("n.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    nxk_clear_faults();
    ug_dim2_read::TearDown();
  }
  static tag_t note() {
    char row[] = "NOTE";
    char* rows[] = {row};
    const double origin[3] = {0, 0, 0};
    tag_t n = 0;
    // EXPECT and not ASSERT, here and in the helpers below: the fatal form returns without a value
    // and does not compile in a function that returns one. After a failure the test runs on with
    // whatever tag is in n, 0 if none was written.
    EXPECT_EQ(UF_DRF_create_note(1, rows, origin, 0, &n), 0);
    return n;
  }
  // A label at `origin` whose leader ends at `leader` (a drawing position, no object).
  static tag_t label(const double origin[3], const double leader[3]) {
    char row[] = "L";
    char* rows[] = {row};
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    tag_t l = 0;
    EXPECT_EQ(UF_DRF_create_label(1, rows, origin, 2, &o, leader, &l), 0);
    return l;
  }
  // The text is copied because the row array takes writable char pointers; anything beyond 63
  // characters is cut. The symbol gets one leader, ending at (-5, -5, 0).
  static tag_t gdt(const char* text) {
    char row[64];
    std::snprintf(row, sizeof row, "%s", text);
    char* rows[] = {row};
    const double origin[3] = {0, 0, 0}, leader[3] = {-5, -5, 0};
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    tag_t s = 0;
    EXPECT_EQ(UF_DRF_create_gdt_symbol(1, rows, origin, 0, 2, &o, leader, 0, &s), 0);
    return s;
  }
  // Builds the exact line a reader prints for an NX exception. The text must end in "tag " with
  // its space, as the number follows directly. The message comes from a new NXException of the
  // same code, so no wording is fixed here, and the closing newline lets several lines be joined
  // to match a whole captured output.
  static std::string nx_line(const std::string& text, tag_t tag, int code) {
    return text + std::to_string(tag) + " Message : " + NXOpen::NXException(code).Message() + " Code : " +
           std::to_string(code) + "\n";
  }
  // Appends one text with a sub-text per height, width equal to height. Each call adds a further
  // text, so the index in d->text follows the order of the calls.
  void give_text(const std::vector<double>& heights) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    for (double h : heights) {
      gco::stxt* s = create_dim2_text(0);
      s->params.height = s->params.width = h;
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
  }
};

// The PMI fixture part: pid 3 a weld symbol, the third object cycled.
TEST_F(ug_pmi_nx_leaders, WeldLetteringFromItsBuilderThenItsLeader) {
  // The test opens a copy, so the shared fixture file itself is not touched.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt", path("p.prt"));
  tag_t fixture = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &fixture, &st), 0);
  std::vector<tag_t> objects;
  for (tag_t t = 0; !UF_OBJ_cycle_all(fixture, &t) && t;) objects.push_back(t);
  ASSERT_GE(objects.size(), 3u);
  // Chosen by its place in the cycle alone: an object added before it in the fixture part would
  // put something else here.
  const tag_t weld = objects[2];
  // What the weld was made with, asked through the UF routines.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  // The expected values are taken from the object itself, so the test does not depend on the size
  // the part was made with: mpr[44] is the lettering height compared below, mpi[87] the colour
  // index looked up next.
  ASSERT_EQ(UF_DRF_ask_object_preferences(weld, mpi, mpr, nullptr, nullptr), 0);
  const char* name = nullptr;
  double rgb[3];
  ASSERT_EQ(UF_DISP_ask_color(mpi[87], UF_DISP_rgb_model, &name, rgb), 0);
  nx_drf_weld_symbol* w = nullptr;
  ASSERT_EQ(UF_DRF_ask_weld_symbol(weld, &w), 0);
  char arrow[128];
  std::snprintf(arrow, sizeof arrow, "INFO : Arrow location %f %f %f\n", w->leader[0], w->leader[1], w->leader[2]);
  // Freed only after the arrow line has been formatted, since that reads w->leader.
  UF_free(w);

  // With a size of 3.0 the heights would be 4.0 and 3.0001, then 1.0 in a second text. The 4.0 and
  // the 1.0 become 3.0, while 3.0001 is close enough to be kept. The second text shows that the
  // reader goes beyond the first one.
  give_text({mpr[44] + 1.0, mpr[44] + 0.0001});
  give_text({mpr[44] - 2.0});
  d->dim_type = 15;
  int index = 4;
  const int before = d->ngraphics;
  ASSERT_EQ(get_weld_data(weld, d, nullptr, &index), 0);
  const int packed = pack_ug_rgb(rgb);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, mpr[44]);
  EXPECT_EQ(d->text[0]->stxt[1]->params.height, mpr[44] + 0.0001);
  EXPECT_EQ(d->text[1]->stxt[0]->params.width, mpr[44]);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < d->text[i]->nstxt; ++k) EXPECT_EQ(d->text[i]->stxt[k]->params.colour, packed);
  // Its one leader reaches the leader builder: leader graphics added.
  EXPECT_TRUE(logged(arrow));
  EXPECT_GT(d->ngraphics, before);
  // The index was passed by address and must come back as it was, although leader graphics were
  // added.
  EXPECT_EQ(index, 4);
  // No builder may stay open after the read; whatever the reader creates it must also destroy.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(ug_pmi_nx_leaders, WeldReadOfAnotherObjectReportsAndChangesNothing) {
  const tag_t n = note();
  give_text({9.0});
  int index = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_weld_data(n, d, nullptr, &index), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, nx_line("ERROR : Exception thrown in 'get_weld_data' for tag ", n, NXK_ERR_BAD_TAG));
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 9.0);
  EXPECT_EQ(d->text[0]->stxt[0]->params.colour, 0);
}

TEST_F(ug_pmi_nx_leaders, LeaderFieldsReadFromLeaderData) {
  const tag_t n = note();
  give_text({3.0});
  using NXOpen::Annotations::LeaderData;
  // The leader data is made by hand with a different value in each coordinate, so a swapped or
  // dropped field shows up in the logged lines.
  LeaderData leader(n, NXOpen::Point3d(4, 5, 6), 0.5, NXOpen::Annotations::ArrowheadTypeFilledDot,
                    LeaderData::LeaderSideRight, LeaderData::LeaderTypeAllAround);
  leader.Jogs()->Items() = {NXOpen::SelectObject(NXOpen::Point3d(1, 2, 3)),
                            NXOpen::SelectObject(NXOpen::Point3d(7, 8, 9))};
  const double origin[3] = {0, 0, 0};
  int count = 0;
  const int before = d->ngraphics;
  ASSERT_EQ(get_pmi_leader_data2(&leader, d, n, origin, nullptr, 0, &count), 0);
  EXPECT_TRUE(logged("INFO : in get_pmi_leader_data2()\n"));
  EXPECT_TRUE(logged("INFO : Arrow location 4.000000 5.000000 6.000000\n"));
  EXPECT_TRUE(logged("INFO : Leader is attached to object tag " + std::to_string(n) + " (type 25, stype 1)\n"));
  EXPECT_TRUE(logged("INFO : Stub size = 0.500000  from RIGHT\n"));
  EXPECT_TRUE(logged("INFO : Leader Type = 1 (Around)\n"));
  EXPECT_TRUE(logged("INFO : Arrow Type = 13 (FilledDot)\n"));
  EXPECT_TRUE(logged("INFO : jog pt (1.000000 2.000000 3.000000)\n"));
  EXPECT_TRUE(logged("INFO : jog pt (7.000000 8.000000 9.000000)\n"));
  // Kept as the mark for the two failing calls below, which must not add graphics to it.
  const int built = d->ngraphics;
  EXPECT_GT(built, before);

  // No leader data, and a fault reading the arrow: one line each, nothing built.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_pmi_leader_data2(nullptr, d, n, origin, nullptr, 0, &count), 0);
  // Armed after the good read and the null call, so it strikes the last call. The null leader
  // gives a line without message or code, the fault one with both, and the expected output joins
  // them in call order.
  ASSERT_EQ(nxk_fault("SelectDisplayableObject::GetValue", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  EXPECT_EQ(get_pmi_leader_data2(&leader, d, n, origin, nullptr, 0, &count), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ERROR : Unknown Exception thown for PMI Leader2 " + std::to_string(n) + "\n" +
                     nx_line("ERROR : Exception thown in 'get_pmi_leader_data2' for tag ", n, NXK_ERR_NOT_ALIVE));
  EXPECT_EQ(d->ngraphics, built);
}

// The reader answers -1 for an object that is no feature control frame, here the datum and the
// note, and 0 for a frame whose leader is plain.
TEST_F(ug_pmi_nx_leaders, AllAroundLeaderOnlyForFeatureControlFrames) {
  env("QVL_DEBUG", "2");
  const tag_t frame = gdt("<&1>"), datum = gdt("A"), n = note();
  EXPECT_EQ(is_all_around_leader(frame), 0);  // one plain leader
  EXPECT_TRUE(logged("DEBG : Begin is_all_around_leader\n"));
  EXPECT_TRUE(logged("DEBG : End is_all_around_leader [0]\n"));
  EXPECT_EQ(is_all_around_leader(datum), -1);
  EXPECT_EQ(is_all_around_leader(n), -1);
  EXPECT_TRUE(logged("DEBG : End is_all_around_leader [-1]\n"));
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);

  // The exception comes while the leaders are being read. The result is 0, the same as for a plain
  // leader, so only the printed line tells them apart.
  ASSERT_EQ(nxk_fault("LeaderDataList::FindItem", 1, NXK_ERR_INVALID_ARG, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(is_all_around_leader(frame), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            nx_line("ERROR : Exception thrown in 'is_all_around_leader' for draft aid tag ", frame, NXK_ERR_INVALID_ARG));
  // The builder must be gone on the exception path too, not only after a normal read.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(ug_pmi_nx_leaders, AttachmentPointsAgainstTheAnnotationPlane) {
  env("QVL_DEBUG", "2");
  const double origin[3] = {1, 2, 0};
  struct row {
    double z;
    int want;
  };
  // The annotation lies in the plane z = 0, so the distance of the arrow point is simply its z:
  // 0.05 counts as in the plane, 0.3 does not. The rows bracket the tolerance without fixing its
  // exact value.
  for (const row& r : {row{0.05, 1}, row{0.3, 0}}) {
    const double leader[3] = {5, 5, r.z};
    EXPECT_EQ(check_pmi_planar_assoc_objects(label(origin, leader)), r.want) << r.z;
  }
  EXPECT_TRUE(logged("INFO : assocPt = (5.000000 5.000000 0.300000)\n"));
  EXPECT_TRUE(logged("INFO : Arrow point is not in plane of PMI (dist = 0.300000)\n"));
  EXPECT_TRUE(logged("DEBG : End check_pmi_planar_assoc_objects [0]\n"));
  EXPECT_EQ(check_pmi_planar_assoc_objects(note()), 1);  // no associativity
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(origin, &point), 0);
  // A point is no annotation and has no plane to compare with, hence -1; 0 is kept for an arrow
  // point that was found off the plane.
  EXPECT_EQ(check_pmi_planar_assoc_objects(point), -1);
  EXPECT_TRUE(logged("DEBG : End check_pmi_planar_assoc_objects [-1]\n"));

  // This label is off the plane by 0.3 and would normally give 0, so the 1 below can only be the
  // starting value that survived the exception.
  const double off[3] = {5, 5, 0.3};
  const tag_t l = label(origin, off);
  ASSERT_EQ(nxk_fault("Annotation::GetAssociativity", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_pmi_planar_assoc_objects(l), 1);  // as far as it got: no point read
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            nx_line("ERROR : Exception thown in 'check_pmi_planar_assoc_objects' for tag ", l, NXK_ERR_NOT_ALIVE));
}

TEST_F(ug_pmi_nx_leaders, ToleranceTypeThirteenReadsAsReference) {
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, at[3] = {5, 5, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  const tag_t dim = horizontal_dim(a, b, at);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
  ASSERT_EQ(UF_DRF_ask_object_preferences(dim, mpi, mpr, rad, dia), 0);
  // Starts at a value the reader does not give, so the 0 below proves that the flag was written.
  int flag = 7;
  ASSERT_EQ(check_dim_reference_type(dim, &flag), 0);
  EXPECT_EQ(flag, 0);
  // Only this entry changes; the other preferences are written back as they were read.
  mpi[6] = 13;
  ASSERT_EQ(UF_DRF_set_object_preferences(dim, mpi, mpr, rad, dia), 0);
  ASSERT_EQ(check_dim_reference_type(dim, &flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(ug_pmi_nx_leaders, ProbesReportNxExceptionsOnStandardOutput) {
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, at[3] = {5, 5, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  const tag_t dim = horizontal_dim(a, b, at);
  const tag_t n = note(), gone = note();
  // A deleted note makes the weld probe throw by itself, so that one needs no armed fault.
  ASSERT_EQ(UF_OBJ_delete_object(gone), 0);

  // The two faults name different methods, so each waits for its own probe and both can be armed
  // ahead.
  ASSERT_EQ(nxk_fault("Dimension::ReferenceDimensionFlag", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  ASSERT_EQ(nxk_fault("Annotation::HasAssociativeOrigin", 1, NXK_ERR_NOT_ALIVE, 0), 0);
  int flag = 7, position = 5;
  tag_t offset = 77;
  double box[8] = {};
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_dim_reference_type(dim, &flag), 0);
  EXPECT_EQ(check_pmi_aligned_origin(n, &offset, &position, box), -1);
  EXPECT_EQ(is_weld_symbol(gone), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The outputs keep their preset values after an exception. check_dim_reference_type returns 0
  // even so, which means a caller has to set the flag before the call and cannot rely on the
  // result.
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(offset, 77);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(out, nx_line("ERROR : Exception thown in 'check_dim_reference_type' for tag ", dim, NXK_ERR_NOT_ALIVE) +
                     nx_line("ERROR : Exception thown in 'check_pmi_aligned_origin' for tag ", n, NXK_ERR_NOT_ALIVE) +
                     nx_line("ERROR : Exception thrown in 'is_weld_symbol' for draft aid tag ", gone, NXK_ERR_NOT_ALIVE));
  // The exception lines go to standard output only and do not appear in the run log.
  EXPECT_FALSE(logged("Exception"));
}

TEST_F(ug_pmi_nx_leaders, OrdinateOriginIsNoStackedOrigin) {
  // An ordinate dimension's associative origin is of type 1: not stacked, outputs untouched.
  auto line = [](double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  };
  auto end_of = [](tag_t object) {
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = object, o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 2;
    return o;
  };
  const nx_drf_object a2 = end_of(line(0, 0, 3, 0)), b2 = end_of(line(3, 0, 3, 4));
  tag_t origin = 0, margin = 0, ord = 0;
  // The order is fixed by the tags: the margin needs the origin, and the dimension needs the
  // margin.
  ASSERT_EQ(UF_DRF_create_ordorigin(&a2, 3, 1, 2, "O1", &origin), 0);
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, o[3] = {1, 6, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &a2, mp, dir, 2, &margin), 0);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &b2, 0, 1, nullptr, 1, o, &ord), 0);
  tag_t offset = 77;
  int position = 5;
  double box[8] = {};
  EXPECT_EQ(check_pmi_aligned_origin(ord, &offset, &position, box), -1);
  // Shows that the -1 comes from looking at the associative origin and turning it down, not from
  // leaving before it was read.
  EXPECT_TRUE(called("Annotation::GetAssociativeOrigin"));
  EXPECT_FALSE(logged("INFO : offset Tag"));
  EXPECT_EQ(offset, 77);
  EXPECT_EQ(position, 5);
}

}  // namespace
