// GD&T: tolerance features on faces with their frames, size tolerances, datum identifiers,
// multiple datums, targets, directed dimensions and display instances, recorded as given;
// the part's tolerancing standard and the keyword table.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The keywords of every part (ours).
const char* const k_keywords[][2] = {
    {"DIAMETER", "<O>"}, {"RADIUS", "R"}, {"SPHERICAL_DIAMETER", "S<O>"},
    {"SPHERICAL_RADIUS", "SR"}, {"SQUARE", "<&67>"}};

// A null text passes, because names are optional. Callers that need a text, such as the datum
// labels, test for null and empty themselves.
bool text_ok(const char* t) { return !t || std::strlen(t) <= NXK_MAX_TEXT; }

// A pid of the part for tag t (0 stays 0) of an alive object; `type` 0 any.
int pid_of(const nxk_part& p, tag_t t, int type, int* pid) {
  *pid = 0;
  // Tag 0 succeeds with pid 0, meaning no object. A caller for which the object is required has to
  // test the pid as well as the status.
  if (!t) return 0;
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(t, &o, &op)) return s;
  // Records refer to objects by pid, which has meaning only within one part, so an object of
  // another part is refused as a bad tag.
  if (op != &p) return NXK_ERR_BAD_TAG;
  if (type && o->type != type) return NXK_ERR_WRONG_TYPE;
  *pid = o->pid;
  return 0;
}

bool is_face(const nxk_object& o) {
  return o.type == UF_solid_type && o.subtype == UF_solid_face_subtype;
}

// Appends the count and then the values, so a reader can step over the list: values 7 and 9 are
// stored as 2, 7, 9, and an empty list as a single 0. Nothing is appended on failure.
int take_modifiers(const nx_gdt_modifier& m, std::vector<int>* ints) {
  if (m.num < 0 || m.num > NXK_GDT_MAX || (m.num && !m.values)) return NXK_ERR_INVALID_ARG;
  ints->push_back(m.num);
  ints->insert(ints->end(), m.values, m.values + m.num);
  return 0;
}

// A feature record: ints {feature type, flag, faces, modifiers..., sets, per set its count,
// datum kind (0 none, 1 identifier, 2 multiple), multiple flag}; refs faces, set faces,
// datums; rows name, second, label.
int take_feature(const nxk_part& p, const nx_gdt_feature* f, bool faces_needed, nxk_drf* d) {
  // Checks the plain fields before anything is stored. faces_needed is false only for a multiple
  // datum, whose feature may have no faces. The record d is a local of the caller, so a failure
  // further down leaves the part unchanged.
  if (!f || f->num_faces < 0 || f->num_faces > NXK_GDT_MAX || (f->num_faces && !f->faces) ||
      (faces_needed && f->num_faces == 0) || f->num_sets < 0 || f->num_sets > NXK_GDT_MAX ||
      (f->num_sets && !f->sets) || !text_ok(f->name.name) || !text_ok(f->name.second) ||
      (f->flag != 0 && f->flag != 3))
    return NXK_ERR_INVALID_ARG;
  d->ints = {f->feature_type, f->flag, f->num_faces};
  if (int s = take_modifiers(f->modifiers, &d->ints)) return s;
  // Resolves one tag to a face of this part and appends its pid to refs. Tag 0 passes pid_of, so
  // the pid is tested before it is used as a key into the objects.
  auto face = [&](tag_t t) {
    int pid = 0;
    if (int s = pid_of(p, t, UF_solid_type, &pid)) return s;
    if (!pid || !is_face(*p.objects.at(pid))) return NXK_ERR_WRONG_TYPE;
    d->refs.push_back(pid);
    return 0;
  };
  for (int i = 0; i < f->num_faces; ++i)
    if (int s = face(f->faces[i])) return s;
  // The faces of the sets follow the feature's own faces in refs, and ints keeps one count per
  // set. With 2 faces and sets of 1 and 3, refs holds 6 pids and ints gets 2, 1, 3 here.
  d->ints.push_back(f->num_sets);
  for (int i = 0; i < f->num_sets; ++i) {
    const nx_gdt_face_set& set = f->sets[i];
    if (set.num < 0 || set.num > NXK_GDT_MAX || (set.num && !set.faces)) return NXK_ERR_INVALID_ARG;
    d->ints.push_back(set.num);
    for (int k = 0; k < set.num; ++k)
      if (int s = face(set.faces[k])) return s;
  }
  // The two zeros are the datum kind and the multiple flag. They are the last two ints, and the
  // datum routines overwrite them later through datum_kind_at. The third row is the label, empty
  // until a datum identifier is set.
  d->ints.insert(d->ints.end(), {0, 0});
  d->rows = {f->name.name ? f->name.name : "", f->name.second ? f->name.second : "", ""};
  return 0;
}

// Positions in a feature's ints: the datum kind.
size_t datum_kind_at(const nxk_drf& d) {
  // The position moves with the two variable lists before it. With no modifiers and one face set,
  // the ints are type, flag, faces, 0, 1, set count, kind, multiple flag, so the kind is at 5 + 0
  // + 1 = 6. With two modifiers it moves to 8.
  const size_t mods = static_cast<size_t>(d.ints[3]);
  const size_t sets = static_cast<size_t>(d.ints[4 + mods]);
  return 5 + mods + sets;
}

// A drafting object of another kind, such as a frame or a size tolerance, is refused with
// NXK_ERR_WRONG_TYPE, so callers can rely on the ints layout of take_feature.
int feature_of(tag_t t, nxk_object** o, nxk_part** p) {
  if (int s = nxk_drf_object_of(t, o, p)) return s;
  return (*o)->drf->kind == NXK_GDT_FEATURE ? 0 : NXK_ERR_WRONG_TYPE;
}

// An object of a GD&T kind made in part p from a prepared record.
tag_t add(nxk_part* p, int kind, nxk_drf d) {
  // nxk_drf_add makes the object with its own record, which is then replaced by d. The preferences
  // are carried over first, since they would be lost with the old record. Anything else the new
  // object must hold has to be set in d by the caller.
  nxk_object* o = nxk_drf_add(p, kind);
  d.kind = kind;
  d.prefs = o->drf->prefs;
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  return o->tag;
}

// Turns a frame into a record: refs start with the feature's pid, ints with the characteristic and
// the row count. Each row then adds five tolerance ints, a precedence and material pair per datum
// reference, and its modifiers, plus one real. The rows have no fixed length in ints, because the
// modifier lists vary.
int take_fcf(const nxk_part& p, const nx_gdt_fcf* f, int feature_pid, nxk_drf* d) {
  if (!f || f->num_rows < 1 || f->num_rows > 100 || !f->rows) return NXK_ERR_INVALID_ARG;
  d->refs = {feature_pid};
  d->ints = {f->characteristic, f->num_rows};
  for (int i = 0; i < f->num_rows; ++i) {
    const nx_gdt_row& r = f->rows[i];
    const nx_gdt_tolerance& t = r.tolerance;
    if (!std::isfinite(t.value)) return NXK_ERR_INVALID_ARG;
    d->ints.insert(d->ints.end(), {t.zone_shape, t.field1, t.field2, t.value_type, t.material});
    d->reals.push_back(t.value);
    for (const nx_gdt_datum_ref& ref : r.refs) {
      // Precedence is 0 or a code from 5201 to 5203.
      if (ref.precedence != 0 && (ref.precedence < 5201 || ref.precedence > 5203))
        return NXK_ERR_INVALID_ARG;
      // A reference without a datum is stored as pid 0 instead of being skipped, so each row adds
      // the same number of refs. One that names a datum must name a GD&T feature of this part.
      int pid = 0;
      if (int s = pid_of(p, ref.datum, UF_gdt_type, &pid)) return s;
      if (pid && (!p.objects.at(pid)->drf || p.objects.at(pid)->drf->kind != NXK_GDT_FEATURE)) return NXK_ERR_WRONG_TYPE;
      d->ints.insert(d->ints.end(), {ref.precedence, ref.material});
      d->refs.push_back(pid);
    }
    if (int s = take_modifiers(r.modifiers, &d->ints)) return s;
  }
  return 0;
}

// Kinds 1, 2, 3 and 5 are accepted, and all three values must be finite. Appends to the vectors
// instead of replacing them, so UF_GDT_set_directed_dimension can put its type in front.
int take_size(const nx_gdt_size* z, std::vector<int>* ints, std::vector<double>* reals) {
  if (!z || z->kind < 1 || z->kind > 5 || z->kind == 4 || !std::isfinite(z->nominal) || !std::isfinite(z->upper) ||
      !std::isfinite(z->lower))
    return NXK_ERR_INVALID_ARG;
  // Seven ints, then the modifiers; the reals are nominal, upper and lower, in that order.
  ints->insert(ints->end(), {z->kind, z->nominal_flag, z->upper_type, z->upper_flag,
                             z->lower_type, z->decimals, z->display});
  reals->insert(reals->end(), {z->nominal, z->upper, z->lower});
  return take_modifiers(z->modifiers, ints);
}

// Opens a call that works on the work part. Without a work part it fails with NXK_ERR_NO_PART, so
// after a 0 status p is not null.
int begin(nxk_call& c, nxk_part** p) {
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}

template <class T>
int init_record(const char* routine, int kind, int want, T* record) {
  // The kind must match the type of the record passed, as selected by the overload. On a mismatch
  // the record is left untouched; otherwise all its fields are value-initialized.
  nxk_call c(routine);
  c.num(kind);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!record || kind != want) return c.done(NXK_ERR_INVALID_ARG);
  *record = T{};
  return c.done(0);
}

// The datum of a target: a feature holding a datum identifier or multiple datum.
int target_datum(const nxk_part& p, tag_t datum, int* pid) {
  // Gives the pid of the datum if it is a feature whose datum kind is not 0. A plain feature is a
  // wrong type, and tag 0 an invalid argument. Used for targets and for the members of a multiple
  // datum.
  if (int s = pid_of(p, datum, UF_gdt_type, pid)) return s;
  if (!*pid) return NXK_ERR_INVALID_ARG;
  const nxk_object& t = *p.objects.at(*pid);
  if (!t.drf) return NXK_ERR_WRONG_TYPE;
  const nxk_drf& d = *t.drf;
  return d.kind == NXK_GDT_FEATURE && d.ints[datum_kind_at(d)] ? 0 : NXK_ERR_WRONG_TYPE;
}

// Shared by the four target routines. refs hold the datum's pid and then the points, ints the
// kind, the number and the extra ints, and reals the positions or sizes. The object is added last,
// after all checks.
int create_target(const char* routine, int kind, tag_t datum, int number,
                  std::vector<tag_t> points, std::vector<int> ints, std::vector<double> reals,
                  tag_t* out) {
  if (out) *out = 0;
  nxk_call c(routine, datum);
  c.tag(datum).num(number);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (!out) return c.done(NXK_ERR_INVALID_ARG);
  for (double v : reals)
    if (!std::isfinite(v)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  int pid = 0;
  if (int s = target_datum(*p, datum, &pid)) return c.done(s);
  d.refs = {pid};
  for (tag_t t : points) {
    // A point of tag 0 is kept as pid 0, so the places in refs stay fixed: a line target has its
    // second point at refs[2] even when the first is absent.
    if (int s = pid_of(*p, t, 0, &pid)) return c.done(s);
    d.refs.push_back(pid);
  }
  d.ints = {kind, number};
  d.ints.insert(d.ints.end(), ints.begin(), ints.end());
  d.reals = std::move(reals);
  *out = add(p, NXK_GDT_TARGET, std::move(d));
  return c.done(0);
}

// Lists out of a part's objects, allocated.
template <class T>
T* copy_list(const std::vector<T>& v) {
  // Allocates room for at least one element, so an empty list does not ask for zero bytes. The
  // caller's count still says 0.
  T* out = static_cast<T*>(nxk_alloc(sizeof(T) * (v.empty() ? 1 : v.size())));
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
  return out;
}

}  // namespace

// Makes one UF_GDT_init overload per record type. The compiler picks it from the pointer's type,
// and init_record then checks that kind agrees: a nx_gdt_size pointer with UF_GDT_FCF is refused.
#define NXK_GDT_INIT(T, want) \
  int UF_GDT_init(int kind, T* record) { return init_record("UF_GDT_init", kind, want, record); }
NXK_GDT_INIT(nx_gdt_name, UF_GDT_NAME)
NXK_GDT_INIT(nx_gdt_modifier, UF_GDT_MODIFIER)
NXK_GDT_INIT(nx_gdt_feature, UF_GDT_FEATURE)
NXK_GDT_INIT(nx_gdt_datum_ref, UF_GDT_DATUM_REF)
NXK_GDT_INIT(nx_gdt_tolerance, UF_GDT_TOLERANCE)
NXK_GDT_INIT(nx_gdt_row, UF_GDT_ROW)
NXK_GDT_INIT(nx_gdt_fcf, UF_GDT_FCF)
NXK_GDT_INIT(nx_gdt_size, UF_GDT_SIZE)
NXK_GDT_INIT(nx_gdt_directed, UF_GDT_DIRECTED)
NXK_GDT_INIT(nx_gdt_datum, UF_GDT_DATUM)
NXK_GDT_INIT(nx_gdt_multiple, UF_GDT_MULTIPLE)
NXK_GDT_INIT(nx_gdt_target_point, UF_GDT_TARGET_POINT)
NXK_GDT_INIT(nx_gdt_target_line, UF_GDT_TARGET_LINE)
#undef NXK_GDT_INIT
int UF_GDT_init(int kind, nx_gdt_target_area* record) {
  // Both area targets share one record type, so this overload accepts two kinds. Any kind other
  // than UF_GDT_TARGET_RECT is compared with UF_GDT_TARGET_DIA and fails unless it is that.
  return init_record("UF_GDT_init", kind, kind == UF_GDT_TARGET_RECT ? UF_GDT_TARGET_RECT : UF_GDT_TARGET_DIA,
                     record);
}

// Makes two objects, a feature and a frame that refers to it. Both records are prepared and
// checked before either object is added, so a bad frame does not leave a feature behind.
int UF_GDT_create_fcf(const nx_gdt_feature* feature, const nx_gdt_fcf* fcf, tag_t* feature_tag,
                      tag_t* fcf_tag) {
  if (feature_tag) *feature_tag = 0;
  if (fcf_tag) *fcf_tag = 0;
  nxk_call c("UF_GDT_create_fcf");
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (!feature_tag || !fcf_tag) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf f, r;
  if (int s = take_feature(*p, feature, true, &f)) return c.done(s);
  // The feature has no pid yet, so 0 holds its place in refs[0] until it is added.
  if (int s = take_fcf(*p, fcf, 0, &r)) return c.done(s);
  *feature_tag = add(p, NXK_GDT_FEATURE, std::move(f));
  // The objects are ordered by pid, so the last one is the feature just added, provided new pids
  // grow. This has to run before the frame is added, or the frame would refer to itself.
  r.refs[0] = p->objects.rbegin()->first;
  *fcf_tag = add(p, NXK_GDT_FCF, std::move(r));
  return c.done(0);
}

// Adds a further frame to an existing feature. The feature must lie in the work part, because the
// frame is made there and refers to it by pid.
int UF_GDT_add_fcf(tag_t feature, const nx_gdt_fcf* fcf, tag_t* fcf_tag) {
  if (fcf_tag) *fcf_tag = 0;
  nxk_call c("UF_GDT_add_fcf", feature);
  c.tag(feature);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* fp = nullptr;
  if (int s = feature_of(feature, &f, &fp)) return c.done(s);
  if (fp != p || !fcf_tag) return c.done(fp != p ? NXK_ERR_BAD_TAG : NXK_ERR_INVALID_ARG);
  nxk_drf r;
  if (int s = take_fcf(*p, fcf, f->pid, &r)) return c.done(s);
  *fcf_tag = add(p, NXK_GDT_FCF, std::move(r));
  return c.done(0);
}

// Works as UF_GDT_create_fcf does, with a size record in place of the frame: both records are
// checked first, then the feature is added, then the size tolerance.
int UF_GDT_create_size_tolerance(const nx_gdt_feature* feature, const nx_gdt_size* size,
                                 tag_t* feature_tag, tag_t* size_tag) {
  if (feature_tag) *feature_tag = 0;
  if (size_tag) *size_tag = 0;
  nxk_call c("UF_GDT_create_size_tolerance");
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (!feature_tag || !size_tag) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf f, z;
  if (int s = take_feature(*p, feature, true, &f)) return c.done(s);
  // Holds the place of the feature's pid, filled in once the feature exists.
  z.refs = {0};
  if (int s = take_size(size, &z.ints, &z.reals)) return c.done(s);
  *feature_tag = add(p, NXK_GDT_FEATURE, std::move(f));
  z.refs[0] = p->objects.rbegin()->first;
  *size_tag = add(p, NXK_GDT_SIZE, std::move(z));
  return c.done(0);
}

// The feature's pid is known here, so refs[0] is set directly. A second call adds another size
// object and does not replace the first.
int UF_GDT_add_size_tolerance(tag_t feature, const nx_gdt_size* size, tag_t* size_tag) {
  if (size_tag) *size_tag = 0;
  nxk_call c("UF_GDT_add_size_tolerance", feature);
  c.tag(feature);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* fp = nullptr;
  if (int s = feature_of(feature, &f, &fp)) return c.done(s);
  if (fp != p || !size_tag) return c.done(fp != p ? NXK_ERR_BAD_TAG : NXK_ERR_INVALID_ARG);
  nxk_drf z;
  z.refs = {f->pid};
  if (int s = take_size(size, &z.ints, &z.reals)) return c.done(s);
  *size_tag = add(p, NXK_GDT_SIZE, std::move(z));
  return c.done(0);
}

// Records the dimension as an object of its own that refers to the feature; its tag is not handed
// back. ints start with the type, so the size fields begin at index 1.
int UF_GDT_set_directed_dimension(tag_t feature, const nx_gdt_directed* directed) {
  nxk_call c("UF_GDT_set_directed_dimension", feature);
  c.tag(feature);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* fp = nullptr;
  if (int s = feature_of(feature, &f, &fp)) return c.done(s);
  if (fp != p) return c.done(NXK_ERR_BAD_TAG);
  if (!directed || (directed->type != 0 && directed->type != 1) || directed->num < 0 ||
      directed->num > NXK_GDT_MAX || (directed->num && !directed->entities))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  d.refs = {f->pid};
  d.ints = {directed->type};
  if (int s = take_size(&directed->size, &d.ints, &d.reals)) return c.done(s);
  for (int i = 0; i < directed->num; ++i) {
    int pid = 0;
    if (int s = pid_of(*p, directed->entities[i], 0, &pid)) return c.done(s);
    // Unlike the points of a target, an entity of tag 0 is refused here.
    if (!pid) return c.done(NXK_ERR_INVALID_ARG);
    d.refs.push_back(pid);
  }
  add(p, NXK_GDT_DIRECTED, std::move(d));
  return c.done(0);
}

// Makes a new feature that is itself the datum, so only one tag comes back. The label must be
// neither null nor empty and must fit NXK_MAX_TEXT.
int UF_GDT_create_datum_identifier(const nx_gdt_feature* feature, const nx_gdt_datum* datum,
                                   tag_t* datum_tag) {
  if (datum_tag) *datum_tag = 0;
  nxk_call c("UF_GDT_create_datum_identifier");
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (!datum_tag || !datum || !datum->label || !*datum->label || !text_ok(datum->label))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf f;
  if (int s = take_feature(*p, feature, true, &f)) return c.done(s);
  // Turns the plain feature record into a datum identifier: kind 1 in ints and the label in the
  // third row.
  f.ints[datum_kind_at(f)] = 1;
  f.rows[2] = datum->label;
  *datum_tag = add(p, NXK_GDT_FEATURE, std::move(f));
  return c.done(0);
}

// Makes an existing feature a datum by changing its record in place; no object is added. A label
// set earlier is overwritten.
int UF_GDT_add_datum_identifier(tag_t feature, const nx_gdt_datum* datum) {
  nxk_call c("UF_GDT_add_datum_identifier", feature);
  c.tag(feature);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* fp = nullptr;
  if (int s = feature_of(feature, &f, &fp)) return c.done(s);
  if (fp != p) return c.done(NXK_ERR_BAD_TAG);
  if (!datum || !datum->label || !*datum->label || !text_ok(datum->label))
    return c.done(NXK_ERR_INVALID_ARG);
  f->drf->ints[datum_kind_at(*f->drf)] = 1;
  f->drf->rows[2] = datum->label;
  // The record is edited directly and not through add, so the part has to be marked as modified
  // here.
  p->modified = 1;
  return c.done(0);
}

// Combines one to three datums into a new feature of datum kind 2. The feature itself may have no
// faces.
int UF_GDT_create_datum_multiple(const nx_gdt_feature* feature, const nx_gdt_multiple* multiple,
                                 tag_t* datum_tag) {
  if (datum_tag) *datum_tag = 0;
  nxk_call c("UF_GDT_create_datum_multiple");
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (!datum_tag || !multiple || multiple->num < 1 || multiple->num > 3 || !multiple->datums)
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf f;
  if (int s = take_feature(*p, feature, false, &f)) return c.done(s);
  // Each member must already hold a datum identifier or a multiple datum. The pids go after the
  // faces and set faces in refs, and their number is not stored in ints.
  for (int i = 0; i < multiple->num; ++i) {
    int pid = 0;
    if (int s = target_datum(*p, multiple->datums[i], &pid)) return c.done(s);
    f.refs.push_back(pid);
  }
  const size_t at = datum_kind_at(f);
  f.ints[at] = 2;
  f.ints[at + 1] = multiple->flag;
  *datum_tag = add(p, NXK_GDT_FEATURE, std::move(f));
  return c.done(0);
}

// A null record is passed on as datum 0, so the call is still logged and the target still zeroed;
// once a work part is found, target_datum refuses it with NXK_ERR_INVALID_ARG. The other target
// routines do the same.
int UF_GDT_create_target_point(const nx_gdt_target_point* t, tag_t* target) {
  if (!t) return create_target("UF_GDT_create_target_point", 0, 0, 0, {}, {}, {}, target);
  return create_target("UF_GDT_create_target_point", UF_GDT_TARGET_POINT, t->datum, t->number,
                       {t->point}, {}, {t->position[0], t->position[1], t->position[2]}, target);
}

int UF_GDT_create_target_line(const nx_gdt_target_line* t, tag_t* target) {
  if (!t) return create_target("UF_GDT_create_target_line", 0, 0, 0, {}, {}, {}, target);
  return create_target("UF_GDT_create_target_line", UF_GDT_TARGET_LINE, t->datum, t->number,
                       {t->point1, t->point2}, {}, {}, target);
}

// The area routines differ only in routine name and kind. Each stores one point, four extra ints
// after kind and number, and the two sizes as reals.
int UF_GDT_create_target_dia_area(const nx_gdt_target_area* t, tag_t* target) {
  if (!t) return create_target("UF_GDT_create_target_dia_area", 0, 0, 0, {}, {}, {}, target);
  return create_target("UF_GDT_create_target_dia_area", UF_GDT_TARGET_DIA, t->datum, t->number,
                       {t->point}, {t->type1, t->type2, t->flag, t->field}, {t->size1, t->size2},
                       target);
}

int UF_GDT_create_target_rect_area(const nx_gdt_target_area* t, tag_t* target) {
  if (!t) return create_target("UF_GDT_create_target_rect_area", 0, 0, 0, {}, {}, {}, target);
  return create_target("UF_GDT_create_target_rect_area", UF_GDT_TARGET_RECT, t->datum, t->number,
                       {t->point}, {t->type1, t->type2, t->flag, t->field}, {t->size1, t->size2},
                       target);
}

// Records where a feature is shown. The view and the attached object may be 0 and are then stored
// as pid 0, but the feature must be in the work part and both points must be given and finite.
int UF_GDT_create_instance(int type, tag_t feature, tag_t view, tag_t attach,
                           const double origin[3], const double attach_point[3],
                           tag_t* instance) {
  if (instance) *instance = 0;
  nxk_call c("UF_GDT_create_instance", feature);
  c.num(type).tag(feature).tag(view).tag(attach);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* fp = nullptr;
  if (int s = feature_of(feature, &f, &fp)) return c.done(s);
  if (fp != p) return c.done(NXK_ERR_BAD_TAG);
  auto finite = [](const double* v) {
    return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
  };
  if (!instance || type < 1 || type > 9 || !finite(origin) || !finite(attach_point))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  int vp = 0, ap = 0;
  if (int s = pid_of(*p, view, UF_view_type, &vp)) return c.done(s);
  if (int s = pid_of(*p, attach, 0, &ap)) return c.done(s);
  d.refs = {f->pid, vp, ap};
  d.ints = {type};
  d.reals = {origin[0], origin[1], origin[2], attach_point[0], attach_point[1], attach_point[2]};
  // The origin and view are also kept in the record's own fields, besides reals and refs, so the
  // two copies must agree if either is changed.
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  d.view = vp;
  *instance = add(p, NXK_GDT_INSTANCE, std::move(d));
  return c.done(0);
}

// Works on the part that owns the frame, which need not be the work part. The lines are collected
// and checked first, so one bad line leaves the frame's existing text alone.
int UF_GDT_set_appended_text(tag_t fcf, int location, int n, char* const text[]) {
  nxk_call c("UF_GDT_set_appended_text", fcf);
  c.tag(fcf).num(location).num(n);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(fcf, &o, &p)) return c.done(s);
  if (o->drf->kind != NXK_GDT_FCF) return c.done(NXK_ERR_WRONG_TYPE);
  if ((location != 0 && location != 1) || n < 1 || n > 100 || !text) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf_appended a;
  // Above and below, as a dimension's.
  a.location = location == 0 ? UF_DRF_APPENDED_ABOVE : UF_DRF_APPENDED_BELOW;
  for (int i = 0; i < n; ++i) {
    if (!text[i] || std::strlen(text[i]) > NXK_DRF_MAX_ROW) return c.done(NXK_ERR_INVALID_ARG);
    a.lines.push_back(text[i]);
  }
  // Text at the same location is replaced and text at the other one stays: setting above twice
  // leaves the second text, with below unchanged.
  auto& list = o->drf->appended;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].location == a.location) list.erase(list.begin() + static_cast<long>(i));
  list.push_back(std::move(a));
  p->modified = 1;
  return c.done(0);
}

// Accepts 1 or 2 and stores it in the work part, whereas the asking routine takes the part as an
// argument.
int UF_GDT_set_tolerancing_standard(int standard) {
  nxk_call c("UF_GDT_set_tolerancing_standard");
  c.num(standard);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (standard != 1 && standard != 2) return c.done(NXK_ERR_INVALID_ARG);
  p->gdt_standard = standard;
  p->modified = 1;
  return c.done(0);
}

int UF_GDT_ask_tolerancing_standard(tag_t part, int* standard) {
  if (standard) *standard = 0;
  nxk_call c("UF_GDT_ask_tolerancing_standard", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  if (!standard) return c.done(NXK_ERR_INVALID_ARG);
  *standard = p->gdt_standard;
  std::vector<double> answer;
  // A prepared answer overrides the value stored in the part for this call; the part itself is not
  // changed.
  if (nxk_take_answer("UF_GDT_ask_tolerancing_standard", &answer))
    *standard = static_cast<int>(answer[0]);
  return c.done(0);
}

// A mode from 1 to 3, kept with the work part.
int UF_GDT_set_non_feature_edge_selection(int mode) {
  nxk_call c("UF_GDT_set_non_feature_edge_selection");
  c.num(mode);
  nxk_part* p = nullptr;
  if (int s = begin(c, &p)) return c.done(s);
  if (mode < 1 || mode > 3) return c.done(NXK_ERR_INVALID_ARG);
  p->gdt_edge_selection = mode;
  p->modified = 1;
  return c.done(0);
}

// The index counts from 0, so with five keywords 0 to 4 are valid. The name is a newly allocated
// copy.
int UF_GDT_ask_keyword_name(int index, char** name) {
  if (name) *name = nullptr;
  nxk_call c("UF_GDT_ask_keyword_name");
  c.num(index);
  if (int s = nxk_begin(c)) return c.done(s);
  const int n = static_cast<int>(sizeof k_keywords / sizeof k_keywords[0]);
  if (!name || index < 0 || index >= n) return c.done(NXK_ERR_INVALID_ARG);
  *name = nxk_strdup(k_keywords[index][0]);
  return c.done(0);
}

// The tag is checked but does not affect the text, as all parts share one table. The lookup is
// exact: DIAMETER gives <O>, while an unknown name is an invalid argument and leaves text null.
int UF_GDT_ask_keyword_text(tag_t part, const char* name, char** text) {
  if (text) *text = nullptr;
  nxk_call c("UF_GDT_ask_keyword_text", part);
  c.tag(part).arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!nxk_part_of_tag(part)) return c.done(NXK_ERR_BAD_TAG);
  if (!text || !name) return c.done(NXK_ERR_INVALID_ARG);
  for (const auto& k : k_keywords)
    if (std::strcmp(k[0], name) == 0) {
      *text = nxk_strdup(k[1]);
      return c.done(0);
    }
  return c.done(NXK_ERR_INVALID_ARG);
}

// Answers the feature's own faces and not those of its face sets.
int UF_GDT_ask_faces(tag_t feature, int* n, tag_t** faces) {
  if (n) *n = 0;
  if (faces) *faces = nullptr;
  nxk_call c("UF_GDT_ask_faces", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_of(feature, &f, &p)) return c.done(s);
  if (!n || !faces) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<tag_t> out;
  // ints[2] is the number of own faces, which come first in refs. Faces that are gone or no longer
  // alive are skipped, so the answered count can be lower than the recorded one.
  for (int i = 0; i < f->drf->ints[2]; ++i) {
    auto it = p->objects.find(f->drf->refs[static_cast<size_t>(i)]);
    if (it != p->objects.end() && it->second->alive) out.push_back(it->second->tag);
  }
  *n = static_cast<int>(out.size());
  *faces = copy_list(out);
  return c.done(0);
}

// The reverse of UF_GDT_ask_faces. Features keep no index by face, so all objects of the face's
// part are searched, and features come out in pid order.
int UF_GDT_ask_features_of_face(tag_t face, int* n, tag_t** features) {
  if (n) *n = 0;
  if (features) *features = nullptr;
  nxk_call c("UF_GDT_ask_features_of_face", face);
  c.tag(face);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(face, &o, &p)) return c.done(s);
  if (!is_face(*o)) return c.done(NXK_ERR_WRONG_TYPE);
  if (!n || !features) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<tag_t> out;
  for (const auto& kv : p->objects) {
    const nxk_object& f = *kv.second;
    if (!f.alive || !f.drf || f.drf->kind != NXK_GDT_FEATURE) continue;
    for (int i = 0; i < f.drf->ints[2]; ++i)
      if (f.drf->refs[static_cast<size_t>(i)] == o->pid) {
        out.push_back(f.tag);
        // Stops at the first match, so a feature that lists the face twice is still answered once.
        break;
      }
  }
  *n = static_cast<int>(out.size());
  *features = copy_list(out);
  return c.done(0);
}

// Gathers the types from the other records that refer to the feature, since the feature does not
// list them. A feature with two frames, a size tolerance and a datum identifier, with the frames
// first, answers 5, 6, 3.
int UF_GDT_ask_tolerance_types(tag_t feature, int* n, int** types) {
  if (n) *n = 0;
  if (types) *types = nullptr;
  nxk_call c("UF_GDT_ask_tolerance_types", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  // A datum target answers its kind: 0 point, 1 line, 7 circular, 8 rectangular, 10
  // cylindrical area.
  if (!nxk_drf_object_of(feature, &f, &p) && f->drf->kind == NXK_GDT_TARGET && !f->drf->ints.empty()) {
    if (!n || !types) return c.done(NXK_ERR_INVALID_ARG);
    // A target is handled before feature_of, which would refuse it as a wrong type.
    const int kind = f->drf->ints[0];
    const int type = kind == UF_GDT_TARGET_POINT ? 0 : kind == UF_GDT_TARGET_LINE ? 1
                   : kind == UF_GDT_TARGET_DIA   ? 7 : kind == UF_GDT_TARGET_RECT ? 8 : 10;
    *n = 1;
    *types = copy_list(std::vector<int>{type});
    return c.done(0);
  }
  if (int s = feature_of(feature, &f, &p)) return c.done(s);
  if (!n || !types) return c.done(NXK_ERR_INVALID_ARG);
  // NX's tolerance type codes, each once, in the order of their first record: 5 geometric
  // tolerance (a frame), 6 size tolerance, 9 directed dimension.
  std::vector<int> out;
  auto once = [&out](int type) {
    if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(type);
  };
  for (const auto& kv : p->objects) {
    const nxk_object& o = *kv.second;
    // Frames, size tolerances and directed dimensions all keep their feature's pid in refs[0],
    // which links them to it here. A new kind of tolerance record must keep that order to be
    // found.
    if (!o.alive || !o.drf || o.drf->refs.empty() || o.drf->refs[0] != f->pid) continue;
    if (o.drf->kind == NXK_GDT_FCF) once(5);
    if (o.drf->kind == NXK_GDT_SIZE) once(6);
    if (o.drf->kind == NXK_GDT_DIRECTED) once(9);
  }
  // A datum identifier last: 3 a datum, 4 a multiple datum.
  const std::vector<int>& fi = f->drf->ints;
  if (fi.size() > 3) {
    // Finds the same place as datum_kind_at, but checks each index against the size first. With
    // ints 5, 0, 1, 0, 0, 1, 0 the place is 5 + 0 + 0 = 5, and the 1 there answers type 3.
    const size_t mods = static_cast<size_t>(fi[3]);
    if (fi.size() > 4 + mods) {
      const size_t at = 5 + mods + static_cast<size_t>(fi[4 + mods]);
      if (at < fi.size() && (fi[at] == 1 || fi[at] == 2)) out.push_back(fi[at] == 1 ? 3 : 4);
    }
  }
  // A fixture's list, as a feature of kinds the stand-in cannot make gives it.
  std::vector<double> answer;
  // A prepared answer replaces the whole gathered list and is not merged with it.
  if (nxk_take_answer("UF_GDT_ask_tolerance_types", &answer)) {
    out.clear();
    for (double v : answer) out.push_back(static_cast<int>(v));
  }
  *n = static_cast<int>(out.size());
  *types = copy_list(out);
  return c.done(0);
}

// Answers the feature type as it was given at creation, which take_feature keeps first in ints.
int UF_GDT_ask_feature_type(tag_t feature, int* type) {
  if (type) *type = 0;
  nxk_call c("UF_GDT_ask_feature_type", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_of(feature, &f, &p)) return c.done(s);
  if (!type) return c.done(NXK_ERR_INVALID_ARG);
  *type = f->drf->ints[0];
  return c.done(0);
}

// The setting belongs to the session state and not to a part, so it needs no work part and holds
// for all parts.
int UF_GDT_ask_instance_display(int* display) {
  if (display) *display = 0;
  nxk_call c("UF_GDT_ask_instance_display");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!display) return c.done(NXK_ERR_INVALID_ARG);
  *display = nxk_state().gdt_instance_display;
  return c.done(0);
}

// Takes 0 or 1 only. No part is marked as modified, because nothing in a part changes.
int UF_GDT_set_instance_display(int display) {
  nxk_call c("UF_GDT_set_instance_display");
  c.num(display);
  if (int s = nxk_begin(c)) return c.done(s);
  if (display != 0 && display != 1) return c.done(NXK_ERR_INVALID_ARG);
  nxk_state().gdt_instance_display = display;
  return c.done(0);
}
