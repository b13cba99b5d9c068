// CSG histories of block primitives (slot ids apart from gco ids): operations chained
// through their results, a bad history reference, a null fillet, a failing operation with
// and without filefail, and a CSG solid through the whole writer. Volumes against closed
// forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/solid_summary.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/booleans.h"
#include "programs/kestrow/csg_solids.h"
#include "programs/kestrow/ps_part_writer.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Sets up a running kernel session and an entity block for one test, which fills the block through
// block() and csg() and passes the returned slot ids on as operands. The session and the options
// it sets are globals, so each test, and each pass of a looping test, builds its own csg_env. b
// points into fb of the same object, so a copied csg_env would still point at the block of the
// first.
struct csg_env {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  csg_env() {
    freshrun::reset_run();
    install_geometry_layer_services();
    // Faults go first, so that one still armed by an earlier test cannot hit the session calls
    // that follow.
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    psk_start_session(PSK_ENV_PS);
    ps_attdef_colour = 0;  // the definitions of an earlier session are gone
    // Model lengths are in millimetres and kernel lengths in metres, so a 4 mm edge is 0.004 in
    // the kernel. This is why the tests scale volumes by 1e9 and box corners by 1000.
    ps_length_scale = 1000.0;
    ps_csg_shift = 1e-6;
    // An operand 0 is no operand: nothing an operation names lives in slot 0.
    facefix::add_entity(b, GCO_EMPTY, 'g', nullptr);
  }
  // Also undoes what a test leaves behind when an ASSERT ends it early: armed faults and a running
  // session. The session is tested for first because some tests stop it themselves.
  ~csg_env() {
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    freshrun::reset_run();
  }
  // A block primitive at origin o with sizes s (mm).
  int block(std::array<double, 3> o, std::array<double, 3> s) {
    // The axes are those of the model, so the block spans o to o + s. For o = {3, 0, 0} and s =
    // {3, 4, 4} that is x 3..6, y 0..4, z 0..4.
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const char* exps[3] = {"1", "1", "1"};
    gco::psol* p = create_psol(2600, 2);
    gco::feature_info* fi = create_feature_info(0);
    p->prim = create_ppipd(2600, fi, o.data(), x, y, z, s.data(), exps, 0.0, "0.0");
    free_feature_info(&fi);  // the block primitive holds its own copy
    return facefix::add_entity(b, GCO_PSOL, 'n', p);
  }
  // Takes the history as flat triples of operation code, first operand and second operand, and
  // returns the slot id of the solid. The codes used here are 1 for union, 3 for subtraction and
  // 11 for a fillet. A positive operand is a slot id and -k is the result of operation k, counted
  // from 1: {3, a, hole, 1, -1, c} cuts hole from a, then unites that result with c.
  int csg(const std::vector<int32_t>& opers) {
    const int n = static_cast<int>(opers.size() / 3);
    std::vector<int32_t> padded = opers;
    // Both arrays get one zeroed row beyond the n operations, while n itself counts only the real
    // ones. Two triples give n = 2, nine operand entries and three ids.
    padded.resize(3 * (n + 1), 0);
    std::vector<int32_t> ids(n + 1, 0);
    return facefix::add_entity(b, GCO_CSOL, 'n',
                               create_csol(2800, n, padded.data(), ids.data(), 0, nullptr));
  }
};

constexpr double kPi = 3.14159265358979323846;

// Sums the volumes of the bodies one at a time, so two overlapping bodies count their overlap
// twice; the tests use this to tell united bodies from separate ones. An empty list gives 0, and a
// kernel error on one body gives -1 for the whole list, which no real volume can equal.
double volume_mm3(const std::vector<int>& bodies) {
  double total = 0.0;
  for (int body : bodies) {
    const int one = 1, selector = 14004;
    const double accuracy = 0.99;
    int l[5] = {0, 0, 0, 0, 0}, err = 0;
    MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
    double v = 0.0;
    const int first = 1;
    // The second of the five result lists holds the volume as its first entry, in cubic metres. A
    // 4 mm cube reads 6.4e-8, which the factor 1e9 turns into 64.
    if (err == 0) GTRLLI(&l[1], &first, &one, &v, &err);
    if (err != 0) return -1.0;
    total += v * 1e9;
  }
  return total;
}

}  // namespace

TEST(CsgSolid, SubtractionThenUnionOfItsResult) {
  csg_env e;
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int hole = e.block({1, 1, 1}, {1, 1, 1});
  const int c = e.block({3, 0, 0}, {3, 4, 4});
  // The hole spans 1..2 on each axis and c starts at x = 3, so the union does not fill the hole
  // again.
  const int solid = e.csg({3, a, hole, 1, -1, c});
  std::vector<int> bodies;
  testsupport::run_log_capture cap;
  ASSERT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), 0) << cap.str();
  ASSERT_EQ(bodies.size(), 1u);
  // 64 - 1 + 48 - 16 (the overlap of the two blocks).
  EXPECT_NEAR(volume_mm3(bodies), 95.0, 1e-6);
  EXPECT_TRUE(cap.has("Oper 1 : SUBTRACT solid tag ")) << cap.str();
  EXPECT_TRUE(cap.has("Oper 2 : UNION result of oper 1 with solid tag "));
  // The slot id and the gco id of an entity differ in this block, so a message that mixed them up
  // would not match.
  EXPECT_TRUE(cap.has(util_format("gco id %d origid %d PS tag  ", a, e.b->slots[a].id)));
  EXPECT_TRUE(cap.has("Union operation successful\n"));
  EXPECT_EQ(run_status.write_status, 0);
}

TEST(CsgSolid, ReferenceToALaterOperationIsRefused) {
  csg_env e;
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int c = e.block({3, 0, 0}, {3, 4, 4});
  // The second operation names -3, a result that a history of two operations never produces.
  const int solid = e.csg({1, a, c, 1, -3, c});
  std::vector<int> bodies;
  testsupport::run_log_capture cap;
  // The call reports failure and still fills bodies, so this is an EXPECT: the volume check below
  // must run as well.
  EXPECT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), -1);
  EXPECT_TRUE(cap.has("Error in history processing for operation 2\n")) << cap.str();
  // Without filefail the result is that of the first operation.
  EXPECT_NEAR(volume_mm3(bodies), 64.0 + 48.0 - 16.0, 1e-6);
}

TEST(CsgSolid, FilletIsANullOperationKeepingItsOperand) {
  csg_env e;
  const int a = e.block({0, 0, 0}, {2, 3, 4});
  // The second operand is 0, which means no operand; slot 0 is kept empty by csg_env for this
  // reason.
  const int solid = e.csg({11, a, 0});
  std::vector<int> bodies;
  testsupport::run_log_capture cap;
  ASSERT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), 0);
  EXPECT_TRUE(cap.has("***WARNING*** FILLET is a NULL operation i.e. it does NOTHING to the model \n"));
  // The warning raises the write status to 1 although the call itself returned 0.
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NEAR(volume_mm3(bodies), 24.0, 1e-6);
}

TEST(CsgSolid, CsgPrepGrowsTheToolBeforeTheBoolean) {
  // A cylinder tool of radius 1 ending flush with the top and bottom of a 4 mm block: the
  // hole keeps radius 1 without csg_prep; with it the tool grows by the distance (1e-6 m,
  // that is 0.001 mm, when none is given) and the hole with it.
  struct {
    // A distance of -1 stands for none given. The radius is the one the hole should end up with,
    // for example 1 + 0.5 = 1.5 mm in the last case.
    int prep;
    double distance, radius;
  } cases[] = {{0, -1.0, 1.0}, {1, -1.0, 1.001}, {1, 0.5, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    csg_env e;
    ps_bridge_options.csg_prep = c.prep;
    ps_bridge_options.csg_prep_tol = c.distance;
    const int a = e.block({0, 0, 0}, {4, 4, 4});
    gco::feature_info* fi = create_feature_info(0);
    // The axis runs through the middle of the block, so even the 1.5 mm tool, at 0.5..3.5 across,
    // stays inside its sides.
    const double base[3] = {2, 2, 0}, top[3] = {2, 2, 4};
    gco::psol* p = create_psol(2600, 3);
    p->prim = create_prot(2600, fi, base, top, 0.0, "0", 1.0, "1", 4.0, "4");
    free_feature_info(&fi);
    const int tool = facefix::add_entity(e.b, GCO_PSOL, 'n', p);
    const int solid = e.csg({3, a, tool});
    std::vector<int> bodies;
    testsupport::run_log_capture cap;
    ASSERT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), 0) << cap.str();
    EXPECT_FALSE(cap.has("not available in this build"));
    ASSERT_EQ(bodies.size(), 1u);
    // Growth at the two ends lies outside the block and removes nothing, so only the radius counts
    // over the 4 mm height. Radius 1 leaves about 51.434 mm^3 and radius 1.001 about 51.408, a gap
    // far wider than the tolerance.
    EXPECT_NEAR(volume_mm3(bodies), 64.0 - kPi * c.radius * c.radius * 4.0, 1e-6);
  }
}

TEST(CsgSolid, FailingOperationGivesItsInputsWithFilefailElseThePreviousResult) {
  for (int filefail : {0, 1}) {
    SCOPED_TRACE(filefail);
    csg_env e;
    ps_bridge_options.filefail = filefail;
    const int a = e.block({0, 0, 0}, {4, 4, 4});
    const int hole = e.block({1, 1, 1}, {1, 1, 1});
    const int c = e.block({3, 0, 0}, {3, 4, 4});
    const int d = e.block({0, 3, 0}, {4, 3, 4});
    // The operations give 63, then 95, then a union with d that is made to fail. Had it worked,
    // the volume would be 95 + 48 - 16 = 127, since d shares y 3..4 with a.
    const int solid = e.csg({3, a, hole, 1, -1, c, 1, -2, d});
    testsupport::run_log_capture cap;
    std::vector<int> bodies;
    // The first union is the second operation's: every one after it is refused.
    psk_fault("UNIBYS", 2, 9003, 0, 1);
    const int rc = wr_csg_solid_ps(e.b, solid, &bodies);
    EXPECT_EQ(rc, -1) << cap.str();
    // The logged count is 3 with filefail and 2 without it, where the failed operation is dropped
    // from the history.
    EXPECT_TRUE(cap.has(util_format("filefail set at %d num_ops is %d\n", filefail, filefail ? 3 : 2)))
        << cap.str();
    if (filefail) {
      // The result of the second operation and the fourth block, apart.
      EXPECT_EQ(bodies.size(), 2u);
      // 143 rather than 127 shows that the two inputs were handed back without being united.
      EXPECT_NEAR(volume_mm3(bodies), 95.0 + 48.0, 1e-4);
    } else {
      EXPECT_EQ(bodies.size(), 1u);
      EXPECT_NEAR(volume_mm3(bodies), 95.0, 1e-4);
    }
    // The option is global. The checks above are EXPECTs, so a failed one does not skip this
    // reset.
    ps_bridge_options.filefail = 0;
  }
}

TEST(CsgSolid, WrittenThroughThePartWriterAndFiled) {
  csg_env e;
  // The session of csg_env is stopped so that the writer is entered with none running.
  psk_stop_session();
  testsupport::scratch_dir tmp;
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int hole = e.block({1, 1, 1}, {1, 1, 1});
  // Marks the operands as subordinate, so that they reach the file only through the CSG solid.
  e.b->slots[a].header->subordinate = 'g';
  e.b->slots[hole].header->subordinate = 'g';
  const int solid = e.csg({3, a, hole});
  // The writer gets an array from new[] with room for five times the entities, and takes the
  // addresses of both pointer and count because it may change them. The copies are shallow and
  // point at the same headers and records.
  gco_slot* slots = new gco_slot[5 * e.b->count];
  for (int i = 0; i < e.b->count; ++i) slots[i] = e.b->slots[i];
  int count = e.b->count;
  delete[] e.b->slots;
  // Emptying the fixture's block leaves the new array as the one owner of the records; otherwise
  // they would be freed twice, by free_gco_block below and by the fixture.
  e.b->slots = nullptr;
  e.b->count = 0;
  e.b->capacity = 0;
  const std::string out = tmp.file("csg");
  std::string log;
  {
    testsupport::run_log_capture cap;
    EXPECT_EQ(put_ps_gco_block(out.c_str(), &slots, &count), 0);
    log = cap.str();
  }
  EXPECT_NE(log.find(util_format("gco id %d PS id ", solid)), std::string::npos) << log;
  EXPECT_NE(log.find("ent type solid body"), std::string::npos);
  gco_block owned;
  owned.slots = slots;
  owned.count = count;
  owned.capacity = count;
  free_gco_block(&owned);

  // Reading the part back in a new session means that the volume comes from the file and not from
  // bodies left in memory.
  ASSERT_EQ(start_ps_session(nullptr), 0);
  const std::string key = out;
  const int length = static_cast<int>(key.size());
  int part = 0, err = 0;
  GETMOD(key.c_str(), &length, &part, &err);
  ASSERT_EQ(err, 0);
  // 64 - 1: the part holds the cut block alone, without a separate copy of either operand.
  EXPECT_NEAR(volume_mm3({part}), 63.0, 1e-6);
}

TEST(CsgSolid, DittoOperandIsBuiltAsOneUnitedList) {
  csg_env e;
  // A detail of two overlapping blocks, placed 10 mm along x by its ditto.
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int c = e.block({3, 0, 0}, {3, 4, 4});
  const std::vector<int32_t> members{a, c};
  const int detail = facefix::add_entity(e.b, GCO_DETAIL, 'n', create_detail(2700, 2, members.data()));
  const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const int ditto = facefix::add_entity(e.b, GCO_DITTO, 'g', create_ditto(2710, detail, 1.0, m));
  // Lies in the placed detail, whose first block now spans x 10..14. Without the 10 mm move it
  // would miss the blocks, which end at x = 6, and cut nothing.
  const int hole = e.block({11, 1, 1}, {1, 1, 1});
  const int solid = e.csg({3, ditto, hole});
  ps_detail_cache cache;
  ps_ditto_table table;
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  testsupport::run_log_capture cap;
  // The macro pass has to come before the solid is written: it builds the ditto operand and leaves
  // a positive id in the second_id of the ditto's slot.
  ASSERT_EQ(process_csg_macros_ps(e.b, solid, 1.0, identity, &cache, &table), 0) << cap.str();
  EXPECT_TRUE(cap.has("Ditto assembly ")) << cap.str();
  EXPECT_GT(e.b->slots[ditto].second_id, 0);
  // The macro's rows are taken out of the table again.
  EXPECT_TRUE(table.list_tag.empty());
  std::vector<int> bodies;
  ASSERT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), 0) << cap.str();
  ASSERT_EQ(bodies.size(), 1u);
  // The two blocks unite to 64 + 48 - 16 = 96. Left apart they would count 112 before the cut.
  EXPECT_NEAR(volume_mm3(bodies), 96.0 - 1.0, 1e-6);
  double box[6];
  int err = 0;
  ENBXEN(&bodies[0], box, &err);
  // Entries 0 and 3 are the lowest and highest x. The detail spans 0..6, so the ditto puts it at
  // 10..16.
  EXPECT_NEAR(box[0] * 1000.0, 10.0, 1e-6);
  EXPECT_NEAR(box[3] * 1000.0, 16.0, 1e-6);
}

TEST(CsgSolid, FailedSheetOperandIsNotTakenForTheFirstResult) {
  csg_env e;
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int c = e.block({3, 0, 0}, {3, 4, 4});
  // An open solid of two faces cannot be a face operand.
  const int32_t nfaces[1] = {2}, faces[2] = {a, c};
  const int two_faces = facefix::add_entity(e.b, GCO_OSOLID, 'g', create_bsolid(2400, 0, 1, nfaces, faces));
  // The first operation succeeds with 96 mm^3 and the second fails on its operand, so the result
  // falls back to that of the first.
  const int solid = e.csg({1, a, c, 3, -1, two_faces});
  std::vector<int> bodies;
  testsupport::run_log_capture cap;
  EXPECT_EQ(wr_csg_solid_ps(e.b, solid, &bodies), -1);
  EXPECT_TRUE(cap.has("Error in creation of multiple face operand\n")) << cap.str();
  EXPECT_TRUE(cap.has("Error in processing of operand 2 for operation 2\n")) << cap.str();
  // Read as operation 1's result, the operand would have subtracted the union from itself.
  EXPECT_FALSE(cap.has("SUBTRACT result of oper 1 from result of oper 1"));
  EXPECT_NEAR(volume_mm3(bodies), 96.0, 1e-6);
}

TEST(CsgSolid, DittoOperandThroughThePartWriter) {
  csg_env e;
  psk_stop_session();
  testsupport::scratch_dir tmp;
  const int a = e.block({0, 0, 0}, {4, 4, 4});
  const int c = e.block({3, 0, 0}, {3, 4, 4});
  const int hole = e.block({11, 1, 1}, {1, 1, 1});
  // The blocks, the detail and the ditto are all entered as 'g' and the solid alone as 'n'. An
  // operand filed beside the solid would add to the 95 mm^3 expected at the end.
  for (int id : {a, c, hole}) e.b->slots[id].header->subordinate = 'g';
  const std::vector<int32_t> members{a, c};
  const int detail = facefix::add_entity(e.b, GCO_DETAIL, 'g', create_detail(2700, 2, members.data()));
  const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const int ditto = facefix::add_entity(e.b, GCO_DITTO, 'g', create_ditto(2710, detail, 1.0, m));
  const int solid = e.csg({3, ditto, hole});
  gco_slot* slots = new gco_slot[5 * e.b->count];
  for (int i = 0; i < e.b->count; ++i) slots[i] = e.b->slots[i];
  int count = e.b->count;
  delete[] e.b->slots;
  e.b->slots = nullptr;
  e.b->count = e.b->capacity = 0;
  const std::string out = tmp.file("csg");
  std::string log;
  {
    testsupport::run_log_capture cap;
    // No macro pass is called by hand here, so the writer has to build the ditto operand itself
    // before the solid that uses it.
    EXPECT_EQ(put_ps_gco_block(out.c_str(), &slots, &count), 0);
    log = cap.str();
  }
  EXPECT_NE(log.find(util_format("gco id %d PS id ", solid)), std::string::npos) << log;
  gco_block owned;
  owned.slots = slots;
  owned.count = count;
  owned.capacity = count;
  free_gco_block(&owned);
  ASSERT_EQ(start_ps_session(nullptr), 0);
  const int length = static_cast<int>(out.size());
  int part = 0, err = 0;
  GETMOD(out.c_str(), &length, &part, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(volume_mm3({part}), 95.0, 1e-6);
}
