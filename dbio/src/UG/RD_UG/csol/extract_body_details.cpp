/*
 * Finds copy features in a body's feature list, ties each to its parent body and the parent
 * features it copies, and turns feature lists into CSG solids wrapped in details. The steps share
 * two global tables: the copy entries in ug_solid_lists.extract_bodies and the body-to-detail
 * records in ug_read_state.part_struc. get_next_extract_body prepares an entry and gathers the
 * parent features that process_extract_body_into_detail then builds. rebuild_body_feature_list
 * works from a prepared entry, so it has to come after that scan. process_body_into_csg builds the
 * body itself and takes the last copy entry to decide whether a detail is made.
 */
#include "dbio/src/UG/RD_UG/csol/extract_body_details.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/csol/feature_classes.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/csol/smart_part_reads.h"
#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Only the presence of the variable counts, so QVL_DEBUG=0 switches the output on as well.
bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

// A feature of one of these types gets its geometry from another body; the match is on the exact
// NX type name.
bool is_copy_type(const std::string& t) { return t == "EXTRACT_BODY" || t == "PROMOTION" || t == "LINKED_BODY"; }

// The feature's type and name (either may be null); 0 or NX's status.
int ask_type(tag_t feature, std::string* type) {
  // NX hands over an allocated string, so it is copied into the caller's string and then freed. On
  // a failing status the caller's string keeps its old content.
  char* t = nullptr;
  const int s = UF_MODL_ask_feat_type(feature, &t);
  if (s == 0 && type) *type = t ? t : "";
  UF_free(t);
  return s;
}
int ask_name(tag_t feature, std::string* name) {
  char* t = nullptr;
  const int s = UF_MODL_ask_feat_name(feature, &t);
  if (s == 0 && name) *name = t ? t : "";
  UF_free(t);
  return s;
}

// When several copies share a parent, the first entry in the list decides, and its num_feat and
// feat_tags are the ones the callers work with.
ug_extract_body* entry_with_parent(tag_t body) {
  for (ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.parent_body_id == static_cast<int>(body)) return &e;
  return nullptr;
}

// Reference-set membership: a body in none is answered with the one name "None".
bool refset_member(tag_t body, std::vector<std::string>* names) {
  // A failed query counts as no membership, so the callers skip the body instead of stopping the
  // read.
  const int status = ask_ref_set_membership_ug(body, names);
  if (status != 0) report_uf_error("ask_ref_set_membership_ug", status);
  return status == 0 && !names->empty() && !(names->size() == 1 && (*names)[0] == "None");
}

// Cuts one trailing ".prt" in lower case: "block.prt" gives "block", while "block.PRT" stays whole
// and null gives an empty string. The callers append their own suffix to the result.
std::string without_prt(const char* part_file) {
  std::string s = part_file ? part_file : "";
  if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".prt") == 0) s.resize(s.size() - 4);
  return s;
}

// Members of a detail: the CSG solid, then the stand-alone entities made from `from` on,
// which become members ('g').
std::vector<int32_t> detail_members(gco_slot* slots, int csg_id, int from, int to) {
  // The CSG solid comes first, whatever its slot. With csg_id 10, from 11 and to 14, the slots 11
  // to 13 are looked at, and those in use and still marked 'n' join it. Marking them 'g' keeps a
  // later detail from taking them a second time.
  std::vector<int32_t> members{csg_id};
  for (int i = from; i < to; ++i) {
    if (i == csg_id || slots[i].id < 0 || !slots[i].header || slots[i].header->subordinate != 'n') continue;
    slots[i].header->subordinate = 'g';
    members.push_back(i);
  }
  return members;
}

// The expressions (and sketches with the sketch option) read after the build.
void read_expressions_and_sketches(gco_slot* slots, int capacity, int* next_gco_id) {
  RD_expressions_UG(slots, capacity, next_gco_id);
  if (write_options.smart_sketch) RD_sketches_UG(slots, capacity, next_gco_id);
}

// A detail of `members` at *next_gco_id, slot id `id`, named `name`: its gco id, -1 when the
// block has no slot left.
int make_detail(gco_slot* slots, int capacity, int* next_gco_id, int layer, tag_t id,
                const std::vector<int32_t>& members, const std::string& name, const char* part_file) {
  // The detail takes the slot after its members, so they must all be in the block by now. Nothing
  // is written when the block is full.
  const int at = *next_gco_id;
  if (at < 0 || at >= capacity) {
    progress_error("<FEAT> - Error - no slot left for the detail of body %d\n", static_cast<int>(id));
    return -1;
  }
  gco_slot& s = slots[at];
  s.record = create_detail(2700, static_cast<int>(members.size()), members.data());
  s.header = create_entity_header(600, GCO_DETAIL, layer, 'm', 'y', 'y', 'g');
  s.id = static_cast<int>(id);
  // The view spans at + 1 slots because the new detail must lie inside it to be named, while
  // *next_gco_id still points at the detail.
  gco_block view = fixed_block_view(slots, at + 1, capacity);
  set_detail_names(name.c_str(), without_prt(part_file).c_str(), &view, at);
  *next_gco_id = at + 1;
  return at;
}

}  // namespace

int get_extract_body_list(nx_list_p features, int count, nx_list_p* list) {
  int found = 0;
  for (int i = 0; i < count; ++i) {
    tag_t f = 0;
    std::string type;
    // An item NX cannot read is passed over, so one bad feature does not end the count.
    if (UF_MODL_ask_list_item(features, i, &f) != 0 || ask_type(f, &type) != 0) continue;
    progress_debug("<FEAT> - %d - tag '%d' type '%s'\n", i, static_cast<int>(f), type.c_str());
    if (!is_copy_type(type)) continue;
    // All three copy types are counted but only EXTRACT_BODY is listed, so the result can exceed
    // the list's length: one EXTRACT_BODY and one PROMOTION return 2 with one item listed. A null
    // list gives the count alone.
    ++found;
    if (type != "EXTRACT_BODY" || !list) continue;
    if (!*list) UF_MODL_create_list(list);
    UF_MODL_put_list_item(*list, f);
  }
  return found;
}

// Walks the parent's features in list order and stops at the first whose sequence number reaches
// seq; it does not filter the whole list. With seq 5 and features numbered 1, 2, 5, 3 only the
// first two are taken.
int get_parent_body_feat_list(int parent_count, nx_list_p parent_list, ug_extract_body* entry, int seq,
                              nx_list_p out) {
  if (!entry) return -1;
  if (debugging()) progress_debug("<FEAT> - No of feats in 'parent_body_feat_list' = %d\n", parent_count);
  std::vector<tag_t> tags;
  std::vector<std::string> names;
  for (int i = 0; i < parent_count; ++i) {
    tag_t f = 0;
    std::string name;
    if (report_uf_error("calling UF_MODL_ask_list_item", UF_MODL_ask_list_item(parent_list, i, &f)) != 0 ||
        report_uf_error("calling UF_MODL_ask_feat_name", ask_name(f, &name)) != 0)
      break;
    if (debugging()) progress_debug("<FEAT> - feat %d : tag (%d) name (%s)\n", i, static_cast<int>(f), name.c_str());
    const int n = get_feature_seq_no(name.c_str());
    if (seq != -1 && n >= seq) break;
    tags.push_back(f);
    names.push_back(name);
  }
  // The entry is still untouched here, so a failure does not overwrite features stored earlier.
  if (tags.empty()) {
    progress_info("No features in '%s'\n", entry->extract_name.c_str());
    return -1;
  }
  // num_feat, feat_tags and feat_names are set together and must stay equally long:
  // rebuild_body_feature_list skips num_feat items, and locating a boolean's target searches
  // feat_tags.
  entry->num_feat = static_cast<int>(tags.size());
  entry->feat_tags = tags;
  entry->feat_names = names;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (out) report_uf_error("calling extract UF_MODL_put_list_item", UF_MODL_put_list_item(out, tags[i]));
    if (debugging())
      progress_debug("<FEAT> - adding feature '%s' tag (%d) to list\n", names[i].c_str(), static_cast<int>(tags[i]));
  }
  return 0;
}

// Scans forward to one copy feature per call, so a caller walks a body by passing the same start
// again until *extract comes back as -1. Copy features that cannot be prepared are passed over,
// and the scan goes on behind them.
int get_next_extract_body(tag_t body, tag_t* parent, int count, tag_t* extract, nx_list_p parent_feats,
                          int* start, nx_list_p body_feats) {
  *extract = -1;
  if (parent) *parent = -1;
  // A null or negative start begins at the head of the list.
  int pos = start && *start > 0 ? *start : 0;
  for (; pos < count; ++pos) {
    tag_t f = 0;
    std::string type;
    int s = UF_MODL_ask_list_item(body_feats, pos, &f);
    if (s == 0) s = ask_type(f, &type);
    // *start stays on the unreadable feature, not one past it, so a repeated call would meet the
    // same feature again.
    if (s != 0) {
      report_uf_error("calling UF_MODL_ask_feat_type", s);
      if (start) *start = pos;
      return -1;
    }
    if (!is_copy_type(type)) continue;
    ug_extract_body* e = find_extract_body_entry(f);
    // A known entry is answered without asking NX again, and parent_feats gets nothing; the
    // features are then found in the entry's feat_tags.
    if (e && e->parent_body_id != -1) {  // prepared already
      *extract = f;
      if (parent) *parent = e->parent_body_id;
      break;
    }
    if (!e) {
      ug_extract_body made;
      made.feature_type = type;
      made.extract_tag = f;
      made.body_id = static_cast<int>(body);
      ug_solid_lists.extract_bodies.push_back(made);
      // The list holds a copy of made, so e must point at the stored entry for the fields filled
      // below to last.
      e = &ug_solid_lists.extract_bodies.back();
    }
    if (debugging())
      progress_debug("<FEAT> - EXTRACT_BODY (tag %d) found in body %d at feat pos %d\n", static_cast<int>(f),
                     static_cast<int>(body), pos);
    std::string name;
    report_uf_error("calling UF_MODL_ask_feat_name", ask_name(f, &name));
    // A promotion or link copies the whole parent.
    const int seq = type == "EXTRACT_BODY" ? get_feature_seq_no(name.c_str()) : -1;
    if (debugging()) progress_debug("<FEAT> - feature '%s' - operation number = %d\n", name.c_str(), seq);
    if (type == "EXTRACT_BODY" && seq == -1) continue;  // no point of history to copy up to
    tag_t* refs = nullptr;
    char** roles = nullptr;
    int n_refs = 0;
    if (report_uf_error("Failure to ask references_of_features",
                        UF_MODL_ask_references_of_features(&f, 1, &refs, &roles, &n_refs)) != 0)
      n_refs = 0;
    if (debugging()) progress_debug("<FEAT> -   num_ref_parents = %d\n", n_refs);
    tag_t from = -1;
    // The first reference whose role string classifies as a tool body is the parent; later ones
    // are ignored.
    for (int r = 0; r < n_refs && from == -1; ++r)
      if (classify_parent_string(roles && roles[r] ? roles[r] : "") == PARENT_TOOL_BODY) from = refs[r];
    UF_free(refs);
    UF_free_string_array(n_refs, roles);
    if (debugging()) progress_debug("<FEAT> -  Parent body tag = %d\n", static_cast<int>(from));
    // Without a parent body there is nothing to copy from, so the search moves on to the next copy
    // feature.
    if (from == -1) continue;
    nx_list_p feats = nullptr;
    int n_parent = 0;
    if (report_uf_error("calling UF_MODL_ask_body_feats", UF_MODL_ask_body_feats(from, &feats)) != 0) continue;
    report_uf_error("calling UF_MODL_ask_list_count", UF_MODL_ask_list_count(feats, &n_parent));
    // Filled before the parent features are gathered, because the message for an empty result
    // names the entry by extract_name.
    e->extract_name = name;
    e->parent_body_id = static_cast<int>(from);
    e->body = from;
    const int got = get_parent_body_feat_list(n_parent, feats, e, seq, parent_feats);
    // The tags have been copied into the entry and parent_feats, so the list from NX can go on
    // success and failure alike.
    UF_MODL_delete_list(&feats);
    if (debugging()) print_extract_body_list(e);
    if (got != 0) {
      e->parent_body_id = -1;  // not found: a later scan may try again
      continue;
    }
    *extract = f;
    if (parent) *parent = from;
    break;
  }
  // A find at position 3 of 8 sets *start to 4, so the next call begins behind it; a scan that ran
  // out sets it to 8.
  if (start) *start = pos < count ? pos + 1 : count;
  return 0;
}

// Only the number of features is compared, not their tags. An equal number means the copy took the
// parent's whole history, so the body can stand for it; a different one means the copy stopped
// part way.
int check_referenced_extract_body(tag_t body, nx_list_p body_feats, tag_t* out) {
  const ug_extract_body* e = entry_with_parent(body);
  if (!e || !out) return 0;
  *out = body;
  int n = 0;
  UF_MODL_ask_list_count(body_feats, &n);
  if (debugging()) {
    progress_debug("<FEAT> - Body %d is a referenced EXTRACT_BODY\n", static_cast<int>(body));
    progress_debug("<FEAT> -    nfeats in body %d = %d, nfeats in EXTRACT_BODY = %d\n", static_cast<int>(body), n,
                   e->num_feat);
  }
  if (n != e->num_feat) *out = -1;
  return 0;
}

// The copied features are assumed to lie in one unbroken run that starts with the entry's first
// tag. The caller's list is replaced only at the end, so a return of -1 leaves it as it was.
int rebuild_body_feature_list(tag_t body, int count, nx_list_p* body_feats) {
  const ug_extract_body* e = entry_with_parent(body);
  if (!e || !body_feats || e->feat_tags.empty()) return -1;
  if (debugging())
    progress_debug("<FEAT> - Body %d has EXTRACT_BODY tag %d\n", static_cast<int>(body), static_cast<int>(e->extract_tag));
  const std::vector<tag_t> old = list_tags(*body_feats);
  if (debugging()) progress_debug("<FEAT> - No in body_feature_list (check) = %d\n", static_cast<int>(old.size()));
  // count is the caller's idea of the length; when it differs, the list is not the one the caller
  // thinks it is, and nothing is replaced.
  if (static_cast<int>(old.size()) != count) {
    progress_error("<FEAT> - Error - mismatch in no of features %d %d\n", static_cast<int>(old.size()), count);
    return -1;
  }
  const tag_t first = e->feat_tags[0];
  std::vector<tag_t> rebuilt;
  for (size_t i = 0; i < old.size(); ++i) {
    if (old[i] == first) {
      rebuilt.push_back(e->extract_tag);
      // The loop's own step adds the last one. For A B C D with first A and num_feat 2, i goes
      // from 0 to 1 and then to 2, which gives the copy feature, C, D.
      i += static_cast<size_t>(e->num_feat) - 1;  // the run of copied features
      continue;
    }
    rebuilt.push_back(old[i]);
  }
  nx_list_p made = nullptr;
  UF_MODL_create_list(&made);
  for (tag_t t : rebuilt) UF_MODL_put_list_item(made, t);
  // The old list is freed before the pointer is replaced, so handles the caller kept to it are no
  // longer valid.
  UF_MODL_delete_list(body_feats);
  *body_feats = made;
  if (debugging()) {
    progress_debug("<FEAT> - No of feats in new body_feature_list = %d\n", static_cast<int>(rebuilt.size()));
    for (tag_t t : rebuilt) progress_debug("<FEAT> -   tag %d\n", static_cast<int>(t));
  }
  return 0;
}

int process_extract_body_into_detail(tag_t body, tag_t parent, ug_extract_body* entry, gco_slot* slots, int capacity,
                                     int* next_gco_id, int layer, int colour_index, nx_list_p parent_feats,
                                     Feature_process_list* head, int* state, int* csg_id, const char* part_file) {
  if (csg_id) *csg_id = -1;
  if (!slots || !next_gco_id || !entry) return -99;
  const int first = *next_gco_id;
  if (debugging()) {
    progress_debug("<FEAT> - Part struc @ 'process_extract_body_into_detail'\n");
    print_part_struc();
  }
  // This test makes the parent's solid a one-time build: a second copy of the same parent finds
  // the detail id recorded below and takes it over.
  for (const ug_part_struc& p : ug_read_state.part_struc)
    if (p.body_tag == static_cast<int>(parent) && p.gco_detail_id != -1) {
      progress_info("<FEAT> - Body '%d' already processed - detail = %d\n", static_cast<int>(parent), p.gco_detail_id);
      entry->detail_id = p.gco_detail_id;
      return 0;
    }
  // A body that is its own parent would be built here and again as a body, so it gets no separate
  // detail.
  if (body == parent) return 0;
  std::vector<std::string> names;
  if (!refset_member(parent, &names)) {
    progress_warn("<FEAT> - warning - Body tag %d is NOT a refset member\n", static_cast<int>(body));
    return 0;
  }
  if (debugging()) {
    progress_debug(" Body tag %d is a refset member", static_cast<int>(parent));
    progress_blank(" of %d refsets\n", static_cast<int>(names.size()));
    for (const std::string& n : names) progress_debug("Refset name = %s\n", n.c_str());
  }
  int detail = -1;
  ug_part_struc* created = nullptr;
  // Passes the slot the build would start at. A detail id coming back means the part structure
  // already knows one for this parent, and the entry takes it without a build.
  update_part_struc(part_file, parent, first, names, &detail, &created);
  if (detail != -1) {
    entry->detail_id = detail;
    return 0;
  }
  int n = 0;
  UF_MODL_ask_list_count(parent_feats, &n);
  if (debugging()) progress_debug("<FEAT> - no. of features in extract_feature_list = %d\n", n);
  int csg = -1;
  const int result = process_features_into_csg(body, static_cast<int>(parent), slots, capacity, next_gco_id, layer,
                                               colour_index, n, parent_feats, head, state, &csg);
  if (result != 0) return result;
  // csg is used as an index into slots below, so it must be a slot already filled.
  if (csg < 0 || csg >= *next_gco_id) return -99;
  // Marks the end of the builder's slots, so that only what the readers add after it can become a
  // member beside the CSG solid. Their results are not tested: when they add nothing, the range is
  // empty and the solid is the only member.
  const int built = *next_gco_id;
  read_expressions_and_sketches(slots, capacity, next_gco_id);
  const std::vector<int32_t> members = detail_members(slots, csg, built, *next_gco_id);
  if (debugging()) progress_debug("<FEAT> - setting CSG '%d' to ENTITY_USAGE_GENERATOR\n", csg);
  // detail_members leaves the CSG solid's own mark alone, so it is set here.
  if (slots[csg].header) slots[csg].header->subordinate = 'g';
  if (debugging()) {
    gco_block view = fixed_block_view(slots, *next_gco_id, capacity);
    dump_gco_csol(&view, csg);
  }
  // For part "block.prt" and parent 1234 the name is "block_1234_xb.prt"; the "_xb" keeps it apart
  // from the detail process_body_into_csg names for the same body.
  const std::string name = without_prt(part_file) + "_" + std::to_string(parent) + "_xb.prt";
  if (debugging()) progress_debug("<FEAT> - extract body det_part_name = %s\n", name.c_str());
  const int did = make_detail(slots, capacity, next_gco_id, layer, parent, members, name, part_file);
  if (did < 0) return -99;
  // Recording the detail with the parent's tag is what lets the test at the top, and the readers
  // that place the copies, find it.
  if (created) {
    created->gco_detail_id = did;
    created->end_ngco = did;
    created->body_tag = static_cast<int>(parent);
  }
  if (debugging()) progress_debug("<FEAT> - detail gco id %d created for CSG id %d\n", did, csg);
  entry->detail_id = did;
  if (csg_id) *csg_id = csg;
  return 0;
}

int process_body_into_csg(tag_t body, tag_t ref_body, const ug_extract_body* last, gco_slot* slots, int capacity,
                          int* next_gco_id, int layer, int colour_index, nx_list_p body_feats,
                          Feature_process_list* head, int* state, int* csg_id, const char* part_file) {
  if (csg_id) *csg_id = -1;
  if (!slots || !next_gco_id) return -99;
  const int first = *next_gco_id;
  if (debugging()) {
    progress_debug("<FEAT> - 'process_body_into_csg'\n");
    print_part_struc();
  }
  std::vector<std::string> names;
  if (!refset_member(body, &names)) {
    progress_warn("<FEAT> - warning - Body Tag %d is NOT a refset member\n", static_cast<int>(body));
    return 0;
  }
  if (debugging()) {
    progress_debug("<FEAT> - Body Tag %d is a refset member", static_cast<int>(body));
    progress_blank(" of %d refsets\n", static_cast<int>(names.size()));
    for (const std::string& n : names) progress_debug("<FEAT> - refset name = %s\n", n.c_str());
  }
  // The kind is read from the start of the feature's name, not from feature_type.
  const bool promoted = last && last->extract_name.compare(0, 9, "PROMOTION") == 0;
  int detail = -1;
  ug_part_struc* created = nullptr;
  // A promoted body gets no record because it gets no detail. Unlike for a parent, a detail id
  // that comes back does not end the call: the body's own solid is built in any case.
  if (!promoted) update_part_struc(part_file, body, first, names, &detail, &created);
  int n = 0;
  UF_MODL_ask_list_count(body_feats, &n);
  if (debugging()) progress_debug("<FEAT> - No. of features in extract_feature_list = %d\n", n);
  int csg = -1;
  const int result = process_features_into_csg(body, static_cast<int>(ref_body), slots, capacity, next_gco_id, layer,
                                               colour_index, n, body_feats, head, state, &csg);
  if (result != 0) return result;
  if (csg < 0 || csg >= *next_gco_id) return -99;
  // Handed out before the detail is made, so the caller knows the solid even when no slot is left
  // for the detail.
  if (csg_id) *csg_id = csg;
  if (!promoted) {
    const int built = *next_gco_id;
    read_expressions_and_sketches(slots, capacity, next_gco_id);
    const std::vector<int32_t> members = detail_members(slots, csg, built, *next_gco_id);
    if (debugging()) progress_debug("<FEAT> - NOT setting CSG '%d' to ENTITY_USAGE_GENERATOR\n", csg);
    const std::string name = without_prt(part_file) + "_" + std::to_string(body) + ".prt";
    if (debugging()) progress_debug("<FEAT> - det_part_name = %s\n", name.c_str());
    const int did = make_detail(slots, capacity, next_gco_id, layer, body, members, name, part_file);
    if (did < 0) return -99;
    // An entry that already holds the detail of this body's copied features keeps it: the
    // copies' dittos, and the members marked at the end of the read, are found through it.
    if (created && created->gco_detail_id == -1) {
      created->gco_detail_id = did;
      created->end_ngco = did;
      created->body_tag = static_cast<int>(body);
      created->start_ngco = first;
    }
    if (debugging()) progress_debug("<FEAT> - Detail gco id %d created for ref CSG id %d\n", did, csg);
  } else if (debugging()) {
    progress_debug("<FEAT> - Detail NOT created - PROMOTIONS/LINKED_BODY in body\n");
  }
  if (debugging()) {
    progress_debug("<FEAT> - feat struc after detail create\n");
    print_part_struc();
  }
  return 0;
}
