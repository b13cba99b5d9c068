// Measures of bodies through the kernel: mass properties, tiny geometry, the consistency
// check and healing, density, and the facets of a solid.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_legacy.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// The two unit codes the mass properties accept; they decide whether answers are in inches and
// pounds or in metres and kilograms.
constexpr int k_mass_lb_in = 1, k_mass_kg_m = 4;
constexpr double k_inch = 0.0254;

// kg/m^3 per unit of uf6548's codes 1-4.
double density_scale(int units) {
  switch (units) {
    // Pounds per cubic inch: one unit is about 27680 kg/m^3. The next case, per cubic foot, gives
    // about 16.02.
    case 1: return 0.45359237 / (k_inch * k_inch * k_inch);
    case 2: return 0.45359237 / (0.3048 * 0.3048 * 0.3048);
    case 3: return 1000.0;
    default: return 1.0;
  }
}

// Kernel values in metres, square metres and cubic metres, with the centre in the body's own frame
// before any placement is applied.
struct kernel_mass {
  double area = 0, volume = 0, centre[3] = {0, 0, 0};
};

// Returns 0 or an error code; *m is written only once all the lists have the expected sizes.
int mass_of(int body, kernel_mass* m) {
  const int one = 1, selector = PSK_MASS_ASSEMBLY;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  if (err) return err;
  const std::vector<double> area = nxk_real_items(l[0]), volume = nxk_real_items(l[1]),
                            centre = nxk_real_items(l[3]);
  // The values are already copied out, so all five lists go here, before the size check can return
  // early.
  nxk_kernel_delete({l[0], l[1], l[2], l[3], l[4]});
  if (area.size() != 1 || volume.size() != 1 || centre.size() != 3) return PSK_ERR_BAD_VALUE;
  m->area = area[0];
  m->volume = volume[0];
  std::copy(centre.begin(), centre.end(), m->centre);
  return 0;
}

// The heal state of a check state.
int heal_code(int state) {
  switch (state) {
    case PSK_CHECK_INSIDE_OUT: return 214;
    case PSK_CHECK_FACE_SELF_INT:
    case PSK_CHECK_GEOM_SELF_INT: return 215;
    case PSK_CHECK_VERTEX_NOT_ON_CURVE: return 220;
    case PSK_CHECK_VERTEX_NOT_ON_SURFACE: return 222;
    case PSK_CHECK_EDGE_NOT_ON_SURFACE: return 223;
    case PSK_CHECK_BAD_LOOPS: return 224;
    default: return 213;
  }
}

struct check_fault {
  int state = 0;
  int entity = 0;
};

// Returns the kernel's error, or 0 with the faults found; an empty result with 0 means the check
// reported none.
int check_body(int body, std::vector<check_fault>* out) {
  out->clear();
  const int nopts = 0;
  int count = 0, states = 0, entities = 0, positions = 0, err = 0;
  CHCKEN(&body, &nopts, nullptr, &count, &states, &entities, &positions, &err);
  if (err) return err;
  if (count > 0) {
    const std::vector<int> s = nxk_int_items(states), e = nxk_list_items(entities);
    // The positions list holds entities of its own, which are deleted along with the three lists.
    // The entities at fault belong to the body and must stay.
    const std::vector<int> where = nxk_list_items(positions);
    // A state without a matching entity is charged to the body itself.
    for (size_t i = 0; i < s.size(); ++i) out->push_back({s[i], i < e.size() ? e[i] : body});
    nxk_kernel_delete(where);
    nxk_kernel_delete({states, entities, positions});
  }
  return 0;
}

// The object at fault: a face or edge object, else the body.
tag_t fault_object(nxk_part* p, nxk_object* body, int entity) {
  // The body's topology is brought in before the lookup by kernel entity; an entity that still has
  // no object is reported under the body's tag.
  nxk_body_topology(p, body);
  nxk_object* o = nxk_object_of_ps(entity, nullptr);
  return o ? o->tag : body->tag;
}

}  // namespace

int UF_MODL_ask_mass_props_3d(const tag_t* bodies, int n, int type, int units, double density,
                              int accuracy, const double* acc_value, double mass_props[47],
                              double statistics[13]) {
  // Both arrays are zeroed before any check, so a refused call leaves zeros, as do the entries not
  // filled in below.
  std::fill(mass_props, mass_props + 47, 0.0);
  std::fill(statistics, statistics + 13, 0.0);
  nxk_call c("UF_MODL_ask_mass_props_3d", n > 0 && bodies ? bodies[0] : 0);
  for (int i = 0; bodies && i < n; ++i) c.tag(bodies[i]);
  c.num(type).num(units).num(density).num(accuracy).num(acc_value ? acc_value[0] : 0.0);
  if (int s = nxk_begin(c)) return c.done(s);
  // The negated comparisons refuse NaN as well. A density of 0 is allowed and means each body's
  // own density is used.
  if (!bodies || n < 1 || (type != 1 && type != 2) ||
      (units != k_mass_lb_in && units != k_mass_kg_m) || !(density >= 0) ||
      !std::isfinite(density) || accuracy != 1 || !acc_value || !(acc_value[0] > 0) ||
      acc_value[0] > 1)
    return c.done(NXK_ERR_INVALID_ARG);
  const double len = units == k_mass_lb_in ? k_inch : 1.0;  // metres per unit of the answer
  // kg/m^3 per unit of density in the answer's units (lb/in^3 or kg/m^3).
  const double to_kgm3 = units == k_mass_lb_in ? density_scale(1) : 1.0;
  double area = 0, volume = 0, mass = 0, weight = 0, centre[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    nxk_object* o = nullptr;
    double place[12];  // a body occurrence's placement in the root (metres)
    if (int s = nxk_body_or_occ(bodies[i], &o, place)) return c.done(s);
    int bt = 0, err = 0;
    ENBYTY(&o->ps_body, &bt, &err);
    // The kernel's body type must agree with the requested type, 1 for solids and 2 for sheets; a
    // single mismatch refuses the whole call.
    if (err || bt != (type == 1 ? PSK_BODY_SOLID : PSK_BODY_SHEET)) return c.done(NXK_ERR_INVALID_ARG);
    kernel_mass m;
    if (mass_of(o->ps_body, &m)) return c.done(NXK_ERR_INVALID_ARG);
    // A copy is needed because the loop overwrites m.centre while each row still reads all three
    // old coordinates.
    const double at[3] = {m.centre[0], m.centre[1], m.centre[2]};
    // place is three rows of four, rotation then translation, so row k starts at 4 * k.
    for (int k = 0; k < 3; ++k)
      m.centre[k] = place[4 * k] * at[0] + place[4 * k + 1] * at[1] + place[4 * k + 2] * at[2] +
                    place[4 * k + 3];
    double d = density;
    // The body's own density goes through kg/m^3 into the answer's units: 7.83 with code 3 is 7830
    // kg/m^3, or about 0.283 lb/in^3. A body without a density counts as 1.0 in the answer's
    // units.
    if (d == 0) d = o->density > 0 ? o->density * density_scale(o->density_units) / to_kgm3 : 1.0;
    // Areas divide by the length unit squared and volumes by it cubed. A sheet's volume is 0, so
    // its mass comes from its area.
    const double a = m.area / (len * len), v = type == 1 ? m.volume / (len * len * len) : 0.0;
    const double w = type == 1 ? v : a;  // the centre weighs by volume, or by area for sheets
    area += a;
    volume += v;
    mass += w * d;
    // Weighted sum, divided by the total weight after the loop: volumes 1 and 3 with centres at x
    // = 0 and 4 give 12 / 4 = 3.
    for (int k = 0; k < 3; ++k) centre[k] += w * m.centre[k] / len;
    weight += w;
  }
  mass_props[0] = area;
  mass_props[1] = volume;
  mass_props[2] = mass;
  for (int k = 0; k < 3; ++k) mass_props[3 + k] = weight > 0 ? centre[k] / weight : 0.0;
  std::vector<double> answer;
  // A prepared answer replaces only the first six values, and only after the bodies have passed
  // every check above.
  if (nxk_take_answer("UF_MODL_ask_mass_props_3d", &answer))
    for (size_t k = 0; k < 6; ++k) mass_props[k] = answer[k];
  return c.done(0);
}

int UF_MODL_ask_tiny_geometry(tag_t body, double tolerance, int* n_tiny, tag_t** tiny) {
  *n_tiny = 0;
  *tiny = nullptr;
  nxk_call c("UF_MODL_ask_tiny_geometry", body);
  c.tag(body).num(tolerance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  if (!(tolerance >= 0) || !std::isfinite(tolerance)) return c.done(NXK_ERR_INVALID_ARG);
  const double f = nxk_part_metres(p);
  // The caller's tolerance is raised to at least the part's own distance tolerance, then converted
  // because the kernel's box and curves are in metres.
  const double limit = std::max(tolerance, p->dtol) * f;  // metres
  double box[6];
  int err = 0;
  ENBXEN(&o->ps_body, box, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  const double diag = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) +
                                (box[4] - box[1]) * (box[4] - box[1]) +
                                (box[5] - box[2]) * (box[5] - box[2]));
  // The box is the cheap test. When it fails, the loop below runs over an empty list and no edges
  // are fetched.
  bool is_tiny = diag < limit;
  // Every edge shorter too: its length along 64 chords.
  for (int e : is_tiny ? nxk_components(o->ps_body, PSK_CLASS_EDGE, &err) : std::vector<int>()) {
    int curve = 0, type = 0, sense = 0, which = 1;
    double a[3], b[3], ta = 0, tb = 0;
    OUGEEF(&e, &which, &curve, &type, a, &ta, b, &tb, &sense, &err);
    if (err) {
      is_tiny = false;
      break;
    }
    // The sense flag tells which end has the lower curve parameter, so that lo to hi follows the
    // curve's direction.
    double lo = sense ? ta : tb, hi = sense ? tb : ta;
    // A closed edge such as a full circle can have equal end parameters and would measure zero;
    // adding 8 * atan(1), which is 2 pi, covers the full turn.
    if (hi <= lo) hi = lo + 8.0 * std::atan(1.0);
    double length = 0, prev[3];
    ENPOPC(&curve, &lo, prev, &err);
    // Chords never add up to more than the true length: a full circle of radius r gives about
    // 6.2807 r against 6.2832 r. A kernel error ends the sum early.
    for (int k = 1; k <= 64 && !err; ++k) {
      const double t = lo + (hi - lo) * k / 64.0;
      double q[3];
      ENPOPC(&curve, &t, q, &err);
      length += std::sqrt((q[0] - prev[0]) * (q[0] - prev[0]) + (q[1] - prev[1]) * (q[1] - prev[1]) +
                          (q[2] - prev[2]) * (q[2] - prev[2]));
      std::copy(q, q + 3, prev);
    }
    // An edge that cannot be measured counts as not tiny, and nothing sets the flag back to true.
    if (err || length >= limit) is_tiny = false;
  }
  // The result is the body itself or nothing; single small faces or edges are not listed.
  if (is_tiny) {
    *n_tiny = 1;
    *tiny = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t)));
    (*tiny)[0] = body;
  }
  return c.done(0);
}

int UF_MODL_ask_body_consistency(tag_t body, int* n_faults, int** codes, tag_t** objects) {
  *n_faults = 0;
  *codes = nullptr;
  *objects = nullptr;
  nxk_call c("UF_MODL_ask_body_consistency", body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  std::vector<int> out_codes;
  std::vector<tag_t> out_objects;
  std::vector<double> answer;
  // Prepared codes carry no entities, so each one is reported against the body and the kernel
  // check is skipped.
  if (nxk_take_answer("UF_MODL_ask_body_consistency", &answer)) {
    for (double v : answer) {
      out_codes.push_back(static_cast<int>(v));
      out_objects.push_back(body);
    }
  } else {
    std::vector<check_fault> faults;
    if (check_body(o->ps_body, &faults)) return c.done(NXK_ERR_INVALID_ARG);
    for (const check_fault& f : faults) {
      // These are the kernel's own check states, not the codes heal_code gives in
      // UF_BREP_heal_body.
      out_codes.push_back(f.state);
      out_objects.push_back(fault_object(p, o, f.entity));
    }
  }
  // The two arrays run in parallel, one code and one object per fault. Without faults both stay
  // null.
  if (!out_codes.empty()) {
    *codes = static_cast<int*>(nxk_alloc(sizeof(int) * out_codes.size()));
    *objects = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * out_objects.size()));
    std::copy(out_codes.begin(), out_codes.end(), *codes);
    std::copy(out_objects.begin(), out_objects.end(), *objects);
  }
  *n_faults = static_cast<int>(out_codes.size());
  return c.done(0);
}

int UF_BREP_heal_body(tag_t body, int options, double tolerance, int* n_states,
                      nx_brep_state** states) {
  *n_states = 0;
  *states = nullptr;
  nxk_call c("UF_BREP_heal_body", body);
  c.tag(body).num(options).num(tolerance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  if (options != 4 || !(tolerance > 0) || !std::isfinite(tolerance))
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nx_brep_state> out;
  std::vector<double> answer;
  if (nxk_take_answer("UF_BREP_heal_body", &answer)) {
    // The answer is read in pairs, a state and whether it was fixed; an odd value at the end is
    // ignored. Testing i + 1 avoids the unsigned wrap that size() - 1 would give on an empty
    // answer.
    for (size_t i = 0; i + 1 < answer.size(); i += 2)
      out.push_back({static_cast<int>(answer[i]), body, static_cast<int>(answer[i + 1])});
  } else {
    std::vector<check_fault> before, after;
    if (check_body(o->ps_body, &before)) return c.done(NXK_ERR_INVALID_ARG);
    // Mending runs only when the first check finds something, so a body without faults leaves the
    // part unmodified.
    if (!before.empty()) {
      const int nopts = 0;
      int retcode = 0, err = 0;
      MENDEN(&o->ps_body, &nopts, nullptr, &retcode, &err);
      if (err || check_body(o->ps_body, &after)) return c.done(NXK_ERR_INVALID_ARG);
      p->modified = 1;
    }
    // The report lists the faults found before mending. One that is still there with the same
    // state and entity gets 0, one that is gone gets 1.
    for (const check_fault& f : before) {
      const bool left = std::any_of(after.begin(), after.end(), [&](const check_fault& a) {
        return a.state == f.state && a.entity == f.entity;
      });
      out.push_back({heal_code(f.state), fault_object(p, o, f.entity), left ? 0 : 1});
    }
  }
  if (!out.empty()) {
    *states = static_cast<nx_brep_state*>(nxk_alloc(sizeof(nx_brep_state) * out.size()));
    std::copy(out.begin(), out.end(), *states);
  }
  *n_states = static_cast<int>(out.size());
  return c.done(0);
}

// ---- refused ----

namespace {
// Common ending of the routines below: it clears the outputs it is given, logs the call and
// returns either the refusal of nxk_begin or NXK_ERR_NOT_AVAILABLE. Null pointers are accepted
// because some routines have no state list.
int refused(const char* routine, int* n_states, nx_brep_state** states) {
  if (n_states) *n_states = 0;
  if (states) *states = nullptr;
  nxk_call c(routine);
  if (int s = nxk_begin(c)) return c.done(s);
  return c.done(NXK_ERR_NOT_AVAILABLE);
}
}  // namespace

// The routine clears its own output first, since refused knows only about the state list; the
// geometry and make-body routines do the same.
int UF_BREP_ask_topology(tag_t body, int, nx_brep_topology** topology, int* n_states,
                         nx_brep_state** states) {
  *topology = nullptr;
  (void)body;
  return refused("UF_BREP_ask_topology", n_states, states);
}
int UF_BREP_ask_geometry(nx_brep_topology*, int, nx_brep_geometry** geometry) {
  *geometry = nullptr;
  return refused("UF_BREP_ask_geometry", nullptr, nullptr);
}
int UF_BREP_make_body(nx_brep_topology*, tag_t* body, int* n_states, nx_brep_state** states) {
  *body = 0;
  return refused("UF_BREP_make_body", n_states, states);
}
int UF_BREP_attach_geometry(nx_brep_topology*, nx_brep_geometry*, int, int* n_states,
                            nx_brep_state** states) {
  return refused("UF_BREP_attach_geometry", n_states, states);
}
int UF_BREP_validate_topology(nx_brep_topology*, int, int* n_states, nx_brep_state** states) {
  return refused("UF_BREP_validate_topology", n_states, states);
}
// The callback is never called and the topology is left untouched.
int UF_BREP_release_topology(nx_brep_topology*, void (*)(void*)) {
  return refused("UF_BREP_release_topology", nullptr, nullptr);
}
int UF_BREP_free_geometry_data(nx_brep_geometry*) {
  return refused("UF_BREP_free_geometry_data", nullptr, nullptr);
}

// ---- density ----

void uf6548(const tag_t* body, const double* density, const int* units, int* status) {
  nxk_call c("uf6548", *body);
  c.tag(*body).num(*density).num(*units);
  *status = nxk_begin(c);
  // The routine returns nothing, so the status travels through the pointer while done still closes
  // the call on each exit.
  if (*status) return void(c.done(*status));
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if ((*status = nxk_body_arg(*body, &o, &p)) != 0) return void(c.done(*status));
  // The units must be one of the four codes density_scale knows, because the mass properties later
  // convert with them.
  if (!(*density > 0) || !std::isfinite(*density) || *units < 1 || *units > 4) {
    *status = NXK_ERR_INVALID_ARG;
    return void(c.done(*status));
  }
  o->density = *density;
  o->density_units = *units;
  // The payload repeats the two fields above; change them together so that they do not disagree.
  o->geom.reals = {*density, static_cast<double>(*units)};
  p->modified = 1;
  c.done(0);
}

// ---- facets ----

int UF_FACET_facet_solid(tag_t body, const nx_facet_params* params, tag_t* model) {
  *model = 0;
  nxk_call c("UF_FACET_facet_solid", body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  const double f = nxk_part_metres(p);
  double box[6];
  int err = 0;
  ENBXEN(&o->ps_body, box, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  // Without a given tolerance the chord is a thousandth of the box diagonal, in metres: a box of
  // 0.3 by 0.4 by 0 has diagonal 0.5 and chord 0.0005.
  double chord = 1e-3 * std::sqrt((box[3] - box[0]) * (box[3] - box[0]) +
                                  (box[4] - box[1]) * (box[4] - box[1]) +
                                  (box[5] - box[2]) * (box[5] - box[2]));
  double angle = 0.5;
  // A null argument takes the session's defaults, which then pass through the same checks as a
  // caller's own settings.
  if (!params) params = &nxk_state().facet_defaults;
  {
    if (params->max_facet_edges < 3 || (params->specify_surface_tolerance != 0 &&
                                        params->specify_surface_tolerance != 1))
      return c.done(NXK_ERR_INVALID_ARG);
    if (params->specify_surface_tolerance) {
      if (!(params->surface_dist_tolerance > 0) || !(params->surface_angular_tolerance > 0) ||
          !std::isfinite(params->surface_dist_tolerance))
        return c.done(NXK_ERR_INVALID_ARG);
      // The distance is in part units and is converted to metres for the mesher; the angle needs
      // no scaling.
      chord = params->surface_dist_tolerance * f;
      angle = params->surface_angular_tolerance;
    }
  }
  // A box of no size would give a chord of 0, so a tiny positive one takes its place.
  if (!(chord > 0)) chord = 1e-9;
  psk_mesh mesh;
  if (psk_mesh_body(o->ps_body, chord, angle, &mesh)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_geom g;
  g.kind = "FACETS";
  const int nt = static_cast<int>(mesh.triangles.size() / 3);
  // Two header numbers come first, the facet count and a flag that stays 0 until the adjacencies
  // have been rebuilt. The reference ties the facets to the body by pid.
  g.ints = {nt, 0};
  g.refs = {o->pid};
  for (int t = 0; t < nt; ++t) {
    // Five integers per facet after the two of the header, so facet t starts at 2 + 5 * t. The
    // last three are empty neighbour ids.
    g.ints.insert(g.ints.end(), {3, 1, UF_FACET_NULL_FACET_ID, UF_FACET_NULL_FACET_ID,
                                 UF_FACET_NULL_FACET_ID});
    // The first pass writes the three corner points and the second their normals, 18 reals per
    // facet. Corners are repeated for each facet rather than shared.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < 3; ++k) {
        const size_t v = static_cast<size_t>(mesh.triangles[3 * static_cast<size_t>(t) + static_cast<size_t>(k)]);
        const std::vector<double>& src = pass ? mesh.normals : mesh.points;
        // Points go from metres to part units; normals are directions and keep their length.
        for (int i = 0; i < 3; ++i) g.reals.push_back(src[3 * v + static_cast<size_t>(i)] / (pass ? 1.0 : f));
      }
  }
  // Needs every facet record in place, so it runs after the loop, and only then is the flag set.
  nxk_rebuild_adjacencies(&g);
  g.ints[1] = 1;
  nxk_facet_face_ids(o->ps_body, mesh.faces, mesh.face_first, &g);
  // The object is added only after meshing has succeeded, so a failed call leaves no empty model
  // in the part.
  nxk_object* m = nxk_add_object(p, UF_faceted_model_type, 0);
  m->geom = std::move(g);
  *model = m->tag;
  return c.done(0);
}
