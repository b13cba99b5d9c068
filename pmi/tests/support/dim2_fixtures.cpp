/*
 * Builds blocks and annotation records by hand, runs the dimension check over them and turns its
 * log into values a test can compare. Ownership moves upward as a record is assembled: sub-text to
 * text, text to record, record to slot. Graphics refer to symbols by their index in the same
 * record, so the index returned when a symbol is appended is what gets linked to a graphic. The
 * table runner saves each block before the check runs, then repeats the check on the copy read
 * back from the file.
 */
#include "support/dim2_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "pmi/check/dim2_check.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace dim2fx {

fixture_block::fixture_block(int n) {
  grow_gco_block(&b, n);
  b.count = n;
  // Slot 3 gets id 1000 + 7 * 3 = 1021, the number run_cases searches the log for; a change to the
  // base or the step must be made there too.
  for (int i = 0; i < n; ++i) b.slots[i].id = kIdBase + 7 * i;
}

fixture_block::~fixture_block() { release_scratch_block(&b); }

// Expects an empty slot: the header and record pointers are overwritten, and nothing they held
// before is freed.
void fixture_block::put(int i, gco::dimension2* d) {
  gco_slot& s = b.slots[i];
  s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  s.record = d;
}

gco::dimension2* fixture_block::dim(int i) const { return static_cast<gco::dimension2*>(b.slots[i].record); }

void fixture_block::add_dim_extents(int i, const double e[8]) {
  attribute_group g;
  g.code = 444445;
  g.name = "QV_ATTR_DIM_EXTENTS";
  g.kind = 'd';
  g.count = 8;
  g.values = e;
  attributes* list = create_attributes(1902, 1, &g);
  attach_attributes(&b, i, list);
  free_attributes(&list);
}

namespace {
void set_params(gco::stxt* s, int nline) {
  s->nline = nline;
  s->params.height = 3.5;
  s->params.width = 3.0;
  s->params.line_spacing = 1.5;
  s->params.inter_char_spacing = 1.3;
  s->params.colour = 5;
}
}  // namespace

gco::stxt* code_stxt(const std::string& text, int nline) {
  gco::stxt* s = create_dim2_text(0);
  std::vector<int32_t> codes;
  // Going through unsigned char keeps bytes above 127 positive: byte 0xE9 becomes code 233, not
  // -23.
  for (unsigned char ch : text) codes.push_back(ch);
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  set_params(s, nline);
  return s;
}

gco::stxt* utf8_stxt(const std::string& text, int nline) {
  gco::stxt* s = create_dim2_text(0);
  set_stxt_utf8(s, text.c_str());
  set_params(s, nline);
  return s;
}

// Replaces the code array with one int32_t per byte, zero-filled, and copies the bytes to its
// front. Two bytes give an 8-byte array with six zero bytes behind the text, and nchars is 2 even
// if they encode one character.
gco::stxt* utf8_bytes_stxt(const std::string& bytes, int nline) {
  gco::stxt* s = utf8_stxt(bytes, nline);
  delete[] s->string->gco_chars;
  s->string->gco_chars = new int32_t[bytes.size()]();
  std::memcpy(s->string->gco_chars, bytes.data(), bytes.size());
  s->string->nchars = static_cast<int>(bytes.size());
  return s;
}

gco::Gco_char_block2* text_of(int text_type, const std::vector<gco::stxt*>& stxts, double x, double y, double z) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = text_type;
  t->nlines = 1;
  for (gco::stxt* s : stxts) append_dim2_stxt(t, s);
  t->origin[0] = x;
  t->origin[1] = y;
  t->origin[2] = z;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  t->params.proportional = 'y';
  t->params.mirror = 'n';
  t->params.direction = 'l';
  for (int i = 0; i < 3; ++i) t->orient[i][i] = 1.0;
  return t;
}

// The parts agree with each other, and a test breaks one of them at a time: the text repeats the
// value 12.5, and the arrows sit on the two ends of the line. The line's length of 40 is
// independent of the value.
gco::dimension2* sound_linear_dim() {
  gco::dimension2* d = create_dimension2(-2);
  d->sub_type = 0;
  d->appearance->first_value->toler_precision = 3;
  d->appearance->first_value->suppress_trailing_zeros = ' ';
  d->nvals = 1;
  d->value = new double[1]{12.5};
  d->lower_tol_value = new double[1]{0.0};
  d->upper_tol_value = new double[1]{0.0};
  append_dim2_text(d, text_of(1, {code_stxt("12.5")}));
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1];
  gco::graphics* g = new gco::graphics();
  g->type = 0;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{0.0, 0.0}, {40.0, 0.0}};
  g->colour = 5;
  g->nsymbols = 2;
  // Indices into d->term_symbols, which is filled further down; both entries must exist there.
  g->term_symbols = new int32_t[2]{0, 1};
  d->graphics[0] = g;
  d->nsymbols = 2;
  d->term_symbols = new gco::dim2_symbol*[2];
  for (int k = 0; k < 2; ++k) {
    gco::dim2_symbol* s = new gco::dim2_symbol();
    s->type = 1;
    s->sub_type = 2;
    s->location = k + 1;
    // The arrows point outward: 180 degrees at x = 0 and 0 degrees at x = 40.
    s->angle = k == 0 ? 180.0 : 0.0;
    s->position = {k == 0 ? 0.0 : 40.0, 0.0};
    s->length = 3.0;
    d->term_symbols[k] = s;
  }
  return d;
}

std::string codes_text(const gco::dimension2* d, int t, int s) {
  const gco::stxt* st = d->text[t]->stxt[s];
  if (st->params.font_id == -2) {
    const char* b = reinterpret_cast<const char*>(st->string->gco_chars);
    // The text ends at the first zero byte or at the end of the array, four bytes per counted
    // element, so it is read correctly whether nchars counts characters or bytes.
    return std::string(b, strnlen(b, 4 * static_cast<size_t>(st->string->nchars)));
  }
  std::string out;
  for (int i = 0; i < st->string->nchars; ++i)
    out.push_back(static_cast<char>(static_cast<unsigned char>(st->string->gco_chars[i])));
  return out;
}

pass_run run_pass(gco_block& b) {
  pass_run r;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  progress_log.info = 1;
  r.sum = preprocess_dim_consistency(&b);
  r.log = log.str();
  std::istringstream in(r.log);
  std::string line;
  // Only lines that begin with the prefix count as reports; rfind with position 0 tests just the
  // start of the line.
  while (std::getline(in, line))
    if (line.rfind("<ERR-DIM2> : ", 0) == 0) r.reports.push_back(line);
  return r;
}

std::string dump_of(const gco::dimension2* d) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  // Set only around the dump and removed afterwards, whatever value the variable had before.
  setenv("QV_DIM2_ALL_GRAPHICS", "1", 1);
  dump_gco_dimension2(d);
  unsetenv("QV_DIM2_ALL_GRAPHICS");
  return log.str();
}


gco::dimension2* note_dim() {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 9;
  d->sub_type = 0;
  return d;
}

namespace {
// Only the pointer array is reallocated; the graphics themselves stay where they are, so pointers
// returned by earlier calls remain valid.
gco::graphics* append(gco::dimension2* d, gco::graphics* g) {
  gco::graphics** grown = new gco::graphics*[static_cast<size_t>(d->ngraphics) + 1];
  for (int k = 0; k < d->ngraphics; ++k) grown[k] = d->graphics[k];
  grown[d->ngraphics] = g;
  delete[] d->graphics;
  d->graphics = grown;
  ++d->ngraphics;
  return g;
}
}  // namespace

gco::graphics* add_line(gco::dimension2* d, int type, double x0, double y0, double x1, double y1) {
  gco::graphics* g = new gco::graphics();
  g->type = type;
  g->sub_type = 0;
  g->colour = 5;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return append(d, g);
}

gco::graphics* add_arc(gco::dimension2* d, int type, double cx, double cy, double r, double a0, double a1) {
  gco::graphics* g = new gco::graphics();
  g->type = type;
  g->sub_type = 1;
  g->colour = 5;
  g->dim_graphics.dim_arc = {{cx, cy}, r, a0, a1};
  return append(d, g);
}

int add_symbol(gco::dimension2* d, double x, double y, double angle) {
  gco::dim2_symbol* s = new gco::dim2_symbol();
  s->type = 1;
  s->sub_type = 2;
  s->position = {x, y};
  s->angle = angle;
  s->length = s->diam = 1.0;
  s->colour = s->int_colour = 5;
  gco::dim2_symbol** grown = new gco::dim2_symbol*[static_cast<size_t>(d->nsymbols) + 1];
  for (int k = 0; k < d->nsymbols; ++k) grown[k] = d->term_symbols[k];
  grown[d->nsymbols] = s;
  delete[] d->term_symbols;
  d->term_symbols = grown;
  // Returns the count before the increment, which is the new symbol's index: 0 for the first one.
  // No graphic refers to it until link_symbol is called.
  return d->nsymbols++;
}

// The index is stored unchecked, so a case can also link one that is out of range or already
// listed.
void link_symbol(gco::graphics* g, int i) {
  int32_t* grown = new int32_t[static_cast<size_t>(g->nsymbols) + 1];
  for (int k = 0; k < g->nsymbols; ++k) grown[k] = g->term_symbols[k];
  grown[g->nsymbols] = i;
  delete[] g->term_symbols;
  g->term_symbols = grown;
  ++g->nsymbols;
}

gco::dim2_frame* frame_of(int type, double length, const std::vector<int>& graphics) {
  gco::dim2_frame* f = new gco::dim2_frame();
  f->type = type;
  f->length = f->height = length;
  f->colour = f->int_colour = 5;
  f->line_font = 1;
  if (!graphics.empty()) {
    f->ngraphics = static_cast<int>(graphics.size());
    f->graphics = new int32_t[graphics.size()];
    for (size_t k = 0; k < graphics.size(); ++k) f->graphics[k] = graphics[k];
  }
  return f;
}

void add_box(fixture_block& f, int i, double x0, double y0, double x1, double y1) {
  // Corners go row by row, not around the outline: lower left, lower right, upper left, upper
  // right when x0 < x1 and y0 < y1.
  const double e[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
  f.add_dim_extents(i, e);
}

bool reported_once(const pass_run& r, const std::string& report) {
  int n = 0;
  // The whole line must match, and a report that appears twice gives false just as a missing one
  // does.
  for (const std::string& line : r.reports)
    if (line == "<ERR-DIM2> : " + report) ++n;
  return n == 1;
}

namespace {
std::string seed_name(const char* name) {
  std::string out;
  // "arc, no text" becomes "arc__no_text.gco"; names that differ only in punctuation share one
  // file, and the later case overwrites it.
  for (const char* p = name; *p; ++p) out.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return out + ".gco";
}
}  // namespace

void run_cases(const std::vector<dim2_case>& cases) {
  testsupport::scratch_dir dir;
  const char* seeds = std::getenv("PMI_CHECK_SEED_DIR");
  for (const dim2_case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture_block f(5);
    c.build(f);
    const std::string path = seeds ? std::string(seeds) + "/" + seed_name(c.name) : dir.file("fixture.gco");
    {
      testsupport::run_log_capture quiet;
      // Written before the pass runs, so the file holds the fixture as built, without any change
      // the pass makes to the block. A failed ASSERT returns from this function and skips the
      // remaining cases.
      ASSERT_EQ(write_gco_file(path.c_str(), 0, f.b.slots, f.b.count), 0);
    }
    const pass_run r = run_pass(f.b);
    // Messages name the slot index, never the slot's id.
    EXPECT_EQ(r.log.find("1021"), std::string::npos);
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int parts = result->total_part_count();
    c.verify(f, r);
    // Passing EXPECTs add no result parts, so a higher count means verify recorded something; the
    // reports are then printed to help explain it.
    if (result->total_part_count() != parts) {
      std::string all;
      for (const std::string& line : r.reports) all += line + "\n";
      ADD_FAILURE() << "reports of the run:\n" << all;
    }
    gco_block read;
    {
      testsupport::run_log_capture quiet;
      ASSERT_EQ(read_gco_file(path.c_str(), &read), f.b.count);
    }
    const pass_run again = run_pass(read);
    EXPECT_EQ(again.sum, r.sum);
    EXPECT_EQ(again.reports, r.reports);
    free_gco_block(&read);
  }
}

}  // namespace dim2fx
