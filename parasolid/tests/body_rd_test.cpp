// The body reader on stand-in bodies: solids, sheets, wires and minimal bodies into GCO
// entities; the void region passed over; MERGEN by the settings; faces read one by one
// without the solids mask; a failed shell group re-read face by face (not under noprep) and
// regrouped under liteprep; the body check; mass properties; and the surface check of the
// read faces (points on the kernel faces, edge points once, QVL_MAX_FACETS).
#include "parasolid/reader/body_rd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/surface_check_rd.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

class BodyRd : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_run_state();
    reset_masks();
    reset_ps_interface_state();
    translator_identity_record.identity = "QVX4X0GS00";
    unsetenv("QVL_MAX_FACETS");
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    unsetenv("QVL_MAX_FACETS");
    reset_options();
    reset_run_state();
    reset_masks();
    reset_ps_interface_state();
    translator_identity_record.identity.clear();
  }
};

int slot_type(rdtest::read_slots& rs, int id) {
  return rs.at(id).header && rs.at(id).record ? rs.at(id).header->type : 0;
}

// Live solids (types 26 and 27) among the new slots.
std::vector<int> solids(rdtest::read_slots& rs, int from) {
  std::vector<int> out;
  for (int id = from; id < rs.top; ++id) {
    const int t = slot_type(rs, id);
    if ((t == GCO_BSOLID || t == GCO_OSOLID) && rs.at(id).id >= 0) out.push_back(id);
  }
  return out;
}

const gco::bsolid* solid_of(rdtest::read_slots& rs, int id) {
  return static_cast<const gco::bsolid*>(rs.at(id).record);
}

int count_calls(const char* routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) ++n;
  return n;
}

// Solid, sheet, wire and minimal bodies: what each becomes, and its log line.
TEST_F(BodyRd, EachBodyTypeBecomesItsEntities) {
  struct row {
    const char* name;
    fx_body (*make)();
    const char* type_line;
    int solid_type;  // 0: no solid
    int faces;
    int entity_type;  // an entity type that must be among the new slots
  };
  const row rows[] = {
      {"cube", [] { return fx_unit_cube(); }, "type SOLID body\n", GCO_BSOLID, 6, GCO_FACE},
      {"sheet", [] { return fx_square_sheet(0.5); }, "type SHEET body\n", GCO_OSOLID, 1, GCO_FACE},
      {"wire", [] { return fx_line_wire({0, 0, 0}, {1, 0, 0}); }, "type WIRE body\n", 0, 0, 0},
      {"minimum", [] { return fx_minimum({0.1, 0.2, 0.3}); }, "type MINIMUM body\n", 0, 0,
       GCO_POINT},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const fx_body b = r.make();
    ASSERT_EQ(b.ifail, 0);
    rdtest::read_slots rs(120, 3);
    const int first = rs.top;
    int mergen = -5;
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), 0) << log.str();
    EXPECT_GT(rs.top, first);
    EXPECT_TRUE(log.has(r.type_line)) << log.str();
    const int id = rdtest::identifier(b.body);
    EXPECT_TRUE(log.has("INFO : Parasolid body id " + std::to_string(id) + " (tag " +
                        std::to_string(b.body) + ") "));
    const std::vector<int> s = solids(rs, first);
    if (r.solid_type == 0) {
      EXPECT_TRUE(s.empty());
    } else {
      ASSERT_EQ(s.size(), 1u);
      EXPECT_EQ(slot_type(rs, s[0]), r.solid_type);
      EXPECT_EQ(rs.at(s[0]).id, b.body);
      EXPECT_EQ(bsolid_face_count(solid_of(rs, s[0])), r.faces);
    }
    if (r.name == std::string("cube")) {
      EXPECT_TRUE(log.has("with negative sense ignored\n")) << log.str();
    }
    if (r.entity_type) {
      bool found = false;
      for (int k = first; k < rs.top; ++k) found = found || slot_type(rs, k) == r.entity_type;
      EXPECT_TRUE(found);
    }
    if (r.name == std::string("wire")) {
      bool curve = false;
      for (int k = first; k < rs.top; ++k)
        curve = curve || slot_type(rs, k) == GCO_CONIC || slot_type(rs, k) == GCO_STRING ||
                slot_type(rs, k) == GCO_PCURVE;
      EXPECT_TRUE(curve);
    }
  }
}

// A box and its mirror image read as solids whose every loop closes: each edge use ends
// where the next one starts, its direction taken from the loop's use of the edge (a
// reflection turns the fins' senses round and the loops with them).
TEST_F(BodyRd, AMirroredBodyKeepsItsLoopsClosed) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "as made");
    fx_body b = fx_box({0, 0, 0}, {0.03, 0.02, 0.01});
    ASSERT_EQ(b.ifail, 0);
    if (mirrored) {
      // x -> 0.08 - x: the mirror in the plane x = 0.04.
      const double m[16] = {-1, 0, 0, 0.08, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      int t = 0, err = 0;
      CRETFM(m, &t, &err);
      ASSERT_EQ(err, 0);
      APPTRA(&b.body, &t, &err);
      ASSERT_EQ(err, 0);
    }
    rdtest::read_slots rs(200, 3);
    const int first = rs.top;
    int mergen = 0;
    testsupport::run_log_capture log;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
    const std::vector<int> s = solids(rs, first);
    ASSERT_EQ(s.size(), 1u);
    const gco::bsolid* solid = solid_of(rs, s[0]);
    ASSERT_EQ(bsolid_face_count(solid), 6);
    for (int k = 0; k < 6; ++k) {
      const auto* f = static_cast<const gco::face*>(rs.at(solid->faceid[k]).record);
      ASSERT_NE(f, nullptr);
      int use = 0;
      for (int l = 0; l < f->ndom; ++l) {
        const int n = f->nedges[l];
        std::vector<std::pair<int, int>> ends;  // (start, end) vertex of each use
        for (int i = 0; i < n; ++i, ++use) {
          const auto* e = static_cast<const gco::edge*>(rs.at(f->edgeptr[use]).record);
          ASSERT_NE(e, nullptr);
          ends.emplace_back(f->direction[use] > 0 ? e->vertid[0] : e->vertid[1],
                            f->direction[use] > 0 ? e->vertid[1] : e->vertid[0]);
        }
        for (int i = 0; i < n; ++i) EXPECT_EQ(ends[i].second, ends[(i + 1) % n].first) << "face " << k;
      }
    }
  }
}

// MERGEN runs unless switched off, a draft is selected, or dittos are on in a program that
// reads NX's format; its error word is the outcome.
TEST_F(BodyRd, MergenOutcomeBySettings) {
  struct row {
    const char* name;
    int mergen_setting, ditto, draft;
    char format;
    int fault;  // injected MERGEN answer, -1 none
    int outcome;
    const char* line;  // nullptr: none expected
  };
  const row rows[] = {
      {"nothing to merge", 1, 1, -1, '0', -1, 48, "No entities merged via MERGEN on tag "},
      {"merged", 1, 1, -1, '0', 0, 0, "Entities merged via MERGEN on tag "},
      {"error", 1, 1, -1, '0', 10, 10, "Error 10 in MERGEN call for BODY tag "},
      {"NX format with dittos", 1, 1, -1, '5', -1, 1, nullptr},
      {"NX format without dittos", 1, 0, -1, '5', -1, 48, "No entities merged via MERGEN"},
      {"no_mergen", 0, 1, -1, '0', -1, 1, nullptr},
      {"draft selected", 1, 1, 2, '0', -1, 1, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ps_bridge_options.mergen = r.mergen_setting;
    rezur_write_options.ditto_mode = r.ditto;
    read_options.draft_mode = r.draft;
    ps_reader_options.read_trace = 1;
    translator_identity_record.identity = std::string("QVX4X0") + r.format + "S00";
    const fx_body b = fx_unit_cube();
    ASSERT_EQ(b.ifail, 0);
    if (r.fault >= 0) psk_fault("MERGEN", 1, r.fault, 0, 0);
    psk_clear_calls();
    rdtest::read_slots rs(120, 3);
    int mergen = -5;
    testsupport::run_log_capture log;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), 0) << log.str();
    psk_clear_faults();
    EXPECT_EQ(mergen, r.outcome);
    EXPECT_EQ(count_calls("MERGEN"), r.outcome == 1 ? 0 : 1);
    if (r.line) {
      EXPECT_TRUE(log.has(r.line)) << log.str();
    }
    EXPECT_EQ(solids(rs, 3).size(), 1u);
  }
}

// Without the solids mask every face becomes an open solid of its own.
TEST_F(BodyRd, FacesMaskOnlyReadsFaceByFace) {
  entity_mask[MASK_SOLID] = 0;
  const fx_body b = fx_unit_cube();
  rdtest::read_slots rs(200, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
  const std::vector<int> s = solids(rs, 3);
  ASSERT_EQ(s.size(), 6u);
  for (int id : s) {
    EXPECT_EQ(slot_type(rs, id), GCO_OSOLID);
    EXPECT_EQ(bsolid_face_count(solid_of(rs, id)), 1);
  }
}

// A shell group whose face list cannot be had: under noprep the failure is the result;
// otherwise the region is read again face by face (one open solid per face), the failed
// solid slot (if any) removed, and under liteprep those open solids become one.
TEST_F(BodyRd, FailedShellGroupByPreparationMode) {
  struct row {
    int mode;
    int result;
    size_t solids;
    int faces_of_first;
  };
  const row rows[] = {{0, -1, 0, 0}, {1, 0, 6, 1}, {2, 0, 1, 6}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode);
    nx_read_options.prepsol_mode = r.mode;
    run_status.read_status = 0;
    const fx_body b = fx_unit_cube();
    psk_fault("IDCOEN", 1, 17, 0, 0);
    rdtest::read_slots rs(200, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    EXPECT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), r.result) << log.str();
    psk_clear_faults();
    EXPECT_EQ(run_status.read_status, 1);
    const std::vector<int> s = solids(rs, 3);
    ASSERT_EQ(s.size(), r.solids) << log.str();
    if (r.mode == 0) continue;
    EXPECT_TRUE(log.has("Error in reading region "));
    EXPECT_TRUE(log.has("Reprocess body and read shell faces independently ...\n"));
    EXPECT_EQ(bsolid_face_count(solid_of(rs, s[0])), r.faces_of_first);
    if (r.mode == 2) {
      EXPECT_TRUE(log.has("LITEPREP - OPEN solids " + std::to_string(s[0]) + " face count 6\n"))
          << log.str();
    }
  }
}

// A face that cannot be read in its shell: the rest of the shell becomes an open solid and
// the face, read alone, one of its own; the read succeeds.
TEST_F(BodyRd, FailingFaceGivesTwoOpenSolids) {
  const fx_body b = fx_unit_cube();
  psk_fault("IDSOFF", 3, 17, 0, 0);
  rdtest::read_slots rs(200, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
  psk_clear_faults();
  const std::vector<int> s = solids(rs, 3);
  ASSERT_EQ(s.size(), 2u) << log.str();
  std::vector<int> counts;
  for (int id : s) {
    EXPECT_EQ(slot_type(rs, id), GCO_OSOLID);
    EXPECT_EQ(solid_of(rs, id)->complet, 1);
    counts.push_back(bsolid_face_count(solid_of(rs, id)));
  }
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int>{1, 5}));
}

// The body check: a valid body, and a check the kernel refuses.
TEST_F(BodyRd, BodyCheckLines) {
  nx_read_options.checksol = 1;
  {
    const fx_body b = fx_unit_cube();
    rdtest::read_slots rs(120, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), 0);
    EXPECT_TRUE(log.has("Body check : body to be read is valid\n"));
    EXPECT_EQ(run_status.read_status, 0);
  }
  {
    const fx_body b = fx_unit_cube();
    psk_fault("CHCKEN", 1, 25, 0, 0);
    testsupport::run_log_capture log;
    check_body_ps(b.body);
    EXPECT_TRUE(log.has("Error 25 in attempt to check validity of the body\n")) << log.str();
    EXPECT_EQ(run_status.read_status, 1);
  }
}

// Each fault token of the body check gives its report: an injected fault sits on the body
// with its position at the origin, so the face-pair tokens cannot read two faces from it.
TEST_F(BodyRd, BodyCheckReportsEachFaultToken) {
  const fx_body b = fx_unit_cube();
  ASSERT_EQ(b.ifail, 0);
  const std::string tag = std::to_string(b.body), id = std::to_string(rdtest::identifier(b.body));
  const std::string at = " in region of X 0.000000 Y 0.000000 Z 0.000000\n";
  struct row {
    int token;
    std::string lines;
  };
  const row rows[] = {
      {13801, "Body is inside out\n"},
      {13804, "Error - geometry self intersects\n" + at},
      {13805, "Error - geometry self intersects\n" + at},
      {13806, "Error - degenerate geometry\n" + at},
      {13816, "Error - face - face inconsistency\n" + at + " but cannot get face tags "},
      {13818, "Vertex not on curvefor edge tag " + tag + " id " + id + "\n"},
      {13822, "Vertex not on surfacefor face tag " + tag + " id " + id + "\n"},
      {13823, "Edge not on surfacefor face tag " + tag + " id " + id + "\n"},
      {13829, "Error - face - face check\n cannot get face tags "},
      {13808, "CHCKEN error 13808 tag " + tag + " id " + id + "\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.token);
    run_status.read_status = 0;
    psk_fault("CHCKEN", 1, 0, r.token, 0);
    testsupport::run_log_capture log;
    check_body_ps(b.body);
    psk_clear_faults();
    const std::string head = "Error - body to be read is invalid\n"
                             "Error report follows ------------------------------\n";
    EXPECT_EQ(log.str().rfind(head + r.lines, 0), 0u) << log.str();
    EXPECT_TRUE(log.has("Error report ends ---------------------------------\n"));
    EXPECT_EQ(run_status.read_status, 1);
  }
}

// A sheet body of two shells gives one open solid per shell; a wire body or a minimal body
// of two shells gives nothing, and the read still succeeds.
TEST_F(BodyRd, TwoShellSheetAndWireBodies) {
  {
    const fx_body b = fx_square_sheets(0.5, 2);
    ASSERT_EQ(b.ifail, 0);
    rdtest::read_slots rs(200, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
    EXPECT_TRUE(log.has("type SHEET body\n"));
    const std::vector<int> s = solids(rs, 3);
    ASSERT_EQ(s.size(), 2u) << log.str();
    std::vector<int> faces;
    for (int id : s) {
      EXPECT_EQ(slot_type(rs, id), GCO_OSOLID);
      EXPECT_EQ(rs.at(id).id, b.body);
      const gco::bsolid* bs = solid_of(rs, id);
      EXPECT_EQ(bs->complet, 1);
      ASSERT_EQ(bs->nshells, 1);
      ASSERT_EQ(bs->nfaces[0], 1);
      faces.push_back(rs.at(bs->faceid[0]).id);
    }
    std::sort(faces.begin(), faces.end());
    std::vector<int> want = b.faces;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(faces, want);
  }
  {
    const fx_body b = fx_line_wires(1.0, 2);
    ASSERT_EQ(b.ifail, 0);
    rdtest::read_slots rs(200, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
    EXPECT_TRUE(log.has("type WIRE body\n"));
    EXPECT_EQ(rs.top, 3) << log.str();
    EXPECT_EQ(run_status.read_status, 0);
  }
  {
    // No builder makes a minimal body of two vertices: it is received as a body text.
    const std::string text =
        "PSK 1\nROOT 1\nE 1 5006 ident 1 kids 1 2 type 5603\n"
        "E 2 5009 ident 2 body 1 owner 1 kids 2 3 6\n"
        "E 3 5005 ident 3 body 1 owner 2 kids 1 4\nE 4 5001 ident 4 body 1 owner 3 geom 5\n"
        "E 6 5005 ident 6 body 1 owner 2 kids 1 7\nE 7 5001 ident 7 body 1 owner 6 geom 8\n"
        "G 5 2001 ints 0 reals 3 0.1 0.2 0.3 refs 0 ident 5\n"
        "G 8 2001 ints 0 reals 3 0.4 0.5 0.6 refs 0 ident 8\nEND\n";
    std::vector<int> roots;
    ASSERT_EQ(psk_read_bodies(text, &roots), 0) << psk_read_bodies_fault();
    ASSERT_EQ(roots.size(), 1u);
    int n = 0, *shells = nullptr;
    ASSERT_EQ(PK_BODY_ask_shells(roots[0], &n, &shells), 0);
    PK_MEMORY_free(shells);
    EXPECT_EQ(n, 2);
    rdtest::read_slots rs(200, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    ASSERT_EQ(RD_ps_body(roots[0], rs.data(), 200, &rs.top, &mergen), 0) << log.str();
    EXPECT_TRUE(log.has("type MINIMUM body\n")) << log.str();
    EXPECT_EQ(rs.top, 3) << log.str();
    EXPECT_EQ(run_status.read_status, 0);
  }
}

// Failing kernel enquiries end the read with -1 and their message.
TEST_F(BodyRd, KernelEnquiryFailures) {
  struct row {
    const char* routine;
    const char* line;
  };
  const row rows[] = {
      {"ENBYTY", "Error 31 in determination of body "},
      {"PK_BODY_ask_regions", "ERROR 31 retrieving regions for body "},
      {"PK_REGION_is_solid", "ERROR 31 getting sense for region "},
      {"PK_REGION_ask_shells", "ERROR 31 asking shells for region "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    const fx_body b = fx_unit_cube();
    psk_fault(r.routine, 1, 31, 0, 0);
    rdtest::read_slots rs(120, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    EXPECT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), -1);
    psk_clear_faults();
    EXPECT_TRUE(log.has(r.line)) << log.str();
  }
}

// Mass properties of the unit cube in millimetres on the solid.
TEST_F(BodyRd, MassPropertiesOnTheSolid) {
  ps_bridge_options.mprops_code = 11295;
  const fx_body b = fx_unit_cube();
  rdtest::read_slots rs(120, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), 0);
  EXPECT_TRUE(log.has("INFO : Using Accuracy of 0.990000 for Mass Props calculation\n"));
  const std::vector<int> s = solids(rs, 3);
  ASSERT_EQ(s.size(), 1u);
  gco_block blk = rs.block();
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&blk, s[0], 80001, &index), 0);
  double v[5];
  int n = 5;
  ASSERT_EQ(get_attr_doubles(&blk, s[0], index, &n, v), 0);
  EXPECT_NEAR(v[0], 1e9, 1e3);
  EXPECT_NEAR(v[1], 6e6, 1e1);
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(v[k], 500.0, 1e-3);
}

// A body density of 7850 kg/m^3 is stored in model units: mm and inch.
TEST_F(BodyRd, DensityInModelUnits) {
  ps_bridge_options.density = 1;
  struct row {
    double units;
    double expected;
  } rows[] = {{1.0, 0.00785}, {25.4, 0.28365}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.units);
    run_options.units_factor = r.units;
    ps_length_scale = 1000.0 / r.units;
    const fx_body b = fx_unit_cube();
    const char name[] = "SDL/ZUDO_DENSITY";
    const int len = 16, zero = 0, one = 1;
    const double v = 7850.0;
    int def = 0, err = 0;
    ENDFNM(name, &len, &def, &err);
    ASSERT_GT(def, 0);
    CREATT(&b.body, &def, &zero, nullptr, &one, &v, &zero, nullptr, nullptr, &err);
    ASSERT_EQ(err, 0);
    rdtest::read_slots rs(120, 3);
    int mergen = 0;
    ASSERT_EQ(RD_ps_body(b.body, rs.data(), 120, &rs.top, &mergen), 0);
    const std::vector<int> s = solids(rs, 3);
    ASSERT_EQ(s.size(), 1u);
    gco_block blk = rs.block();
    int index = -1;
    ASSERT_EQ(find_attr_by_code(&blk, s[0], 80002, &index), 0);
    double d = 0.0;
    int n = 1;
    ASSERT_EQ(get_attr_doubles(&blk, s[0], index, &n, &d), 0);
    EXPECT_NEAR(d, r.expected, 2e-5 * r.expected);
  }
}

// Check points of every read face: on the kernel face (the cube's planes), capped by
// QVL_MAX_FACETS, and every edge given its points once.
TEST_F(BodyRd, SurfaceCheckStoresPointsOnFacesAndEdges) {
  brep_options.surf_check = 1;
  setenv("QVL_MAX_FACETS", "3", 1);
  const fx_body b = fx_unit_cube();
  rdtest::read_slots rs(200, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0) << log.str();
  gco_block blk = rs.block();
  int faces = 0, edges = 0;
  for (int id = 3; id < rs.top; ++id) {
    const gco_slot& sl = rs.at(id);
    if (!sl.attrs) continue;
    int points = 0;
    for (int a = 0; a < sl.attrs->count; ++a) {
      const attribute& at = sl.attrs->items[a];
      if (at.code != FACET_POINT_CODE) continue;
      ++points;
      EXPECT_STREQ(at.name, "FACET_POINT");
      if (slot_type(rs, id) == GCO_FACE) {
        EXPECT_EQ(at.flag, 'k');
        ASSERT_EQ(at.count, 5);
        // On one of the cube's faces (coordinates in mm, cube [0, 1000]^3).
        double d = 1e9;
        for (int c = 0; c < 3; ++c)
          d = std::fmin(d, std::fmin(std::fabs(at.values[c].d), std::fabs(at.values[c].d - 1000.0)));
        EXPECT_LT(d, 1e-6);
      } else {
        EXPECT_EQ(slot_type(rs, id), GCO_EDGE);
        EXPECT_EQ(at.flag, 'u');
        EXPECT_GE(at.count, 6);
      }
    }
    if (slot_type(rs, id) == GCO_FACE && points) {
      ++faces;
      EXPECT_EQ(points, 3);
    }
    if (slot_type(rs, id) == GCO_EDGE) {
      ++edges;
      EXPECT_EQ(points, 1);
    }
  }
  (void)blk;
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(edges, 12);
}

// With the surface check on, a failed read keeps its own result.
TEST_F(BodyRd, SurfaceCheckKeepsAFailedReadsResult) {
  brep_options.surf_check = 1;
  nx_read_options.prepsol_mode = 0;
  const fx_body b = fx_unit_cube();
  psk_fault("IDCOEN", 1, 17, 0, 0);
  rdtest::read_slots rs(200, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  EXPECT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), -1);
}

// QVL_MAX_FACETS 10 of 1000 points: every hundredth is taken, moved onto the kernel face
// (0.5 mm off it here) with its (u, v) kept.
TEST_F(BodyRd, MaxFacetsTakesEveryHundredthPointOntoTheFace) {
  setenv("QVL_MAX_FACETS", "10", 1);
  const fx_body b = fx_unit_cube();
  rdtest::read_slots rs(200, 3);
  int mergen = 0;
  ASSERT_EQ(RD_ps_body(b.body, rs.data(), 200, &rs.top, &mergen), 0);
  // The face on z = 1000 (mm).
  int top_face = -1;
  for (int id = 3; id < rs.top && top_face < 0; ++id) {
    if (slot_type(rs, id) != GCO_FACE) continue;
    double d = 0.0, c[3], uv[2];
    const double probe[3] = {500.0, 500.0, 1000.0};
    if (min_distance_to_ps_face(rs.at(id).id, probe, &d, c, uv) == 0 && d < 1e-9) top_face = id;
  }
  ASSERT_GE(top_face, 0);
  std::vector<double> pts, uvs;
  for (int i = 0; i < 1000; ++i) {
    const double x = 100.0 + 0.8 * i, y = 900.0 - 0.7 * i;
    pts.insert(pts.end(), {x, y, 1000.5});
    uvs.insert(uvs.end(), {static_cast<double>(i), -static_cast<double>(i)});
  }
  testsupport::run_log_capture log;
  ASSERT_EQ(move_face_points_to_ps(rs.data(), rs.top, top_face, 1000, pts.data(), uvs.data()), 0)
      << log.str();
  const attributes* list = rs.at(top_face).attrs;
  ASSERT_NE(list, nullptr);
  std::vector<const attribute*> got;
  for (int a = 0; a < list->count; ++a)
    if (list->items[a].code == FACET_POINT_CODE) got.push_back(&list->items[a]);
  ASSERT_EQ(got.size(), 10u);
  for (int l = 0; l < 10; ++l) {
    SCOPED_TRACE(l);
    const attribute* at = got[static_cast<size_t>(l)];
    ASSERT_EQ(at->count, 5);
    const int i = 100 * l;
    EXPECT_NEAR(at->values[0].d, pts[3 * i], 1e-6);
    EXPECT_NEAR(at->values[1].d, pts[3 * i + 1], 1e-6);
    EXPECT_NEAR(at->values[2].d, 1000.0, 1e-6);
    EXPECT_EQ(at->values[3].d, static_cast<double>(i));
    EXPECT_EQ(at->values[4].d, -static_cast<double>(i));
  }
}

}  // namespace
