// The part writer end to end in process: GCO boxes (slot ids apart from gco ids) written,
// the file received into a fresh session and measured; part files under the size limit;
// filing a lone body with its transform; mass properties in both units; memory exhaustion.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/solid_summary.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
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

struct writer_env {
  writer_env() {
    freshrun::reset_run();
    reset_masks();
    reset_solid_results();
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
  }
  ~writer_env() {
    if (psk_session_running()) psk_stop_session();
    psk_clear_faults();
    unsetenv("QVC_PS_MAX_SIZE");
    unsetenv("PSK_SIZE_SCALE");
    freshrun::reset_run();
  }
};


// Gives the block the room the reader's slot arrays have: 5 x count slots.
void reader_sized(gco_block* b) {
  if (b->capacity >= 5 * b->count) return;
  gco_slot* fresh = new gco_slot[5 * b->count];
  for (int i = 0; i < b->count; ++i) fresh[i] = b->slots[i];
  delete[] b->slots;
  b->slots = fresh;
  b->capacity = 5 * b->count;
}

gco_block box_block(int n, std::vector<int>* solids) {
  gco_block b;
  for (int k = 0; k < n; ++k) solids->push_back(solidfix::add_cube(&b, k + 1.0).solid);
  reader_sized(&b);
  return b;
}

std::vector<int> items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTTGLI(&list, &first, &n, v.data(), &err);
  return v;
}

std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (err) return {};
  return items(list);
}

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
  if (psk_session_running()) psk_stop_session();
  if (start_ps_session(nullptr) != 0) return 0;
  const int length = static_cast<int>(key.size());
  int part = 0, err = 0;
  GETMOD(key.c_str(), &length, &part, &err);
  return err == 0 ? part : 0;
}

// The bodies of a received part: itself, or those of its instances.
std::vector<int> bodies_of(int part) { return of_class(part, PSK_CLASS_BODY); }

}  // namespace

TEST(PartWriter, BoxesReceivedBackMatchTheGcoSolids) {
  writer_env env;
  testsupport::scratch_dir tmp;
  install_geometry_layer_services();
  std::vector<int> solids;
  gco_block b = box_block(2, &solids);
  const std::string out = tmp.file("out");
  int count = b.count;
  int rc;
  std::string log;
  {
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
    EXPECT_EQ(bsolid_results[k].slot_id, b.slots[solids[k]].id);
    EXPECT_EQ(bsolid_results[k].success, 1);
  }
  EXPECT_NE(b.slots[solids[0]].id, solids[0]);

  const int part = receive(out);
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 2u);
  std::vector<double> volumes;
  for (int body : bodies) {
    int type = 0, err = 0;
    ENBYTY(&body, &type, &err);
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
    writer_env env;
    testsupport::scratch_dir tmp;
    ps_bridge_options.create_wire_code = wire ? 1505 : 0;
    gco_block b;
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
  // Degree 2 by 1, clamped: it runs through its corner points (0, 0, 0), (2, 0, 0),
  // (0, 2, 0) and (2, 2, 0.4), x = 0.5 c along the columns.
  const double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      const double x = 0.5 * c;
      net.insert(net.end(), {x, 2.0 * r, zc[c] + 0.2 * r * x, 1.0});
    }
  const std::vector<double> uk = {0, 0, 0.3, 0.6, 1, 1}, vk = {0, 1};
  const double zero[3] = {0, 0, 0};
  const int s = facefix::add_entity(&b, GCO_PSURFACE, 'n',
                                    create_psurface(802, 2, 1, 5, 2, net.data(), 0.0, uk.data(),
                                                    vk.data(), zero, 0, 0, 0, 0, 0, 0, 0));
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
  EXPECT_EQ(open_solid_counts.solids, 1);
  const int part = receive(tmp.file("out"));
  ASSERT_NE(part, 0);
  const std::vector<int> bodies = bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u);
  int type = 0, err = 0;
  ENBYTY(&bodies[0], &type, &err);
  EXPECT_EQ(type, 5602);
  EXPECT_EQ(of_class(bodies[0], PSK_CLASS_FACE).size(), 1u);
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
  for (const auto& c : rolls) {
    setenv("QVC_PS_ROLL_SIZE", c.value, 1);
    EXPECT_EQ(ps_rollback_size(), c.size) << c.value;
  }
  unsetenv("QVC_PS_ROLL_SIZE");
  char name[64];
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
  const int part = receive(tmp.file("out"));
  ASSERT_NE(part, 0) << run.out;
  EXPECT_EQ(bodies_of(part).size(), 1u);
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
    EXPECT_EQ(file_ps_part(out.c_str(), assembly), 0);
    log = cap.str();
  }
  EXPECT_NE(log.find("INFO : Single body tag " + std::to_string(box.body) +
                     " to be filed instead of assembly tag " + std::to_string(assembly)),
            std::string::npos)
      << log;
  EXPECT_FALSE(psk_session_running());
  ASSERT_TRUE(testsupport::file_exists(tmp.file("lone.xmt_txt")));
  const int part = receive(tmp.file("lone"));
  ASSERT_NE(part, 0);
  double box6[6];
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
    ps_bridge_options.psversion = c.psver;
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
  EXPECT_EQ(ps_write_result_code(5, 0, 973, 0), 3);
  EXPECT_EQ(ps_write_result_code(0, 0, 0, 0), 2);
  EXPECT_EQ(ps_write_result_code(3, 0, 0, 1), 0);
  EXPECT_EQ(ps_write_result_code(3, -1, 0, 0), 0);
  EXPECT_EQ(ps_write_result_code(3, 0, 0, 0), 1);
  writer_env env;
  for (int failed : {99, 100}) {
    testsupport::run_log_capture cap;
    report_ps_write_outcome("out", 2, -1, 0, failed, 10, 1);
    EXPECT_TRUE(cap.has("  ParaSolids write failure during part conversion\n"));
    EXPECT_EQ(cap.has("  Too many errors encountered\n"), failed >= 100) << failed;
    EXPECT_TRUE(cap.has("  Not all of part has been converted\n"));
  }
  testsupport::run_log_capture cap;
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
    if (!psk_session_running()) {
      ASSERT_EQ(start_ps_session(nullptr), 0);
    }
    fx_body box = fx_unit_cube();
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
