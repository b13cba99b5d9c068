// Form features read back: the stand-in's bosses, instance sets, pads, pockets, slots and
// chamfers on the fixture block, their values and texts against those given, their faces
// and edges against the block's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "dbio/src/UG/RD_UG/csol/form_feature_readers.h"
#include "framework/run_log.h"
#include "gco/face_id_range.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "ug_feature_reader_fixture.h"

namespace {

// kLoc is the middle of the top face of the 10 x 20 x 30 block and kDown points into the block. kX
// and kY are what the tests hand to the readers as the feature's two directions.
const double kLoc[3] = {5, 10, 30}, kDown[3] = {0, 0, -1}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// Runs a single reader at a time on features made directly through NX calls. A test creates a
// feature, announces it with entry(), calls one of the short wrappers and looks at the primitive
// in slot next - 1. The feature under test sits at index 1 of the three records in `feat`, the
// index the wrappers pass on, leaving index 0 for a second feature such as the source of a
// mirrored one.
struct form_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  void SetUp() override {
    feature_reader_fixture::SetUp();
    single_feature_mode = 0;
  }
  void TearDown() override {
    // Reset here as well as in SetUp, so the mode cannot leak into other tests.
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  // Must be called before each read, since prim_at compares the slot's id with this tag. gco_id is
  // cleared so that a value found later was set by the reader. The parents and the suppressed flag
  // are left as they are.
  void entry(tag_t f, int children = 0) {
    feat[1].ug_tag = f;
    feat[1].num_childs = children;
    feat[1].gco_id = 0;
  }
  // Checks the kind before the cast, then that the slot is a psol header filed under the tag of
  // the feature last given to entry(). On a wrong kind the test fails and an empty T is returned,
  // so the caller can go on reading fields.
  template <class T>
  const T& prim_at(int i, int kind) {
    static const T none{};
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    if (!p || p->kind != kind) {
      ADD_FAILURE() << "slot " << i << " holds no psol of kind " << kind;
      return none;
    }
    EXPECT_EQ(header_type(i), 29);
    EXPECT_EQ(slots()[i].id, static_cast<int>(feat[1].ug_tag));
    return *static_cast<const T*>(p->prim);
  }
  static std::vector<int> faces_of(const gco::feature_info* f) {
    return f ? std::vector<int>(f->face_ids, f->face_ids + f->n_faces) : std::vector<int>{};
  }
  // Finds the slot of an NX face read as a reference, which is filed under its negated Parasolid
  // tag. It gives -1 if the face was never read, and a comparison with a real face list then
  // fails.
  int gco_face_of(tag_t f) {
    int ps = 0;
    EXPECT_EQ(UF_PS_ask_ps_tag_of_object(f, &ps), 0);
    for (int i = 0; i < next; ++i)
      if (slots()[i].id == -ps && header_type(i) == GCO_FACE) return i;
    return -1;
  }
  // Looks in the session report for any feature whose suppression was altered while reading; if
  // there is one, the whole report goes into the failure text.
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    return changed;
  }
  int pocket(tag_t f) { return get_pocket_info(f, 4, 1, feat.data(), 3, kX, kY, kLoc, slots(), &next, block.capacity); }
  int pad(tag_t f) { return get_pad_info(f, 4, 1, feat.data(), 3, kX, kY, kLoc, slots(), &next, block.capacity); }
  int slot(tag_t f) { return get_slot_info(f, 4, 1, feat.data(), 3, kX, kY, kLoc, slots(), &next, block.capacity); }
  int chamfer(tag_t f) { return get_chamfer_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  // The suffix keeps expression names apart when a part gets several pockets: n = "1" gives pd1=4,
  // n = "2" gives pd2=4.
  tag_t cyl_pocket(tag_t placement, const std::string& n) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_cyl_pocket(kLoc, kDown, ("pd" + n + "=4").c_str(), ("pdp" + n + "=3").c_str(),
                                        ("pf" + n + "=0.5").c_str(), ("pt" + n + "=2").c_str(), placement, &f),
              0);
    return f;
  }
};

TEST_F(form_readers, pockets_and_pads_keep_their_texts_on_their_placement_face) {
  const tag_t top = face(0, 0, 1);
  const tag_t cyl = cyl_pocket(top, "1");
  // The three sizes are read back as length, width and depth, in that order.
  char* sizes[3] = {const_cast<char*>("pl=6"), const_cast<char*>("pw=2"), const_cast<char*>("ph=1.5")};
  tag_t rect = 0, rpad = 0;
  ASSERT_EQ(UF_MODL_create_rect_pocket(kLoc, kDown, kX, sizes, "pc=0.25", "pfl=0.125", "pta=1", top, &rect), 0);
  char* pad_sizes[3] = {const_cast<char*>("al=7"), const_cast<char*>("aw=3"), const_cast<char*>("ah=2")};
  ASSERT_EQ(UF_MODL_create_rect_pad(kLoc, kDown, kX, pad_sizes, "ac=0.5", "at=3", top, &rpad), 0);

  entry(cyl);
  ASSERT_EQ(pocket(cyl), 0);
  // The pocket reader notes the slot of its primitive in the feature record. The boss reader does
  // not, as a later test shows.
  EXPECT_EQ(feat[1].gco_id, next - 1);
  const auto& c = prim_at<gco::ppock>(next - 1, 19);
  EXPECT_EQ(c.pocket_type, 2);
  EXPECT_EQ(c.diameter, 4.0);
  EXPECT_STREQ(c.diameter_exp, "pd1=4");
  EXPECT_EQ(c.depth, 3.0);
  EXPECT_STREQ(c.floor_radius_exp, "pf1=0.5");
  EXPECT_STREQ(c.taper_angle_exp, "pt1=2");
  // Fields a cylindrical pocket does not have get the value 0 and the text "0.0", not an empty or
  // null text.
  for (const char* missing : {c.length_exp, c.width_exp, c.corner_radius_exp}) EXPECT_STREQ(missing, "0.0");
  EXPECT_EQ(c.length + c.width + c.corner_radius, 0.0);
  EXPECT_EQ(faces_of(c.feature), (std::vector<int>{gco_face_of(top)}));
  EXPECT_EQ(c.feature->face_flags[0], 1);
  EXPECT_EQ(c.feature->location[2], 30.0);
  // The directions are those passed by the caller, kX and kY, and not the kDown the pocket was
  // created with.
  EXPECT_EQ(c.feature->direction[0], 1.0);
  EXPECT_EQ(c.feature->ref_direction[1], 1.0);

  entry(rect);
  ASSERT_EQ(pocket(rect), 0);
  const auto& r = prim_at<gco::ppock>(next - 1, 19);
  EXPECT_EQ(r.pocket_type, 1);
  EXPECT_STREQ(r.diameter_exp, "0.0");
  EXPECT_EQ(r.length, 6.0);
  EXPECT_EQ(r.width, 2.0);
  EXPECT_EQ(r.depth, 1.5);
  EXPECT_STREQ(r.depth_exp, "ph=1.5");
  EXPECT_STREQ(r.corner_radius_exp, "pc=0.25");
  EXPECT_STREQ(r.floor_radius_exp, "pfl=0.125");
  // The same face is found again, not read twice.
  EXPECT_EQ(faces_of(r.feature), (std::vector<int>{gco_face_of(top)}));

  entry(rpad);
  ASSERT_EQ(pad(rpad), 0);
  const auto& p = prim_at<gco::ppad>(next - 1, 21);
  EXPECT_EQ(p.pad_type, 1);
  EXPECT_EQ(p.length, 7.0);
  EXPECT_STREQ(p.height_exp, "ah=2");
  EXPECT_EQ(p.corner_radius, 0.5);
  EXPECT_STREQ(p.taper_angle_exp, "at=3");
  EXPECT_EQ(faces_of(p.feature), (std::vector<int>{gco_face_of(top)}));

  // Another feature type is no variant of these readers.
  const int at = next;
  // A feature of the wrong type is refused with -1 before anything is filed, so next does not
  // move.
  EXPECT_EQ(pad(cyl), -1);
  EXPECT_EQ(pocket(rpad), -1);
  EXPECT_EQ(slot(cyl), -1);
  EXPECT_EQ(next, at);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(form_readers, a_through_slot_takes_its_two_through_faces) {
  const tag_t top = face(0, 0, 1), left = face(-1, 0, 0), right = face(1, 0, 0);
  tag_t u = 0, t = 0;
  // The placement face comes first and the two through faces after it; the face list read back
  // keeps that order.
  ASSERT_EQ(UF_MODL_create_u_slot(kLoc, kDown, kX, "uw=2", "ud=1", "ur=0.5", "udist=4", top, left, right, &u), 0);
  // With 0 for both through faces the slot is not a through slot: the flag reads 0 and only the
  // placement face is listed.
  ASSERT_EQ(UF_MODL_create_t_slot(kLoc, kDown, kX, "tw=2", "td=1", "bw=4", "bd=2", "tdist=3", top, 0, 0, &t), 0);
  entry(u);
  ASSERT_EQ(slot(u), 0);
  const auto& s = prim_at<gco::pslot>(next - 1, 17);
  EXPECT_EQ(s.slot_type, 3);
  EXPECT_EQ(s.through_flag, 1);
  EXPECT_EQ(s.radius, 0.5);
  EXPECT_STREQ(s.radius_exp, "ur=0.5");
  EXPECT_STREQ(s.distance_exp, "udist=4");
  EXPECT_STREQ(s.angle_exp, "0.0");
  EXPECT_EQ(faces_of(s.feature), (std::vector<int>{gco_face_of(top), gco_face_of(left), gco_face_of(right)}));
  entry(t);
  ASSERT_EQ(slot(t), 0);
  const auto& ts = prim_at<gco::pslot>(next - 1, 17);
  EXPECT_EQ(ts.slot_type, 4);
  EXPECT_EQ(ts.through_flag, 0);
  EXPECT_STREQ(ts.width_exp, "tw=2");
  EXPECT_EQ(ts.bottom_width, 4.0);
  EXPECT_STREQ(ts.bottom_depth_exp, "bd=2");
  EXPECT_EQ(faces_of(ts.feature), (std::vector<int>{gco_face_of(top)}));
  EXPECT_FALSE(suppression_changed());
}

TEST_F(form_readers, a_pocket_on_a_datum_plane_reads_the_plane_once) {
  const double pt[3] = {0, 0, 30}, up[3] = {0, 0, 1};
  tag_t dfeat = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(pt, up, &dfeat), 0);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &no, &objs), 0);
  // `plane` is the datum's geometry and dfeat the feature that owns it. The pockets are placed on
  // the former, while the slot is expected under the tag of the latter.
  const tag_t plane = objs[0];
  UF_free(objs);
  // The type query is made to fail for the plane's own tag, so the reader cannot recognise it
  // directly and has to get there by way of the feature's parents.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_type_and_subtype", plane, 990002), 0);
  const tag_t first = cyl_pocket(plane, "1"), second = cyl_pocket(plane, "2");
  // The datum feature is listed as a parent before the first read. entry() does not touch the
  // parents, so they hold for the second pocket as well.
  feat[1].parent_tags = {dfeat};
  feat[1].num_parents = 1;
  entry(first);
  ASSERT_EQ(pocket(first), 0);
  const auto& a = prim_at<gco::ppock>(next - 1, 19);
  ASSERT_EQ(a.feature->n_faces, 1);
  const int plane_slot = a.feature->face_ids[0];
  EXPECT_EQ(header_type(plane_slot), GCO_PLANE);
  EXPECT_EQ(slots()[plane_slot].id, static_cast<int>(dfeat));
  EXPECT_EQ(slots()[plane_slot].header->visible, 'n');
  EXPECT_EQ(a.feature->face_flags[0], 1);
  EXPECT_NEAR(static_cast<const gco::plane*>(slots()[plane_slot].record)->org[2], 30.0, 1e-9);
  const int at = next;
  entry(second);
  ASSERT_EQ(pocket(second), 0);
  // One new slot is the pocket's own primitive; the plane was found again.
  EXPECT_EQ(next, at + 1);
  EXPECT_EQ(prim_at<gco::ppock>(next - 1, 19).feature->face_ids[0], plane_slot);
}

TEST_F(form_readers, without_a_placement_a_pocket_is_made_and_a_pad_or_slot_refused) {
  const tag_t top = face(0, 0, 1);
  const tag_t pk = cyl_pocket(top, "1");
  char* pad_sizes[3] = {const_cast<char*>("al=7"), const_cast<char*>("aw=3"), const_cast<char*>("ah=2")};
  tag_t pd = 0, rs = 0;
  ASSERT_EQ(UF_MODL_create_rect_pad(kLoc, kDown, kX, pad_sizes, "ac=0.5", "at=3", top, &pd), 0);
  ASSERT_EQ(UF_MODL_create_rect_slot(kLoc, kDown, kX, "sw=2", "sd=1", "sdist=4", top, 0, 0, &rs), 0);
  // The fault has to last through all five reads below: the pocket, then the pad and the slot
  // twice each.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 1), 0);
  entry(pk);
  // Logging of debug messages is switched on before the read whose warning is checked.
  progress_log.debug = 1;
  ASSERT_EQ(pocket(pk), 0);
  // A pocket whose references cannot be had is still made, only with an empty face list.
  EXPECT_EQ(prim_at<gco::ppock>(next - 1, 19).feature->n_faces, 0);
  EXPECT_TRUE(logged("\n<FEAT> - Warning - unable to get face details for pocket\n")) << log();
  const int at = next;
  for (const int children : {1, 0}) {
    entry(pd, children);
    // The code for a refused pad or slot depends on the children in the feature record: -99 when
    // others depend on it, -2 when none do.
    EXPECT_EQ(pad(pd), children ? -99 : -2);
    entry(rs, children);
    EXPECT_EQ(slot(rs), children ? -99 : -2);
  }
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(form_readers, bosses_and_instance_sets_keep_their_texts) {
  const tag_t top = face(0, 0, 1);
  tag_t boss = 0, circ = 0, lin = 0;
  ASSERT_EQ(UF_MODL_create_boss(kLoc, kDown, "bd=3", "bh=5", "ba=2", top, &boss), 0);
  // Both instance sets repeat the same boss, so the list is kept until the second one is made.
  nx_list_p l = list_of({boss});
  ASSERT_EQ(UF_MODL_create_circular_iset(0, kLoc, kDown, "n=6", "ang=60", l, &circ), 0);
  ASSERT_EQ(UF_MODL_create_linear_iset(0, "nx=3", "dx=2.5", "ny=2", "dy=4", l, &lin), 0);
  UF_MODL_delete_list(&l);
  entry(boss);
  // A marker value: the boss reader must leave gco_id alone, which is checked after the read.
  feat[1].gco_id = 42;
  get_boss_info(boss, 4, 1, feat.data(), 3, kX, kLoc, slots(), &next);
  const auto& b = prim_at<gco::pboss>(next - 1, 20);
  EXPECT_EQ(b.diameter, 3.0);
  EXPECT_STREQ(b.height_exp, "bh=5");
  EXPECT_STREQ(b.taper_angle_exp, "ba=2");
  EXPECT_EQ(b.feature->location[0], 5.0);
  EXPECT_EQ(feat[1].gco_id, 42);

  entry(circ);
  get_circular_iset_info(circ, 4, 1, feat.data(), 3, kX, kY, kLoc, slots(), &next);
  const auto& c = prim_at<gco::pinst>(next - 1, 28);
  EXPECT_EQ(c.inst_type, 2);
  EXPECT_EQ(c.number, 6);
  EXPECT_STREQ(c.number_exp, "n=6");
  // The stand-in's circular sets keep no radius.
  EXPECT_EQ(c.radius, 0.0);
  EXPECT_STREQ(c.radius_exp, "0.0");
  EXPECT_EQ(c.angle, 60.0);
  EXPECT_STREQ(c.number_x_exp, "0.0");
  EXPECT_STREQ(c.offset_y_exp, "0.0");
  // The record of the set is given the NX tag of the feature it repeats, not a slot number.
  EXPECT_EQ(feat[1].tool_ref, static_cast<int>(boss));

  entry(lin);
  get_linear_iset_info(lin, 4, 1, feat.data(), 3, kX, kY, kLoc, slots(), &next);
  const auto& s = prim_at<gco::pinst>(next - 1, 28);
  EXPECT_EQ(s.inst_type, 1);
  // A linear set leaves the circular fields at 0 with an empty text, whereas a circular set gives
  // its unused fields the text "0.0".
  EXPECT_EQ(s.number, 0);
  EXPECT_STREQ(s.number_exp, "");
  EXPECT_STREQ(s.radius_exp, "");
  EXPECT_EQ(s.number_x, 3);
  EXPECT_STREQ(s.number_y_exp, "ny=2");
  EXPECT_EQ(s.offset_x, 2.5);
  EXPECT_STREQ(s.offset_y_exp, "dy=4");
  EXPECT_EQ(s.feature->ref_direction[1], 1.0);

  // Refused parameters make nothing.
  const int at = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_boss_parms", 1, 990003, 0), 0);
  get_boss_info(boss, 4, 1, feat.data(), 3, kX, kLoc, slots(), &next);
  // The reader returns nothing, so an unmoved next is the sign that no primitive was made.
  EXPECT_EQ(next, at);
}

TEST_F(form_readers, a_chamfer_takes_its_edges_and_the_texts_its_type_names) {
  nx_list_p edges = nullptr;
  UF_MODL_ask_body_edges(body, &edges);
  tag_t e0 = 0, e1 = 0;
  UF_MODL_ask_list_item(edges, 0, &e0);
  UF_MODL_ask_list_item(edges, 3, &e1);
  UF_MODL_delete_list(&edges);
  // Two different edges of the block, so that the ids read back can be told apart below.
  nx_list_p l = list_of({e0, e1});
  tag_t angled = 0, plain = 0;
  ASSERT_EQ(UF_MODL_create_chamfer(2, "co=1", "co2=1.5", "0", l, &angled), 0);
  ASSERT_EQ(UF_MODL_create_chamfer(1, "cp=2", "cq=2", "0", l, &plain), 0);
  UF_MODL_delete_list(&l);
  struct want {
    tag_t f;
    int subtype;
    const char *off1, *off2;
  };
  // Expression 1 names the second offset of a two-offset chamfer only.
  for (const want& w : {want{angled, 2, "co=1", "co2=1.5"}, want{plain, 1, "cp=2", "cq=2"}}) {
    // Names the chamfer type in any failure, since both cases run through the same checks.
    SCOPED_TRACE(w.subtype);
    entry(w.f);
    ASSERT_EQ(chamfer(w.f), 0);
    const auto& c = prim_at<gco::pchmf>(next - 1, 25);
    EXPECT_EQ(c.chamfer_type, w.subtype);
    EXPECT_STREQ(c.offset1_exp, w.off1);
    EXPECT_STREQ(c.offset2_exp, w.off2);
    ASSERT_EQ(c.feature->n_edges, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(header_type(c.feature->edge_ids[i]), GCO_EDGE);
    EXPECT_NE(c.feature->edge_ids[0], c.feature->edge_ids[1]);
  }
  EXPECT_EQ(prim_at<gco::pchmf>(next - 1, 25).offset1, 2.0);
  const int at = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 1), 0);
  entry(plain, 1);
  // Without its references a chamfer is refused as a pad or slot is: one child in the record gives
  // -99, and no slot is used.
  EXPECT_EQ(chamfer(plain), -99);
  EXPECT_EQ(next, at);
  EXPECT_FALSE(suppression_changed());
}

// Chamfer `child` made by a mirror set (plane x = 40) from chamfer `source`, whose
// primitive is given the faces named (the stand-in's chamfers have no faces of their own).
struct mirrored_chamfer : form_readers {
  tag_t source = 0, child = 0;
  void SetUp() override {
    // The base set-up comes first because it provides the body and part used here. Mirror sets are
    // kept outside the fixture, so they are cleared both here and in TearDown.
    form_readers::SetUp();
    clear_mirror_sets();
    nx_list_p edges = nullptr;
    UF_MODL_ask_body_edges(body, &edges);
    tag_t e0 = 0, e1 = 0;
    UF_MODL_ask_list_item(edges, 0, &e0);
    UF_MODL_ask_list_item(edges, 3, &e1);
    UF_MODL_delete_list(&edges);
    nx_list_p a = list_of({e0}), b = list_of({e1});
    ASSERT_EQ(UF_MODL_create_chamfer(1, "ma=1", "mb=1", "0", a, &source), 0);
    ASSERT_EQ(UF_MODL_create_chamfer(1, "mc=1", "md=1", "0", b, &child), 0);
    UF_MODL_delete_list(&a);
    UF_MODL_delete_list(&b);
    const double pt[3] = {40, 0, 0}, nx[3] = {1, 0, 0};
    tag_t dfeat = 0, set = 0;
    ASSERT_EQ(UF_MODL_create_fixed_dplane(pt, nx, &dfeat), 0);
    int no = 0;
    tag_t* objs = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_object(dfeat, &no, &objs), 0);
    const tag_t plane = objs[0];
    UF_free(objs);
    // Pairs the source chamfer with the child across the plane. The pairing matters to the readers
    // only once add_mirror_set has registered the set.
    ASSERT_EQ(nxk_make_mirror_set(part, plane, &source, 1, &child, 1, &set), 0);
    ASSERT_EQ(add_mirror_set(set), 0);
  }
  void TearDown() override {
    clear_mirror_sets();
    form_readers::TearDown();
  }
  // The source read as feat[0], its faces then replaced by `faces`.
  void read_source(const std::vector<int>& faces) {
    feat[0].ug_tag = source;
    // Read at index 0, so the record of the child at index 1 is not disturbed and feat[0].gco_id
    // leads to the source's primitive.
    ASSERT_EQ(get_chamfer_info(source, 4, 0, feat.data(), 3, slots(), &next, block.capacity), 0);
    auto* c = static_cast<gco::pchmf*>(static_cast<gco::psol*>(slots()[feat[0].gco_id].record)->prim);
    // The primitive owns its feature info, so the old one is released before the pointer is
    // replaced.
    free_feature_info(&c->feature);
    const double z[3] = {0, 0, 0};
    const std::vector<int32_t> f(faces.begin(), faces.end());
    // The face ids are copied into the new info; the vector they come from ends with this function
    // while the primitive lives on. The source's edges are not carried over.
    c->feature = create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, z, z, z, 0, nullptr,
                                     static_cast<int>(f.size()), f.data());
  }
  int read_face(tag_t f) {
    int id = -1;
    EXPECT_EQ(read_feature_face(&f, slots(), &next, block.capacity, &id, -1), 0);
    return id;
  }
};

TEST_F(mirrored_chamfer, a_chamfer_without_faces_takes_its_sources_face_mirrored) {
  const int top = read_face(face(0, 0, 1));
  read_source({top});
  const int b = next;
  int low = top, high = top;
  {
    // A shallow view with its count cut down to the filled slots, so the range is worked out over
    // those only and the block's own count stays as it is.
    gco_block view = block;
    view.count = next;
    // low and high bound the slots that make up the face, with its surface, edges and vertices.
    // Mirroring copies that whole run.
    ASSERT_EQ(face_id_range(&view, top, &low, &high), 0);
  }
  entry(child);
  ASSERT_EQ(chamfer(child), 0);
  const auto& c = prim_at<gco::pchmf>(next - 1, 25);
  ASSERT_EQ(c.feature->n_base_faces, 1);
  const int copy = c.feature->base_face_ids[0];
  // The copies start after the chamfer's own edge: the face copied last, shift d.
  const int d = copy - high;
  // copy - (high - low) is the first slot of the copy. It lies beyond b because the child's own
  // edge is filed from b on.
  EXPECT_GT(copy - (high - low), b);
  ASSERT_EQ(header_type(copy), GCO_FACE);
  // The copy has no kernel face behind it, so it carries id 0 and a search by Parasolid tag will
  // not mistake it for the source.
  EXPECT_EQ(slots()[copy].id, 0);
  const auto* src = static_cast<const gco::face*>(slots()[top].record);
  const auto* dst = static_cast<const gco::face*>(slots()[copy].record);
  EXPECT_EQ(dst->surfid, src->surfid + d);
  const int uses = face_edge_use_count(src);
  // Guards the loop below, which would pass without checking anything if there were no edge uses.
  ASSERT_GT(uses, 0);
  for (int u = 0; u < uses; ++u) EXPECT_EQ(dst->edgeptr[u], src->edgeptr[u] + d);
  const auto* se = static_cast<const gco::edge*>(slots()[src->edgeptr[0]].record);
  const auto* de = static_cast<const gco::edge*>(slots()[dst->edgeptr[0]].record);
  ASSERT_EQ(header_type(dst->edgeptr[0]), GCO_EDGE);
  EXPECT_EQ(de->curvid, se->curvid + d);
  EXPECT_EQ(de->vertid[0], se->vertid[0] + d);
  // The copied surface is the source's mirrored in x = 40.
  const auto* sp = static_cast<const gco::plane*>(slots()[src->surfid].record);
  const auto* dp = static_cast<const gco::plane*>(slots()[dst->surfid].record);
  ASSERT_EQ(header_type(dst->surfid), GCO_PLANE);
  // Mirroring in x = 40 takes x to 2 * 40 - x: 5 becomes 75. The other coordinates keep their
  // values.
  EXPECT_NEAR(dp->org[0], 80 - sp->org[0], 1e-9);
  EXPECT_NEAR(dp->org[2], sp->org[2], 1e-9);
  EXPECT_FALSE(suppression_changed());
}

TEST_F(mirrored_chamfer, no_single_readable_source_face_leaves_the_chamfer_without_faces) {
  // Both faces are read before the loop, so that a face slot appearing after `before` could only
  // be a mirrored copy.
  const int top = read_face(face(0, 0, 1)), side = read_face(face(1, 0, 0));
  // Two faces; a "face" whose range cannot be taken (a surface slot).
  const std::vector<std::vector<int>> cases = {{top, side}, {static_cast<const gco::face*>(slots()[top].record)->surfid}};
  for (const auto& faces : cases) {
    // The source is read again for each case, which gives it a new primitive, and feat[0].gco_id
    // then leads to that one.
    read_source(faces);
    const int before = next;
    entry(child);
    ASSERT_EQ(chamfer(child), 0);
    const auto& c = prim_at<gco::pchmf>(next - 1, 25);
    // Neither case is an error: the chamfer is still made with its own edge, only without base
    // faces.
    EXPECT_EQ(c.feature->n_base_faces, 0);
    EXPECT_EQ(c.feature->n_edges, 1);
    // Nothing copied: only the chamfer's edge read and its primitive.
    for (int i = before; i < next - 1; ++i) EXPECT_NE(header_type(i), GCO_FACE) << i;
  }
}

}  // namespace
