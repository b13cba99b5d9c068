/*
 * Carries a feature reader through its common steps: suppress the feature, collect its references,
 * bring it back and append the primitive. suppress_and_ask_refs starts the suppression itself and
 * records in read_suppression what restore_after_read later needs, so the two calls belong
 * together, with the same feat and index. Reference arrays from NX are copied into feature_refs
 * and freed at once, so readers hold no NX memory for them.
 */
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"

#include <cstdlib>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psol.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_objects.h"

bool feature_trace_on() { return std::getenv("QVL_DEBUG") != nullptr; }

int feature_refusal(const feat_struc* feat, int index) {
  // The conditional binds more loosely than &&, so all three tests together select -99. A null
  // feat gives -2 without being indexed.
  return !single_feature_mode && feat && feat[index].num_childs >= 1 ? -99 : -2;
}

// The pointers lead into the strings of names, so they hold only while this object lives and names
// is not changed.
std::vector<const char*> feature_refs::name_ptrs() const {
  std::vector<const char*> out;
  for (const std::string& n : names) out.push_back(n.c_str());
  return out;
}

namespace {

// Takes over both NX arrays and frees them, also when n is 0. A missing name becomes an empty
// string, so tags and names stay the same length and share an index.
void take_refs(tag_t* tags, char** names, int n, feature_refs* refs) {
  for (int i = 0; i < n; ++i) {
    refs->tags.push_back(tags[i]);
    refs->names.emplace_back(names && names[i] ? names[i] : "");
  }
  UF_free(tags);
  UF_free_string_array(n, names);
}

}  // namespace

namespace {

// A failed query counts as inactive. Such a feature is left out when descendants are collected,
// but restore_after_read still tries to unsuppress it.
bool is_active(tag_t feature) {
  int suppressed = 0;
  return UF_MODL_ask_suppress_feature(feature, &suppressed) == 0 && suppressed == 0;
}

// The feature's descendants (children first), each once.
std::vector<tag_t> descendants_of(tag_t feature) {
  std::vector<tag_t> out, todo{feature};
  // Breadth-first walk over a list that grows inside the loop, hence the index instead of
  // iterators, which push_back could invalidate. If A has children B and C, and both have child D,
  // the result is B, C, D.
  for (size_t k = 0; k < todo.size(); ++k) {
    int np = 0, nc = 0;
    tag_t *parents = nullptr, *children = nullptr;
    if (UF_MODL_ask_feat_relatives(todo[k], &np, &parents, &nc, &children) == 0)
      for (int i = 0; i < nc; ++i) {
        // Starting from this test keeps the feature itself out of its own descendants.
        bool seen = children[i] == feature;
        for (tag_t t : out) seen = seen || t == children[i];
        if (!seen) out.push_back(children[i]), todo.push_back(children[i]);
      }
    UF_free(parents);
    UF_free(children);
  }
  return out;
}

}  // namespace

int suppress_for_read(feat_struc* feat, int index, read_suppression* s) {
  // NX suppresses a feature's descendants with it; those active now are brought back after.
  s->descendants.clear();
  // Must run before the suppression below: afterwards the descendants would read as suppressed,
  // and those that had been active could no longer be told from those the user had suppressed.
  for (tag_t d : descendants_of(feat[index].ug_tag))
    if (is_active(d)) s->descendants.push_back(d);
  return suppress_feature_for_read(feat, index, &s->list);
}

// refs is appended to and not cleared, so it must arrive empty for the fallback test to mean that
// no references were found. The status returned is that of the first query, even when the fallback
// supplies the references.
int suppress_and_ask_refs(feat_struc* feat, int index, bool try_instance, read_suppression* sup, feature_refs* refs) {
  suppress_for_read(feat, index, sup);
  tag_t feature = feat[index].ug_tag;
  tag_t* tags = nullptr;
  char** names = nullptr;
  int n = 0;
  const int status = report_uf_error("Failure to ask references_of_features",
                                     UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
  take_refs(tags, names, status ? 0 : n, refs);
  if (refs->tags.empty() && try_instance) {
    tag_t inst = 0;
    // take_refs has already freed the first arrays, so the pointers are reset before they are used
    // again.
    tags = nullptr;
    names = nullptr;
    n = 0;
    if (get_first_instance_refs(0, feat, index, &inst, &tags, &names, &n) == 1) {
      if (feature_trace_on())
        progress_debug("<FEAT> - num_ref_parents for inst tag %d = %d\n", static_cast<int>(inst), n);
      take_refs(tags, names, n, refs);
    }
  }
  return status;
}

int restore_after_read(feat_struc* feat, int index, read_suppression* s) {
  int status = 0;
  if (feat[index].suppressed == 1) {
    progress_debug("<FEAT> -  Unsuppressing previously suppressed features \n");
    status = report_uf_error("Failure to unsuppress feature ", UF_MODL_unsuppress_feature(s->list));
    if (status)
      progress_debug("<FEAT> - ERROR - failure unsuppressing feature %d\n", index);
    else
      feat[index].suppressed = 0;
  }
  // The list is deleted whether or not the unsuppression worked; after a failure only the flag in
  // feat still records the suppressed state.
  if (s->list) UF_MODL_delete_list(&s->list);
  // Descendants are handled only once the feature itself is back or needed no unsuppression.
  if (status == 0)
    for (tag_t d : s->descendants) {
      if (is_active(d)) continue;
      nx_list_p one = nullptr;
      UF_MODL_create_list(&one);
      UF_MODL_put_list_item(one, d);
      // One list per descendant lets the loop go on after a failure; the last failing status is
      // returned.
      if (int st = report_uf_error("Failure to unsuppress feature ", UF_MODL_unsuppress_feature(one))) status = st;
      UF_MODL_delete_list(&one);
    }
  s->descendants.clear();
  return status;
}

// No capacity is passed in, so the caller must make sure that slots[*next_gco_id] is there and
// free.
void append_feature_prim(const char* word, tag_t tag, int layer, int index, feat_struc* feat, int kind, void* prim,
                         gco_slot* slots, int* next_gco_id) {
  if (word && feature_trace_on()) progress_debug("<FEAT> -    creating %s prim at gco id %d\n", word, *next_gco_id);
  if (feat && !single_feature_mode) feat[index].gco_id = *next_gco_id;
  gco::psol* p = create_psol(2600, kind);
  if (p) p->prim = prim;
  gco_slot& s = slots[*next_gco_id];
  s.record = p;
  s.header = create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', 'g');
  s.id = static_cast<int>(tag);
  ++*next_gco_id;
}

// Only the size of faces is handed on for both arrays, so flags needs at least as many entries as
// faces.
gco::feature_info* make_feature_info(const std::vector<int>& faces, const std::vector<int>& flags,
                                     const std::vector<int>& edges, const double* location, const double* direction) {
  const double zero[3] = {0, 0, 0};
  const std::vector<int32_t> f(faces.begin(), faces.end()), g(flags.begin(), flags.end()), e(edges.begin(), edges.end());
  return create_feature_info(2600, 0, static_cast<int>(e.size()), e.data(), static_cast<int>(f.size()), f.data(),
                             g.data(), location ? location : zero, direction ? direction : zero, zero, 0, nullptr, 0,
                             nullptr);
}

std::string text_or_zero(const char* text) { return text ? text : "0.0"; }

// An item NX fails to return is skipped, so the result can be shorter than the list and its
// indexes need not match the list's.
std::vector<tag_t> list_tags(nx_list_p list) {
  std::vector<tag_t> out;
  int n = 0;
  if (!list || UF_MODL_ask_list_count(list, &n) != 0) return out;
  for (int i = 0; i < n; ++i) {
    tag_t t = 0;
    if (UF_MODL_ask_list_item(list, i, &t) == 0) out.push_back(t);
  }
  return out;
}
