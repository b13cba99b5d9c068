// Placement and segment lists of stand-in annotations read back into a dimension2, and the
// parameters-only text of an annotation without text.

#include <cmath>
#include <string>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds to the ug_dim2_read fixture the two preference arrays handed to the readers. The arrays
// count from 0 while MPI and MPR numbers count from 1, so MPI n sits at mpi[n - 1]. Slots not set
// here stay 0 until a test fills them.
struct ug_dim2_segments : ug_dim2_read {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  void SetUp() override {
    ug_dim2_read::SetUp();
    mpi[47] = 5;  // MPI 48 arrow line 1 colour
    mpr[5] = 3.0;
  }
  // The ASSERT inside this helper returns from the helper alone: if the part cannot be created the
  // test is marked failed, yet the calling test body still runs on without a part.
  void new_part() { ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0); }
};

// Builds an aid from hand-made parts, reads it back with one call and checks that lines, arcs and
// arrows land in the record and are linked to each other by index.
TEST_F(ug_dim2_segments, LinesArcsAndArrowsOfAnAssortedAid) {
  new_part();
  // Two segments, the second of zero length; one arc; an arrow at the first line's end.
  double segs[8] = {0, 0, 10, 0, 10, 0, 10, 0};
  nx_drf_ap_line line;
  line.num_segments = 2;
  line.segments = segs;
  nx_drf_ap_arc arc;
  arc.center[0] = 5, arc.center[1] = 5, arc.radius = 2, arc.start_angle = 0.5, arc.end_angle = 2;
  nx_drf_ap_arrow arrow;
  // The arrow sits at (10, 0), which is the end of the first segment and also both ends of the
  // zero-length one, so the association checked below depends on which segments are kept.
  arrow.type = 2, arrow.origin[0] = 10, arrow.origin[1] = 0, arrow.angle = 0.0;
  nx_drf_assortpart_line lines{1, &line};
  nx_drf_assortpart_arc arcs{1, &arc};
  nx_drf_assortpart_arrow arrows{1, &arrow};
  nx_drf_assortpart_text texts;
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  // The third flag selects text and is off here; the note test at the end of the file turns on
  // that flag alone.
  const int mask[4] = {1, 1, 0, 1};
  // Starts at 7 so that the 0.0 expected afterwards proves the call wrote to it.
  double value = 7;
  dr_ug_dim2_ann_data(aid, 2, d, mask, mpi, mpr, &value);
  EXPECT_EQ(value, 0.0);
  // Two segments and one arc go in but two graphics come out: the zero-length segment is dropped,
  // which leaves the line at index 0 and the arc at index 1.
  ASSERT_EQ(d->ngraphics, 2);
  const gco::graphics& l = *d->graphics[0];
  EXPECT_EQ(l.sub_type, 0);
  EXPECT_EQ(l.type, 0);  // assorted lines come as dimension lines
  EXPECT_EQ(l.dim_graphics.dim_line.end.x, 10);
  EXPECT_EQ(l.colour, get_ug_colour_rgb(5));
  EXPECT_EQ(l.line_font, 1);
  EXPECT_EQ(l.line_width, -1.0);
  const gco::graphics& a = *d->graphics[1];
  EXPECT_EQ(a.sub_type, 1);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.dim_graphics.dim_arc.origin.x, 5);
  EXPECT_EQ(a.dim_graphics.dim_arc.radius, 2);
  EXPECT_NEAR(a.dim_graphics.dim_arc.start_angle, 0.5, 1e-12);
  EXPECT_NEAR(a.dim_graphics.dim_arc.end_angle, 2, 1e-12);
  // The arrow's form is its own type (2, open) and sits on the first line's end.
  ASSERT_EQ(d->nsymbols, 1);
  const gco::dim2_symbol& t = *d->term_symbols[0];
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.sub_type, 1);
  EXPECT_EQ(t.assoc_graphics, 0);
  EXPECT_EQ(t.location, 2);
  EXPECT_NEAR(t.angle, 0.0, 1e-12);
  // The link is held both ways: the symbol's assoc_graphics 0 names this line, and the line's own
  // list holds 0, the symbol's index in d->term_symbols.
  ASSERT_EQ(l.nsymbols, 1);
  EXPECT_EQ(l.term_symbols[0], 0);
}

// Reads dimensions created by NX itself rather than assembled parts, so the roles and the arrow
// ends come from real horizontal and parallel dimensions.
TEST_F(ug_dim2_segments, MadeDimensionsGiveLineRolesAndTerminators) {
  // Made dimensions: line parts by their role, arrows of the dimension's arrowhead type.
  new_part();
  int dm[NXK_DRF_MPI];
  double dr[NXK_DRF_MPR];
  // The current preferences are read first because the set call below writes the whole arrays
  // back; only the arrowhead slot is meant to change. It must happen before the dimensions are
  // created.
  ASSERT_EQ(UF_DRF_ask_preferences(dm, dr, nullptr, nullptr), 0);
  dm[29] = 6;  // MPI 30 arrowhead type: X
  ASSERT_EQ(UF_DRF_set_preferences(dm, dr, nullptr, nullptr), 0);
  nx_curve_line a, b;
  a.end_point[0] = 3;
  b.start_point[0] = 3, b.end_point[0] = 3, b.end_point[1] = 4;
  tag_t la = 0, lb = 0;
  ASSERT_EQ(UF_CURVE_create_line(&a, &la), 0);
  ASSERT_EQ(UF_CURVE_create_line(&b, &lb), 0);
  nx_drf_object d1, d2;
  ASSERT_EQ(UF_DRF_init_object_structure(&d1), 0);
  ASSERT_EQ(UF_DRF_init_object_structure(&d2), 0);
  // Modifier 1 picks the start of line a, (0, 0), and modifier 2 the end of line b, (3, 4). The
  // measured points are thus 3 apart in x and 4 in y, which gives the parallel dimension its
  // slope.
  d1.object_tag = la, d1.object_assoc_type = UF_DRF_end_point, d1.object_assoc_modifier = 1;
  d2.object_tag = lb, d2.object_assoc_type = UF_DRF_end_point, d2.object_assoc_modifier = 2;
  const double o[3] = {1.5, 8, 0};
  tag_t h = 0, p = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&d1, &d2, nullptr, o, &h), 0);
  ASSERT_EQ(UF_DRF_create_parallel_dim(&d1, &d2, nullptr, o, &p), 0);
  const int mask[4] = {1, 1, 0, 1};
  // Horizontal: two extension lines, then the dimension line.
  dr_ug_dim2_ann_data(h, 2, d, mask, mpi, mpr, nullptr);
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_EQ(d->graphics[0]->type, 1);
  EXPECT_EQ(d->graphics[1]->type, 1);
  EXPECT_EQ(d->graphics[2]->type, 0);
  EXPECT_EQ(d->nsymbols, 2);
  // Parallel (0, 0) to (3, 4): the dimension line with an X at each end, pointing out.
  free_dimension2(&d);
  // A fresh record, so that the counts below belong to the parallel dimension alone.
  d = create_dimension2(0);
  dr_ug_dim2_ann_data(p, 2, d, mask, mpi, mpr, nullptr);
  ASSERT_EQ(d->ngraphics, 1);
  const gco::graphics& line = *d->graphics[0];
  EXPECT_EQ(line.type, 0);
  ASSERT_EQ(d->nsymbols, 2);
  // atan2(4, 3) is about 53.13 degrees. The X at (3, 4) points that way and the one at (0, 0) the
  // opposite way, 53.13 - 180 = -126.87.
  const double out = std::atan2(4.0, 3.0) * 180 / kPi;
  struct end { double x, angle; int location; } ends[] = {{0, out - 180, 1}, {3, out, 2}};
  for (int i = 0; i < 2; ++i) {
    const gco::dim2_symbol& t = *d->term_symbols[i];
    EXPECT_EQ(t.type, 6) << i;
    EXPECT_EQ(t.assoc_graphics, 0) << i;
    EXPECT_EQ(t.location, ends[i].location) << i;
    EXPECT_NEAR(t.position.x, ends[i].x, 1e-12) << i;
    // remainder folds the difference into -180 to 180, so equal directions written a full turn
    // apart, such as 233.13 and -126.87, still compare as equal.
    EXPECT_NEAR(std::remainder(t.angle - ends[i].angle, 360.0), 0.0, 1e-9) << i;
  }
  EXPECT_EQ(line.nsymbols, 2);
}

TEST_F(ug_dim2_segments, LineFormGivesRoleAndColourSlot) {
  // The segments of a stand-in line part read with each form as NX gives it.
  new_part();
  double segs[4] = {0, 0, 4, 0};
  nx_drf_ap_line line;
  line.num_segments = 1, line.segments = segs;
  nx_drf_assortpart_line lines{1, &line};
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_text texts;
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  // Filled once by the ask call below and then reused for each row; the rows replace only the form
  // that NX reported, so one real segment serves them all.
  int seg[NXK_ANN_DATA] = {};
  const int mask[4] = {1, 0, 0, 0};
  // A cycle of 0 starts the search at the annotation's first matching part.
  int cycle = 0, type = 0, form = 0, count = 0;
  double at[2], ra;
  tag_t ann = aid;
  ASSERT_EQ(UF_DRF_ask_ann_data(&ann, mask, &cycle, seg, &type, &form, &count, at, &ra), 0);
  ASSERT_EQ(count, 1);
  // Colours 2 and 3 differ from the fixture's 5 in MPI 48, so the colour found on a graphic tells
  // which slot it was taken from.
  mpi[78] = 2, mpi[81] = 3;  // MPI 79 dimension text colour, MPI 82 tolerance text colour
  struct row { int dim_type, form, role, colour_index; };
  // Form 4 depends on the dimension type: role 2 for types 9 and 11, role 0 for type 0. Forms 6
  // and 7 take their colour from MPI 79 and 82, the others from MPI 48. Form 1 gets role -1 but is
  // still added as a graphic.
  const row rows[] = {{9, 4, 2, 5},  {11, 4, 2, 5}, {0, 4, 0, 5}, {0, 3, 1, 5}, {0, 5, 2, 5},
                      {0, 6, 7, 2},  {0, 7, 8, 3},  {0, 8, 9, 5}, {0, 9, 10, 5}, {0, 1, -1, 5}};
  for (const row& r : rows) {
    free_dimension2(&d);
    d = create_dimension2(0);
    // Has to be set before the segments are read, since the role of form 4 is chosen from it.
    d->dim_type = r.dim_type;
    dr_ug_dim2_line_segs(d, seg, r.form, count, mpi);
    ASSERT_EQ(d->ngraphics, 1) << r.form;
    EXPECT_EQ(d->graphics[0]->type, r.role) << r.dim_type << " " << r.form;
    EXPECT_EQ(d->graphics[0]->colour, get_ug_colour_rgb(r.colour_index)) << r.form;
    EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.end.x, 4);
  }
}

// dr_ug_dim2_place returns 1 when it places the object and 0 when it does not. The two dimensions
// differ only in the z of their origin, 0 against 2, so under display state 2 the height alone
// decides.
TEST_F(ug_dim2_segments, DimensionPlacedWhenRaisedOrDisplayStateOne) {
  new_part();
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0};
  tag_t pt1 = 0, pt2 = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &pt1), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &pt2), 0);
  const double flat[3] = {5, 8, 0}, raised[3] = {5, 8, 2};
  const tag_t dim_flat = horizontal_dim(pt1, pt2, flat);
  const tag_t dim_raised = horizontal_dim(pt1, pt2, raised);
  ASSERT_NE(dim_flat, 0u);
  ASSERT_NE(dim_raised, 0u);
  double origin[3], m[9];
  ASSERT_EQ(UF_DRAW_set_display_state(2), 0);
  EXPECT_EQ(dr_ug_dim2_place(dim_flat, 1, origin, m), 0);
  EXPECT_EQ(dr_ug_dim2_place(dim_raised, 1, origin, m), 1);
  // Placed as a 3D one: the plane origin (identity plane of a model-space object).
  EXPECT_NEAR(origin[2], 2, 1e-12);
  ASSERT_EQ(UF_DRAW_set_display_state(1), 0);
  // The same flat dimension that was refused under state 2 is now placed, with its origin at (5,
  // 8).
  EXPECT_EQ(dr_ug_dim2_place(dim_flat, 1, origin, m), 1);
  EXPECT_NEAR(origin[0], 5, 1e-12);
  EXPECT_NEAR(origin[1], 8, 1e-12);
}

TEST_F(ug_dim2_segments, ParamsTextWithoutPreferencesIsOneFakeSpace) {
  // No part: neither the object's nor the part's preferences can be read.
  const double origin[3] = {1, 2, 3};
  ASSERT_EQ(dr_ug_dim2_params_text(d, origin, 0), 0);
  ASSERT_EQ(d->ntext, 1);
  const gco::Gco_char_block2& t = *d->text[0];
  EXPECT_EQ(t.text_type, 11);
  EXPECT_EQ(t.nlines, 1);
  ASSERT_EQ(t.nstxt, 1);
  const gco::stxt& s = *t.stxt[0];
  ASSERT_EQ(s.string->nchars, 1);
  // 32 is the character code of a space.
  EXPECT_EQ(s.string->gco_chars[0], 32);
  EXPECT_DOUBLE_EQ(s.params.height, 1);
  EXPECT_DOUBLE_EQ(s.params.width, 1);
  EXPECT_DOUBLE_EQ(s.params.line_spacing, 1.5);
  // These are the fallback values; 1.333 is also the factor that scales the character spacing
  // preference when one can be read, as the drafting aid test shows.
  EXPECT_DOUBLE_EQ(s.params.inter_char_spacing, 1.333);
  EXPECT_EQ(s.params.font_id, 1);
  EXPECT_EQ(s.params.text_density, 1);
  EXPECT_EQ(t.params.horiz_just, 'l');
  EXPECT_EQ(t.origin[0], 1);
  EXPECT_EQ(t.origin[2], 3);
  EXPECT_EQ(t.orient[0][0], 1);  // identity when the matrix cannot be read
  EXPECT_EQ(t.orient[1][1], 1);
  EXPECT_EQ(t.orientation_relative_to, 2);
  EXPECT_EQ(t.text_orientation, 1);
  // A second call refuses: the record already has text.
  EXPECT_EQ(dr_ug_dim2_params_text(d, origin, 0), 1);
  EXPECT_TRUE(logged("Expecting  ntext==0 => this is a params only routine"));
  EXPECT_EQ(d->ntext, 1);
}

TEST_F(ug_dim2_segments, ParamsTextOfADraftingAidTakesItsTextSlots) {
  new_part();
  int pi[NXK_DRF_MPI];
  double pr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1], dia[NXK_DRF_SYMBOL_BUFSIZE + 1];
  ASSERT_EQ(UF_DRF_ask_preferences(pi, pr, rad, dia), 0);
  pi[10] = 2;                        // MPI 11 centred
  pi[9] = 3;                         // MPI 10 dim line, with the distance MPR 7
  pr[6] = 0.75;
  pr[44] = 4, pr[45] = 0.5, pr[46] = 0.3, pr[47] = 2;  // MPR 45-48
  // A decoy: if the dimension text slot were read, the height would come out as 9 instead of 4.
  pr[32] = 9;                        // the dimension slot is not used
  ASSERT_EQ(UF_DRF_set_preferences(pi, pr, rad, dia), 0);
  nx_drf_ap_line line;
  double segs[4] = {0, 0, 1, 0};
  line.num_segments = 1, line.segments = segs;
  nx_drf_assortpart_line lines{1, &line};
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_text texts;
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  // The aid holds a line and no text, so the single text block found below carries parameters
  // only. Height is MPR 45 as it stands, and character spacing is MPR 47 times 1.333.
  ASSERT_EQ(dr_ug_dim2_origin_params(aid, d), 0);
  ASSERT_EQ(d->ntext, 1);
  const gco::Gco_char_block2& t = *d->text[0];
  const gco::stxt& s = *t.stxt[0];
  EXPECT_DOUBLE_EQ(s.params.height, 4);
  EXPECT_DOUBLE_EQ(s.params.width, 2);
  EXPECT_DOUBLE_EQ(s.params.line_spacing, 3);
  EXPECT_DOUBLE_EQ(s.params.inter_char_spacing, 0.3 * 1.333);
  EXPECT_EQ(t.params.horiz_just, 'c');
  // Follows MPI 10, set to 3 above; the fallback in the test without a part is 2.
  EXPECT_EQ(t.orientation_relative_to, 3);
  EXPECT_DOUBLE_EQ(t.text_to_dim_line_dist, 0.75);
  // Checked only for being filled, so the test does not depend on which font the part uses.
  EXPECT_NE(s.params.font_name[0], '\0');
}

}  // namespace

namespace {

// The note lies at z = 5, off the z = 0 plane, so a text origin that lost its height on the way
// would show up as 0.
TEST_F(ug_dim2_segments, PlacedTextTakesThePlaneOriginZ) {
  new_part();
  // A writable array rather than a literal, because the rows are passed as char*.
  char row[] = "Z";
  char* rows[] = {row};
  const double at[3] = {3, 4, 5};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, at, 0, &note), 0);
  const int mask[4] = {0, 0, 1, 0};
  dr_ug_dim2_ann_data(note, 2, d, mask, mpi, mpr, nullptr);
  ASSERT_EQ(d->ntext, 1);
  EXPECT_NEAR(d->text[0]->origin[2], 5, 1e-12);
  ASSERT_EQ(d->text[0]->nstxt, 1);
  EXPECT_EQ(d->text[0]->stxt[0]->string->gco_chars[0], 'Z');
}

}  // namespace
