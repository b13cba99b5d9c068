// The part writer end to end in process: GCO boxes (slot ids apart from gco ids) written,
// the file received into a fresh session and measured, and a coloured cylinder whose faces,
// edges and vertices come back with their slot ids, colours and surfaces; part files under
// the size limit; filing a lone body with its transform; mass properties in mm and inch
// parts; a refused B-rep solid sewn into a solid and sheets; filefail; memory exhaustion;
// entities left out named in the run log; the bundled sample's swept surfaces end to end;
// the loop's stop after 500 failed entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/point.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/filing.h"
#include "programs/kestrow/ps_part_writer.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Put at the start of a test, it brings the process-wide state back to a known point before and
// after the body: run state and injected faults on both sides, masks and solid results on entry,
// the two size variables on exit. A failing ASSERT returns from the test early, and the destructor
// still runs then. PSK_FAULTS and QVC_PS_ROLL_SIZE are not covered here, so a test that sets one
// of them has to unset it itself.
struct writer_env {
  writer_env() {
    freshrun::reset_run();
    reset_masks();
    reset_solid_results();
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
  }
  ~writer_env() {
    // Tests such as those that end with receive leave a session running so that their tags stay
    // usable. It is stopped here, and the faults are cleared after it, so neither reaches the next
    // test in the process.
    if (psk_session_running()) psk_stop_session();
    psk_clear_faults();
    unsetenv("QVC_PS_MAX_SIZE");
    unsetenv("PSK_SIZE_SCALE");
    freshrun::reset_run();
  }
};


// Gives the block the room the reader's slot arrays have: 5 x count slots.
void reader_sized(gco_block* b) {
  // Call this once the last entity has been added, since the room is worked out from the count at
  // that moment: 9 entities get 45 slots. A block that already has the room, an empty one
  // included, is left as it is. Just the first count slots are copied; the rest of the new array
  // holds no entity and count does not change.
  if (b->capacity >= 5 * b->count) return;
  gco_slot* fresh = new gco_slot[5 * b->count];
  for (int i = 0; i < b->count; ++i) fresh[i] = b->slots[i];
  delete[] b->slots;
  b->slots = fresh;
  b->capacity = 5 * b->count;
}

// The cubes have sides 1, 2, ... n in file units, so their volumes (1, 8, 27) tell them apart
// after a round trip. Gco ids are appended to solids in the order of creation, without clearing it
// first. The caller frees the block with free_gco_block.
gco_block box_block(int n, std::vector<int>* solids) {
  gco_block b;
  for (int k = 0; k < n; ++k) solids->push_back(solidfix::add_cube(&b, k + 1.0).solid);
  reader_sized(&b);
  return b;
}

// Reads a kernel list in two steps, first its length and then its entries from position 1, as
// kernel lists count from one. n starts at 0, so a list whose length cannot be read gives an empty
// vector and GTTGLI is not called with a null buffer.
std::vector<int> items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTTGLI(&list, &first, &n, v.data(), &err);
  return v;
}

// An error gives the same empty vector as an entity with nothing of that class. Callers therefore
// check the size they expect before they index the result. It serves at several levels: bodies of
// a part, faces of a body, curves of an edge.
std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (err) return {};
  return items(list);
}

// The result is in cubic metres, the kernel's unit, so callers comparing with mm values multiply
// by 1e9. MASSPR gives its answers as lists, and the volume is the first real of the second one,
// l[1]. Failure of either call gives -1, which no measured body can match.
double volume_of(int part) {
  const int one = 1, selector = 14004;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &part, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  double v = -1.0;
  const int first = 1;
  if (err == 0) GTRLLI(&l[1], &first, &one, &v, &err);
  return err == 0 ? v : -1.0;
}

// The part filed under key, received into a fresh session (left running). 0 when none.
int receive(const std::string& key) {
  // Stopping the session drops whatever the writer left in memory, so what is measured afterwards
  // can come from the file alone. It also makes earlier tags useless: a test that receives several
  // parts has to finish with one before it asks for the next. The key is the name without the
  // .xmt_txt suffix.
  if (psk_session_running()) psk_stop_session();
  if (start_ps_session(nullptr) != 0) return 0;
  const int length = static_cast<int>(key.size());
  int part = 0, err = 0;
  GETMOD(key.c_str(), &length, &part, &err);
  return err == 0 ? part : 0;
}

// The bodies of a received part: itself, or those of its instances.
std::vector<int> bodies_of(int part) { return of_class(part, PSK_CLASS_BODY); }

// A NURBS psurface of degree 2 by 1, clamped: it runs through its corner points (0, 0, 0),
// (2, 0, 0), (0, 2, 0) and (2, 2, 0.4), x = 0.5 c along the columns. Its gco id.
int add_nurbs_surface(gco_block* b) {
  // Heights of the poles in the first row; the second row adds 0.2 x to them. The last pole of
  // that row has x = 0.5 * 4 = 2 and z = 0.0 + 0.2 * 1 * 2 = 0.4, which is the corner (2, 2, 0.4).
  const double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      const double x = 0.5 * c;
      net.insert(net.end(), {x, 2.0 * r, zc[c] + 0.2 * r * x, 1.0});
    }
  // Each knot vector has poles + degree - 1 entries, the end knots repeated degree times: 5 + 2 -
  // 1 = 6 along the columns and 2 + 1 - 1 = 2 along the rows. Changing the number of poles means
  // changing these lengths with it.
  const std::vector<double> uk = {0, 0, 0.3, 0.6, 1, 1}, vk = {0, 1};
  const double zero[3] = {0, 0, 0};
  return facefix::add_entity(b, GCO_PSURFACE, 'n',
                             create_psurface(802, 2, 1, 5, 2, net.data(), 0.0, uk.data(),
                                             vk.data(), zero, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace

TEST(PartWriter, BoxesReceivedBackMatchTheGcoSolids) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(2, &solids);
  const std::string out = tmp.file("out");
  // The writer takes both the slot array and the count by address and may change either. It gets a
  // copy of the count, which is put back into the block before the block is read again or freed,
  // so that array and count agree.
  int count = b.count;
  int rc;
  std::string log;
  {
    // The capture has a scope of its own, and its text is copied out before it ends. Lines logged
    // later by receive are then no part of the log that is checked.
    testsupport::run_log_capture cap;
    rc = put_ps_gco_block(out.c_str(), &b.slots, &count);
    log = cap.str();
  }
  b.count = count;
  EXPECT_EQ(rc, 0) << log;
  ASSERT_TRUE(testsupport::file_exists(out + ".xmt_txt")) << log;
  for (int s : solids) {
    EXPECT_NE(log.find("gco id " + std::to_string(s) + " PS id "), std::string::npos) << log;
  }
  // The summary names each solid by its gco id, found again from its slot id.
  ASSERT_EQ(bsolid_results.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(bsolid_results[k].gco_id, solids[k]);
    // The slot id is read from the block after the write, so this also shows that the slots still
    // carry the ids the summary was made from.
    EXPECT_EQ(bsolid_results[k].slot_id, b.slots[solids[k]].id);
    EXPECT_EQ(bsolid_results[k].success, 1);
  }
  // Without a difference between the two numberings, the checks above could not tell a gco id from
  // a slot id, and a mix-up of the two would pass.
  EXPECT_NE(b.slots[solids[0]].id, solids[0]);

  const int part = receive(out);
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 2u);
  std::vector<double> volumes;
  for (int body : bodies) {
    int type = 0, err = 0;
    ENBYTY(&body, &type, &err);
    // The type a solid body gives; the sheet bodies in the tests below give 5602.
    EXPECT_EQ(type, 5601);
    EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 6u);
    EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), 12u);
    EXPECT_EQ(of_class(body, PSK_CLASS_VERTEX).size(), 8u);
    volumes.push_back(volume_of(body));
  }
  // Cubes of 1 and 2 mm, in cubic metres.
  std::sort(volumes.begin(), volumes.end());
  EXPECT_NEAR(volumes[0], 1e-9, 1e-15);
  EXPECT_NEAR(volumes[1], 8e-9, 1e-15);
  free_gco_block(&b);
}

TEST(PartWriter, SizeLimitFilesNumberedPartsAndTheLastOne) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(3, &solids);
  // A setting of 1 means a limit of 1e6, and with the scale on the next line one small box is
  // enough to reach it. Three boxes therefore give three files with one body each. Both variables
  // are set after writer_env is built and are unset by its destructor.
  setenv("QVC_PS_MAX_SIZE", "1", 1);
  setenv("PSK_SIZE_SCALE", "1e9", 1);
  const std::string out = tmp.file("out");
  int count = b.count;
  std::string log;
  int rc;
  {
    testsupport::run_log_capture cap;
    rc = put_ps_gco_block(out.c_str(), &b.slots, &count);
    log = cap.str();
  }
  b.count = count;
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("Maximum file size reached\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Filing part of model as " + out + "-01\n"), std::string::npos);
  EXPECT_NE(log.find("Filing part of model as " + out + "-02\n"), std::string::npos);
  // The last box goes to the last part; no part after the last entity.
  EXPECT_TRUE(testsupport::file_exists(out + "-01.xmt_txt"));
  EXPECT_TRUE(testsupport::file_exists(out + "-02.xmt_txt"));
  EXPECT_TRUE(testsupport::file_exists(out + "-03.xmt_txt"));
  EXPECT_FALSE(testsupport::file_exists(out + "-04.xmt_txt"));
  // Once the model is split, the numbered names replace the plain one, so a file under the bare
  // name would be a part too many.
  EXPECT_FALSE(testsupport::file_exists(out + ".xmt_txt"));
  for (const char* suffix : {"-01", "-02", "-03"}) {
    const int part = receive(out + suffix);
    ASSERT_NE(part, 0) << suffix;
    EXPECT_EQ(bodies_of(part).size(), 1u) << suffix;
  }
  free_gco_block(&b);
}

TEST(PartWriter, FromEqualToWritesThatEntityEvenWhenMarkedAsAMember) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(2, &solids);
  // With the flag 'g' an entity counts as a member of another and is normally passed over. Equal
  // first and last gco ids ask for this entity by name, and that has to win over the flag.
  b.slots[solids[1]].header->subordinate = 'g';
  run_options.first_gco_id = run_options.last_gco_id = solids[1];
  const std::string out = tmp.file("out");
  int count = b.count;
  std::string log;
  {
    testsupport::run_log_capture cap;
    EXPECT_EQ(put_ps_gco_block(out.c_str(), &b.slots, &count), 0);
    log = cap.str();
  }
  b.count = count;
  // The other cube lies outside the range, so it must leave no line in the log, just as it must
  // leave no body in the file.
  EXPECT_EQ(log.find("gco id " + std::to_string(solids[0]) + " PS id"), std::string::npos) << log;
  EXPECT_NE(log.find("gco id " + std::to_string(solids[1]) + " PS id"), std::string::npos) << log;
  const int part = receive(out);
  ASSERT_NE(part, 0);
  ASSERT_EQ(bodies_of(part).size(), 1u);
  // The 2 mm cube.
  EXPECT_NEAR(volume_of(bodies_of(part)[0]), 8e-9, 1e-15);
  free_gco_block(&b);
}

TEST(PartWriter, PointsAreWrittenOnlyWithCreateWire) {
  for (int wire : {0, 1}) {
    SCOPED_TRACE(wire);
    // Built inside the loop, so the second turn does not inherit the session, options or results
    // of the first. The option is set after it because the constructor resets the run.
    writer_env env;
    testsupport::scratch_dir tmp;
    ps_bridge_options.create_wire_code = wire ? 1505 : 0;
    gco_block b;
    // Gco ids follow the order of adding and start at 0. This entry takes id 0 and is flagged as a
    // member, so the point under test gets id 1.
    facefix::add_entity(&b, GCO_EMPTY, 'g', nullptr);
    const int p = facefix::add_entity(&b, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
    reader_sized(&b);
    int count = b.count;
    std::string log;
    {
      testsupport::run_log_capture cap;
      put_ps_gco_block(tmp.file("out").c_str(), &b.slots, &count);
      log = cap.str();
    }
    b.count = count;
    // Comparing the two truth values checks both directions in one line: the entry must be there
    // with the option on and must be absent with it off.
    EXPECT_EQ(log.find("gco id " + std::to_string(p) + " PS id") != std::string::npos, wire == 1)
        << log;
    // Nothing instanced: the banner's result 2.
    EXPECT_EQ(log.find("Parasolid 37.1 file successfully created") != std::string::npos, wire == 1)
        << log;
    free_gco_block(&b);
  }
}

TEST(PartWriter, NurbsSurfaceIsWrittenAsAOneFaceSheet) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  gco_block b;
  facefix::add_entity(&b, GCO_EMPTY, 'g', nullptr);
  const int s = add_nurbs_surface(&b);
  reader_sized(&b);
  int count = b.count;
  std::string log;
  {
    testsupport::run_log_capture cap;
    EXPECT_EQ(put_ps_gco_block(tmp.file("out").c_str(), &b.slots, &count), 0);
    log = cap.str();
  }
  b.count = count;
  EXPECT_NE(log.find("gco id " + std::to_string(s) + " PS id "), std::string::npos) << log;
  // The sheet is counted among the open solids, not in the solid summary.
  EXPECT_EQ(open_solid_counts.solids, 1);
  const int part = receive(tmp.file("out"));
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u);
  int type = 0, err = 0;
  ENBYTY(&bodies[0], &type, &err);
  EXPECT_EQ(type, 5602);
  EXPECT_EQ(of_class(bodies[0], PSK_CLASS_FACE).size(), 1u);
  // The box holds the low x, y, z and then the high x, y, z, in metres. The x and y limits are
  // reached at the corner points of the surface, so they are known exactly. The z limits depend on
  // the bulge between the corners and are not checked.
  double box[6];
  ENBXEN(&bodies[0], box, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(box[0] * 1000.0, 0.0, 1e-6);
  EXPECT_NEAR(box[3] * 1000.0, 2.0, 1e-6);
  EXPECT_NEAR(box[1] * 1000.0, 0.0, 1e-6);
  EXPECT_NEAR(box[4] * 1000.0, 2.0, 1e-6);
  free_gco_block(&b);
}

TEST(PartWriter, SizeSettingsAndPartNames) {
  writer_env env;
  struct {
    const char* value;
    double limit;
  } limits[] = {{"499", 499e6}, {"500", 5e8}, {"-1", 5e8}, {"0", 0.0}};
  // Below 500 the value is multiplied by 1e6, so 499 gives 499e6. 500 and the negative value both
  // give 5e8, while 0 gives 0.0, the same as the variable not being set at all.
  for (const auto& c : limits) {
    setenv("QVC_PS_MAX_SIZE", c.value, 1);
    EXPECT_EQ(ps_max_model_size(), c.limit) << c.value;
  }
  unsetenv("QVC_PS_MAX_SIZE");
  EXPECT_EQ(ps_max_model_size(), 0.0);
  struct {
    const char* value;
    int size;
  } rolls[] = {{"0", 10000000}, {"100", 10000000}, {"1", 1000000}, {"99", 99000000}};
  // The rows pin both ends of the accepted range: 1 and 99 are multiplied by 1e6, while 0 and 100
  // lie just outside it and fall back to 10000000.
  for (const auto& c : rolls) {
    setenv("QVC_PS_ROLL_SIZE", c.value, 1);
    EXPECT_EQ(ps_rollback_size(), c.size) << c.value;
  }
  // writer_env does not unset this variable, so it is done here. The checks above are EXPECTs,
  // which do not leave the test, so this line is reached even when one of them fails.
  unsetenv("QVC_PS_ROLL_SIZE");
  char name[64];
  // The number is padded to two digits and no more: 1 gives -01, 99 fills the width, and 100
  // simply takes a third digit.
  ps_part_file_name("out", 1, name, sizeof name);
  EXPECT_STREQ(name, "out-01");
  ps_part_file_name("out", 99, name, sizeof name);
  EXPECT_STREQ(name, "out-99");
  ps_part_file_name("out", 100, name, sizeof name);
  EXPECT_STREQ(name, "out-100");
}

TEST(PartWriter, MemoryExhaustedEndsTheLoopAndFilesWhatWasMade) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(3, &solids);
  const std::string gco = tmp.file("cubes.gco");
  ASSERT_EQ(write_gco_file(gco.c_str(), 1, b.slots, b.count), 0);
  // The program reads the block from the file just written, so the copy in memory is no longer
  // needed. The gco ids kept in solids still hold, because they are compared with the log and not
  // with the slots.
  free_gco_block(&b);
  // The second instance runs out of memory.
  const std::vector<std::string> env_vars =
      testsupport::scratch_environment(tmp.path, {"PSK_FAULTS=CREINS:2:901"});
  const testsupport::program_run run = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/kestrow371", {gco, tmp.file("out")}, env_vars);
  const std::vector<std::string> log = testsupport::read_lines(tmp.file("qvcprogressa6.log"));
  EXPECT_TRUE(testsupport::has_line(log, "Error - memory exhausted")) << run.out;
  EXPECT_TRUE(testsupport::has_line(log, "  Error adding solid body instance"));
  EXPECT_EQ(run.exit_code, 1);
  // Nothing after the failing solid is written; the first solid is filed.
  EXPECT_FALSE(testsupport::any_line_contains(log, "gco id " + std::to_string(solids[2]) + " PS id"));
  // The part was written by another process; it is read here in a session of this one. One body
  // means that the solid whose instance failed did not get into the file.
  const int part = receive(tmp.file("out"));
  ASSERT_NE(part, 0) << run.out;
  EXPECT_EQ(bodies_of(part).size(), 1u);
}

// Out of kernel memory the loop ends but the block stays the caller's: the records after
// the failing solid are still there and the summary names the solids made by their gco ids.
TEST(PartWriter, MemoryExhaustedLeavesTheCallersBlockWhole) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(3, &solids);
  // Taken before the call, because the writer gets the count by address and could lower it.
  const int entities = b.count;
  // The writer starts its own session, which arms the faults named in the environment.
  setenv("PSK_FAULTS", "CREINS:2:901:0", 1);
  int count = b.count;
  std::string log;
  {
    testsupport::run_log_capture cap;
    put_ps_gco_block(tmp.file("out").c_str(), &b.slots, &count);
    log = cap.str();
  }
  // Unset before the first ASSERT. A failure there would leave the test early, and the variable
  // would arm the same fault in the next session started by a later test.
  unsetenv("PSK_FAULTS");
  EXPECT_NE(log.find("Error - memory exhausted"), std::string::npos) << log;
  ASSERT_NE(b.slots, nullptr);
  ASSERT_EQ(count, entities);
  for (int s : solids) {
    ASSERT_NE(b.slots[s].header, nullptr);
    EXPECT_EQ(b.slots[s].header->type, GCO_BSOLID);
  }
  // Two results although one instance was added: the fault strikes while the second solid is being
  // instanced, when its body has already been made and counted. The third solid is not reached, so
  // it has no entry.
  ASSERT_EQ(bsolid_results.size(), 2u) << log;
  for (size_t k = 0; k < 2; ++k) EXPECT_EQ(bsolid_results[k].gco_id, solids[k]);
  free_gco_block(&b);
}

TEST(PartFiling, KeysDropOnlyParasolidSuffixes) {
  struct {
    const char* name;
    const char* key;
  } cases[] = {{"dir/a.x_t", "dir/a"},         {"a.XMT_TXT", "a"}, {"a.x_b", "a"},
               {"a.txt", "a.txt"},             {"a.b.xmt_bin", "a.b"}, {"plain", "plain"},
               {"my.x_tdir/name", "my"}};  // a suffix is looked for from the last dot on
  for (const auto& c : cases) {
    char key[64];
    // The suffix is compared without regard to case and just from the last dot on, so a.b.xmt_bin
    // loses one ending and keeps a.b. The comparison is with the start of what follows that dot:
    // in my.x_tdir/name it begins with x_t, and the key is cut there to my. An ending such as .txt
    // is part of the key.
    ps_part_key(c.name, key, sizeof key);
    EXPECT_STREQ(key, c.key) << c.name;
  }
}

TEST(PartFiling, LoneBodyIsFiledWithItsInstanceTransform) {
  writer_env env;
  testsupport::scratch_dir tmp;
  ASSERT_EQ(start_ps_session(nullptr), 0);
  fx_body box = fx_box({0, 0, 0}, {0.001, 0.002, 0.003});
  int assembly = 0, err = 0;
  const int type = 5051, itype = 5071;
  CREASS(&type, &assembly, &err);
  // The instance moves the box 0.5 m along x. The box is 1 mm wide there, so it should come back
  // between 0.5 and 0.501, with its height of 0.003 unchanged. A body filed without its transform
  // would come back at 0.
  const double dir[3] = {1, 0, 0};
  const double dist = 0.5;
  int transform = 0, instance = 0;
  CRETRA(dir, &dist, &transform, &err);
  CREINS(&assembly, &box.body, &transform, &itype, &instance, &err);
  ASSERT_EQ(err, 0);
  const std::string out = tmp.file("lone.x_t");
  std::string log;
  {
    testsupport::run_log_capture cap;
    // The name is given with the suffix .x_t, which is dropped for the key; the kernel then adds
    // its own, so the file to look for is lone.xmt_txt.
    EXPECT_EQ(file_ps_part(out.c_str(), assembly), 0);
    log = cap.str();
  }
  EXPECT_NE(log.find("INFO : Single body tag " + std::to_string(box.body) +
                     " to be filed instead of assembly tag " + std::to_string(assembly)),
            std::string::npos)
      << log;
  // Filing that succeeds stops the session, so the tags of box and assembly mean nothing from here
  // on. Filing that fails leaves it running, as the transmit failure test checks.
  EXPECT_FALSE(psk_session_running());
  ASSERT_TRUE(testsupport::file_exists(tmp.file("lone.xmt_txt")));
  const int part = receive(tmp.file("lone"));
  ASSERT_NE(part, 0);
  double box6[6];
  // The received part is itself the body, with no assembly around it, so its box can be asked for
  // directly.
  ENBXEN(&part, box6, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(box6[0], 0.5, 1e-9);
  EXPECT_NEAR(box6[3], 0.501, 1e-9);
  EXPECT_NEAR(box6[5], 0.003, 1e-9);
}

TEST(PartFiling, TransmitVersionAndBannerVersionText) {
  writer_env env;
  testsupport::scratch_dir tmp;
  struct {
    int psver;
    const char* file_version;
    const char* banner;
  } cases[] = {{371, "TRANSMIT_VERSION=371;", " 37.1"}, {400, "TRANSMIT_VERSION=371;", " 40.0"},
               {0, "TRANSMIT_VERSION=371;", " 37.1"}};
  for (const auto& c : cases) {
    // Set before the session starts and the part is filed, as both work from this option. 371 and
    // 0 give the same result. 400 is above what the file can be written as, so the file keeps
    // version 371 while the banner shows the number asked for, 40.0.
    ps_bridge_options.psversion = c.psver;
    // A new session is needed in each turn, because the successful filing in the turn before has
    // stopped the last one.
    ASSERT_EQ(start_ps_session(nullptr), 0);
    fx_body box = fx_unit_cube();
    const std::string out = tmp.file("v" + std::to_string(c.psver));
    testsupport::run_log_capture cap;
    EXPECT_EQ(file_ps_part(out.c_str(), box.body), 0);
    const std::string text = testsupport::read_file(out + ".xmt_txt");
    EXPECT_NE(text.find(c.file_version), std::string::npos) << c.psver;
    report_ps_write_outcome(out.c_str(), 1, 0, 0, 0, 1, 1);
    EXPECT_TRUE(cap.has(std::string("Parasolid") + c.banner)) << c.psver << cap.str();
  }
  ps_bridge_options.psversion = 0;
}

TEST(PartFiling, ResultCodesAndFailureLines) {
  // The rows fix the order of the cases. A save error in the third place (973 is one of the
  // transmit codes tested below) gives 3. Without one, a first argument of 0 gives 2. After that a
  // non-zero second or fourth argument gives 0, and with neither the result is 1.
  EXPECT_EQ(ps_write_result_code(5, 0, 973, 0), 3);
  EXPECT_EQ(ps_write_result_code(0, 0, 0, 0), 2);
  EXPECT_EQ(ps_write_result_code(3, 0, 0, 1), 0);
  EXPECT_EQ(ps_write_result_code(3, -1, 0, 0), 0);
  EXPECT_EQ(ps_write_result_code(3, 0, 0, 0), 1);
  writer_env env;
  // 99 and 100 stand on either side of the limit for the line about too many errors. The capture
  // is made anew in each turn, so a line from one turn cannot satisfy the check in the other.
  for (int failed : {99, 100}) {
    testsupport::run_log_capture cap;
    report_ps_write_outcome("out", 2, -1, 0, failed, 10, 1);
    EXPECT_TRUE(cap.has("  ParaSolids write failure during part conversion\n"));
    EXPECT_EQ(cap.has("  Too many errors encountered\n"), failed >= 100) << failed;
    EXPECT_TRUE(cap.has("  Not all of part has been converted\n"));
  }
  testsupport::run_log_capture cap;
  // With nothing written, the first argument being 0, the message is a different one and there
  // must be no banner claiming that a file was made.
  report_ps_write_outcome("out", 0, -1, 0, 1, 10, 1);
  EXPECT_TRUE(cap.has("  Failure to write entities to ParaSolids file  \n"));
  EXPECT_FALSE(cap.has("Parasolid 37.1")) << cap.str();
}

TEST(PartFiling, MassPropertiesInMillimetresForSmallPartsElseMetres) {
  writer_env env;
  ASSERT_EQ(start_ps_session(nullptr), 0);
  {
    // 2 x 5 x 20 mm: area 2 (10 + 40 + 100) = 300 mm2 (3e-4 m2, not small), so metres.
    fx_body box = fx_box({0, 0, 0}, {0.002, 0.005, 0.020});
    // The choice of unit goes by the surface area. In this file about 94 mm2 is still printed in
    // mm and 300 mm2 is already printed in metres. The volume here is 2 * 5 * 20 = 200 mm3, which
    // is 0.0000002 m3.
    testsupport::run_log_capture cap;
    print_assembly_mprops_ps(box.body);
    EXPECT_TRUE(cap.has("surface area 0.0003000000 m**2 volume 0.0000002000 m**3")) << cap.str();
    EXPECT_TRUE(cap.has("Assembly centre of gravity  0.0010000000, 0.0025000000, 0.0100000000 (m)"))
        << cap.str();
  }
  {
    // A 1 x 2 x 3 mm box: area 22 mm2, volume 6 mm3, centre (0.5, 1, 1.5) mm; inertia
    // about the centre Ixx = V (b2 + c2) / 12 = 6 (4 + 9) / 12 = 6.5 mm5.
    fx_body box = fx_box({0, 0, 0}, {0.001, 0.002, 0.003});
    testsupport::run_log_capture cap;
    print_assembly_mprops_ps(box.body);
    EXPECT_TRUE(cap.has("surface area 22.0000000000 mm**2 volume 6.0000000000 mm**3")) << cap.str();
    EXPECT_TRUE(cap.has("Assembly centre of gravity  0.5000000000, 1.0000000000, 1.5000000000 (mm)"));
    EXPECT_TRUE(cap.has("Assembly moments of inertia  6.500000, ")) << cap.str();
  }
  {
    // A wire cannot be measured.
    fx_body wire = fx_line_wire({0, 0, 0}, {1, 0, 0});
    testsupport::run_log_capture cap;
    // A body that cannot be measured is reported in the log while the result stays 0, so a caller
    // cannot learn of the failure from the return value.
    EXPECT_EQ(print_assembly_mprops_ps(wire.body), 0);
    EXPECT_TRUE(cap.has("in mass properties calculations for assembly tag")) << cap.str();
  }
}

TEST(PartFiling, TransmitFailuresAreNamedAndLeaveTheModellerRunning) {
  writer_env env;
  testsupport::scratch_dir tmp;
  struct {
    int code;
    const char* line;
  } cases[] = {{928, "Error opening the transmit file\n"},
               {565, "The Parasolid file name is not valid\n"},
               {973, "Error writing or closing the Parasolid file\n"},
               {970, "Error opening,writing or closing the schema file\n"},
               {1052, "The Disk being written to is full\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Just the first turn starts a session. A failed transmit must leave it running, and the later
    // turns depend on that.
    if (!psk_session_running()) {
      ASSERT_EQ(start_ps_session(nullptr), 0);
    }
    fx_body box = fx_unit_cube();
    // Arms the first call to the transmit function to fail with this code. It is armed again in
    // each turn, so each code is met by its own filing. file_ps_part hands the kernel's code back
    // unchanged, and the log gets a general line with the number and then the line for that code.
    psk_fault("PK_PART_transmit", 1, c.code, 0, 0);
    testsupport::run_log_capture cap;
    EXPECT_EQ(file_ps_part(tmp.file("f").c_str(), box.body), c.code);
    EXPECT_TRUE(cap.has(util_format("Error in save of ParaSolids data %d\n", c.code))) << cap.str();
    EXPECT_TRUE(cap.has(c.line));
    EXPECT_TRUE(psk_session_running());
  }
  // Version 923 names the version asked for.
  ps_bridge_options.psversion = 300;
  fx_body box = fx_unit_cube();
  psk_fault("PK_PART_transmit", 1, 923, 0, 0);
  testsupport::run_log_capture cap;
  EXPECT_EQ(file_ps_part(tmp.file("g").c_str(), box.body), 923);
  EXPECT_TRUE(cap.has("The Parasolid File cannot be written as version 300\n"));
  ps_bridge_options.psversion = 0;
}

namespace {

// Writes the block to `out` through the part writer. [out] *rc its result. The run log.
std::string write_through(gco_block* b, const std::string& out, int* rc) {
  // The capture covers nothing but the write, and its text is copied into the result before it
  // ends. The count goes back into the block so that the caller can go on using the block and free
  // it.
  int count = b->count;
  testsupport::run_log_capture cap;
  *rc = put_ps_gco_block(out.c_str(), &b->slots, &count);
  b->count = count;
  return cap.str();
}

// Definitions are looked up by name in the session that is running, so the tag is good for that
// session alone and has to be asked for after receive. 0 means that the received file brought no
// such definition.
int attdef_named(const char* name) {
  const int length = static_cast<int>(std::string(name).size());
  int attdef = 0, err = 0;
  ENDFNM(name, &length, &attdef, &err);
  return err == 0 ? attdef : 0;
}

// Integers and reals of the first attribute of attdef on entity; found false when none.
struct attr_values {
  bool found = false;
  std::vector<int> ints;
  std::vector<double> reals;
};
// OUTATT hands out the values as separate lists, which are counted and then copied as in items. A
// missing attribute returns with found false and both vectors empty, so a caller that checks the
// sizes notices it without looking at found.
attr_values attribute_of(int entity, int attdef) {
  attr_values a;
  int attrib = 0, err = 0;
  IDATEN(&entity, &attdef, &attrib, &err);
  if (err != 0 || attrib == 0) return a;
  a.found = true;
  int il = 0, rl = 0, sl = 0;
  const int max_chars = 200;
  OUTATT(&attrib, &max_chars, &il, &rl, &sl, &err);
  int n = 0;
  const int first = 1;
  COLIST(&il, &n, &err);
  a.ints.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTINLI(&il, &first, &n, a.ints.data(), &err);
  // Set back to 0 so that, should the count of the reals fail, the number of integers is not taken
  // for it.
  n = 0;
  COLIST(&rl, &n, &err);
  a.reals.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTRLLI(&rl, &first, &n, a.reals.data(), &err);
  return a;
}

int body_type(int body) {
  int type = 0, err = 0;
  ENBYTY(&body, &type, &err);
  return type;
}

}  // namespace

TEST(PartWriter, ReceivedFacesCarryTheirSlotIdsColoursAndLieOnTheirSurfaces) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  gco_block b;
  // Radius 1.25 about (0.4, -0.3) from z = 0.2 to 2.7: the side, the bottom, the top.
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&b, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  ASSERT_EQ(cyl.faces.size(), 3u);
  // One byte each for red, green and blue, from the high end down. The three values differ, so
  // colours swapped between faces would show.
  const int32_t colours[3] = {0xff0000, 0x00ff80, 0x2040c0};
  for (int k = 0; k < 3; ++k) ASSERT_EQ(add_colour_attr(&b, cyl.faces[k], 9, colours[k]), 0);
  reader_sized(&b);
  std::vector<int> edge_ids, vertex_ids;
  // The expected ids are collected from the block before it is written. Slots without a header
  // hold no entity and are skipped.
  for (int i = 0; i < b.count; ++i) {
    if (b.slots[i].header == nullptr) continue;
    if (b.slots[i].header->type == GCO_EDGE) edge_ids.push_back(b.slots[i].id);
    if (b.slots[i].header->type == GCO_VERTEX) vertex_ids.push_back(b.slots[i].id);
  }
  const std::string out = tmp.file("cyl");
  int rc = -1;
  const std::string log = write_through(&b, out, &rc);
  ASSERT_EQ(rc, 0) << log;

  const int part = receive(out);
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(body_type(bodies[0]), 5601);
  EXPECT_NEAR(volume_of(bodies[0]) * 1e9, solidfix::cylinder_solid_volume(), 1e-6);
  const int he_id = attdef_named("QVL/HE_ID"), colour = attdef_named("SDL/ZUDO_COLOUR");
  ASSERT_NE(he_id, 0);
  ASSERT_NE(colour, 0);
  const std::vector<int> faces = of_class(bodies[0], PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 3u);
  std::vector<int> matched;
  for (int face : faces) {
    const attr_values id = attribute_of(face, he_id);
    ASSERT_EQ(id.ints.size(), 1u);
    // The slot id carried by the received face leads back to the GCO face it came from, as the
    // order of faces in the file is not relied on. k stays the index into cyl.faces: 0 the side, 1
    // the bottom, 2 the top. If k reaches 3, no face has that id.
    int k = 0;
    while (k < 3 && b.slots[cyl.faces[k]].id != id.ints[0]) ++k;
    ASSERT_LT(k, 3) << "no GCO face has slot id " << id.ints[0];
    matched.push_back(k);
    SCOPED_TRACE(k);
    const attr_values c = attribute_of(face, colour);
    ASSERT_EQ(c.reals.size(), 3u);
    // Each byte becomes a fraction of 255: for 0x2040c0 the shifts and masks give 32, 64 and 192,
    // so the reals are 32/255, 64/255 and 192/255.
    EXPECT_DOUBLE_EQ(c.reals[0], ((colours[k] >> 16) & 255) / 255.0);
    EXPECT_DOUBLE_EQ(c.reals[1], ((colours[k] >> 8) & 255) / 255.0);
    EXPECT_DOUBLE_EQ(c.reals[2], (colours[k] & 255) / 255.0);
    // Points over the face's uv box, in mm, on the GCO face's own surface.
    int surface = 0, sense = 0, err = 0;
    IDSOFF(&face, &surface, &sense, &err);
    ASSERT_EQ(err, 0);
    PK_UVBOX_t box;  // low u, low v, high u, high v
    ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
    // The samples stay between 0.2 and 0.8 of each range because the box of a disc is a square
    // around it. At 0.8 the offset from the centre is 0.6 * 1.25 = 0.75 both ways, a distance of
    // 1.06 and inside the radius. At the corners of the square it would be 1.77, off the face.
    for (double fu : {0.2, 0.5, 0.8})
      for (double fv : {0.2, 0.5, 0.8}) {
        const double uv[2] = {box.param[0] + fu * (box.param[2] - box.param[0]),
                              box.param[1] + fv * (box.param[3] - box.param[1])};
        double p[3], n[3];
        ENPOPS(&surface, uv, p, n, &err);
        ASSERT_EQ(err, 0);
        // From metres to mm, then x and y relative to the cylinder's axis at (0.4, -0.3), so that
        // r is the distance from that axis.
        const double x = p[0] * 1000.0 - 0.4, y = p[1] * 1000.0 + 0.3, z = p[2] * 1000.0;
        const double r = std::hypot(x, y);
        if (k == 0) {
          EXPECT_NEAR(r, 1.25, 1e-6);
          EXPECT_GT(z, 0.2 - 1e-6);
          EXPECT_LT(z, 2.7 + 1e-6);
        } else {
          EXPECT_NEAR(z, k == 1 ? 0.2 : 2.7, 1e-9);
          EXPECT_LT(r, 1.25 + 1e-6);
        }
      }
  }
  std::sort(matched.begin(), matched.end());
  // Three received faces could still name the same GCO face twice. The sorted indices must be
  // exactly 0, 1, 2, so each is met once.
  EXPECT_EQ(matched, (std::vector<int>{0, 1, 2}));
  // Edges and vertices name their GCO slots too.
  auto ids_of = [&](int cls) {
    std::vector<int> ids;
    for (int e : of_class(bodies[0], cls)) {
      const attr_values id = attribute_of(e, he_id);
      // An entity without exactly one id gives -1 instead of being left out, so the comparison
      // with the ids from the block fails on it.
      ids.push_back(id.ints.size() == 1 ? id.ints[0] : -1);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::sort(edge_ids.begin(), edge_ids.end());
  std::sort(vertex_ids.begin(), vertex_ids.end());
  EXPECT_EQ(ids_of(PSK_CLASS_EDGE), edge_ids);
  EXPECT_EQ(ids_of(PSK_CLASS_VERTEX), vertex_ids);
  free_gco_block(&b);
}

TEST(PartWriter, BrepSolidSewnIntoASolidAndSheetsKeepsTheSolidAndInstancesAll) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  gco_block b;
  // A 0.1 mm cube whose face list also holds the two discs of a cylinder above it: the
  // kernel refuses the solid, and sewing its faces gives the cube and two loose discs.
  const solidfix::solid_fixture cube = solidfix::add_cube(&b, 0.1);
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&b, solidfix::surface_form::analytic);
  ASSERT_GE(cube.solid, 0);
  ASSERT_GE(cyl.solid, 0);
  // Marked as a member, the cylinder is not written in its own right. Its two discs reach the file
  // just through the cube's face list.
  b.slots[cyl.solid].header->subordinate = 'g';
  std::vector<int32_t> faces(cube.faces.begin(), cube.faces.end());
  // Six cube faces and two discs make a list of 8. The cube ends at z = 0.1 and the lower disc
  // lies at 0.2, so nothing touches. The side of the cylinder, which would join the discs, is left
  // out, so sewing cannot attach them to anything.
  faces.push_back(cyl.faces[1]);
  faces.push_back(cyl.faces[2]);
  const int32_t nfaces[1] = {static_cast<int32_t>(faces.size())};
  gco::bsolid* old = static_cast<gco::bsolid*>(b.slots[cube.solid].record);
  // The slot's old record has to be freed before its pointer is overwritten, or it would be lost.
  // The header stays, so the entity keeps its gco id and type.
  free_bsolid(&old);
  b.slots[cube.solid].record = create_bsolid(2400, 0, 1, nfaces, faces.data());
  reader_sized(&b);
  const std::string out = tmp.file("sewn");
  int rc = -1;
  const std::string log = write_through(&b, out, &rc);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("Solid write failure - retry as sheet bodies\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARN : 2 (extraneous) Sheet bodies also created. Check if required or run "
                     "with 'no_keep_all_bodies'\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("solids created, 1 expected"), std::string::npos);
  ASSERT_EQ(bsolid_results.size(), 1u);
  EXPECT_EQ(bsolid_results[0].success, 1);
  // The solid is the entity's PS id: it is instanced first, then the sheets.
  const std::string head = "gco id " + std::to_string(cube.solid) + " PS id ";
  const size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos);
  const size_t line_end = log.find('\n', at);
  EXPECT_NE(log.substr(at, line_end - at).find("ent type solid body"), std::string::npos)
      << log.substr(at, line_end - at);
  size_t instances = 0;
  // Each body made from the entity gets a line under the same gco id, so the cube and the two
  // discs give 3.
  for (size_t p = log.find(head); p != std::string::npos; p = log.find(head, p + 1)) ++instances;
  EXPECT_EQ(instances, 3u);

  const int part = receive(out);
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 3u);
  int solids = 0;
  std::vector<double> disc_heights;
  for (int body : bodies) {
    if (body_type(body) == 5601) {
      ++solids;
      // 0.1 mm cubed is 1e-3 mm3, hence the tighter tolerance.
      EXPECT_NEAR(volume_of(body) * 1e9, 1e-3, 1e-12);
      continue;
    }
    // A disc: one plane face bounded by the circle of radius 1.25 about (0.4, -0.3).
    EXPECT_EQ(body_type(body), 5602);
    const std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
    const std::vector<int> edges = of_class(body, PSK_CLASS_EDGE);
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(edges.size(), 1u);
    const std::vector<int> curves = of_class(edges[0], PSK_CLASS_CURVE);
    ASSERT_EQ(curves.size(), 1u);
    double t0 = 0.0, t1 = 0.0;
    int err = 0;
    ENCUPA(&curves[0], &t0, &t1, &err);
    ASSERT_EQ(err, 0);
    double z0 = 0.0;
    // Seventeen points over the whole range of the edge's curve. Each must lie on the circle, and
    // at the height of the first, which is kept as the height of the disc.
    for (int q = 0; q <= 16; ++q) {
      const double t = t0 + (t1 - t0) * q / 16.0;
      double p[3];
      ENPOPC(&curves[0], &t, p, &err);
      ASSERT_EQ(err, 0);
      EXPECT_NEAR(std::hypot(p[0] * 1000.0 - 0.4, p[1] * 1000.0 + 0.3), 1.25, 1e-9);
      if (q == 0) z0 = p[2] * 1000.0;
      EXPECT_NEAR(p[2] * 1000.0, z0, 1e-9);
    }
    disc_heights.push_back(z0);
  }
  EXPECT_EQ(solids, 1);
  std::sort(disc_heights.begin(), disc_heights.end());
  ASSERT_EQ(disc_heights.size(), 2u);
  EXPECT_NEAR(disc_heights[0], 0.2, 1e-9);
  EXPECT_NEAR(disc_heights[1], 2.7, 1e-9);
  free_gco_block(&b);
}

TEST(PartWriter, MassPropertiesOfMillimetreAndInchParts) {
  // A 2 mm cube is small, so printed in mm; a 1 inch cube (25.4 mm) in metres. Inertia
  // about the centre of gravity: a^5 / 6.
  struct {
    // The side is in the part's own units and the factor turns it into mm. For the inch row a =
    // 0.0254 m: area 6 a^2 = 0.00387096, volume a^3 = 0.0000163871, centre a / 2 = 0.0127 and
    // inertia a^5 / 6 = 1.76e-9, printed as 0.0000000018. For the 2 mm row the inertia is 32 / 6 =
    // 5.333333.
    double units, side;
    const char *sizes, *centre, *inertia;
  } cases[] = {
      {1.0, 2.0, "Assembly mass properties surface area 24.0000000000 mm**2 volume 8.0000000000 mm**3\n",
       "Assembly centre of gravity  1.0000000000, 1.0000000000, 1.0000000000 (mm)\n",
       "Assembly moments of inertia  5.333333, "},
      {25.4, 1.0,
       "Assembly mass properties surface area 0.0038709600 m**2 volume 0.0000163871 m**3\n",
       "Assembly centre of gravity  0.0127000000, 0.0127000000, 0.0127000000 (m)\n",
       "Assembly moments of inertia  0.0000000018, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    writer_env env;
    testsupport::scratch_dir tmp;
    install_geometry_layer_services();
    // The options are set after writer_env, whose constructor resets the run, and before the write
    // that reads them.
    run_options.units_factor = c.units;
    ps_bridge_options.mprops_code = 11295;
    gco_block b;
    solidfix::add_cube(&b, c.side);
    reader_sized(&b);
    int rc = -1;
    const std::string log = write_through(&b, tmp.file("m"), &rc);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find(c.sizes), std::string::npos) << log;
    EXPECT_NE(log.find(c.centre), std::string::npos);
    EXPECT_NE(log.find(c.inertia), std::string::npos);
    free_gco_block(&b);
  }
}

TEST(PartWriter, FilefailEndsTheLoopAfterTheFirstEntityInstanced) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  ps_bridge_options.filefail = 1;
  gco_block b;
  facefix::add_entity(&b, GCO_EMPTY, 'g', nullptr);
  // The order matters: the surface that fails comes first, then the two cubes. A failed entity is
  // not instanced, so the loop has to go on past it, and it is the first cube that ends it.
  const int surface = add_nurbs_surface(&b);
  const int first = solidfix::add_cube(&b, 1.0).solid;
  const int second = solidfix::add_cube(&b, 2.0).solid;
  reader_sized(&b);
  // The kernel refuses the surface's sheet: it makes no body, so there is nothing to keep.
  setenv("PSK_FAULTS", "CRBSPS:1:9003:0:1", 1);
  int rc = -1;
  const std::string log = write_through(&b, tmp.file("ff"), &rc);
  unsetenv("PSK_FAULTS");
  // The result is 0 although an entity failed. The failure shows in the log, in the entity's own
  // line and in the banner.
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("gco id " + std::to_string(surface) + "    ent type open solid surface\n"),
            std::string::npos)
      << log;
  // The first cube is instanced and ends the loop; the second is never written.
  EXPECT_NE(log.find("gco id " + std::to_string(first) + " PS id "), std::string::npos) << log;
  EXPECT_EQ(log.find("gco id " + std::to_string(second) + " PS id "), std::string::npos) << log;
  ASSERT_EQ(bsolid_results.size(), 1u);
  // Written with errors: the failed surface counts.
  EXPECT_NE(log.find("Incomplete Parasolid 37.1 file created"), std::string::npos) << log;
  const int part = receive(tmp.file("ff"));
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume_of(bodies[0]), 1e-9, 1e-15);
  free_gco_block(&b);
}

// Every entity that reaches the dispatch and is not sent gets a line of its own, naming its
// gco id and type: by its type (no Parasolid form) or by a setting that is off. Entities
// written, and members passed over before the dispatch, get none.
TEST(PartWriter, EntitiesLeftOutAreNamedInTheRunLog) {
  struct {
    int wire, surfaces;
  } cases[] = {{0, 1}, {1, 0}};
  // Each row turns one setting off and leaves the other on, so the point and the tcylinder change
  // places between written and left out, while the rsurface and the plane are left out in both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    writer_env env;
    testsupport::scratch_dir tmp;
    install_geometry_layer_services();
    ps_bridge_options.create_wire_code = c.wire ? 1505 : 0;
    // Set after writer_env, whose constructor resets the masks.
    entity_mask[MASK_SURFACE] = c.surfaces;
    gco_block b;
    facefix::add_entity(&b, GCO_EMPTY, 'g', nullptr);
    const int point = facefix::add_entity(&b, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
    const int member = facefix::add_entity(&b, GCO_POINT, 'g', create_point(100, 4.0, 5.0, 6.0));
    const int tcyl = facefix::add_entity(&b, GCO_TCYLINDER, 'n', create_tcylinder(-1));
    const int rsurf = facefix::add_entity(&b, GCO_RSURFACE, 'n', create_rsurface(-1));
    const int plane = facefix::add_entity(&b, GCO_PLANE, 'n', create_plane(-1));
    reader_sized(&b);
    int rc = -1;
    const std::string log = write_through(&b, tmp.file("out"), &rc);
    const auto line = [](int id, const char* type, int code, const char* why) {
      return "gco id " + std::to_string(id) + " ent type " + type + " (" + std::to_string(code) +
             ") not written - " + why + "\n";
    };
    EXPECT_NE(log.find(line(rsurf, "rsurface", 10, "no Parasolid form")), std::string::npos) << log;
    EXPECT_NE(log.find(line(plane, "plane", 22, "no Parasolid form")), std::string::npos) << log;
    const std::string point_out = line(point, "point", 1, "create_wire off");
    const std::string tcyl_out = line(tcyl, "tcylinder", 8, "mask Surface off");
    EXPECT_EQ(log.find(point_out) != std::string::npos, c.wire == 0) << log;
    EXPECT_EQ(log.find("gco id " + std::to_string(point) + " PS id ") != std::string::npos,
              c.wire == 1)
        << log;
    EXPECT_EQ(log.find(tcyl_out) != std::string::npos, c.surfaces == 0) << log;
    EXPECT_EQ(log.find("gco id " + std::to_string(tcyl) + " PS id ") != std::string::npos,
              c.surfaces == 1)
        << log;
    // The member is of the same type as the point, so its missing line is due to its flag and not
    // to create_wire.
    EXPECT_EQ(log.find("gco id " + std::to_string(member) + " ent type"), std::string::npos);
    // Named by gco id, not by slot id.
    EXPECT_EQ(log.find("gco id " + std::to_string(b.slots[rsurf].id) + " "), std::string::npos);
    free_gco_block(&b);
  }
}

// The bundled REZUR sample through fennick and kestrow: its tabulated cylinder (a circle of
// radius 2 mm swept 7.5 mm up from z 2.5) and its half turn of revolution (radius 3, height
// 5) are written over their own ranges, by area and box against closed forms; its ruled
// surface and plane are named as left out.
TEST(PartWriter, BracketSampleSweptSurfacesAndWhatIsLeftOut) {
  writer_env env;
  testsupport::scratch_dir tmp;
  const std::vector<std::string> vars = testsupport::scratch_environment(tmp.path);
  const std::string gco = tmp.file("bracket.gco");
  const testsupport::program_run fennick = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/fennick",
      {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", gco, "progress_file", tmp.file("f.log")},
      vars);
  // The later steps all read the file made here, so there is no use in going on without it.
  ASSERT_EQ(fennick.exit_code, 0) << fennick.out;
  const std::string kestrow = std::string(CAD_BIN_DIR) + "/kestrow371";
  {
    const testsupport::program_run run = testsupport::run_program(
        kestrow, {gco, tmp.file("all"), "progress_file", tmp.file("all.log")}, vars);
    const std::vector<std::string> log = testsupport::read_lines(tmp.file("all.log"));
    EXPECT_EQ(run.exit_code, 0) << run.out;
    for (const char* l : {"gco id 7 - tcylinder entity read", "gco id 8 - srevolution entity read",
                          "gco id 9 - rsurface entity read", "gco id 10 - plane entity read",
                          "gco id 9 ent type rsurface (10) not written - no Parasolid form",
                          "gco id 10 ent type plane (22) not written - no Parasolid form",
                          "gco id 1 ent type point (1) not written - create_wire off",
                          "gco id 0 ent type design (13) not written - no Parasolid form"})
      EXPECT_TRUE(testsupport::has_line(log, l)) << l;
    for (int id : {6, 7, 8})
      EXPECT_TRUE(testsupport::any_line_contains(log, "gco id " + std::to_string(id) + " PS id "))
          << id;
  }
  const double pi = 3.14159265358979323846;
  struct {
    int id;
    double area;  // mm2
    std::array<double, 6> box;  // mm
  } rows[] = {{7, 2 * pi * 2.0 * 7.5, {-2, -2, 2.5, 2, 2, 10}},
              {8, pi * 3.0 * 5.0, {-3, 0, 0, 3, 3, 5}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const std::string id = std::to_string(r.id), out = tmp.file("e" + id);
    // The same id for from and to puts one entity in each file, so the area and the box belong to
    // that entity alone.
    const testsupport::program_run run = testsupport::run_program(
        kestrow, {gco, out, "mprops", "from", id, "to", id, "progress_file", out + ".log"}, vars);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    // The starting values fail the checks below if no line of the log matches. A line that does
    // not fit the pattern leaves both as they are.
    double area = -1.0;
    char unit[16] = "";
    for (const std::string& l : testsupport::read_lines(out + ".log"))
      std::sscanf(l.c_str(), "Assembly mass properties surface area %lf %15s", &area, unit);
    EXPECT_STREQ(unit, "mm**2");
    EXPECT_NEAR(area, r.area, 1e-6 * r.area);
    const int part = receive(out);
    ASSERT_NE(part, 0);
    const std::vector<int> bodies = bodies_of(part);
    ASSERT_EQ(bodies.size(), 1u);
    double box[6];
    int err = 0;
    ENBXEN(&bodies[0], box, &err);
    ASSERT_EQ(err, 0);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k] * 1000.0, r.box[k], 1e-6) << k;
  }
}

// The entity loop ends once 500 entities have failed: 500 points the kernel refuses, then a
// string and a point; neither of the last two is tried, and the 500 failures are reported.
TEST(PartWriter, EntityLoopEndsAfterFiveHundredFailures) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  // Points are written with this option on; with it off they would be left out before the kernel
  // could refuse them.
  ps_bridge_options.create_wire_code = 1505;
  gco_block b;
  facefix::add_entity(&b, GCO_EMPTY, 'g', nullptr);
  // The entry above has gco id 0, so the points take ids 1 to 500, and the string and the last
  // point get 501 and 502.
  for (int k = 0; k < 500; ++k)
    facefix::add_entity(&b, GCO_POINT, 'n', create_point(100, 1.0 + k, 2.0, 3.0));
  const double pts[6] = {0, 0, 0, 5, 0, 0};
  const int wire =
      facefix::add_entity(&b, GCO_STRING, 'n', create_string({{302, 2, pts}, {304, 0, nullptr}}));
  const int last = facefix::add_entity(&b, GCO_POINT, 'n', create_point(100, 7.0, 8.0, 9.0));
  reader_sized(&b);
  setenv("PSK_FAULTS", "CRMINO:1:5:0:1", 1);
  int rc = -1;
  const std::string log = write_through(&b, tmp.file("out"), &rc);
  unsetenv("PSK_FAULTS");
  size_t failures = 0;
  // The four spaces in front and the line end behind pick out the failure lines; the line for a
  // point left out by a setting has its type number after the name and does not match.
  for (size_t at = log.find("    ent type point\n"); at != std::string::npos;
       at = log.find("    ent type point\n", at + 1))
    ++failures;
  EXPECT_EQ(failures, 500u);
  // Id 500 is the last point before the limit, so it must still be tried and reported.
  EXPECT_NE(log.find("Error -1 gco id 500    ent type point\n"), std::string::npos);
  // The string is not affected by the fault on points, so it would be written if the loop went on.
  // The last point would fail, so for that one it is the failure line that must be missing.
  EXPECT_EQ(log.find("gco id " + std::to_string(wire) + " PS id "), std::string::npos);
  EXPECT_EQ(log.find("gco id " + std::to_string(last) + "    ent type"), std::string::npos);
  // Nothing was instanced.
  EXPECT_NE(log.find("* No data written to Parasolid 37.1 file *"), std::string::npos) << log;
  free_gco_block(&b);
}
