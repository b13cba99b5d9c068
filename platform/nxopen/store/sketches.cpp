// Sketches: the active sketch, its objects and its constraints; solving is recorded.

#include <cmath>
#include <cstring>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_sketch.h"

namespace {

bool dimensional(int type) { return (type >= 17 && type <= 23) || type == 36; }
bool geometric(int type) { return (type >= 1 && type <= 16) || (type >= 30 && type <= 35); }

// The active sketch's part: 0, or a status.
int active(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  nxk_session& ss = nxk_state();
  if (!ss.sketch_active) return NXK_ERR_NO_SKETCH;
  *p = nxk_part_of_tag(ss.sketch_part);
  return *p ? 0 : NXK_ERR_NO_SKETCH;
}

// The active sketch object itself.
int active_sketch(nxk_call& c, tag_t sketch, nxk_part** p, nxk_object** s) {
  if (int st = active(c, p)) return st;
  if (!nxk_state().sketch || sketch != nxk_state().sketch) return NXK_ERR_NO_SKETCH;
  nxk_part* sp = nullptr;
  if (int st = nxk_object_of(sketch, s, &sp)) return st;
  return (*s)->type == UF_sketch_type ? 0 : NXK_ERR_WRONG_TYPE;
}

bool member(const nxk_object& sketch, int pid) {
  for (size_t i = 0; i < sketch.geom.refs.size(); ++i)
    if (sketch.geom.refs[i] == pid) return true;
  return false;
}

// A point of an object by association (1 end point by modifier, 2 arc centre, 3 tangency as
// the end point): false when it has none.
bool assoc_point(const nxk_part& p, const nxk_object& o, int assoc, int modifier, double q[3]) {
  const std::vector<double>& r = o.geom.reals;
  if (o.geom.kind == "POINT") {
    for (int i = 0; i < 3; ++i) q[i] = r[static_cast<size_t>(i)];
    return true;
  }
  if (o.geom.kind == "LINE") {
    for (int i = 0; i < 3; ++i) q[i] = r[static_cast<size_t>(i + (modifier ? 3 : 0))];
    return true;
  }
  if (o.geom.kind == "ARC" && !o.geom.refs.empty()) {
    const double* m = nxk_matrix_of(p, o.geom.refs[0]);
    if (!m) return false;
    const double a = modifier ? r[1] : r[0];
    for (int i = 0; i < 3; ++i) {
      const double centre = r[2] * m[i] + r[3] * m[3 + i] + r[4] * m[6 + i];
      q[i] = assoc == UF_SKET_arc_center
                 ? centre
                 : centre + r[5] * (std::cos(a) * m[i] + std::sin(a) * m[3 + i]);
    }
    return true;
  }
  return false;
}

}  // namespace

int UF_SKET_initialize_sketch(const char* name, tag_t* sketch) {
  *sketch = 0;
  nxk_call c("UF_SKET_initialize_sketch");
  c.arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_session& ss = nxk_state();
  if (ss.sketch_active) return c.done(NXK_ERR_NO_SKETCH);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!name || !*name || std::strlen(name) > NXK_MAX_TEXT) return c.done(NXK_ERR_INVALID_ARG);
  ss.sketch_active = 1;
  ss.sketch_name = name;
  ss.sketch_part = p->tag;
  ss.sketch = 0;
  for (const auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_sketch_type && kv.second->name == name)
      ss.sketch = kv.second->tag;
  *sketch = ss.sketch;
  c.tag(*sketch);
  return c.done(0);
}

int UF_SKET_create_sketch(const char* name, int option, const double matrix[9],
                          const tag_t objects[2], const int reference[2], int plane_dir,
                          tag_t* sketch) {
  *sketch = 0;
  nxk_call c("UF_SKET_create_sketch");
  c.arg(name ? name : "(null)").num(option).num(plane_dir);
  nxk_part* p = nullptr;
  if (int s = active(c, &p)) return c.done(s);
  nxk_session& ss = nxk_state();
  if (!name || ss.sketch_name != name) return c.done(NXK_ERR_INVALID_ARG);
  if (ss.sketch) return c.done(NXK_ERR_NAME_IN_USE);
  if (option != 2 || (plane_dir != 0 && plane_dir != 1) || (objects && (objects[0] || objects[1])) ||
      (reference && (reference[0] || reference[1])))
    return c.done(NXK_ERR_INVALID_ARG);
  double rows[9];
  if (nxk_orthonormal_rows(matrix, matrix + 3, rows)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* o = nxk_add_object(p, UF_sketch_type, NXK_SKETCH_CURRENT);
  o->name = name;
  o->geom.kind = "SKETCH";
  o->geom.reals.assign(matrix, matrix + 9);
  ss.sketch = o->tag;
  *sketch = o->tag;
  c.tag(o->tag);
  return c.done(0);
}

int UF_SKET_add_objects(tag_t sketch, int count, const tag_t* objects) {
  nxk_call c("UF_SKET_add_objects", sketch);
  c.tag(sketch).num(count);
  nxk_part* p = nullptr;
  nxk_object* s = nullptr;
  if (int st = active_sketch(c, sketch, &p, &s)) return c.done(st);
  if (count < 0 || (count && !objects)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> add;
  for (int i = 0; i < count; ++i) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int st = nxk_object_of(objects[i], &o, &op)) return c.done(st);
    if (op != p || !(nxk_is_curve(*o) || o->type == UF_point_type)) return c.done(NXK_ERR_WRONG_TYPE);
    if (!member(*s, o->pid)) add.push_back(o->pid);
  }
  for (int pid : add)
    if (!member(*s, pid)) s->geom.refs.push_back(pid);
  p->modified = 1;
  return c.done(0);
}

int UF_SKET_update_sketch(tag_t sketch) {
  nxk_call c("UF_SKET_update_sketch", sketch);
  c.tag(sketch);
  nxk_part* p = nullptr;
  nxk_object* s = nullptr;
  return c.done(active_sketch(c, sketch, &p, &s));
}

int UF_SKET_ask_sketch_status(tag_t sketch, int* status, int* dof_needed) {
  *status = *dof_needed = 0;
  nxk_call c("UF_SKET_ask_sketch_status", sketch);
  c.tag(sketch);
  if (int st = nxk_begin(c)) return c.done(st);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = nxk_object_of(sketch, &s, &p)) return c.done(st);
  if (s->type != UF_sketch_type) return c.done(NXK_ERR_WRONG_TYPE);
  *status = UF_SKET_well_constrained;
  std::vector<double> answer;
  if (nxk_take_answer("UF_SKET_ask_sketch_status", &answer)) {
    *status = static_cast<int>(answer[0]);
    *dof_needed = static_cast<int>(answer[1]);
  }
  return c.done(0);
}

int UF_SKET_terminate_sketch() {
  nxk_call c("UF_SKET_terminate_sketch");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_session& ss = nxk_state();
  if (!ss.sketch_active) return c.done(NXK_ERR_NO_SKETCH);
  ss.sketch_active = 0;
  ss.sketch_name.clear();
  ss.sketch_part = ss.sketch = 0;
  return c.done(0);
}

int UF_SKET_ask_preferences(nx_sket_preferences* preferences) {
  nxk_call c("UF_SKET_ask_preferences");
  if (int s = nxk_begin(c)) return c.done(s);
  *preferences = nxk_state().sketch_prefs;
  return c.done(0);
}

int UF_SKET_set_preferences(const nx_sket_preferences* preferences) {
  nxk_call c("UF_SKET_set_preferences");
  if (int s = nxk_begin(c)) return c.done(s);
  const nx_sket_preferences& v = *preferences;
  if (v.dimension_label < 1 || v.dimension_label > 3 || !(v.text_height > 0) ||
      v.decimal_places < 0 || v.decimal_places > 9)
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_state().sketch_prefs = v;
  return c.done(0);
}

int UF_SKET_create_geometric_constraint(tag_t sketch, int type, int n, const nx_sket_con_geom* geoms,
                                        tag_t* constraint) {
  *constraint = 0;
  nxk_call c("UF_SKET_create_geometric_constraint", sketch);
  c.tag(sketch).num(type).num(n);
  nxk_part* p = nullptr;
  nxk_object* s = nullptr;
  if (int st = active_sketch(c, sketch, &p, &s)) return c.done(st);
  if (!geometric(type) || n < 1 || n > 64 || !geoms) return c.done(NXK_ERR_INVALID_ARG);
  nxk_geom g{"SKCON", {type, n}, {s->pid}, {}};
  for (int i = 0; i < n; ++i) {
    const nx_sket_con_geom& e = geoms[i];
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int st = nxk_object_of(e.geom, &o, &op)) return c.done(st);
    if (op != p || !member(*s, o->pid) || e.vertex_type < 0 || e.vertex_type > 5 ||
        e.use_help < 0 || e.use_help > 2 || e.vertex_index < 0)
      return c.done(NXK_ERR_INVALID_ARG);
    g.ints.insert(g.ints.end(), {e.vertex_type, e.vertex_index, e.use_help});
    g.refs.push_back(o->pid);
    g.reals.insert(g.reals.end(), {e.help_point[0], e.help_point[1], e.help_point[2], e.help_param});
  }
  nxk_object* k = nxk_add_object(p, UF_sketch_constraint_type, 0);
  k->geom = g;
  *constraint = k->tag;
  c.tag(k->tag);
  return c.done(0);
}

int UF_SKET_create_dimensional_constraint(tag_t sketch, int type, int n,
                                          const nx_sket_dim_object* objects,
                                          const double origin[3], tag_t* constraint) {
  *constraint = 0;
  nxk_call c("UF_SKET_create_dimensional_constraint", sketch);
  c.tag(sketch).num(type).num(n);
  nxk_part* p = nullptr;
  nxk_object* s = nullptr;
  if (int st = active_sketch(c, sketch, &p, &s)) return c.done(st);
  if (!dimensional(type) || n < 1 || n > 2 || !objects) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_object*> objs;
  for (int i = 0; i < n; ++i) {
    const nx_sket_dim_object& d = objects[i];
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int st = nxk_object_of(d.object, &o, &op)) return c.done(st);
    if (op != p || !member(*s, o->pid) || d.assoc_type < 1 || d.assoc_type > 3 ||
        d.assoc_modifier < 0 || d.assoc_modifier > 1)
      return c.done(NXK_ERR_INVALID_ARG);
    objs.push_back(o);
  }
  // The value measured on the objects.
  double value = 0;
  if (n == 1 && objs[0]->geom.kind == "ARC") {
    value = objs[0]->geom.reals[5] * (type == UF_SKET_diameter_dim ? 2 : 1);
  } else if (n == 2) {
    double a[3], b[3];
    if (assoc_point(*p, *objs[0], objects[0].assoc_type, objects[0].assoc_modifier, a) &&
        assoc_point(*p, *objs[1], objects[1].assoc_type, objects[1].assoc_modifier, b)) {
      const int axis = type == UF_SKET_horizontal_dim ? 0 : type == UF_SKET_vertical_dim ? 1 : -1;
      value = axis >= 0 ? std::fabs(b[axis] - a[axis]) : std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
  }
  nxk_object* e = nullptr;
  if (int st = nxk_create_expression(p, nxk_real_text(value), &e)) return c.done(st);
  nxk_object* dim = nxk_add_object(p, UF_dimension_type, 0);
  nxk_geom g{"SKCON", {type, n}, {s->pid, dim->pid, e->pid}, {origin[0], origin[1], origin[2]}};
  for (int i = 0; i < n; ++i) {
    g.ints.insert(g.ints.end(), {objects[i].assoc_type, objects[i].assoc_modifier});
    g.refs.push_back(objs[static_cast<size_t>(i)]->pid);
  }
  nxk_object* k = nxk_add_object(p, UF_sketch_constraint_type, 0);
  k->geom = g;
  *constraint = k->tag;
  c.tag(k->tag);
  return c.done(0);
}

namespace {
// A constraint argument of the given kind: 0 or a status.
int constraint_of(tag_t constraint, bool dim, nxk_object** k, nxk_part** p) {
  if (int s = nxk_object_of(constraint, k, p)) return s;
  if ((*k)->type != UF_sketch_constraint_type || (*k)->geom.ints.empty() ||
      dimensional((*k)->geom.ints[0]) != dim)
    return NXK_ERR_WRONG_TYPE;
  return 0;
}
tag_t tag_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : 0;
}
}  // namespace

int UF_SKET_read_dimensional_constraint(tag_t sketch, tag_t constraint, int* type, int* n,
                                        nx_sket_dim_object** objects, tag_t* dimension,
                                        tag_t* expression) {
  *type = *n = 0;
  *objects = nullptr;
  *dimension = *expression = 0;
  nxk_call c("UF_SKET_read_dimensional_constraint", sketch);
  c.tag(sketch).tag(constraint);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* k = nullptr;
  nxk_part* p = nullptr;
  if (int s = constraint_of(constraint, true, &k, &p)) return c.done(s);
  if (tag_of(*p, k->geom.refs[0]) != sketch) return c.done(NXK_ERR_INVALID_ARG);
  const int count = k->geom.ints[1];
  *objects = static_cast<nx_sket_dim_object*>(nxk_alloc(sizeof(nx_sket_dim_object) * static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) {
    nx_sket_dim_object& d = (*objects)[i];
    d = nx_sket_dim_object();
    d.object = tag_of(*p, k->geom.refs[static_cast<size_t>(3 + i)]);
    d.assoc_type = k->geom.ints[static_cast<size_t>(2 + 2 * i)];
    d.assoc_modifier = k->geom.ints[static_cast<size_t>(3 + 2 * i)];
  }
  *type = k->geom.ints[0];
  *n = count;
  *dimension = tag_of(*p, k->geom.refs[1]);
  *expression = tag_of(*p, k->geom.refs[2]);
  return c.done(0);
}

int UF_SKET_read_geometric_constraint(tag_t constraint, int* type, int* n,
                                      nx_sket_con_geom** geoms) {
  *type = *n = 0;
  *geoms = nullptr;
  nxk_call c("UF_SKET_read_geometric_constraint", constraint);
  c.tag(constraint);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* k = nullptr;
  nxk_part* p = nullptr;
  if (int s = constraint_of(constraint, false, &k, &p)) return c.done(s);
  const int count = k->geom.ints[1];
  *geoms = static_cast<nx_sket_con_geom*>(nxk_alloc(sizeof(nx_sket_con_geom) * static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) {
    nx_sket_con_geom& g = (*geoms)[i];
    g = nx_sket_con_geom();
    g.geom = tag_of(*p, k->geom.refs[static_cast<size_t>(1 + i)]);
    g.vertex_type = k->geom.ints[static_cast<size_t>(2 + 3 * i)];
    g.vertex_index = k->geom.ints[static_cast<size_t>(3 + 3 * i)];
    g.use_help = k->geom.ints[static_cast<size_t>(4 + 3 * i)];
    for (int j = 0; j < 3; ++j) g.help_point[j] = k->geom.reals[static_cast<size_t>(4 * i + j)];
    g.help_param = k->geom.reals[static_cast<size_t>(4 * i + 3)];
  }
  *type = k->geom.ints[0];
  *n = count;
  return c.done(0);
}
