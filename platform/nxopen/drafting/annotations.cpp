// Notes, labels and symbols; the texts of drafting objects, their layout into annotation
// parts (lines, arcs, texts, arrows), the walk over those parts and box-glyph rendering.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

bool finite3(const double* v) {
  return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

int take_rows(int n, char* const rows[], std::vector<std::string>* out) {
  if (n < 1 || n > 100 || !rows) return NXK_ERR_INVALID_ARG;
  for (int i = 0; i < n; ++i) {
    if (!rows[i] || std::strlen(rows[i]) > NXK_DRF_MAX_ROW) return NXK_ERR_INVALID_ARG;
    out->push_back(rows[i]);
  }
  return 0;
}

// Opens a creator: the work part, or a status.
int begin_create(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}

// A leadered annotation: rows, origin, attach, datum object and leader point.
int create_leadered(const char* routine, int kind, int n, char* const rows[],
                    const double origin[3], std::vector<int> ints, const nx_drf_object* object,
                    const double leader[3], tag_t* out) {
  if (out) *out = 0;
  nxk_call c(routine, object ? object->object_tag : 0);
  c.num(n);
  if (object) c.tag(object->object_tag);
  nxk_part* p = nullptr;
  if (int s = begin_create(c, &p)) return c.done(s);
  nxk_drf d;
  if (!out || !finite3(origin) || !finite3(leader) || !object) return c.done(NXK_ERR_INVALID_ARG);
  if (int s = take_rows(n, rows, &d.rows)) return c.done(s);
  d.datums.resize(1);
  // Attached at the drawing position (attach type 2), a datum without an object is that
  // position whatever association it was left with.
  nx_drf_object in = *object;
  const int attach = kind == NXK_DRF_LABEL ? ints[0] : ints[1];
  if (attach == 2 && !in.object_tag) in.object_assoc_type = UF_DRF_dwg_pos;
  if (int s = nxk_drf_datum_of(*p, in, &d.datums[0])) return c.done(s);
  nxk_object* o = nxk_drf_add(p, kind);
  d.kind = kind;
  d.prefs = o->drf->prefs;
  d.ints = std::move(ints);
  if (kind == NXK_DRF_LABEL) d.ints.push_back(p->text_above_leader);
  if (kind == NXK_DRF_GDT_SYMBOL) d.ints.push_back(nxk_drf_gdt_dim_type(d.rows));
  d.reals = {leader[0], leader[1], leader[2]};
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  d.view = d.datums[0].view;
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *out = o->tag;
  return c.done(0);
}

void text_part(std::vector<nxk_ann_part>* parts, int form, const std::vector<std::string>& lines,
               double x, double y, double angle) {
  if (lines.empty()) return;
  nxk_ann_part t;
  t.type = UF_DRF_ANN_TEXT_TYPE;
  t.form = form;
  t.lines = lines;
  t.origin[0] = x, t.origin[1] = y;
  t.radius_angle = angle;
  parts->push_back(std::move(t));
}

void line_part(std::vector<nxk_ann_part>* parts, int form, std::vector<double> segs) {
  if (segs.empty()) return;
  nxk_ann_part l;
  l.type = UF_DRF_ANN_LINE_TYPE;
  l.form = form;
  l.origin[0] = segs[0], l.origin[1] = segs[1];
  l.segs = std::move(segs);
  parts->push_back(std::move(l));
}

// An arrow of arrowhead type `form` at (x, y) pointing along `angle` (radians).
void arrow_part(std::vector<nxk_ann_part>* parts, int form, double x, double y, double angle) {
  nxk_ann_part a;
  a.type = UF_DRF_ANN_ARROW_TYPE;
  a.form = form;
  a.origin[0] = x, a.origin[1] = y;
  a.radius_angle = angle;
  parts->push_back(std::move(a));
}

void arc_part(std::vector<nxk_ann_part>* parts, double x, double y, double r) {
  nxk_ann_part a;
  a.type = UF_DRF_ANN_ARC_TYPE;
  a.origin[0] = x, a.origin[1] = y;
  a.radius_angle = r;
  parts->push_back(std::move(a));
}

int type_rank(int type) {
  return type == UF_DRF_ANN_LINE_TYPE ? 0 : type == UF_DRF_ANN_ARC_TYPE ? 1
                                          : type == UF_DRF_ANN_TEXT_TYPE ? 2 : 3;
}

// The part an ann_data names: 0 or a status.
int part_of(const int ann_data[NXK_ANN_DATA], nxk_ann_part* out) {
  if (!ann_data) return NXK_ERR_INVALID_ARG;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(ann_data[0], &o, &p)) return s;
  const std::vector<nxk_ann_part> all = nxk_drf_layout(*p, *o);
  const int i = ann_data[1];
  if (i < 0 || i >= static_cast<int>(all.size()) || all[static_cast<size_t>(i)].type != ann_data[2])
    return NXK_ERR_INVALID_ARG;
  *out = all[static_cast<size_t>(i)];
  return 0;
}

}  // namespace

// ---- text look and glyphs ----

nxk_text_look nxk_drf_look(const nxk_object& o, bool appended) {
  const nxk_drf_prefs& s = o.drf->prefs;
  const bool dimension = o.type == UF_dimension_type;
  // Groups: dimension text MPI 79-81 / MPR 33-36, appended MPI 85-87 / MPR 41-44, drafting
  // aid MPI 88-90 / MPR 45-48 (counted from 1).
  const int mpi = appended ? 84 : dimension ? 78 : 87;
  const int mpr = appended ? 40 : dimension ? 32 : 44;
  nxk_text_look l;
  l.size = s.mpr[mpr];
  l.aspect = s.mpr[mpr + 1];
  l.gap = s.mpr[mpr + 2];
  l.spacing = s.mpr[mpr + 3];
  l.angle = s.mpr[3];
  l.font = s.mpi[mpi + 1] < 1 ? 1 : s.mpi[mpi + 1];
  return l;
}

std::vector<std::string> nxk_drf_glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '<') {
      const size_t close = row.find('>', i + 1);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(row[i]);
    size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (b >= 0xF8) n = 1;
    for (size_t k = 1; k < n; ++k)
      if (i + k >= row.size() || (static_cast<unsigned char>(row[i + k]) & 0xC0) != 0x80) n = 1;
    out.push_back(row.substr(i, n));
    i += n - 1;
  }
  return out;
}

double nxk_drf_row_width(const std::string& row, const nxk_text_look& l) {
  const double n = static_cast<double>(nxk_drf_glyphs(row).size());
  if (n == 0) return 0.0;
  const double w = l.size * l.aspect;
  return n * w + (n - 1) * l.gap * w;
}

nxk_text_frame nxk_drf_text_frame(const nxk_object& o, const std::vector<std::string>& rows,
                                  const nxk_text_look& l) {
  nxk_text_frame f;
  for (const std::string& r : rows) {
    f.starts.push_back(nxk_drf_row_width(r, l));
    f.length = std::max(f.length, f.starts.back());
  }
  const double k = static_cast<double>(rows.size());
  f.pitch = l.size * (1 + l.spacing);
  f.height = rows.empty() ? 0.0 : k * l.size + (k - 1) * l.size * l.spacing;
  f.top = l.size;
  double align = 0;
  const int site = o.drf->prefs.mpi[30];
  if (o.drf->kind == NXK_DRF_NOTE && site >= 1 && site <= 9) {
    f.left = -0.5 * ((site - 1) % 3) * f.length;
    f.top = 0.5 * ((site - 1) / 3) * f.height;
    const int a = o.drf->prefs.mpi[10];
    align = a == 2 ? 0.5 : a == 3 ? 1.0 : 0.0;
  }
  for (double& s : f.starts) s = f.left + align * (f.length - s);
  return f;
}

void nxk_drf_frame_point(const nxk_object& o, const nxk_text_look& l, double u, double v,
                         double out[2]) {
  const double a = l.angle * k_pi / 180.0, c = std::cos(a), s = std::sin(a);
  out[0] = o.drf->origin[0] + u * c - v * s;
  out[1] = o.drf->origin[1] + u * s + v * c;
}

// ---- layout ----

int nxk_drf_arrow_type(const nxk_drf& d) {
  const int t = d.prefs.mpi[29];
  return t >= 1 && t <= 7 ? t : 1;
}

std::vector<nxk_ann_part> nxk_drf_layout(const nxk_part& p, const nxk_object& o) {
  std::vector<nxk_ann_part> parts;
  const nxk_drf& d = *o.drf;
  const double ox = d.origin[0], oy = d.origin[1];
  const nxk_text_look look = nxk_drf_look(o, false);
  const double* r = d.reals.data();
  const std::vector<std::string> rows = nxk_drf_value_rows(p, o);
  const int head = nxk_drf_arrow_type(d);
  switch (d.kind) {
    case NXK_DRF_HORIZONTAL:
      line_part(&parts, UF_DRF_ANN_EXTENSION_LINE_FORM, {r[0], r[1], r[0], oy, r[3], r[4], r[3], oy});
      line_part(&parts, UF_DRF_ANN_DIMENSION_LINE_FORM, {r[0], oy, r[3], oy});
      break;
    case NXK_DRF_VERTICAL:
      line_part(&parts, UF_DRF_ANN_EXTENSION_LINE_FORM, {r[0], r[1], ox, r[1], r[3], r[4], ox, r[4]});
      line_part(&parts, UF_DRF_ANN_DIMENSION_LINE_FORM, {ox, r[1], ox, r[4]});
      break;
    case NXK_DRF_PARALLEL:
    case NXK_DRF_PERPENDICULAR:
    case NXK_DRF_CYLINDRICAL:
    case NXK_DRF_CONCIR:
    case NXK_DRF_RADIUS:
    case NXK_DRF_DIAMETER:
    case NXK_DRF_HOLE:
      line_part(&parts, UF_DRF_ANN_DIMENSION_LINE_FORM, {r[0], r[1], r[3], r[4]});
      break;
    case NXK_DRF_ARCLENGTH:
      arc_part(&parts, r[3], r[4], std::hypot(ox - r[3], oy - r[4]));
      break;
    case NXK_DRF_ANGULAR:
      arc_part(&parts, r[6], r[7], std::hypot(ox - r[6], oy - r[7]));
      break;
    case NXK_DRF_ORDDIMENSION:
      if (!d.datums.empty()) {
        double q[3] = {0, 0, 0};
        const auto it = p.objects.find(d.datums[0].object);
        if (d.datums[0].assoc == UF_DRF_dwg_pos) q[0] = d.datums[0].pos[0], q[1] = d.datums[0].pos[1];
        else if (it != p.objects.end()) nxk_drf_assoc_point(p, *it->second, d.datums[0].assoc, d.datums[0].modifier, q);
        line_part(&parts, UF_DRF_ANN_DIMENSION_LINE_FORM, {q[0], q[1], ox, oy});
        arrow_part(&parts, head, q[0], q[1], std::atan2(q[1] - oy, q[0] - ox));
      }
      break;
    case NXK_DRF_CROSSHATCH:
      line_part(&parts, 0, d.reals);
      break;
    case NXK_DRF_ASSORTPART_DIM:
    case NXK_DRF_ASSORTPART_AID: {
      // ints: counts of arcs, arrows, lines, texts; arrow types; segment counts.
      const int na = d.ints[0], nw = d.ints[1], nl = d.ints[2];
      size_t at = 0, ii = 4;
      std::vector<nxk_ann_part> arcs, arrows, lines;
      for (int i = 0; i < na; ++i, at += 5) arc_part(&arcs, r[at], r[at + 1], r[at + 2]);
      for (int i = 0; i < nw; ++i, at += 3, ++ii) arrow_part(&arrows, d.ints[ii], r[at], r[at + 1], r[at + 2]);
      for (int i = 0; i < nl; ++i, ++ii) {
        const size_t n = static_cast<size_t>(d.ints[ii]) * 4;
        line_part(&lines, UF_DRF_ANN_DIMENSION_LINE_FORM, std::vector<double>(d.reals.begin() + static_cast<long>(at),
                                              d.reals.begin() + static_cast<long>(at + n)));
        at += n;
      }
      parts.insert(parts.end(), lines.begin(), lines.end());
      parts.insert(parts.end(), arcs.begin(), arcs.end());
      for (size_t i = 0; i < d.rows.size(); ++i, at += 2)
        text_part(&parts, UF_DRF_ANN_VALUE_FORM, {d.rows[i]}, r[at], r[at + 1], look.angle);
      parts.insert(parts.end(), arrows.begin(), arrows.end());
      return parts;
    }
    case NXK_DRF_UD_SYMBOL:  // drawn by its own strokes, not annotation parts
    case NXK_TAB_NOTE:       // tables: their cells' texts are rendered one by one
    case NXK_TAB_SECTION:
    case NXK_TAB_ROW:
    case NXK_TAB_COLUMN:
    case NXK_TAB_CELL: return parts;
    case NXK_DRF_CENTERLINE:
      line_part(&parts, 0, {r[0], r[1], r[3], r[4]});
      return parts;
    case NXK_DRF_LABEL:
    case NXK_DRF_WELD:
    case NXK_DRF_GDT_SYMBOL:
    case NXK_DRF_ID_SYMBOL:
      if (d.kind != NXK_DRF_ID_SYMBOL || d.ints[1]) line_part(&parts, UF_DRF_ANN_LEADER_FORM, {ox, oy, r[0], r[1]});
      break;
    default: break;
  }
  // Texts: the object's rows, their part at the box's left on the first row's base line,
  // then the appended texts around them.
  {
    const nxk_text_frame f = nxk_drf_text_frame(o, rows, look);
    double at[2];
    nxk_drf_frame_point(o, look, f.left, f.top - look.size, at);
    text_part(&parts, UF_DRF_ANN_VALUE_FORM, rows, at[0], at[1], look.angle);
  }
  const nxk_text_look app = nxk_drf_look(o, true);
  const double pitch = app.size * (1 + app.spacing);
  double value_width = 0;
  for (const std::string& row : rows) value_width = std::max(value_width, nxk_drf_row_width(row, look));
  const double vpitch = look.size * (1 + look.spacing);
  for (const nxk_drf_appended& a : d.appended) {
    double width = 0;
    for (const std::string& row : a.lines) width = std::max(width, nxk_drf_row_width(row, app));
    const double gap = app.gap * app.size * app.aspect;
    double x = ox, y = oy;
    switch (a.location) {
      case UF_DRF_APPENDED_BEFORE: x = ox - width - gap; break;
      case UF_DRF_APPENDED_AFTER: x = ox + value_width + gap; break;
      case UF_DRF_APPENDED_ABOVE: y = oy + pitch * static_cast<double>(a.lines.size()); break;
      default: y = oy - vpitch * static_cast<double>(rows.empty() ? 1 : rows.size()); break;
    }
    text_part(&parts, UF_DRF_ANN_APPENDED_FORM, a.lines, x, y, look.angle);
  }
  // Arrows last.
  switch (d.kind) {
    case NXK_DRF_HORIZONTAL:
      arrow_part(&parts, head, r[0], oy, r[0] < r[3] ? k_pi : 0.0);
      arrow_part(&parts, head, r[3], oy, r[0] < r[3] ? 0.0 : k_pi);
      break;
    case NXK_DRF_VERTICAL:
      arrow_part(&parts, head, ox, r[1], r[1] < r[4] ? -k_pi / 2 : k_pi / 2);
      arrow_part(&parts, head, ox, r[4], r[1] < r[4] ? k_pi / 2 : -k_pi / 2);
      break;
    case NXK_DRF_RADIUS:
    case NXK_DRF_ARCLENGTH:
      arrow_part(&parts, head, r[0], r[1], std::atan2(r[1] - r[4], r[0] - r[3]));
      break;
    case NXK_DRF_LABEL:
    case NXK_DRF_WELD:
    case NXK_DRF_GDT_SYMBOL:
      arrow_part(&parts, head, r[0], r[1], std::atan2(r[1] - oy, r[0] - ox));
      break;
    case NXK_DRF_PARALLEL:
    case NXK_DRF_PERPENDICULAR:
    case NXK_DRF_CYLINDRICAL:
    case NXK_DRF_CONCIR:
    case NXK_DRF_DIAMETER:
    case NXK_DRF_HOLE:
    case NXK_DRF_ANGULAR:
      arrow_part(&parts, head, r[0], r[1], std::atan2(r[1] - r[4], r[0] - r[3]));
      arrow_part(&parts, head, r[3], r[4], std::atan2(r[4] - r[1], r[3] - r[0]));
      break;
    default: break;
  }
  return parts;
}

// ---- notes, labels, symbols ----

int UF_DRF_create_note(int n, char* const rows[], const double origin[3], int orientation,
                       tag_t* note) {
  if (note) *note = 0;
  nxk_call c("UF_DRF_create_note");
  c.num(n);
  for (int i = 0; rows && i < n && i < 100; ++i) c.arg(rows[i] ? rows[i] : "(null)");
  nxk_part* p = nullptr;
  if (int s = begin_create(c, &p)) return c.done(s);
  nxk_drf d;
  if (!note || !finite3(origin) || orientation != 0) return c.done(NXK_ERR_INVALID_ARG);
  if (int s = take_rows(n, rows, &d.rows)) return c.done(s);
  nxk_object* o = nxk_drf_add(p, NXK_DRF_NOTE);
  d.kind = NXK_DRF_NOTE;
  d.prefs = o->drf->prefs;
  d.ints = {orientation, nxk_state().text_mode};
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *note = o->tag;
  return c.done(0);
}

int UF_DRF_create_label(int n, char* const rows[], const double origin[3], int attach,
                        const nx_drf_object* object, const double leader[3], tag_t* label) {
  if (attach < 1 || attach > 3) {
    if (label) *label = 0;
    nxk_call c("UF_DRF_create_label");
    c.num(n).num(attach);
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  return create_leadered("UF_DRF_create_label", NXK_DRF_LABEL, n, rows, origin, {attach}, object,
                         leader, label);
}

int UF_DRF_create_gdt_symbol(int n, char* const rows[], const double origin[3], int leader_type,
                             int attach, const nx_drf_object* object, const double leader[3],
                             int frame_corner, tag_t* symbol) {
  if (leader_type < 0 || leader_type > 1 || attach < 1 || attach > 3 || frame_corner < 0 ||
      frame_corner > 4) {
    if (symbol) *symbol = 0;
    nxk_call c("UF_DRF_create_gdt_symbol");
    c.num(n).num(leader_type).num(attach).num(frame_corner);
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  return create_leadered("UF_DRF_create_gdt_symbol", NXK_DRF_GDT_SYMBOL, n, rows, origin,
                         {leader_type, attach, frame_corner}, object, leader, symbol);
}

int UF_DRF_create_id_symbol(int type, const char* upper, const char* lower,
                            const double origin[3], int leader_mode, int attach, tag_t object,
                            const double leader[3], tag_t* symbol) {
  if (symbol) *symbol = 0;
  nxk_call c("UF_DRF_create_id_symbol", object);
  c.num(type).arg(upper ? upper : "(null)").arg(lower ? lower : "(null)").num(leader_mode);
  nxk_part* p = nullptr;
  if (int s = begin_create(c, &p)) return c.done(s);
  if (!symbol || type < 1 || type > 10 || !upper || !lower || std::strlen(upper) > NXK_MAX_TEXT ||
      std::strlen(lower) > NXK_MAX_TEXT || !finite3(origin) || leader_mode < 0 ||
      leader_mode > 1 || attach < 0 || attach > 3 || (leader_mode && !finite3(leader)))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  d.datums.resize(1);
  d.datums[0].assoc = UF_DRF_dwg_pos;
  if (leader_mode) {
    nx_drf_object in;
    in.object_tag = object;
    in.object_assoc_type = object ? UF_DRF_end_point : UF_DRF_dwg_pos;
    if (int s = nxk_drf_datum_of(*p, in, &d.datums[0])) return c.done(s);
  }
  nxk_object* o = nxk_drf_add(p, NXK_DRF_ID_SYMBOL);
  d.kind = NXK_DRF_ID_SYMBOL;
  d.prefs = o->drf->prefs;
  d.ints = {type, leader_mode, attach};
  d.rows = {upper, lower};
  d.reals = {leader_mode ? leader[0] : origin[0], leader_mode ? leader[1] : origin[1],
             leader_mode ? leader[2] : origin[2]};
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *symbol = o->tag;
  return c.done(0);
}

// ---- texts ----

nx_drf_draft_aid_text_info* nxk_drf_text_infos(const nxk_part& p, const nxk_object& o, int* n) {
  std::vector<nxk_ann_part> texts;
  for (nxk_ann_part& a : nxk_drf_layout(p, o))
    if (a.type == UF_DRF_ANN_TEXT_TYPE) texts.push_back(std::move(a));
  auto* out = static_cast<nx_drf_draft_aid_text_info*>(
      nxk_alloc(sizeof(nx_drf_draft_aid_text_info) * (texts.empty() ? 1 : texts.size())));
  for (size_t i = 0; i < texts.size(); ++i) {
    const nxk_ann_part& a = texts[i];
    const nxk_text_look l = nxk_drf_look(o, a.form == UF_DRF_ANN_APPENDED_FORM);
    nx_drf_draft_aid_text_info& t = out[i];
    t = nx_drf_draft_aid_text_info{};
    t.text_type = a.form;
    t.num_lines = static_cast<int>(a.lines.size());
    t.text = static_cast<char**>(nxk_alloc(sizeof(char*) * a.lines.size()));
    for (size_t k = 0; k < a.lines.size(); ++k) {
      t.text[k] = nxk_strdup(a.lines[k]);
      t.length = std::max(t.length, nxk_drf_row_width(a.lines[k], l));
    }
    t.origin[0] = a.origin[0], t.origin[1] = a.origin[1], t.origin[2] = o.drf->origin[2];
    t.size = l.size;
    t.aspect_ratio = l.aspect;
    t.gap = l.gap;
    t.line_spacing = l.spacing;
    t.angle = l.angle;
    t.text_font = l.font;
    const double k = static_cast<double>(a.lines.size());
    t.height = k * l.size + (k - 1) * l.size * l.spacing;
  }
  *n = static_cast<int>(texts.size());
  return out;
}

void nxk_drf_free_text_infos(int n, nx_drf_draft_aid_text_info* info) {
  if (!info) return;
  for (int i = 0; i < n; ++i) UF_free_string_array(info[i].num_lines, info[i].text);
  UF_free(info);
}

int UF_DRF_ask_draft_aid_text_info(tag_t object, int* n, nx_drf_draft_aid_text_info** info) {
  if (n) *n = 0;
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_draft_aid_text_info", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (!n || !info) return c.done(NXK_ERR_INVALID_ARG);
  *info = nxk_drf_text_infos(*p, *o, n);
  return c.done(0);
}

int UF_DRF_free_text(int n, nx_drf_draft_aid_text_info** info) {
  nxk_call c("UF_DRF_free_text");
  c.num(n);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info || n < 0) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf_free_text_infos(n, *info);
  *info = nullptr;
  return c.done(0);
}

int UF_DRF_ask_origin(tag_t object, double origin[3]) {
  if (origin) origin[0] = origin[1] = origin[2] = 0;
  nxk_call c("UF_DRF_ask_origin", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (!origin) return c.done(NXK_ERR_INVALID_ARG);
  for (int i = 0; i < 3; ++i) origin[i] = o->drf->origin[i];
  return c.done(0);
}

int UF_DRF_render_text(tag_t part, tag_t object, int n, char* const lines[],
                       const nx_drf_draft_aid_text_info* entry,
                       const nx_drf_render_callbacks* cb, void* data) {
  nxk_call c("UF_DRF_render_text", object);
  c.tag(part).tag(object).num(n);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (p != nxk_part_of_tag(part)) return c.done(NXK_ERR_BAD_TAG);
  if (!entry || !cb || n < 0 || (n && !lines)) return c.done(NXK_ERR_INVALID_ARG);
  for (int i = 0; i < n; ++i)
    if (!lines[i]) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<double> script;
  if (nxk_take_answer("UF_DRF_render_text", &script)) {
    nxk_play_pen_script(script, cb, data);
    return c.done(0);
  }
  const double h = entry->size, w = entry->size * entry->aspect_ratio;
  const double advance = w * (1 + entry->gap), pitch = h * (1 + entry->line_spacing);
  // The rows given aligned in their box as the object's layout aligns its rows.
  nxk_text_look look = nxk_drf_look(*o, entry->text_type == UF_DRF_ANN_APPENDED_FORM);
  look.size = entry->size, look.aspect = entry->aspect_ratio, look.gap = entry->gap;
  look.spacing = entry->line_spacing;
  const nxk_text_frame f = nxk_drf_text_frame(*o, std::vector<std::string>(lines, lines + n), look);
  int flag = 1;
  if (cb->set_cfw) cb->set_cfw(o->color, entry->text_font, o->width, data);
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (cb->push_orientation) cb->push_orientation(m, data);
  for (int i = 0; i < n; ++i) {
    if (cb->begin_line) cb->begin_line(data);
    double x = entry->origin[0] + f.starts[static_cast<size_t>(i)] - f.left;
    const double y = entry->origin[1] - pitch * i, z = entry->origin[2];
    for (const std::string& g : nxk_drf_glyphs(lines[i])) {
      if (g != " ") {
        double at[3] = {x, y, z};
        if (cb->draw_char) cb->draw_char(at, g[0], data);
        const double box[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        for (int k = 0; k < 5; ++k) {
          double q[3] = {box[k][0], box[k][1], z};
          auto* f = k == 0 ? cb->set_to_position : cb->draw_to_position;
          if (f) f(q, &flag, data);
        }
      }
      x += advance;
    }
    if (cb->end_line) cb->end_line(data);
  }
  if (cb->pop_orientation) cb->pop_orientation(data);
  return c.done(0);
}

// ---- annotation data ----

int UF_DRF_ask_ann_data(tag_t* annotation, const int mask[4], int* cycle,
                        int ann_data[NXK_ANN_DATA], int* type, int* form, int* count,
                        double origin[2], double* radius_angle) {
  const int in = cycle ? *cycle : 0;
  if (ann_data) std::memset(ann_data, 0, sizeof(int) * NXK_ANN_DATA);
  if (type) *type = 0;
  if (form) *form = 0;
  if (count) *count = 0;
  if (origin) origin[0] = origin[1] = 0;
  if (radius_angle) *radius_angle = 0;
  nxk_call c("UF_DRF_ask_ann_data", annotation ? *annotation : 0);
  c.tag(annotation ? *annotation : 0).num(in);
  if (cycle) *cycle = 0;
  if (int s = nxk_begin(c)) return c.done(s);
  if (!annotation || !mask || !cycle || !ann_data || !type || !form || !count || !origin ||
      !radius_angle || in < 0)
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(*annotation, &o, &p)) return c.done(s);
  for (int i = 0; i < 4; ++i)
    if (mask[i] != 0 && mask[i] != 1) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<nxk_ann_part> all = nxk_drf_layout(*p, *o);
  int seen = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const nxk_ann_part& a = all[i];
    if (!mask[type_rank(a.type)]) continue;
    if (++seen <= in) continue;
    *cycle = seen;
    ann_data[0] = o->tag;
    ann_data[1] = static_cast<int>(i);
    ann_data[2] = a.type;
    ann_data[3] = a.form;
    *type = a.type;
    *form = a.form;
    *count = a.type == UF_DRF_ANN_LINE_TYPE ? static_cast<int>(a.segs.size() / 4)
             : a.type == UF_DRF_ANN_TEXT_TYPE ? static_cast<int>(a.lines.size()) : 1;
    ann_data[4] = *count;
    // An arrow part names its arrow: 1 for the object's first arrow, 2 for the second ...
    if (a.type == UF_DRF_ANN_ARROW_TYPE) {
      int id = 0;
      for (size_t j = 0; j <= i; ++j) id += all[j].type == UF_DRF_ANN_ARROW_TYPE ? 1 : 0;
      ann_data[4] = id;
    }
    origin[0] = a.origin[0], origin[1] = a.origin[1];
    *radius_angle = a.radius_angle;
    break;
  }
  return c.done(0);
}

int UF_DRF_ask_ann_line_seg_ends(int segment, const int ann_data[NXK_ANN_DATA], double start[2],
                                 double end[2]) {
  if (start) start[0] = start[1] = 0;
  if (end) end[0] = end[1] = 0;
  nxk_call c("UF_DRF_ask_ann_line_seg_ends", ann_data ? ann_data[0] : 0);
  c.num(segment);
  if (int s = nxk_begin(c)) return c.done(s);
  // A crosshatch's lines are read in place: a walk over many lines stays linear.
  nxk_object* h = nullptr;
  nxk_part* hp = nullptr;
  if (ann_data && start && end && !nxk_drf_object_of(ann_data[0], &h, &hp) &&
      h->drf->kind == NXK_DRF_CROSSHATCH && ann_data[1] == 0 && ann_data[2] == UF_DRF_ANN_LINE_TYPE &&
      !h->drf->reals.empty()) {
    const std::vector<double>& r = h->drf->reals;
    if (segment < 1 || static_cast<size_t>(segment) > r.size() / 4) return c.done(NXK_ERR_INVALID_ARG);
    const size_t k = static_cast<size_t>(segment - 1) * 4;
    start[0] = r[k], start[1] = r[k + 1], end[0] = r[k + 2], end[1] = r[k + 3];
    return c.done(0);
  }
  nxk_ann_part a;
  if (int s = part_of(ann_data, &a)) return c.done(s);
  if (!start || !end || a.type != UF_DRF_ANN_LINE_TYPE || segment < 1 ||
      segment > static_cast<int>(a.segs.size() / 4))
    return c.done(NXK_ERR_INVALID_ARG);
  const size_t k = static_cast<size_t>(segment - 1) * 4;
  start[0] = a.segs[k], start[1] = a.segs[k + 1], end[0] = a.segs[k + 2], end[1] = a.segs[k + 3];
  return c.done(0);
}

int uc5574(int line, const int ann_data[NXK_ANN_DATA], char text[NXK_TEXT_BUFSIZE], int* length) {
  if (text) text[0] = 0;
  if (length) *length = 0;
  nxk_call c("uc5574", ann_data ? ann_data[0] : 0);
  c.num(line);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ann_part a;
  if (int s = part_of(ann_data, &a)) return c.done(s);
  if (!text || !length || a.type != UF_DRF_ANN_TEXT_TYPE || line < 1 ||
      line > static_cast<int>(a.lines.size()))
    return c.done(NXK_ERR_INVALID_ARG);
  const std::string& row = a.lines[static_cast<size_t>(line - 1)];
  std::snprintf(text, NXK_TEXT_BUFSIZE, "%s", row.c_str());
  // The length in 64ths of the character width: glyphs and the gaps between them.
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  nxk_drf_object_of(ann_data[0], &o, &p);
  const nxk_text_look l = nxk_drf_look(*o, a.form == UF_DRF_ANN_APPENDED_FORM);
  const double w = l.size * l.aspect;
  *length = w > 0 ? static_cast<int>(std::lround(64.0 * nxk_drf_row_width(row, l) / w)) : 0;
  return c.done(0);
}
