// Malformed GCO files: each fault ends the read with a failure and a message that says
// what was wrong and where, and never reads past what the file holds (the sanitizer build
// runs these too). The files are assembled value by value from the format's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gco/records/comp_crv.h"

#include "support/gco_file_bytes.h"
#include "support/gco_read_bytes.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcobytes;
using namespace gcoread;
using testsupport::scratch_dir;
using testsupport::write_file;

// One file built to fail, with the text its failure must leave in the log. A case needs both the
// -1 result and this text, so a read that fails for some other reason does not pass.
struct bad_file {
  const char* name;
  std::string bytes;
  const char* message;  // a part of the run log that says what and where
};

class Malformed : public ::testing::Test {
 protected:
  // The reader works with program-wide state such as run_options. It is reset before each test
  // against what an earlier one left, and again afterwards for the next.
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  // Goes through a real file of fixed name, used again by each call. The caller owns rb, so it can
  // also look at the slots that a failed read filled.
  int read_bytes(const std::string& bytes, read_block& rb) {
    std::string path = dir.file("bad.gco");
    write_file(path, bytes);
    read_file_into(path, rb);
    return rb.result;
  }
  void expect_fails(const bad_file& c) {
    SCOPED_TRACE(c.name);
    // The log grows over the whole test, so its length before the read marks where this case's
    // text begins. Without the cut, a message from an earlier row of the table could satisfy the
    // search.
    std::string before = log.text();
    read_block rb;
    EXPECT_EQ(read_bytes(c.bytes, rb), -1);
    std::string said = log.text().substr(before.size());
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  // The curve entities (added to *tb) written in the form: [out] *bytes, the whole file.
  void write_curve_file(int form, test_block* tb, std::string* bytes) {
    // The block belongs to the caller, which later compares read results with tb->b.count.
    add_curve_entities(*tb);
    const std::string path = dir.file("whole");
    // A failed ASSERT leaves only this helper and not the test, which is why callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(write_block(tb->b, form, path), 0);
    *bytes = testsupport::read_file(path);
  }

  scratch_dir dir;
  record_test_log log;
};

TEST_F(Malformed, FileFrame) {
  // The binary header takes 24 bytes: an 8-byte magic, the version, the entity count and the
  // 8-byte units value. A point entity takes 73, a 45-byte prefix and a 28-byte record. Once the
  // count has been read, at byte 16, 8 + 73 = 81 bytes are left, the number quoted in the messages
  // below.
  const std::string good = file_head(9, 1) + point_entity(0);
  // A count of 2 over one plain point is refused in the header for want of bytes. big_entity(0)
  // brings enough bytes for the same count to be accepted, so that row gets as far as the missing
  // marker of entity 1.
  const bad_file cases[] = {
      {"bad magic", "qvc gcx " + good.substr(8), "failure to find gco header in file"},
      {"shorter than the magic", "qvc", "failure to read header from file"},
      {"empty", "", "failure to read header from file"},
      {"later version", file_head(10, 1) + point_entity(0), "is of version 10; versions 1 to 9 can be read"},
      {"version 0", file_head(0, 1) + point_entity(0), "Error in reading gco file version"},
      {"negative entity count", file_head(9, -1) + point_entity(0), "entity count -1 is out of range (81 bytes of the file left) in the file header, byte 16"},
      {"huge entity count", file_head(9, 2147483647) + point_entity(0), "entity count 2147483647 is out of range"},
      {"more entities than the file holds", file_head(9, 2) + point_entity(0),
       "entity count 2 is out of range (81 bytes of the file left) in the file header, byte 16"},
      {"file ends before an entity", file_head(9, 2) + big_entity(0), "ends inside an entity id of entity 1"},
      {"marker of another slot", file_head(9, 1) + prefix(0, GCO_POINT).replace(0, 4, marker(5)) + point_record(),
       "Error in synchronization of gco file entity 0 header 5"},
      {"entity type 12", file_head(9, 1) + prefix(0, 12), "Error - unrecognised entity type 12"},
      {"entity type 43", file_head(9, 1) + prefix(0, 43), "Error - unrecognised entity type 43"},
      {"entity type 99", file_head(9, 1) + prefix(0, 99), "Error - unrecognised entity type 99"},
  };
  for (const bad_file& c : cases) expect_fails(c);
  // A path that cannot be opened also gives -1, with one line for the failed open and one for the
  // gco file as a whole.
  read_block missing;
  EXPECT_EQ(read_gco_file(dir.file("absent.gco").c_str(), &missing.b), -1);
  EXPECT_NE(log.text().find("failure to open file"), std::string::npos);
  EXPECT_NE(log.text().find("Error in opening gco file"), std::string::npos);
}

TEST_F(Malformed, TruncationInsideEachValueKind) {
  const std::string two = file_head(9, 2) + big_entity(0);
  // The text NAME serves as the landmark for two cuts, as it follows its own 4-byte length. A cut
  // two bytes before it splits the length. A cut two bytes after it leaves the length 4 readable
  // with only 2 bytes behind it, which is reported as a count out of range and not as an end
  // inside the string.
  const std::string named =
      prefix(1, GCO_POINT, be32(0), be32(2) + attr(8, 't', 1, str(std::string(40, 'x'))) +
                                        attr(7, 't', 1, str("value"), "NAME"));
  // The offsets follow the entity layout. The first 16 bytes of a prefix are the marker, two ids
  // and the format, so the type char is the value that is missing. 70 of a point's 73 bytes end 3
  // bytes short of its last coordinate.
  const bad_file cases[] = {
      {"int", file_head(9, 0).substr(0, 10), "ends inside an int of the file header, byte 10"},
      {"double", file_head(9, 0).substr(0, 20), "ends inside a double of the file header"},
      {"entity id", two + marker(1).substr(0, 2), "ends inside an entity id of entity 1"},
      {"char", two + prefix(1, GCO_POINT).substr(0, 16), "ends inside a char of entity 1, byte"},
      {"string length", two + named.substr(0, named.find("NAME") - 2),
       "ends inside a string length of entity 1 (type 1 point)"},
      {"string", two + named.substr(0, named.find("NAME") + 2),
       "string length count 4 is out of range (2 bytes of the file left) in entity 1 (type 1 point)"},
      {"record double", two + point_entity(1).substr(0, 70), "ends inside a double of entity 1 (type 1 point)"},
  };
  for (const bad_file& c : cases) expect_fails(c);
  // A cut record is reported at two further levels: the object that could not be made, and the
  // entity it belongs to.
  EXPECT_NE(log.text().find("Error in creation of point object"), std::string::npos);
  EXPECT_NE(log.text().find("Error for gco id 1 - point entity"), std::string::npos);
}

TEST_F(Malformed, CountsOutOfRange) {
  const std::string one = file_head(9, 1);
  // The quoted numbers follow from the input. The relation count ends at byte 24 + 33 + 4 = 61,
  // and 2000000000 bits ask for 2000000000 / 8 + 1 = 250000001 bytes. 1 << 30 and 1 << 28 appear
  // in the log as 1073741824 and 268435456.
  const bad_file cases[] = {
      {"negative relation count", one + prefix(0, GCO_POINT, be32(-1)) + point_record(), "relation count -1 is out of range (100 bytes of the file left) in entity 0 (type 1 point), byte 61"},
      {"relation count past 16 bits", one + prefix(0, GCO_POINT, be32(40000)) + point_record(), "relation count 40000"},
      {"negative attribute count", one + prefix(0, GCO_POINT, be32(0), be32(-3)) + point_record(), "attribute count -3"},
      {"huge attribute count", one + prefix(0, GCO_POINT, be32(0), be32(30000)) + point_record(), "attribute count 30000"},
      {"negative value count", one + prefix(0, GCO_POINT, be32(0), attrs(attr(7, 'i', -1, ""))), "attribute value count -1"},
      {"negative string length", one + prefix(0, GCO_POINT, be32(0), be32(1) + ch('k') + be32(7) + be32(-2)),
       "string length count -2"},
      {"huge string length", one + prefix(0, GCO_POINT, be32(0), be32(1) + ch('k') + be32(7) + be32(1 << 30)),
       "string length count 1073741824"},
      {"bit set of three values", one + prefix(0, GCO_POINT, be32(0), attrs(attr(1, 'i', 3, be32(8)))),
       "a bit-set attribute without 2 values"},
      {"negative bit count", one + prefix(0, GCO_POINT, be32(0), attrs(attr(1, 'i', 2, be32(-9)))),
       "a bit set with a negative bit count"},
      {"huge bit count", one + prefix(0, GCO_POINT, be32(0), attrs(attr(1, 'i', 2, be32(2000000000)))),
       "bit-set byte count 250000001"},
      {"eight-field value of seven", one + prefix(0, GCO_POINT, be32(0), attrs(attr(2, 'i', 7, ""))),
       "an eight-field attribute without 8 values"},
      {"eight-field value of texts", one + prefix(0, GCO_POINT, be32(0), attrs(attr(2, 't', 8, ""))),
       "an eight-field attribute of kind 't'"},
      {"short out of range", one + prefix(0, GCO_POINT, be32(0), attrs(attr(7, 's', 1, be32(70000)))),
       "holds \"70000\" where a 16-bit int is expected"},
      {"negative string sections", one + prefix(0, GCO_STRING) + be32(1) + be32(-1), "string section count -1"},
      {"huge string point count", one + prefix(0, GCO_STRING) + be32(1) + be32(1) + be32(32767),
       "string point count 32767"},
      {"huge pcurve point count", one + prefix(0, GCO_PCURVE) + be32(1) + be32('n') + be32(3) + be32(30000),
       "pcurve point count 30000"},
      {"huge composite curve", one + prefix(0, GCO_COMP_CRV) + be32(9) + be32(1 << 28), "composite curve member count 268435456"},
  };
  // Rows are copied because kTail is added to each. With bytes behind the faulty value, the value
  // itself must be what fails; a row that stops right at its count could otherwise fail for the
  // end of the file. The tail is also part of the 100 bytes quoted by the first row.
  for (bad_file c : cases) {
    c.bytes += kTail;
    expect_fails(c);
  }
}

// Ids that name no entity of the file are data, not faults: a block copy leaves relation
// ids as they were, and a deleted graphic or edge leaves its id behind. Such a file reads
// back with the ids as written, and writing what was read gives the same bytes.
struct dangling_id {
  const char* name;
  std::string bytes;
  int entities;
  // Picks the one value of the read block that the row is about, so relation ids, relation codes
  // and curve ids can share one loop.
  int (*id_of)(const gco_block& b);
  // What id_of must return. In the row on the marker code this is a code, 1025, and not an id.
  int id;
};

// These pickers do not test for null. They fit only a block whose slot 0 has a relation or whose
// slot 1 holds a composite curve, and the loop calls them after the read has returned the expected
// count.
int first_relation_id(const gco_block& b) { return b.slots[0].rels->entries[0].id; }
int first_relation_code(const gco_block& b) { return b.slots[0].rels->entries[0].code; }
int first_member_curve(const gco_block& b) { return static_cast<gco::comp_crv*>(b.slots[1].record)->curve_ids[0]; }

// A relation list of one entry in binary form: the count 1, the character k, the code and the id.
// It takes the place of the default list in prefix.
std::string relation(int code, int id) { return be32(1) + ch('k') + be32(code) + be32(id); }

TEST_F(Malformed, IdsBeyondTheBlockReadBackAsWritten) {
  // Entity 1 is a composite curve whose single member has id 7, while the file has only slots 0
  // and 1.
  const std::string comp_crv = point_entity(0) + prefix(1, GCO_COMP_CRV) + be32(9) + be32(1) + be32(7) +
                               be32(1) + be32(0) + be32(0) + bed(0);
  // With n entities the slots run from 0 to n - 1, so id 2 of two entities and id 1 of one are the
  // first values past the end.
  const dangling_id cases[] = {
      {"related entity", file_head(9, 2) + prefix(0, GCO_POINT, relation(1022, 2)) + point_record() + point_entity(1),
       2, first_relation_id, 2},
      {"marker 1024 in a one-entity file", file_head(9, 1) + prefix(0, GCO_POINT, relation(1024, 1)) + point_record(),
       1, first_relation_id, 1},
      {"marker code kept", file_head(9, 1) + prefix(0, GCO_POINT, relation(1025, 1)) + point_record(), 1,
       first_relation_code, 1025},
      {"marker 1025 far beyond", file_head(9, 1) + prefix(0, GCO_POINT, relation(1025, 1 << 30)) + point_record(), 1,
       first_relation_id, 1 << 30},
      {"composite curve member", file_head(9, 2) + comp_crv, 2, first_member_curve, 7},
  };
  for (const dangling_id& c : cases) {
    SCOPED_TRACE(c.name);
    read_block rb;
    ASSERT_EQ(read_bytes(c.bytes, rb), c.entities) << log.text();
    EXPECT_EQ(c.id_of(rb.b), c.id);
    std::string again = dir.file("again.vwr");
    // Written in binary because the cases were built in that form; only then can the two files be
    // compared byte by byte.
    ASSERT_EQ(write_block(rb.b, GCO_FORM_BINARY, again), 0);
    // Comparing to a bool keeps the raw bytes of both strings out of a failure message.
    EXPECT_TRUE(testsupport::read_file(again) == c.bytes) << "the file written from what was read differs";
  }
  EXPECT_EQ(log.text().find("lies beyond"), std::string::npos) << log.text();
}

// The unit factor scales every length of the run: one that is not a finite positive
// number fails the read and leaves the run's factor as it was.
TEST_F(Malformed, UnitsThatAreNotAPositiveNumber) {
  // In the text form characters stand as their codes, so 109 is m and 110 is n. The last four
  // values are the point record: its type 1 and the coordinates 1, 2, 3.
  const std::string text_point = "#0,0,-1,2,1,0,109,0,121,121,110,10,0,1,0,1,1,2,3\n";
  struct bad_units {
    const char* name;
    double binary;
    const char* text;
  };
  // Negative zero compares equal to zero. Not-a-number compares false with everything, so a check
  // written only as factor <= 0 would let it through, and infinity is positive without being
  // finite.
  const bad_units cases[] = {
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "-0"},
      {"negative", -25.4, "-25.4"},
      {"not a number", std::nan(""), "nan"},
      {"infinite", HUGE_VAL, "inf"},
  };
  for (const bad_units& c : cases) {
    for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
      SCOPED_TRACE(std::string(c.name) + (form == GCO_FORM_TEXT ? " text" : " binary"));
      // Set anew for each read, so that the comparison at the end shows whether a refused factor
      // replaced it.
      run_options.units_factor = 25.4;
      const std::string bytes = form == GCO_FORM_TEXT
                                    ? kTextMagic + ",9,1," + c.text + "\n" + text_point
                                    : file_head(9, 1, c.binary) + point_entity(0);
      const std::string before = log.text();
      read_block rb;
      EXPECT_EQ(read_bytes(bytes, rb), -1);
      const std::string said = log.text().substr(before.size());
      EXPECT_NE(said.find("it must be a positive number"), std::string::npos) << said;
      EXPECT_NE(said.find("Error in reading gco file units value"), std::string::npos) << said;
      // The units value stands in the header, so the read has to end before the first entity is
      // reported.
      EXPECT_EQ(said.find("point entity read"), std::string::npos) << said;
      EXPECT_EQ(run_options.units_factor, 25.4);
    }
  }
  // The same file with a positive factor reads.
  read_block rb;
  // A good factor does replace the run's value, 25.4 becoming 0.001. It also shows that the
  // failures above come from the factor and not from the rest of the file.
  EXPECT_EQ(read_bytes(kTextMagic + ",9,1,0.001\n" + text_point, rb), 1) << log.text();
  EXPECT_EQ(run_options.units_factor, 0.001);
}

TEST_F(Malformed, TextValuesThatAreNotNumbers) {
  const std::string head = kTextMagic + ",9,1,1\n";
  const bad_file cases[] = {
      {"int", kTextMagic + ",nine,1,1\n", "holds \"nine\" where an int is expected in the file header, line 1"},
      {"double", kTextMagic + ",9,1,1.0x\n", "holds \"1.0x\" where a double is expected"},
      {"marker", head + "0,0,-1,2,1,0,109,0,121,121,110\n", "holds \"0\" where an entity id is expected in entity 0"},
      {"char", head + "#0,0,-1,2,1,0,300,0,121,121,110\n", "holds \"300\" where a char is expected"},
      {"int past 32 bits", head + "#0,0,-1,2,1,0,109,0,121,121,110,10,99999999999\n",
       "holds \"99999999999\" where an int is expected in entity 0 (type 1 point), line 2"},
  };
  for (const bad_file& c : cases) expect_fails(c);
}

// Every prefix of a valid file fails cleanly; in the text form a cut that leaves a
// shorter number or drops only the last line end can still read, but never crashes.
TEST_F(Malformed, EveryTruncationFailsCleanly) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    test_block tb;
    std::string whole;
    ASSERT_NO_FATAL_FAILURE(write_curve_file(form, &tb, &whole));
    // n stops one short of the full size, since the whole file must succeed.
    for (size_t n = 0; n < whole.size(); ++n) {
      read_block rb;
      int rc = read_gco_memory(reinterpret_cast<const unsigned char*>(whole.data()), n, "cut", &rb.b);
      if (form == GCO_FORM_BINARY)
        ASSERT_EQ(rc, -1) << "binary prefix of " << n << " bytes";
      else
        ASSERT_TRUE(rc == -1 || rc == tb.b.count) << "text prefix of " << n << " bytes";
    }
  }
}

TEST_F(Malformed, FailedEntityKeepsWhatWasReadAndTheRestEmpty) {
  // Entity 1 has its complete prefix, then only the record type and one of three coordinates. Its
  // header can be kept, but its record cannot be finished.
  const std::string bytes = file_head(9, 3) + point_entity(0) + prefix(1, GCO_POINT) + be32(1) + bed(1);
  read_block rb;
  EXPECT_EQ(read_bytes(bytes, rb), -1);
  // The count comes from the file header and stays 3 after the failure, so code that walks the
  // slots of a failed read must expect null headers and null records.
  ASSERT_EQ(rb.b.count, 3);
  EXPECT_NE(rb.b.slots[0].record, nullptr);
  ASSERT_NE(rb.b.slots[1].header, nullptr);
  EXPECT_EQ(rb.b.slots[1].record, nullptr);
  EXPECT_EQ(rb.b.slots[2].header, nullptr);
  EXPECT_EQ(rb.b.slots[2].id, GCO_SLOT_UNUSED);
}

TEST_F(Malformed, WholeCountIsTheEntitiesReadBeforeTheFailure) {
  const std::string three = point_entity(0) + point_entity(1) + point_entity(2);
  // whole counts the entities from the start up to the first fault. With the markers 0, 5, 2 the
  // fault is at slot 1, so whole is 1 although the last entity is intact.
  const struct {
    const char* name;
    std::string bytes;
    int result, whole;
  } cases[] = {
      {"complete", file_head(9, 3) + three, 3, 3},
      {"last entity cut", file_head(9, 3) + point_entity(0) + point_entity(1) + prefix(2, GCO_POINT) + be32(1), -1, 2},
      {"second entity's record cut", file_head(9, 3) + point_entity(0) + prefix(1, GCO_POINT) + be32(1) + bed(1), -1, 1},
      {"marker of another slot", file_head(9, 3) + point_entity(0) + point_entity(5) + point_entity(2), -1, 1},
      {"first entity of an unknown type", file_head(9, 3) + prefix(0, 99) + point_entity(1), -1, 0},
      {"bad version", file_head(10, 3) + three, -1, 0},
      {"empty", "", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("counted.gco");
    write_file(path, c.bytes);
    // The same bytes go through both entry points, which must agree on the result and on the
    // count.
    read_block from_file, from_memory;
    // No case expects -7, so a reader that leaves whole untouched is caught.
    int whole = -7;
    EXPECT_EQ(read_gco_file(path.c_str(), &from_file.b, &whole), c.result);
    EXPECT_EQ(whole, c.whole);
    whole = -7;
    EXPECT_EQ(read_gco_memory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                              "counted", &from_memory.b, &whole),
              c.result);
    EXPECT_EQ(whole, c.whole);
    for (int i = 0; i < c.whole; ++i) EXPECT_NE(from_file.b.slots[i].record, nullptr) << i;
  }
  int whole = -7;
  read_block missing;
  EXPECT_EQ(read_gco_file(dir.file("absent.gco").c_str(), &missing.b, &whole), -1);
  // whole is written even when there is no file to read.
  EXPECT_EQ(whole, 0);
}

TEST_F(Malformed, WholeCountOfEveryPrefix) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    test_block tb;
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(write_curve_file(form, &tb, &bytes));
    int before = 0;
    // Here n reaches the full size, so the last pass reads the complete file and leaves its entity
    // count in before for the check after the loop.
    for (size_t n = 0; n <= bytes.size(); ++n) {
      read_block rb;
      int whole = -7;
      int rc = read_gco_memory(reinterpret_cast<const unsigned char*>(bytes.data()), n, "cut", &rb.b, &whole);
      // A cut text count is another count, so only the binary form grows with the prefix.
      if (form == GCO_FORM_BINARY) {
        // More bytes can complete another binary entity but cannot undo one, so the count may not
        // fall from one length to the next.
        ASSERT_GE(whole, before) << n;
      }
      ASSERT_GE(whole, 0) << n;
      ASSERT_LE(whole, rb.b.count) << n;
      if (rc >= 0) {
        ASSERT_EQ(whole, rc) << n;
      }
      for (int i = 0; i < whole; ++i) ASSERT_NE(rb.b.slots[i].header, nullptr) << n << " " << i;
      before = whole;
    }
    EXPECT_EQ(before, tb.b.count);
  }
}

}  // namespace
