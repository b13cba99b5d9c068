// Data access of annotations for the GD&T and PMI writers: attached geometry, text lines
// split into sub-texts, frame datums and tolerances, layer masks, sketch boxes and the
// CAD property mapping table.

#include "dbio/src/UG/drafting/ug_pmi_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/cad_property_map.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/sketch.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "geometry/blocks/extents.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"
#include "ug_block_fixture.h"

// Allocation failure on demand: the nothrow forms of new fail once the armed count of
// them has been made. Disarmed (-1) they are the ordinary allocation.
namespace {
// Armed with 2, the first two requests succeed and leave 0, and all later ones return null until a
// test sets -1 again, since 0 is not counted down any further.
int nothrow_allowed = -1;
void* nothrow_alloc(std::size_t n, bool array) noexcept {
  if (nothrow_allowed == 0) return nullptr;
  if (nothrow_allowed > 0) --nothrow_allowed;
  // The throwing operator new may raise std::bad_alloc. Let out of this noexcept function it would
  // end the program, so it is turned into the null that callers of a nothrow new expect.
  try {
    // Forwarding to the ordinary forms lets the ordinary delete and delete[], which are not
    // replaced here, release the memory.
    return array ? ::operator new[](n) : ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
}  // namespace
// Replacements of the global operators have to stand outside the unnamed namespace, and they act
// on the whole test program, not just on this file's tests.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return nothrow_alloc(n, false); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return nothrow_alloc(n, true); }

namespace {

gco::dim_datum* datum(int he_id, int type) {
  auto* d = new gco::dim_datum();
  d->he_id = he_id;
  d->type = type;
  return d;
}

// The array holds the given pointers themselves, so a datum belongs to one dimension only. ndatum
// always matches the list, whose order is kept.
gco::dimension2* dim2_with_datums(std::initializer_list<gco::dim_datum*> datums) {
  gco::dimension2* d = create_dimension2(0);
  d->ndatum = static_cast<int>(datums.size());
  d->datum = new gco::dim_datum*[datums.size()];
  int i = 0;
  for (gco::dim_datum* p : datums) d->datum[i++] = p;
  return d;
}

void set_rels(gco_slot& s, std::initializer_list<relation_value> values) {
  s.rels = create_relations_1700(values);
}

// Faces at gco ids 5 and 9, an edge at 8, a point at 3, a string at 4 and a pcurve at 6;
// slot ids are 100 + gco id.
struct assoc_fixture : ::testing::Test {
  ugtest::fixture_block fb;
  void SetUp() override {
    fb.put(3, 103, GCO_POINT, create_point(0));
    fb.put(4, 104, GCO_STRING, create_string({{304, 0, nullptr}}));
    fb.put(5, 105, GCO_FACE, create_face(0));
    fb.put(6, 106, GCO_PCURVE, create_pcurve(0));
    fb.put(8, 108, GCO_EDGE, create_edge(0));
    fb.put(9, 109, GCO_FACE, create_face(0));
  }
  // The list starts with -7 and the flag with -1, values that no test expects, so a call that
  // appends to old contents or leaves the flag unset shows up as a mismatch.
  std::vector<int> assoc(int id, int* flag = nullptr) {
    std::vector<int> list{-7};
    int f = -1;
    EXPECT_EQ(get_pmi_assoc_geometry(&fb.b, id, &list, &f), 0);
    if (flag) *flag = f;
    return list;
  }
};

TEST_F(assoc_fixture, RelationsComeFirstAndCarryTheFlag) {
  gco_slot& a = fb.put(20, 120, GCO_DIMENSION2, dim2_with_datums({datum(9, 9)}));
  // Only the 1022 entries are gathered; the 1025 one between them is passed over. The face datum 9
  // would give 9 by the datum rule, so getting 57 and 60 shows that relations win. The fixture
  // puts nothing at those ids, yet they are still returned.
  set_rels(a, {{1022, 'k', 57}, {1025, 'k', 0}, {1022, 'k', 60}});
  int flag = 0;
  EXPECT_EQ(assoc(20, &flag), (std::vector<int>{57, 60}));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fb.rec<gco::dimension2>(20)->ndatum, 1);  // datums untouched
}

TEST_F(assoc_fixture, FaceDatumsAreKeptAndTheOthersDropped) {
  // Only a datum of type 9 with a nonzero id survives: 8 fails on its type and the last one on its
  // id 0. The call edits the record as well, closing the gaps so that 5 and 9 move to the front
  // and ndatum drops from 4 to 2.
  fb.put(20, 120, GCO_DIMENSION2, dim2_with_datums({datum(5, 9), datum(8, 8), datum(9, 9), datum(0, 9)}));
  int flag = -1;
  EXPECT_EQ(assoc(20, &flag), (std::vector<int>{5, 9}));
  EXPECT_EQ(flag, 0);
  const gco::dimension2* d = fb.rec<gco::dimension2>(20);
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, 5);
  EXPECT_EQ(d->datum[1]->he_id, 9);
}

TEST_F(assoc_fixture, ReferencedAnnotationsGiveTheirFirstFaceThenEdge) {
  // Datum -> annotation whose datums are an edge, then a face: the face.
  fb.put(21, 121, GCO_DIMENSION2, dim2_with_datums({datum(8, 8), datum(9, 9)}));
  // Type 0 keeps the datum out of the face rule, so the search goes one level down, into the
  // datums of annotation 21. Edge 8 stands first there, yet face 9 is chosen, and only that one id
  // is returned.
  fb.put(20, 120, GCO_DIMENSION2, dim2_with_datums({datum(21, 0)}));
  EXPECT_EQ(assoc(20), std::vector<int>{9});
  // Only an edge there (and an id past the block): the edge.
  fb.put(23, 123, GCO_DIMENSION2, dim2_with_datums({datum(999, 0), datum(8, 8)}));
  fb.put(22, 122, GCO_DIMENSION2, dim2_with_datums({datum(23, 0)}));
  EXPECT_EQ(assoc(22), std::vector<int>{8});
}

TEST_F(assoc_fixture, OwnEdgesThenOwnCurvesThenNothing) {
  // By the datum entity's type, not the reference's type code; slot ids are not gco ids.
  fb.put(20, 120, GCO_DIMENSION2, dim2_with_datums({datum(3, 2), datum(8, 3), datum(108, 8)}));
  EXPECT_EQ(assoc(20), std::vector<int>{8});
  // With no edge present, the point, the string and the pcurve are returned in datum order, and
  // the negative id is skipped.
  fb.put(21, 121, GCO_DIMENSION2,
         dim2_with_datums({datum(3, 2), datum(4, 7), datum(6, 7), datum(5, 0), datum(-4, 2)}));
  // 5 is a face but reached as the annotation's own datum without type 9: not rule 2.
  EXPECT_EQ(assoc(21), (std::vector<int>{3, 4, 6}));
  fb.put(22, 122, GCO_DIMENSION2, dim2_with_datums({datum(104, 2), datum(0, 2)}));
  // An empty result also means that the -7 put in by assoc() was cleared.
  EXPECT_TRUE(assoc(22).empty());
  std::vector<int> list;
  int flag;
  EXPECT_EQ(get_pmi_assoc_geometry(&fb.b, 500, &list, &flag), -1);
}

// A dimension2 at gco id 7 (slot id 1007) with one text of one sub-text of the codes.
struct split_fixture : ::testing::Test {
  ugtest::fixture_block fb;
  // The tests go on reading through this pointer after a split, which works because the split
  // changes the record in place instead of putting another one at gco id 7.
  gco::dimension2* d = nullptr;
  void SetUp() override {
    d = create_dimension2(0);
    fb.put(7, 1007, GCO_DIMENSION2, d);
  }
  // The returned sub-text lets a test set origin, parameters or frame before the split, which then
  // has to carry them to the new sub-texts.
  gco::stxt* add_text(const std::vector<int32_t>& codes) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    gco::stxt* s = create_dim2_text(0);
    set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
    return s;
  }
  // Both indexes count from 0, while split_dim2_text_lines counts texts from 1: text 1 of a call
  // is codes(0, ...) here.
  std::vector<int32_t> codes(int text, int sub) {
    const gco::dim2_string* s = d->text[text]->stxt[sub]->string;
    return std::vector<int32_t>(s->gco_chars, s->gco_chars + s->nchars);
  }
};

// 200 is the line break. The lines are AB, CD with two trailing blanks, and E; the two breaks in a
// row must not give an empty sub-text between CD and E.
const std::vector<int32_t> kThreeLines = {'A', 'B', 200, 'C', 'D', ' ', ' ', 200, 200, 'E'};

TEST_F(split_fixture, OneSubTextPerLineWithTrailingBlanksDropped) {
  testsupport::run_log_capture log;
  gco::stxt* first = add_text(kThreeLines);
  first->origin_in_use = 1;
  first->origin = {3, 4};
  first->params.height = 3.5;
  first->params.slant = 0.1;
  first->params.colour = 0x123456;
  first->params.font_id = 12;
  std::strcpy(first->params.font_name, "blockfont");
  ASSERT_EQ(split_dim2_text_lines(&fb.b, 7, 1), 0);

  const gco::Gco_char_block2* t = d->text[0];
  ASSERT_EQ(t->nstxt, 3);
  EXPECT_EQ(codes(0, 0), (std::vector<int32_t>{'A', 'B'}));
  EXPECT_EQ(codes(0, 1), (std::vector<int32_t>{'C', 'D'}));
  EXPECT_EQ(codes(0, 2), (std::vector<int32_t>{'E'}));
  for (int i = 0; i < 3; ++i) {
    const gco::stxt* s = t->stxt[i];
    EXPECT_EQ(s->origin_in_use, 1);
    EXPECT_EQ(s->origin.x, 3);
    EXPECT_EQ(s->params.height, 3.5);  // a split line keeps its size
    EXPECT_EQ(s->params.slant, 0.1);
    EXPECT_EQ(s->params.font_id, 12);
    EXPECT_STREQ(s->params.font_name, "blockfont");
    // The source sub-text has no frame, so each line gets a default one: type 0, both lengths -1
    // and both colours taken from the text's own colour.
    ASSERT_NE(s->frame, nullptr);
    EXPECT_EQ(s->frame->type, 0);
    EXPECT_EQ(s->frame->length, -1.0);
    EXPECT_EQ(s->frame->end_size, -1.0);
    EXPECT_EQ(s->frame->colour, 0x123456);
    EXPECT_EQ(s->frame->int_colour, 0x123456);
    EXPECT_EQ(s->frame->line_font, 1);
    EXPECT_EQ(s->frame->ngraphics, 0);
  }
  EXPECT_TRUE(log.has("ntext 1 frame 1\n"));
  EXPECT_TRUE(log.has("ndiv 3\n"));
  EXPECT_TRUE(log.has("istxt 0 nchars 2\n"));
  // The second line has four codes before its blanks are dropped, so a logged count of 2 shows
  // that trimming comes before the message. The last line is reported with its own wording.
  EXPECT_TRUE(log.has("istxt 1 nchars 2\n"));
  EXPECT_TRUE(log.has("final istxt 2 nchars 1\n"));
}

TEST_F(split_fixture, FrameIsCopiedAndBlankLinesKeepOneCharacter) {
  // Trimming stops at one character, so the line of two blanks becomes a single blank and still
  // counts as a line: two sub-texts, not one.
  gco::stxt* first = add_text({' ', ' ', 200, 'X'});
  first->frame = new gco::dim2_frame();
  first->frame->type = 3;
  first->frame->ngraphics = 2;
  first->frame->graphics = new int32_t[2]{4, 5};
  ASSERT_EQ(split_dim2_text_lines(&fb.b, 7, 1), 0);
  ASSERT_EQ(d->text[0]->nstxt, 2);
  EXPECT_EQ(codes(0, 0), std::vector<int32_t>{' '});
  EXPECT_EQ(codes(0, 1), std::vector<int32_t>{'X'});
  for (int i = 0; i < 2; ++i) {
    const gco::dim2_frame* f = d->text[0]->stxt[i]->frame;
    EXPECT_EQ(f->type, 3);
    ASSERT_EQ(f->ngraphics, 2);
    EXPECT_EQ(f->graphics[1], 5);
  }
  // Each sub-text must have a graphics array of its own; with a shared one, a change made through
  // one frame would show in the other.
  EXPECT_NE(d->text[0]->stxt[0]->frame->graphics, d->text[0]->stxt[1]->frame->graphics);
}

TEST_F(split_fixture, TextsThatNeedNoSplitAreLeftAlone) {
  add_text({'A', 'B'});                             // no break
  add_text(kThreeLines);                            // split below as text 2 ...
  gco::Gco_char_block2* two = d->text[1];
  append_dim2_stxt(two, create_dim2_text(0));      // ... but it has two sub-texts
  add_text({200, 'A', 'B'});                        // a leading break ends no line
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 7, 1), 0);
  EXPECT_EQ(d->text[0]->nstxt, 1);
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 7, 2), 0);
  EXPECT_EQ(d->text[1]->nstxt, 2);
  EXPECT_EQ(codes(1, 0), kThreeLines);
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 7, 3), 0);
  EXPECT_EQ(d->text[2]->nstxt, 1);
  EXPECT_EQ(codes(2, 0), (std::vector<int32_t>{200, 'A', 'B'}));
  // Text numbers run from 1 to 3 here, so 4 and 0 are both out of range.
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 7, 4), -5);
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 7, 0), -5);
  fb.put(8, 1008, GCO_POINT, create_point(0));
  // A record of another type and an id that finds nothing give the same -2, which differs from the
  // -5 for a bad text number.
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 8, 1), -2);
  EXPECT_EQ(split_dim2_text_lines(&fb.b, 1007, 1), -2);  // a slot id, not a gco id
}

TEST_F(split_fixture, FailedSubTextLeavesTheTextAsItWas) {
  // Every allocation of the split in turn fails: -1 and the one sub-text as it was (the
  // sanitizer run shows nothing made is left behind), until the split has all it needs.
  add_text(kThreeLines);
  // Comparing the pointer, and not just the codes, shows that the very same sub-text is still in
  // place rather than an equal copy.
  const gco::stxt* before = d->text[0]->stxt[0];
  int failures = 0;
  // Allowing 0 fails the first allocation, 1 the second, and so on, until one run gets through.
  // The limit of 200 keeps the loop finite if no run ever succeeds; the final count of 3 would
  // then fail.
  for (int allowed = 0; allowed < 200; ++allowed) {
    nothrow_allowed = allowed;
    const int r = split_dim2_text_lines(&fb.b, 7, 1);
    // Disarm before any assertion: a failing ASSERT leaves the function at once, and an armed
    // count would then make allocations fail in the tests that follow.
    nothrow_allowed = -1;
    if (r == 0) break;
    ++failures;
    ASSERT_EQ(r, -1) << allowed;
    ASSERT_EQ(d->text[0]->nstxt, 1);
    ASSERT_EQ(d->text[0]->stxt[0], before);
    ASSERT_EQ(codes(0, 0), kThreeLines);
  }
  // Guards against an empty pass: if the split stopped using the nothrow forms of new, the first
  // run would succeed and nothing above would have been checked.
  EXPECT_GT(failures, 4);
  EXPECT_EQ(d->text[0]->nstxt, 3);
}

TEST(FrameData, DatumsOfAFrame) {
  ugtest::fixture_block fb;
  gco_slot& a = fb.put(4, 40, GCO_DIMENSION2, create_dimension2(0));
  // A 1024 entry closes a frame and the 1023 ids before it are its datums, giving {4}, {6, 7} and
  // {9, 10, 11, 12}. Only three ids can be handed out, so 12 is left over. Frame 4 does not exist
  // and gives -1 three times, still with result 0.
  set_rels(a, {{1023, 'k', 4}, {1024, 'k', 0}, {1023, 'k', 6}, {1023, 'k', 7}, {1024, 'k', 0},
               {1023, 'k', 9}, {1023, 'k', 10}, {1023, 'k', 11}, {1023, 'k', 12}});
  struct row {
    int frame, p, s, t;
  } rows[] = {{1, 4, -1, -1}, {2, 6, 7, -1}, {3, 9, 10, 11}, {4, -1, -1, -1}};
  for (const row& r : rows) {
    int p = 0, s = 0, t = 0;
    EXPECT_EQ(get_frame_datum_ids(&fb.b, 4, r.frame, &p, &s, &t), 0);
    EXPECT_EQ(p, r.p) << r.frame;
    EXPECT_EQ(s, r.s) << r.frame;
    EXPECT_EQ(t, r.t) << r.frame;
  }
  // Slot id 4 repeats the gco id of the first annotation. A lookup by slot id would land on this
  // record when asked for 4, and the last check below would then find 31 and 33.
  fb.put(5, 4, GCO_DIMENSION2, create_dimension2(0));  // no relations
  int p = 0, s = 0, t = 0;
  EXPECT_EQ(get_frame_datum_ids(&fb.b, 5, 1, &p, &s, &t), 0);
  EXPECT_EQ(p + s + t, -3);
  EXPECT_EQ(get_frame_datum_ids(&fb.b, 64, 1, &p, &s, &t), -1);

  // The 99 must vanish: the list is cleared before ids are added. The 1022 entry between the two
  // 1026 ones is skipped.
  std::vector<int> ids{99};
  set_rels(fb.b.slots[5], {{1026, 'k', 31}, {1022, 'k', 8}, {1026, 'k', 33}});
  EXPECT_EQ(get_relation_ids_1026(&fb.b, 5, &ids), 0);
  EXPECT_EQ(ids, (std::vector<int>{31, 33}));
  EXPECT_EQ(get_relation_ids_1026(&fb.b, 4, &ids), 0);
  EXPECT_TRUE(ids.empty());
}

// Makes one sub-text per code list, in order; an empty outer list gives a text without sub-texts.
gco::Gco_char_block2* frame_text(std::initializer_list<std::vector<int32_t>> subs) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  for (const std::vector<int32_t>& c : subs) {
    gco::stxt* s = create_dim2_text(0);
    set_stxt_codes(s, static_cast<int>(c.size()), c.data());
    append_dim2_stxt(t, s);
  }
  return t;
}

TEST(FrameData, ToleranceAndMaterialCondition) {
  ugtest::fixture_block fb;
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 10;
  d->nvals = 2;
  d->value = new double[2]{0.05, 0.2};
  d->upper_tol_value = new double[2]{0.01, 0};
  d->lower_tol_value = new double[2]{-0.02, 0};
  // The codes decide the condition: this text, with 167 and 169, gives 5103, a text with 168 gives
  // 5102, and one with none of them gives 5100. The code sits in the second sub-text, so looking
  // at the first alone would miss it.
  append_dim2_text(d, frame_text({{'s'}, {'0', 167, '.', 169}}));  // 1: second sub-text
  append_dim2_text(d, frame_text({{'s'}}));                       // 2: lone symbol ...
  append_dim2_text(d, frame_text({{'1', 168}}));                  // 3: ... gives way to 3
  append_dim2_text(d, frame_text({}));                            // 4: no sub-texts
  append_dim2_text(d, frame_text({{'s'}}));                       // 5: last text, lone
  fb.put(3, 30, GCO_DIMENSION2, d);
  struct row {
    int value_index, text, mc;
    // The value index and the text number both count from 1 and are independent. A text number
    // past the end, such as 9, is no error: it gives 5100 and the value is still read.
    double value;
  } rows[] = {{1, 1, 5103, 0.05}, {2, 2, 5102, 0.2}, {1, 3, 5102, 0.05},
              {1, 4, 5100, 0.05}, {1, 5, 5100, 0.05}, {1, 9, 5100, 0.05}};
  for (const row& r : rows) {
    double v = 0;
    int mc = 0;
    EXPECT_EQ(get_frame_tolerance(&fb.b, 3, r.value_index, r.text, &v, &mc), 0);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(mc, r.mc) << r.text;
  }
  double v = 7;
  int mc = 7;
  // Index 3 is past the two values, and the output keeps the 7 it had.
  EXPECT_EQ(get_frame_tolerance(&fb.b, 3, 3, 1, &v, &mc), -2);
  EXPECT_EQ(v, 7);
  // The tolerance call refuses this dim_type, while get_dim2_first_value below still reads the
  // same record.
  d->dim_type = 0;
  EXPECT_EQ(get_frame_tolerance(&fb.b, 3, 1, 1, &v, &mc), -1);

  double value = 0, upper = 0, lower = 0;
  EXPECT_EQ(get_dim2_first_value(&fb.b, 3, &value, &upper, &lower), 0);
  EXPECT_EQ(value, 0.05);
  EXPECT_EQ(upper, 0.01);
  EXPECT_EQ(lower, -0.02);
  fb.put(4, 3, GCO_DIMENSION2, create_dimension2(0));
  EXPECT_EQ(get_dim2_first_value(&fb.b, 4, &value, &upper, &lower), -2);
  EXPECT_EQ(get_dim2_first_value(&fb.b, 30, &value, &upper, &lower), -1);
}

TEST(LayerMask, BitsByByteMostSignificantFirst) {
  testsupport::run_log_capture log;
  ugtest::fixture_block fb;
  unsigned char bytes[32] = {};
  // Layer 9 is in byte 9 / 8 = 1 at bit 9 % 8 = 1 counted from the top, 0x80 >> 1 = 0x40. Layer
  // 255 is in byte 31 at bit 7, 0x01.
  bytes[1] = 0x40;   // layer 9
  bytes[31] = 0x01;  // layer 255
  uint16_t words[16];
  // Copying bytes keeps their order in memory, so the expected results do not depend on the byte
  // order of the machine's 16-bit words.
  std::memcpy(words, bytes, sizeof words);
  gco::view* v = create_view(-1);
  std::memcpy(v->layer_mask, words, sizeof words);
  fb.put(6, 60, GCO_VIEW, v, 'd');
  gco::drawing* dr = create_drawing(0);
  // 200 layers need 13 words of 16 bits, the 26 bytes copied below. Layer 254 lies past the count
  // and so is visible in the drawing, though the view, with its full mask, hides it.
  dr->layer_mask_count = 200;
  dr->layer_mask = new uint16_t[13];
  std::memcpy(dr->layer_mask, words, 26);
  // Slot id 6 equals the view's gco id, so a lookup by the wrong id would answer for the drawing
  // instead.
  fb.put(2, 6, GCO_DRAWING, dr, 'd');
  struct row {
    int layer, view, drawing;
  } rows[] = {{9, 1, 1}, {8, 0, 0}, {10, 0, 0}, {255, 1, 1}, {254, 0, 1}, {-1, 1, 1}, {256, 1, 1}};
  for (const row& r : rows) {
    EXPECT_EQ(is_layer_visible_in_view(&fb.b, 6, r.layer), r.view) << r.layer;
    EXPECT_EQ(is_layer_visible_in_view(&fb.b, 2, r.layer), r.drawing) << r.layer;
  }
  delete[] v->layer_mask;
  v->layer_mask = nullptr;
  // Without a mask nothing is hidden: layer 8 gave 0 above and gives 1 now.
  EXPECT_EQ(is_layer_visible_in_view(&fb.b, 6, 8), 1);
  fb.put(3, 2, GCO_POINT, create_point(0));
  EXPECT_EQ(is_layer_visible_in_view(&fb.b, 3, 8), -1);
  EXPECT_EQ(is_layer_visible_in_view(&fb.b, 60, 8), -1);
  EXPECT_TRUE(log.has("Error - wrong GCO type for layer visibility check\n"));
}

TEST(SketchBox, MemberCurvesWidenTheBox) {
  ugtest::fixture_block fb;
  const double centre[3] = {5, 0, 0};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  fb.put(1, 11, GCO_CONIC, create_conic(200, centre, 1.0, 0.0, 2 * M_PI, ident));
  const double pts[6] = {0, 0, 0, -2, 3, 1};
  fb.put(2, 12, GCO_STRING, create_string({{302, 2, pts}, {304, 0, nullptr}}));
  // Two control points of four numbers, the last being the weight 1, so they reach z 7 and z 8.
  const double net[8] = {0, 0, 7, 1, 0, 0, 8, 1};
  fb.put(3, 13, GCO_PCURVE, create_pcurve(700, 1, 2, net));
  const double v0[3] = {-3, 0, 0}, v1[3] = {0, 0, -4};
  fb.put(4, 14, GCO_VERTEX, create_vertex(2300, v0, 0, 0, nullptr));
  fb.put(5, 15, GCO_VERTEX, create_vertex(2300, v1, 0, 0, nullptr));
  const int32_t faces[1] = {0}, verts[2] = {4, 5};
  // The edge widens the box through its vertices 4 and 5, which are not sketch members themselves.
  fb.put(6, 16, GCO_EDGE, create_edge(2200, 2, 1, faces, verts));
  fb.put(7, 17, GCO_POINT, create_point(100, 100.0, 100.0, 100.0));
  // The point at 100 and the id 999, where nothing was put, must leave the box alone.
  const int32_t members[6] = {1, 2, 3, 6, 7, 999};
  fb.put(9, 19, GCO_SKETCH,
         create_sketch(3400, ident, 0, nullptr, 6, members, 0, nullptr, nullptr, 0, nullptr));
  double box[6];
  extents_set_empty(box);
  extent_sketch(&fb.b, 9, box);
  // The conic gives x up to 5 + 1 = 6 and y down to -1, the string y up to 3, the vertices x down
  // to -3 and z down to -4, and the pcurve z up to 8.
  const double expect[6] = {-3, -1, -4, 6, 3, 8};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expect[i], 1e-9) << i;
  double other[6];
  extents_set_empty(other);
  extent_sketch(&fb.b, 19, other);  // a slot id: no sketch there
  // The box is still inverted, minimum above maximum, as it was set empty, so nothing was added.
  EXPECT_GT(other[0], other[3]);
}

TEST(CadPropertyTable, ThreeMappingsByIndexThenFreed) {
  testsupport::run_log_capture log;
  testsupport::scratch_dir dir;
  const std::string path = dir.file("props.map");
  testsupport::write_file(path,
                          "# comment\n"
                          "PART_NO,PartNumber,1,0,string,none\n"
                          "Mass,MASS,6,1.5,real,kg\n"
                          "Secret,NULL,0,,,\n");
  // The table is global, so it is emptied here and again at the end to keep tests from seeing each
  // other's mappings.
  reset_cad_property_map();
  EXPECT_EQ(count_cad_property_map(nullptr), 0);
  // Counting loads the file. The comment line is not a mapping, but the line with NULL and empty
  // fields is.
  EXPECT_EQ(count_cad_property_map(path.c_str()), 3);
  std::string src, tgt, def, type, units;
  int mode = -1;
  ASSERT_EQ(get_cad_property_map_entry(1, &src, &tgt, &mode, &def, &type, &units), 1);
  EXPECT_EQ(src, "Mass");
  EXPECT_EQ(tgt, "MASS");
  EXPECT_EQ(mode, 6);
  EXPECT_EQ(def, "1.5");
  EXPECT_EQ(type, "real");
  EXPECT_EQ(units, "kg");
  ASSERT_EQ(get_cad_property_map_entry(2, &src, &tgt, &mode, &def, &type, &units), 1);
  EXPECT_EQ(src, "Secret");
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(def, "");
  // A failed lookup must not touch its outputs, for an index past the end as well as for a
  // negative one.
  src = "kept";
  EXPECT_EQ(get_cad_property_map_entry(3, &src, &tgt, &mode, &def, &type, &units), 0);
  EXPECT_EQ(get_cad_property_map_entry(-1, &src, &tgt, &mode, &def, &type, &units), 0);
  EXPECT_EQ(src, "kept");
  free_cad_property_map();
  EXPECT_EQ(cad_property_map.count, 0);
  EXPECT_EQ(get_cad_property_map_entry(0, &src, &tgt, &mode, &def, &type, &units), 0);
  // Freeing must also forget that the file was loaded, or the same path would not be read a second
  // time.
  EXPECT_EQ(count_cad_property_map(path.c_str()), 3);  // loaded again
  reset_cad_property_map();
}

}  // namespace
