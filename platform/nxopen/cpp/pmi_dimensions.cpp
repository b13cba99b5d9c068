// PMI dimensions: the record a fixture or part file gives a dimension, the classes it wraps
// as, the dimension builders over it, and its part-file line.

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/pmi_dims_internal.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_pmi_dimensions.h"
#include "platform/nxopen/prt/prt_words.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

// Keeps a record of measurement method, associated objects and callout features for each PMI
// dimension, in the part's pmi_dims under the dimension's pid. nxk_set_pmi_dimension and
// nxk_read_r7i fill it, the wrapper choice and the dimension builders read it, and nxk_write_r7i
// turns it into one line of the part file. A dimension without a record gets no wrapper and no
// builder from here. Records name objects by pid, and nxk_finish_r7i checks those names after
// reading. The limit below bounds each list, both when a record is set and when it is read.
constexpr int k_max_items = 100;
// Dimension subtypes (types.md): cylindrical, radius, diameter, hole.
constexpr int k_cylindrical = 4, k_radius = 9, k_diameter = 10, k_hole = 11;

bool feature_type_valid(int t) { return t >= 0 && t <= 5; }
// Values 21 to 39 are a gap, which is why the reader calls this after its own 0 to 40 range check.
bool parameter_type_valid(int t) { return (t >= 0 && t <= 20) || t == 40; }
bool text_valid(const std::string& s) { return s.size() <= static_cast<size_t>(NXK_MAX_TEXT); }

// Null means the object is not a PMI dimension: wrong type, no drafting record, or no entry under
// its pid.
const nxk_pmi_dim* record_of(const nxk_part& p, const nxk_object& o) {
  if (o.type != UF_dimension_type || !o.drf) return nullptr;
  auto it = p.pmi_dims.find(o.pid);
  return it == p.pmi_dims.end() ? nullptr : &it->second;
}

// Finding the pid is not enough, because an object that is no longer alive can still be in the
// map.
bool alive_pid(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive;
}

}  // namespace

// Assembles the record aside and stores it after the last check, so an error leaves any earlier
// record of the dimension in place. Null settings give a record without callout features.
int nxk_set_pmi_dimension(tag_t dimension, int method, const std::vector<tag_t>& objects,
                          const NXOpen::Annotations::HoleCalloutSettingsBuilder* settings) {
  using Settings = NXOpen::Annotations::HoleCalloutSettingsBuilder;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(dimension, &o, &p)) return s;
  if (o->type != UF_dimension_type || !o->drf) return NXK_ERR_WRONG_TYPE;
  // Refused once the dimension has a wrapper, since the wrapper's class depends on whether a
  // record exists and would not follow the change.
  if (method < 0 || method > 99 || nxk_state().wrappers.count(dimension)) return NXK_ERR_INVALID_ARG;
  nxk_pmi_dim rec;
  rec.method = method;
  for (tag_t t : objects) {
    nxk_object* x = nullptr;
    nxk_part* xp = nullptr;
    if (int s = nxk_object_of(t, &x, &xp)) return s;
    // Objects are stored as pids, which only have a meaning within the dimension's own part; the
    // dimension may not name itself.
    if (xp != p || x == o) return NXK_ERR_INVALID_ARG;
    rec.objects.push_back(x->pid);
  }
  if (settings) {
    for (Settings::Featuretype ft : settings->GetListOfFeatures()) {
      // Parameters are fetched by feature type, so a type listed twice could not be told apart.
      // nxk_read_r7i refuses a repeat as well.
      for (const nxk_callout_feature& f : rec.features)
        if (f.type == ft) return NXK_ERR_INVALID_ARG;
      if (!feature_type_valid(ft)) return NXK_ERR_INVALID_ARG;
      nxk_callout_feature f;
      f.type = ft;
      const std::vector<Settings::Parametertype> types = settings->GetListOfParameters(ft);
      for (size_t i = 0; i < types.size(); ++i) {
        const Settings::Parameter& in = settings->NthParameter(ft, static_cast<int>(i));
        nxk_callout_param q;
        q.type = in.type;
        q.display = in.display ? 1 : 0;
        for (const NXOpen::NXString& s : in.prefixes) q.prefixes.push_back(s.Text());
        q.value = in.value.Text();
        for (const NXOpen::NXString& s : in.suffixes) q.suffixes.push_back(s.Text());
        q.upper_tolerance = in.upper_tolerance;
        // The type and count limits are those nxk_read_r7i applies, so a record that breaks them
        // is stopped here and not when its line is read back.
        bool ok = parameter_type_valid(q.type) && text_valid(q.value) && std::isfinite(q.upper_tolerance) &&
                  q.prefixes.size() <= k_max_items && q.suffixes.size() <= k_max_items;
        for (const std::string& s : q.prefixes) ok = ok && text_valid(s);
        for (const std::string& s : q.suffixes) ok = ok && text_valid(s);
        if (!ok) return NXK_ERR_INVALID_ARG;
        f.params.push_back(std::move(q));
      }
      if (f.params.size() > k_max_items) return NXK_ERR_INVALID_ARG;
      rec.features.push_back(std::move(f));
    }
  }
  if (rec.objects.size() > k_max_items || rec.features.size() > k_max_items) return NXK_ERR_INVALID_ARG;
  // Replaces an earlier record, whereas the file reader treats a second one as an error.
  p->pmi_dims[o->pid] = std::move(rec);
  p->modified = 1;
  return 0;
}

namespace NXOpen {

// Null means no class here fits: the object is gone, has no record, or has a subtype other than
// the four below.
std::shared_ptr<TaggedObject> nxk_make_pmi_dimension_wrapper(const nxk_object& o) {
  using namespace Annotations;
  nxk_object* alive = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(o.tag, &alive, &p) || !record_of(*p, o)) return nullptr;
  switch (o.subtype) {
    case k_hole: return std::make_shared<PmiHoleDimension>(o.tag);
    case k_diameter: return std::make_shared<PmiDiameterDimension>(o.tag);
    case k_radius: return std::make_shared<PmiRadiusDimension>(o.tag);
    case k_cylindrical: return std::make_shared<PmiCylindricalDimension>(o.tag);
    default: return nullptr;
  }
}

// The selection holds a tag, so the object is looked up each time; an empty selection or a gone
// object gives null.
TaggedObject* SelectObject::Value() const {
  nxk_object* o = nullptr;
  return object_ && !nxk_object_of(object_, &o, nullptr) ? nxk_wrapper_of(object_) : nullptr;
}

// The pointers lead into the list's own items, so adding to the list may invalidate them.
std::vector<SelectObject*> SelectNXObjectList::GetSelectObjectArray() {
  std::vector<SelectObject*> out;
  for (SelectObject& s : items_) out.push_back(&s);
  return out;
}

Annotations::DimensionCollection* Part::Dimensions() {
  nxk_member m("Part::Dimensions", Tag());
  m.ok();
  auto v = std::make_shared<Annotations::DimensionCollection>(Tag());
  nxk_state().values.push_back(v);
  return v.get();
}

namespace Annotations {

HoleCalloutSettingsBuilder* StyleBuilder::HoleCalloutSettings() {
  nxk_member m("StyleBuilder::HoleCalloutSettings");
  // PmiDimensionBuilder's constructor supplies the settings; a style that was given none throws.
  if (!callout_) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return callout_;
}

// callout_ owns the settings and style_ only borrows them. The parameter has been moved from by
// the time the body runs, so the body must use callout_.
PmiDimensionBuilder::PmiDimensionBuilder(int method, std::unique_ptr<HoleCalloutSettingsBuilder> callout)
    : measurement_(method), callout_(std::move(callout)), style_(0, 0.0) {
  style_.SetHoleCalloutSettings(callout_.get());
}
PmiDimensionBuilder::~PmiDimensionBuilder() = default;

namespace {

// The builder of a PMI dimension whose subtype is one of `subtypes`, or a throw.
template <class B>
B* dimension_builder(const char* routine, tag_t part, Dimension* dimension, std::initializer_list<int> subtypes) {
  nxk_member m(routine, part);
  if (!dimension) m.fail(NXK_ERR_BAD_TAG);
  m.c.tag(dimension->Tag());
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(dimension->Tag(), &o, &p)) m.fail(s);
  const nxk_pmi_dim* rec = record_of(*p, *o);
  bool fits = false;
  // Without a record no subtype fits, so the throw below also guarantees that rec is not null from
  // there on.
  for (int st : subtypes) fits = fits || (rec && o->subtype == st);
  if (!fits) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part) m.fail(NXK_ERR_INVALID_ARG);
  // The record is copied entry by entry into settings the builder will own.
  auto settings = std::make_unique<HoleCalloutSettingsBuilder>();
  for (const nxk_callout_feature& f : rec->features) {
    std::vector<HoleCalloutSettingsBuilder::Parameter> params;
    for (const nxk_callout_param& q : f.params) {
      HoleCalloutSettingsBuilder::Parameter x;
      x.type = static_cast<HoleCalloutSettingsBuilder::Parametertype>(q.type);
      x.display = q.display != 0;
      for (const std::string& s : q.prefixes) x.prefixes.emplace_back(s);
      x.value = q.value;
      for (const std::string& s : q.suffixes) x.suffixes.emplace_back(s);
      x.upper_tolerance = q.upper_tolerance;
      params.push_back(std::move(x));
    }
    settings->AddFeature(static_cast<HoleCalloutSettingsBuilder::Featuretype>(f.type), std::move(params));
  }
  // Created after the last check, so a throw above leaves no builder behind.
  B* b = new B(rec->method, std::move(settings));
  // Its datums' objects, then the record's, alive ones in order.
  std::vector<SelectObject>& items = b->AssociatedObjects()->Nxobjects()->Items();
  // Pid 0 stands for no object and is skipped, as are dead objects. Repeats are kept: an object
  // named by both a datum and the record appears twice.
  auto add = [&](int pid) {
    if (pid && alive_pid(*p, pid)) items.emplace_back(p->objects.at(pid)->tag);
  };
  for (const nxk_drf_datum& d : o->drf->datums) add(d.object), add(d.object2);
  for (int pid : rec->objects) add(pid);
  m.ok();
  return b;
}

}  // namespace

// Takes hole, diameter and radius dimensions; a cylindrical one is a wrong type here and belongs
// to CreatePmiLinearDimensionBuilder.
PmiRadialDimensionBuilder* DimensionCollection::CreatePmiRadialDimensionBuilder(Dimension* dimension) {
  return dimension_builder<PmiRadialDimensionBuilder>("DimensionCollection::CreatePmiRadialDimensionBuilder", part_,
                                                      dimension, {k_hole, k_diameter, k_radius});
}

PmiLinearDimensionBuilder* DimensionCollection::CreatePmiLinearDimensionBuilder(Dimension* dimension) {
  return dimension_builder<PmiLinearDimensionBuilder>("DimensionCollection::CreatePmiLinearDimensionBuilder", part_,
                                                      dimension, {k_cylindrical});
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- R7I ----

std::string nxk_write_r7i(const nxk_part& p, const nxk_object& o) {
  const nxk_pmi_dim* rec = record_of(p, o);
  if (!rec) return "";
  // Dead objects are dropped before the count is written, so the count agrees with the pids that
  // follow it.
  std::vector<int> objects;
  for (int pid : rec->objects)
    if (alive_pid(p, pid)) objects.push_back(pid);
  // Pid 12 with method 3, objects 5 and 7 and no features is written as R7I 12 3 2 5 7 0.
  std::string out = "R7I " + std::to_string(o.pid) + " " + std::to_string(rec->method) + " " +
                    std::to_string(objects.size());
  for (int pid : objects) out += " " + std::to_string(pid);
  out += " " + std::to_string(rec->features.size());
  // Writes the count before the texts, so the reader knows how many to take.
  auto strings = [&](const std::vector<std::string>& v) {
    out += " " + std::to_string(v.size());
    for (const std::string& s : v) out += " " + nxk_prt_string(s);
  };
  for (const nxk_callout_feature& f : rec->features) {
    out += " " + std::to_string(f.type) + " " + std::to_string(f.params.size());
    for (const nxk_callout_param& q : f.params) {
      // The order type, display, prefixes, value, suffixes, tolerance must match the reads in
      // nxk_read_r7i, since the fields carry no names.
      out += " " + std::to_string(q.type) + " " + std::to_string(q.display);
      strings(q.prefixes);
      out += " " + nxk_prt_string(q.value);
      strings(q.suffixes);
      out += " " + nxk_real_text(q.upper_tolerance);
    }
  }
  return out + "\n";
}

// Parses into a local record and stores it only when the whole line has been accepted, so a
// refused line adds nothing to pmi_dims; the reason goes to why.
bool nxk_read_r7i(const std::string& line, size_t at, nxk_part* p, const nxk_object* current,
                  std::vector<std::string>* fields, std::string* why) {
  nxk_prt_words w(line, at, fields);
  auto fail = [&](const std::string& e) {
    *why = e;
    return false;
  };
  int pid = 0;
  // The record has to belong to the current object: its pid must be the one on the line.
  if (!current || !w.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
    return fail("an R7I record that follows no object of its pid");
  if (current->type != UF_dimension_type || !current->drf)
    return fail("a PMI dimension record on an object that is no dimension");
  if (p->pmi_dims.count(pid)) return fail("a second PMI dimension record");
  nxk_pmi_dim rec;
  int n = 0;
  if (!w.integer(&rec.method, 0, 99, "the measurement method") || !w.integer(&n, 0, k_max_items, "the object count"))
    return fail(w.error);
  for (int i = 0; i < n; ++i) {
    int q = 0;
    // Only the number's range is checked here. Whether such an object exists is settled by
    // nxk_finish_r7i, so a line may name an object that comes later in the file.
    if (!w.integer(&q, 1, 1 << 30, "an associated object")) return fail(w.error);
    if (q == pid) return fail("a PMI dimension is its own associated object");
    rec.objects.push_back(q);
  }
  auto strings = [&](std::vector<std::string>* v) {
    int k = 0;
    if (!w.integer(&k, 0, k_max_items, "a text count")) return false;
    // The count has passed the k_max_items limit before it sizes the list.
    v->resize(static_cast<size_t>(k));
    for (std::string& s : *v)
      if (!w.string(&s)) return false;
    return true;
  };
  if (!w.integer(&n, 0, k_max_items, "the feature type count")) return fail(w.error);
  for (int i = 0; i < n; ++i) {
    nxk_callout_feature f;
    int m = 0;
    if (!w.integer(&f.type, 0, 5, "a callout feature type") || !w.integer(&m, 0, k_max_items, "the parameter count"))
      return fail(w.error);
    // f is not yet in rec.features, so it is compared only with the types read before it.
    for (const nxk_callout_feature& e : rec.features)
      if (e.type == f.type) return fail("a callout feature type repeated");
    for (int k = 0; k < m; ++k) {
      nxk_callout_param q;
      if (!w.integer(&q.type, 0, 40, "a callout parameter type")) return fail(w.error);
      if (!parameter_type_valid(q.type)) return fail("a callout parameter type is out of range");
      // The chain runs strictly left to right and stops at the first failure, which keeps the
      // reads in the writer's order and leaves w.error describing the field that failed.
      if (!w.integer(&q.display, 0, 1, "a display flag") || !strings(&q.prefixes) || !w.string(&q.value) ||
          !strings(&q.suffixes) || !w.real(&q.upper_tolerance, "an upper tolerance"))
        return fail(w.error);
      f.params.push_back(std::move(q));
    }
    rec.features.push_back(std::move(f));
  }
  if (!w.end()) return fail("extra fields after R7I");
  p->pmi_dims[pid] = std::move(rec);
  return true;
}

// Meant to run when the objects of the file are in p. Returns empty text when each associated pid
// is found, otherwise a message on the first one missing; it tests presence, not whether the
// object is alive.
std::string nxk_finish_r7i(const nxk_part& p) {
  for (const auto& kv : p.pmi_dims)
    for (int q : kv.second.objects)
      if (!p.objects.count(q))
        return "the associated object " + std::to_string(q) + " of PMI dimension " + std::to_string(kv.first) +
               " names no object of the file";
  return "";
}
