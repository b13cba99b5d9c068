// NX dimensions read from their data into dimension2 records and stroked through the
// stand-in's box glyphs: kinds, tolerances, angles, rendered assorted parts, failures,
// reference brackets, hole callouts above the text, the unicode attribute and NX's records
// released on every return.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/dimension_read.h"
#include "dbio/src/UG/RD_UG/drafting/dimension_stroke.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_dimensions.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlots = 5;
constexpr int kSlot = 3;  // the slot filled: its id becomes the tag, never its index
constexpr double kPi = 3.14159265358979323846;

struct dimension_read : ug_fixture {
  tag_t part = 0;
  gco_slot slots[kSlots];
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    // The read state, colour table, options and run status are globals, so they are put back to
    // their defaults before the part is made; a value left by another test would otherwise change
    // what is read.
    reset_ug_read_state();
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    write_options = write_options_rec{};
    run_status = run_status_rec{};
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    // The slots start with a header and no record, which is why a failed read can be recognised by
    // a null record.
    for (gco_slot& s : slots) s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
  void TearDown() override {
    // The slots own what was read into them, so they are emptied here before the base fixture is
    // torn down.
    for (int i = 0; i < kSlots; ++i) delete_gco_entity(slots, i);
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    write_options = write_options_rec{};
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0;
    l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Ties a dimension to one end of an object: `end` 1 is a line's start point and 2 its end point.
  // The structure is initialised first so that the fields not set here hold their defaults.
  static nx_drf_object end_of(tag_t l, int end) {
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = l;
    o.object_assoc_type = UF_DRF_end_point;
    o.object_assoc_modifier = end;
    return o;
  }
  // A dimension between the ends of a line from (x0, y0) to (x1, y1): 1 horizontal, 3
  // parallel, 4 cylindrical; text at (tx, ty); `user` replaces the value text.
  tag_t two_point(int kind, double x0, double y0, double x1, double y1, double tx = 15, double ty = 20,
                  const char* user = nullptr) {
    const tag_t l = line(x0, y0, x1, y1);
    const nx_drf_object a = end_of(l, 1), b = end_of(l, 2);
    // UF takes a writable char pointer, so the text is copied into a string that lives until the
    // creator has returned.
    std::string u = user ? user : "";
    nx_drf_text text;
    if (user) text.user_dim_text = u.data();
    const double at[3] = {tx, ty, 0};
    tag_t d = 0;
    // Kinds 1 and 3 are picked out; whatever else is passed makes a cylindrical dimension.
    if (kind == 1) EXPECT_EQ(UF_DRF_create_horizontal_dim(&a, &b, &text, at, &d), 0);
    else if (kind == 3) EXPECT_EQ(UF_DRF_create_parallel_dim(&a, &b, &text, at, &d), 0);
    else EXPECT_EQ(UF_DRF_create_cylindrical_dim(&a, &b, &text, at, &d), 0);
    // The stroke tests depend on this: "30" is two glyphs, and decimals would add more strokes to
    // their counts.
    set_prefs(d, {{4, 0}}, {});  // whole numbers: "30"
    return d;
  }
  // Both lines start at the origin and stand at a right angle, so the value is 90. The text at
  // (10, 10) lies sqrt(200) = 14.142 from the corner, the radius expected of the dimension arc.
  tag_t angular() {
    const tag_t l1 = line(0, 0, 20, 0), l2 = line(0, 0, 0, 20);
    const nx_drf_object a = end_of(l1, 1), b = end_of(l2, 1);
    nx_drf_text text;
    const double at[3] = {10, 10, 0};
    tag_t d = 0;
    EXPECT_EQ(UF_DRF_create_angular_dim(1, &a, &b, &text, at, &d), 0);
    return d;
  }
  // An assorted-parts dimension of one line (when with_line) and one text.
  tag_t assorted(const char* text, bool with_line = true) {
    // One segment as x0, y0, x1, y1: a line of length 20 along X.
    double seg[4] = {0, 0, 20, 0};
    nx_drf_ap_line l;
    l.num_segments = 1;
    l.segments = seg;
    nx_drf_ap_text t;
    std::string s = text;
    t.text = s.data();
    t.origin[0] = 5, t.origin[1] = 2;
    nx_drf_assortpart_arc arcs;
    nx_drf_assortpart_arrow arrows;
    nx_drf_assortpart_line lines;
    nx_drf_assortpart_text texts;
    // The four lists are initialised before any is filled, because the creator gets all of them
    // and the arcs and arrows are left empty.
    UF_DRF_init_assortpart_arc(&arcs);
    UF_DRF_init_assortpart_arrow(&arrows);
    UF_DRF_init_assortpart_line(&lines);
    UF_DRF_init_assortpart_text(&texts);
    if (with_line) lines.num = 1, lines.lines = &l;
    texts.num = 1, texts.texts = &t;
    tag_t d = 0;
    EXPECT_EQ(UF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &d), 0);
    return d;
  }
  // Changes single preferences, named by NX's numbers from 1: {4, 0} writes mpi[3]. The present
  // values are asked first and set back with the changes, so the others survive. A failed ASSERT
  // here leaves this helper, not the test that called it.
  void set_prefs(tag_t d, const std::vector<std::pair<int, int>>& ints,
                 const std::vector<std::pair<int, double>>& reals) {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
    ASSERT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
    for (const auto& [n, v] : ints) mpi[n - 1] = v;
    for (const auto& [n, v] : reals) mpr[n - 1] = v;
    ASSERT_EQ(UF_DRF_set_object_preferences(d, mpi, mpr, rad, dia), 0);
  }
  int read(tag_t tag) {
    // The slot index goes in by pointer, so the wrapper also checks that the reader has not moved
    // it.
    int at = kSlot;
    const int r = RD_dimension2_UG(tag, slots, &at);
    EXPECT_EQ(at, kSlot);
    return r;
  }
  // `subtype` is handed on as given and need not match the dimension's own type; some tests pass a
  // different one on purpose.
  int stroke(tag_t tag, int subtype) {
    int at = kSlot;
    const int r = RD_dimension2_stroke_UG(tag, subtype, slots, &at);
    EXPECT_EQ(at, kSlot);
    return r;
  }
  // Null until a read has stored something; the pointer is good until drop().
  gco::dimension2* rec() { return static_cast<gco::dimension2*>(slots[kSlot].record); }
  // Puts the slot back as SetUp left it, with a header and no record. Pointers from rec() and
  // of_type() must not be used after this.
  void drop() {
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
  // NX memory the stand-in has handed out and not had back.
  static long unfreed() {
    const std::string r = nxk_session_report();
    const size_t at = r.find("memory unfreed ");
    // 15 is the length of "memory unfreed ", so atol starts at the number.
    return at == std::string::npos ? -1 : std::atol(r.c_str() + at + 15);
  }
  // Picks graphics by role and shape. In these tests type 0 is a dimension line, 1 an extension
  // line, 3 an arrowhead and 12 a stroke of drawn text, with sub_type 0 for a line and 1 for an
  // arc. The pointers belong to `d`, and a null `d` gives an empty list.
  static std::vector<const gco::graphics*> of_type(const gco::dimension2* d, int type, int sub_type) {
    std::vector<const gco::graphics*> out;
    for (int i = 0; d && i < d->ngraphics; ++i)
      if (d->graphics[i]->type == type && d->graphics[i]->sub_type == sub_type) out.push_back(d->graphics[i]);
    return out;
  }
  static nx_drf_draft_aid_text_info first_text(tag_t d) {
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    EXPECT_EQ(UF_DRF_ask_draft_aid_text_info(d, &n, &info), 0);
    nx_drf_draft_aid_text_info t;
    // The structure is copied out before the list is freed, and its text pointer is cleared
    // because it would point into released memory.
    if (n > 0) t = info[0];
    t.text = nullptr;
    UF_DRF_free_text(n, &info);
    return t;
  }
};

TEST_F(dimension_read, kinds_by_nx_type) {
  // The columns are NX's type, then the expected dim_type and sub_type. Type 17 gives -1 for both
  // and still returns 0, so success shows in the return value, not in the kind.
  struct row {
    int nx, dim_type, sub_type;
  } rows[] = {{1, 0, 0},   {2, 0, 1},   {3, 0, 5},   {4, 1, 6},   {5, 0, 5},    {6, 2, -1},  {7, 2, -1},
              {8, 3, -1},  {9, 1, 2},   {10, 1, 3},  {11, 1, 4},  {12, 1, 5},   {13, 8, 0},  {14, 8, 1},
              {15, 16, -1}, {16, 4, -1}, {17, -1, -1}, {18, 8, 2}, {20, 6, -1}};
  for (const row& r : rows) {
    // Starting from 99, which is in no row, shows that both outputs were really written.
    int t = 99, s = 99;
    EXPECT_EQ(ug_dimension_kind(r.nx, &t, &s), 0) << r.nx;
    EXPECT_EQ(t, r.dim_type) << r.nx;
    EXPECT_EQ(s, r.sub_type) << r.nx;
  }
  // Numbers outside the table return -1 and leave the caller's dim_type as it was, here 7.
  for (int nx : {0, 19, 21}) {
    int t = 7, s = 7;
    EXPECT_EQ(ug_dimension_kind(nx, &t, &s), -1) << nx;
    EXPECT_EQ(t, 7);
  }
}

TEST_F(dimension_read, a_horizontal_dimension_reads_its_value_lines_and_angles) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // Read after the dimension exists, so that only what the reader takes and returns is compared.
  const long before = unfreed();
  ASSERT_EQ(read(d), 0);
  EXPECT_EQ(unfreed(), before);
  const gco::dimension2* r = rec();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(slots[kSlot].id, static_cast<int>(d));
  EXPECT_EQ(r->dim_type, 0);
  EXPECT_EQ(r->sub_type, 0);
  EXPECT_EQ(r->picture_number, 0);
  ASSERT_EQ(r->nvals, 1);
  EXPECT_NEAR(r->value[0], 30.0, 1e-9);
  EXPECT_DOUBLE_EQ(r->value_factor, 1.0);
  ASSERT_NE(r->appearance, nullptr);
  EXPECT_NE(r->appearance->dual_value, nullptr);
  // The dimension line runs along X, the extension lines rise from the measured points to it.
  EXPECT_NEAR(r->dim_angle, 0.0, 1e-9);
  // The extension line may run up or down, so the sign of the 90 degrees is left open.
  EXPECT_NEAR(std::fabs(r->proj_angle), 90.0, 1e-9);
  const auto dims = of_type(r, 0, 0);
  ASSERT_FALSE(dims.empty());
  EXPECT_NEAR(std::fabs(dims[0]->dim_graphics.dim_line.end.x - dims[0]->dim_graphics.dim_line.start.x), 30.0, 1e-9);
  EXPECT_EQ(of_type(r, 1, 0).size(), 2u);
  EXPECT_EQ(r->nsymbols, 2);  // its arrows leave the kind's sub_type as it is
  EXPECT_GE(r->ntext, 1);
  EXPECT_EQ(r->associative, 'y');
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(dimension_read, angles_of_a_sloped_line_an_arc_and_no_extension_line) {
  // (10 cos 30, 10 sin 30) is (8.660, 5), a line of length 10 at 30 degrees.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  ASSERT_EQ(read(two_point(3, 0, 0, 10 * c, 10 * s, 0, 10)), 0);
  EXPECT_EQ(rec()->dim_type, 0);
  EXPECT_EQ(rec()->sub_type, 5);
  EXPECT_NEAR(rec()->value[0], 10.0, 1e-9);
  // Makes the line's direction irrelevant: 30 gives 390 and -150 gives 210, and both leave 30
  // after the modulo.
  EXPECT_NEAR(std::fmod(rec()->dim_angle + 360.0, 180.0), 30.0, 1e-9);
  EXPECT_TRUE(of_type(rec(), 1, 0).empty());
  // With no extension line to measure, the projection angle stays 0.
  EXPECT_DOUBLE_EQ(rec()->proj_angle, 0.0);
  drop();
  const long before = unfreed();
  ASSERT_EQ(read(angular()), 0);
  EXPECT_EQ(unfreed(), before);
  EXPECT_EQ(rec()->dim_type, 2);
  EXPECT_NEAR(rec()->value[0], 90.0, 1e-9);
  // Its first dimension line is the arc: sampled, it lies at one radius about the meeting point.
  const auto arcs = of_type(rec(), 0, 1);
  ASSERT_FALSE(arcs.empty());
  const gco::graphics_arc& a = arcs[0]->dim_graphics.dim_arc;
  EXPECT_NEAR(a.origin.x, 0.0, 1e-9);
  EXPECT_NEAR(a.origin.y, 0.0, 1e-9);
  EXPECT_NEAR(a.radius, std::hypot(10.0, 10.0), 1e-9);
  // The first dimension line is an arc, which has no single direction, so the angle stays 0.
  EXPECT_DOUBLE_EQ(rec()->dim_angle, 0.0);
}

TEST_F(dimension_read, tolerances_from_the_preferences) {
  // `type` goes to MPI 7 and `units` to MPI 14; the other four columns are the expected main and
  // dual tolerances.
  struct row {
    const char* name;
    int type, units;
    double up, low, dual_up, dual_low;
  } rows[] = {
      {"bilateral one line, mm", 4, 1, 0.1, -0.1, 0.004, -0.004},
      {"unilateral below keeps the stored lower", 7, 1, 0.0, -0.05, 0.0, -0.002},
      {"unilateral above", 6, 1, 0.1, 0.0, 0.004, 0.0},
      {"inch units swap the pairs", 4, 3, 0.004, -0.004, 0.1, -0.1},
      {"another type keeps both as stored", 5, 2, 0.1, -0.05, 0.004, -0.002},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    drop();
    const tag_t d = two_point(1, 0, 0, 30, 0);
    // The stored values are the same for each row: 0.1 and -0.05 for the main pair, 0.004 and
    // -0.002 for the dual. Type 4 mirrors the upper value, so the lower is -0.1 and not -0.05;
    // type 7 zeroes the upper, type 6 the lower. Units 3 exchange the pairs, so 0.004 becomes the
    // main upper value and 0.1 the dual one.
    set_prefs(d, {{7, r.type}, {14, r.units}}, {{25, 0.1}, {26, -0.05}, {2, 0.004}, {3, -0.002}});
    ASSERT_EQ(read(d), 0);
    const gco::dimension2* t = rec();
    EXPECT_NEAR(t->upper_tol_value[0], r.up, 1e-12);
    EXPECT_NEAR(t->lower_tol_value[0], r.low, 1e-12);
    EXPECT_NEAR(t->dual_upper_tol_value[0], r.dual_up, 1e-12);
    EXPECT_NEAR(t->dual_lower_tol_value[0], r.dual_low, 1e-12);
  }
}

TEST_F(dimension_read, assorted_parts_with_one_blank_are_rendered_dimensions) {
  // A single blank as the one text turns dim_type 16 into 24; any drawable text such as "AB" keeps
  // 16. The sub_type is 99 in both cases.
  ASSERT_EQ(read(assorted(" ")), 0);
  EXPECT_EQ(rec()->dim_type, 24);
  EXPECT_EQ(rec()->sub_type, 99);
  drop();
  ASSERT_EQ(read(assorted("AB")), 0);
  EXPECT_EQ(rec()->dim_type, 16);
  EXPECT_EQ(rec()->sub_type, 99);
}

TEST_F(dimension_read, a_failed_information_query_stores_nothing) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // The name is set because the error report adds it on an "Ident" line.
  ASSERT_EQ(UF_OBJ_set_name(d, "WIDTH"), 0);
  nxk_fault("UF_DRF_ask_dim_info", 1, NXK_ERR_WRONG_TYPE, 0);
  const long before = unfreed();
  // The UF error code comes back unchanged, and the log shows the same number, 990002.
  EXPECT_EQ(read(d), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(unfreed(), before);
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(run_status.read_status, 1);
  char msg[NXK_TEXT_BUFSIZE] = {};
  // The log quotes UF's own message for the code, so the expected text is fetched and not written
  // out here.
  ASSERT_EQ(UF_get_fail_message(NXK_ERR_WRONG_TYPE, msg), 0);
  EXPECT_TRUE(logged("Error 990002 asking dimension information for tag " + std::to_string(d) + "\n" + msg + "\n"))
      << log();
  EXPECT_TRUE(logged("Ident WIDTH\n"));
}

TEST_F(dimension_read, a_type_outside_the_table_is_an_error_and_stored) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // Makes a normal horizontal dimension report type 19, which ug_dimension_kind does not know.
  ASSERT_EQ(nxk_set_dimension_subtype(d, 19), 0);
  // The call still returns 0 and keeps the record with -1 for both kinds. The error shows in the
  // run's read status and the log alone, so a caller that looks just at the return value will not
  // see it.
  ASSERT_EQ(read(d), 0);
  ASSERT_NE(rec(), nullptr);
  EXPECT_EQ(rec()->dim_type, -1);
  EXPECT_EQ(rec()->sub_type, -1);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_TRUE(logged("Error - Dimension Cannot set type/subtype for tag " + std::to_string(d) + "\n"));
}

TEST_F(dimension_read, an_ordinate_dimension_logs_its_origin_under_the_diagnostics) {
  nx_read_options.rddim_diags = 271197;
  // Its start (2, 1) becomes the ordinate origin. The measured point has X 9.5.
  const tag_t base = line(2, 1, 2, 9);
  const double pt[3] = {9.5, 4, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(pt, &point), 0);
  const nx_drf_object od = end_of(base, 1), pd = end_of(point, 1);
  tag_t origin = 0, margin = 0, ord = 0;
  // The order is forced by the tags: the margin is made on the origin, and the dimension on the
  // margin.
  ASSERT_EQ(UF_DRF_create_ordorigin(&od, 1, 1, 1, "ORIGIN", &origin), 0);
  nx_drf_object empty;
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, at[3] = {9.5, 12, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &empty, mp, dir, 10, &margin), 0);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &pd, 0, 0, nullptr, 1, at, &ord), 0);
  const long before = unfreed();
  ASSERT_EQ(read(ord), 0);
  EXPECT_EQ(unfreed(), before);
  EXPECT_EQ(rec()->dim_type, 8);
  EXPECT_EQ(rec()->sub_type, 0);
  EXPECT_NEAR(rec()->value[0], 7.5, 1e-12);  // 9.5 - 2 along X
  EXPECT_TRUE(logged("<INFO> - has_associative_origin\n"));
  EXPECT_TRUE(logged("<INFO> - Horiz Ordinate origin 2.000000 1.000000 0.000000\n")) << log();
  // Sub_type 13 is NX's own number, which the reader stores as kind 8, 0. The coordinates are
  // those of the text position `at`, printed in short form, while the line before uses six
  // decimals.
  EXPECT_TRUE(logged("Dimension " + std::to_string(ord) + " Sub_type 13 Origin X = 9.5, Y = 12 Z = 0\n"));
}

// ---- stroking ----

TEST_F(dimension_read, a_stroked_dimension_keeps_its_lines_and_arrows_and_draws_its_text) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // MPI 31 starts at 5 so that the value 1 found at the end must have been written by the stroke.
  set_prefs(d, {{31, 5}}, {});
  const long before = unfreed();
  ASSERT_EQ(stroke(d, 1), 0);
  EXPECT_EQ(unfreed(), before);
  const gco::dimension2* r = rec();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(slots[kSlot].id, static_cast<int>(d));
  EXPECT_EQ(r->dim_type, 0);
  // The sub_type of a stroked dimension is 99 whatever its kind. Appearance and values are left
  // out, since the text is now lines.
  EXPECT_EQ(r->sub_type, 99);
  EXPECT_EQ(r->picture_number, 0);
  EXPECT_EQ(r->appearance, nullptr);
  EXPECT_EQ(r->nvals, 0);
  ASSERT_EQ(r->ntext, 1);
  EXPECT_EQ(r->text[0]->text_type, 11);  // the parameters-only block
  EXPECT_EQ(of_type(r, 1, 0).size(), 2u);
  EXPECT_FALSE(of_type(r, 0, 0).empty());
  EXPECT_FALSE(of_type(r, 3, 0).empty());  // arrowheads
  // The value text "30": two box glyphs of four lines, sampled against the text's look.
  const nx_drf_draft_aid_text_info t = first_text(d);
  // A glyph is as wide as the text size times its aspect ratio, and the next starts one width plus
  // the gap further on.
  const double w = t.size * t.aspect_ratio, adv = w * (1 + t.gap);
  const auto glyphs = of_type(r, 12, 0);
  ASSERT_EQ(glyphs.size(), 8u);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Integer division turns the stroke's index into its glyph: strokes 0 to 3 belong to "3", 4 to
    // 7 to "0".
    const double left = t.origin[0] + adv * static_cast<double>(i / 4);
    // The glyphs are plain boxes, so both ends of each stroke must lie on a corner: X at the left
    // or right edge, Y at the base or one text size above it.
    for (const gco::drafting_xy& p : {glyphs[i]->dim_graphics.dim_line.start, glyphs[i]->dim_graphics.dim_line.end}) {
      EXPECT_TRUE(std::fabs(p.x - left) < 1e-9 || std::fabs(p.x - left - w) < 1e-9) << i;
      EXPECT_TRUE(std::fabs(p.y - t.origin[1]) < 1e-9 || std::fabs(p.y - t.origin[1] - t.size) < 1e-9) << i;
    }
  }
  // The entity site is written back as "Top Left".
  EXPECT_TRUE(called("UF_DRF_set_object_preferences"));
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  ASSERT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
  EXPECT_EQ(mpi[30], 1);
}

TEST_F(dimension_read, preferences_that_cannot_be_read_are_not_written_back) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // two_point has already set preferences once, so the list of calls is cleared; otherwise the
  // check for no write-back would find that earlier call.
  nxk_clear_calls();
  nxk_fault("UF_DRF_ask_object_preferences", 1, NXK_ERR_WRONG_TYPE, 0);
  ASSERT_EQ(stroke(d, 1), 0);
  // After a failed query the arrays hold nothing from the dimension, and writing them back would
  // replace its real preferences. The text is drawn all the same.
  EXPECT_FALSE(called("UF_DRF_set_object_preferences"));
  EXPECT_FALSE(of_type(rec(), 12, 0).empty());
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // The fault was used up by the stroke, so this query succeeds and shows the stored values.
  ASSERT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
  EXPECT_GT(mpr[32], 0.0);  // its text size is still its own
}

TEST_F(dimension_read, picture_numbers_of_stroked_kinds) {
  // The expected picture number is dim_type x 100 plus the sub_type of the kind table, before the
  // record's own sub_type becomes 99. Cylindrical is 1 and 6, giving 106; type 17 is -1 and -1,
  // giving -101; a type outside the table is stored as 24 with -1, giving 2399.
  struct row {
    const char* name;
    int kind, subtype, dim_type, picture;
  } rows[] = {
      {"linear horizontal", 1, 0, 0, 0},
      {"cylindrical", 4, 0, 1, 106},
      {"nx type 17", 1, 17, -1, -101},
      {"nx type 19, outside the table", 1, 19, 24, 2399},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    drop();
    // read_status stays set once an error has occurred, so it is cleared for each row.
    run_status = run_status_rec{};
    const tag_t d = two_point(r.kind, 0, 0, 30, 0);
    if (r.subtype) {
      ASSERT_EQ(nxk_set_dimension_subtype(d, r.subtype), 0);
    }
    const long before = unfreed();
    // The type passed in must agree with the one set on the dimension, so the override is used
    // when there is one.
    ASSERT_EQ(stroke(d, r.subtype ? r.subtype : r.kind), 0);
    EXPECT_EQ(unfreed(), before);
    ASSERT_NE(rec(), nullptr);
    EXPECT_EQ(rec()->dim_type, r.dim_type);
    EXPECT_EQ(rec()->sub_type, 99);
    EXPECT_EQ(rec()->picture_number, r.picture);
    // The type outside the table raises the error, and yet the stroke returns 0 and stores its
    // record.
    EXPECT_EQ(run_status.read_status, r.picture == 2399 ? 1 : 0);
    EXPECT_EQ(logged("Error - Dimension Cannot set type/subtype for tag " + std::to_string(d) + "\n"),
              r.picture == 2399);
  }
}

TEST_F(dimension_read, reference_brackets_by_text_type_and_sub_type) {
  // Brackets need the reference flag and a fitting type. Text type 1 is bracketed for sub-types 1,
  // 2 and 3 but not 4, type 5 is bracketed for 4 as well, and type 3 stays bare. Brackets already
  // there are not doubled: "(25" gains just the closing one.
  struct row {
    const char* line;
    int text_type, subtype, reference;
    const char* out;
  } rows[] = {
      {"25", 1, 1, 1, "(25)"},   {"(25)", 1, 1, 1, "(25)"}, {"(25", 1, 2, 1, "(25)"}, {"25", 1, 3, 1, "(25)"},
      {"0.1", 3, 1, 1, "0.1"},   {"25", 1, 4, 1, "25"},     {"25", 5, 4, 1, "(25)"},  {"25", 1, 1, 0, "25"},
  };
  for (const row& r : rows)
    EXPECT_EQ(reference_bracketed_line(r.line, r.text_type, r.subtype, r.reference), r.out)
        << r.line << " " << r.text_type << " " << r.subtype;
}

TEST_F(dimension_read, a_reference_dimension_renders_its_value_bracketed_once) {
  // Tolerance type 13 makes a reference dimension; "(30)" as user text is bracketed already.
  for (const char* user : {static_cast<const char*>(nullptr), "(30)"}) {
    SCOPED_TRACE(user ? user : "value");
    drop();
    const tag_t d = two_point(1, 0, 0, 30, 0, 15, 20, user);
    set_prefs(d, {{7, 13}}, {});
    ASSERT_EQ(stroke(d, 1), 0);
    EXPECT_TRUE(logged("INFO : Dim is a referenceDiameter type\n"));
    // Both the plain value and the text "(30)" must give 4 glyphs x 4 strokes = 16; doubled
    // brackets would give 24.
    EXPECT_EQ(of_type(rec(), 12, 0).size(), 16u);  // four glyphs: "(30)"
  }
  drop();
  const tag_t plain = two_point(1, 0, 0, 30, 0);
  set_prefs(plain, {{7, 13}}, {});
  // The dimension is still horizontal; the sub-type argument alone decides, and "30" stays at 8
  // strokes.
  ASSERT_EQ(stroke(plain, 4), 0);  // another sub-type: the value text as it is
  EXPECT_EQ(of_type(rec(), 12, 0).size(), 8u);
}

TEST_F(dimension_read, a_dimension_without_text_keeps_its_lines_and_arrows) {
  // An assorted dimension of one line answering a linear type has no text of its own.
  double seg[4] = {0, 0, 20, 0};
  nx_drf_ap_line l;
  l.num_segments = 1;
  l.segments = seg;
  nx_drf_ap_arrow a;
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_line lines;
  nx_drf_assortpart_text texts;
  UF_DRF_init_assortpart_arc(&arcs);
  UF_DRF_init_assortpart_arrow(&arrows);
  UF_DRF_init_assortpart_line(&lines);
  UF_DRF_init_assortpart_text(&texts);
  lines.num = 1, lines.lines = &l;
  arrows.num = 1, arrows.arrows = &a;
  tag_t d = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &d), 0);
  // Answering as type 1 sends the dimension down the linear path, where a text is expected.
  ASSERT_EQ(nxk_set_dimension_subtype(d, 1), 0);
  const long before = unfreed();
  // Having no text is logged as an error but is not fatal: the line and the arrow are still
  // stored. A text query that fails, by contrast, makes the stroke of a linear type return 1.
  ASSERT_EQ(stroke(d, 1), 0);
  EXPECT_EQ(unfreed(), before);
  ASSERT_NE(rec(), nullptr);
  EXPECT_EQ(of_type(rec(), 0, 0).size(), 1u);
  EXPECT_FALSE(of_type(rec(), 3, 0).empty());
  EXPECT_TRUE(of_type(rec(), 12, 0).empty());
  const std::string t = std::to_string(d);
  EXPECT_TRUE(logged("Error - No text info read from dim (tag " + t + ", subtype = 1) for rendering\n"));
  EXPECT_TRUE(logged("please check output - continuing with graphic data (lines/arrows/etc)\n"));
}

TEST_F(dimension_read, assorted_parts_without_readable_information_are_still_stored) {
  const tag_t d = assorted("AB");
  nxk_fault("UF_DRF_ask_dim_info", 1, NXK_ERR_WRONG_TYPE, 0);
  const long before = unfreed();
  // For type 15 the failed information query is tolerated, whereas for type 1 the same fault ends
  // the stroke with the error code.
  ASSERT_EQ(stroke(d, 15), 0);
  EXPECT_EQ(unfreed(), before);
  ASSERT_NE(rec(), nullptr);
  EXPECT_EQ(rec()->dim_type, 16);
  // Kind 16 with sub_type -1: 16 x 100 - 1 = 1599.
  EXPECT_EQ(rec()->picture_number, 1599);
  EXPECT_EQ(of_type(rec(), 12, 0).size(), 8u);
  // Its texts unreadable too: its line alone.
  drop();
  // The first fault was spent on the stroke above, so it has to be set again.
  nxk_fault("UF_DRF_ask_dim_info", 1, NXK_ERR_WRONG_TYPE, 0);
  nxk_fault("UF_DRF_ask_draft_aid_text_info", 1, NXK_ERR_WRONG_TYPE, 1);
  ASSERT_EQ(stroke(d, 15), 0);
  EXPECT_EQ(unfreed(), before);
  ASSERT_NE(rec(), nullptr);
  EXPECT_EQ(of_type(rec(), 0, 0).size(), 1u);
  EXPECT_TRUE(of_type(rec(), 12, 0).empty());
}

TEST_F(dimension_read, failures_store_nothing_and_release_nx_records) {
  const tag_t d = two_point(1, 0, 0, 30, 0);
  const long before = unfreed();
  // The trace makes the stroke log its end together with its return value, which lets the log be
  // checked against what the caller got.
  ug_read_state.trace = 1;
  nxk_fault("UF_DRF_ask_dim_info", 1, NXK_ERR_WRONG_TYPE, 0);
  EXPECT_EQ(stroke(d, 1), NXK_ERR_WRONG_TYPE);
  EXPECT_TRUE(logged("DEBG : End RD_dimension2_stroke_UG [990002]\n"));
  EXPECT_TRUE(logged("Error 990002 asking dimension information for tag " + std::to_string(d) + "\n"));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  nxk_fault("UF_DRF_ask_draft_aid_text_info", 1, NXK_ERR_WRONG_TYPE, 0);
  // A failed text query returns a plain 1 and not the UF code, unlike the failed information query
  // before it.
  EXPECT_EQ(stroke(d, 1), 1);
  EXPECT_TRUE(logged("Error - Unable to read text info from dim (tag " + std::to_string(d) +
                     ", subtype 1) for rendering\n"));
  EXPECT_TRUE(logged("DEBG : End RD_dimension2_stroke_UG [1]\n"));
  ug_read_state.trace = 0;
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(unfreed(), before);
  // Nothing drawn at all: a lone blank and no lines.
  write_options.pmi_attr = 1;
  const tag_t blank = assorted(" ", false);
  // A blank draws no strokes, and without the line nothing else remains, so there is no record to
  // store.
  EXPECT_EQ(stroke(blank, 15), 1);
  EXPECT_TRUE(logged("No render info returned\n"));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(slots[kSlot].attrs, nullptr);
  EXPECT_EQ(unfreed(), before);
}

TEST_F(dimension_read, the_unicode_attribute_labels_the_value_then_blanks_before_the_next) {
  write_options.pmi_attr = 1;
  const tag_t d = two_point(1, 0, 0, 30, 0);
  // The strings and row arrays must outlive the call that sets the appended text, since the
  // structures hold just pointers to them.
  std::string tol = "TOL", low = "B";
  char* tol_rows[] = {tol.data()};
  char* low_rows[] = {low.data()};
  nx_drf_appended_text appended[2];
  // The lower text is given before the one after the value, so the expected order "TOL", "B" has
  // to come from the positions and not from this list.
  appended[0].location = UF_DRF_APPENDED_BELOW;
  appended[0].num_lines = 1;
  appended[0].text = low_rows;
  appended[1].location = UF_DRF_APPENDED_AFTER;
  appended[1].num_lines = 1;
  appended[1].text = tol_rows;
  ASSERT_EQ(UF_DRF_set_appended_text(d, 2, appended), 0);
  ASSERT_EQ(stroke(d, 1), 0);
  // The view must reach past kSlot, hence kSlot + 1 slots.
  gco_block view = fixed_block_view(slots, kSlot + 1, kSlot + 1);
  std::string text;
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&view, kSlot, text), 0);
  // Top to bottom, left to right: the value, the text after it, then the lower one; the
  // repeated label adds only the blank.
  EXPECT_EQ(text, "DIM\\w30 TOL B");
  // Six characters of 4 strokes each: 2 + 3 + 1 glyphs.
  EXPECT_EQ(of_type(rec(), 12, 0).size(), 24u);  // "30", "TOL", "B"
  // Labels: a repeated one is cleared, other types label the first text only.
  nx_drf_draft_aid_text_info t[4];
  char fcf[] = "<&90>x";
  char* fcf_rows[] = {fcf};
  t[0].text_type = 1, t[1].text_type = 3, t[2].text_type = 1, t[3].text_type = 6;
  t[3].num_lines = 1, t[3].text = fcf_rows;
  // The second type 1 text would be "DIM" again and is cleared; type 3 gets no label here because
  // it is not first.
  EXPECT_EQ(dimension_text_labels(t, {0, 1, 2, 3}), (std::vector<std::string>{"DIM", "", "", "FCF"}));
  // Now the type 3 text comes first and does get "DIM": the order passed in decides, not the place
  // in the array.
  EXPECT_EQ(dimension_text_labels(t, {1, 3}), (std::vector<std::string>{"DIM", "FCF"}));
}

TEST_F(dimension_read, texts_are_ordered_top_down_then_left_to_right) {
  nx_drf_draft_aid_text_info t[4];
  // The Y values 10 and 10.000001 count as one row, so its texts go by X: 0, 1, 9, which are
  // indexes 1, 3, 2. The text at Y 0 follows. Compared exactly, index 3 would come first.
  const double at[4][2] = {{5, 0}, {0, 10}, {9, 10}, {1, 10.000001}};
  for (int i = 0; i < 4; ++i) t[i].origin[0] = at[i][0], t[i].origin[1] = at[i][1];
  EXPECT_EQ(dimension_text_order(t, 4, true), (std::vector<int>{1, 3, 2, 0}));
  // With the flag off, the order is the one in which NX gave the texts.
  EXPECT_EQ(dimension_text_order(t, 4, false), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(logged("INFO : Re-ordering text in y-order\n"));
  EXPECT_TRUE(logged("INFO : Re-ordering text in x-order\n"));
}

TEST_F(dimension_read, a_two_line_hole_callout_is_drawn_above_the_text) {
  using Settings = NXOpen::Annotations::HoleCalloutSettingsBuilder;
  tag_t e = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("p3=6.35", &e), 0);
  tag_t hole = 0;
  ASSERT_EQ(nxk_make_hole_package(part, 0, 3, "t=7", nullptr, nullptr, &hole), 0);
  Settings settings;
  Settings::Parameter diameter, brk, depth;
  diameter.type = Settings::ParametertypeDiameter, diameter.display = true, diameter.value = "10";
  brk.type = Settings::ParametertypeLineBreak, brk.display = true, brk.value = "";
  depth.type = Settings::ParametertypeDepth, depth.display = true, depth.value = "7";
  // The line break between diameter and depth is what makes the callout two lines long, the count
  // that the log and the raised position rest on.
  settings.AddFeature(Settings::FeaturetypeGeneralHole, {diameter, brk, depth});
  const tag_t d = two_point(4, 0, 0, 30, 0);
  ASSERT_EQ(nxk_set_pmi_dimension(d, 9, {hole}, &settings), 0);
  const long before = unfreed();
  ASSERT_EQ(stroke(d, 4), 0);
  EXPECT_EQ(unfreed(), before);
  EXPECT_TRUE(logged("INFO : Hole Callout Text - nlines = 2\n"));
  const nx_drf_draft_aid_text_info t = first_text(d);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  ASSERT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
  // mpr[32] is MPR 33, the text size from which the line spacing is taken.
  const double h = mpr[32];
  const auto glyphs = of_type(rec(), 12, 0);
  ASSERT_FALSE(glyphs.empty());
  // The callout's first glyph starts at the text's lower left raised by 2 x 1.3 x h; the
  // dimension's own text keeps its place.
  EXPECT_NEAR(glyphs.front()->dim_graphics.dim_line.start.x, t.origin[0], 1e-9);
  // The first stroke in the record belongs to the callout, so this relies on the callout being
  // drawn before the dimension's own text. With a text size of 3 the rise would be 2 x 1.3 x 3 =
  // 7.8.
  EXPECT_NEAR(glyphs.front()->dim_graphics.dim_line.start.y, t.origin[1] + 2 * 1.3 * h, 1e-9);
  double lowest = 1e300;
  for (const gco::graphics* g : glyphs)
    lowest = std::min({lowest, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.y});
  // The lowest stroke lies on the text's own origin, so the dimension text was drawn as well and
  // was not pushed down by the callout.
  EXPECT_NEAR(lowest, t.origin[1], 1e-9);
}

}  // namespace
