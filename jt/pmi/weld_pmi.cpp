/*
 * Turns a weld held in a dimension2 record and its attributes into a spot or line weld PMI entity
 * with a frame, a process text, properties and polylines. writeWeldPMI drives the run; the other
 * functions read attributes or append geometry to two shared lists, a flat float buffer of points
 * and a list of cumulative point counts marking where polylines end. World points (three floats)
 * go in first and symbol and text points (two floats) after them, and points3d records where the
 * buffer changes from one to the other. New geometry must keep that order and both counters,
 * because the final conversion to world coordinates relies on them.
 */
#include "jt/pmi/weld_pmi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/generic_buffers.h"
#include "framework/generic_lists.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "jt/pmi/pmi_text.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kTagAttrCode = 1001;
constexpr double kTwoPi = 6.283185307179586;

// Exact, case-sensitive comparison; the attribute must have a name, since strcmp cannot take null.
bool named(const attribute& a, const char* name) { return std::strcmp(a.name, name) == 0; }
bool is_tag(const attribute& a) { return a.code == kTagAttrCode && a.kind == 't'; }
// Null stands for a wrong kind, an empty value list or a null string, so callers need one test
// before using the text.
const char* text_of(const attribute& a) {
  return a.kind == 't' && a.count > 0 && a.values && a.values[0].t ? a.values[0].t : nullptr;
}
// True when at least n integers can be read; ask for 2 before touching values[1].
bool has_int(const attribute& a, int n) { return a.kind == 'i' && a.count >= n && a.values; }

// ---- the symbol table: per code its strokes as (x0, y0, x1, y1) in a unit square ----

const int kSymbolCodes[] = {100, 101, 110, 111, 112, 113, 114, 121, 122, 123, 124, 125, 131, 132, 133, 134,
                            135, 136, 137, 138, 139, 140, 141, 142, 151, 152, 153, 154, 155, 161, 162, 171,
                            172, 173, 200, 201, 211, 221, 231, 241, 251, 252, 301, 311, 321, 331, 341};
constexpr int kSymbolCount = sizeof kSymbolCodes / sizeof kSymbolCodes[0];

// The strokes of the symbols laid end to end. Symbol i owns the entries from start[i] up to but
// excluding start[i + 1], so a symbol without strokes simply has two equal starts. Its position i
// is that of its code in kSymbolCodes.
struct symbol_table {
  std::vector<int> boundary_start;  // per symbol, into boundaries (one more at the end)
  std::vector<int> coord_start;     // per symbol, into coords (one more at the end)
  std::vector<int> boundaries;      // offsets 0, 2, 4 ... one per stroke
  std::vector<double> coords;       // x, y of both ends of each stroke
};

using strokes = std::vector<std::vector<double>>;

// Four separate strokes, clockwise from the upper left corner with y pointing up. They are
// appended, so a caller can add its own strokes before or after.
void add_square(strokes& s, double h) {
  s.push_back({-h, h, h, h});
  s.push_back({h, h, h, -h});
  s.push_back({h, -h, -h, -h});
  s.push_back({-h, -h, -h, h});
}

// Hatch lines across the square of half-size 0.5 at n even steps, plus its outline.
strokes hatched(int n, bool slanted) {
  strokes s;
  add_square(s, 0.5);
  for (int i = 1; i <= n; ++i) {
    // Dividing by n + 1 keeps the lines off the two vertical sides: n = 16 spaces them 1/17 apart,
    // from about -0.441 to 0.441.
    const double x = -0.5 + i / (n + 1.0);
    if (slanted)
      s.push_back({x - 0.1, -0.5, x + 0.1, 0.5});
    else
      s.push_back({x, -0.5, x, 0.5});
  }
  return s;
}

// Strokes are given around the origin in units of the symbol size, four numbers each; symbols()
// copies them flat and counts two points per stroke, so an entry of another length would put the
// offsets out of step with the coordinates.
strokes symbol_strokes(int code) {
  // 0.3535 is about 0.5 / sqrt(2), so the ends of the diagonal cross of code 100 lie at distance
  // 0.5 from the centre, on the circle drawn around it.
  const double d = 0.3535;
  strokes s;
  switch (code) {
    case 100: return {{-d, d, d, -d}, {-d, -d, d, d}};
    case 110: return {{-0.5, 0, 0.5, 0}};
    case 111: return {{0, 0.5, 0, -0.5}};
    case 112: return {{0, 0.4, 0, -0.4}};
    case 113: return {{-0.2, 0.4, -0.2, -0.4}, {0.2, 0.4, 0.2, -0.4}};
    case 114: return {{-0.4, 0, 0.4, 0}, {0, 0.4, 0, -0.4}, {-0.4, 0.4, 0.4, 0.4}};
    case 121: case 122: case 123: case 124: case 125:
      // One to five stacked bars.
      for (int i = 0; i < code - 120; ++i) {
        // Bars are spread evenly from -0.4 to 0.4: code 123 gives y = -0.4, 0 and 0.4. A single
        // bar is set apart because code - 121 would be a zero divisor.
        const double y = code == 121 ? 0 : -0.4 + 0.8 * i / (code - 121);
        s.push_back({-0.4, y, 0.4, y});
      }
      return s;
    case 131: return {{-0.5, 0, 0.5, 0}, {0, -0.5, 0, 0.5}};
    case 132: return {{-0.5, 0, 0.5, 0}, {0, 0, 0, 0.5}};
    case 133: return {{-0.5, 0, 0.5, 0}, {0, 0, 0, -0.5}};
    case 134: return {{-0.5, 0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5, 0.5}};
    case 135: return {{0, 0.5, 0.5, 0}, {0.5, 0, 0, -0.5}, {0, -0.5, -0.5, 0}, {-0.5, 0, 0, 0.5}};
    case 136: return hatched(16, false);
    case 137: return hatched(22, false);
    case 138: return hatched(28, true);
    case 139: return hatched(34, true);
    case 140: return {{-0.5, 0.5, -0.5, 0}, {-0.5, 0, 0.5, 0}, {0.5, 0, 0.5, 0.5}};
    case 142: return {{-0.3, 0.3, 0.3, -0.3}, {-0.3, -0.3, 0.3, 0.3}, {-0.5, 0, 0.5, 0}};
    case 151: return {{-0.5, -0.5, 0.5, -0.5}, {0.5, -0.5, 0, 0.5}, {0, 0.5, -0.5, -0.5}};
    case 152: return {{-0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0, -0.5}, {0, -0.5, -0.5, 0.5}};
    case 153: return {{0.5, 0.5, 0.5, -0.5}, {0.5, -0.5, -0.5, 0}, {-0.5, 0, 0.5, 0.5}};
    case 154: return {{-0.5, 0.5, -0.5, -0.5}, {-0.5, -0.5, 0.5, 0}, {0.5, 0, -0.5, 0.5}};
    case 155: return {{-0.5, 0, 0.5, 0}, {0.5, 0, 0.3, 0.2}, {0.5, 0, 0.3, -0.2}, {-0.5, 0, -0.3, 0.2},
                      {-0.5, 0, -0.3, -0.2}};
    case 161: return {{-0.5, 0, 0.5, 0}, {-0.5, -0.2, -0.5, 0.2}, {0.5, -0.2, 0.5, 0.2}};
    case 162: return {{-0.5, 0.1, 0.5, 0.1}, {-0.5, -0.1, 0.5, -0.1}};
    case 171: case 172: case 173: {
      // A zigzag of two, three or four teeth.
      const int teeth = code - 169;
      // Two strokes per tooth, rising for even i and falling for odd i, each starting where the
      // last one ended. Code 171 has two teeth and thus four strokes: (-0.5, -0.25) to (-0.25,
      // 0.25), down to (0, -0.25), and the same again up to x = 0.5.
      for (int i = 0; i < 2 * teeth; ++i) {
        const double x0 = -0.5 + i / (2.0 * teeth), x1 = -0.5 + (i + 1) / (2.0 * teeth);
        s.push_back({x0, i % 2 ? 0.25 : -0.25, x1, i % 2 ? -0.25 : 0.25});
      }
      return s;
    }
    case 200:
      add_square(s, 0.5);
      s.push_back({-0.5, 0.5, 0.5, -0.5});
      s.push_back({-0.5, -0.5, 0.5, 0.5});
      return s;
    case 201: return {{-0.5, 0.5, -0.5, 0}, {-0.5, 0, 0.5, 0}, {0.5, 0, 0.5, 0.5}, {-0.5, 0.5, 0.5, 0}};
    case 211: add_square(s, 0.5); s.push_back({0, 0.5, 0, -0.5}); return s;
    case 221: add_square(s, 0.5); s.push_back({-0.5, 0, 0.5, 0}); return s;
    case 231:
      add_square(s, 0.5);
      s.push_back({0, 0.5, 0, -0.5});
      s.push_back({-0.5, 0, 0.5, 0});
      return s;
    case 241: return {{-0.5, 0, 0.5, 0}, {-0.5, 0, 0, 0.5}, {0, 0.5, 0.5, 0}};
    case 251: return {{-0.5, 0, 0.5, 0}, {0.5, 0, 0.2, 0.3}, {0.5, 0, 0.2, -0.3}};
    case 252: return {{-0.5, 0.15, 0.5, 0.15}, {-0.5, -0.15, 0.5, -0.15}, {0, 0.5, 0, -0.5}};
    case 301: return {{0, 0, 0.5, -0.5}, {0.5, -0.5, -0.5, -0.5}, {-0.5, -0.5, 0, 0}};
    case 311: return {{0, 0, 0.5, 0.5}, {0.5, 0.5, -0.5, 0.5}, {-0.5, 0.5, 0, 0}};
    case 321: return {{0, 0.5, 0.5, -0.5}, {0.5, -0.5, -0.5, -0.5}, {-0.5, -0.5, 0, 0.5}, {0, 0.5, 0, -0.5}};
    case 331: return {{0, 0.5, 0.5, 0}, {0.5, 0, 0, -0.5}, {0, -0.5, -0.5, 0}, {-0.5, 0, 0, 0.5}, {-0.5, 0, 0.5, 0}};
    case 341: return {{0, 0.5, 0.5, 0}, {0.5, 0, 0, -0.5}, {0, -0.5, -0.5, 0}, {-0.5, 0, 0, 0.5}, {-0.5, 0, 0.5, 0},
                      {0, 0.5, 0, -0.5}};
    default: return {};  // 101 and 141: no strokes
  }
}

// Built once, on first use, from symbol_strokes in the order of kSymbolCodes; weldSymbolIndex
// searches the same array, which is what keeps its result valid as an index here.
const symbol_table& symbols() {
  static const symbol_table table = [] {
    symbol_table t;
    for (int code : kSymbolCodes) {
      t.boundary_start.push_back(static_cast<int>(t.boundaries.size()));
      t.coord_start.push_back(static_cast<int>(t.coords.size()));
      // Offsets restart at 0 for each symbol, which lets drawWeldSymbolStrokes place them behind
      // whatever the target list already holds.
      int offset = 0;
      for (const auto& stroke : symbol_strokes(code)) {
        t.boundaries.push_back(offset);
        offset += 2;
        t.coords.insert(t.coords.end(), stroke.begin(), stroke.end());
      }
    }
    // The extra closing entries give the last symbol an end, so that reading start[index + 1]
    // stays in bounds.
    t.boundary_start.push_back(static_cast<int>(t.boundaries.size()));
    t.coord_start.push_back(static_cast<int>(t.coords.size()));
    return t;
  }();
  return table;
}

// Single precision of a coordinate; a finite value beyond its range takes the range's end.
float to_float(double v) {
  // Converting a finite double outside the float range is undefined behaviour in C++, hence the
  // clamp before the cast. Infinities and NaN skip it and go through the cast.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
    return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

// Boundaries are cumulative, so the last one is the number of points covered so far; an empty list
// counts as 0.
int last_boundary(const Generic_Int_List& b) { return b.getCount() ? b.getItem(static_cast<int>(b.getCount()) - 1) : 0; }

void add_point3(Generic_Float_Buffer& points, const double p[3]) {
  for (int j = 0; j < 3; ++j) points.addTo(to_float(p[j]));
}

std::string vector_text(const double v[3]) { return util_format("%f %f %f", v[0], v[1], v[2]); }

// Compares component by component, not by length. A NaN component fails its comparison, so such a
// vector counts as given.
bool missing(const double v[3], double t) { return std::fabs(v[0]) < t && std::fabs(v[1]) < t && std::fabs(v[2]) < t; }
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed product a x b. out must not be the same array as a or b, since its components are
// written while the inputs are still being read.
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The first three values of an array of the record, zeros for what it does not hold.
void first_three(const double* values, int nvals, double out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = values && j < nvals ? values[j] : 0.0;
}

}  // namespace

// Joins tag and process with a hyphen: "W12" and "RSW" give "W12-RSW". The order of the attributes
// matters, as a PROCESS_TYPE counts only after a tag with text has been met; the first one after
// it ends the search even if it is empty.
std::string getWeldName(const attributes* attrs) {
  const char* tag = nullptr;
  const char* process = nullptr;
  for (int i = 0; attrs && attrs->items && i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (!tag && is_tag(a)) {
      tag = text_of(a);
    } else if (tag && named(a, "PROCESS_TYPE") && a.kind == 't') {
      process = text_of(a);
      break;
    }
  }
  // A tag shorter than two characters yields an empty name, which makes writeWeldPMI set no name
  // at all; a process that short is just left off.
  if (!tag || std::strlen(tag) < 2) return std::string();
  if (process && std::strlen(process) >= 2) return std::string(tag) + "-" + process;
  return tag;
}

// The first text attribute named DIAMETER decides, even when it has no text. -1 means no diameter,
// while text that does not start with a number gives 0 through atof; writeWeldPMI tells the two
// apart.
double getWeldDiameter(const attributes* attrs) {
  for (int i = 0; attrs && attrs->items && i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (a.kind == 't' && named(a, "DIAMETER")) {
      const char* t = text_of(a);
      return t ? std::atof(t) : -1.0;
    }
  }
  return -1.0;
}

// -1 means the flag is absent, which writeWeldPMI then treats as 1.
int getWeldKFlag(const attributes* attrs) {
  for (int i = 0; attrs && attrs->items && i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (has_int(a, 1) && named(a, "KFLAG")) return a.values[0].i;
  }
  return -1;
}

// For these codes writeWeldPMI lets KFLAG choose the side of the normal line and draws nugget
// rings; other codes get normal lines on both sides and no rings.
int isOneSidedWeldSymbol(int code) {
  return code == 132 || code == 133 || code == 140 || code == 201 || code == 241 || code == 251 ? 1 : 0;
}

std::string weldShapeName(int value) {
  switch (value) {
    case 0: return "Point3D";
    case 1: return "Hemisphere inwards material";
    case 2: return "Hemisphere outwards material";
    case 3: return "Shank";
    case 4: return "Shank with Head";
    case 5: return "Shank with Head & Foot";
    case 50: return "CurvePath";
    case 60: return "Cylinder";
    case 61: return "Hemi-cylinder inwards material";
    case 62: return "Hemi-cylinder outwards material";
    case 70: return "Diamond";
    case 71: return "Hemi-diamond inwards material";
    case 72: return "Hemi-diamond outwards material";
    case 80: return "Rectangle";
    case 81: return "Hemi-rectangle inwards material";
    case 82: return "Hemi-rectangle outwards material";
    default: return std::to_string(value);
  }
}

// Text attributes look for a key in a fixed order, where the first match wins: the tag, the table,
// a name containing PATH, then FASTENER_TYPE. Whatever matches none of these is skipped, as are
// integer attributes with other names than those tested below. A null entity or attribute list
// adds nothing.
void addWeldAttrProperties(const attributes* attrs, JtkPMIGenericEntity* entity) {
  static const struct {
    const char* name;
    const char* key;
  } texts[] = {{"ROBUSTNESS", "ROBUSTNESS"},
               {"REGULATION", "REGULATION"},
               {"FINISH", "FINISH"},
               {"MANUFACTURING_CODE", "MANUFACTURING CODE"},
               {"DIAMETER", "DIAMETER"},
               {"HEIGHT", "HEIGHT"},
               {"MATERIAL", "MATERIAL"},
               {"PROCESS_TYPE", "PROCESS TYPE"}};
  for (int i = 0; entity && attrs && attrs->items && i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (a.kind == 't') {
      const char* t = text_of(a);
      // Missing and empty texts are written as one blank, so the property still appears.
      const char* value = t && *t ? t : " ";
      const char* key = nullptr;
      if (is_tag(a)) key = "WELD REFERENCE";
      for (const auto& row : texts)
        if (!key && named(a, row.name)) key = row.key;
      if (!key && std::strstr(a.name, "PATH")) key = a.name;
      if (!key && named(a, "FASTENER_TYPE")) key = "FASTENER TYPE";
      if (key) entity->addAttrProperty(key, value, 0);
    } else if (has_int(a, 1)) {
      const int v = a.values[0].i;
      if (named(a, "COLOUR")) {
        // The colour is the second integer of the attribute, so one with a single value is passed
        // over.
        if (has_int(a, 2)) entity->addAttrProperty("PMIGeometryColor", formatColourHex(a.values[1].i).c_str(), 0);
      } else if (named(a, "SHAPE_DEFINITION")) {
        entity->addAttrProperty("SHAPE DEFINITION", weldShapeName(v).c_str(), 0);
      } else if (named(a, "KFLAG")) {
        entity->addAttrProperty("KFLAG", std::to_string(v).c_str(), 0);
      } else if (named(a, "THICKNESS_COUNT")) {
        // A count of 3 is written as "T3".
        entity->addAttrProperty("THICKNESS COUNT", ("T" + std::to_string(v)).c_str(), 0);
      } else if (named(a, "THICKNESS_SYMBOL")) {
        entity->addAttrProperty("THICKNESS SYMBOL", std::to_string(v).c_str(), 0);
      }
    }
  }
}

// Approximates the circle by chords and stores both ends of each, so neighbouring chords repeat
// their common point and the result can be drawn as independent two-point segments. Returns the
// number of points, twice the number of chords, or 0 with empty lists when the radius is zero,
// negative, infinite or NaN.
int makeCirclePoints(double r, const double centre[2], std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  if (!(r > 0) || !std::isfinite(r)) return 0;
  // The angle whose tangent is one unit over the radius, so larger circles get more chords. With
  // units_factor 1 and r = 10 it is about 0.0997, and 2 pi divided by it gives 63 chords, or 126
  // points, if the limit allows as many.
  const double theta = std::atan((1.0 / run_options.units_factor) / r);
  double chords = theta > 0 ? std::floor(kTwoPi / theta) : kMaxWeldCircleChords;
  // A huge radius read from an attribute must not take unbounded memory.
  if (!(chords <= kMaxWeldCircleChords)) chords = kMaxWeldCircleChords;
  if (chords < 1) chords = 1;
  const int k = static_cast<int>(chords);
  const double step = kTwoPi / k;
  for (int i = 0; i < k; ++i) {
    // The last chord ends at 2 pi itself instead of k * step, so that rounding in the step does
    // not open the circle.
    const double a0 = i * step, a1 = i + 1 == k ? kTwoPi : (i + 1) * step;
    x.push_back(centre[0] + r * std::cos(a0));
    y.push_back(centre[1] + r * std::sin(a0));
    x.push_back(centre[0] + r * std::cos(a1));
    y.push_back(centre[1] + r * std::sin(a1));
  }
  return 2 * k;
}

// Normalises axis in place and then sets side to axis x reference. The side has unit length only
// if reference is a unit vector perpendicular to the axis. A zero axis is left alone, which avoids
// dividing by zero and makes side zero as well.
void makeArrowFrame(const double[3], double axis[3], double side[3], const double reference[3]) {
  const double n = std::sqrt(dot(axis, axis));
  if (n > 0)
    for (int j = 0; j < 3; ++j) axis[j] /= n;
  cross(axis, reference, side);
}

// Fills six points, relative to the tip, that form three segments: tip to first corner, across the
// back, and second corner to tip. The caller adds the tip position. With sign 1 the corners lie
// behind the tip, against the axis. count receives the number of doubles, 18, not the number of
// points.
void makeArrowHead(const double[2], const double[3], const double axis[3], const double side[3], const double[3],
                   double sign, double size, double points[18], int* count) {
  const double c = size;
  const double w = std::tan(6.366) * c;
  double first[3], second[3];
  for (int j = 0; j < 3; ++j) {
    first[j] = -sign * c * axis[j] + w * side[j];
    second[j] = -sign * c * axis[j] - w * side[j];
  }
  // The null entries stand for the tip, which is the zero offset.
  const double* order[6] = {nullptr, first, first, second, second, nullptr};
  for (int p = 0; p < 6; ++p)
    for (int j = 0; j < 3; ++j) points[3 * p + j] = order[p] ? order[p][j] : 0.0;
  if (count) *count = 18;
}

int weldSymbolIndex(int code) {
  for (int i = 0; i < kSymbolCount; ++i)
    if (kSymbolCodes[i] == code) return i;
  return -1;
}

// Appends the strokes of one symbol as two-point polylines, scaled by size * scale. The cursor is
// in units of size and moves them along x, while y_offset is added unscaled. A code not in the
// table, or one without strokes, appends nothing.
void drawWeldSymbolStrokes(int code, double* cursor, double size, Generic_Int_List& boundaries,
                           Generic_Float_Buffer& points, double y_offset, double scale) {
  const int index = weldSymbolIndex(code);
  if (index < 0) return;
  const symbol_table& t = symbols();
  const double x0 = cursor ? *cursor * size : 0.0;
  // Must be read before the loop, because the additions below change the last boundary. With 50
  // points covered, a symbol of three strokes adds 52, 54 and 56.
  const int base = last_boundary(boundaries);
  for (int b = t.boundary_start[index]; b < t.boundary_start[index + 1]; ++b)
    boundaries.addTo(base + t.boundaries[b] + 2);
  for (int c = t.coord_start[index]; c + 1 < t.coord_start[index + 1]; c += 2) {
    points.addTo(to_float(x0 + size * scale * t.coords[c]));
    points.addTo(to_float(y_offset + size * scale * t.coords[c + 1]));
  }
}

// Appends one closed polyline of n + 1 points around the origin, the last falling on the first
// again, and one boundary for it.
void drawSymbolCircle(double diameter, Generic_Int_List& boundaries, Generic_Float_Buffer& points) {
  // Steps grow with the diameter but do not fall below 46: a diameter of 10 would give 31 and is
  // raised to 46, while 20 gives 63 if the limit allows it. A diameter that is not positive also
  // takes 46.
  double steps = diameter > 0 ? std::floor(kTwoPi / std::atan(2.0 / diameter)) : 46;
  // A symbol of absurd size keeps to the circle limit all the same.
  if (!(steps <= kMaxWeldCircleChords)) steps = kMaxWeldCircleChords;
  const int n = steps < 46 ? 46 : static_cast<int>(steps);
  boundaries.addTo(last_boundary(boundaries) + n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = i * kTwoPi / n;
    points.addTo(to_float(diameter / 2 * std::cos(a)));
    points.addTo(to_float(diameter / 2 * std::sin(a)));
  }
}

void drawWeldSymbol(double* cursor, double size, int, Generic_Int_List& boundaries, Generic_Float_Buffer& points,
                    int code) {
  *cursor = 0.0;
  // The circle has the symbol size as its diameter. Codes from 200 up are drawn without it.
  if (code >= 100 && code <= 173) drawSymbolCircle(size, boundaries, points);
  drawWeldSymbolStrokes(code, cursor, size, boundaries, points, 0.0, 1.0);
  *cursor = 1.2;
}

// Draws the symbol and, to its right, the process text, as two-dimensional points behind the
// points3d world points already in the buffer. Symbol and text go together: without a text item
// neither is drawn, and text_mark stays -1. Otherwise text_mark is the index of the first text
// point, counted over both kinds of points. The result is 1 on each path.
int drawWeldProcessText(JtkPMIVisualEntity* entity, int code, Generic_Int_List& boundaries,
                        Generic_Float_Buffer& points, int* text_mark, int points3d) {
  if (text_mark) *text_mark = -1;
  JtkPMIText* text = nullptr;
  if (entity && entity->isOfType(JtkPMI_SPOT_WELD))
    text = static_cast<JtkPMISpotWeld*>(entity)->getProcessText();
  else if (entity && entity->isOfType(JtkPMI_LINE_WELD))
    text = static_cast<JtkPMILineWeld*>(entity)->getProcessText();
  JtkPMITextItem* item = text ? text->getItem(0) : nullptr;
  if (!item) return 1;
  const double ht = text->getTextHeight();
  JtkString js;
  item->getString(js);
  // The encoding is merely reported; drawing goes on byte by byte.
  if (!js.isUTF8Encoded()) progress_info("acProcessText value is NOT UTF8 encoded \n");
  char* string = js.getString();
  if (!string) return 1;
  // The list must begin with a start offset of 0 before the symbol appends its ends.
  if (boundaries.getCount() == 0) boundaries.addTo(0);
  const int before = points.getCount();
  double cursor = 0.0;
  drawWeldSymbol(&cursor, ht, 0, boundaries, points, code);
  // The buffer counts floats, so what the symbol added is halved to get points. For example, 16
  // world points, a circle of 47 points and two strokes of two points give 16 + 47 + 4 = 67.
  if (text_mark) *text_mark = points3d + (points.getCount() - before) / 2;

  // Glyphs are collected in separate vectors. The first entry is a seed that lets their ends carry
  // on from the symbol's last boundary; the copy below starts at 1 so that this boundary is not
  // added twice.
  std::vector<int> ends = {last_boundary(boundaries)};
  std::vector<double> coords;
  double y = 0.5;
  for (const char* c = string; *c; ++c) {
    // Going through unsigned char keeps bytes above 127 from turning negative where char is
    // signed.
    const int ch = static_cast<unsigned char>(*c);
    if (ch == '\n') {
      // A new line starts at 0.2, under the symbol, while the first starts at the 1.2 left by
      // drawWeldSymbol. y runs 0.5, -1.0, -2.5 and so on.
      cursor = 0.2;
      y -= 1.5;
      continue;
    }
    // Glyph numbers start at the blank, character 32, so 'A' (65) is glyph 33.
    addStrokeFontGlyph(entity, ch - 32, 1, &cursor, ht, ends, coords, y, 1.0);
  }
  for (size_t k = 1; k < ends.size(); ++k) boundaries.addTo(ends[k]);
  for (double v : coords) points.addTo(to_float(v));
  // The string goes back through the toolkit's own deallocator, after the loop that reads it.
  JtkEntityFactory::deleteMemory(string);
  return 1;
}

// The record's value array holds the weld point, followed for line welds by further path points;
// lower_tol_value holds the normal N and upper_tol_value the direction X. Returns the running PMI
// id, unchanged if the record or the part is missing. The id is raised before the entity is
// created, so a failed creation still uses one up.
int writeWeldPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d || !part) return jt_run.running_pmi_id;
  const bool spot = d->dim_type == 15;
  const attributes* attrs = slot_attributes(block, gco_id);
  ++jt_run.running_pmi_id;
  auto* entity = static_cast<JtkPMIWeld*>(JtkEntityFactory::createPMI(spot ? JtkPMI_SPOT_WELD : JtkPMI_LINE_WELD, part));
  if (!entity) return jt_run.running_pmi_id;
  entity->setId(jt_run.running_pmi_id);

  double P[3], N[3], X[3], Y[3];
  first_three(d->value, d->nvals, P);
  first_three(d->lower_tol_value, d->nvals, N);
  first_three(d->upper_tol_value, d->nvals, X);
  // One tolerance for both tests below: it decides when a vector counts as missing and when two
  // directions count as the same.
  const double t = 0.001 / run_options.units_factor;
  if (missing(X, t)) {
    X[0] = 1, X[1] = 0, X[2] = 0;
    // A default X lying along N would make the cross product vanish, so N = (1, 0, 0) switches X
    // to (0, 1, 0). The default normal below avoids X in the same way.
    if (std::fabs(1 - dot(X, N)) < t) X[0] = 0, X[1] = 1;
  }
  // Must be noted before the default is filled in: normal lines and arrowheads are drawn only for
  // a normal that came with the record.
  const bool normal_given = !missing(N, t);
  if (!normal_given) {
    N[0] = 0, N[1] = 0, N[2] = 1;
    if (std::fabs(1 - dot(X, N)) < t) N[1] = 1, N[2] = 0;
  }
  // The operand order fixes the orientation of symbol and text: X = (1, 0, 0) and N = (0, 0, 1)
  // give Y = (0, -1, 0). Swapping the operands would mirror everything laid out in X and Y.
  cross(X, N, Y);
  double PX[3], PY[3];
  // The visual frame is passed as three points, not as directions, so the axes are added to the
  // origin.
  for (int j = 0; j < 3; ++j) {
    PX[j] = P[j] + X[j];
    PY[j] = P[j] + Y[j];
  }
  entity->setVisualFrame(P, PX, PY);

  const std::string name = getWeldName(attrs);
  std::string data;
  if (!name.empty()) {
    entity->setName(name.c_str());
    for (unsigned char c : name) {
      char piece[16] = {0};
      // Characters for which the conversion reports a non-zero result are left out of the text.
      if (gco_char_to_font_escape(c, piece) == 0) data += piece;
    }
  }
  JtkPMIText* process = nullptr;
  entity->addProcessText(process);
  JtkPMITextItem* item = nullptr;
  if (process) {
    process->addItem(item, "", 0);
    if (item) {
      item->setString(JtkString(data.c_str(), static_cast<int>(data.size())), 0);
      item->setFormat(6, 1);
    }
  }
  // A factor that is zero, negative or NaN falls back to a height of 3.5.
  const double h = d->value_factor > 0 ? 2 * d->value_factor : 3.5;
  if (process) process->setTextHeight(h, 1);
  // The width counts bytes of the escaped text, not characters of the name: four bytes at height
  // 3.5 give a box of 17.5 by 4.375.
  const double box[6] = {0, 0, 1.25 * h * static_cast<double>(data.size()), 0, 0, 1.25 * h};
  entity->addVisualTextData(1, "", box, 0, nullptr, 0, 0);

  int k = getWeldKFlag(attrs);
  if (k == -1) k = 1;
  const double D = getWeldDiameter(attrs);
  if (spot) {
    auto* weld = static_cast<JtkPMISpotWeld*>(entity);
    if (d->picture_number == 2 || d->picture_number == 1) weld->setType(d->picture_number, 0);
    weld->setAttachmentType(1, 1);
    weld->setPosition(P[0], P[1], P[2], 0);
    weld->setNormalDirection(N[0], N[1], N[2], 0);
    weld->setApproachDirection(X[0], X[1], X[2], 0);
    weld->setClampingDirection(Y[0], Y[1], Y[2], 0);
    // Only the marker for an absent diameter is held back; a diameter of 0 is still set, though it
    // gets no rings.
    if (D != -1) weld->setDiameter(D, 0);
    entity->addAttrProperty("PMI_PROP_APPROACH_DIR", vector_text(X).c_str(), 1);
    entity->addAttrProperty("PMI_PROP_CLAMPING_DIR", vector_text(Y).c_str(), 1);
    entity->addAttrProperty("PMI_PROP_NORMAL_DIR", vector_text(N).c_str(), 1);
    entity->addAttrProperty("PMI_PROP_ANCHOR_POINT", vector_text(P).c_str(), 1);
    entity->addAttrProperty("WELD NORMAL", vector_text(N).c_str(), 0);
    entity->addAttrProperty("WELD POINT", vector_text(P).c_str(), 0);
  } else {
    entity->setAttachmentType(1, 1);
  }

  // The height is read back from the text object, so the geometry follows the value it actually
  // holds.
  const double ht = process ? process->getTextHeight() : h;
  Generic_Float_Buffer points;
  Generic_Int_List boundaries;
  // World geometry is built from two-point segments, so points3d must stay at twice segments; the
  // boundary loop after the path depends on it.
  int segments = 0, points3d = 0;
  const int code = d->picture_number;
  const bool one_sided = isOneSidedWeldSymbol(code) != 0;
  // Normal lines and their arrowheads.
  if (normal_given) {
    // Side one runs along N, side two against it. A one-sided symbol takes the first for KFLAG 1
    // and the second for 0; any other flag value gives it neither line.
    const bool side_one = !one_sided || k == 1, side_two = !one_sided || k == 0;
    double E1[3], E2[3];
    for (int j = 0; j < 3; ++j) {
      E1[j] = P[j] + 4 * ht * N[j];
      E2[j] = P[j] - 4 * ht * N[j];
    }
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? side_one : side_two)) continue;
      add_point3(points, P);
      add_point3(points, side == 0 ? E1 : E2);
      ++segments;
      points3d += 2;
    }
    const double c = ht > 0 ? ht : 3;
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? side_one : side_two)) continue;
      const double* tip = side == 0 ? E1 : E2;
      double A[3], C[3], B[3], head[18];
      for (int j = 0; j < 3; ++j) {
        A[j] = side == 0 ? N[j] : -N[j];
        // Axis and reference change sign together, so their cross product is the same for both
        // sides: N x -X and -N x X both equal X x N. Both arrowheads therefore spread along Y.
        C[j] = side == 0 ? -X[j] : X[j];
      }
      makeArrowFrame(tip, A, B, C);
      const double origin[2] = {0, 0};
      int count = 0;
      makeArrowHead(origin, tip, A, B, C, 1.0, c, head, &count);
      for (int p = 0; p < 6; ++p) {
        const double q[3] = {tip[0] + head[3 * p], tip[1] + head[3 * p + 1], tip[2] + head[3 * p + 2]};
        add_point3(points, q);
      }
      segments += 3;
      points3d += 6;
    }
  }
  // Nugget rings.
  if (D > 0 && one_sided) {
    // Five rings of radius 0.75 D go to the flagged side and five of 0.5 D to the opposite one,
    // 0.25 apart. With D = 6 and KFLAG 1 that is radius 4.5 at offsets 0 to 1 along N and radius 3
    // at 0 to -1. The spacing does not scale with D.
    const double s = k == 0 ? -1 : 1;
    const double centre[2] = {0, 0};
    for (int set = 0; set < 2; ++set) {
      std::vector<double> u, v;
      const int n = makeCirclePoints(set == 0 ? 0.75 * D : 0.5 * D, centre, u, v);
      for (int j = 0; j < 5; ++j) {
        const double offset = (set == 0 ? s : -s) * 0.25 * j;
        for (int p = 0; p < n; ++p) {
          double q[3];
          for (int m = 0; m < 3; ++m) q[m] = P[m] + u[p] * X[m] + v[p] * Y[m] + offset * N[m];
          add_point3(points, q);
        }
        segments += n / 2;
        points3d += n;
      }
    }
  }
  // The path of a line weld.
  if (!spot) {
    entity->addAttrProperty("PMIGeometryWidth", "2", 1);
    if (d->nvals > 3 && d->value) {
      // Consecutive points become separate segments, so inner points are stored twice: nine values
      // are three points and two segments. Values beyond the last full triple are ignored.
      for (int p = 0; p + 1 < d->nvals / 3; ++p) {
        add_point3(points, d->value + 3 * p);
        add_point3(points, d->value + 3 * (p + 1));
        ++segments;
        points3d += 2;
      }
    }
  }
  // Writes 0, 2, 4 up to the number of world points, thus a single 0 when there are none. This has
  // to precede the process text, whose boundaries continue from the last entry.
  for (int b = 0; b <= segments; ++b) boundaries.addTo(2 * b);
  int text_mark = -1;
  drawWeldProcessText(entity, code, boundaries, points, &text_mark, points3d);
  addWeldAttrProperties(attrs, entity);

  if (points.getCount() > 0) {
    const std::vector<float> f = points.toArray();
    std::vector<double> coords;
    coords.reserve(f.size() / 2 * 3);
    // World points are copied as they are; the remaining pairs (u, v) are placed in the weld plane
    // as P + u X + v Y. Reading past points3d here would take pairs for triples.
    for (int p = 0; p < 3 * points3d; ++p) coords.push_back(f[p]);
    for (size_t p = 3 * static_cast<size_t>(points3d); p + 1 < f.size(); p += 2)
      for (int m = 0; m < 3; ++m) coords.push_back(P[m] + f[p] * X[m] + f[p + 1] * Y[m]);
    const std::vector<int> b = boundaries.toArray();
    std::vector<int> ranges;
    int j = -1;
    // Looks for the boundary at which the text begins, to split the polylines into two ranges.
    // With 16 world points and a text mark of 67, the boundaries run 0 to 16 in nine entries, then
    // 63, 65, 67; the mark is at index 11 and the first range ends at 12.
    for (size_t i = 0; text_mark >= 0 && i < b.size(); ++i)
      if (b[i] == text_mark) {
        j = static_cast<int>(i);
        break;
      }
    // Ranges are pairs of an end position in the boundary list and a number. Without a text mark
    // one pair covers the whole list.
    if (j >= 0) ranges = {j + 1, 4};
    ranges.push_back(static_cast<int>(b.size()));
    ranges.push_back(8);
    entity->setVisualPolylines(3, static_cast<int>(b.size()), static_cast<int>(ranges.size()), b.data(),
                               ranges.data(), coords.data(), nullptr, nullptr, 3, nullptr, nullptr);
  }
  return jt_run.running_pmi_id;
}
