/*
 * Reads one part of an assembly into the slot table and descends into its child components,
 * calling itself through traversal::recurse. For each part it loads the reference set, pairs
 * instances with part occurrences, reads the children, then the part's own entities, then makes
 * the component dittos, and closes with a detail record for a component or a marking pass for the
 * input part. The levels share the caller's slot table through pointers, and
 * ug_read_state.part_struc, whose records tell which parts already have a detail. The order
 * matters: children come before the dittos that stand for them, and each level must display its
 * own part again after its children have been read.
 */
#include "dbio/src/UG/RD_UG/ug_assembly_read.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/smart_part_reads.h"
#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/RD_UG/ug_component_dittos.h"
#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"
#include "dbio/src/UG/RD_UG/ug_read_gco.h"
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_attrs.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_data_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_part_open.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_lookup.h"
#include "dbio/src/UG/RD_UG/attributes/ug_valprops_rd.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/psol.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

// Reads into the room the table already has, so the caller must have made enough beforehand. The
// new count is written back whatever the result, so slots filled before a failure still count as
// used.
int read_part_objects(int capacity, gco_slot* items, int* top, tag_t* tags, int count, const char* part_name) {
  gco_block view = fixed_block_view(items, *top, capacity);
  const int r = read_ug_gco(&view, tags, count, part_name);
  *top = view.count;
  return r;
}

int copy_part_solid(const char* part_file, const char* refset_name, tag_t body, gco_slot** slots, int* count,
                    int* capacity) {
  // The slot pointer, count and capacity are all handed back after the call, so that a table the
  // copy has moved or enlarged reaches the caller.
  gco_block b;
  b.slots = *slots, b.count = *count, b.capacity = *capacity;
  const int r = copy_repeated_solid(part_file, refset_name, body, &b);
  *slots = b.slots, *count = b.count, *capacity = b.capacity;
  return r;
}

// read_own_entities copies repeated solids and reads objects through this record, with the
// argument order of copy_part_solid and read_part_objects. It calls both members without a null
// test, so both must be set by then.
ug_assembly_read_hooks_rec ug_assembly_read_hooks;

namespace {

// The variable's presence is enough here, even when empty; the begin and end trace needs exactly
// "2".
bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }
bool qvl_trace() {
  const char* v = std::getenv("QVL_DEBUG");
  return v && !std::strcmp(v, "2");
}

// "Gear.PRT" becomes "Gear" with any_case and stays whole without it. The case of the rest is
// kept, and names of four characters or fewer, such as ".prt" itself, come back unchanged.
std::string without_suffix(const std::string& name, bool any_case) {
  if (name.size() <= 4) return name;
  std::string tail = name.substr(name.size() - 4);
  if (any_case)
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".prt" ? name.substr(0, name.size() - 4) : name;
}

// Takes over an array allocated by the NX Open API: the tags are copied and the array is freed, so
// the caller must not touch the pointer again. A null array or a count of zero or less gives an
// empty list.
std::vector<tag_t> take_tags(tag_t* tags, int n) {
  std::vector<tag_t> out;
  if (tags && n > 0) out.assign(tags, tags + n);
  UF_free(tags);
  return out;
}

// A failed query and a missing name both give an empty string, so the result can go straight into
// a message.
std::string arrangement_name(tag_t arrangement) {
  char* name = nullptr;
  if (UF_ASSEM_ask_name_of_arrangement(arrangement, &name) != 0 || !name) return "";
  std::string out = name;
  UF_free(name);
  return out;
}

// The part_struc record of the part being read (D.9 and F.1).
bool record_of_part(const ug_part_struc& r, const std::string& part_file, const std::string& p_name, tag_t part_occ,
                    const std::string& refset) {
  // With unique_occ the file and the occurrence identify a record and the reference set is
  // ignored. Otherwise the name may match with or without its suffix, and the reference set counts
  // only when ref_set is on.
  if (nx_read_options.unique_occ) return r.part_name == part_file && r.occ_tag == static_cast<int>(part_occ);
  if (r.part_name != part_file && r.part_name != p_name) return false;
  return !nx_read_options.ref_set || r.refset_name == refset;
}

// The solid check of the object selection: whether a solid body is read by the solid table.
bool solid_selected(tag_t object, bool debug) {
  // An occurrence is recognised by its own tag or by its prototype's, as the table may list
  // either.
  const tag_t proto = UF_ASSEM_is_occurrence(object) ? UF_ASSEM_ask_prototype_of_occ(object) : NULL_TAG;
  // Bounds the search by the larger of the two counts, but not beyond the table: 10 entries with
  // counts 4 and 7 give 7, and negative counts give 0.
  const size_t n = std::min(solid_table.entries.size(),
                            static_cast<size_t>(std::max(0, std::max(solid_table.solid_count,
                                                                     solid_table.occurrence_count))));
  // NULL_TAG matches nothing, so an entry with an unset body or prototype cannot be mistaken for
  // the object.
  auto is_it = [&](tag_t t) { return t != NULL_TAG && (t == object || (proto != NULL_TAG && t == proto)); };
  for (size_t i = 0; i < n; ++i) {
    const ug_solid_entry& e = solid_table.entries[i];
    // The first entry that names the solid decides. If it is not required itself but matches by
    // prototype, one required entry with the same prototype is enough to have the solid read; a
    // match by body alone excludes it.
    if (!is_it(e.body) && !is_it(e.prototype)) continue;
    if (e.required) return true;
    if (!is_it(e.prototype)) return false;
    for (size_t k = 0; k < n; ++k)
      if (solid_table.entries[k].prototype == e.prototype && solid_table.entries[k].required) {
        if (debug) progress_warn("Warning - Some instances of solid %d are reqd\n", static_cast<int>(object));
        return true;
      }
    return false;
  }
  // A solid that the table does not list is read.
  return true;
}

// These types are read whatever the reference set says, once both read_pmi and read_assy_pmi are
// on.
bool is_drafting_type(int type) { return type == 25 || type == 26 || type == 151 || type == 158 || type == 251; }

// The state of one process_assembly_tag call; each nested part gets a traversal of its own.
// capacity, slots and used point at the caller's variables, so growth in a nested call is seen
// here too. For that reason a slot pointer or view must not be kept across a call that can enlarge
// the table.
struct traversal {
  std::string part_file, p_name, refset_name;
  tag_t part_occ = 0, parent_tag = 0, part = 0, entry_display = 0;
  int* capacity = nullptr;
  gco_slot** slots = nullptr;
  int* used = nullptr;
  // NULL_TAG when the whole part is read or the named set was not found; no filtering by set takes
  // place then.
  tag_t refset = 0;
  std::vector<tag_t> refset_members;
  std::vector<tag_t> children;
  // Runs parallel to children, index by index, and stays empty unless arrangements are read.
  std::vector<tag_t> child_arrangements;
  // The instances to process, each with its occurrence directly below part_occ. Both the descent
  // and the dittos work from this list.
  std::vector<ug_component_pair> pairs;
  // Filled in by make_component_dittos and used for the closing error text; 0 means there is no
  // code to explain.
  int last_status = 0;
  bool debug = false;

  bool is_input_part() const { return part_file == ug_read_state.input_part; }
  // A snapshot of the table as it is now. It has to be taken again after the table moves or *used
  // changes.
  gco_block view() const { return fixed_block_view(*slots, *used, *capacity); }

  void start_refset();
  void select_instances(const char* arr_name, tag_t arr_tag);
  int read_components();
  int read_own_entities(int* read_start, std::vector<tag_t>* read_list);
  int finish_component(int read_start, const std::vector<tag_t>& read_list);
  void finish_input_part();
  int recurse(size_t record, tag_t occ, tag_t inst, const std::string& comp_refset);
};

void traversal::start_refset() {
  // Returning early leaves refset at NULL_TAG, which the later steps take as reading the part
  // without a set.
  if (!nx_read_options.ref_set || is_whole_part_refset(refset_name.c_str())) return;
  refset = find_reference_set_by_name(refset_name.c_str());
  if (refset == NULL_TAG) return;
  int n = 0;
  tag_t* members = nullptr;
  const int s = UF_ASSEM_ask_ref_set_members(refset, &n, &members);
  if (s != 0) {
    report_uf_error("calling UF_ASSEM_ask_ref_set_members", s);
    return;
  }
  refset_members = take_tags(members, n);
  if (!debug) return;
  progress_debug("INFO : No of ref set members = %d in current ref_set '%s'\n", n, refset_name.c_str());
  for (size_t i = 0; i < refset_members.size(); ++i) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(refset_members[i], &type, &subtype);
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(refset_members[i], name);
    progress_debug("INFO : member %d, type %d stype %d, name '%s'\n", static_cast<int>(refset_members[i]), type,
                   subtype, name);
  }
}

// Works in three stages: collect the child occurrences, bring their arrangements into line with
// the one handed down, then pair each wanted instance with its child occurrence. start_refset must
// have run, as the last stage filters by its members.
void traversal::select_instances(const char* arr_name, tag_t arr_tag) {
  int count = 0;
  // The cycle starts from NULL_TAG and gives NULL_TAG after the last instance.
  for (tag_t i = UF_ASSEM_cycle_inst_of_part(part, NULL_TAG); i != NULL_TAG; i = UF_ASSEM_cycle_inst_of_part(part, i))
    ++count;
  if (debug)
    progress_debug("Assembly processing:- Part %s Tag %d contains %d instances\n", p_name.c_str(),
                   static_cast<int>(part), count);
  if (count > 0) {
    tag_t* kids = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(part_occ, &kids);
    children = take_tags(kids, n);
  }
  if (nx_read_options.read_arrangements && !children.empty()) {
    tag_t def = 0, active = 0;
    int s = UF_ASSEM_ask_default_arrangement(part, &def);
    if (s != 0) report_uf_error("UF_ASSEM_ask_default_arrangement", s);
    else progress_info("INFO : Default arrangement Tag %d '%s'\n", static_cast<int>(def), arrangement_name(def).c_str());
    s = UF_ASSEM_ask_active_arrangement(part, &active);
    if (s != 0) report_uf_error("UF_ASSEM_ask_active_arrangement", s);
    else progress_info("INFO : Active arrangement Tag %d '%s'\n", static_cast<int>(active), arrangement_name(active).c_str());
    // The active arrangement is changed only when one was handed down, the query above succeeded
    // and the two differ.
    if (arr_tag != NULL_TAG && s == 0 && arr_tag != active) {
      s = UF_ASSEM_set_active_arrangement(arr_tag);
      if (s != 0) report_uf_error("UF_ASSEM_set_active_arrangement", s);
      else
        progress_info("UF_ASSEM_set_active_arrangement [Tag %d '%s'] set on display part (tag %d)\n",
                      static_cast<int>(arr_tag), arr_name ? arr_name : "", static_cast<int>(part));
    }
    for (size_t k = 0; k < children.size(); ++k) {
      tag_t usedarr = 0;
      s = UF_ASSEM_ask_used_arrangement(children[k], &usedarr);
      if (s != 0) {
        report_uf_error("UF_ASSEM_ask_used_arrangement", s);
      } else {
        progress_info("INFO : Child comp (%d of %d) Tag %d used arrangement Tag %d '%s'\n", static_cast<int>(k + 1),
                      static_cast<int>(children.size()), static_cast<int>(children[k]), static_cast<int>(usedarr),
                      arrangement_name(usedarr).c_str());
        // The child is switched to the arrangement handed down to this part. If the switch fails,
        // s stays nonzero and the entry stored below becomes NULL_TAG.
        if (arr_tag != NULL_TAG && usedarr != arr_tag) {
          s = UF_ASSEM_set_used_arrangement(children[k], arr_tag);
          if (s != 0) report_uf_error("UF_ASSEM_set_used_arrangement (to match parent arrangement)", s);
          else usedarr = arr_tag;
        }
      }
      // One entry is pushed per child in every case, failures included; skipping one would shift
      // the arrangements of the children after it.
      child_arrangements.push_back(s == 0 ? usedarr : NULL_TAG);
    }
    if (ug_read_state.debug) {
      int n = 0;
      tag_t* arrs = nullptr;
      if (UF_ASSEM_ask_arrangements_in_part(part, &n, &arrs) == 0) {
        const std::vector<tag_t> all = take_tags(arrs, n);
        for (size_t k = 0; k < all.size(); ++k)
          progress_info("INFO : arrangement (%d of %d) Tag %d '%s'\n", static_cast<int>(k + 1), n,
                        static_cast<int>(all[k]), arrangement_name(all[k]).c_str());
      }
    }
  }
  if (debug) {
    progress_debug("Assembly component processing:- Tag %d has %d child components\n", static_cast<int>(part_occ),
                   static_cast<int>(children.size()));
    for (tag_t c : children) progress_debug("%d ", static_cast<int>(c));
    progress_debug("\n");
  }
  // An empty member list does not filter here: the instances are then processed as if there were
  // no set.
  const bool by_refset = nx_read_options.ref_set && refset != NULL_TAG && !refset_members.empty();
  for (tag_t i = UF_ASSEM_cycle_inst_of_part(part, NULL_TAG); i != NULL_TAG; i = UF_ASSEM_cycle_inst_of_part(part, i)) {
    if (by_refset && std::find(refset_members.begin(), refset_members.end(), i) == refset_members.end()) {
      progress_info("Instance %d not to be processed\n", static_cast<int>(i));
      continue;
    }
    progress_info(by_refset ? "Instance %d in reference set - to be processed\n" : "Instance %d to be processed\n",
                  static_cast<int>(i));
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(i, &occs);
    const std::vector<tag_t> list = take_tags(occs, n);
    progress_info("\n%d occurrences for instance %d to be checked\n", static_cast<int>(list.size()), static_cast<int>(i));
    progress_info("instance %d has %d part occurrences \n", static_cast<int>(i), static_cast<int>(list.size()));
    for (tag_t o : list) progress_info("%d ", static_cast<int>(o));
    progress_info("\n");
    // An instance can have occurrences elsewhere in the tree; the one wanted is a child of
    // part_occ. With occurrences 71 and 82 and children 82 and 90, the match is 82.
    tag_t match = NULL_TAG;
    for (tag_t o : list)
      if (std::find(children.begin(), children.end(), o) != children.end()) {
        match = o;
        break;
      }
    // The stand-in lists the occurrences of the displayed part's tree, which for a component
    // part is not the tree part_occ lies in: its child under part_occ is asked directly.
    if (match == NULL_TAG) {
      const tag_t o = UF_ASSEM_ask_part_occ_of_inst(part_occ, i);
      if (std::find(children.begin(), children.end(), o) != children.end()) match = o;
    }
    if (match == NULL_TAG) {
      progress_info("Instance %d has no matching occurrence in list\n", static_cast<int>(i));
      continue;
    }
    progress_info("Instance %d occurrence %d to be processed\n", static_cast<int>(i), static_cast<int>(match));
    pairs.push_back({i, match});
  }
  progress_info("There are %d instances to be processed\n", static_cast<int>(pairs.size()));
  if (debug)
    for (const ug_component_pair& p : pairs)
      progress_debug("   Instance %d : part occurrence %d\n", static_cast<int>(p.instance), static_cast<int>(p.part_occ));
}

// Reads the part of one record through a nested process_assembly_tag call. The record is given by
// index and its name is copied, because the nested call can append to part_struc and so move its
// records.
int traversal::recurse(size_t record, tag_t occ, tag_t inst, const std::string& comp_refset) {
  const std::string name = ug_read_state.part_struc[record].part_name;
  std::string arr_name;
  tag_t arr_tag = NULL_TAG;
  // Finds the child's position to pick the arrangement stored at the same index. Without one, the
  // nested call gets a null name and NULL_TAG.
  if (nx_read_options.read_arrangements)
    for (size_t k = 0; k < children.size() && k < child_arrangements.size(); ++k)
      if (children[k] == occ) {
        arr_tag = child_arrangements[k];
        arr_name = arrangement_name(arr_tag);
      }
  const tag_t parent = UF_ASSEM_ask_parent_of_instance(inst);
  const int r = process_assembly_tag(name.c_str(), occ, parent, capacity, slots, used, comp_refset.c_str(),
                                     arr_tag ? arr_name.c_str() : nullptr, arr_tag);
  if (r != 0) progress_error("Error processing sub-part %s\n", name.c_str());
  return r != 0 ? -1 : 0;
}

// Reads the parts below this one. A child that fails makes the result -1, but the remaining pairs
// are still processed.
int traversal::read_components() {
  int result = 0;
  for (const ug_component_pair& pr : pairs) {
    const tag_t inst = pr.instance, occ = pr.part_occ;
    // A mismatch is only logged; the pair's own instance stays in use.
    const tag_t of_occ = UF_ASSEM_ask_inst_of_part_occ(occ);
    if (of_occ != inst) {
      progress_info("UF_ASSEM_ask_inst_of_part_occ gives %d for part occurrence %d\n", static_cast<int>(of_occ),
                    static_cast<int>(occ));
      progress_info("   which does not match set instance %d\n", static_cast<int>(inst));
    }
    nx_load_status st;
    // A failed load sets the run's read status and ends this leg further down, but does not make
    // the result -1.
    const int ls = UF_ASSEM_ensure_child_loaded(occ, &st);
    if (ls != 0) {
      progress_error("Error ensuring child part is loaded\n");
      for (int k = 0; k < st.n_components && st.component_files && st.component_statuses; ++k) {
        char reason[NXK_TEXT_BUFSIZE] = "";
        const bool known = UF_get_fail_message(st.component_statuses[k], reason) == 0 && reason[0];
        progress_error("File name %s Status %d - %s\n", st.component_files[k] ? st.component_files[k] : "",
                       st.component_statuses[k], known ? reason : "Unable to obtain UF error message");
      }
      run_status.read_status = 1;
    }
    // The status arrays belong to this caller and are released after a successful load as well as
    // after a failed one.
    if (st.component_files) UF_free_string_array(st.n_components, st.component_files);
    if (st.component_statuses) UF_free(st.component_statuses);

    char comp_part[NXK_PART_NAME_BUFSIZE] = "", comp_refset[NXK_TEXT_BUFSIZE] = "", inst_name[NXK_TEXT_BUFSIZE] = "";
    if (ls == 0) {
      const tag_t parent = UF_ASSEM_ask_parent_of_instance(inst);
      double o[3], m[9], t[4][4];
      const int s = UF_ASSEM_ask_component_data(occ, comp_part, comp_refset, inst_name, o, m, t);
      if (s != 0) report_uf_error("UF_ASSEM_ask_component_data", s);
      if (debug)
        progress_debug("Component part '%s' refset '%s' instance '%s' origin %f %f %f\n", comp_part, comp_refset,
                       inst_name, o[0], o[1], o[2]);
      if (parent != NULL_TAG && parent != entry_display) UF_PART_set_display_part(entry_display);
    }
    // The substituted name, not the component's own, is used from here on for matching, recording
    // and descending.
    const std::string refset_used = substituted_ref_set(comp_refset);
    if (debug && refset_used != comp_refset && refset_used == nx_read_options.force_ref_set)
      progress_debug("FORCE_REF_SET: Part name %s refset_name = %s\n", comp_part, refset_used.c_str());

    // Leaves before a record is made, so a component that is empty or not loaded adds nothing to
    // part_struc.
    if (ls != 0 || refset_used == "Empty") {
      progress_info(ls != 0 ? "Child part failed to load - no further processing down this leg\n"
                            : "EMPTY PART FOUND - CHECK REF SET and COMPONENT processing\n");
      progress_info("part_name '%s' (refset '%s') ignored as empty part ref\n", comp_part, refset_used.c_str());
      continue;
    }
    // Just the number of children is needed, so the array is freed at once.
    tag_t* kids = nullptr;
    const int nkids = UF_ASSEM_ask_part_occ_children(occ, &kids);
    UF_free(kids);
    const bool has_children = nkids > 0;
    std::vector<ug_part_struc>& list = ug_read_state.part_struc;
    // processed is a record that can stand for this component as it is. matched is the last one
    // for the same part, and occurrence where that counts, with another reference set. donor is
    // used with unique_occ: another occurrence of the same childless part that already has a
    // detail.
    long matched = -1, donor = -1, processed = -1;
    for (size_t k = 0; k < list.size(); ++k) {
      ug_part_struc& r = list[k];
      if (r.part_name != comp_part) continue;
      if (!nx_read_options.unique_occ || r.occ_tag == static_cast<int>(occ)) {
        matched = static_cast<long>(k);
        // With a single reference set forced, the record is renamed to it and reused, so the part
        // does not get a second record under another set.
        if (!nx_read_options.single_ref_set.empty() && r.refset_name != nx_read_options.single_ref_set) {
          r.refset_name = nx_read_options.single_ref_set;
          processed = static_cast<long>(k);
          break;
        }
        if (!nx_read_options.ref_set || r.refset_name == refset_used) {
          processed = static_cast<long>(k);
          break;
        }
      } else if (!has_children && r.gco_detail_id >= 1) {
        // Limited to parts without children, whose detail can be shared between occurrences; a
        // part with children is read for each occurrence.
        donor = static_cast<long>(k);
      }
    }
    if (processed < 0) {
      ug_part_struc rec;
      rec.part_name = comp_part;
      rec.occ_tag = nx_read_options.unique_occ ? static_cast<int>(occ) : 0;
      rec.refset_name = nx_read_options.ref_set ? refset_used : "";
      // Both pointers lead into the list and are used up before push_back, which may move its
      // records. The slot range comes from matched when there is one, else from the donor, while
      // the detail and body come from the donor alone.
      const ug_part_struc* d = donor >= 0 ? &list[static_cast<size_t>(donor)] : nullptr;
      const ug_part_struc* range = matched >= 0 ? &list[static_cast<size_t>(matched)] : d;
      // -1 marks a part that has not been read yet.
      rec.gco_detail_id = d ? d->gco_detail_id : -1;
      rec.body_tag = d ? d->body_tag : -1;
      rec.start_ngco = range ? range->start_ngco : -1;
      rec.end_ngco = range ? range->end_ngco : -1;
      list.push_back(std::move(rec));
      const size_t at = list.size() - 1;
      if (debug)
        progress_debug("Adding part_name '%s' occ_tag %d (%d)  (refset '%s') to part structure\n", comp_part,
                       list[at].occ_tag, static_cast<int>(occ), list[at].refset_name.c_str());
      progress_info("<FEAT> - process_assembly_tag, instance = %d, curr_part = %d\n", static_cast<int>(inst),
                    static_cast<int>(part));
      // With unique_occ, if occurrence 71 of a childless part got detail 140, the record for
      // occurrence 82 takes over 140 and the part is not read again.
      if (has_children || list[at].gco_detail_id < 1)
        if (recurse(at, occ, inst, refset_used) != 0) result = -1;
    } else {
      if (debug)
        progress_debug("part_name '%s' (refset '%s') already processed\n", comp_part, refset_used.c_str());
      // Only -1 leads to a read. A slot number means the detail exists, and -2 means the part was
      // read but its empty detail was dropped.
      if (list[static_cast<size_t>(processed)].gco_detail_id == -1)
        if (recurse(static_cast<size_t>(processed), occ, inst, refset_used) != 0) result = -1;
    }
    if (debug)
      progress_debug("part_tag = %d, display part = %d, instance = %d\n", static_cast<int>(part),
                     static_cast<int>(UF_PART_ask_display_part()), static_cast<int>(inst));
  }
  return result;
}

// D: the part's own objects. 0, or -1 (the part is not read).
int traversal::read_own_entities(int* read_start, std::vector<tag_t>* read_list) {
  if (debug) {
    char shown[NXK_PART_NAME_BUFSIZE] = "";
    UF_PART_ask_part_name(UF_PART_ask_display_part(), shown);
    progress_debug("INFO : Begin Entity processing :\n");
    progress_debug("     :  Part %s\n", part_file.c_str());
    progress_debug("     :  Tag %d \n", static_cast<int>(part));
    progress_debug("     :  ref_set %s \n", refset_name.c_str());
    progress_debug("     :  display part %s \n", shown);
  }
  // Reading the children may have left another part displayed. The second call is a fallback by
  // file name, and the question after it decides whether the part can be read.
  if (UF_PART_set_display_part(part) != 0) set_active_display_part(0, part_file.c_str());
  if (UF_PART_ask_display_part() != part) {
    progress_error("Error setting the displayed part\n");
    progress_error("    ==> tag = %d\n", static_cast<int>(part));
    return -1;
  }
  if (nx_read_options.part_layers == 1) set_part_layer_mask();
  // The factor is shared by the whole run, so it is set again here, after the children and just
  // before this part's own objects. An inch part gets 25.4: a length of 2 becomes 50.8 mm.
  int units = 1;
  UF_PART_ask_units(part, &units);
  ug_read_state.unit_factor = units == UF_PART_metric ? 1.0 : 25.4;

  std::vector<tag_t> list;
  int n = 0, solids = 0;
  // The weighted count can differ from the number of objects; it is the one used to reserve slots.
  // A negative value means counting failed.
  const int weighted = count_ents_ug(&list, &n, &solids);
  if (weighted < 0) {
    progress_error("Error in counting UG entities\n");
    return -1;
  }
  std::vector<tag_t> selected;
  int components = 0;
  // With a set, an object is taken when it is a member or a body related to a promotion. Without
  // one, component occurrences are left out, since the pairs cover them, and solid bodies go
  // through the solid table.
  const bool by_refset = refset != NULL_TAG;
  for (tag_t obj : list) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(obj, &type, &subtype);
    const bool component = type == UF_component_type && subtype == UF_part_occurrence_subtype;
    if (component) ++components;
    bool take;
    if (by_refset)
      take = std::find(refset_members.begin(), refset_members.end(), obj) != refset_members.end() ||
             is_promotion_related_body(obj) != 0;
    else if (component)
      take = false;
    else if (type == UF_solid_type && subtype == UF_solid_body_subtype)
      take = solid_selected(obj, debug);
    else
      take = true;
    // Comes last so that it overrides an exclusion made by any of the branches above.
    if (nx_read_options.read_pmi && nx_read_options.read_assy_pmi && is_drafting_type(type)) take = true;
    if (debug)
      progress_debug("INFO : member %d, type %d stype %d %s", static_cast<int>(obj), type, subtype,
                     take ? " to be processed\n" : " to be excluded\n");
    if (take) selected.push_back(obj);
  }
  if (debug) {
    progress_debug("Diagnostics start >>\n");
    progress_debug("Count of NX entities for part %s = %d\n", part_file.c_str(), weighted);
    progress_debug("Total allocated entities = %d\n", *capacity);
    progress_debug("Total used      entities = %d\n", *used);
    progress_debug("Diagnostics end   <<\n");
  }
  // Room is made before reading, because the table may move while growing and the reader is handed
  // a plain slot pointer and a capacity.
  if (ensure_assembly_room(slots, capacity, *used, weighted) != 0) return -1;

  // A matching record with a detail, or with -2, ends the step as a success. read_start stays -1
  // and read_list stays empty, which finish_component allows for.
  for (const ug_part_struc& r : ug_read_state.part_struc)
    if (record_of_part(r, part_file, p_name, part_occ, refset_name) && r.gco_detail_id != -1) {
      progress_info("detail '%d' already processed\n", r.gco_detail_id);
      if (debug) {
        progress_debug("start_ngco = %d\n", r.start_ngco);
        progress_debug("end_ngco = %d\n", r.end_ngco);
        progress_debug("ug2file  = %s\n", part_file.c_str());
      }
      return 0;
    }

  *read_start = *used;
  // The start slot is noted before any solid is copied, so copied solids fall in the part's range
  // although they do not appear in read_list.
  std::vector<tag_t> to_read;
  for (tag_t obj : selected) {
    // 1 means the solid was copied from an earlier read and needs no reading. The call gets the
    // addresses of the table's variables because it may have to enlarge the table.
    if (ug_assembly_read_hooks.copy_solid(part_file.c_str(), refset_name.c_str(), obj, slots, used, capacity) == 1) {
      progress_info("Entity %d already processed - copied for this part %s and refset %s\n", static_cast<int>(obj),
                    part_file.c_str(), refset_name.c_str());
      continue;
    }
    to_read.push_back(obj);
  }
  // A nonzero unique_occ is raised to 2 for the read of a part that holds components. It is put
  // back before the result is tested, so a failed read does not leave the changed value for the
  // next part.
  const int saved_unique = nx_read_options.unique_occ;
  if (components > 0 && saved_unique) nx_read_options.unique_occ = 2;
  if (is_input_part()) {
    UF_PART_set_display_part(part);
    progress_info("INFO : Part '%s' isLoaded = %d\n", part_file.c_str(), UF_PART_is_loaded(part_file.c_str()));
  }
  const int r = ug_assembly_read_hooks.read_objects(*capacity, *slots, used, to_read.data(),
                                                    static_cast<int>(to_read.size()), part_file.c_str());
  nx_read_options.unique_occ = saved_unique;
  if (r < 0) {
    progress_error("Error in reading UG database \n");
    return -1;
  }
  if (debug) {
    progress_debug(" Part '%s' has %d entities :\n", part_file.c_str(), static_cast<int>(to_read.size()));
    for (tag_t obj : to_read) {
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(obj, &type, &subtype);
      progress_debug("ent %d, type %d stype %d\n", static_cast<int>(obj), type, subtype);
    }
  }
  *read_list = std::move(to_read);
  return 0;
}

// Closes the input part, which gets no detail of its own. Entities that belong to some component's
// detail are marked 'g' instead.
void traversal::finish_input_part() {
  if (write_options.smart) {
    RD_expressions_UG(*slots, *capacity, used);
    if (write_options.smart_sketch) RD_sketches_UG(*slots, *capacity, used);
  }
  if (debug) progress_debug("Assembly processing complete - top level part\n");
  // Taken after the expressions and sketches, since those can raise *used and an earlier view
  // would miss their slots.
  gco_block v = view();
  for (const ug_part_struc& r : ug_read_state.part_struc) {
    gco_slot* d = gco_slot_at(&v, r.gco_detail_id);
    // Records without a detail carry -1 or -2 and are passed over, as are slots that do not hold a
    // complete detail.
    if (r.gco_detail_id < 0 || !d || !d->header || d->header->type != GCO_DETAIL || !d->record) continue;
    const auto* det = static_cast<const gco::detail*>(d->record);
    for (int k = 0; k < det->num_ents; ++k) {
      gco_slot* m = gco_slot_at(&v, det->ent_ids[k]);
      if (!m || !m->header) continue;
      m->header->subordinate = 'g';
      if (debug) progress_debug("  setting gco_id %d to ENTITY_USAGE_GENERATOR\n", det->ent_ids[k]);
    }
  }
}

// F for a component part: its detail. 0, or -1 when there is no room for it.
int traversal::finish_component(int read_start, const std::vector<tag_t>& read_list) {
  // Gathers the slots filled for this part into one detail and enters it in the part's record.
  // Must run after the part's own entities and its dittos, because the members are taken from the
  // slot range that both have filled.
  std::vector<ug_part_struc>& list = ug_read_state.part_struc;
  long first = -1;
  // With ref_set on, the loop replaces this name by that of the last matching record. With it off
  // the name stays "QVL_set", which the test for a named set further down recognises.
  std::string name = nx_read_options.ref_set ? "QVL_unset" : "QVL_set";
  for (size_t k = 0; k < list.size(); ++k) {
    // Only records still waiting for a detail count. The first of them receives the detail.
    if (!record_of_part(list[k], part_file, p_name, part_occ, refset_name) || list[k].gco_detail_id != -1) continue;
    if (first < 0) first = static_cast<long>(k);
    if (nx_read_options.ref_set) name = list[k].refset_name;
    if (debug) progress_debug("Matching detail, refset_name = %s\n", list[k].refset_name.c_str());
  }
  // No record is waiting, for instance because the part was read earlier; that is a success
  // without a new detail.
  if (first < 0) {
    if (debug) progress_debug("gco_detail_id already set\n");
    return 0;
  }
  if (write_options.smart) {
    RD_expressions_UG(*slots, *capacity, used);
    if (write_options.smart_sketch) RD_sketches_UG(*slots, *capacity, used);
  }
  // The end is taken after expressions and sketches, so these and the dittos lie in the range.
  // With read_start 120 and *used 175, slots 120 to 174 are examined. Without a start the range is
  // empty.
  const int start = read_start >= 0 ? read_start : *used, end = *used;
  if (debug) progress_debug("using start_ngco = %d, end_ngco = %d\n", start, end);
  std::vector<int> members;
  int body_tag = -1;
  for (int i = start; i < end; ++i) {
    gco_slot& s = (*slots)[i];
    // 'n' marks an entity that stands on its own; subordinate ones are reached through their
    // owners and are not listed.
    if (s.id >= 0 && s.header && s.header->subordinate == 'n') {
      members.push_back(i);
      continue;
    }
    // In smart mode a solid that is not marked 'n' is a member too, provided its id is the tag of
    // a feature from which a body can be had.
    if (!write_options.smart || s.id <= 0 || !s.header || s.header->type != GCO_PSOL) continue;
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(static_cast<tag_t>(s.id), &type, &subtype);
    progress_read("member %d, type %d stype %d\n", s.id, type, subtype);
    tag_t body = NULL_TAG;
    if (type == UF_feature_type && UF_MODL_ask_feat_body(static_cast<tag_t>(s.id), &body) == 0) {
      progress_info("Body tag %d for feature %d\n", static_cast<int>(body), s.id);
      members.push_back(i);
      // The slot takes the body's tag in place of the feature's when the body is the parent of a
      // promotion and the feature is a brep.
      if (is_promote_parent_body(body) && is_brep_feature(static_cast<tag_t>(s.id))) s.id = static_cast<int>(body);
      body_tag = static_cast<int>(body);
    }
  }
  // False when reference sets are off or the set stands for the whole part; there is then nothing
  // to filter by and no set name to add.
  const bool named = name != "QVL_set" && !is_whole_part_refset(name.c_str());
  gco_block v = view();
  if ((nx_read_options.ref_set || write_options.smart) && named) {
    // Filtering comes before the usage marking, so entities the set leaves out are not marked as
    // part of this detail.
    filter_refset_members(&v, end, members, name.c_str());
    if (write_options.smart) set_generator_usage(&v, end, members);
  } else if (write_options.smart) {
    set_generator_usage(&v, end, members);
  }
  if (debug) {
    progress_debug("New num_ents for Detail %d = %d\n", end, static_cast<int>(members.size()));
    for (int mbr : members) progress_debug(" %d (he_id = %d)\n", mbr, (*slots)[mbr].id);
  }
  // May move the table, so the slot reference is taken after it and the view is built again below.
  if (ensure_assembly_room(slots, capacity, *used, 1) != 0) return -1;
  // The detail goes into the first free slot, but *used is not raised yet; a detail that is
  // dropped leaves the count unchanged.
  const int at = *used;
  gco_slot& d = (*slots)[at];
  std::vector<int32_t> ids(members.begin(), members.end());
  d.record = create_detail(2700, static_cast<int>(ids.size()), ids.data());
  d.header = create_entity_header(600, GCO_DETAIL, 0, 'm', 'y', 'y', 'g');
  d.id = static_cast<int>(part);
  // The count is at + 1 so that the detail itself lies inside the view handed to the attribute
  // calls.
  v = fixed_block_view(*slots, at + 1, *capacity);
  // A detail without members is kept only when empty parts are wanted.
  const bool retained = !members.empty() || nx_read_options.read_empty_parts;
  if (retained && nx_read_options.part_layers == 0) add_layer_status_attr(&v, at, part);
  // The suffix is removed in any case and put back as ".prt" after the set name: "Gear.PRT" with
  // set "MODEL" becomes "Gear_MODEL.prt" when ref_set_part_name is on, else "Gear.prt".
  std::string det_name = without_suffix(part_file, true);
  if (nx_read_options.ref_set_part_name && named) {
    det_name += "_" + name;
    if (retained) add_refset_attr(&v, at, name.c_str());
  }
  det_name += ".prt";
  if (debug) progress_debug("det_part_name = %s\n", det_name.c_str());
  ug_part_struc& rec = list[static_cast<size_t>(first)];
  if (retained) {
    set_detail_names(det_name.c_str(), ug_read_state.input_part.c_str(), &v, at);
    rec.gco_detail_id = at;
  } else {
    // -2 tells later lookups that the part was read and came out empty, so read_components does
    // not descend into it again. The slot is released.
    rec.gco_detail_id = -2;
    delete_gco_entity(*slots, at);
    (*slots)[at].id = GCO_SLOT_UNUSED;
    (*slots)[at].second_id = -1;
  }
  // A body tag already in the record is kept when this read found none.
  if (body_tag != -1) rec.body_tag = body_tag;
  // The range is recorded for a dropped detail as well, before the early return.
  rec.start_ngco = start;
  rec.end_ngco = end;
  if (!retained) return 0;
  // The value properties are worked out from the tags that were read, not from the slots; copied
  // solids are therefore not among them.
  if (ps_bridge_options.mprops_code && !members.empty())
    apply_detail_valprops_rd(part, &v, at, static_cast<int>(read_list.size()), read_list.data());
  int n = 0;
  if (nx_read_options.read_attrs) read_part_user_attributes(&v, at, part, &n);
  if (nx_read_options.read_expressions) get_nx_part_expressions(&v, at, part, &n);
  if (nx_read_options.read_lay_cat) read_layer_categories(&v, at, part, &n);
  // After this message the detail's slot is counted as used, which makes it permanent for the
  // levels above.
  progress_read("Detail %d Part Tag %d Part name %s\n\n", at, static_cast<int>(part), part_file.c_str());
  *used = at + 1;
  return 0;
}

}  // namespace

// Reads one part and what lies below it. Returns 0, or -1 when this part or any part read beneath
// it failed; the slots filled until then stay in the table. refset_name may be null and is then
// taken as "None".
int process_assembly_tag(const char* part_file, tag_t part_occ, tag_t parent_tag, int* capacity, gco_slot** slots,
                         int* used, const char* refset_name, const char* arrangement_name, tag_t arrangement_tag) {
  traversal t;
  t.debug = qvl_debug();
  t.part_file = part_file ? part_file : "";
  t.part_occ = part_occ;
  t.parent_tag = parent_tag;
  t.capacity = capacity;
  t.slots = slots;
  t.used = used;
  t.refset_name = refset_name ? refset_name : "None";
  if (qvl_trace()) progress_debug("DEBG : Begin process_assembly_tag\n");
  if (std::getenv("QVL_SET_SIZE"))
    progress_info("Extra space (%d) requested if realloc attempted\n", static_cast<int>(assembly_extra_space()));

  int result = 0;
  // With internal on, the tag of the input part arrives in parent_tag; other parts are looked up
  // by file name.
  t.part = nx_read_options.internal && t.is_input_part() ? parent_tag : UF_PART_ask_part_tag(t.part_file.c_str());
  if (t.part == NULL_TAG) {
    progress_error("Error getting part tag for file '%s'\n", t.part_file.c_str());
    result = -1;
  } else {
    t.p_name = without_suffix(t.part_file, false);
    if (nx_read_options.read_arrangements && arrangement_tag != NULL_TAG)
      progress_info("INFO : this arrangment tag %d '%s\n", static_cast<int>(arrangement_tag),
                    arrangement_name ? arrangement_name : "");
    // Kept before the display part changes, because read_components goes back to it when an
    // instance belongs to another part.
    t.entry_display = UF_PART_ask_display_part();
    progress_info("Current display part %d\n", static_cast<int>(t.entry_display));
    // The part is made display and work part before start_refset, whose lookup is given just a set
    // name and no part.
    UF_PART_set_display_part(t.part);
    UF_ASSEM_set_work_part(t.part);
    t.start_refset();
    tag_t work_view = NULL_TAG;
    char view_name[NXK_TEXT_BUFSIZE] = "";
    if (UF_VIEW_ask_work_view(&work_view) == 0 && uc6448(view_name) == 0) progress_info("Work view name %s\n", view_name);
    int visible = 0;
    tag_t* shown = nullptr;
    if (work_view != NULL_TAG && UF_VIEW_ask_visible_objects(work_view, &visible, &shown) == 0)
      progress_info("Number visible %d  Number clipped %d\n", visible, 0);
    UF_free(shown);

    t.select_instances(arrangement_name, arrangement_tag);
    const bool component_mode = read_options.selection_mode == 1;
    // A failed child does not stop this part: its own entities are still read, and the failure is
    // passed up at the end.
    if (!component_mode && t.read_components() != 0) result = -1;

    // -1 says that nothing was read here; finish_component then starts at the current end of the
    // table.
    int read_start = -1;
    std::vector<tag_t> read_list;
    if (t.read_own_entities(&read_start, &read_list) != 0) {
      result = -1;
    } else {
      bool stopped = false;
      if (!component_mode) {
        // The dittos come after the children, whose details they refer to, and before
        // finish_component, whose slot range must include them. In component mode neither children
        // nor dittos are made.
        ug_ditto_call call;
        call.part = t.part;
        call.call_occ = part_occ;
        call.call_parent = parent_tag;
        stopped = make_component_dittos(t.pairs, call, slots, capacity, used, &t.last_status) != 0;
      }
      if (stopped) {
        // The part's detail is not made: the failure goes up instead of a success.
        result = -1;
      } else if (t.is_input_part()) {
        t.finish_input_part();
      } else if (t.finish_component(read_start, read_list) != 0) {
        result = -1;
      }
    }
  }
  // A failure passes up level by level, so the parts above the failing one print a line of their
  // own as well. The code and its text appear only when the ditto step left a status.
  if (result == -1) {
    progress_read("Part %s Tag %d", t.part_file.c_str(), static_cast<int>(t.part));
    char text[NXK_TEXT_BUFSIZE] = "";
    if (t.last_status != 0) {
      const bool known = UF_get_fail_message(t.last_status, text) == 0 && text[0];
      progress_error(" Error code %d, %s\n", t.last_status, known ? text : "Unable to obtain UF error message");
    } else {
      progress_error("\n");
    }
    run_status.read_status = 1;
  }
  if (qvl_trace()) progress_debug("DEBG : End process_assembly_tag [%d]\n", result);
  return result;
}
