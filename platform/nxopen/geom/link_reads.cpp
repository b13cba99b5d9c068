// Reading WAVE links: the source body of a linked body feature and whether it is gone.

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_smart.h"

// Keeps the source's part file and pid rather than its tag, so the source can be looked up again
// through whichever loaded part has that file. A body that does not resolve leaves the feature's
// link fields untouched.
void nxk_record_link_source(nxk_object* feature, tag_t body) {
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(body, &b, &p)) return;
  feature->child_file = p->file;
  feature->link_pid = b->pid;
}

namespace {

int link_arg(nxk_call& c, tag_t feature, nxk_object** f) {
  c.tag(feature);
  if (int s = nxk_begin(c)) return s;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(feature, f, &p)) return s;
  const nxk_geom& g = (*f)->geom;
  // The emptiness test must come before ints[0] is read.
  return g.kind == "FEATURE" && !g.ints.empty() && g.ints[0] == NXK_FEATURE_LINKED_BODY ? 0 : NXK_ERR_WRONG_TYPE;
}

// The source part (opened when allow_load and not loaded), or null.
nxk_part* source_part(const nxk_object& f, int allow_load) {
  // A zero link_pid means no source was recorded.
  if (!f.link_pid) return nullptr;
  nxk_part* p = nxk_loaded_part(f.child_file);
  if (!p && allow_load) {
    tag_t t = 0;
    nx_load_status st;
    if (UF_PART_open_quiet(f.child_file.c_str(), &t, &st) == 0) p = nxk_part_of_tag(t);
    // The load status is freed whether or not the open succeeded.
    UF_PART_free_load_status(&st);
  }
  return p;
}

// The alive source body in its part, or null.
const nxk_object* source_body(const nxk_part& p, const nxk_object& f) {
  auto it = p.objects.find(f.link_pid);
  // A source that has been deleted or has changed type counts as gone.
  if (it == p.objects.end() || !it->second->alive || it->second->type != UF_solid_type) return nullptr;
  return it->second.get();
}

}  // namespace

// Passes 0 for allow_load, so asking does not open a part. A result of 0 covers both an unloaded
// part and a missing body.
tag_t nxk_loaded_link_source(const nxk_object& feature) {
  if (const nxk_part* p = source_part(feature, 0))
    if (const nxk_object* b = source_body(*p, feature)) return b->tag;
  return 0;
}

int UF_WAVE_ask_link_source(tag_t linked_feature, int allow_load, tag_t* source) {
  *source = 0;
  nxk_call c("UF_WAVE_ask_link_source", linked_feature);
  nxk_object* f = nullptr;
  if (int s = link_arg(c, linked_feature, &f)) return c.done(s);
  c.num(allow_load);
  if (allow_load != 0 && allow_load != 1) return c.done(NXK_ERR_INVALID_ARG);
  // A source that cannot be found is still a successful call, with a null tag.
  if (const nxk_part* p = source_part(*f, allow_load))
    if (const nxk_object* b = source_body(*p, *f)) *source = b->tag;
  return c.done(0);
}

int UF_WAVE_is_link_broken(tag_t linked_feature, int* broken) {
  *broken = 0;
  nxk_call c("UF_WAVE_is_link_broken", linked_feature);
  nxk_object* f = nullptr;
  if (int s = link_arg(c, linked_feature, &f)) return c.done(s);
  // A feature with no recorded source counts as broken.
  if (!f->link_pid) return *broken = 1, c.done(0);
  // With the source part not loaded there is nothing to check, and the link is reported as not
  // broken.
  if (const nxk_part* p = nxk_loaded_part(f->child_file)) *broken = source_body(*p, *f) ? 0 : 1;
  return c.done(0);
}
