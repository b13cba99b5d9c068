// Sheet bodies of free surfaces (the sheet's surface sampled, the check's one-fault message,
// a failed surface reported as a failure), entity attributes on a body and its faces, and
// part files read by name (extensions, probing, the binary form, the newer-version retry).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/builder/sheet_bodies.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Copies a kernel list into a vector. Positions in the list count from 1. An empty list skips the
// read, because the range from 1 to 0 is not one to ask for.
std::vector<int> items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) GTTGLI(&list, &first, &n, v.data(), &err);
  return v;
}

// A kernel error gives an empty vector, so callers assert the size before they use the first
// element.
std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  return err ? std::vector<int>{} : items(list);
}

// Adds the comparison as 0 or 1 for each record, giving the number of calls since the records were
// last cleared.
int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

// Routine and arguments of every call, one line each.
std::string call_lines() {
  std::string s;
  for (const psk_call_record& c : psk_calls())
    s += c.routine + " " + c.args + " -> " + std::to_string(c.error) + "\n";
  return s;
}

// The name goes to the kernel with its length rather than a terminator. The tag starts at 0, so a
// caller can take a value above 0 as found.
int attdef(const char* name) {
  const int length = static_cast<int>(std::string(name).size());
  int tag = 0, err = 0;
  ENDFNM(name, &length, &tag, &err);
  return tag;
}

// A new run's state, taken before the log is captured.
struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

struct sheet_bodies : ::testing::Test {
  // Members are built in the order declared: the run is reset first, then the log capture begins,
  // and fb has to exist before b takes the address of its block. Reordering them breaks this.
  fresh_state fresh;
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    install_geometry_layer_services();
    ps_body_attr_mode = 0;
    // Both message kinds are switched on because the tests look for error lines as well as
    // information lines in the captured log.
    progress_log.errors = progress_log.info = 1;
    bridgefix::open_bridge_session(true);
  }
  void TearDown() override {
    bridgefix::close_bridge_session(true);
    ps_body_attr_mode = 0;
  }
};

TEST_F(sheet_bodies, plane_gives_no_body_and_no_message) {
  const double org[3] = {0, 0, 5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int p = facefix::add_entity(b, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, -5, org, u, v));
  // Starts at -7 so that the 0 expected below must have been written by the call.
  int body = -7;
  EXPECT_EQ(wr_surface_sheet_ps(b, p, &body), 0);
  EXPECT_EQ(body, 0);
  // No body is even attempted for a plane, so the 0 result is a deliberate skip and not a kernel
  // refusal. The search for "rror" matches both "Error" and "error".
  EXPECT_EQ(calls_of("CRBYGE"), 0);
  EXPECT_EQ(log.str().find("rror"), std::string::npos) << log.str();
  EXPECT_EQ(run_status.write_status, 0);
}

// A sphere of radius 40 mm about (10, 20, 30) mm: one sheet face on the sphere, metres in
// the kernel; with "check" and one injected fault, that fault's code in the log, the body
// kept, the write status set.
TEST_F(sheet_bodies, sphere_surface_becomes_sheet_and_check_fault_is_reported) {
  const double c[3] = {10, 20, 30};
  const int s = facefix::add_entity(b, GCO_SPHERE, 'n', create_sphere(3202, 40.0, c));
  ps_bridge_options.gco_tag_map = 1;
  int body = 0;
  ASSERT_EQ(wr_surface_sheet_ps(b, s, &body), 0) << log.str();
  ASSERT_GT(body, 0);
  int type = 0, err = 0;
  ENBYTY(&body, &type, &err);
  EXPECT_EQ(type, PSK_BODY_SHEET);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 1u);
  int surface = 0, sense = 0;
  IDSOFF(&faces[0], &surface, &sense, &err);
  // The parameter box holds the u range in its first two places and the v range in the last two.
  double box[4];
  ENSUPA(&surface, box, &err);
  // Samples at a quarter, half and three quarters of both ranges. Staying inside keeps clear of
  // the poles, where a sphere's parametrisation degenerates.
  for (int i = 1; i < 4; ++i) {
    const double uv[2] = {box[0] + (box[1] - box[0]) * i / 4, box[2] + (box[3] - box[2]) * i / 4};
    double p[3], n[3];
    ENPOPS(&surface, uv, p, n, &err);
    ASSERT_EQ(err, 0);
    // The kernel works in metres: the centre (10, 20, 30) mm becomes (0.01, 0.02, 0.03) and the
    // radius 40 mm becomes 0.04.
    EXPECT_NEAR(std::hypot(p[0] - 0.01, p[1] - 0.02, p[2] - 0.03), 0.04, 1e-14);
  }
  EXPECT_TRUE(log.has("GCO_TAG_MAP")) << log.str();
  EXPECT_EQ(run_status.write_status, 0);

  // Clearing nocheck switches the body check on. The injected fault leaves the error code of
  // CHCKEN at 0 and returns 13808 as its finding, so the check itself succeeds and reports one bad
  // state. The return value therefore stays 0 and only the write status tells of it.
  ps_bridge_options.nocheck = 0;
  ASSERT_EQ(psk_fault("CHCKEN", 1, 0, 13808, 0), 0);
  int second = 0;
  EXPECT_EQ(wr_surface_sheet_ps(b, s, &second), 0);
  EXPECT_GT(second, 0);
  EXPECT_TRUE(log.has("Sheet body creation - CHCKEN error 13808\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

// A surface the kernel cannot take, and a refused body, leave no body and say so: a
// failure, also while moniker attributes are not in use (whose status on no body is 0).
TEST_F(sheet_bodies, failed_surface_or_body_is_a_failure) {
  ASSERT_EQ(define_ps_attributes(), 0);
  // With both definitions at 0 the attribute step has nothing to attach and reports success. The
  // failure must come from the missing body, not from that later status.
  ps_attdef_moniker_data = ps_attdef_guid_table = 0;
  const double p[3] = {1, 2, 3};
  // A point stands in the place of a surface, an entity of which no kernel surface can be made.
  const int point = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, p[0], p[1], p[2]));
  int body = 0;
  EXPECT_EQ(wr_surface_sheet_ps(b, point, &body), -1);
  EXPECT_EQ(body, 0);
  EXPECT_TRUE(log.has("Error in creation of surface id " + std::to_string(point) + "\n"))
      << log.str();
  EXPECT_EQ(run_status.write_status, 1);

  // Cleared so that the second failure has to set the status itself and cannot pass on the value
  // left by the first.
  run_status.write_status = 0;
  const double c[3] = {0, 0, 0};
  const int s = facefix::add_entity(b, GCO_SPHERE, 'n', create_sphere(3202, 5.0, c));
  // The surface is good this time; it is the first CRBYGE call, making the body from it, that
  // returns 901.
  ASSERT_EQ(psk_fault("CRBYGE", 1, 901, 0, 0), 0);
  EXPECT_EQ(wr_surface_sheet_ps(b, s, &body), -1);
  EXPECT_EQ(body, 0);
  EXPECT_TRUE(log.has("Error 901 in creating body from surface id " + std::to_string(s) + "\n"))
      << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

// A face entity's colour onto every face of a three-face body and onto the body, its id
// onto the faces.
TEST_F(sheet_bodies, entity_attributes_on_body_and_faces) {
  ASSERT_EQ(define_ps_attributes(), 0);
  facefix::fixture box = facefix::add_box(b);
  const int face = box.faces[2];
  // The colour is packed with red in the high byte: 200, 100 and 50 come back as the reals
  // 200/255, 100/255 and 50/255. Checking the first and the last shows that the order is not
  // reversed.
  ASSERT_EQ(set_colour_attr(b, face, 100, (200 << 16) | (100 << 8) | 50), 0);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, r = 0.1, h = 0.2;
  int body = 0, err = 0;
  // A solid cylinder has three faces, the side and two caps, so one source face has to spread its
  // attributes over several kernel faces.
  CRCYSO(o, z, &r, &h, &body, &err);
  ASSERT_EQ(err, 0);
  attach_body_face_attrs_ps(body, b, face);
  const int colour = attdef("SDL/ZUDO_COLOUR"), id = attdef("QVL/HE_ID");
  ASSERT_GT(colour, 0);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 3u);
  // The body joins the list to share the colour check; the loop leaves it out before the id check.
  faces.push_back(body);
  for (int f : faces) {
    int a = 0;
    IDATEN(&f, &colour, &a, &err);
    ASSERT_GT(a, 0) << "entity " << f;
    int ints = 0, reals = 0, strings = 0, max = 80;
    // The attribute comes back as separate lists of integers, reals and strings. The colour is
    // read from the reals, the id from the integers.
    OUTATT(&a, &max, &ints, &reals, &strings, &err);
    double rgb[3];
    int first = 1, three = 3;
    GTRLLI(&reals, &first, &three, rgb, &err);
    EXPECT_NEAR(rgb[0], 200 / 255.0, 1e-12);
    EXPECT_NEAR(rgb[2], 50 / 255.0, 1e-12);
    if (f == body) continue;  // the id's definition is not for bodies
    IDATEN(&f, &id, &a, &err);
    ASSERT_GT(a, 0);
    OUTATT(&a, &max, &ints, &reals, &strings, &err);
    int value = 0, one = 1;
    GTINLI(&ints, &first, &one, &value, &err);
    EXPECT_EQ(value, b->slots[face].id);  // the slot's id, not its index
    EXPECT_NE(value, face);
  }
}

// ---- part files ----

struct part_file_read : sheet_bodies {
  std::string dir;
  // The base SetUp runs first because writing and reading files needs an open session. mkdtemp
  // replaces the X characters in place, hence the writable array.
  void SetUp() override {
    sheet_bodies::SetUp();
    char tmpl[] = "/tmp/ps_part_read_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The directory goes with everything the test wrote; the session is closed only afterwards by
    // the base class.
    const std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    sheet_bodies::TearDown();
  }
  // A sphere of radius r (metres) written as the file `name` (with `header` before it).
  void write_sphere(const std::string& name, double r, const std::string& header = "") {
    // The body is deleted once its text is written, so a volume measured later can come only from
    // the file. The contents are produced the same way for .x_t and .x_b names; the tests tell the
    // form by the recorded calls. The temporary stream closes at the end of its statement, so the
    // file is complete before it is read.
    const double o[3] = {0, 0, 0};
    int body = 0, err = 0;
    CRSPSO(o, &r, &body, &err);
    std::string text;
    ASSERT_EQ(psk_write_bodies(&body, 1, &text), 0);
    DELENT(&body, &err);
    std::ofstream(dir + "/" + name, std::ios::binary) << header << text;
  }
  // Reads `name` (in dir); the part's volume, or -1.
  int read(const std::string& name, std::string* cut, double* volume) {
    // read_ps_part_file cuts the extension off the name in the buffer it is given, so it gets a
    // writable copy. The cut name is returned without the directory. A failed read must leave the
    // part at 0.
    const std::string full = dir + "/" + name;
    std::vector<char> buf(full.begin(), full.end());
    buf.push_back('\0');
    int part = 0;
    const int rc = read_ps_part_file(buf.data(), &part);
    *cut = std::string(buf.data()).substr(dir.size() + 1);
    *volume = -1;
    if (rc == 0) {
      psk_occt_report rep;
      EXPECT_EQ(psk_occt_convert_report(part, &rep), 0);
      *volume = rep.volume;
    } else {
      EXPECT_EQ(part, 0);
    }
    return rc;
  }
  static double sphere_volume(double r) { return 4.0 / 3.0 * kPi * r * r * r; }
};

TEST_F(part_file_read, extensions_and_probing) {
  // Each file has its own radius, so the volume shows which file was read: 0.3 for "both" means
  // the text file won over the binary one.
  write_sphere("text.x_t", 0.1);
  write_sphere("bin.x_b", 0.2);
  write_sphere("both.x_t", 0.3);
  write_sphere("both.x_b", 0.4);
  // Extensions match in either case, and xmt_txt and xmt_bin count as x_t and x_b. A bare name is
  // probed, text first. A given extension is binding: "bin.x_t" fails although bin.x_b exists.
  struct {
    const char* name;
    const char* cut;
    double r;  // 0: no file
    const char* form;  // "text", "binary"
  } cases[] = {
      {"text.x_t", "text", 0.1, "text"},      {"text.X_T", "text", 0.1, "text"},
      {"text.xmt_txt", "text", 0.1, "text"},  {"text", "text", 0.1, "text"},
      {"bin.X_B", "bin", 0.2, "binary"},      {"bin.xmt_bin", "bin", 0.2, "binary"},
      {"bin", "bin", 0.2, "binary"},          {"both", "both", 0.3, "text"},
      {"bin.x_t", "bin", 0.0, "text"},        {"text.XMT_BIN", "text", 0.0, "binary"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    psk_clear_calls();
    std::string cut;
    double volume = 0;
    const int rc = read(k.name, &cut, &volume);
    EXPECT_EQ(cut, k.cut);
    const bool binary = std::string(k.form) == "binary";
    const std::string calls = call_lines();
    // The parameter call is expected for binary reads only; a text read must not make it.
    EXPECT_EQ(calls.find("SEINTP param 6 value 2 2") != std::string::npos, binary) << calls;
    if (k.r > 0) {
      EXPECT_EQ(rc, 0) << log.str();
      EXPECT_NEAR(volume, sphere_volume(k.r), 1e-9);
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_TRUE(log.has("Error 58 in read of Parasolid file " + dir + "/" + k.cut + "." +
                          (binary ? "x_b" : "x_t") + "\nFile name specified not found\n"))
          << log.str();
    }
    // The form asked for goes back after every read.
    int param = PSK_PARAM_BINARY_READ, iv = -1, err = 0;
    double rv = -1;
    OUINTP(&param, &iv, &rv, &err);
    EXPECT_EQ(iv, 0);
  }
}

TEST_F(part_file_read, no_file_is_tried_as_text_with_an_empty_label) {
  std::string cut;
  double volume = 0;
  EXPECT_EQ(read("none", &cut, &volume), -1);
  // Neither extension is found, so the message ends in the bare dot, with nothing after it where
  // the extension would stand.
  EXPECT_TRUE(log.has("Error 58 in read of Parasolid file " + dir + "/none.\n"
                      "File name specified not found\n"))
      << log.str();
}

TEST_F(part_file_read, newer_version_read_once_more_with_the_check_off) {
  // Builds the text preamble and a header that claims version 400, newer than the kernel accepts.
  // The sphere data after it is ordinary, so the read works once the version check is off.
  std::string header = "**";
  for (char c = 'A'; c <= 'Z'; ++c) header += c;
  for (char c = 'a'; c <= 'z'; ++c) header += c;
  header += std::string(26, '*') + "\n**PART2;\nTRANSMIT_VERSION=400;\n**END_OF_HEADER" +
            std::string(65, '*') + "\n";
  write_sphere("new.x_t", 0.25, header);
  psk_clear_calls();
  std::string cut;
  double volume = 0;
  ASSERT_EQ(read("new.x_t", &cut, &volume), 0) << log.str();
  EXPECT_NEAR(volume, sphere_volume(0.25), 1e-9);
  std::vector<std::string> seq;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "GETMOD" || c.routine == "SEINTP")
      seq.push_back(c.routine + " " + c.args + " -> " + std::to_string(c.error));
  // Exactly three calls are allowed: the refused read, the switch that turns the check off, and
  // one retry with the same key. A second retry or any further parameter call would make the list
  // longer.
  ASSERT_EQ(seq.size(), 3u) << call_lines();
  EXPECT_EQ(seq[0], "GETMOD key " + dir + "/new -> 936");
  EXPECT_EQ(seq[1], "SEINTP param 8 value 0 0 -> 0");
  EXPECT_EQ(seq[2], "GETMOD key " + dir + "/new -> 0");
}

TEST_F(part_file_read, corrupt_file_and_a_text_read_after_a_binary_one) {
  // The file exists, so probing settles on x_t and the message names that extension. The error is
  // 922 for the contents, not 58 for a missing file.
  std::ofstream(dir + "/bad.x_t") << "PSK 1\nROOT 1\nEND\n";
  std::string cut;
  double volume = 0;
  EXPECT_EQ(read("bad", &cut, &volume), -1);
  EXPECT_TRUE(log.has("Error 922 in read of Parasolid file " + dir + "/bad.x_t\nCorrupt file\n"))
      << log.str();
  // A binary part, then a text part: both received.
  write_sphere("one.x_b", 0.1);
  write_sphere("two.x_t", 0.2);
  ASSERT_EQ(read("one.x_b", &cut, &volume), 0);
  EXPECT_NEAR(volume, sphere_volume(0.1), 1e-9);
  // Succeeds only if the binary setting of the read before was taken back; the text file would
  // otherwise be read in the wrong form.
  ASSERT_EQ(read("two.x_t", &cut, &volume), 0) << log.str();
  EXPECT_NEAR(volume, sphere_volume(0.2), 1e-9);
}

}  // namespace
