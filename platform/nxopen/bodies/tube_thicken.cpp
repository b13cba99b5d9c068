// Tubes along a path and thickened sheets: real solids through the kernel stand-in where
// the shape is a cylinder or a slab, each a feature whose inputs are the expressions of its
// texts, then its path curves or its sheet.

#include <cmath>
#include <memory>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

int open_call(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}

// Expressions of the feature's texts, made together or not at all. 0 with their values.
int make_exps(nxk_part* p, std::initializer_list<const char*> texts, std::vector<int>* pids,
              std::vector<double>* values) {
  std::vector<nxk_object*> made;
  for (const char* t : texts) {
    nxk_object* e = nullptr;
    int s = t ? nxk_create_expression(p, t, &e) : NXK_ERR_INVALID_ARG;
    double v = 0;
    if (!s) s = nxk_exp_value(*p, *e, &v);
    if (e) made.push_back(e);
    if (s) {
      for (nxk_object* m : made) m->alive = 0;
      return s;
    }
    pids->push_back(e->pid);
    values->push_back(v);
  }
  return 0;
}

void undo_exps(nxk_part* p, const std::vector<int>& pids) {
  for (int pid : pids) {
    auto it = p->objects.find(pid);
    if (it != p->objects.end()) it->second->alive = 0;
  }
}

double kernel_volume(int body) {
  int area = 0, vol = 0, mass = 0, centre = 0, inertia = 0, err = 0;
  const int n = 1, selector = 14002;
  const double acc = 0.99;
  MASSPR(&n, &body, &selector, &acc, &area, &vol, &mass, &centre, &inertia, &err);
  std::vector<double> v = err ? std::vector<double>() : nxk_real_items(vol);
  if (!err) nxk_kernel_delete({area, vol, mass, centre, inertia});
  return v.empty() ? 0 : v[0];
}

// The tube's kernel solid along the line a-b (metres): the outer cylinder less the inner
// one (made a little longer, so that no end faces coincide). 0 with *body, or non-zero.
int tube_solid(const double a[3], const double b[3], double outer_r, double inner_r, int* body) {
  *body = 0;
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(len > 0)) return 1;
  const double u[3] = {d[0] / len, d[1] / len, d[2] / len};
  int outer = 0, err = 0;
  CRCYSO(a, u, &outer_r, &len, &outer, &err);
  if (err) return err;
  if (inner_r > 0) {
    const double extra = len * 0.01, inner_len = len + 2 * extra;
    const double base[3] = {a[0] - u[0] * extra, a[1] - u[1] * extra, a[2] - u[2] * extra};
    int inner = 0, tools = 0, list = 0, count = 0;
    CRCYSO(base, u, &inner_r, &inner_len, &inner, &err);
    const int type = PSK_LIST_TAG, first = 1, one = 1;
    if (!err) CRLIST(&type, &tools, &err);
    if (!err) PTTGLI(&tools, &first, &one, &inner, &err);
    if (!err) SUBBYS(&outer, &tools, &list, &count, &err);
    const std::vector<int> left = err ? std::vector<int>() : nxk_list_items(list);
    nxk_kernel_delete({tools, list});
    if (err || left.size() != 1) {
      if (err) nxk_delete_body(inner);
      nxk_delete_body(outer);
      for (int l : left) nxk_delete_body(l);
      return err ? err : 1;
    }
    outer = left[0];
  }
  *body = outer;
  return 0;
}

// The plane of a sheet body of one planar face: a point (metres) and the face's unit normal.
bool planar_sheet(const nxk_object& sheet, double point[3], double normal[3]) {
  int type = 0, err = 0;
  ENBYTY(&sheet.ps_body, &type, &err);
  if (err || type != PSK_BODY_SHEET) return false;
  const std::vector<int> faces = nxk_components(sheet.ps_body, PSK_CLASS_FACE, &err);
  if (err || faces.size() != 1) return false;
  int surface = 0, sense = 0;
  IDSOFF(&faces[0], &surface, &sense, &err);
  int st = 0, ssense = 0;
  double v1 = 0, v2 = 0;
  if (!err) OUTSUR(&surface, &st, point, normal, &v1, &v2, &ssense, &err);
  if (err || st != PSK_SURF_PLANE) return false;
  const double n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (!(n > 0)) return false;
  for (int i = 0; i < 3; ++i) normal[i] = normal[i] / n * (sense ? 1 : -1);
  return true;
}

// The slab between offsets lo and hi (metres, lo < hi) of the sheet along its normal.
int slab_solid(const nxk_object& sheet, const double normal[3], double lo, double hi, int* body) {
  *body = 0;
  int copy = 0, err = 0;
  COPYEN(&sheet.ps_body, &copy, &err);
  if (err) return err;
  if (lo != 0) {
    int t = 0;
    CRETRA(normal, &lo, &t, &err);
    if (!err) APPTRA(&copy, &t, &err);
    nxk_kernel_delete({t});
  }
  const double v[3] = {normal[0] * (hi - lo), normal[1] * (hi - lo), normal[2] * (hi - lo)};
  int lateral = 0;
  if (!err) SWEENT(&copy, v, &lateral, &err);
  nxk_kernel_delete({lateral});
  // A sheet facing against its sweep gives an inside-out solid: turned the right way out.
  if (!err && kernel_volume(copy) < 0) NEGENT(&copy, &err);
  if (err || !(kernel_volume(copy) > 0)) {
    nxk_delete_body(copy);
    return err ? err : 1;
  }
  *body = copy;
  return 0;
}

}  // namespace

int UF_MODL_create_tube(nx_list_p path, char* const limits[2], int sign, nx_list_p* features) {
  *features = nullptr;
  nxk_call c("UF_MODL_create_tube");
  for (int i = 0; i < 2; ++i) c.arg(limits && limits[i] ? limits[i] : "(null)");
  c.num(sign);
  nxk_part* p = nullptr;
  if (int s = open_call(c, &p)) return c.done(s);
  auto& lists = nxk_state().lists;
  if (!path || !lists.count(path) || path->items.empty() || !limits)
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_object*> curves;
  for (tag_t t : path->items) {
    c.tag(t);
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return c.done(s);
    if (op != p || !nxk_is_curve(*o)) return c.done(NXK_ERR_WRONG_TYPE);
    curves.push_back(o);
  }
  // Only what the kernel stand-in can make exactly: no sign, a path of one line.
  if (sign != UF_NULLSIGN || curves.size() != 1 || curves[0]->geom.kind != "LINE")
    return c.done(NXK_ERR_NOT_AVAILABLE);
  std::vector<int> exps;
  std::vector<double> d;
  if (int s = make_exps(p, {limits[0], limits[1]}, &exps, &d)) return c.done(s);
  if (!(d[0] > 0) || !(d[1] >= 0) || !(d[1] < d[0])) {
    undo_exps(p, exps);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  const double m = nxk_part_metres(p);
  const std::vector<double>& r = curves[0]->geom.reals;
  const double a[3] = {r[0] * m, r[1] * m, r[2] * m}, b[3] = {r[3] * m, r[4] * m, r[5] * m};
  int body = 0;
  if (tube_solid(a, b, d[0] / 2 * m, d[1] / 2 * m, &body)) {
    undo_exps(p, exps);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* made = nxk_add_body(p, body);
  std::vector<int> inputs = exps;
  for (const nxk_object* o : curves) inputs.push_back(o->pid);
  const tag_t feature = nxk_add_feature(p, NXK_FEATURE_TUBE, {made->pid}, inputs, {})->tag;
  auto l = std::make_unique<nx_list>();
  l->items.push_back(feature);
  *features = l.get();
  lists[l.get()] = std::move(l);
  c.tag(feature);
  return c.done(0);
}

int UF_MODL_create_thicken_sheet(tag_t sheet, const char* first_offset, const char* second_offset,
                                 int sign, tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_thicken_sheet", sheet);
  c.tag(sheet).arg(first_offset ? first_offset : "(null)");
  c.arg(second_offset ? second_offset : "(null)").num(sign);
  nxk_part* p = nullptr;
  if (int s = open_call(c, &p)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_body_arg(sheet, &o, &op)) return c.done(s);
  if (op != p) return c.done(NXK_ERR_INVALID_ARG);
  int type = 0, err = 0;
  ENBYTY(&o->ps_body, &type, &err);
  if (err || type != PSK_BODY_SHEET) return c.done(NXK_ERR_WRONG_TYPE);
  double point[3], normal[3];
  if (sign != UF_NULLSIGN || !planar_sheet(*o, point, normal)) return c.done(NXK_ERR_NOT_AVAILABLE);
  std::vector<int> exps;
  std::vector<double> v;
  if (int s = make_exps(p, {first_offset, second_offset}, &exps, &v)) return c.done(s);
  const double m = nxk_part_metres(p);
  const double lo = std::fmin(v[0], v[1]) * m, hi = std::fmax(v[0], v[1]) * m;
  int body = 0;
  if (!(hi > lo)) {
    undo_exps(p, exps);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  // A sheet the kernel stand-in cannot sweep (its own 9003) is one it cannot make.
  if (const int k = slab_solid(*o, normal, lo, hi, &body)) {
    undo_exps(p, exps);
    return c.done(k == PSK_ERR_UNSUPPORTED ? NXK_ERR_NOT_AVAILABLE : NXK_ERR_INVALID_ARG);
  }
  nxk_object* made = nxk_add_body(p, body);
  std::vector<int> inputs = exps;
  inputs.push_back(o->pid);
  *feature = nxk_add_feature(p, NXK_FEATURE_THICKEN, {made->pid}, inputs,
                             {normal[0], normal[1], normal[2]})->tag;
  c.tag(*feature);
  return c.done(0);
}
