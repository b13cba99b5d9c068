#pragma once
// Test-only: the bundled sample part ("bracket") and the kinds of native entities it
// holds, written by the fixture writer in either precision. The committed sample file is
// this part in double precision; a test rebuilds it and compares the bytes.
//
// Model entities (miptr): 1 part header (layer colour: layer 5 colour 1), 2 point (1, 2, 3),
// 3 arc about (0, 0, 0) radius 10 from 0 to pi/2 drawn 2 wide on its left (radius 11),
// 4 line (0, 0, 0)-(10, 0, 0), 5 string of three points, 6 B-spline curve of degree 3,
// 7 parametric surface (19) of 2 x 2 poles, 8 tabulated cylinder (radius 2 circle along
// (0, 0, 10) from lo 0.25 to hi 1), 9 surface of revolution (a line at x = 3 about z,
// 0 to pi), 10 ruled surface (arc radius 2, 270 to 360 degrees, to a line), 11 plane
// z = 5, 12 ellipse of half-axes 4 and 2, 13 polygon (unit square).

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

inline part sample_bracket_part(int precision) {
  const double pi = 3.14159265358979323846;
  auto r = [precision](int type, const std::vector<double>& v) { return reals_sub(type, v, precision); };
  auto ent = [](int type, int layer, std::vector<sub_record> subs) {
    entity e;
    e.type = type;
    e.layer = layer;
    e.subs = std::move(subs);
    return e;
  };
  auto gen = [](int curve, int frame) {
    return std::vector<sub_record>{words_sub(4672, {1}), words_sub(4704, {curve, frame})};
  };
  auto cat = [](std::initializer_list<std::vector<sub_record>> lists) {
    std::vector<sub_record> all;
    for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
    return all;
  };
  part p;
  p.precision = precision;
  entity header = part_header();
  header.subs = {words_sub(4000, {8, 0x0489, 5})};
  p.model.push_back(header);
  p.model.push_back(ent(2, 5, {r(1056, {1, 2, 3})}));
  // Side word: 0 stored is 'r' as written, 'l' once the kind-4 exchange is made.
  p.model.push_back(ent(5, 1, {r(1056, {0, 0, 0}), r(2400, {10}), r(2432, {0, pi / 2}),
                               words_sub(96, {16387, 2 << 8, 2000})}));
  p.model.push_back(ent(3, 1, {r(1056, {0, 0, 0, 10, 0, 0})}));
  p.model.push_back(ent(11, 1, {r(1056, {0, 0, 0, 1, 0, 0, 1, 1, 0})}));
  p.model.push_back(ent(8, 1, {words_sub(1664, {3, 4}), r(1120, {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1})}));
  p.model.push_back(ent(19, 1, {words_sub(2368, {1, 1, 2, 2}), r(1120, {0, 0, 0, 1, 1, 0, 0, 1}),
                                r(1120, {0, 1, 0, 1, 1, 1, 1, 1})}));
  p.model.push_back(ent(16, 1, cat({{words_sub(4640, {0}), r(1504, {0.25, 1})}, gen(3, 1),
                                    {r(1056, {0, 0, 0, 0, 0, 10})}, gen(5, 1),
                                    {r(1056, {0, 0, 0}), r(2400, {2}), r(2432, {0, 2 * pi})}})));
  p.model.push_back(ent(17, 1, cat({{r(2432, {0, pi})}, std::vector<sub_record>{words_sub(4672, {3}), words_sub(4704, {3, 1})},
                                    {r(1056, {0, 0, -1, 0, 0, 1})}, gen(3, 1), {r(1056, {3, 0, 0, 3, 0, 5})}})));
  p.model.push_back(ent(18, 1, cat({{words_sub(4640, {0}), r(3616, {0, 1})}, gen(5, 1),
                                    {r(1056, {0, 0, 0}), r(2400, {2}), r(2432, {1.5 * pi, 2 * pi})}, gen(3, 1),
                                    {r(1056, {0, 0, 4, 1, 0, 4})}})));
  p.model.push_back(ent(88, 1, {words_sub(4416, {0}), r(4320, {0, 0, 1, -5}), r(1472, {1, 2, 5, 1, 0, 0, 0, 1, 0})}));
  p.model.push_back(ent(6, 1, {words_sub(2496, {2}), r(2432, {0, 2 * pi}), r(1056, {0, 0, 0}), r(2528, {4, 2}),
                               r(2560, {0})}));
  sub_record square = words_sub(1216, {0, 0, 0});
  for (double v : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0}) add_real(square, v, precision);
  p.model.push_back(ent(24, 1, {square}));
  return p;
}

// Seeds of the part reader's fuzz target: the sample in both precisions, and a part with a
// drawing realm (header entity, drawing, view, a drawing-realm point), frame records, a
// tagged view-dependent point, a hatch, a dimension, a relation, a solid and a figure
// instance with a set list.
inline std::vector<std::pair<std::string, part>> fuzz_seed_parts() {
  std::vector<std::pair<std::string, part>> seeds;
  seeds.emplace_back("sample_double", sample_bracket_part(2));
  seeds.emplace_back("sample_single", sample_bracket_part(1));
  for (int precision : {1, 2}) {
    part p;
    p.precision = precision;
    auto r = [precision](int type, const std::vector<double>& v) { return reals_sub(type, v, precision); };
    p.model.push_back(part_header());
    entity pt;
    pt.type = 2;
    pt.detail_word = 1 << 9;
    pt.name_words[0] = 26 * 1600 + 31 * 40 + 23;
    pt.subs = {r(1056, {1, 2, 3}), words_sub(2752, {3})};
    p.model.push_back(pt);
    entity hatch;
    hatch.type = 31;
    hatch.subs = {words_sub(4448, {0, 0, 0x100}), words_sub(2720, {5, 7}), r(1024, {0, 0, 1, 1}), r(992, {2})};
    p.model.push_back(hatch);
    entity dim;
    dim.type = 32;
    p.model.push_back(dim);
    entity rel;
    rel.type = 87;
    rel.subs = {entity_list_sub(0xD000, 0, {2, 3}, precision)};
    p.model.push_back(rel);
    entity solid;
    solid.type = 91;
    p.model.push_back(solid);
    entity fig;
    fig.type = 80;
    fig.subs = {text_sub("FIG.A", precision), entity_list_sub(0xD000, 0, {2}, precision)};
    p.model.push_back(fig);
    entity dh;
    dh.type = 100;
    dh.subs = {entity_list_sub(102, 0, {2}, precision), text_sub("DRW1", precision),
               entity_list_sub(104, 0, {3}, precision), text_sub("DRW1 FRONT", precision)};
    entity dr;
    dr.type = 102;
    dr.detail_word = 1;
    dr.subs = {r(5600, {0.5})};
    entity vw;
    vw.type = 104;
    entity dp;
    dp.type = 2;
    dp.detail_word = 1;
    dp.subs = {r(1056, {4, 5, 0})};
    p.drawing = {dh, dr, vw, dp};
    p.frames = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, -1, 0, 1, 0, 0, 0, 0, 1}};
    seeds.emplace_back(precision == 1 ? "drawing_single" : "drawing_double", p);
  }
  return seeds;
}

}  // namespace rezur_fixture
