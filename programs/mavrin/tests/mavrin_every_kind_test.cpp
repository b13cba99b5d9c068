// REZUR -> orvell -> NX part -> mavrin -> REZUR over the every-kind REZUR part (a B-rep box,
// points, lines, arcs, conics, splines, B-spline, ruled and swept surfaces, a text, layers and
// colours; with figures and drawings read also its figure instances, drawing, views,
// dimensions and hatch), in double and single precision.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/tests/support/gco_field_compare.h"
#include "gco/records/point.h"
#include "testsupport/gco_geometry_compare.h"
#include "testsupport/rezur/every_kind_files.h"
#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

struct program_log {
  testsupport::program_run run;
  std::string log;
};

program_log run(const scratch_dir& tmp, const char* program, const std::vector<std::string>& args,
                const std::string& log_name, const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env = extra_env;
  env.push_back("P_SCHEMA=" + tmp.path);
  std::vector<std::string> all = args;
  all.insert(all.end(), {"progress_file", tmp.file(log_name)});
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/" + program, all,
                                   testsupport::scratch_environment(tmp.path, env), tmp.path);
  r.log = read_file(tmp.file(log_name));
  return r;
}

// The part as the REZUR reader gives it, with its drawings when asked.
void read_part(const std::string& part, gco_block* block, bool drawings = false) {
  install_layer_services();
  reset_options();
  reset_run_state();
  reset_rezur_reader();
  std::optional<testsupport::run_log_capture> log(std::in_place);
  set_current_char_table("STANDARD");
  read_options.assembly_kind = 0;
  if (drawings) read_options.draft_mode = 2;
  read_mask_file("");
  EXPECT_EQ(read_rezur_part(part.c_str(), block), 0) << part;
  log.reset();
  reset_options();
  reset_run_state();
}

std::map<int, int> kinds_of(const gco_block& b) {
  std::map<int, int> out;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record) ++out[b.slots[i].header->type];
  return out;
}

std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> v;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == type) v.push_back(i);
  return v;
}

// The characters of a note's first sub-text.
std::string note_text(const gco_block& b, int i) {
  const auto* d = static_cast<const gco::dimension2*>(b.slots[i].record);
  if (!d || d->ntext < 1 || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt[0]->string) return "";
  const gco::dim2_string* s = d->text[0]->stxt[0]->string;
  return std::string(s->gco_chars, s->gco_chars + s->nchars);
}

// The every-kind part's second drawing read back from mavrin's part (b) against the part
// itself (a), both through the REZUR reader: the drawing and its view with the numbers the
// REZUR writer gives them and the view's name NX gives a member view; its point, line and
// arc in every field, naming the drawing by its new number; its text and its dimension
// without graphics as notes, as docs/round-trips.md lists them (a relative sub-text comes back
// absolute from the REZUR writer; the NX font of the REZUR font; a line spacing of 0 as 1.5; a
// dimension's values and appearance go; the dimension's centred text left justified where its
// characters start).
void expect_second_drawing(const gco_block& a, const gco_block& b, double tol) {
  using gcoread::field_named;
  using gcoread::fields_of;
  int sent = -1;
  for (int i : slots_of(a, GCO_DRAWING))
    if (static_cast<const gco::drawing*>(a.slots[i].record)->number == rezur_fixture::kEveryDrawing2Number) sent = i;
  ASSERT_GE(sent, 0);
  const std::vector<int> drawings = slots_of(b, GCO_DRAWING), views = slots_of(b, GCO_VIEW);
  ASSERT_EQ(drawings.size(), 1u);
  ASSERT_EQ(views.size(), 1u);
  const auto* sd = static_cast<const gco::drawing*>(a.slots[sent].record);
  const auto* bd = static_cast<const gco::drawing*>(b.slots[drawings[0]].record);
  ASSERT_EQ(sd->view_count, 1);
  int sent_view = -1;
  for (int i : slots_of(a, GCO_VIEW))
    if (a.slots[i].id == sd->view_ids[0]) sent_view = i;
  ASSERT_GE(sent_view, 0);
  gcoread::fields want = fields_of(GCO_DRAWING, sd);
  field_named(want, "number").i = bd->number;
  field_named(want, "view_ids[0]").i = b.slots[views[0]].id;
  // The dates are each read file's time.
  field_named(want, "created").i = bd->creation_date;
  field_named(want, "modified").i = bd->last_modification_date;
  gcoread::expect_same_fields(want, fields_of(GCO_DRAWING, bd), tol, "drawing");
  const auto* bv = static_cast<const gco::view*>(b.slots[views[0]].record);
  want = fields_of(GCO_VIEW, a.slots[sent_view].record);
  field_named(want, "name").s += "_D@1";
  field_named(want, "number").i = bv->number;
  field_named(want, "drawing_id").i = b.slots[drawings[0]].id;
  gcoread::expect_same_fields(want, fields_of(GCO_VIEW, bv), tol, "view");

  auto of_drawing = [](const gco_block& blk, int number) {
    std::vector<int> v;
    for (int i = 0; i < blk.count; ++i)
      if (blk.slots[i].header && blk.slots[i].record && blk.slots[i].header->realm == 'd' &&
          blk.slots[i].header->realm_id == number)
        v.push_back(i);
    return v;
  };
  const std::vector<int> sent_entities = of_drawing(a, sd->number), back = of_drawing(b, bd->number);
  ASSERT_EQ(sent_entities.size(), 5u);
  ASSERT_EQ(back.size(), sent_entities.size());
  for (size_t k = 0; k < back.size(); ++k) {
    const gco_slot& x = a.slots[sent_entities[k]];
    const gco_slot& y = b.slots[back[k]];
    const int type = x.header->type;
    SCOPED_TRACE("drawing entity " + std::to_string(k) + " of type " + std::to_string(type));
    ASSERT_EQ(y.header->type, type);
    EXPECT_EQ(y.header->layer, x.header->layer);
    EXPECT_EQ(y.header->visible, x.header->visible);
    if (type != GCO_DIMENSION2) {
      gcoread::expect_same_fields(fields_of(type, x.record), fields_of(type, y.record), tol, "record");
      continue;
    }
    gco::dimension2* like = create_dimension2(0);
    const auto* d = static_cast<const gco::dimension2*>(x.record);
    like->dim_type = 9;
    for (int t = 0; t < d->ntext; ++t) {
      gco::Gco_char_block2* c = copy_dim2_char_block(d->text[t]);
      c->text_type = 0;
      for (int j = 0; j < c->nstxt; ++j)
        if (c->stxt[j]->params.line_spacing == 0) c->stxt[j]->params.line_spacing = 1.5;
      c->params.proportional = 'n';
      c->params.mirror = 'n';
      EXPECT_EQ(append_dim2_text(like, c), 0);
    }
    want = fields_of(GCO_DIMENSION2, like);
    free_dimension2(&like);
    gcoread::fields got = fields_of(GCO_DIMENSION2, y.record);
    if (d->ntext > 0 && d->text[0]->params.justification == 'c') {
      // NX places the centred rows' box by its middle and gives the note back at the box's
      // left, a row n w + (n - 1) (spacing / 1.333) w long; the REZUR writer writes it so,
      // left and base-line justified, the sub-text at the block.
      const gco::Gco_char_block2* t0 = d->text[0];
      double widest = 0;
      for (int j = 0; j < t0->nstxt; ++j) {
        const gco::stxt* st = t0->stxt[j];
        const double n = st->string ? st->string->nchars : 0, w = st->params.width;
        if (n > 0) widest = std::max(widest, n * w + (n - 1) * (st->params.inter_char_spacing / 1.333) * w);
      }
      const double dx = -0.5 * widest * std::cos(t0->params.base_angle);
      const double dy = -0.5 * widest * std::sin(t0->params.base_angle);
      field_named(want, "text0.origin[0]").d += dx;
      field_named(want, "text0.origin[1]").d += dy;
      field_named(want, "text0.stxt0.v", 0).d += dx;
      field_named(want, "text0.stxt0.v", 1).d += dy;
      field_named(want, "text0.c", 0).i = 'l';
    }
    gcoread::expect_same_fields(want, got, tol, "note");
  }
}

// In double and single precision, mavrin reading the semantic PMI: the kinds come back as
// docs/round-trips.md says (the ruled surface, the surface of revolution and the tabulated
// cylinder as B-spline surfaces and two open solids), the points and the text as they were,
// and both runs complete and confirm with 0.
TEST(MavrinEveryKind, EveryKindThroughNxInBothPrecisions) {
  for (int precision : {2, 1}) {
    SCOPED_TRACE(precision == 1 ? "single precision" : "double precision");
    scratch_dir tmp;
    using namespace rezur_fixture;
    ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, precision));
    const std::string in = tmp.file("every");
    const std::vector<std::string> env = {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib")};
    const program_log o = run(tmp, "orvell", {in, tmp.file("part.prt"), "confirm", "1"}, "orvell.log", env);
    EXPECT_EQ(o.run.exit_code, 0) << o.log;
    EXPECT_NE(o.log.find("REZUR->NX returning completion code 0\n"), std::string::npos) << o.log;
    EXPECT_EQ(o.log.find("from uc6460"), std::string::npos) << o.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"});
    const program_log m =
        run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back"), "confirm", "2", "read_pmi_2"}, "mavrin.log", env);
    EXPECT_EQ(m.run.exit_code, 0) << m.log;
    EXPECT_NE(m.log.find("UG->REZUR returning completion code 0\n"), std::string::npos) << m.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0"});

    gco_block a, b;
    read_part(in, &a);
    read_part(tmp.file("back"), &b);
    std::map<int, int> want = kinds_of(a);
    const std::map<int, int> got = kinds_of(b);
    for (int kind : {GCO_POINT, GCO_CONIC, GCO_DESIGN, GCO_PLANE, GCO_BSOLID, GCO_DIMENSION2})
      EXPECT_EQ(got.count(kind) ? got.at(kind) : 0, want[kind]) << "kind " << kind;
    for (int kind : {GCO_TCYLINDER, GCO_SREVOLUTION, GCO_RSURFACE}) {
      EXPECT_EQ(want[kind], 1) << kind;
      EXPECT_EQ(got.count(kind), 0u) << kind;
    }
    EXPECT_EQ(got.count(GCO_OSOLID) ? got.at(GCO_OSOLID) : 0, 2);
    EXPECT_GE(got.at(GCO_PSURFACE), want[GCO_PSURFACE] + 1);
    const std::vector<int> pa = slots_of(a, GCO_POINT), pb = slots_of(b, GCO_POINT);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t k = 0; k < pa.size(); ++k) {
      const auto* p = static_cast<const gco::point*>(a.slots[pa[k]].record);
      const auto* q = static_cast<const gco::point*>(b.slots[pb[k]].record);
      EXPECT_EQ(p->x, q->x) << k;
      EXPECT_EQ(p->y, q->y) << k;
      EXPECT_EQ(p->z, q->z) << k;
    }
    const std::vector<int> na = slots_of(a, GCO_DIMENSION2), nb = slots_of(b, GCO_DIMENSION2);
    ASSERT_EQ(na.size(), 1u);
    ASSERT_EQ(nb.size(), 1u);
    EXPECT_EQ(note_text(b, nb[0]), note_text(a, na[0]));
    EXPECT_EQ(note_text(a, na[0]), "HELLO");
    free_gco_block(&a);
    free_gco_block(&b);
  }
}

// mavrin's REZUR part of the every-kind part through orvell and mavrin again, written in
// double and in single precision: its model geometry comes back entity by entity, every
// field (the open solids with the conversion docs/round-trips.md lists for a second pass),
// and every run completes and confirms with 0.
TEST(MavrinEveryKind, ItsGeometryComesBackOnASecondPassThroughNx) {
  struct row {
    int precision;
    std::vector<std::string> words;
  } rows[] = {{2, {}}, {1, {"single"}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.precision == 1 ? "single precision" : "double precision");
    scratch_dir tmp;
    using namespace rezur_fixture;
    ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, r.precision));
    const std::string in = tmp.file("every");
    const std::vector<std::string> env = {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib")};
    std::string from = in;
    for (const char* pass : {"1", "2"}) {
      const std::string prt = tmp.file(std::string("part") + pass + ".prt"), back = tmp.file(std::string("back") + pass);
      const std::string oc = std::string("1") + pass, mc = std::string("2") + pass;
      const program_log o = run(tmp, "orvell", {from, prt, "confirm", oc}, "orvell.log", env);
      EXPECT_NE(o.log.find("REZUR->NX returning completion code 0\n"), std::string::npos) << pass << o.log;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm" + oc)), std::vector<std::string>{"0"}) << pass;
      std::vector<std::string> args = {prt, back, "confirm", mc};
      args.insert(args.end(), r.words.begin(), r.words.end());
      const program_log m = run(tmp, "mavrin", args, "mavrin.log", env);
      EXPECT_NE(m.log.find("UG->REZUR returning completion code 0\n"), std::string::npos) << pass << m.log;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm" + mc)), std::vector<std::string>{"0"}) << pass;
      from = back;
    }
    gco_block a, b;
    read_part(tmp.file("back1"), &a);
    read_part(tmp.file("back2"), &b);
    EXPECT_EQ(slots_of(a, GCO_OSOLID).size(), 2u);
    // Single precision keeps about seven digits, and each pass rounds again.
    EXPECT_GT(gcocompare::expect_same_geometry(a, b, r.precision == 1 ? 1e-6 : 1e-9), 0u);
    free_gco_block(&a);
    free_gco_block(&b);
  }
}

// With figures and drawings read and written (`fig`, `draft`), in double and single
// precision: the figure part found on the search path is exploded into the part by the REZUR
// reader, so its two instances come back as their placed points; the mapped figure is not
// found (orvell confirms 3, read errors); the first drawing (units NX does not take) and its
// realm are not written (orvell completes with 1); the second comes back with its view and
// its entities, entity by entity, as docs/round-trips.md lists it; the dimension with graphics
// and the hatch without boundary become NX assorted-parts dimensions, which mavrin does not
// write (it completes with 1 and confirms 2); the other model-realm dimensions and the text
// come back as notes.
TEST(MavrinEveryKind, FiguresDrawingsAndDimensionsThroughNx) {
  for (int precision : {2, 1}) {
    SCOPED_TRACE(precision == 1 ? "single precision" : "double precision");
    scratch_dir tmp;
    using namespace rezur_fixture;
    ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, precision));
    const std::string in = tmp.file("every");
    const std::vector<std::string> env = {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib")};
    const program_log o =
        run(tmp, "orvell", {in, tmp.file("part.prt"), "confirm", "1", "fig", "draft"}, "orvell.log", env);
    EXPECT_EQ(o.run.exit_code, 1) << o.log;
    EXPECT_NE(o.log.find("REZUR->NX returning completion code 1\n"), std::string::npos) << o.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"3"});
    for (const char* line : {"Error - Cannot find REZUR Part FIGM in Search Path", "Error - Drawing units are not handled by UG",
                             "in retrieving drawing DRW1", "Error No boundary geometry for Cross Hatching"})
      EXPECT_NE(o.log.find(line), std::string::npos) << line;
    EXPECT_EQ(o.log.find("Cannot find Drawing for Entity"), std::string::npos) << o.log;
    EXPECT_EQ(o.log.find("from uc6460"), std::string::npos) << o.log;
    const program_log m = run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back"), "confirm", "2", "read_pmi_2", "draft"},
                              "mavrin.log", env);
    // The dimension with graphics and the hatch came back from NX as assorted-parts
    // dimensions, which the REZUR writer does not write: each a loss, named by its id.
    const std::string lost = "Warning, unrecognised dimension type 16\nWarning, dimension gco id ";
    size_t unwritten = 0;
    for (size_t at = m.log.find(lost); at != std::string::npos; at = m.log.find(lost, at + 1)) {
      ++unwritten;
      const size_t end = m.log.find('\n', at + lost.size());
      EXPECT_EQ(m.log.compare(end - 12, 12, " not written"), 0) << m.log.substr(at, end - at);
    }
    EXPECT_EQ(unwritten, 2u) << m.log;
    EXPECT_EQ(m.run.exit_code, 1) << m.log;
    EXPECT_NE(m.log.find("UG->REZUR returning completion code 1\n"), std::string::npos) << m.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"});

    gco_block a, b;
    read_part(in, &a, true);
    read_part(tmp.file("back"), &b, true);
    std::vector<int> dims;
    for (int i : slots_of(b, GCO_DIMENSION2))
      if (b.slots[i].header->realm == 'm') dims.push_back(i);
    EXPECT_EQ(dims.size(), 9u);  // the text and the eight model-realm dimensions without graphics
    for (int i : dims) EXPECT_EQ(static_cast<const gco::dimension2*>(b.slots[i].record)->dim_type, 9) << i;
    expect_second_drawing(a, b, precision == 1 ? 1e-6 : 1e-9);
    // The first drawing's point finds its drawing, which NX did not take, and is named lost.
    std::vector<int> refused;
    for (int i : slots_of(a, GCO_POINT))
      if (a.slots[i].header->realm == 'd' && a.slots[i].header->realm_id == 4) refused.push_back(i);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(o.log.find("ERROR : Error in NX write on gco id " + std::to_string(refused[0]) + "   type point\n"),
              std::string::npos)
        << o.log;
    // The part's point and the figure's two points in each of its two instances; the first
    // instance is placed at (10, 0, 0) unturned.
    std::vector<std::vector<double>> points;
    for (int i : slots_of(b, GCO_POINT)) {
      if (b.slots[i].header->realm != 'm') continue;
      const auto* p = static_cast<const gco::point*>(b.slots[i].record);
      points.push_back({p->x, p->y, p->z});
    }
    EXPECT_EQ(points.size(), 5u);
    for (const std::vector<double>& want : {std::vector<double>{1, 2, 3}, {11, 2, 3}, {14, 5, 6}}) {
      bool found = false;
      for (const auto& q : points)
        found = found || (std::fabs(q[0] - want[0]) < 1e-6 && std::fabs(q[1] - want[1]) < 1e-6 && std::fabs(q[2] - want[2]) < 1e-6);
      EXPECT_TRUE(found) << want[0] << " " << want[1] << " " << want[2];
    }
    free_gco_block(&a);
    free_gco_block(&b);
  }
}

// With the rendered PMI read (`read_pmi`) the text comes back as a note of strokes whose
// string is one blank: mavrin's REZUR writer skips a label without text, so the run does not
// confirm 0 (completion 1, confirm 2). fennick reads mavrin's part back with confirm 0: the
// graphics structure behind its drawing and view (records 106-109) is no entity it drops.
TEST(MavrinEveryKind, ARenderedNoteNotWrittenIsNoSuccess) {
  scratch_dir tmp;
  using namespace rezur_fixture;
  ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, 2));
  const std::string in = tmp.file("every");
  const std::vector<std::string> env = {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib")};
  const program_log o = run(tmp, "orvell", {in, tmp.file("part.prt"), "confirm", "1"}, "orvell.log", env);
  EXPECT_EQ(o.run.exit_code, 0) << o.log;
  EXPECT_EQ(o.log.find("unknown entity type"), std::string::npos) << o.log;
  const program_log m =
      run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back"), "confirm", "2", "read_pmi"}, "mavrin.log", env);
  EXPECT_NE(m.log.find("has no text. Ignored."), std::string::npos) << m.log;
  EXPECT_EQ(m.run.exit_code, 1) << m.log;
  EXPECT_NE(m.log.find("UG->REZUR returning completion code 1\n"), std::string::npos) << m.log;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"});
  const program_log f = run(tmp, "fennick", {tmp.file("back"), tmp.file("back.gco"), "confirm", "3"}, "fennick.log", env);
  EXPECT_EQ(f.run.exit_code, 0) << f.log;
  EXPECT_EQ(f.log.find("unknown entity type"), std::string::npos) << f.log;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0"});
  gco_block a, b;
  read_part(in, &a);
  read_part(tmp.file("back"), &b);
  const std::map<int, int> want = kinds_of(a), got = kinds_of(b);
  for (int kind : {GCO_POINT, GCO_CONIC, GCO_PLANE, GCO_BSOLID})
    EXPECT_EQ(got.count(kind) ? got.at(kind) : 0, want.count(kind) ? want.at(kind) : 0) << "kind " << kind;
  EXPECT_EQ(got.count(GCO_DIMENSION2), 0u);
  free_gco_block(&a);
  free_gco_block(&b);
}

}  // namespace
