#pragma once
// The wrappers of the C++ facade: one per tag, of the class its object's type gives.
// Internal to platform/nxopen.

#include <memory>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {
// Throws the status of an armed fault of the call.
void nxk_enter(nxk_call& c);
// A member call: logged (with its object's tag when it has one), faults thrown.
struct nxk_member {
  nxk_call c;
  explicit nxk_member(const char* routine, tag_t t = 0) : c(routine, t) {
    if (t) c.tag(t);
    nxk_enter(c);
  }
  [[noreturn]] void fail(int s) {
    c.done(s);
    throw NXException(s);
  }
  void ok() { c.done(0); }
};
// The wrapper of a tag (made once), or null for a tag that names nothing.
TaggedObject* nxk_wrapper_of(tag_t tag);
// A new wrapper of an object by its type.
std::shared_ptr<TaggedObject> nxk_make_wrapper(const nxk_object& o);
// The wrapper of a view (type 60, by its kind) or camera (59) object.
std::shared_ptr<TaggedObject> nxk_make_view_wrapper(const nxk_object& o);
// The wrapper of a drafting object (type 25, by its kind), dimension (26) or PMI region (151;
// cpp/pmi_cpp.cpp).
std::shared_ptr<TaggedObject> nxk_make_annotation_wrapper(const nxk_object& o);
// The wrapper of a drafting object by its class: notes, labels, GD&T symbols by their kind,
// dimensions, other annotations (cpp/annotation_classes.cpp).
std::shared_ptr<TaggedObject> nxk_make_drafting_wrapper(const nxk_object& o);
}  // namespace NXOpen
