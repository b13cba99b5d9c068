/*
 * Pairs the features of NX mirror sets with the features they mirror, and uses that pairing to
 * switch suppression in NX. add_mirror_set files one record per set in mirror_set_table and sorts
 * its parents and children by sequence number, so that child k belongs to parent k. The lookup and
 * the two suppression walks rest on that shared index, so a set has to be added before they are
 * called. The other functions do without the table: one turns a set's plane into a reflection
 * matrix, the others trace an instance back to its master.
 */
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "dbio/src/UG/RD_UG/csol/feature_classes.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

// Grows by push_back, so a pointer or reference to a record holds only until the next
// add_mirror_set.
std::vector<mirror_set> mirror_set_table;

void clear_mirror_sets() { mirror_set_table.clear(); }

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// Runs an NX query that hands back an allocated string, copies the text and frees the NX copy, so
// callers hold only a std::string. A failed call and a null string both give an empty text; a
// caller that must tell them apart passes status.
std::string ask_text(int (*ask)(tag_t, char**), tag_t f, const char* label, int* status = nullptr) {
  char* s = nullptr;
  const int st = report_uf_error(label, ask(f, &s));
  if (status) *status = st;
  std::string out = st == 0 && s ? s : "";
  UF_free(s);
  return out;
}

std::string type_of(tag_t f) { return ask_text(UF_MODL_ask_feat_type, f, "Failure to ask feature type"); }

// A feature whose state cannot be asked counts as active, and the failure is not reported.
int suppressed_state(tag_t f) {
  int s = 0;
  return UF_MODL_ask_suppress_feature(f, &s) == 0 ? s : 0;
}

// Appends to both lists in step, so the same position in tags and numbers means the same feature.
// The sequence number is derived from the feature's name, not from its tag.
void store(tag_t* tags, int n, std::vector<tag_t>* out_tags, std::vector<int>* out_seq) {
  for (int i = 0; i < n; ++i) {
    const std::string name = ask_text(UF_MODL_ask_feat_name, tags[i], "Failure to ask feature name");
    const int seq = get_feature_seq_no(name.c_str());
    out_tags->push_back(tags[i]);
    out_seq->push_back(seq);
    progress_debug("<FEAT> - mirror feat %d = %d, name = '%s', seq_no = %d\n", i, static_cast<int>(tags[i]),
                   name.c_str(), seq);
  }
}

// Sorts on the numbers and repeats each swap in the tags, so the pairs stay together. Numbers 12,
// 5, 8 with tags A, B, C become 5, 8, 12 with B, C, A. Only the length common to both lists is
// touched.
void selection_sort(std::vector<tag_t>* tags, std::vector<int>* seq) {
  const size_t n = std::min(tags->size(), seq->size());
  for (size_t i = 0; i < n; ++i) {
    size_t best = i;
    for (size_t k = i + 1; k < n; ++k)
      if ((*seq)[k] < (*seq)[best]) best = k;
    std::swap((*seq)[i], (*seq)[best]);
    std::swap((*tags)[i], (*tags)[best]);
  }
}

int apply(nx_list_p list, bool suppress) {
  return suppress ? UF_MODL_suppress_feature(list) : UF_MODL_unsuppress_feature(list);
}

// The shared walk of the two mirror repairs over feature f's MIRROR_SET sets.
int mirror_walk(tag_t f, bool suppress) {
  tag_t* sets = nullptr;
  int n = 0;
  int status = report_uf_error("UF_MODL_ask_sets_of_member", UF_MODL_ask_sets_of_member(f, &sets, &n));
  if (status) return status;
  progress_debug("<FEAT> - Feature %d is a member of %d sets\n", static_cast<int>(f), n);
  for (int i = 0; i < n; ++i) {
    const tag_t s = sets[i];
    const std::string type = type_of(s);
    progress_debug("<FEAT> -   set %d = %d ('%s')\n", i, static_cast<int>(s), type.c_str());
    // The feature may also belong to sets of other kinds, for which add_mirror_set keeps no
    // record.
    if (type != "MIRROR_SET") continue;
    // When parents are to be made active, a suppressed set is made active first. The suppressing
    // walk leaves the set's own state alone.
    if (!suppress && suppressed_state(s)) {
      progress_debug("<FEAT> -  Unsuppressing MIRROR_SET feature (%d)\n", static_cast<int>(s));
      nx_list_p one = nullptr;
      UF_MODL_create_list(&one);
      UF_MODL_put_list_item(one, s);
      status = report_uf_error("Failure to unsuppress MIRROR_SET feat", UF_MODL_unsuppress_feature(one));
      UF_MODL_delete_list(&one);
      progress_debug("<FEAT> - suppress status of feat Tag %d = '%d'\n", static_cast<int>(s), suppressed_state(s));
    }
    // A set that was not added beforehand ends the whole walk with -1. Changes already made for
    // earlier sets in the loop stay in force.
    const mirror_set* rec = nullptr;
    for (const mirror_set& m : mirror_set_table)
      if (m.set_tag == s) rec = &m;
    if (!rec) {
      progress_debug("<FEAT> - Error - MIRROR_SET tag (%d) is not in mirror set structure\n", static_cast<int>(s));
      UF_free(sets);
      return -1;
    }
    const auto at = std::find(rec->child_tags.begin(), rec->child_tags.end(), f);
    if (at == rec->child_tags.end()) {
      progress_debug("<FEAT> - Warning - feature tag (%d) is not a mirror set child\n", static_cast<int>(f));
      UF_free(sets);
      return -1;
    }
    const int c = static_cast<int>(at - rec->child_tags.begin());
    const int np = static_cast<int>(rec->parent_tags.size());
    nx_list_p list = nullptr;
    // The child's index c splits the parents. With five parents and c = 2, suppressing covers 2, 3
    // and 4, while unsuppressing covers 0, 1 and 2. The bound np - 1 keeps the index inside the
    // list when there are fewer parents than children, and with no parents the loop does not run.
    const int from = suppress ? c : 0, to = suppress ? np - 1 : std::min(c, np - 1);
    for (int k = from; k <= to; ++k) {
      const tag_t p = rec->parent_tags[static_cast<size_t>(k)];
      // Parents already in the wanted state are passed over, so NX is handed only features that
      // need the change.
      if ((suppressed_state(p) != 0) == suppress) continue;
      progress_debug(suppress ? "<FEAT> -  Suppressing parent MIRROR_SET member feature (%d)\n"
                              : "<FEAT> -  Unsuppressing parent MIRROR_SET member feature (%d)\n",
                     static_cast<int>(p));
      // Created with the first parent that needs a change; a list still null after the loop means
      // this set needs nothing.
      if (!list) UF_MODL_create_list(&list);
      UF_MODL_put_list_item(list, p);
    }
    if (!list) continue;
    status = report_uf_error(suppress ? "Failure to suppress MIRROR_SET parent feats"
                                      : "Failure to unsuppress MIRROR_SET parent feat(s)",
                             apply(list, suppress));
    UF_MODL_delete_list(&list);
    // A failure in one set does not stop the walk, and the remaining sets are still tried.
    if (status) {
      progress_debug(suppress ? "<FEAT> - ERROR - suppressing MIRROR_SET parent features %d\n"
                              : "<FEAT> - ERROR - unsuppressing MIRROR_SET parent feature(s) %d\n",
                     static_cast<int>(f));
      continue;
    }
    // This loop only logs the resulting states: from the feature to the last child after
    // suppressing, the feature alone after unsuppressing.
    const int last = suppress ? static_cast<int>(rec->child_tags.size()) - 1 : c;
    for (int k = c; k <= last; ++k) {
      const tag_t ch = rec->child_tags[static_cast<size_t>(k)];
      progress_debug("<FEAT> - suppress status of feat Tag %d = '%d'\n", static_cast<int>(ch), suppressed_state(ch));
    }
  }
  UF_free(sets);
  return status;
}

}  // namespace

// Parents and children are sorted separately, and it is the like order of the two lists that makes
// the pairs. Parents numbered 7, 3 and children 12, 9 become 3, 7 and 9, 12, so child 9 goes with
// parent 3.
int sort_mirror_set(int n, mirror_set* table) {
  if (n < 1 || !table) return 0;
  mirror_set& m = table[n - 1];
  selection_sort(&m.parent_tags, &m.parent_seq);
  selection_sort(&m.child_tags, &m.child_seq);
  return 0;
}

// Can be called for any feature: other types, and sets already in the table, return without adding
// anything, so each set is recorded once.
int add_mirror_set(tag_t feature) {
  int status = 0;
  const std::string type = ask_text(UF_MODL_ask_feat_type, feature, "Failure to ask feature type", &status);
  if (type != "MIRROR_SET") return status;
  for (const mirror_set& m : mirror_set_table)
    if (m.set_tag == feature) return status;
  progress_debug("<FEAT> - Adding MIRROR_SET (tag %d) to structure\n", static_cast<int>(feature));
  mirror_set rec;
  rec.set_tag = feature;
  tag_t* tags = nullptr;
  int n = 0;
  status = report_uf_error("Failure from UF_MODL_ask_features_of_mirror_set",
                           UF_MODL_ask_features_of_mirror_set(feature, &tags, &n));
  if (status == 0) {
    progress_debug("<FEAT> - %d features in MIRROR_SET %d\n", n, static_cast<int>(feature));
    store(tags, n, &rec.parent_tags, &rec.parent_seq);
  }
  UF_free(tags);
  // Cleared because the array was just freed and the next query's result is freed whatever its
  // status; a stale pointer would be freed twice if that query left it alone.
  tags = nullptr;
  n = 0;
  status = report_uf_error("Failure from UF_MODL_ask_all_members_of_set",
                           UF_MODL_ask_all_members_of_set(feature, &tags, &n));
  if (status == 0) {
    progress_debug("<FEAT> - %d child features in MIRROR_SET %d\n", n, static_cast<int>(feature));
    store(tags, n, &rec.child_tags, &rec.child_seq);
  }
  UF_free(tags);
  rec.n_parents = static_cast<int>(rec.parent_tags.size());
  rec.n_childs = static_cast<int>(rec.child_tags.size());
  mirror_set_table.push_back(std::move(rec));
  // The new record is the last one, so passing the table's size sorts just that record.
  sort_mirror_set(static_cast<int>(mirror_set_table.size()), mirror_set_table.data());
  return status;
}

// Stops at the first record that lists the feature as a child, even if it has no parent at that
// place. With three children and two parents, the child at index 2 gives the set's tag but leaves
// *parent at 0.
int find_mirror_set_of(tag_t feature, tag_t* parent) {
  if (parent) *parent = 0;
  for (const mirror_set& m : mirror_set_table) {
    const auto at = std::find(m.child_tags.begin(), m.child_tags.end(), feature);
    if (at == m.child_tags.end()) continue;
    const size_t c = static_cast<size_t>(at - m.child_tags.begin());
    if (parent && c < m.parent_tags.size()) *parent = m.parent_tags[c];
    return m.set_tag;
  }
  return 0;
}

// Makes the set and its parents up to the feature's own place active; gives -1 under the same
// conditions as suppress_mirror_set_parents.
int unsuppress_mirror_set(tag_t feature) { return mirror_walk(feature, false); }

int suppress_mirror_set_parents(tag_t feature) { return mirror_walk(feature, true); }

// Goes from the set to its plane, from the plane to the feature that owns it, and reads origin and
// normal in the way that feature's type calls for. The early returns come before either output is
// written, and the slot search starts only once the matrix is known.
int get_mirror_set_transform(tag_t set, tag_t parent, double transform[12], int* gco_id, const gco_slot* slots,
                             int counter) {
  tag_t plane = 0;
  if (report_uf_error("UF_MODL_ask_plane_of_mirror_set", UF_MODL_ask_plane_of_mirror_set(set, &plane))) return 0;
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(plane, &type, &subtype);
  progress_debug("mplane_tag %d is type %d stype %d\n", static_cast<int>(plane), type, subtype);
  tag_t feature = 0;
  if (report_uf_error("UF_MODL_ask_object_feat", UF_MODL_ask_object_feat(plane, &feature)) || !feature) return 0;
  const std::string ftype = type_of(feature);
  progress_debug("<FEAT> - feature tag of plane is %d, type '%s'\n", static_cast<int>(feature), ftype.c_str());
  double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  // The type is matched as part of the name, so longer type names containing this text take the
  // same branch.
  if (ftype.find("DATUM_PLANE") != std::string::npos) {
    char *offset = nullptr, *angle = nullptr;
    const int st = report_uf_error("UF_MODL_ask_datum_plane_parms",
                                   UF_MODL_ask_datum_plane_parms(feature, origin, normal, &offset, &angle));
    // Both strings are freed before the status is tested, so the failure path releases them too.
    UF_free(offset);
    UF_free(angle);
    if (st) return 0;
    progress_debug("<FEAT> - ask_datum_plane_parms gives origin (%f %f %f),normal = (%f %f %f)\n", origin[0],
                   origin[1], origin[2], normal[0], normal[1], normal[2]);
  } else if (ftype.find("DATUM_CSYS") != std::string::npos) {
    int n = 0;
    tag_t* objects = nullptr;
    if (report_uf_error("UF_MODL_ask_feat_object", UF_MODL_ask_feat_object(feature, &n, &objects))) return 0;
    tag_t point = 0;
    // The first point among the coordinate system's objects supplies the origin; the loop ends as
    // soon as it is found.
    for (int i = 0; i < n && !point; ++i) {
      int t = 0, s = 0;
      if (UF_OBJ_ask_type_and_subtype(objects[i], &t, &s) == 0 && t == UF_point_type) point = objects[i];
    }
    UF_free(objects);
    if (!point) return 0;
    tag_t matrix = 0;
    double values[9];
    // The matrix is asked of the plane itself, not of the coordinate system feature, so the normal
    // belongs to the very plane the set mirrors in.
    if (report_uf_error("UF_CURVE_ask_point_data", UF_CURVE_ask_point_data(point, origin)) ||
        report_uf_error("UF_CSYS_ask_matrix_of_object", UF_CSYS_ask_matrix_of_object(plane, &matrix)) ||
        report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(matrix, values)))
      return 0;
    // The third row of the matrix, values 6 to 8, is the axis at right angles to the plane.
    std::copy(values + 6, values + 9, normal);
    progress_debug("<FEAT> - CSYS - origin (%f %f %f),normal = (%f %f %f)\n", origin[0], origin[1], origin[2],
                   normal[0], normal[1], normal[2]);
  } else {
    return 0;
  }
  double m[16];
  if (report_uf_error("UF_MTX4_mirror", UF_MTX4_mirror(origin, normal, m))) return 0;
  if (debug_on()) {
    progress_debug("Mirror transform matrix = \n");
    for (int i = 0; i < 16; ++i) progress_debug("%f%c", m[i], i % 4 == 3 ? '\n' : ' ');
  }
  // Picks the 3x3 part out of the row-wise 4x4 matrix, then its last column as the translation,
  // and drops the bottom row. A mirror in the plane x = 5 has -1 0 0 10 as its first row, so
  // transform starts with -1 0 0 and transform[9] is 10.
  const int order[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 3, 7, 11};
  for (int i = 0; i < 12; ++i) transform[i] = m[order[i]];
  // A slot matches when its id equals the parent's tag, but what is handed back is the slot's
  // index. A null slots skips the search.
  for (int i = 0; slots && i < counter; ++i)
    if (slots[i].id == static_cast<int>(parent) && slots[i].header && slots[i].header->type == 29) {
      *gco_id = i;
      progress_debug("<FEAT> - gco id of mirror parent = %d\n", i);
      break;
    }
  return 0;
}

// Returns 1 when *tag and feat[index] have been switched from the instance to its master, and 0
// with both untouched when the tag is not a first instance or its master cannot be asked.
int replace_first_instance_by_master(tag_t* tag, feat_struc* feat, int index) {
  const tag_t t = *tag;
  tag_t first = 0;
  if (get_first_instance_tag(t, &first) != 0 || first != t) return 0;
  progress_debug("Feature (tag %d) is first instance\n", static_cast<int>(t));
  tag_t m = 0;
  if (report_uf_error("Error calling UF_MODL_ask_master", UF_MODL_ask_master(t, &m))) return 0;
  *tag = m;
  feat_struc& rec = feat[index];
  const std::string mtype = type_of(m);
  const std::string mname = ask_text(UF_MODL_ask_feat_name, m, "Failure to ask feature name");
  progress_debug("<FEAT> - replacing INSTANCE type with '%s', name '%s'\n", mtype.c_str(), mname.c_str());
  const std::string iname = rec.fname;
  // The instance's name less "/<master's name>"; empty when the name is no longer than that.
  const size_t cut = mname.size() + 1;
  // The cut goes by length alone. For "INST(5)/HOLE(2)" with master "HOLE(2)", 15 - 8 leaves the 7
  // characters "INST(5)", and the joined name becomes "HOLE(2)/INST(5)".
  std::string prefix = iname.size() > cut ? iname.substr(0, iname.size() - cut) : std::string();
  if (prefix.size() > 384) prefix.resize(384);
  progress_debug("<FEAT> - inst_name =  '%s'\n", prefix.c_str());
  const std::string name = mname + "/" + prefix;
  progress_debug("<FEAT> - replacing INSTANCE name with '%s' (len1 = %d, len2 = %d)\n", name.c_str(),
                 static_cast<int>(iname.size()), static_cast<int>(mname.size()));
  copy_feat_text(rec.ftype, FEAT_TYPE_BUFSIZE, mtype.c_str());
  copy_feat_text(rec.fname, FEAT_NAME_BUFSIZE, name.c_str());
  // Classified by the master's own name, not by the joined name just stored in the record.
  rec.ftype_id = classify_feature_type(m, mtype.c_str(), mname.c_str());
  rec.ug_tag = m;
  // ug_tag now names the master, so the tag of the replaced instance is kept here.
  rec.tool_ref = static_cast<int>(t);
  rec.suppressed = suppressed_state(m) ? 1 : 0;
  return 1;
}

// Takes the master of the first instance in the set's list as the master of the whole set; *master
// is written only on success.
int get_iset_master(tag_t set, tag_t* master) {
  nx_list_p list = nullptr;
  if (report_uf_error("Error calling UF_MODL_ask_instance", UF_MODL_ask_instance(set, &list))) return 1;
  int count = 0;
  UF_MODL_ask_list_count(list, &count);
  if (debug_on()) progress_debug("<FEAT> - %d Items in instance list\n", count);
  tag_t first = 0;
  const int st = report_uf_error("Error calling UF_MODL_ask_list_item", UF_MODL_ask_list_item(list, 0, &first));
  // Released before the status is tested, so both outcomes free the list; the tag needed from it
  // has already been read.
  UF_MODL_delete_list(&list);
  if (st) return 1;
  tag_t m = 0;
  if (report_uf_error("Error calling UF_MODL_ask_master", UF_MODL_ask_master(first, &m))) return 1;
  *master = m;
  return 0;
}
