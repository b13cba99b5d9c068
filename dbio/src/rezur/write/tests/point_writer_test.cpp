// Points, coordinate planes, the steps every entity writer shares and the roll-back of the
// write position: records against the fixture builders' bytes, points read back by the
// reader with their tags, layers and colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_setup.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/model_extents.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "framework/options.h"
#include "testsupport/param_names.h"
#include "testsupport/test_support.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/typed_attributes.h"
#include "support/layout_check.h"
#include "support/write_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace {

using namespace rezur_write;
using namespace rezur_fixture;
using bytes = std::vector<unsigned char>;
using write_fixture::hex;
using write_fixture::scratch_part;

// A block whose slot ids (the source system's) differ from the gco ids (the indices).
struct points_block {
  points_block() { grow_gco_block(&block, 16); }
  ~points_block() { free_gco_block(&block); }
  points_block(const points_block&) = delete;
  points_block& operator=(const points_block&) = delete;
  int add(int type, void* record, int layer = 1, char usage = 'n') {
    const int i = block.count++;
    block.slots[i].id = 900 - 7 * i;
    block.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    block.slots[i].record = record;
    return i;
  }
  int point(double x, double y, double z, int layer = 1) {
    return add(GCO_POINT, create_point(100, x, y, z), layer);
  }
  gco_block block;
};

struct writer_state {
  explicit writer_state(int count) {
    datum_target.assign(static_cast<size_t>(count), 0);
    next_target_rel_addr.assign(static_cast<size_t>(count), 0);
  }
  ~writer_state() {
    datum_target.clear();
    next_target_rel_addr.clear();
    wrc4x_dim = 0;
    wrc4x_sol = 0;
  }
};

sub_record point_sub(double x, double y, double z, int precision) {
  return reals_sub(1056, {x, y, z}, precision);
}

// Index entry k (from 1) of the list file.
bytes entry_of(const scratch_part& p, int k) {
  const bytes lf1 = p.list_file(kLfIndex);
  if (lf1.size() < 16u * k) return {};
  return bytes(lf1.begin() + 16 * (k - 1), lf1.begin() + 16 * k);
}

// ---- points written and read back ---------------------------------------------------

struct point_case {
  const char* what;
  int layer;
  const char* tag;     // null: none
  int colour_system;   // -1: no colour attribute
  int colour_number;
  bool colour_written;
};

const point_case kPointCases[] = {
    {"tagged, palette colour", 7, "PT1", 0, 5, true},
    {"six-character tag, colour system 1 is not written", 200, "CORNER", 1, 5, false},
    {"untagged, no colour", 0, nullptr, -1, 0, false},
};

class PointRoundTrip : public rezur_test::rezur_read_test {};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, PointRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(PointRoundTrip, RecordIndexEntryAndReadBack) {
  for (const point_case& c : kPointCases) {
    SCOPED_TRACE(c.what);
    points_block b;
    b.point(5, 5, 5);  // gco id 0: the written point is gco id 1, slot id 893
    const int g = b.point(12.5, -3.25, 1e3, c.layer);
    if (c.tag) {
      ASSERT_EQ(add_tag_attr(&b.block, g, c.tag), 0);
    }
    if (c.colour_system >= 0) {
      ASSERT_EQ(add_colour_attr(&b.block, g, c.colour_system, c.colour_number), 0);
    }
    writer_state ws(b.block.count);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    int id = -7;
    ASSERT_EQ(WR_point_4x(g, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(id, 2);

    std::vector<sub_record> subs;
    if (c.colour_written) subs.push_back(words_sub(96, {6, c.colour_number}));
    subs.push_back(point_sub(12.5, -3.25, 1e3, prec()));
    bytes image;
    long long at = 0;
    const bytes theirs = write_fixture::fixture_record(prec(), 2, subs, &image, &at);
    const bytes mine = p.records();
    ASSERT_EQ(hex(mine), hex(theirs));

    // The entry: layer, type 2, a model entity of form 1, its record position, matrix 1.
    entity e;
    e.type = 2;
    e.layer = c.layer;
    e.flag_word = 128;
    part fp;
    fp.precision = prec();
    fp.model = {part_header(), e};
    layout where;
    const bytes pd = build_pd(fp, &where);
    const long long entry_at = where.seg_offset[1] + 16;
    bytes my_entry = entry_of(p, 2);
    ASSERT_EQ(my_entry.size(), 16u);
    // The record position is the word after the scratch part's first record (a 4000
    // sub-record); the fixture's first record is shorter, so the position is checked apart.
    const int first_words = prec() == 2 ? 8 : 6;
    EXPECT_EQ((my_entry[4] << 24) | (my_entry[5] << 16) | (my_entry[6] << 8) | my_entry[7], first_words);
    std::copy(pd.begin() + entry_at + 4, pd.begin() + entry_at + 8, my_entry.begin() + 4);
    EXPECT_EQ(hex(bytes(my_entry.begin(), my_entry.begin() + 12)),
              hex(bytes(pd.begin() + entry_at, pd.begin() + entry_at + 12)));

    // The reader takes the tag from the entry's name words and the colour from the record.
    std::copy(mine.begin(), mine.end(), image.begin() + at);
    std::copy(my_entry.begin(), my_entry.end(), image.begin() + entry_at);
    const std::string folder = dir.file(std::string("pt") + std::to_string(c.layer));
    ASSERT_EQ(write_part_folder(folder, image), 0);
    read_options.ecol = 1;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
    int s = -1;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) s = i;
    ASSERT_GE(s, 0);
    const auto* pt = static_cast<const gco::point*>(block.slots[s].record);
    const double tol = prec() == 2 ? 1e-12 : 1e-4;
    EXPECT_NEAR(pt->x, 12.5, tol);
    EXPECT_NEAR(pt->y, -3.25, tol);
    EXPECT_NEAR(pt->z, 1e3, tol * 1e3);
    EXPECT_EQ(block.slots[s].header->layer, c.layer);
    std::string tag;
    if (c.tag) {
      ASSERT_EQ(get_tag_attr(&block, s, tag), 0);
      EXPECT_EQ(tag, c.tag);
    } else {
      EXPECT_NE(get_tag_attr(&block, s, tag), 0);
    }
    // Known difference: a palette colour comes back as packed RGB (system 100).
    int32_t system = 0, number = 0;
    if (c.colour_written) {
      ASSERT_EQ(get_colour_attr(&block, s, &system, &number), 0);
      double f[3];
      palette0_to_rgb(c.colour_number, f);
      const int rgb = static_cast<int>(255 * f[0]) * 65536 + static_cast<int>(255 * f[1]) * 256 +
                      static_cast<int>(255 * f[2]);
      EXPECT_EQ(system, 100);
      EXPECT_EQ(number, rgb);
    }
    free_gco_block(&block);
    block = gco_block();
  }
}

// ---- the shared steps ---------------------------------------------------------------

class PointWriter : public ::testing::TestWithParam<int> {
 protected:
  int prec() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, PointWriter, ::testing::Values(1, 2),
                         testsupport::precision_name);

// The reserve's address, once a dimension writer stores a value there, is the first value of
// the sub-record: checked with a marker against the fixture's record, for short and long
// sub-record frames in either precision (4 + 4 n bytes double, 4 + 2 n single).
TEST_P(PointWriter, DatumTargetReserveAddressesItsFirstValue) {
  const std::vector<int> counts = prec() == 2 ? std::vector<int>{3, 14, 15} : std::vector<int>{3, 29, 30};
  for (int n : counts) {
    SCOPED_TRACE(n);
    points_block b;
    b.point(0, 0, 0);
    const int g = b.point(1, 2, 3);
    writer_state ws(b.block.count);
    datum_target[g] = n;
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    wrc4x_dim = 1;
    int id = 0;
    ASSERT_EQ(dw_point_4x(g, &b.block, b.block.count, &id), 0);
    EXPECT_EQ(next_target_rel_addr[0], 0);  // only the written slot's address is set
    const int marker = 0x1234;
    unsigned char m[4];
    int pos = 0;
    if (prec() == 2) put_be32(marker, m, &pos);
    else put_be16(marker, m, &pos);
    ASSERT_EQ(c4x_write_at(&p.part, kLfRecords, 2LL * next_target_rel_addr[g], m, pos), 0);

    std::vector<int> values(static_cast<size_t>(n), 0);
    values[0] = marker;
    const bytes theirs = write_fixture::fixture_record(
        prec(), 2, {point_sub(1, 2, 3, prec()), entity_list_sub(40963, 0, values, prec())});
    EXPECT_EQ(hex(p.records()), hex(theirs));
    // The dimension flag reaches the entry's usage bits (3).
    EXPECT_EQ((entry_of(p, 2)[3] >> 4) & 3, 3);
  }
}

TEST_P(PointWriter, SubordinateMarkOnlyForSolidMembers) {
  points_block b;
  b.point(0, 0, 0);
  const int member = b.add(GCO_POINT, create_point(100, 1, 1, 1), 1, 'g');
  const int alone = b.point(2, 2, 2);
  writer_state ws(b.block.count);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  struct row {
    int gco_id, sol;
    bool marked;
  } rows[] = {{member, 1, true}, {member, 0, false}, {alone, 1, false}};
  for (const row& r : rows) {
    wrc4x_sol = r.sol;
    dw_open_entity_4x();
    ASSERT_EQ(subordinate_mark(r.gco_id, &b.block, b.block.count, kSubordinateCurve), 0);
    const bytes expected =
        r.marked ? write_fixture::framed(entity_list_sub(40981, 0, {p.part.index_count + 1}, prec())) : bytes();
    EXPECT_EQ(hex(p.record_buffer()), hex(expected)) << r.gco_id << " sol " << r.sol;
  }
}

TEST_P(PointWriter, FailuresGiveMinusOneAndLeaveTheIdUntouched) {
  points_block b;
  const int pt = b.point(1, 2, 3);
  const int text = b.add(GCO_TEXT, create_point(100, 0, 0, 0));  // a header of another type
  writer_state ws(b.block.count);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = -7;
  EXPECT_EQ(WR_point_4x(text, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(WR_point_4x(b.block.count, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(WR_point_4x(-1, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(WR_point_4x(pt, &b.block, 0, &id), -1);  // a slot count below the gco id
  c4x_index_limit = p.part.index_count;  // the index is full
  EXPECT_EQ(WR_point_4x(pt, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(id, -7);
  // A dimension flag for an entity beyond the per-slot arrays is refused, not read past.
  datum_target.clear();
  next_target_rel_addr.clear();
  wrc4x_dim = 1;
  c4x_index_limit = 65530;
  EXPECT_EQ(WR_point_4x(pt, &b.block, b.block.count, &id), -1);
  EXPECT_EQ(id, -7);
}

// ---- coordinate planes --------------------------------------------------------------

TEST(CoordinatePlanes, WorldToPlaneRowsAndNamesOfTwentyCharacters) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double rows[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  gco::espace* a = create_espace(1800, "ABCDEFGHIJKLMNOPQRSTUVWXY", 4, -2, 7, 1, 1, 1, rows);
  gco::espace* b = create_espace(1800, "XY", 0, 0, 0, 1, 1, 1, rows);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  int count = 0;
  std::vector<double> matrices;
  std::vector<unsigned char> names(21, 0xEE);  // sized for one; the second grows it
  ASSERT_EQ(add_cpl_4x(a, &count, &matrices, &names), 0);
  ASSERT_EQ(add_cpl_4x(b, &count, &matrices, &names), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(matrices.size(), 24u);
  ASSERT_EQ(names.size(), 42u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names.data())), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(names[20], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names.data() + 21)), "XY");
  for (int k = 23; k < 42; ++k) EXPECT_EQ(names[k], 0) << k;
  // [R | -R.o] takes the origin to 0 and origin + axis k to unit vector k.
  auto apply = [&](const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
      out[r] = matrices[4 * r] * p[0] + matrices[4 * r + 1] * p[1] + matrices[4 * r + 2] * p[2] + matrices[4 * r + 3];
  };
  const double o[3] = {4, -2, 7};
  double q[3];
  apply(o, q);
  for (double v : q) EXPECT_NEAR(v, 0, 1e-12);
  for (int k = 0; k < 3; ++k) {
    const double p[3] = {o[0] + rows[3 * k], o[1] + rows[3 * k + 1], o[2] + rows[3 * k + 2]};
    apply(p, q);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(q[r], r == k ? 1 : 0, 1e-12);
  }
  EXPECT_EQ(add_cpl_4x(nullptr, &count, &matrices, &names), -1);
  EXPECT_EQ(count, 2);
  free_espace(&a);
  free_espace(&b);
}

// ---- roll-back ----------------------------------------------------------------------

TEST_P(PointWriter, FailedSolidLeavesThePositionAndNoRecordsBehind) {
  points_block b;
  const int first = b.point(1, 1, 1);
  gco::psol* box = create_psol(2600, 2);
  box->prim = create_ppipd(0);
  const double origin[3] = {-400, 0, 0};
  std::memcpy(static_cast<gco::ppipd*>(box->prim)->origin, origin, sizeof origin);
  const int solid = b.add(GCO_PSOL, box);
  const int after = b.point(2, 2, 2);
  writer_state ws(b.block.count);
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = 0;
  ASSERT_EQ(WR_point_4x(first, &b.block, b.block.count, &id), 0);
  int saved[3];
  save_write_position_4x(&saved[0], &saved[1], &saved[2]);
  const bytes before = p.list_file(kLfRecords);

  // The solid's writer gets as far as a record, a matrix and an entry, then fails.
  wrc4x_sol = 1;
  ASSERT_EQ(WR_point_4x(first, &b.block, b.block.count, &id), 0);
  const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(add_matrix_record_4x(turn), 0);
  wrc4x_sol = 0;
  restore_write_position_4x(saved[0], saved[1], saved[2]);
  int now[3];
  save_write_position_4x(&now[0], &now[1], &now[2]);
  EXPECT_EQ(std::vector<int>(now, now + 3), std::vector<int>(saved, saved + 3));
  int number = 0;
  EXPECT_EQ(find_matrix_record_4x(turn, &number), -1);  // the rolled-back matrix is gone

  ASSERT_EQ(WR_point_4x(after, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 3);  // the C4X id the solid would have had
  // What the segment copies (the counted words and entries) holds no byte of the solid.
  const bytes lf2 = p.list_file(kLfRecords);
  ASSERT_GE(lf2.size(), 2u * p.part.record_words);
  const bytes counted(lf2.begin(), lf2.begin() + 2 * p.part.record_words);
  bytes expected = before;
  bytes second = write_fixture::fixture_record(prec(), 2, {point_sub(2, 2, 2, prec())});
  second[prec() == 2 ? 7 : 3] = 3;  // the record header carries the entity's own number, 3
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(hex(counted), hex(expected));
  EXPECT_EQ((entry_of(p, 3)[2] >> 1) & 1, 0);  // the entry is the point's, not the solid member's

  // The model box still holds the solid: extents take every slot that is not 'g'.
  calc_model_extents_4x(&b.block, b.block.count);
  EXPECT_DOUBLE_EQ(c4x_max_coord, 400);
  EXPECT_DOUBLE_EQ(model_centre[0], (-400 + 2) / 2.0);
  (void)solid;
}


// A whole part: the rolled-back solid leaves neither an entity nor a byte of its records in
// `_pd`, the part passes the layout check, and the model box still holds the solid.
class RollBackPart : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_delete_parts = 0;
    c4x_part_counter = 0;
    c4x_index_limit = 65530;
    std::tm t{};
    t.tm_year = 125;
    t.tm_mday = 3;
    c4x_set_clock(&t);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    datum_target.clear();
    next_target_rel_addr.clear();
    c4x_free_gcf_data();
    rezur_read_test::TearDown();
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, RollBackPart, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RollBackPart, FailedSolidIsAbsentFromThePartFile) {
  points_block b;
  const int first = b.point(1, 1, 1);
  gco::psol* box = create_psol(2600, 2);
  box->prim = create_ppipd(0);
  static_cast<gco::ppipd*>(box->prim)->origin[0] = -400;
  b.add(GCO_PSOL, box);
  const int stand_in = b.point(777.125, 777.125, 777.125);  // the solid's records
  const int after = b.point(2, 2, 2);
  const std::string folder = dir.file("rolled");
  c4x_part* part = nullptr;
  ASSERT_EQ(c4x_open_part(folder, &part), 0);
  ASSERT_EQ(setup_gcf_data_4x(&b.block, b.block.count), 0);
  writer_state ws(b.block.count);
  c4x_max_coord = 16;
  int id = 0;
  ASSERT_EQ(WR_point_4x(first, &b.block, b.block.count, &id), 0);
  int saved[3];
  save_write_position_4x(&saved[0], &saved[1], &saved[2]);
  wrc4x_sol = 1;
  ASSERT_EQ(WR_point_4x(stand_in, &b.block, b.block.count, &id), 0);
  ASSERT_EQ(WR_point_4x(stand_in, &b.block, b.block.count, &id), 0);
  wrc4x_sol = 0;
  restore_write_position_4x(saved[0], saved[1], saved[2]);
  ASSERT_EQ(WR_point_4x(after, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 3);
  calc_model_extents_4x(&b.block, b.block.count);
  EXPECT_DOUBLE_EQ(c4x_max_coord, 777.125);  // every slot that is not 'g', the solid included
  EXPECT_DOUBLE_EQ(model_centre[0], (-400 + 777.125) / 2);
  for (int k = 0; k < 3; ++k) part->model_centre[k] = model_centre[k];
  part->view_size = view_size;
  ASSERT_EQ(c4x_close_part(&part, &b.block, b.block.count), 0) << run_log();
  EXPECT_EQ(part, nullptr);

  write_fixture::layout_expect expect;
  expect.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, expect), "");
  const std::string pd = testsupport::read_file(folder + "/_pd");
  unsigned char v[8];
  int pos = 0;
  if (prec() == 2) put_real_double(777.125, v, &pos);
  else put_real_single(777.125, v, &pos);
  EXPECT_EQ(pd.find(std::string(reinterpret_cast<const char*>(v), pos)), std::string::npos);

  ASSERT_EQ(read_rezur_part(folder.c_str(), &block), 0) << run_log();
  std::vector<double> xs;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_POINT)
      xs.push_back(static_cast<const gco::point*>(block.slots[i].record)->x);
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], 1, 1e-5);
  EXPECT_NEAR(xs[1], 2, 1e-5);
}

}  // namespace
