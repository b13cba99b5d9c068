/*
 * Turns the routed strings of a block into solids, with one pass each for piping, HVAC and
 * electrical data. A pass visits the slots present at entry, reads a string's size attributes,
 * copies the points of its first section and hands a builder a centreline: the string itself, an
 * arc or temporary two-point segments. New entities land behind the entry count, where
 * mark_generated looks for solids. Strings are retired by slot id only, so gco ids stay valid. In
 * electrical style 2 the solids inherit the route name, and the closing grouping by route depends
 * on it.
 */
#include "dbio/src/rezur/routed/routed_solids.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dbio/src/rezur/routed/routed_builders.h"
#include "dbio/src/rezur/routed/routed_slots.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr int kOutsideDiameter = 47113;
constexpr int kInsideDiameter = 47114;
constexpr int kPlist = 47130;
constexpr int kBend = 47127;
constexpr int kHvacSize = 47141;
constexpr int kElecShape = 45319;
constexpr int kRouteName = 45842;
constexpr int kRouteNumber = 120111;
constexpr int kSolidRouteNumber = 130111;
constexpr int kFigureName = 11001;
constexpr int kGenerated = 121213;

// Millimetres per part unit: a length in millimetres divided by this gives part units, so with a
// factor of 25.4 the tolerance 0.1 / uf() is about 0.0039. A factor of zero or less counts as 1,
// which keeps the divisions valid.
double uf() { return run_options.units_factor > 0 ? run_options.units_factor : 1.0; }

// Negative slot ids are refused, so a string retired by remove_entity is not picked up by a later
// pass.
bool nline_slot(gco_block* b, int i) {
  const gco_slot& s = b->slots[i];
  return s.header && s.record && s.header->type == GCO_STRING && s.id >= 0;
}

// Copies the points as x, y, z triples, so p.size() / 3 is the point count. Further sections of
// the string are ignored. On false p is left as it was.
bool first_section(gco_block* b, int i, std::vector<double>& p) {
  const auto* str = static_cast<const gco::string*>(b->slots[i].record);
  if (!str || str->nsections < 1 || !str->sections || str->sections[0].npoints < 1 ||
      !str->sections[0].points)
    return false;
  p.assign(str->sections[0].points, str->sections[0].points + 3 * str->sections[0].npoints);
  return true;
}

// A property read succeeds only when the attribute holds no more values than asked for.
bool read_doubles(gco_block* b, int i, int code, int max_n, std::vector<double>& out) {
  int index = -1;
  if (find_attr_by_code(b, i, code, &index) != 0) return false;
  out.assign((size_t)max_n, 0.0);
  int n = max_n;
  if (get_attr_doubles(b, i, index, &n, out.data()) != 0) return false;
  // n now holds the number of values read, so an attribute with one value read with room for three
  // leaves a single element.
  out.resize((size_t)n);
  return true;
}
// On failure *v keeps the caller's value, which therefore acts as the default; piping_nline relies
// on this for an inside diameter of 0.
bool read_double(gco_block* b, int i, int code, double* v) {
  std::vector<double> d;
  if (!read_doubles(b, i, code, 1, d) || d.empty()) return false;
  *v = d[0];
  return true;
}
bool read_text(gco_block* b, int i, int code, std::string& t) {
  int index = -1;
  if (find_attr_by_code(b, i, code, &index) != 0) return false;
  std::vector<std::string> v;
  int n = 1;
  if (get_attr_texts(b, i, index, &n, v) != 0 || v.empty()) return false;
  t = v[0];
  return true;
}
bool read_int(gco_block* b, int i, int code, int32_t* v) {
  int index = -1;
  if (find_attr_by_code(b, i, code, &index) != 0) return false;
  int n = 1;
  return get_attr_ints(b, i, index, &n, v) == 0 && n == 1;
}

// Compares first and last point coordinate by coordinate, not by distance. p must hold at least
// one point, as size() - 3 would wrap on an empty vector; callers test for two points first.
bool is_open(const std::vector<double>& p, double tol) {
  const size_t l = p.size() - 3;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(p[l + k] - p[k]) > tol) return true;
  return false;
}
double seg_len(const std::vector<double>& p, int k) {
  return std::hypot(p[3 * k + 3] - p[3 * k], p[3 * k + 4] - p[3 * k + 1], p[3 * k + 5] - p[3 * k + 2]);
}

// Only the slot id changes. Header, record and attributes stay readable, so attributes can still
// be copied from a string after it has been removed.
void remove_entity(gco_block* b, int i) { b->slots[i].id = -1; }

// A temporary centreline in the last counted slot that a builder did not take.
void drop_temporary(gco_block* b, int id) {
  // Lowering count is valid only for the last slot; if anything was appended after the centreline,
  // it stays where it is.
  if (id != b->count - 1) return;
  delete_gco_entity(b->slots, id);
  b->slots[id] = gco_slot();
  b->count -= 1;
}

// A two-point segment string appended as a counted slot; -1 when memory runs out.
int append_segment(gco_block* b, int miptr, int layer, const double* p, char status) {
  return append_routed_entity(b, GCO_STRING, miptr,
                              create_entity_header(600, GCO_STRING, layer, 'm', status, 'y', 'n'),
                              create_string({gco::string_item{301, 2, p}, gco::string_item{304, 0, nullptr}}),
                              nullptr);
}

// Replaces the solid's attributes, it does not merge them: the old list is freed first. A string
// without attributes leaves the solid's own list alone. Anything specific to the solid must be
// added after this call.
void copy_nline_attributes(gco_block* b, int nline, int solid) {
  gco_slot* s = gco_slot_at(b, solid);
  if (!s || !b->slots[nline].attrs) return;
  if (s->attrs) free_attributes(&s->attrs);
  s->attrs = copy_attributes(&b->slots[nline].attrs);
}

void report_built(gco_block* b, int nline, int miptr, int solid, bool figure, const char* what) {
  std::string fig;
  if (figure && get_figure_name(b, nline, fig) == 0)
    progress_read("REZUR figure %s miptr %d %s GCO Brep %d\n", fig.c_str(), miptr, what, solid);
  else
    progress_read("REZUR miptr %d %s GCO Brep %d\n", miptr, what, solid);
}

// Starts at the count taken on entry to the pass, so solids that were in the block before it are
// not marked.
void mark_generated(gco_block* b, int from) {
  for (int i = from; i < b->count; ++i)
    if (b->slots[i].header && b->slots[i].header->type == GCO_BSOLID)
      add_int_attribute_u(b, i, kGenerated, "QV_GCO_GENERATED_ENT", 0);
}

// Serves build_single_route_solid, which hands back no id: the caller notes count before the call
// and searches from there.
int first_bsolid(gco_block* b, int from) {
  for (int i = from; i < b->count; ++i)
    if (b->slots[i].header && b->slots[i].header->type == GCO_BSOLID) return i;
  return -1;
}

// Pass 1 for one NLINE; -1 only when memory runs out.
int piping_nline(gco_block* b, int i) {
  const int miptr = b->slots[i].id;
  double D = 0, plist = 0;
  const bool has_d = read_double(b, i, kOutsideDiameter, &D);
  const bool has_plist = read_double(b, i, kPlist, &plist);
  bool rod = false;
  // A usable PLIST value wins over the outside diameter and gives a full rod. With PLIST 0 and an
  // outside diameter present, the string is still built as a pipe; with PLIST 0 alone it is
  // reported as an error.
  if (has_plist && plist > 0.001) {
    D = plist;
    rod = true;
  } else if (has_plist && !has_d) {
    progress_error("Error: NLINE MIPTR %d - invalid PLIST value = 0. Routed shape could not be "
                   "created for this entity.\n",
                   miptr);
    run_status.read_status = 1;
    // Returning 0 lets the pass go on with the next string; the failure is kept in read_status. A
    // return of -1 would stop the whole pass.
    return 0;
  }
  if (!has_d && !rod) return 0;
  std::vector<double> p;
  // A usable centreline needs two points and ends that lie apart, so a closed loop is dropped here
  // as well, under the same message as a short string.
  if (!first_section(b, i, p) || p.size() < 6 || !is_open(p, 0.1 / uf())) {
    progress_read("REZUR miptr %d - length less than tolerance - ignored\n", miptr);
    remove_entity(b, i);
    return 0;
  }
  const int n = (int)p.size() / 3;
  const int layer = b->slots[i].header->layer;
  double d = 0;
  // A missing or suppressed inside diameter leaves d at 0, so r is 0 and the solid has no bore.
  if (!rod && !read_options.routed_no_in) read_double(b, i, kInsideDiameter, &d);
  const double R = D / 2, r = rod ? 0.0 : d / 2;
  int solid = -1;
  bool built_by_pipe = false;
  std::vector<double> bend;
  // Just the presence of a readable bend attribute matters here; its values are not used. The
  // curve comes from the string's own points.
  if (!rod && read_doubles(b, i, kBend, 3, bend)) {
    if (!routed_room_for(b, 5, 100)) return -1;
    // First, middle and last point define the arc: with n = 5 these are points 0, 2 and 4. Points
    // between them have no influence on its shape.
    const double pts[9] = {p[0], p[1], p[2], p[3 * (n / 2)], p[3 * (n / 2) + 1], p[3 * (n / 2) + 2],
                           p[3 * n - 3], p[3 * n - 2], p[3 * n - 1]};
    gco::conic* arc = nullptr;
    int arc_id = -1;
    if (create_arc_3points(pts, &arc) == 0 && arc) {
      arc_id = append_routed_entity(b, GCO_CONIC, miptr, create_entity_header(600, GCO_CONIC, layer, 'm', 'y', 'y', 'n'),
                                    arc, nullptr);
      if (arc_id < 0) return -1;
    } else {
      progress_error("Error: Unable to create Arc centreline for bend gco id %d\n", i);
    }
    // Without an arc the bend is swept along the string itself. The flag passed to the builder is
    // 1 for a temporary centreline made here and 0 for the string, which must outlive the call.
    const int along = arc_id >= 0 ? arc_id : i;
    built_by_pipe = true;
    if (build_round_pipe_solid(b, along, arc_id >= 0 ? 1 : 0, R, r, &solid) != 0) {
      if (arc_id >= 0) drop_temporary(b, arc_id);
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
      solid = -1;
    } else {
      report_built(b, i, miptr, solid, true, "written to");
    }
  } else if (n == 2) {
    built_by_pipe = true;
    if (build_round_pipe_solid(b, i, 0, R, r, &solid) != 0) {
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
    } else {
      report_built(b, i, miptr, solid, true, "written to");
    }
  } else {
    // The whole polyline is tried as one solid first, and cutting it into straight segments is the
    // fallback. built_by_pipe remains false when the first attempt succeeds, so the attribute copy
    // at the end is skipped for it.
    const int before = b->count;
    if (build_single_route_solid(b, i, D, r) == 0) {
      report_built(b, i, miptr, first_bsolid(b, before), true, "written to");
    } else {
      progress_warn("Warning: failed to create pipe as single route.\n");
      built_by_pipe = true;
      for (int k = 0; k + 1 < n; ++k) {
        // With uf() = 1 and points at x = 0, 0.05 and 10, the first segment (0.05) is skipped and
        // the second (9.95) is built. The negated test also skips a length that is not a number.
        if (!(seg_len(p, k) > 0.1 / uf())) {
          progress_read("REZUR miptr %d short segment skipped\n", miptr);
          continue;
        }
        // Room is asked for again on each turn, because every segment uses up slots for its string
        // and its solid.
        if (!routed_room_for(b, 5, 100)) return -1;
        const int seg = append_segment(b, miptr, layer, &p[3 * k], 'y');
        if (seg < 0) return -1;
        int out = -1;
        if (build_round_pipe_solid(b, seg, 1, R, r, &out) != 0) {
          drop_temporary(b, seg);
          progress_error("Error: Unable to create brep from gco id %d\n", i);
          remove_entity(b, i);
          solid = -1;
          continue;
        }
        solid = out;
        report_built(b, i, miptr, solid, true, "segment to");
      }
    }
  }
  // The centreline survives only when routed_ctr is set. Removing it before the attribute copy
  // does no harm, since the slot keeps its attributes.
  if (!read_options.routed_ctr) remove_entity(b, i);
  if (built_by_pipe && solid >= 0) copy_nline_attributes(b, i, solid);
  return 0;
}

// The HVAC size text: digits, optionally "X" digits, then the unit word.
struct hvac_size {
  bool rect = false;
  double a = 0, b = 0;
};
// Example: "300X200MM" gives rect with a = 300 and b = 200 divided by uf(); "12IN" gives a round
// size of 12 * 25.4 = 304.8 divided by uf().
hvac_size parse_hvac_size(const std::string& t) {
  hvac_size s;
  size_t k = 0;
  // Reads digits from the shared position k and leaves k on the first other character, so the
  // calls consume the text from left to right. No digit at all yields 0.
  auto number = [&]() {
    double v = 0;
    while (k < t.size() && std::isdigit((unsigned char)t[k])) v = v * 10 + (t[k++] - '0');
    return v;
  };
  s.a = number();
  if (k < t.size() && t[k] == 'X') {
    ++k;
    s.rect = true;
    s.b = number();
  }
  double scale = 0;  // part units
  // "MM" has to be told from a lone "M", which means metres and scales by 1000. Without a known
  // unit letter scale stays 0 and the numbers are taken as part units.
  if (k < t.size() && t[k] == 'M') scale = k + 1 < t.size() && t[k + 1] == 'M' ? 1 : 1000;
  else if (k < t.size() && t[k] == 'I') scale = 25.4;
  const double f = scale > 0 ? scale / uf() : 1.0;
  s.a *= f;
  s.b *= f;
  return s;
}

void hvac_nline(gco_block* b, int i, const std::string& text) {
  const int miptr = b->slots[i].id;
  std::vector<double> p;
  // Unlike in piping_nline, a string that is too short or closed is left in the block unchanged.
  if (!first_section(b, i, p) || p.size() < 6 || !is_open(p, 0.1 / uf())) return;
  const hvac_size s = parse_hvac_size(text);
  int solid = -1;
  if (s.rect) {
    if (build_rect_duct_solid(b, i, 0, s.a, s.b, 1.0 / uf(), &solid) != 0) {
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
      return;
    }
  } else {
    // The wall is 1 mm thick and lies inside the nominal size: "200MM" with uf() = 1 gives R = 100
    // and r = 99.
    const double R = s.a / 2, r = R - 1.0 / uf();
    if (!(seg_len(p, 0) > 0.1 / uf())) {
      progress_read("REZUR miptr %d - length less than tolerance - ignored\n", miptr);
      remove_entity(b, i);
      return;
    }
    if (build_round_pipe_solid(b, i, 0, R, r, &solid) != 0) {
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
      return;
    }
    if (!read_options.routed_ctr) remove_entity(b, i);
  }
  report_built(b, i, miptr, solid, true, "written to");
  copy_nline_attributes(b, i, solid);
}

// Style 1 shape description: "key=unit;shape=...,w=...,h=...".
struct elec_shape {
  std::string name;  // empty for every NLINE until its own "shape" key
  // -1 means the key was not given. Real sizes are zero or more, so callers test the sign to see
  // whether a value is there.
  double w = -1, h = -1, w2 = -1, h2 = -1, d = -1;
  bool has_unit = false;
};
// Example: "Unit=mm; Shape=GTRN, W=300, H=100" becomes "unit=mm;shape=gtrn,w=300,h=100", giving
// name "gtrn", w = 300 / uf() and h = 100 / uf(). The name of the first key is not checked.
elec_shape parse_elec_shape(const std::string& raw) {
  elec_shape e;
  std::string t;
  // Blanks go and letters become lower case up front, so the keys, units and shape names compared
  // below must be written in lower case.
  for (char c : raw)
    if (c != ' ' && c != '\t') t += (char)std::tolower((unsigned char)c);
  const size_t eq = t.find('=');
  if (eq == std::string::npos || eq + 1 >= t.size()) return e;
  e.has_unit = true;
  size_t semi = t.find(';', eq + 1);
  const std::string unit = t.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
  double uv = 0;
  if (unit == "mm") uv = 1;
  else if (unit == "cm") uv = 10;
  else if (unit == "m") uv = 1000;
  else if (unit == "km") uv = 1000000;
  else if (unit == "in") uv = 25.4;
  else if (unit == "ft") uv = 304.8;
  else if (unit == "mi") uv = 1609344;
  // An unknown unit leaves uv at 0, and the sizes are then taken as part units.
  const double s = uv > 0 ? uv / uf() : 1.0;
  // Without a semicolon there is no key list: k starts at the end, the loop does not run and the
  // shape name stays empty.
  size_t k = semi == std::string::npos ? t.size() : semi + 1;
  while (k < t.size()) {
    const size_t ke = t.find('=', k);
    if (ke == std::string::npos) break;
    const std::string key = t.substr(k, ke - k);
    size_t ve = t.find(',', ke + 1);
    if (ve == std::string::npos) ve = t.size();
    // The last pair has no comma after it, so ve was set to the text's end; k then passes the end
    // and the loop stops. Unknown keys are skipped.
    const std::string val = t.substr(ke + 1, ve - ke - 1);
    k = ve + 1;
    if (key == "shape") {
      e.name = val;
      progress_info("shape found named %s\n", e.name.c_str());
    } else if (key == "w") {
      e.w = std::atof(val.c_str()) * s;
    } else if (key == "h") {
      e.h = std::atof(val.c_str()) * s;
    } else if (key == "w2") {
      e.w2 = std::atof(val.c_str()) * s;
    } else if (key == "h2") {
      e.h2 = std::atof(val.c_str()) * s;
    } else if (key == "d" || key == "d1") {
      e.d = std::atof(val.c_str()) * s;
    }
  }
  return e;
}

// Style 1 for one open NLINE; -1 only when memory runs out.
int electrical_style1(gco_block* b, int i, const std::string& text, bool bend) {
  const int miptr = b->slots[i].id;
  const elec_shape e = parse_elec_shape(text);
  bool rect = false;
  double w = 0, h = 0, R = 0, r = 0;
  if (e.name == "gtrn" || e.name == "mitr") {
    const bool gtrn = e.name == "gtrn";
    // Both sizes must have been given. These early exits return 0 and leave the string in place,
    // so the pass moves on.
    if (!(e.w >= 0) || !(e.h >= 0)) {
      progress_warn(gtrn ? "Duct MIPTR %d gcoid %d GTRN size undefined - ignored\n"
                         : "Duct MIPTR %d gcoid %d MITR size undefined - ignored\n",
                    miptr, i);
      return 0;
    }
    // Differing end sizes only cause a warning; the duct is built with w and h over its full
    // length. Differences up to 1e-6 count as equal.
    if (gtrn && ((e.w2 >= 0 && std::fabs(e.w2 - e.w) > 1e-6) ||
                 (e.h2 >= 0 && std::fabs(e.h2 - e.h) > 1e-6)))
      progress_warn("Duct MIPTR %d gcoid %d size deduction ignored\n", miptr, i);
    rect = true;
    w = e.w;
    h = e.h;
  } else if (e.name == "mit4") {
    if (e.d < 0) {
      progress_warn("Duct MIPTR %d gcoid %d MIT4 size undefined - ignored\n", miptr, i);
      return 0;
    }
    R = e.d / 2;
    r = R - 1.0 / uf();
  } else {
    progress_warn("Electrical route shape %s not processed\n", e.name.c_str());
    return 0;
  }
  std::vector<double> p;
  // The result needs no check, as process_electrical_routed_geometry has already read this section
  // and found at least two points.
  first_section(b, i, p);
  const int n = (int)p.size() / 3;
  const int layer = b->slots[i].header->layer;
  // Strings with a bend attribute keep segments longer than 1 mm, others only those longer than 10
  // mm, since the pieces of a bend are short.
  const double shortest = (bend ? 1.0 : 10.0) / uf();
  int solid = -1;
  if (n == 2) {
    if (seg_len(p, 0) > shortest) {
      const int rc = rect ? build_rect_duct_solid(b, i, 0, w, h, 1.0 / uf(), &solid)
                          : build_round_pipe_solid(b, i, 0, R, r, &solid);
      if (rc != 0) {
        progress_error("Error: Unable to create brep from gco id %d\n", i);
        remove_entity(b, i);
        return 0;
      }
      progress_read("REZUR miptr %d written to GCO Brep %d\n", miptr, solid);
    }
  } else {
    progress_info("Number of segment locations = %d\n", n);
    for (int k = 0; k + 1 < n; ++k) {
      if (!(seg_len(p, k) > shortest)) continue;
      if (!routed_room_for(b, 100, 200)) return -1;
      const int seg = append_segment(b, miptr, layer, &p[3 * k], 0);
      if (seg < 0) return -1;
      int out = -1;
      const int rc = rect ? build_rect_duct_solid(b, seg, 1, w, h, 1.0 / uf(), &out)
                          : build_round_pipe_solid(b, seg, 1, R, r, &out);
      if (rc != 0) {
        // The temporary string must go before the next turn appends its own; drop_temporary can
        // only take back the last slot.
        drop_temporary(b, seg);
        if (rect) {
          progress_error("Error: Unable to create brep gco id %d from gco id %d\n", seg, i);
        } else {
          progress_error("Error: Unable to create brep from gco id %d\n", i);
          remove_entity(b, i);
        }
        continue;
      }
      solid = out;
      progress_read("REZUR miptr %d written to GCO Brep %d\n", miptr, solid);
    }
  }
  if (solid >= 0) copy_nline_attributes(b, i, solid);
  return 0;
}

// Style 2 cables of radius 7.5 mm, coloured; -1 only when memory runs out.
int electrical_style2(gco_block* b, int i) {
  const int miptr = b->slots[i].id;
  std::vector<double> p;
  first_section(b, i, p);
  const int n = (int)p.size() / 3;
  const int layer = b->slots[i].header->layer;
  const double R = 7.5 / uf();
  // The order matters: the copy replaces the whole attribute list and would wipe a colour set
  // earlier. It also brings the route name to the solid, by which group_style2_routes finds it.
  auto dress = [&](int solid) {
    copy_nline_attributes(b, i, solid);
    set_colour_attr(b, solid, 100, 16711680);
    progress_read("REZUR miptr %d written to GCO Brep %d\n", miptr, solid);
  };
  if (n == 2) {
    int solid = -1;
    if (build_round_pipe_solid(b, i, 0, R, 0.0, &solid) != 0) {
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
      return 0;
    }
    dress(solid);
    return 0;
  }
  for (int k = 0; k + 1 < n; ++k) {
    // Segments of 10 mm or less give no cable piece, so a string made up of such segments yields
    // no solid but still joins its route's group.
    if (!(seg_len(p, k) > 10.0 / uf())) continue;
    if (!routed_room_for(b, 100, 200)) return -1;
    const int seg = append_segment(b, miptr, layer, &p[3 * k], 0);
    if (seg < 0) return -1;
    int out = -1;
    if (build_round_pipe_solid(b, seg, 1, R, 0.0, &out) != 0) {
      drop_temporary(b, seg);
      progress_error("Error: Unable to create brep from gco id %d\n", i);
      remove_entity(b, i);
      continue;
    }
    dress(out);
  }
  return 0;
}

// One tree node: a detail of ids and its ditto, both tagged; the ditto's id, -1 on memory.
int add_group(gco_block* b, const std::vector<int32_t>& ids, int layer, const std::string& tag,
              char ditto_mark, bool mark_members) {
  // Two slots, for the detail and its ditto, are secured together. ids must not be empty, because
  // its first element is read below.
  if (!routed_room_for(b, 2, 200)) return -1;
  const int di = append_routed_detail(b, layer, ids);
  if (di < 0) return -1;
  // The group inherits the attributes of its first member; the tag is set afterwards so that the
  // group's name ends up on the copy.
  if (gco_slot* first = gco_slot_at(b, ids.front()); first && first->attrs)
    b->slots[di].attrs = copy_attributes(&first->attrs);
  if (set_tag_attr(b, di, tag.c_str()) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Members are marked as belonging to a group only when they are plain entities. The dittos of
  // sub-groups already get their mark when they are made.
  if (mark_members)
    for (int32_t m : ids)
      if (gco_slot* s = gco_slot_at(b, m); s && s->header) s->header->subordinate = 'g';
  // The detail has to exist first, since the ditto refers to it by gco id. If the ditto fails, the
  // detail stays in the block.
  const int ti = append_routed_ditto(b, layer, ditto_mark, di);
  if (ti < 0) return -1;
  if (b->slots[di].attrs) b->slots[ti].attrs = copy_attributes(&b->slots[di].attrs);
  if (set_tag_attr(b, ti, tag.c_str()) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  return ti;
}

// Route trees of style 2: per route name its NLINEs, route solids and numbered solids.
int group_style2_routes(gco_block* b) {
  std::vector<std::string> names;
  int layer = 0;
  for (int i = 0; i < b->count; ++i) {
    if (!b->slots[i].header || b->slots[i].header->type != GCO_STRING) continue;
    layer = b->slots[i].header->layer;
    std::string name;
    if (b->slots[i].id >= 0 && read_text(b, i, kRouteName, name)) {
      bool seen = false;
      for (const auto& n : names) seen = seen || n == name;
      if (!seen) names.push_back(name);
    }
  }
  for (const std::string& name : names) {
    std::vector<int32_t> lines, solids, numbered;
    bool has_number = false;
    int32_t number = 0;
    // Taken anew for each name. Groups appended for earlier names fall inside this range, but they
    // are details and dittos and so match neither type tested below.
    const int count = b->count;
    for (int i = 0; i < count; ++i) {
      const gco_slot& s = b->slots[i];
      if (!s.header || s.id < 0) continue;
      std::string rn;
      if (s.header->type == GCO_STRING && read_text(b, i, kRouteName, rn) && rn == name) {
        lines.push_back(i);
        int32_t v = 0;
        // If several strings of the route carry a number, the one in the highest slot decides.
        if (read_int(b, i, kRouteNumber, &v)) has_number = true, number = v;
      } else if (s.header->type == GCO_BSOLID && read_text(b, i, kRouteName, rn) && rn == name) {
        solids.push_back(i);
      }
    }
    // These solids are matched by number, not by name: with route number 7, each live solid whose
    // own number attribute is 7 is taken.
    if (has_number)
      for (int i = 0; i < count; ++i) {
        const gco_slot& s = b->slots[i];
        int32_t v = 0;
        if (s.header && s.id >= 0 && s.header->type == GCO_BSOLID &&
            read_int(b, i, kSolidRouteNumber, &v) && v == number)
          numbered.push_back(i);
      }
    std::vector<int32_t> dittos;
    const char* suffix[3] = {"_NLINE", "_ROUTE", "_SOLID"};
    const std::vector<int32_t>* lists[3] = {&lines, &solids, &numbered};
    for (int g = 0; g < 3; ++g) {
      // An empty list gives no sub-group, which also keeps the precondition of add_group.
      if (lists[g]->empty()) continue;
      const int t = add_group(b, *lists[g], layer, name + suffix[g], 'g', true);
      if (t < 0) return -1;
      dittos.push_back(t);
    }
    if (dittos.empty()) continue;
    // The top ditto gets mark 'n' where the sub-group dittos have 'g', so it is the one node of
    // the tree not marked as a group member.
    if (add_group(b, dittos, layer, name, 'n', false) < 0) return -1;
  }
  return 0;
}

}  // namespace

// Returns the code of get_text_attribute; report_built takes 0 as success and otherwise prints its
// message without a figure name.
int get_figure_name(gco_block* block, int gco_id, std::string& name) {
  return get_text_attribute(block, gco_id, kFigureName, name);
}

int process_routed_geometry(gco_block* block) {
  if (!block || !read_options.routed_geom) return 0;
  // The bound is fixed before the loop, as the segment strings appended on the way would otherwise
  // be taken for input themselves.
  const int entry = block->count;
  int rc = 0;
  for (int i = 0; i < entry && rc == 0; ++i)
    if (nline_slot(block, i)) rc = piping_nline(block, i);
  // Runs after a memory failure too, so solids finished before it still carry the generated mark.
  mark_generated(block, entry);
  return rc;
}

int process_hvac_routed_geometry(gco_block* block) {
  if (!block || !read_options.routed_geom) return 0;
  const int entry = block->count;
  for (int i = 0; i < entry; ++i) {
    std::string text;
    if (nline_slot(block, i) && read_text(block, i, kHvacSize, text)) hvac_nline(block, i, text);
  }
  mark_generated(block, entry);
  return 0;
}

int process_electrical_routed_geometry(gco_block* block) {
  // This pass depends on plant_design_kind being 3 and does not look at routed_geom, which
  // switches the other two.
  if (!block || read_options.plant_design_kind != 3) return 0;
  const int entry = block->count;
  int rc = 0;
  for (int i = 0; i < entry && rc == 0; ++i) {
    if (!nline_slot(block, i)) continue;
    int index = -1;
    const bool bend = find_attr_by_code(block, i, kBend, &index) == 0;
    std::string shape, route;
    const bool has_shape = read_text(block, i, kElecShape, shape);
    const bool has_route = read_text(block, i, kRouteName, route);
    std::vector<double> p;
    // Ends count as closed here only when they agree within 1e-6 part units, a fixed value that
    // does not scale with uf(). Such strings are skipped but stay in the block.
    if (!first_section(block, i, p) || p.size() < 6 || !is_open(p, 1e-6)) continue;
    // The style and the attribute must both fit: style 2 needs a route name, style 1 a shape text.
    // Any other string is left alone.
    if (read_options.data_style == 2 && has_route) rc = electrical_style2(block, i);
    else if (read_options.data_style == 1 && has_shape) rc = electrical_style1(block, i, shape, bend);
  }
  // Grouping waits until every string is done, because it gathers the finished solids of a route
  // in one sweep. After a memory failure it is not attempted.
  if (rc == 0 && read_options.data_style == 2) rc = group_style2_routes(block);
  mark_generated(block, entry);
  return rc;
}
