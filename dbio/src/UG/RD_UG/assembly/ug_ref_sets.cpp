/*
 * Walks the assembly's part occurrences depth first and collects the pairs of part and reference
 * set they use. For each occurrence it asks NX for the component data, applies the option
 * substitutions, recurses into the children and only then offers its own pair to the append
 * routine. That routine compares the pair with the records already in ug_read_state.valid_refsets,
 * the one state shared by the whole walk. Nothing here clears that list, so a second walk is
 * checked against the records of the first.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_ref_sets.h"

#include <cstdlib>
#include <new>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"

namespace {

bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

}  // namespace

int collect_valid_refsets(tag_t part) {
  if (part == 0) return 0;
  const tag_t root = UF_ASSEM_ask_root_part_occ(part);
  if (root == 0) return 0;
  return collect_component_refsets(root);
}

int collect_component_refsets(tag_t part_occ) {
  if (part_occ == 0) return 0;
  const bool debug = debugging();
  char part_name[NXK_PART_NAME_BUFSIZE] = "";
  char refset[NXK_TEXT_BUFSIZE] = "";
  char instance_name[NXK_TEXT_BUFSIZE] = "";
  double origin[3], matrix[9], transform[4][4];
  int status = UF_ASSEM_ask_component_data(part_occ, part_name, refset, instance_name, origin,
                                           matrix, transform);
  std::string refset_name;
  if (status != 0) {
    // The buffer is cleared in case the failed query wrote part of it. refset_name is still empty
    // because it is only filled on success.
    part_name[0] = '\0';
  } else {
    refset_name = refset;
    if (debug) {
      progress_debug("UF_ASSEM_ask_component_data for comp %d :\n", static_cast<int>(part_occ));
      progress_debug("refset_name = %s\n", refset);
      const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(part_occ);
      progress_debug("part_name = %s, instance = %d, instance_name = %s\n", part_name,
                     static_cast<int>(inst), instance_name);
      progress_debug("UF_ASSEM_ask_inst_of_part_occ gives inst = %d\n", static_cast<int>(inst));
    }
    const std::string& force = nx_read_options.force_ref_set;
    const std::string& facet = nx_read_options.facet_ref_set;
    // "Empty" is left alone so that add_valid_refset can still recognise and filter it. With
    // force_ref_set MODEL, a component on BODY is recorded as MODEL and one on "Empty" stays
    // "Empty". A name replaced here is not tested against FACET.
    if (!force.empty() && refset_name != force && refset_name != "Empty") {
      refset_name = force;
      if (debug)
        progress_debug("FORCE_REF_SET: Part name %s refset_name = %s\n", part_name,
                       refset_name.c_str());
    } else if (!facet.empty() && refset_name == "FACET") {
      refset_name = facet;
      if (debug)
        progress_debug("FACET_REF_SET: Part name %s refset_name = %s\n", part_name,
                       refset_name.c_str());
    }
  }
  tag_t* children = nullptr;
  const int n = UF_ASSEM_ask_part_occ_children(part_occ, &children);
  for (int i = 0; i < n; ++i) status = collect_component_refsets(children[i]);
  // NX allocated this array, so it is released with UF_free, and only after the recursion has read
  // the last child.
  UF_free(children);
  add_valid_refset(part_name, part_occ, refset_name.c_str(), n > 0 ? 1 : 0);
  return status;
}

int add_valid_refset(const char* part_name, tag_t instance, const char* refset_name,
                     int has_children) {
  const std::string part = part_name ? part_name : "";
  const std::string refset = refset_name ? refset_name : "";
  const bool debug = debugging();
  std::vector<ug_valid_refset>& list = ug_read_state.valid_refsets;
  const bool head = list.empty();
  if (!head) {
    const std::string& single = nx_read_options.single_ref_set;
    const bool empty_unread = refset == "Empty" && !nx_read_options.read_empty_parts;
    for (ug_valid_refset& r : list) {
      if (r.part_name != part) continue;
      // The first record of the part that meets one of these conditions ends the search. Without
      // single_ref_set, a part recorded with MODEL and now met with BODY passes them all and gets
      // a second record. With single_ref_set SOLID, the MODEL record is renamed SOLID and BODY is
      // not added.
      const bool stop = (!single.empty() && r.refset_name != refset) || r.refset_name == refset ||
                        empty_unread;
      if (!stop) continue;
      if (!single.empty() && r.refset_name != refset) {
        if (debug) {
          progress_debug("SINGLE REF SET: Part %s existing ref set %s new %s\n", part.c_str(),
                         r.refset_name.c_str(), refset.c_str());
          progress_debug("SINGLE REF SET: Part %s ref set %s\n", part.c_str(), single.c_str());
        }
        r.refset_name = single;
      }
      if (debug)
        progress_debug("       refset '%s' for part '%s', Instance '%d' already in refset struct\n",
                       refset.c_str(), part.c_str(), static_cast<int>(instance));
      return 0;
    }
    // Reached only when the part has no record yet, since empty_unread stops the loop at the first
    // record of the part.
    if (empty_unread) {
      if (debug)
        progress_debug("       refset '%s' for part '%s', Instance '%d' is invalid\n",
                       refset.c_str(), part.c_str(), static_cast<int>(instance));
      return 0;
    }
  }
  if (debug)
    progress_debug("Adding refset '%s' for part '%s', Instance '%d' to refset struct\n",
                   refset.c_str(), part.c_str(), static_cast<int>(instance));
  // Running out of memory becomes a return code here instead of an exception passing through the
  // recursion; the records already in the list are kept.
  try {
    list.push_back(ug_valid_refset{refset, part, instance, has_children});
  } catch (const std::bad_alloc&) {
    progress_error(head ? "<Error> - malloc failure while alloc 'valid_refsets' struct\n"
                        : "<Error> - malloc failure while adding to 'valid_refsets' struct\n");
    return -1;
  }
  return 1;
}
