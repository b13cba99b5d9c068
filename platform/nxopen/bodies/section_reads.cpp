// Sections, smart containers, smart directions and extrude features of fixture files
// (prt_format.md's R4SECTION, R4SCFACE, R4SCWIRE, R4DIRR and EXTRUDE payloads).

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_smart.h"

namespace {

// The alive object of tag t of `type` whose payload is `kind`: 0, or a status.
int object_arg(nxk_call& c, tag_t t, int type, std::initializer_list<const char*> kinds,
               nxk_object** o, nxk_part** p) {
  // The checks run from general to specific: the start of the call, the tag lookup, the object
  // type, then the payload kind. The first that fails gives the status. Both type and kind
  // mismatches return NXK_ERR_WRONG_TYPE, and by then *o and *p may already be set, so use them
  // only after a 0.
  c.tag(t);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(t, o, p)) return s;
  if ((*o)->type != type) return NXK_ERR_WRONG_TYPE;
  for (const char* k : kinds)
    if ((*o)->geom.kind == k) return 0;
  return NXK_ERR_WRONG_TYPE;
}

// Turns a stored pid into a tag, with 0 for a pid that is unknown or whose object is no longer
// alive. Callers differ in what they do with the 0: UF_MODL_ask_section keeps it as a placeholder,
// container() drops it.
tag_t tag_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : 0;
}

template <typename T>
T* copy_out(const std::vector<T>& v, int* n) {
  *n = static_cast<int>(v.size());
  // An empty vector yields a null array with a count of 0 instead of a zero-size allocation.
  // Otherwise the caller owns the returned block.
  if (v.empty()) return nullptr;
  T* out = static_cast<T*>(nxk_alloc(v.size() * sizeof(T)));
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
  return out;
}

// An R4SECTION's rules: per rule its type, inputs and outputs (pids), and its 11 values.
struct section_rule {
  int type = 0;
  std::vector<int> inputs, outputs;
  const double* values = nullptr;
};
// ints holds the rule count, then a triple per rule (type, input count, output count), then a flag
// for a starting object. refs runs the pids together, inputs before outputs, rule by rule. For
// ints {2, 5,1,2, 7,0,1, 1}, rule 0 takes refs[0] as input and refs[1] and refs[2] as outputs,
// rule 1 takes refs[3] as output, and the starting object is refs[4].
std::vector<section_rule> rules_of(const nxk_object& s, int* start_pid) {
  std::vector<section_rule> out;
  const nxk_geom& g = s.geom;
  size_t ref = 0;
  for (int i = 0; i < g.ints[0]; ++i) {
    section_rule r;
    r.type = g.ints[1 + 3 * static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(g.ints[2 + 3 * static_cast<size_t>(i)]);
    const size_t m = static_cast<size_t>(g.ints[3 + 3 * static_cast<size_t>(i)]);
    r.inputs.assign(g.refs.begin() + static_cast<long>(ref), g.refs.begin() + static_cast<long>(ref + k));
    r.outputs.assign(g.refs.begin() + static_cast<long>(ref + k), g.refs.begin() + static_cast<long>(ref + k + m));
    // This points into the object's own reals, 11 per rule, so rule 1 starts at reals[11]. The
    // pointer holds only while the payload stays unchanged.
    r.values = g.reals.data() + 11 * static_cast<size_t>(i);
    // Must advance by both counts, as the next rule's inputs and finally the starting object are
    // found from it.
    ref += k + m;
    out.push_back(r);
  }
  *start_pid = g.ints.back() ? g.refs[ref] : 0;
  return out;
}

}  // namespace

// The defaults are written before the call is begun, so data is initialised even when a status
// comes back.
int UF_MODL_mswp_init_extrude_data(nx_extrude_data* data) {
  *data = nx_extrude_data();
  nxk_call c("UF_MODL_mswp_init_extrude_data");
  return c.done(nxk_begin(c));
}

// The answer is built in a local and copied to data only at the end, so each error return leaves
// data with its defaults.
int UF_MODL_mswp_ask_extrude(tag_t feature, nx_extrude_data* data) {
  *data = nx_extrude_data();
  nxk_call c("UF_MODL_mswp_ask_extrude", feature);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_arg(c, feature, UF_feature_type, {"FEATURE"}, &f, &p)) return c.done(s);
  const nxk_geom& g = f->geom;
  // ints[0] is the feature kind and ints[1] the index in refs of the first input; the size test
  // has to come before either is read.
  if (g.ints.size() < 2 || g.ints[0] != NXK_FEATURE_EXTRUDE) return c.done(NXK_ERR_WRONG_TYPE);
  // Inputs: section, direction, start and end limit, start and end offset, taper; settings:
  // the limit types, offset flag, taper type.
  const size_t at = static_cast<size_t>(g.ints[1]);
  // The seven inputs must end refs exactly. With at = 2 that means 9 refs: section at 2, direction
  // at 3, limits at 4 and 5, offsets at 6 and 7, taper at 8. The reads below rely on this check
  // for their range.
  if (g.refs.size() != at + 7 || g.reals.size() != 4) return c.done(NXK_ERR_BAD_PART_FILE);
  // Gives a newly allocated "name=formula", such as "p3=25", or null when the input is not an
  // alive expression.
  auto text = [&](size_t i) -> char* {
    auto it = p->objects.find(g.refs[at + i]);
    if (it == p->objects.end() || !it->second->alive || it->second->type != UF_expression_type)
      return nullptr;
    return nxk_strdup(it->second->name + "=" + it->second->formula);
  };
  nx_extrude_data d;
  d.section = tag_of(*p, g.refs[at]);
  d.direction = tag_of(*p, g.refs[at + 1]);
  d.start_limit.limit_type = static_cast<int>(g.reals[0]);
  d.end_limit.limit_type = static_cast<int>(g.reals[1]);
  d.offset_flag = static_cast<int>(g.reals[2]);
  d.taper_type = static_cast<int>(g.reals[3]);
  // A distance is reported only for limit type 0; for other types the field keeps its default,
  // even though an input slot exists for it.
  if (d.start_limit.limit_type == 0) d.start_limit.distance = text(2);
  if (d.end_limit.limit_type == 0) d.end_limit.distance = text(3);
  if (d.offset_flag) {
    d.start_offset = text(4);
    d.end_offset = text(5);
  }
  if (d.taper_type) d.taper_angle = text(6);
  *data = d;
  return c.done(0);
}

int UF_MODL_ask_section(tag_t section, int* n_rules, nx_section_rule** rules,
                        tag_t* starting_object, double starting_point[3], double direction[3]) {
  *n_rules = 0;
  *rules = nullptr;
  *starting_object = 0;
  // Outputs are cleared before the checks, so a failed call leaves an empty section behind.
  for (int i = 0; i < 3; ++i) starting_point[i] = direction[i] = 0;
  nxk_call c("UF_MODL_ask_section", section);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = object_arg(c, section, UF_smart_container_type, {"R4SECTION"}, &s, &p)) return c.done(st);
  int start_pid = 0;
  const std::vector<section_rule> got = rules_of(*s, &start_pid);
  std::vector<nx_section_rule> out;
  for (const section_rule& r : got) {
    nx_section_rule o;
    // Each stored rule becomes its own nx_section_rule with n_rules 1, so rule_types and inputs
    // are one-element arrays. A section of three rules returns three structures.
    o.n_rules = 1;
    o.rule_types = static_cast<int*>(nxk_alloc(sizeof(int)));
    o.rule_types[0] = r.type;
    o.inputs = static_cast<nx_sc_input*>(nxk_alloc(sizeof(nx_sc_input)));
    std::vector<tag_t> in;
    // An input that is gone stays in the list as tag 0, so the count and positions match the
    // stored rule. The outputs below are treated the same way.
    for (int pid : r.inputs) in.push_back(tag_of(*p, pid));
    o.inputs[0] = nx_sc_input();
    o.inputs[0].objects = copy_out(in, &o.inputs[0].n_objects);
    // The 11 values are two tolerances, then three points of three coordinates at offsets 2, 5 and
    // 8.
    o.chaining_tolerance = r.values[0];
    o.distance_tolerance = r.values[1];
    for (int i = 0; i < 3; ++i) {
      o.help_point[i] = r.values[2 + i];
      o.intersection_point_1[i] = r.values[5 + i];
      o.intersection_point_2[i] = r.values[8 + i];
    }
    std::vector<nx_sc_output> outs;
    for (int pid : r.outputs) {
      nx_sc_output x;
      x.output_object = tag_of(*p, pid);
      outs.push_back(x);
    }
    o.output_objects = copy_out(outs, &o.n_output_objects);
    out.push_back(o);
  }
  *rules = copy_out(out, n_rules);
  *starting_object = start_pid ? tag_of(*p, start_pid) : 0;
  // The starting point and direction are the last six reals, after the rules' values. Two rules
  // take 22 reals, so with 28 in total tail is 22.
  const size_t tail = s->geom.reals.size() - 6;
  for (size_t i = 0; i < 3; ++i) {
    starting_point[i] = s->geom.reals[tail + i];
    direction[i] = s->geom.reals[tail + 3 + i];
  }
  return c.done(0);
}

// Releases what one rule points to, not the nx_section_rule itself. An array from
// UF_MODL_ask_section needs one call per element, and the array is a separate block.
int UF_MODL_free_section_data(nx_section_rule* rule) {
  nxk_call c("UF_MODL_free_section_data");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!rule) return c.done(NXK_ERR_INVALID_ARG);
  // The object arrays go first, because their pointers live inside the inputs array freed next.
  for (int i = 0; i < rule->n_rules && rule->inputs; ++i) UF_free(rule->inputs[i].objects);
  UF_free(rule->inputs);
  UF_free(rule->rule_types);
  UF_free(rule->output_objects);
  *rule = nx_section_rule();
  return c.done(0);
}

int UF_MODL_ask_output_curves_from_section(tag_t section, int* n_curves, int** indices,
                                           tag_t** curves) {
  *n_curves = 0;
  *indices = nullptr;
  *curves = nullptr;
  nxk_call c("UF_MODL_ask_output_curves_from_section", section);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = object_arg(c, section, UF_smart_container_type, {"R4SECTION"}, &s, &p)) return c.done(st);
  int start_pid = 0;
  std::vector<int> at;
  std::vector<tag_t> found;
  // Counts each output across all rules, including those skipped. If the outputs are a curve, a
  // dead object and a curve, the indices returned are 0 and 2.
  int place = 0;
  for (const section_rule& r : rules_of(*s, &start_pid))
    for (int pid : r.outputs) {
      auto it = p->objects.find(pid);
      if (it != p->objects.end() && it->second->alive && nxk_is_curve(*it->second)) {
        at.push_back(place);
        found.push_back(it->second->tag);
      }
      ++place;
    }
  // Both vectors grow together, so n_curves serves for indices as well and this count is dropped.
  int n = 0;
  *indices = copy_out(at, &n);
  *curves = copy_out(found, n_curves);
  return c.done(0);
}

namespace {

// A container's rule types and members (for a section: its outputs).
int container(const char* routine, tag_t t, bool faces, int* n_rules, int** rule_types,
              int* n_objects, tag_t** objects) {
  *n_rules = *n_objects = 0;
  *rule_types = nullptr;
  *objects = nullptr;
  nxk_call c(routine, t);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // A section is also accepted as a wireframe container, but not as a face container.
  const int st = faces ? object_arg(c, t, UF_smart_container_type, {"R4SCFACE"}, &o, &p)
                       : object_arg(c, t, UF_smart_container_type, {"R4SCWIRE", "R4SECTION"}, &o, &p);
  if (st) return c.done(st);
  std::vector<int> types;
  std::vector<tag_t> members;
  // A section reports one type per rule and its outputs joined in rule order. Members that are
  // gone are left out, so n_objects can be smaller than the stored number.
  if (o->geom.kind == "R4SECTION") {
    int start_pid = 0;
    for (const section_rule& r : rules_of(*o, &start_pid)) {
      types.push_back(r.type);
      for (int pid : r.outputs)
        if (tag_t m = tag_of(*p, pid)) members.push_back(m);
    }
  } else {
    // The first int is not a rule type and is skipped; the rest are returned as they stand.
    types.assign(o->geom.ints.begin() + 1, o->geom.ints.end());
    for (int pid : o->geom.refs)
      if (tag_t m = tag_of(*p, pid)) members.push_back(m);
  }
  *rule_types = copy_out(types, n_rules);
  *objects = copy_out(members, n_objects);
  return c.done(0);
}

}  // namespace

int UF_MODL_ask_smart_face_container(tag_t t, int* n_rules, int** rule_types, int* n_faces,
                                     tag_t** faces) {
  return container("UF_MODL_ask_smart_face_container", t, true, n_rules, rule_types, n_faces, faces);
}

int UF_MODL_ask_smart_wireframe_container(tag_t t, int* n_rules, int** rule_types,
                                          int* n_objects, tag_t** objects) {
  return container("UF_MODL_ask_smart_wireframe_container", t, false, n_rules, rule_types,
                   n_objects, objects);
}

int UF_SO_ask_direction_of_dirr(tag_t direction, double vector[3]) {
  for (int i = 0; i < 3; ++i) vector[i] = 0;
  nxk_call c("UF_SO_ask_direction_of_dirr", direction);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = object_arg(c, direction, UF_direction_type, {"R4DIRR"}, &o, &p)) return c.done(s);
  const double* r = o->geom.reals.data();
  // The stored vector need not have unit length: (0, 3, 4) has length 5 and is returned as (0,
  // 0.6, 0.8).
  const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  for (int i = 0; i < 3; ++i) vector[i] = r[i] / len;
  return c.done(0);
}
