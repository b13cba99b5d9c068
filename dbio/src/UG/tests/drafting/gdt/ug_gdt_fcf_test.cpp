// Feature control frames on written box faces: rows of one characteristic make one frame,
// another characteristic goes on the same feature, the decimal comma preference, datum
// references, and the frames that cannot be identified.

#include "dbio/src/UG/drafting/gdt/gdt_fcf.h"
#include "dbio/src/UG/drafting/gdt/gdt_appended_text.h"
#include "dbio/src/UG/drafting/gdt/gdt_display_instance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// A frame row: the characteristic symbol, then the tolerance cell.
gco::Gco_char_block2* row_text(int symbol, const std::string& tolerance) {
  gco::stxt* s = dimtext::stxt(" ");
  s->string->gco_chars[0] = symbol;
  return dimtext::block({s, dimtext::stxt(tolerance)});
}

struct gdt_fcf : ug_fixture {
  tag_t part = 0;
  std::vector<tag_t> faces;
  ugtest::fixture_block fb;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    char* len[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t blk = 0, body = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
    nx_list_p l = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    faces.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &faces[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&l);
    ASSERT_GE(faces.size(), 2u);
    fb.put(3, 30, GCO_FACE, create_face(0)).second_id = static_cast<int>(faces[0]);
    fb.put(4, 40, GCO_FACE, create_face(0)).second_id = static_cast<int>(faces[1]);
    nxk_clear_calls();
    run_status.write_status = 0;
  }
  // Frame annotation at slot 9: rows of the symbols, tolerances 0.1, 0.2, ...
  gco_slot& frame(const std::vector<int>& symbols, std::initializer_list<relation_value> rels) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 10;
    d->nvals = static_cast<int>(symbols.size());
    d->value = new double[symbols.size()];
    for (size_t i = 0; i < symbols.size(); ++i) {
      append_dim2_text(d, row_text(symbols[i], "0." + std::to_string(i + 1)));
      d->value[i] = 0.1 * static_cast<double>(i + 1);
    }
    if (fb.b.slots[9].header) delete_gco_entity(fb.b.slots, 9);  // a slot put again
    gco_slot& s = fb.put(9, 90, GCO_DIMENSION2, d);
    s.rels = create_relations_1700(rels);
    return s;
  }
  std::string saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::ifstream in(path("t.prt"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The characteristic of each frame of the feature, in creation order.
  std::vector<int> types_of(tag_t feature) {
    int n = 0;
    tag_t* fcfs = nullptr;
    EXPECT_EQ(UF_GDT_ask_fcf_tags(feature, &n, &fcfs), 0);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      nx_gdt_fcf* parms = nullptr;
      EXPECT_EQ(UF_GDT_ask_fcf_parms(fcfs[i], &parms), 0);
      if (parms) out.push_back(parms->characteristic);
      UF_GDT_free(UF_GDT_FCF, parms);
    }
    UF_free(fcfs);
    return out;
  }
};

TEST_F(gdt_fcf, RowsOfOneCharacteristicMakeOneFrame) {
  // Flatness twice, then straightness: one frame of two rows, then one added.
  frame({157, 157, 163}, {{1022, 'k', 3}});
  const std::vector<int> list = {9};
  int group = 1, row = 1;
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, list, 0, &group, &row), 0);
  EXPECT_EQ(row, 2);    // the last row used
  EXPECT_EQ(group, 3);  // the group of the next row
  ASSERT_EQ(args_of("UF_GDT_create_fcf").size(), 1u);
  int n = 0;
  tag_t* features = nullptr;
  ASSERT_EQ(UF_GDT_ask_features_of_face(faces[0], &n, &features), 0);
  ASSERT_EQ(n, 1);
  const tag_t feature = features[0];
  UF_free(features);
  EXPECT_EQ(types_of(feature), std::vector<int>{6});
  row = 3;
  nxk_clear_calls();
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, list, 0, &group, &row), 0);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(group, 4);
  EXPECT_TRUE(args_of("UF_GDT_create_fcf").empty());
  ASSERT_EQ(args_of("UF_GDT_add_fcf").size(), 1u);
  EXPECT_EQ(types_of(feature), (std::vector<int>{6, 12}));
  // As stored: the new feature named by the face's gco id, of the plane type; the frames'
  // characteristic, row count, zone, value type and material of each row, and tolerances.
  const std::string prt = saved();
  for (const char* part_of : {"2\"#3\" 1\" \" 0\"\" 0 8 ", " 26 6 2 0 0 0 4 4 ", " 2 0.1 0.2 ",
                              " 14 12 1 0 0 0 4 4 ", " 1 0.3"}) {
    SCOPED_TRACE(part_of);
    EXPECT_NE(prt.find(part_of), std::string::npos);
  }
}

TEST_F(gdt_fcf, CommaPreferenceFollowsTheToleranceCell) {
  struct row {
    std::vector<std::string> cells;  // after the symbol cell
    int pref;
  };
  for (const row& r : {row{{"0,1"}, 2}, row{{"0.1"}, 1}, row{{"0,1", "A"}, 2},
                       row{{"0.1", "A,"}, 1}, row{{}, 2}}) {
    SCOPED_TRACE(r.cells.empty() ? "" : r.cells[0]);
    gco_slot& a = frame({157}, {{1022, 'k', 3}});
    auto* d = fb.rec<gco::dimension2>(9);
    gco::Gco_char_block2* t = d->text[0];
    // Rebuild the row: one sub-text only when there are no cells (the comma then in it).
    for (int k = 1; k < t->nstxt; ++k) free_dim2_stxt(&t->stxt[k]);
    t->nstxt = 1;
    if (r.cells.empty()) {  // the symbol and a comma tolerance in the one sub-text
      free_dim2_stxt(&t->stxt[0]);
      t->stxt[0] = dimtext::stxt(" 0,1");
      t->stxt[0]->string->gco_chars[0] = 157;
    }
    for (const std::string& c : r.cells) append_dim2_stxt(t, dimtext::stxt(c));
    (void)a;
    int group = 1, row_no = 1;
    ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row_no), 0);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1], dia[NXK_DRF_SYMBOL_BUFSIZE + 1];
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
    EXPECT_EQ(mpi[16], r.pref);
  }
}

TEST_F(gdt_fcf, MaterialConditionsAndDatumReferences) {
  // A datum feature A on face 4 referenced by the row; the tolerance cell's last material
  // symbol gives the row's material.
  struct row {
    int mark;
    const char* stored;  // zone, two fields, value type, material, then the first reference
  };
  for (const row& r : {row{168, " 0 0 0 4 2 5201 0 "}, row{167, " 0 0 0 4 0 5201 0 "},
                       row{169, " 0 0 0 4 1 5201 0 "}, row{0, " 0 0 0 4 4 5201 0 "}}) {
    SCOPED_TRACE(r.mark);
    gco::dimension2* dd = create_dimension2(0);
    dd->dim_type = 11;
    dd->sub_type = 11111;
    append_dim2_text(dd, dimtext::block({dimtext::stxt("A")}));
    if (fb.b.slots[7].header) delete_gco_entity(fb.b.slots, 7);
    gco_slot& datum = fb.put(7, 70, GCO_DIMENSION2, dd);
    datum.rels = create_relations_1700({{1022, 'k', 4}});
    datum.second_id = -1;
    frame({157}, {{1022, 'k', 3}, {1023, 'k', 7}});
    if (r.mark) {
      gco::stxt* cell = fb.rec<gco::dimension2>(9)->text[0]->stxt[1];
      cell->string->gco_chars[cell->string->nchars - 1] = r.mark;
    }
    int group = 1, row_no = 1;
    nxk_clear_calls();
    ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row_no), 0);
    EXPECT_EQ(args_of("UF_GDT_create_datum_identifier").size(), 1u);
    EXPECT_GT(datum.second_id, 0);
    EXPECT_NE(saved().find(r.stored), std::string::npos);
    ASSERT_EQ(UF_OBJ_delete_object(static_cast<tag_t>(datum.second_id)), 0);
  }
}

TEST_F(gdt_fcf, UnidentifiedFramesBecomeDatums) {
  struct row {
    const char* what;
    int face;
    int symbol;
    const char* message;
  };
  fb.b.slots[4].second_id = -999;
  for (const row& r : {row{"unwritten face", 4, 157, "tolerance feature"},
                       row{"unlisted symbol", 3, 65, "tolerance type"}}) {
    SCOPED_TRACE(r.what);
    gco_slot& a = frame({r.symbol}, {{1022, 'k', r.face}});
    int group = 1, row_no = 1;
    EXPECT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row_no), -1);
    EXPECT_TRUE(logged(std::string("Error : Failure to identify ") + r.message +
                       " for gco id 9\n"));
    EXPECT_EQ(a.rels, nullptr);
    ASSERT_EQ(fb.rec<gco::dimension2>(9)->ndatum, 1);
    EXPECT_EQ(fb.rec<gco::dimension2>(9)->datum[0]->he_id, r.face);
    EXPECT_TRUE(args_of("UF_GDT_create_fcf").empty());
  }
}

// Texts away from the frame row become its appended texts, above or below; texts within
// the row's height and texts without characters do not.
TEST_F(gdt_fcf, TextsAboveAndBelowTheRowAreAppended) {
  frame({157}, {{1022, 'k', 3}});
  auto* d = fb.rec<gco::dimension2>(9);
  gco::stxt* empty = dimtext::stxt("");
  append_dim2_text(d, dimtext::block({dimtext::stxt("2X"), empty, dimtext::stxt("<A>")}, 0, 8));
  append_dim2_text(d, dimtext::block({dimtext::stxt("NEAR")}, 0, 3));  // within 3.5
  append_dim2_text(d, dimtext::block({dimtext::stxt("BELOW")}, 0, -8));
  append_dim2_text(d, dimtext::block({dimtext::stxt("")}, 0, -16));
  int group = 1, row = 1;
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row), 0);
  const std::vector<std::string> calls = args_of("UF_GDT_set_appended_text");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find(",0,1"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find(",1,1"), std::string::npos) << calls[1];
  const std::string prt = saved();
  EXPECT_NE(prt.find("2X$<A$>"), std::string::npos) << prt;
  EXPECT_NE(prt.find("BELOW"), std::string::npos);
  EXPECT_EQ(prt.find("NEAR"), std::string::npos);
}

TEST_F(gdt_fcf, AppendedTextNeedsAFrameRow) {
  dimtext::dim plain;
  plain.add(dimtext::block({dimtext::stxt("A")}, 0, 0));
  plain.add(dimtext::block({dimtext::stxt("B")}, 0, 10));
  EXPECT_EQ(set_gdt_appended_text_ug(plain.d, 1), -1);
  EXPECT_EQ(set_gdt_appended_text_ug(nullptr, 1), -1);
  EXPECT_TRUE(args_of("UF_GDT_set_appended_text").empty());
}

// A display instance of a written frame's feature, only with QV_CREATE_DISPLAY_INSTANCE:
// origin the text's, attach point M·A (A the symbol, else the attachment's point nearest
// M·O), the WCS given back and the text's coordinate system deleted on every path.
TEST_F(gdt_fcf, DisplayInstancesOnlyWithTheVariable) {
  frame({157}, {{1022, 'k', 3}});
  auto* d = fb.rec<gco::dimension2>(9);
  gco::Gco_char_block2* t = d->text[0];
  const double m[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t->orient[r][c] = m[r][c];
  t->origin[0] = 4;
  t->origin[1] = 2;
  t->origin[2] = 1;
  nx_curve_line l;
  l.end_point[0] = 10;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  int group = 1, row_no = 1;
  ASSERT_EQ(create_gdt_fcf_ug(&fb.b, fb.b.count, {9}, 0, &group, &row_no), 0);
  EXPECT_TRUE(args_of("UF_GDT_create_instance").empty());
  EXPECT_EQ(create_gdt_display_instance_ug(&fb.b, 9, static_cast<int>(line), 1, 5), 0);
  int n = 0;
  tag_t* features = nullptr;
  ASSERT_EQ(UF_GDT_ask_features_of_face(faces[0], &n, &features), 0);
  ASSERT_EQ(n, 1);
  const tag_t feature = features[0];
  UF_free(features);

  env("QV_CREATE_DISPLAY_INSTANCE", "");
  auto csys_count = [&] {
    int k = 0;
    for (tag_t c = 0; UF_OBJ_cycle_objs_in_part(part, UF_coordinate_system_type, &c) == 0 && c;) ++k;
    return k;
  };
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  const int csys_before = csys_count();
  struct row {
    const char* what;
    bool symbol;
    const char* fault;
    const char* attach_point;  // as the part file holds it, after the origin
  } rows[] = {{"nearest point of the line", false, nullptr, " 4 2 1 0 -2 0"},
              {"terminator symbol", true, nullptr, " 4 2 1 3 -1 1"},
              {"instance refused", false, "UF_GDT_create_instance", nullptr},
              {"wcs not asked", false, "UF_CSYS_ask_wcs", nullptr}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.symbol) {
      d->nsymbols = 1;
      d->term_symbols = new gco::dim2_symbol*[1];
      d->term_symbols[0] = new gco::dim2_symbol;
      d->term_symbols[0]->position = {1, 3};
    }
    if (r.fault) {
      ASSERT_EQ(nxk_fault(r.fault, 1, 990002, 0), 0);
    }
    run_status.write_status = 0;
    nxk_clear_calls();
    const int inst = create_gdt_display_instance_ug(&fb.b, 9, static_cast<int>(line), feature, 5);
    tag_t now = 0;
    ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
    EXPECT_EQ(now, wcs);
    EXPECT_EQ(csys_count(), csys_before);
    if (r.fault) {
      EXPECT_EQ(inst, -1);
      EXPECT_EQ(run_status.write_status, std::string(r.fault) == "UF_CSYS_ask_wcs" ? 1 : 0);
      continue;
    }
    ASSERT_GT(inst, 0);
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(static_cast<tag_t>(inst), &type, &subtype), 0);
    EXPECT_EQ(type, 248);
    EXPECT_TRUE(logged("Csys restored to original and dim2 csys deleted"));
    int shown = 0;
    ASSERT_EQ(UF_GDT_ask_instance_display(&shown), 0);
    EXPECT_EQ(shown, 1);
    const std::string prt = saved();
    EXPECT_NE(prt.find(r.attach_point), std::string::npos) << prt;
    ASSERT_EQ(UF_OBJ_delete_object(static_cast<tag_t>(inst)), 0);
  }
  EXPECT_TRUE(args_of("UF_GDT_create_instance").empty());  // the last: the WCS unknown
}

}  // namespace
