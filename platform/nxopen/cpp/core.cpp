// NX Open C++ core: wrappers per tag on the UF store.

#include <memory>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_core.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace NXOpen {

void nxk_enter(nxk_call& c) {
  if (c.fired()) {
    const int s = c.fired();
    c.done(s);
    throw NXException(s);
  }
}

TaggedObject* nxk_wrapper_of(tag_t tag) {
  auto& cache = nxk_state().wrappers;
  auto it = cache.find(tag);
  if (it != cache.end()) return it->second.get();
  nxk_ref ref;
  if (nxk_resolve(tag, &ref)) return nullptr;
  std::shared_ptr<TaggedObject> w = ref.object ? nxk_make_wrapper(*ref.object)
                                               : std::make_shared<Part>(tag);
  TaggedObject* p = w.get();
  cache[tag] = std::move(w);
  return p;
}

namespace {

void enter(nxk_call& c) { nxk_enter(c); }
TaggedObject* wrapper_of(tag_t tag) { return nxk_wrapper_of(tag); }

Part* part_of(tag_t tag) { return tag ? dynamic_cast<Part*>(wrapper_of(tag)) : nullptr; }

}  // namespace

// The text without a log line of its own: an exception is not a call.
NXException::NXException(int code) : code_(code), message_(nxk_fail_text(code)) {}

void NXException::AssertErrorCode(int code) const {
  if (code != code_) throw *this;
}

Session* Session::GetSession() {
  static Session session;
  nxk_call c("Session::GetSession");
  enter(c);
  if (!UF_is_initialized()) {
    if (int s = UF_initialize()) {
      c.done(s);
      throw NXException(s);
    }
  }
  c.done(0);
  return &session;
}

PartCollection* Session::Parts() {
  nxk_call c("Session::Parts");
  enter(c);
  c.done(0);
  return &parts_;
}

Part* PartCollection::Display() {
  nxk_call c("PartCollection::Display");
  enter(c);
  c.done(0);
  return part_of(nxk_state().display_part);
}

Part* PartCollection::Work() {
  nxk_call c("PartCollection::Work");
  enter(c);
  c.done(0);
  return part_of(nxk_state().work_part);
}

Part* PartCollection::FindObject(const NXString& name) {
  nxk_call c("PartCollection::FindObject");
  c.arg(name.Text());
  enter(c);
  for (auto& p : nxk_state().parts)
    if (p->file == name.Text()) {
      c.done(0);
      return part_of(p->tag);
    }
  c.done(NXK_ERR_BAD_TAG);
  throw NXException(NXK_ERR_BAD_TAG);
}

TaggedObject* NXObjectManager::Get(tag_t tag) {
  nxk_call c("NXObjectManager::Get", tag);
  c.tag(tag);
  enter(c);
  if (!tag) return c.done(0), nullptr;
  nxk_ref ref;
  int s = nxk_resolve(tag, &ref);
  if (!s && ref.object && !ref.object->alive) s = NXK_ERR_NOT_ALIVE;
  if (s) {
    c.done(s);
    throw NXException(s);
  }
  c.done(0);
  return wrapper_of(tag);
}

Builder::Builder() : TaggedObject(0) { ++nxk_state().builders; }

Builder::~Builder() { --nxk_state().builders; }

NXObject* Builder::Commit() {
  const std::string routine = std::string(ClassName()) + "::Commit";
  nxk_call c(routine.c_str());
  enter(c);
  std::vector<tag_t> made;
  if (int s = Build(&made)) {
    c.done(s);
    throw NXException(s);
  }
  committed_ = made;
  c.done(0);
  return made.empty() ? nullptr : dynamic_cast<NXObject*>(wrapper_of(made.front()));
}

std::vector<NXObject*> Builder::GetCommittedObjects() const {
  std::vector<NXObject*> out;
  for (tag_t t : committed_) out.push_back(dynamic_cast<NXObject*>(wrapper_of(t)));
  return out;
}

void Builder::Destroy() {
  const std::string routine = std::string(ClassName()) + "::Destroy";
  nxk_call c(routine.c_str());
  c.done(0);
  delete this;
}

}  // namespace NXOpen
