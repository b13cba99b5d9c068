// GCO -> dresk -> NX part -> quillon -> GCO over one part of many kinds (points, a line, a
// string, arcs and conics, a spline, a B-surface, a plane, a B-rep box, a text, layers,
// colours and attributes), an assembly of one part used twice and a drawing with a view, in
// both GCO forms; and REZUR -> fennick -> dresk -> quillon over the every-kind REZUR part
// (dimensions, a drawing with views, figures, a hatch) in both GCO forms and precisions:
// each kind comes back as often as it went in, or as docs/round-trips.md says, and the runs'
// completion and confirm codes say so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brep/shapes/primitives_brep.h"
#include "gco/tests/support/bolt_placed_twice.h"
#include "gco/tests/support/gco_field_compare.h"
#include "gco/tests/support/gco_read_fields.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/conic.h"
#include "gco/records/csol.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/expression.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/ditto.h"
#include "gco/records/expression.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/psurface_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/fixtures.h"
#include "testsupport/rezur/every_kind_files.h"
#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/gco_geometry_compare.h"
#include "testsupport/test_support.h"

namespace {

using gcoread::expect_same_fields;
using gcoread::expect_same_record;
using gcoread::field_named;
using gcoread::fields_of;
using gcoread::take_fields;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using gcocompare::expect_same_geometry;
using gcocompare::fields_text;
using gcocompare::live_by_type;
using gcocompare::same_fields;

struct owned_block {
  gco_block b;
  ~owned_block() { free_gco_block(&b); }
};

const double kFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The part: model entities of each kind, ids unlike their indices, on layers 3 and 7, two
// of them coloured, one with a user attribute. The entity count per GCO type.
std::map<int, int> every_kind(gco_block* b) {
  std::map<int, int> kinds;
  auto put = [&](int type, void* record, int id, int layer = 3) {
    const int at = fixtures::add_entity(b, type, 'n', record, id);
    b->slots[at].header->layer = layer;
    ++kinds[type];
    return at;
  };
  const double p[3] = {1.5, -2, 3};
  const int point = put(GCO_POINT, create_point(101, p), 501);
  set_colour_attribute(b, point, 100, 0xFF0000, 'k');
  const double line[6] = {0, 0, 0, 10, 5, 0};
  const int l = put(GCO_STRING, create_string({{302, 2, line}, {304, 0, nullptr}}), 503, 7);
  add_text_attribute_u(b, l, 7777, "NOTE_ON_LINE", "kept");
  const double vertex[3] = {3, -4, 1};
  put(GCO_CONIC, create_conic(200, vertex, 5.0, 0.25, 2.5, kFrame), 505);
  put(GCO_CONIC, create_conic(204, vertex, 0.4, 8.0, 3.0, 0.5, 4.0, kFrame), 507);
  const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
  const double cpts[5 * 4] = {0, 0, 0, 1, 1, 2, 4, 1, 2, 6, 2, 1, 8, -2, 1, 1, 15, 3, 3, 1};
  const double ext[2] = {0, 1};
  const double origin[3] = {0, 0, 0};
  put(GCO_PCURVE, create_pcurve(702, 3, 5, cpts, knots, origin, 0, ext, 0, 0, 0, 0, 0), 509);
  double poles[3 * 3 * 4];
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      double* q = poles + 4 * (3 * row + col);
      q[0] = 3.0 * col, q[1] = 5.0 * row, q[2] = 0.5 * col * row, q[3] = 1;
    }
  const double u3[3] = {0, 0.5, 1};
  const int s = put(GCO_PSURFACE,
                    create_psurface(802, 1, 1, 3, 3, poles, 0.0, u3, u3, origin, 0, 0, 0, 0, 0, 0, 0), 511);
  set_colour_attribute(b, s, 100, 0x00FF00, 'k');
  const double org[3] = {2, 1, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  put(GCO_PLANE, create_plane(2500, 0, 0, 1, -1, org, u, v), 513);
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "blockfont");
  const int32_t chars[3] = {72, 105, 33};
  add_text_line(t, 3, chars);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  put(GCO_TEXT, t, 515);
  // A B-rep box 3 x 4 x 5 at (20, 0, 0).
  gco_block box;
  const double bo[3] = {20, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, sizes[3] = {3, 4, 5};
  entity_header* h = create_entity_header(600, GCO_BSOLID, 5, 'm', 'y', 'y', 'n');
  EXPECT_EQ(build_box_brep(h, 777, bo, x, y, z, sizes, &box), 0);
  free_entity_header(&h);
  EXPECT_EQ(copy_gco_block(&box, b), 0);
  free_gco_block(&box);
  ++kinds[GCO_BSOLID];
  return kinds;
}

std::map<int, int> kinds_of(const gco_block& b) {
  std::map<int, int> out;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].header->subordinate != 'y') ++out[b.slots[i].header->type];
  return out;
}

struct chain {
  scratch_dir tmp;
  std::vector<std::string> dresk_log, quillon_log, dresk_confirm, quillon_confirm;
  int dresk_code = -1, quillon_code = -1;
  owned_block out;
};

void run_chain(gco_block* in, int form, const std::vector<std::string>& words, chain* c) {
  const std::string gco = c->tmp.file(form == GCO_FORM_TEXT ? "in.vwr" : "in.gco");
  ASSERT_EQ(write_gco_file(gco.c_str(), form, in->slots, in->count), 0);
  const std::vector<std::string> env = testsupport::scratch_environment(c->tmp.path);
  c->dresk_code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/dresk",
                                           {gco, c->tmp.file("part"), "confirm", "1"}, env, c->tmp.path)
                      .exit_code;
  c->dresk_log = read_lines(c->tmp.file("qvcprogressa5.log"));
  c->dresk_confirm = read_lines(c->tmp.file("qv_confirm1"));
  std::vector<std::string> args = {c->tmp.file("part.prt"), c->tmp.file("out.gco"), "confirm", "2"};
  args.insert(args.end(), words.begin(), words.end());
  c->quillon_code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", args, env, c->tmp.path).exit_code;
  c->quillon_log = read_lines(c->tmp.file("qvcprogress5a.log"));
  c->quillon_confirm = read_lines(c->tmp.file("qv_confirm2"));
  read_gco_file(c->tmp.file("out.gco").c_str(), &c->out.b);
}

template <class T>
const T* rec(const gco_block& b, int i) {
  return static_cast<const T*>(b.slots[i].record);
}

// The stand-alone slots of a type, in block order.
std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> v;
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == type &&
        b.slots[i].header->subordinate != 'y')
      v.push_back(i);
  return v;
}

int32_t colour_of(gco_block& b, int i) {
  int32_t scheme = 0, rgb = -1;
  return get_colour_attr(&b, i, &scheme, &rgb) == 0 && scheme == 100 ? rgb : -1;
}

std::string all(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A drawing view as NX gives it back with `draft` (docs/round-trips.md): the member view's
// name "<name>_D@<member>", NX tags for its number and drawing, NX's layer string of 257 bits
// (layer 0 as layer 256 is) and an entity string all set, the drawing transform the model
// origin, and each display setting left unset (-1) NX's own.
gcoread::fields nx_drawing_view_fields(const gco::view* sent, int member, int tag, int drawing_tag) {
  gcoread::fields want = fields_of(GCO_VIEW, sent);
  field_named(want, "name").s += "_D@" + std::to_string(member);
  field_named(want, "number").i = tag;
  field_named(want, "drawing_id").i = drawing_tag;
  gco::view_parms parms = sent->parms ? *sent->parms : gco::view_parms();
  auto nx_own = [](int32_t& setting, int32_t nx) {
    if (setting == -1) setting = nx;
  };
  nx_own(parms.hidden_line, 1), nx_own(parms.hidden_line_colour, 0), nx_own(parms.hidden_line_font, 1);
  nx_own(parms.hidden_line_density, 1), nx_own(parms.smooth_edges, 1), nx_own(parms.smooth_edge_colour, 0);
  nx_own(parms.smooth_edge_font, 0), nx_own(parms.smooth_edge_density, 1), nx_own(parms.silhouettes, 1);
  nx_own(parms.section_background, 1), nx_own(parms.section_xhatch, 1);
  parms.hidden_line_width = parms.smooth_edge_width = -1;
  gco::view* like = create_view(1602, sent->name, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, nullptr, 257, nullptr, 257,
                                nullptr, 1, 0, sent->model_origin.x, sent->model_origin.y, &parms, 0, -1, -1);
  std::fill(like->layer_mask, like->layer_mask + 17, 0xFFFF);
  std::fill(like->entity_mask, like->entity_mask + 17, 0xFFFF);
  for (int k = 0; sent->layer_mask && k < std::min(16, view_layer_mask_words(sent->layer_mask_count)); ++k)
    like->layer_mask[k] = sent->layer_mask[k];
  take_fields(want, fields_of(GCO_VIEW, like),
              {"layer_mask", "entity_mask", "draw_", "parm", "hidden_line_width", "smooth_edge_width"});
  free_view(&like);
  return want;
}

// A drawing as NX gives it back with `draft`: NX tags for its number and view ids; an NX
// drawing holds no masks and no dates, so masks of 16 entries, all shown, and dates 0.
gcoread::fields nx_drawing_fields(const gco::drawing* sent, int tag, const std::vector<int>& view_tags) {
  gcoread::fields want = fields_of(GCO_DRAWING, sent);
  field_named(want, "number").i = tag;
  for (size_t k = 0; k < view_tags.size(); ++k) field_named(want, "view_ids[" + std::to_string(k) + "]").i = view_tags[k];
  const uint16_t shown[1] = {0xFFFF};
  gco::drawing* like = create_drawing(1000, "", 0, 1, 0, 0, 0, 0, 1, 0, nullptr, 16, shown, 16, shown, 0, 0);
  take_fields(want, fields_of(GCO_DRAWING, like), {"layer_mask", "entity_mask", "created", "modified"});
  free_drawing(&like);
  return want;
}

// The note NX gives back, read with `read_pmi_2`, for a note or a dimension without graphics
// of fennick's (docs/round-trips.md): a note (9) of the same text blocks, each a plain text
// (0), its sub-texts relative to the block and in the NX font their REZUR font number maps
// to (here font 1, "blockvar", the second font of the part's table after "blockfont", not
// proportional), a line spacing of 0 as NX's factor 1 (1.5), unmirrored; the
// block 'l' and 'b' at the left of its rows' box, `horiz_just` its own alignment (else the
// justification written), relative to the screen (2). A dimension's values and appearance go.
gcoread::fields nx_note_fields(const gco::dimension2* sent) {
  gco::dimension2* like = create_dimension2(0);
  like->dim_type = 9;
  for (int k = 0; k < sent->ntext; ++k) {
    gco::Gco_char_block2* t = copy_dim2_char_block(sent->text[k]);
    t->text_type = 0;
    for (int j = 0; j < t->nstxt; ++j) {
      gco::stxt* st = t->stxt[j];
      if (st->origin_in_use == 1) {
        st->origin.x -= t->origin[0];
        st->origin.y -= t->origin[1];
        st->origin_in_use = 0;
      }
      EXPECT_EQ(st->params.font_id, 1);
      st->params.font_id = 2;
      std::snprintf(st->params.font_name, sizeof st->params.font_name, "%s", "blockvar");
      if (st->params.line_spacing == 0) st->params.line_spacing = 1.5;
    }
    // NX places the rows' box by the justification; the block comes back at its left, each row
    // n w + (n - 1) (spacing / 1.333) w long, and its rows aligned as `horiz_just` says.
    double widest = 0;
    for (int j = 0; j < t->nstxt; ++j) {
      const gco::stxt* st = t->stxt[j];
      const double n = st->string ? st->string->nchars : 0, w = st->params.width;
      if (n > 0) widest = std::max(widest, n * w + (n - 1) * (st->params.inter_char_spacing / 1.333) * w);
    }
    const double hj = t->params.justification == 'c' ? 0.5 : t->params.justification == 'r' ? 1.0 : 0.0;
    t->origin[0] -= hj * widest * std::cos(t->params.base_angle);
    t->origin[1] -= hj * widest * std::sin(t->params.base_angle);
    const char h = t->params.horiz_just;
    t->params.horiz_just = h == 'l' || h == 'c' || h == 'r' ? h : t->params.justification;
    t->params.justification = 'l';
    t->params.vjustification = 'b';
    t->params.proportional = 'n';
    t->params.mirror = 'n';
    t->orientation_relative_to = 2;
    EXPECT_EQ(append_dim2_text(like, t), 0);
  }
  gcoread::fields want = fields_of(GCO_DIMENSION2, like);
  free_dimension2(&like);
  return want;
}

// In both GCO forms, with the semantic PMI read and the NX user attributes read: what went
// in comes back, with exactly the conversions of docs/round-trips.md (a text is a note, the
// part gains its design entity and its model views, the box's edge lines are degree-1
// B-splines), and both runs complete and confirm with 0.
TEST(QuillonEveryKind, EveryKindComesBackInBothForms) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    std::map<int, int> want = every_kind(&in.b);
    chain c;
    run_chain(&in.b, form, {"read_pmi_2", "read_attrs"}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_code, 0) << logs;
    ASSERT_FALSE(c.dresk_log.empty());
    EXPECT_EQ(c.dresk_log.back(), "GCO->NX returning completion code 0");
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")});
    EXPECT_FALSE(testsupport::any_line_contains(c.dresk_log, "from uc6460")) << logs;
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")});

    // The conversions, kind by kind.
    want[GCO_DIMENSION2] += want[GCO_TEXT];
    want.erase(GCO_TEXT);
    want[GCO_DESIGN] += 1;
    want[GCO_VIEW_3D] += 10;  // Top ... Trimetric, TFR-ISO, TFR-TRI
    want[GCO_PCURVE] += 12;   // the box's edge curves
    want[GCO_PLANE] += 6;     // the box's face surfaces
    want[GCO_FACE] += 6, want[GCO_EDGE] += 12, want[GCO_VERTEX] += 8;
    EXPECT_EQ(kinds_of(c.out.b), want) << logs;

    gco_block& b = c.out.b;
    // Every curve and surface is shown, on its layer.
    for (int type : {GCO_POINT, GCO_STRING, GCO_CONIC, GCO_PCURVE, GCO_PSURFACE, GCO_PLANE, GCO_DIMENSION2})
      for (int i : slots_of(b, type)) {
        EXPECT_EQ(b.slots[i].header->visible, 'y') << "type " << type << " slot " << i;
        if (type != GCO_PCURVE && type != GCO_PLANE) {
          EXPECT_NE(b.slots[i].header->layer, 5) << type;
        }
      }
    const std::vector<int> points = slots_of(b, GCO_POINT);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(rec<gco::point>(b, points[0])->x, 1.5);
    EXPECT_EQ(rec<gco::point>(b, points[0])->y, -2.0);
    EXPECT_EQ(rec<gco::point>(b, points[0])->z, 3.0);
    EXPECT_EQ(b.slots[points[0]].header->layer, 3);
    EXPECT_EQ(colour_of(b, points[0]), 0xFF0000);
    const std::vector<int> lines = slots_of(b, GCO_STRING);
    ASSERT_EQ(lines.size(), 1u);
    const gco::string* l = rec<gco::string>(b, lines[0]);
    ASSERT_EQ(l->nsections, 1);
    ASSERT_EQ(l->sections[0].npoints, 2);
    EXPECT_EQ(l->sections[0].points[3], 10.0);
    EXPECT_EQ(l->sections[0].points[4], 5.0);
    EXPECT_EQ(b.slots[lines[0]].header->layer, 7);
    int i_attr = -1;
    const attributes* attrs = b.slots[lines[0]].attrs;
    for (int k = 0; attrs && k < attrs->count; ++k)
      if (std::string(attrs->items[k].name) == "NOTE_ON_LINE") i_attr = k;
    ASSERT_GE(i_attr, 0) << "the user attribute";
    ASSERT_EQ(attrs->items[i_attr].count, 1);
    EXPECT_STREQ(attrs->items[i_attr].values[0].t, "kept");
    const std::vector<int> conics = slots_of(b, GCO_CONIC);
    ASSERT_EQ(conics.size(), 2u);
    EXPECT_EQ(rec<gco::conic>(b, conics[0])->hmajor, 5.0);
    EXPECT_NEAR(rec<gco::conic>(b, conics[1])->hminor, 3.0, 1e-12);
    EXPECT_NEAR(rec<gco::conic>(b, conics[1])->hmajor, 8.0, 1e-12);
    const std::vector<int> surfaces = slots_of(b, GCO_PSURFACE);
    ASSERT_EQ(surfaces.size(), 1u);
    const gco::psurface* ps = rec<gco::psurface>(b, surfaces[0]);
    ASSERT_EQ(ps->ncols, 3);
    ASSERT_EQ(ps->nrows, 3);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const double* q = ps->rows[row] + 4 * col;
        EXPECT_NEAR(q[0] + ps->origin[0], 3.0 * col, 1e-12);
        EXPECT_NEAR(q[1] + ps->origin[1], 5.0 * row, 1e-12);
        EXPECT_NEAR(q[2] + ps->origin[2], 0.5 * col * row, 1e-12);
      }
    EXPECT_EQ(colour_of(b, surfaces[0]), 0x00FF00);
    // The text is a note of one text block: its characters, height and place.
    const std::vector<int> notes = slots_of(b, GCO_DIMENSION2);
    ASSERT_EQ(notes.size(), 1u);
    const gco::dimension2* d = rec<gco::dimension2>(b, notes[0]);
    EXPECT_EQ(d->dim_type, 9);
    ASSERT_EQ(d->ntext, 1);
    const gco::Gco_char_block2* tb = d->text[0];
    EXPECT_EQ(tb->origin[0], 1.0);
    EXPECT_EQ(tb->origin[1], 2.0);
    EXPECT_EQ(tb->origin[2], 3.0);
    ASSERT_EQ(tb->nstxt, 1);
    const gco::stxt* st = tb->stxt[0];
    EXPECT_EQ(st->params.height, 5.0);
    ASSERT_NE(st->string, nullptr);
    EXPECT_EQ(std::vector<int32_t>(st->string->gco_chars, st->string->gco_chars + st->string->nchars),
              (std::vector<int32_t>{72, 105, 33}));
    // The box: its eight corners.
    std::vector<std::vector<double>> corners;
    for (int i : slots_of(b, GCO_VERTEX)) {
      const double* o = rec<gco::vertex>(b, i)->org;
      corners.push_back({o[0], o[1], o[2]});
    }
    std::sort(corners.begin(), corners.end());
    std::vector<std::vector<double>> box;
    for (double x : {20.0, 23.0})
      for (double y : {0.0, 4.0})
        for (double z : {0.0, 5.0}) box.push_back({x, y, z});
    ASSERT_EQ(corners.size(), box.size());
    for (size_t k = 0; k < box.size(); ++k)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(corners[k][j], box[k][j], 1e-9) << k;
  }
}

// A line and a two-character text (an NX note, which only a PMI mode reads), with a second
// line of three characters when asked.
void line_and_text(gco_block* b, bool with_line, bool two_lines = false) {
  const double line[6] = {0, 0, 0, 10, 5, 0};
  if (with_line) fixtures::add_entity(b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 401);
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "blockfont");
  const int32_t chars[2] = {79, 75}, second[3] = {72, 105, 33};
  add_text_line(t, 2, chars);
  if (two_lines) add_text_line(t, 3, second);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  fixtures::add_entity(b, GCO_TEXT, 'n', t, 403);
}

// Without a PMI mode the note is left out by the run's own keywords: the run log counts it
// and the run confirms 0 (no loss); read with `read_pmi_2` it comes back and the run confirms 0.
TEST(QuillonEveryKind, ANoteLeftOutWithoutAPmiModeIsCountedAndNoLoss) {
  owned_block in;
  line_and_text(&in.b, true);
  struct row {
    std::vector<std::string> words;
    size_t notes;
  } rows[] = {{{}, 0}, {{"read_pmi_2"}, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.words.empty() ? "no PMI mode" : r.words[0]);
    chain c;
    run_chain(&in.b, GCO_FORM_BINARY, r.words, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
    EXPECT_EQ(testsupport::any_line_contains(
                  c.quillon_log, "WARNING : 1 drafting and PMI objects of part " + c.tmp.file("part.prt") +
                                     " not read (PMI read mode 0)"),
              r.notes == 0)
        << logs;
    EXPECT_EQ(slots_of(c.out.b, GCO_STRING).size(), 1u);
    EXPECT_EQ(slots_of(c.out.b, GCO_DIMENSION2).size(), r.notes) << logs;
  }
}

// A part that holds only a text: without a PMI mode the read gives no entity, so quillon
// writes no GCO file and mavrin no REZUR part, and both confirm 14 with completion code 0;
// with `read_pmi_2` both write the note and confirm 0.
TEST(QuillonEveryKind, APartOfTextsOnlyGivesNoEntityWithoutAPmiMode) {
  owned_block in;
  line_and_text(&in.b, false);
  for (bool pmi : {false, true}) {
    SCOPED_TRACE(pmi ? "read_pmi_2" : "no PMI mode");
    const std::vector<std::string> words = pmi ? std::vector<std::string>{"read_pmi_2"} : std::vector<std::string>{};
    chain c;
    run_chain(&in.b, GCO_FORM_BINARY, words, &c);
    std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{(pmi ? "0," : "14,") + c.tmp.file("out.gco")}) << logs;
    struct stat st;
    EXPECT_EQ(::stat(c.tmp.file("out.gco").c_str(), &st) == 0, pmi) << logs;
    EXPECT_EQ(testsupport::any_line_contains(c.quillon_log, "not read (PMI read mode 0)"), !pmi) << logs;
    if (pmi) {
      EXPECT_EQ(slots_of(c.out.b, GCO_DIMENSION2).size(), 1u) << logs;
    }

    std::vector<std::string> args = {c.tmp.file("part.prt"), c.tmp.file("back"), "confirm", "3"};
    args.insert(args.end(), words.begin(), words.end());
    const int code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/mavrin", args,
                                              testsupport::scratch_environment(c.tmp.path), c.tmp.path)
                         .exit_code;
    const std::vector<std::string> mavrin_log = read_lines(c.tmp.file("qvcprogress50.log"));
    logs = "--- mavrin\n" + all(mavrin_log);
    EXPECT_EQ(code, 0) << logs;
    ASSERT_FALSE(mavrin_log.empty());
    EXPECT_EQ(mavrin_log.back(), "UG->REZUR returning completion code 0");
    EXPECT_EQ(read_lines(c.tmp.file("qv_confirm3")), std::vector<std::string>{pmi ? "0" : "14"}) << logs;
    EXPECT_EQ(::stat(c.tmp.file("back").c_str(), &st) == 0, pmi) << logs;
    EXPECT_EQ(testsupport::any_line_contains(mavrin_log, "not read (PMI read mode 0)"), !pmi) << logs;
  }
}

// The same note in a part used by an assembly: only `read_assy_pmi` reads the drafting of a
// part other than the top part; without it the note is left out, the run log counts it and
// says why, and the run confirms 0.
TEST(QuillonEveryKind, ANoteOfAComponentPartIsReadOnlyWithReadAssyPmi) {
  owned_block in;
  const double line[6] = {0, 0, 0, 10, 5, 0};
  const int l = fixtures::add_entity(&in.b, GCO_STRING, 'g', create_string({{302, 2, line}, {304, 0, nullptr}}), 411);
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "blockfont");
  const int32_t chars[2] = {79, 75};
  add_text_line(t, 2, chars);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  const int n = fixtures::add_entity(&in.b, GCO_TEXT, 'g', t, 413);
  const int32_t members[2] = {l, n};
  const int d = fixtures::add_entity(&in.b, GCO_DETAIL, 'g', create_detail(2700, 2, members), 415);
  add_tag_attr(&in.b, d, "plate");
  const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  fixtures::add_entity(&in.b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, at), 417);
  struct row {
    std::vector<std::string> words;
    const char* why;
    size_t notes;
  } rows[] = {{{}, "(PMI read mode 0, not the top part: read_assy_pmi reads them)", 0},
              {{"read_pmi_2"}, "(PMI read mode 2, not the top part: read_assy_pmi reads them)", 0},
              {{"read_pmi_2", "read_assy_pmi"}, nullptr, 1}};
  for (const row& r : rows) {
    std::string trace;
    for (const std::string& w : r.words) trace += w + " ";
    SCOPED_TRACE(trace);
    chain c;
    run_chain(&in.b, GCO_FORM_BINARY, r.words, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
    EXPECT_EQ(c.quillon_code, 0) << logs;
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
    EXPECT_EQ(testsupport::any_line_contains(c.quillon_log, "not read (PMI read mode"), r.notes == 0) << logs;
    if (r.why) {
      EXPECT_TRUE(testsupport::any_line_contains(c.quillon_log, r.why)) << logs;
    }
    EXPECT_EQ(slots_of(c.out.b, GCO_DIMENSION2).size(), r.notes) << logs;
    EXPECT_EQ(slots_of(c.out.b, GCO_DITTO).size(), 1u) << logs;
  }
}

// One part used twice: a detail of a line and a point, on layers 3 and 7, placed by two
// dittos (one turned a quarter about z, on layer 0 and 4).
void one_part_twice(gco_block* b) {
  const fixtures::bolt_ids ids = fixtures::add_bolt_placed_twice(b);
  b->slots[ids.ditto1].header->layer = 0;
  b->slots[ids.ditto2].header->layer = 4;
}

// One part used twice, in both GCO forms: the detail comes back with its two members, each
// ditto with its placement and layer (layer 0 as the writer's layer 256) and the detail's
// name as its TAG (instances are named after their detail); both runs confirm 0.
TEST(QuillonEveryKind, OnePartUsedTwice) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    one_part_twice(&in.b);
    chain c;
    run_chain(&in.b, form, {}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_code, 0) << logs;
    ASSERT_FALSE(c.dresk_log.empty());
    EXPECT_EQ(c.dresk_log.back(), "GCO->NX returning completion code 0");
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")});
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")});
    gco_block& b = c.out.b;
    EXPECT_EQ(kinds_of(b), (std::map<int, int>{{GCO_POINT, 1}, {GCO_STRING, 1}, {GCO_DESIGN, 1}, {GCO_DETAIL, 1}, {GCO_DITTO, 2}}))
        << logs;
    std::vector<int> details;
    for (int i = 0; i < b.count; ++i)
      if (b.slots[i].header && b.slots[i].header->type == GCO_DETAIL) details.push_back(i);
    ASSERT_EQ(details.size(), 1u) << logs;
    std::string tag;
    EXPECT_EQ(get_tag_attr(&b, details[0], tag), 0);
    EXPECT_EQ(tag, "bolt");
    const gco::detail* det = rec<gco::detail>(b, details[0]);
    ASSERT_EQ(det->num_ents, 2);
    std::map<int, int> member_layers;  // GCO type -> layer
    for (int k = 0; k < 2; ++k) {
      const int m = det->ent_ids[k];
      ASSERT_TRUE(m >= 0 && m < b.count && b.slots[m].header) << m;
      EXPECT_EQ(b.slots[m].header->subordinate, 'g');
      member_layers[b.slots[m].header->type] = b.slots[m].header->layer;
      if (b.slots[m].header->type == GCO_POINT) {
        EXPECT_EQ(rec<gco::point>(b, m)->x, 1.0);
        EXPECT_EQ(rec<gco::point>(b, m)->y, 2.0);
      } else if (b.slots[m].header->type == GCO_STRING) {
        ASSERT_EQ(rec<gco::string>(b, m)->sections[0].npoints, 2);
        EXPECT_EQ(rec<gco::string>(b, m)->sections[0].points[3], 4.0);
      }
    }
    EXPECT_EQ(member_layers, (std::map<int, int>{{GCO_POINT, 7}, {GCO_STRING, 3}}));
    const std::vector<int> dittos = slots_of(b, GCO_DITTO);
    ASSERT_EQ(dittos.size(), 2u);
    const double want[2][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 20, 5}};
    const int layers[2] = {256, 4};
    for (int k = 0; k < 2; ++k) {
      const gco::ditto* d = rec<gco::ditto>(b, dittos[k]);
      EXPECT_EQ(d->detail_id, details[0]);
      EXPECT_EQ(d->scale, 1.0);
      for (int j = 0; j < 12; ++j) EXPECT_NEAR(d->transform[j], want[k][j], 1e-12) << k << " " << j;
      EXPECT_EQ(b.slots[dittos[k]].header->layer, layers[k]) << k;
      EXPECT_EQ(get_tag_attr(&b, dittos[k], tag), 0);
      EXPECT_EQ(tag, "bolt") << k;
    }
  }
}

// The every-kind REZUR part through fennick (with its figure map and properties) -> dresk ->
// quillon (semantic PMI, drawings), in both GCO forms and both REZUR precisions. What dresk
// cannot write (the drawing of units NX does not take, its realm, its second view, the mapped
// figure's ditto) is logged and makes it complete with 1 and confirm 2; the hatch without
// boundary is logged and written as an assorted-parts dimension; the rest, the second drawing
// and its entities among it, comes back as docs/round-trips.md says, and quillon, which read
// all there was, confirms 0.
TEST(QuillonEveryKind, TheEveryKindRezurPartThroughFennickAndNx) {
  struct row {
    int precision;
    const char* form;
  } rows[] = {{2, "binary"}, {2, "ascii"}, {1, "binary"}, {1, "ascii"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.form) + (r.precision == 1 ? ", single precision" : ", double precision"));
    scratch_dir tmp;
    using namespace rezur_fixture;
    ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, r.precision));
    const std::string part = tmp.file("every");
    testsupport::write_file(tmp.file("fig.map"), "*\nFIGM mapped_m\n");
    testsupport::write_file(tmp.file("props.txt"), every_kind_property_definitions());
    std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    env.insert(env.end(), {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib"), "QV_PATTERN_MAP_FILE=" + tmp.file("fig.map"),
                           "QVCDATAPROP=" + tmp.file("props.txt"), "P_SCHEMA=" + tmp.path});
    const std::string gco = tmp.file("every.gco");
    const int f = testsupport::run_program(std::string(CAD_BIN_DIR) + "/fennick",
                                           {part, gco, "props", "ecol", "map_fig", r.form, "confirm", "7"}, env, tmp.path)
                      .exit_code;
    const std::vector<std::string> fennick_log = read_lines(tmp.file("qvcprogress0a.log"));
    EXPECT_EQ(f, 0) << all(fennick_log);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"0"});
    owned_block in;
    ASSERT_GT(read_gco_file(gco.c_str(), &in.b), 0);

    chain c;
    c.dresk_code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/dresk", {gco, tmp.file("part"), "confirm", "1"},
                                            env, tmp.path)
                       .exit_code;
    c.dresk_log = read_lines(tmp.file("qvcprogressa5.log"));
    c.quillon_code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon",
                                              {tmp.file("part.prt"), tmp.file("out.gco"), "confirm", "2", "read_pmi_2",
                                               "draft"},
                                              env, tmp.path)
                         .exit_code;
    c.quillon_log = read_lines(tmp.file("qvcprogress5a.log"));
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_code, 1) << logs;
    ASSERT_FALSE(c.dresk_log.empty());
    EXPECT_EQ(c.dresk_log.back(), "GCO->NX returning completion code 1");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"2," + tmp.file("part")});
    // The drawing's entities name it by its number, so each is found and fails only as its
    // drawing was not made.
    for (const char* lost : {"Error - Drawing units are not handled by UG", "in retrieving drawing DRW1",
                             "Error No boundary geometry for Cross Hatching", "not found in parts list"})
      EXPECT_TRUE(testsupport::any_line_contains(c.dresk_log, lost)) << lost;
    EXPECT_FALSE(testsupport::any_line_contains(c.dresk_log, "Cannot find Drawing for Entity"));
    EXPECT_FALSE(testsupport::any_line_contains(c.dresk_log, "from uc6460"));
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("out.gco")});
    ASSERT_GT(read_gco_file(tmp.file("out.gco").c_str(), &c.out.b), 0);
    gco_block& a = in.b;
    gco_block& b = c.out.b;
    // The sheets of the surface of revolution and the tabulated cylinder are split at their
    // seams: every generator curve left is an edge's (none of a seam edge that went).
    {
      std::map<int, int> used;
      for (int i = 0; i < b.count; ++i)
        if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == GCO_EDGE)
          ++used[rec<gco::edge>(b, i)->curvid];
      for (int i = 0; i < b.count; ++i)
        if (b.slots[i].header && b.slots[i].record && b.slots[i].header->type == GCO_PCURVE &&
            b.slots[i].header->subordinate == 'g') {
          EXPECT_TRUE(used.count(i)) << "generator curve " << i << " that no edge uses";
        }
    }
    // Not written, so not read; the hatch comes back as a dimension (below).
    for (int kind : {GCO_XHATCH, GCO_DETAIL, GCO_DITTO}) {
      EXPECT_FALSE(slots_of(a, kind).empty()) << kind;
      EXPECT_TRUE(slots_of(b, kind).empty()) << kind;
    }
    // The points of the model come back where they were.
    std::vector<std::vector<double>> pa, pb;
    for (int i : slots_of(a, GCO_POINT))
      if (a.slots[i].header->realm == 'm') {
        const auto* p = rec<gco::point>(a, i);
        pa.push_back({p->x, p->y, p->z});
      }
    for (int i : slots_of(b, GCO_POINT))
      if (b.slots[i].header->realm == 'm') {
        const auto* p = rec<gco::point>(b, i);
        pb.push_back({p->x, p->y, p->z});
      }
    std::sort(pa.begin(), pa.end());
    std::sort(pb.begin(), pb.end());
    EXPECT_EQ(pb, pa);
    // The drawing of units NX does not take is not written, so neither is its point: the
    // point finds its drawing, fails as the drawing cannot be opened (checked above) and is
    // named as lost.
    {
      std::vector<int> drawing_points;
      for (int i : slots_of(a, GCO_POINT))
        if (a.slots[i].header->realm == 'd' && a.slots[i].header->realm_id == 4) drawing_points.push_back(i);
      ASSERT_EQ(drawing_points.size(), 1u);
      EXPECT_TRUE(testsupport::any_line_contains(
          c.dresk_log, "ERROR : Error in NX write on gco id " + std::to_string(drawing_points[0]) + "   type point"))
          << all(c.dresk_log);
    }
    // The second drawing, of millimetres, comes back with its view and its entities, entity by
    // entity, with only the conversions of docs/round-trips.md: its point, line and arc in
    // every field, the NX tag of their drawing for its number; its text and its dimension
    // without graphics as notes on it.
    {
      const double tol = r.precision == 1 ? 1e-6 : 1e-9;
      int sent_drawing = -1;
      for (int i : slots_of(a, GCO_DRAWING))
        if (rec<gco::drawing>(a, i)->number == kEveryDrawing2Number) sent_drawing = i;
      ASSERT_GE(sent_drawing, 0);
      const std::vector<int> drawings = slots_of(b, GCO_DRAWING), views = slots_of(b, GCO_VIEW);
      ASSERT_EQ(drawings.size(), 1u) << logs;
      ASSERT_EQ(views.size(), 1u) << logs;
      const int drawing_tag = b.slots[drawings[0]].id, view_tag = b.slots[views[0]].id;
      const gco::drawing* sent = rec<gco::drawing>(a, sent_drawing);
      ASSERT_EQ(sent->view_count, 1);
      const gco_slot* sent_view = nullptr;  // a view id is the view slot's id
      for (int i : slots_of(a, GCO_VIEW))
        if (a.slots[i].id == sent->view_ids[0]) sent_view = &a.slots[i];
      ASSERT_NE(sent_view, nullptr);
      expect_same_fields(nx_drawing_fields(sent, drawing_tag, {view_tag}),
                         fields_of(GCO_DRAWING, b.slots[drawings[0]].record), tol, "drawing");
      expect_same_fields(nx_drawing_view_fields(static_cast<const gco::view*>(sent_view->record), 1, view_tag,
                                                drawing_tag),
                         fields_of(GCO_VIEW, b.slots[views[0]].record), tol, "view");
      auto of_drawing = [](const gco_block& blk, int number) {
        std::vector<int> v;
        for (int i = 0; i < blk.count; ++i)
          if (blk.slots[i].id >= 0 && blk.slots[i].header && blk.slots[i].record &&
              blk.slots[i].header->realm == 'd' && blk.slots[i].header->realm_id == number)
            v.push_back(i);
        return v;
      };
      auto first_chars = [](const gco_block& blk, int i) {
        const auto* d = rec<gco::dimension2>(blk, i);
        if (d->ntext < 1 || d->text[0]->nstxt < 1 || !d->text[0]->stxt[0]->string) return std::vector<int32_t>();
        const gco::dim2_string* st = d->text[0]->stxt[0]->string;
        return std::vector<int32_t>(st->gco_chars, st->gco_chars + st->nchars);
      };
      auto header_fields = [](const gco_slot& slot) {
        gcoread::fields f = gcoread::slot_fields(slot);
        f.list.erase(std::remove_if(f.list.begin(), f.list.end(),
                                    [](const gcoread::field& x) { return x.name.rfind("record.", 0) == 0; }),
                     f.list.end());
        return f;
      };
      const std::vector<int> sent_entities = of_drawing(a, kEveryDrawing2Number), back = of_drawing(b, drawing_tag);
      ASSERT_EQ(back.size(), sent_entities.size()) << logs;
      std::multiset<int> kinds;
      std::set<int> matched;
      for (int i : sent_entities) {
        const int type = a.slots[i].header->type;
        SCOPED_TRACE("drawing entity of type " + std::to_string(type));
        kinds.insert(type);
        int j = -1;
        for (int k : back)
          if (j < 0 && !matched.count(k) && b.slots[k].header->type == type &&
              (type != GCO_DIMENSION2 || first_chars(b, k) == first_chars(a, i)))
            j = k;
        ASSERT_GE(j, 0) << logs;
        matched.insert(j);
        gcoread::fields want = header_fields(a.slots[i]);
        field_named(want, "id").i = b.slots[j].id;
        field_named(want, "second_id").i = b.slots[j].second_id;
        field_named(want, "realm_id").i = drawing_tag;
        expect_same_fields(want, header_fields(b.slots[j]), 0, "header");
        expect_same_fields(type == GCO_DIMENSION2 ? nx_note_fields(rec<gco::dimension2>(a, i))
                                                  : fields_of(type, a.slots[i].record),
                           fields_of(type, b.slots[j].record), tol, "record");
      }
      EXPECT_EQ(kinds, (std::multiset<int>{GCO_POINT, GCO_STRING, GCO_CONIC, GCO_DIMENSION2, GCO_DIMENSION2}));
    }
    // The model's B-spline curves of every kind (the B-spline and Bezier kinds without knots,
    // the rational quarter circle of knots, origin and IGES flags) come back as NX splines:
    // kind 'n' with knots, the same poles in space each relative to the first (the origin),
    // weights over the first weight, neither IGES type nor planar flag; the same curve, each
    // sampled onto the other.
    {
      auto pole = [](const gco::pcurve* pc, int j, int axis) { return pc->origin[axis] + pc->points[4 * j + axis]; };
      auto samples = [](gco::pcurve* pc) {
        std::vector<double> t, xyz(3 * 17);
        for (int k = 0; k < 17; ++k) t.push_back(k / 16.0);
        EXPECT_EQ(eval_pcurve_points(pc, 17, t.data(), 1, xyz.data()), 0);
        return xyz;
      };
      auto lies_on = [](const std::vector<double>& xyz, gco::pcurve* pc) {
        for (size_t k = 0; k < xyz.size(); k += 3) {
          double foot[3], param = 0, dist = 1e300;
          if (pcurve_point_inversion(pc, &xyz[k], 1e-9, foot, &param, &dist) != 0 || dist > 1e-9) return false;
        }
        return true;
      };
      std::set<char> kinds;
      for (int i : slots_of(a, GCO_PCURVE)) {
        if (a.slots[i].header->realm != 'm' || a.slots[i].header->subordinate != 'n') continue;
        auto* ca = const_cast<gco::pcurve*>(rec<gco::pcurve>(a, i));
        SCOPED_TRACE(std::string("curve of kind ") + ca->kind);
        kinds.insert(ca->kind);
        const std::vector<double> on_a = samples(ca);
        gco::pcurve* cb = nullptr;
        for (int j : slots_of(b, GCO_PCURVE)) {
          auto* cand = const_cast<gco::pcurve*>(rec<gco::pcurve>(b, j));
          if (!cb && b.slots[j].header->subordinate == 'n' && b.slots[j].header->layer == a.slots[i].header->layer &&
              b.slots[j].header->visible == a.slots[i].header->visible && cand->npoints == ca->npoints &&
              cand->degree == ca->degree && lies_on(on_a, cand) && lies_on(samples(cand), ca))
            cb = cand;
        }
        ASSERT_NE(cb, nullptr) << gcocompare::fields_text(GCO_PCURVE, ca);
        EXPECT_EQ(cb->kind, 'n');
        EXPECT_EQ(cb->iges_type, 0);
        EXPECT_EQ(cb->planar, 0);
        EXPECT_EQ(cb->rational, ca->rational);
        for (int axis = 0; axis < 3; ++axis) {
          EXPECT_NEAR(cb->origin[axis], pole(ca, 0, axis), 1e-12);
          EXPECT_EQ(cb->points[axis], 0.0);
        }
        for (int j = 0; j < ca->npoints; ++j) {
          for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(pole(cb, j, axis), pole(ca, j, axis), 1e-12) << j;
          EXPECT_NEAR(cb->points[4 * j + 3], ca->points[4 * j + 3] / ca->points[3], 1e-15) << j;
        }
      }
      EXPECT_EQ(kinds, (std::set<char>{'n', 's', 'z'}));
    }
    // The model's other stand-alone geometry, entity by entity against fennick's, each with
    // its layer and visibility: points, conics and lines field for field (a full arc or ellipse
    // from 0 to 2 pi); a string of more
    // points a degree-1 NURBS pcurve through them; a plane its coefficients and point, its
    // axes any within it; a B-spline surface the same poles in space relative to the first
    // (the origin), weights over the first, knots mapped onto 0..1.
    {
      std::set<int> taken;
      auto take = [&](int i, int type, const std::function<bool(const void*)>& same) {
        for (int j : slots_of(b, type)) {
          const auto* x = a.slots[i].header;
          const auto* y = b.slots[j].header;
          if (!taken.count(j) && y->subordinate == 'n' && y->layer == (x->layer == 0 ? 256 : x->layer) &&
              y->visible == x->visible && same(b.slots[j].record)) {
            taken.insert(j);
            return true;
          }
        }
        return false;
      };
      auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x)); };
      auto unit_knots = [&](const double* u, const double* v, int count) {
        for (int k = 0; k < count; ++k)
          if (!near((u[k] - u[0]) / (u[count - 1] - u[0]), v[k])) return false;
        return true;
      };
      for (int type : {GCO_POINT, GCO_CONIC, GCO_STRING, GCO_PLANE, GCO_PSURFACE})
        for (int i : slots_of(a, type)) {
          if (a.slots[i].header->realm != 'm' || a.slots[i].header->subordinate != 'n') continue;
          const void* ra = a.slots[i].record;
          bool found = false;
          const auto* str = type == GCO_STRING ? static_cast<const gco::string*>(ra) : nullptr;
          if (str && str->nsections == 1 && str->sections[0].npoints > 2) {
            found = take(i, GCO_PCURVE, [&](const void* r) {
              const auto* pc = static_cast<const gco::pcurve*>(r);
              if (pc->kind != 'n' || pc->degree != 1 || pc->npoints != str->sections[0].npoints) return false;
              for (int j = 0; j < pc->npoints; ++j)
                for (int axis = 0; axis < 3; ++axis)
                  if (!near(pc->origin[axis] + pc->points[4 * j + axis], str->sections[0].points[3 * j + axis]))
                    return false;
              return true;
            });
          } else if (type == GCO_PLANE) {
            const auto* pa = static_cast<const gco::plane*>(ra);
            found = take(i, GCO_PLANE, [&](const void* r) {
              const auto* pb = static_cast<const gco::plane*>(r);
              const double n[3] = {pb->uvec[1] * pb->vvec[2] - pb->uvec[2] * pb->vvec[1],
                                   pb->uvec[2] * pb->vvec[0] - pb->uvec[0] * pb->vvec[2],
                                   pb->uvec[0] * pb->vvec[1] - pb->uvec[1] * pb->vvec[0]};
              const double len = std::hypot(pa->a, pa->b, pa->c);
              return near(pb->a, pa->a) && near(pb->b, pa->b) && near(pb->c, pa->c) && near(pb->d, pa->d) &&
                     near(pb->org[0], pa->org[0]) && near(pb->org[1], pa->org[1]) && near(pb->org[2], pa->org[2]) &&
                     near(n[0], pa->a / len) && near(n[1], pa->b / len) && near(n[2], pa->c / len);
            });
          } else if (type == GCO_PSURFACE) {
            const auto* sa = static_cast<const gco::psurface*>(ra);
            found = take(i, GCO_PSURFACE, [&](const void* r) {
              const auto* sb = static_cast<const gco::psurface*>(r);
              if (sb->kind != 'n' || sb->degree_u != sa->degree_u || sb->degree_v != sa->degree_v ||
                  sb->ncols != sa->ncols || sb->nrows != sa->nrows || sb->rational != sa->rational ||
                  !unit_knots(sa->uknots, sb->uknots, sa->ncols + sa->degree_u - 1) ||
                  !unit_knots(sa->vknots, sb->vknots, sa->nrows + sa->degree_v - 1))
                return false;
              for (int k = 0; k < 3; ++k)
                if (!near(sb->origin[k], sa->origin[k] + sa->rows[0][k]) || sb->rows[0][k] != 0.0) return false;
              for (int row = 0; row < sa->nrows; ++row)
                for (int col = 0; col < sa->ncols; ++col) {
                  const double* p = sa->rows[row] + 4 * col;
                  const double* q = sb->rows[row] + 4 * col;
                  for (int k = 0; k < 3; ++k)
                    if (!near(sb->origin[k] + q[k], sa->origin[k] + p[k])) return false;
                  if (!near(q[3], p[3] / sa->rows[0][3])) return false;
                }
              return true;
            });
          } else if (type == GCO_CONIC) {
            // A full arc or ellipse (within 1e-4 of a turn, as a single-precision 2 pi is)
            // runs from 0 to 2 pi.
            gco::conic want = *static_cast<const gco::conic*>(ra);
            const double turn = 8 * std::atan(1.0);
            if ((want.type == 'a' || want.type == 'e') && std::fabs(want.end_angle - want.start_angle - turn) < 1e-4) {
              want.start_angle = 0;
              want.end_angle = turn;
            }
            found = take(i, type, [&](const void* r) { return gcocompare::same_fields(type, &want, r, 1e-12, true); });
          } else {
            found = take(i, type, [&](const void* r) { return gcocompare::same_fields(type, ra, r, 1e-12, true); });
          }
          EXPECT_TRUE(found) << "type " << type << " slot " << i << ": " << gcocompare::fields_text(type, ra);
        }
      EXPECT_EQ(taken.size(), 17u);
    }
    // The box solid: the same face planes (their coefficients), edges between the same
    // corners, each edge curve a B-spline from one of its corners to the other.
    {
      struct solid_shape {
        std::vector<std::vector<double>> planes, edges;
      };
      auto shape_of = [](gco_block& blk, bool splines) {
        solid_shape s;
        const std::vector<int> solids = slots_of(blk, GCO_BSOLID);
        EXPECT_EQ(solids.size(), 1u);
        if (solids.size() != 1) return s;
        const auto* sol = static_cast<const gco::bsolid*>(blk.slots[solids[0]].record);
        for (int k = 0; k < bsolid_face_count(sol); ++k) {
          const gco::face* f = gco_record_of<gco::face>(&blk, sol->faceid[k], GCO_FACE);
          const gco::plane* pl = f ? gco_record_of<gco::plane>(&blk, f->surfid, GCO_PLANE) : nullptr;
          EXPECT_NE(pl, nullptr) << "face " << k;
          if (!pl) continue;
          s.planes.push_back({pl->a, pl->b, pl->c, pl->d});
          for (int u = 0; u < face_edge_use_count(f); ++u) {
            const gco::edge* e = gco_record_of<gco::edge>(&blk, f->edgeptr[u], GCO_EDGE);
            const gco::vertex* v0 = e ? gco_record_of<gco::vertex>(&blk, e->vertid[0], GCO_VERTEX) : nullptr;
            const gco::vertex* v1 = e ? gco_record_of<gco::vertex>(&blk, e->vertid[1], GCO_VERTEX) : nullptr;
            EXPECT_TRUE(v0 && v1) << "face " << k << " use " << u;
            if (!v0 || !v1) continue;
            std::vector<double> ends = {v0->org[0], v0->org[1], v0->org[2], v1->org[0], v1->org[1], v1->org[2]};
            if (splines) {
              auto* pc = const_cast<gco::pcurve*>(gco_record_of<gco::pcurve>(&blk, e->curvid, GCO_PCURVE));
              EXPECT_NE(pc, nullptr) << "edge " << f->edgeptr[u];
              double xyz[6] = {};
              const double t[2] = {0, 1};
              if (pc && eval_pcurve_points(pc, 2, t, 1, xyz) == 0) {
                const bool along = std::hypot(xyz[0] - ends[0], xyz[1] - ends[1], xyz[2] - ends[2]) < 1e-9 &&
                                   std::hypot(xyz[3] - ends[3], xyz[4] - ends[4], xyz[5] - ends[5]) < 1e-9;
                const bool back = std::hypot(xyz[0] - ends[3], xyz[1] - ends[4], xyz[2] - ends[5]) < 1e-9 &&
                                  std::hypot(xyz[3] - ends[0], xyz[4] - ends[1], xyz[5] - ends[2]) < 1e-9;
                EXPECT_TRUE(along || back) << "edge " << f->edgeptr[u];
              }
            }
            if (std::vector<double>(ends.begin() + 3, ends.end()) < std::vector<double>(ends.begin(), ends.begin() + 3))
              std::rotate(ends.begin(), ends.begin() + 3, ends.end());
            s.edges.push_back(ends);
          }
        }
        std::sort(s.planes.begin(), s.planes.end());
        std::sort(s.edges.begin(), s.edges.end());
        return s;
      };
      const solid_shape want = shape_of(a, false), got = shape_of(b, true);
      EXPECT_EQ(got.planes, want.planes);
      EXPECT_EQ(got.edges, want.edges);
      EXPECT_EQ(want.planes.size(), 6u);
    }
    // The model-realm dimensions without graphics (the text among them) are notes; the views
    // are the ten model views and the written drawing view.
    int model_dims = 0, notes = 0;
    for (int i : slots_of(a, GCO_DIMENSION2)) model_dims += a.slots[i].header->realm == 'm';
    for (int i : slots_of(b, GCO_DIMENSION2))
      notes += b.slots[i].header->realm == 'm' && rec<gco::dimension2>(b, i)->dim_type == 9;
    EXPECT_EQ(notes, model_dims - 1) << logs;  // the one with graphics: see docs/round-trips.md
    // The dimension with graphics and the hatch without boundary are NX assorted-parts
    // dimensions: the first keeps its text, value, lines and arrow heads, the second has the
    // hatch's one line.
    std::vector<const gco::dimension2*> assorted;
    for (int i : slots_of(b, GCO_DIMENSION2))
      if (rec<gco::dimension2>(b, i)->dim_type == 16) assorted.push_back(rec<gco::dimension2>(b, i));
    ASSERT_EQ(assorted.size(), 2u) << logs;
    const gco::dimension2* dim = assorted[0]->ntext > 0 ? assorted[0] : assorted[1];
    const gco::dimension2* hatch = dim == assorted[0] ? assorted[1] : assorted[0];
    ASSERT_EQ(dim->ntext, 1);
    ASSERT_GE(dim->text[0]->nstxt, 1);
    const gco::dim2_string* value_text = dim->text[0]->stxt[0]->string;
    ASSERT_NE(value_text, nullptr);
    EXPECT_EQ(std::string(value_text->gco_chars, value_text->gco_chars + value_text->nchars), "12.5");
    ASSERT_EQ(dim->nvals, 1);
    EXPECT_DOUBLE_EQ(dim->value[0], 12.5);
    EXPECT_EQ(dim->ngraphics, 3);
    EXPECT_EQ(dim->nsymbols, 2);
    EXPECT_EQ(hatch->ntext, 0);
    EXPECT_EQ(hatch->ngraphics, 1);
    // The ten model views, the drawing view written without its drawing and the model view
    // of the second drawing's member view.
    EXPECT_EQ(slots_of(b, GCO_VIEW_3D).size(), 12u);
    std::set<std::string> model_views;
    for (int i : slots_of(b, GCO_VIEW_3D))
      model_views.insert(rec<gco::view_3d>(b, i)->name ? rec<gco::view_3d>(b, i)->name : "");
    EXPECT_TRUE(model_views.count("FRONT_D")) << "the drawing view written without its drawing";
    EXPECT_TRUE(model_views.count("TOP_D")) << "the second drawing's view";
    EXPECT_EQ(slots_of(b, GCO_BSOLID).size(), slots_of(a, GCO_BSOLID).size());
    // The figure found on the search path is exploded by fennick; its two instances' entities
    // carry the figure's set name, so dresk makes them one NX group, which quillon reads
    // back as a group of those six entities with `read_groups`.
    EXPECT_TRUE(testsupport::any_line_contains(c.dresk_log, "successfully created (6 ents)")) << logs;
    EXPECT_TRUE(slots_of(b, GCO_GROUP).empty());
    EXPECT_EQ(testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon",
                                       {tmp.file("part.prt"), tmp.file("grouped.gco"), "confirm", "4", "read_groups"},
                                       env, tmp.path)
                  .exit_code,
              0);
    owned_block grouped;
    ASSERT_GT(read_gco_file(tmp.file("grouped.gco").c_str(), &grouped.b), 0);
    std::vector<int> groups;
    for (int i = 0; i < grouped.b.count; ++i)
      if (grouped.b.slots[i].header && grouped.b.slots[i].header->type == GCO_GROUP) groups.push_back(i);
    ASSERT_EQ(groups.size(), 1u);
    const gco::detail* g = rec<gco::detail>(grouped.b, groups[0]);
    std::map<int, int> members;
    for (int k = 0; k < g->num_ents; ++k) {
      const gco_slot* m = gco_slot_at(&grouped.b, g->ent_ids[k]);
      ASSERT_TRUE(m && m->header) << g->ent_ids[k];
      ++members[m->header->type];
    }
    EXPECT_EQ(members, (std::map<int, int>{{GCO_POINT, 4}, {GCO_STRING, 2}}));
  }
}

// A drawing of millimetres with one view over the model, in both GCO forms, read with the
// draft setting: the drawing comes back with its name, units, sheet and scale, its view (as
// NX names the member view of the model view the writer makes, "<name>_D@1") with its window,
// scale, model origin and depth range, and that model view as a 3D view; both runs confirm 0.
// A line and a drawing of millimetres with one view over it.
void drawing_with_a_view(gco_block* b) {
  const double line[6] = {0, 0, 0, 40, 20, 0};
  fixtures::add_entity(b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 701);
  const int dr = fixtures::add_entity(b, GCO_DRAWING, 'n', create_drawing(-1), 703);
  const double m2d[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  fixtures::add_entity(b, GCO_VIEW, 'n',
                       create_view(1600, "FRONT_V", 1, 703, 10, 10, 80, 60, -1000, 1000, 1, 1, 20, 20, m2d, 0,
                                   nullptr, 0, nullptr),
                       705);
  auto* d = static_cast<gco::drawing*>(b->slots[dr].record);
  d->view_count = 1;
  d->view_ids = new int32_t[1]{705};  // slot ids
  d->number = 1;
}

TEST(QuillonEveryKind, ADrawingWithAView) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    drawing_with_a_view(&in.b);
    chain c;
    run_chain(&in.b, form, {"read_pmi_2", "draft"}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_code, 0) << logs;
    ASSERT_FALSE(c.dresk_log.empty());
    EXPECT_EQ(c.dresk_log.back(), "GCO->NX returning completion code 0");
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")});
    EXPECT_EQ(c.quillon_code, 0) << logs;
    ASSERT_FALSE(c.quillon_log.empty());
    EXPECT_EQ(c.quillon_log.back(), "NX->VWR returning completion code 0");
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")});
    // The drawing read leaves the model displayed, so every 3D view is visited afterwards.
    EXPECT_FALSE(testsupport::any_line_contains(c.quillon_log, "from uc6449")) << logs;
    gco_block& b = c.out.b;
    EXPECT_EQ(slots_of(b, GCO_STRING).size(), 1u);
    const std::vector<int> drawings = slots_of(b, GCO_DRAWING), views = slots_of(b, GCO_VIEW);
    ASSERT_EQ(drawings.size(), 1u) << logs;
    ASSERT_EQ(views.size(), 1u) << logs;
    const gco::drawing* back = rec<gco::drawing>(b, drawings[0]);
    EXPECT_STREQ(back->name, "GCODRAWING");
    EXPECT_EQ(back->units, 1.0);
    EXPECT_NEAR(back->extents.max_extent.x - back->extents.min_extent.x, 118.9, 1e-9);
    EXPECT_NEAR(back->extents.max_extent.y - back->extents.min_extent.y, 84.1, 1e-9);
    EXPECT_EQ(back->scale, 1.0);
    ASSERT_EQ(back->view_count, 1);
    EXPECT_EQ(back->view_ids[0], b.slots[views[0]].id);
    const gco::view* v = rec<gco::view>(b, views[0]);
    EXPECT_STREQ(v->name, "FRONT_V_D@1");
    EXPECT_EQ(v->drawing_id, b.slots[drawings[0]].id);
    EXPECT_NEAR(v->extents.min_extent.x, 10, 1e-9);
    EXPECT_NEAR(v->extents.min_extent.y, 10, 1e-9);
    EXPECT_NEAR(v->extents.max_extent.x, 80, 1e-9);
    EXPECT_NEAR(v->extents.max_extent.y, 60, 1e-9);
    EXPECT_EQ(v->scale.x, 1.0);
    // The model origin lands where it was placed, whatever the fit did to the view's centre,
    // and the depth range keeps its order.
    EXPECT_NEAR(v->model_origin.x, 20, 1e-9);
    EXPECT_NEAR(v->model_origin.y, 20, 1e-9);
    EXPECT_EQ(v->zmin, -1000.0);
    EXPECT_EQ(v->zmax, 1000.0);
    bool model_view = false;
    for (int i : slots_of(b, GCO_VIEW_3D))
      model_view = model_view || std::string(rec<gco::view_3d>(b, i)->name ? rec<gco::view_3d>(b, i)->name : "") == "FRONT_V_D";
    EXPECT_TRUE(model_view);
  }
}

// Without `draft` the drawing is left out by the run's own keywords: the run log counts the
// drawings not read and says why, and the run confirms 0.
TEST(QuillonEveryKind, ADrawingLeftOutWithoutDraftIsCountedAndNoLoss) {
  owned_block in;
  drawing_with_a_view(&in.b);
  chain c;
  run_chain(&in.b, GCO_FORM_BINARY, {}, &c);
  const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
  EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
  EXPECT_EQ(c.quillon_code, 0) << logs;
  EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
  EXPECT_TRUE(testsupport::any_line_contains(c.quillon_log, "WARNING : 1 drawings not read (drawings are read with draft)"))
      << logs;
  EXPECT_EQ(slots_of(c.out.b, GCO_STRING).size(), 1u);
  EXPECT_TRUE(slots_of(c.out.b, GCO_DRAWING).empty()) << logs;
  EXPECT_TRUE(slots_of(c.out.b, GCO_VIEW).empty()) << logs;
}

// A view looking from the front at scale 2, its model origin on the sheet at (150, 60): NX
// fits the view about the model (its centre moves to the line's middle) and places that
// centre, and the view still comes back with the model origin where it was given, its
// matrix and its depth range.
TEST(QuillonEveryKind, AFrontViewAtScaleTwoKeepsItsModelOrigin) {
  owned_block in;
  const double line[6] = {0, 0, 0, 40, 10, 20};
  fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 801);
  const int dr = fixtures::add_entity(&in.b, GCO_DRAWING, 'n', create_drawing(-1), 803);
  const double front[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                       create_view(1600, "SIDE", 1, 803, 100, 40, 240, 120, -50, 30, 2, 2, 150, 60, front, 0,
                                   nullptr, 0, nullptr),
                       805);
  auto* d = static_cast<gco::drawing*>(in.b.slots[dr].record);
  d->view_count = 1;
  d->view_ids = new int32_t[1]{805};
  d->number = 1;
  chain c;
  run_chain(&in.b, GCO_FORM_BINARY, {"draft"}, &c);
  const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
  EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
  EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
  const std::vector<int> views = slots_of(c.out.b, GCO_VIEW);
  ASSERT_EQ(views.size(), 1u) << logs;
  const gco::view* v = rec<gco::view>(c.out.b, views[0]);
  EXPECT_NEAR(v->model_origin.x, 150, 1e-9);
  EXPECT_NEAR(v->model_origin.y, 60, 1e-9);
  EXPECT_EQ(v->scale.x, 2.0);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v->model_to_draw[r][k], front[3 * r + k], 1e-12) << r << k;
  EXPECT_EQ(v->zmin, -50.0);
  EXPECT_EQ(v->zmax, 30.0);
}

// A simple section view of a front view, cut along a line of the drawing and placed at
// scale 2 with its model origin on the sheet at (260, 150): NX orients the view from the cut
// and places its centre, and the view comes back with NX's matrix and the model origin where
// it was given, as a member view does, whatever matrix the GCO view held.
TEST(QuillonEveryKind, ASectionViewKeepsItsModelOrigin) {
  owned_block in;
  const double line[6] = {0, 0, 0, 40, 10, 20};
  fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 901);
  const int dr = fixtures::add_entity(&in.b, GCO_DRAWING, 'n', create_drawing(-1), 903);
  const double front[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  // A matrix of the GCO view's own, not the one NX makes from the cut.
  const double turned[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  gco::view_parms parms;
  fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                       create_view(1602, "MAIN", 1, 903, 20, 20, 160, 120, -1000, 1000, 1, 1, 60, 60, front, 0,
                                   nullptr, 0, nullptr, 0, 0.0, 0, 0, &parms, 0, -1, -1),
                       905);
  // The cut: a line across the front view with an arrow on its second leg (dim_type 22,
  // simple), on the drawing.
  gco::dimension2* cut = create_dimension2(0);
  cut->dim_type = 22;
  cut->sub_type = 1;
  cut->ngraphics = 2;
  cut->graphics = new gco::graphics*[2];
  cut->graphics[0] = new gco::graphics();
  cut->graphics[0]->dim_graphics.dim_line = {{40, 70}, {100, 70}};
  cut->graphics[1] = new gco::graphics();
  cut->graphics[1]->dim_graphics.dim_line = {{100, 70}, {100, 80}};
  cut->graphics[1]->nsymbols = 1;
  cut->graphics[1]->term_symbols = new int32_t[1]{0};
  cut->nsymbols = 1;
  cut->term_symbols = new gco::dim2_symbol*[1];
  cut->term_symbols[0] = new gco::dim2_symbol();
  cut->term_symbols[0]->angle = 270.0;
  const int c = fixtures::add_entity(&in.b, GCO_DIMENSION2, 'n', cut, 907);
  in.b.slots[c].header->realm = 'd';
  in.b.slots[c].header->realm_id = 1;
  fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                       create_view(1602, "CUT", 2, 903, 200, 100, 320, 200, -1000, 1000, 2, 2, 260, 150, turned, 0,
                                   nullptr, 0, nullptr, 0, 0.0, 0, 0, &parms, 1, 905, 907),
                       909);
  auto* d = static_cast<gco::drawing*>(in.b.slots[dr].record);
  d->view_count = 2;
  d->view_ids = new int32_t[2]{905, 909};
  d->number = 1;
  chain ch;
  run_chain(&in.b, GCO_FORM_BINARY, {"draft"}, &ch);
  const std::string logs = "--- dresk\n" + all(ch.dresk_log) + "--- quillon\n" + all(ch.quillon_log);
  EXPECT_EQ(ch.dresk_confirm, std::vector<std::string>{"0," + ch.tmp.file("part")}) << logs;
  EXPECT_FALSE(testsupport::any_line_contains(ch.dresk_log, "NORMAL view")) << logs;
  const gco::view* section = nullptr;
  for (int i : slots_of(ch.out.b, GCO_VIEW)) {
    const gco::view* v = rec<gco::view>(ch.out.b, i);
    if (v->name && std::string(v->name).rfind("SX@", 0) == 0) section = v;
  }
  ASSERT_NE(section, nullptr) << logs;
  EXPECT_EQ(section->scale.x, 2.0);
  // NX's section view looks along the arrow: the front view's matrix turned about the cut.
  const double cut_view[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(section->model_to_draw[r][k], cut_view[3 * r + k], 1e-12) << r << k;
  EXPECT_NEAR(section->model_origin.x, 260, 1e-9) << logs;
  EXPECT_NEAR(section->model_origin.y, 150, 1e-9) << logs;
  EXPECT_EQ(ch.quillon_code, 0) << logs;
  EXPECT_EQ(ch.quillon_confirm, std::vector<std::string>{"0," + ch.tmp.file("out.gco")}) << logs;
  // It comes back a section view of the main view, cut by its section line: a simple one
  // (dim_type 22, sub_type 1) on the drawing, through the cut's start along the cut, with an
  // arrow leg at each end whose arrow looks the way the GCO arrow did.
  EXPECT_EQ(section->view_type, 1) << logs;
  const gco::view* main_view = nullptr;
  for (int i : slots_of(ch.out.b, GCO_VIEW)) {
    const gco::view* v = rec<gco::view>(ch.out.b, i);
    if (v->name && std::string(v->name).rfind("MAIN", 0) == 0) main_view = v;
  }
  ASSERT_NE(main_view, nullptr) << logs;
  EXPECT_EQ(main_view->view_type, 0);
  EXPECT_EQ(section->parent_view, main_view->number) << logs;
  const gco::dimension2* sxline = nullptr;
  int line_slot = -1;
  for (int i : slots_of(ch.out.b, GCO_DIMENSION2))
    if (rec<gco::dimension2>(ch.out.b, i)->dim_type == 22) {
      EXPECT_EQ(sxline, nullptr) << "a second section sxline";
      sxline = rec<gco::dimension2>(ch.out.b, i);
      line_slot = i;
    }
  ASSERT_NE(sxline, nullptr) << logs;
  EXPECT_EQ(section->section_line, ch.out.b.slots[line_slot].id);
  EXPECT_EQ(ch.out.b.slots[line_slot].header->realm, 'd');
  EXPECT_EQ(sxline->sub_type, 1);
  ASSERT_EQ(sxline->ngraphics, 3);
  ASSERT_EQ(sxline->nsymbols, 2);
  const gco::graphics_line& cut_line = sxline->graphics[1]->dim_graphics.dim_line;
  EXPECT_EQ(sxline->graphics[1]->nsymbols, 0);
  // The cut runs along x through (40, 70).
  EXPECT_NEAR(cut_line.start.y, 70, 1e-9);
  EXPECT_NEAR(cut_line.end.y, 70, 1e-9);
  EXPECT_LE(cut_line.start.x, 40 + 1e-9);
  EXPECT_GT(cut_line.end.x, cut_line.start.x);
  for (int k : {0, 2}) {
    const gco::graphics& leg = *sxline->graphics[k];
    ASSERT_EQ(leg.nsymbols, 1) << k;
    const gco::dim2_symbol& arrow = *sxline->term_symbols[leg.term_symbols[0]];
    EXPECT_EQ(arrow.assoc_graphics, k);
    // The GCO arrow was at 270 degrees; NX's section sxline keeps it.
    EXPECT_NEAR(arrow.angle, 270.0, 1e-9) << k;
    // Its tip on an end of the cut.
    EXPECT_NEAR(arrow.position.y, 70, 1e-9) << k;
    EXPECT_NEAR(arrow.position.x, k == 0 ? cut_line.start.x : cut_line.end.x, 1e-9) << k;
  }
}

// With `smart`, a body read through its features (without `csg_brep`) logs "ERROR: solid he_id
// (...) not found": it marks the body the feature route read, not a failure. The run
// completes and confirms with 0, and the body comes back as its CSG solid.
TEST(QuillonEveryKind, TheFeatureRoutesBodyLineIsNoFailure) {
  scratch_dir tmp;
  const std::string part = tmp.file("block.prt");
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  tag_t p = 0, f = 0;
  ASSERT_EQ(UF_PART_new(part.c_str(), UF_PART_metric, &p), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  UF_terminate();
  nxk_reset();
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  const int code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon",
                                            {part, tmp.file("out.gco"), "confirm", "2", "smart"}, env, tmp.path)
                       .exit_code;
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogress5a.log"));
  EXPECT_EQ(code, 0) << all(log);
  EXPECT_TRUE(testsupport::any_line_contains(log, "ERROR: solid he_id (")) << all(log);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "NX->VWR returning completion code 0");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("out.gco")});
  owned_block out;
  ASSERT_GT(read_gco_file(tmp.file("out.gco").c_str(), &out.b), 0);
  EXPECT_EQ(slots_of(out.b, GCO_CSOL).size(), 1u) << all(log);
}

}  // namespace

// The committed extract-body part (block P copied twice, block Q with two blends copied once
// and blended again), read with `smart`: P is the detail its two copies place by dittos, and
// each other body (the three copies and Q, whose history now starts with its copy) is a CSG
// solid of its own, standing alone. Through dresk (`smart`) and quillon each of those four
// bodies comes back as a solid of the part.
TEST(QuillonEveryKind, EveryBodyOfTheExtractBodyPartStandsAloneAndComesBack) {
  scratch_dir tmp;
  const std::string part = tmp.file("xb.prt");
  testsupport::write_file(part, read_file(std::string(CAD_TESTDATA_DIR) + "/nx/extract_bodies.prt"));
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, {"P_SCHEMA=" + tmp.path});
  const std::string bin = CAD_BIN_DIR;
  testsupport::run_program(bin + "/quillon", {part, tmp.file("a.gco"), "confirm", "1", "smart"}, env, tmp.path);
  const std::vector<std::string> first_log = read_lines(tmp.file("qvcprogress5a.log"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("a.gco")}) << all(first_log);
  testsupport::run_program(bin + "/dresk", {tmp.file("a.gco"), tmp.file("b"), "confirm", "2", "smart"}, env, tmp.path);
  const std::vector<std::string> dresk_log = read_lines(tmp.file("qvcprogressa5.log"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("b")}) << all(dresk_log);
  testsupport::run_program(bin + "/quillon", {tmp.file("b.prt"), tmp.file("c.gco"), "confirm", "3", "smart"}, env, tmp.path);
  const std::vector<std::string> second_log = read_lines(tmp.file("qvcprogress5a.log"));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0," + tmp.file("c.gco")}) << all(second_log);
  owned_block a, c;
  ASSERT_GT(read_gco_file(tmp.file("a.gco").c_str(), &a.b), 0);
  ASSERT_GT(read_gco_file(tmp.file("c.gco").c_str(), &c.b), 0);
  // The solids that stand alone, by kind.
  auto standalone = [](const gco_block& b, int type) {
    std::vector<int> ids;
    for (int i : slots_of(b, type))
      if (b.slots[i].header->subordinate == 'n') ids.push_back(b.slots[i].id);
    return ids;
  };
  std::vector<int> bodies = standalone(a.b, GCO_CSOL);
  std::sort(bodies.begin(), bodies.end());
  ASSERT_EQ(bodies.size(), 4u) << all(first_log);
  // The copies and Q by their NX tags: the part's bodies but P (the detail its copies place).
  std::vector<int> placed;
  for (int i : slots_of(a.b, GCO_DITTO)) placed.push_back(rec<gco::ditto>(a.b, i)->detail_id);
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  ASSERT_EQ(placed.size(), 2u);
  for (int d : placed) EXPECT_EQ(std::count(bodies.begin(), bodies.end(), a.b.slots[d].id), d == placed[0] ? 0 : 1);
  const size_t back = standalone(c.b, GCO_CSOL).size() + standalone(c.b, GCO_BSOLID).size();
  EXPECT_EQ(back, bodies.size()) << all(second_log);
  // The part's expressions come back, once at the top.
  auto expressions = [](const gco_block& b) {
    std::vector<std::string> e;
    for (int i : slots_of(b, GCO_EXPRESSION))
      if (b.slots[i].header->subordinate == 'n') e.push_back(rec<gco::expression>(b, i)->expression);
    std::sort(e.begin(), e.end());
    return e;
  };
  EXPECT_EQ(expressions(c.b), expressions(a.b));
  EXPECT_EQ(expressions(a.b).size(), 9u);
}

// The committed PMI fixtures hold a balloon (two smart instances of one product definition)
// whose "ITEM" attribute has values and whose note attribute "N2" has none: the empty
// attribute is passed over and each instance comes back as a dimension2 with the ITEM text;
// no instance is lost and no ERROR line says one was. Their annotations hold no matrix of
// their own, which NX refuses to give: a reader error in each PMI mode, so the run confirms
// 1 (its GCO file written, completion code 0).
TEST(QuillonEveryKind, ASmartPmiWithAnEmptyAttributeKeepsItsOtherTexts) {
  for (const char* mode : {"read_pmi", "read_pmi_2"}) {
    SCOPED_TRACE(mode);
    scratch_dir tmp;
    const std::string part = tmp.file("pmi.prt");
    {
      const std::string text = read_file(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
      FILE* f = std::fopen(part.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
      std::fclose(f);
    }
    const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    const int code = testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon",
                                              {part, tmp.file("out.gco"), "confirm", "2", mode}, env, tmp.path)
                         .exit_code;
    const std::vector<std::string> log = read_lines(tmp.file("qvcprogress5a.log"));
    EXPECT_EQ(code, 0) << all(log);
    EXPECT_FALSE(testsupport::any_line_contains(log, "NO values")) << all(log);
    EXPECT_TRUE(testsupport::any_line_contains(log, "UF_CSYS_ask_matrix_of_object - Object is of the wrong type"))
        << all(log);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"1," + tmp.file("out.gco")}) << all(log);
    owned_block out;
    ASSERT_GT(read_gco_file(tmp.file("out.gco").c_str(), &out.b), 0);
    if (std::string(mode) != "read_pmi_2") continue;
    EXPECT_TRUE(testsupport::any_line_contains(log, "attribute 'N2' has no values")) << all(log);
    int smart = 0;
    for (int i : slots_of(out.b, GCO_DIMENSION2)) {
      if (out.b.slots[i].id != 1000000006 && out.b.slots[i].id != 1000000007) continue;
      ++smart;
      const gco::dimension2* d = rec<gco::dimension2>(out.b, i);
      EXPECT_GT(d->ntext, 0) << i;
    }
    EXPECT_EQ(smart, 2) << all(log);
  }
}

// dresk's note of a two-line text lies in the plane of the text's orientation, as NX lays
// every new annotation in the work plane: quillon reads its matrix in each PMI mode and both
// GCO forms without an error line, the semantic read gives each line's characters on its own
// line, and the run confirms 0. A part read from NX with tolerancing standard 1 (GDT_STANDARD 5303 on its
// design entity) is written with that standard, so the semantic read gives back 5303, not
// the 5301 of the standard the writer always set.
TEST(QuillonEveryKind, NotesAndTheTolerancingStandardComeBackInEachPmiMode) {
  owned_block in;
  const int design = fixtures::add_entity(&in.b, GCO_DESIGN, 'n', create_design(0), 400);
  ASSERT_EQ(add_int_attr_if_absent(&in.b, design, 120906, "GDT_STANDARD", 5303), 0);
  line_and_text(&in.b, true, true);
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    for (const char* mode : {"read_pmi", "read_pmi_2"}) {
      SCOPED_TRACE(std::string(mode) + (form == GCO_FORM_TEXT ? ", text form" : ", binary form"));
      chain c;
      run_chain(&in.b, form, {mode}, &c);
      const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
      EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
      EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
      EXPECT_FALSE(testsupport::any_line_contains(c.quillon_log, "ERROR")) << logs;
      EXPECT_FALSE(testsupport::any_line_contains(c.quillon_log, "matrix tag for tag")) << logs;
      const std::vector<int> notes = slots_of(c.out.b, GCO_DIMENSION2);
      ASSERT_EQ(notes.size(), 1u) << logs;
      const gco::dimension2* d = rec<gco::dimension2>(c.out.b, notes[0]);
      EXPECT_EQ(d->dim_type, 9);
      ASSERT_EQ(d->ntext, 1);
      if (std::string(mode) == "read_pmi_2") {
        const gco::Gco_char_block2* tb = d->text[0];
        EXPECT_EQ(tb->nlines, 2);
        ASSERT_EQ(tb->nstxt, 2);
        const std::vector<std::vector<int32_t>> want = {{79, 75}, {72, 105, 33}};
        for (int k = 0; k < 2; ++k) {
          const gco::stxt* st = tb->stxt[k];
          EXPECT_EQ(st->nline, k + 1);
          EXPECT_EQ(st->params.height, 5.0);
          ASSERT_NE(st->string, nullptr);
          EXPECT_EQ(std::vector<int32_t>(st->string->gco_chars, st->string->gco_chars + st->string->nchars), want[k]);
        }
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) EXPECT_EQ(tb->orient[r][k], r == k ? 1.0 : 0.0) << r << k;
      }
      const std::vector<int> designs = slots_of(c.out.b, GCO_DESIGN);
      ASSERT_EQ(designs.size(), 1u);
      if (std::string(mode) != "read_pmi_2") continue;  // the semantic read gives the standard
      int index = -1, n = 1;
      int32_t code = 0;
      ASSERT_EQ(find_attr_by_code(&c.out.b, designs[0], 120906, &index), 0) << logs;
      ASSERT_EQ(get_attr_ints(&c.out.b, designs[0], index, &n, &code), 0);
      EXPECT_EQ(code, 5303);
    }
  }
}

// quillon -> dresk -> quillon on the committed extrusion part with `smart` on both NX runs:
// its five expressions come back field for field, in both GCO forms. Without `smart` dresk
// leaves them out by its own keywords: the run log counts them and both runs confirm 0.
TEST(QuillonEveryKind, ExpressionsComeBackThroughNxWithSmart) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    for (bool smart : {true, false}) {
      SCOPED_TRACE(std::string(form == GCO_FORM_TEXT ? "text form" : "binary form") + (smart ? ", smart" : ""));
      scratch_dir tmp;
      const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
      const std::string bin = CAD_BIN_DIR, part = std::string(CAD_TESTDATA_DIR) + "/nx/extrude_section.prt";
      std::vector<std::string> first = {part, tmp.file("a.gco"), "confirm", "1", "smart"};
      if (form == GCO_FORM_TEXT) first.push_back("ascii");
      ASSERT_EQ(testsupport::run_program(bin + "/quillon", first, env, tmp.path).exit_code, 0);
      std::vector<std::string> write = {tmp.file("a.gco"), tmp.file("b"), "confirm", "2"};
      if (smart) write.push_back("smart");
      ASSERT_EQ(testsupport::run_program(bin + "/dresk", write, env, tmp.path).exit_code, 0);
      const std::vector<std::string> dresk_log = read_lines(tmp.file("qvcprogressa5.log"));
      std::vector<std::string> again = {tmp.file("b.prt"), tmp.file("c.gco"), "confirm", "3", "smart"};
      if (form == GCO_FORM_TEXT) again.push_back("ascii");
      ASSERT_EQ(testsupport::run_program(bin + "/quillon", again, env, tmp.path).exit_code, 0);
      const std::string logs = "--- dresk\n" + all(dresk_log);
      EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("a.gco")});
      EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("b")}) << logs;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0," + tmp.file("c.gco")});
      EXPECT_EQ(testsupport::any_line_contains(
                    dresk_log, "WARNING : 5 expressions not written (expressions are written with smart)"),
                !smart)
          << logs;
      owned_block a, c;
      ASSERT_GT(read_gco_file(tmp.file("a.gco").c_str(), &a.b), 0);
      ASSERT_GT(read_gco_file(tmp.file("c.gco").c_str(), &c.b), 0);
      const std::vector<int> want = slots_of(a.b, GCO_EXPRESSION), got = slots_of(c.b, GCO_EXPRESSION);
      ASSERT_EQ(want.size(), 5u);
      ASSERT_EQ(got.size(), smart ? want.size() : 0u) << logs;
      for (size_t k = 0; k < got.size(); ++k)
        expect_same_record(GCO_EXPRESSION, a.b.slots[want[k]].record, c.b.slots[got[k]].record, 0.0,
                           "expression " + std::to_string(k));
    }
  }
}

// testdata/nx/extract_bodies.prt with `smart` on every run: block P (10 x 20 x 30 at the
// origin) copied twice (C1, C2), block Q (the same at x 100) blended twice, copied (C3), then
// blended once more. The first read makes details of P and of Q up to the copy, which the
// copies' dittos place, and for each body a stand-alone CSG solid whose history starts from
// such a ditto, inside a detail of its own that no ditto places. All of it comes back: the
// placed details as sub-parts, each body as a linked body read with its history; dresk counts
// the unplaced details, whose members all reach the part, and confirms 0.
TEST(QuillonEveryKind, CopiedBodiesComeBackThroughNxWithSmart) {
  auto live = [](const gco_block& b, int i, int type) {
    return i >= 0 && i < b.count && b.slots[i].id >= 0 && b.slots[i].header && b.slots[i].record &&
           b.slots[i].header->type == type;
  };
  auto all_of = [&](const gco_block& b, int type) {
    std::vector<int> v;
    for (int i = 0; i < b.count; ++i)
      if (live(b, i, type)) v.push_back(i);
    return v;
  };
  auto usage = [](const gco_block& b, int i) { return b.slots[i].header->subordinate; };
  auto text_of = [](gco_block& b, int i, int32_t code) {
    std::string t;
    get_text_attribute(&b, i, code, t);
    return t;
  };
  auto members = [&](const gco_block& b, int detail, int type) {
    std::vector<int> v;
    const auto* d = rec<gco::detail>(b, detail);
    for (int k = 0; k < d->num_ents; ++k)
      if (live(b, d->ent_ids[k], type)) v.push_back(d->ent_ids[k]);
    return v;
  };
  // Paired by their texts: NX lists a part's expressions in an order of its own.
  auto same_expressions = [&](const gco_block& a, std::vector<int> want, const gco_block& c, std::vector<int> got,
                              const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    auto by_text = [](const gco_block& b) {
      return [&b](int x, int y) {
        return std::string(rec<gco::expression>(b, x)->expression) < rec<gco::expression>(b, y)->expression;
      };
    };
    std::sort(want.begin(), want.end(), by_text(a));
    std::sort(got.begin(), got.end(), by_text(c));
    for (size_t k = 0; k < want.size(); ++k)
      expect_same_record(GCO_EXPRESSION, a.slots[want[k]].record, c.slots[got[k]].record, 0.0,
                         where + " expression " + rec<gco::expression>(a, want[k])->expression);
  };
  // A primitive field for field; a blend's edge is a slot of each read: the same edge has the
  // same ends.
  auto same_primitive = [&](const gco_block& a, int w, const gco_block& c, int g, const std::string& where) {
    ASSERT_TRUE(live(c, g, GCO_PSOL)) << where;
    gcoread::fields fw = gcoread::fields_of(GCO_PSOL, a.slots[w].record);
    gcoread::fields fg = gcoread::fields_of(GCO_PSOL, c.slots[g].record);
    for (const gcoread::field& f : fw.list) {
      if (f.name.rfind("pfill.feature.edge_ids[", 0) != 0) continue;
      const gcoread::field& o = gcoread::field_named(fg, f.name);
      ASSERT_TRUE(live(a, static_cast<int>(f.i), GCO_EDGE) && live(c, static_cast<int>(o.i), GCO_EDGE)) << where;
      const auto* ew = rec<gco::edge>(a, static_cast<int>(f.i));
      const auto* eg = rec<gco::edge>(c, static_cast<int>(o.i));
      for (int end = 0; end < 2; ++end)
        for (int x = 0; x < 3; ++x)
          EXPECT_NEAR(rec<gco::vertex>(c, eg->vertid[end])->org[x], rec<gco::vertex>(a, ew->vertid[end])->org[x],
                      1e-9)
              << where << " " << f.name << " end " << end;
    }
    gcoread::take_fields(fw, fg, {"pfill.feature.edge_ids"});
    gcoread::expect_same_fields(fw, fg, 1e-9, where);
  };
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    scratch_dir tmp;
    const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    const std::string bin = CAD_BIN_DIR, part = std::string(CAD_TESTDATA_DIR) + "/nx/extract_bodies.prt";
    std::vector<std::string> first = {part, tmp.file("a.gco"), "confirm", "1", "read_pmi_2", "draft", "smart"};
    std::vector<std::string> again = {tmp.file("b.prt"), tmp.file("c.gco"), "confirm", "3", "read_pmi_2", "draft",
                                      "smart"};
    if (form == GCO_FORM_TEXT) first.push_back("ascii"), again.push_back("ascii");
    ASSERT_EQ(testsupport::run_program(bin + "/quillon", first, env, tmp.path).exit_code, 0);
    const int dresk_code =
        testsupport::run_program(bin + "/dresk", {tmp.file("a.gco"), tmp.file("b"), "confirm", "2", "smart"}, env,
                                 tmp.path)
            .exit_code;
    const std::vector<std::string> dresk_log = read_lines(tmp.file("qvcprogressa5.log"));
    ASSERT_EQ(testsupport::run_program(bin + "/quillon", again, env, tmp.path).exit_code, 0);
    const std::vector<std::string> quillon_log = read_lines(tmp.file("qvcprogress5a.log"));
    const std::string logs = "--- dresk\n" + all(dresk_log) + "--- quillon\n" + all(quillon_log);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("a.gco")});
    EXPECT_EQ(dresk_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("b")}) << logs;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0," + tmp.file("c.gco")});
    EXPECT_TRUE(testsupport::any_line_contains(
        dresk_log, "WARNING : 4 details not written (no ditto places them; their members are in the part)"))
        << logs;
    EXPECT_FALSE(testsupport::any_line_contains(dresk_log, "no ditto places it")) << logs;
    owned_block a, c;
    ASSERT_GT(read_gco_file(tmp.file("a.gco").c_str(), &a.b), 0);
    ASSERT_GT(read_gco_file(tmp.file("c.gco").c_str(), &c.b), 0);
    for (int type : {GCO_DETAIL, GCO_CSOL, GCO_PSOL, GCO_DITTO, GCO_EXPRESSION, GCO_BSOLID})
      EXPECT_EQ(all_of(c.b, type).size(), all_of(a.b, type).size()) << "type " << type << "\n" << logs;
    EXPECT_EQ(all_of(a.b, GCO_DETAIL).size(), 6u);
    EXPECT_EQ(all_of(a.b, GCO_CSOL).size(), 6u);
    EXPECT_EQ(all_of(a.b, GCO_PSOL).size(), 5u);

    // The placed details come back by their part names, with history, primitives and
    // expressions.
    std::map<std::string, int> back;
    std::set<int> placed_a;
    for (int i : all_of(a.b, GCO_DITTO)) placed_a.insert(rec<gco::ditto>(a.b, i)->detail_id);
    ASSERT_EQ(placed_a.size(), 2u) << "P's detail and Q's";
    for (int i : all_of(c.b, GCO_DITTO)) {
      const int d = rec<gco::ditto>(c.b, i)->detail_id;
      back[text_of(c.b, d, ATTR_CODE_MPARTNAME)] = d;
    }
    ASSERT_EQ(back.size(), placed_a.size()) << logs;
    auto same_history = [&](int w, int g, const std::string& where) {
      const auto* hw = rec<gco::csol>(a.b, w);
      const auto* hg = rec<gco::csol>(c.b, g);
      ASSERT_EQ(hg->n_opers, hw->n_opers) << where;
      for (int k = 0; k < hw->n_opers; ++k) {
        EXPECT_EQ(hg->opers[3 * k], hw->opers[3 * k]) << where << " " << k;
        for (int o = 1; o < 3; ++o) {
          const int x = hw->opers[3 * k + o], y = hg->opers[3 * k + o];
          if (x <= 0) {
            EXPECT_EQ(y, x) << where << " " << k;
          } else if (live(a.b, x, GCO_DITTO)) {
            ASSERT_TRUE(live(c.b, y, GCO_DITTO)) << where << " " << k;
            EXPECT_EQ(text_of(c.b, rec<gco::ditto>(c.b, y)->detail_id, ATTR_CODE_MPARTNAME),
                      text_of(a.b, rec<gco::ditto>(a.b, x)->detail_id, ATTR_CODE_MPARTNAME))
                << where << " " << k;
          } else {
            same_primitive(a.b, x, c.b, y, where + " operation " + std::to_string(k));
          }
        }
      }
    };
    for (int d : placed_a) {
      const std::string name = text_of(a.b, d, ATTR_CODE_MPARTNAME);
      SCOPED_TRACE(name);
      ASSERT_TRUE(back.count(name)) << logs;
      const int e = back[name];
      EXPECT_EQ(text_of(c.b, e, 1001), name) << "named after its sub-part";
      EXPECT_EQ(c.b.slots[e].header->layer, 0);
      const std::vector<int> want_csg = members(a.b, d, GCO_CSOL), got_csg = members(c.b, e, GCO_CSOL);
      ASSERT_EQ(want_csg.size(), 1u);
      ASSERT_EQ(got_csg.size(), 1u);
      same_history(want_csg[0], got_csg[0], name);
      same_expressions(a.b, members(a.b, d, GCO_EXPRESSION), c.b, members(c.b, e, GCO_EXPRESSION), name);
    }

    // Each body: its stand-alone CSG solid, a ditto of the detail it copies first, then the
    // operations after the copy (Q's last blend), inside the detail of its own with the part's
    // expressions. Paired by what they copy and their operation codes.
    auto bodies = [&](gco_block& b) {
      std::vector<std::pair<std::string, int>> out;
      for (int i : all_of(b, GCO_CSOL)) {
        if (usage(b, i) != 'n') continue;
        const auto* h = rec<gco::csol>(b, i);
        EXPECT_GE(h->n_opers, 1);
        EXPECT_TRUE(h->n_opers >= 1 && live(b, h->opers[1], GCO_DITTO)) << i;
        if (h->n_opers < 1 || !live(b, h->opers[1], GCO_DITTO)) continue;
        const std::string from = text_of(b, rec<gco::ditto>(b, h->opers[1])->detail_id, ATTR_CODE_MPARTNAME);
        std::string key = from;
        for (int k = 0; k < h->n_opers; ++k) key += " " + std::to_string(h->opers[3 * k]);
        out.emplace_back(key, i);
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    auto own_detail = [&](const gco_block& b, int csg) {
      for (int d : all_of(b, GCO_DETAIL))
        for (int m : members(b, d, GCO_CSOL))
          if (m == csg) return d;
      return -1;
    };
    const auto want_bodies = bodies(a.b), got_bodies = bodies(c.b);
    ASSERT_EQ(want_bodies.size(), 4u) << "C1, C2, C3 and Q";
    ASSERT_EQ(got_bodies.size(), want_bodies.size()) << logs;
    for (size_t k = 0; k < want_bodies.size(); ++k) {
      SCOPED_TRACE(want_bodies[k].first);
      EXPECT_EQ(got_bodies[k].first, want_bodies[k].first);
      same_history(want_bodies[k].second, got_bodies[k].second, want_bodies[k].first);
      const int dw = own_detail(a.b, want_bodies[k].second), dg = own_detail(c.b, got_bodies[k].second);
      ASSERT_GE(dw, 0);
      ASSERT_GE(dg, 0) << logs;
      EXPECT_EQ(placed_a.count(dw), 0u);
      same_expressions(a.b, members(a.b, dw, GCO_EXPRESSION), c.b, members(c.b, dg, GCO_EXPRESSION), "own detail");
    }
    int blended = 0;  // Q: a blend of its copy
    for (const auto& w : want_bodies) blended += rec<gco::csol>(a.b, w.second)->opers[2] > 0;
    EXPECT_EQ(blended, 1);

    // The part's own expressions.
    std::vector<int> top_a, top_c;
    for (int i : all_of(a.b, GCO_EXPRESSION))
      if (usage(a.b, i) == 'n') top_a.push_back(i);
    for (int i : all_of(c.b, GCO_EXPRESSION))
      if (usage(c.b, i) == 'n') top_c.push_back(i);
    same_expressions(a.b, top_a, c.b, top_c, "part");
  }
}

// 3D views named as NX's own model views, TFR-ISO and TFR-TRI among them, go to NX as
// "imp-<name>" beside the part's own view of that name, and come back so with their origin,
// axes and scale, in both GCO forms; none is lost to a name the part already has.
TEST(QuillonEveryKind, ThreeDViewsOfStandardNamesComeBackAsImported) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    line_and_text(&in.b, true);
    const double origin[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    const char* names[] = {"Top", "TFR-ISO", "TFR-TRI"};
    for (int k = 0; k < 3; ++k)
      fixtures::add_entity(&in.b, GCO_VIEW_3D, 'n',
                           create_view_3d(3403, names[k], origin, x, y, 0, 2.0 + k, 0, 0, 0, 0, 1000, -1000, 1000,
                                          -1000, 1000),
                           600 + 2 * k);
    chain c;
    run_chain(&in.b, form, {"read_pmi_2"}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
    std::map<std::string, const gco::view_3d*> back;
    for (int i : slots_of(c.out.b, GCO_VIEW_3D)) {
      const gco::view_3d* v = rec<gco::view_3d>(c.out.b, i);
      back[v->name ? v->name : ""] = v;
    }
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(names[k]);
      ASSERT_TRUE(back.count(names[k])) << logs;  // the part's own view
      const auto it = back.find(std::string("imp-") + names[k]);
      ASSERT_NE(it, back.end()) << logs;
      const gco::view_3d* v = it->second;
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(v->origin[j], origin[j], 1e-9) << j;
        EXPECT_NEAR(v->xvec[j], x[j], 1e-12) << j;
        EXPECT_NEAR(v->yvec[j], y[j], 1e-12) << j;
      }
      EXPECT_EQ(v->scale, 2.0 + k);
    }
  }
}

// Two 3D views of one name: NX holds one view per name, so the second is not made; a 3D view
// of no name (blanks) is not made either. The run log names each and dresk confirms 2 (a
// loss), its completion code staying 0.
TEST(QuillonEveryKind, ASecondThreeDViewOfOneNameOrOneOfNoNameIsALoss) {
  const struct {
    const char* second;
    const char* line;
  } cases[] = {{"Mine", "'Mine' not created: the part has a view of that name"},
               {"   ", "has no name - not created"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.second);
    owned_block in;
    line_and_text(&in.b, true);
    const double origin[3] = {1, 2, 3};
    for (const char* name : {"Mine", k.second})
      fixtures::add_entity(&in.b, GCO_VIEW_3D, 'n', create_view_3d(3401, name, origin, nullptr, nullptr), 600 + in.b.count);
    chain c;
    run_chain(&in.b, GCO_FORM_BINARY, {"read_pmi_2"}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_code, 0) << logs;
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"2," + c.tmp.file("part")}) << logs;
    EXPECT_TRUE(testsupport::any_line_contains(c.dresk_log, k.line)) << logs;
    int mine = 0;
    for (int i : slots_of(c.out.b, GCO_VIEW_3D)) mine += std::string(rec<gco::view_3d>(c.out.b, i)->name) == "Mine";
    EXPECT_EQ(mine, 1) << logs;
  }
}

// A ruled surface (the unit square of z = 0), a block primitive 2 x 3 x 4 at (40, 0, 0) and
// a B-rep box 3 x 4 x 5 at (20, 0, 0) (faces trimmed by their edge loops), ids unlike their
// indices.
void geometry_kinds(gco_block* b) {
  fixtures::add_entity(b, GCO_RSURFACE, 'n', create_rsurface(-1), 611);
  const double o[3] = {40, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, sizes[3] = {2, 3, 4};
  const char* exps[3] = {"2", "3", "4"};
  gco::psol* p = create_psol(2600, 2);
  gco::feature_info* fi = create_feature_info(0);
  p->prim = create_ppipd(2600, fi, o, x, y, z, sizes, exps, 0.0, "0.0");
  free_feature_info(&fi);
  fixtures::add_entity(b, GCO_PSOL, 'n', p, 617);
  gco_block box;
  const double bo[3] = {20, 0, 0}, bs[3] = {3, 4, 5};
  entity_header* h = create_entity_header(600, GCO_BSOLID, 5, 'm', 'y', 'y', 'n');
  EXPECT_EQ(build_box_brep(h, 777, bo, x, y, z, bs, &box), 0);
  free_entity_header(&h);
  EXPECT_EQ(copy_gco_block(&box, b), 0);
  free_gco_block(&box);
}

// The geometry kinds through dresk and quillon, in both GCO forms: the ruled surface comes
// back a B-spline surface on the unit square, the block primitive a B-rep solid with the
// block's corners; and that GCO file through dresk and quillon again gives every entity back
// field for field (topology records without their slot ids, which follow the block order).
TEST(QuillonEveryKind, GeometryKindsComeBackFieldForFieldOnASecondPassThroughNx) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    geometry_kinds(&in.b);
    chain first;
    run_chain(&in.b, form, {}, &first);
    const std::string logs1 = "--- dresk\n" + all(first.dresk_log) + "--- quillon\n" + all(first.quillon_log);
    EXPECT_EQ(first.dresk_confirm, std::vector<std::string>{"0," + first.tmp.file("part")}) << logs1;
    EXPECT_EQ(first.quillon_confirm, std::vector<std::string>{"0," + first.tmp.file("out.gco")}) << logs1;
    chain second;
    run_chain(&first.out.b, form, {}, &second);
    const std::string logs2 = "--- dresk\n" + all(second.dresk_log) + "--- quillon\n" + all(second.quillon_log);
    EXPECT_EQ(second.dresk_confirm, std::vector<std::string>{"0," + second.tmp.file("part")}) << logs2;
    EXPECT_EQ(second.quillon_confirm, std::vector<std::string>{"0," + second.tmp.file("out.gco")}) << logs2;
    const gco_block& a = first.out.b;
    const gco_block& b = second.out.b;
    const std::vector<int> surfaces = slots_of(a, GCO_PSURFACE);
    ASSERT_EQ(surfaces.size(), 1u) << logs1;
    const gco::psurface* ps = rec<gco::psurface>(a, surfaces[0]);
    ASSERT_EQ(ps->nrows * ps->ncols, 4);  // bilinear: its poles are its corners
    std::vector<std::vector<double>> square;
    for (int row = 0; row < ps->nrows; ++row)
      for (int col = 0; col < ps->ncols; ++col) {
        const double* q = ps->rows[row] + 4 * col;
        square.push_back({q[0] + ps->origin[0], q[1] + ps->origin[1], q[2] + ps->origin[2]});
      }
    std::sort(square.begin(), square.end());
    const std::vector<std::vector<double>> unit = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    for (size_t k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(square[k][j], unit[k][j], 1e-12) << k;
    EXPECT_EQ(slots_of(a, GCO_BSOLID).size(), 2u) << logs1;
    EXPECT_TRUE(slots_of(a, GCO_PSOL).empty());
    std::vector<std::vector<double>> corners, want;
    for (int i : slots_of(a, GCO_VERTEX)) {
      const double* o = rec<gco::vertex>(a, i)->org;
      if (o[0] > 30) corners.push_back({o[0], o[1], o[2]});
    }
    for (double x : {40.0, 42.0})
      for (double y : {0.0, 3.0})
        for (double z : {0.0, 4.0}) want.push_back({x, y, z});
    std::sort(corners.begin(), corners.end());
    ASSERT_EQ(corners.size(), want.size()) << logs1;
    for (size_t k = 0; k < want.size(); ++k)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(corners[k][j], want[k][j], 1e-9) << k;
    const std::map<int, std::vector<int>> ka = live_by_type(a), kb = live_by_type(b);
    for (int type : {GCO_PSURFACE, GCO_PLANE, GCO_PCURVE, GCO_BSOLID, GCO_FACE, GCO_EDGE, GCO_VERTEX})
      EXPECT_TRUE(ka.count(type)) << type;
    for (const auto& [type, slots] : ka) {
      const auto got = kb.find(type);
      ASSERT_TRUE(got != kb.end()) << "type " << type;
      EXPECT_EQ(got->second.size(), slots.size()) << "type " << type;
      std::vector<bool> used(got->second.size(), false);
      const bool ids = type != GCO_FACE && type != GCO_EDGE && type != GCO_VERTEX && type != GCO_BSOLID;
      for (int i : slots) {
        bool found = false;
        for (size_t k = 0; k < got->second.size() && !found; ++k)
          if (!used[k] && same_fields(type, a.slots[i].record, b.slots[got->second[k]].record, 1e-9, ids))
            used[k] = found = true;
        EXPECT_TRUE(found) << "type " << type << " slot " << i << ": " << fields_text(type, a.slots[i].record);
      }
      for (size_t k = 0; k < used.size(); ++k)
        EXPECT_TRUE(used[k]) << "new: type " << type << " slot " << got->second[k] << ": "
                             << fields_text(type, b.slots[got->second[k]].record);
    }
    EXPECT_EQ(ka.size(), kb.size());
  }
}

// The closed forms of the two sheets below: the cone x^2 + z^2 = 2 y^2 (0 <= y <= 1) and the
// cylinder x^2 + y^2 = 1 (0 <= z <= 1). How far p is from the one of `cone`, outside its
// height range included.
double off_sheet(bool cone, const double* p) {
  const double r = cone ? std::hypot(p[0], p[2]) - std::sqrt(2.0) * p[1] : std::hypot(p[0], p[1]) - 1;
  const double h = cone ? p[1] : p[2];
  return std::max({std::fabs(r), -h, h - 1});
}

struct sheet_summary {
  bool cone = false;
  size_t faces = 0, edges = 0;
  std::vector<std::vector<double>> corners;
  double worst = 0;  // of the sampled surfaces and edge curves from their closed form
};

// Each open solid of a block: its faces and edges counted, its vertices, and its face
// surfaces (on a 9 x 9 grid) and edge curves (at 17 points) sampled against the closed form
// its vertices lie on.
std::vector<sheet_summary> sheets_of(gco_block& b) {
  std::vector<sheet_summary> out;
  for (int o : slots_of(b, GCO_OSOLID)) {
    const gco::bsolid* sol = rec<gco::bsolid>(b, o);
    sheet_summary s;
    std::vector<int> faces, edges;
    for (int k = 0; k < bsolid_face_count(sol); ++k) faces.push_back(sol->faceid[k]);
    std::set<int> edge_set, vertex_set;
    for (int fi : faces) {
      const gco::face* f = gco_record_of<gco::face>(&b, fi, GCO_FACE);
      EXPECT_NE(f, nullptr) << fi;
      if (!f) continue;
      for (int k = 0; k < face_edge_use_count(f); ++k)
        if (f->edgeptr[k] > 0) edge_set.insert(f->edgeptr[k]);  // 0: the apex, no edge
    }
    for (int e : edge_set) {
      const gco::edge* ed = gco_record_of<gco::edge>(&b, e, GCO_EDGE);
      EXPECT_NE(ed, nullptr) << e;
      if (!ed) continue;
      vertex_set.insert(ed->vertid[0]);
      vertex_set.insert(ed->vertid[1]);
    }
    for (int v : vertex_set) {
      const gco::vertex* vx = gco_record_of<gco::vertex>(&b, v, GCO_VERTEX);
      EXPECT_NE(vx, nullptr) << v;
      // Rounded to 1e-9, so that a corner at -1e-16 sorts as one at 0.
      auto snap = [](double x) { return std::round(x * 1e9) / 1e9 + 0.0; };
      if (vx) s.corners.push_back({snap(vx->org[0]), snap(vx->org[1]), snap(vx->org[2])});
    }
    std::sort(s.corners.begin(), s.corners.end());
    s.cone = !s.corners.empty() && off_sheet(true, s.corners[0].data()) < 1e-9;
    s.faces = faces.size(), s.edges = edge_set.size();
    for (int fi : faces) {
      const gco::face* f = gco_record_of<gco::face>(&b, fi, GCO_FACE);
      const gco::psurface* ps = f ? gco_record_of<gco::psurface>(&b, f->surfid, GCO_PSURFACE) : nullptr;
      EXPECT_NE(ps, nullptr) << "the surface of face " << fi;
      if (!ps) continue;
      const int nu = ps->ncols + ps->degree_u - 1, nv = ps->nrows + ps->degree_v - 1;
      std::vector<double> uv, xyz(3 * 81);
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
          uv.push_back(ps->uknots[0] + (ps->uknots[nu - 1] - ps->uknots[0]) * i / 8);
          uv.push_back(ps->vknots[0] + (ps->vknots[nv - 1] - ps->vknots[0]) * j / 8);
        }
      EXPECT_EQ(eval_psurface_points(ps, 81, uv.data(), xyz.data()), 0);
      for (int k = 0; k < 81; ++k) s.worst = std::max(s.worst, off_sheet(s.cone, &xyz[3 * k]));
    }
    for (int e : edge_set) {
      const gco::edge* ed = gco_record_of<gco::edge>(&b, e, GCO_EDGE);
      gco::pcurve* pc = ed ? const_cast<gco::pcurve*>(gco_record_of<gco::pcurve>(&b, ed->curvid, GCO_PCURVE)) : nullptr;
      EXPECT_NE(pc, nullptr) << "the curve of edge " << e;
      if (!pc) continue;
      std::vector<double> t, xyz(3 * 17);
      for (int k = 0; k < 17; ++k) t.push_back(k / 16.0);
      EXPECT_EQ(eval_pcurve_points(pc, 17, t.data(), 1, xyz.data()), 0);
      for (int k = 0; k < 17; ++k) s.worst = std::max(s.worst, off_sheet(s.cone, &xyz[3 * k]));
    }
    out.push_back(s);
  }
  return out;
}

// A surface of revolution (the line (0,0,0)-(1,1,1) about the y axis) and a tabulated
// cylinder (the unit circle along z) through dresk and quillon, and that GCO file through
// both again, in both GCO forms: each comes back a sheet of two half faces, with the same
// corners, faces and edges on each pass, its surfaces and edge curves on the cone and the
// cylinder. On the second pass dresk makes each face from its surface and its edges' curves
// laid on it, so what comes back are the kernel's new B-splines (docs/round-trips.md).
TEST(QuillonEveryKind, RevolvedAndTabulatedSheetsKeepTheirShapeThroughNxTwice) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    fixtures::add_entity(&in.b, GCO_SREVOLUTION, 'n', create_srevolution(-1), 613);
    fixtures::add_entity(&in.b, GCO_TCYLINDER, 'n', create_tcylinder(-1), 615);
    chain first;
    run_chain(&in.b, form, {}, &first);
    const std::string logs1 = "--- dresk\n" + all(first.dresk_log) + "--- quillon\n" + all(first.quillon_log);
    EXPECT_EQ(first.dresk_confirm, std::vector<std::string>{"0," + first.tmp.file("part")}) << logs1;
    EXPECT_EQ(first.quillon_confirm, std::vector<std::string>{"0," + first.tmp.file("out.gco")}) << logs1;
    chain second;
    run_chain(&first.out.b, form, {}, &second);
    const std::string logs2 = "--- dresk\n" + all(second.dresk_log) + "--- quillon\n" + all(second.quillon_log);
    EXPECT_EQ(second.dresk_confirm, std::vector<std::string>{"0," + second.tmp.file("part")}) << logs2;
    EXPECT_EQ(second.quillon_confirm, std::vector<std::string>{"0," + second.tmp.file("out.gco")}) << logs2;
    const std::vector<sheet_summary> a = sheets_of(first.out.b), b = sheets_of(second.out.b);
    ASSERT_EQ(a.size(), 2u) << logs1;
    ASSERT_EQ(b.size(), 2u) << logs2;
    EXPECT_NE(a[0].cone, a[1].cone);
    const std::vector<std::vector<double>> cone = {{-1, 1, -1}, {0, 0, 0}, {1, 1, 1}},
                                           cylinder = {{-1, 0, 0}, {-1, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    for (const std::vector<sheet_summary>* pass : {&a, &b})
      for (const sheet_summary& s : *pass) {
        SCOPED_TRACE(std::string(pass == &a ? "first pass, " : "second pass, ") + (s.cone ? "cone" : "cylinder"));
        EXPECT_EQ(s.faces, 2u);
        EXPECT_EQ(s.edges, s.cone ? 4u : 6u);  // the cone's apex is a point of its faces, no edge
        const std::vector<std::vector<double>>& want = s.cone ? cone : cylinder;
        ASSERT_EQ(s.corners.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k)
          for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.corners[k][j], want[k][j], 1e-9) << k;
        // The first read is the kernel's exact sweep; the second the kernel's new curves and
        // surfaces, within its linear precision (1e-8 m).
        EXPECT_LT(s.worst, pass == &a ? 1e-12 : 1e-5);
      }
  }
}

// The every-kind REZUR part through fennick -> dresk -> quillon, and quillon's GCO file through
// dresk and quillon again, in both GCO forms and both REZUR precisions: the second read gives
// back the first read's model geometry entity by entity.
TEST(QuillonEveryKind, TheEveryKindRezurPartsGeometryComesBackOnASecondPassThroughNx) {
  struct row {
    int precision;
    const char* form;
  } rows[] = {{2, "binary"}, {2, "ascii"}, {1, "binary"}, {1, "ascii"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.form) + (r.precision == 1 ? ", single precision" : ", double precision"));
    scratch_dir tmp;
    using namespace rezur_fixture;
    ASSERT_NO_FATAL_FAILURE(write_every_kind_parts(tmp.path, r.precision));
    const std::string part = tmp.file("every");
    testsupport::write_file(tmp.file("fig.map"), "*\nFIGM mapped_m\n");
    std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
    env.insert(env.end(), {"QV_REZUR_SEARCH_PATH=" + tmp.file("lib"), "QV_PATTERN_MAP_FILE=" + tmp.file("fig.map")});
    const std::string gco = tmp.file("every.gco");
    testsupport::run_program(std::string(CAD_BIN_DIR) + "/fennick", {part, gco, "map_fig", r.form, "confirm", "7"}, env,
                             tmp.path);
    const std::vector<std::string> fennick_log = read_lines(tmp.file("qvcprogress0a.log"));
    EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"0"}) << all(fennick_log);
    owned_block in;
    ASSERT_GT(read_gco_file(gco.c_str(), &in.b), 0);
    const int form = std::string(r.form) == "ascii" ? GCO_FORM_TEXT : GCO_FORM_BINARY;
    chain first;
    run_chain(&in.b, form, {}, &first);
    const std::string logs1 = "--- dresk\n" + all(first.dresk_log) + "--- quillon\n" + all(first.quillon_log);
    EXPECT_EQ(first.quillon_confirm, std::vector<std::string>{"0," + first.tmp.file("out.gco")}) << logs1;
    chain second;
    run_chain(&first.out.b, form, {}, &second);
    const std::string logs2 = "--- dresk\n" + all(second.dresk_log) + "--- quillon\n" + all(second.quillon_log);
    EXPECT_EQ(second.dresk_confirm, std::vector<std::string>{"0," + second.tmp.file("part")}) << logs2;
    EXPECT_EQ(second.quillon_confirm, std::vector<std::string>{"0," + second.tmp.file("out.gco")}) << logs2;
    EXPECT_EQ(slots_of(first.out.b, GCO_OSOLID).size(), 2u);
    EXPECT_EQ(slots_of(first.out.b, GCO_BSOLID).size(), 1u);
    EXPECT_GT(expect_same_geometry(first.out.b, second.out.b), 0u);
  }
}

// A drawing of three views over lines on layers 3 and 7 (the second at scale 0.5 from the
// top with its own display settings and layer 7 off in its mask, the third with a depth
// range of +-1e25), through dresk and quillon with `draft` in both GCO
// forms: the drawing and each view come back field for field, with only the conversions of
// docs/round-trips.md (the view names NX gives member views, NX tags for ids, masks of 16
// entries with every layer and kind shown, dates 0).
TEST(QuillonEveryKind, ADrawingWithViewsAndLayersComesBackFieldForField) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    const double line[6] = {0, 0, 0, 40, 20, 0}, other[6] = {5, 5, 5, 30, -10, 15};
    const int l3 = fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 701);
    in.b.slots[l3].header->layer = 3;
    const int l7 = fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, other}, {304, 0, nullptr}}), 709);
    in.b.slots[l7].header->layer = 7;
    uint16_t layers[16];
    for (uint16_t& w : layers) w = 0xFFFF;
    layers[0] = 0xFFFE;  // layer 7 off: bit 7 - 7 of the first byte
    const int32_t ids[3] = {705, 707, 711};
    const int dr = fixtures::add_entity(
        &in.b, GCO_DRAWING, 'n',
        create_drawing(1000, "SHEET_A", 1, 1.0, 0, 0, 420, 297, 1.0, 3, ids, 256, layers, 0, nullptr, 1700000000, 1700000100), 703);
    const double front[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, top[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                         create_view(1600, "FRONT_V", 1, 703, 10, 10, 120, 90, -1000, 1000, 1, 1, 40, 40, front, 0,
                                     nullptr, 0, nullptr),
                         705);
    // Hidden lines removed and dashed in red, smooth edges shown thin, silhouettes off.
    gco::view_parms parms;
    parms.hidden_line = 1, parms.hidden_line_colour = 0xFF0000, parms.hidden_line_font = 2;
    parms.hidden_line_density = 2, parms.hidden_line_width = -1;
    parms.smooth_edges = 1, parms.smooth_edge_colour = 0, parms.smooth_edge_font = 1;
    parms.smooth_edge_density = 3, parms.smooth_edge_width = -1;
    parms.silhouettes = 0, parms.section_background = 1, parms.section_xhatch = 1;
    fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                         create_view(1602, "TOP_V", 2, 703, 200, 150, 400, 280, -50, 30, 0.5, 0.5, 260, 200, top, 256,
                                     layers, 0, nullptr, 1, 0, 260, 200, &parms, 0, -1, -1),
                         707);
    // A depth range beyond a million either way: NX's automatic clipping.
    fixtures::add_entity(&in.b, GCO_VIEW, 'n',
                         create_view(1600, "SIDE_V", 3, 703, 10, 150, 150, 280, -1e25, 1e25, 1, 1, 80, 200, front, 0,
                                     nullptr, 0, nullptr),
                         711);
    chain c;
    run_chain(&in.b, form, {"draft"}, &c);
    const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
    EXPECT_EQ(c.dresk_confirm, std::vector<std::string>{"0," + c.tmp.file("part")}) << logs;
    EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
    gco_block& b = c.out.b;
    const std::vector<int> drawings = slots_of(b, GCO_DRAWING), views = slots_of(b, GCO_VIEW);
    ASSERT_EQ(drawings.size(), 1u) << logs;
    ASSERT_EQ(views.size(), 3u) << logs;
    for (int k = 0; k < 3; ++k) {
      const gco::view* sent = rec<gco::view>(in.b, in.b.count - 3 + k);
      expect_same_fields(nx_drawing_view_fields(sent, k + 1, b.slots[views[k]].id, b.slots[drawings[0]].id),
                         fields_of(GCO_VIEW, b.slots[views[k]].record), 1e-9, "view " + std::to_string(k));
    }
    std::vector<int> view_tags;
    for (int v : views) view_tags.push_back(b.slots[v].id);
    expect_same_fields(nx_drawing_fields(rec<gco::drawing>(in.b, dr), b.slots[drawings[0]].id, view_tags),
                       fields_of(GCO_DRAWING, b.slots[drawings[0]].record), 1e-9, "drawing");
  }
}


// Texts of three lines each, one level and one turned a quarter turn with its own spacings,
// one centred and top justified and one right and middle justified, through dresk and
// quillon in each PMI mode and both GCO forms, and the notes read back through dresk and
// quillon once more. The text's origin holds its first row by the justification, each row
// below at the same point; NX draws a row of n characters of the text's width w, a gap
// factor g (inter-character spacing / 1.333) apart, n w + (n - 1) g w long, its rows a pitch
// of height x (1 + line spacing / 1.5) apart. The semantic read gives each text as a note
// of one block whose sub-texts keep their lines, characters, sizes and spacings, left and
// base-line justified at the box's left, the block origin on the last line, `horiz_just`
// the text's justification; a second pass gives the same notes field for field. The
// rendered read keeps the spacings too, its strokes where NX drew the rows and its blank at
// NX's origin (the box's point the justification names); its note of strokes comes back
// from a second pass as an assorted-parts dimension of the same strokes
// (docs/round-trips.md).
TEST(QuillonEveryKind, MultiLineTextsComeBackFieldForFieldInEachPmiMode) {
  struct text_case {
    double x, y, z, height, width, base_angle, line_spacing, char_spacing;
    std::vector<std::vector<int32_t>> lines;
    char justification = 'l', vjustification = 'b';
  };
  const double quarter = std::acos(0.0);
  const text_case cases[] = {{1, 2, 3, 5, 2, 0, 1.5, 1, {{79, 75}, {72, 105, 33}, {65, 66, 67, 68}}},
                             {40, -10, 0, 3.5, 3, quarter, 2, 1.2, {{80}, {81, 82}, {83, 84, 85}}},
                             {100, 50, 0, 4, 2, 0, 1.5, 1, {{65, 66}, {67, 68, 69, 70}, {71}}, 'c', 't'},
                             {-60, 30, 0, 3, 1.5, 0, 2, 1.2, {{72, 73, 74}, {75}, {76, 77}}, 'r', 'm'}};
  constexpr int n_cases = 4;
  auto factor = [](char j, char middle, char last) { return j == middle ? 0.5 : j == last ? 1.0 : 0.0; };
  auto row_width = [](const text_case& c, size_t n) {
    const double g = c.char_spacing / 1.333;
    return n ? static_cast<double>(n) * c.width + static_cast<double>(n - 1) * g * c.width : 0.0;
  };
  auto pitch = [](const text_case& c) { return c.height * (1 + c.line_spacing / 1.5); };
  // A point u along the text's base line and v across it from its origin.
  auto at = [](const text_case& c, double u, double v, double out[2]) {
    out[0] = c.x + u * std::cos(c.base_angle) - v * std::sin(c.base_angle);
    out[1] = c.y + u * std::sin(c.base_angle) + v * std::cos(c.base_angle);
  };
  // The rendered note's blank: NX's origin, the box's point on the justification's row.
  auto blank_at = [&](const text_case& c, double out[2]) {
    const double v = 1 - factor(c.vjustification, 'm', 't');
    at(c, 0, -v * 2 * pitch(c), out);
  };
  owned_block in;
  const double line[6] = {0, 0, 0, 10, 5, 0};
  fixtures::add_entity(&in.b, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 401);
  for (int k = 0; k < n_cases; ++k) {
    const text_case& c = cases[k];
    gco::text* t = create_text(500, 0, c.x, c.y, c.z, c.justification, c.vjustification, 0, 'n', c.height, 0, 0,
                               c.width, c.base_angle, c.line_spacing, c.char_spacing, 2, "blockfont");
    for (const std::vector<int32_t>& l : c.lines) add_text_line(t, static_cast<int>(l.size()), l.data());
    for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
    fixtures::add_entity(&in.b, GCO_TEXT, 'n', t, 403 + 2 * k);
  }
  // The note of each case, found by the characters of its first sub-text (the rendered
  // note's one blank: the note whose block origin is nearest the case's).
  auto note_of = [&](const gco_block& b, int k, bool rendered) -> const gco::dimension2* {
    double blank[2];
    blank_at(cases[k], blank);
    const gco::dimension2* nearest = nullptr;
    double best = 1e30;
    for (int i : slots_of(b, GCO_DIMENSION2)) {
      const gco::dimension2* d = rec<gco::dimension2>(b, i);
      if (d->ntext < 1 || d->text[0]->nstxt < 1 || !d->text[0]->stxt[0]->string) continue;
      const gco::Gco_char_block2* tb = d->text[0];
      const gco::dim2_string* st = tb->stxt[0]->string;
      const double off = std::hypot(tb->origin[0] - blank[0], tb->origin[1] - blank[1]);
      if (rendered && off < best) nearest = d, best = off;
      if (!rendered && std::vector<int32_t>(st->gco_chars, st->gco_chars + st->nchars) == cases[k].lines[0])
        return d;
    }
    return nearest;
  };
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    for (const char* mode : {"read_pmi", "read_pmi_2"}) {
      SCOPED_TRACE(std::string(mode) + (form == GCO_FORM_TEXT ? ", text form" : ", binary form"));
      const bool rendered = std::string(mode) == "read_pmi";
      chain c;
      run_chain(&in.b, form, {mode}, &c);
      const std::string logs = "--- dresk\n" + all(c.dresk_log) + "--- quillon\n" + all(c.quillon_log);
      EXPECT_EQ(c.quillon_confirm, std::vector<std::string>{"0," + c.tmp.file("out.gco")}) << logs;
      ASSERT_EQ(slots_of(c.out.b, GCO_DIMENSION2).size(), static_cast<size_t>(n_cases)) << logs;
      for (int k = 0; k < n_cases; ++k) {
        SCOPED_TRACE("text " + std::to_string(k));
        const text_case& tc = cases[k];
        const gco::dimension2* d = note_of(c.out.b, k, rendered);
        ASSERT_NE(d, nullptr) << logs;
        EXPECT_EQ(d->dim_type, 9);
        ASSERT_EQ(d->ntext, 1);
        const gco::Gco_char_block2* tb = d->text[0];
        const int lines = rendered ? 1 : 3;
        ASSERT_EQ(tb->nlines, lines);
        ASSERT_EQ(tb->nstxt, lines);
        for (int j = 0; j < lines; ++j) {
          const gco::stxt* st = tb->stxt[j];
          EXPECT_EQ(st->nline, j + 1);
          EXPECT_EQ(st->origin_in_use, 0);
          if (!rendered) {
            EXPECT_EQ(std::vector<int32_t>(st->string->gco_chars, st->string->gco_chars + st->string->nchars),
                      tc.lines[j]);
          }
          EXPECT_NEAR(st->params.height, tc.height, 1e-9);
          EXPECT_NEAR(st->params.width, tc.width, 1e-9);
          EXPECT_NEAR(st->params.line_spacing, tc.line_spacing, 1e-9);
          EXPECT_NEAR(st->params.inter_char_spacing, tc.char_spacing, 1e-9);
          EXPECT_STREQ(st->params.font_name, "blockfont");
        }
        // Each row's start and base line as NX places them by the text's justification.
        const double hj = factor(tc.justification, 'c', 'r'), vj = factor(tc.vjustification, 'm', 't');
        double widest = 0;
        for (const std::vector<int32_t>& l : tc.lines) widest = std::max(widest, row_width(tc, l.size()));
        if (rendered) {
          double blank[2];
          blank_at(tc, blank);
          EXPECT_NEAR(tb->origin[0], blank[0], 1e-9);
          EXPECT_NEAR(tb->origin[1], blank[1], 1e-9);
          // The strokes of each row (level texts): glyph boxes from its start to its end,
          // from its base line up by the height.
          if (tc.base_angle == 0) {
            for (size_t j = 0; j < tc.lines.size(); ++j) {
              const double base = tc.y - vj * tc.height - static_cast<double>(j) * pitch(tc);
              const double start = tc.x - hj * row_width(tc, tc.lines[j].size());
              double lo = 1e30, hi = -1e30;
              for (int g = 0; g < d->ngraphics; ++g) {
                const gco::graphics_line& s = d->graphics[g]->dim_graphics.dim_line;
                for (const auto& q : {s.start, s.end})
                  if (q.y > base - 1e-9 && q.y < base + tc.height + 1e-9) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
              }
              EXPECT_NEAR(lo, start, 1e-9) << "row " << j;
              EXPECT_NEAR(hi, start + row_width(tc, tc.lines[j].size()), 1e-9) << "row " << j;
            }
          }
        } else {
          // The box's left on the first row's base line, two line advances down.
          const double advance = 2 * tc.height * tc.line_spacing;
          double first[2];
          at(tc, -hj * widest, -vj * tc.height, first);
          EXPECT_NEAR(tb->origin[0], first[0] + advance * std::sin(tc.base_angle), 1e-9);
          EXPECT_NEAR(tb->origin[1], first[1] - advance * std::cos(tc.base_angle), 1e-9);
        }
        EXPECT_NEAR(tb->origin[2], tc.z, 1e-9);
        EXPECT_EQ(tb->params.justification, 'l');
        EXPECT_EQ(tb->params.vjustification, 'b');
        EXPECT_EQ(tb->params.horiz_just, tc.justification);
        EXPECT_NEAR(tb->params.base_angle, tc.base_angle, 1e-9);
      }

      chain again;
      run_chain(&c.out.b, form, {mode}, &again);
      const std::string logs2 = "--- dresk\n" + all(again.dresk_log) + "--- quillon\n" + all(again.quillon_log);
      EXPECT_EQ(again.dresk_confirm, std::vector<std::string>{"0," + again.tmp.file("part")}) << logs2;
      EXPECT_EQ(again.quillon_confirm, std::vector<std::string>{"0," + again.tmp.file("out.gco")}) << logs2;
      ASSERT_EQ(slots_of(again.out.b, GCO_DIMENSION2).size(), static_cast<size_t>(n_cases)) << logs2;
      for (int k = 0; k < n_cases; ++k) {
        SCOPED_TRACE("second pass, text " + std::to_string(k));
        const gco::dimension2* first = note_of(c.out.b, k, rendered);
        gcoread::fields want = fields_of(GCO_DIMENSION2, first);
        const gco::dimension2* back = nullptr;
        if (rendered) {
          // The strokes as the lines of an assorted-parts dimension, its blank at 0.
          std::vector<int> found;
          for (int i : slots_of(again.out.b, GCO_DIMENSION2)) {
            const gco::dimension2* d = rec<gco::dimension2>(again.out.b, i);
            if (d->ngraphics == first->ngraphics && d->ngraphics > 0 &&
                std::fabs(d->graphics[0]->dim_graphics.dim_line.start.x -
                          first->graphics[0]->dim_graphics.dim_line.start.x) < 1e-9)
              found.push_back(i);
          }
          ASSERT_EQ(found.size(), 1u) << logs2;
          back = rec<gco::dimension2>(again.out.b, found[0]);
          field_named(want, "dim_type").i = 16;
          field_named(want, "picture_number").i = back->picture_number;
          for (int j = 0; j < 3; ++j) field_named(want, "text0.origin[" + std::to_string(j) + "]").d = 0;
          for (int g = 0; g < first->ngraphics; ++g) field_named(want, "graphic" + std::to_string(g) + ".type").i = 0;
        } else {
          back = note_of(again.out.b, k, false);
          ASSERT_NE(back, nullptr) << logs2;
        }
        expect_same_fields(want, fields_of(GCO_DIMENSION2, back), 1e-9, "note " + std::to_string(k));
      }
    }
  }
}


// The bit of entity `entity` in the visibility bit mask of the 3D view in slot `view`.
bool shown_in(const gco_block& b, int view, int entity) {
  const attributes* at = b.slots[view].attrs;
  for (int k = 0; at && k < at->count; ++k) {
    const attribute& a = at->items[k];
    if (a.code != 1 || a.count != 2 || entity >= a.values[0].i) continue;
    return (a.values[1].bits[entity / 8] >> (7 - entity % 8)) & 1;
  }
  ADD_FAILURE() << "no visibility mask on slot " << view;
  return false;
}

// The entity's QV_GCO_OBJ_3D_VIEW_VIS states by the name of the view each names.
std::map<std::string, int> view_states(const gco_block& b, int entity) {
  std::map<std::string, int> states;
  const attributes* at = b.slots[entity].attrs;
  for (int k = 0; at && k < at->count; ++k) {
    const attribute& a = at->items[k];
    if (std::string(a.name) != "QV_GCO_OBJ_3D_VIEW_VIS" || a.kind != 'i' || a.count != 3) continue;
    const int view = a.values[0].i;
    if (view >= 0 && view < b.count && b.slots[view].header && b.slots[view].header->type == GCO_VIEW_3D)
      states[rec<gco::view_3d>(b, view)->name] = a.values[2].i;
  }
  return states;
}

// A part of a line and a two-line note read with `read_pmi_2`, written by dresk and read
// again, in both GCO forms: every 3D view of the first read comes back as "imp-<name>" field
// for field, the one the part was left showing (TFR-ISO, clipped automatically) among them,
// and shows the line and the note as it did; the part's own eight standard views show the line only, since
// the note belongs to the imported views. Both runs confirm 0.
TEST(QuillonEveryKind, ThreeDViewsAndWhatTheyShowComeBackFromASecondPass) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form == GCO_FORM_TEXT ? "text form" : "binary form");
    owned_block in;
    line_and_text(&in.b, true, true);
    chain c;
    run_chain(&in.b, form, {"read_pmi_2"}, &c);
    chain d;
    run_chain(&c.out.b, form, {"read_pmi_2"}, &d);
    const std::string logs = "--- dresk\n" + all(d.dresk_log) + "--- quillon\n" + all(d.quillon_log);
    EXPECT_EQ(d.dresk_confirm, std::vector<std::string>{"0," + d.tmp.file("part")}) << logs;
    EXPECT_EQ(d.quillon_confirm, std::vector<std::string>{"0," + d.tmp.file("out.gco")}) << logs;
    const gco_block& a = c.out.b;
    const gco_block& b = d.out.b;
    const int line_a = slots_of(a, GCO_STRING).at(0), note_a = slots_of(a, GCO_DIMENSION2).at(0);
    const int line_b = slots_of(b, GCO_STRING).at(0), note_b = slots_of(b, GCO_DIMENSION2).at(0);
    std::map<std::string, int> views_b;
    for (int i : slots_of(b, GCO_VIEW_3D)) views_b[rec<gco::view_3d>(b, i)->name] = i;
    // The view the part was left showing, as the first read names it.
    std::string shown_view;
    get_text_attribute(const_cast<gco_block*>(&a), slots_of(a, GCO_DESIGN).at(0), 20150213, shown_view);
    const std::map<std::string, int> states_a = view_states(a, line_a), states_b = view_states(b, line_b);
    const std::vector<int> views_a = slots_of(a, GCO_VIEW_3D);
    ASSERT_EQ(views_a.size(), 10u);
    for (int va : views_a) {
      const std::string name = rec<gco::view_3d>(a, va)->name;
      SCOPED_TRACE(name);
      const auto it = views_b.find("imp-" + name);
      ASSERT_NE(it, views_b.end()) << logs;
      const int vb = it->second;
      gcoread::fields want = fields_of(GCO_VIEW_3D, rec<gco::view_3d>(a, va));
      field_named(want, "name").s = "imp-" + name;
      // The view the part was left showing has NX's automatic clipping: clipped, no depth.
      if (name == shown_view) {
        EXPECT_EQ(rec<gco::view_3d>(a, va)->zclip, 1);
        EXPECT_EQ(rec<gco::view_3d>(a, va)->zmax, rec<gco::view_3d>(a, va)->zmin);
      }
      expect_same_fields(want, fields_of(GCO_VIEW_3D, rec<gco::view_3d>(b, vb)), 1e-9, "view");
      EXPECT_EQ(shown_in(b, vb, line_b), shown_in(a, va, line_a));
      EXPECT_EQ(shown_in(b, vb, note_b), shown_in(a, va, note_a));
      ASSERT_TRUE(states_a.count(name));
      EXPECT_EQ(states_b.count("imp-" + name) ? states_b.at("imp-" + name) : -1, states_a.at(name));
      // The part's own view of the name.
      const int own = views_b.at(name);
      const bool standard = name != "TFR-ISO" && name != "TFR-TRI";
      EXPECT_TRUE(shown_in(b, own, line_b));
      EXPECT_EQ(shown_in(b, own, note_b), !standard);
    }
    EXPECT_EQ(views_b.size(), 20u);
    EXPECT_EQ(shown_view, "TFR-ISO");
  }
}
