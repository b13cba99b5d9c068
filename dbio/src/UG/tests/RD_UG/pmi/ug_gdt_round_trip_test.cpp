// GD&T through a part file: datums (one with a point target), a multiple datum and a frame of
// two rows written by the write leg onto box faces, saved, opened again and read back by the
// reader's datum and frame-row readers: labels, target names and points, faces, tolerance
// type, values and datum references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_datums_rd.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_info_rd.h"
#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "dbio/src/UG/drafting/gdt/gdt_fcf.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

std::vector<tag_t> faces_of(tag_t body) {
  nx_list_p l = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
  int n = 0;
  UF_MODL_ask_list_count(l, &n);
  std::vector<tag_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &out[static_cast<size_t>(i)]);
  UF_MODL_delete_list(&l);
  return out;
}

// A frame row: the characteristic symbol, then the tolerance cell.
gco::Gco_char_block2* row_text(int symbol, const std::string& tolerance) {
  gco::stxt* s = dimtext::stxt(" ");
  s->string->gco_chars[0] = symbol;
  return dimtext::block({s, dimtext::stxt(tolerance)});
}

struct gdt_round_trip : ug_fixture {
  tag_t part = 0;
  ugtest::fixture_block fb;
  gco_block read;  // the reader's block
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    run_status.write_status = 0;
    ASSERT_EQ(grow_gco_block(&read, 4), 0);
  }
  void TearDown() override {
    free_gco_block(&read);
    ug_fixture::TearDown();
  }
  gco_slot& datum(int at, int id, const std::string& label, std::initializer_list<relation_value> rels) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 11;
    d->sub_type = 11111;  // no display instance
    append_dim2_text(d, dimtext::block({dimtext::stxt(label)}));
    gco_slot& s = fb.put(at, id, GCO_DIMENSION2, d);
    s.second_id = -1;
    s.rels = create_relations_1700(rels);
    return s;
  }
  const gco::dimension2* dim(int i) const { return static_cast<const gco::dimension2*>(read.slots[i].record); }
  std::string text_of(int i) const {
    std::string s;
    const gco::dim2_string* g = dim(i)->text[0]->stxt[0]->string;
    for (int k = 0; k < g->nchars; ++k) s.push_back(static_cast<char>(g->gco_chars[k]));
    return s;
  }
  std::vector<relation_entry> rels(int i) const {
    std::vector<relation_entry> r;
    for (int k = 0; read.slots[i].rels && k < read.slots[i].rels->count; ++k) r.push_back(read.slots[i].rels->entries[k]);
    return r;
  }
  // The reader's entity of datum `tag`, read when it has none yet.
  int datum_entity(tag_t tag, int* count) {
    for (int i = 0; i < *count; ++i)
      if (read.slots[i].id == static_cast<int>(tag) && read.slots[i].header) return i;
    return RD_GDT_datum_UG(tag, &read, count);
  }
  // A frame read as the GD&T readers do: its dimension2 at *count, then per row its
  // references' datums and the row. [out] its tolerance type.
  int read_frame(tag_t fcf, int* count, int* type) {
    nx_gdt_fcf* parms = nullptr;
    EXPECT_EQ(UF_GDT_ask_fcf_parms(fcf, &parms), 0);
    if (!parms) return -1;
    *type = gdt_characteristic_to_tolerance_type(parms->characteristic);
    if (*count >= read.capacity) {
      EXPECT_EQ(grow_gco_block(&read, 1), 0);
    }
    const int id = (*count)++;
    read.count = *count;
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 10;
    d->value = new double[static_cast<size_t>(parms->num_rows)];
    read.slots[id].id = static_cast<int>(fcf);
    read.slots[id].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    read.slots[id].record = d;
    for (int r = 0; r < parms->num_rows; ++r) {
      int datums[3] = {-1, -1, -1};
      for (int j = 0; j < 3; ++j)
        if (parms->rows[r].refs[j].precedence) datums[j] = datum_entity(parms->rows[r].refs[j].datum, count);
      EXPECT_EQ(add_fcf_frame_row_to_dim2(&read, id, r + 1, parms->rows[r].tolerance.value, datums), 0);
    }
    EXPECT_EQ(UF_GDT_free(UF_GDT_FCF, parms), 0);
    return id;
  }
};

TEST_F(gdt_round_trip, datums_targets_and_frames_come_back) {
  ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* len[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t blk = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  const std::vector<tag_t> faces = faces_of(body);
  ASSERT_GE(faces.size(), 3u);
  // GCO: the solid at 1, faces at 3, 4 and 5 on NX faces 0, 1 and 2, the target's point at 6.
  fb.put(1, 10, GCO_OSOLID, nullptr).second_id = static_cast<int>(body);
  for (int k = 0; k < 3; ++k) {
    gco::face* f = create_face(0);
    f->solid = 1;
    fb.put(3 + k, 30 + k, GCO_FACE, f).second_id = static_cast<int>(faces[static_cast<size_t>(k)]);
  }
  // Points at 6 and 15; targets of each kind at 12, 14, 16 and 17, numbered 1 to 4: a
  // point, a line between the points, a circular area of diameter 3 (by 4) and a 5 by 6
  // rectangle, the areas about the first point.
  auto put_point = [&](int at, double x, double y, double z) {
    gco::point* p = create_point(0);
    p->x = x, p->y = y, p->z = z;
    fb.put(at, 10 * at, GCO_POINT, p);
  };
  put_point(6, 1, 2, 10);
  put_point(15, 5, 2, 10);
  struct target_row {
    int at, code;
    const char* number;
    std::vector<int> points;
    std::vector<double> values;
  } targets[] = {{12, 5207, "1", {6}, {}},
                 {14, 5206, "2", {6, 15}, {}},
                 {16, 5204, "3", {6}, {3, 4}},
                 {17, 5205, "4", {6}, {5, 6}}};
  for (const target_row& r : targets) {
    gco::dimension2* t = create_dimension2(0);
    t->dim_type = 12;
    t->sub_type = r.code;
    append_dim2_text(t, dimtext::block({dimtext::stxt(r.number)}));
    if (!r.values.empty()) {
      t->nvals = 2;
      t->value = new double[2]{r.values[0], r.values[1]};
    }
    t->ndatum = static_cast<int>(r.points.size());
    t->datum = new gco::dim_datum*[r.points.size()];
    for (size_t k = 0; k < r.points.size(); ++k) {
      t->datum[k] = new gco::dim_datum;
      t->datum[k]->he_id = r.points[k];
      t->datum[k]->type = 2;
    }
    // Attached to face 3: its solid's part takes the targets' smart points.
    fb.put(r.at, 10 * r.at, GCO_DIMENSION2, t).rels = create_relations_1700({{1022, 'k', 3}});
  }
  // Datum A on face 3 with the targets, B on face 4, the multiple datum A-B; the frame on
  // face 5: flatness 0.1 to A and A-B, then 0.25 to B.
  datum(7, 70, "A", {{1022, 'k', 3}, {1027, 'k', 12}, {1027, 'k', 14}, {1027, 'k', 16}, {1027, 'k', 17}});
  datum(8, 80, "B", {{1022, 'k', 4}});
  const int32_t members[2] = {7, 8};
  fb.put(13, 130, GCO_GROUP, create_detail(2701, 2, members)).second_id = -1;
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 10;
  d->nvals = 2;
  d->value = new double[2]{0.1, 0.25};
  append_dim2_text(d, row_text(157, "0.1"));
  append_dim2_text(d, row_text(157, "0.25"));
  fb.put(9, 90, GCO_DIMENSION2, d).rels =
      create_relations_1700({{1022, 'k', 5}, {1023, 'k', 7}, {1023, 'k', 13}, {1024, 'k', 0}, {1023, 'k', 8}});

  const int a_tag = create_gdt_datum_identifier_ug(&fb.b, 7);
  ASSERT_GT(a_tag, 0);
  int group = 1, row = 1;
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row), 0);
  ASSERT_EQ(row, 2);
  const int b_tag = fb.b.slots[8].second_id, ab_tag = fb.b.slots[13].second_id;
  ASSERT_GT(b_tag, 0);
  ASSERT_GT(ab_tag, 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);

  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("g.prt").c_str(), &part, &st), 0);
  tag_t body2 = 0, o = 0;
  while (UF_OBJ_cycle_objs_in_part(part, 70, &o) == 0 && o && !body2) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(o, &type, &subtype);
    if (subtype == 0) body2 = o;
  }
  ASSERT_NE(body2, 0);
  const std::vector<tag_t> again = faces_of(body2);
  ASSERT_EQ(again.size(), faces.size());

  // Every tolerance feature of the part: datums by their types, frames by their tags.
  int count = 2;
  read.count = count;
  std::vector<int> frames;
  int frame_type = 0;
  tag_t g = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_gdt_type, &g) == 0 && g) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(g, &type, &subtype);
    if (subtype != UF_gdt_feature_subtype) continue;
    int n = 0;
    int* types = nullptr;
    ASSERT_EQ(UF_GDT_ask_tolerance_types(g, &n, &types), 0);
    const bool is_datum = n > 0 && (types[n - 1] == 3 || types[n - 1] == 4);
    UF_free(types);
    if (is_datum) {
      datum_entity(g, &count);
      continue;
    }
    tag_t* fcfs = nullptr;
    ASSERT_EQ(UF_GDT_ask_fcf_tags(g, &n, &fcfs), 0);
    for (int k = 0; k < n; ++k) frames.push_back(read_frame(fcfs[k], &count, &frame_type));
    UF_free(fcfs);
  }
  ASSERT_EQ(read.count, count);

  // The datums: labels, faces, A's targets A1 to A4 with their kinds, sizes and points; each
  // read once.
  int a = -1, b = -1, ab = -1;
  for (int i = 2; i < count; ++i) {
    if (!read.slots[i].header || (read.slots[i].header->type != GCO_DIMENSION2 && read.slots[i].header->type != GCO_GROUP))
      continue;
    if (read.slots[i].header->type == GCO_GROUP) {
      EXPECT_EQ(ab, -1);
      ab = i;
    } else if (dim(i)->dim_type == 11) {
      EXPECT_EQ(text_of(i) == "A" ? a : b, -1);
      (text_of(i) == "A" ? a : b) = i;
    }
  }
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(ab, 0);
  EXPECT_EQ(text_of(b), "B");
  const std::vector<relation_entry> ra = rels(a), rb = rels(b);
  ASSERT_EQ(ra.size(), 5u);
  EXPECT_EQ(ra[0].code, 1022);
  EXPECT_EQ(ra[0].id, static_cast<int>(again[0]));
  ASSERT_EQ(rb.size(), 1u);
  EXPECT_EQ(rb[0].id, static_cast<int>(again[1]));
  const double points[2][3] = {{1, 2, 10}, {5, 2, 10}};
  for (int k = 0; k < 4; ++k) {
    const target_row& r = targets[k];
    SCOPED_TRACE(r.code);
    EXPECT_EQ(ra[static_cast<size_t>(k) + 1].code, 1027);
    const int target = ra[static_cast<size_t>(k) + 1].id;
    ASSERT_GE(target, 2);
    ASSERT_LT(target + static_cast<int>(r.points.size()), count);
    EXPECT_EQ(dim(target)->dim_type, 12);
    EXPECT_EQ(dim(target)->sub_type, r.code);
    EXPECT_EQ(text_of(target), std::string("A") + r.number);
    if (r.values.empty()) {
      EXPECT_EQ(dim(target)->nvals, 0);
    } else {
      ASSERT_EQ(dim(target)->nvals, 2);
      EXPECT_EQ(dim(target)->value[0], r.values[0]);
      EXPECT_EQ(dim(target)->value[1], r.values[1]);
    }
    for (size_t q = 0; q < r.points.size(); ++q) {
      const gco_slot& ps = read.slots[target + 1 + static_cast<int>(q)];
      ASSERT_EQ(ps.header->type, GCO_POINT);
      const auto* at = static_cast<const gco::point*>(ps.record);
      EXPECT_EQ(at->x, points[q][0]);
      EXPECT_EQ(at->y, points[q][1]);
      EXPECT_EQ(at->z, points[q][2]);
    }
  }
  // The multiple datum lists A and B.
  const auto* members_read = static_cast<const gco::detail*>(read.slots[ab].record);
  ASSERT_EQ(members_read->num_ents, 2);
  EXPECT_EQ(members_read->ent_ids[0], a);
  EXPECT_EQ(members_read->ent_ids[1], b);

  // The frame: flatness, 0.1 to A and A-B, then (composite) 0.25 to B.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frame_type, 5001);
  const gco::dimension2* f = dim(frames[0]);
  ASSERT_EQ(f->nvals, 2);
  EXPECT_EQ(f->value[0], 0.1);
  EXPECT_EQ(f->value[1], 0.25);
  const std::vector<relation_entry> rf = rels(frames[0]);
  ASSERT_EQ(rf.size(), 4u);
  EXPECT_EQ(rf[0].code, 1023);
  EXPECT_EQ(rf[0].id, a);
  EXPECT_EQ(rf[1].code, 1023);
  EXPECT_EQ(rf[1].id, ab);
  EXPECT_EQ(rf[2].code, 1024);
  EXPECT_EQ(rf[2].flag, 'u');
  EXPECT_EQ(rf[3].code, 1023);
  EXPECT_EQ(rf[3].id, b);
}

// The tolerance features the write leg makes, read back through the part file by the GD&T
// information reader: the frame's record with its face, values and datum records, each
// datum read once whichever feature comes first.
TEST_F(gdt_round_trip, frames_read_back_as_gdt_information) {
  ASSERT_EQ(UF_PART_new(path("i.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* len[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t blk = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  const std::vector<tag_t> faces = faces_of(body);
  ASSERT_GE(faces.size(), 3u);
  fb.put(1, 10, GCO_OSOLID, nullptr).second_id = static_cast<int>(body);
  for (int k = 0; k < 3; ++k) {
    gco::face* f = create_face(0);
    f->solid = 1;
    fb.put(3 + k, 30 + k, GCO_FACE, f).second_id = static_cast<int>(faces[static_cast<size_t>(k)]);
  }
  datum(7, 70, "A", {{1022, 'k', 3}});
  datum(8, 80, "B", {{1022, 'k', 4}});
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 10;
  d->nvals = 2;
  d->value = new double[2]{0.1, 0.25};
  append_dim2_text(d, row_text(157, "0.1"));
  append_dim2_text(d, row_text(157, "0.25"));
  fb.put(9, 90, GCO_DIMENSION2, d).rels =
      create_relations_1700({{1022, 'k', 5}, {1023, 'k', 7}, {1024, 'k', 0}, {1023, 'k', 8}});
  ASSERT_GT(create_gdt_datum_identifier_ug(&fb.b, 7), 0);
  int group = 1, row = 1;
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);

  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("i.prt").c_str(), &part, &st), 0);
  tag_t body2 = 0, o = 0;
  while (UF_OBJ_cycle_objs_in_part(part, 70, &o) == 0 && o && !body2) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(o, &type, &subtype);
    if (subtype == 0) body2 = o;
  }
  ASSERT_NE(body2, 0);
  const std::vector<tag_t> again = faces_of(body2);
  int count = 2;
  read.count = count;
  tag_t g = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_gdt_type, &g) == 0 && g) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(g, &type, &subtype);
    if (subtype == UF_gdt_feature_subtype) {
      EXPECT_EQ(RD_GDT_info_UG(g, subtype, &read, &count), 0);
    }
  }
  int a = -1, b = -1, frame = -1;
  for (int i = 2; i < count; ++i) {
    if (!read.slots[i].header || read.slots[i].header->type != GCO_DIMENSION2) continue;
    if (dim(i)->dim_type == 10) {
      EXPECT_EQ(frame, -1);
      frame = i;
    } else if (dim(i)->dim_type == 11) {
      int& which = text_of(i) == "A" ? a : b;
      EXPECT_EQ(which, -1);
      which = i;
    }
  }
  ASSERT_GE(frame, 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(text_of(b), "B");
  const gco::dimension2* f = dim(frame);
  ASSERT_EQ(f->nvals, 2);
  EXPECT_EQ(f->value[0], 0.1);
  EXPECT_EQ(f->value[1], 0.25);
  std::vector<int> faces_rel, datums_rel;
  for (const relation_entry& e : rels(frame)) {
    if (e.code == 1022) faces_rel.push_back(e.id);
    if (e.code == 1023) datums_rel.push_back(e.id);
  }
  EXPECT_EQ(faces_rel, std::vector<int>{static_cast<int>(again[2])});
  EXPECT_EQ(datums_rel, (std::vector<int>{a, b}));
  EXPECT_EQ(read.count, count);
}

}  // namespace
