// The view-state lines of a part file (prt_format.md, "Views"): written after the objects,
// read line by line and checked against the objects at the end.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/prt/prt_words.h"
#include "platform/nxopen/uf_drawings.h"

namespace {

// ---- writing ----

struct line_out {
  // The line so far. The struct has no constructor, so line_out{"W"} starts it with the record
  // word. Each method appends a space and one word and returns the object, which lets calls be
  // chained in file order; the caller adds the newline.
  std::string s;
  line_out& i(int v) {
    s += " " + std::to_string(v);
    return *this;
  }
  line_out& r(double v) {
    s += " " + nxk_real_text(v);
    return *this;
  }
  line_out& str(const std::string& t) {
    s += " " + nxk_prt_string(t);
    return *this;
  }
};

// ---- reading ----

struct words : nxk_prt_words {
  using nxk_prt_words::nxk_prt_words;
  // Short names for the base readers, matching those of line_out, so that a write chain and its
  // read chain can be compared word for word. Each returns false on a fault, with the message in
  // error.
  bool i(int* v, int lo, int hi, const char* what) { return integer(v, lo, hi, what); }
  bool r(double* v, const char* what) { return real(v, what); }
  bool str(std::string* out) { return string(out); }
  // Reads n reals into v, which must have room for them. It stops at the first bad word and leaves
  // the values read so far in place.
  bool reals(double* v, int n, const char* what) {
    for (int k = 0; k < n; ++k)
      if (!r(&v[k], what)) return false;
    return true;
  }
  // Reads a count and then that many pids, adding them to *out. Unlike a single optional pid, a
  // list entry may not be 0. An empty list is just the word 0.
  bool pids(std::vector<int>* out, const char* what) {
    int n = 0;
    if (!i(&n, 0, 1 << 20, "a count")) return false;
    for (int k = 0; k < n; ++k) {
      int v = 0;
      if (!i(&v, 1, 1 << 30, what)) return false;
      out->push_back(v);
    }
    return true;
  }
};

// Upper limit for pids and for the open-ended counts in these lines.
constexpr int k_big = 1 << 30;

// The order of the view-state lines.
int rank(const std::string& w) {
  // Returns 1 to 7, or 0 for an unknown word. nxk_read_view_line compares these ranks to keep the
  // lines in order, and nxk_write_views must emit its lines in the same sequence.
  static const char* k_order[] = {"VIEW", "SHEET", "LAYOUT", "DEP", "EDIT", "CAMERA", "SECTION"};
  for (int k = 0; k < 7; ++k)
    if (w == k_order[k]) return k + 1;
  if (w == "R9K") return 7;  // a section's dynamic section, right after its SECTION line
  if (w == "R9Q") return 7;  // its further settings, after those
  return 0;
}

// A section whose dynamic section is the default one writes no R9K line.
bool dynamic_default(const nxk_lw_section& s, const std::set<int>& written) {
  // A default-constructed section supplies the values to compare with, so changing a member's
  // default also changes which sections write the line. The comparison is exact, without a
  // tolerance.
  const nxk_lw_section d;
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 3; ++k)
      if (s.axis_origin[m][k] != d.axis_origin[m][k] || s.axis_normal[m][k] != d.axis_normal[m][k]) return false;
  for (int k = 0; k < 4; ++k)
    if (s.thickness[k] != d.thickness[k]) return false;
  for (int k = 0; k < 3; ++k)
    if (s.cap_rgb[k] != d.cap_rgb[k]) return false;
  // Only curves that are in the file count. A section whose curves were all left out is still a
  // default one as far as they are concerned.
  for (int c : s.curves)
    if (written.count(c)) return false;
  return s.type == d.type && s.clip_type == d.clip_type && s.show_clip == d.show_clip && s.show_cap == d.show_cap;
}

// A section whose further dynamic-section settings are the defaults writes no R9Q line.
bool settings_default(const nxk_lw_section& s) {
  // Works like dynamic_default, but independently of it: a section may write either extra line,
  // both or neither.
  const nxk_lw_section d;
  for (int k = 0; k < 4; ++k)
    if (s.offset[k] != d.offset[k] || s.angle[k] != d.angle[k]) return false;
  for (int k = 0; k < 9; ++k)
    if (s.rotation[k] != d.rotation[k]) return false;
  return s.lock_planes == d.lock_planes && s.load_all == d.load_all && s.in_series == d.in_series;
}

}  // namespace

void nxk_views_before_write(const nxk_part& p) {
  // Views of objects deleted since the last view call go before any object line is written.
  if (p.views.made) nxk_prune_views(const_cast<nxk_part*>(&p));
}

void nxk_write_views(const nxk_part& p, const std::set<int>& written, std::string* out) {
  // A part whose view state was never made writes no view lines at all, and nxk_finish_views
  // accepts such a file. `written` holds the pids of the objects that the file contains; it is
  // used to leave out records of others.
  if (!p.views.made) return;
  const nxk_view_state& vs = p.views;
  // The W line comes first because the reader refuses any V line before it.
  line_out w{"W"};
  w.i(vs.work_view).i(vs.current_drawing).i(vs.auto_update).i(vs.members_made).str(vs.layout);
  *out += w.s + "\n";
  // The map yields the views by ascending pid, which the reader demands. The order of the words
  // below must stay that of the VIEW branch in nxk_read_view_line, since the words carry no names.
  for (const auto& kv : vs.views) {
    const nxk_view& v = kv.second;
    line_out l{"V VIEW"};
    l.i(kv.first).i(v.kind).i(v.drawing).i(v.source);
    for (double x : v.matrix) l.r(x);
    for (double x : v.centre) l.r(x);
    l.r(v.scale).i(v.clip_status[0]).i(v.clip_status[1]).r(v.clip[0]).r(v.clip[1]);
    for (int x : v.settings) l.i(x);
    // The layer mask is written as a list of layer numbers; index k stands for layer k + 1. A mask
    // with layers 1 and 5 becomes "2 1 5", already in the rising order that the reader checks.
    std::vector<int> shown;
    for (int k = 0; k < NXK_MAX_LAYER; ++k)
      if (v.layers[k]) shown.push_back(k + 1);
    l.i(v.own_layers).i(static_cast<int>(shown.size()));
    for (int x : shown) l.i(x);
    l.r(v.ref[0]).r(v.ref[1]).i(v.has_rect);
    for (double x : v.rect) l.r(x);
    l.r(v.angle).i(v.perspective).i(v.sync).i(v.out_of_date).i(v.fitted);
    const nx_view_display& d = v.display;
    l.i(d.hidden_line).i(d.hidden_line_color).i(d.hidden_line_font).i(d.hidden_line_width);
    l.i(d.visible_line_color).i(d.visible_line_font).i(d.visible_line_width).i(d.edge_hiding_edge).i(d.smooth);
    l.r(d.tolerance).i(d.silhouettes).i(d.uv_hatch).i(d.smooth_edge_color).i(d.smooth_edge_font);
    l.i(d.smooth_edge_width).i(v.sx.background).i(v.sx.crosshatch).i(d.extracted_edges);
    l.i(d.other_widths[0]).i(d.other_widths[1]).i(d.other_flags[0]).i(d.other_flags[1]);
    *out += l.s + "\n";
  }
  // The size code belongs to the drawing object, not to the view state. A code of 0 writes no
  // line, and the reader accepts 1 to 5.
  for (const auto& kv : p.objects)
    if (kv.second->alive && kv.second->type == UF_drawing_type && kv.second->drawing.size_code)
      *out += "V SHEET " + std::to_string(kv.first) + " " + std::to_string(kv.second->drawing.size_code) + "\n";
  for (const nxk_layout& lay : vs.layouts) {
    line_out l{"V LAYOUT"};
    l.str(lay.name).i(lay.arrangement).r(lay.scale).i(static_cast<int>(lay.views.size()));
    for (int x : lay.views) l.i(x);
    *out += l.s + "\n";
  }
  // An object that is not in the file must not get a line here, or nxk_finish_views would refuse
  // the file for naming an unknown object. The edits below are filtered for the same reason.
  for (const auto& kv : vs.dependent)
    if (written.count(kv.first)) *out += "V DEP " + std::to_string(kv.first) + " " + std::to_string(kv.second) + "\n";
  for (const nxk_view_edit& e : vs.edits) {
    if (!written.count(e.object)) continue;
    line_out l{"V EDIT"};
    l.i(e.object).i(e.view).i(e.color).i(e.font).i(e.width).r(e.p0).r(e.p1);
    *out += l.s + "\n";
  }
  // The loop runs over the camera objects rather than the stored cameras, so a camera without
  // stored values still gets a line, filled with defaults. This is needed because nxk_finish_views
  // demands a record for each camera object once view records exist.
  for (const auto& kv : p.objects) {
    if (!kv.second->alive || kv.second->type != UF_camera_type) continue;
    auto it = vs.cameras.find(kv.first);
    const nxk_camera c = it == vs.cameras.end() ? nxk_camera() : it->second;
    line_out l{"V CAMERA"};
    l.i(kv.first);
    for (double x : c.position) l.r(x);
    for (double x : c.target) l.r(x);
    l.r(c.magnification).r(c.field_of_view).i(c.view);
    *out += l.s + "\n";
  }
  // Sections keep their stored order. The extra lines do not name their section, so they must
  // directly follow it, R9K before R9Q.
  for (const nxk_lw_section& s : vs.sections) {
    line_out l{"V SECTION"};
    l.str(s.name).i(s.view);
    for (double x : s.origin) l.r(x);
    for (double x : s.normal) l.r(x);
    l.i(static_cast<int>(s.bodies.size()));
    for (int b : s.bodies) l.i(b);
    *out += l.s + "\n";
    if (!dynamic_default(s, written)) {  // earlier files stay byte for byte
      line_out d{"V R9K"};
      d.i(s.type).i(s.clip_type).i(s.show_clip).i(s.show_cap);
      for (double x : s.cap_rgb) d.r(x);
      for (const auto& o : s.axis_origin)
        for (double x : o) d.r(x);
      for (const auto& n : s.axis_normal)
        for (double x : n) d.r(x);
      for (double x : s.thickness) d.r(x);
      // The filtered list is collected first because its count goes in front of the pids.
      std::vector<int> curves;
      for (int c : s.curves)
        if (written.count(c)) curves.push_back(c);
      d.i(static_cast<int>(curves.size()));
      for (int c : curves) d.i(c);
      *out += d.s + "\n";
    }
    // This must stay the last step for a section, as it skips whatever follows in the loop body.
    if (settings_default(s)) continue;
    line_out q{"V R9Q"};
    q.i(s.lock_planes).i(s.load_all).i(s.in_series);
    for (double x : s.offset) q.r(x);
    for (double x : s.angle) q.r(x);
    for (double x : s.rotation) q.r(x);
    *out += q.s + "\n";
  }
}

std::string nxk_read_view_line(const std::string& line, nxk_view_state* vs,
                               std::vector<std::string>* fields) {
  // Returns "" on success and otherwise the message. Reading starts behind the one-letter record
  // word. After an error *vs may hold parts of the bad line, for instance made is set before the
  // rest of W is read, so it should be dropped.
  words r(line, 1, fields);
  if (line[0] == 'W') {
    if (vs->made) return "a second W line";
    // During reading `made` does double duty: 1 after the W line, then one more than the rank of
    // the latest V line. nxk_finish_views sets it back to 1.
    vs->made = 1;
    if (!r.i(&vs->work_view, 0, k_big, "the work view") || !r.i(&vs->current_drawing, 0, k_big, "the current drawing") ||
        !r.i(&vs->auto_update, 0, 1, "the auto update") || !r.i(&vs->members_made, 0, k_big, "the member count") ||
        !r.str(&vs->layout))
      return r.error;
  } else {
    if (!vs->made) return "a V line before the W line";
    std::string what;
    if (!r.word(&what)) return r.error;
    fields->push_back(what);
    const int k = rank(what);
    if (!k) return "unknown view record " + what.substr(0, 16);
    // vs->made counts the rank of the last V line read, from 1 (W).
    if (k < vs->made - 1) return "view records out of order";
    vs->made = k + 1;
    if (what == "VIEW") {
      int pid = 0;
      nxk_view v;
      // The view is read into a local and stored after all its checks. Only the form of the pids
      // is tested here; whether they name suitable objects is left to nxk_finish_views.
      if (!r.i(&pid, 1, k_big, "the view pid") || !r.i(&v.kind, 0, NXK_VIEW_LW_SECTION, "the view kind") ||
          !r.i(&v.drawing, 0, k_big, "the view's drawing") || !r.i(&v.source, 0, k_big, "the view's source") ||
          !r.reals(v.matrix, 9, "a view matrix value") || !r.reals(v.centre, 3, "a view centre") ||
          !r.r(&v.scale, "the view scale") || !r.i(&v.clip_status[0], 1, 3, "a clip status") ||
          !r.i(&v.clip_status[1], 1, 3, "a clip status") || !r.reals(v.clip, 2, "a clip distance"))
        return r.error;
      for (int& s : v.settings)
        if (!r.i(&s, 1, 6, "a view setting")) return r.error;
      int n = 0;
      if (!r.i(&v.own_layers, 0, 1, "the layer mode") || !r.i(&n, 0, NXK_MAX_LAYER, "the layer count")) return r.error;
      // Starting at 0 makes any first layer valid. Requiring each number to exceed the last one
      // also rules out repeats.
      int last = 0;
      for (int j = 0; j < n; ++j) {
        int l = 0;
        if (!r.i(&l, 1, NXK_MAX_LAYER, "a view layer")) return r.error;
        if (l <= last) return "view layers out of order";
        last = l;
        v.layers[l - 1] = 1;
      }
      if (n && !v.own_layers) return "view layers without a mask of its own";
      nx_view_display& d = v.display;
      if (!r.reals(v.ref, 2, "a reference point") || !r.i(&v.has_rect, 0, 1, "the boundary flag") ||
          !r.reals(v.rect, 4, "a boundary value") || !r.r(&v.angle, "the view angle") ||
          !r.i(&v.perspective, 0, 1, "the perspective") || !r.i(&v.sync, 0, 1, "the sync flag") ||
          !r.i(&v.out_of_date, 0, 1, "the out-of-date flag") || !r.i(&v.fitted, 0, 1, "the fit flag") ||
          !r.i(&d.hidden_line, 0, 1, "hidden line") || !r.i(&d.hidden_line_color, 0, NXK_COLOUR_COUNT, "a colour") ||
          !r.i(&d.hidden_line_font, 0, 8, "a font") || !r.i(&d.hidden_line_width, -1, 13, "a width") ||
          !r.i(&d.visible_line_color, 0, NXK_COLOUR_COUNT, "a colour") || !r.i(&d.visible_line_font, 0, 8, "a font") ||
          !r.i(&d.visible_line_width, -1, 13, "a width") || !r.i(&d.edge_hiding_edge, 0, 1, "edge hiding") ||
          !r.i(&d.smooth, 0, 1, "smooth") || !r.r(&d.tolerance, "the tolerance") ||
          !r.i(&d.silhouettes, 0, 1, "silhouettes") || !r.i(&d.uv_hatch, 0, 1, "uv hatch") ||
          !r.i(&d.smooth_edge_color, 0, NXK_COLOUR_COUNT, "a colour") || !r.i(&d.smooth_edge_font, 0, 8, "a font") ||
          !r.i(&d.smooth_edge_width, -1, 13, "a width") || !r.i(&v.sx.background, 0, 1, "the background") ||
          !r.i(&v.sx.crosshatch, 0, 1, "the crosshatch") || !r.i(&d.extracted_edges, 0, 1, "extracted edges") ||
          !r.i(&d.other_widths[0], -1, 13, "a width") || !r.i(&d.other_widths[1], -1, 13, "a width") ||
          !r.i(&d.other_flags[0], 0, 1, "a display flag") || !r.i(&d.other_flags[1], 0, 1, "a display flag"))
        return r.error;
      // The value -1 is accepted for each of these widths without asking nxk_width_valid; the
      // integer limits alone would let every number up to 13 pass.
      for (int w : {d.hidden_line_width, d.visible_line_width, d.smooth_edge_width, d.other_widths[0], d.other_widths[1]})
        if (w != -1 && !nxk_width_valid(w)) return "a view display width is not one of NX's";
      // The limits of the integer read cover the whole span up to NXK_VIEW_LW_SECTION, so the
      // kinds lying between that and NXK_VIEW_SECTION are refused here.
      if (v.kind > NXK_VIEW_SECTION && v.kind != NXK_VIEW_LW_SECTION) return "a view kind is out of range";
      // The general read allowed 1 to 6 for each setting. Settings 1 to 4 are narrowed to 1 or 2
      // and setting 5 to 1 to 3, while setting 0 keeps the full range.
      for (int k2 = 1; k2 <= 4; ++k2)
        if (v.settings[k2] > 2) return "a view setting is out of range";
      if (v.settings[5] > 3) return "a view setting is out of range";
      // Written as a negated comparison so that a NaN, which compares false with everything, is
      // refused too. The same form is used for the other range checks on reals below.
      if (!(v.scale > 0)) return "a view scale is not positive";
      if (!(d.tolerance >= 0)) return "a view tolerance is negative";
      if (!nxk_matrix_valid(v.matrix)) return "a view matrix is not orthonormal";
      // The boundary is a low corner followed by a high corner. 0 0 10 5 passes and 0 0 0 5 is
      // refused for having no width. Without a boundary the four values are read but not compared.
      if (v.has_rect && (!(v.rect[2] > v.rect[0]) || !(v.rect[3] > v.rect[1]))) return "a view boundary is empty";
      // The map's last key is the highest pid so far. Demanding a larger one refuses both disorder
      // and a second record for the same view.
      if (!vs->views.empty() && vs->views.rbegin()->first >= pid) return "views out of order";
      vs->views[pid] = v;
      // The saved state starts equal to the current one, because both come from the same line.
      vs->saved[pid] = v;
    } else if (what == "SHEET") {
      int pid = 0, code = 0;
      if (!r.i(&pid, 1, k_big, "the drawing pid") || !r.i(&code, 1, 5, "the size code")) return r.error;
      if (!vs->size_codes.empty() && vs->size_codes.rbegin()->first >= pid) return "sheets out of order";
      // Kept aside for now, since this function has no access to the part's objects.
      // nxk_finish_views moves the codes to the drawings.
      vs->size_codes[pid] = code;
    } else if (what == "LAYOUT") {
      nxk_layout l;
      if (!r.str(&l.name) || !r.i(&l.arrangement, 1, 1, "the arrangement") || !r.r(&l.scale, "the layout scale") ||
          !r.pids(&l.views, "a layout view"))
        return r.error;
      if (!(l.scale > 0)) return "a layout scale is not positive";
      if (!nxk_view_name_ok(l.name)) return "a layout name is not valid";
      // Layouts are found by name, so a name may occur once. The first layouts are compared with
      // each new one, which is why the push comes after the loop.
      for (const nxk_layout& o : vs->layouts)
        if (o.name == l.name) return "layout " + l.name + " repeated";
      vs->layouts.push_back(std::move(l));
    } else if (what == "DEP") {
      int o = 0, v = 0;
      if (!r.i(&o, 1, k_big, "the object pid") || !r.i(&v, 1, k_big, "the view pid")) return r.error;
      // Strictly rising object pids mean that an object can depend on one view at most.
      if (!vs->dependent.empty() && vs->dependent.rbegin()->first >= o) return "dependent objects out of order";
      vs->dependent[o] = v;
    } else if (what == "EDIT") {
      nxk_view_edit e;
      if (!r.i(&e.object, 1, k_big, "the object pid") || !r.i(&e.view, 1, k_big, "the view pid") ||
          !r.i(&e.color, -1, NXK_COLOUR_COUNT, "the edit colour") || !r.i(&e.font, -1, 7, "the edit font") ||
          !r.i(&e.width, -1, 13, "the edit width") || !r.r(&e.p0, "a parameter") || !r.r(&e.p1, "a parameter"))
        return r.error;
      // A colour of -1 passes and 0 does not, although the integer range includes it. Widths
      // follow the rule of the view display: -1 or a valid width.
      if (e.color == 0 || (e.width != -1 && !nxk_width_valid(e.width))) return "an edit colour or width is not valid";
      // The two parameters must form a non-empty piece of 0 to 1. 0.25 and 0.75 pass; 0.5 and 0.5
      // do not.
      if (!(e.p0 >= 0 && e.p1 <= 1 && e.p0 < e.p1)) return "an edit range is not valid";
      vs->edits.push_back(e);
    } else if (what == "CAMERA") {
      int pid = 0;
      nxk_camera c;
      if (!r.i(&pid, 1, k_big, "the camera pid") || !r.reals(c.position, 3, "a camera position") ||
          !r.reals(c.target, 3, "a camera target") || !r.r(&c.magnification, "the magnification") ||
          !r.r(&c.field_of_view, "the field of view") || !r.i(&c.view, 0, k_big, "the camera's view"))
        return r.error;
      // The field of view must lie strictly between 0 and 180, and the magnification must be above
      // 0.
      if (!(c.magnification > 0) || !(c.field_of_view > 0 && c.field_of_view < 180))
        return "a camera magnification or field of view is out of range";
      if (!vs->cameras.empty() && vs->cameras.rbegin()->first >= pid) return "cameras out of order";
      vs->cameras[pid] = c;
    } else if (what == "R9Q") {
      // The line applies to the latest section. settings_read stops a second one for the same
      // section, and a new SECTION line starts with a fresh flag.
      if (vs->sections.empty() || vs->sections.back().settings_read) return "an R9Q record that follows no section";
      nxk_lw_section& s = vs->sections.back();
      s.settings_read = 1;
      if (!r.i(&s.lock_planes, 0, 1, "the plane lock") || !r.i(&s.load_all, 0, 1, "the load flag") ||
          !r.i(&s.in_series, 1, k_big, "the sections in series") || !r.reals(s.offset, 4, "a plane offset") ||
          !r.reals(s.angle, 4, "a rotation angle") || !r.reals(s.rotation, 9, "a rotation matrix value"))
        return r.error;
      // Offsets and angles have no range to be tested against, so infinities and NaN have to be
      // excluded explicitly.
      for (int k = 0; k < 4; ++k)
        if (!std::isfinite(s.offset[k]) || !std::isfinite(s.angle[k])) return "a plane offset or angle is not finite";
      if (!nxk_matrix_valid(s.rotation)) return "a section rotation matrix is not orthonormal";
    } else if (what == "R9K") {
      // Testing settings_read as well enforces the order within a section: R9K and R9Q have the
      // same rank, so the rank check cannot tell them apart.
      if (vs->sections.empty() || vs->sections.back().dynamic_read || vs->sections.back().settings_read)
        return "an R9K record that follows no section";
      nxk_lw_section& s = vs->sections.back();
      s.dynamic_read = 1;
      // Receives three origins followed by three normals, as the writer emits them, and is split
      // up below.
      double axes[18];
      if (!r.i(&s.type, 0, 2, "the section type") || !r.i(&s.clip_type, 0, 1, "the clip type") ||
          !r.i(&s.show_clip, 0, 1, "the clip flag") || !r.i(&s.show_cap, 0, 1, "the cap flag") ||
          !r.reals(s.cap_rgb, 3, "a cap colour") || !r.reals(axes, 18, "a box axis plane") ||
          !r.reals(s.thickness, 4, "a plane thickness") || !r.pids(&s.curves, "a section curve"))
        return r.error;
      for (double c : s.cap_rgb)
        if (!(c >= 0 && c <= 1)) return "a cap colour is out of range";
      for (double t : s.thickness)
        if (!(t >= 0) || !std::isfinite(t)) return "a plane thickness is negative";
      for (int m = 0; m < 3; ++m) {
        // Origin m is at 3m and normal m at 9 + 3m. For m = 1 that is axes 3 to 5 and axes 12 to
        // 14.
        std::copy(axes + 3 * m, axes + 3 * m + 3, s.axis_origin[m]);
        std::copy(axes + 9 + 3 * m, axes + 12 + 3 * m, s.axis_normal[m]);
        const double* n = s.axis_normal[m];
        if (std::fabs(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) - 1) > 1e-9)
          return "a box axis normal is not a unit vector";
      }
    } else {
      // The only word left with a known rank is SECTION; any unknown word was refused above.
      nxk_lw_section s;
      if (!r.str(&s.name) || !r.i(&s.view, 0, k_big, "the section's view") ||
          !r.reals(s.origin, 3, "a section origin") || !r.reals(s.normal, 3, "a section normal") ||
          !r.pids(&s.bodies, "a section body"))
        return r.error;
      if (s.name.empty()) return "a section without a name";
      const double len = std::sqrt(s.normal[0] * s.normal[0] + s.normal[1] * s.normal[1] + s.normal[2] * s.normal[2]);
      // The normal is checked rather than rescaled, so a vector whose length is off by more than
      // 1e-9 fails the file and a passing one is stored exactly as read.
      if (std::fabs(len - 1) > 1e-9) return "a section normal is not a unit vector";
      vs->sections.push_back(std::move(s));
    }
  }
  // This applies to the W line and every V record alike: each branch must have consumed the line
  // to its end.
  if (r.at != line.size()) return "extra fields after the view record";
  return "";
}

std::string nxk_finish_views(nxk_part& p) {
  // To be called once all objects and view lines have been read, because the lines could only be
  // checked for form until now. It returns "" or the first mismatch. Size codes are moved into the
  // drawings midway, so after a failure the part may be partly updated.
  nxk_view_state& vs = p.views;
  // Without view records cameras keep their defaults.
  if (!vs.made) return "";
  // Ends the use of `made` as a line-order counter; from now on it just says that view state
  // exists.
  vs.made = 1;
  auto of_type = [&](int pid, int type) {
    auto it = p.objects.find(pid);
    return it != p.objects.end() && it->second->type == type;
  };
  // Views are checked in both directions: here each view object needs a record, and the next loop
  // makes sure that each record has a view object of the same kind.
  for (auto& kv : p.objects)
    if (kv.second->type == UF_view_type && !vs.views.count(kv.first))
      return "view " + std::to_string(kv.first) + " without its record";
  for (auto& kv : vs.views) {
    const std::string id = "view " + std::to_string(kv.first);
    if (!of_type(kv.first, UF_view_type)) return id + " names no view object";
    const nxk_object& o = *p.objects.at(kv.first);
    const nxk_view& v = kv.second;
    if (o.subtype != v.kind) return id + " has a kind other than its subtype";
    const bool on_drawing = v.kind == NXK_VIEW_SHEET || v.kind == NXK_VIEW_MEMBER || v.kind == NXK_VIEW_SECTION;
    // The first comparison catches both faults at once: a sheet, member or section view without a
    // drawing, and any other view that names one. A drawing that is named must also be a drawing
    // object.
    if (on_drawing != (v.drawing != 0) || (v.drawing && !of_type(v.drawing, UF_drawing_type)))
      return id + " names no drawing of the file";
    const bool has_source = v.kind == NXK_VIEW_MEMBER || v.kind == NXK_VIEW_SECTION;
    // Same pattern for the source view, which member and section views must have and others must
    // not. The source needs a record of its own and may not be the view itself.
    if (has_source != (v.source != 0) || (v.source && (!vs.views.count(v.source) || v.source == kv.first)))
      return id + " names no source view of the file";
  }
  // Looks at the records rather than the objects, so it depends on the loop above having matched
  // the two. Light-weight section views count as modelling views too.
  auto model_view = [&](int pid) {
    auto it = vs.views.find(pid);
    return it != vs.views.end() && (it->second.kind == NXK_VIEW_MODEL || it->second.kind == NXK_VIEW_LW_SECTION);
  };
  // A work view of 0 is accepted only when the file has no modelling view at all. As soon as there
  // is one, the W line has to name one.
  if (vs.work_view ? !model_view(vs.work_view) : std::any_of(vs.views.begin(), vs.views.end(), [&](auto& kv) { return model_view(kv.first); }))
    return "the work view names no modelling view";
  if (vs.current_drawing && !of_type(vs.current_drawing, UF_drawing_type)) return "the current drawing names no drawing";
  for (auto& kv : vs.size_codes) {
    if (!of_type(kv.first, UF_drawing_type)) return "a sheet names no drawing";
    nx_drawing_info& d = p.objects.at(kv.first)->drawing;
    // A custom-sized sheet and a standard size code exclude each other, so having both is refused
    // rather than one being preferred.
    if (d.size_state == UF_DRAW_CUSTOM_SIZE) return "a custom sheet with a size code";
    d.size_code = kv.second;
  }
  // The codes now live in the drawings, so the temporary map is emptied.
  vs.size_codes.clear();
  // An empty current layout name means that none is current and needs no match. Any other name
  // must be among the layouts read.
  bool layout_found = false;
  for (const nxk_layout& l : vs.layouts) {
    for (int v : l.views)
      if (!model_view(v)) return "layout " + l.name + " shows no modelling view";
    layout_found = layout_found || l.name == vs.layout;
  }
  if (!layout_found && !vs.layout.empty()) return "the current layout names no layout";
  // The object side may be anything in the file except a view; the view side must have a view
  // record. Edits follow the same rule.
  for (auto& kv : vs.dependent)
    if (!p.objects.count(kv.first) || p.objects.at(kv.first)->type == UF_view_type || !vs.views.count(kv.second))
      return "a dependent object names no object or view of the file";
  for (const nxk_view_edit& e : vs.edits)
    if (!p.objects.count(e.object) || p.objects.at(e.object)->type == UF_view_type || !vs.views.count(e.view))
      return "an edit names no object or view of the file";
  // Like the views, cameras are matched both ways. A camera's view may be 0 for none.
  for (auto& kv : p.objects)
    if (kv.second->type == UF_camera_type && !vs.cameras.count(kv.first))
      return "camera " + std::to_string(kv.first) + " without its record";
  for (auto& kv : vs.cameras)
    if (!of_type(kv.first, UF_camera_type) || (kv.second.view && !vs.views.count(kv.second.view)))
      return "a camera names no camera or view of the file";
  for (const nxk_lw_section& s : vs.sections) {
    if (s.view && !vs.views.count(s.view)) return "section " + s.name + " names no view of the file";
    // The type is tested first, so at() runs only for a pid that exists.
    for (int b : s.bodies)
      if (!of_type(b, UF_solid_type) || p.objects.at(b)->subtype != UF_solid_body_subtype)
        return "section " + s.name + " names no body of the file";
    for (int c : s.curves) {
      auto it = p.objects.find(c);
      // A missing pid is given type 0, which is none of the curve types, so it fails the same test
      // and gets the same message.
      const int t = it == p.objects.end() ? 0 : it->second->type;
      if (t != UF_line_type && t != UF_circle_type && t != UF_conic_type && t != UF_spline_type)
        return "section " + s.name + " names no curve of the file";
    }
  }
  // The two flags only serve the order checks while lines are read, so they are cleared and do not
  // remain in the finished state.
  for (nxk_lw_section& s : vs.sections) s.dynamic_read = 0, s.settings_read = 0;
  return "";
}
