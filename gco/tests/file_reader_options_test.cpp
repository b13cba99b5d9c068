// The reader's options for the bare-array readers: each switch alone changes only its own part
// of the read.
#include <gtest/gtest.h>

#include <string>

#include "support/gco_read_bytes.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcobytes;
using namespace gcoread;

// One read under one set of switches. The expected texts are matched as parts of the log, so a
// line end inside them pins where the line stops.
struct option_case {
  const char* name;
  gco_read_options options;
  // Goes into progress_log.debug, a program-wide setting, and not into the options.
  int debug;
  std::string bytes;
  int result;
  const char* said;     // in the run log
  const char* not_said; // not in the run log (null: nothing checked)
};

// Sets all four switches by position, so no default of gco_read_options takes part in a case.
gco_read_options with(bool any_version, bool name_unknown, bool stored_id, bool zero_ids) {
  gco_read_options o;
  o.any_version = any_version;
  o.name_unknown_type = name_unknown;
  o.debug_stored_id = stored_id;
  o.zero_slot_ids = zero_ids;
  return o;
}

TEST(GcoReadOptions, EachSwitchAlone) {
  const std::string later = file_head(10, 1) + point_entity(0);
  // A prefix with no record behind it is enough, because the read ends at the unknown type 5.
  const std::string unknown = file_head(9, 1) + prefix(0, 5);
  const std::string points = file_head(9, 1) + point_entity(0);
  // Printing the stored id takes two settings, so it is tried with the switch alone, with debug
  // alone and with both. Only the last row logs he_id=1000.
  const option_case cases[] = {
      {"version checked", with(false, false, false, false), 0, later, -1, "is of version 10", nullptr},
      {"version not checked", with(true, false, false, false), 0, later, 1, "gco id 0 - point entity read",
       "is of version"},
      {"unknown type, one line", with(false, false, false, false), 0, unknown, -1,
       "Error - unrecognised entity type 5\n", "Error for gco id"},
      {"unknown type, two lines", with(false, true, false, false), 0, unknown, -1,
       "Error - unrecognised entity type 5\nError for gco id 0 - unknown entity\n", nullptr},
      {"stored id needs debug", with(false, false, true, false), 0, points, 1,
       "gco id 0 - point entity read\n", "he_id"},
      {"debug alone keeps the plain line", with(false, false, false, false), 1, points, 1,
       "gco id 0 - point entity read\n", "he_id"},
      {"stored id in debug", with(false, false, true, false), 1, points, 1,
       "gco id 0 (he_id=1000) - point entity read\n", "gco id 0 - point"},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_reader_run_state();
    // Created inside the loop and after the reset, so text() holds this row alone and needs no
    // cut.
    record_test_log log;
    progress_log.debug = c.debug;
    read_block rb;
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
    rb.result = read_gco_memory(data, c.bytes.size(), "in.gco", &rb.b, nullptr, &c.options);
    EXPECT_EQ(rb.result, c.result);
    const std::string said = log.text();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.not_said) {
      EXPECT_EQ(said.find(c.not_said), std::string::npos) << said;
    }
  }
  // There is no fixture to do this here, and the last row leaves debug at 1.
  reset_reader_run_state();
}

TEST(GcoReadOptions, EmptySlotIds) {
  const std::string bytes = file_head(9, 1) + point_entity(0);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (bool zero : {false, true}) {
    SCOPED_TRACE(zero);
    reset_reader_run_state();
    record_test_log log;
    read_block rb;
    const gco_read_options o = with(false, false, false, zero);
    ASSERT_EQ(read_gco_memory(data, bytes.size(), "in.gco", &rb.b, nullptr, &o), 1);
    // One entity gives room for five, so slots 1 to 4 are the untouched ones. The loop below
    // indexes up to 4, hence the ASSERT.
    ASSERT_EQ(rb.b.capacity, 5);
    EXPECT_EQ(rb.b.slots[0].id, 1000);
    for (int i = 1; i < 5; ++i) {
      // The switch covers both ids of an empty slot: 0 and 0 with it, GCO_SLOT_UNUSED and -1
      // without it. Slot 0, which was read, keeps its id 1000 either way.
      EXPECT_EQ(rb.b.slots[i].id, zero ? 0 : GCO_SLOT_UNUSED);
      EXPECT_EQ(rb.b.slots[i].second_id, zero ? 0 : -1);
    }
  }
  reset_reader_run_state();
}

}  // namespace
