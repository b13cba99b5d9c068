// Dittos through the part writer: a detail's cube placed twice (moved; scaled and mirrored)
// comes back from the filed part as two bodies of the closed-form volumes and boxes, also
// when a CSG solid follows the dittos in the block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/solid_summary.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/ps_part_writer.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Starts a test with no kernel session, no armed faults and the run state reset, and leaves the
// same behind. Declared first in its scope, it is destroyed last, which also ends the session that
// the read-back leaves running.
struct writer_env {
  writer_env() {
    freshrun::reset_run();
    reset_solid_results();
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    install_geometry_layer_services();
  }
  ~writer_env() {
    if (psk_session_running()) psk_stop_session();
    psk_clear_faults();
    freshrun::reset_run();
  }
};

// Gives the volume in cubic metres of a body, or of an assembly as the sum over its instances. The
// result stays -1 when MASSPR fails, since the list is then not read.
double volume_m3(int body) {
  const int one = 1, selector = 14004;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  double v = -1.0;
  const int first = 1;
  if (err == 0) GTRLLI(&l[1], &first, &one, &v, &err);
  return v;
}

// The bodies of the part filed under key, received into a fresh session (left running).
std::vector<int> received_bodies(const std::string& key) {
  // A session still running could hold bodies of the write, so it is stopped and the part is
  // received into an empty one. An error on the way gives an empty list, which the caller's check
  // on the number of bodies reports. The tags returned hold only while this session runs.
  if (psk_session_running()) psk_stop_session();
  if (start_ps_session(nullptr) != 0) return {};
  const int length = static_cast<int>(key.size());
  int part = 0, err = 0;
  GETMOD(key.c_str(), &length, &part, &err);
  if (err) return {};
  int list = 0, count = 0;
  const int cls = PSK_CLASS_BODY;
  IDCOEN(&part, &cls, &list, &count, &err);
  return err ? std::vector<int>{} : fx_list_items(list);
}

}  // namespace

TEST(DittoWriter, placed_cubes_come_back_from_the_file_also_before_a_csg_solid) {
  for (bool csg_after : {false, true}) {
    SCOPED_TRACE(csg_after ? "with a CSG solid after the dittos" : "dittos only");
    writer_env env;
    testsupport::scratch_dir tmp;
    gco_block b;
    const int cube = solidfix::add_cube(&b, 2.0).solid;  // [0, 2]^3 mm
    b.slots[cube].header->subordinate = 'g';            // written only through the detail
    const int32_t members[1] = {cube};
    const int det = facefix::add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, members));
    const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    // The third row turns z round and the last three numbers are the move, applied after the
    // scale. With scale 1.5 the corner (2, 2, 2) goes to (3, 3, -3) and then to (3, 23, -3).
    const double mirrored[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 20, 0};
    facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, moved));
    facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.5, mirrored));
    // No operations are passed for this solid, so it must add no body: both passes of the loop
    // expect exactly two.
    if (csg_after) facefix::add_entity(&b, GCO_CSOL, 'n', create_csol(-1));
    // The writer's block: room for five times the entities, from new[].
    gco_slot* room = new gco_slot[5 * b.count];
    for (int i = 0; i < b.count; ++i) room[i] = b.slots[i];
    delete[] b.slots;
    // The block takes over the larger array, and the slots in it still point at the same records.
    // The old array must be gone before b.slots is overwritten, as nothing else refers to it.
    b.slots = room;
    b.capacity = 5 * b.count;
    const std::string out = tmp.file("out");
    int count = b.count;
    std::string log;
    {
      testsupport::run_log_capture cap;
      put_ps_gco_block(out.c_str(), &b.slots, &count);
      log = cap.str();
    }
    // The writer changes the count through its own variable. Copying it back lets free_gco_block
    // cover the entities the block holds after the write.
    b.count = count;
    EXPECT_NE(log.find("Copy ditto entity instances \n"), std::string::npos) << log;
    EXPECT_EQ(log.find("processing error"), std::string::npos) << log;
    // The mirror makes the signed scale -1.5, so the detail already built for scale 1 cannot be
    // reused and a second one is built.
    EXPECT_EQ(log.find("Existing detail gco id"), std::string::npos);  // -1.5 is not 1
    const std::vector<int> bodies = received_bodies(out);
    ASSERT_EQ(bodies.size(), 2u) << log;
    // Closed forms: 8 mm^3 at (10, 0, 0); 27 mm^3 over x 0..3, y 20..23, z -3..0.
    struct want {
      double volume;
      std::array<double, 6> box;
    } wants[2] = {{8e-9, {0.010, 0, 0, 0.012, 0.002, 0.002}},
                  {27e-9, {0, 0.020, -0.003, 0.003, 0.023, 0}}};
    // The order of the bodies in the file is not assumed: each is compared with both expected
    // boxes, and both must be found.
    std::vector<bool> matched(2, false);
    for (int body : bodies) {
      std::array<double, 6> box{};
      int err = 0;
      ENBXEN(&body, box.data(), &err);
      for (int k = 0; k < 2; ++k) {
        bool same = true;
        // Boxes are in metres, lowest corner first, so the limit of 1e-9 is a millionth of a
        // millimetre.
        for (int c = 0; c < 6; ++c) same = same && std::abs(box[c] - wants[k].box[c]) < 1e-9;
        if (!same) continue;
        matched[static_cast<size_t>(k)] = true;
        EXPECT_NEAR(volume_m3(body), wants[k].volume, 1e-15);
      }
    }
    EXPECT_TRUE(matched[0] && matched[1]) << log;
    free_gco_block(&b);
  }
}

TEST(DittoWriter, with_ps_assy_two_dittos_instance_one_detail_assembly) {
  writer_env env;
  testsupport::scratch_dir tmp;
  ps_bridge_options.ps_assy_code = 100397;
  gco_block b;
  const int c1 = solidfix::add_cube(&b, 2.0).solid;
  const int c2 = solidfix::add_cube(&b, 1.0).solid;
  b.slots[c1].header->subordinate = b.slots[c2].header->subordinate = 'g';
  // Two members are needed here, because a detail with a lone body is instanced as that body,
  // without a sub-assembly.
  const int32_t members[2] = {c1, c2};
  const int det = facefix::add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  const double at10[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const double at20[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 20, 0, 0};
  // Both dittos have scale 1 and no mirror and differ only in their move, which is what lets them
  // share one built detail.
  const int d1 = facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, at10));
  const int d2 = facefix::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, at20));
  gco_slot* room = new gco_slot[5 * b.count];
  for (int i = 0; i < b.count; ++i) room[i] = b.slots[i];
  delete[] b.slots;
  b.slots = room;
  b.capacity = 5 * b.count;
  const std::string out = tmp.file("assy");
  int count = b.count;
  std::string log;
  {
    testsupport::run_log_capture cap;
    put_ps_gco_block(out.c_str(), &b.slots, &count);
    log = cap.str();
  }
  b.count = count;
  // One sub-assembly, instanced for both dittos.
  std::vector<std::string> subs;
  for (int d : {d1, d2}) {
    const std::string head = "gco id " + std::to_string(d) + " PS id ";
    const size_t at = log.rfind(head);  // the instance in the root assembly
    // The last match is taken because a ditto can be logged more than once, and its instance in
    // the root assembly comes last.
    ASSERT_NE(at, std::string::npos) << log;
    const size_t end = log.find(' ', at + head.size());
    // Cuts out the id up to the next space: from "gco id 7 PS id 42 ent" with d = 7 it takes "42".
    // Equal ids for the two dittos mean one shared sub-assembly.
    subs.push_back(log.substr(at + head.size(), end - at - head.size()));
  }
  EXPECT_EQ(subs[0], subs[1]) << log;
  EXPECT_NE(log.find("ent type detail body added to assy"), std::string::npos) << log;
  // The file carries an extension, while GETMOD below is given the key without it.
  ASSERT_TRUE(testsupport::file_exists(out + ".xmt_txt")) << log;
  // Received back: the root holds both placements of the two cubes, 2 x (8 + 1) mm^3.
  if (psk_session_running()) psk_stop_session();
  ASSERT_EQ(start_ps_session(nullptr), 0);
  const int length = static_cast<int>(out.size());
  int part = 0, err = 0;
  GETMOD(out.c_str(), &length, &part, &err);
  ASSERT_EQ(err, 0);
  // The part is the root assembly. Each placement counts both cubes in full, 8 + 1 = 9 mm^3, so a
  // lost instance would halve the 18.
  EXPECT_NEAR(volume_m3(part), 18e-9, 1e-15);
  free_gco_block(&b);
}
