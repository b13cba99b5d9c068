#pragma once
// Test-only: small routed-system parts written by the fixture writer, as a routed REZUR
// model stores them: CNODE points with their NLINE lists (672), parent figures (128) and
// terminator property; NLINE lines and strings with their node pointers (704), nodal-text
// link (544) and size properties (1728); a fitting figure instance and a nodal-text label.
// Also the property definitions file that names the properties, so the reader keeps them.
// Header-only, on top of the fixture writer. All parts are in millimetres (unit real 0.1).

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

// Property codes of routed NLINEs and nodes.
namespace routed_property {
constexpr int outside_diameter = 47113;
constexpr int inside_diameter = 47114;
constexpr int plist = 47130;
constexpr int bend = 47127;
constexpr int terminator = 47128;
constexpr int hvac_size = 47141;
constexpr int elec_shape = 45319;
constexpr int route_name = 45842;
}  // namespace routed_property

// The property definitions file (QVCDATAPROP): one "NAME hexcode" line per property.
inline std::string routed_property_definitions() {
  return "* routed system properties\n"
         "OUTSIDE_DIAMETER b809\n"
         "INSIDE_DIAMETER b80a\n"
         "PLIST b81a\n"
         "BEND b817\n"
         "TERMNAM b818\n"
         "SIZE b825\n"
         "SHAPE b107\n"
         "ROUTE_NAME b312\n"
         "$$$$\n";
}

// A CNODE: a point at `at` listing the NLINEs that meet there, optionally owned by a
// figure (its MIPTR) and marked as a terminator.
inline entity cnode_entity(const std::array<double, 3>& at, const std::vector<int>& nlines, int precision,
                           int parent_figure = 0, bool terminator = false) {
  entity e = point_entity({at[0], at[1], at[2]}, precision);
  if (!nlines.empty()) e.subs.push_back(words_sub(672, nlines));
  if (parent_figure > 0) e.subs.push_back(words_sub(128, {0, 0, 0, 0, parent_figure}));
  if (terminator) e.subs.push_back(text_property_sub(routed_property::terminator, "END", precision));
  return e;
}

// An NLINE through `points` (x, y, z each; two points a line, more a string) from node
// `start` to node `end`, with its nodal text (0: none) and property sub-records.
inline entity nline_entity(const std::vector<double>& points, int start, int end, int precision,
                           std::vector<sub_record> properties, int ntext = 0) {
  entity e;
  e.type = points.size() == 6 ? 3 : 11;
  e.subs.push_back(reals_sub(1056, points, precision));
  e.subs.push_back(value_pair_sub(704, {start, end}, precision));
  if (ntext > 0) e.subs.push_back(value_pair_sub(544, {ntext, 0}, precision));
  for (sub_record& s : properties) e.subs.push_back(std::move(s));
  return e;
}

// A nodal text (the label of a run) at `at`, linked to its text node `tnode` (0: none).
inline entity label_entity(const std::array<double, 3>& at, const std::string& text, int precision, int tnode = 0) {
  entity e;
  e.type = 86;
  e.subs = {reals_sub(1056, {at[0], at[1], at[2]}, precision), text_sub(text, precision)};
  if (tnode > 0) e.subs.push_back(value_pair_sub(544, {tnode, 0}, precision));
  return e;
}

// A text node (TNODE) at `at`.
inline entity text_node_entity(const std::array<double, 3>& at, int precision) {
  entity e;
  e.type = 82;
  e.subs = {reals_sub(1056, {at[0], at[1], at[2]}, precision)};
  return e;
}

// An instance of figure `name` at `origin`, unrotated.
inline entity fitting_entity(const std::string& name, const std::array<double, 3>& origin, int precision) {
  entity e;
  e.type = 80;
  e.subs = figure_instance_subs(name, 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {origin[0], origin[1], origin[2]},
                                precision);
  return e;
}

inline part routed_part(int precision) {
  part p;
  p.precision = precision;
  p.model.push_back(part_header());
  return p;
}

// The piping network (MIPTRs):
//  2 CNODE (0,0,0), end of 3
//  3 NLINE (0,0,0)-(300,0,0), diameters 100 and 80, nodes 2 and 4, label 12
//  4 CNODE (300,0,0), NLINEs 3 and 5, owned by the fitting 11
//  5 NLINE bend of radius 100 about (300,100,0): (300,0,0), its 45-degree point, (400,100,0);
//    diameters 100 and 80, nodes 4 and 6
//  6 CNODE (400,100,0), NLINEs 5 and 7, a terminator
//  7 NLINE (400,100,0)-(400,400,0), PLIST 30 over diameter 100 (a rod), nodes 6 and 8
//  8 CNODE (400,400,0), NLINEs 7 and 9
//  9 NLINE (400,400,0)-(400,600,0)-(600,600,0), diameter 40 (one run), nodes 8 and 10
// 10 CNODE (600,600,0), end of 9
// 11 fitting: figure FLANGE placed at (300,0,0)
// 12 label "A1/100-P-1001-CS" at (150,60,0), with its text node 13
inline part routed_piping_part(int precision) {
  using namespace routed_property;
  const int p = precision;
  auto real = [p](int code, double v) { return real_property_sub(code, {v}, p); };
  const double c = 100 * (1 - 1 / std::sqrt(2.0)), s = 100 / std::sqrt(2.0);
  part pt = routed_part(p);
  pt.model.push_back(cnode_entity({0, 0, 0}, {3}, p));
  pt.model.push_back(nline_entity({0, 0, 0, 300, 0, 0}, 2, 4, p,
                                  {real(outside_diameter, 100), real(inside_diameter, 80)}, 12));
  pt.model.push_back(cnode_entity({300, 0, 0}, {3, 5}, p, 11));
  pt.model.push_back(nline_entity({300, 0, 0, 300 + s, c, 0, 400, 100, 0}, 4, 6, p,
                                  {real(outside_diameter, 100), real(inside_diameter, 80), real(bend, 90)}));
  pt.model.push_back(cnode_entity({400, 100, 0}, {5, 7}, p, 0, true));
  pt.model.push_back(nline_entity({400, 100, 0, 400, 400, 0}, 6, 8, p, {real(outside_diameter, 100), real(plist, 30)}));
  pt.model.push_back(cnode_entity({400, 400, 0}, {7, 9}, p));
  pt.model.push_back(nline_entity({400, 400, 0, 400, 600, 0, 600, 600, 0}, 8, 10, p, {real(outside_diameter, 40)}));
  pt.model.push_back(cnode_entity({600, 600, 0}, {9}, p));
  pt.model.push_back(fitting_entity("FLANGE", {300, 0, 0}, p));
  pt.model.push_back(label_entity({150, 60, 0}, "A1/100-P-1001-CS", p, 13));
  pt.model.push_back(text_node_entity({150, 60, 0}, p));
  return pt;
}

// The figure part of the fitting (folder "flange" on the search path): one point.
inline part routed_fitting_part(int precision) {
  part pt = routed_part(precision);
  pt.model.push_back(point_entity({0, 0, 0}, precision));
  return pt;
}

// The HVAC network (MIPTRs): CNODEs 2, 4, 6, 8, 10 at the run's corners; NLINEs with size
// texts, each from the node before it to the node after it:
//  3 (0,0,0)-(400,0,0) "200X100MM"
//  5 (400,0,0)-(400,300,0) "150MM"
//  7 (400,300,0)-(400,300,500) "6I"
//  9 (400,300,500)-(700,300,500) "12.5MM"
inline part routed_hvac_part(int precision) {
  const int p = precision;
  const std::vector<std::array<double, 3>> corners = {
      {0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {400, 300, 500}, {700, 300, 500}};
  const char* sizes[4] = {"200X100MM", "150MM", "6I", "12.5MM"};
  part pt = routed_part(p);
  for (int k = 0; k < 5; ++k) {
    const int node = 2 + 2 * k;
    std::vector<int> lines;
    if (k > 0) lines.push_back(node - 1);
    if (k < 4) lines.push_back(node + 1);
    pt.model.push_back(cnode_entity(corners[k], lines, p));
    if (k == 4) break;
    const auto& a = corners[k];
    const auto& b = corners[k + 1];
    pt.model.push_back(nline_entity({a[0], a[1], a[2], b[0], b[1], b[2]}, node, node + 2, p,
                                    {text_property_sub(routed_property::hvac_size, sizes[k], p)}));
  }
  return pt;
}

// The electrical network (MIPTRs), each NLINE with a style-1 shape text and a style-2
// route name:
//  2 CNODE (0,0,0)
//  3 NLINE (0,0,0)-(100,0,0)-(105,0,0)-(105,100,0), "units = mm; shape=mitr, w=40, h=20", R1
//  4 CNODE (105,100,0)
//  5 NLINE (105,100,0)-(105,300,0), "u=mm;shape=gtrn,w=40,h=20,w2=50,h2=20", R1
//  6 CNODE (105,300,0)
//  7 NLINE (105,300,0)-(405,300,0), "u=mm;shape=mitr,h=20" (no width), R2
//  8 CNODE (405,300,0)
inline part routed_electrical_part(int precision) {
  using namespace routed_property;
  const int p = precision;
  auto line = [p](std::vector<double> points, int a, int b, const char* shape, const char* route) {
    return nline_entity(std::move(points), a, b, p,
                        {text_property_sub(elec_shape, shape, p), text_property_sub(route_name, route, p)});
  };
  part pt = routed_part(p);
  pt.model.push_back(cnode_entity({0, 0, 0}, {3}, p));
  pt.model.push_back(line({0, 0, 0, 100, 0, 0, 105, 0, 0, 105, 100, 0}, 2, 4, "units = mm; shape=mitr, w=40, h=20", "R1"));
  pt.model.push_back(cnode_entity({105, 100, 0}, {3, 5}, p));
  pt.model.push_back(line({105, 100, 0, 105, 300, 0}, 4, 6, "u=mm;shape=gtrn,w=40,h=20,w2=50,h2=20", "R1"));
  pt.model.push_back(cnode_entity({105, 300, 0}, {5, 7}, p));
  pt.model.push_back(line({105, 300, 0, 405, 300, 0}, 6, 8, "u=mm;shape=mitr,h=20", "R2"));
  pt.model.push_back(cnode_entity({405, 300, 0}, {7}, p));
  return pt;
}

}  // namespace rezur_fixture
