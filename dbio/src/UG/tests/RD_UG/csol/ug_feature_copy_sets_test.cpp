// Mirror sets and instance sets of the feature-history reader on stand-in parts: the
// read's mirror-set table, its suppression walks and transform, and first instances read
// as their masters.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Builds small parts with mirror sets and instance sets and runs the history reader's helpers on
// them. Mirror sets go through a table shared by the whole read: add_mirror_set has to fill it
// before the suppression calls can find a set, and it is cleared before and after each test.
// Instance sets are about identity: the first instance is read under its master's tag, type and
// name, while tool_ref keeps the instance's own tag. The later steps use that tag to get the
// instance's relatives and to replay it.
struct copy_sets : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    clear_mirror_sets();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    clear_mirror_sets();
    ug_fixture::TearDown();
  }
  // A cube of side 10 with its low corner at (x, 0, 0). The lengths are passed as non-const char
  // pointers, hence the writable array instead of literals.
  static tag_t block(double x) {
    const double corner[3] = {x, 0, 0};
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  // Returns the plane object, which the mirror set needs, and not the feature that creates it. The
  // feature's tag is handed out on request.
  static tag_t datum_plane(double x, tag_t* feature = nullptr) {
    const double at[3] = {x, 0, 0}, n[3] = {1, 0, 0};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(at, n, &f), 0);
    int count = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &count, &objs), 0);
    const tag_t plane = count ? objs[0] : 0;
    UF_free(objs);
    if (feature) *feature = f;
    return plane;
  }
  static void set_suppressed(const std::vector<tag_t>& features, bool on) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    for (tag_t f : features) UF_MODL_put_list_item(l, f);
    ASSERT_EQ(on ? UF_MODL_suppress_feature(l) : UF_MODL_unsuppress_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  static std::vector<int> states(const std::vector<tag_t>& features) {
    std::vector<int> out;
    for (tag_t f : features) {
      // Starts at -1, so a failed question does not pass for active (0) or suppressed (1).
      int s = -1;
      UF_MODL_ask_suppress_feature(f, &s);
      out.push_back(s);
    }
    return out;
  }
  // The name is copied before the text NX allocated is released.
  static std::string name_of(tag_t f) {
    char* n = nullptr;
    UF_MODL_ask_feat_name(f, &n);
    std::string out = n ? n : "";
    UF_free(n);
    return out;
  }
  static feat_struc record_of(tag_t f) {
    feat_struc rec;
    rec.ug_tag = f;
    char* t = nullptr;
    UF_MODL_ask_feat_type(f, &t);
    copy_feat_text(rec.ftype, FEAT_TYPE_BUFSIZE, t);
    UF_free(t);
    copy_feat_text(rec.fname, FEAT_NAME_BUFSIZE, name_of(f).c_str());
    return rec;
  }
};

// Four parents and four children on a datum plane at x = 40. The children are ordinary blocks, not
// mirror images: the parent at 0 to 10 would mirror to 70 to 80, yet its child is the one at 44.
// The tests rely on the order of creation and not on position.
struct mirror_sets : copy_sets {
  tag_t plane = 0, set = 0;
  std::vector<tag_t> parents, children;  // in feature order
  void SetUp() override {
    copy_sets::SetUp();
    plane = datum_plane(40);
    for (double x : {0.0, 12.0, 24.0, 36.0}) parents.push_back(block(x));
    for (double x : {44.0, 56.0, 68.0, 80.0}) children.push_back(block(x));
    // Handed to NX out of order: the table pairs them by their names' sequence numbers.
    const tag_t p[4] = {parents[2], parents[0], parents[3], parents[1]};
    // Paired by position in these arrays, parents[2] would go with children[3]. Paired by sequence
    // number, parents[k] goes with children[k].
    const tag_t c[4] = {children[3], children[1], children[0], children[2]};
    ASSERT_EQ(nxk_make_mirror_set(part, plane, p, 4, c, 4, &set), 0);
  }
};

TEST_F(mirror_sets, a_set_is_added_once_and_pairs_children_with_parents_by_sequence) {
  EXPECT_EQ(add_mirror_set(parents[0]), 0);  // no MIRROR_SET: nothing added
  EXPECT_TRUE(mirror_set_table.empty());
  EXPECT_EQ(add_mirror_set(set), 0);
  EXPECT_EQ(add_mirror_set(set), 0);
  ASSERT_EQ(mirror_set_table.size(), 1u);
  const mirror_set& m = mirror_set_table[0];
  EXPECT_EQ(m.set_tag, set);
  EXPECT_EQ(m.parent_tags, parents);
  EXPECT_EQ(m.child_tags, children);
  EXPECT_EQ(m.n_parents, 4);
  EXPECT_EQ(m.n_childs, 4);
  // Six characters, "BLOCK(", come before the number, and stoi stops at the closing bracket.
  EXPECT_EQ(m.child_seq[0], std::stoi(name_of(children[0]).substr(6)));
  for (size_t k = 0; k < 4; ++k) {
    tag_t parent = 0;
    EXPECT_EQ(find_mirror_set_of(children[k], &parent), set);
    EXPECT_EQ(parent, parents[k]);
  }
  // Set to 7 first, to show that a failed search writes 0 and does not leave the caller's old
  // value.
  tag_t parent = 7;
  EXPECT_EQ(find_mirror_set_of(parents[1], &parent), 0);  // a parent is no child
  EXPECT_EQ(parent, 0);
  reset_ug_read_state();  // a new read starts with an empty table
  EXPECT_TRUE(mirror_set_table.empty());
  EXPECT_EQ(find_mirror_set_of(children[1], &parent), 0);
}

TEST_F(mirror_sets, the_third_child_unsuppresses_parents_up_to_it_and_suppresses_from_it_on) {
  ASSERT_EQ(add_mirror_set(set), 0);
  set_suppressed(parents, true);
  set_suppressed({set}, true);
  // children[2] pairs with parents[2], so parents 0 to 2 become active and parents[3] stays
  // suppressed.
  EXPECT_EQ(unsuppress_mirror_set(children[2]), 0);
  EXPECT_EQ(states(parents), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(states({set}), (std::vector<int>{0}));  // the set itself first
  // With all four parents active, the opposite call has to suppress parents[2] and parents[3]
  // itself. The child's own parent belongs to both ranges: the last one activated here, the first
  // one suppressed there.
  set_suppressed({parents[3]}, false);
  EXPECT_EQ(suppress_mirror_set_parents(children[2]), 0);
  EXPECT_EQ(states(parents), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(states({set}), (std::vector<int>{0}));
  EXPECT_EQ(states(children), (std::vector<int>{0, 0, 0, 0}));

  // A feature that is no child of the set, and a set the table lacks: -1, nothing changed.
  EXPECT_EQ(unsuppress_mirror_set(parents[3]), 0);  // member of no set: nothing to do
  tag_t other = 0;
  // This set exists in the part but is not added to the table, and children[0] now belongs to two
  // sets.
  ASSERT_EQ(nxk_make_mirror_set(part, plane, &parents[2], 1, &children[0], 1, &other), 0);
  // The known set needs nothing changed, as parents[0] is already active. The unknown one gives
  // -1, and its parent, parents[2], stays suppressed.
  EXPECT_EQ(unsuppress_mirror_set(children[0]), -1);  // the first set ok, the second unknown
  EXPECT_TRUE(logged("is not in mirror set structure")) << log();
  EXPECT_EQ(states(parents), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(mirror_sets, a_datum_plane_gives_the_mirror_and_the_parents_primitive_slot) {
  entity_header prim, csg;
  prim.type = 29;
  csg.type = 30;
  gco_slot slots[4];
  // Slot 0 has the right id but header type 30, and slot 1 belongs to another parent. Slot 2 is
  // the first with both the parent's id and type 29, so a search by id alone would wrongly stop at
  // 0.
  slots[0].id = parents[1];
  slots[0].header = &csg;
  slots[1].id = parents[0];
  slots[1].header = &csg;
  slots[2].id = parents[1];
  slots[2].header = &prim;
  double t[12] = {};
  int gco_id = -1;
  EXPECT_EQ(get_mirror_set_transform(set, parents[1], t, &gco_id, slots, 3), 0);
  EXPECT_EQ(gco_id, 2);
  // The plane x = 40 maps (10, 2, 3) to (70, 2, 3) and is its own mirror.
  auto map = [&t](const double p[3], double out[3]) {
    // The nine leading values are the matrix row by row, and t[9] to t[11] are the shift. For the
    // plane x = 40 the x row is (-1, 0, 0) with shift 80: 80 - 10 = 70, and 80 - 40 = 40 for a
    // point on the plane.
    for (int r = 0; r < 3; ++r) out[r] = t[3 * r] * p[0] + t[3 * r + 1] * p[1] + t[3 * r + 2] * p[2] + t[9 + r];
  };
  const double p[3] = {10, 2, 3}, on[3] = {40, -5, 7};
  double q[3], r[3];
  map(p, q);
  map(on, r);
  EXPECT_NEAR(q[0], 70, 1e-9);
  EXPECT_NEAR(q[1], 2, 1e-9);
  EXPECT_NEAR(q[2], 3, 1e-9);
  EXPECT_NEAR(r[0], 40, 1e-9);
  EXPECT_NEAR(r[1], -5, 1e-9);
  // No primitive slot of the parent below the counter: gco_id untouched.
  gco_id = -1;
  // With a count of 2 the search ends before slot 2. The return is still 0, so a caller has to set
  // gco_id beforehand to tell that no slot was found.
  EXPECT_EQ(get_mirror_set_transform(set, parents[1], t, &gco_id, slots, 2), 0);
  EXPECT_EQ(gco_id, -1);
}

TEST_F(copy_sets, a_datum_csys_plane_without_a_point_gives_no_transform) {
  using namespace NXOpen;
  Part* display = Session::GetSession()->Parts()->Display();
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  Matrix3x3 m;
  m.Xx = 1, m.Xy = 0, m.Xz = 0;
  m.Yx = 0, m.Yy = 1, m.Yz = 0;
  b->SetCsys(display->CoordinateSystems()->CreateCoordinateSystem(Point3d(10, 0, 0), m, false));
  NXObject* made = b->Commit();
  b->Destroy();
  ASSERT_NE(made, nullptr);
  tag_t csys = 0, origin = 0, axes[3], planes[3];
  ASSERT_EQ(UF_MODL_ask_datum_csys_components(made->Tag(), &csys, &origin, axes, planes), 0);
  // The plane of a datum csys has its point in the csys origin. With that deleted, there is no
  // position to mirror about.
  ASSERT_EQ(UF_OBJ_delete_object(origin), 0);
  const tag_t a = block(0), c = block(30);
  tag_t set = 0;
  ASSERT_EQ(nxk_make_mirror_set(part, planes[1], &a, 1, &c, 1, &set), 0);
  double t[12];
  // Filled with 7 so that a single value written to the matrix would show.
  for (double& v : t) v = 7;
  int gco_id = -1;
  // Forgets the calls made while the part was built, so the checks below see those of the
  // transform alone.
  nxk_clear_calls();
  // The return is 0 although t was not filled, so a 0 does not prove that there is a transform.
  EXPECT_EQ(get_mirror_set_transform(set, a, t, &gco_id, nullptr, 0), 0);
  EXPECT_TRUE(called("UF_MODL_ask_feat_object"));
  EXPECT_FALSE(called("UF_CURVE_ask_point_data"));
  EXPECT_FALSE(called("UF_MTX4_mirror"));
  for (double v : t) EXPECT_EQ(v, 7);
  EXPECT_EQ(gco_id, -1);
}

// A cylinder of height 10 and diameter 4 at x = 20, repeated three times at 120 degrees about the
// Z axis through the origin.
struct instance_sets : copy_sets {
  tag_t master = 0, iset = 0;
  std::vector<tag_t> instances;
  void SetUp() override {
    copy_sets::SetUp();
    const double at[3] = {20, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, at, "10", "4", z, &master), 0);
    instances = make_set(master);
  }
  // Each call overwrites iset, so after a second set is made the member names that one and no
  // longer the cylinder's. The returned members are in NX's order, with INSTANCE[0] first.
  std::vector<tag_t> make_set(tag_t feature) {
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, feature);
    EXPECT_EQ(UF_MODL_create_circular_iset(0, o, z, "3", "120", l, &iset), 0);
    UF_MODL_delete_list(&l);
    nx_list_p members = nullptr;
    EXPECT_EQ(UF_MODL_ask_instance(iset, &members), 0);
    int n = 0;
    UF_MODL_ask_list_count(members, &n);
    std::vector<tag_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(members, i, &out[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&members);
    return out;
  }
};

TEST_F(instance_sets, the_first_instance_reads_as_its_master) {
  ASSERT_EQ(instances.size(), 3u);
  // The block in front puts the first instance at index 1, so a call that ignored its index would
  // change the wrong record.
  std::vector<feat_struc> feat = {record_of(block(50)), record_of(instances[0]), record_of(instances[1])};
  const std::string iname = feat[1].fname;
  ASSERT_NE(iname.find("INSTANCE[0]"), std::string::npos) << iname;
  tag_t tag = instances[0];
  EXPECT_EQ(replace_first_instance_by_master(&tag, feat.data(), 1), 1);
  EXPECT_EQ(tag, master);
  EXPECT_EQ(feat[1].ug_tag, master);
  EXPECT_STREQ(feat[1].ftype, "CYLINDER");
  EXPECT_EQ(feat[1].ftype_id, FEAT_PRIM);
  // Once ug_tag names the master, tool_ref is where the record still holds the instance.
  EXPECT_EQ(feat[1].tool_ref, static_cast<int>(instances[0]));
  EXPECT_EQ(feat[1].suppressed, 0);
  // The master's name, "/", and the instance's name less "/<master's name>".
  const std::string mname = name_of(master);
  // Say the instance is INSTANCE[0](5)/CYLINDER(3): cutting the master's name and the slash leaves
  // INSTANCE[0](5), and the record is named CYLINDER(3)/INSTANCE[0](5).
  EXPECT_EQ(std::string(feat[1].fname), mname + "/" + iname.substr(0, iname.size() - mname.size() - 1));
  // A later instance keeps its entry.
  tag = instances[1];
  EXPECT_EQ(replace_first_instance_by_master(&tag, feat.data(), 2), 0);
  EXPECT_EQ(tag, instances[1]);
  EXPECT_STREQ(feat[2].ftype, "INSTANCE");
  // A master suppressed in the part is marked for restoring.
  set_suppressed({master}, true);
  // The first replacement rewrote both the record and the tag, so both are set back to the
  // instance before the next try.
  feat[1] = record_of(instances[0]);
  tag = instances[0];
  EXPECT_EQ(replace_first_instance_by_master(&tag, feat.data(), 1), 1);
  EXPECT_EQ(feat[1].suppressed, 1);
}

TEST_F(instance_sets, instance_prefixes_that_do_not_fit) {
  feat_struc rec = record_of(instances[0]);
  // "X" does not end in a slash and the master's name, so no prefix can be taken from it and
  // nothing follows the slash in the new name. The replacement itself still happens: it is decided
  // by the tag, not by the record's name.
  copy_feat_text(rec.fname, FEAT_NAME_BUFSIZE, "X");
  tag_t tag = instances[0];
  EXPECT_EQ(replace_first_instance_by_master(&tag, &rec, 0), 1);
  EXPECT_EQ(std::string(rec.fname), name_of(master) + "/");
  // A prefix longer than 384 characters is cut there.
  copy_feat_text(rec.fname, FEAT_NAME_BUFSIZE, (std::string(500, 'P') + "/" + name_of(master)).c_str());
  // The call before put the master's tag here; without the reset this would no longer be a first
  // instance.
  tag = instances[0];
  EXPECT_EQ(replace_first_instance_by_master(&tag, &rec, 0), 1);
  EXPECT_EQ(std::string(rec.fname), name_of(master) + "/" + std::string(384, 'P'));
}

TEST_F(instance_sets, the_master_of_a_set_and_its_failures) {
  tag_t m = 0;
  EXPECT_EQ(get_iset_master(iset, &m), 0);
  EXPECT_EQ(m, master);
  m = 0;
  EXPECT_EQ(get_iset_master(master, &m), 1);  // no instance set
  // An NX failure gives the same 1 as a feature that is no instance set; the log line tells them
  // apart. In both cases m stays 0.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_master", 1, NXK_ERR_WRONG_TYPE, 0), 0);
  EXPECT_EQ(get_iset_master(iset, &m), 1);
  EXPECT_TRUE(logged("ERROR : Error calling UF_MODL_ask_master"));
  EXPECT_EQ(m, 0);
}

TEST_F(instance_sets, first_instances_are_classified_as_their_masters) {
  env("QVL_DEBUG", "1");
  const std::string first = name_of(instances[0]), later = name_of(instances[1]);
  // The same type text gives two classes: the first instance counts as the cylinder it repeats,
  // the later one as an operation.
  EXPECT_EQ(classify_feature_type(instances[0], "INSTANCE", first.c_str()), FEAT_PRIM);
  EXPECT_EQ(classify_feature_type(instances[1], "INSTANCE", later.c_str()), FEAT_OPER);
  // A set of simple holes on a datum plane: its first instance is a SIMPLE HOLE (0).
  const tag_t plane = datum_plane(0);
  const double at[3] = {0, 5, 5}, x[3] = {1, 0, 0};
  tag_t hole = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(at, x, "2", "5", "118", plane, 0, &hole), 0);
  const std::vector<tag_t> holes = make_set(hole);
  const std::string hname = name_of(holes[0]);
  // FEAT_OPER is also what an instance gets when its master is not looked up, so the return value
  // proves little here. The log line below shows that the hole's type and name were used.
  EXPECT_EQ(classify_feature_type(holes[0], "INSTANCE", hname.c_str()), FEAT_OPER);
  EXPECT_TRUE(logged("feat_type = 'SIMPLE HOLE', feat_name = '" + name_of(hole) + "'")) << log();
  // The master cannot be asked: classified by its own type.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_master", 1, NXK_ERR_WRONG_TYPE, 0), 0);
  // This instance was FEAT_PRIM above. Without its master it falls back to the class of a plain
  // INSTANCE.
  EXPECT_EQ(classify_feature_type(instances[0], "INSTANCE", first.c_str()), FEAT_OPER);
}

TEST_F(instance_sets, feature_info_of_a_first_instance_describes_the_master_with_the_instances_relatives) {
  std::vector<feat_struc> feat = {record_of(instances[0])};
  feat[0].ftype_id = FEAT_OPER;
  tag_t tag = instances[0];
  double x[3] = {9, 9, 9}, y[3] = {9, 9, 9}, at[3] = {9, 9, 9};
  int code = -1;
  EXPECT_EQ(get_feature_info(&tag, 0, feat.data(), 12, x, y, at, &code), 0);
  EXPECT_EQ(tag, master);
  EXPECT_EQ(feat[0].ug_tag, master);
  EXPECT_EQ(feat[0].tool_ref, static_cast<int>(instances[0]));
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *kids = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_relatives(instances[0], &np, &parents, &nc, &kids), 0);
  // Compared with what NX reports for the instance itself, although the record now carries the
  // master's tag. The arrays are released only after the last look at parents[0].
  EXPECT_EQ(feat[0].parent_tags, std::vector<tag_t>(parents, parents + np));
  EXPECT_EQ(feat[0].num_parents, np);
  EXPECT_EQ(np, 1);
  EXPECT_EQ(parents[0], iset);  // an instance's parent is its set, not the master's parent
  UF_free(parents);
  UF_free(kids);
}

}  // namespace

namespace {

// Replaying means suppressing and unsuppressing the feature to see what it refers to. For this
// record that is done on the instance kept in tool_ref, while ug_tag stays the master's.
TEST_F(instance_sets, a_master_standing_for_its_first_instance_is_replayed_through_the_instance) {
  std::vector<feat_struc> feat = {record_of(block(50)), record_of(instances[0])};
  tag_t tag = instances[0];
  ASSERT_EQ(replace_first_instance_by_master(&tag, feat.data(), 1), 1);
  // Taken after the replacement and compared at the end: the replay has to leave the session
  // exactly as it found it, with master, instance and set active.
  const std::string report = nxk_session_report();
  EXPECT_EQ(get_reference_body_lists(feat.data(), 2, 0), 0);
  EXPECT_TRUE(logged("<FEAT> - feature tag id " + std::to_string(master) + " is a master instance, using " +
                     std::to_string(instances[0]) + " instead"))
      << log();
  EXPECT_TRUE(logged("<FEAT> - suppressing feature tag id " + std::to_string(instances[0])));
  EXPECT_TRUE(logged("<FEAT> - unsuppressing feature tag id " + std::to_string(instances[0])));
  EXPECT_EQ(feat[1].parent_tags, std::vector<tag_t>{iset});  // the instance's relatives
  EXPECT_EQ(feat[1].ug_tag, master);
  EXPECT_EQ(states({master, instances[0], iset}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(nxk_session_report(), report);
}

}  // namespace
