// NX Open C++ display: blanking through the display manager, selection lists.

#include <algorithm>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"

namespace NXOpen {

bool DisplayableObject::IsBlanked() {
  nxk_call c("DisplayableObject::IsBlanked", Tag());
  c.tag(Tag());
  nxk_enter(c);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(Tag(), &o, &p)) {
    c.done(s);
    throw NXException(s);
  }
  c.done(0);
  return o->blank != 0;
}

bool SelectTaggedObjectList::Add(TaggedObject* object) {
  nxk_call c("SelectTaggedObjectList::Add", object ? object->Tag() : 0);
  c.tag(object ? object->Tag() : 0);
  nxk_enter(c);
  c.done(0);
  if (!object || std::find(items_.begin(), items_.end(), object) != items_.end()) return false;
  items_.push_back(object);
  return true;
}

NXOpen::DisplayManager* Session::DisplayManager() {
  nxk_call c("Session::DisplayManager");
  nxk_enter(c);
  c.done(0);
  return &display_;
}

void DisplayManager::BlankObjects(const std::vector<DisplayableObject*>& objects) {
  nxk_call c("DisplayManager::BlankObjects", objects.empty() || !objects[0] ? 0 : objects[0]->Tag());
  for (const DisplayableObject* d : objects) c.tag(d ? d->Tag() : 0);
  nxk_enter(c);
  // Every object is checked before any is blanked.
  std::vector<nxk_object*> found;
  for (const DisplayableObject* d : objects) {
    nxk_object* o = nullptr;
    nxk_part* p = nullptr;
    const int s = d ? nxk_object_of(d->Tag(), &o, &p) : NXK_ERR_BAD_TAG;
    if (s) {
      c.done(s);
      throw NXException(s);
    }
    found.push_back(o);
  }
  for (nxk_object* o : found) o->blank = 1;
  c.done(0);
}

}  // namespace NXOpen
