// NX Open C++: a part's PMI objects with their display instances, and its PMI regions.

#include <memory>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_session.h"

namespace NXOpen {

namespace {

// Answers which PMI objects and regions a part has, where they are shown, and what frame,
// associated objects and pick points an annotation has. Each member opens an nxk_member, reads the
// part's records by tag, reports a bad status through m.fail and ends with m.ok. Results that have
// no tag of their own, such as collections, Xform and Associativity, go through session_owned,
// while existing objects are returned through nxk_wrapper_of. The code after m.fail relies on it
// not returning.
bool kind_is(const nxk_object& o, int kind) { return o.alive && o.drf && o.drf->kind == kind; }

// A live smart PMI with no live parent, or a tolerance feature: one PMI object each.
bool is_pmi(const nxk_part& p, const nxk_object& o) {
  // A tolerance feature counts as it is. A smart PMI with a live parent is a display instance of
  // that parent, so it is left out here and turns up in Pmi::GetDisplayInstances instead.
  if (kind_is(o, NXK_GDT_FEATURE)) return true;
  return kind_is(o, NXK_PMI_SMART) && !nxk_pmi_parent(p, o);
}

// Moves the value into the session's values list and hands back a raw pointer, which stays valid
// as long as that list holds it. Callers must not delete it.
template <class T>
T* session_owned(std::shared_ptr<T> v) {
  // The pointer is taken before the move, because v is empty afterwards.
  T* out = v.get();
  nxk_state().values.push_back(std::move(v));
  return out;
}

}  // namespace

// Builds a new collection with new Pmi wrappers on each call, so pointers from two calls differ
// even for the same object. The tag is what identifies a PMI.
Annotations::PmiCollection* PmiManager::Pmis() {
  nxk_member m("PmiManager::Pmis", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  std::vector<Annotations::Pmi*> items;
  for (const auto& kv : p->objects)
    if (is_pmi(*p, *kv.second)) items.push_back(session_owned(std::make_shared<Annotations::Pmi>(kv.second->tag)));
  m.c.num(static_cast<int>(items.size()));
  m.ok();
  return session_owned(std::make_shared<Annotations::PmiCollection>(std::move(items)));
}

// The collection stores just the part tag, so the part is checked here first.
Annotations::PmiRegionCollection* PmiManager::PmiRegions() {
  nxk_member m("PmiManager::PmiRegions", part_);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return session_owned(std::make_shared<Annotations::PmiRegionCollection>(part_));
}

namespace Annotations {

// For a smart PMI the result is the object itself followed by its children. For a tolerance
// feature it is the instances that point at it, without the feature itself. Another drafting kind
// that is the parent of no smart PMI gives an empty list.
std::vector<NXObject*> Pmi::GetDisplayInstances() {
  nxk_member m("Pmi::GetDisplayInstances", Tag());
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(Tag(), &o, &p)) m.fail(s);
  // An object without a drafting record has no kind to test, and the lines below dereference drf.
  if (!o->drf) m.fail(NXK_ERR_WRONG_TYPE);
  std::vector<tag_t> tags;
  if (o->drf->kind == NXK_PMI_SMART) tags.push_back(o->tag);
  for (const auto& kv : p->objects) {
    const nxk_object& i = *kv.second;
    // The two links use different keys: an instance holds its feature's pid in refs[0], while
    // nxk_pmi_parent gives a tag. A feature with pid 40 thus matches live instances whose refs[0]
    // is 40. The empty check must come before refs[0] is read.
    if (o->drf->kind == NXK_GDT_FEATURE ? kind_is(i, NXK_GDT_INSTANCE) && !i.drf->refs.empty() && i.drf->refs[0] == o->pid
                                        : kind_is(i, NXK_PMI_SMART) && nxk_pmi_parent(*p, i) == o->tag)
      tags.push_back(i.tag);
  }
  std::vector<NXObject*> out;
  for (tag_t t : tags)
    if (auto* w = dynamic_cast<NXObject*>(nxk_wrapper_of(t))) out.push_back(w);
  m.c.num(static_cast<int>(out.size()));
  m.ok();
  return out;
}

namespace {

// Tags whose wrapper is not a Curve are dropped, so the result can be shorter than the tag list.
std::vector<Curve*> curves_of(const std::vector<tag_t>& tags) {
  std::vector<Curve*> out;
  for (tag_t t : tags)
    if (auto* c = dynamic_cast<Curve*>(nxk_wrapper_of(t))) out.push_back(c);
  return out;
}

}  // namespace

// The region record carries boundary and hatch tags side by side. This member returns the first
// list and GetHatchCurves the second, both from a fresh read.
std::vector<Curve*> Region::GetBoundaryCurves() {
  nxk_member m("Region::GetBoundaryCurves", Tag());
  nxk_region_data r;
  if (int s = nxk_pmi_region(Tag(), &r)) m.fail(s);
  m.ok();
  return curves_of(r.boundary);
}

std::vector<Curve*> Region::GetHatchCurves() {
  nxk_member m("Region::GetHatchCurves", Tag());
  nxk_region_data r;
  if (int s = nxk_pmi_region(Tag(), &r)) m.fail(s);
  m.ok();
  return curves_of(r.hatch);
}

// Starts a builder from the type and origin of an existing region, which must belong to this
// collection's part. The builder comes from a plain new and is not put in the session's values
// list.
RegionBuilder* PmiRegionCollection::CreateRegionBuilder(Region* region) {
  nxk_member m("PmiRegionCollection::CreateRegionBuilder", part_);
  // Must come before region->Tag() is used.
  if (!region) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(region->Tag(), &o, &p)) m.fail(s);
  nxk_region_data r;
  if (int s = nxk_pmi_region(region->Tag(), &r)) m.fail(s);
  // A region of another part is a valid object, so it gets the invalid-argument status and not the
  // bad-tag one.
  if (p->tag != part_) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return new RegionBuilder(r.type, Point3d(r.origin[0], r.origin[1], r.origin[2]));
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- annotation planes and associated objects ----

namespace NXOpen {
namespace Annotations {

namespace {

// The frame of an annotation: 990003 for an object that is no drafting object.
nxk_region_data region_of(nxk_member& m, tag_t t) {
  // Tries the PMI region record first and falls back to the general annotation frame on a
  // wrong-type answer alone. Other errors, such as a bad tag, are passed on unchanged. If the
  // fallback also says wrong type, the caller sees NXK_ERR_NOT_AVAILABLE.
  nxk_region_data r;
  int s = nxk_pmi_region(t, &r);
  if (s == NXK_ERR_WRONG_TYPE) s = nxk_annotation_frame(t, &r);  // other drafting objects
  if (s) m.fail(s == NXK_ERR_WRONG_TYPE ? NXK_ERR_NOT_AVAILABLE : s);
  return r;
}

}  // namespace

std::vector<NXObject*> AssociatedObject::GetObjects() {
  nxk_member m("AssociatedObject::GetObjects");
  std::vector<NXObject*> out;
  for (tag_t t : tags_) {
    nxk_object* o = nullptr;
    // Objects that no longer resolve are skipped, so the list may be shorter than the stored tags
    // and may be empty without an error.
    if (nxk_object_of(t, &o, nullptr)) continue;
    if (auto* w = dynamic_cast<NXObject*>(nxk_wrapper_of(t))) out.push_back(w);
  }
  m.c.num(static_cast<int>(out.size()));
  m.ok();
  return out;
}

Point3d Annotation::AnnotationOrigin() {
  nxk_member m("Annotation::AnnotationOrigin", Tag());
  const nxk_region_data r = region_of(m, Tag());
  m.ok();
  return Point3d(r.origin[0], r.origin[1], r.origin[2]);
}

Xform* Annotation::AnnotationPlane() {
  nxk_member m("Annotation::AnnotationPlane", Tag());
  const nxk_region_data r = region_of(m, Tag());
  const double* q = r.plane;
  Matrix3x3 x;
  // The nine plane values are read in rows of three: q[0..2] fill the X row, q[3..5] the Y row and
  // q[6..8] the Z row.
  x.Xx = q[0], x.Xy = q[1], x.Xz = q[2];
  x.Yx = q[3], x.Yy = q[4], x.Yz = q[5];
  x.Zx = q[6], x.Zy = q[7], x.Zz = q[8];
  // The plane tag is extra information. It stays NULL_TAG when the annotation has no matrix pid or
  // when that pid names no live object, and the Xform is still returned.
  tag_t plane = NULL_TAG;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (!nxk_object_of(Tag(), &o, &p) && o->drf)
    if (const int pid = nxk_drf_matrix(*p, *o)) {
      const auto it = p->objects.find(pid);
      if (it != p->objects.end() && it->second->alive) plane = it->second->tag;
    }
  m.ok();
  return session_owned(std::make_shared<Xform>(x, Point3d(r.origin[0], r.origin[1], r.origin[2]), plane));
}

AssociatedObject* Annotation::GetAssociatedObject() {
  nxk_member m("Annotation::GetAssociatedObject", Tag());
  // Not const, so that the associated tags can be moved out of the local record below.
  nxk_region_data r = region_of(m, Tag());
  m.ok();
  return session_owned(std::make_shared<AssociatedObject>(std::move(r.associated)));
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- associativities ----

namespace NXOpen {
namespace Annotations {

namespace {
// The points of the annotation's associativity records.
std::vector<Point3d> pick_points(nxk_member& m, tag_t tag) {
  // Fails through m when the query does, so callers get points or do not continue. The points are
  // copied out before the UF array is freed.
  int n = 0;
  nx_drf_assoc* data = nullptr;
  if (int s = UF_DRF_ask_associativity_data(tag, &n, &data)) m.fail(s);
  std::vector<Point3d> out;
  for (int i = 0; i < n; ++i) out.emplace_back(data[i].point[0], data[i].point[1], data[i].point[2]);
  UF_free(data);
  return out;
}
}  // namespace

int Annotation::NumberOfAssociativities() {
  nxk_member m("Annotation::NumberOfAssociativities", Tag());
  const int n = static_cast<int>(pick_points(m, Tag()).size());
  m.c.num(n);
  m.ok();
  return n;
}

Associativity* Annotation::GetAssociativity(int index) {
  nxk_member m("Annotation::GetAssociativity", Tag());
  m.c.num(index);
  const std::vector<Point3d> points = pick_points(m, Tag());
  // The index counts from 1. With three points, 1 gives points[0] and 3 gives points[2], while 0
  // and 4 are refused.
  if (index < 1 || index > static_cast<int>(points.size())) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return session_owned(std::make_shared<Associativity>(points[static_cast<size_t>(index - 1)]));
}

}  // namespace Annotations
}  // namespace NXOpen
