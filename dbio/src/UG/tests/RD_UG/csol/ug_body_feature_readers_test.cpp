// Features carried as bodies read back: thickened sheets (the fixture block's top face
// extracted) read once as an open solid with the offsets and texts given; flanges,
// through-curve bodies, subdivided faces, sewn and copied bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/records/bsolid.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_geometry.h"
#include "ug_feature_reader_fixture.h"

namespace {

// The tests here share a sheet extracted from the block's +Z face, and the thicken features are
// built on that sheet. Entry 1 of the three in feat is the one under test: thicken() fills it,
// read() passes index 1 with it, and the checks look at what the reader wrote there.
struct thicken_reader : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  tag_t sheet = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    // single_feature_mode is a global, so it is cleared both before and after a test; a value left
    // by one test would otherwise reach the next.
    single_feature_mode = 0;
    ASSERT_EQ(UF_MODL_extract_face(face(0, 0, 1), 0, &sheet), 0);
  }
  void TearDown() override {
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  // Clearing gco_id matters when one test builds two features: a nonzero value after read() must
  // then come from that read and not from the earlier one. The creation is checked with EXPECT
  // because a gtest ASSERT can't be used in a function that returns a value.
  tag_t thicken(const char* a, const char* b) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_thicken_sheet(sheet, a, b, UF_NULLSIGN, &f), 0);
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  // next goes in by address and the reader moves it past the slots it fills, so tests save it
  // beforehand and compare afterwards to see how much was made.
  int read(tag_t f) { return get_thicken_sheet_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  // Gives null for a slot without a record or with a kind other than 12, so callers assert on the
  // pointer before they read its offsets.
  const gco::pofst* prim_at(int i) {
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    if (!p || p->kind != 12) return nullptr;
    EXPECT_EQ(header_type(i), 29);
    return static_cast<const gco::pofst*>(p->prim);
  }
};

TEST_F(thicken_reader, a_thickened_sheet_is_an_offset_of_its_sheet_read_once) {
  const tag_t first = thicken("ta=0", "tb=2.5");
  ASSERT_EQ(read(first), 0);
  // The feature is tied to the primitive, which is the last slot filled; the sheet's own body sits
  // in an earlier slot.
  EXPECT_EQ(feat[1].gco_id, next - 1);
  const gco::pofst* p = prim_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->offset1, 0.0);
  EXPECT_STREQ(p->offset1_exp, "ta=0");
  EXPECT_EQ(p->offset2, 2.5);
  EXPECT_STREQ(p->offset2_exp, "tb=2.5");
  // sheet_id is a slot index, while the id held in that slot is the NX tag. The two checks below
  // follow the link from primitive to slot to NX sheet.
  const int body = p->sheet_id;
  ASSERT_EQ(header_type(body), GCO_OSOLID);
  EXPECT_EQ(slots()[body].id, static_cast<int>(sheet));
  EXPECT_EQ(slots()[body].header->subordinate, 'g');
  // A second thicken of the same sheet finds the body again.
  const int at = next;
  const tag_t second = thicken("tc=1", "td=3");
  ASSERT_EQ(read(second), 0);
  // One more slot means just the new primitive was added. Reading the sheet again would also have
  // added a second body, and sheet_id below would name that one instead of the first.
  EXPECT_EQ(next, at + 1);
  ASSERT_NE(prim_at(next - 1), nullptr);
  EXPECT_EQ(prim_at(next - 1)->sheet_id, body);
  EXPECT_STREQ(prim_at(next - 1)->offset2_exp, "td=3");
}

// A feature without expressions keeps NX's offset texts.
TEST_F(thicken_reader, offsets_without_expressions_keep_their_texts) {
  const tag_t f = thicken("ta=0", "tb=2.5");
  ASSERT_EQ(nxk_fault("UF_MODL_ask_exps_of_feature", 1, 990002, 0), 0);
  ASSERT_EQ(read(f), 0);
  const gco::pofst* p = prim_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->offset1_exp, "ta=0");
  // The value still arrives as 2.5 although the expressions can't be asked, so neither the number
  // nor the text depends on that call succeeding.
  EXPECT_EQ(p->offset2, 2.5);
  EXPECT_STREQ(p->offset2_exp, "tb=2.5");
}

// A thicken holding one expression (its second taken out of the saved part): the first
// offset names it, the second keeps NX's text and no second expression is asked.
TEST_F(thicken_reader, one_expression_names_the_first_offset_only) {
  const tag_t f = thicken("ta=0", "tb=2.5");
  ASSERT_EQ(UF_PART_save(), 0);
  // The status call is made just for its trace in the call log, which names the object as "#" and
  // its pid. Dropping the first character leaves the bare pid that the saved part's lines use, so
  // "#12" would give "12".
  UF_OBJ_ask_status(f);
  const std::string pid = args_of("UF_OBJ_ask_status").back().substr(1);
  std::ifstream in(path("p.prt"));
  std::string out, line;
  int edited = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // "G <pid> FEATURE 2 36 1 4 <body> <e1> <e2> <sheet> ...": drop <e2>.
    if (w.size() > 10 && w[0] == "G" && w[1] == pid && w[4] == "36" && w[6] == "4") {
      // Word 6 counts the references that start at word 7: body, e1, e2, sheet. Erasing word 9
      // removes e2 and the count goes from 4 to 3 to match; with the old count the word after the
      // sheet would be taken as a reference.
      w[6] = "3";
      w.erase(w.begin() + 9);
      ++edited;
    }
    for (size_t i = 0; i < w.size(); ++i) out += (i ? " " : "") + w[i];
    out += "\n";
  }
  in.close();
  // Exactly one line must have matched. With none the test would reopen an unchanged part, and
  // with more it would have altered another record.
  ASSERT_EQ(edited, 1);
  // The part is closed before its file is rewritten, so that the open below loads the edited text
  // and not the part still held in the session.
  ASSERT_EQ(UF_PART_close_all(), 0);
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before NX opens it.
  std::ofstream(path("p.prt"), std::ios::binary | std::ios::trunc) << out;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0) << log();
  UF_PART_free_load_status(&st);
  // The tag f belongs to the closed part, so the feature is looked up again by its type. The cycle
  // starts from tag 0 and ends when NX hands back 0.
  tag_t opened = 0;
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) == 0 && t;) {
    char* type = nullptr;
    UF_MODL_ask_feat_type(t, &type);
    if (std::string(type) == "THICKEN_SHEET") opened = t;
    UF_free(type);
  }
  ASSERT_NE(opened, 0);
  int n = 0;
  tag_t* exps = nullptr;
  // Confirms that the edit had its effect before the reader is tried: the reopened feature must
  // own one expression, or the checks below would prove nothing about that case.
  ASSERT_EQ(UF_MODL_ask_exps_of_feature(opened, &n, &exps), 0);
  UF_free(exps);
  ASSERT_EQ(n, 1);
  feat[1].ug_tag = opened;
  ASSERT_EQ(read(opened), 0) << log();
  const gco::pofst* p = prim_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->offset1_exp, "ta=0");
  EXPECT_EQ(p->offset2, 0.0);
  EXPECT_STREQ(p->offset2_exp, "0.0");
  // Expressions are numbered from 0 in this message, so expression 1 is the second one. Its
  // absence from the log shows that the reader went by the count and didn't try an index past the
  // end.
  EXPECT_EQ(log().find("Failure to ask expression 1"), std::string::npos);
}

TEST_F(thicken_reader, without_references_or_parameters_nothing_is_made) {
  const tag_t f = thicken("ta=0", "tb=2.5");
  const int at = next;
  // The fault is used up by one failing call, so the second read gets its references and fails on
  // the parameters alone. The results differ: missing references give -1, missing parameters give
  // 0, and neither read takes a slot.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(read(f), -1);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_thicken_sheet_parms", 1, 990002, 0), 0);
  EXPECT_EQ(read(f), 0);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, 0);
}

}  // namespace

namespace {

// Flanges, through-curve bodies, subdivided faces and sewn bodies on the fixture block (the
// stand-in's fixture features), copied bodies against a detail slot of the block.
struct body_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  tag_t line = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    single_feature_mode = 0;
    nx_curve_line l;
    // The line lies at z = 40, clear of the block whose top is at z = 30. Tests pass it where a
    // feature needs an input that is not a face.
    l.start_point[2] = l.end_point[2] = 40;
    l.end_point[0] = 10;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  }
  void TearDown() override {
    single_feature_mode = 0;
    // The read state and the solid lists are globals that copied_body fills, so they are emptied
    // here for the derived fixture as well.
    reset_ug_read_state();
    reset_ug_solid_lists();
    feature_reader_fixture::TearDown();
  }
  tag_t fixture(int kind, tag_t on, std::vector<tag_t> inputs, std::vector<double> reals) {
    tag_t f = 0;
    EXPECT_EQ(nxk_make_body_feature(part, kind, on, inputs, reals, &f), 0);
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  // Goes from the NX face to its Parasolid tag and searches the slots below next for that tag. A
  // face that was never read gives -1.
  int slot_of(tag_t nx_face) {
    int ps = 0;
    UF_PS_ask_ps_tag_of_object(nx_face, &ps);
    return find_face_by_ps_tag(ps, slots(), next);
  }
  // Every vertex of face slot `id`'s loops has coordinate `axis` equal to v.
  bool face_on(int id, int axis, double v) {
    if (header_type(id) != GCO_FACE) return false;
    const auto* f = static_cast<const gco::face*>(slots()[id].record);
    // nedges holds one count per loop and edgeptr lists the edges of all loops one after another,
    // so the sum is the length to walk. A rectangle with one loop of 4 edges gives 4; a hole with
    // 1 edge would make it 5.
    int n = 0;
    for (int l = 0; l < f->ndom; ++l) n += f->nedges[l];
    for (int k = 0; k < n; ++k) {
      const int e = f->edgeptr[k];
      if (e < 0 || e >= next || header_type(e) != GCO_EDGE) return false;
      for (int x : static_cast<const gco::edge*>(slots()[e].record)->vertid)
        if (x < 0 || x >= next || header_type(x) != GCO_VERTEX ||
            std::fabs(static_cast<const gco::vertex*>(slots()[x].record)->org[axis] - v) > 1e-9)
          return false;
    }
    // A face with no edges passes the loop above without a single comparison, so at least three
    // edges are required before the answer is true.
    return n >= 3;
  }
  const gco::psol* psol_at(int i) {
    return header_type(i) == GCO_PSOL ? static_cast<const gco::psol*>(slots()[i].record) : nullptr;
  }
  // Looks in the session report for a feature whose suppression was left changed, and adds the
  // whole report to the test output when there is one.
  bool suppression_changed() {
    const std::string r = nxk_session_report();
    const bool changed = r.find("suppression changed") != std::string::npos;
    if (changed) ADD_FAILURE() << r;
    return changed;
  }
};

// The attachment face goes in as the last input and must come out as the last face of the body.
// The read ends with two slots, the body at next - 2 and the volume primitive at next - 1.
TEST_F(body_readers, a_four_face_flange_is_a_five_face_body_with_its_attachment_face_last) {
  const std::vector<tag_t> own = {face(1, 0, 0), face(-1, 0, 0), face(0, 1, 0), face(0, -1, 0)};
  const tag_t attach = face(0, 0, 1);
  std::vector<tag_t> inputs = own;
  inputs.push_back(attach);
  const tag_t f = fixture(NXK_FEATURE_FLANGE, body, inputs, {4});
  const int first = next;
  ASSERT_EQ(get_flange_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0) << log();
  const int b = next - 2;
  ASSERT_EQ(header_type(b), GCO_BSOLID);
  EXPECT_EQ(slots()[b].id, 0);
  const auto* s = static_cast<const gco::bsolid*>(slots()[b].record);
  ASSERT_EQ(s->nshells, 1);
  ASSERT_EQ(s->nfaces[0], 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->faceid[i], slot_of(own[static_cast<size_t>(i)])) << i;
  EXPECT_EQ(s->faceid[4], slot_of(attach));
  // By their geometry: +X, -X, +Y, -Y of the 10 x 20 x 30 block, the top last.
  EXPECT_TRUE(face_on(s->faceid[0], 0, 10));
  EXPECT_TRUE(face_on(s->faceid[1], 0, 0));
  EXPECT_TRUE(face_on(s->faceid[2], 1, 20));
  EXPECT_TRUE(face_on(s->faceid[3], 1, 0));
  EXPECT_TRUE(face_on(s->faceid[4], 2, 30));
  // The links must hold both ways: the body lists its faces, and each face names the body's slot
  // in solid. The vertices added by this read are checked for the same link below.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<const gco::face*>(slots()[s->faceid[i]].record)->solid, b);
  int vertices = 0;
  for (int i = first; i < b; ++i)
    if (header_type(i) == GCO_VERTEX) {
      ++vertices;
      EXPECT_EQ(static_cast<const gco::vertex*>(slots()[i].record)->solid, b) << i;
    }
  // Without this count the loop would also pass if the read had made no vertices at all.
  EXPECT_GT(vertices, 0);
  // The volume primitive after it is the feature's.
  const gco::psol* p = psol_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 14);
  EXPECT_EQ(p->prim_id, b);
  EXPECT_EQ(slots()[next - 1].id, static_cast<int>(f));
  EXPECT_EQ(feat[1].gco_id, next - 1);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_FALSE(suppression_changed());
}

// A face NX will not describe is left out of the body rather than named by a bad id.
TEST_F(body_readers, an_unreadable_flange_face_is_left_out_of_its_body) {
  // The fault is bound to this one face's tag, so the other three are described as usual. Four
  // inputs give a body of three faces, with the attachment face still last at index 2.
  const tag_t lost = face(-1, 0, 0), attach = face(0, 0, 1);
  const tag_t f = fixture(NXK_FEATURE_FLANGE, body, {face(1, 0, 0), lost, face(0, 1, 0), attach}, {3});
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_type_and_subtype", lost, 990002), 0);
  ASSERT_EQ(get_flange_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0) << log();
  const auto* s = static_cast<const gco::bsolid*>(slots()[next - 2].record);
  ASSERT_EQ(header_type(next - 2), GCO_BSOLID);
  ASSERT_EQ(s->nfaces[0], 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(header_type(s->faceid[i]), GCO_FACE) << i;
  EXPECT_EQ(s->faceid[2], slot_of(attach));
  EXPECT_EQ(slot_of(lost), -1);
}

TEST_F(body_readers, a_flange_without_its_attachment_face_or_restore_says_so) {
  // The line stands in the last place, where the attachment face is expected.
  const tag_t no_attach = fixture(NXK_FEATURE_FLANGE, body, {face(1, 0, 0), line}, {1});
  const int at = next;
  EXPECT_EQ(get_flange_info(no_attach, 4, 1, feat.data(), 3, slots(), &next, block.capacity), -1);
  EXPECT_NE(log().find("<FEAT> - Error getting parent attachment face id for FLANGE"), std::string::npos);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(get_flange_info(no_attach, 4, 1, feat.data(), 3, slots(), &next, block.capacity), -1);
  // This message says "face for" where the earlier one says "face id for", so neither search can
  // be satisfied by the other failure's line.
  EXPECT_NE(log().find("<FEAT> - Error getting parent attachment face for FLANGE"), std::string::npos);
  EXPECT_EQ(next, at);
  // NX refusing to bring the flange back leaves it marked suppressed, for the final reset.
  const tag_t f = fixture(NXK_FEATURE_FLANGE, body, {face(1, 0, 0), face(0, 0, 1)}, {1});
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, 990002, 0), 0);
  ASSERT_EQ(get_flange_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  EXPECT_EQ(feat[1].suppressed, 1);
}

TEST_F(body_readers, a_through_curve_body_is_read_once_and_a_solid_gets_a_volume_primitive) {
  const tag_t first = fixture(NXK_FEATURE_THRU_CURVE, body, {line}, {});
  ASSERT_EQ(get_thru_curve_info(first, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0) << log();
  const gco::psol* p = psol_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 14);
  const int b = p->prim_id;
  ASSERT_EQ(header_type(b), GCO_BSOLID);
  // Here the body slot carries the NX body's tag, which lets a later feature find it again; the
  // flange's body is made up from faces and carries 0.
  EXPECT_EQ(slots()[b].id, static_cast<int>(body));
  EXPECT_EQ(slots()[b].header->subordinate, 'g');
  EXPECT_EQ(feat[1].gco_id, next - 1);
  // A second feature of the same body finds it again.
  const int at = next;
  const tag_t second = fixture(NXK_FEATURE_THRU_CURVE, body, {line}, {});
  ASSERT_EQ(get_thru_curve_info(second, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  EXPECT_EQ(next, at + 1);
  ASSERT_NE(psol_at(at), nullptr);
  EXPECT_EQ(psol_at(at)->prim_id, b);
  // Without references: -1, even with the body found.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(get_thru_curve_info(second, 4, 1, feat.data(), 3, slots(), &next, block.capacity), -1);
  EXPECT_EQ(next, at + 1);
}

TEST_F(body_readers, a_through_curve_sheet_has_no_primitive_and_a_body_not_read_none) {
  tag_t sheet = 0;
  ASSERT_EQ(UF_MODL_extract_face(face(0, 0, 1), 0, &sheet), 0);
  const tag_t f = fixture(NXK_FEATURE_THRU_CURVE, sheet, {line}, {});
  // No room for the body: nothing found after the read, so no primitive on a stale id.
  const int at = next;
  // The 3 is a marker: if it is still there after the failed read, the reader didn't touch the
  // entry. The capacity of next + 1 leaves one free slot, too few for a sheet with its faces and
  // edges.
  feat[1].gco_id = 3;
  EXPECT_EQ(get_thru_curve_info(f, 4, 1, feat.data(), 3, slots(), &next, next + 1), -1);
  for (int i = at; i < next; ++i) EXPECT_NE(header_type(i), GCO_PSOL) << i;
  EXPECT_EQ(feat[1].gco_id, 3);
  const int after = next;
  ASSERT_EQ(get_thru_curve_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0) << log();
  // For a sheet, gco_id names the open solid itself, since there is no primitive in between to
  // name.
  const int s = feat[1].gco_id;
  ASSERT_EQ(header_type(s), GCO_OSOLID);
  EXPECT_EQ(slots()[s].id, static_cast<int>(sheet));
  for (int i = after; i < next; ++i) EXPECT_NE(header_type(i), GCO_PSOL) << i;
}

TEST_F(body_readers, a_subdivided_face_reads_its_face_and_makes_nothing_else) {
  const tag_t top = face(0, 0, 1);
  const tag_t f = fixture(NXK_FEATURE_SUBDIVIDE_FACE, body, {top, line}, {2, 0, 0, 1});
  const int at = next;
  ASSERT_EQ(get_subdivide_face_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0) << log();
  // A slot at or above the old next proves that the top face was read by this call and wasn't
  // there before.
  EXPECT_GE(slot_of(top), at);
  for (int i = at; i < next; ++i) EXPECT_NE(header_type(i), GCO_PSOL) << i;
  EXPECT_EQ(feat[1].gco_id, 0);
  // Refused parameters still read; no references do not.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_subdiv_face_parms", 1, 990002, 0), 0);
  EXPECT_EQ(get_subdivide_face_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), 0);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(get_subdivide_face_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity), -1);
  EXPECT_NE(log().find("<FEAT> - Error getting parent refs for SUBDIVIDE_FACE"), std::string::npos);
}

TEST_F(body_readers, a_sewn_body_goes_to_the_feature_body_reader) {
  // The variable is set around the one call, and the result is kept in a local so that the
  // variable is unset again before a check can end the test.
  setenv("QVL_DEBUG", "1", 1);
  const int result = get_sew_info(block_feature, 4, 1, feat.data(), 3, slots(), &next, block.capacity);
  unsetenv("QVL_DEBUG");
  EXPECT_EQ(result, 0);
  EXPECT_NE(log().find("<FEAT> -     body id (" + std::to_string(body) + ") is a SOLID body"), std::string::npos)
      << log();
  // The block read as the feature's body, a volume primitive on it.
  const gco::psol* p = psol_at(feat[1].gco_id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 14);
  ASSERT_EQ(header_type(p->prim_id), GCO_BSOLID);
  EXPECT_EQ(slots()[p->prim_id].id, static_cast<int>(body));
  // The primitive carries the body's tag here, unlike the flange's primitive, which carries the
  // feature's own tag.
  EXPECT_EQ(slots()[feat[1].gco_id].id, static_cast<int>(body));
}

// The copied bodies: a detail at slot 5 (id 905) for body 777 of part_struc.
struct copied_body : body_readers {
  void SetUp() override {
    body_readers::SetUp();
    slots()[5].header = create_entity_header(600, GCO_DETAIL, 1, 'm', 'y', 'y', 'n');
    slots()[5].id = 905;
    ug_part_struc p;
    p.body_tag = 777;
    p.gco_detail_id = 5;
    // The entry sits behind a blank one, so the lookup has to match on the body tag and can't just
    // take the first. The chain is tool_ref 777, then the entry with body_tag 777, then slot 5.
    ug_read_state.part_struc = {ug_part_struc{}, p};
    feat[1].tool_ref = 777;
    std::snprintf(feat[1].fname, sizeof feat[1].fname, "COPY(4)");
    ug_extract_body e;
    e.extract_tag = block_feature;
    // The entry goes in without a detail id, the state in which an extract can't be placed yet.
    ug_solid_lists.extract_bodies.push_back(e);
  }
  int extract() {
    return get_extract_body_info(body, block_feature, 4, 1, feat.data(), 3, slots(), &next, block.capacity);
  }
  int promote() { return get_promotion_info(body, block_feature, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  const gco::ditto* ditto_at(int i) {
    return header_type(i) == GCO_DITTO ? static_cast<const gco::ditto*>(slots()[i].record) : nullptr;
  }
};

TEST_F(copied_body, an_extract_needs_its_detail_while_a_promotion_takes_it_from_the_part_list) {
  const int at = next;
  // The order of calls carries this test: the extract is refused first, the promotion then writes
  // detail 5 into the shared extract entry, and the same extract call succeeds afterwards.
  EXPECT_EQ(extract(), -1);
  EXPECT_NE(log().find("<FEAT> - Error - No gco detail id for EXTRACT_BODY 'COPY(4)'"), std::string::npos);
  EXPECT_EQ(next, at);
  ASSERT_EQ(promote(), 0) << log();
  const gco::ditto* d = ditto_at(at);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->detail_id, 5);
  EXPECT_EQ(d->scale, 1.0);
  // The first nine numbers are a 3 x 3 identity and the last three a zero shift, so the copy is
  // placed exactly where its detail lies.
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d->transform[i], identity[i]) << i;
  EXPECT_EQ(slots()[at].id, static_cast<int>(body));
  EXPECT_EQ(ug_solid_lists.extract_bodies[0].detail_id, 5);
  EXPECT_EQ(ug_solid_lists.extract_bodies[0].ditto_id, at);
  EXPECT_EQ(feat[1].gco_id, at);
  // With its detail known, the extract is placed too: under the body's own tag, or under
  // the occurrence the solids table gives the body.
  ASSERT_EQ(extract(), 0);
  EXPECT_EQ(slots()[next - 1].id, static_cast<int>(body));
  // The first entry belongs to no body and must be passed over; the second matches the body, so
  // the slot's id changes from the body's tag to 1234.
  solid_table.entries = {ug_solid_entry{4321, 0, 1}, ug_solid_entry{1234, body, 1}};
  ASSERT_EQ(extract(), 0);
  ASSERT_NE(ditto_at(next - 1), nullptr);
  EXPECT_EQ(ditto_at(next - 1)->detail_id, 5);
  EXPECT_EQ(slots()[next - 1].id, 1234);
}

TEST_F(copied_body, a_copy_without_entry_or_detail_places_nothing) {
  const int at = next;
  ug_read_state.part_struc[1].body_tag = 778;
  EXPECT_EQ(promote(), -1);
  EXPECT_NE(log().find("No matching detail id"), std::string::npos);
  // The part list naming a slot that holds no detail.
  ug_read_state.part_struc[1].body_tag = 777;
  ug_read_state.part_struc[1].gco_detail_id = 6;
  EXPECT_EQ(promote(), -1);
  // A slot index beyond those filled so far must be refused just like a filled slot of the wrong
  // type.
  ug_read_state.part_struc[1].gco_detail_id = next + 3;
  EXPECT_EQ(promote(), -1);
  // With the list empty the extract fails earlier than in the test above, and its message says
  // that the body is not yet processed instead of lacking a detail id.
  ug_solid_lists.extract_bodies.clear();
  EXPECT_EQ(extract(), -1);
  EXPECT_NE(log().find("<FEAT> - Error - EXTRACT_BODY 'COPY(4)' not yet processed"), std::string::npos);
  // One check covers all four refusals, since a slot taken by any of them would have moved next.
  EXPECT_EQ(next, at);
}

}  // namespace
