// The GCO file reader, record by record: what each reader keeps and drops, the common
// entity parts, the steps after certain types and the messages of the read.
#include <gtest/gtest.h>

#include <string>

#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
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
  void SetUp() override { reset_reader_run_state(); }
  void TearDown() override { reset_reader_run_state(); }

  int read_bytes(const std::string& bytes, read_block& rb) {
    std::string path = dir.file("in.gco");
    write_file(path, bytes);
    read_file_into(path, rb);
    return rb.result;
  }
  // Writes tb in form and reads it back.
  int round_trip(test_block& tb, int form, read_block& rb) {
    std::string path = dir.file(form == GCO_FORM_TEXT ? "rt.gco" : "rt.vwr");
    EXPECT_EQ(write_block(tb.b, form, path), 0);
    read_file_into(path, rb);
    return rb.result;
  }
  bool logged(const std::string& text) const { return log.text().find(text) != std::string::npos; }

  scratch_dir dir;
  record_test_log log;
};

std::string conic_record(int kind) {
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
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_CONIC) + conic_record('q'), bad), -1);
  EXPECT_TRUE(logged("Error in creation of conic object"));
  EXPECT_TRUE(logged("Error for gco id 0 - conic entity"));
}

TEST_F(Reader, StringOfSeveralSectionsIsReadWhole) {
  test_block tb;
  tb.add(0, -1, header(GCO_STRING), two_section_string());
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1) << log.text();
  auto* s = static_cast<gco::string*>(rb.b.slots[0].record);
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
    EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_PCURVE) + w.record + kTail, rb), -1);
    EXPECT_EQ(rb.b.slots[0].record, nullptr);
    EXPECT_TRUE(logged("Error in creation of pcurve object"));
  }
}

TEST_F(Reader, NurbsPcurveKeepsItsKnotsAndRange) {
  test_block tb;
  tb.add(0, -1, header(GCO_PCURVE), nurbs_pcurve(0));
  read_block rb;
  ASSERT_EQ(round_trip(tb, GCO_FORM_BINARY, rb), 1);
  auto* pc = static_cast<gco::pcurve*>(rb.b.slots[0].record);
  EXPECT_EQ(pc->kind, 'n');
  EXPECT_EQ(pc->npoints, 5);
  EXPECT_EQ(pc->knots[6], 1.0) << "degree 3 and 5 points carry 7 knots";
  EXPECT_EQ(pc->trim_flag, 0);
  EXPECT_EQ(pc->extents[0], 0.125) << "the range stands as written";
  EXPECT_EQ(pc->extents[1], 0.875);
  EXPECT_EQ(pc->iges_type, 126);
}

TEST_F(Reader, CompositeCurveOfNoCurvesFailsWithoutARecord) {
  read_block rb;
  const std::string rec = be32(9) + be32(0) + be32(0) + bed(0);
  EXPECT_EQ(read_bytes(file_head(9, 1) + prefix(0, GCO_COMP_CRV) + rec, rb), -1);
  EXPECT_EQ(rb.b.slots[0].record, nullptr);
  EXPECT_FALSE(logged("Error in creation of comp_crv object"));
  EXPECT_TRUE(logged("Error for gco id 0 - comp_crv entity"));
}

TEST_F(Reader, HeaderOfAnotherFormatHasNoRealmId) {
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
    e.replace(4, 4, be32(w.id));
    read_block rb;
    ASSERT_EQ(read_bytes(file_head(9, 2) + e + point_entity(1) + kTail, rb), 2) << log.text();
    EXPECT_EQ(rb.b.slots[0].record, nullptr);
    EXPECT_TRUE(logged(w.line)) << log.text();
  }
}

TEST_F(Reader, EntityMarkersInEitherForm) {
  // A binary marker without its '#' byte is taken as it stands; a text marker may share a
  // line with the value before it.
  std::string plain = point_entity(0);
  plain.replace(0, 4, be32(0));
  read_block binary;
  EXPECT_EQ(read_bytes(file_head(9, 1) + plain, binary), 1) << log.text();
  const std::string text = kTextMagic + ",9,2,1\n#0,0,-1,2,1,0,109,0,121,121,110,10,0,1,0\n1,1,2,3,#1,1,-1,2,\n1,0,109,0,121,121,110,10,0,1,0,1,4,5,6\n";
  read_block tb;
  ASSERT_EQ(read_bytes(text, tb), 2) << log.text();
  EXPECT_EQ(static_cast<gco::point*>(tb.b.slots[1].record)->z, 6);
}

TEST_F(Reader, SourceCodeStartsAtTheGcoFormat) {
  read_block rb;
  rb.b.aux = -1;
  ASSERT_EQ(read_bytes(file_head(9, 1) + point_entity(0), rb), 1);
  EXPECT_EQ(rb.b.aux, 10);
}

}  // namespace
