// Sweep reads: extrusions, revolutions and sweeps from the records their create routines
// kept (types.md's kinds 5, 28, 29, 35, 47, 48).

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_session.h"

namespace {

// A swept feature's inputs: its expressions and its curves, in input order.
struct swept {
  // The pointers here are borrowed from the part and its objects, so a swept is meant to live no
  // longer than the call that opened it.
  nxk_part* p = nullptr;
  nxk_object* f = nullptr;
  int kind = 0;
  std::vector<nxk_object*> exps;
  std::vector<nxk_object*> curves;
  // Returns a new string that the caller owns, or null when the feature has fewer expressions than
  // i + 1.
  char* text(size_t i) const {
    return i < exps.size() ? nxk_strdup(exps[i]->name + "=" + exps[i]->formula) : nullptr;
  }
  // Copies three consecutive settings starting at `at`. When the payload is too short it returns
  // false and leaves out untouched, so zeros set beforehand survive.
  bool reals(size_t at, double out[3]) const {
    if (f->geom.reals.size() < at + 3) return false;
    for (size_t i = 0; i < 3; ++i) out[i] = f->geom.reals[at + i];
    return true;
  }
};

// Shared entry of the ask routines: begins the call, checks the feature and sorts its inputs into
// out. An empty kinds list accepts any feature kind. out is written only once the checks have
// passed.
int open(nxk_call& c, tag_t feature, std::initializer_list<int> kinds, swept* out) {
  c.tag(feature);
  if (int s = nxk_begin(c)) return s;
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(feature, &f, &p)) return s;
  if (f->type != UF_feature_type || f->geom.kind != "FEATURE" || f->geom.ints.size() < 2)
    return NXK_ERR_WRONG_TYPE;
  bool ok = kinds.size() == 0;
  for (int k : kinds) ok |= f->geom.ints[0] == k;
  if (!ok) return NXK_ERR_WRONG_TYPE;
  out->p = p;
  out->f = f;
  out->kind = f->geom.ints[0];
  // ints[1] is the index of the first input, so refs before it are passed over. With ints[1] = 1
  // and refs {9, 4, 5}, only 4 and 5 are looked at. Inputs that are neither expressions nor curves
  // are ignored.
  for (size_t i = static_cast<size_t>(f->geom.ints[1]); i < f->geom.refs.size(); ++i) {
    auto it = p->objects.find(f->geom.refs[i]);
    if (it == p->objects.end() || !it->second->alive) continue;
    if (it->second->type == UF_expression_type) out->exps.push_back(it->second.get());
    else if (nxk_is_curve(*it->second)) out->curves.push_back(it->second.get());
  }
  // A fixture's further profile curves come after the sweep's own.
  for (int pid : f->fx_curves) {
    auto it = p->objects.find(pid);
    if (it != p->objects.end() && it->second->alive) out->curves.push_back(it->second.get());
  }
  return 0;
}

// Covers the half-open range [from, to). An empty range gives null and a count of 0; otherwise the
// caller owns the array.
tag_t* tags_of(const std::vector<nxk_object*>& objs, size_t from, size_t to, int* n) {
  *n = 0;
  if (to <= from) return nullptr;
  tag_t* out = static_cast<tag_t*>(nxk_alloc((to - from) * sizeof(tag_t)));
  for (size_t i = from; i < to; ++i) out[i - from] = objs[i]->tag;
  *n = static_cast<int>(to - from);
  return out;
}

// The number of guide curves among a sweep's curves (its first setting), at most all.
size_t guide_count(const swept& s) {
  // In a tube all curves are guides, which leaves its profile empty.
  if (s.kind == NXK_FEATURE_TUBE) return s.curves.size();
  if (s.kind != NXK_FEATURE_SWEEP && s.kind != NXK_FEATURE_SWEEP_ALONG_GUIDE) return 0;
  const double g = s.f->geom.reals.empty() ? 0 : s.f->geom.reals[0];
  // The count is stored as a double. Zero, a negative number or one above the number of curves
  // gives 0, and then all curves are taken as profile.
  return g > 0 && g <= double(s.curves.size()) ? static_cast<size_t>(g) : 0;
}

// A sweep curve fixture's profile (in place of the feature's own) and further guides.
void fixture_curves(const swept& s, std::vector<nxk_object*>* profile, std::vector<nxk_object*>* guides) {
  // Resolves stored pids at read time, so an object deleted after the fixture was set simply drops
  // out.
  auto alive = [&s](const std::vector<int>& pids, std::vector<nxk_object*>* out) {
    for (int pid : pids) {
      auto it = s.p->objects.find(pid);
      if (it != s.p->objects.end() && it->second->alive) out->push_back(it->second.get());
    }
  };
  // The flag is cleared when a profile was given to nxk_set_sweep_curves_fixture; that profile
  // then replaces the feature's curves. Guides are instead added after the existing ones.
  if (!s.f->fx_own_profile) {
    profile->clear();
    alive(s.f->fx_profile, profile);
  }
  alive(s.f->fx_guides, guides);
}

void zero3(double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = 0;
}

}  // namespace

int UF_MODL_ask_extrusion(tag_t feature, int* n_objects, tag_t** objects, void** trim,
                          char** taper_angle, char* limits[2], char* offsets[2],
                          double region_point[3], int* region_specified, int* solid_creation,
                          double direction[3]) {
  *n_objects = 0;
  *objects = nullptr;
  *trim = nullptr;
  *taper_angle = limits[0] = limits[1] = offsets[0] = offsets[1] = nullptr;
  // Outputs are cleared before the feature is opened, so an error return leaves zeros and nulls.
  zero3(region_point);
  zero3(direction);
  *region_specified = *solid_creation = 0;
  nxk_call c("UF_MODL_ask_extrusion", feature);
  swept s;
  if (int st = open(c, feature, {NXK_FEATURE_EXTRUDED}, &s)) return c.done(st);
  // Inputs: taper, two limits, two offsets, then the curves.
  *taper_angle = s.text(0);
  limits[0] = s.text(1);
  limits[1] = s.text(2);
  offsets[0] = s.text(3);
  offsets[1] = s.text(4);
  // The direction is the first three settings; if they are absent it stays at the zeros set above.
  s.reals(0, direction);
  *solid_creation = 1;
  // The slots are listed in the order of fx_texts, so text i overrides slot i. An empty text keeps
  // the string made from the expression.
  char** texts[5] = {taper_angle, &limits[0], &limits[1], &offsets[0], &offsets[1]};
  for (size_t i = 0; i < s.f->fx_texts.size() && i < 5; ++i)
    if (!s.f->fx_texts[i].empty()) {
      // The slot already owns a string from s.text, which would leak if it were simply
      // overwritten.
      UF_free(*texts[i]);
      *texts[i] = nxk_strdup(s.f->fx_texts[i]);
    }
  if (s.f->fx_region) {
    std::memcpy(region_point, s.f->fx_region_point, sizeof s.f->fx_region_point);
    *region_specified = 1;
  }
  *objects = tags_of(s.curves, 0, s.curves.size(), n_objects);
  return c.done(0);
}

int UF_MODL_ask_revolution(tag_t feature, int* n_objects, tag_t** objects, void** trim,
                           char* limits[2], char* offsets[2], double region_point[3],
                           int* region_specified, int* solid_creation, double axis_point[3],
                           double direction[3]) {
  *n_objects = 0;
  *objects = nullptr;
  *trim = nullptr;
  limits[0] = limits[1] = offsets[0] = offsets[1] = nullptr;
  zero3(region_point);
  zero3(axis_point);
  zero3(direction);
  *region_specified = *solid_creation = 0;
  nxk_call c("UF_MODL_ask_revolution", feature);
  swept s;
  if (int st = open(c, feature, {NXK_FEATURE_REVOLVED_SOLID, NXK_FEATURE_REVOLVED}, &s))
    return c.done(st);
  // The two kinds store their data differently: the solid keeps limits and offsets as expressions
  // and has only the axis in its settings, while the other keeps its angles as plain numbers ahead
  // of the axis.
  if (s.kind == NXK_FEATURE_REVOLVED_SOLID) {
    // Inputs: two limits, two offsets, then the curves; settings: axis point, direction.
    limits[0] = s.text(0);
    limits[1] = s.text(1);
    offsets[0] = s.text(2);
    offsets[1] = s.text(3);
    s.reals(0, axis_point);
    s.reals(3, direction);
    *solid_creation = 1;
    if (s.f->fx_region) {
      std::memcpy(region_point, s.f->fx_region_point, sizeof s.f->fx_region_point);
      *region_specified = 1;
    }
  } else {
    // Settings: start and end angle, axis point, direction.
    const std::vector<double>& r = s.f->geom.reals;
    // These limits are bare number texts without a "name=" part. Offsets stay null and
    // solid_creation stays 0 for this kind.
    if (r.size() >= 2) {
      limits[0] = nxk_strdup(nxk_real_text(r[0]));
      limits[1] = nxk_strdup(nxk_real_text(r[1]));
    }
    // The two angles come first, so the axis point is at settings 2 to 4 and the direction at 5 to
    // 7.
    s.reals(2, axis_point);
    s.reals(5, direction);
  }
  *objects = tags_of(s.curves, 0, s.curves.size(), n_objects);
  return c.done(0);
}

int UF_MODL_ask_sweep_curves(tag_t feature, int* n_profile, tag_t** profile, int* n_guide,
                             tag_t** guide) {
  *n_profile = *n_guide = 0;
  *profile = *guide = nullptr;
  nxk_call c("UF_MODL_ask_sweep_curves", feature);
  swept s;
  if (int st = open(c, feature,
                    {NXK_FEATURE_EXTRUDED, NXK_FEATURE_REVOLVED_SOLID, NXK_FEATURE_REVOLVED,
                     NXK_FEATURE_SWEEP, NXK_FEATURE_SWEEP_ALONG_GUIDE, NXK_FEATURE_TUBE},
                    &s))
    return c.done(st);
  // Guides are the last g curves. With five curves and a guide count of 2, split is 3: curves 0 to
  // 2 are the profile, 3 and 4 the guides.
  const size_t g = guide_count(s), split = s.curves.size() - g;
  std::vector<nxk_object*> prof(s.curves.begin(), s.curves.begin() + static_cast<long>(split)),
      guides(s.curves.begin() + static_cast<long>(split), s.curves.end());
  // Has to follow the split, since it replaces or extends the two lists rather than s.curves, from
  // which the guide count was judged.
  fixture_curves(s, &prof, &guides);
  *profile = tags_of(prof, 0, prof.size(), n_profile);
  *guide = tags_of(guides, 0, guides.size(), n_guide);
  return c.done(0);
}

int UF_MODL_ask_sweep_direction(tag_t feature, double point[3], double direction[3]) {
  zero3(point);
  zero3(direction);
  nxk_call c("UF_MODL_ask_sweep_direction", feature);
  swept s;
  // No kinds are given, so any feature opens; one without a known direction is turned away below
  // with NXK_ERR_FEAT_NO_DIRECTION.
  if (int st = open(c, feature, {}, &s)) return c.done(st);
  // Read into locals first: if the point is present but the direction is missing, the caller's
  // arrays still hold zeros.
  double pt[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
  bool ok = false;
  // The offsets follow each kind's layout. Extruded and sweep features supply only a direction, so
  // their point is returned as zeros.
  if (s.kind == NXK_FEATURE_REVOLVED_SOLID) ok = s.reals(0, pt) && s.reals(3, dir);
  else if (s.kind == NXK_FEATURE_REVOLVED) ok = s.reals(2, pt) && s.reals(5, dir);
  else if (s.kind == NXK_FEATURE_EXTRUDED) ok = s.reals(0, dir);
  else if (s.kind == NXK_FEATURE_SWEEP) ok = s.reals(5, dir);
  if (!ok) return c.done(NXK_ERR_FEAT_NO_DIRECTION);
  std::memcpy(point, pt, sizeof pt);
  std::memcpy(direction, dir, sizeof dir);
  return c.done(0);
}

namespace {

// One string of the curves [from, to), direction 1 (empty when none).
void one_string(const std::vector<nxk_object*>& curves, size_t from, size_t to,
                nx_string_list* out) {
  *out = nx_string_list();
  // An empty range leaves the list at its defaults with nothing allocated.
  if (to <= from) return;
  // num counts strings, not curves: three curves give num 1 and counts[0] 3. The caller owns the
  // three arrays.
  out->num = 1;
  out->counts = static_cast<int*>(nxk_alloc(sizeof(int)));
  out->dirs = static_cast<int*>(nxk_alloc(sizeof(int)));
  out->counts[0] = static_cast<int>(to - from);
  out->dirs[0] = 1;
  // Needed only to satisfy tags_of; counts[0] already has this number.
  int n = 0;
  out->ids = tags_of(curves, from, to, &n);
}

}  // namespace

int UF_MODL_ask_sweep(tag_t feature, nx_string_list* guide, nx_string_list* section,
                      nx_string_list* spine, nx_sweep_method* orientation,
                      nx_sweep_method* scaling, int* alignment, int* interpolation,
                      int* body_type, double tolerances[3]) {
  *guide = *section = *spine = nx_string_list();
  *orientation = *scaling = nx_sweep_method();
  *alignment = *interpolation = *body_type = 0;
  zero3(tolerances);
  nxk_call c("UF_MODL_ask_sweep", feature);
  swept s;
  if (int st = open(c, feature, {NXK_FEATURE_SWEEP, NXK_FEATURE_SWEEP_ALONG_GUIDE}, &s))
    return c.done(st);
  // The same split as in UF_MODL_ask_sweep_curves: section curves first, guides last. The spine
  // list is left empty.
  const size_t g = guide_count(s), split = s.curves.size() - g;
  one_string(s.curves, split, s.curves.size(), guide);
  one_string(s.curves, 0, split, section);
  const std::vector<double>& r = s.f->geom.reals;
  // The highest setting read is r[12], hence at least 13. A sweep along guide, or a shorter
  // record, gets the fixed values in the else branch and keeps zero tolerances.
  if (s.kind == NXK_FEATURE_SWEEP && r.size() >= 13) {
    // guide count, alignment, interpolation, body type, orientation method, direction,
    // scaling method, scale, three tolerances.
    *alignment = static_cast<int>(r[1]);
    *interpolation = static_cast<int>(r[2]);
    *body_type = static_cast<int>(r[3]);
    orientation->method = static_cast<int>(r[4]);
    for (int i = 0; i < 3; ++i) orientation->values[i] = r[static_cast<size_t>(5 + i)];
    scaling->method = static_cast<int>(r[8]);
    // Only the first scaling value is stored; the others keep their defaults.
    scaling->values[0] = r[9];
    for (int i = 0; i < 3; ++i) tolerances[i] = r[static_cast<size_t>(10 + i)];
  } else {
    *alignment = 1;
    *interpolation = 2;
    *body_type = 1;
  }
  return c.done(0);
}

// ---- sweep fixture settings ----

int nxk_set_sweep_fixture(tag_t feature, int n_exps, const std::vector<std::string>& texts,
                          const double* region_point, const std::vector<tag_t>& extra_curves) {
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(feature, &f, &p)) return s;
  if (f->type != UF_feature_type || f->geom.kind != "FEATURE" || f->geom.ints.size() < 2 ||
      (f->geom.ints[0] != NXK_FEATURE_EXTRUDED && f->geom.ints[0] != NXK_FEATURE_REVOLVED_SOLID))
    return NXK_ERR_WRONG_TYPE;
  // An extrusion has five expressions (taper, two limits, two offsets) and a revolved solid four.
  // Replacement texts are accepted for extrusions alone, so a single text on a revolved solid is
  // an invalid argument.
  const bool extrusion = f->geom.ints[0] == NXK_FEATURE_EXTRUDED;
  if (n_exps < -1 || n_exps > (extrusion ? 5 : 4) || texts.size() > (extrusion ? 5u : 0u)) return NXK_ERR_INVALID_ARG;
  // Pids are collected here and stored only after all curves pass, so an error leaves the
  // feature's earlier settings intact.
  std::vector<int> pids;
  for (tag_t t : extra_curves) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    // Curves must belong to the feature's own part, because open later looks the pids up there and
    // a pid from another part could name a different object.
    if (op != p || !nxk_is_curve(*o)) return NXK_ERR_WRONG_TYPE;
    pids.push_back(o->pid);
  }
  // A call replaces the previous fixture as a whole: an empty curve list removes the extra curves,
  // and a null region_point clears the region.
  f->fx_exps = n_exps;
  f->fx_texts = texts;
  f->fx_region = region_point != nullptr;
  for (int i = 0; i < 3; ++i) f->fx_region_point[i] = region_point ? region_point[i] : 0.0;
  f->fx_curves = std::move(pids);
  return 0;
}

// ---- sweep curve and reference fixtures ----

namespace {

// The pids of objects of part p that `fits`; 0, or the first object's fault.
int pids_in(nxk_part* p, const std::vector<tag_t>& objs, bool (*fits)(const nxk_object&), std::vector<int>* pids) {
  // Order and duplicates are kept. On an error pids may be partly filled, so callers pass a local
  // vector and drop it.
  for (tag_t t : objs) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    if (op != p || !fits(*o)) return NXK_ERR_WRONG_TYPE;
    pids->push_back(o->pid);
  }
  return 0;
}

bool is_curve(const nxk_object& o) { return nxk_is_curve(o); }
// Guides may also be datum axes, which the profile does not allow.
bool is_guide(const nxk_object& o) { return nxk_is_curve(o) || o.type == UF_datum_axis_type; }
bool is_reference(const nxk_object& o) { return o.type != UF_expression_type; }

// After a 0 from here, ints[0] and ints[1] can be read without another size check.
int fixture_feature(tag_t feature, nxk_object** f, nxk_part** p) {
  if (int s = nxk_object_of(feature, f, p)) return s;
  if ((*f)->type != UF_feature_type || (*f)->geom.kind != "FEATURE" || (*f)->geom.ints.size() < 2)
    return NXK_ERR_WRONG_TYPE;
  return 0;
}

}  // namespace

int nxk_set_sweep_curves_fixture(tag_t feature, const std::vector<tag_t>& profile, const std::vector<tag_t>& guides) {
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = fixture_feature(feature, &f, &p)) return s;
  const int kind = f->geom.ints[0];
  bool sweep = false;
  for (int k : {NXK_FEATURE_EXTRUDED, NXK_FEATURE_REVOLVED_SOLID, NXK_FEATURE_REVOLVED, NXK_FEATURE_SWEEP,
                NXK_FEATURE_SWEEP_ALONG_GUIDE, NXK_FEATURE_TUBE})
    sweep |= kind == k;
  if (!sweep) return NXK_ERR_WRONG_TYPE;
  // Both lists are checked into locals before anything is stored, so a bad guide does not leave a
  // new profile behind.
  std::vector<int> prof, guide;
  if (int s = pids_in(p, profile, is_curve, &prof)) return s;
  if (int s = pids_in(p, guides, is_guide, &guide))
    return s;
  // An empty profile means the feature keeps its own curves, not that it has none.
  f->fx_own_profile = prof.empty() ? 1 : 0;
  f->fx_profile = std::move(prof);
  f->fx_guides = std::move(guide);
  return 0;
}

int nxk_set_feature_refs_fixture(tag_t feature, const std::vector<tag_t>& refs, const std::vector<std::string>& roles) {
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = fixture_feature(feature, &f, &p)) return s;
  // refs and roles are paired by index, so they must have the same length.
  if (refs.size() != roles.size()) return NXK_ERR_INVALID_ARG;
  // A role is 1 to 132 chars long, as counted by std::string::size.
  for (const std::string& r : roles)
    if (r.empty() || r.size() > 132) return NXK_ERR_INVALID_ARG;
  std::vector<int> pids;
  if (int s = pids_in(p, refs, is_reference, &pids)) return s;
  // A feature may not refer to itself.
  for (size_t i = 0; i < pids.size(); ++i)
    if (pids[i] == f->pid) return NXK_ERR_INVALID_ARG;
  // The old references go only after all checks have passed. Two empty lists are valid and leave
  // the feature with no fixture references.
  f->fx_refs.clear();
  for (size_t i = 0; i < pids.size(); ++i) f->fx_refs.emplace_back(pids[i], roles[i]);
  return 0;
}
