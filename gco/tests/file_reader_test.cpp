// The GCO file reader, record by record: what each reader keeps and drops, the common
// entity parts, the steps after certain types and the messages of the read.
#include <gtest/gtest.h>

#include <string>

#include "gco/attribute_codes.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/gco_read_bytes.h"
#include "support/gco_read_fields.h"
#include "support/gco_read_fixture.h"
#include "support/record_test_log.h"

namespace {

using namespace gcobytes;
using namespace gcoread;
using testsupport::scratch_dir;
using testsupport::write_file;

class Reader : public ::testing::Test {
 protected:
  // Tests in this class change program-wide settings such as progress_log.debug, tess_options and
  // the translator identity, so each one begins and ends with a reset.
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  // Serves records laid out byte by byte, while round_trip serves those built as objects.
  int read_bytes(const std::string& bytes, read_block& rb) {
    std::string path = dir.file("in.gco");
    write_file(path, bytes);
    read_file_into(path, rb);
    return rb.result;
  }
  // Writes tb in form and reads it back.
  int round_trip(test_block& tb, int form, read_block& rb) {
    // Only the name depends on the form here. The reader is not told the form: read_bytes gives it
    // binary and text files alike under the name in.gco.
    std::string path = dir.file(form == GCO_FORM_TEXT ? "rt.gco" : "rt.vwr");
    EXPECT_EQ(write_block(tb.b, form, path), 0);
    read_file_into(path, rb);
    return rb.result;
  }
  // Searches everything logged since the test began, so a line from an earlier read in the same
  // test counts as well.
  bool logged(const std::string& text) const { return log.text().find(text) != std::string::npos; }

  scratch_dir dir;
  record_test_log log;
};

std::string conic_record(int kind) {
  // The values in order are the record type, the kind, the vertex 1 2 3, theta 0.25, hmajor 5,
  // hminor 4, the start angle 0.5, the end angle 2.5 and the orientation by rows. The matrix is
  // not symmetric, so an exchange of rows and columns would show.
  std::string s = be32(1) + be32(kind) + bed(1) + bed(2) + bed(3) + bed(0.25) + bed(5) + bed(4) +
                  bed(0.5) + bed(2.5);
  for (double v : {0.0, 1.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 1.0}) s += bed(v);
  return s;
}

TEST_F(Reader, ConicKeepsTheValuesOfItsKind) {
  struct row {
    char kind;
    double theta, hminor;  // as read back
  } rows[] = {{'a', 0.0, 0.0}, {'e', 0.25, 4}, {'h', 0.25, 4}, {'p', 0.25, 0.0}};
  // The inputs differ in their kind alone. An 'a' comes back with theta and hminor at 0 and a 'p'
  // with only hminor at 0, while 'e' and 'h' keep 0.25 and 4. The other values must survive
  // whatever the kind.
  for (const row& w : rows) {
    SCOPED_TRACE(w.kind);
    read_block rb;
    ASSERT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_CONIC) + conic_record(w.kind), rb), 1);
    auto* c = static_cast<gco::conic*>(rb.b.slots[0].record);
    EXPECT_EQ(c->type, w.kind);
    EXPECT_EQ(c->theta, w.theta);
    EXPECT_EQ(c->hminor, w.hminor);
    EXPECT_EQ(c->hmajor, 5);
    EXPECT_EQ(c->vertex[2], 3);
    EXPECT_EQ(c->start_angle, 0.5);
    EXPECT_EQ(c->end_angle, 2.5);
    EXPECT_EQ(c->orient[0][1], 1.0);
    EXPECT_EQ(c->orient[1][0], -1.0);
  }
  read_block bad;
  // The record is complete, so the kind 'q' is the only reason to refuse it.
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_CONIC) + conic_record('q'), bad), -1);
  EXPECT_TRUE(logged("Error in creation of conic object"));
  EXPECT_TRUE(logged("Error for gco id 0 - conic entity"));
}

TEST_F(Reader, StringOfSeveralSectionsIsReadWhole) {
  test_block tb;
  tb.add(1000, -1, header(GCO_STRING), two_section_string());
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1) << log.text();
  auto* s = static_cast<gco::string*>(rb.b.slots[0].record);
  // The sections come back with 3, 1 and 0 points. The empty one at the end must be kept and must
  // not be logged as an error.
  ASSERT_EQ(s->nsections, 3);
  EXPECT_EQ(s->sections[0].npoints, 3);
  EXPECT_EQ(s->sections[1].npoints, 1);
  EXPECT_EQ(s->sections[1].points[2], 9.5);
  EXPECT_EQ(s->sections[2].npoints, 0);
  EXPECT_FALSE(logged("Error"));
}

TEST_F(Reader, PcurvesThatCannotBeMade) {
  const std::string points = bed(0) + bed(0) + bed(0) + bed(1);
  struct row {
    const char* name;
    std::string record;
  } rows[] = {
      {"unknown kind", be32(1) + be32('x') + be32(1) + be32(1) + points},
      {"no points", be32(1) + be32('s') + be32(1) + be32(0)},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    read_block rb;
    // kTail leaves bytes behind the record, so the refusal comes from the kind or from the point
    // count 0 and not from the end of the file.
    EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_PCURVE) + w.record + kTail, rb), -1);
    EXPECT_EQ(rb.b.slots[0].record, nullptr);
    EXPECT_TRUE(logged("Error in creation of pcurve object"));
  }
}

TEST_F(Reader, NurbsPcurveKeepsItsKnotsAndRange) {
  test_block tb;
  tb.add(1000, -1, header(GCO_PCURVE), nurbs_pcurve(0));
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1);
  auto* pc = static_cast<gco::pcurve*>(rb.b.slots[0].record);
  EXPECT_EQ(pc->kind, 'n');
  EXPECT_EQ(pc->npoints, 5);
  // Index 6 is the last knot, as the count is 3 + 5 - 1 = 7.
  EXPECT_EQ(pc->knots[6], 1.0) << "degree 3 and 5 points carry 7 knots";
  EXPECT_EQ(pc->trim_flag, 0);
  // A trim flag of 0 must not lead the reader to replace the range 0.125 to 0.875 by that of the
  // knots.
  EXPECT_EQ(pc->extents[0], 0.125) << "the range stands as written";
  EXPECT_EQ(pc->extents[1], 0.875);
  EXPECT_EQ(pc->iges_type, 126);
}

TEST_F(Reader, CompositeCurveOfNoCurvesFailsWithoutARecord) {
  read_block rb;
  const std::string rec = be32(9) + be32(0) + be32(0) + bed(0);
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_COMP_CRV) + rec, rb), -1);
  EXPECT_EQ(rb.b.slots[0].record, nullptr);
  // A bad conic or pcurve logs a creation line as well; an empty composite curve logs only the
  // line for the entity.
  EXPECT_FALSE(logged("Error in creation of comp_crv object"));
  EXPECT_TRUE(logged("Error for gco id 0 - comp_crv entity"));
}

TEST_F(Reader, HeaderOfAnotherFormatHasNoRealmId) {
  // The 1 after the two ids is the format, where the text headers in these tests carry 2. In this
  // format no realm id follows the realm 'd', and 'n', 'y' and 'g' come directly after it. Reading
  // a realm id there would swallow those characters and shift all later values.
  const std::string h1 = marker(0) + be32(4) + be32(-1) + be32(1) + ch(GCO_POINT) + be32(6) + ch('d') +
                         ch('n') + ch('y') + ch('g') + be32(10) + be32(0) + be32(1) + be32(0);
  read_block rb;
  ASSERT_EQ(read_bytes(file_head(9, 1) + h1 + point_record(), rb), 1) << log.text();
  const entity_header* h = rb.b.slots[0].header;
  EXPECT_EQ(h->layer, 6);
  EXPECT_EQ(h->realm, 'd');
  EXPECT_EQ(h->realm_id, 0);
  EXPECT_EQ(h->status_flag, 'n');
  EXPECT_EQ(h->subordinate, 'g');
  // The marker is 0 and the id is 4: the marker has to match the slot, while the id is kept as
  // data.
  EXPECT_EQ(rb.b.slots[0].id, 4);
}

TEST_F(Reader, EmptySlotsReadOnlyTheirCommonParts) {
  struct row {
    int id;
    const char* line;
  } rows[] = {{-24, "gco id 0 - redundant edge entity read"},
              {-23, "gco id 0 - redundant vertex entity read"},
              {5, "gco id 0 - redundant entity read"}};
  for (const row& w : rows) {
    std::string e = prefix(0, GCO_EMPTY);
    // Bytes 4 to 7 of a prefix hold the id, right behind the marker. The id picks the wording of
    // the log line: -24 names an edge, -23 a vertex, and 5 gets the plain text.
    e.replace(4, 4, be32(w.id));
    read_block rb;
    // No record follows the empty entity, so the next marker stands right behind its prefix. A
    // reader that looked for a record would lose step with entity 1. The bytes of kTail after the
    // last entity do not fail the read.
    ASSERT_EQ(read_bytes(file_head(9, 2) + e + point_entity(1) + kTail, rb), 2) << log.text();
    EXPECT_EQ(rb.b.slots[0].record, nullptr);
    EXPECT_TRUE(logged(w.line)) << log.text();
  }
}

TEST_F(Reader, EntityMarkersInEitherForm) {
  // A binary marker without its '#' byte is taken as it stands; a text marker may share a
  // line with the value before it.
  std::string plain = point_entity(0);
  // Puts a bare integer 0 where the marker was. The value still matches slot 0, which is all the
  // binary form asks for.
  plain.replace(0, 4, be32(0));
  read_block binary;
  EXPECT_EQ(read_bytes(file_head(9, 1) + plain, binary), 1) << log.text();
  // The second marker shares a line with the coordinates of the first point, and the second entity
  // is itself split over two lines, so a line end separates values just as a comma does.
  const std::string text = kTextMagic + ",9,2,1\n#0,0,-1,2,1,0,109,0,121,121,110,10,0,1,0\n1,1,2,3,#1,1,-1,2,\n1,0,109,0,121,121,110,10,0,1,0,1,4,5,6\n";
  read_block tb;
  ASSERT_EQ(read_bytes(text, tb), 2) << log.text();
  // 6 is the last value of the text, so finding it in z shows that no value was skipped or read
  // twice.
  EXPECT_EQ(static_cast<gco::point*>(tb.b.slots[1].record)->z, 6);
}

TEST_F(Reader, SourceCodeStartsAtTheGcoFormat) {
  read_block rb;
  // Preset to a value that the reader has to overwrite. The file has no design entity to name a
  // source, and the code becomes 10.
  rb.b.aux = -1;
  ASSERT_EQ(read_bytes(file_head(9, 1) + point_entity(0), rb), 1);
  EXPECT_EQ(rb.b.aux, 10);
}

// The text of the first CAD_SOURCE attribute of slot i, or "" when it has none.
std::string cad_source(gco_block& b, int i) {
  std::string text;
  // A result of 0 means that the attribute was found. An attribute with empty text and a missing
  // one look the same here; count_code tells them apart.
  return get_text_attribute(&b, i, 30317, text) == 0 ? text : "";
}

int count_code(gco_block& b, int i, int32_t code) {
  int n = 0;
  // A slot may have no attribute list at all, so attrs is tested before its count is read.
  for (int k = 0; b.slots[i].attrs && k < b.slots[i].attrs->count; ++k) n += b.slots[i].attrs->items[k].code == code;
  return n;
}

TEST_F(Reader, CadSourceNamesTheSourceSystemOnce) {
  struct row {
    const char* name;
    // Lands at index 6 of the identity string and gives the source code when no read-leg code is
    // found. A digit counts as itself and letters run on from 10 at 'a', so '6' gives 6, 'm' gives
    // 22 and 'y' gives 34.
    char read_format;          // the program's read format character
    std::vector<attribute> attrs;
    const char* cad_source;    // "" for none added
    int source_code;
  };
  // A read-leg code counts only when it is held as an integer. The row with a text code falls back
  // to 'm', and 48 - 26 is its 22. Of several codes the last decides. A CAD_SOURCE that is already
  // there keeps its text, while the source code is still set, to 2 in that row.
  const std::vector<row> rows = {
      {"read-leg code 1", 'a', {make_attr('k', 30313, "LEG", 'i', {cell_i(1)})}, "catia", 1},
      {"read-leg code 2", 'a', {make_attr('k', 30313, "LEG", 'i', {cell_i(2)})}, "iges", 2},
      {"REZUR by its digit", 'a', {make_attr('k', 30313, "LEG", 'i', {cell_i(0)})}, "rezur", 0},
      {"the last code wins", 'a',
       {make_attr('k', 30313, "LEG", 'i', {cell_i(1)}), make_attr('k', 30313, "LEG", 'i', {cell_i(5)})}, "NX", 5},
      {"Catia V5 by its letter", 'a', {make_attr('k', 30313, "LEG", 'i', {cell_i(34)})}, "CatiaV5", 34},
      {"Catia V6 by its capital", 'a', {make_attr('k', 30313, "LEG", 'i', {cell_i(60)})}, "3D Experience", 60},
      {"named already", 'a',
       {make_attr('k', 30313, "LEG", 'i', {cell_i(2)}), make_attr('k', 30317, "CAD_SOURCE", 't', {cell_t("Mine")})},
       "Mine", 2},
      {"a text code is not a read-leg code", 'm', {make_attr('k', 30313, "LEG", 't', {cell_t("1")})}, "Creo", 48 - 26},
      {"from the program's own format", '6', {make_attr('k', 5, "OTHER", 'i', {cell_i(1)})}, "ps", 6},
      {"without attributes", 'y', {}, "", 34},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    translator_identity_record.identity = std::string("qvgco") + "x" + w.read_format + "5gc";
    test_block tb;
    gco_slot& d = tb.add(1000, -1, header(GCO_DESIGN), create_design(900, "D", 0, 0, 0, 1));
    // The row without attributes makes no list. Its design gets no CAD_SOURCE, yet the source code
    // is still set, to 34.
    if (!w.attrs.empty()) d.attrs = make_list(w.attrs);
    // A second design takes no part.
    tb.add(1001, -1, header(GCO_DESIGN), create_design(900, "E", 0, 0, 0, 1));
    read_block rb;
    ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 2) << log.text();
    EXPECT_EQ(cad_source(rb.b, 0), w.cad_source);
    // Catches a second CAD_SOURCE added beside one that was already there.
    EXPECT_LE(count_code(rb.b, 0, 30317), 1);
    EXPECT_EQ(count_code(rb.b, 1, 30317), 0);
    EXPECT_EQ(rb.b.aux, w.source_code);
  }
}

TEST_F(Reader, BrepWithCompletSetBecomesAnOpenSolid) {
  const int32_t nfaces[1] = {1}, faces[1] = {0};
  for (int complet : {0, 1}) {
    test_block tb;
    tb.add(1000, -1, header(GCO_BSOLID), create_bsolid(2400, complet, 1, nfaces, faces));
    read_block rb;
    ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1);
    // The entity is written as GCO_BSOLID in both rounds; the reader changes the type in its
    // header when complet is 1.
    EXPECT_EQ(rb.b.slots[0].header->type, complet ? GCO_OSOLID : GCO_BSOLID);
  }
}

TEST_F(Reader, GroupTakesItsMemberCountAsCapacity) {
  for (int num_alloc : {0, 9}) {
    test_block tb;
    const int32_t members[2] = {0, 0};
    gco_slot& g = tb.add(1000, -1, header(GCO_GROUP), create_detail(2701, 2, members));
    // The group has two members. A NUM_ALLOC of 9 is brought down to that count, while a 0 stays
    // 0.
    g.attrs = make_list({make_attr('k', 50704, "NUM_ALLOC", 'i', {cell_i(num_alloc)})});
    read_block rb;
    ASSERT_EQ(round_trip(tb, GCO_FORM_TEXT, rb), 1);
    // The record begins with its type as a 32-bit integer, so this cast can read it without naming
    // the record's class.
    EXPECT_EQ(*static_cast<int32_t*>(rb.b.slots[0].record), GCO_GROUP);
    int32_t n = -1;
    get_num_alloc_attr(&rb.b, 0, &n);
    EXPECT_EQ(n, num_alloc ? 2 : 0);
  }
}

// A CGR mesh: a square, a pentagon with a hole, a two-point facet and a triangle.
gco::fsol* polygon_fsol() {
  gco::fsol* f = create_fsol(2851, 6, 4);
  // A loops array gives each loop as its length followed by that many point indices. The pentagon
  // and its hole take 1 + 5 + 1 + 3 = 10 integers.
  const int32_t square[5] = {4, 0, 1, 2, 3}, penta[10] = {5, 0, 1, 2, 3, 4, 3, 5, 4, 3},
                pair[3] = {2, 4, 5}, tri[4] = {3, 5, 4, 3};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, square);
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 10, penta);
  set_facet_loops(&f->facets[2].loops, &f->facets[2].loops_len, 3, pair);
  set_facet_loops(&f->facets[3].loops, &f->facets[3].loops_len, 4, tri);
  const int loops[4] = {1, 2, 1, 1};
  for (int k = 0; k < 4; ++k) {
    f->facets[k].nloops = loops[k];
    // The facet number goes into the normal and the attribute, so that a triangle made later can
    // be traced to the facet it came from.
    f->facets[k].normal[2] = k;
    f->facets[k].facet_attr = 100 + k;
  }
  return f;
}

// Flattens each facet to its loops, the z of its normal and its attribute, so a mesh can be
// compared with a literal table. The cast to int loses nothing because polygon_fsol gives whole
// numbers.
std::vector<std::vector<int>> triangles(const gco::fsol* f) {
  std::vector<std::vector<int>> out;
  for (int k = 0; k < f->nfac; ++k) {
    const gco::fsol_facet& t = f->facets[k];
    std::vector<int> v(t.loops, t.loops + t.loops_len);
    v.push_back((int)t.normal[2]);
    v.push_back(t.facet_attr);
    out.push_back(v);
  }
  return out;
}

TEST_F(Reader, PolygonsOfMarkedMeshesBecomeTriangleFans) {
  // Fanning needs the CGR flag, the mark and the option together, and a read-leg code of 1 still
  // prevents it. The row with code 5 shows that having a design entity does not by itself prevent
  // it.
  struct row {
    const char* name;
    bool cgr, marked;
    int read_leg;        // 0: no design entity
    bool switched_off;
    bool fanned;
  } rows[] = {{"marked CGR mesh", true, true, 0, false, true},
              {"CGR mesh without the mark", true, false, 0, false, false},
              {"CatiaV4 source", true, true, 1, false, false},
              {"another source", true, true, 5, false, true},
              {"switched off", true, true, 0, true, false},
              {"plain mesh", false, true, 0, false, false}};
  // A loop of n points becomes n - 2 triangles around its first point, 2 for the square and 3 for
  // the pentagon. The hole is dropped, the two-point facet gives nothing and the triangle passes
  // unchanged, so 2 + 3 + 0 + 1 = 6 remain. Each keeps the normal and attribute of its facet.
  const std::vector<std::vector<int>> fan = {{3, 0, 1, 2, 0, 100}, {3, 0, 2, 3, 0, 100}, {3, 0, 1, 2, 1, 101},
                                             {3, 0, 2, 3, 1, 101}, {3, 0, 3, 4, 1, 101}, {3, 5, 4, 3, 3, 103}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // The note on a plain mesh is given once per run, so it is made available again for each row.
    reset_fsol_polygon_notes();
    tess_options.polys_to_tris = w.switched_off ? 0 : 1;
    std::string before = log.text();
    test_block tb;
    gco_slot& s = tb.add(1000, -1, header(GCO_FSOL), polygon_fsol());
    std::vector<attribute> attrs;
    if (w.cgr) attrs.push_back(make_attr('k', 46238, "CGR_FLAG", 't', {cell_t("CGR")}));
    if (w.marked) attrs.push_back(make_attr('k', 46241, "TRIS", 'i', {cell_i(1)}));
    s.attrs = make_list(attrs);
    // The design stands after the mesh in the file, so what happens to the mesh depends on an
    // entity that follows it.
    if (w.read_leg)
      tb.add(1001, -1, header(GCO_DESIGN), create_design(900, "D", 0, 0, 0, 1)).attrs =
          make_list({make_attr('k', 30313, "LEG", 'i', {cell_i(w.read_leg)}),
                     make_attr('k', 30317, "CAD_SOURCE", 't', {cell_t("x")})});
    read_block rb;
    ::testing::internal::CaptureStdout();
    // The capture surrounds the read because the notice of the conversion goes to the screen as
    // well as to the log.
    ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), tb.b.count);
    std::string screen = ::testing::internal::GetCapturedStdout();
    auto* f = static_cast<gco::fsol*>(rb.b.slots[0].record);
    std::string said = log.text().substr(before.size());
    if (w.fanned) {
      EXPECT_EQ(triangles(f), fan);
      EXPECT_EQ(count_code(rb.b, 0, 46241), 0) << "the mark is used up";
      EXPECT_NE(said.find("Polygons found during read. Converting to tris"), std::string::npos);
      EXPECT_NE(screen.find("Polygons found during read"), std::string::npos);
    } else {
      EXPECT_EQ(f->nfac, 4);
      // The pentagon still has all 10 integers, hole included, so nothing was half converted.
      EXPECT_EQ(f->facets[1].loops_len, 10);
      // A mark that was not acted on stays with the mesh.
      EXPECT_EQ(count_code(rb.b, 0, 46241), w.marked ? 1 : 0);
    }
    if (w.switched_off) {
      // With the option off the log may not mention tris at all, neither as a notice nor as a
      // reason.
      EXPECT_EQ(said.find("tris"), std::string::npos) << said;
    }
    if (w.read_leg == 1) {
      EXPECT_NE(said.find("Info: Read leg code: CatiaV4. Will not convert polygons to tris"), std::string::npos);
    }
    // The mesh of this row carries the mark and still gets the note, so it is the missing CGR flag
    // that counts.
    if (!w.cgr) {
      EXPECT_NE(said.find("Info: Fsol gco_id 0 is type 0 and contained polygons. Did not attempt to tesselate"),
                std::string::npos);
    }
  }
}

TEST_F(Reader, PlainMeshWithPolygonsIsReportedOncePerRun) {
  test_block tb;
  tb.add(1000, -1, header(GCO_FSOL), polygon_fsol());
  tb.add(1001, -1, header(GCO_FSOL), polygon_fsol());
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 2);
  std::string text = log.text();
  const std::string line = "is type 0 and contained polygons";
  size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos);
  // The search goes on one character after the first hit. Two meshes with polygons must still give
  // a single line.
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

// Feature information with empty lists.
std::string empty_feature() {
  // Three integers, nine doubles and two integers, all zero: 12 + 72 + 8 = 92 bytes.
  std::string s = be32(0) + be32(0) + be32(0);
  for (int k = 0; k < 9; ++k) s += bed(0);
  return s + be32(0) + be32(0);
}

TEST_F(Reader, OlderRecordLayouts) {
  struct row {
    const char* name;
    int type;
    std::string record;
  };
  std::string view1 = be32(1) + str("V") + be32(1) + be32(0);
  // Each of the 19 doubles holds its own index, so the 18 expected later in model_to_draw[2][2] is
  // the last of them.
  for (int k = 0; k < 19; ++k) view1 += bed(k);
  view1 += be32(16) + be32(0x0201) + be32(0);
  std::string v3d = be32(3) + str("CAM");
  for (int k = 0; k < 9; ++k) v3d += bed(k);
  v3d += be32(1) + bed(2) + be32(0) + bed(0) + bed(0) + be32(0) + bed(500);
  std::string dim2 = be32(7) + be32(1) + be32(-1) + be32(0) + be32(0) + be32(1) + bed(12.5) + bed(-1) + bed(1) +
                     be32(0) + bed(0) + bed(0) + ch('n') + be32(0) + be32(0) + be32(0);
  const row rows[] = {
      {"offset primitive", GCO_PSOL, be32(7) + be32(12) + empty_feature() + be32(0) + bed(2.5) + bed(0.125)},
      {"hole primitive", GCO_PSOL,
       be32(7) + be32(16) + empty_feature() + be32(1) + bed(1) + str("d") + bed(2) + str("h") + bed(3) + str("a") +
           be32(0) + bed(4) + str("cs") + bed(6) + str("cb") + bed(7) + str("an")},
      {"csol", GCO_CSOL, be32(3) + be32(1) + be32(1) + be32(0) + be32(0) + be32(9)},
      {"view", GCO_VIEW, view1},
      {"model view", GCO_VIEW_3D, v3d},
      {"dimension2", GCO_DIMENSION2, dim2},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    read_block rb;
    ASSERT_EQ(read_bytes(file_head(9, 1) + prefix(0, w.type) + w.record + point_entity(1).substr(0, 0), rb), 1)
        << log.text();
    void* rec = rb.b.slots[0].record;
    ASSERT_NE(rec, nullptr);
    switch (w.type) {
      case GCO_PSOL: {
        auto* p = static_cast<gco::psol*>(rec);
        // The kind is the second integer of the record and decides which class prim points to: 12
        // is the offset primitive and 16 the hole. Casting before this test would read one class
        // as the other.
        if (p->kind == 12) {
          auto* o = static_cast<gco::pofst*>(p->prim);
          // The older record holds only the two numbers, and the texts are made from them.
          EXPECT_STREQ(o->offset1_exp, "2.5");
          EXPECT_STREQ(o->offset2_exp, "0.125");
        } else {
          auto* h = static_cast<gco::phole*>(p->prim);
          // The record gives one diameter, 4 with the text cs, which serves cbore and csunk alike.
          // The 6 after it is the depth, and an is the text of the angle.
          EXPECT_EQ(h->cbore_diameter, h->csunk_diameter);
          EXPECT_STREQ(h->cbore_diameter_exp, "cs");
          EXPECT_EQ(h->cbore_depth, 6);
          EXPECT_STREQ(h->csunk_angle_exp, "an");
        }
        break;
      }
      case GCO_CSOL: EXPECT_EQ(static_cast<gco::csol*>(rec)->n_breps, 0); break;
      case GCO_VIEW: {
        auto* v = static_cast<gco::view*>(rec);
        // Written as 0x0201 and expected as 0x0102: the two bytes of the mask change places.
        EXPECT_EQ(v->layer_mask[0], 0x0102);
        EXPECT_EQ(v->draw_data, 0);
        EXPECT_EQ(v->model_to_draw[2][2], 18);
        break;
      }
      case GCO_VIEW_3D: {
        auto* v = static_cast<gco::view_3d*>(rec);
        EXPECT_EQ(v->pdist, 500);
        // None of the values written is 1000 or -1000, so the four limits come from the reader.
        EXPECT_EQ(v->xmin, -1000);
        EXPECT_EQ(v->xmax, 1000);
        EXPECT_EQ(v->ymin, -1000);
        EXPECT_EQ(v->ymax, 1000);
        break;
      }
      case GCO_DIMENSION2: {
        auto* d = static_cast<gco::dimension2*>(rec);
        EXPECT_EQ(d->value_factor, 0.0) << "an older dimension2 has none";
        ASSERT_EQ(d->nvals, 1);
        EXPECT_EQ(d->value[0], 12.5);
        EXPECT_EQ(d->upper_tol_value[0], 1);
        break;
      }
    }
  }
}

TEST_F(Reader, PrimitiveOfUnknownKindKeepsItsRecordWithoutSubRecord) {
  read_block rb;
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_PSOL) + be32(8) + be32(32) + kTail, rb), -1);
  // This failure leaves a record in the slot, unlike a failed pcurve or composite curve. Code that
  // handles a failed read must therefore expect a psol whose prim is null.
  auto* p = static_cast<gco::psol*>(rb.b.slots[0].record);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 32);
  EXPECT_EQ(p->prim, nullptr);
  EXPECT_TRUE(logged("Error unrecognised primitive type 32"));
  EXPECT_TRUE(logged("Error for gco id 0 - psol entity"));
}

TEST_F(Reader, FacetColoursOfAFileWithoutThem) {
  // Three points and one facet. The 72 zero bytes are nine doubles, three coordinates for each
  // point. The facet has one loop, the normal 0 0 1 and the indices 0, 1, 2, with no colour after
  // them.
  const std::string rec = be32(666999666) + be32(3) + be32(1) + std::string(72, '\0') + be32(1) + bed(0) + bed(0) +
                          bed(1) + be32(3) + be32(0) + be32(1) + be32(2);
  read_block rb;
  ASSERT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_FSOL) + rec, rb), 1) << log.text();
  auto* f = static_cast<gco::fsol*>(rb.b.slots[0].record);
  // The value a facet gets when the file gives no colour is 2 to the power of 24, one above the
  // largest 24-bit number.
  EXPECT_EQ(f->facets[0].facet_attr, 16777216);
  EXPECT_EQ(f->facets[0].loops_len, 4);
  read_block bad;
  // Replaces the last index, 2, by 3. Three points have the indices 0 to 2, so 3 is the first one
  // outside.
  const std::string outside = rec.substr(0, rec.size() - 4) + be32(3);
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_FSOL) + outside, bad), -1);
  EXPECT_TRUE(logged("a facet point index outside the points"));
}

TEST_F(Reader, MaterialDumpInDebugMode) {
  test_block tb;
  tb.add(1000, -1, header(GCO_MATERIAL), material_record());
  // Has to be set before the round trip, as the dump is written while the file is read.
  progress_log.debug = 1;
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1);
  EXPECT_TRUE(logged("GCO MATERIAL OBJECT STRUCTURE"));
  auto* m = static_cast<gco::material*>(rb.b.slots[0].record);
  ASSERT_EQ(m->nproperties, 3);
  EXPECT_EQ(m->properties[1], nullptr) << "an absent property stays absent";
  ASSERT_EQ(m->nproperties2, 2);
  // 0.5 is exact in a float, so the comparison needs no tolerance.
  EXPECT_EQ(m->properties2[0]->values[0].f, 0.5f);
}

}  // namespace
