// What the writers append is laid out as the fixture builders lay it out, and the reader
// reads it back to the records it was written from.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "dbio/src/rezur/read/rezur_curves.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_surfaces.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace {

using namespace rezur_write;
using namespace rezur_fixture;
using write_fixture::scratch_part;
using bytes = std::vector<unsigned char>;

// The record the writers closed as entity 2, checked against the fixture's record of the
// same sub-records, then put into the fixture's part image and opened with the reader.
class written_entity {
 public:
  // Passing the byte comparison is not required to go on, but equal length is: the record is
  // copied over the fixture's own at offset at in the image, so a longer one would overwrite what
  // follows it. Each early return leaves ok false, and the tests assert ok before they call a
  // reader.
  written_entity(const scratch_part& p, int type, const std::vector<sub_record>& expected,
                 const std::string& folder) {
    const bytes mine = p.records();
    bytes image;
    long long at = 0;
    const bytes theirs = write_fixture::fixture_record(p.precision, type, expected, &image, &at);
    EXPECT_EQ(write_fixture::hex(mine), write_fixture::hex(theirs));
    if (mine.size() != theirs.size()) return;
    std::copy(mine.begin(), mine.end(), image.begin() + at);
    if (write_part_folder(folder, image) != 0 || open_rezur_part(folder.c_str(), &opened_) != 0) return;
    // The reader functions take no part argument; they work on the current part, so it is set
    // before the realm is selected and the record opened.
    set_current_rezur_part(opened_);
    int length = 0, status = 0;
    // The number is fixed at 2, which is why the tests first assert that dw_close_entity_4x
    // returned 2.
    if (select_model_realm() != 0 || open_entity_record(2, &length, &status) != 0 || status != 0) return;
    ok = alloc_record_buffers(2LL * length) == 0;
  }
  // Undoes the constructor however far it got: buffers and record are released while the part is
  // still current, and the descriptor is closed before the structure that holds it is freed.
  ~written_entity() {
    free_record_buffers();
    close_entity_record();
    set_current_rezur_part(nullptr);
    if (opened_) {
      if (opened_->fd >= 0) ::close(opened_->fd);
      free_rezur_part(&opened_);
    }
  }
  // The object owns opened_ and the reader's current record, so a copy would release both twice.
  written_entity(const written_entity&) = delete;
  written_entity& operator=(const written_entity&) = delete;
  // Becomes true only as the last step, once the record is open and its buffers are allocated.
  bool ok = false;

 private:
  rezur_part* opened_ = nullptr;
};

// The record type is not taken from here: each test gives it to dw_close_entity_4x as its own
// argument, so one header serves arcs, curves, planes and text alike.
entity_header model_header() {
  entity_header h;
  h.type = 2;
  h.layer = 1;
  h.realm = 'm';
  return h;
}

// Precision 2 stores reals in 8 bytes and precision 1 in 4. A value such as 0.3 has no exact
// 4-byte form, so single precision needs the wider margin.
double tol(int precision) { return precision == 2 ? 1e-12 : 1e-6; }

class ReadBack : public ::testing::TestWithParam<int> {
 protected:
  int prec() const { return GetParam(); }
};

// The same conic writer yields two record layouts, chosen by the conic's type: 'a' is closed as
// entity type 5, 'e' as type 6, and each is read by its own reader function.
TEST_P(ReadBack, ArcAndConicGeometry) {
  gco::conic arc;
  arc.type = 'a';
  arc.vertex[0] = 1, arc.vertex[1] = 2, arc.vertex[2] = 3;
  arc.hmajor = 2.5;
  arc.start_angle = 0.5, arc.end_angle = 2;
  {
    // The inner block ends the arc's scratch part and reader state before the ellipse sets up its
    // own.
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    ASSERT_EQ(dw_conic_geom_4x(&arc), 0);
    const entity_header h = model_header();
    ASSERT_EQ(dw_close_entity_4x(5, &h, 1, nullptr), 2);
    // An arc needs three sub-records: centre, radius and the two angles. The fixture comparison is
    // byte for byte, so their order counts as well as their values.
    written_entity w(p, 5,
                     {reals_sub(1056, {1, 2, 3}, prec()), reals_sub(2400, {2.5}, prec()),
                      reals_sub(2432, {0.5, 2}, prec())},
                     p.dir.file("arc"));
    ASSERT_TRUE(w.ok);
    gco::conic* c = nullptr;
    ASSERT_EQ(rd_circle_pd_4x(&c), 0);
    EXPECT_EQ(c->type, 'a');
    EXPECT_NEAR(c->hmajor, 2.5, tol(prec()));
    EXPECT_NEAR(c->start_angle, 0.5, tol(prec()));
    EXPECT_NEAR(c->end_angle, 2, tol(prec()));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c->vertex[k], arc.vertex[k], tol(prec()));
    free_conic(&c);
  }
  gco::conic ell = arc;
  ell.type = 'e';
  ell.hminor = 1.25;
  ell.theta = 0.3;
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  ASSERT_EQ(dw_conic_geom_4x(&ell), 0);
  const entity_header h = model_header();
  ASSERT_EQ(dw_close_entity_4x(6, &h, 1, nullptr), 2);
  // Unlike the arc, the ellipse starts with a one-word 2496 and puts the angles ahead of the
  // centre; both half-axes share 2528 and theta follows in 2560.
  written_entity w(p, 6,
                   {words_sub(2496, {2}), reals_sub(2432, {0.5, 2}, prec()), reals_sub(1056, {1, 2, 3}, prec()),
                    reals_sub(2528, {2.5, 1.25}, prec()), reals_sub(2560, {0.3}, prec())},
                   p.dir.file("ellipse"));
  ASSERT_TRUE(w.ok);
  gco::conic* c = nullptr;
  ASSERT_EQ(rd_conic_pd_4x(&c), 0);
  EXPECT_EQ(c->type, 'e');
  EXPECT_NEAR(c->hminor, 1.25, tol(prec()));
  EXPECT_NEAR(c->theta, 0.3, tol(prec()));
  free_conic(&c);
  // A parabola's minor half-axis is written as 0; an unknown type writes nothing.
  dw_open_entity_4x();
  // The copy still carries hminor 1.25 from the ellipse, so zero bytes in the record can only come
  // from the writer's handling of type 'p'.
  gco::conic par = ell;
  par.type = 'p';
  ASSERT_EQ(dw_conic_geom_4x(&par), 0);
  const bytes b = p.record_buffer();
  const size_t r = prec() == 2 ? 8 : 4;
  // Skips 2496 (header word and one word), 2432 (header and two reals) and 1056 (header and three
  // reals): 48 bytes in double precision, 28 in single.
  const size_t at2528 = 2 + 2 + (2 + 2 * r) + (2 + 3 * r);
  // A header word is the code plus the payload length in 16-bit words, high byte first. Two reals
  // of r bytes make r words, so this is 2536 in double precision and 2532 in single.
  EXPECT_EQ(b[at2528] * 256 + b[at2528 + 1], 2528 + static_cast<int>(r));
  // The first real after the header is the major half-axis; the second, r bytes further on, is the
  // minor one.
  EXPECT_EQ(bytes(b.begin() + at2528 + 2 + r, b.begin() + at2528 + 2 + 2 * r), bytes(r, 0));
  // Opening again empties the record buffer, so the zero length below shows that the refused type
  // appended nothing.
  dw_open_entity_4x();
  par.type = 'x';
  EXPECT_EQ(dw_conic_geom_4x(&par), -1);
  EXPECT_EQ(p.part.record_buffer.length, 0);
}

TEST_P(ReadBack, RationalNurbsCurveWrittenTwiceTheSame) {
  // Four points as x, y, z, weight. Weights 0.5 and 2 differ from 1, so a missed or doubled
  // weighting shows up in the values.
  double points[16] = {0, 0, 0, 1, 1, 2, 0, 0.5, 3, 2, 1, 2, 4, 0, 0, 1};
  // Knots number npoints + degree - 1, here 4 + 2 - 1 = 5, with the end values given twice.
  double knots[5] = {0, 0, 0.4, 1, 1};
  gco::pcurve pc;
  pc.kind = 'n';
  pc.degree = 2;
  pc.npoints = 4;
  pc.points = points;
  pc.knots = knots;
  pc.origin[0] = 10;
  pc.rational = 1;
  pc.iges_type = 1;
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  ASSERT_EQ(dw_bspline_geom_4x(&pc), 0);
  const bytes first = p.record_buffer();
  dw_open_entity_4x();
  ASSERT_EQ(dw_bspline_geom_4x(&pc), 0);
  // Weighting in place would show here: the second point's x would go from 1 to 0.5 in the first
  // record and to 0.25 in the second.
  EXPECT_EQ(p.record_buffer(), first);
  EXPECT_EQ(points[4], 1);  // the record keeps its own points
  const entity_header h = model_header();
  ASSERT_EQ(dw_close_entity_4x(12, &h, 1, nullptr), 2);
  // The record holds coordinates multiplied by their weight, so the second point (1, 2, 0, 0.5) is
  // expected as (0.5, 1, 0, 0.5).
  std::vector<double> weighted;
  for (int i = 0; i < 4; ++i)
    weighted.insert(weighted.end(), {points[4 * i] * points[4 * i + 3], points[4 * i + 1] * points[4 * i + 3],
                                     points[4 * i + 2] * points[4 * i + 3], points[4 * i + 3]});
  // Spans over knots 2-3: 0.4 and 1.
  written_entity w(p, 12,
                   {words_sub(2784, {2, 4, 2, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}), reals_sub(1184, {0, 0, 0, 0}, prec()),
                    reals_sub(1056, {10, 0, 0}, prec()), reals_sub(3040, {0, 1}, prec()),
                    reals_sub(3104, {0, 0, 0.4, 1, 1}, prec()), reals_sub(1120, weighted, prec())},
                   p.dir.file("nurbs"));
  ASSERT_TRUE(w.ok);
  gco::pcurve* back = nullptr;
  ASSERT_EQ(rd_nspline_pd_4x(&back), 0);
  EXPECT_EQ(back->degree, 2);
  ASSERT_EQ(back->npoints, 4);
  EXPECT_EQ(back->rational, 1);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(back->knots[k], knots[k], tol(prec()));
  // The expected values are the unweighted points, so the weight has to come out again on reading;
  // the margin is four times wider for that extra arithmetic.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(back->points[k], points[k], 4 * tol(prec())) << k;
  EXPECT_NEAR(back->origin[0], 10, tol(prec()));
  free_pcurve(&back);
  // A trimmed curve gives its extents as the range.
  pc.trim_flag = 1;
  pc.extents[0] = 0.25, pc.extents[1] = 0.75;
  pc.rational = 0;
  dw_open_entity_4x();
  ASSERT_EQ(dw_bspline_geom_4x(&pc), 0);
  const bytes t = p.record_buffer();
  const size_t r = prec() == 2 ? 8 : 4;
  // Comes to 92 bytes in double precision and 64 in single.
  const size_t at3040 = 32 + 2 + 4 * r + 2 + 3 * r;  // after 2784 (long), 1184, 1056
  ASSERT_GT(t.size(), at3040 + 2);
  EXPECT_EQ(t[at3040] * 256 + t[at3040 + 1], 3040 + static_cast<int>(r));
  // Only the first word of the range is compared. That is enough to tell the extent 0.25 from 0,
  // the start of the untrimmed range.
  sub_record range = reals_sub(3040, {0.25, 0.75}, prec());
  EXPECT_EQ(t[at3040 + 2] * 256 + t[at3040 + 3], range.words[0]);
}

TEST_P(ReadBack, Plane) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  // The values agree with each other: u x v is (0, 0, 1), the normal in the equation, and the
  // origin satisfies it, as 1 * 2 - 2 = 0.
  const double org[3] = {0, 0, 2}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  ASSERT_EQ(dw_srec4416(), 0);
  ASSERT_EQ(dw_srec4320(0, 0, 1, -2), 0);
  ASSERT_EQ(dw_srec1472(org, u, v), 0);
  const entity_header h = model_header();
  ASSERT_EQ(dw_close_entity_4x(15, &h, 1, nullptr), 2);
  written_entity w(p, 15,
                   {words_sub(4416, {1}), reals_sub(4320, {0, 0, 1, -2}, prec()),
                    reals_sub(1472, {0, 0, 2, 1, 0, 0, 0, 1, 0}, prec())},
                   p.dir.file("plane"));
  ASSERT_TRUE(w.ok);
  gco::plane* pl = nullptr;
  ASSERT_EQ(rd_plane_pd_4x(&pl), 0);
  EXPECT_NEAR(pl->c, 1, tol(prec()));
  EXPECT_NEAR(pl->d, -2, tol(prec()));
  EXPECT_NEAR(pl->org[2], 2, tol(prec()));
  free_plane(&pl);
}

TEST_P(ReadBack, TextAndLinks) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  // Single precision packs two characters into a word, so five characters take three words with a
  // zero low byte in the last. Double precision takes one word per character, plus a zero that
  // fills the last pair. The count passed is 5 in both cases.
  const int single[3] = {0x4845, 0x4C4C, 0x4F00}, dbl[6] = {'H', 'E', 'L', 'L', 'O', 0};
  ASSERT_EQ(dw_srec32(5, prec() == 2 ? dbl : single), 0);
  const entity_header h = model_header();
  ASSERT_EQ(dw_close_entity_4x(85, &h, 1, nullptr), 2);
  // The builder writes a double-precision odd count as one word per character; the
  // writer fills the last pair, so the record is compared in single precision only.
  const bytes mine = p.records();
  if (prec() == 1) {
    EXPECT_EQ(write_fixture::hex(mine), write_fixture::hex(write_fixture::fixture_record(1, 85, {text_sub("HELLO", 1)})));
  }
  bytes image;
  long long at = 0;
  sub_record padded = text_sub("HELLO", prec());
  // With the filler word the fixture reserves a record as long as the writer's, so the copy below
  // fits exactly.
  if (prec() == 2) add_word(padded, 0);
  // The returned bytes are not needed here, only the image and the offset of its record.
  write_fixture::fixture_record(prec(), 85, {padded}, &image, &at);
  ASSERT_LE(static_cast<size_t>(at) + mine.size(), image.size());
  std::copy(mine.begin(), mine.end(), image.begin() + at);
  const std::string folder = p.dir.file("text");
  ASSERT_EQ(write_part_folder(folder, image), 0);
  rezur_part* opened = nullptr;
  ASSERT_EQ(open_rezur_part(folder.c_str(), &opened), 0);
  set_current_rezur_part(opened);
  int length = 0, status = 0;
  ASSERT_EQ(select_model_realm(), 0);
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  // The filler must not reach the caller: both precisions have to give exactly five characters.
  std::string text;
  EXPECT_EQ(read_text_subrecord(1, text), 0);
  EXPECT_EQ(text, "HELLO");
  // Same release order as in ~written_entity.
  free_record_buffers();
  close_entity_record();
  set_current_rezur_part(nullptr);
  ::close(opened->fd);
  free_rezur_part(&opened);
}

INSTANTIATE_TEST_SUITE_P(Precisions, ReadBack, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
