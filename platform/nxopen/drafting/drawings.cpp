// Drawings: creation, the current drawing, member views and their display (DRAW), and the
// legacy drawing routines.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/sxlines.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_drawings.h"

namespace {

// Standard sheets, height x width, by size code from 1 (types.md).
const double k_metric[5][2] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}};
const double k_english[5][2] = {{8.5, 11}, {11, 17}, {17, 22}, {22, 34}, {34, 44}};

bool drawing_name_ok(const std::string& n) {
  // Its sheet view "<name>@0" must fit a view name too.
  if (n.empty() || n.size() + 2 > NXK_MAX_TEXT) return false;
  for (unsigned char ch : n)
    if (!std::isalnum(ch) && !std::strchr(" -_.", ch)) return false;
  return true;
}

nxk_object* drawing_named(nxk_part* p, const std::string& n) {
  for (auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_drawing_type && kv.second->name == n)
      return kv.second.get();
  return nullptr;
}

// Opens a call on a drawing tag.
int drawing_call(nxk_call& c, tag_t drawing, nxk_part** p, nxk_object** o) {
  c.tag(drawing);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(drawing, o, p)) return s;
  if ((*o)->type != UF_drawing_type) return NXK_ERR_WRONG_TYPE;
  nxk_views(*p);
  return 0;
}

// Opens a call on a view tag.
int view_call(nxk_call& c, tag_t view, nxk_part** p, nxk_object** o, nxk_view** v) {
  c.tag(view);
  if (int s = nxk_begin(c)) return s;
  return nxk_view_call(view, p, o, v);
}

bool on_sheet(const nxk_view& v) { return v.kind == NXK_VIEW_MEMBER || v.kind == NXK_VIEW_SECTION; }

std::vector<int> members_of(nxk_part* p, int drawing) {
  std::vector<int> out;
  nxk_views(p);
  nxk_prune_views(p);
  for (auto& kv : p->views.views)
    if (on_sheet(kv.second) && kv.second.drawing == drawing) out.push_back(kv.first);
  return out;
}

nxk_object* sheet_view_of(nxk_part* p, int drawing) {
  for (auto& kv : nxk_views(p).views)
    if (kv.second.kind == NXK_VIEW_SHEET && kv.second.drawing == drawing && nxk_view_live(*p, kv.first))
      return p->objects.at(kv.first).get();
  return nullptr;
}

void open_drawing(nxk_part* p, int drawing) {
  p->views.current_drawing = drawing;
  p->display_state = UF_DRAW_DRAWING_STATE;
  p->modified = 1;
}

bool display_valid(const nx_view_display& d) {
  auto flag = [](int v) { return v == 0 || v == 1; };
  auto colour = [](int v) { return v >= 0 && v <= NXK_COLOUR_COUNT; };
  auto font = [](int v) { return v >= 0 && v <= 8; };
  auto width = [](int v) { return v == -1 || nxk_width_valid(v); };
  return flag(d.hidden_line) && flag(d.edge_hiding_edge) && flag(d.smooth) && flag(d.silhouettes) &&
         flag(d.uv_hatch) && colour(d.hidden_line_color) && colour(d.visible_line_color) &&
         colour(d.smooth_edge_color) && font(d.hidden_line_font) && font(d.visible_line_font) &&
         font(d.smooth_edge_font) && width(d.hidden_line_width) && width(d.visible_line_width) &&
         width(d.smooth_edge_width) && flag(d.extracted_edges) && width(d.other_widths[0]) &&
         width(d.other_widths[1]) && flag(d.other_flags[0]) && flag(d.other_flags[1]) &&
         d.tolerance >= 0 && std::isfinite(d.tolerance);
}

// The next member view name "<view>@<n>".
std::string member_name(nxk_part* p, const std::string& base) {
  for (;;) {
    const std::string n = base + "@" + std::to_string(++p->views.members_made);
    if (!nxk_view_named(p, n)) return n;
  }
}

}  // namespace

int UF_DRAW_create_drawing(const char* name, const nx_drawing_info* info, tag_t* drawing) {
  *drawing = 0;
  nxk_call c("UF_DRAW_create_drawing");
  c.arg(name ? name : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  const std::string n = name ? name : "";
  if (!drawing_name_ok(n) || !info) return c.done(NXK_ERR_INVALID_ARG);
  nx_drawing_info d = *info;
  if (d.units < 1 || d.units > 2 || d.projection_angle < 1 || d.projection_angle > 2 ||
      !(d.scale > 0) || !std::isfinite(d.scale))
    return c.done(NXK_ERR_INVALID_ARG);
  if (d.size_state == UF_DRAW_CUSTOM_SIZE) {
    if (!(d.height > 0) || !(d.width > 0) || !std::isfinite(d.height + d.width)) return c.done(NXK_ERR_INVALID_ARG);
    d.size_code = 0;
  } else if (d.size_state == UF_DRAW_METRIC_SIZE || d.size_state == UF_DRAW_ENGLISH_SIZE) {
    if (d.size_code < 1 || d.size_code > 5) return c.done(NXK_ERR_INVALID_ARG);
    const double* hw = (d.size_state == UF_DRAW_METRIC_SIZE ? k_metric : k_english)[d.size_code - 1];
    d.height = hw[0];
    d.width = hw[1];
  } else {
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_views(p);
  if (drawing_named(p, n) || nxk_view_named(p, n + "@0")) return c.done(NXK_ERR_NAME_IN_USE);
  nxk_object* o = nxk_add_object(p, UF_drawing_type, 0);
  o->name = n;
  o->drawing = d;
  nxk_view sheet;
  sheet.drawing = o->pid;
  nxk_add_view(p, n + "@0", NXK_VIEW_SHEET, sheet);
  open_drawing(p, o->pid);
  *drawing = o->tag;
  return c.done(0);
}

int UF_DRAW_open_drawing(tag_t drawing) {
  nxk_call c("UF_DRAW_open_drawing", drawing);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  if (int s = drawing_call(c, drawing, &p, &o)) return c.done(s);
  open_drawing(p, o->pid);
  return c.done(0);
}

int UF_DRAW_rename_drawing(tag_t drawing, const char* name) {
  nxk_call c("UF_DRAW_rename_drawing", drawing);
  c.arg(name ? name : "");
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  if (int s = drawing_call(c, drawing, &p, &o)) return c.done(s);
  const std::string n = name ? name : "";
  if (!drawing_name_ok(n)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* other = drawing_named(p, n);
  nxk_object* sheet = sheet_view_of(p, o->pid);
  nxk_object* view = nxk_view_named(p, n + "@0");
  if ((other && other != o) || (view && view != sheet)) return c.done(NXK_ERR_NAME_IN_USE);
  o->name = n;
  if (sheet) sheet->name = n + "@0";
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_ask_current_drawing(tag_t* drawing) {
  *drawing = 0;
  nxk_call c("UF_DRAW_ask_current_drawing");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  const int d = nxk_views(p).current_drawing;
  if (d) *drawing = p->objects.at(d)->tag;
  return c.done(0);
}

int UF_DRAW_ask_num_views(tag_t drawing, int* count) {
  *count = 0;
  nxk_call c("UF_DRAW_ask_num_views", drawing);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  if (int s = drawing_call(c, drawing, &p, &o)) return c.done(s);
  *count = static_cast<int>(members_of(p, o->pid).size());
  return c.done(0);
}

int UF_DRAW_ask_views(tag_t drawing, int* count, tag_t** views) {
  *count = 0;
  *views = nullptr;
  nxk_call c("UF_DRAW_ask_views", drawing);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  if (int s = drawing_call(c, drawing, &p, &o)) return c.done(s);
  const std::vector<int> m = members_of(p, o->pid);
  if (!m.empty()) {
    *views = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * m.size()));
    for (size_t i = 0; i < m.size(); ++i) (*views)[i] = p->objects.at(m[i])->tag;
  }
  *count = static_cast<int>(m.size());
  return c.done(0);
}

int UF_DRAW_ask_view_of_drawing(tag_t drawing, tag_t* view) {
  *view = 0;
  nxk_call c("UF_DRAW_ask_view_of_drawing", drawing);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  if (int s = drawing_call(c, drawing, &p, &o)) return c.done(s);
  nxk_object* sheet = sheet_view_of(p, o->pid);
  if (!sheet) return c.done(NXK_ERR_NOT_ALIVE);
  *view = sheet->tag;
  return c.done(0);
}

int UF_DRAW_ask_auto_update(int* on) {
  *on = 0;
  nxk_call c("UF_DRAW_ask_auto_update");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  *on = nxk_views(p).auto_update;
  return c.done(0);
}

int UF_DRAW_set_auto_update(int on) {
  nxk_call c("UF_DRAW_set_auto_update");
  c.num(on);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (on != 0 && on != 1) return c.done(NXK_ERR_INVALID_ARG);
  nxk_views(p).auto_update = on;
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_is_object_out_of_date(tag_t object, int* out_of_date) {
  *out_of_date = 0;
  nxk_call c("UF_DRAW_is_object_out_of_date", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  if (o->type == UF_drawing_type) {
    for (int m : members_of(p, o->pid)) *out_of_date |= p->views.views.at(m).out_of_date;
    return c.done(0);
  }
  nxk_view* v = nxk_view_of(p, o);
  if (!v) return c.done(NXK_ERR_WRONG_TYPE);
  *out_of_date = v->out_of_date;
  return c.done(0);
}

int UF_DRAW_ask_view_display(tag_t view, nx_view_display* display) {
  *display = nx_view_display();
  nxk_call c("UF_DRAW_ask_view_display", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  *display = v->display;
  return c.done(0);
}

int UF_DRAW_set_view_display(tag_t view, const nx_view_display* display) {
  nxk_call c("UF_DRAW_set_view_display", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (!display_valid(*display)) return c.done(NXK_ERR_INVALID_ARG);
  v->display = *display;
  if (on_sheet(*v)) v->out_of_date = 1;
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_ask_sxview_display(tag_t view, nx_sxview_display* display) {
  *display = nx_sxview_display();
  nxk_call c("UF_DRAW_ask_sxview_display", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (v->kind != NXK_VIEW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  *display = v->sx;
  return c.done(0);
}

int UF_DRAW_set_sxview_display(tag_t view, const nx_sxview_display* display) {
  nxk_call c("UF_DRAW_set_sxview_display", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (v->kind != NXK_VIEW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  if ((display->background != 0 && display->background != 1) ||
      (display->crosshatch != 0 && display->crosshatch != 1))
    return c.done(NXK_ERR_INVALID_ARG);
  v->sx = *display;
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_set_view_angle(tag_t view, double degrees) {
  nxk_call c("UF_DRAW_set_view_angle", view);
  c.num(degrees);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (!on_sheet(*v)) return c.done(NXK_ERR_WRONG_TYPE);
  if (!std::isfinite(degrees)) return c.done(NXK_ERR_INVALID_ARG);
  v->angle = degrees;
  p->modified = 1;
  return c.done(0);
}

void UF_DRAW_initialize_view_info(nx_view_info* info) {
  nxk_call c("UF_DRAW_initialize_view_info");
  *info = nx_view_info();
  c.done(0);
}

int UF_DRAW_import_view_nocheck(tag_t drawing, tag_t view, const double ref_point[2],
                                const nx_view_info* info, tag_t* member_view) {
  *member_view = 0;
  nxk_call c("UF_DRAW_import_view_nocheck", drawing);
  c.tag(view).num(ref_point[0]).num(ref_point[1]);
  nxk_part* p = nullptr;
  nxk_object* d = nullptr;
  if (int s = drawing_call(c, drawing, &p, &d)) return c.done(s);
  nxk_object* vo = nullptr;
  nxk_part* vp = nullptr;
  if (int s = nxk_object_of(view, &vo, &vp)) return c.done(s);
  nxk_view* v = nxk_view_of(vp, vo);
  if (!v || vp != p) return c.done(NXK_ERR_WRONG_TYPE);
  if (v->kind != NXK_VIEW_MODEL && v->kind != NXK_VIEW_LW_SECTION) return c.done(NXK_ERR_WRONG_TYPE);
  if (!info || !(info->view_scale > 0) || !std::isfinite(info->view_scale) ||
      !std::isfinite(ref_point[0] + ref_point[1]))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_view m = *v;
  m.drawing = d->pid;
  m.source = vo->pid;
  m.scale = info->view_scale;
  m.ref[0] = ref_point[0], m.ref[1] = ref_point[1];
  m.has_rect = 0;
  m.out_of_date = 1;
  const std::string name = member_name(p, vo->name);
  *member_view = nxk_add_view(p, name, NXK_VIEW_MEMBER, m)->tag;
  return c.done(0);
}

int UF_DRAW_create_simple_sxview(tag_t drawing, double scale, const double cut_dir[3],
                                 const double arrow_dir[3], tag_t parent,
                                 const double cut_point[3], const double ref_point[2],
                                 tag_t* view) {
  *view = 0;
  nxk_call c("UF_DRAW_create_simple_sxview", drawing);
  c.num(scale).tag(parent);
  nxk_part* p = nullptr;
  nxk_object* d = nullptr;
  if (int s = drawing_call(c, drawing, &p, &d)) return c.done(s);
  nxk_object* po = nullptr;
  nxk_part* pp = nullptr;
  if (int s = nxk_object_of(parent, &po, &pp)) return c.done(s);
  nxk_view* pv = nxk_view_of(pp, po);
  if (!pv || pp != p || !on_sheet(*pv) || pv->drawing != d->pid) return c.done(NXK_ERR_WRONG_TYPE);
  double sum = scale + ref_point[0] + ref_point[1];
  for (int i = 0; i < 3; ++i) sum += cut_dir[i] + arrow_dir[i] + cut_point[i];
  if (!(scale > 0) || !std::isfinite(sum)) return c.done(NXK_ERR_INVALID_ARG);
  // Into the model through the parent's rows.
  double cut[3], look[3];
  for (int i = 0; i < 3; ++i) {
    cut[i] = pv->matrix[i] * cut_dir[0] + pv->matrix[3 + i] * cut_dir[1] + pv->matrix[6 + i] * cut_dir[2];
    look[i] = -(pv->matrix[i] * arrow_dir[0] + pv->matrix[3 + i] * arrow_dir[1] + pv->matrix[6 + i] * arrow_dir[2]);
  }
  const double y[3] = {look[1] * cut[2] - look[2] * cut[1], look[2] * cut[0] - look[0] * cut[2],
                       look[0] * cut[1] - look[1] * cut[0]};
  nxk_view sx = *pv;
  if (nxk_orthonormal_rows(cut, y, sx.matrix)) return c.done(NXK_ERR_INVALID_ARG);
  sx.source = po->pid;
  sx.scale = scale;
  sx.ref[0] = ref_point[0], sx.ref[1] = ref_point[1];
  sx.has_rect = 0;
  sx.angle = 0;
  sx.out_of_date = 1;
  sx.sx = nx_sxview_display();
  double rect[4];
  if (pv->has_rect) {
    std::copy(pv->rect, pv->rect + 4, rect);
  } else {
    rect[0] = pv->ref[0] - 100, rect[1] = pv->ref[1] - 75;
    rect[2] = pv->ref[0] + 100, rect[3] = pv->ref[1] + 75;
  }
  const nxk_object* sheet = sheet_view_of(p, d->pid);
  if (!sheet) return c.done(NXK_ERR_NOT_ALIVE);
  const int sheet_pid = sheet->pid;
  nxk_object* vo = nxk_add_view(p, member_name(p, "SX"), NXK_VIEW_SECTION, sx);
  // NX draws the cut of every section view as a section line of its own.
  tag_t line = 0;
  if (int s = nxk_add_simple_sxline(p, sheet_pid, parent, vo->tag, rect, cut_dir, arrow_dir, cut_point, &line)) {
    vo->alive = 0;
    nxk_prune_views(p);
    return c.done(s);
  }
  *view = vo->tag;
  return c.done(0);
}

int UF_DRAW_define_view_manual_rect(tag_t view, const double rect[4]) {
  nxk_call c("UF_DRAW_define_view_manual_rect", view);
  for (int i = 0; i < 4; ++i) c.num(rect[i]);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (!on_sheet(*v)) return c.done(NXK_ERR_WRONG_TYPE);
  if (!(rect[2] > rect[0]) || !(rect[3] > rect[1]) || !std::isfinite(rect[0] + rect[1] + rect[2] + rect[3]))
    return c.done(NXK_ERR_INVALID_ARG);
  std::copy(rect, rect + 4, v->rect);
  v->has_rect = 1;
  p->modified = 1;
  return c.done(0);
}

int UF_DRAW_is_sxview(tag_t view, int* is_section) {
  *is_section = 0;
  nxk_call c("UF_DRAW_is_sxview", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  *is_section = v->kind == NXK_VIEW_SECTION;
  return c.done(0);
}

int UF_DRF_update_views(const char* drawing_name, int option, const char* views) {
  nxk_call c("UF_DRF_update_views");
  c.arg(drawing_name ? drawing_name : "").num(option).arg(views ? views : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (option != 0 || (views && *views)) return c.done(NXK_ERR_INVALID_ARG);
  const std::string n = drawing_name ? drawing_name : "";
  nxk_object* d = n.empty() ? nullptr : drawing_named(p, n);
  if (!n.empty() && !d) return c.done(NXK_ERR_INVALID_ARG);
  nxk_views(p);
  nxk_prune_views(p);
  for (auto& kv : p->views.views)
    if (on_sheet(kv.second) && (!d || kv.second.drawing == d->pid) && kv.second.out_of_date) {
      kv.second.out_of_date = 0;
      p->modified = 1;
    }
  return c.done(0);
}

int uc6494(const char* drawing) {
  nxk_call c("uc6494");
  c.arg(drawing ? drawing : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nxk_object* d = drawing_named(p, drawing ? drawing : "");
  if (!d) return c.done(NXK_VIEW_NO_VIEW);
  nxk_views(p);
  open_drawing(p, d->pid);
  return c.done(0);
}

int uc6498(const char* drawing, int* count) {
  *count = 0;
  nxk_call c("uc6498");
  c.arg(drawing ? drawing : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nxk_object* d = drawing_named(p, drawing ? drawing : "");
  if (!d) return c.done(NXK_VIEW_NO_VIEW);
  *count = static_cast<int>(members_of(p, d->pid).size());
  return c.done(0);
}

int uc6483(const char* drawing, const char* view, double ref_point[2]) {
  ref_point[0] = ref_point[1] = 0;
  nxk_call c("uc6483");
  c.arg(drawing ? drawing : "").arg(view ? view : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nxk_object* d = drawing_named(p, drawing ? drawing : "");
  if (!d) return c.done(NXK_VIEW_NO_VIEW);
  nxk_part* vp = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (view == nullptr || *view == 0) return c.done(NXK_VIEW_NO_VIEW);
  if (int s = nxk_legacy_view(view, &vp, &vo, &v)) return c.done(s);
  if (!on_sheet(*v) || v->drawing != d->pid) return c.done(NXK_ERR_WRONG_TYPE);
  ref_point[0] = v->ref[0], ref_point[1] = v->ref[1];
  return c.done(0);
}

int uc6485(const char* view, double borders[4]) {
  std::fill(borders, borders + 4, 0.0);
  nxk_call c("uc6485");
  c.arg(view ? view : "");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* vo = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_legacy_view(view, &p, &vo, &v)) return c.done(s);
  if (!on_sheet(*v)) return c.done(NXK_ERR_WRONG_TYPE);
  if (v->has_rect) {
    std::copy(v->rect, v->rect + 4, borders);
  } else {
    // The default window of a view, 200 x 150 at scale 1, lands on the sheet at its size.
    borders[0] = v->ref[0] - 100, borders[1] = v->ref[1] - 75;
    borders[2] = v->ref[0] + 100, borders[3] = v->ref[1] + 75;
  }
  return c.done(0);
}

int UF_DRAW_ask_view_angle(tag_t view, double* degrees) {
  *degrees = 0;
  nxk_call c("UF_DRAW_ask_view_angle", view);
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = view_call(c, view, &p, &o, &v)) return c.done(s);
  if (!on_sheet(*v)) return c.done(NXK_ERR_WRONG_TYPE);
  *degrees = v->angle;
  return c.done(0);
}

int nxk_view_model_to_sheet(tag_t view, const double model[3], double sheet[2]) {
  sheet[0] = sheet[1] = 0;
  nxk_part* p = nullptr;
  nxk_object* o = nullptr;
  nxk_view* v = nullptr;
  if (int s = nxk_view_call(view, &p, &o, &v)) return s;
  if (!on_sheet(*v)) return NXK_ERR_WRONG_TYPE;
  const double d[3] = {model[0] - v->centre[0], model[1] - v->centre[1], model[2] - v->centre[2]};
  const double x = v->scale * (v->matrix[0] * d[0] + v->matrix[1] * d[1] + v->matrix[2] * d[2]);
  const double y = v->scale * (v->matrix[3] * d[0] + v->matrix[4] * d[1] + v->matrix[5] * d[2]);
  const double a = v->angle * M_PI / 180.0;
  sheet[0] = v->ref[0] + x * std::cos(a) - y * std::sin(a);
  sheet[1] = v->ref[1] + x * std::sin(a) + y * std::cos(a);
  return 0;
}
