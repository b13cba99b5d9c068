// Importing a part file's modelling objects into the work part and exporting objects into
// another part: copies with their matrices, placed and turned into the target's units.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_exchange.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/parasolid/ki.h"

namespace {

bool drawing_named(const nxk_part& p, const std::string& name) {
  for (const auto& kv : p.objects)
    if (kv.second->alive && kv.second->type == UF_drawing_type && kv.second->name == name) return true;
  return false;
}

// p -> A p + t in the target's units, A = k R (R rows, k the length factor).
struct placement {
  double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double k = 1.0;
  double t[3] = {0, 0, 0};
  void point(const double* in, double* out) const {
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = k * (R[3 * i] * in[0] + R[3 * i + 1] * in[1] + R[3 * i + 2] * in[2]) + t[i];
    std::copy(q, q + 3, out);
  }
  void direction(const double* in, double* out) const {
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = R[3 * i] * in[0] + R[3 * i + 1] * in[1] + R[3 * i + 2] * in[2];
    std::copy(q, q + 3, out);
  }
  // A weighted pole (x w, y w, z w, w).
  void pole(double* p) const {
    const double w = p[3];
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = k * (R[3 * i] * p[0] + R[3 * i + 1] * p[1] + R[3 * i + 2] * p[2]) + t[i] * w;
    std::copy(q, q + 3, p);
  }
};

// The kinds an import brings and an export may carry.
bool modelling_kind(const nxk_object& o) {
  switch (o.type) {
    case UF_point_type:
    case UF_line_type:
    case UF_circle_type:
    case UF_conic_type:
    case UF_spline_type:
    case UF_bsurface_type:
    case UF_coordinate_system_type:
    case UF_plane_type:
    case UF_faceted_model_type:
    case UF_datum_axis_type:
    case UF_datum_plane_type: return !o.geom.kind.empty();
    case UF_solid_type: return o.subtype == UF_solid_body_subtype && o.ps_body;
    default: return false;
  }
}

// Types made by the drafting routines (notes, labels, dimensions, GD&T).
bool drafting_type(int type) {
  return type == UF_drafting_entity_type || type == UF_dimension_type || type == 248 || type == 251;
}

bool transferable_type(int type) {
  switch (type) {
    case UF_point_type: case UF_line_type: case UF_circle_type: case UF_conic_type:
    case UF_spline_type: case UF_bsurface_type: case UF_coordinate_system_type:
    case UF_plane_type: case UF_faceted_model_type: case UF_datum_axis_type:
    case UF_datum_plane_type: case UF_solid_type: case UF_matrix_type: case UF_drawing_type:
    case UF_view_type: case UF_group_type:
      return true;
    default: return drafting_type(type);
  }
}

// The first "SHT1_<n>" that names neither a drawing nor a sheet view of the part.
std::string clash_name(nxk_part* p) {
  for (int n = 1;; ++n) {
    const std::string name = "SHT1_" + std::to_string(n);
    if (!drawing_named(*p, name) && !nxk_view_named(p, name + "@0")) return name;
  }
}

struct copier {
  nxk_part* src = nullptr;
  nxk_part* dst = nullptr;
  placement pl;
  bool keep_layers = true;
  std::map<int, int> pids;  // source pid -> target pid
  std::string renamed;      // the name of the drawing being made, when its own is taken

  // The target pid of source object `pid` (copied if need be): 0 with it, or a status.
  int copy(int pid, int* out) {
    auto done = pids.find(pid);
    if (done != pids.end()) return *out = done->second, 0;
    auto it = src->objects.find(pid);
    if (it == src->objects.end() || !it->second->alive) return NXK_ERR_NOT_ALIVE;
    const nxk_object& o = *it->second;
    if (o.type == UF_view_type) return view(o, out);
    nxk_object* n = nullptr;
    if (int s = make(o, &n)) return s;
    n->name = o.name;
    if (o.type == UF_drawing_type) {
      n->name = renamed.empty() ? o.name : renamed;
      renamed.clear();
    }
    n->color = o.color;
    n->font = o.font;
    n->width = o.width;
    n->blank = o.blank;
    if (keep_layers) n->layer = o.layer;
    n->attrs = o.attrs;
    pids[pid] = n->pid;
    *out = n->pid;
    // A view-dependent object stays dependent on the copy of its view.
    auto dep = src->views.dependent.find(pid);
    if (dep != src->views.dependent.end()) {
      int v = 0;
      if (copy(dep->second, &v) == 0) nxk_views(dst).dependent[n->pid] = v;
    }
    return 0;
  }

  // The target pid of a source reference, copying what an export carries along (views,
  // drawings, drafting objects); 0 for anything else not copied yet.
  int ref(int pid) {
    if (!pid) return 0;
    auto done = pids.find(pid);
    if (done != pids.end()) return done->second;
    auto it = src->objects.find(pid);
    if (it == src->objects.end() || !it->second->alive) return 0;
    const int t = it->second->type;
    int out = 0;
    if ((t == UF_view_type || t == UF_drawing_type || drafting_type(t)) && copy(pid, &out) == 0) return out;
    return 0;
  }

  // A view: a sheet view is its drawing's (copied with it); a member or section view goes
  // onto the copy of its drawing, from the target's view of its source's name (copied when
  // the target has none); a modelling view is the target's of its name, else a copy.
  int view(const nxk_object& o, int* out) {
    nxk_views(src);
    const nxk_view* v = nxk_view_of(src, &o);
    if (!v) return NXK_ERR_WRONG_TYPE;
    nxk_views(dst);
    if (v->kind == NXK_VIEW_SHEET) {
      int d = 0;
      if (int s = copy(v->drawing, &d)) return s;
      auto done = pids.find(o.pid);
      if (done == pids.end()) return NXK_ERR_INVALID_ARG;
      return *out = done->second, 0;
    }
    nxk_view data = *v;
    if (v->drawing) {
      if (int s = copy(v->drawing, &data.drawing)) return s;
    } else if (nxk_object* same = nxk_view_named(dst, o.name)) {
      pids[o.pid] = same->pid;
      return *out = same->pid, 0;
    }
    if (v->source) {
      auto sit = src->objects.find(v->source);
      if (sit == src->objects.end()) return NXK_ERR_INVALID_ARG;
      if (nxk_object* same = nxk_view_named(dst, sit->second->name)) data.source = same->pid;
      else if (int s = copy(v->source, &data.source)) return s;
    }
    if (nxk_view_named(dst, o.name)) return NXK_ERR_NOT_TRANSFERABLE;
    nxk_object* n = nxk_add_view(dst, o.name, o.subtype, data);
    n->layer = o.layer;
    n->attrs = o.attrs;
    nxk_view_state& vs = nxk_views(dst);
    vs.members_made = std::max(vs.members_made, src->views.members_made);
    pids[o.pid] = n->pid;
    return *out = n->pid, 0;
  }

  // A matrix's rows turned by R.
  const double* matrix_rows(int dst_pid) { return nxk_matrix_of(*dst, dst_pid); }

  int make(const nxk_object& o, nxk_object** made) {
    if (o.type == UF_matrix_type) {
      double rows[9];
      for (int r = 0; r < 3; ++r) pl.direction(o.geom.reals.data() + 3 * r, rows + 3 * r);
      *made = nxk_add_matrix(dst, rows);
      return 0;
    }
    if (o.type == UF_drawing_type) {
      // A drawing whose name (or sheet view's name) the target holds already comes in as
      // "SHT1_<n>".
      if (drawing_named(*dst, o.name) || nxk_view_named(dst, o.name + "@0")) renamed = clash_name(dst);
      const std::string name = renamed.empty() ? o.name : renamed;
      *made = nxk_add_object(dst, o.type, o.subtype);
      (*made)->drawing = o.drawing;
      // Its sheet view goes along, with the source sheet's layers and settings.
      nxk_view sheet;
      int sheet_pid = 0;
      for (const auto& kv : nxk_views(src).views)
        if (kv.second.kind == NXK_VIEW_SHEET && kv.second.drawing == o.pid) {
          sheet = kv.second;
          sheet_pid = kv.first;
        }
      sheet.kind = NXK_VIEW_SHEET;
      sheet.drawing = (*made)->pid;
      nxk_views(dst);
      nxk_object* v = nxk_add_view(dst, name + "@0", NXK_VIEW_SHEET, sheet);
      if (sheet_pid) pids[sheet_pid] = v->pid;
      return 0;
    }
    if (o.drf) {
      nxk_drf d = *o.drf;
      d.view = ref(d.view);
      for (nxk_drf_datum& t : d.datums) {
        t.object = ref(t.object);
        t.view = ref(t.view);
        t.object2 = ref(t.object2);
      }
      for (int& r : d.refs) r = ref(r);
      *made = nxk_add_object(dst, o.type, o.subtype);
      (*made)->drf = std::make_unique<nxk_drf>(std::move(d));
      return 0;
    }
    if (o.type == UF_section_line_type || o.type == UF_section_segment_type) {
      // A section line goes with its parent, views, segments and their curves.
      auto it = src->r6.sx.find(o.pid);
      if (it == src->r6.sx.end()) return NXK_ERR_NOT_TRANSFERABLE;
      nxk_sx_rec d = it->second;
      *made = nxk_add_object(dst, o.type, o.subtype);
      const int at = (*made)->pid;
      pids[o.pid] = at;
      int to = 0;
      d.view = d.view && copy(d.view, &to) == 0 ? to : 0;
      for (int& r : d.refs) r = r && copy(r, &to) == 0 ? to : 0;
      dst->r6.sx[at] = std::move(d);
      return 0;
    }
    if (o.type == UF_group_type) {
      // Its members that the export carries.
      std::vector<int> members;
      for (int m : o.members)
        if (const int to = ref(m)) members.push_back(to);
      *made = nxk_add_object(dst, o.type, o.subtype);
      (*made)->members = std::move(members);
      return 0;
    }
    if (o.ps_body) return body(o, made);
    nxk_geom g = o.geom;
    g.refs.clear();
    double* r = g.reals.data();
    const std::string& k = g.kind;
    if (k == "ARC" || k == "CONIC" || k == "CSYS") {
      int m = 0;
      if (o.geom.refs.size() != 1 || copy(o.geom.refs[0], &m)) return NXK_ERR_INVALID_ARG;
      g.refs.push_back(m);
      const double* M = matrix_rows(m);
      if (!M) return NXK_ERR_INVALID_ARG;
      // A centre in the matrix's axes: k c + M' t.
      auto centre = [&](double* c) {
        for (int i = 0; i < 3; ++i)
          c[i] = pl.k * c[i] + M[3 * i] * pl.t[0] + M[3 * i + 1] * pl.t[1] + M[3 * i + 2] * pl.t[2];
      };
      if (k == "ARC") {
        centre(r + 2);
        r[5] *= pl.k;
      } else if (k == "CONIC") {
        centre(r + 3);
        r[6] *= pl.k;
        r[7] *= pl.k;
      } else {
        pl.point(r, r);
      }
    } else if (k == "POINT") {
      pl.point(r, r);  // a smart point's scalars stay behind
    } else if (k == "LINE") {
      pl.point(r, r);
      pl.point(r + 3, r + 3);
    } else if (k == "PLANE" || k == "DPLANE" || k == "DAXIS") {
      pl.point(r, r);
      pl.direction(r + 3, r + 3);
      if (k == "DAXIS") r[6] *= pl.k;
    } else if (k == "SPLINE") {
      const size_t n = static_cast<size_t>(g.ints[0]), order = static_cast<size_t>(g.ints[1]);
      for (size_t i = 0; i < n; ++i) pl.pole(r + n + order + 4 * i);
    } else if (k == "BSURF") {
      const size_t knots = static_cast<size_t>(g.ints[0] + g.ints[1] + g.ints[2] + g.ints[3]);
      const size_t poles = static_cast<size_t>(g.ints[0]) * static_cast<size_t>(g.ints[1]);
      for (size_t i = 0; i < poles; ++i) pl.pole(r + knots + 4 * i);
    } else if (k == "FACETS") {
      auto body = o.geom.refs.empty() ? pids.end() : pids.find(o.geom.refs[0]);
      if (body != pids.end()) g.refs.push_back(body->second);
      size_t at = 2, v = 0;
      for (int f = 0; f < g.ints[0]; ++f) {
        const size_t nv = static_cast<size_t>(g.ints[at]);
        const bool normals = g.ints[at + 1] != 0;
        for (size_t i = 0; i < nv; ++i) pl.point(r + v + 3 * i, r + v + 3 * i);
        v += 3 * nv;
        if (normals) {
          for (size_t i = 0; i < nv; ++i) pl.direction(r + v + 3 * i, r + v + 3 * i);
          v += 3 * nv;
        }
        at += 2 + nv;
      }
    } else {
      return NXK_ERR_INVALID_ARG;
    }
    *made = nxk_add_object(dst, o.type, o.subtype);
    (*made)->geom = std::move(g);
    return 0;
  }

  int body(const nxk_object& o, nxk_object** made) {
    int copy_tag = 0, move = 0, err = 0;
    COPYEN(&o.ps_body, &copy_tag, &err);
    const double f = nxk_part_metres(dst), s = pl.k * nxk_part_metres(dst) / nxk_part_metres(src);
    double m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    bool identity = true;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        m[4 * i + j] = s * pl.R[3 * i + j];
        identity = identity && std::fabs(m[4 * i + j] - (i == j ? 1.0 : 0.0)) < 1e-15;
      }
      m[4 * i + 3] = pl.t[i] * f;
      identity = identity && pl.t[i] == 0.0;
    }
    if (!err && !identity) {
      CRETFM(m, &move, &err);
      if (!err) APPTRA(&copy_tag, &move, &err);
      nxk_kernel_delete({move});
    }
    if (err) {
      if (copy_tag) nxk_delete_body(copy_tag);
      return NXK_ERR_INVALID_ARG;
    }
    *made = nxk_add_body(dst, copy_tag);
    (*made)->density = o.density;
    (*made)->density_units = o.density_units;
    (*made)->geom.reals = o.geom.reals;  // the density, when the body has one
    return 0;
  }
};

// The loaded part of `name` or of name + ".prt", or null.
nxk_part* loaded(const std::string& name) {
  if (nxk_part* p = nxk_loaded_part(name)) return p;
  return nxk_loaded_part(name + ".prt");
}

}  // namespace

int UF_PART_import(const char* part_name, const nx_import_part_modes* modes,
                   const double dest_csys[6], const double dest_point[3], double scale,
                   tag_t* group) {
  *group = 0;
  nxk_call c("UF_PART_import");
  c.arg(part_name ? part_name : "(null)").num(modes ? modes->layer_mode : -1).num(scale);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* dst = nxk_work_part();
  if (!dst) return c.done(NXK_ERR_NO_PART);
  if (!part_name || !modes || !dest_csys || !dest_point || !(scale > 0) || !std::isfinite(scale) ||
      !std::isfinite(dest_point[0]) || !std::isfinite(dest_point[1]) || !std::isfinite(dest_point[2]))
    return c.done(NXK_ERR_INVALID_ARG);
  copier cp;
  cp.dst = dst;
  if (nxk_orthonormal_rows(dest_csys, dest_csys + 3, cp.pl.R)) return c.done(NXK_ERR_INVALID_ARG);
  // Columns of the placement are the destination axes: R = rows transposed.
  std::swap(cp.pl.R[1], cp.pl.R[3]);
  std::swap(cp.pl.R[2], cp.pl.R[6]);
  std::swap(cp.pl.R[5], cp.pl.R[7]);
  std::copy(dest_point, dest_point + 3, cp.pl.t);
  nxk_part* src = nxk_loaded_part(part_name);
  tag_t opened = 0;
  if (!src) {
    nx_load_status st;
    if (int s = UF_PART_open_quiet(part_name, &opened, &st)) return c.done(s);
    src = nxk_part_of_tag(opened);
  }
  int status = src == dst ? NXK_ERR_INVALID_ARG : 0;
  std::vector<int> members;
  if (!status) {
    cp.src = src;
    cp.keep_layers = modes->layer_mode == 1;
    cp.pl.k = scale * nxk_part_metres(src) / nxk_part_metres(dst);
    std::vector<int> todo;
    for (const auto& kv : src->objects)
      if (kv.second->alive && modelling_kind(*kv.second)) todo.push_back(kv.first);
    for (int pid : todo) {
      int made = 0;
      if ((status = cp.copy(pid, &made))) break;
      members.push_back(made);
    }
  }
  if (opened) UF_PART_close(opened, 0, 1);
  if (status) return c.done(status);
  nxk_object* g = nxk_add_object(dst, UF_group_type, 0);
  g->members = members;
  *group = g->tag;
  c.tag(g->tag);
  return c.done(0);
}

int UF_OBJ_is_type_transferable(int type, int* transferable) {
  *transferable = 0;
  nxk_call c("UF_OBJ_is_type_transferable");
  c.num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!nxk_type_known(type)) return c.done(NXK_ERR_INVALID_ARG);
  *transferable = transferable_type(type) ? 1 : 0;
  return c.done(0);
}

int UF_PART_export_with_options(const char* new_part_name, int n_objects, const tag_t* objects,
                                const nx_export_options* options) {
  nxk_call c("UF_PART_export_with_options");
  c.arg(new_part_name ? new_part_name : "(null)").num(n_objects);
  for (int i = 0; objects && i < n_objects; ++i) c.tag(objects[i]);
  if (options) c.num(options->new_part).num(options->params_mode).num(options->expression_mode);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!new_part_name || !*new_part_name || n_objects < 0 || (n_objects && !objects) || !options)
    return c.done(NXK_ERR_INVALID_ARG);
  if (options->new_part) return c.done(NXK_ERR_NOT_AVAILABLE);
  nxk_part* src = nullptr;
  std::vector<const nxk_object*> given;
  for (int i = 0; i < n_objects; ++i) {
    nxk_object* o = nullptr;
    nxk_part* p = nullptr;
    if (int s = nxk_object_of(objects[i], &o, &p)) return c.done(s);
    if (o->pid < 0 || (src && p != src)) return c.done(NXK_ERR_INVALID_ARG);
    src = p;
    given.push_back(o);
  }
  if (!src) return c.done(0);
  const std::string name = new_part_name;
  nxk_part* dst = loaded(name);
  tag_t opened = 0;
  if (!dst) {
    std::string file = name;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) file += ".prt";
    nx_load_status st;
    if (int s = UF_PART_open_quiet(file.c_str(), &opened, &st)) return c.done(s);
    dst = nxk_part_of_tag(opened);
  }
  if (dst == src) {
    if (opened) UF_PART_close(opened, 0, 1);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  copier cp;
  cp.src = src;
  cp.dst = dst;
  cp.pl.k = nxk_part_metres(src) / nxk_part_metres(dst);
  int status = 0;
  bool refused = false;
  nxk_views(src);
  for (const nxk_object* o : given) {
    const bool exportable = modelling_kind(*o) || o->type == UF_matrix_type ||
                            o->type == UF_drawing_type || o->type == UF_group_type ||
                            (o->type == UF_view_type && nxk_view_of(src, o)) ||
                            (drafting_type(o->type) && o->drf) ||
                            ((o->type == UF_section_line_type || o->type == UF_section_segment_type) &&
                             src->r6.sx.count(o->pid));
    if (!exportable) {
      refused = true;
      continue;
    }
    int made = 0;
    status = cp.copy(o->pid, &made);
    if (status == NXK_ERR_NOT_TRANSFERABLE) {
      refused = true;
      status = 0;
      continue;
    }
    if (status) break;
  }
  if (opened) {
    // A part that was not loaded is written and closed again.
    nxk_session& ss = nxk_state();
    const tag_t work = ss.work_part;
    ss.work_part = opened;
    if (!status) status = UF_PART_save();
    ss.work_part = work;
    UF_PART_close(opened, 0, 1);
  }
  if (!status && refused) status = NXK_ERR_NOT_TRANSFERABLE;
  return c.done(status);
}
