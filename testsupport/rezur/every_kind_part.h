#pragma once
// Test-only: one REZUR part holding an entity of every kind the part reader turns into
// GCO entities, attributes or relations, for end-to-end runs of the translators:
// the box solid (solid, faces, edges, vertices, planes, lines), the sample part's native
// curves and surfaces, a text, a linear dimension, a hatch, a relation, three figure
// instances (two of a figure part found along the search path, one of a mapped figure),
// a drawing with two views and a point, a text and a dimension of the drawing (its units
// are none NX takes), a second drawing of millimetres with one view and a point, a line, an
// arc, a text and a dimension of its own, a point included in one view only, properties and
// the UID value table. Header-only, on top of the fixture writer.
//
// Model entity numbers: 1 part header (layer 5 colour 1), 2-46 the box (brep_fixture.h),
// then the sample's twelve native entities from kEveryNative on (kEveryNative itself the
// point (1, 2, 3) on layer 5, tagged "PUM", with properties and view 7's include marker),
// then the entities named below. The box may come as Data Exchange data instead
// (write_every_kind_fd_part).

#include <array>
#include <string>
#include <vector>

#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/rezur/sample_part.h"

namespace rezur_fixture {

constexpr int kEveryNative = kBoxEntities + 1;      // 12 native entities of the sample part
constexpr int kEveryText = kEveryNative + 12;       // text "HELLO" at (10, 20, 0)
constexpr int kEveryDimension = kEveryText + 1;     // horizontal dimension 12.5 +-0.1
constexpr int kEveryHatch = kEveryDimension + 1;    // hatch of one line
constexpr int kEveryRelation = kEveryHatch + 1;     // relation of the point and the line
constexpr int kEveryFigure = kEveryRelation + 1;    // instance of kEveryFigureName at (10, 0, 0)
constexpr int kEveryFigureTwice = kEveryFigure + 1;  // the same figure, layer 10, turned, scale 2
constexpr int kEveryMapped = kEveryFigureTwice + 1;  // instance of kEveryMappedName
constexpr int kEveryNspline = kEveryMapped + 1;      // rational quarter circle of radius 2
constexpr int kEveryNsurface = kEveryNspline + 1;    // rational quarter cylinder, radius 2, height 3
constexpr int kEveryBezier = kEveryNsurface + 1;     // cubic Bezier curve of four poles
constexpr int kEveryHyperbola = kEveryBezier + 1;    // half-axes 4 and 2, turned 0.5, about (1, -2, 0)
constexpr int kEveryParabola = kEveryHyperbola + 1;  // Y^2 = 4 X, turned 0.5, about (1, -2, 0)
constexpr int kEveryDimensions = kEveryParabola + 1;  // one per every_dimension_types() row
constexpr int kEveryLast = kEveryDimensions + 7;

// The figure part found along the search path, and the figure the map file renames.
inline const char* const kEveryFigureName = "FIGA";
inline const char* const kEveryMappedName = "FIGM";

// Property definitions for QVCDATAPROP: codes 0x2a (integer), 0x2b (real), 0x2c (text).
inline std::string every_kind_property_definitions() { return "WEIGHT 2a\nLENGTH 2b\nNAME 2c\n"; }

// ---- sub-records of drafting entities --------------------------------------------------

// 480 text parameters: flag word (font 1, left justified), height 100 and 50 in units of
// 0.01, angle 0, slant 0, width 80.
inline sub_record every_text_params_sub(int precision) {
  sub_record s;
  s.type = 480;
  add_word(s, 1 << 5);
  add_word(s, 100);
  add_word(s, 50);
  add_real(s, 0.0, precision);
  add_word(s, 0);
  add_word(s, 80);
  add_real(s, 0.01, precision);
  return s;
}

// A dimension's 4736 text parameters: two words, the eight reals, then the words 1, 0 and
// the text font "AB" (one character a word in double precision, both in one word in single).
inline sub_record every_dimension_text_sub(const std::vector<double>& reals, int p) {
  sub_record t = words_sub(4736, {0, 0});
  for (double r : reals) add_real(t, r, p);
  add_word(t, 1);
  add_word(t, 0);
  if (p == 2) {
    add_word(t, 'A');
    add_word(t, 'B');
  } else {
    add_word(t, ('A' << 8) | 'B');
  }
  return t;
}

// The sub-records of a horizontal linear dimension (REZUR type 33) of 12.5 +-0.1 between
// x = 0 and x = 10 with filled arrows: header 4448, value 4544, text parameters 4736, main
// text 4800, the dimension line and two extension lines (4896), two arrow heads (4928).
inline std::vector<sub_record> every_dimension_subs(int p) {
  std::vector<sub_record> out;
  sub_record h = words_sub(4448, {7 << 8, 0, 1 << 9});
  add_real(h, 12.5, p);
  for (int w : {0, 0, 1 << 3}) add_word(h, w);
  out.push_back(h);
  sub_record v = words_sub(4544, {0, 0, (1 << 8) | 2, 1 << 4});
  for (double r : {0.1, 0.1}) add_real(v, r, p);
  out.push_back(v);
  out.push_back(every_dimension_text_sub({4.0, 1.0, 0.0, 3.5, 1.0, 3.5, 1.5, 0.0}, p));
  sub_record m = words_sub(4800, {0});
  add_text(m, "12.5", p);
  out.push_back(m);
  auto graphic = [p](int line_type, int flags, int start, int end, const std::vector<double>& reals) {
    sub_record g = words_sub(4896, {(line_type << 12) | 3, flags, (end << 8) | start});
    for (double r : reals) add_real(g, r, p);
    return g;
  };
  out.push_back(graphic(3, 1 << 2, 1, 2, {0, 0, 10, 0}));
  out.push_back(graphic(4, 0, 0, 0, {0, -5, 0, 1}));
  out.push_back(graphic(5, 0, 0, 0, {10, -5, 10, 1}));
  for (int id : {1, 2}) {
    sub_record a = words_sub(4928, {(id << 8) | 2});
    for (double r : {1.0, 3.0, 1.5}) add_real(a, r, p);
    out.push_back(a);
  }
  return out;
}

// A dimension of header type `type` and sub-type (3 ordinate, 4 and 6 labels, 8 to 12
// the other numeric kinds) of value 7: header, value, text parameters and main text only.
inline std::vector<sub_record> every_dimension_of_type_subs(int type, int sub_type, int p) {
  sub_record h = words_sub(4448, {(type << 8) | sub_type, 0, 1 << 9});
  add_real(h, 7.0, p);
  for (int w : {0, 0, 0}) add_word(h, w);
  sub_record m = words_sub(4800, {0});
  add_text(m, "7", p);
  return {h, words_sub(4544, {0, 0, 1, 0}), every_dimension_text_sub({0.0, 0.0, 0.0, 3.5, 1.0, 3.5, 1.5, 0.0}, p), m};
}

// The header types and sub-types of every_kind_part's further dimensions.
inline const std::vector<std::array<int, 2>>& every_dimension_types() {
  static const std::vector<std::array<int, 2>> types = {{3, 0}, {4, 0}, {6, 3}, {8, 0},
                                                        {9, 0}, {10, 0}, {11, 0}, {12, 0}};
  return types;
}

// A view of drawing entity 2: number, blanking, rotation with scroll (3, -2), sheet
// transform, scale 2 (1047, when given), depth offset 1.5 (1048, when given), extents,
// draw values and masks.
inline entity every_view(int precision, int number, int blanked, bool scale_and_depth) {
  entity v;
  v.type = 104;
  v.subs.push_back(entity_list_sub(102, 0, {2}, precision));
  v.subs.push_back(words_sub(5088, {1042, number}));
  v.subs.push_back(words_sub(5088, {1043, blanked}));
  v.subs.push_back(coded_reals_sub(5056, 1046, {0, -1, 0, 3, 1, 0, 0, -2, 0, 0, 1, 0}, precision));
  if (scale_and_depth) {
    std::vector<double> r(12, 0.0);
    r[11] = 1.5;
    v.subs.push_back(coded_reals_sub(5056, 1048, r, precision));
  }
  v.subs.push_back(coded_reals_sub(5056, 10411, {0.5, 0, 0.25, 10, 0, 0.5, -0.125, 20}, precision));
  if (scale_and_depth) v.subs.push_back(coded_reals_sub(5216, 1047, {2.0}, precision));
  v.subs.push_back(reals_sub(5408, {-5, -6, 50, 60, -40, 80}, precision));
  v.subs.push_back(reals_sub(5344, {0.5, 1.5, 2.5}, precision));
  v.subs.push_back(mask_words_sub(1044, edge_mask_words(0x0001, 0xFFFF)));
  v.subs.push_back(mask_words_sub(1045, edge_mask_words(0x8000, 0x0003)));
  return v;
}

// Drawing realm: 1 the header naming drawing 2 "DRW1" and views 3 "FRONT" and 5 "SIDE";
// 2 the drawing (number 4, unit real 0.5, 420 x 297); 3 view 7; 4 the drawing's masks;
// 5 view 8, blanked, without scale and depth offset; 6 a point (4, 5, 0), 7 a text
// "NOTE" at (30, 40, 0) and 8 the linear dimension, all three of the drawing.
inline std::vector<entity> every_drawing_realm(int precision) {
  // An entity's index entry names its drawing by the drawing's number (1022).
  const int number = 4;
  const entity h = drawing_index_entity(2, "DRW1", {{3, "DRW1 FRONT"}, {5, "DRW1 SIDE"}}, precision);
  const entity d = drawing_entity(number, 0.5, {0, 0, 420, 297}, 4, {0, 3, 0, 5, 0}, precision);
  const entity m = drawing_masks_entity(edge_mask_words(0x0003, 0x8001), edge_mask_words(0x00F0, 0x8000));
  const entity pt = point_entity({4, 5, 0}, precision, 1, number);
  entity text;
  text.type = 85;
  text.detail_word = number;
  text.subs = {every_text_params_sub(precision), reals_sub(1056, {30, 40, 0}, precision), text_sub("NOTE", precision)};
  entity dim;
  dim.type = 33;
  dim.detail_word = number;
  dim.subs = every_dimension_subs(precision);
  return {h, d, every_view(precision, 7, 0, true), m, every_view(precision, 8, 1, false), pt, text, dim};
}

// The second drawing, of millimetres (unit real 0.1), which NX takes, after
// every_drawing_realm's entries: 9 the drawing "DRW2" (number 6, sheet 594 x 420), 10 its
// view "DRW2 TOP" (number 9, a front view), 11 its masks, then of the drawing 12 a point
// (50, 60, 0), 13 a line (10, 10, 0)-(100, 40, 0) on layer 3, 14 an arc about (200, 100, 0)
// of radius 25 from 0 to pi/2, 15 a text "SHEET" at (300, 50, 0) and 16 a dimension of value
// 7 without graphics (header type 8).
constexpr int kEveryDrawing2Number = 6;
constexpr int kEveryDrawing2Entry = 9;
constexpr int kEveryDrawing2View = 10;
constexpr int kEveryDrawing2Masks = 11;

// The drawing realm of every_kind_part: every_drawing_realm's, its header naming also the
// second drawing and its view, then the second drawing's entries.
inline std::vector<entity> every_kind_drawing_realm(int precision) {
  const int pr = precision;
  const int number = kEveryDrawing2Number;
  std::vector<entity> realm = every_drawing_realm(pr);
  entity& h = realm[0];
  h.subs.push_back(entity_list_sub(102, 0, {kEveryDrawing2Entry}, pr));
  h.subs.push_back(text_sub("DRW2", pr));
  h.subs.push_back(entity_list_sub(104, 0, {kEveryDrawing2View}, pr));
  h.subs.push_back(text_sub("DRW2 TOP", pr));
  realm.push_back(drawing_entity(number, 0.1, {0, 0, 594, 420}, kEveryDrawing2Masks, {0, kEveryDrawing2View}, pr));
  realm.push_back(front_view_entity(pr, kEveryDrawing2Entry, 9));
  realm.push_back(drawing_masks_entity(full_mask_words(), full_mask_words()));
  realm.push_back(point_entity({50, 60, 0}, pr, 1, number));
  entity line;
  line.type = 3;
  line.layer = 3;
  line.detail_word = number;
  line.subs = {reals_sub(1056, {10, 10, 0, 100, 40, 0}, pr)};
  realm.push_back(line);
  entity arc;
  arc.type = 5;
  arc.detail_word = number;
  arc.subs = {reals_sub(1056, {200, 100, 0}, pr), reals_sub(2400, {25}, pr),
              reals_sub(2432, {0, 1.57079632679489661923}, pr)};
  realm.push_back(arc);
  entity text;
  text.type = 85;
  text.detail_word = number;
  text.subs = {every_text_params_sub(pr), reals_sub(1056, {300, 50, 0}, pr), text_sub("SHEET", pr)};
  realm.push_back(text);
  entity dim;
  dim.type = 33;
  dim.detail_word = number;
  dim.subs = every_dimension_of_type_subs(8, 0, pr);
  realm.push_back(dim);
  return realm;
}

// ---- the part ---------------------------------------------------------------------------

inline part every_kind_part(int precision) {
  part p = box_part(precision);
  const int pr = precision;
  p.model[0].subs = {words_sub(4000, {8, 0x0489, 5})};
  const part sample = sample_bracket_part(precision);
  for (size_t k = 1; k < sample.model.size(); ++k) p.model.push_back(sample.model[k]);
  entity& point = p.model[kEveryNative - 1];
  tag_words("PUM", point.name_words);
  point.subs.push_back(words_sub(2752, {7}));
  point.subs.push_back(int_property_sub(0x2a, {7}));
  point.subs.push_back(real_property_sub(0x2b, {2.5}, pr));
  point.subs.push_back(text_property_sub(0x2c, "bolt", pr));

  auto add = [&p](int type, int layer, std::vector<sub_record> subs) {
    entity e;
    e.type = type;
    e.layer = layer;
    e.subs = std::move(subs);
    p.model.push_back(std::move(e));
  };
  add(85, 1, {every_text_params_sub(pr), reals_sub(1056, {10, 20, 0}, pr), text_sub("HELLO", pr)});
  add(33, 1, every_dimension_subs(pr));
  add(31, 1, {words_sub(4448, {0, 0, 0x100}), words_sub(2720, {5, 7}), reals_sub(1024, {0, 0, 1, 1}, pr),
              reals_sub(992, {2}, pr)});
  add(87, 1, {entity_list_sub(1, 0, {kEveryNative, kEveryNative + 2}, pr)});
  add(80, 1, figure_instance_subs(kEveryFigureName, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, pr));
  add(80, 10, figure_instance_subs(kEveryFigureName, 2, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 5}, pr));
  add(80, 1, figure_instance_subs(kEveryMappedName, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 30, 0}, pr));

  const double w = 0.70710678118654752440;
  add(12, 1, {words_sub(2784, {2, 3, 1, 0, 1, 0, 126, 1, 0, 0}), reals_sub(1056, {0, 0, 1}, pr),
              reals_sub(1120, {2, 0, 0, 1, 2 * w, 2 * w, 0, w, 0, 2, 0, 1}, pr), reals_sub(3104, {0, 0, 1, 1}, pr)});
  std::vector<sub_record> nsurface = {words_sub(2816, {2, 1, 3, 2, 0, 0, 0, 0, 1, 0, 0, 128, 0, 0}),
                                      reals_sub(1056, {0, 0, 0}, pr), reals_sub(3104, {0, 0, 1, 1}, pr),
                                      reals_sub(3104, {0, 1}, pr)};
  for (double z : {0.0, 3.0})
    nsurface.push_back(reals_sub(1120, {2, 0, z, 1, 2 * w, 2 * w, z * w, w, 0, 2, z, 1}, pr));
  add(14, 1, nsurface);
  add(9, 1, {words_sub(1664, {3, 4}), reals_sub(1120, {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1}, pr)});
  for (int kind : {3, 4})
    add(6, 1, {words_sub(2496, {kind}), reals_sub(2432, {kind == 4 ? 0.5 : -0.7, kind == 4 ? 2.0 : 0.7}, pr),
               reals_sub(1056, {1, -2, 0}, pr), reals_sub(2528, {4, 2}, pr), reals_sub(2560, {0.5}, pr)});

  for (const auto& t : every_dimension_types()) add(33, 1, every_dimension_of_type_subs(t[0], t[1], pr));

  p.drawing = every_kind_drawing_realm(pr);
  p.uid_table = 1;
  p.uid_first = kEveryNative;
  p.uid_values = {7001, 7002, 7003};
  return p;
}

// The same part with its box as Data Exchange data (REZUR 5): every box entity flagged
// parametric with an empty native record (so the solid can only come from the `_fd`),
// segment 17 naming their ids and the `_fd` of box_fd_content in byte order `native` (1 the
// machine's, 0 the other). Written to folder/_pd and folder/_fd; 0 or -1.
inline int write_every_kind_fd_part(const std::string& folder, int precision, int native) {
  part p = every_kind_part(precision);
  p.dex_section = 1;
  for (int n = kBoxSolid; n <= kBoxEntities; ++n) {
    p.model[n - 1].flag_word = 1 << 12;
    p.model[n - 1].subs.clear();
  }
  layout where;
  std::vector<unsigned char> pd = build_pd(p, &where);
  dex_fixture::section sec;
  sec.ids = {-1, -1};
  for (int n = kBoxSolid; n <= kBoxEntities; ++n) sec.ids.push_back(kBoxFdId + n);
  // The table has a row for every model entity; the others have no data.
  for (size_t n = kBoxEntities + 1; n <= p.model.size(); ++n) sec.ids.push_back(0);
  dex_fixture::attach_section(pd, where, precision, dex_fixture::build_section(sec));
  if (write_part_folder(folder, pd) != 0) return -1;
  return dex_fixture::write_fd(folder, dex_fixture::build_fd(box_fd_content(native, p.unit_real), native));
}

// The figure part placed by the part: a point (1, 2, 3) on layer 5, a point (4, 5, 6) on
// layer 250 and a line (0, 0, 0)-(1, 0, 0).
inline part every_kind_figure_part(int precision) {
  part p;
  p.precision = precision;
  entity line;
  line.type = 3;
  line.subs = {reals_sub(1056, {0, 0, 0, 1, 0, 0}, precision)};
  p.model = {part_header(), point_entity({1, 2, 3}, precision, 5), point_entity({4, 5, 6}, precision, 250), line};
  return p;
}

}  // namespace rezur_fixture
