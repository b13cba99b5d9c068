// The placement, reference, groove and through-slot faces of a feature on an NX body, and
// the chamfer orientation check.

#include <cmath>

#include "dbio/src/UG/features/feature_refs_ug.h"
#include "platform/nxopen/uf_features.h"
#include "ug_feature_fixture.h"

namespace {

// Runs the face searches and the chamfer orientation check against a 100 x 50 x 20 box, or a cone
// where a groove needs one. Each test builds GCO records in the shared block, gets a psol id back,
// hands that id with an NX body to a search and compares the tag returned with face_at or a known
// position. Where a search makes temporary points, lines or lists, alive and leftovers show that
// they are gone afterwards. Faults set with nxk_fault drive the failure paths, and have to be
// cleared again before the next search. SetUp builds the part and body first and clears the call
// log last, so the log starts with the test's own calls.
struct faces_test : ug_feature_test {
  tag_t body = 0;
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    body = box({0, 0, 0}, {100, 50, 20});
    nxk_clear_calls();
  }
  // Only the location is passed for the feature; its directions stay at the defaults of info, so
  // the rows differ in nothing but where the hole sits.
  int hole_at(const vec3& loc) {
    auto* h = new gco::phole();
    h->feature = info({}, {}, {}, {}, loc);
    return psol(16, h);
  }
};

TEST_F(faces_test, PlacementFaceWithinATenthOfAMillimetre) {
  const tag_t top = face_at(body, {50, 25, 20});
  // The 0.1 mm limit in model units: an inch factor makes it 0.1 / 25.4.
  struct row {
    // With a factor of 25.4 the top face at z = 20 is missed by 0.003 x 25.4 = 0.0762 mm in one
    // row, which is inside the limit, and by 0.005 x 25.4 = 0.127 mm in the other, which is
    // outside. With a factor of 1 both would pass.
    double z;
    double units;
    int status;
    tag_t face;
  } rows[] = {{20.05, 1, 0, top}, {19.95, 1, 0, top}, {20.2, 1, -9999, 0},
              {20.003, 25.4, 0, top}, {20.005, 25.4, -9999, 0}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.z);
    run_options.units_factor = w.units;
    // Starts at 0 in each row, so a tag from the row before cannot pass for this row's result.
    tag_t f = 0;
    // A location too far from the body's faces has its own status, -9999, apart from the -1 for
    // bad arguments; the writers choose between a datum plane and an error on that difference.
    EXPECT_EQ(find_placement_face_ug(&block, block.count, hole_at({50, 25, w.z}), body, &f), w.status);
    EXPECT_EQ(f, w.face);
    EXPECT_EQ(alive(UF_point_type), 0);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(faces_test, PlacementTakesAFeatureTagAndRefusesOtherObjects) {
  tag_t feat = 0, pt = 0, f = 0;
  // The feature that made the box stands in for the body, and the search has to arrive at the same
  // top face through it.
  ASSERT_EQ(UF_MODL_ask_object_feat(body, &feat), 0);
  const int prim = hole_at({50, 25, 20});
  EXPECT_EQ(find_placement_face_ug(&block, block.count, prim, feat, &f), 0);
  EXPECT_EQ(f, face_at(body, {50, 25, 20}));
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  // The search before left the top face here; without the reset the last check would see that tag.
  f = 0;
  EXPECT_EQ(find_placement_face_ug(&block, block.count, prim, pt, &f), -1);
  EXPECT_TRUE(logged("ERROR : solid tag " + std::to_string(pt) + " is invalid for feature")) << log();
  EXPECT_EQ(f, 0);
}

TEST_F(faces_test, TemporaryObjectsAndListsGoWhenACallFails) {
  const int hole = hole_at({50, 25, 20});
  auto* sl = new gco::pslot();
  sl->feature = info({}, {}, {}, {}, {30, 25, 20}, {0, 0, 1}, {1, 0, 0});
  sl->depth = 10;
  const int slot = psol(17, sl);
  struct row {
    const char* name;
    const char* fault;
    int k;
  } rows[] = {{"placement: intersection", "UF_MODL_intersect_objects", 3},
              {"placement: face type", "UF_MODL_ask_face_type", 2},
              {"slot: intersection", "UF_MODL_intersect_objects", 4},
              {"slot: face list item", "UF_MODL_ask_list_item", 2}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(nxk_fault(w.fault, w.k, 990008, 0), 0);
    tag_t f1 = 0, f2 = 0;
    // The row's name picks the search: one that starts with "placement" runs the placement search
    // and any other the slot search, so renaming a row can change what it tests.
    const bool placement = std::string(w.name).rfind("placement", 0) == 0;
    const int s = placement ? find_placement_face_ug(&block, block.count, hole, body, &f1)
                            : find_slot_thru_faces_ug(&block, block.count, slot, body, &f1, &f2);
    // Cleared before the checks, so that a fault that was not reached cannot fail a call in the
    // next row.
    nxk_clear_faults();
    EXPECT_EQ(s, 990008);
    // The counts are added because the rows share one check: the placement search probes with a
    // point, the slot search with a line.
    EXPECT_EQ(alive(UF_point_type) + alive(UF_line_type), 0);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(faces_test, ReferenceFacesOnePerDistinctCentre) {
  const tag_t top = face_at(body, {50, 25, 20});
  // Two reference faces whose centres lie 0.005 mm apart count once.
  const int a = square_face({50, 25, 20}, 2);
  const int b = square_face({50.005, 25, 20}, 2);
  // Neither 0 nor 1, so the 0 expected below proves that the search wrote the flag.
  int flag = -1;
  nx_list_p list = nullptr;
  ASSERT_EQ(find_feature_faces_ug(&block, block.count, fillet_psol(info({}, {}, {}, {a, b})), body, &flag, &list), 0);
  EXPECT_EQ(items(list), std::vector<tag_t>{top});
  EXPECT_EQ(flag, 0);
  // The list belongs to the caller, who deletes it before the variable takes the next search's
  // result.
  UF_MODL_delete_list(&list);
  // Limit entities hold over the faces; a GCO plane among them is passed over.
  const int side = square_face({0, 25, 10}, 0);
  const int pl = plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  ASSERT_EQ(find_feature_faces_ug(&block, block.count, fillet_psol(info({}, {pl, side}, {}, {a})), body, &flag, &list), 0);
  EXPECT_EQ(items(list), std::vector<tag_t>{face_at(body, {0, 25, 10})});
  UF_MODL_delete_list(&list);
  EXPECT_FALSE(logged("WARNING"));
}

TEST_F(faces_test, ReferenceFacesFarOrTooManyRaiseTheFlag) {
  // A reference 30 mm above the top face.
  int flag = 0;
  nx_list_p list = nullptr;
  ASSERT_EQ(find_feature_faces_ug(&block, block.count, fillet_psol(info({}, {}, {}, {square_face({50, 25, 50}, 2)})),
                                  body, &flag, &list),
            0);
  // Distance does not drop the reference: the nearest face is still returned, and only the flag
  // tells the caller that the match is doubtful. One face for one reference is no mismatch in
  // number, hence no warning.
  EXPECT_EQ(items(list).size(), 1u);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(logged("WARNING : Mismatch"));
  UF_MODL_delete_list(&list);
  // Seven references on a body of six faces: all six taken, both warnings.
  std::vector<int> refs;
  // The centres run from x = 10 to 10 + 12 x 6 = 82, all on the top face and 12 mm apart, so none
  // is merged with another as a repeated centre.
  for (int i = 0; i < 7; ++i) refs.push_back(square_face({10.0 + 12 * i, 25, 20}, 2, 1));
  // The search before left 1 here, which would hide a flag that is not raised this time.
  flag = 0;
  ASSERT_EQ(find_feature_faces_ug(&block, block.count, fillet_psol(info({}, {}, {}, refs)), body, &flag, &list), 0);
  EXPECT_EQ(items(list).size(), 6u);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(logged("WARNING : Mismatch in the number of faces selected for feature"));
  EXPECT_TRUE(logged("WARNING : This may cause a modelling error - check output part"));
  UF_MODL_delete_list(&list);
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(faces_test, GrooveFaceOfAConeAtTheClosedFormDiameter) {
  // A cone narrowing from radius 20 at z = 0 to 10 at z = 40: radius 15 at z = 20.
  std::string h = "40", d0 = "40", d1 = "20";
  // NX takes the two diameters as writable char pointers, so they point into the strings' own
  // buffers; d0 and d1 must stay alive and unchanged in length until the cone is made.
  char* dia[2] = {d0.data(), d1.data()};
  const double origin[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  tag_t feat = 0, cone_body = 0;
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, origin, h.c_str(), dia, dir, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &cone_body), 0);
  auto* c = create_cone(-1);
  c->radius = 20;
  // The slope is (10 - 20) / 40 = -0.25 in radius per unit of height, so at z = 20 the radius is
  // 20 - 0.25 x 20 = 15.
  c->angle = std::atan(-0.25);
  const int gface = face(add(GCO_CONE, c), {{20, 0, 0}, {0, 20, 0}, {-20, 0, 0}});
  auto* g = new gco::pgrve();
  g->feature = info({}, {gface}, {}, {}, {0, 0, 20}, {0, 0, 1});
  const int prim = psol(18, g);
  // Diagnostics keep the probe point in the part, which lets the test read its position back.
  write_options.feat_diags = 1;
  nxk_clear_calls();
  tag_t found = 0;
  ASSERT_EQ(find_groove_face_ug(&block, block.count, prim, cone_body, &found), 0);
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_face_type(found, &type), 0);
  // The cone's two end faces are planes, type 22 in the message checked below, so 17 can only be
  // its conical side.
  EXPECT_EQ(type, 17);
  // The probe point lies at location + D/2 r, r = unit(direction x (1, 0, 0)) = (0, 1, 0),
  // and stays in the part with diagnostics.
  ASSERT_EQ(alive(UF_point_type), 1);
  tag_t pt = 0;
  // Starting from 0 gives the first point in the part, which is the probe because the count above
  // was exactly one.
  ASSERT_EQ(UF_MODL_ask_object(UF_point_type, 0, &pt), 0);
  int n = 0;
  nx_intersect_info* info_out = nullptr;
  // Intersecting the point with the face does two jobs: it gives the probe's coordinates and
  // proves that the probe lies on the face found, to within 1e-6.
  ASSERT_EQ(UF_MODL_intersect_objects(pt, found, 1e-6, &n, &info_out), 0);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(info_out->point[0], 0, 1e-6);
  EXPECT_NEAR(info_out->point[1], 15, 1e-6);
  EXPECT_NEAR(info_out->point[2], 20, 1e-6);
  UF_free(info_out);
  // Without diagnostics the point goes; a plane is no groove surface.
  write_options.feat_diags = 0;
  // The point kept by the diagnostic run has to go first, or the count of 0 below would fail
  // whatever the search did.
  UF_OBJ_delete_object(pt);
  ASSERT_EQ(find_groove_face_ug(&block, block.count, prim, cone_body, &found), 0);
  EXPECT_EQ(alive(UF_point_type), 0);
  auto* g2 = new gco::pgrve();
  g2->feature = info({}, {square_face({0, 0, 0}, 2)}, {}, {}, {0, 0, 20}, {0, 0, 1});
  EXPECT_EQ(find_groove_face_ug(&block, block.count, psol(18, g2), cone_body, &found), -1);
  EXPECT_TRUE(logged("ERROR : Groove surface type 22 is invalid"));
  EXPECT_TRUE(logged("ERROR : Must be CONE or CYLINDER"));
  // A box has no cylindrical or conical face: no face, no failure.
  found = 99;
  EXPECT_EQ(find_groove_face_ug(&block, block.count, prim, body, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(faces_test, SlotThroughFacesAlongTheXDirection) {
  auto* sl = new gco::pslot();
  // Location on the top face, direction out of it, depth 10: the middle is at z = 15,
  // 30 mm from the face x = 0 and 70 mm from x = 100.
  sl->feature = info({}, {}, {}, {}, {30, 25, 20}, {0, 0, 1}, {1, 0, 0});
  sl->depth = 10;
  tag_t f1 = 0, f2 = 0;
  ASSERT_EQ(find_slot_thru_faces_ug(&block, block.count, psol(17, sl), body, &f1, &f2), 0);
  // The order of the two faces counts: the one against the slot's x direction comes first and the
  // one along it second, and the slot writer passes them to NX in that order.
  EXPECT_EQ(f1, face_at(body, {0, 25, 10}));
  EXPECT_EQ(f2, face_at(body, {100, 25, 10}));
  EXPECT_EQ(alive(UF_line_type), 0);
  EXPECT_EQ(leftovers(), kClean);
}

TEST_F(faces_test, ChamferFlipAgainstTheSourceFace) {
  // The chamfer made stands as a feature whose faces are the box's (the stand-in's recorded
  // chamfer has none of its own); the source's parent edge runs 0.5 mm inside the bottom
  // face so that the bottom face is the nearest.
  tag_t chamfer = 0;
  ASSERT_EQ(UF_MODL_ask_object_feat(body, &chamfer), 0);
  const int e = edge({0, 0.5, 0}, {100, 0.5, 0});
  // Makes (0, r, -r) a unit vector, which tilts the source plane by 45 degrees about x: its normal
  // is (0, r, r) instead of (0, 0, 1).
  const double r = std::sqrt(0.5);
  struct row {
    const char* name;
    vec3 u, v;
    int flip;
  } rows[] = {
      {"source face parallel to the nearest face", {1, 0, 0}, {0, 1, 0}, 1},
      {"source face tilted", {1, 0, 0}, {0, r, -r}, -1},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    const int src = face(plane({0, 0, -5}, w.u, w.v), {{0, 0, -5}, {100, 0, -5}, {100, 1, -5}});
    auto* ch = new gco::pchmf();
    ch->feature = info({e}, {}, {}, {src});
    const int prim = psol(25, ch);
    // The slot of the psol carries the NX tag of the finished chamfer, cast to int; the check
    // starts from this tag to reach the chamfer's faces.
    block.slots[prim].second_id = static_cast<int>(chamfer);
    // The check answers 1 or -1 here, so 0 stands for no answer.
    int flip = 0;
    ASSERT_EQ(check_chamfer_flip_ug(&block, block.count, prim, 0, 1, &flip), 0);
    EXPECT_EQ(flip, w.flip);
    EXPECT_EQ(leftovers(), kClean);
  }
  // Fewer faces than the ribbon needs: flip 1 without looking at NX.
  auto* ch = new gco::pchmf();
  ch->feature = info({e, e}, {}, {}, {e});
  const int prim = psol(25, ch);
  // The rows above filled the call log, and the claim below is that this call adds nothing to it.
  nxk_clear_calls();
  int flip = 0;
  EXPECT_EQ(check_chamfer_flip_ug(&block, block.count, prim, 0, 2, &flip), 0);
  EXPECT_EQ(flip, 1);
  EXPECT_TRUE(routines().empty());
}

}  // namespace

namespace {

TEST_F(faces_test, ReferenceCentrePointsOnlyWithDiagnostics) {
  for (int diags : {0, 1}) {
    SCOPED_TRACE(diags);
    write_options.feat_diags = diags;
    const int prim = fillet_psol(info({}, {}, {}, {square_face({50, 25, 20}, 2)}));
    int flag = 0;
    nx_list_p list = nullptr;
    ASSERT_EQ(find_feature_faces_ug(&block, block.count, prim, body, &flag, &list), 0);
    UF_MODL_delete_list(&list);
    // The loop value serves as the expected count too: no point without diagnostics, and one for
    // the single reference with them.
    ASSERT_EQ(alive(UF_point_type), diags);
    if (!diags) continue;
    tag_t pt = 0;
    ASSERT_EQ(UF_MODL_ask_object(UF_point_type, 0, &pt), 0);
    char name[NXK_TEXT_BUFSIZE] = "";
    ASSERT_EQ(UF_OBJ_ask_name(pt, name), 0);
    // The name joins the psol id and the reference's index from 0, so psol 12 would give
    // "F12FACE0".
    EXPECT_EQ(std::string(name), "F" + std::to_string(prim) + "FACE0");
  }
}

TEST_F(faces_test, ListsAndProbesGoWhenAFaceSearchCallFails) {
  auto* c = create_cone(-1);
  auto* g = new gco::pgrve();
  g->feature = info({}, {face(add(GCO_CONE, c), {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}})}, {}, {}, {0, 0, 0}, {0, 0, 1});
  const int groove = psol(18, g);
  const int refs = fillet_psol(info({}, {}, {}, {square_face({50, 25, 20}, 2)}));
  auto* ch = new gco::pchmf();
  ch->feature = info({edge({0, 0.5, 0}, {100, 0.5, 0})}, {}, {}, {square_face({50, 0, -5}, 2)});
  const int chamfer = psol(25, ch);
  tag_t feat = 0;
  ASSERT_EQ(UF_MODL_ask_object_feat(body, &feat), 0);
  // The box's own feature plays the chamfer here, so the check gets as far as asking a face for
  // its properties, where the fault waits.
  block.slots[chamfer].second_id = static_cast<int>(feat);
  struct row {
    const char* name;
    int which;  // 0 groove, 1 feature faces, 2 chamfer
    const char* fault;
    int k;
    const char* logged;
  } rows[] = {{"groove: face type", 0, "UF_MODL_ask_face_type", 3, "Failure asking face type"},
              {"faces: bounding box", 1, "UF_MODL_ask_bounding_box", 2, "Failure to ask body face bounding box"},
              {"faces: adding", 1, "UF_MODL_put_list_item", 1, "Failure to add to feature face list"},
              {"chamfer: face properties", 2, "UF_MODL_ask_face_props", 1, "Failure to ask face properties"}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(nxk_fault(w.fault, w.k, 990008, 0), 0);
    tag_t f = 0;
    int flag = 0;
    nx_list_p list = nullptr;
    int s = 0;
    // Each row runs one search. A value of which outside 0 to 2 would run none and leave s at 0,
    // which the status check then rejects.
    if (w.which == 0) s = find_groove_face_ug(&block, block.count, groove, body, &f);
    if (w.which == 1) s = find_feature_faces_ug(&block, block.count, refs, body, &flag, &list);
    // The flip answer goes into flag, which is not checked because the call is meant to fail.
    if (w.which == 2) s = check_chamfer_flip_ug(&block, block.count, chamfer, 0, 1, &flag);
    nxk_clear_faults();
    EXPECT_EQ(s, 990008);
    // After a failure the caller holds no list and has nothing to delete, even when the fault
    // struck while the list was being filled.
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(logged(w.logged)) << log();
    EXPECT_EQ(alive(UF_point_type), 0);
    EXPECT_EQ(leftovers(), kClean);
  }
}

TEST_F(faces_test, ABadPrimitiveIdFailsEverySearch) {
  const int plane_id = plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // Four ways to be wrong: an entity that exists but is no psol, zero, a negative id, and an id
  // above those made here.
  for (int prim : {plane_id, 0, -3, 9999}) {
    SCOPED_TRACE(prim);
    tag_t f1 = 0, f2 = 0;
    int flag = 0, n = 0, ribbon = 0;
    nx_list_p list = nullptr;
    std::vector<int> orient;
    EXPECT_EQ(find_placement_face_ug(&block, block.count, prim, body, &f1), -1);
    EXPECT_EQ(find_feature_faces_ug(&block, block.count, prim, body, &flag, &list), -1);
    EXPECT_EQ(find_groove_face_ug(&block, block.count, prim, body, &f1), -1);
    EXPECT_EQ(find_slot_thru_faces_ug(&block, block.count, prim, body, &f1, &f2), -1);
    EXPECT_EQ(check_chamfer_flip_ug(&block, block.count, prim, 0, 1, &flag), -1);
    EXPECT_EQ(find_feature_edges_ug(&block, block.count, prim, body, 0, 0, &ribbon, &n, &list, &orient), -1);
    // The two searches that return lists share this variable, so both have to leave it null.
    EXPECT_EQ(list, nullptr);
  }
  EXPECT_EQ(leftovers(), kClean);
}

}  // namespace
