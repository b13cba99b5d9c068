// REZUR properties as attributes, the definitions file, the UID lookup, the user property
// and the small figure sub-record readers, against parts the fixture writer builds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/read/rezur_uid_lookup.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace fx = rezur_fixture;

// Runs the property, UID and figure readers on small parts built in memory, once for precision 1
// and once for precision 2. A test describes a part, and open() writes it to a scratch folder,
// opens it with the real reader and makes it the current part, which the lookups then use without
// being handed it. Definitions, options, run status, the record layer and the log are global, so
// they are reset around each test. The log goes to a scratch file, so that messages can be checked
// as well as return values.
class RezurProperties : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    free_property_definitions();
    progress_log.name = dir_.file("log.txt");
    progress_log.debug = 1;
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    // A test that opened no part leaves part_ null. The descriptor is held in the part, so it has
    // to be closed before the part is freed.
    if (part_) {
      if (part_->fd >= 0) close(part_->fd);
      free_rezur_part(&part_);
    }
    free_property_definitions();
    // The environment outlives the test, and the path set by definitions() lies in this test's
    // scratch directory.
    unsetenv("QVCDATAPROP");
    reset_rezur_record_layer();
    reset_progress_log();
  }
  // Sub-records built in a test must use this value too, because open() stamps it on the part that
  // holds them.
  int prec() const { return GetParam(); }
  std::string log() {
    // The file is still open for writing and is read back by path, so buffered lines would be
    // missing without the flush.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("log.txt"));
  }
  // Only writes the file and points the variable at it; the test must still call
  // read_property_definitions() to load it.
  void definitions(const std::string& text) {
    testsupport::write_file(dir_.file("props.txt"), text);
    setenv("QVCDATAPROP", dir_.file("props.txt").c_str(), 1);
  }
  // The part is taken by value, so setting the precision leaves the caller's copy alone and a test
  // can change that copy and open it again.
  void open(fx::part p) {
    p.precision = prec();
    const std::string folder = dir_.file("part");
    fx::write_part_folder(folder, fx::build_pd(p));
    ASSERT_EQ(open_rezur_part(folder.c_str(), &part_), 0);
    set_current_rezur_part(part_);
  }
  fx::entity entity(int type, std::vector<fx::sub_record> subs) {
    fx::entity e;
    e.type = type;
    // A recognisable layer: the user property test expects 7 on the new slot until an option
    // overrides it.
    e.layer = 7;
    e.subs = std::move(subs);
    return e;
  }
  testsupport::scratch_dir dir_;
  rezur_part* part_ = nullptr;
};

// The attribute of the slot with the code, or null.
const attribute* attr(gco_block* b, int slot, int code) {
  attributes* a = b->slots[slot].attrs;
  // A slot without attributes gives null. The scan stops at the first match, so a duplicate code
  // stays hidden from callers.
  for (int k = 0; a && k < a->count; ++k)
    if (a->items[k].code == code) return &a->items[k];
  return nullptr;
}

TEST_P(RezurProperties, DefinitionsFileReadsHexCodesInEitherCaseAndStopsAtTheEndMark) {
  // 2A and 2a both read as 42. ZERO, NEG and HUGE are dropped, and AFTER lies behind the end mark.
  // The two lists run in parallel, sorted by code, with WEIGHT ahead of LEN as in the file.
  definitions("* comment line\nWEIGHT 2A\nLEN 2a\nZERO 0\nNEG -5\nHUGE ffffffffff\nFIRST 1\n$$$$\nAFTER 3\n");
  ASSERT_EQ(read_property_definitions(), 0);
  EXPECT_EQ(property_definitions_loaded(), 1);
  EXPECT_EQ(rezur_property_defs.codes, (std::vector<int>{1, 42, 42}));
  EXPECT_EQ(rezur_property_defs.names, (std::vector<std::string>{"FIRST", "WEIGHT", "LEN"}));
  free_property_definitions();
  EXPECT_EQ(property_definitions_loaded(), 0);
  EXPECT_TRUE(rezur_property_defs.codes.empty());

  unsetenv("QVCDATAPROP");
  EXPECT_EQ(read_property_definitions(), -1);
  setenv("QVCDATAPROP", dir_.file("none.txt").c_str(), 1);
  EXPECT_EQ(read_property_definitions(), -1);
  EXPECT_EQ(run_status.read_status, 1);
  const std::string text = log();
  EXPECT_NE(text.find("Error in property file access\nQVCDATAPROP not set - no property definitions available\n"),
            std::string::npos);
  EXPECT_NE(text.find("file " + dir_.file("none.txt") + " cannot be opened\n"), std::string::npos);
}

TEST_P(RezurProperties, PropertiesAndUidBecomeAttributesOfTheSlot) {
  definitions("WEIGHT 2a\nLENGTH 2B\nNAME 2c\nFLAG 2d\nEMPTY 2e\nAUTOANN 2f\nTOP ffff\n");
  ASSERT_EQ(read_property_definitions(), 0);
  const int p = prec();
  // The first word is the property code and the second the kind of value: 0 none, 1 integers, 2 a
  // real, 3 text.
  fx::sub_record real = fx::words_sub(1728, {0x2b, 2});
  fx::add_real(real, 2.5, p);
  fx::sub_record text = fx::words_sub(1728, {0x2c, 3});
  // The literal is split because "\x01AB" would be read as one long hex escape. The control
  // character comes back as a space, giving " AB".
  fx::add_text(text, "\x01" "AB", p);
  fx::sub_record note = fx::words_sub(1728, {0x2f, 3});
  fx::add_text(note, "hello", p);
  fx::part part;
  part.uid_table = 1;
  // Entity numbers start at 1 with the part header, so the two values belong to entities 2 and 3.
  part.uid_first = 2;
  part.uid_values = {5001, 5002};
  // Entity 2 covers each kind of value and three edge cases: 0x2e claims text but carries none, -1
  // has two integers and must match the definition ffff, and 0x99 is not defined.
  part.model = {fx::part_header(),
                entity(2, {fx::words_sub(1728, {0x2a, 1, 7}), real, text, fx::words_sub(1728, {0x2d, 0}),
                           fx::words_sub(1728, {0x2e, 3}), note, fx::words_sub(1728, {-1, 1, 9, 10}),
                           fx::words_sub(1728, {0x99, 1, 1})}),
                entity(2, {})};
  open(part);
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 4), 0);
  b.count = 3;
  ASSERT_EQ(add_rezur_properties(&b, 1, 2), 0);
  const attribute* uid = attr(&b, 1, kAttrUid);
  ASSERT_NE(uid, nullptr);
  EXPECT_EQ(uid->flag, 'u');
  EXPECT_STREQ(uid->name, "UID");
  EXPECT_EQ(uid->values[0].i, 5001);
  const attribute* a = attr(&b, 1, 0x2a);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "WEIGHT");
  EXPECT_EQ(a->kind, 'i');
  EXPECT_EQ(a->values[0].i, 7);
  a = attr(&b, 1, 0x2b);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 'd');
  EXPECT_EQ(a->values[0].d, 2.5);
  a = attr(&b, 1, 0x2c);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->values[0].t, " AB");
  a = attr(&b, 1, 0x2d);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 'n');
  EXPECT_EQ(a->count, 0);
  a = attr(&b, 1, 0x2e);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->values[0].t, "NULL");
  a = attr(&b, 1, 0xffff);  // stored as -1
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count, 2);
  EXPECT_EQ(attr(&b, 1, 0x99), nullptr);  // no definition

  // A second pass adds no second UID.
  ASSERT_EQ(add_rezur_properties(&b, 1, 2), 0);
  // Counted by hand, since attr() would return the first UID and miss a second.
  int uids = 0;
  for (int k = 0; k < b.slots[1].attrs->count; ++k) uids += b.slots[1].attrs->items[k].code == kAttrUid;
  EXPECT_EQ(uids, 1);
  // Entity 3 has a UID and no properties.
  ASSERT_EQ(add_rezur_properties(&b, 2, 3), 0);
  ASSERT_NE(attr(&b, 2, kAttrUid), nullptr);
  EXPECT_EQ(attr(&b, 2, kAttrUid)->values[0].i, 5002);
  EXPECT_EQ(add_rezur_properties(&b, 9, 3), -1);  // outside the block
  free_gco_block(&b);

  const std::string t = log();
  EXPECT_NE(t.find("Property \"UID\" added to entity - value 5001\n"), std::string::npos);
  EXPECT_NE(t.find("Property \"WEIGHT\" added to entity - value 7\n"), std::string::npos);
  EXPECT_NE(t.find("Property \"LENGTH\" added to entity - value 2.5\n"), std::string::npos);
  // Text is logged in two forms, quoted for NAME and bare for AUTOANN. TOP, with two values, is
  // logged without a value.
  EXPECT_NE(t.find("Property \"NAME\" added to entity - value \" AB\"\n"), std::string::npos);
  EXPECT_NE(t.find("Property \"AUTOANN\" added to entity - value hello\n"), std::string::npos);
  EXPECT_NE(t.find("Property \"TOP\" added to entity\n"), std::string::npos);
  EXPECT_NE(t.find("REZUR DATABASE ERROR - Unable to fully decode value of property EMPTY. NULL value added\n"),
            std::string::npos);
}

TEST_P(RezurProperties, WithoutDefinitionsNothingIsAdded) {
  fx::part part;
  part.model = {fx::part_header(), entity(2, {fx::words_sub(1728, {0x2a, 1, 7})})};
  open(part);
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 2), 0);
  b.count = 2;
  // SetUp emptied the definitions and nothing loads them here, so the call fails and the slot must
  // stay without attributes.
  EXPECT_EQ(add_rezur_properties(&b, 1, 2), -1);
  EXPECT_EQ(b.slots[1].attrs, nullptr);
  EXPECT_NE(log().find("DEBUG: REZUR property definitions not found\n"), std::string::npos);
  free_gco_block(&b);
}

TEST_P(RezurProperties, UidLookupHoldsToTheValueTable) {
  fx::part part;
  open(part);
  EXPECT_EQ(get_miptr_uid(2), -1);  // no segment 16
  // The first part has to be closed and freed here, because the next open() overwrites part_ and
  // TearDown sees only the last one.
  if (part_->fd >= 0) close(part_->fd);
  free_rezur_part(&part_);
  part.uid_table = 1;
  part.uid_first = 100;
  // Gives 21 values, for entities 100 to 120, so 99 and 121 fall just outside either end.
  for (int k = 0; k <= 20; ++k) part.uid_values.push_back(1000 + k);
  open(part);
  EXPECT_EQ(get_miptr_uid(100), 1000);
  EXPECT_EQ(get_miptr_uid(120), 1020);
  EXPECT_EQ(get_miptr_uid(99), -1);
  EXPECT_EQ(get_miptr_uid(121), -1);
}

TEST_P(RezurProperties, UserPropertyPlacesTheTextAtTheInstance) {
  const int p = prec();
  fx::sub_record label = fx::words_sub(1728, {0x2a, 3});
  fx::add_text(label, "PUMP-1", p);
  fx::sub_record other = fx::words_sub(1728, {0x2b, 3});
  fx::add_text(other, "NO", p);
  fx::part part;
  // Only the first entity has both a position and code 2a, and its label follows another property,
  // so the search must go past the first one. The third has a position but the wrong code.
  part.model = {fx::part_header(),
                entity(80, {fx::reals_sub(1056, {1, 2, 3}, p), other, label}),
                entity(80, {other}),  // no position
                entity(83, {fx::reals_sub(1056, {4, 5, 6}, p), other})};
  open(part);
  read_options.user_prop_name_set = true;
  // The option holds the code as hex text; no definitions are loaded in this test.
  read_options.user_prop_name = "2A";
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 8), 0);
  b.count = 1;
  EXPECT_EQ(apply_user_property(&b), 0);
  ASSERT_EQ(b.count, 2);
  EXPECT_EQ(b.slots[1].id, 2);
  EXPECT_EQ(b.slots[1].header->layer, 7);
  const gco::dimension2* d = static_cast<const gco::dimension2*>(b.slots[1].record);
  ASSERT_NE(d, nullptr);
  // The option now overrides the entity's own layer 7. The second call appends another slot and
  // leaves the earlier one in place.
  read_options.user_prop_layer = 12;
  EXPECT_EQ(apply_user_property(&b), 0);
  ASSERT_EQ(b.count, 3);
  EXPECT_EQ(b.slots[2].header->layer, 12);
  free_gco_block(&b);
}

TEST_P(RezurProperties, FigureSubRecordsAndEntries) {
  const int p = prec();
  fx::part part;
  // Entity 2 carries only the five reals and entity 3 only the orientation, so each reader meets
  // one entity with its sub-record and one without.
  part.model = {fx::part_header(), entity(80, {fx::reals_sub(160, {1, 2, 3, 4, 5}, p)}),
                entity(80, {fx::reals_sub(224, {0, 1, 0, -1, 0, 0, 0, 0, 1}, p)})};
  open(part);
  int length = 0, status = 0;
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  double a = 0, bb = 0, c = 0, d = 0, m[9];
  ASSERT_EQ(rd_rec160_reals_4x(1, &a, &bb, &c, &d), 0);
  EXPECT_NEAR(d, 4.0, 1e-6);
  EXPECT_EQ(rd_orient_rec_4x(1, m), -1);
  // A missing orientation returns -1 but still fills the matrix with the identity: indices 0, 4
  // and 8 are the diagonal.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], k % 4 == 0 ? 1.0 : 0.0);
  free_record_buffers();
  ASSERT_EQ(open_entity_record(3, &length, &status), 0);
  ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  ASSERT_EQ(rd_orient_rec_4x(1, m), 0);
  // Checks that the nine reals keep their stored order; a transposed matrix would swap the signs
  // of m[1] and m[3].
  EXPECT_NEAR(m[1], 1.0, 1e-6);
  EXPECT_NEAR(m[3], -1.0, 1e-6);
  // Unlike the orientation reader, this one must leave its outputs untouched when the sub-record
  // is absent.
  a = 42;
  EXPECT_EQ(rd_rec160_reals_4x(1, &a, &bb, &c, &d), -1);
  EXPECT_EQ(a, 42);
  free_record_buffers();
  close_entity_record();

  std::vector<figure_instance> list(2);
  list[1].name = "X";
  list[1].scale[0] = 3;
  list[1].tnodes.resize(2);
  list[1].tnodes[1].tnode = 9;
  list[1].tnodes[1].values[0] = 2;
  // Clearing resets the entry in place and keeps the list's length. Index 2 is one past the end of
  // both lists, so the next calls with it must fail.
  EXPECT_EQ(clear_figure_tnode(list, 1, 1), 0);
  EXPECT_EQ(list[1].tnodes[1].tnode, 0);
  EXPECT_EQ(list[1].tnodes[1].values[0], 0);
  EXPECT_EQ(clear_figure_tnode(list, 1, 2), -1);
  EXPECT_EQ(clear_figure_tnode(list, 2, 0), -1);
  // Initialising restores the defaults, with scale 1 rather than 0, and drops the whole tnode
  // list.
  EXPECT_EQ(init_figure_instance(list, 1), 0);
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[1].scale[0], 1.0);
  EXPECT_TRUE(list[1].tnodes.empty());
  EXPECT_EQ(init_figure_instance(list, -1), -1);
}

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurProperties, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
