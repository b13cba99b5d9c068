// NX sketches read into sketch records: the plane from the sketch's csys, the geometry's
// ids, the status line, rejected older sketches, a failed query giving the slot back, and
// the sketch closed again on every path.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/csol/ug_sketch_reader.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/records/sketch.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Reads whole sketches through RD_sketch_UG and checks the record, the log and the state left
// behind. SetUp draws two lines in the plane x = 3 and fills three slots, so a successful first
// read puts the sketch at index 3 and its lines at 4 and 5. The slot count is passed in and out
// beside the block, and both counts must agree afterwards. A read opens the sketch in the NX
// session, so tests also check that none stays active, since that would stand in the way of the
// next one.
struct sketch_reader : ug_fixture {
  tag_t part = 0, sketch = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    // The tests look for status and rejection lines in the log, so debug output is switched on.
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t lines[2];
    for (int i = 0; i < 2; ++i) {
      nx_curve_line l;
      l.start_point[0] = 3;
      l.start_point[1] = 4 + i;
      l.start_point[2] = 5;
      l.end_point[0] = 3;
      l.end_point[1] = 9;
      // The lines run from (3, 4, 5) to (3, 9, 6) and from (3, 5, 5) to (3, 9, 8), so both lie in
      // the sketch plane.
      l.end_point[2] = 5 + 2 * i + 1;
      ASSERT_EQ(UF_CURVE_create_line(&l, &lines[i]), 0);
    }
    tag_t none = 0;
    ASSERT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    // X along world Y, Y along world Z, origin (3, 4, 5): the plane x = 3.
    const double plane[9] = {0, 1, 0, 0, 0, 1, 3, 4, 5};
    const tag_t objs[2] = {0, 0};
    const int refs[2] = {0, 0};
    ASSERT_EQ(UF_SKET_create_sketch("SK", 2, plane, objs, refs, 0, &sketch), 0);
    ASSERT_EQ(UF_SKET_add_objects(sketch, 2, lines), 0);
    ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
    // Slots taken, their ids unlike their indices.
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    for (int i = 0; i < 3; ++i) {
      gco_slot& s = block.slots[block.count++];
      s.id = 900 + i;
      s.header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      s.record = create_point(0);
    }
  }
  void TearDown() override {
    // The sketch slot's header is the caller's: give it one so the block frees the record.
    for (int i = 0; i < block.capacity; ++i)
      if (block.slots[i].record && !block.slots[i].header)
        block.slots[i].header = create_entity_header(600, GCO_SKETCH, 1, 'm', 'y', 'y', 'n');
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // The session report mentions an active sketch only while one is open.
  bool sketch_active() { return nxk_session_report().find("active sketch") != std::string::npos; }
};

TEST_F(sketch_reader, a_current_sketch_gives_its_plane_and_geometry) {
  // A copy of the count goes in, and the reader moves both this copy and the block's own count.
  int count = block.count;
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(RD_sketch_UG(&block, &count, sketch, name), 0);
  EXPECT_STREQ(name, "SK");
  EXPECT_EQ(count, block.count);
  ASSERT_EQ(count, 6);  // the sketch at 3, its two lines after it
  const auto* sk = static_cast<const gco::sketch*>(block.slots[3].record);
  ASSERT_NE(sk, nullptr);
  // Origin from the csys's last three values, then the X and Y axes.
  const double want[9] = {3, 4, 5, 0, 1, 0, 0, 0, 1};
  // The order differs from the one given at creation: there the axes come first and the origin
  // last, here the origin leads.
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(sk->cpln[i], want[i]) << i;
  ASSERT_EQ(sk->no_of_geoms, 2);
  // These are slot indices, not NX tags or the 900 range of ids used in SetUp.
  EXPECT_EQ(sk->geom_ids[0], 4);
  EXPECT_EQ(sk->geom_ids[1], 5);
  EXPECT_EQ(block.slots[4].header->type, GCO_STRING);
  EXPECT_EQ(sk->no_of_dim2s, 0);
  // With no dimensions the id arrays stay null rather than being empty allocations.
  EXPECT_EQ(sk->dim2_ids, nullptr);
  EXPECT_EQ(sk->exp_ids, nullptr);
  EXPECT_EQ(block.slots[3].header, nullptr);  // the caller's
  EXPECT_TRUE(logged("SKETCH SK STATUS : Well constrained - 0 constraints required\n"));
  EXPECT_FALSE(sketch_active());
}

TEST_F(sketch_reader, status_values_are_named) {
  struct row {
    double status, needed;
    const char* line;
  } rows[] = {{0, 0, "SKETCH SK STATUS : Unknown - 0 constraints required\n"},
              {6, 1, "SKETCH SK STATUS : Unknown - 1 constraints required\n"},
              {2, 4, "SKETCH SK STATUS : Under constrained - 4 constraints required\n"},
              {5, 0, "SKETCH SK STATUS : Inconsistently constrained - 0 constraints required\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    ASSERT_EQ(nxk_answer("UF_SKET_ask_sketch_status", {r.status, r.needed}), 0);
    int count = block.count;
    char name[NXK_TEXT_BUFSIZE];
    ASSERT_EQ(RD_sketch_UG(&block, &count, sketch, name), 0);
    // The same sketch is read once per row, and each pass goes on behind the slots of the one
    // before.
    block.count = count;
    EXPECT_TRUE(logged(r.line));
  }
}

TEST_F(sketch_reader, a_failed_query_gives_the_slot_back_and_closes_the_sketch) {
  nxk_fault("UF_SKET_ask_sketch_info", 1, 990013, 0);
  int count = block.count;
  char name[NXK_TEXT_BUFSIZE];
  // The NX error code comes back unchanged, not turned into -1.
  EXPECT_EQ(RD_sketch_UG(&block, &count, sketch, name), 990013);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(block.count, 3);
  // Lowering the count is not enough: the record must be gone too, so that the slot is really free
  // for the next entity.
  EXPECT_EQ(block.slots[3].record, nullptr);
  EXPECT_FALSE(sketch_active());
  // The next sketch can be read.
  EXPECT_EQ(RD_sketch_UG(&block, &count, sketch, name), 0);
}

TEST_F(sketch_reader, a_failed_constraint_read_releases_what_was_read_for_the_sketch) {
  // This query comes after the geometry has been read, so more than the sketch slot has to be
  // undone.
  nxk_fault("UF_SKET_ask_geo_cons_of_sketch", 1, 990013, 0);
  int count = block.count;
  char name[NXK_TEXT_BUFSIZE];
  EXPECT_EQ(RD_sketch_UG(&block, &count, sketch, name), 990013);
  // Neither the sketch slot nor the two lines read for it stay counted or filled.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(block.count, 3);
  // Index 3 was the sketch, 4 and 5 its lines. The three slots from SetUp lie below and stay
  // counted.
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(block.slots[i].record, nullptr) << i;
    EXPECT_EQ(block.slots[i].header, nullptr) << i;
  }
  EXPECT_FALSE(sketch_active());
}

TEST_F(sketch_reader, older_and_extracted_sketches_are_rejected) {
  ASSERT_EQ(UF_PART_save(), 0);
  std::stringstream text;
  text << std::ifstream(path("s.prt")).rdbuf();
  const std::string saved = text.str();
  const std::string current = " 134 1 ";
  // Stops here if the text is not found, because replace would throw on a position of npos.
  ASSERT_NE(saved.find(current), std::string::npos);
  struct row {
    const char* subtype;
    const char* line;
  } rows[] = {{" 134 0 ", "<FEAT> SKETCH INFO : name SK : Pre-V13 Sketch REJECTED\n"},
              {" 134 2 ", "<FEAT> SKETCH INFO : name SK : Extracted Sketch REJECTED\n"}};
  int k = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.subtype);
    // Each row edits a fresh copy of the saved text, so the first row's change does not carry
    // over.
    std::string edited = saved;
    edited.replace(edited.find(current), current.size(), r.subtype);
    const std::string file = path("old" + std::to_string(++k) + ".prt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // NX opens it.
    std::ofstream(file) << edited;
    tag_t old = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &old, &st), 0);
    UF_PART_free_load_status(&st);
    tag_t sk = 0;
    // A tag of 0 starts the cycle, so this gives the first object of type 134 in the opened part.
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(old, 134, &sk), 0);
    ASSERT_NE(sk, 0);
    int count = block.count;
    char name[NXK_TEXT_BUFSIZE];
    // A rejection is the reader's own verdict and gives -1, in contrast to the NX codes passed on
    // by failed queries.
    EXPECT_EQ(RD_sketch_UG(&block, &count, sk, name), -1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(block.count, 3);
    EXPECT_TRUE(logged(r.line));
  }
}

}  // namespace
