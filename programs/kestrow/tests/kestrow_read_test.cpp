// The read leg: a GCO file of either form into a bare slot array of five times the count.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "programs/kestrow/kestrow.h"
#include "support/gco_read_bytes.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcobytes;
using namespace gcoread;
using testsupport::scratch_dir;
using testsupport::write_file;

// The slots read_gco_slots made, freed over the slots that may hold an entity.
struct read_slots {
  // Filled through its address by read_gco_slots, which may leave an array here even when it
  // reports failure.
  gco_slot* slots = nullptr;
  // Number of leading slots that may hold an entity, also set by the reader. Unlike count it is
  // usable after a failed read, when count is -1.
  int held = 0;
  int count = 0;
  read_slots() = default;
  // Two owners of one array would free it twice.
  read_slots(const read_slots&) = delete;
  read_slots& operator=(const read_slots&) = delete;
  // Wraps the bare array in a temporary block so that free_gco_block can release it. The size
  // comes from held: count may be -1, and the slots beyond held are empty. After a file that
  // cannot be opened this runs with a null array and a size of 0.
  ~read_slots() {
    gco_block b;
    b.slots = slots;
    b.count = held;
    b.capacity = held;
    free_gco_block(&b);
  }
};

// Splits at newlines and drops them. A last line without a newline is kept, and an empty text
// gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class KestrowRead : public ::testing::Test {
 protected:
  // The reader writes into global run state, such as the units factor taken from the file, so each
  // test starts and ends with it reset.
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  void read(const std::string& path, read_slots& r) { r.count = read_gco_slots(path.c_str(), &r.slots, &r.held); }
  // Reuses one file name, so a second call in the same test overwrites the first file; it has been
  // read completely by then.
  void read_bytes(const std::string& bytes, read_slots& r) {
    const std::string path = dir.file("in.gco");
    write_file(path, bytes);
    read(path, r);
  }
  // Picks the entity lines out of everything logged since the test began. Tests that read more
  // than once remember the log's length beforehand and look only at the rest.
  std::vector<std::string> read_lines_logged() {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(log.text()))
      if (l.rfind("gco id ", 0) == 0) out.push_back(l);
    return out;
  }

  scratch_dir dir;
  record_test_log log;
};

// The expected read line of every slot of the every-type block, from its type.
std::string word_of(const gco_slot& s) {
  // A slot without a header counts as type 0, the redundant kind, and its stored id then tells
  // edge from vertex. Any other type must have a row in the read table, as the row is used
  // directly.
  const int type = s.header ? s.header->type : 0;
  if (type == 0) return s.id == -24 ? "redundant edge" : s.id == -23 ? "redundant vertex" : "redundant";
  return find_gco_read_row(type)->word;
}

TEST_F(KestrowRead, BothFormsFillTheCountAndLeaveFourTimesAsManyEmptySlots) {
  // Form 0 writes the binary file and 1 the text file; the same expectations have to hold for
  // both.
  for (int form : {0, 1}) {
    SCOPED_TRACE(form);
    test_block tb;
    build_every_type_block(tb);
    const std::string path = dir.file(form ? "every.txt.gco" : "every.bin.gco");
    ASSERT_EQ(write_block(tb.b, form, path), 0);
    // Writing the block may log lines too, so the log is cut at this point and only what the read
    // adds is examined.
    const std::string before = log.text();
    run_options.units_factor = 7.0;  // the file's units replace any keyword's
    read_slots r;
    read(path, r);
    ASSERT_EQ(r.count, tb.b.count) << log.text();
    EXPECT_EQ(r.held, tb.b.count);
    EXPECT_EQ(run_options.units_factor, 1.0);
    // Stored ids are the file's, not the indices; the lines name the indices.
    std::vector<std::string> lines;
    for (const std::string& l : lines_of(log.text().substr(before.size())))
      if (l.rfind("gco id ", 0) == 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), static_cast<size_t>(tb.b.count));
    // Records that the block really contained an open solid. Without it the special check inside
    // the loop could be skipped unnoticed.
    bool open_solid = false;
    for (int i = 0; i < r.count; ++i) {
      EXPECT_EQ(r.slots[i].id, tb.b.slots[i].id) << i;
      EXPECT_EQ(lines[i], "gco id " + std::to_string(i) + " - " + word_of(r.slots[i]) + " entity read");
      // Open solids are announced with the word brep, so the line is spelled out here and not
      // merely compared with the table it was taken from.
      if (r.slots[i].header && r.slots[i].header->type == GCO_OSOLID) {
        open_solid = true;
        EXPECT_EQ(lines[i], "gco id " + std::to_string(i) + " - brep entity read");
      }
    }
    EXPECT_TRUE(open_solid);
    // The array is five times the count: with 10 entities it has 50 slots, and slots 10 to 49 must
    // be entirely zero and null.
    for (int i = r.count; i < 5 * r.count; ++i) {
      const gco_slot& s = r.slots[i];
      EXPECT_TRUE(s.id == 0 && s.second_id == 0 && !s.header && !s.rels && !s.attrs && !s.record) << i;
    }
  }
}

TEST_F(KestrowRead, FileFaultsEndTheReadWithTheirLines) {
  std::string resync = file_head(9, 2) + point_entity(0) + point_entity(1);
  // Overwrites the first four bytes of the second entity. Its start is found by subtracting its
  // length from the total, so the reader meets the number 7 where slot 1 should begin.
  resync.replace(resync.size() - point_entity(1).size(), 4, marker(7));
  struct fault_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // error lines in order
    int entities_read;
  } cases[] = {
      {"id of another slot", resync, {"Error in synchronization of gco file entity 1 header 7"}, 1},
      {"design instance", file_head(9, 2) + point_entity(0) + prefix(1, 5),
       {"Error - unrecognised entity type 5", "Error for gco id 1 - unknown entity"}, 1},
      {"type above the last", file_head(9, 1) + prefix(0, 49),
       {"Error - unrecognised entity type 49", "Error for gco id 0 - unknown entity"}, 0},
      {"no count", kBinaryMagic + be32(9), {"Error in reading gco file entity count"}, 0},
      {"no units", file_head(9, 0).substr(0, 16), {"Error in reading gco file units value"}, 0},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = log.text();
    // A fresh holder for each case, so whatever a failed read left behind is released before the
    // next file is tried.
    read_slots r;
    read_bytes(c.bytes, r);
    EXPECT_EQ(r.count, -1);
    const std::string said = log.text().substr(before.size());
    size_t at = 0;
    for (const std::string& l : c.lines) {
      // Each search starts where the previous line was found, which enforces the order. After a
      // miss the position is npos, so the lines that follow fail as well.
      at = said.find(l + "\n", at);
      EXPECT_NE(at, std::string::npos) << l << "\n" << said;
    }
    int read_lines = 0;
    for (const std::string& l : lines_of(said)) read_lines += l.rfind("gco id ", 0) == 0;
    EXPECT_EQ(read_lines, c.entities_read) << said;
    // What was read before the fault stays in the array.
    if (c.entities_read > 0) {
      ASSERT_NE(r.slots, nullptr);
      // The test entities store 1000 plus their index as id, so slot 0 holds 1000. The record
      // shows that the entity was read in full before the fault.
      EXPECT_EQ(r.slots[0].id, 1000);
      EXPECT_NE(r.slots[0].record, nullptr);
    }
  }
}

TEST_F(KestrowRead, UnopenableFileGivesNoArray) {
  read_slots r;
  read(dir.file("absent.gco"), r);
  EXPECT_EQ(r.count, -1);
  EXPECT_EQ(r.slots, nullptr);
  EXPECT_EQ(r.held, 0);
  EXPECT_NE(log.text().find("Error in opening gco file " + dir.file("absent.gco") + "\n"), std::string::npos);
}

// A count of zero is a successful read: the result is 0 and not -1, and the units of 25.4 are
// still taken over from the header.
TEST_F(KestrowRead, CountZeroReadsTheUnitsAndNoEntity) {
  read_slots r;
  read_bytes(file_head(9, 0, 25.4), r);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(run_options.units_factor, 25.4);
  EXPECT_TRUE(read_lines_logged().empty());
}

TEST_F(KestrowRead, VersionIsNotChecked) {
  read_slots r;
  // The other tests write version 9; 12 is read just the same.
  read_bytes(file_head(12, 1) + point_entity(0), r);
  EXPECT_EQ(r.count, 1) << log.text();
}

TEST_F(KestrowRead, DebugLinesNameTheStoredIdInPlaceOfThePlainOnes) {
  std::string edge = prefix(1, GCO_EMPTY);
  // The stored id sits in bytes 4 to 7, after the four-byte marker. Setting it to -24 turns the
  // empty entity into a redundant edge.
  edge.replace(4, 4, be32(-24));
  const std::string bytes = file_head(9, 3) + point_entity(0) + edge + point_entity(2);
  for (int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    progress_log.debug = debug;
    const std::string before = log.text();
    read_slots r;
    read_bytes(bytes, r);
    ASSERT_EQ(r.count, 3);
    std::vector<std::string> got;
    for (const std::string& l : lines_of(log.text().substr(before.size())))
      if (l.rfind("gco id ", 0) == 0) got.push_back(l);
    // Both lists have three lines. Comparing them whole shows that debug mode replaces the plain
    // line and does not add a second one for the same entity.
    const std::vector<std::string> want =
        debug ? std::vector<std::string>{"gco id 0 (he_id=1000) - point entity read",
                                         "gco id 1 (he_id=-24) - redundant edge entity read",
                                         "gco id 2 (he_id=1002) - point entity read"}
              : std::vector<std::string>{"gco id 0 - point entity read",
                                         "gco id 1 - redundant edge entity read",
                                         "gco id 2 - point entity read"};
    EXPECT_EQ(got, want);
  }
}

}  // namespace
