// The part file: a line per record (prt_format.md). The writer gives one text for one part
// store; the reader checks every record and reference before it fills anything.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/pmi_dims_internal.h"
#include "platform/nxopen/drafting/prt_drafting.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/prt/prt_words.h"
#include "platform/nxopen/uf_exchange.h"
#include "platform/nxopen/uf_smart.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Goes into the first line of the text; the reader accepts no other number, so raising it makes
// files already written unreadable unless the check in nxk_parse_part is widened too.
constexpr int k_version = 1;
constexpr int k_disp_ints = 20;
// It also caps the kernel ids of T lines and the line count of PSK.
constexpr int k_max_values = 50000000;  // per payload array

// ---- writing ----


const char* kind_word(int kind) {
  // Inverse of kind_of. Anything not listed, plain strings included, becomes "s", and the value is
  // then written as text by the default case in write_attrs.
  switch (kind) {
    case UF_ATTR_integer: return "i";
    case UF_ATTR_real: return "r";
    case UF_ATTR_time: return "t";
    case UF_ATTR_null: return "n";
    case UF_ATTR_reference: return "f";
    default: return "s";
  }
}

// Writes one A line for each value, repeating title and lock on all of them. A three-element array
// gives three lines with indexes 0, 1 and 2, while a single value carries UF_ATTR_NOT_ARRAY. The
// reader rebuilds the array by appending, so the values must go out in index order. An attribute
// without values leaves no line.
void write_attrs(std::string* out, int pid, const std::vector<nxk_attr>& attrs) {
  for (const nxk_attr& a : attrs)
    for (size_t i = 0; i < a.values.size(); ++i) {
      const nxk_attr_value& v = a.values[i];
      *out += "A " + std::to_string(pid) + " " + nxk_prt_string(a.title) + " " + kind_word(v.kind) + " " +
              std::to_string(a.is_array ? static_cast<int>(i) : UF_ATTR_NOT_ARRAY) + " " +
              std::to_string(a.locked);
      switch (v.kind) {
        case UF_ATTR_integer: *out += " " + std::to_string(v.integer); break;
        case UF_ATTR_real: *out += " " + nxk_real_text(v.real); break;
        // A null has no value field at all; the line ends after the lock, and the reader likewise
        // looks for nothing more there.
        case UF_ATTR_null: break;
        // Time, string and reference values all live in v.text and are written alike; only the
        // kind word tells them apart when read back.
        default: *out += " " + nxk_prt_string(v.text);
      }
      *out += "\n";
    }
}

// ---- reading ----


int kind_of(const std::string& w) {
  // 0 stands for an unknown word, which the caller turns into a fault. A kind added to kind_word
  // needs its word here as well, or the reader refuses what the writer produced.
  if (w == "i") return UF_ATTR_integer;
  if (w == "r") return UF_ATTR_real;
  if (w == "t") return UF_ATTR_time;
  if (w == "n") return UF_ATTR_null;
  if (w == "s") return UF_ATTR_string;
  if (w == "f") return UF_ATTR_reference;
  return 0;
}

// The geometric payload kinds and the object types they belong to.
bool payload_fits(const std::string& kind, int type) {
  // One type may own several kinds, as the smart container does with its three. GROUP and DRAWING
  // are absent because the reader handles them before asking here, and instances, patterns and
  // expressions use their own C, P and X records. Only the type is compared, not the subtype.
  static const struct {
    const char* kind;
    int type;
  } k_kinds[] = {{"POINT", UF_point_type},       {"LINE", UF_line_type},
                 {"ARC", UF_circle_type},        {"CONIC", UF_conic_type},
                 {"SPLINE", UF_spline_type},     {"MATRIX", UF_matrix_type},
                 {"CSYS", UF_coordinate_system_type}, {"BSURF", UF_bsurface_type},
                 {"PLANE", UF_plane_type},       {"DAXIS", UF_datum_axis_type},
                 {"DPLANE", UF_datum_plane_type}, {"FEATURE", UF_feature_type},
                 {"FACETS", UF_faceted_model_type}, {"BODY", UF_solid_type},
                 {"REFSET", UF_reference_set_type}, {"SKETCH", UF_sketch_type},
                 {"SKCON", UF_sketch_constraint_type},
                 {"SCALAR", UF_scalar_type}, {"XFORM", UF_xform_type},
                 {"R4TRACE", UF_traceline_type},
                 {"R4SCFACE", UF_smart_container_type}, {"R4SCWIRE", UF_smart_container_type},
                 {"R4SECTION", UF_smart_container_type}, {"R4DIRR", UF_direction_type}};
  for (const auto& k : k_kinds)
    if (kind == k.kind && type == k.type) return true;
  return false;
}

// Stages of the file, in order.
enum stage { st_magic, st_part, st_layers, st_category, st_defaults, st_palette, st_wcs,
             st_display, st_part_attrs, st_objects, st_views, st_psk, st_end };

}  // namespace

namespace {
// `G <pid> <KIND> <n> <int>... <n> <pid>... <n> <real>...`
std::string payload_line(int pid, const nxk_geom& g, const std::vector<int>& ints) {
  std::string out = "G " + std::to_string(pid) + " " + g.kind + " " + std::to_string(ints.size());
  for (int v : ints) out += " " + std::to_string(v);
  out += " " + std::to_string(g.refs.size());
  for (int v : g.refs) out += " " + std::to_string(v);
  out += " " + std::to_string(g.reals.size());
  for (double v : g.reals) out += " " + nxk_real_text(v);
  return out + "\n";
}

// A pid with no entry in the map gives false, so callers need not look it up first.
bool alive_of_type(const nxk_part& p, int pid, int type) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive && it->second->type == type;
}
}  // namespace

// Returns 0, or the status of the kernel writer when that fails. The text is built in a local
// string and moved to the caller at the very end, so on failure *text keeps what it held. Dead
// objects are left out, and references to them are dropped for the kinds handled below, since the
// reader refuses a pid that names no object.
int nxk_write_part(const nxk_part& p, std::string* text) {
  nxk_views_before_write(p);
  std::string out = "NXKPRT " + std::to_string(k_version) + "\n";
  // The next pid is written early because the reader uses it as the exclusive upper limit for the
  // pids of objects, members and references that follow.
  out += "PART " + std::to_string(p.units) + " " + nxk_real_text(p.dtol) + " " +
         nxk_real_text(p.atol) + " " + std::to_string(p.next_pid) + "\n";
  // The count precedes the list on the line, so the pairs are gathered apart first. Active layers
  // are the reader's starting state and the work layer is named on its own, so neither is listed:
  // with work layer 1 and all others active the line is "LAYERS 1 0".
  std::string layers;
  int n = 0;
  for (int l = 1; l <= NXK_MAX_LAYER; ++l)
    if (l != p.work_layer && p.layer_status[l] != UF_LAYER_ACTIVE_LAYER) {
      layers += " " + std::to_string(l) + " " + std::to_string(p.layer_status[l]);
      ++n;
    }
  out += "LAYERS " + std::to_string(p.work_layer) + " " + std::to_string(n) + layers + "\n";
  // Categories go out in the pid order of the object map, which the reader checks. The category
  // object also gets an ordinary O line further down; this line holds just the description and
  // layers, and the reader joins the two at the end.
  for (const auto& kv : p.objects) {
    const nxk_object& c = *kv.second;
    if (!c.alive || c.type != UF_layer_category_type) continue;
    out += "CATEGORY " + std::to_string(c.pid) + " " + nxk_prt_string(c.description) + " " +
           std::to_string(c.layers.size());
    for (int l : c.layers) out += " " + std::to_string(l);
    out += "\n";
  }
  out += "DEFAULTS " + std::to_string(p.def_color) + " " + std::to_string(p.def_font) + " " +
         std::to_string(p.def_width) + "\n";
  // Colours are numbered from 1. Unchanged ones are omitted because the reader starts from the
  // default palette.
  for (int i = 1; i <= NXK_COLOUR_COUNT; ++i) {
    const nxk_colour& c = p.palette[i];
    if (!c.changed) continue;
    out += "PALETTE " + std::to_string(i) + " " + nxk_real_text(c.rgb[0]) + " " +
           nxk_real_text(c.rgb[1]) + " " + nxk_real_text(c.rgb[2]) + " " + nxk_prt_string(c.name) + "\n";
  }
  // A WCS whose object is dead or of another type is left out, because the reader refuses a WCS
  // pid that names no coordinate system.
  if (p.wcs && alive_of_type(p, p.wcs, UF_coordinate_system_type))
    out += "WCS " + std::to_string(p.wcs) + "\n";
  out += "DISPLAY " + std::to_string(p.display_state) + " " + std::to_string(k_disp_ints);
  for (int v : p.disp.values) out += " " + std::to_string(v);
  out += " " + std::to_string(p.disp.fit_mode) + " " + std::to_string(p.disp.text_display) + "\n";
  out += nxk_write_drafting_prefs(p);
  // Pid 0 marks attributes of the part itself. They must stand before the first O line, where the
  // reader accepts no other pid.
  write_attrs(&out, 0, p.attrs);
  // The kernel bodies, in the order of their body objects, and the text's id of each face
  // and edge.
  std::vector<int> bodies;
  // The order of this vector fixes the ordinals that the BODY lines carry below; both loops walk
  // the same map and pass over dead objects.
  for (const auto& kv : p.objects)
    if (kv.second->alive && kv.second->geom.kind == "BODY") bodies.push_back(kv.second->ps_body);
  std::string psk;
  std::map<int, int> id_of;  // kernel tag -> id in the text
  if (!bodies.empty()) {
    std::vector<int> id_tags;
    // The kernel gives back the bodies' text and the tags in the order of their ids in that text.
    // Nothing has reached the caller yet, so its status can be returned directly.
    if (int s = psk_write_bodies_ids(bodies.data(), static_cast<int>(bodies.size()), &psk, &id_tags))
      return s;
    // Ids in the file count from 1: the tag at index 0 becomes id 1, and the reader looks up
    // id_tags[id - 1]. With no bodies the map stays empty and the loop below skips all faces and
    // edges.
    for (size_t i = 0; i < id_tags.size(); ++i) id_of[id_tags[i]] = static_cast<int>(i) + 1;
  }
  // Steps in time with the bodies vector, so the first BODY line says 1, the second 2. A body
  // skipped in one loop but not in the other would tie objects to the wrong kernel bodies.
  int body_position = 0;
  std::set<int> written;  // the pids of the O lines
  for (const auto& kv : p.objects) {
    const nxk_object& o = *kv.second;
    if (!o.alive) continue;
    // A face or edge whose body is not written has no place in the file; nor a sketch
    // constraint one of whose objects is gone.
    if (o.ps_topo && !id_of.count(o.ps_topo)) continue;
    if (o.geom.kind == "SKCON") {
      bool whole = true;
      // The count test must come before at(), which throws for a missing pid.
      for (int r : o.geom.refs) whole = whole && p.objects.count(r) && p.objects.at(r)->alive;
      if (!whole) continue;
    }
    // Recorded after the skips above, so the views writer is told about the objects that really
    // have an O line and not about all live ones.
    written.insert(o.pid);
    // The reader takes these keyed fields in this fixed order. Translucency is optional at the end
    // and omitted when 0; the reader in turn accepts 1 to 100 there.
    out += "O " + std::to_string(o.pid) + " " + std::to_string(o.type) + " " +
           std::to_string(o.subtype) + " lay=" + std::to_string(o.layer) + " col=" +
           std::to_string(o.color) + " font=" + std::to_string(o.font) + " wid=" +
           std::to_string(o.width) + " blank=" + std::to_string(o.blank) + " name=" +
           nxk_prt_string(o.name) + (o.translucency ? " tr=" + std::to_string(o.translucency) : "") + "\n";
    // At most one branch is taken, which matches the reader's rule of one payload per object. The
    // type tests come before those on geom.kind, since groups, instances, expressions and patterns
    // are written from other members than a plain payload.
    if (o.type == UF_group_type) {
      out += "G " + std::to_string(o.pid) + " GROUP " + std::to_string(o.members.size());
      for (int m : o.members) out += " " + std::to_string(m);
      out += "\n";
    } else if (o.type == UF_drawing_type) {
      const nx_drawing_info& d = o.drawing;
      out += "G " + std::to_string(o.pid) + " DRAWING " + std::to_string(d.size_state) + " " +
             std::to_string(d.units) + " " + std::to_string(d.projection_angle) + " " +
             nxk_real_text(d.height) + " " + nxk_real_text(d.width) + " " +
             nxk_real_text(d.scale) + "\n";
    } else if (o.type == UF_instance_type) {
      out += "C " + std::to_string(o.pid) + " " + nxk_prt_string(o.child_file) + " " + nxk_prt_string(o.refset);
      for (double v : o.origin) out += " " + nxk_real_text(v);
      for (double v : o.rows) out += " " + nxk_real_text(v);
      // -1 means that the component has no layer option; the reader sets the same value when the
      // field is missing.
      if (o.occ_layer_option != -1) out += " lo=" + std::to_string(o.occ_layer_option);
      out += "\n";
    } else if (o.type == UF_expression_type) {
      out += "X " + std::to_string(o.pid) + " " + nxk_prt_string(o.formula) + "\n";
    } else if (o.type == UF_pattern_type) {
      // ints[0] is the scale mode. The reader stores either that alone or the mode with three
      // display settings, hence the size test below. Settings 1, 0, 0 are the defaults and are not
      // written, and the reader refuses them when spelled out, so one state has one text.
      out += "P " + std::to_string(o.pid) + " " + nxk_prt_string(o.child_file) + " " +
             std::to_string(o.geom.ints.at(0));
      for (double v : o.geom.reals) out += " " + nxk_real_text(v);
      // Display settings other than the defaults (UF_PATT_set_params).
      if (o.geom.ints.size() == 4 && !(o.geom.ints[1] == 1 && o.geom.ints[2] == 0 && o.geom.ints[3] == 0))
        for (size_t k = 1; k < 4; ++k) out += " " + std::to_string(o.geom.ints[k]);
      out += "\n";
    } else if (o.ps_topo) {
      // at() finds an entry here because objects whose kernel tag has no id were skipped at the
      // top of the loop.
      out += "T " + std::to_string(o.pid) + " " + std::to_string(id_of.at(o.ps_topo)) + "\n";
    } else if (o.geom.kind == "BODY") {
      // The ints kept in the object are replaced by the body's place among the kernel bodies of
      // this very text.
      out += payload_line(o.pid, o.geom, {++body_position});
    } else if (o.geom.kind == "FACETS" && !o.geom.refs.empty() &&
               !alive_of_type(p, o.geom.refs[0], UF_solid_type)) {
      // A model keeps its solid only while the solid lives.
      nxk_geom g = o.geom;
      // Works on a copy, so saving leaves the live object as it is. Ints and reals go out
      // unchanged.
      g.refs.clear();
      out += payload_line(o.pid, g, g.ints);
    } else if (o.geom.kind == "FEATURE") {
      // A feature names the objects and inputs still alive.
      nxk_geom g = o.geom;
      // The references hold the feature's objects first and its inputs after them, with ints[1]
      // giving the number of objects. Dropping dead ones means counting again: refs 10, 11, 12, 13
      // with ints[1] = 2 and 11 dead are written as 10, 12, 13 with a count of 1.
      g.refs.clear();
      int objects = 0;
      for (size_t i = 0; i < o.geom.refs.size(); ++i) {
        auto it = p.objects.find(o.geom.refs[i]);
        if (it == p.objects.end() || !it->second->alive) continue;
        g.refs.push_back(o.geom.refs[i]);
        if (static_cast<int>(i) < o.geom.ints[1]) ++objects;
      }
      // This call may change the copy g; when it returns true, the number of objects is taken from
      // g.ints[1] and the count made above is discarded.
      if (nxk_body_feature_saved(p, o, &g)) objects = g.ints[1];
      out += payload_line(o.pid, g, {o.geom.ints[0], objects});
      // The place is written only when it differs from the pid. A missing F line reads as "place
      // equals pid", and the reader refuses a line that says so outright.
      if (o.seq && o.seq != o.pid)
        out += "F " + std::to_string(o.pid) + " " + std::to_string(o.seq) + "\n";
      // SUP must precede BOOL: the reader turns away a suppression once the feature sign is set.
      if (o.suppressed) out += "SUP " + std::to_string(o.pid) + "\n";
      if (o.feat_sign)
        out += "BOOL " + std::to_string(o.pid) + " " + std::to_string(o.feat_sign) + "\n";
      if (o.link_pid)
        out += "LINK " + std::to_string(o.pid) + " " + nxk_prt_string(o.child_file) + " " + std::to_string(o.link_pid) + "\n";
    } else if (o.geom.kind == "REFSET" || o.geom.kind == "SKETCH") {
      // Members still alive.
      nxk_geom g = o.geom;
      g.refs.clear();
      for (int r : o.geom.refs)
        if (p.objects.count(r) && p.objects.at(r)->alive) g.refs.push_back(r);
      out += payload_line(o.pid, g, g.ints);
    } else if (!o.geom.kind.empty()) {
      out += payload_line(o.pid, o.geom, o.geom.ints);
    }
    // These records name no owner that could be looked up elsewhere; the reader hands them the
    // object of the latest O line. They must therefore be written before the next object begins.
    out += nxk_font_table_line(o);
    out += nxk_write_drafting(p, o);
    out += nxk_write_r6(p, o);
    out += nxk_write_r7i(p, o);
    write_attrs(&out, o.pid, o.attrs);
  }
  // View lines close the object section: after the first of them the reader takes no further O, G
  // or A line.
  nxk_write_views(p, written, &out);
  if (!bodies.empty()) {
    // The number of lines is announced so that the reader can take the kernel text verbatim
    // without interpreting its lines as records.
    out += "PSK " + std::to_string(std::count(psk.begin(), psk.end(), '\n')) + "\n" + psk;
  }
  out += "END\n";
  *text = std::move(out);
  return 0;
}

// Reads into a local part and hands it over after the last check, so a fault leaves *out
// untouched. With out null the text is checked in full and kernel bodies made on the way are
// deleted again. records and fault may be null. A fault returns NXK_ERR_BAD_PART_FILE with the
// line number and reason. Checks that need just one line run in the loop; those on references wait
// until all objects are known.
int nxk_parse_part(const std::string& text, nxk_part* out, std::vector<nxk_prt_record>* records,
                   std::string* fault) {
  nxk_part p;
  // The same starting state that the writer assumes when it leaves out active layers and unchanged
  // colours.
  for (int i = 1; i <= NXK_MAX_LAYER; ++i) p.layer_status[i] = UF_LAYER_ACTIVE_LAYER;
  nxk_default_palette(p.palette);
  std::vector<nxk_prt_record> recs;
  stage st = st_magic;
  int line_no = 0;
  int last_palette = 0;
  // A plain pointer into an object owned by the map. It stays valid while further objects are
  // added, because the map holds pointers and the object itself does not move.
  nxk_object* current = nullptr;  // the object the G and A lines belong to
  // Reset by each O line and set by G, T, C, P and X; FONTS gets its address. It is what stops an
  // object from receiving a second payload.
  int current_has_payload = 0;
  std::set<int> layer_seen;
  // CATEGORY lines come before the O lines, so their content waits here until the category objects
  // exist. The line is kept for a fault found that late.
  struct category {
    int pid = 0;
    int line = 0;
    std::string description;
    std::vector<int> layers;
  };
  std::vector<category> categories;
  // Kept so that faults found after the loop can still point at the line that caused them.
  int wcs_line = 0, psk_line = 0;
  std::string psk_text;
  std::map<int, int> body_lines, ref_lines;  // pid -> line of its payload
  std::map<int, std::pair<int, int>> topo_lines;  // face or edge pid -> (kernel id, line)
  size_t at = 0;
  // Reports whatever line_no holds at the time of the call. Checks after the loop set it first: to
  // the line of the record at fault, or to 0 when no single line was remembered.
  auto bad = [&](const std::string& why) {
    if (fault) *fault = "line " + std::to_string(line_no) + ": " + why;
    return NXK_ERR_BAD_PART_FILE;
  };
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    ++line_no;
    // The END line needs its line end too, so a file cut off inside its last line is noticed.
    if (nl == std::string::npos) return bad("the last line has no line end");
    const std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (st == st_end) return bad("text after END");
    nxk_prt_words r(line, 0);
    std::string kind;
    if (!r.word(&kind)) return bad("an empty line");
    nxk_prt_record rec;
    rec.kind = kind;
    // Record fields are formatted from the parsed values and not copied from the line, so two
    // spellings of the same number give equal records.
    auto push_int = [&](int v) { rec.fields.push_back(std::to_string(v)); };
    auto push_real = [&](double v) { rec.fields.push_back(nxk_real_text(v)); };
    if (st == st_magic) {
      int version = 0;
      if (kind != "NXKPRT" || !r.integer(&version, 0, 1 << 30, "the version"))
        return bad("not a part file of the stand-in");
      if (version != k_version) return bad("version " + std::to_string(version) + " is not 1");
      push_int(version);
      st = st_part;
    } else if (st == st_part) {
      if (kind != "PART") return bad("PART expected");
      if (!r.integer(&p.units, 1, 2, "units") || !r.real(&p.dtol, "the distance tolerance") ||
          !r.real(&p.atol, "the angle tolerance") ||
          !r.integer(&p.next_pid, 1, 1 << 30, "the next pid"))
        return bad(r.error);
      // Written as a negated comparison so that a NaN, which fails all comparisons, would be
      // refused as well.
      if (!(p.dtol > 0) || !(p.atol > 0)) return bad("a tolerance is not positive");
      push_int(p.units), push_real(p.dtol), push_real(p.atol), push_int(p.next_pid);
      st = st_layers;
    } else if (st == st_layers) {
      int n = 0;
      if (kind != "LAYERS") return bad("LAYERS expected");
      // The work layer is not part of the list, so at most NXK_MAX_LAYER - 1 others can follow.
      if (!r.integer(&p.work_layer, 1, NXK_MAX_LAYER, "the work layer") ||
          !r.integer(&n, 0, NXK_MAX_LAYER - 1, "the layer count"))
        return bad(r.error);
      p.layer_status[p.work_layer] = UF_LAYER_WORK_LAYER;
      push_int(p.work_layer), push_int(n);
      for (int i = 0; i < n; ++i) {
        int l = 0, s = 0;
        if (!r.integer(&l, 1, NXK_MAX_LAYER, "a layer") ||
            !r.integer(&s, UF_LAYER_ACTIVE_LAYER, UF_LAYER_INACTIVE_LAYER, "a layer status"))
          return bad(r.error);
        // insert().second is false for a layer already listed, and the work layer must not get a
        // second status. Either would let the later entry override the earlier one.
        if (l == p.work_layer || !layer_seen.insert(l).second) return bad("layer repeated");
        p.layer_status[l] = s;
        push_int(l), push_int(s);
      }
      st = st_category;
    } else if (kind == "CATEGORY" && st == st_category) {
      category c;
      int n = 0;
      if (!r.integer(&c.pid, 1, p.next_pid - 1, "the category pid") || !r.string(&c.description) ||
          !r.integer(&n, 0, NXK_MAX_LAYER, "the category layer count"))
        return bad(r.error);
      // Strictly rising pids rule out duplicates as well as disorder, and match the order in which
      // the writer walks its map.
      if (!categories.empty() && categories.back().pid >= c.pid) return bad("categories out of order");
      push_int(c.pid), rec.fields.push_back(c.description), push_int(n);
      for (int i = 0; i < n; ++i) {
        int l = 0;
        if (!r.integer(&l, 1, NXK_MAX_LAYER, "a category layer")) return bad(r.error);
        if (!c.layers.empty() && c.layers.back() >= l) return bad("category layers out of order");
        c.layers.push_back(l);
        push_int(l);
      }
      c.line = line_no;
      categories.push_back(std::move(c));
    } else if (st <= st_defaults) {
      // Reached by the first line after LAYERS that is not a CATEGORY. DEFAULTS is mandatory, so
      // whatever else stands here is a fault.
      if (kind != "DEFAULTS") return bad("DEFAULTS expected");
      if (!r.integer(&p.def_color, 1, NXK_COLOUR_COUNT, "the default colour") ||
          !r.integer(&p.def_font, 0, 7, "the default font") ||
          !r.integer(&p.def_width, 0, 13, "the default width"))
        return bad(r.error);
      if (!nxk_width_valid(p.def_width)) return bad("the default width is not one of NX's");
      push_int(p.def_color), push_int(p.def_font), push_int(p.def_width);
      st = st_palette;
    } else if (kind == "PALETTE" && st == st_palette) {
      int i = 0;
      if (!r.integer(&i, 1, NXK_COLOUR_COUNT, "a colour index")) return bad(r.error);
      // last_palette starts at 0 and indexes at 1, so the first entry passes; after that an equal
      // index is refused along with a smaller one.
      if (i <= last_palette) return bad("palette entries out of order");
      last_palette = i;
      nxk_colour& c = p.palette[i];
      for (double& v : c.rgb)
        if (!r.real(&v, "a colour value")) return bad(r.error);
      for (double v : c.rgb)
        if (v < 0 || v > 1) return bad("a colour value is outside 0-1");
      if (!r.string(&c.name)) return bad(r.error);
      // Marks the colour so that the next save writes it again, even if its values equal the
      // default.
      c.changed = 1;
      push_int(i), push_real(c.rgb[0]), push_real(c.rgb[1]), push_real(c.rgb[2]);
      rec.fields.push_back(c.name);
    } else if (kind == "WCS" && st == st_palette) {
      // The coordinate system has not been read yet; here only the range is checked, and the
      // object's existence and type after the loop.
      if (!r.integer(&p.wcs, 1, p.next_pid - 1, "the WCS pid")) return bad(r.error);
      wcs_line = line_no;
      push_int(p.wcs);
      // Leaving st_palette bars both a second WCS and any later PALETTE line, as each of them asks
      // for that stage.
      st = st_wcs;
    } else if (st <= st_display) {
      int n = 0;
      // Reached from st_palette or st_wcs. PALETTE and WCS lines are optional, DISPLAY is not.
      if (kind != "DISPLAY") return bad("DISPLAY expected");
      if (!r.integer(&p.display_state, 1, 2, "the display state") ||
          !r.integer(&n, k_disp_ints, k_disp_ints, "the display parameter count"))
        return bad(r.error);
      push_int(p.display_state), push_int(n);
      for (int& v : p.disp.values) {
        if (!r.integer(&v, -(1 << 30), 1 << 30, "a display parameter")) return bad(r.error);
        push_int(v);
      }
      if (!r.integer(&p.disp.fit_mode, 0, 2, "fit_mode") ||
          !r.integer(&p.disp.text_display, -(1 << 30), 1 << 30, "a display parameter"))
        return bad(r.error);
      push_int(p.disp.fit_mode), push_int(p.disp.text_display);
      st = st_part_attrs;
    } else if (kind == "O" && st < st_views) {
      auto o = std::make_unique<nxk_object>();
      // The pid limit comes from the PART line, so no object can hold a number that the part would
      // hand out again later. r.end() is asked first, which makes tr optional while still refusing
      // anything else in its place.
      if (!r.integer(&o->pid, 1, p.next_pid - 1, "the pid") ||
          !r.integer(&o->type, 1, 100000, "the type") ||
          !r.integer(&o->subtype, 0, 254, "the subtype") ||
          !r.keyed("lay", &o->layer, 1, NXK_MAX_LAYER) ||
          !r.keyed("col", &o->color, 1, NXK_COLOUR_COUNT) || !r.keyed("font", &o->font, 0, 7) ||
          !r.keyed("wid", &o->width, 0, 13) || !r.keyed("blank", &o->blank, 0, 1) ||
          !r.string(&o->name, "name=") ||
          (!r.end() && !r.keyed("tr", &o->translucency, 1, 100)))
        return bad(r.error);
      if (!nxk_width_valid(o->width)) return bad("wid is not one of NX's widths");
      if (!nxk_type_known(o->type)) return bad("unknown object type " + std::to_string(o->type));
      // The map is ordered, so its last key is the highest pid so far; an equal or lower one is a
      // duplicate or out of order.
      if (!p.objects.empty() && p.objects.rbegin()->first >= o->pid)
        return bad("pids out of order");
      push_int(o->pid), push_int(o->type), push_int(o->subtype);
      rec.fields.push_back("lay=" + std::to_string(o->layer));
      rec.fields.push_back("col=" + std::to_string(o->color));
      rec.fields.push_back("font=" + std::to_string(o->font));
      rec.fields.push_back("wid=" + std::to_string(o->width));
      rec.fields.push_back("blank=" + std::to_string(o->blank));
      rec.fields.push_back("name=" + o->name);
      if (o->translucency) rec.fields.push_back("tr=" + std::to_string(o->translucency));
      // Taken before the move two lines on, since o is null afterwards.
      current = o.get();
      current_has_payload = 0;
      p.objects[o->pid] = std::move(o);
      st = st_objects;
    } else if (kind == "G" && st < st_views) {
      int pid = 0;
      std::string what;
      // The pid on the line repeats that of the O line above. A mismatch means that lines were
      // lost or moved, and without this check the payload would land on the wrong object.
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
        return bad("a payload that follows no object of its pid");
      if (current_has_payload) return bad("a second payload");
      if (!r.word(&what)) return bad(r.error);
      push_int(pid);
      rec.fields.push_back(what);
      if (what == "GROUP" && current->type == UF_group_type) {
        int n = 0;
        if (!r.integer(&n, 0, p.next_pid, "the member count")) return bad(r.error);
        push_int(n);
        for (int i = 0; i < n; ++i) {
          int m = 0;
          // A member may have a higher pid than its group and so not be read yet; whether it
          // exists is checked after the loop.
          if (!r.integer(&m, 1, p.next_pid - 1, "a member pid")) return bad(r.error);
          if (m == pid) return bad("a group holds itself");
          for (int e : current->members)
            if (e == m) return bad("a member repeated");
          current->members.push_back(m);
          push_int(m);
        }
      } else if (what == "DRAWING" && current->type == UF_drawing_type) {
        nx_drawing_info& d = current->drawing;
        if (!r.integer(&d.size_state, 0, 2, "the drawing size state") ||
            !r.integer(&d.units, 1, 2, "the drawing units") ||
            !r.integer(&d.projection_angle, 1, 2, "the projection angle") ||
            !r.real(&d.height, "the drawing height") || !r.real(&d.width, "the drawing width") ||
            !r.real(&d.scale, "the drawing scale"))
          return bad(r.error);
        push_int(d.size_state), push_int(d.units), push_int(d.projection_angle);
        push_real(d.height), push_real(d.width), push_real(d.scale);
      } else {
        // Ties the kind to the object's type before anything is stored, so an object of type line
        // cannot end up with a BODY payload.
        if (!payload_fits(what, current->type))
          return bad("unknown payload kind " + what.substr(0, 16) + " for type " +
                     std::to_string(current->type));
        nxk_geom& g = current->geom;
        g.kind = what;
        int n = 0;
        if (!r.integer(&n, 0, k_max_values, "the int count")) return bad(r.error);
        push_int(n);
        // Values are appended as they are read and no room is reserved from the count, so a huge
        // count on a short line fails at the first missing value instead of claiming memory.
        for (int i = 0; i < n; ++i) {
          int v = 0;
          if (!r.integer(&v, -(1 << 30), 1 << 30, "an int")) return bad(r.error);
          g.ints.push_back(v);
          push_int(v);
        }
        if (!r.integer(&n, 0, k_max_values, "the reference count")) return bad(r.error);
        push_int(n);
        for (int i = 0; i < n; ++i) {
          int v = 0;
          // References may point forward as well, so for now a pid only has to lie below the next
          // pid.
          if (!r.integer(&v, 1, p.next_pid - 1, "a reference pid")) return bad(r.error);
          if (v == pid) return bad("a payload refers to its own object");
          g.refs.push_back(v);
          push_int(v);
        }
        if (!r.integer(&n, 0, k_max_values, "the real count")) return bad(r.error);
        push_int(n);
        for (int i = 0; i < n; ++i) {
          double v = 0;
          if (!r.real(&v, "a real")) return bad(r.error);
          g.reals.push_back(v);
          push_real(v);
        }
        std::string why;
        // Runs once all three arrays are in, because it judges the whole object. The pids in refs
        // cannot be resolved at this point.
        if (!nxk_geom_valid(*current, &why)) return bad(why);
        // Remembered so that the body can be joined to its kernel body after the PSK lines, which
        // come later in the file.
        if (what == "BODY") body_lines[current->pid] = line_no;
        if (!g.refs.empty()) ref_lines[current->pid] = line_no;
      }
      current_has_payload = 1;
    } else if (kind == "T" && st == st_objects) {
      int pid = 0, id = 0;
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
        return bad("a kernel id that follows no object of its pid");
      // Faces, edges and bodies share one object type and differ by subtype. A body gets a BODY
      // payload instead of a kernel id.
      if (current->type != UF_solid_type ||
          (current->subtype != UF_solid_face_subtype && current->subtype != UF_solid_edge_subtype))
        return bad("a kernel id on an object that is no face or edge");
      if (current_has_payload) return bad("a second payload");
      if (!r.integer(&id, 1, k_max_values, "the kernel id")) return bad(r.error);
      // The id means nothing until the kernel has read the bodies, so it is kept with its line and
      // resolved at the end.
      topo_lines[pid] = {id, line_no};
      push_int(pid), push_int(id);
      current_has_payload = 1;
    } else if (kind == "F" && st == st_objects) {
      int pid = 0;
      // A seq that is already set means a second F line for the same feature. The FEATURE payload
      // must come first, as it sets geom.kind.
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid ||
          current->geom.kind != "FEATURE" || current->seq)
        return bad("a feature place that follows no feature of its pid");
      if (!r.integer(&current->seq, 1, 1 << 30, "the feature place")) return bad(r.error);
      if (current->seq == pid) return bad("a feature place equal to its pid is not written");
      push_int(pid), push_int(current->seq);
    } else if (kind == "SUP" && st == st_objects) {
      // `SUP <pid>`: a suppressed feature.
      int pid = 0;
      // Requires that no sign has been read, which fixes the order SUP before BOOL and so leaves
      // one valid text for a feature with both.
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid ||
          current->geom.kind != "FEATURE" || current->suppressed || current->feat_sign)
        return bad("a suppression that follows no feature of its pid");
      current->suppressed = current->suppressed_at_open = 1;
      push_int(pid);
    } else if (kind == "BOOL" && st == st_objects) {
      // `BOOL <pid> <sign>`: how a signed primitive met its target.
      int pid = 0;
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid ||
          current->geom.kind != "FEATURE" || current->feat_sign)
        return bad("a feature sign that follows no feature of its pid");
      if (!r.integer(&current->feat_sign, UF_POSITIVE, UF_UNSIGNED, "the feature sign"))
        return bad(r.error);
      push_int(pid), push_int(current->feat_sign);
    } else if (kind == "LINK" && st == st_objects) {
      // `W <pid> <string:file> <source pid>`: a linked body feature's source.
      int pid = 0;
      // ints[0] is the feature's kind, filled by the G line before. The empty test must come first
      // in case the payload had no ints.
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid ||
          current->geom.kind != "FEATURE" || current->geom.ints.empty() ||
          current->geom.ints[0] != NXK_FEATURE_LINKED_BODY || current->link_pid)
        return bad("a link source that follows no linked body feature of its pid");
      // The source pid is not held below p.next_pid, because it counts in the part named by
      // child_file and not in this one.
      if (!r.string(&current->child_file) || !r.integer(&current->link_pid, 1, 1 << 30, "the source pid"))
        return bad(r.error);
      if (current->child_file.empty()) return bad("a link source names no part");
      push_int(pid);
      rec.fields.push_back(current->child_file);
      push_int(current->link_pid);
    } else if (kind == "C" && st == st_objects) {
      int pid = 0;
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
        return bad("an instance that follows no object of its pid");
      if (current->type != UF_instance_type) return bad("an instance record on an object that is no instance");
      if (current_has_payload) return bad("a second payload");
      if (!r.string(&current->child_file) || !r.string(&current->refset)) return bad(r.error);
      // An empty child_file is also how the check after the loop recognises an instance without a
      // C line, so it cannot be allowed here.
      if (current->child_file.empty() || current->refset.empty()) return bad("an instance names no part or reference set");
      for (double& v : current->origin)
        if (!r.real(&v, "an instance origin")) return bad(r.error);
      for (double& v : current->rows)
        if (!r.real(&v, "an instance matrix value")) return bad(r.error);
      if (!nxk_matrix_valid(current->rows)) return bad("an instance matrix is not orthonormal");
      // The layer option, when the component was put on a layer (files before it have none).
      current->occ_layer_option = -1;
      if (!r.end() && !r.keyed("lo", &current->occ_layer_option, 1, NXK_MAX_LAYER)) return bad(r.error);
      push_int(pid);
      rec.fields.push_back(current->child_file);
      rec.fields.push_back(current->refset);
      for (double v : current->origin) push_real(v);
      for (double v : current->rows) push_real(v);
      if (current->occ_layer_option != -1) rec.fields.push_back("lo=" + std::to_string(current->occ_layer_option));
      current_has_payload = 1;
    } else if (kind == "P" && st == st_objects) {
      // `P <pid> <string:file> <scale mode> <13 reals>`: a pattern's part file and placement.
      int pid = 0, mode = 0;
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
        return bad("a pattern that follows no object of its pid");
      if (current->type != UF_pattern_type) return bad("a pattern record on an object that is no pattern");
      if (current_has_payload) return bad("a second payload");
      if (!r.string(&current->child_file) || !r.integer(&mode, 1, 2, "the scale mode")) return bad(r.error);
      if (current->child_file.empty()) return bad("a pattern names no part");
      std::vector<double> values(13);
      for (double& v : values)
        if (!r.real(&v, "a pattern parameter")) return bad(r.error);
      if (!nxk_pattern_params_valid(mode, values)) return bad("a pattern's placement is not valid");
      // geom.kind stays empty for a pattern; the writer picks the P record by object type and
      // takes mode and placement from these arrays.
      current->geom.ints = {mode};
      current->geom.reals = values;
      push_int(pid);
      rec.fields.push_back(current->child_file);
      push_int(mode);
      for (double v : values) push_real(v);
      if (!r.end()) {
        int display[3] = {1, 0, 0};
        for (int& v : display)
          if (!r.integer(&v, 0, 1, "a pattern display setting")) return bad(r.error);
        // Default settings must be left off the line, as the writer does. Accepting them would
        // allow two texts for the same pattern.
        if (display[0] == 1 && display[1] == 0 && display[2] == 0)
          return bad("a pattern's display settings are the defaults");
        // ints now has four entries, the mode and three settings, which is the size that the
        // writer tests for.
        current->geom.ints.insert(current->geom.ints.end(), display, display + 3);
        for (int v : display) push_int(v);
      }
      current_has_payload = 1;
    } else if (kind == "X" && st == st_objects) {
      int pid = 0;
      if (!current || !r.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
        return bad("a formula that follows no object of its pid");
      if (current->type != UF_expression_type) return bad("a formula on an object that is no expression");
      if (current_has_payload) return bad("a second payload");
      if (!r.string(&current->formula)) return bad(r.error);
      // Empty is reserved for "no X line seen", which the check after the loop depends on.
      if (current->formula.empty()) return bad("an empty formula");
      push_int(pid);
      rec.fields.push_back(current->formula);
      current_has_payload = 1;
    } else if (kind.rfind("R6", 0) == 0 && st == st_objects) {
      std::string why;
      if (!nxk_read_r6(kind, line, r.at, &p, current, &rec.fields, &why)) return bad(why);
      // The helper parsed the rest of the line itself. Moving the position to the end keeps the
      // common check for extra fields from complaining; the other records read by helpers need the
      // same step.
      r.at = line.size();
    } else if (kind == "R7I" && st == st_objects) {
      std::string why;
      if (!nxk_read_r7i(line, r.at, &p, current, &rec.fields, &why)) return bad(why);
      r.at = line.size();
    } else if (kind == "FONTS" && st == st_objects) {
      std::string why;
      if (!nxk_read_font_record(line, current, &current_has_payload, &rec.fields, &why)) return bad(why);
      r.at = line.size();
    } else if (kind == "A" && (st == st_part_attrs || st == st_objects)) {
      int pid = 0, index = 0, lock = 0;
      std::string title, kw;
      if (!r.integer(&pid, 0, 1 << 30, "the pid")) return bad(r.error);
      // Before the first object only pid 0 is accepted, after it only the pid of the current
      // object. Part attributes can therefore not turn up between objects.
      if (st == st_part_attrs ? pid != 0 : (!current || pid != current->pid))
        return bad("an attribute on pid " + std::to_string(pid) + " out of place");
      if (!r.string(&title) || !r.word(&kw) ||
          !r.integer(&index, UF_ATTR_NOT_ARRAY, 1 << 20, "the index") ||
          !r.integer(&lock, 0, 1, "the lock"))
        return bad(r.error);
      const int k = kind_of(kw);
      if (!k) return bad("unknown attribute kind " + kw);
      if (title.empty()) return bad("an empty attribute title");
      if (index < 0 && index != UF_ATTR_NOT_ARRAY) return bad("an attribute index is not valid");
      nxk_attr_value v;
      v.kind = k;
      if (k == UF_ATTR_integer) {
        // The lowest int is written as a difference because 2147483648 does not fit an int, so its
        // negation would not be an int constant.
        if (!r.integer(&v.integer, -2147483647 - 1, 2147483647, "an integer value")) return bad(r.error);
      } else if (k == UF_ATTR_real) {
        if (!r.real(&v.real, "a real value")) return bad(r.error);
      } else if (k == UF_ATTR_string || k == UF_ATTR_time || k == UF_ATTR_reference) {
        if (!r.string(&v.text)) return bad(r.error);
        if (k == UF_ATTR_time && !nxk_time_text_valid(v.text.c_str())) return bad("a time value is malformed");
      }
      std::vector<nxk_attr>& attrs = pid == 0 ? p.attrs : current->attrs;
      nxk_attr* a = nullptr;
      // Titles are unique within one owner, so a title found again can only continue an array.
      for (nxk_attr& e : attrs)
        if (e.title == title) a = &e;
      if (!a) {
        // A new title starts either a single value, with UF_ATTR_NOT_ARRAY, or an array at index
        // 0. Indexes 0, 1, 2 then follow the sizes 0, 1, 2 of the array as it grows; going from 1
        // straight to 3 is refused, as the size is 2.
        if (index > 0) return bad("an array that does not start at 0");
        attrs.push_back(nxk_attr{title, index == 0 ? 1 : 0, lock, {v}});
      } else {
        // Only the next element of an array of one kind and lock may follow.
        if (!a->is_array || index != static_cast<int>(a->values.size()) ||
            a->values[0].kind != k || a->locked != lock)
          return bad("attribute " + title + " repeated");
        a->values.push_back(v);
      }
      push_int(pid);
      rec.fields.push_back(title);
      rec.fields.push_back(kw);
      push_int(index), push_int(lock);
      if (k == UF_ATTR_integer) push_int(v.integer);
      else if (k == UF_ATTR_real) push_real(v.real);
      else if (k != UF_ATTR_null) rec.fields.push_back(v.text);
    } else if ((kind == "W" || kind == "V") && st >= st_part_attrs && st <= st_views) {
      // Works on the whole line and reports by its return value, empty for success. The views are
      // checked against the objects later, in nxk_finish_views.
      const std::string why = nxk_read_view_line(line, &p.views, &rec.fields);
      if (!why.empty()) return bad(why);
      r.at = line.size();
      st = st_views;
    } else if (kind == "PSK" && (st == st_part_attrs || st == st_objects || st == st_views)) {
      int n = 0;
      if (!r.integer(&n, 2, k_max_values, "the kernel line count")) return bad(r.error);
      // Tested here although the end of the loop tests it too, because by then line_no has moved
      // on to the last kernel line and the fault would name the wrong place.
      if (!r.end()) return bad("extra fields after PSK");
      push_int(n);
      psk_line = line_no;
      for (int i = 0; i < n; ++i) {
        const size_t end = text.find('\n', at);
        ++line_no;
        if (end == std::string::npos) return bad("the kernel bodies end early");
        // Whether char is signed or not, bytes from 0x80 up are caught: as negative values by the
        // first comparison, otherwise by the second.
        for (size_t k = at; k < end; ++k)
          if (text[k] < 0x20 || text[k] >= 0x7f) return bad("a kernel line holds a byte that is not printable");
        // The line end is kept, so the kernel gets the same text that the writer embedded.
        psk_text.append(text, at, end + 1 - at);
        at = end + 1;
      }
      // From here on END is the only record that still fits.
      st = st_psk;
    } else if ((kind == "PREFS" && st == st_part_attrs && p.attrs.empty() && !p.drf_prefs_set) ||
               (kind == "D" && st == st_objects)) {
      std::string why;
      if (kind == "PREFS" ? !nxk_read_drafting_prefs(line, r.at, &p, &rec.fields, &why)
                          : !nxk_read_drafting(line, r.at, p, current, &rec.fields, &why))
        return bad(why);
      r.at = line.size();
    } else if (kind == "END" && st >= st_part_attrs) {
      st = st_end;
    } else {
      // The kind is cut to 16 characters to keep the message short when the line is no record at
      // all.
      return bad("unknown or misplaced record " + kind.substr(0, 16));
    }
    // Runs for all records, so a branch that leaves a field unread turns it into a fault instead
    // of dropping it silently.
    if (!r.end()) return bad("extra fields after " + kind.substr(0, 16));
    recs.push_back(std::move(rec));
  }
  if (st != st_end) {
    // Names the line on which END would have stood.
    ++line_no;
    return bad("END missing");
  }
  for (auto& kv : p.objects)
    for (int m : kv.second->members)
      if (!p.objects.count(m)) {
        line_no = 0;
        return bad("group " + std::to_string(kv.first) + " holds dangling pid " + std::to_string(m));
      }
  for (auto& kv : ref_lines) {
    const nxk_object& o = *p.objects.at(kv.first);
    if (o.geom.kind == "FEATURE") {
      // Feature references pass through this call before the plain existence check below; a
      // non-empty text is the fault and is blamed on the feature's G line.
      const std::string why = nxk_set_feature_refs(p, o);
      if (!why.empty()) {
        line_no = kv.second;
        return bad(why);
      }
    }
    for (size_t i = 0; i < o.geom.refs.size(); ++i) {
      auto it = p.objects.find(o.geom.refs[i]);
      // The solid of a facet model must be a body with its payload; a face or edge has the same
      // object type and would not do.
      if (o.geom.kind == "FACETS") {
        if (it == p.objects.end() || it->second->geom.kind != "BODY") {
          line_no = kv.second;
          return bad("a facet model's solid names no body of the file");
        }
        continue;
      }
      // For these three kinds a reference is an orientation matrix, so existence is not enough and
      // the type has to match. Points likewise accept scalars only, while the remaining kinds need
      // just an object of the file.
      const bool matrix = o.geom.kind == "ARC" || o.geom.kind == "CONIC" || o.geom.kind == "CSYS";
      if (o.geom.kind == "POINT" && (it == p.objects.end() || it->second->type != UF_scalar_type)) {
        line_no = kv.second;
        return bad("a smart point's scalar pid names no scalar of the file");
      }
      if (it == p.objects.end() || (matrix && it->second->type != UF_matrix_type)) {
        line_no = kv.second;
        return bad(std::string(matrix ? "a matrix" : o.geom.kind == "REFSET" ? "a reference set's member" : "a feature's object") + " pid names no " +
                   (matrix ? "matrix" : "object") + " of the file");
      }
    }
  }
  {
    // A feature without an F line takes its own pid as place, so clashes can arise between the two
    // forms: feature 12 with place 30 and feature 30 without one both claim 30, and the second
    // insert fails.
    std::set<int> places;
    for (auto& kv : p.objects)
      if (kv.second->geom.kind == "FEATURE" &&
          !places.insert(kv.second->seq ? kv.second->seq : kv.first).second) {
        line_no = 0;
        return bad("two features in place " + std::to_string(kv.second->seq ? kv.second->seq : kv.first));
      }
  }
  // A missing record cannot be noticed while reading, since the O line alone is valid. The C
  // branch refuses an empty file name, so an empty one here means that no C line came.
  for (auto& kv : p.objects)
    if ((kv.second->type == UF_instance_type && kv.second->child_file.empty()) ||
        (kv.second->type == UF_reference_set_type && kv.second->geom.kind != "REFSET")) {
      line_no = 0;
      return bad((kv.second->type == UF_instance_type ? "instance " : "reference set ") +
                 std::to_string(kv.first) + " has no payload");
    }
  for (auto& kv : p.objects)
    if (kv.second->type == UF_pattern_type && kv.second->child_file.empty()) {
      line_no = 0;
      return bad("pattern " + std::to_string(kv.first) + " has no payload");
    }
  for (auto& kv : p.objects)
    if (kv.second->type == UF_expression_type && kv.second->formula.empty()) {
      line_no = 0;
      return bad("expression " + std::to_string(kv.first) + " has no formula");
    }
  {
    std::string why;
    // Runs after all objects are in, so that a formula can be judged together with the part's
    // other expressions. A non-zero result is a fault.
    if (nxk_check_expressions(p, &why)) {
      line_no = 0;
      return bad(why);
    }
  }
  {
    std::string why = nxk_finish_r6(p);
    // Called only if the step before it found nothing, so the first fault is the one reported.
    if (why.empty()) why = nxk_finish_r7i(p);
    if (!why.empty()) {
      line_no = 0;
      return bad(why);
    }
  }
  {
    const std::string why = nxk_finish_views(p);
    if (!why.empty()) {
      line_no = 0;
      return bad(why);
    }
  }
  if (p.wcs) {
    auto it = p.objects.find(p.wcs);
    if (it == p.objects.end() || it->second->type != UF_coordinate_system_type) {
      line_no = wcs_line;
      return bad("the WCS names no coordinate system");
    }
  }
  for (auto& kv : p.objects) {
    const nxk_object& o = *kv.second;
    // The writer skips faces and edges it has no kernel id for, so one without a T line here is a
    // fault and not a state to be restored.
    if (o.type == UF_solid_type && o.subtype != UF_solid_body_subtype && !topo_lines.count(o.pid)) {
      line_no = 0;
      return bad("face or edge " + std::to_string(o.pid) + " names no kernel entity");
    }
  }
  // Entered when either side exists: a body without kernel text and kernel text without a body are
  // both faults, and the second shows up as an unused root.
  if (!body_lines.empty() || !psk_text.empty()) {
    line_no = psk_line;
    if (psk_text.empty()) {
      line_no = body_lines.begin()->second;
      return bad("a body without kernel bodies");
    }
    if (!psk_session_running()) return bad("no kernel session to take the bodies");
    std::vector<int> roots, id_tags;
    // roots holds the bodies in file order and id_tags the entities by id. From here on the kernel
    // holds new bodies that belong to no part yet, so faults found in this block are gathered in
    // why and pass through the deletion at its end.
    if (psk_read_bodies_ids(psk_text, &roots, &id_tags) != 0)
      return bad("the kernel bodies: " + psk_read_bodies_fault());
    std::string why;
    std::vector<int> used(roots.size(), 0);
    for (int root : roots) {
      int type = 0, err = 0;
      // Called for its error code, which tells whether the root is a body; the type it returns is
      // not used.
      ENBYTY(&root, &type, &err);
      if (err) why = "a kernel root is not a body";
    }
    for (auto& kv : body_lines) {
      // The ordinal counts from 1. With two roots, 2 takes roots[1]; a second object that also
      // says 2 finds used[1] already counted, and 3 is past the end. Both are refused.
      const int k = p.objects.at(kv.first)->geom.ints[0];
      if (k > static_cast<int>(roots.size()) || used[static_cast<size_t>(k - 1)]++) {
        why = "a body names kernel body " + std::to_string(k) + " that is missing or taken";
        line_no = kv.second;
        break;
      }
      nxk_object& b = *p.objects.at(kv.first);
      b.ps_body = roots[static_cast<size_t>(k - 1)];
      // Two reals on a BODY are its density and the code of the density's units; a body without
      // them keeps its initial values.
      if (b.geom.reals.size() == 2) {
        b.density = b.geom.reals[0];
        b.density_units = static_cast<int>(b.geom.reals[1]);
      }
    }
    // Together with the check above this makes body objects and kernel bodies match one to one, so
    // no kernel body is left without an owner.
    if (why.empty() && std::count(used.begin(), used.end(), 0) != 0)
      why = "a kernel body that no body object holds";
    // Faces and edges: each names a face or edge of one of the bodies, none twice.
    auto items_and_drop = [](int list) {
      std::vector<int> v = nxk_list_items(list);
      nxk_kernel_delete({list});
      return v;
    };
    std::map<int, int> body_pid_of;  // kernel body -> its object's pid
    for (auto& kv : body_lines) body_pid_of[p.objects.at(kv.first)->ps_body] = kv.first;
    std::set<int> taken;
    for (auto& kv : topo_lines) {
      if (!why.empty()) break;
      nxk_object& o = *p.objects.at(kv.first);
      const int id = kv.second.first;
      line_no = kv.second.second;
      const int cls = o.subtype == UF_solid_face_subtype ? PSK_CLASS_FACE : PSK_CLASS_EDGE;
      // An id past the end becomes tag 0, which skips the kernel calls below and ends in the same
      // fault as an entity of the wrong class.
      const int tag = id <= static_cast<int>(id_tags.size()) ? id_tags[static_cast<size_t>(id - 1)] : 0;
      int list = 0, n = 0, err = 0, bl = 0, bn = 0;
      const int body_cls = PSK_CLASS_BODY;
      // Asking for the entities of the expected class connected to the tag gives back the tag
      // alone if it is of that class itself. An edge asked for its faces yields other tags and is
      // refused. The second call finds the body that owns it, which must be one of this file's.
      if (tag) IDCOEN(&tag, &cls, &list, &n, &err);
      std::vector<int> own = tag && !err ? items_and_drop(list) : std::vector<int>();
      if (tag && !err) IDCOEN(&tag, &body_cls, &bl, &bn, &err);
      std::vector<int> body = tag && !err ? items_and_drop(bl) : std::vector<int>();
      if (own.size() != 1 || own[0] != tag || body.size() != 1 || !body_pid_of.count(body[0])) {
        why = "kernel id " + std::to_string(id) + " is no " +
              (cls == PSK_CLASS_FACE ? "face" : "edge") + " of the file's bodies";
      } else if (!taken.insert(tag).second) {
        why = "kernel id " + std::to_string(id) + " named twice";
      } else {
        // Links both ways: the kernel tag of the entity, and the pid of the object that holds its
        // body.
        o.ps_topo = tag;
        o.body_pid = body_pid_of.at(body[0]);
      }
    }
    if (why.empty()) line_no = psk_line;
    // Without an out the bodies have no future owner, so they are deleted even when all is well.
    if (!why.empty() || !out) {
      for (int root : roots) nxk_delete_body(root);
      if (!why.empty()) return bad(why);
      // The local objects still hold tags of deleted bodies. They are cleared before the part goes
      // out of scope, so that no stale tag is acted on.
      for (auto& kv : body_lines) p.objects.at(kv.first)->ps_body = 0;
      for (auto& kv : topo_lines) p.objects.at(kv.first)->ps_topo = 0;
    }
  }
  // Joins the stored CATEGORY lines to their objects. The type is checked because the pid on the
  // line was tested for range only.
  for (category& c : categories) {
    auto it = p.objects.find(c.pid);
    if (it == p.objects.end() || it->second->type != UF_layer_category_type) {
      line_no = c.line;
      return bad("category " + std::to_string(c.pid) + " names no layer category object");
    }
    it->second->description = std::move(c.description);
    it->second->layers = std::move(c.layers);
  }
  if (out) {
    // Members are handed over one by one, so those not named here keep their value in *out. A new
    // member that is stored in the file must be added to this list, or it is read and then lost.
    out->units = p.units;
    out->dtol = p.dtol;
    out->atol = p.atol;
    out->next_pid = p.next_pid;
    out->work_layer = p.work_layer;
    std::copy(std::begin(p.layer_status), std::end(p.layer_status), out->layer_status);
    out->def_color = p.def_color;
    out->def_font = p.def_font;
    out->def_width = p.def_width;
    for (int i = 0; i <= NXK_COLOUR_COUNT; ++i) out->palette[i] = p.palette[i];
    out->disp = p.disp;
    out->display_state = p.display_state;
    out->wcs = p.wcs;
    nxk_take_drafting_state(&p, out);
    out->r6 = std::move(p.r6);
    out->pmi_dims = std::move(p.pmi_dims);
    out->attrs = std::move(p.attrs);
    out->views = std::move(p.views);
    // Moving the map keeps the objects at their addresses; just their ownership changes.
    out->objects = std::move(p.objects);
    // The part now equals its file, so it does not count as changed.
    out->modified = 0;
  }
  // Records are delivered on success only; after a fault the caller's vector is as it was.
  if (records) *records = std::move(recs);
  if (fault) fault->clear();
  return 0;
}

// Checks a text without filling a part. records must not be null and is emptied first, so after a
// fault it is empty and not left from an earlier call. Bodies in the text are still given to the
// kernel for checking, so such a text needs a running session.
int nxk_read_part_text(const std::string& text, std::vector<nxk_prt_record>* records,
                       std::string* fault) {
  records->clear();
  return nxk_parse_part(text, nullptr, records, fault);
}
