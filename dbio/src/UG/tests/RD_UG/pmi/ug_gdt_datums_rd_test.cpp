// NX GD&T datums read into datum feature and datum target dimension2s, and multiple datums
// into groups that reuse the datums read before.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_datums_rd.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Fixture for reading NX datums into a gco_block. SetUp makes a solid block in a new metric part,
// keeps the tags of two of its faces and fills slots 0 and 1, so the first slot a reader can take
// is 2. Tests build their input with `datum`, call the reader, then look at the slots through
// `rels`, `dim` and `text_of`.
struct ug_gdt_datums_rd : ug_fixture {
  gco_block block;
  tag_t faces[2] = {0, 0};
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t feat = 0, body = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
    nx_list_p list = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(UF_MODL_ask_list_item(list, i, &faces[i]), 0);
    ASSERT_EQ(UF_MODL_delete_list(&list), 0);
    // Two slots in use before the datums, their ids not their indices.
    ASSERT_EQ(grow_gco_block(&block, 2), 0);
    for (int i = 0; i < 2; ++i) {
      // Ids 900 and 901 differ from the indices 0 and 1, so a result that mixes up id and index
      // gives a wrong number.
      block.slots[i].id = 900 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 2;
  }
  void TearDown() override {
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  // Makes a datum identifier on faces[face]. The label is copied into a local string because
  // d.label takes a writable char pointer; it has to live until the create call returns. EXPECT is
  // used because a gtest ASSERT cannot stand in a function that returns a value.
  tag_t datum(const char* label, int face) {
    nx_gdt_feature f;
    EXPECT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
    f.num_faces = 1, f.faces = &faces[face];
    nx_gdt_datum d;
    EXPECT_EQ(UF_GDT_init(UF_GDT_DATUM, &d), 0);
    std::string l = label;
    d.label = l.data();
    tag_t t = 0;
    EXPECT_EQ(UF_GDT_create_datum_identifier(&f, &d, &t), 0);
    return t;
  }
  // A slot without relations has a null rels, which gives an empty vector.
  std::vector<relation_entry> rels(int i) {
    std::vector<relation_entry> r;
    for (int k = 0; block.slots[i].rels && k < block.slots[i].rels->count; ++k) r.push_back(block.slots[i].rels->entries[k]);
    return r;
  }
  gco::dimension2* dim(int i) { return static_cast<gco::dimension2*>(block.slots[i].record); }
  // Reads the first sub text of the first text, bounded by nchars rather than by a terminator.
  // Each character is narrowed to char, which is enough for plain labels such as "A1".
  std::string text_of(int i) {
    std::string s;
    const gco::dim2_string* g = dim(i)->text[0]->stxt[0]->string;
    for (int k = 0; k < g->nchars; ++k) s.push_back(static_cast<char>(g->gco_chars[k]));
    return s;
  }
};

TEST_F(ug_gdt_datums_rd, DatumWithTargetsBecomesADatumFeature) {
  const tag_t a = datum("A", 0);
  const double at[3] = {1, 2, 3}, at2[3] = {4, 5, 6};
  tag_t p1 = 0, p2 = 0, tp_tag = 0, tl_tag = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &p1), 0);
  ASSERT_EQ(UF_CURVE_create_point(at2, &p2), 0);
  nx_gdt_target_point tp;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_POINT, &tp), 0);
  tp.point = p1, tp.datum = a, tp.number = 1;
  tp.position[0] = 1, tp.position[1] = 2, tp.position[2] = 3;
  ASSERT_EQ(UF_GDT_create_target_point(&tp, &tp_tag), 0);
  nx_gdt_target_line tl;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_LINE, &tl), 0);
  tl.point1 = p1, tl.point2 = p2, tl.datum = a, tl.number = 2;
  ASSERT_EQ(UF_GDT_create_target_line(&tl, &tl_tag), 0);

  // Goes in as the next free slot and comes back as the one after the last slot filled: two for
  // the point target, three for the line target and one for the datum take it from 2 to 8.
  int count = 2;
  const int id = RD_GDT_datum_UG(a, &block, &count);
  // Point target at 2 (its point at 3), line target at 4 (points 5, 6), the datum at 7.
  ASSERT_EQ(id, 7);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(block.count, 8);
  EXPECT_EQ(block.slots[7].id, static_cast<int>(a));
  EXPECT_EQ(dim(7)->dim_type, 11);
  EXPECT_EQ(text_of(7), "A");
  EXPECT_EQ(dim(2)->dim_type, 12);
  EXPECT_EQ(dim(2)->sub_type, 5207);
  // A target's text is its datum's label followed by its own number, here "A" and 1.
  EXPECT_EQ(text_of(2), "A1");
  EXPECT_EQ(dim(4)->sub_type, 5206);
  EXPECT_EQ(text_of(4), "A2");
  // The ids in these relations are of two kinds: 1022 holds the NX tag of the face, 1027 the slot
  // index of a target.
  const std::vector<relation_entry> r = rels(7);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].code, 1022);
  EXPECT_EQ(r[0].id, static_cast<int>(faces[0]));
  EXPECT_EQ(r[1].code, 1027);
  EXPECT_EQ(r[1].id, 2);
  EXPECT_EQ(r[2].code, 1027);
  EXPECT_EQ(r[2].id, 4);
}

TEST_F(ug_gdt_datums_rd, MultipleDatumReusesDatumsReadBefore) {
  const tag_t a = datum("A", 0);
  const tag_t b = datum("B", 1);
  int count = 2;
  ASSERT_EQ(RD_GDT_datum_UG(a, &block, &count), 2);
  // A stands in the list twice. The group keeps both the order and the repeat, giving ent_ids 2,
  // 3, 2, while A still has the one slot it got when it was read alone.
  tag_t members[3] = {a, b, a};
  nx_gdt_feature f;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
  f.num_faces = 1, f.faces = &faces[1];
  nx_gdt_multiple m;
  ASSERT_EQ(UF_GDT_init(UF_GDT_MULTIPLE, &m), 0);
  m.num = 3, m.datums = members, m.flag = 1;
  tag_t multiple = 0;
  ASSERT_EQ(UF_GDT_create_datum_multiple(&f, &m, &multiple), 0);
  const int group = RD_GDT_datum_UG(multiple, &block, &count);
  ASSERT_EQ(group, 4);  // B read at 3
  EXPECT_EQ(count, 5);
  EXPECT_EQ(block.slots[4].header->type, GCO_GROUP);
  EXPECT_EQ(block.slots[4].id, static_cast<int>(multiple));
  // A group's record is a detail, so `dim` must not be used on slot 4.
  const gco::detail* g = static_cast<const gco::detail*>(block.slots[4].record);
  ASSERT_EQ(g->num_ents, 3);
  EXPECT_EQ(g->ent_ids[0], 2);
  EXPECT_EQ(g->ent_ids[1], 3);
  EXPECT_EQ(g->ent_ids[2], 2);
  EXPECT_EQ(text_of(3), "B");
}

TEST_F(ug_gdt_datums_rd, NeitherDatumNorMultipleGivesMinusOne) {
  char row[] = "N";
  char* rows[] = {row};
  const double o[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  int count = 2;
  // A note is a valid NX object of the wrong kind: the result is -1 and count stays at 2, so no
  // slot is used up.
  EXPECT_EQ(RD_GDT_datum_UG(note, &block, &count), -1);
  EXPECT_EQ(count, 2);
}

}  // namespace
