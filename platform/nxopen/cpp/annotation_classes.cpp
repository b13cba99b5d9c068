// NX Open C++: drafting annotations by class, the GD&T symbols of a part by kind, the
// annotation builders over the part's drafting records, and an annotation's components.

#include <algorithm>
#include <memory>
#include <string>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/pmi_dims_internal.h"
#include "platform/nxopen/cpp/stacked_origins.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/nxopen_views.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"

namespace {
// The alive tag of pid `pid` of the part, 0 for none.
tag_t alive_tag(const nxk_part& p, int pid) {
  // A record can stay in the map with its alive flag off, so being found is not enough. Unknown
  // and dead pids both give 0, which callers drop or hand on as no object.
  const auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : 0;
}
}  // namespace

// Returns 0 or an error code. The origin and the associated list are rewritten on success, but the
// plane only when the annotation has a usable matrix, so otherwise out->plane keeps what the
// caller had in it.
int nxk_annotation_frame(tag_t annotation, nxk_region_data* out) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(annotation, &o, &p)) return s;
  if (!o->drf) return NXK_ERR_WRONG_TYPE;
  const nxk_drf& d = *o->drf;
  for (int i = 0; i < 3; ++i) out->origin[i] = d.origin[i];
  // nxk_drf_matrix answers a pid, 0 for no matrix. A nonzero pid must be in the part's map, since
  // at() throws for one that is not.
  if (const int m = nxk_drf_matrix(*p, *o)) {
    const nxk_object& mo = *p->objects.at(m);
    // A dead matrix or one without exactly nine reals is passed over without an error.
    if (mo.alive && mo.geom.reals.size() == 9)
      for (int i = 0; i < 9; ++i) out->plane[i] = mo.geom.reals[static_cast<size_t>(i)];
  }
  // Cleared first, so an out structure used for a second annotation does not keep the objects of
  // the first.
  out->associated.clear();
  // Pids without a live object are dropped, so the list can be shorter than the references. An
  // object named twice is listed twice.
  auto add = [&](int pid) {
    if (const tag_t t = alive_tag(*p, pid)) out->associated.push_back(t);
  };
  // The comma joins both calls into the one loop body, so each datum gives its first object and
  // then its second.
  for (const nxk_drf_datum& x : d.datums) add(x.object), add(x.object2);
  // The third reference is the object such a PMI is attached to. leaders_of points the leaders at
  // the same one, and the coordinate note builder takes its tracking point from it.
  if ((d.kind == NXK_PMI_SMART || d.kind == NXK_GDT_INSTANCE) && d.refs.size() > 2) add(d.refs[2]);
  // A centreline has no special slots here: each of its references counts as an associated object.
  if (d.kind == NXK_DRF_CENTERLINE)
    for (int pid : d.refs) add(pid);
  return 0;
}

namespace NXOpen {

namespace {

// Keeps an object alive by putting it in the session's list of values and returns a plain pointer
// to it. The pointer is valid for as long as the list holds that entry.
template <class T>
T* session_owned(std::shared_ptr<T> v) {
  // The pointer is taken before the move, because v is empty afterwards.
  T* out = v.get();
  nxk_state().values.push_back(std::move(v));
  return out;
}

// The order of the tests matters: drf may be null and must be checked before its kind is read.
bool is_drf_kind(const nxk_object& o, int kind) { return o.alive && o.drf && o.drf->kind == kind; }

// The fourth integer of a GD&T symbol tells a datum from a feature control frame. A record with
// fewer than four integers matches neither.
bool is_gdt(const nxk_object& o, int dim_type) {
  return is_drf_kind(o, NXK_DRF_GDT_SYMBOL) && o.drf->ints.size() > 3 && o.drf->ints[3] == dim_type;
}

// ID symbols share one drafting kind, and the first integer holds the symbol's type, of which 9 is
// the datum target. An ID symbol record must have at least that one integer.
bool is_datum_target(const nxk_object& o) { return is_drf_kind(o, NXK_DRF_ID_SYMBOL) && o.drf->ints[0] == 9; }

// The drafting object of a wrapper the member was handed, checked: the builders' and the
// component data's errors.
nxk_object* checked(nxk_member& m, tag_t part, const TaggedObject* w, bool (*fits)(const nxk_object&),
                    nxk_part** in = nullptr) {
  // The code after each fail uses the values just checked, so it relies on fail not returning.
  if (!w) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(w->Tag(), &o, &p)) m.fail(s);
  // The kind is tested before the part, so an object of the wrong kind in another part reports the
  // wrong type, not the invalid argument.
  if (!fits(*o)) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part) m.fail(NXK_ERR_INVALID_ARG);
  if (in) *in = p;
  return o;
}

// NX's arrowhead of our arrowhead type (1-7) and fill (types.md).
Annotations::ArrowheadType arrowhead_of(const nxk_drf& d) {
  // The preference arrays count from 0 and the MPI and MPR numbers from 1, so mpi[39] is MPI 40.
  // The fill only makes a difference for types 1 and 4.
  const bool filled = d.prefs.mpi[39] == 1;
  switch (nxk_drf_arrow_type(d)) {
    case 1: return filled ? Annotations::ArrowheadTypeFilledArrow : Annotations::ArrowheadTypeClosedArrow;
    case 2: return Annotations::ArrowheadTypeOpenArrow;
    case 3: return Annotations::ArrowheadTypeCross;
    case 4: return filled ? Annotations::ArrowheadTypeFilledDot : Annotations::ArrowheadTypeDot;
    case 5: return Annotations::ArrowheadTypeOriginSymbol;
    // Types 6 and 7 have no case of their own and come out as no arrow, as does a value outside
    // the range.
    default: return Annotations::ArrowheadTypeNoArrow;
  }
}

// The leaders a drafting object keeps: labels, welds and GD&T symbols one to their leader
// point, an ID symbol one when drawn with its leader, a smart PMI its count at its attach
// point; the stub on the side of the text the arrow lies on, MPR 10 long.
std::vector<Annotations::LeaderData> leaders_of(const nxk_part& p, const nxk_object& o) {
  using Annotations::LeaderData;
  const nxk_drf& d = *o.drf;
  int count = 0;
  tag_t object = 0;
  switch (d.kind) {
    case NXK_DRF_LABEL:
    case NXK_DRF_WELD:
    case NXK_DRF_GDT_SYMBOL: count = 1; break;
    // The second integer of an ID symbol is its leader switch. A nonzero value gives one leader,
    // whatever the value is.
    case NXK_DRF_ID_SYMBOL: count = d.ints[1] ? 1 : 0; break;
    case NXK_PMI_SMART:
      count = d.ints[0];
      object = alive_tag(p, d.refs[2]);
      break;
    default: break;
  }
  // A datum, where there is one, wins over the smart PMI's attached object. For the other kinds it
  // is the only source, and without it the object stays 0.
  if (!d.datums.empty()) object = alive_tag(p, d.datums[0].object);
  std::vector<LeaderData> out;
  // The first three reals are the leader point, so a record with fewer gives no leaders even when
  // its kind counts some.
  if (count == 0 || d.reals.size() < 3) return out;
  const Point3d at(d.reals[0], d.reals[1], d.reals[2]);
  // Only X is compared. A leader point at X 10 with the text origin at X 25 gives the left side;
  // equal X values give the right.
  const LeaderData::LeaderSide side = at.X < d.origin[0] ? LeaderData::LeaderSideLeft : LeaderData::LeaderSideRight;
  const LeaderData::LeaderType type = is_gdt(o, NXK_GDT_DIM_DATUM) ? LeaderData::LeaderTypeDatum
                                                                    : LeaderData::LeaderTypePlain;
  // With a count above one the leaders are identical copies, since the record has a single leader
  // point. The stub length mpr[9] is MPR 10.
  for (int i = 0; i < count; ++i) out.emplace_back(object, at, d.prefs.mpr[9], arrowhead_of(d), side, type);
  return out;
}

// A builder over a drafting object: its drafting-aid lettering (MPI 88, MPR 45 of its
// snapshot) and its leaders.
template <class B, class... More>
B* builder_of(const nxk_part& p, const nxk_object& o, More... more) {
  // The indexes are one below the preference numbers: mpi[87] is MPI 88 and mpr[44] is MPR 45.
  // Arguments in more go on to the constructor after these three, which is how the weld builder
  // gets its origin. The builder does not go through session_owned.
  auto* b = new B(o.drf->prefs.mpi[87], o.drf->prefs.mpr[44], o.drf->prefs.mpr[10], more...);
  b->Style()->DimensionStyle()->SetToleranceValuePrecision(o.drf->prefs.mpi[4]);
  // Items() gives access to the builder's own list, and the assignment replaces its whole content.
  b->Leader()->Leaders()->Items() = leaders_of(p, o);
  return b;
}

}  // namespace

// A smart PMI's wrapper by its class (below).
std::shared_ptr<TaggedObject> nxk_make_smart_pmi_wrapper(const nxk_part& p, const nxk_object& o);

// Picks the wrapper class from the object's type, then from its drafting kind. The members that
// list or check symbols cast wrappers to these classes, so a kind mapped to another class here
// drops out of their results.
std::shared_ptr<TaggedObject> nxk_make_drafting_wrapper(const nxk_object& o) {
  using namespace Annotations;
  if (o.type == UF_dimension_type) {
    // A null answer means the dimension is not a PMI one, and it gets the plain Dimension wrapper.
    if (auto pmi = nxk_make_pmi_dimension_wrapper(o)) return pmi;
    return std::make_shared<Dimension>(o.tag);
  }
  const int kind = o.drf ? o.drf->kind : 0;
  nxk_object* alive = nullptr;
  nxk_part* p = nullptr;
  // The class of a smart PMI is in another object of the part, so the part is needed as well. If
  // the lookup fails, the object falls through to the plain Annotation at the end.
  if (kind == NXK_PMI_SMART && !nxk_object_of(o.tag, &alive, &p)) return nxk_make_smart_pmi_wrapper(*p, o);
  if (kind == NXK_DRF_NOTE) return std::make_shared<Note>(o.tag);
  if (kind == NXK_DRF_WELD) return std::make_shared<PmiLineWeld>(o.tag);
  if (kind == NXK_DRF_CENTERLINE) return std::make_shared<Centerline3d>(o.tag);
  if (kind == NXK_TAB_SECTION) return std::make_shared<TableSection>(o.tag);
  // ID symbols that are not datum targets match nothing below either and become plain annotations.
  if (is_datum_target(o)) return std::make_shared<DatumTarget>(o.tag);
  if (kind == NXK_DRF_LABEL) return std::make_shared<Label>(o.tag);
  // A symbol that is not marked as a datum becomes an Fcf, even when its record is too short to
  // tell. The explicit pointer type on the first arm gives both arms of the conditional a common
  // type.
  if (kind == NXK_DRF_GDT_SYMBOL)
    return o.drf->ints.size() > 3 && o.drf->ints[3] == NXK_GDT_DIM_DATUM ? std::shared_ptr<TaggedObject>(std::make_shared<Datum>(o.tag))
                                                                          : std::make_shared<Fcf>(o.tag);
  return std::make_shared<Annotation>(o.tag);
}

// A selection that is empty, or whose object has died, gives a null object and still succeeds. The
// view is null in each case, and the point is the stored one.
void SelectDisplayableObject::GetValue(DisplayableObject** object, View** view, Point3d* point) const {
  nxk_member m("SelectDisplayableObject::GetValue", object_);
  nxk_object* o = nullptr;
  *object = object_ && !nxk_object_of(object_, &o, nullptr) && o->alive
                ? dynamic_cast<DisplayableObject*>(nxk_wrapper_of(object_))
                : nullptr;
  *view = nullptr;
  *point = point_;
  m.ok();
}

// Gives back only the stored point; object and view are null whatever the selection holds.
void SelectObject::GetValue(TaggedObject** object, View** view, Point3d* point) const {
  *object = nullptr;
  *view = nullptr;
  *point = point_;
}

// The pointers refer to the list's own elements, so changes made through them reach the list. They
// must not be used after the list is gone or has moved its elements.
std::vector<SelectObject*> SelectObjectList::GetSelectObjectArray() {
  std::vector<SelectObject*> out;
  for (SelectObject& s : items_) out.push_back(&s);
  return out;
}

namespace Annotations {

GdtDatumCollection* AnnotationManager::Datums() {
  nxk_member m("AnnotationManager::Datums", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  // The collection is a snapshot: the walk runs once, and a datum made later shows up only in a
  // new call. Dead symbols are left out by is_gdt.
  std::vector<Datum*> items;
  for (const auto& kv : p->objects)
    if (is_gdt(*kv.second, NXK_GDT_DIM_DATUM))
      if (auto* d = dynamic_cast<Datum*>(nxk_wrapper_of(kv.second->tag))) items.push_back(d);
  m.c.num(static_cast<int>(items.size()));
  m.ok();
  return session_owned(std::make_shared<GdtDatumCollection>(part_, std::move(items)));
}

FcfCollection* AnnotationManager::Fcfs() {
  nxk_member m("AnnotationManager::Fcfs", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  // This list is stricter than the wrapper choice: a symbol must carry the frame type in its
  // fourth integer, while nxk_make_drafting_wrapper also wraps other symbols that are not datums
  // as Fcf.
  std::vector<Fcf*> items;
  for (const auto& kv : p->objects)
    if (is_gdt(*kv.second, NXK_GDT_DIM_FCF))
      if (auto* f = dynamic_cast<Fcf*>(nxk_wrapper_of(kv.second->tag))) items.push_back(f);
  m.c.num(static_cast<int>(items.size()));
  m.ok();
  return session_owned(std::make_shared<FcfCollection>(std::move(items)));
}

PmiDatumFeatureSymbolBuilder* GdtDatumCollection::CreatePmiDatumFeatureSymbolBuilder(Datum* datum) {
  nxk_member m("GdtDatumCollection::CreatePmiDatumFeatureSymbolBuilder", part_);
  nxk_part* p = nullptr;
  // The test is a lambda without captures, so that it converts to the plain function pointer
  // checked takes. The part comes back through p because builder_of needs it to resolve the
  // leaders' objects.
  const nxk_object* o = checked(m, part_, datum, [](const nxk_object& x) { return is_gdt(x, NXK_GDT_DIM_DATUM); }, &p);
  m.ok();
  return builder_of<PmiDatumFeatureSymbolBuilder>(*p, *o);
}

PmiFeatureControlFrameBuilder* AnnotationManager::CreatePmiFeatureControlFrameBuilder(Fcf* frame) {
  nxk_member m("AnnotationManager::CreatePmiFeatureControlFrameBuilder", part_);
  nxk_part* p = nullptr;
  const nxk_object* o = checked(m, part_, frame, [](const nxk_object& x) { return is_gdt(x, NXK_GDT_DIM_FCF); }, &p);
  m.ok();
  return builder_of<PmiFeatureControlFrameBuilder>(*p, *o);
}

PmiNoteBuilder* AnnotationManager::CreatePmiNoteBuilder(SimpleDraftingAid* note) {
  nxk_member m("AnnotationManager::CreatePmiNoteBuilder", part_);
  nxk_part* p = nullptr;
  // Notes and labels share this builder. A label brings its one leader along; a note has no case
  // in leaders_of, so its leader list is empty.
  const nxk_object* o = checked(
      m, part_, note, [](const nxk_object& x) { return is_drf_kind(x, NXK_DRF_NOTE) || is_drf_kind(x, NXK_DRF_LABEL); }, &p);
  m.ok();
  return builder_of<PmiNoteBuilder>(*p, *o);
}

PmiDatumTargetBuilder* AnnotationManager::CreatePmiDatumTargetBuilder(DatumTarget* target) {
  nxk_member m("AnnotationManager::CreatePmiDatumTargetBuilder", part_);
  nxk_part* p = nullptr;
  // The part filled in here is the one the leaders' objects are looked up in. A datum target's
  // record must hold two text rows, upper and lower, as the second is read next.
  const nxk_object* o = checked(m, part_, target, is_datum_target, &p);
  // The index: the digits ending the lower text.
  const std::string& lower = o->drf->rows[1];
  // Walks back from the end while it sees digits. For "A12" at goes from 3 to 1 and the index is
  // 12. The limit of nine digits keeps the value at 999999999 or less, which std::stoi can hold in
  // a 32-bit int.
  size_t at = lower.size();
  while (at > 0 && lower[at - 1] >= '0' && lower[at - 1] <= '9' && lower.size() - at < 9) --at;
  m.ok();
  PmiDatumTargetBuilder* b = builder_of<PmiDatumTargetBuilder>(*p, *o);
  // Without trailing digits at is still the size, and the index is 0. std::stoi would throw on the
  // empty string.
  b->SetIndex(at < lower.size() ? std::stoi(lower.substr(at)) : 0);
  return b;
}

// The collection keeps only the part's tag and lists no welds, so nothing in it goes out of date
// when welds are added.
WeldCollection* AnnotationManager::Welds() {
  nxk_member m("AnnotationManager::Welds", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return session_owned(std::make_shared<WeldCollection>(part_));
}

PmiLineWeldBuilder* WeldCollection::CreatePmiLineWeldBuilder(PmiLineWeld* weld) {
  nxk_member m("WeldCollection::CreatePmiLineWeldBuilder", part_);
  nxk_part* p = nullptr;
  const nxk_object* o = checked(m, part_, weld, [](const nxk_object& x) { return is_drf_kind(x, NXK_DRF_WELD); }, &p);
  m.ok();
  const double* q = o->drf->origin;
  return builder_of<PmiLineWeldBuilder>(*p, *o, Point3d(q[0], q[1], q[2]));
}

ComponentData* AnnotationManager::CreateComponentData(Annotation* annotation) {
  nxk_member m("AnnotationManager::CreateComponentData", part_);
  nxk_part* p = nullptr;
  const nxk_object* o = checked(
      m, part_, annotation,
      [](const nxk_object& x) { return x.drf && (x.type == UF_drafting_entity_type || x.type == UF_dimension_type); }, &p);
  nxk_region_data frame;
  if (int s = nxk_annotation_frame(o->tag, &frame)) m.fail(s);
  const double* q = frame.plane;
  const double ox = o->drf->origin[0], oy = o->drf->origin[1];
  // Takes a point of the annotation's layout to part coordinates: its offset from the origin is
  // laid along the plane's first two rows. With origin (10, 5, 0) and rows (0, 1, 0) and (0, 0,
  // 1), the layout point (12, 6) has offsets 2 and 1 and lands at (10, 7, 1).
  auto place = [&](double x, double y) {
    const double u = x - ox, v = y - oy;
    return Point3d(frame.origin[0] + u * q[0] + v * q[3], frame.origin[1] + u * q[1] + v * q[4],
                   frame.origin[2] + u * q[2] + v * q[5]);
  };
  auto data = std::make_shared<ComponentData>();
  // Line and text parts of the layout are used, and the others are skipped. The arcs come from the
  // ask further down.
  for (const nxk_ann_part& part : nxk_drf_layout(*p, *o)) {
    if (part.type == UF_DRF_ANN_LINE_TYPE) {
      // Each segment is four numbers, the x and y of both ends. The bound drops an incomplete
      // tail, so ten numbers give two lines.
      for (size_t i = 0; i + 3 < part.segs.size(); i += 4)
        data->Lines().emplace_back(place(part.segs[i], part.segs[i + 1]), place(part.segs[i + 2], part.segs[i + 3]));
    } else if (part.type == UF_DRF_ANN_TEXT_TYPE) {
      std::vector<NXString> lines(part.lines.begin(), part.lines.end());
      data->Texts().emplace_back(std::move(lines), place(part.origin[0], part.origin[1]));
    }
  }
  // Arcs as the arc asks give them (their angles by the same rule).
  tag_t t = o->tag;
  // Only the second entry is switched on, which limits the ask to arcs; what comes back is read as
  // a centre and a radius.
  const int mask[4] = {0, 1, 0, 0};
  // The ask keeps its place in cycle: 0 starts it, and 0 coming back says that nothing more was
  // found.
  int cycle = 0;
  do {
    int ann[NXK_ANN_DATA], type = 0, form = 0, count = 0;
    double at[2] = {0, 0}, radius = 0, a0 = 0, a1 = 0;
    if (int s = UF_DRF_ask_ann_data(&t, mask, &cycle, ann, &type, &form, &count, at, &radius)) m.fail(s);
    // This test has to come before the data is used, because the final call brings no arc.
    if (!cycle) break;
    if (int s = UF_DRF_ask_ann_arc_seg_angles(1, ann, &a0, &a1)) m.fail(s);
    // Only the centre is moved into part coordinates. The radius and the two angles are stored as
    // the asks give them.
    data->Arcs().emplace_back(place(at[0], at[1]), radius, a0, a1);
  } while (cycle);
  m.c.num(static_cast<int>(data->Lines().size())).num(static_cast<int>(data->Arcs().size()))
      .num(static_cast<int>(data->Texts().size()));
  m.ok();
  return session_owned(std::move(data));
}

namespace {
// The loop must go by reference, or the pointers would be to copies. They point into the vector
// and are invalid once it reallocates, so no components may be added while a caller holds them.
template <class T>
std::vector<T*> pointers(std::vector<T>& v) {
  std::vector<T*> out;
  for (T& x : v) out.push_back(&x);
  return out;
}
}  // namespace

// The pointers lead into this object's own lines, so they live as long as the session keeps the
// component data.
std::vector<LineComponent*> ComponentData::GetLineComponents() {
  nxk_member m("ComponentData::GetLineComponents");
  m.ok();
  return pointers(lines_);
}
std::vector<ArcComponent*> ComponentData::GetArcComponents() {
  nxk_member m("ComponentData::GetArcComponents");
  m.ok();
  return pointers(arcs_);
}
std::vector<TextComponent*> ComponentData::GetTextComponents() {
  nxk_member m("ComponentData::GetTextComponents");
  m.ok();
  return pointers(texts_);
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- smart PMI by class ----

namespace NXOpen {
namespace {

// The class of a smart PMI by its product definition's first attribute (types.md): a
// type-1 attribute by its first value's type, 0 and 14 named "Coordinate Note" a coordinate
// note; -1 for none.
int smart_class(const nxk_part& p, const nxk_object& o, double* number = nullptr) {
  // The first reference of a smart PMI is its product definition, and both objects must be alive.
  // On the returns before the attribute is read, number is left as the caller set it.
  if (!is_drf_kind(o, NXK_PMI_SMART) || o.drf->refs.empty()) return -1;
  const auto it = p.objects.find(o.drf->refs[0]);
  if (it == p.objects.end() || !is_drf_kind(*it->second, NXK_PMI_PD)) return -1;
  nxk_pd_head h;
  if (!nxk_pd_first_attribute(*it->second->drf, &h)) return -1;
  // Written before the class is settled, so a caller can get a number even when the answer is -1.
  if (number) *number = h.number;
  // These two types are told apart by name alone: type 14 without the name has no class, and type
  // 0 with it counts as 14.
  if (h.type == 0 || h.type == 14) return h.type_name == "Coordinate Note" ? 14 : -1;
  // From type 2 up to 17 the attribute type is the class itself; anything above has none.
  if (h.type != 1) return h.type <= 17 ? h.type : -1;
  if (!h.values) return -1;
  // The results are the numbers nxk_make_smart_pmi_wrapper switches on: value type 0 is an integer
  // (3), 1 a number (4), 2 a string (2) and 4 a URL (1). Value type 3 has no class.
  switch (h.value_type) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 2;
    case 4: return 1;
    default: return -1;
  }
}

// Does the work of checked and builder_of for the smart PMI classes. It has its own checks because
// the class test needs the part and the wanted number, which the one-argument test of checked
// cannot take.
template <class B>
B* attribute_builder(const char* member, tag_t part, const TaggedObject* w, int want) {
  nxk_member m(member, part);
  if (!w) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(w->Tag(), &o, &p)) m.fail(s);
  if (smart_class(*p, *o) != want) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return builder_of<B>(*p, *o);
}

}  // namespace

std::shared_ptr<TaggedObject> nxk_make_smart_pmi_wrapper(const nxk_part& p, const nxk_object& o) {
  using namespace Annotations;
  // The case numbers are also the want arguments of the Create members below. The two must be
  // changed together, or a builder would refuse the wrapper made for its own class.
  switch (smart_class(p, o)) {
    case 1: return std::make_shared<PmiUrlNote>(o.tag);
    case 2: return std::make_shared<PmiString>(o.tag);
    case 3: return std::make_shared<PmiInteger>(o.tag);
    case 4: return std::make_shared<PmiNumber>(o.tag);
    case 5: return std::make_shared<EnterpriseIdentification>(o.tag);
    case 6: return std::make_shared<PartIdentification>(o.tag);
    case 7: return std::make_shared<MaterialSpecification>(o.tag);
    case 8: return std::make_shared<ProcessSpecification>(o.tag);
    case 9: return std::make_shared<SurfaceFinish>(o.tag);
    case 10: return std::make_shared<GeneralNote>(o.tag);
    case 11: return std::make_shared<SpecificNote>(o.tag);
    case 12: return std::make_shared<BalloonNote>(o.tag);
    case 13: return std::make_shared<LocatorDesignator>(o.tag);
    case 14: return std::make_shared<CoordinateNote>(o.tag);
    case 15: return std::make_shared<ExportControl>(o.tag);
    case 16: return std::make_shared<GovernmentSecurityInformation>(o.tag);
    case 17: return std::make_shared<CompanyProprietaryInformation>(o.tag);
    // A smart PMI without a class, -1, still gets a wrapper, but no Create member of the
    // collection accepts its class.
    default: return std::make_shared<PmiAttribute>(o.tag);
  }
}

Annotations::PmiAttributeCollection* PmiManager::PmiAttributes() {
  nxk_member m("PmiManager::PmiAttributes", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return session_owned(std::make_shared<Annotations::PmiAttributeCollection>(part_));
}

namespace Annotations {

// The last argument is the class an object must have. It is read again from the part at each call,
// so an attribute changed since the wrapper was made is refused with a wrong type.
GeneralNoteBuilder* PmiAttributeCollection::CreateGeneralNoteBuilder(GeneralNote* object) {
  return attribute_builder<GeneralNoteBuilder>("PmiAttributeCollection::CreateGeneralNoteBuilder", part_, object, 10);
}
SpecificNoteBuilder* PmiAttributeCollection::CreateSpecificNoteBuilder(SpecificNote* object) {
  return attribute_builder<SpecificNoteBuilder>("PmiAttributeCollection::CreateSpecificNoteBuilder", part_, object, 11);
}
BalloonNoteBuilder* PmiAttributeCollection::CreateBalloonNoteBuilder(BalloonNote* object) {
  return attribute_builder<BalloonNoteBuilder>("PmiAttributeCollection::CreateBalloonNoteBuilder", part_, object, 12);
}
EnterpriseIdentificationBuilder* PmiAttributeCollection::CreateEnterpriseIdentificationBuilder(EnterpriseIdentification* object) {
  return attribute_builder<EnterpriseIdentificationBuilder>("PmiAttributeCollection::CreateEnterpriseIdentificationBuilder", part_, object, 5);
}
PartIdentificationBuilder* PmiAttributeCollection::CreatePartIdentificationBuilder(PartIdentification* object) {
  return attribute_builder<PartIdentificationBuilder>("PmiAttributeCollection::CreatePartIdentificationBuilder", part_, object, 6);
}
MaterialSpecificationBuilder* PmiAttributeCollection::CreateMaterialSpecificationBuilder(MaterialSpecification* object) {
  return attribute_builder<MaterialSpecificationBuilder>("PmiAttributeCollection::CreateMaterialSpecificationBuilder", part_, object, 7);
}
ProcessSpecificationBuilder* PmiAttributeCollection::CreateProcessSpecificationBuilder(ProcessSpecification* object) {
  return attribute_builder<ProcessSpecificationBuilder>("PmiAttributeCollection::CreateProcessSpecificationBuilder", part_, object, 8);
}
PmiIntegerBuilder* PmiAttributeCollection::CreatePmiIntegerBuilder(PmiInteger* object) {
  return attribute_builder<PmiIntegerBuilder>("PmiAttributeCollection::CreatePmiIntegerBuilder", part_, object, 3);
}
PmiStringBuilder* PmiAttributeCollection::CreatePmiStringBuilder(PmiString* object) {
  return attribute_builder<PmiStringBuilder>("PmiAttributeCollection::CreatePmiStringBuilder", part_, object, 2);
}
PmiNumberBuilder* PmiAttributeCollection::CreatePmiNumberBuilder(PmiNumber* object) {
  // This call has to come first: it rejects a null or wrong object, and the code below uses object
  // without testing it again.
  auto* b = attribute_builder<PmiNumberBuilder>("PmiAttributeCollection::CreatePmiNumberBuilder", part_, object, 4);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  double number = 0.0;
  // smart_class is called only for the number it passes out. If the lookup fails, the value stays
  // 0.
  if (!nxk_object_of(object->Tag(), &o, &p)) smart_class(*p, *o, &number);
  b->SetNumberValue(number);
  return b;
}
PmiUrlNoteBuilder* PmiAttributeCollection::CreatePmiUrlNoteBuilder(PmiUrlNote* object) {
  return attribute_builder<PmiUrlNoteBuilder>("PmiAttributeCollection::CreatePmiUrlNoteBuilder", part_, object, 1);
}
ExportControlBuilder* PmiAttributeCollection::CreateExportControlBuilder(ExportControl* object) {
  return attribute_builder<ExportControlBuilder>("PmiAttributeCollection::CreateExportControlBuilder", part_, object, 15);
}
GovernmentSecurityInformationBuilder* PmiAttributeCollection::CreateGovernmentSecurityInformationBuilder(GovernmentSecurityInformation* object) {
  return attribute_builder<GovernmentSecurityInformationBuilder>("PmiAttributeCollection::CreateGovernmentSecurityInformationBuilder", part_, object, 16);
}
CompanyProprietaryInformationBuilder* PmiAttributeCollection::CreateCompanyProprietaryInformationBuilder(CompanyProprietaryInformation* object) {
  return attribute_builder<CompanyProprietaryInformationBuilder>("PmiAttributeCollection::CreateCompanyProprietaryInformationBuilder", part_, object, 17);
}
SurfaceFinishBuilder* PmiAttributeCollection::CreateSurfaceFinishBuilder(SurfaceFinish* object) {
  auto* b = attribute_builder<SurfaceFinishBuilder>("PmiAttributeCollection::CreateSurfaceFinishBuilder", part_, object, 9);
  // The values by their titles.
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  nxk_pd_head h;
  // attribute_builder has already confirmed the class, so the record and its first reference exist
  // here. The attribute is read a second time because the builder template does not hand it out.
  if (!nxk_object_of(object->Tag(), &o, &p)) {
    const auto it = p->objects.find(o->drf->refs[0]);
    if (it != p->objects.end()) nxk_pd_first_attribute(*it->second->drf, &h);
  }
  int finish = 0, type = 0;
  double upper = 0.0, lower = 0.0;
  std::string e;
  // Titles must match exactly. One that is absent leaves its zero or empty default, and if a title
  // occurs twice the last value counts.
  for (const nxk_pd_value& v : h.all) {
    if (v.title == "Finish") finish = v.integer;
    else if (v.title == "ToleranceType") type = v.integer;
    else if (v.title == "Tolerance") upper = v.number;
    else if (v.title == "LowerTolerance") lower = v.number;
    else if (v.title == "E") e = v.string;
  }
  b->Set(finish, type, upper, lower, e);
  int standard = 0;
  double angle = 0.0;
  for (const nxk_pd_value& v : h.all) {
    if (v.title == "Standard") standard = v.integer;
    else if (v.title == "Angle") angle = v.number;
  }
  b->SetPlacement(standard, angle);
  return b;
}
LocatorDesignatorBuilder* PmiAttributeCollection::CreateLocatorDesignatorBuilder(LocatorDesignator* object) {
  return attribute_builder<LocatorDesignatorBuilder>("PmiAttributeCollection::CreateLocatorDesignatorBuilder", part_, object, 13);
}
CoordinateNoteBuilder* PmiAttributeCollection::CreateCoordinateNoteBuilder(CoordinateNote* object) {
  auto* b = attribute_builder<CoordinateNoteBuilder>("PmiAttributeCollection::CreateCoordinateNoteBuilder", part_, object, 14);
  // The settings by their titles; the tracking point is a point attachment.
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  nxk_pd_head h;
  tag_t attachment = 0;
  if (!nxk_object_of(object->Tag(), &o, &p)) {
    const auto it = p->objects.find(o->drf->refs[0]);
    if (it != p->objects.end()) nxk_pd_first_attribute(*it->second->drf, &h);
    // The third reference counts only if it is a live object of type 2, a point. Otherwise the
    // attachment stays 0 and the note has no tracking point of its own.
    if (o->drf->refs.size() > 2) {
      const auto at = p->objects.find(o->drf->refs[2]);
      if (at != p->objects.end() && at->second->alive && at->second->type == 2) attachment = at->second->tag;
    }
  }
  // The position in this table is the component number given to SetComponent, 0 for X up to 7 for
  // Level, so the order must not change.
  static const char* names[8] = {"X", "Y", "Z", "I", "J", "K", "Label", "Level"};
  for (int c = 0; c < 8; ++c) {
    bool on = false;
    std::string prefix, suffix;
    // The titles are built from the name: component 3 looks for "ToggleI", "StringPrefixI" and
    // "StringSuffixI". A component without these titles is set as off with empty texts.
    for (const nxk_pd_value& v : h.all) {
      if (v.title == std::string("Toggle") + names[c]) on = v.integer != 0;
      else if (v.title == std::string("StringPrefix") + names[c]) prefix = v.string;
      else if (v.title == std::string("StringSuffix") + names[c]) suffix = v.string;
    }
    b->SetComponent(c, on, prefix, suffix);
  }
  // Without this title the builder keeps the decimal places it was constructed with.
  for (const nxk_pd_value& v : h.all)
    if (v.title == "DecimalPlace") b->SetDecimalPlace(v.integer);
  // The builder gets a Point wrapper in either case, with tag 0 when there is no attachment. The
  // session owns it, so the pointer does not depend on this call.
  b->SetTrackingPoint(session_owned(std::make_shared<NXOpen::Point>(attachment)));
  return b;
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- associative origins, datum labels ----

namespace NXOpen {
namespace Annotations {

bool Annotation::HasAssociativeOrigin() {
  nxk_member m("Annotation::HasAssociativeOrigin", Tag());
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(Tag(), &o, nullptr)) m.fail(s);
  int has = 0;
  tag_t on = NULL_TAG;
  int alignment = 0;
  // A stacked origin is looked for first and counts for an annotation of any type.
  if (nxk_stacked_origin_of(Tag(), &on, &alignment)) has = 1;
  // Otherwise only dimensions can have one; the others answer no.
  else if (o->type == UF_dimension_type)
    if (int s = UF_DRF_has_associative_origin(Tag(), &has)) m.fail(s);
  m.c.num(has);
  m.ok();
  return has == 1;
}

AssociativeOriginData Annotation::GetAssociativeOrigin(Point3d* origin) {
  nxk_member m("Annotation::GetAssociativeOrigin", Tag());
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(Tag(), &o, nullptr)) m.fail(s);
  tag_t on = NULL_TAG;
  int alignment = 0;
  // Same order as in HasAssociativeOrigin, so that both members agree on which origin an
  // annotation has. The stacked case is reported as origin type 8, with the annotation it sits on
  // as the offset annotation.
  if (nxk_stacked_origin_of(Tag(), &on, &alignment)) {
    AssociativeOriginData d;
    d.OriginType = 8;
    d.OffsetAnnotation = dynamic_cast<Annotation*>(nxk_wrapper_of(on));
    d.AlignmentPosition = alignment;
    // The caller may pass null for the point. It is also left untouched when the object has no
    // drafting record.
    if (origin && o->drf) *origin = Point3d(o->drf->origin[0], o->drf->origin[1], o->drf->origin[2]);
    m.ok();
    return d;
  }
  // Here an annotation that is neither stacked nor a dimension is an error, while
  // HasAssociativeOrigin answers no for it. Callers should ask that one first.
  if (o->type != UF_dimension_type) m.fail(NXK_ERR_INVALID_ARG);
  nx_drf_assoc_origin ao;
  if (int s = UF_DRF_ask_associative_origin(Tag(), &ao)) m.fail(s);
  AssociativeOriginData d;
  d.OriginType = ao.origin_type;
  d.Annotation = dynamic_cast<Annotation*>(nxk_wrapper_of(ao.origin));
  // A zero tag means no view, and the pointer is null; the offset annotation is handled the same
  // way.
  d.View = ao.view ? dynamic_cast<NXOpen::View*>(nxk_wrapper_of(ao.view)) : nullptr;
  d.OffsetAnnotation = ao.offset_annotation ? dynamic_cast<Annotation*>(nxk_wrapper_of(ao.offset_annotation)) : nullptr;
  d.AlignmentPosition = ao.alignment;
  if (origin) *origin = Point3d(ao.point[0], ao.point[1], ao.point[2]);
  m.ok();
  return d;
}

NXString Datum::Label() {
  nxk_member m("Datum::Label", Tag());
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(Tag(), &o, nullptr)) m.fail(s);
  if (!is_gdt(*o, NXK_GDT_DIM_DATUM)) m.fail(NXK_ERR_WRONG_TYPE);
  m.ok();
  // The label is the symbol's first text row. A datum without rows gives an empty string, not an
  // error.
  return o->drf->rows.empty() ? NXString() : NXString(o->drf->rows[0]);
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- dimensions, centrelines, table sections ----

namespace NXOpen {
namespace {

// Looks the colour up as RGB and lets the session own the result. A failed lookup is reported
// through the caller's member, so this must be called before that member's ok().
NXColor* color_of(nxk_member& m, int color) {
  const char* name = nullptr;
  double rgb[3] = {0, 0, 0};
  if (int s = UF_DISP_ask_color(color, UF_DISP_rgb_model, &name, rgb)) m.fail(s);
  return session_owned(std::make_shared<NXColor>(color, NXColor::Rgb{rgb[0], rgb[1], rgb[2]}));
}

}  // namespace

namespace Annotations {

bool Dimension::ReferenceDimensionFlag() {
  nxk_member m("Dimension::ReferenceDimensionFlag", Tag());
  int is = 0;
  if (int s = UF_DRF_ask_dim_reference_type(Tag(), &is)) m.fail(s);
  m.c.num(is);
  m.ok();
  return is == 1;
}

int Dimension::ToleranceType() {
  nxk_member m("Dimension::ToleranceType", Tag());
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(Tag(), &o, nullptr)) m.fail(s);
  // The record is tested as well as the type, because the tolerance type is read from the record's
  // preferences.
  if (!o->drf || o->type != UF_dimension_type) m.fail(NXK_ERR_WRONG_TYPE);
  m.ok();
  return o->drf->prefs.mpi[6];
}

NXColor* CenterlineSettingsBuilder::Color() {
  nxk_member m("CenterlineSettingsBuilder::Color");
  m.c.num(color_);
  NXColor* c = color_of(m, color_);
  m.ok();
  return c;
}

CenterlineCollection* AnnotationManager::Centerlines() {
  nxk_member m("AnnotationManager::Centerlines", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return session_owned(std::make_shared<CenterlineCollection>(part_));
}

PmiCenterline3dBuilder* CenterlineCollection::CreatePmiCenterline3dBuilder(Centerline3d* centerline) {
  nxk_member m("CenterlineCollection::CreatePmiCenterline3dBuilder", part_);
  const nxk_object* o =
      checked(m, part_, centerline, [](const nxk_object& x) { return is_drf_kind(x, NXK_DRF_CENTERLINE); });
  m.ok();
  // The builder needs only the centreline's colour, so builder_of and its lettering and leaders
  // are not used, and checked is called without asking for the part.
  return new PmiCenterline3dBuilder(o->color);
}

TableSectionCollection* AnnotationManager::TableSections() {
  nxk_member m("AnnotationManager::TableSections", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  // Built like the datum list: a snapshot of the live sections, taken when the member is called.
  std::vector<TableSection*> items;
  for (const auto& kv : p->objects)
    if (is_drf_kind(*kv.second, NXK_TAB_SECTION))
      if (auto* t = dynamic_cast<TableSection*>(nxk_wrapper_of(kv.second->tag))) items.push_back(t);
  m.c.num(static_cast<int>(items.size()));
  m.ok();
  return session_owned(std::make_shared<TableSectionCollection>(part_, std::move(items)));
}

TableSectionBuilder* TableSectionCollection::CreateTableSectionBuilder(TableSection* section) {
  nxk_member m("TableSectionCollection::CreateTableSectionBuilder", part_);
  nxk_part* p = nullptr;
  const nxk_object* o =
      checked(m, part_, section, [](const nxk_object& x) { return is_drf_kind(x, NXK_TAB_SECTION); }, &p);
  const nxk_drf& d = *o->drf;
  // Its note: the alive tabular note naming it; the note's first column and first row.
  double width = 0.0, height = 0.0;
  // The section does not know its note, so the part is searched for one that lists the section's
  // pid among its references. If none does, width and height stay 0.
  for (const auto& kv : p->objects) {
    const nxk_object& n = *kv.second;
    if (!is_drf_kind(n, NXK_TAB_NOTE) || std::find(n.drf->refs.begin(), n.drf->refs.end(), o->pid) == n.drf->refs.end())
      continue;
    const std::vector<int>& v = n.drf->ints;
    // The note's references run in the order sections, headers, rows, columns, with the four
    // counts in its first integers. With 2 sections, 1 header, 5 rows and 3 columns the first row
    // is at index 2 and the first column at 2 + 1 + 5 = 8.
    const size_t sections = static_cast<size_t>(v[0]), headers = static_cast<size_t>(v[1]),
                 rows = static_cast<size_t>(v[2]), columns = static_cast<size_t>(v[3]);
    const size_t first_row = sections, first_column = sections + headers + rows;
    // Reads the size of a row or column, its first real. An index past the references, a dead
    // object or an empty record gives 0.
    auto real_of = [&](size_t at) {
      const auto it = at < n.drf->refs.size() ? p->objects.find(n.drf->refs[at]) : p->objects.end();
      return it != p->objects.end() && it->second->alive && it->second->drf && !it->second->drf->reals.empty()
                 ? it->second->drf->reals[0]
                 : 0.0;
    };
    // Headers stand before the ordinary rows, so when there are any the height is that of the
    // first header.
    if (headers + rows > 0) height = real_of(first_row);
    if (columns > 0) width = real_of(first_column);
    // The first matching note decides, and the search ends there.
    break;
  }
  m.ok();
  auto* b = new TableSectionBuilder(o->color, d.reals[0], d.ints[1], d.ints[2], width, height);
  // The section's own record gives the lettering: its fourth integer and its second and third
  // reals. The record must be at least that long, as the lengths are not tested here.
  b->Style()->LetteringStyle()->SetGeneralText(d.ints[3], d.reals[1], d.reals[2]);
  return b;
}

}  // namespace Annotations
}  // namespace NXOpen
