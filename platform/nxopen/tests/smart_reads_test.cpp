// Smart parents and children (made and recorded by fixtures), transform scales, matrices given
// to annotations, points mapped between coordinate systems, 2 x 2 matrices and surface
// evaluators; the R6 records' round trip and refusals.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct smart_reads : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
  }
  void write(const std::string& file, const std::string& text) {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  tag_t point(double x, double y, double z) {
    const double at[3] = {x, y, z};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(at, &t), 0);
    return t;
  }
  std::vector<tag_t> parents(tag_t o, int want = 0) {
    int n = 0;
    tag_t* list = nullptr;
    EXPECT_EQ(UF_SO_ask_parents(o, UF_SO_ASK_ALL_PARENTS, &n, &list), want);
    std::vector<tag_t> out(list, list + n);
    UF_free(list);
    return out;
  }
  std::vector<tag_t> children(tag_t o) {
    int n = 0;
    tag_t* list = nullptr;
    EXPECT_EQ(UF_SO_ask_children(o, UF_SO_ASK_ALL_CHILDREN, &n, &list), 0);
    std::vector<tag_t> out(list, list + n);
    UF_free(list);
    return out;
  }
  int pid_of(tag_t t) {
    char* handle = UF_TAG_ask_handle_of_tag(t);
    const std::string h = handle ? handle : "";
    UF_free(handle);
    return std::stoi(h.substr(h.rfind(':') + 1));
  }
  // The saved text with `line` put after the lines of object pid.
  std::string with_line_after(int pid, const std::string& line) {
    EXPECT_EQ(UF_PART_save(), 0);
    std::string text = read(path("p.prt"));
    size_t at = text.find("\nO " + std::to_string(pid) + " ");
    EXPECT_NE(at, std::string::npos);
    at = text.find('\n', at + 1) + 1;
    while (at < text.size() && (text.compare(at, 2, "G ") == 0 || text.compare(at, 2, "D ") == 0))
      at = text.find('\n', at) + 1;
    text.insert(at, line + "\n");
    return text;
  }
};

TEST_F(smart_reads, a_point_of_scalars_has_them_as_parents) {
  tag_t s[3], pt = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_SO_create_scalar_double(part, 0, i + 1.0, &s[i]), 0);
  ASSERT_EQ(UF_SO_create_point_3_scalars(part, 0, s, &pt), 0);
  EXPECT_EQ(parents(pt), std::vector<tag_t>(s, s + 3));
  EXPECT_EQ(children(s[1]), std::vector<tag_t>{pt});
  EXPECT_TRUE(parents(s[0]).empty());  // a smart object without parents
  EXPECT_TRUE(children(pt).empty());
  // A plain point is no smart object; an unknown relation kind is refused.
  EXPECT_TRUE(parents(point(1, 2, 3), NXK_SO_NOT_SMART).empty());
  int n = 7;
  tag_t* list = nullptr;
  EXPECT_EQ(UF_SO_ask_parents(pt, 11, &n, &list), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(UF_SO_ask_children(pt, 26, &n, &list), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_SO_ask_parents(part, UF_SO_ASK_ALL_PARENTS, &n, &list), NXK_ERR_BAD_TAG);
}

TEST_F(smart_reads, fixtures_record_parents_and_scales_that_read_back) {
  const tag_t a = point(0, 0, 0), b = point(1, 0, 0);
  tag_t smi = 0;
  ASSERT_EQ(nxk_make_object(part, 158, 0, &smi), 0);
  const int pa = pid_of(a), pb = pid_of(b), ps = pid_of(smi);
  const std::string text = with_line_after(
      ps, "R6S " + std::to_string(ps) + " 2 " + std::to_string(pb) + " " + std::to_string(pa) +
              " 1 2.5");
  ASSERT_EQ(UF_PART_close_all(), 0);
  write(path("fixture.prt"), text);
  tag_t p2 = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("fixture.prt").c_str(), &p2, &st), 0);
  tag_t smi2 = 0, a2 = 0, b2 = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_all(p2, &t) && t;) {
    if (pid_of(t) == ps) smi2 = t;
    if (pid_of(t) == pa) a2 = t;
    if (pid_of(t) == pb) b2 = t;
  }
  EXPECT_EQ(parents(smi2), (std::vector<tag_t>{b2, a2}));  // in recorded order
  EXPECT_EQ(children(a2), std::vector<tag_t>{smi2});
  double scale = 0;
  EXPECT_EQ(UF_SO_ask_scale_of_xform(smi2, &scale), 0);
  EXPECT_EQ(scale, 2.5);
  EXPECT_EQ(UF_SO_ask_scale_of_xform(a2, &scale), NXK_ERR_WRONG_TYPE);
  // Saved as read; a deleted parent drops out of the record.
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), text);
  ASSERT_EQ(UF_OBJ_delete_object(b2), 0);
  EXPECT_EQ(parents(smi2), std::vector<tag_t>{a2});
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_NE(read(path("again.prt")).find("R6S " + std::to_string(ps) + " 1 " + std::to_string(pa) + " 1 2.5\n"),
            std::string::npos);
}

TEST_F(smart_reads, bad_r6_records_are_refused_with_their_line) {
  const tag_t a = point(0, 0, 0);
  tag_t smi = 0, note = 0;
  ASSERT_EQ(nxk_make_object(part, 158, 0, &smi), 0);
  char note_row[] = "N";
  char* rows_[] = {note_row};
  const double o[3] = {0, 0, 0};
  ASSERT_EQ(UF_DRF_create_note(1, rows_, o, 0, &note), 0);
  // The note's own matrix gone, so the record below is its only one.
  tag_t made = 0;
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(note, &made), 0);
  ASSERT_EQ(UF_OBJ_delete_object(made), 0);
  const int pa = pid_of(a), ps = pid_of(smi);
  const std::string S = std::to_string(ps), A = std::to_string(pa);
  struct row {
    const char* name;
    std::string line;
    const char* why;
    int pid;
  };
  const row rows[] = {
      {"a parent the file lacks", "R6S " + S + " 1 " + std::to_string(ps + 50) + " 0", "names no object", ps},
      {"its own parent", "R6S " + S + " 1 " + S + " 0", "its own parent", ps},
      {"a point for a matrix", "R6M " + std::to_string(pid_of(note)) + " " + A, "names no matrix", pid_of(note)},
      {"a parent repeated", "R6S " + S + " 2 " + A + " " + A + " 0", "repeated", ps},
      {"a scale of 0", "R6S " + S + " 1 " + A + " 1 0", "not above 0", ps},
      {"another object's pid", "R6S " + A + " 0 0", "follows no object", ps},
      {"a matrix on no drafting object", "R6M " + S + " " + A, "no drafting object", ps},
      {"an unknown R6 kind", "R6Q " + S, "unknown record", ps},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = with_line_after(r.pid, r.line);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(text, &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.why), std::string::npos) << fault;
    EXPECT_TRUE(recs.empty());
  }
}

TEST_F(smart_reads, an_annotation_keeps_the_matrix_it_was_given) {
  char row[] = "NOTE";
  char* rows[] = {row};
  const double o[3] = {10, 20, 0};
  tag_t note = 0, m = 0, line_matrix = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  // A new annotation lies in the work plane: its matrix holds the WCS's orientation.
  tag_t got = 0, wcs = 0, wcs_matrix = 0;
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(note, &got), 0);
  ASSERT_NE(got, NULL_TAG);
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(wcs, &wcs_matrix), 0);
  double values[9], wcs_values[9];
  ASSERT_EQ(UF_CSYS_ask_matrix_values(got, values), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_values(wcs_matrix, wcs_values), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], wcs_values[i]) << i;
  const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(UF_CSYS_create_matrix(turned, &m), 0);
  ASSERT_EQ(UF_CSYS_edit_matrix_of_object(note, m), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(note, &got), 0);
  EXPECT_EQ(got, m);
  // An arc stands on the matrix it is given.
  nx_curve_arc arc;
  arc.end_angle = 1;
  arc.radius = 5;
  ASSERT_EQ(UF_CSYS_create_matrix(turned, &line_matrix), 0);
  arc.matrix_tag = line_matrix;
  tag_t a = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&arc, &a), 0);
  ASSERT_EQ(UF_CSYS_edit_matrix_of_object(a, m), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(a, &got), 0);
  EXPECT_EQ(got, m);
  // Refusals: a point to orient, a point for a matrix, a matrix of another part.
  const tag_t pt = point(1, 1, 1);
  EXPECT_EQ(UF_CSYS_edit_matrix_of_object(pt, m), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_CSYS_edit_matrix_of_object(note, pt), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("p.prt"));
  tag_t other = 0, foreign = 0;
  ASSERT_EQ(UF_PART_new(path("q.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_CSYS_create_matrix(turned, &foreign), 0);
  EXPECT_EQ(UF_CSYS_edit_matrix_of_object(note, foreign), NXK_ERR_INVALID_ARG);
  // The record reads back and saves as it was.
  EXPECT_NE(text.find("R6M " + std::to_string(pid_of(note)) + " " + std::to_string(pid_of(m)) + "\n"),
            std::string::npos);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t p2 = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &p2, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), text);
}

TEST_F(smart_reads, points_map_between_the_work_part_the_display_part_and_its_wcs) {
  // The WCS at (10, 0, 0) turned 90 degrees about Z: its X along absolute Y.
  const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, at[3] = {10, 0, 0};
  tag_t m = 0, csys = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(turned, &m), 0);
  ASSERT_EQ(UF_CSYS_create_csys(at, m, &csys), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(csys), 0);
  struct row {
    int from;
    std::array<double, 3> in;
    int to;
    std::array<double, 3> want;
  };
  const row rows[] = {
      {UF_CSYS_ROOT_COORDS, {10, 1, 0}, UF_CSYS_ROOT_WCS_COORDS, {1, 0, 0}},
      {UF_CSYS_ROOT_WCS_COORDS, {0, 2, 3}, UF_CSYS_ROOT_COORDS, {8, 0, 3}},
      {UF_CSYS_WORK_COORDS, {4, 5, 6}, UF_CSYS_ROOT_COORDS, {4, 5, 6}},  // the same part
  };
  for (const row& r : rows) {
    double out[3];
    ASSERT_EQ(UF_CSYS_map_point(r.from, r.in.data(), r.to, out), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], r.want[static_cast<size_t>(i)], 1e-12) << r.from << i;
  }
  double out[3];
  EXPECT_EQ(UF_CSYS_map_point(4, at, 1, out), NXK_ERR_INVALID_ARG);
  // An inch part placed in a millimetre assembly at (100, 0, 0), turned 90 degrees about Z.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t leaf = 0, top = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_english, &leaf), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  const double o[3] = {100, 0, 0}, xy[6] = {0, 1, 0, -1, 0, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "L", o, xy, 0, &inst, &st), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(leaf), 0);
  const double one_inch_x[3] = {1, 0, 0};
  ASSERT_EQ(UF_CSYS_map_point(UF_CSYS_WORK_COORDS, one_inch_x, UF_CSYS_ROOT_COORDS, out), 0);
  EXPECT_NEAR(out[0], 100, 1e-9);
  EXPECT_NEAR(out[1], 25.4, 1e-9);
  EXPECT_NEAR(out[2], 0, 1e-9);
  double back[3];
  ASSERT_EQ(UF_CSYS_map_point(UF_CSYS_ROOT_COORDS, out, UF_CSYS_WORK_COORDS, back), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], one_inch_x[i], 1e-12);
}

TEST_F(smart_reads, a_two_by_two_matrix_turns_a_vector) {
  const double quarter[4] = {0, -1, 1, 0}, stretch[4] = {2, 0, 0, 3};
  const double v[2] = {1, 2};
  double out[2];
  ASSERT_EQ(UF_MTX2_vec_multiply(v, quarter, out), 0);
  EXPECT_EQ(out[0], -2);
  EXPECT_EQ(out[1], 1);
  ASSERT_EQ(UF_MTX2_vec_multiply(v, stretch, out), 0);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 6);
}

TEST_F(smart_reads, a_surface_evaluator_measures_to_the_whole_surface) {
  char* lens[3] = {const_cast<char*>("30"), const_cast<char*>("20"), const_cast<char*>("10")};
  const double corner[3] = {0, 0, 0};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  int n = 0;
  UF_MODL_ask_list_count(faces, &n);
  tag_t top = 0;
  for (int i = 0; i < n && !top; ++i) {
    tag_t face = 0;
    UF_MODL_ask_list_item(faces, i, &face);
    double box[6];
    UF_MODL_ask_bounding_box(face, box);
    if (box[2] > 9.999 && box[5] < 10.001) top = face;
  }
  UF_MODL_delete_list(&faces);
  ASSERT_NE(top, 0);
  nx_evalsf_p e = nullptr;
  ASSERT_EQ(UF_EVALSF_initialize(top, &e), 0);
  EXPECT_NE(nxk_session_report().find("evaluators 1\n"), std::string::npos);
  struct row {
    double q[3];
    double distance;
  } rows[] = {
      {{500, -400, 10.0005}, 0.0005},  // far outside the face, just off its plane
      {{15, 10, 10.002}, 0.002},
      {{15, 10, 4}, 6},                // inside the body
  };
  for (const row& r : rows) {
    nx_evalsf_pos3 pos;
    ASSERT_EQ(UF_EVALSF_find_closest_point(e, r.q, &pos), 0);
    EXPECT_NEAR(pos.distance, r.distance, 1e-9);
    EXPECT_NEAR(pos.pnt3[0], r.q[0], 1e-9);
    EXPECT_NEAR(pos.pnt3[2], 10, 1e-9);
  }
  // A point is no face; the face gone with its body; freed once.
  nx_evalsf_p other = nullptr;
  EXPECT_EQ(UF_EVALSF_initialize(point(1, 1, 1), &other), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(UF_OBJ_delete_object(body), 0);
  nx_evalsf_pos3 pos;
  const double q[3] = {0, 0, 0};
  EXPECT_EQ(UF_EVALSF_find_closest_point(e, q, &pos), NXK_ERR_NOT_ALIVE);
  nx_evalsf_p copy = e;
  ASSERT_EQ(UF_EVALSF_free(&e), 0);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(UF_EVALSF_free(&copy), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_EVALSF_find_closest_point(copy, q, &pos), NXK_ERR_INVALID_ARG);
  EXPECT_NE(nxk_session_report().find("evaluators 0\n"), std::string::npos);
}

}  // namespace
