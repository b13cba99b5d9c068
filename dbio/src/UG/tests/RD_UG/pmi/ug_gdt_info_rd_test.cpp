// NX tolerance features read as GD&T dimension2s from their data, and their stroked display
// instances merged when they lie on one plane.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_datums_rd.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_info_rd.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "support/ug_fixture.h"

namespace {

// Reads the number after "memory unfreed " in the NX session report; 15 is the length of that
// text. A report without it gives -1, so a test that expects 0 fails instead of passing by
// accident. Tests call it last, to see that the readers gave back the memory they got from NX.
long unfreed() {
  const std::string r = nxk_session_report();
  const size_t at = r.find("memory unfreed ");
  return at == std::string::npos ? -1 : std::atol(r.c_str() + at + 15);
}

// Fixture for the tolerance feature readers. The builders make size tolerances, directed
// dimensions, datums and frames on three faces of a solid block, a test reads them into `block`,
// and `dim`, `rels` and `rel_ids` look at the slots. `count` is a member that starts at 2, so
// several reads in one test carry on where the last one stopped.
struct gdt_info : ug_fixture {
  gco_block block;
  tag_t faces[3] = {0, 0, 0};
  int count = 2;
  void SetUp() override {
    ug_fixture::SetUp();
    // Several tests look for lines in the log, so debug output is switched on before anything is
    // read.
    progress_log.debug = 1;
    reset_ug_read_state();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t feat = 0, body = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
    nx_list_p list = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_MODL_ask_list_item(list, i, &faces[i]), 0);
    ASSERT_EQ(UF_MODL_delete_list(&list), 0);
    // Two slots in use before the reader's, their ids not their indices.
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    for (int i = 0; i < 2; ++i) {
      block.slots[i].id = 900 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 2;
  }
  void TearDown() override {
    free_gco_block(&block);
    // Tests change these global options, and an ASSERT may end a test before it could restore
    // them. Assigning fresh records puts back every field, whichever one was changed.
    write_options = write_options_rec{};
    nx_read_options = nx_read_options_rec{};
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // The result points into `on`, which is why the vector comes by reference. The caller has to
  // keep it alive and unchanged in length until the NX create call is done.
  nx_gdt_feature feature_on(std::vector<tag_t>& on, int flag = 0) {
    nx_gdt_feature f;
    EXPECT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
    f.num_faces = static_cast<int>(on.size()), f.faces = on.data(), f.flag = flag;
    return f;
  }
  nx_gdt_size size(int kind, double nominal, double upper, double lower) {
    nx_gdt_size z;
    EXPECT_EQ(UF_GDT_init(UF_GDT_SIZE, &z), 0);
    z.kind = kind, z.nominal = nominal, z.upper = upper, z.lower = lower;
    return z;
  }
  // The faces come by value, so the vector lives until this function returns, past the create
  // call. The tolerances are fixed at 0.1 and -0.2.
  tag_t size_feature(std::vector<tag_t> on, int kind, double nominal, int flag = 0) {
    nx_gdt_feature f = feature_on(on, flag);
    nx_gdt_size z = size(kind, nominal, 0.1, -0.2);
    tag_t t = 0, st = 0;
    EXPECT_EQ(UF_GDT_create_size_tolerance(&f, &z, &t, &st), 0);
    return t;
  }
  // Gives the feature a directed dimension with tolerances 0.3 and -0.4. They differ from those of
  // `size_feature`, so a test can tell which of the two sizes a record was filled from.
  void directed(tag_t feature, int type, std::vector<tag_t> on, double nominal) {
    nx_gdt_directed d;
    EXPECT_EQ(UF_GDT_init(UF_GDT_DIRECTED, &d), 0);
    d.type = type, d.num = static_cast<int>(on.size()), d.entities = on.data();
    d.size = size(3, nominal, 0.3, -0.4);
    EXPECT_EQ(UF_GDT_set_directed_dimension(feature, &d), 0);
  }
  tag_t datum(const char* label, tag_t face) {
    std::vector<tag_t> on = {face};
    nx_gdt_feature f = feature_on(on);
    std::string l = label;
    nx_gdt_datum d;
    EXPECT_EQ(UF_GDT_init(UF_GDT_DATUM, &d), 0);
    d.label = l.data();
    tag_t t = 0;
    EXPECT_EQ(UF_GDT_create_datum_identifier(&f, &d, &t), 0);
    return t;
  }
  // A frame row of tolerance `value` referencing up to three datums (0: none).
  static nx_gdt_row row(double value, tag_t a = 0, tag_t b = 0, tag_t c = 0) {
    nx_gdt_row r;
    UF_GDT_init(UF_GDT_ROW, &r);
    r.tolerance.value = value;
    // The position decides the precedence: 5201 for the first, 5202 for the second, 5203 for the
    // third. A 0 leaves its place empty and the later ones do not move up, so row(0.2, 0, b) has a
    // secondary datum and no primary.
    const tag_t refs[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
      if (refs[k]) r.refs[k].precedence = 5201 + k, r.refs[k].datum = refs[k];
    return r;
  }
  // Returns the feature's tag. The frame has a tag of its own, handed out through fcf_tag if the
  // caller asks for it.
  tag_t frame_feature(std::vector<tag_t> on, std::vector<nx_gdt_row> rows, tag_t* fcf_tag = nullptr) {
    nx_gdt_feature f = feature_on(on);
    nx_gdt_fcf fcf;
    EXPECT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
    fcf.characteristic = 1, fcf.num_rows = static_cast<int>(rows.size()), fcf.rows = rows.data();
    tag_t t = 0, frame = 0;
    EXPECT_EQ(UF_GDT_create_fcf(&f, &fcf, &t, &frame), 0);
    if (fcf_tag) *fcf_tag = frame;
    return t;
  }
  gco::dimension2* dim(int i) { return static_cast<gco::dimension2*>(block.slots[i].record); }
  std::vector<relation_entry> rels(int i) {
    std::vector<relation_entry> r;
    for (int k = 0; block.slots[i].rels && k < block.slots[i].rels->count; ++k) r.push_back(block.slots[i].rels->entries[k]);
    return r;
  }
  // Keeps the stored order, so comparing the result with a list checks the order as well as the
  // members.
  std::vector<int> rel_ids(int i, int code) {
    std::vector<int> out;
    for (const relation_entry& e : rels(i))
      if (e.code == code) out.push_back(e.id);
    return out;
  }
  // Slot and relation ids are plain ints, so tags are converted before they are compared with
  // them.
  static int t(tag_t x) { return static_cast<int>(x); }
};

TEST_F(gdt_info, SizeToleranceAloneIsOneRecordWithItsCode) {
  const struct {
    // Kind 3 gives the symbol for 5020, kind 2 the one for 5022. Kind 1 with flag 3 gives 5022 as
    // well, and that flag also adds a 1025 relation.
    int kind, flag, code;
  } cases[] = {{3, 0, 5020}, {2, 0, 5022}, {1, 3, 5022}};
  for (const auto& c : cases) {
    const tag_t f = size_feature({faces[0], faces[1]}, c.kind, 12.5, c.flag);
    // The cases share one block, so the record under test is at 2, then 3, then 4.
    const int before = count;
    EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
    ASSERT_EQ(count, before + 1) << c.kind;
    const int r = before;
    EXPECT_EQ(block.slots[r].id, t(f));
    EXPECT_EQ(block.slots[r].header->type, GCO_DIMENSION2);
    ASSERT_EQ(dim(r)->dim_type, 10);
    ASSERT_EQ(dim(r)->nvals, 1);
    EXPECT_EQ(dim(r)->value[0], 12.5);
    EXPECT_EQ(dim(r)->upper_tol_value[0], 0.1);
    EXPECT_EQ(dim(r)->lower_tol_value[0], -0.2);
    EXPECT_EQ(dim(r)->text[0]->stxt[0]->string->gco_chars[0], gdt_symbol_char(c.code)) << c.kind;
    EXPECT_EQ(rel_ids(r, 1022), (std::vector<int>{t(faces[0]), t(faces[1])}));
    // A marked feature's record leads with the marker relation.
    EXPECT_EQ(rel_ids(r, 1025).size(), c.flag == 3 ? 1u : 0u);
  }
  EXPECT_FALSE(logged("Unprocessed gdt tolerance type"));
  EXPECT_EQ(unfreed(), 0);
}

TEST_F(gdt_info, DirectedDimensionFacesMoveToRelationsInBothSizeRecords) {
  // A size tolerance and a directed dimension: types 6 and 9, the size branch once for each.
  const struct {
    int type, code;
  } cases[] = {{1, 5023}, {0, 5021}};
  for (const auto& c : cases) {
    const tag_t f = size_feature({faces[0], faces[1], faces[2]}, 3, 40.0);
    // The nominal 99 must not turn up in the records: while a size tolerance exists, its 40 is
    // used. The face named here, faces[1], moves from the 1022 relations to 1026, leaving faces[0]
    // and faces[2] under 1022.
    directed(f, c.type, {faces[1]}, 99.0);
    const int before = count;
    EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
    ASSERT_EQ(count, before + 2);
    // Both records are complete: each has the feature's tag, symbol, value and relations, so
    // neither needs the other to be understood.
    for (int r = before; r < count; ++r) {
      EXPECT_EQ(block.slots[r].id, t(f));
      EXPECT_EQ(dim(r)->text[0]->stxt[0]->string->gco_chars[0], gdt_symbol_char(c.code));
      EXPECT_EQ(dim(r)->value[0], 40.0);  // the size tolerance's, not the directed one's
      EXPECT_EQ(rel_ids(r, 1022), (std::vector<int>{t(faces[0]), t(faces[2])}));
      EXPECT_EQ(rel_ids(r, 1026), (std::vector<int>{t(faces[1])}));
    }
  }
  EXPECT_TRUE(logged("UF_GDT_ask_directed_dimension for "));
  EXPECT_EQ(unfreed(), 0);
}

TEST_F(gdt_info, DirectedDimensionWithoutSizeToleranceTakesItsOwnSize) {
  // A datum feature given a directed dimension: no size tolerance to read values from.
  const tag_t a = datum("A", faces[0]);
  directed(a, 1, {faces[0]}, 77.0);
  EXPECT_EQ(RD_GDT_info_UG(a, 1, &block, &count), 0);
  // The size record, then the datum feature.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(dim(2)->dim_type, 10);
  EXPECT_EQ(dim(2)->value[0], 77.0);
  EXPECT_EQ(dim(2)->upper_tol_value[0], 0.3);
  EXPECT_EQ(dim(2)->lower_tol_value[0], -0.4);
  EXPECT_EQ(dim(2)->text[0]->stxt[0]->string->gco_chars[0], gdt_symbol_char(5023));
  // The datum's one face is also the face of the directed dimension, so it is listed under 1026
  // and nothing is left for 1022.
  EXPECT_TRUE(rel_ids(2, 1022).empty());
  EXPECT_EQ(rel_ids(2, 1026), (std::vector<int>{t(faces[0])}));
  EXPECT_EQ(dim(3)->dim_type, 11);
  EXPECT_EQ(block.slots[3].id, t(a));
}

TEST_F(gdt_info, SizeAndFramesGiveARecordPerFrameTheFirstWithTheSize) {
  tag_t first = 0;
  // The feature ends up with two frames: this one with two rows, and another with one row added
  // below. The size tolerance is added last but still comes first in the record.
  const tag_t f = frame_feature({faces[0]}, {row(0.05), row(0.02)}, &first);
  nx_gdt_fcf more;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FCF, &more), 0);
  std::vector<nx_gdt_row> rows = {row(0.3)};
  more.characteristic = 2, more.num_rows = 1, more.rows = rows.data();
  tag_t second = 0, st = 0;
  ASSERT_EQ(UF_GDT_add_fcf(f, &more, &second), 0);
  nx_gdt_size z = size(3, 8.0, 0.1, -0.1);
  ASSERT_EQ(UF_GDT_add_size_tolerance(f, &z, &st), 0);
  // Shown by a note: each frame's display text, read behind the size tolerance's.
  std::string text = "FRAME";
  char* lines[] = {text.data()};
  const double o[3] = {10, 20, 0};
  tag_t note = 0, instance = 0;
  ASSERT_EQ(UF_DRF_create_note(1, lines, o, 0, &note), 0);
  // The instance is attached to the feature and not to one of its frames, so both frame records
  // get the note's text.
  ASSERT_EQ(UF_GDT_create_instance(1, f, 0, note, o, o, &instance), 0);
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  // Two records for two frames, in slots 2 and 3. The size tolerance gets no record of its own but
  // shares the first frame's, whose values are 8.0, 0.05 and 0.02.
  ASSERT_EQ(count, 4);
  // The first record has one text more, the size tolerance's symbol, and it stands at text[0]
  // ahead of the display text.
  ASSERT_EQ(dim(2)->ntext, dim(3)->ntext + 1);
  ASSERT_GT(dim(3)->ntext, 0);
  double corner[3], length = 0, height = 0;  // the note's text starts at its box's left
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(note, corner, &length, &height), 0);
  EXPECT_NEAR(dim(3)->text[0]->origin[0], corner[0], 1e-9);
  // The slot after the last record was used for reading the display instance, and it must be left
  // empty again for the next reader.
  EXPECT_EQ(block.slots[4].record, nullptr);
  ASSERT_EQ(dim(2)->nvals, 3);  // the size tolerance as frame 1, then the two rows
  EXPECT_EQ(dim(2)->value[0], 8.0);
  EXPECT_EQ(dim(2)->value[1], 0.05);
  EXPECT_EQ(dim(2)->value[2], 0.02);
  EXPECT_EQ(dim(2)->text[0]->stxt[0]->string->gco_chars[0], gdt_symbol_char(5020));
  ASSERT_EQ(dim(3)->nvals, 1);
  EXPECT_EQ(dim(3)->value[0], 0.3);
  // A frame with a single row has no 1024 relation, since that one stands between rows.
  EXPECT_TRUE(rel_ids(3, 1024).empty());
  for (int r : {2, 3}) EXPECT_EQ(block.slots[r].id, t(f));
  EXPECT_TRUE(logged("Number of frames 2 - ngco 3\n"));
  EXPECT_TRUE(logged("Number of frames 2 - ngco 3 after processing\n"));
  EXPECT_EQ(unfreed(), 0);
}

TEST_F(gdt_info, FrameDatumsReadOnceAndAMultipleDatumGroupKeepsItsPlace) {
  const tag_t a = datum("A", faces[0]);
  const tag_t b = datum("B", faces[1]);
  std::vector<tag_t> on = {faces[2]};
  nx_gdt_feature mf = feature_on(on);
  tag_t members[2] = {a, b};
  nx_gdt_multiple m;
  ASSERT_EQ(UF_GDT_init(UF_GDT_MULTIPLE, &m), 0);
  m.num = 2, m.datums = members;
  tag_t multiple = 0;
  ASSERT_EQ(UF_GDT_create_datum_multiple(&mf, &m, &multiple), 0);
  // A read first as its datum identifier, the multiple datum as a group (B read with it).
  EXPECT_EQ(RD_GDT_info_UG(a, 1, &block, &count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(dim(2)->dim_type, 11);
  const int group = RD_GDT_datum_UG(multiple, &block, &count);
  ASSERT_EQ(group, 4);
  ASSERT_EQ(block.slots[4].header->type, GCO_GROUP);
  // The datum identifier again: not read again.
  EXPECT_EQ(RD_GDT_info_UG(a, 1, &block, &count), 0);
  EXPECT_EQ(count, 5);
  // A frame: primary A, secondary the multiple datum, no tertiary; then B alone.
  const tag_t f = frame_feature({faces[0]}, {row(0.1, a, multiple), row(0.2, 0, b)});
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  ASSERT_EQ(count, 6);  // nothing read again
  // The relations name slots: A at 2, the group at 4, B at 3. The multiple datum is referred to as
  // one group and is not broken up into its members.
  EXPECT_EQ(rel_ids(5, 1023), (std::vector<int>{2, 4, 3}));
  EXPECT_EQ(rel_ids(5, 1024).size(), 1u);
  EXPECT_EQ(dim(5)->value[1], 0.2);
  EXPECT_EQ(unfreed(), 0);
}

TEST_F(gdt_info, InstanceGraphicsMergedIntoTheRecordAndThePendingSlotEmptied) {
  const tag_t f = size_feature({faces[0]}, 3, 5.0);
  nx_curve_line l;
  // The start (1, 2) and end (4, 6) share no coordinate, so swapped ends or axes would show in the
  // checks below.
  l.start_point[0] = 1, l.start_point[1] = 2;
  l.end_point[0] = 4, l.end_point[1] = 6;
  tag_t line = 0, instance = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  const double o[3] = {0, 0, 0};
  ASSERT_EQ(UF_GDT_create_instance(1, f, 0, line, o, o, &instance), 0);
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  // The instance was read into slot 3 and its graphics moved into slot 2. The emptied slot is not
  // counted, so count is 3 and not 4.
  ASSERT_EQ(count, 3);
  ASSERT_EQ(dim(2)->ngraphics, 1);
  const gco::graphics_line& g = dim(2)->graphics[0]->dim_graphics.dim_line;
  EXPECT_EQ(g.start.x, 1.0);
  EXPECT_EQ(g.end.y, 6.0);
  EXPECT_TRUE(logged("Graphics reset for dimension2 id 2\n"));
  EXPECT_EQ(block.slots[3].record, nullptr);
  EXPECT_EQ(unfreed(), 0);
}

TEST_F(gdt_info, InstancePartsTakenOnlyWhereTheRecordLacksThem) {
  auto text = [](double z) {
    gco::Gco_char_block2* b = create_dim2_char_block(0);
    // The 1 and -1 cancel, so the sum of the orient elements is `z` alone, although the matrix is
    // not empty.
    b->orient[0][0] = 1, b->orient[1][1] = -1, b->orient[2][2] = z;
    return b;
  };
  auto graphic = [](double x) {
    gco::graphics* g = new gco::graphics();
    g->sub_type = 0;
    g->dim_graphics.dim_line = {{x, 0}, {x, 1}};
    return g;
  };
  const struct {
    bool r_graphics, r_text;
    // The sum decides whether the record's own text counts as present: at 0.05 or -0.09 it is
    // replaced by the instance's, at 0.2 or 1.0 it stays.
    double r_z;  // R's orient sums to r_z
    int with_symbols;
    // Three separate rules: graphics are taken if the record has none, symbols if with_symbols is
    // set, and texts if the record has no text or one whose orient sums below 0.1.
    bool take_graphics, take_symbols, take_texts;
  } cases[] = {
      {false, false, 0, 1, true, true, true},
      {true, true, 1.0, 1, false, true, false},
      {true, true, 0.05, 0, false, false, true},   // an orient summing below 0.1
      {false, true, -0.09, 1, true, true, true},
      {false, true, 0.2, 0, true, false, false},
  };
  for (const auto& c : cases) {
    gco::dimension2* r = create_dimension2(0);
    gco::dimension2* t = create_dimension2(0);
    if (c.r_graphics) {
      r->graphics = new gco::graphics*[1]{graphic(7)};
      r->ngraphics = 1;
    }
    if (c.r_text) append_dim2_text(r, text(c.r_z));
    t->graphics = new gco::graphics*[2]{graphic(1), graphic(2)};
    t->ngraphics = 2;
    t->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol()};
    t->nsymbols = 1;
    append_dim2_text(t, text(5));
    take_gdt_instance_parts(r, 9, t, c.with_symbols);
    EXPECT_EQ(r->ngraphics, c.take_graphics ? 2 : c.r_graphics ? 1 : 0);
    EXPECT_EQ(r->nsymbols, c.take_symbols ? 1 : 0);
    // A taken text replaces the old one instead of joining it, so there is one text in every case
    // that has any.
    ASSERT_EQ(r->ntext, c.take_texts || c.r_text ? 1 : 0);
    if (r->ntext) {
      EXPECT_EQ(r->text[0]->orient[2][2], c.take_texts ? 5.0 : c.r_z);
    }
    // Taken graphics leave the instance, which is then down to 0. Both records can be freed below
    // without a graphic being freed twice.
    EXPECT_EQ(t->ngraphics, c.take_graphics ? 0 : 2);
    free_dimension2(&r);
    free_dimension2(&t);
  }
}

TEST_F(gdt_info, TypeNamesAndTheUnprocessedLine) {
  const struct {
    int type;
    // The names start with a blank because the log line strings them together without adding one.
    const char* name;
  } names[] = {{0, " UF_GDT_DATUM_TARGET_POINT_TYPE"},
               {2, " Unknown tolerance type 2"},
               {5, " UF_GDT_GEOMETRIC_TOLERANCE_TYPE"},
               {13, " UF_GDT_LIMITS_AND_FITS_TOLERANCE_TYPE"},
               {15, " UF_GDT_DATUM_TARGET_USER_DEFINED_TYPE"},
               {16, " Unknown tolerance type 16"},
               {-1, " Unknown tolerance type -1"}};
  for (const auto& n : names) {
    char got[50];
    gdt_tolerance_type_name(n.type, got);
    EXPECT_STREQ(got, n.name);
  }
  const tag_t f = size_feature({faces[0]}, 3, 1.0);
  // Nothing processed: the list of names, at most 197 characters of whole names.
  const std::string wall = " UF_GDT_WALL_THICKNESS_TYPE";
  // Sets the types the next query gives, in place of the feature's own. Neither 11 nor 2 leads to
  // a record, so count stays at 2 and both names are logged.
  ASSERT_EQ(nxk_answer("UF_GDT_ask_tolerance_types", {11, 2}), 0);
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(logged("Unprocessed gdt tolerance type " + wall + " Unknown tolerance type 2\n")) << log();
  std::string seven;
  // The name is 27 characters long with its blank. Seven make 189, and an eighth would make 216,
  // over the limit of 197, so two of the nine types are left out whole.
  for (int i = 0; i < 7; ++i) seven += wall;
  ASSERT_EQ(nxk_answer("UF_GDT_ask_tolerance_types", std::vector<double>(9, 11)), 0);
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  EXPECT_TRUE(logged("Unprocessed gdt tolerance type " + seven + "\n"));
  // Something processed: no line.
  const size_t before = log().size();
  // One processed type is enough to keep the line out, even though 11 is in the list again.
  ASSERT_EQ(nxk_answer("UF_GDT_ask_tolerance_types", {11, 6}), 0);
  EXPECT_EQ(RD_GDT_info_UG(f, 1, &block, &count), 0);
  EXPECT_EQ(count, 4);  // with a size tolerance every type runs the size branch
  EXPECT_EQ(log().find("Unprocessed", before), std::string::npos);
}

TEST_F(gdt_info, ErrorLineCutsTheNameTo79) {
  const double at[3] = {0, 0, 0};
  tag_t p = 0, q = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &p), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &q), 0);
  std::string name;
  for (int i = 0; i < 100; ++i) name.push_back(static_cast<char>('a' + i % 26));
  ASSERT_EQ(UF_OBJ_set_name(p, name.c_str()), 0);
  report_ug_id_error(p, "GD+T Information");
  // An object without a name: the word "ident" is left out along with the name, not followed by a
  // blank.
  report_ug_id_error(q, "GD+T Information");
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(p) + " ident " + name.substr(0, 79) +
                     " type GD+T Information\n"));
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(q) + " type GD+T Information\n"));
}

// Stroked instances in slots first.. of a block, merged.
struct gdt_stroke_merge : gdt_info {
  // Slot 2 stays empty below the first stroked record, so the merge has to work from the index it
  // is given and not from the start of the block.
  static constexpr int kFirst = 3;
  // A stroked record at slot i: one line at x, its first text's orient identity but for
  // element (0, 1) = tilt, its origin z.
  void stroked(int i, double x, double tilt, double z, const char* unicode = nullptr) {
    // Grows by just what is missing: the second argument is the number of slots to add, not the
    // new size.
    if (i >= block.capacity) {
      ASSERT_EQ(grow_gco_block(&block, i + 1 - block.capacity), 0);
    }
    gco::dimension2* d = create_dimension2(0);
    d->sub_type = 99;
    gco::Gco_char_block2* b = create_dim2_char_block(0);
    for (int k = 0; k < 3; ++k) b->orient[k][k] = 1.0;
    b->orient[0][1] = tilt;
    b->origin[2] = z;
    append_dim2_text(d, b);
    gco::graphics* g = new gco::graphics();
    g->type = 12;
    // A line of length 1 starting at `x`, which keeps the expected length and centre of a merged
    // record easy to work out.
    g->dim_graphics.dim_line = {{x, 0}, {x + 1, 0}};
    d->graphics = new gco::graphics*[1]{g};
    d->ngraphics = 1;
    gco_slot& s = block.slots[i];
    s.id = 700 + i;
    s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    s.record = d;
    // The count is only ever raised here, so a slot can be filled again without cutting off the
    // ones behind it.
    if (block.count <= i) block.count = i + 1;
    if (unicode) {
      ASSERT_EQ(append_pmi_unicode_attr(&block, i, unicode), 0);
    }
  }
  // A conic entity at slot i, as a tilted render arc of the record before leaves it.
  void conic_after(int i) {
    if (i >= block.capacity) {
      ASSERT_EQ(grow_gco_block(&block, i + 1 - block.capacity), 0);
    }
    // The record that refers to the conic must be in the slot right before it, so `stroked` has to
    // be called for i - 1 first.
    gco::dimension2* owner = dim(i - 1);
    gco::graphics* g = new gco::graphics();
    g->type = 11;
    g->sub_type = 2;
    // The graphic finds its conic by slot index, so this number has to change whenever the conic
    // moves to another slot.
    g->dim_graphics.dim_conic = i;
    gco::graphics** list = new gco::graphics*[owner->ngraphics + 1];
    for (int k = 0; k < owner->ngraphics; ++k) list[k] = owner->graphics[k];
    list[owner->ngraphics] = g;
    // Frees the old array of pointers only; the graphics themselves live on in the new one.
    delete[] owner->graphics;
    owner->graphics = list;
    ++owner->ngraphics;
    gco_slot& s = block.slots[i];
    // A conic's id is its own slot index, unlike the records made by `stroked`, so a move has to
    // renumber it too.
    s.id = i;
    s.header = create_entity_header(600, GCO_CONIC, 1, 'm', 'y', 'y', 'g');
    s.record = new gco::conic();
    block.count = i + 1;
  }
};

TEST_F(gdt_stroke_merge, OnePlaneMergesIntoTheFirst) {
  write_options.pmi_attr = 1;
  stroked(kFirst, 0, 0, 2.0, "A");
  // The origin is 5e-5 off in z, which still counts as the same plane; the next test shows that
  // 2e-4 does not.
  stroked(kFirst + 1, 5, 0, 2.0 + 5e-5, "B");
  count = kFirst + 2;
  // Slots 3 and 4 become one record in slot 3. Both counts drop from 5 to 4, and slot 4 is left
  // without header and record.
  EXPECT_EQ(merge_gdt_stroked_instances(&block, kFirst, &count), 1);
  EXPECT_EQ(count, kFirst + 1);
  EXPECT_EQ(block.count, kFirst + 1);
  ASSERT_EQ(dim(kFirst)->ngraphics, 2);
  EXPECT_EQ(dim(kFirst)->graphics[1]->dim_graphics.dim_line.start.x, 5.0);
  EXPECT_EQ(block.slots[kFirst + 1].header, nullptr);
  EXPECT_EQ(block.slots[kFirst + 1].record, nullptr);
  std::string text;
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&block, kFirst, text), 0);
  // The two strings are joined by a backslash and an x, two real characters here and not an
  // escape.
  EXPECT_EQ(text, "A\\xB");
  EXPECT_TRUE(logged("INFO : Merging dim (4) unicode attr str 'B' to dim (3)\n"));
  double length = 0, cog[3] = {0, 0, 0};
  ASSERT_EQ(get_pmi_polyline_len_cog(&block, kFirst, &length, cog), 1);
  EXPECT_NEAR(length, 2.0, 1e-12);  // both unit lines
  // The centre is weighted by length: (0.5 * 1 + 5.5 * 1) / 2 = 3.
  EXPECT_NEAR(cog[0], 3.0, 1e-12);  // midway between x 0.5 and 5.5
}

TEST_F(gdt_stroke_merge, OffPlaneInstancesStayApart) {
  const struct {
    double tilt, z;
    const char* line;
  } cases[] = {{2e-5, 0, "INFO : GDT multiple instances on different planes - no merging of instances done\n"},
               {0, 2e-4, "INFO : GDT multiple instances on different (parallel) planes - no merging of instances done\n"}};
  for (const auto& c : cases) {
    stroked(kFirst, 0, 0, 0);
    stroked(kFirst + 1, 5, c.tilt, c.z);
    count = kFirst + 2;
    EXPECT_EQ(merge_gdt_stroked_instances(&block, kFirst, &count), 0);
    EXPECT_EQ(count, kFirst + 2);
    EXPECT_EQ(dim(kFirst)->ngraphics, 1);
    ASSERT_NE(dim(kFirst + 1), nullptr);
    EXPECT_TRUE(logged(c.line));
    // Empties both slots so the next case can fill the same ones again.
    for (int i : {kFirst, kFirst + 1}) delete_gco_entity(block.slots, i);
  }
  // A record without a text block has no plane: kept apart, nothing read past its texts.
  stroked(kFirst, 0, 0, 0);
  stroked(kFirst + 1, 5, 0, 0);
  ASSERT_EQ(remove_dim2_text(dim(kFirst + 1), 0), 0);
  count = kFirst + 2;
  EXPECT_EQ(merge_gdt_stroked_instances(&block, kFirst, &count), 0);
  EXPECT_EQ(count, kFirst + 2);
  EXPECT_EQ(dim(kFirst)->ngraphics, 1);
}

TEST_F(gdt_stroke_merge, ConicOfTheSecondInstanceKeptAfterTheFirst) {
  stroked(kFirst, 0, 0, 0);
  stroked(kFirst + 1, 5, 0, 0);
  // The slots now hold the first record at 3, the second at 4 and the second's conic at 5.
  conic_after(kFirst + 2);
  count = kFirst + 3;
  EXPECT_EQ(merge_gdt_stroked_instances(&block, kFirst, &count), 1);
  // The second record goes away and its conic moves down from 5 to 4, so count falls from 6 to 5.
  EXPECT_EQ(count, kFirst + 2);
  EXPECT_EQ(block.count, kFirst + 2);
  ASSERT_EQ(dim(kFirst)->ngraphics, 3);
  const gco::graphics* g = dim(kFirst)->graphics[2];
  EXPECT_EQ(g->sub_type, 2);
  // The reference follows the move. Had it stayed at 5, it would point at a slot that is now
  // empty.
  EXPECT_EQ(g->dim_graphics.dim_conic, kFirst + 1);
  const gco_slot& s = block.slots[kFirst + 1];
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_CONIC);
  EXPECT_EQ(s.id, kFirst + 1);
  EXPECT_EQ(block.slots[kFirst + 2].header, nullptr);
}

TEST_F(gdt_info, StrokedInLinkedModeTooTwoInstancesOnOnePlaneMerged) {
  // Mode 3 reads the data and strokes: the stroke reader strokes the instances whatever the
  // mode, their records counted, then merged into the first.
  nx_read_options.read_pmi = 3;
  const tag_t f = size_feature({faces[0]}, 3, 5.0);
  std::string row = "X";
  char* rows[] = {row.data()};
  // Both notes lie at z = 0 with the same orientation, so their planes agree and the instances can
  // be merged.
  for (double x : {10.0, 40.0}) {
    const double o[3] = {x, 20, 0};
    tag_t note = 0, instance = 0;
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
    ASSERT_EQ(UF_GDT_create_instance(1, f, 0, note, o, o, &instance), 0);
  }
  EXPECT_EQ(RD_GDT_stroke_info_UG(f, 1, &block, &count), 0);
  // Two records were stroked but one remains, so count has gone up by one and slot 3 is empty
  // again.
  ASSERT_EQ(count, 3) << log();
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(dim(2)->sub_type, 99);
  // The strokes of both notes, each near its own origin.
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < dim(2)->ngraphics; ++i) {
    const gco::graphics* g = dim(2)->graphics[i];
    // Other sub types keep something else in dim_graphics, such as a conic's slot index, so
    // dim_line may be read for sub_type 0 only.
    if (g->sub_type != 0) continue;
    lo = std::min(lo, g->dim_graphics.dim_line.start.x);
    hi = std::max(hi, g->dim_graphics.dim_line.start.x);
  }
  // 25 is halfway between the notes at 10 and 40. If the strokes of either note were lost in the
  // merge, one of these two checks would fail.
  EXPECT_LT(lo, 25.0);
  EXPECT_GT(hi, 38.0);
  EXPECT_EQ(block.slots[3].record, nullptr);
  EXPECT_TRUE(logged("\nINFO : Processing GDT tag " + std::to_string(f) + "\n"));
  EXPECT_EQ(unfreed(), 0);
}

}  // namespace

namespace {

TEST_F(gdt_info, FailedTypeQueryListsTheInstanceTagsAndStrokesNothing) {
  const tag_t f = size_feature({faces[0]}, 3, 5.0);
  std::string row = "X";
  char* rows[] = {row.data()};
  const double o[3] = {10, 20, 0};
  tag_t note = 0, instance = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  ASSERT_EQ(UF_GDT_create_instance(1, f, 0, note, o, o, &instance), 0);
  // Makes the type query fail, while the instances of the feature can still be asked for.
  ASSERT_EQ(nxk_fault("UF_GDT_ask_tolerance_types", 1, 990002, 0), 0);
  // The failed query is not passed on as an error: the result is 0, and count stays at 2 because
  // nothing is stroked.
  EXPECT_EQ(RD_GDT_stroke_info_UG(f, 1, &block, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(logged("UF_GDT_ask_tol_feat_instance returns 1 instances\n"));
  // With no types to list, the instance's tag stands after "type" in this line, and both
  // requirement flags are 0.
  EXPECT_TRUE(logged("INFO : Tolerance Feature (" + std::to_string(f) + ") type " + std::to_string(instance) +
                     ", datum_target_area_req = 0, size_dim_req = 0\n"))
      << log();
  EXPECT_EQ(unfreed(), 0);
}

}  // namespace
