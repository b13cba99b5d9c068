// The slot dump and the object dumps of points, facetted solids, materials, constrained
// point sets, composite curves, axis systems, dittos, vertices and edges, line for line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/detail.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "gco/slot_dump.h"
#include "support/record_test_log.h"

namespace {

// Closing line of the header block. The material dump ends with the same text, but its
// expectations spell that out, so a change here does not reach them.
const char* const kHeaderEnd = "---------------------- END ---------------------------\n";

// The first lines of a slot dump. The blanks before the line breaks belong to the format, as the
// tests compare the text exactly.
std::string slot_lines(int id, int second_id) {
  return "----------- GCO_DATA OBJECT ----------- \n \n<int>     he_id  " + std::to_string(id) +
         "\n \n \n<int>     tg_id  " + std::to_string(second_id) + "\n \n";
}

// The header block of a model entity on layer 12, status y, visible n, standalone.
std::string header_lines(int type) {
  // The fixed values here mirror the arguments in header_of: layer 12, realm m, status y, visible
  // n, usage n. Change one and the other must follow. The realm id is not passed there, so '0' is
  // what the header holds without it.
  return "----------- GCO HEADER OBJECT STRUCTURE -----------\n<int>\t hd->entity_type = " +
         std::to_string(type) +
         "\n<long>\t hd->layer_number = 12\n<char>\t hd->realm = m\n<int>\t hd->realm_id = '0'\n"
         "<char>\t hd->status = 'y'\n<char>\t hd->visible = 'n'\n<char>\t hd->usage = n\n" +
         kHeaderEnd;
}

// The caller owns the header and releases it with free_entity_header.
entity_header* header_of(int type) { return create_entity_header(600, type, 12, 'm', 'y', 'n', 'n'); }

// The slot dump of a slot with the header of the type and the record, ids 70 and 71.
std::string dumped_slot(int type, void* record) {
  // The header is made and freed here, but the record stays the caller's: most tests pass the
  // address of a local object, which must not be freed.
  gco_slot s;
  s.id = 70;
  s.second_id = 71;
  s.header = header_of(type);
  s.record = record;
  // The log is opened after the slot is filled and just before the dump, so it holds the dump's
  // text and nothing from the setup.
  record_test_log log;
  dump_gco_data(s);
  free_entity_header(&s.header);
  return log.text();
}

// Three ways for the dump to stop early: a null record adds one line saying so, a type without an
// object dump adds nothing, and a slot without a header ends after its ids.
TEST(SlotDump, SlotWithoutRecordOrOfATypeWithoutDumpStopsAfterItsHeader) {
  EXPECT_EQ(dumped_slot(GCO_POINT, nullptr), slot_lines(70, 71) + header_lines(1) + "gco_data.entity = NULL\n");
  // Type 43 has no object dump: a record of it prints nothing after the header.
  int32_t analysis_record = GCO_ANALYSIS;
  EXPECT_EQ(dumped_slot(GCO_ANALYSIS, &analysis_record), slot_lines(70, 71) + header_lines(43));
  // Without a header only the ids.
  gco_slot bare;
  bare.id = 5;
  // A second id of -1 is printed as it stands, not left out.
  bare.second_id = -1;
  record_test_log log;
  dump_gco_data(bare);
  EXPECT_EQ(log.text(), slot_lines(5, -1));
}

// Each type goes to its own object dump: what follows the header is that dump's heading.
TEST(SlotDump, EachTypeGoesToItsObjectDump) {
  // Default-constructed records are enough, because just the heading of each dump is compared and
  // not the values below it. The material comes from create_material instead, which gives it
  // allocated empty texts and makes it the one record to be freed at the end.
  gco::point pt;
  gco::espace es;
  gco::vertex vx;
  gco::edge ed;
  gco::bsolid bs;
  gco::ditto di;
  gco::cst cs;
  gco::comp_crv cc;
  gco::fsol2 f2;
  gco::material* mat = create_material(0);
  struct row {
    int type;
    void* record;
    const char* heading;
  };
  // The heading tells which dump was reached. GCO_BSOLID and GCO_OSOLID are given the same record
  // and must both arrive at the BREP dump.
  const row rows[] = {
      {GCO_POINT, &pt, "----------- GCO POINT OBJECT STRUCTURE -----------\n"},
      {GCO_ESPACE, &es, "----------- GCO ESPACE OBJECT STRUCTURE -----------\n"},
      {GCO_VERTEX, &vx, "----------- GCO VERTEX OBJECT STRUCTURE -----------\n"},
      {GCO_EDGE, &ed, "----------- GCO EDGE OBJECT STRUCTURE -----------\n"},
      {GCO_BSOLID, &bs, "----------- GCO BREP OBJECT STRUCTURE -----------\n"},
      {GCO_OSOLID, &bs, "----------- GCO BREP OBJECT STRUCTURE -----------\n"},
      {GCO_DITTO, &di, "----------- GCO DITTO OBJECT STRUCTURE -----------\n"},
      {GCO_CST, &cs, "------------ GCO CST OBJECT STRUCTURE ------------\n"},
      {GCO_COMP_CRV, &cc, "--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n"},
      {GCO_FSOL2, &f2, "----------- GCO FSOL2 OBJECT STRUCTURE -----------\n"},
      {GCO_MATERIAL, mat, "----------- GCO MATERIAL OBJECT STRUCTURE ------------\n"},
  };
  for (const row& r : rows) {
    const std::string text = dumped_slot(r.type, r.record);
    const std::string before = slot_lines(70, 71) + header_lines(r.type);
    // This check has to stop the test on failure. Once the prefix matches, the text is at least as
    // long as before, so the compare below starts inside the string; on a shorter text it would
    // throw.
    ASSERT_EQ(text.substr(0, before.size()), before) << r.type;
    // The compare covers the length of the heading alone, so the lines after it may differ from
    // type to type without touching this test.
    EXPECT_EQ(text.compare(before.size(), std::string(r.heading).size(), r.heading), 0) << r.type << "\n" << text;
  }
  free_material(&mat);
}

// The types whose object dumps belong to the data model: the slot dump prints what the
// record's own dump prints, after the header.
TEST(SlotDump, ModelTypesPrintTheirRecordsOwnDump) {
  // The expected text is not spelled out here but taken from a direct call of the record's own
  // dump. A change to the wording of one of these dumps therefore passes, as long as the slot dump
  // still prints the same.
  gco::conic conic;
  gco::string str;
  gco::text text;
  gco::pcurve pcurve;
  gco::psurface psurface;
  gco::tcylinder tcyl;
  gco::srevolution srev;
  gco::dimension dim;
  gco::drawing drawing;
  gco::view view;
  gco::plane plane;
  gco::face face;
  gco::fsol fsol;
  gco::cylinder cyl;
  gco::cone cone;
  gco::sphere sphere;
  gco::torus torus;
  gco::detail detail;
  gco::dimension2 dim2;
  gco::xhatch hatch;
  gco::view_3d view3;
  struct row {
    int type;
    void* record;
    // The dumps take pointers to different record types, so each row wraps its own call. The
    // lambdas hold references to the local records above, which outlive the loop.
    std::function<void()> dump;
  };
  const row rows[] = {
      {GCO_CONIC, &conic, [&] { dump_gco_conic(&conic); }},
      {GCO_STRING, &str, [&] { dump_gco_string(&str); }},
      {GCO_TEXT, &text, [&] { dump_gco_text(&text); }},
      {GCO_PCURVE, &pcurve, [&] { dump_gco_pcurve(&pcurve); }},
      {GCO_PSURFACE, &psurface, [&] { dump_psurface(&psurface); }},
      {GCO_TCYLINDER, &tcyl, [&] { dump_gco_tcyl(&tcyl); }},
      {GCO_SREVOLUTION, &srev, [&] { dump_gco_srev(&srev); }},
      {GCO_DIMENSION, &dim, [&] { dump_gco_dimension(&dim); }},
      {GCO_DRAWING, &drawing, [&] { dump_gco_drawing(&drawing); }},
      {GCO_VIEW, &view, [&] { dump_gco_view(&view); }},
      {GCO_PLANE, &plane, [&] { dump_gco_plane(&plane); }},
      {GCO_FACE, &face, [&] { dump_face(&face); }},
      {GCO_CYLINDER, &cyl, [&] { dump_gco_cylinder(&cyl); }},
      {GCO_CONE, &cone, [&] { dump_gco_cone(&cone); }},
      {GCO_SPHERE, &sphere, [&] { dump_gco_sphere(&sphere); }},
      {GCO_TORUS, &torus, [&] { dump_gco_torus(&torus); }},
      {GCO_DETAIL, &detail, [&] { dump_gco_detail(&detail); }},
      {GCO_DIMENSION2, &dim2, [&] { dump_gco_dimension2(&dim2); }},
      {GCO_XHATCH, &hatch, [&] { dump_gco_xhatch(&hatch); }},
      {GCO_VIEW_3D, &view3, [&] { dump_gco_view_3d(&view3); }},
  };
  for (const row& r : rows) {
    std::string own;
    {
      // The inner scope ends this log before dumped_slot opens its own, so the two captures stay
      // apart and can be compared.
      record_test_log log;
      r.dump();
      own = log.text();
    }
    // Without this check the comparison could pass for the wrong reason: a type the slot dump does
    // not know prints nothing after the header, which would equal an empty text.
    ASSERT_FALSE(own.empty()) << r.type;
    EXPECT_EQ(dumped_slot(r.type, r.record), slot_lines(70, 71) + header_lines(r.type) + own) << r.type;
  }
  // The facetted solid's dump is given the slot itself.
  gco_slot s;
  // Filled with the same ids and header as in dumped_slot, so that both dumps see an equal slot.
  // This dump needs the slot and not just the record because the layout it prints follows from the
  // entity's attributes.
  s.id = 70;
  s.second_id = 71;
  s.header = header_of(GCO_FSOL);
  s.record = &fsol;
  std::string own;
  {
    record_test_log log;
    dump_gco_fsol(&s);
    own = log.text();
  }
  // Freed before the assertion, which returns from the test when it fails and would otherwise
  // leave the header behind.
  free_entity_header(&s.header);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(dumped_slot(GCO_FSOL, &fsol), slot_lines(70, 71) + header_lines(GCO_FSOL) + own);
}

TEST(ObjectDumps, PointEspaceAndDitto) {
  // The values bring out the number formats. Points print six decimals, so 1e7 becomes
  // 10000000.000000, while the axis system and the ditto print the short form, as in 2.5 and -3.
  gco::point* pt = create_point(100, 1.5, -2, 1e7);
  // Nine values, row by row: the first three are printed as mapping[0], so the dump shows 0, 1, 0
  // there.
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  gco::espace* named = create_espace(1800, "WCS2", 1, 2.5, -3, 1, 1, 0.5, m);
  // The record of mode 0 has no name, which the dump prints as NULL instead of reading through the
  // pointer. Its scale is zero and its mapping the identity.
  gco::espace* unnamed = create_espace(0);
  // Three rows of three followed by the offset, twelve values in all; the dump prints them as four
  // lines, the offset (10, 20.5, -30) last.
  const double t[12] = {1, 0, 0, 0, -1, 0, 0, 0, 1, 10, 20.5, -30};
  gco::ditto* d = create_ditto(2710, 44, 2.5, t);
  record_test_log log;
  dump_gco_point(pt);
  dump_gco_espace(named);
  dump_gco_espace(unnamed);
  dump_gco_ditto(d);
  // Null records print nothing. The expected text ends with the ditto's lines, so a heading
  // printed by one of these three calls would fail the comparison.
  dump_gco_point(nullptr);
  dump_gco_espace(nullptr);
  dump_gco_ditto(nullptr);
  EXPECT_EQ(log.text(),
            "----------- GCO POINT OBJECT STRUCTURE -----------\n"
            "<int>\tpoint->x\t\t= 1.500000\n"
            "<int>\tpoint->y\t\t= -2.000000\n"
            "<int>\tpoint->z\t\t= 10000000.000000\n"
            "---------------------------------------------------\n"
            "----------- GCO ESPACE OBJECT STRUCTURE -----------\n"
            "<char *>\tespace->name\t\t= WCS2\n"
            "<Vector>\tespace->offset\t\t= 1, 2.5, -3\n"
            "<Scale>\tespace->scale\t\t= 1, 1, 0.5\n"
            "<Mat3x3>\tespace->mapping[0]\t= 0, 1, 0\n"
            "<Mat3x3>\tespace->mapping[1]\t= -1, 0, 0\n"
            "<Mat3x3>\tespace->mapping[2]\t= 0, 0, 1\n"
            "---------------------------------------------------\n"
            "----------- GCO ESPACE OBJECT STRUCTURE -----------\n"
            "<char *>\tespace->name\t\t= NULL\n"
            "<Vector>\tespace->offset\t\t= 0, 0, 0\n"
            "<Scale>\tespace->scale\t\t= 0, 0, 0\n"
            "<Mat3x3>\tespace->mapping[0]\t= 1, 0, 0\n"
            "<Mat3x3>\tespace->mapping[1]\t= 0, 1, 0\n"
            "<Mat3x3>\tespace->mapping[2]\t= 0, 0, 1\n"
            "---------------------------------------------------\n"
            "----------- GCO DITTO OBJECT STRUCTURE -----------\n"
            "Info: Detail id 44\n"
            "Info: Scale 2.5\n"
            "Info: 1, 0, 0\n"
            "Info: 0, -1, 0\n"
            "Info: 0, 0, 1\n"
            "Info: 10, 20.5, -30\n");
  free_point(&pt);
  free_espace(&named);
  free_espace(&unnamed);
  free_ditto(&d);
}

// A cst block's code says how many vectors and whether a curve value follow: 112 is one
// vector from the hundreds, one from the tens and a curve from the units; 1 only a curve.
TEST(ObjectDumps, ConstraintCodesGiveTheirVectorAndCurveLines) {
  // Block a calls for vectors and a curve value, block b for a curve value alone. Both stay linked
  // to c, so the test can change them later through a and b.
  gco::cst* c = new gco::cst();
  c->num_points = 2;
  c->inv_dir = 1;
  c->cst_pt_blk = new gco::cst_point_block[2];
  gco::cst_point_block& a = c->cst_pt_blk[0];
  a.constraints = 112;
  a.pt_lock_con = 3;
  a.cst_pt[0] = 1;
  a.cst_pt[1] = 2;
  a.cst_pt[2] = 3;
  // Code 112 stands for two vectors, 1 from the hundreds and 1 from the tens, so the array holds 2
  // x 3 = 6 values, printed as i, j, k of each vector in turn.
  a.cst_vec = new double[6]{1, 0, 0, 0, 0.5, -1};
  a.cst_crv = new double[1]{0.25};
  gco::cst_point_block& b = c->cst_pt_blk[1];
  // The units digit alone is set, so no vectors are expected: cst_vec is left unset, the vector
  // count prints as 0 and the curve value follows directly. The point was not given either and
  // prints as zeros.
  b.constraints = 1;
  b.cst_crv = new double[1]{7};
  // Checked before the dump because the array above was sized for this count: a higher one would
  // lead past its six values.
  ASSERT_EQ(cst_vector_count(112), 2);
  record_test_log log;
  dump_gco_cst(c);
  dump_gco_cst(nullptr);
  EXPECT_EQ(log.text(),
            "------------ GCO CST OBJECT STRUCTURE ------------\n"
            "<int>\tcst->num_points\t\t= 2\n"
            "<int>\tcst->inv_dir\t\t= 1\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_pt[0]\t\t= 1.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_pt[1]\t\t= 2.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_pt[2]\t\t= 3.000000\n"
            "<int>\tcst->cst_pt_blk[0].pt_lock_con\t\t= 3\n"
            "<int>\tcst->cst_pt_blk[0].constraints\t\t= 112\n"
            "<int>\t            num_vec_constraints\t\t= 2\n"
            "<int>\t            num_crv_constraints\t\t= 1\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].i\t\t= 1.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].j\t\t= 0.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[0].k\t\t= 0.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].i\t\t= 0.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].j\t\t= 0.500000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_vec[1].k\t\t= -1.000000\n"
            "<dbl>\tcst->cst_pt_blk[0].cst_crv\t\t= 0.250000\n"
            "<dbl>\tcst->cst_pt_blk[1].cst_pt[0]\t\t= 0.000000\n"
            "<dbl>\tcst->cst_pt_blk[1].cst_pt[1]\t\t= 0.000000\n"
            "<dbl>\tcst->cst_pt_blk[1].cst_pt[2]\t\t= 0.000000\n"
            "<int>\tcst->cst_pt_blk[1].pt_lock_con\t\t= 0\n"
            "<int>\tcst->cst_pt_blk[1].constraints\t\t= 1\n"
            "<int>\t            num_vec_constraints\t\t= 0\n"
            "<int>\t            num_crv_constraints\t\t= 1\n"
            "<dbl>\tcst->cst_pt_blk[1].cst_crv\t\t= 7.000000\n"
            "---------------------------------------------------\n");
  // A block that lacks the vectors its code calls for keeps its counts and lists no values.
  delete[] a.cst_vec;
  // Cleared after the delete so that neither the next dump nor the final free_cst meets a pointer
  // to released memory.
  a.cst_vec = nullptr;
  // Limits the second dump to block a, the one now without vectors. The count goes back to 2
  // before free_cst, so that block b is within the count when the record is released.
  c->num_points = 1;
  // A new log, needed for the search below: the first dump listed vector values, and finding those
  // would fail the check that there are none.
  record_test_log again;
  dump_gco_cst(c);
  const std::string t = again.text();
  EXPECT_NE(t.find("num_vec_constraints\t\t= 2\n"), std::string::npos) << t;
  // The count line must still say 2, since it comes from the code, but no vector line may follow.
  // The curve value does not depend on the vectors and is still printed.
  EXPECT_EQ(t.find("cst_vec["), std::string::npos) << t;
  EXPECT_NE(t.find("cst->cst_pt_blk[0].cst_crv\t\t= 0.250000\n"), std::string::npos) << t;
  c->num_points = 2;
  free_cst(&c);
}

TEST(ObjectDumps, MaterialParametersListTheirItemsByFormat) {
  // Each parameter's data has to fit its format letter, as the letter decides how the values are
  // read: doubles for 'd', text pointers for 't', 32-bit integers for 'i', characters for 'c',
  // floats for 'f' and 16-bit integers for 's'.
  const double dens[2] = {7.85, 0.5};
  const char* names[1] = {"steel"};
  const int32_t counts[1] = {3};
  const char pair[2] = {'a', 'b'};
  // Three kinds of entry: a normal one, one with the format 'x' that has no item lines, and a
  // null. The null counts towards the 3 that is printed but has no lines of its own, so the dump
  // must test each entry before reading it.
  gco::material_parameter* analysis[3] = {
      create_material_parameter(3601, 'k', 99991010, "DENSITY", 'd', 2, dens),
      create_material_parameter(3601, 'u', 5, "ODD", 'x', 2, dens),
      nullptr,
  };
  gco::material_parameter* render[2] = {
      create_material_parameter(3601, 'k', 3, "LOOK", 't', 1, names),
      create_material_parameter(3601, 'u', 4, "N", 'i', 1, counts),
  };
  // The parameters are handed over with the two arrays. The test frees the material afterwards and
  // none of the parameters by themselves.
  gco::material* m = create_material(3502, "Steel", "Metals", 17, 3, analysis, 2, render);
  // Made here but used in the second material further down, not in this one; the first expected
  // text has no trace of it.
  gco::material_parameter* chars = create_material_parameter(3601, 'k', 6, "C", 'c', 2, pair);
  record_test_log log;
  EXPECT_EQ(dump_gco_material(m), 0);
  // A null material also returns 0 and prints nothing, so the result does not tell the two calls
  // apart; the log text does.
  EXPECT_EQ(dump_gco_material(nullptr), 0);
  EXPECT_EQ(log.text(),
            "----------- GCO MATERIAL OBJECT STRUCTURE ------------\n"
            "<char*>        rd->name = Steel\n"
            "<char*>        rd->family = Metals\n"
            "<short>        rd->type = 17\n"
            "<int>          rd->num_analysis_parameters = 3\n"
            "<char>         rd->analysis[0]->unknown = k\n"
            "<int>          rd->analysis[0]->type = 99991010\n"
            "<char*>        rd->analysis[0]->ctype = DENSITY\n"
            "<char>         rd->analysis[0]->format = d\n"
            "<short>        rd->analysis[0]->numitems = 2\n"
            "<double>       rd->analysis[0]->item[0].double_value = 7.85\n"
            "<double>       rd->analysis[0]->item[1].double_value = 0.5\n"
            "<char>         rd->analysis[1]->unknown = u\n"
            "<int>          rd->analysis[1]->type = 5\n"
            "<char*>        rd->analysis[1]->ctype = ODD\n"
            "<char>         rd->analysis[1]->format = x\n"
            "<short>        rd->analysis[1]->numitems = 2\n"
            "<int>          rd->num_render_parameters = 2\n"
            "<char>         rd->render[0]->unknown = k\n"
            "<int>          rd->render[0]->type = 3\n"
            "<char*>        rd->render[0]->ctype = LOOK\n"
            "<char>         rd->render[0]->format = t\n"
            "<short>        rd->render[0]->numitems = 1\n"
            "<char*>        rd->render[0]->item[0].text_value = steel\n"
            "<char>         rd->render[1]->unknown = u\n"
            "<int>          rd->render[1]->type = 4\n"
            "<char*>        rd->render[1]->ctype = N\n"
            "<char>         rd->render[1]->format = i\n"
            "<short>        rd->render[1]->numitems = 1\n"
            "<int>          rd->render[1]->item[0].int_value = 3\n"
            "---------------------- END ---------------------------\n");
  // The other formats' item lines.
  const float f = 0.25f;
  // The values are chosen to print exactly: 0.25 has an exact binary form, so the float shows no
  // stray digits, and -4 shows that the short keeps its sign.
  const int16_t sh = -4;
  gco::material_parameter* more[3] = {chars, create_material_parameter(3601, 'k', 7, "F", 'f', 1, &f),
                                      create_material_parameter(3601, 'k', 8, "S", 's', 1, &sh)};
  // No render parameters at all: a count of 0 with a null list must print the count and go
  // straight to the closing line.
  gco::material* m2 = create_material(3502, "", "", 0, 3, more, 0, nullptr);
  record_test_log log2;
  dump_gco_material(m2);
  const std::string t = log2.text();
  // Single lines are searched for instead of the whole text. The last entry spans a line break,
  // which proves that nothing is printed between the zero count and the closing line.
  for (const char* line : {"<char>         rd->analysis[0]->item[1].char_value = b\n",
                           "<float>        rd->analysis[1]->item[0].float_value = 0.25\n",
                           "<short>        rd->analysis[2]->item[0].short_value = -4\n",
                           "<int>          rd->num_render_parameters = 0\n---------------------- END"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  free_material(&m);
  free_material(&m2);
}

TEST(ObjectDumps, CompositeCurveAndFsol2) {
  // Two curves with differing values in each list, so that a mixed-up list shows. The dump prints
  // list by list, both ids first, then both directions, then both continuities, and not curve by
  // curve.
  const int32_t ids[2] = {12, 30}, dirs[2] = {1, -1}, cont[2] = {0, 2};
  gco::comp_crv* cc = create_comp_crv(3700, 2, ids, dirs, cont, 1, 0.001);
  // With no curves the three lists print no lines, and the count is followed directly by closed
  // and the tolerance, which is -1 in the record of mode 0.
  gco::comp_crv* empty = create_comp_crv(0);
  // Three points and one facet: points, normals and facets are allocated at creation, while the
  // groups are missing until create_fsol2_groups is called. The first dump shows this state.
  gco::fsol2* f = create_fsol2(2861, 3, 1);
  record_test_log log;
  dump_gco_comp_crv(cc);
  dump_gco_comp_crv(empty);
  dump_gco_fsol2(f);
  // The same record is changed between its two dumps: two groups turn the group count from 0 to 2
  // and their line from NULL to Allocated.
  ASSERT_EQ(create_fsol2_groups(f, 2), 0);
  delete[] f->normals;
  // Set to null after the delete, so the dump reports NULL for the normals and free_fsol2 does not
  // release them a second time.
  f->normals = nullptr;
  dump_gco_fsol2(f);
  dump_gco_comp_crv(nullptr);
  dump_gco_fsol2(nullptr);
  EXPECT_EQ(log.text(),
            "--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n"
            "<int>    comp_crv->ncurves = 2\n"
            "<int>    comp_crv->curve_ids[0] = 12\n"
            "<int>    comp_crv->curve_ids[1] = 30\n"
            "<int>    comp_crv->directions[0] = 1\n"
            "<int>    comp_crv->directions[1] = -1\n"
            "<int>    comp_crv->continuity[0] = 0\n"
            "<int>    comp_crv->continuity[1] = 2\n"
            "<int>    comp_crv->closed = 1\n"
            "<double> comp_crv->tolerance = 0.001000\n"
            "-------------------------------------------------\n"
            "--------- GCO COMP_CRV OBJECT STRUCTURE ---------\n"
            "<int>    comp_crv->ncurves = 0\n"
            "<int>    comp_crv->closed = 0\n"
            "<double> comp_crv->tolerance = -1.000000\n"
            "-------------------------------------------------\n"
            "----------- GCO FSOL2 OBJECT STRUCTURE -----------\n"
            "<int>   fsol2->npts   = 3\n"
            "<int>   fsol2->nfac   = 1\n"
            "<Avector>   fsol2->points = Allocated\n"
            "<Avector>   fsol2->normals = Allocated\n"
            "<Facet2>   fsol->facets = Allocated\n"
            "<int>   fsol2->nfaces   = 0\n"
            "<Face_facets>   fsol->ffac = NULL\n"
            "\n"
            "-------------------------------------------------\n"
            "----------- GCO FSOL2 OBJECT STRUCTURE -----------\n"
            "<int>   fsol2->npts   = 3\n"
            "<int>   fsol2->nfac   = 1\n"
            "<Avector>   fsol2->points = Allocated\n"
            "<Avector>   fsol2->normals = NULL\n"
            "<Facet2>   fsol->facets = Allocated\n"
            "<int>   fsol2->nfaces   = 2\n"
            "<Face_facets>   fsol->ffac = Allocated\n"
            "\n"
            "-------------------------------------------------\n");
  free_comp_crv(&cc);
  free_comp_crv(&empty);
  free_fsol2(&f);
}

// The vertex and edge dumps print as they did beside the sewing preparation: the golden was
// taken from that build.
TEST(ObjectDumps, VertexAndEdgePrintAsBefore) {
  // The dump prints nine decimals, and 1e-9 is the smallest value that still shows as 0.000000001;
  // with fewer decimals it would print as zero.
  const double org[3] = {1.5, -2.25, 1e-9};
  // The middle edge is negative, and the sign has to appear in the edge list as given.
  const int32_t edges[3] = {14, -7, 3};
  gco::vertex* v = create_vertex(2300, org, 41, 3, edges);
  const int32_t faces[2] = {8, 9}, verts[2] = {5, 6};
  // The face count is 1 although two faces are supplied: the second one, 9, is not taken and its
  // place prints as -1. Both vertices are stored whatever the face count.
  gco::edge* e = create_edge(2200, 12, 1, faces, verts);
  // A vertex without edges: its dump goes from the zero count straight to the closing line, with
  // no edge list.
  gco::vertex* lone = create_vertex(0);
  record_test_log log;
  dump_gco_vertex(v);
  // The null calls stand between the real ones, so a line printed by one of them would show up in
  // the middle of the expected text.
  dump_gco_vertex(nullptr);
  dump_gco_edge(e);
  dump_gco_edge(nullptr);
  dump_gco_vertex(lone);
  EXPECT_EQ(log.text(),
            "----------- GCO VERTEX OBJECT STRUCTURE -----------\n"
            "<int>\tvertex->org[0]\t\t= 1.500000000\n"
            "<int>\tvertex->org[1]\t\t= -2.250000000\n"
            "<int>\tvertex->org[2]\t\t= 0.000000001\n"
            "<int>\tvertex->solid\t\t= 41\n"
            "<int>\tvertex->ncurves\t\t= 3\n"
            "<int>\tvertex->edgelist[0]\t= 14\n"
            "<int>\tvertex->edgelist[1]\t= -7\n"
            "<int>\tvertex->edgelist[2]\t= 3\n"
            "---------------------------------------------------\n"
            "----------- GCO EDGE OBJECT STRUCTURE -----------\n"
            "<int>\tedge->curvid\t= 12\n"
            "<int>\tedge->nface\t= 1\n"
            "<int>\tedge->faceid[0]\t= 8\n"
            "<int>\tedge->faceid[1]\t= -1\n"
            "<int>\tedge->vertid[0]\t= 5\n"
            "<int>\tedge->vertid[1]\t= 6\n"
            "-------------------------------------------------\n"
            "----------- GCO VERTEX OBJECT STRUCTURE -----------\n"
            "<int>\tvertex->org[0]\t\t= 0.000000000\n"
            "<int>\tvertex->org[1]\t\t= 0.000000000\n"
            "<int>\tvertex->org[2]\t\t= 0.000000000\n"
            "<int>\tvertex->solid\t\t= 0\n"
            "<int>\tvertex->ncurves\t\t= 0\n"
            "---------------------------------------------------\n");
  free_vertex(&v);
  free_edge(&e);
  free_vertex(&lone);
}

}  // namespace
