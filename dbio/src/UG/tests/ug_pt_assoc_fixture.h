#pragma once
// Test-only: a drawing SHEET1 (GCO drawing 1, slot id 21) in a fresh part, member views made
// for GCO views on demand, and drawing dimensions built by hand, for the point-associative
// route. Every GCO view maps the drawing as a front view of scale 0.5 whose model origin
// lies at (100, 50): drawing = 0.5 M model + (100, 50), M rows (1,0,0), (0,0,1), (0,-1,0).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_views.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/graphics.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace ptassoc {

inline char* dup(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

inline gco::string* gco_line(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// The word of a 32-bit float, as a datum stores a parameter or a drawing position.
inline int32_t float_word(float f) {
  int32_t w = 0;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

struct datum_spec {
  int he_id;
  int type;
  int dim_point;
  int picture = 0;
};

// A dimension under construction: graphics, arrows and datums appended in order.
struct dim_builder {
  gco::dimension2* d = create_dimension2(0);
  dim_builder(int type, int sub, double value, const char* text, double tx, double ty) {
    d->dim_type = type;
    d->sub_type = sub;
    d->nvals = 1;
    d->value_factor = 1.0;
    d->value = new double[1]{value};
    d->appearance = new gco::dim2_appearance;
    d->appearance->first_value = new gco::dim2_value_block;
    d->appearance->first_value->linear_precision = 1;
    d->appearance->first_value->tolerance_show = 'n';
    std::strcpy(d->appearance->first_value->units, "MM");
    gco::stxt* s = dimtext::stxt(text, 1, 1, tx, ty);
    gco::Gco_char_block2* t = dimtext::block({s}, tx, ty, 'l', 'b', 0.0, 1);
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    t->nlines = 1;
    append_dim2_text(d, t);
  }
  ~dim_builder() { free_dimension2(&d); }
  dim_builder(const dim_builder&) = delete;
  dim_builder& operator=(const dim_builder&) = delete;
  gco::graphics* graphic(int type, int sub_type) {
    auto** g = new gco::graphics*[d->ngraphics + 1];
    for (int i = 0; i < d->ngraphics; ++i) g[i] = d->graphics[i];
    delete[] d->graphics;
    d->graphics = g;
    auto* e = new gco::graphics;
    e->type = type;
    e->sub_type = sub_type;
    d->graphics[d->ngraphics++] = e;
    return e;
  }
  dim_builder& ext(double x1, double y1, double x2, double y2) {
    graphic(1, 0)->dim_graphics.dim_line = {{x1, y1}, {x2, y2}};
    return *this;
  }
  dim_builder& arc(double cx, double cy, double r) {
    gco::graphics* g = graphic(0, 1);
    g->dim_graphics.dim_arc.origin = {cx, cy};
    g->dim_graphics.dim_arc.radius = r;
    return *this;
  }
  dim_builder& arrow(double x, double y) {
    auto** s = new gco::dim2_symbol*[d->nsymbols + 1];
    for (int i = 0; i < d->nsymbols; ++i) s[i] = d->term_symbols[i];
    delete[] d->term_symbols;
    d->term_symbols = s;
    auto* a = new gco::dim2_symbol;
    a->type = 1;
    a->position = {x, y};
    d->term_symbols[d->nsymbols++] = a;
    return *this;
  }
  dim_builder& datums(const std::vector<datum_spec>& list) {
    d->ndatum = static_cast<int>(list.size());
    d->datum = new gco::dim_datum*[list.size()];
    for (size_t i = 0; i < list.size(); ++i) {
      d->datum[i] = new gco::dim_datum;
      d->datum[i]->he_id = list[i].he_id;
      d->datum[i]->type = list[i].type;
      d->datum[i]->dim_point = list[i].dim_point;
      d->datum[i]->picture = list[i].picture;
    }
    return *this;
  }
};

struct pt_fixture : ug_fixture {
  static constexpr int kDrawing = 1;
  static constexpr int kDim = 9;
  tag_t part = 0, sheet = 0, sheet_view = 0;
  std::unique_ptr<ugtest::fixture_block> blk = std::make_unique<ugtest::fixture_block>();
  dimtext::text_state state;
  gco_block* b() { return &blk->b; }
  void SetUp() override {
    ug_fixture::SetUp();
    write_options.dim_diags = 0;
    write_options.pt_assoc = 0;
    read_options.kwq = 0;
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &sheet), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("SHEET1@0", &sheet_view), 0);
    auto* d = new gco::drawing;
    d->name = dup("SHEET1");
    blk->put(kDrawing, 21, GCO_DRAWING, d, 'd').second_id = static_cast<int>(sheet);
  }
  gco::drawing* drawing() { return blk->rec<gco::drawing>(kDrawing); }
  // A member view named `nx_name` of modelling view `model` on the sheet, and its GCO view
  // at gco_id (slot id 100 + gco_id) of extents (x0, y0)-(x1, y1). The member's tag.
  tag_t view(int gco_id, const char* name, int number, double x0, double y0, double x1,
             double y1, const char* model = "Front") {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(model, &v), 0);
    nx_view_info vi;
    UF_DRAW_initialize_view_info(&vi);
    const double ref[2] = {100, 100};
    tag_t member = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(sheet, v, ref, &vi, &member), 0);
    std::string nx = name;
    for (char& c : nx) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    nx += "_" + std::to_string(number);
    EXPECT_EQ(UF_VIEW_rename(member, nx.c_str()), 0);
    auto* g = new gco::view;
    g->name = dup(name);
    g->number = number;
    g->extents.min_extent = {x0, y0};
    g->extents.max_extent = {x1, y1};
    g->scale = {0.5, 0.5};
    g->model_origin = {100, 50};
    const double m[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    std::memcpy(g->model_to_draw, m, sizeof m);
    blk->put(gco_id, 100 + gco_id, GCO_VIEW, g, 'd').second_id = static_cast<int>(member);
    return member;
  }
  // A GCO string line at gco_id (slot id 100 + gco_id) of that realm; with `nx` an NX line
  // at the same coordinates as its second id.
  int line(int gco_id, double x1, double y1, double x2, double y2, char realm = 'd',
           bool nx = false) {
    gco_slot& s = blk->put(gco_id, 100 + gco_id, GCO_STRING, gco_line(x1, y1, x2, y2), realm);
    if (nx) {
      nx_curve_line l;
      l.start_point[0] = x1, l.start_point[1] = y1;
      l.end_point[0] = x2, l.end_point[1] = y2;
      tag_t t = 0;
      EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
      s.second_id = static_cast<int>(t);
    }
    return 100 + gco_id;
  }
  // The dimension at kDim (slot id 90), in place of the one there.
  gco::dimension2* put_dim(dim_builder& db) {
    gco_slot& old = b()->slots[kDim];
    if (kDim < b()->count && old.record) {
      auto* prev = static_cast<gco::dimension2*>(old.record);
      free_dimension2(&prev);
      free_entity_header(&old.header);
      old.record = nullptr;
    }
    blk->put(kDim, 90, GCO_DIMENSION2, db.d, 'd');
    gco::dimension2* d = db.d;
    db.d = nullptr;
    return d;
  }
  std::vector<int> member_views() {
    std::vector<int> list;
    get_drawing_views_ug(b(), b()->count, kDrawing, &list);
    return list;
  }
  // The drawing point that model point p shows at through the fixture's views.
  static void to_drawing(const double p[3], double out[2]) {
    out[0] = 0.5 * p[0] + 100;
    out[1] = 0.5 * p[2] + 50;
  }
  static void point_of(tag_t t, double p[3]) { EXPECT_EQ(UF_CURVE_ask_point_data(t, p), 0); }
  static nx_curve_line line_of(tag_t t) {
    nx_curve_line l;
    EXPECT_EQ(UF_CURVE_ask_line_data(t, &l), 0);
    return l;
  }
  // Blanked, named "ENT<tag>" and marked QV_BLANKED.
  static void expect_datum_object(tag_t t) {
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(t, &props), 0);
    EXPECT_EQ(props.blank_status, 1);
    char name[NXK_TEXT_BUFSIZE] = "";
    ASSERT_EQ(UF_OBJ_ask_name(t, name), 0);
    EXPECT_EQ(std::string(name), "ENT" + std::to_string(t));
    int type = 0;
    ASSERT_EQ(UF_ATTR_find_attribute(t, UF_ATTR_null, "QV_BLANKED", &type), 0);
    EXPECT_EQ(type, UF_ATTR_null);
  }
  static int count_calls(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
};

}  // namespace ptassoc
