// Dittos as assembly components (the sub-part list filled by hand, the child parts made
// through the stand-in) and the transform check.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// Twelve values: three rows of a 3x3 matrix, then the translation. write() takes only the first
// nine of them as the enclosing transform.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
// Only Z is flipped, so the determinant is -1 while the X and Y rows stay as in kIdentity.
const double kMirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};

struct ug_components : ug_fixture {
  ug_block b;
  tag_t top = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    // The sub-part list outlives a test, and entries are found by ditto id. An entry left by
    // another test could match a ditto here, so the list is emptied before and after each one.
    clear_sub_part_list();
    start();
    // This point takes gco id 0, so the dittos of the tests have ids above 0 and d can be told
    // from -d where ids are checked.
    b.point();
  }
  void TearDown() override {
    clear_sub_part_list();
    ug_fixture::TearDown();
  }
  // A saved part holding one block solid, closed again.
  void child(const std::string& name, const char* refset = nullptr) {
    // A failed ASSERT in this helper returns only from the helper. The calling test goes on, and
    // its later steps then fail for lack of the file.
    tag_t p = 0, f = 0, body = 0;
    ASSERT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    if (refset) {
      const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      tag_t rs = 0;
      ASSERT_EQ(UF_ASSEM_create_ref_set(refset, o, m, &body, 1, &rs), 0);
    }
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(p, 1, 1), 0);
  }
  // The tests call this after their child() calls, so the receiving part is the one still open
  // when the component is added.
  void receiver() { ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0); }
  // One entry serves one ditto here. The ditto id and its instance name must stand at the same
  // position of their two vectors.
  void list(const std::string& file, int ditto, double scale, int mirror, const std::string& name) {
    sub_part_list.push_back(sub_part_entry{path(file), 0, scale, mirror, 0, {ditto}, {name}});
  }
  // Each call also adds a detail of its own for the ditto to refer to. The id returned is the
  // ditto's, not the detail's.
  int ditto(double scale, const double* t = kIdentity, char visible = 'y') {
    const int det = b.add(GCO_DETAIL, create_detail(0), 1, 'm', 'g');
    return b.add(GCO_DITTO, create_ditto(2710, det, scale, t), 1, 'm', 'n', visible);
  }
  // Calls the component writer directly, without a run around it. Only the 3x3 part of the
  // enclosing transform is filled in, so the translations seen in the results come from the ditto
  // itself.
  int write(int id, double scale = 1.0, const double* enclosing = kIdentity, tag_t* out = nullptr) {
    gco_transform T;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) T.m[r][c] = enclosing[r * 3 + c];
    ug_entity_call call;
    call.output_name = "";
    // The call holds a bare pointer to this name. The string from path() therefore needs a local
    // that lives until the writer returns.
    const std::string receiving = path("top");
    call.output_name = receiving.c_str();
    call.block = &b.block;
    call.count = b.block.count;
    call.gco_id = id;
    // The enclosing scale. It is multiplied by the ditto's own scale before the list entry is
    // looked up, so list() must be given the product.
    call.scale = scale;
    call.transform = &T;
    tag_t tag = 0;
    const int st = write_ditto_component_ug(call, &tag);
    if (out) *out = tag;
    return st;
  }
  struct component {
    std::string file, refset, name;
    double origin[3], rows[9];
  };
  // The names are copied out of the local buffers into strings, so the result stays valid after
  // return.
  static component data(tag_t occ) {
    component c;
    char file[NXK_PART_NAME_BUFSIZE], refset[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
    double transform[4][4];
    EXPECT_EQ(UF_ASSEM_ask_component_data(occ, file, refset, name, c.origin, c.rows, transform), 0);
    c.file = file;
    c.refset = refset;
    c.name = name;
    return c;
  }
  // Returns 0 when the attribute is missing or is not an integer, so only expected values other
  // than 0 prove anything.
  static int int_attr(tag_t object) {
    int value = 0;
    int found = 0;
    nx_attr_info info;
    if (UF_ATTR_get_user_attribute(object, "DITTO_ID", UF_ATTR_NOT_ARRAY, &info, &found) == 0 &&
        found && info.type == UF_ATTR_integer)
      value = info.integer;
    UF_ATTR_free_user_attribute_info_strings(&info);
    return value;
  }
};

TEST_F(ug_components, handedness_picks_the_part_and_negates_the_orientation) {
  child("pos.prt");
  child("neg.prt");
  receiver();
  // The ditto's own matrix flips Z. Under kIdentity the product has determinant -1 and the entry
  // of mirror -1 is taken; under kMirror the two flips cancel and the entry of mirror 1 is taken.
  struct row {
    const double* enclosing;
    const char* file;
    double x0;  // first value of the X axis
    double det;  // of the enclosing matrix
  } rows[] = {{kIdentity, "neg.prt", -1.0, 1}, {kMirror, "pos.prt", -1.0, -1}};
  const double placed[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 1, 2, 3};
  for (const row& r : rows) {
    const int d = ditto(1.0, placed);
    // Both entries carry the same ditto id and scale, so the mirror value alone can decide between
    // them.
    list("pos.prt", d, 2.0, 1, "POS");
    list("neg.prt", d, 2.0, -1, "NEG");
    tag_t occ = 0;
    ASSERT_EQ(write(d, 2.0, r.enclosing, &occ), 0);
    const component c = data(occ);
    EXPECT_EQ(c.file, path(r.file));
    // The translation times the enclosing scale and determinant.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.origin[k], 2.0 * r.det * (k + 1), 1e-12);
    // X and Y come out negated in both rows. For the translation (1, 2, 3) the origin is (2, 4, 6)
    // under kIdentity and (-2, -4, -6) under kMirror.
    EXPECT_NEAR(c.rows[0], r.x0, 1e-12);
    EXPECT_NEAR(c.rows[4], -1.0, 1e-12);
    EXPECT_NEAR(c.rows[8], 1.0, 1e-12);  // X x Y of the negated rows
    clear_sub_part_list();
  }
}

TEST_F(ug_components, entry_scale_matches_within_a_relative_millionth) {
  child("leaf.prt");
  receiver();
  struct row {
    double entry;
    int status;
  } rows[] = {{3.000002, 0}, {3.00001, -1}};
  // The wanted scale is 2.0 * 1.5 = 3. An entry of 3.000002 is off by about 6.7e-7 of that and
  // matches, though an absolute limit of 1e-6 would refuse it; 3.00001 is off by about 3.3e-6 and
  // does not match.
  for (const row& r : rows) {
    const int d = ditto(2.0);
    list("leaf.prt", d, r.entry, 1, "LEAF");
    EXPECT_EQ(write(d, 1.5), r.status);
    // Each row has a new ditto id, so the message of one row cannot satisfy the check of another.
    EXPECT_EQ(logged("ERROR : Error - Ditto id " + std::to_string(d) + " not found in parts list\n"),
              r.status != 0);
    clear_sub_part_list();
  }
}

TEST_F(ug_components, reference_set_refused_is_retried_with_the_entire_part) {
  write_options.assy_ref_set = "MODEL";
  child("plain.prt");
  child("model.prt", "MODEL");
  receiver();
  const int d1 = ditto(1.0), d2 = ditto(1.0);
  // plain.prt was saved without a set named MODEL, so its first add is refused and a second one
  // follows; model.prt has the set and is accepted at once.
  list("plain.prt", d1, 1.0, 1, "PLAIN");
  list("model.prt", d2, 1.0, 1, "MODELLED");
  tag_t o1 = 0, o2 = 0;
  ASSERT_EQ(write(d1, 1.0, kIdentity, &o1), 0);
  ASSERT_EQ(write(d2, 1.0, kIdentity, &o2), 0);
  EXPECT_EQ(data(o1).refset, "Entire Part");
  EXPECT_EQ(data(o2).refset, "MODEL");
  EXPECT_TRUE(logged("<ASSY_INFO> - Failed to add '" + path("plain.prt") +
                     "' to assembly using ref set 'MODEL' \n"));
  EXPECT_TRUE(logged("using ref set 'Entire Part'\n"));
  // A detail holding dittos is always added whole.
  const int inner = ditto(1.0);
  const int32_t member = inner;
  const int det = b.add(GCO_DETAIL, create_detail(2700, 1, &member), 1, 'm', 'g');
  const int d3 = b.add(GCO_DITTO, create_ditto(2710, det, 1.0, kIdentity));
  // model.prt does have the set MODEL, so 'Entire Part' here cannot come from a refused add. The
  // single recorded add below confirms that no first try was made.
  list("model.prt", d3, 1.0, 1, "WHOLE");
  tag_t o3 = 0;
  nxk_clear_calls();
  ASSERT_EQ(write(d3, 1.0, kIdentity, &o3), 0);
  EXPECT_EQ(data(o3).refset, "Entire Part");
  EXPECT_EQ(args_of("UF_ASSEM_add_part_to_assembly").size(), 1u);
}

TEST_F(ug_components, long_name_keeps_its_end) {
  child("leaf.prt");
  receiver();
  const int d = ditto(1.0);
  // The name is 400 characters long. The two letters show which end is lost: the 16 'a' at the
  // front go and the 384 'b' stay.
  list("leaf.prt", d, 1.0, 1, std::string(16, 'a') + std::string(384, 'b'));
  nxk_clear_calls();
  // Cleared first, so the 1 expected at the end can only come from this write.
  run_status.write_status = 0;
  // The stand-in takes names of at most its own text limit: the add is refused and reported.
  EXPECT_NE(write(d), 0);
  const auto args = args_of("UF_ASSEM_add_part_to_assembly");
  ASSERT_FALSE(args.empty());
  // The commas on both sides pin the whole argument: nothing of the 'a' run is left before the
  // name. The null before it is the reference set, as this test names none.
  EXPECT_NE(args[0].find(",(null)," + std::string(384, 'b') + ","), std::string::npos) << args[0];
  EXPECT_TRUE(logged("ERROR : Error adding part (" + path("leaf.prt") + ")"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(ug_components, ditto_id_attributes_and_blanking) {
  write_options.write_attrs = 1;
  child("leaf.prt");
  receiver();
  const int d = ditto(1.0, kIdentity, 'n');
  ASSERT_EQ(add_colour_attr(&b.block, d, 5, 7), 0);  // an NX colour number
  list("leaf.prt", d, 1.0, 1, "LEAF");
  tag_t occ = 0;
  ASSERT_EQ(write(d, 1.0, kIdentity, &occ), 0);
  // The occurrence carries the negated ditto id and its instance the plain one, so the two objects
  // can be told apart by the sign.
  EXPECT_EQ(int_attr(occ), -d);
  EXPECT_EQ(int_attr(UF_ASSEM_ask_inst_of_part_occ(occ)), d);
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(occ, &p), 0);
  EXPECT_EQ(p.blank_status, 1);
  EXPECT_EQ(p.color, 7);
  EXPECT_TRUE(logged("has been hidden in the assembly\n"));
}

TEST_F(ug_components, mass_properties_cover_the_component_and_its_children) {
  ps_bridge_options.mprops_code = 11295;
  child("leaf.prt");
  // sub.prt: its own block and leaf as a component.
  tag_t sub = 0, f = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("sub.prt").c_str(), UF_PART_metric, &sub), 0);
  const double corner[3] = {5, 0, 0}, o[3] = {0, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  nx_load_status st;
  // leaf.prt is added by a direct call, which puts it one level below the component that the
  // writer will add.
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sub, path("leaf.prt").c_str(), "", "LEAF", o, axes, 0,
                                          &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(sub, 1, 1), 0);
  receiver();
  const int d = ditto(1.0);
  list("sub.prt", d, 1.0, 1, "SUB");
  ASSERT_EQ(write(d), 0);
  EXPECT_TRUE(called("UF_ASSEM_ensure_child_loaded"));
  // Blocks over x in [5, 6] (sub's own) and [0, 1] (leaf's): the centre lies between.
  EXPECT_TRUE(logged("INFO : Centre of gravity : 3.00000000   1.00000000   1.50000000 ")) << log();
}

TEST_F(ug_components, assy_close_closes_the_detail_part_and_drops_undo_marks) {
  write_options.assy_close = 1;
  child("leaf.prt");
  receiver();
  const int d = ditto(1.0);
  list("leaf.prt", d, 1.0, 1, "LEAF");
  nxk_clear_calls();
  ASSERT_EQ(write(d), 0);
  // This has to be an ASSERT: if the close were missing, its negative index would let the order
  // check at the end pass.
  ASSERT_GE(call_index("UF_PART_close"), 0);
  EXPECT_EQ(UF_PART_is_loaded(path("leaf.prt").c_str()), 0);
  EXPECT_TRUE(logged("<ASSY_INFO> - detail '" + path("leaf.prt") + "' and any subcomponents closed OK\n"));
  EXPECT_GT(call_index("UF_UNDO_delete_all_marks"), call_index("UF_PART_close"));
}

TEST_F(ug_components, transform_check_normalises_or_refuses) {
  // The rows have lengths 2, 3 and 0.5. Each is divided by its own length, so unequal scales are
  // accepted, and the translation (7, 8, 9) passes through unchanged.
  const double scaled[12] = {2, 0, 0, 0, 0, 3, 0, -0.5, 0, 7, 8, 9};
  double out[12];
  ASSERT_EQ(check_transform_ug(scaled, out), 0);
  const double want[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 7, 8, 9};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(out[k], want[k], 1e-12) << k;
  // X and Y are swapped, which makes the determinant negative. A mirrored matrix is still
  // orthogonal and is not refused.
  const double mirrored[12] = {0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0};
  ASSERT_EQ(check_transform_ug(mirrored, out), 0);
  const double want_m[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(out[k], want_m[k], 1e-12) << k;
  // The first two rows have a dot product of 0.1, so they are not at right angles.
  const double skew[12] = {1, 0.1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(check_transform_ug(skew, out), -1);
  EXPECT_TRUE(logged("Error in transformation - not-orthogonal\n"));
  // The middle row has length 0 and cannot be normalised, which is reported with a message of its
  // own.
  const double flat[12] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(check_transform_ug(flat, out), -1);
  EXPECT_TRUE(logged("Error in transformation definition\n"));
}

}  // namespace
