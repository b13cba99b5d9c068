// GD&T reads: the records of tolerance features, frames, size tolerances, directed
// dimensions, datums and targets given back as the creators took them, and their frees.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Allocates at least one element even for n == 0, so an empty list still comes back as a real
// pointer that its holder must free. The memory from nxk_alloc is raw, and the loop gives each
// element its T{} value; fillers rely on this when they leave a field unset.
template <class T>
T* alloc_array(size_t n) {
  T* out = static_cast<T*>(nxk_alloc(sizeof(T) * (n ? n : 1)));
  for (size_t i = 0; i < n; ++i) out[i] = T{};
  return out;
}

// Stored references are pids, while callers work with tags. A pid that is missing from the part or
// belongs to a deleted object becomes NULL_TAG, so lists built with this keep their length and
// order after a deletion.
tag_t tag_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : NULL_TAG;
}

// Same lookup rule as tag_of, for callers that need the object's type or only its existence.
const nxk_object* object_at(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second.get() : nullptr;
}

// Writes through `n` without a check, so callers test their output pointers first. The returned
// array belongs to the caller.
tag_t* tag_list(const std::vector<tag_t>& v, int* n) {
  tag_t* out = alloc_array<tag_t>(v.size());
  std::copy(v.begin(), v.end(), out);
  *n = static_cast<int>(v.size());
  return out;
}

// Opens a read of a GD&T object of one of `kinds`: 0 or a status.
int open(nxk_call& c, tag_t tag, std::initializer_list<int> kinds, nxk_object** o, nxk_part** p) {
  // The tag is recorded on the call before nxk_begin runs. On failure only a status is returned;
  // finishing the call with c.done is left to the caller.
  c.tag(tag);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_drf_object_of(tag, o, p)) return s;
  for (int k : kinds)
    if ((*o)->drf->kind == k) return 0;
  // The object is a drafting one but of a kind the caller did not ask for. `*o` and `*p` are
  // already set here, so callers must go by the status and not by the pointers.
  return NXK_ERR_WRONG_TYPE;
}

// Objects of the part of `kind` whose first reference is `pid`, in pid order.
std::vector<tag_t> owned(const nxk_part& p, int kind, int pid) {
  std::vector<tag_t> out;
  for (const auto& kv : p.objects) {
    const nxk_object& o = *kv.second;
    // The first reference is the ownership link: instances, frames, size tolerances, directed
    // dimensions and targets all hold their feature's pid in refs[0]. Deleted objects and objects
    // without drafting data are skipped.
    if (o.alive && o.drf && o.drf->kind == kind && !o.drf->refs.empty() && o.drf->refs[0] == pid)
      out.push_back(o.tag);
  }
  return out;
}

// A modifier list read from ints at `at` (count, values), moving `at` past it.
nx_gdt_modifier modifiers(const std::vector<int>& v, size_t* at) {
  // With ints {.., 2, 7, 9, ..} and `*at` on the 2, this gives num = 2 and values 7, 9, and moves
  // `*at` on by 3. A count of 0 moves it by 1 and still allocates `values`, which the record's
  // release function frees.
  nx_gdt_modifier m;
  m.num = v[*at];
  m.values = alloc_array<int>(static_cast<size_t>(m.num));
  for (int i = 0; i < m.num; ++i) m.values[i] = v[*at + 1 + static_cast<size_t>(i)];
  *at += 1 + static_cast<size_t>(m.num);
  return m;
}

// A size tolerance from ints at `at` (kind .. modifiers) and reals at `r` (nominal, upper,
// lower).
nx_gdt_size size_record(const std::vector<int>& v, size_t at, const std::vector<double>& reals, size_t r) {
  nx_gdt_size z;
  // Seven fixed ints come first, so the modifier count sits at `at` + 7. `at` is a by-value copy;
  // a caller wanting to read beyond the size block would have to work out its end itself.
  z.kind = v[at], z.nominal_flag = v[at + 1], z.upper_type = v[at + 2], z.upper_flag = v[at + 3];
  z.lower_type = v[at + 4], z.decimals = v[at + 5], z.display = v[at + 6];
  at += 7;
  z.modifiers = modifiers(v, &at);
  z.nominal = reals[r], z.upper = reals[r + 1], z.lower = reals[r + 2];
  return z;
}

// The position of a feature's datum kind in its ints.
size_t datum_kind_at(const nxk_drf& d) {
  // A feature's ints run: type, flag, face count, modifier count, modifiers, set count, one face
  // count per set, datum kind. With 2 modifiers and 1 set, ints[3] is 2, the set count is at 6,
  // its size at 7, and the datum kind at 5 + 2 + 1 = 8.
  const size_t mods = static_cast<size_t>(d.ints[3]);
  return 5 + mods + static_cast<size_t>(d.ints[4 + mods]);
}

// Targets keep ints {record kind, number, [type1, type2, flag, field]}; refs datum, points.
int target_kind(const nxk_object& t) { return t.drf->ints[0]; }

// Shared body of the target reads; `fill` copies the fields that differ by record type. The
// target's own kind is tested before `parms`, so a wrong target reports NXK_ERR_WRONG_TYPE even
// when `parms` is null. The caller sees the record only once it is filled.
template <class T>
int ask_target(const char* routine, tag_t target, int kind, T** parms,
               void (*fill)(const nxk_part&, const nxk_drf&, T*)) {
  if (parms) *parms = nullptr;
  nxk_call c(routine, target);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, target, {NXK_GDT_TARGET}, &o, &p)) return c.done(s);
  if (target_kind(*o) != kind) return c.done(NXK_ERR_WRONG_TYPE);
  if (!parms) return c.done(NXK_ERR_INVALID_ARG);
  T* r = alloc_array<T>(1);
  fill(*p, *o->drf, r);
  *parms = r;
  return c.done(0);
}

// Diameter, rectangle and cylinder targets share this storage layout.
void fill_area(const nxk_part& p, const nxk_drf& d, nx_gdt_target_area* r) {
  r->datum = tag_of(p, d.refs[0]);
  r->number = d.ints[1];
  // The point reference is optional, and its absence reads the same as a deleted point: NULL_TAG.
  r->point = d.refs.size() > 1 ? tag_of(p, d.refs[1]) : NULL_TAG;
  // The type, flag and field ints, like the two sizes below, may not have been stored. Their
  // fields are then left as they were on entry.
  if (d.ints.size() >= 6) {
    r->type1 = d.ints[2], r->type2 = d.ints[3], r->flag = static_cast<char>(d.ints[4]), r->field = d.ints[5];
  }
  if (d.reals.size() >= 2) r->size1 = d.reals[0], r->size2 = d.reals[1];
}

// Frees with a kind check; `release` frees what the record holds.
template <class T>
int free_record(int kind, std::initializer_list<int> kinds, T* parms, void (*release)(T*)) {
  // Every overload logs under this one name, whatever record it frees.
  nxk_call c("UF_GDT_free");
  c.num(kind);
  if (int s = nxk_begin(c)) return c.done(s);
  bool ok = false;
  for (int k : kinds) ok = ok || k == kind;
  // The kind is tested before the pointer, so a mismatched kind is an error even for a null record
  // and nothing is freed. A null record with a fitting kind succeeds and does nothing.
  if (!ok) return c.done(NXK_ERR_INVALID_ARG);
  if (parms) {
    // Nested arrays go first, since their pointers live inside the record that UF_free then gives
    // back. Records without nested memory pass a null `release`.
    if (release) release(parms);
    UF_free(parms);
  }
  return c.done(0);
}

// Must free everything UF_GDT_ask_feature_parms allocates; a new allocated field there needs a
// line here. The face list of each set goes before the array that holds the sets.
void release_feature(nx_gdt_feature* f) {
  UF_free(f->faces);
  UF_free(f->name.name);
  UF_free(f->name.second);
  UF_free(f->modifiers.values);
  for (int i = 0; f->sets && i < f->num_sets; ++i) UF_free(f->sets[i].faces);
  UF_free(f->sets);
}

// Each row owns its modifier values, so these are freed before the row array.
void release_fcf(nx_gdt_fcf* f) {
  for (int i = 0; f->rows && i < f->num_rows; ++i) UF_free(f->rows[i].modifiers.values);
  UF_free(f->rows);
}

void release_size(nx_gdt_size* z) { UF_free(z->modifiers.values); }

// The size is embedded in the record, so only its modifier values are freed, not the size itself.
void release_directed(nx_gdt_directed* d) {
  UF_free(d->size.modifiers.values);
  UF_free(d->entities);
}

}  // namespace

// An instance reports the one object it is attached to; a frame reports the objects attached to
// all instances of its feature. On success both arrays are allocated, even when a count is 0, and
// the caller must free both.
int UF_GDT_ask_tags(tag_t object, int* n_curves, tag_t** curves, int* n_texts, tag_t** texts) {
  if (n_curves) *n_curves = 0;
  if (curves) *curves = nullptr;
  if (n_texts) *n_texts = 0;
  if (texts) *texts = nullptr;
  nxk_call c("UF_GDT_ask_tags", object);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, object, {NXK_GDT_FCF, NXK_GDT_INSTANCE}, &o, &p)) return c.done(s);
  if (!n_curves || !curves || !n_texts || !texts) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> attached;
  if (o->drf->kind == NXK_GDT_INSTANCE) {
    // refs[2] of an instance is the pid of the attached object.
    attached.push_back(o->drf->refs[2]);
  } else {
    // A frame has no attachment of its own here: refs[0] leads to its feature, and the feature's
    // instances lead to the objects.
    for (tag_t t : owned(*p, NXK_GDT_INSTANCE, o->drf->refs[0])) {
      nxk_object* i = nullptr;
      nxk_part* ip = nullptr;
      nxk_object_of(t, &i, &ip);
      attached.push_back(i->drf->refs[2]);
    }
  }
  std::vector<tag_t> cs, ts;
  for (int pid : attached) {
    const nxk_object* a = object_at(*p, pid);
    // The attached object may have been deleted since; it is left out instead of being listed as
    // NULL_TAG.
    if (!a) continue;
    // Drafting entities and dimensions count as texts; lines, circles, conics and splines count as
    // curves. An object of another type appears in neither list.
    if (a->type == UF_drafting_entity_type || a->type == UF_dimension_type) ts.push_back(a->tag);
    else if (a->type == UF_line_type || a->type == UF_circle_type || a->type == UF_conic_type ||
             a->type == UF_spline_type)
      cs.push_back(a->tag);
  }
  *curves = tag_list(cs, n_curves);
  *texts = tag_list(ts, n_texts);
  return c.done(0);
}

int UF_GDT_ask_tol_feat_instance(tag_t feature, int* n, tag_t** instances) {
  if (n) *n = 0;
  if (instances) *instances = nullptr;
  nxk_call c("UF_GDT_ask_tol_feat_instance", feature);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, feature, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  // Output pointers are tested after the object, so a bad tag is reported ahead of a null
  // argument. The other reads here keep the same order.
  if (!n || !instances) return c.done(NXK_ERR_INVALID_ARG);
  *instances = tag_list(owned(*p, NXK_GDT_INSTANCE, o->pid), n);
  return c.done(0);
}

int UF_GDT_ask_fcf_tags(tag_t feature, int* n, tag_t** fcfs) {
  if (n) *n = 0;
  if (fcfs) *fcfs = nullptr;
  nxk_call c("UF_GDT_ask_fcf_tags", feature);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, feature, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  if (!n || !fcfs) return c.done(NXK_ERR_INVALID_ARG);
  *fcfs = tag_list(owned(*p, NXK_GDT_FCF, o->pid), n);
  return c.done(0);
}

int UF_GDT_ask_fcf_parms(tag_t fcf, nx_gdt_fcf** parms) {
  if (parms) *parms = nullptr;
  nxk_call c("UF_GDT_ask_fcf_parms", fcf);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, fcf, {NXK_GDT_FCF}, &o, &p)) return c.done(s);
  if (!parms) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  nx_gdt_fcf* f = alloc_array<nx_gdt_fcf>(1);
  f->characteristic = d.ints[0];
  f->num_rows = d.ints[1];
  f->rows = alloc_array<nx_gdt_row>(static_cast<size_t>(f->num_rows));
  // Rows start after the characteristic and row count. Each takes 5 tolerance ints, 3 precedence
  // and material pairs, then a modifier list, so a row without modifiers fills 12 ints: the first
  // covers 2 to 13 and the next starts at 14.
  size_t at = 2;
  for (int i = 0; i < f->num_rows; ++i) {
    nx_gdt_row& r = f->rows[i];
    const std::vector<int>& v = d.ints;
    r.tolerance.zone_shape = v[at], r.tolerance.field1 = v[at + 1], r.tolerance.field2 = v[at + 2];
    r.tolerance.value_type = v[at + 3], r.tolerance.material = v[at + 4];
    r.tolerance.value = d.reals[static_cast<size_t>(i)];
    at += 5;
    for (int k = 0; k < 3; ++k, at += 2) {
      r.refs[k].precedence = v[at];
      r.refs[k].material = v[at + 1];
      // refs[0] is the feature, followed by three datum slots per row. Row 1, slot 2 reads refs[1
      // + 3 + 2] = refs[6].
      r.refs[k].datum = tag_of(*p, d.refs[1 + 3 * static_cast<size_t>(i) + static_cast<size_t>(k)]);
    }
    r.modifiers = modifiers(v, &at);
  }
  *parms = f;
  return c.done(0);
}

int UF_GDT_ask_feature_parms(tag_t feature, nx_gdt_feature** parms) {
  if (parms) *parms = nullptr;
  nxk_call c("UF_GDT_ask_feature_parms", feature);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, feature, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  if (!parms) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  const std::vector<int>& v = d.ints;
  nx_gdt_feature* f = alloc_array<nx_gdt_feature>(1);
  f->feature_type = v[0];
  f->flag = v[1];
  f->num_faces = v[2];
  // One cursor runs through the references: the feature's own faces first, then each set's faces
  // in turn. With 2 faces and sets of 3 and 1, they use refs 0-1, 2-4 and 5.
  size_t ref = 0;
  f->faces = alloc_array<tag_t>(static_cast<size_t>(f->num_faces));
  for (int i = 0; i < f->num_faces; ++i) f->faces[i] = tag_of(*p, d.refs[ref++]);
  size_t at = 3;
  f->modifiers = modifiers(v, &at);
  f->num_sets = v[at++];
  f->sets = alloc_array<nx_gdt_face_set>(static_cast<size_t>(f->num_sets));
  for (int s = 0; s < f->num_sets; ++s) {
    nx_gdt_face_set& set = f->sets[s];
    set.num = v[at++];
    set.faces = alloc_array<tag_t>(static_cast<size_t>(set.num));
    for (int k = 0; k < set.num; ++k) set.faces[k] = tag_of(*p, d.refs[ref++]);
  }
  f->name.name = nxk_strdup(d.rows[0]);
  f->name.second = nxk_strdup(d.rows[1]);
  *parms = f;
  return c.done(0);
}

int UF_GDT_ask_label_of_datum(tag_t datum, char** label) {
  if (label) *label = nullptr;
  nxk_call c("UF_GDT_ask_label_of_datum", datum);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, datum, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  // Only datum kind 1 carries a label, held in rows[2] after the two name strings.
  if (o->drf->ints[datum_kind_at(*o->drf)] != 1) return c.done(NXK_ERR_WRONG_TYPE);
  if (!label) return c.done(NXK_ERR_INVALID_ARG);
  *label = nxk_strdup(o->drf->rows[2]);
  return c.done(0);
}

int UF_GDT_ask_targets_of_datum(tag_t datum, int* n, tag_t** targets) {
  if (n) *n = 0;
  if (targets) *targets = nullptr;
  nxk_call c("UF_GDT_ask_targets_of_datum", datum);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, datum, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  // Kind 0 means the feature is not a datum. Other kinds pass, and one without targets gives a
  // count of 0.
  if (o->drf->ints[datum_kind_at(*o->drf)] == 0) return c.done(NXK_ERR_WRONG_TYPE);
  if (!n || !targets) return c.done(NXK_ERR_INVALID_ARG);
  *targets = tag_list(owned(*p, NXK_GDT_TARGET, o->pid), n);
  return c.done(0);
}

int UF_GDT_ask_datum_multiple_parms(tag_t datum, int* n, tag_t** datums, int* flag) {
  if (n) *n = 0;
  if (datums) *datums = nullptr;
  if (flag) *flag = 0;
  nxk_call c("UF_GDT_ask_datum_multiple_parms", datum);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, datum, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  const nxk_drf& d = *o->drf;
  const size_t at = datum_kind_at(d);
  // Kind 2 is a datum made of several datums; the int after the kind is its flag.
  if (d.ints[at] != 2) return c.done(NXK_ERR_WRONG_TYPE);
  if (!n || !datums || !flag) return c.done(NXK_ERR_INVALID_ARG);
  // The datums follow the faces and the sets' faces.
  size_t faces = static_cast<size_t>(d.ints[2]);
  const size_t mods = static_cast<size_t>(d.ints[3]);
  // With 2 faces and sets of 3 and 1, `faces` ends at 6, so the datums start at refs[6]. Deleted
  // ones stay in the list as NULL_TAG.
  for (int s = 0; s < d.ints[4 + mods]; ++s) faces += static_cast<size_t>(d.ints[5 + mods + static_cast<size_t>(s)]);
  std::vector<tag_t> out;
  for (size_t i = faces; i < d.refs.size(); ++i) out.push_back(tag_of(*p, d.refs[i]));
  *datums = tag_list(out, n);
  *flag = d.ints[at + 1];
  return c.done(0);
}

int UF_GDT_ask_size_tolerance_tag(tag_t feature, tag_t* size) {
  if (size) *size = NULL_TAG;
  nxk_call c("UF_GDT_ask_size_tolerance_tag", feature);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, feature, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  if (!size) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<tag_t> all = owned(*p, NXK_GDT_SIZE, o->pid);
  // A feature without a size tolerance still returns 0, with `*size` left at NULL_TAG. If there
  // are several, the one with the lowest pid is given.
  if (!all.empty()) *size = all[0];
  return c.done(0);
}

int UF_GDT_ask_size_tolerance_parms(tag_t size, nx_gdt_size** parms) {
  if (parms) *parms = nullptr;
  nxk_call c("UF_GDT_ask_size_tolerance_parms", size);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, size, {NXK_GDT_SIZE}, &o, &p)) return c.done(s);
  if (!parms) return c.done(NXK_ERR_INVALID_ARG);
  nx_gdt_size* z = alloc_array<nx_gdt_size>(1);
  *z = size_record(o->drf->ints, 0, o->drf->reals, 0);
  *parms = z;
  return c.done(0);
}

int UF_GDT_ask_directed_dimension(tag_t feature, nx_gdt_directed** directed) {
  if (directed) *directed = nullptr;
  nxk_call c("UF_GDT_ask_directed_dimension", feature);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, feature, {NXK_GDT_FEATURE}, &o, &p)) return c.done(s);
  if (!directed) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<tag_t> all = owned(*p, NXK_GDT_DIRECTED, o->pid);
  // No directed dimension is not an error: the status is 0 and `*directed` stays null, so callers
  // must test the pointer too.
  if (all.empty()) return c.done(0);
  nxk_object* g = nullptr;
  nxk_part* gp = nullptr;
  nxk_object_of(all.back(), &g, &gp);  // the last one set holds
  const nxk_drf& d = *g->drf;
  nx_gdt_directed* r = alloc_array<nx_gdt_directed>(1);
  r->type = d.ints[0];
  // The size block starts at 1 here, because ints[0] holds the type.
  r->size = size_record(d.ints, 1, d.reals, 0);
  std::vector<tag_t> entities;
  // Starts at 1 to skip the owning feature in refs[0].
  for (size_t i = 1; i < d.refs.size(); ++i) entities.push_back(tag_of(*p, d.refs[i]));
  r->entities = tag_list(entities, &r->num);
  *directed = r;
  return c.done(0);
}

int UF_GDT_ask_num_leaders(tag_t object, int* n) {
  if (n) *n = 0;
  nxk_call c("UF_GDT_ask_num_leaders", object);
  // Does the steps of `open` by hand because any drafting kind is accepted; kinds not listed in
  // the switch report 0 leaders.
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (!n) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  switch (d.kind) {
    // An instance has its leader only while the object it is attached to exists.
    case NXK_GDT_INSTANCE: *n = object_at(*p, d.refs[2]) ? 1 : 0; break;
    case NXK_PMI_SMART: *n = d.ints[0]; break;
    case NXK_DRF_LABEL:
    case NXK_DRF_WELD:
    case NXK_DRF_GDT_SYMBOL: *n = 1; break;
    default: break;
  }
  return c.done(0);
}

int UF_GDT_ask_target_area_xhatch(tag_t target, double* distance, double* angle) {
  if (distance) *distance = 0;
  if (angle) *angle = 0;
  nxk_call c("UF_GDT_ask_target_area_xhatch", target);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, target, {NXK_GDT_TARGET}, &o, &p)) return c.done(s);
  const int k = target_kind(*o);
  // Only the three area kinds have crosshatching; point and line targets are refused.
  if (k != UF_GDT_TARGET_DIA && k != UF_GDT_TARGET_RECT && k != UF_GDT_TARGET_CYL)
    return c.done(NXK_ERR_WRONG_TYPE);
  if (!distance || !angle) return c.done(NXK_ERR_INVALID_ARG);
  *distance = o->drf->prefs.mpr[12];
  *angle = o->drf->prefs.mpr[11];
  return c.done(0);
}

int UF_GDT_ask_target_point_parms(tag_t target, nx_gdt_target_point** parms) {
  return ask_target<nx_gdt_target_point>(
      "UF_GDT_ask_target_point_parms", target, UF_GDT_TARGET_POINT, parms,
      [](const nxk_part& p, const nxk_drf& d, nx_gdt_target_point* r) {
        r->datum = tag_of(p, d.refs[0]);
        r->number = d.ints[1];
        r->point = d.refs.size() > 1 ? tag_of(p, d.refs[1]) : NULL_TAG;
        // Copies at most three coordinates; those not stored keep the value alloc_array gave them.
        for (size_t i = 0; i < 3 && i < d.reals.size(); ++i) r->position[i] = d.reals[i];
      });
}

int UF_GDT_ask_target_line_parms(tag_t target, nx_gdt_target_line** parms) {
  return ask_target<nx_gdt_target_line>(
      "UF_GDT_ask_target_line_parms", target, UF_GDT_TARGET_LINE, parms,
      [](const nxk_part& p, const nxk_drf& d, nx_gdt_target_line* r) {
        r->datum = tag_of(p, d.refs[0]);
        r->number = d.ints[1];
        r->point1 = d.refs.size() > 1 ? tag_of(p, d.refs[1]) : NULL_TAG;
        r->point2 = d.refs.size() > 2 ? tag_of(p, d.refs[2]) : NULL_TAG;
      });
}

int UF_GDT_ask_target_dia_parms(tag_t target, nx_gdt_target_area** parms) {
  // Shares record type and filler with the rectangle read; the kind passed here is what keeps the
  // two apart.
  return ask_target<nx_gdt_target_area>("UF_GDT_ask_target_dia_parms", target, UF_GDT_TARGET_DIA,
                                         parms, fill_area);
}

int UF_GDT_ask_target_rect_parms(tag_t target, nx_gdt_target_area** parms) {
  return ask_target<nx_gdt_target_area>("UF_GDT_ask_target_rect_parms", target,
                                         UF_GDT_TARGET_RECT, parms, fill_area);
}

int UF_GDT_ask_target_cyl_parms(tag_t target, nx_gdt_target_cyl** parms) {
  return ask_target<nx_gdt_target_cyl>(
      "UF_GDT_ask_target_cyl_parms", target, UF_GDT_TARGET_CYL, parms,
      [](const nxk_part& p, const nxk_drf& d, nx_gdt_target_cyl* r) {
        // Reads through the shared area layout, then renames: the first size and type become the
        // diameter, the second the length. The area's flag and field are not passed on.
        nx_gdt_target_area a;
        fill_area(p, d, &a);
        r->datum = a.datum, r->number = a.number, r->point = a.point;
        r->diameter = a.size1, r->diameter_type = a.type1;
        r->length = a.size2, r->length_type = a.type2;
      });
}

// The pointer type picks the overload and `kind` must agree with it, so a feature record passed
// with UF_GDT_FCF is refused and stays allocated.
int UF_GDT_free(int kind, nx_gdt_feature* parms) {
  return free_record<nx_gdt_feature>(kind, {UF_GDT_FEATURE}, parms, release_feature);
}
int UF_GDT_free(int kind, nx_gdt_fcf* parms) {
  return free_record<nx_gdt_fcf>(kind, {UF_GDT_FCF}, parms, release_fcf);
}
int UF_GDT_free(int kind, nx_gdt_size* parms) {
  return free_record<nx_gdt_size>(kind, {UF_GDT_SIZE}, parms, release_size);
}
int UF_GDT_free(int kind, nx_gdt_directed* parms) {
  return free_record<nx_gdt_directed>(kind, {UF_GDT_DIRECTED}, parms, release_directed);
}
int UF_GDT_free(int kind, nx_gdt_target_point* parms) {
  return free_record<nx_gdt_target_point>(kind, {UF_GDT_TARGET_POINT}, parms, nullptr);
}
int UF_GDT_free(int kind, nx_gdt_target_line* parms) {
  return free_record<nx_gdt_target_line>(kind, {UF_GDT_TARGET_LINE}, parms, nullptr);
}
int UF_GDT_free(int kind, nx_gdt_target_area* parms) {
  // Two kinds are accepted because the diameter and rectangle reads return the same record type.
  return free_record<nx_gdt_target_area>(kind, {UF_GDT_TARGET_DIA, UF_GDT_TARGET_RECT}, parms, nullptr);
}
int UF_GDT_free(int kind, nx_gdt_target_cyl* parms) {
  return free_record<nx_gdt_target_cyl>(kind, {UF_GDT_TARGET_CYL}, parms, nullptr);
}
