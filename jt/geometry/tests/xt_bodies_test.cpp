// Parasolid bodies in JT parts, in a kernel session of the JT environment: the range
// keyword, the body listing, the sewing routes and what they do to the write status, the
// merge lines, the body check reports, the XT_ENTITY_ID read-back, the part mapping pairs,
// the tag room, and body volumes and areas against their closed forms. Slot ids are
// 100 + the gco id.

#include "jt/geometry/xt_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "framework/generic_lists.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/sphere.h"
#include "gco/solid_summary.h"
#include "jt/geometry/jt_writers.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "jt/geometry/jt_run_tables.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> args_of(const std::string& routine) {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) out.push_back(c.args);
  return out;
}

// MASSPR's amounts of a body: [0] area (mm^2), [1] volume (mm^3).
std::vector<double> mass(int body) {
  const int one = 1, selector = 14002;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  EXPECT_EQ(err, 0);
  double area = 0.0, volume = 0.0;
  GTRLLI(&l[0], &one, &one, &area, &err);
  GTRLLI(&l[1], &one, &one, &volume, &err);
  return {area * 1e6, volume * 1e9};
}

int body_type(int body) {
  int type = 0;
  EXPECT_EQ(PK_BODY_ask_type(body, &type), 0);
  return type;
}

std::vector<int> xt_bodies_of(JtkPart* part) {
  std::vector<int> out;
  for (int i = 0; i < part->numXTBodies(); ++i) {
    int tag = 0;
    part->getXTBody(i, tag);
    out.push_back(tag);
  }
  return out;
}

// The slot ids of the edges a solid's faces use.
std::set<int> edge_slot_ids(gco_block* b, int solid) {
  std::set<int> ids;
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  for (int k = 0; k < bsolid_face_count(s); ++k) {
    auto* f = static_cast<gco::face*>(b->slots[s->faceid[k]].record);
    const int uses = face_edge_use_count(f);
    for (int u = 0; u < uses; ++u) ids.insert(b->slots[f->edgeptr[u]].id);
  }
  return ids;
}

struct xt_bodies : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  JtkPart* part = nullptr;
  Generic_Int_Graph mapping;
  Generic_Int_Graph* kept_mapping = nullptr;

  void SetUp() override {
    install_layer_services();
    reset_run_state();
    reset_options();
    reset_progress_log();
    progress_log.info = progress_log.errors = 1;
    unsetenv("QVL_DEBUG");
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_solid_results();
    reset_xt_body_state();
    jtk_set_xt_body_check(xt_tag_is_live_body);  // as strake installs it
    // As the JT export sets them: the faces and edges carry XT_ENTITY_ID.
    entity_property_mode = 1;
    ps_jt_mark_calls = 1;
    // The run's own table, put back as the fixture found it.
    kept_mapping = jt_run.part_mapping;
    jt_run.part_mapping = &mapping;
    jtk_reset();
    part = JtkEntityFactory::createPart(JtkString("part"), 0);
    int units = 0;  // as the part writer does before a part's first body
    JtkXTEntityFactory::setUnits(5, units);
    ASSERT_EQ(psk_start_session(PSK_ENV_JT), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    if (part) part->unref();
    jtk_reset();
    jtk_set_xt_body_check(nullptr);
    jt_run.part_mapping = kept_mapping;
    ps_jt_mark_calls = 0;
    reset_entity_property_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    reset_solid_results();
    reset_xt_body_state();
    reset_options();
    reset_run_state();
    reset_progress_log();
  }

  int bsolid(int solid, int node = 7) {
    int status = -1;
    WR_Bsolid_to_XT(b, solid, &status, part, node);
    EXPECT_EQ(status, 0);
    return status;
  }
};

TEST(xt_tag_buffer, room_follows_the_face_count) {
  struct row {
    int faces, room;
  } rows[] = {{0, 20000}, {999, 20000}, {1000, 10000}, {1200, 12000}, {9999, 99990},
              {10000, 50000}, {20000, 100000}, {49999, 249995}, {50000, 100000}, {60000, 120000}};
  for (const row& r : rows) EXPECT_EQ(xt_tag_buffer_size(r.faces), r.room) << r.faces;
}

// Only the second of three cubes is written; its listing names every edge by its he_id.
TEST_F(xt_bodies, range_keyword_writes_only_the_chosen_solid_and_the_listing_names_its_edges) {
  int cubes[3];
  for (int& c : cubes) {
    c = solidfix::add_cube(b, 2.0).solid;
    ASSERT_GE(c, 0);
  }
  jt_options.start_brep_range = 2;
  jt_options.print_face = 0;
  testsupport::run_log_capture log;
  for (int c : cubes) bsolid(c);
  const std::string text = log.str();
  EXPECT_EQ(count_of(text, "Omit XT Brep index 1\n"), 1) << text;
  EXPECT_EQ(count_of(text, "Omit XT Brep index 3\n"), 1) << text;
  EXPECT_EQ(count_of(text, "Omit XT Brep index"), 2) << text;
  const std::vector<int> bodies = xt_bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u) << text;
  EXPECT_EQ(body_type(bodies[0]), PSK_BODY_SOLID);
  ASSERT_EQ(bsolid_results.size(), 1u);
  EXPECT_EQ(bsolid_results[0].gco_id, cubes[1]);
  EXPECT_EQ(bsolid_results[0].slot_id, 100 + cubes[1]);
  EXPECT_EQ(bsolid_results[0].success, 1);

  EXPECT_EQ(count_of(text, "There are 6 faces in the body \n"), 1) << text;
  EXPECT_EQ(count_of(text, "There are 12 edges in the body \n"), 1) << text;
  int n = 0;
  int* edges = nullptr;
  ASSERT_EQ(PK_BODY_ask_edges(bodies[0], &n, &edges), 0);
  ASSERT_EQ(n, 12);
  std::set<int> listed;
  for (int i = 0; i < n; ++i) {
    const int id = get_xt_entity_id(edges[i]);
    listed.insert(id);
    EXPECT_EQ(count_of(text, "EDGE " + std::to_string(i) + " ID " + std::to_string(id) + " PS Tag " +
                                 std::to_string(edges[i]) + "\n"),
              1)
        << text;
  }
  PK_MEMORY_free(edges);
  EXPECT_EQ(listed, edge_slot_ids(b, cubes[1]));
  // Every XT body's listing arrays went back.
  EXPECT_EQ(psk_session_report().find("PK_BODY_ask"), std::string::npos);
}

// A cube the solid route refuses (a plane the kernel would not take the first time) sews
// into a solid at the second sewing (the first failed and raised the write status): the
// solid counts as built and its errors go. A
// cube missing a face sews only into a sheet: the write status is set. Exploded, a cube is
// six sheets and the write status stays as it was.
TEST_F(xt_bodies, sewing_routes_set_the_write_status_by_what_they_made) {
  struct row {
    const char* what;
    const char* fault;
    int drop_face, split, status_before;
    size_t bodies;
    int type, built, status_after, sewn_line;
  };
  const row rows[] = {
      {"refused whole, sewn solid", "CRPLSU:1:914,PK_BODY_sew_bodies:1:9003", 0, 0, 0, 1, PSK_BODY_SOLID, 1, 0, 1},
      {"five faces, a sheet", "", 1, 0, 0, 1, PSK_BODY_SHEET, 0, 1, 0},
      {"exploded", "", 0, 1, 0, 6, PSK_BODY_SHEET, 0, 0, 0},
      {"exploded, status already set", "", 0, 1, 1, 6, PSK_BODY_SHEET, 0, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    TearDown();
    SetUp();
    const int cube = solidfix::add_cube(b, 1.5).solid;
    ASSERT_GE(cube, 0);
    if (r.drop_face) static_cast<gco::bsolid*>(b->slots[cube].record)->nfaces[0] = 5;
    ps_bridge_options.split_brep = r.split;
    if (*r.fault) {
      ASSERT_EQ(psk_fault_spec(r.fault), 0);
    }
    run_status.write_status = r.status_before;
    testsupport::run_log_capture log;
    bsolid(cube);
    const std::string text = log.str();
    // The refused whole cube's first sewing failed and raised the write status on the way.
    if (*r.fault) {
      EXPECT_EQ(count_of(text, "Error 9003 in attempting to sew bodies\n"), 1) << text;
    }
    const std::vector<int> bodies = xt_bodies_of(part);
    ASSERT_EQ(bodies.size(), r.bodies) << text;
    for (int body : bodies) {
      EXPECT_EQ(body_type(body), r.type) << text;
    }
    ASSERT_EQ(bsolid_results.size(), 1u);
    EXPECT_EQ(bsolid_results[0].success, r.built) << text;
    EXPECT_EQ(run_status.write_status, r.status_after) << text;
    EXPECT_EQ(count_of(text, "INFO : Solid Body successfully created by Sewing\n"), r.sewn_line) << text;
    if (r.sewn_line) {
      EXPECT_NEAR(mass(bodies[0])[1], 1.5 * 1.5 * 1.5, 1e-9);
    }
    if (r.split) {
      EXPECT_EQ(bsolid_results[0].successful_faces, 6);
      EXPECT_EQ(args_of("PK_BODY_sew_bodies").size(), 0u);
      EXPECT_EQ(args_of("MERGEN").size(), 6u);
    }
  }
}

// A solid that no route can make is not written and says so, whatever the status was.
TEST_F(xt_bodies, a_solid_no_route_makes_is_a_write_failure) {
  const int cube = solidfix::add_cube(b, 1.0).solid;
  ASSERT_GE(cube, 0);
  ASSERT_EQ(psk_fault("CRPLSU", 1, 914, 0, 1), 0);
  testsupport::run_log_capture log;
  bsolid(cube);
  EXPECT_TRUE(xt_bodies_of(part).empty());
  ASSERT_EQ(bsolid_results.size(), 1u);
  EXPECT_EQ(bsolid_results[0].success, 0);
  EXPECT_EQ(bsolid_results[0].failed_faces, 6) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(xt_bodies, merge_lines_follow_the_code_and_nomergen_asks_nothing) {
  const int cube = solidfix::add_cube(b, 1.0).solid;
  ASSERT_GE(cube, 0);
  bsolid(cube);
  const std::vector<int> bodies = xt_bodies_of(part);
  ASSERT_EQ(bodies.size(), 1u);
  const int body = bodies[0];
  // The cube's own merge found nothing to join.
  ASSERT_EQ(args_of("MERGEN").size(), 1u);
  struct row {
    int code;
    std::string line;
  } rows[] = {{0, "INFO : Entities merged via MERGEN on tag " + std::to_string(body) + " \n"},
              {48, ""},
              {7, "INFO : Return code 7 from MERGEN call for BODY tag " + std::to_string(body) + " \n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    if (r.code != 48) {
      ASSERT_EQ(psk_fault("MERGEN", 1, r.code, 0, 0), 0);
    }
    testsupport::run_log_capture log;
    EXPECT_EQ(merge_body_entities(body), r.code);
    EXPECT_EQ(log.str(), r.line);
  }

  psk_clear_calls();
  ps_bridge_options.mergen = 0;
  const int second = solidfix::add_cube(b, 1.0).solid;
  bsolid(second);
  EXPECT_EQ(xt_bodies_of(part).size(), 2u);
  EXPECT_TRUE(args_of("MERGEN").empty());
}

// Collapsed to one part, the second solid's report covers the first solid's body too, under
// the second solid's gco id; the extended check is for solids only.
TEST_F(xt_bodies, reports_cover_every_body_of_the_part_and_plus_is_for_solids_only) {
  jt_options.validate_xt = 2;
  const int first = solidfix::add_cube(b, 1.0).solid;
  const int second = solidfix::add_cube(b, 3.0).solid;
  solidfix::solid_fixture open = solidfix::add_cube(b, 2.0);
  ASSERT_GE(open.solid, 0);
  b->slots[open.solid].header->type = GCO_OSOLID;
  static_cast<gco::bsolid*>(b->slots[open.solid].record)->rec_type = GCO_OSOLID;
  testsupport::run_log_capture log;
  bsolid(first);
  bsolid(second);
  const std::string stars = "****************************************************************\n";
  std::string text = log.str();
  EXPECT_EQ(text.find("There are"), std::string::npos) << text;  // no listing asked for
  EXPECT_EQ(count_of(text, stars + "Validate GCO Solid " + std::to_string(first) + " - Checked Okay\n"), 1) << text;
  EXPECT_EQ(count_of(text, stars + "Validate GCO Solid " + std::to_string(second) + " - Checked Okay\n"), 2) << text;
  std::vector<std::string> checks = args_of("PK_BODY_check");
  ASSERT_EQ(checks.size(), 3u);
  for (const std::string& a : checks) {
    EXPECT_NE(a.find("version 5 max 200 settings 18283 24721"), std::string::npos) << a;
  }

  psk_clear_calls();
  int status = -1;
  WR_Osol_to_XT(b, open.solid, &status, part);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xt_bodies_of(part).size(), 3u);
  text = log.str();
  EXPECT_EQ(count_of(text, "Validate GCO Open Solid " + std::to_string(open.solid) + " - Checked Okay\n"), 3) << text;
  checks = args_of("PK_BODY_check");
  ASSERT_EQ(checks.size(), 3u);
  for (const std::string& a : checks) {
    EXPECT_NE(a.find("version 5 max 10 settings 18284 24720"), std::string::npos) << a;
  }
  EXPECT_EQ(open_solid_counts.solids, 1);
  EXPECT_EQ(open_solid_counts.successful_faces, 6);
}

TEST_F(xt_bodies, faults_print_their_state_names_or_numbers) {
  const int cube = solidfix::add_cube(b, 1.0).solid;
  bsolid(cube);
  const int body = xt_bodies_of(part).at(0);
  struct row {
    int state;
    const char* shown;
  } rows[] = {{13837, "[EDGE_state_open_normnal]"}, {13802, "[BODY_state_corrupt]"},
              {16406, "[EDGE_state_bad_order]"},    {13999, "code 13999"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.state);
    ASSERT_EQ(psk_fault("PK_BODY_check", 1, 0, r.state, 0), 0);
    testsupport::run_log_capture log;
    report_xt_body_check(cube, part);
    EXPECT_EQ(log.str(), "****************************************************************\n"
                         "Validate GCO Solid " + std::to_string(cube) + " - Checked 1 Faults\n"
                         "\tFault[0] " + r.shown + " related tokens " + std::to_string(body) +
                         " 0 - location 0.000000 0.000000 0.000000\n");
  }
  // A check that could not run is not taken for a sound body.
  ASSERT_EQ(psk_fault("PK_BODY_check", 1, 901, 0, 0), 0);
  testsupport::run_log_capture log;
  report_xt_open_body_check(cube, part);
  EXPECT_EQ(log.str(), "****************************************************************\n"
                       "Validate GCO Open Solid " + std::to_string(cube) + " - Check failed with code 901\n");
}

TEST_F(xt_bodies, entity_ids_come_back_or_minus_one_with_the_failing_call_named) {
  // No definition yet in this session.
  {
    testsupport::run_log_capture log;
    EXPECT_EQ(get_xt_entity_id(1), -1);
    EXPECT_EQ(log.str(), "No moniker data attributes found.\n");
  }
  const int cube = solidfix::add_cube(b, 1.0).solid;
  bsolid(cube);
  const int body = xt_bodies_of(part).at(0);
  int n = 0;
  int* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  ASSERT_GT(n, 0);
  const int face = faces[0];
  PK_MEMORY_free(faces);
  const int id = get_xt_entity_id(face);
  auto* s = static_cast<gco::bsolid*>(b->slots[cube].record);
  std::set<int> face_ids;
  for (int k = 0; k < 6; ++k) face_ids.insert(b->slots[s->faceid[k]].id);
  EXPECT_EQ(face_ids.count(id), 1u) << id;

  // An edge made without the attribute: -1 and no message.
  const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0};
  int line = 0, wire = 0, err = 0, zero = 0;
  CRLICU(p, d, &line, &err);
  CRBYGE(&line, &zero, &zero, &zero, &wire, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(PK_BODY_ask_edges(wire, &n, &faces), 0);
  const int bare_edge = faces[0];
  PK_MEMORY_free(faces);
  {
    testsupport::run_log_capture log;
    EXPECT_EQ(get_xt_entity_id(bare_edge), -1);
    EXPECT_EQ(log.str(), "");
  }

  struct row {
    const char* routine;
    int error;
    std::string line;
  } rows[] = {{"PK_ATTDEF_find", 120, "No moniker data attributes found.\n"},
              {"PK_ATTDEF_ask", 9001, "Failed to get attribute_definiton.\n"},
              {"PK_ENTITY_ask_attribs", 9001, "No moniker attributes associated to face " + std::to_string(face) + ".\n"},
              {"PK_ATTRIB_ask_attdef", 9001, "Failed to find attribute definition"},
              {"PK_ATTRIB_ask_ints", 9004, "Failed to retrieve XT_ENTITY_ID field\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    ASSERT_EQ(psk_fault(r.routine, 1, r.error, 0, 0), 0);
    testsupport::run_log_capture log;
    EXPECT_EQ(get_xt_entity_id(face), -1);
    EXPECT_EQ(log.str(), r.line);
    EXPECT_EQ(get_xt_entity_id(face), id);
  }
  EXPECT_EQ(psk_session_report().find("PK_"), std::string::npos) << psk_session_report();
}

// The solid's row of the entity-property table: every face and edge id and every further
// id, paired with the part's node; nothing for another solid, a face or an empty table.
TEST_F(xt_bodies, cad_ids_pair_every_face_and_edge_of_the_solids_row_with_the_node) {
  const int cube = solidfix::add_cube(b, 1.0).solid;
  const int other = solidfix::add_cube(b, 1.0).solid;
  ASSERT_GE(other, 0);
  auto* s = static_cast<gco::bsolid*>(b->slots[cube].record);
  entity_property_row row;
  row.solid = {cube, 100 + cube, 0, {}};
  row.faces = {{s->faceid[0], 100 + s->faceid[0], 1, {900, 901}}, {s->faceid[1], 100 + s->faceid[1], 0, {}}};
  row.edges = {{40, 140, 1, {902}}};
  entity_property_row other_row;
  other_row.solid = {other, 100 + other, 0, {}};
  other_row.faces = {{-1, 555, 0, {}}};
  entity_property_table = {other_row, row};

  record_solid_cad_ids(b, s->faceid[0], 31);
  EXPECT_EQ(mapping.getCount(), 0);
  record_solid_cad_ids(b, cube, 31);
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < mapping.getCount(); ++i) {
    int a = 0, n = 0;
    mapping.getItem(i, a, n);
    got.push_back({a, n});
  }
  const std::vector<std::pair<int, int>> want = {
      {100 + s->faceid[0], 31}, {900, 31}, {901, 31}, {100 + s->faceid[1], 31}, {140, 31}, {902, 31}};
  EXPECT_EQ(got, want);

  entity_property_table.clear();
  record_solid_cad_ids(b, cube, 31);
  EXPECT_EQ(mapping.getCount(), static_cast<int>(want.size()));
}

// Volumes and areas of what the writers made, against their closed forms: a cube and a
// cylinder B-rep, a cylinder primitive, a sphere's sheet.
// The part takes only live bodies of the kernel session: a face's tag, a tag never given and
// a body deleted are refused.
TEST_F(xt_bodies, a_part_takes_only_a_live_body) {
  const int cube = solidfix::add_cube(b, 1.5).solid;
  bsolid(cube);
  ASSERT_EQ(part->numXTBodies(), 1);
  int body = 0;
  ASSERT_EQ(part->getXTBody(0, body), 1);
  int n = 0;
  int* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  ASSERT_GT(n, 0);
  EXPECT_EQ(attach_xt_body(part, faces[0]), 0);
  PK_MEMORY_free(faces);
  EXPECT_EQ(attach_xt_body(part, 987654), 0);
  EXPECT_EQ(PK_ENTITY_delete(1, &body), 0);
  EXPECT_EQ(attach_xt_body(part, body), 0);
  EXPECT_EQ(part->numXTBodies(), 1);
}

TEST_F(xt_bodies, bodies_measure_as_their_closed_forms) {
  const int cube = solidfix::add_cube(b, 1.5).solid;
  const int cylinder = solidfix::add_cylinder_solid(b, solidfix::surface_form::analytic).solid;
  ASSERT_GE(cylinder, 0);
  bsolid(cube);
  bsolid(cylinder);

  gco::prot* r = create_prot(0);
  const double p0[3] = {10, -5, 2}, p1[3] = {10, 19, 9};  // 25 long
  for (int k = 0; k < 3; ++k) r->base_point[k] = p0[k], r->top_point[k] = p1[k];
  r->radius1 = 0;  // no inner radius: a full cylinder
  r->radius2 = 8;
  gco::psol* prim = create_psol(2600, 3);
  prim->prim = r;
  const int psol = facefix::add_entity(b, GCO_PSOL, 'n', prim);
  const double c[3] = {10, 20, 30};
  const int sphere = facefix::add_entity(b, GCO_SPHERE, 'n', create_sphere(3202, 40.0, c));
  // A slot no sheet can be made of.
  const int not_surface = facefix::add_entity(b, GCO_PSOL, 'n', create_psol(2600, 10));

  testsupport::run_log_capture log;
  int status = -1;
  WR_Primsol_to_XT(b, psol, &status, part);
  EXPECT_EQ(status, 0);
  WR_Surface_to_XT(b, sphere, &status, part);
  EXPECT_EQ(status, 0);
  WR_Surface_to_XT(b, not_surface, &status, part);
  EXPECT_EQ(status, -1);  // no sheet: the surface is lost
  status = 0;
  WR_Primsol_to_XT(b, not_surface, &status, part);
  EXPECT_NE(status, 0);
  const std::string text = log.str();

  const std::vector<int> bodies = xt_bodies_of(part);
  ASSERT_EQ(bodies.size(), 4u) << text;
  EXPECT_NEAR(mass(bodies[0])[1], 1.5 * 1.5 * 1.5, 1e-9);
  EXPECT_NEAR(mass(bodies[1])[1], kPi * 1.25 * 1.25 * 2.5, 1e-6);
  EXPECT_NEAR(mass(bodies[2])[1], kPi * 8 * 8 * 25, 1e-6);
  EXPECT_EQ(body_type(bodies[3]), PSK_BODY_SHEET);
  EXPECT_NEAR(mass(bodies[3])[0], 4 * kPi * 40 * 40, 1e-6);
  EXPECT_EQ(count_of(text, "INFO : Primitive solid " + std::to_string(psol) + " type cylinder primitive created PS tag " +
                               std::to_string(bodies[2]) + "\n"),
            1)
      << text;
  EXPECT_EQ(count_of(text, "Processing Surface " + std::to_string(sphere) + "\n"), 1) << text;
  EXPECT_EQ(count_of(text, "ERROR: Failed to create primitive solid " + std::to_string(not_surface) + " type "), 1)
      << text;
  // The two surfaces count as open solids; the one that made nothing as a failed face.
  EXPECT_EQ(open_solid_counts.solids, 2);
  EXPECT_EQ(open_solid_counts.successful_faces, 1);
  EXPECT_EQ(open_solid_counts.failed_faces, 1);
}

// The range passes over the first open solid; the second is written, and listed under
// QVL_DEBUG.
TEST_F(xt_bodies, open_solid_range_passes_over_the_others_and_qvl_debug_lists_the_bodies) {
  solidfix::solid_fixture open = solidfix::add_cube(b, 1.0);
  ASSERT_GE(open.solid, 0);
  b->slots[open.solid].header->type = GCO_OSOLID;
  static_cast<gco::bsolid*>(b->slots[open.solid].record)->rec_type = GCO_OSOLID;
  jt_options.start_osolid_range = 2;
  testsupport::run_log_capture log;
  int status = -1;
  WR_Osol_to_XT(b, open.solid, &status, part);
  setenv("QVL_DEBUG", "1", 1);
  WR_Osol_to_XT(b, open.solid, &status, part);
  unsetenv("QVL_DEBUG");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(log.str().find("Omit XT Open Solid index 1\n"), 0u) << log.str();
  EXPECT_EQ(count_of(log.str(), "Omit XT Open Solid index"), 1);
  EXPECT_EQ(count_of(log.str(), "There are 6 faces in the body \n"), 1) << log.str();
  EXPECT_EQ(xt_bodies_of(part).size(), 1u);
  EXPECT_EQ(open_solid_counts.solids, 1);
}

}  // namespace
