/*
 * Turns a block of details and dittos into a structure text, an optional property list and
 * separate parts for the details that hold geometry. The detail table is built first and then
 * shared: the structure walk starts at the standalone dittos, goes down through their details and
 * raises an entry's kind to its count of geometry members, and the part pass reads that kind to
 * choose what to write. The walk must therefore run before the parts are written. The ps_run
 * object carries names, folders, the attribute counter and the chain of open details between the
 * functions, and is reset at the start of a write. The structure files go into a staging folder,
 * which is swapped in at the end or discarded on failure.
 */
#include "dbio/src/rezur/write/assembly/ps_assembly_4x.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/write/assembly/assembly_folder.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/detail_copy.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/record_utils.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/blocks/mass_properties.h"

namespace rezur_write {

// Shared by the functions below without any lock, so two assemblies cannot be written at the same
// time in one process.
ps_assembly_run ps_run;

namespace {

constexpr int kReferenceAssemblyCode = 21101;
// Read twice: it names the part in make_entry, and write_ps_attributes_4x leaves it out of the
// ATTRIBUTE lines because it has already served as a name.
constexpr int kPartNameCode = 21001;
constexpr int kSkippedAttributeCode = 1030300;
// Also cuts the name of the root geometry part, which does not pass through the detail table.
constexpr size_t kItemNameLimit = 20;

// A match guarantees a non-negative slot id, a header and a record. Callers rely on this when they
// cast the record or read the slot's header without checks of their own.
bool is_type(gco_block* block, int gco_id, int type) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->id >= 0 && s->header && s->header->type == type && s->record;
}

// Null for anything that is not a live ditto, so the walks use it both as the test and as the
// fetch.
gco::ditto* ditto_at(gco_block* block, int gco_id) {
  return is_type(block, gco_id, GCO_DITTO) ? static_cast<gco::ditto*>(block->slots[gco_id].record) : nullptr;
}

gco::detail* detail_at(gco_block* block, int gco_id) {
  return is_type(block, gco_id, GCO_DETAIL) ? static_cast<gco::detail*>(block->slots[gco_id].record) : nullptr;
}

// A negative determinant means the matrix changes handedness: diag(-1, 1, 1) gives -1 and counts
// as mirrored, while diag(-1, -1, 1) gives 1 and is a plain rotation. A determinant of zero counts
// as unmirrored.
int ditto_mirrored(const gco::ditto* d) {
  double det = 0.0;
  matrix_determinant3(d->transform, &det);
  return det < 0.0 ? 1 : 0;
}

// The ditto's matrix and translation relative to its parent's unmirrored frame: a mirrored
// parent is written with its mirror in x taken out (and put into its part), so its members'
// placements take it: M D and T D with D = diag(-1, 1, 1).
void effective_placement(const gco::ditto* d, int parent_mirrored, double out[12]) {
  // Elements 0 to 8 are the matrix and 9 to 11 the translation. Negating 0, 3, 6 and 9 flips the
  // sign of the determinant and of x: under a mirrored parent a translation of (5, 2, 0) becomes
  // (-5, 2, 0).
  std::memcpy(out, d->transform, 12 * sizeof(double));
  if (parent_mirrored)
    for (int k : {0, 3, 6, 9}) out[k] = -out[k];
}

// Two mirrors cancel: a ditto with determinant -1 under a mirrored parent ends at +1 and uses the
// unmirrored entry, while a plain ditto there uses the mirrored one. The local ditto just carries
// the adjusted matrix to the determinant test.
int effective_mirrored(const gco::ditto* d, int parent_mirrored) {
  gco::ditto e;
  effective_placement(d, parent_mirrored, e.transform);
  return ditto_mirrored(&e);
}

void strip_trailing_blanks(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

std::string lower(std::string s) {
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 127 can give.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// As used here, mode 0 gives the file form, for folder and component names, and mode 1 the REZUR
// form, for names inside the structure text.
std::string name_form(const std::string& text, int mode) {
  std::string out;
  rezur_name_convert(text.c_str(), out, mode);
  return out;
}

// The base name of a part or assembly file name: folder removed, the extension dropped
// under c4x_strip_ext.
std::string base_name(const std::string& text) {
  // The folder goes first so that a dot in a folder name is not taken for an extension:
  // "lib.v2/gear" gives "gear". A name whose sole dot comes first, such as ".x", becomes empty
  // when extensions are stripped.
  const size_t cut = text.find_last_of("/\\");
  std::string base = cut == std::string::npos ? text : text.substr(cut + 1);
  if (rezur_write_options.c4x_strip_ext) {
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
  }
  return base;
}

// Detail and mirror use together are the key, so one detail can own two entries. The -1 is an
// ordinary answer while the table is built, but an error during the structure walk.
int entry_of(const ps_detail_table& table, int detail, int mirrored) {
  for (size_t i = 0; i < table.entries.size(); ++i)
    if (table.entries[i].detail == detail && table.entries[i].mirrored == mirrored) return static_cast<int>(i);
  return -1;
}

int print_line(FILE* file, const std::string& text) { return print_line_to_file(file, text.c_str()); }

bool make_folder(const std::string& path) { return util_is_directory(path.c_str()) || make_dir(path.c_str()) != 0; }

// The item name of a component node as ITEM-NAME and NODE lines give it (REZUR form).
void both_error_line(const std::string& text) {
  screen_message("%s", text.c_str());
  progress_error("%s", text.c_str());
}

// Under concat_assy an item "gear" in the assembly "pump" becomes "pump/gear" before conversion.
// This reads ps_run.root_file, which write_ps_file_4x sets before it writes the first node.
std::string component_item(const char* item) {
  std::string path = item;
  if (write_options.concat_assy) path = ps_run.root_file + "/" + path;
  return name_form(path, 1);
}

}  // namespace

int print_line_to_file(FILE* file, const char* text) { return write_text_line(file, text); }

void truncate_detail_names_4x(ps_detail_table& table) {
  for (ps_detail_entry& e : table.entries) {
    if (e.item_name.size() <= kItemNameLimit) continue;
    const std::string original = e.item_name;
    progress_warn("Warning.. Detail name too long for REZUR, truncating...\n");
    run_status.write_warning = 1;
    std::string cut = original.substr(0, kItemNameLimit);
    bool clash = false;
    // Compares with the names as they stand now, including those cut earlier in this loop. The
    // entry cannot match itself, as its own name is still over the limit. If two names share their
    // first 20 characters, the first keeps them and the second, for detail 57, becomes "det57".
    for (const ps_detail_entry& other : table.entries)
      if (other.item_name == cut) clash = true;
    if (clash) {
      progress_warn("Warning.. Truncated Name clashes with another Detail, renaming...\n");
      cut = (e.mirrored ? "psm-det" : "det") + std::to_string(e.detail);
    }
    e.item_name = cut;
    progress_info("Original name %s will be output to REZUR part %s\n", original.c_str(), e.item_name.c_str());
  }
}

namespace {

// A new entry for the detail and mirror use: its names, kind and counters. 0, or -1 (reported).
int make_entry(gco_block* block, int detail, int mirrored, ps_detail_entry& e) {
  e = ps_detail_entry{};
  e.detail = detail;
  e.mirrored = mirrored;
  std::string tag;
  // The tag is required because the component name is built from it, whatever the item is later
  // called.
  if (get_tag_attr(block, e.detail, tag) != 0) {
    progress_error("Error in accessing tag for detail id %d\n", e.detail);
    return -1;
  }
  strip_trailing_blanks(tag);
  std::string item;
  bool named = false;
  // The reference assembly name takes precedence over the part name. If its text cannot be read,
  // the read status is set and naming goes on with the part name or tag below, so the entry is
  // still made.
  if (rezur_write_options.c4x_ref_assy_write && has_attr_code(block, e.detail, kReferenceAssemblyCode) != 0) {
    std::string text;
    if (get_text_attribute(block, e.detail, kReferenceAssemblyCode, text) == 0) {
      item = base_name(text);
      e.kind = -2;
      named = true;
    } else {
      progress_error("Error - cannot find Reference Assembly name for detail %s\n", tag.c_str());
      run_status.read_status = 1;
    }
  }
  if (!named) {
    std::string part;
    // Without a part name, or with one that starts with '#', the tag supplies the item name and
    // kind stays 0. Any other part name gives its base name and kind -1, which makes the node a
    // part even if no geometry is counted.
    if (get_text_attribute(block, e.detail, kPartNameCode, part) != 0) {
      item = name_form(tag, 0);
    } else if (!part.empty() && part[0] == '#') {
      item = name_form(tag, 1);
    } else {
      item = base_name(part);
      e.kind = -1;
    }
  }
  strip_trailing_blanks(item);
  e.tag = tag;
  const std::string file_tag = name_form(tag, 0);
  // The two names have different sources and prefixes: the component name comes from the tag with
  // "psmirror-", the item name from the chosen item with "psm-". An item "Wheel" used mirrored is
  // thus "psm-wheel", apart from the unmirrored "wheel".
  e.component_name = lower((mirrored ? "psmirror-" : "") + file_tag);
  e.item_name = lower((mirrored ? "psm-" : "") + item);
  return 0;
}

// The entries a mirrored parent gives its member dittos (their placement relative to the
// parent's unmirrored frame carries the mirror), walked from the standalone dittos; a
// detail already on the chain is not walked again (the structure writer reports it).
int add_nested_entries(gco_block* block, int ditto, int parent_mirrored, ps_detail_table& table,
                       std::vector<int>& chain) {
  gco::ditto* d = ditto_at(block, ditto);
  gco::detail* det = d ? detail_at(block, d->detail_id) : nullptr;
  if (!det || std::find(chain.begin(), chain.end(), d->detail_id) != chain.end()) return 0;
  const int mirrored = effective_mirrored(d, parent_mirrored);
  // An existing entry does not end the walk. Its members may not yet have been met under this
  // mirror state, so they are visited in any case.
  if (entry_of(table, d->detail_id, mirrored) < 0) {
    ps_detail_entry e;
    if (make_entry(block, d->detail_id, mirrored, e) != 0) return -1;
    table.entries.push_back(e);
  }
  chain.push_back(d->detail_id);
  int rc = 0;
  // Members receive this detail's own mirror state, not that of its parent, since their placements
  // are relative to this detail.
  for (int k = 0; rc == 0 && k < det->num_ents; ++k)
    if (ditto_at(block, det->ent_ids[k])) rc = add_nested_entries(block, det->ent_ids[k], mirrored, table, chain);
  // Taken off again so that a sibling ditto of the same detail is walked normally and not mistaken
  // for a cycle.
  chain.pop_back();
  return rc;
}

}  // namespace

int build_detail_table_4x(gco_block* block, ps_detail_table& table) {
  table.entries.clear();
  // Takes every ditto of the block by its own determinant, members of details included. An entry
  // made here that the structure walk never reaches keeps a kind of 0 or less, and so gets no
  // part.
  for (int i = 0; i < block->count; ++i) {
    gco::ditto* d = ditto_at(block, i);
    if (!d) continue;
    const int mirrored = ditto_mirrored(d);
    if (entry_of(table, d->detail_id, mirrored) >= 0) continue;
    if (!detail_at(block, d->detail_id)) {
      progress_error("Error in scan for detail %d\n", d->detail_id);
      return -1;
    }
    ps_detail_entry e;
    if (make_entry(block, d->detail_id, mirrored, e) != 0) return -1;
    table.entries.push_back(e);
  }
  std::vector<int> chain;
  // Dittos marked 'g' are left to the recursion, which reaches them through their owning detail
  // with the right parent mirror. Starting from them with parent state 0 would lose that mirror.
  for (int i = 0; i < block->count; ++i)
    if (ditto_at(block, i) && block->slots[i].header->subordinate != 'g' &&
        add_nested_entries(block, i, 0, table, chain) != 0)
      return -1;
  // Comes last because a cut name has to be compared with the names of the complete table.
  truncate_detail_names_4x(table);
  return 0;
}

int write_ps_node_4x(const char* component, const char* item, int instance, const char* parent,
                     const double place[6], int mirrored, int kind, int* node_counter, FILE* ps,
                     FILE* props) {
  (void)mirrored;
  // Returns before the counter moves, so with the text structure off there are neither lines nor
  // numbers used up.
  if (rezur_write_options.c4x_text_struct != 1) return 0;
  const int n = ++*node_counter;
  // A root is recognised by the text "NULL" as its parent, not by a null pointer; both strings
  // must be valid. The run's root also passes "NULL" as item, while a reference assembly's root
  // passes its own name.
  const bool root = std::strcmp(parent, "NULL") == 0;
  std::string item_name;
  if (root)
    item_name = std::strcmp(item, "NULL") == 0 ? ps_run.root_name : name_form(item, 1);
  else if (std::strcmp(item, "NULL") != 0)
    item_name = component_item(item);
  // The order of the tests matters: a root ignores its kind, -2 is a reference assembly, and any
  // other non-zero kind, -1 included, is a part. Kind 0 has no item behind it, which is why its
  // ITEM-NAME line is left out below.
  const char* type = root ? "T PS Y" : kind == -2 ? "A CAMU Y" : kind != 0 ? "P REZUR N" : "C NONE N";
  int bad = 0;
  bad |= print_line(ps, util_format("%d COMPONENT-NAME %s_%d", n, component, instance));
  bad |= print_line(ps, util_format("%d CLASS-NAME %s", n, component));
  bad |= print_line(ps, util_format("%d INSTANCE %d", n, instance));
  bad |= print_line(ps, util_format("%d PARENT-NAME %s", n, parent));
  if (root || kind != 0) bad |= print_line(ps, util_format("%d ITEM-NAME %s", n, item_name.c_str()));
  bad |= print_line(ps, util_format("%d TYPE %s", n, type));
  bad |= print_line(ps, util_format("%d COMPONENT-ORDER 1", n));
  bad |= print_line(ps, util_format("%d ORIENTATION %.8f %.8f %.8f %.10f %.10f %.10f", n, place[0], place[1],
                                    place[2], place[3], place[4], place[5]));
  // Further instances share the component's node, so instance 1 alone lists it. Kind 0 is skipped
  // because it has no item name to give.
  if (rezur_write_options.c4x_vprop && props && instance == 1 && kind != 0) {
    std::string node = item_name;
    if (rezur_write_options.c4x_absolute) node = ps_run.node_prefix + "." + node;
    bad |= print_line(props, util_format("NODE %s %s", component, node.c_str()));
  }
  return bad ? -1 : 0;
}

int write_ps_attributes_4x(gco_block* block, int entity, const char* component, int instance, FILE* ps) {
  if (rezur_write_options.c4x_text_struct != 1) return 0;
  attributes* list = slot_attributes(block, entity);
  if (!list || list->count <= 0 || !list->items) return 0;
  // A detail's attributes are normally labelled CLASS although the line carries an instance
  // number.
  const bool instance_label = is_type(block, entity, GCO_DITTO) || rezur_write_options.c4x_instance_attrs;
  const char* label = instance_label ? "INSTANCE" : "CLASS";
  std::vector<const attribute*> chosen;
  for (int k = 0; k < list->count; ++k) {
    const attribute& a = list->items[k];
    if (a.code > 10000 && a.code != kPartNameCode && a.code != kSkippedAttributeCode) chosen.push_back(&a);
  }
  // A stable sort keeps attributes with equal codes in list order, so the numbering is the same
  // from run to run.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const attribute* a, const attribute* b) { return a->code < b->code; });
  const size_t c = std::strlen(component);
  int bad = 0;
  for (const attribute* a : chosen) {
    // Counts before the filters below, so numbers can have gaps: if the second of three attributes
    // holds two values, the lines are numbered 1 and 3.
    const int counter = ++ps_run.attribute_counter;
    if (a->count != 1 || !a->values) continue;
    const size_t name = std::strlen(a->name);
    if (a->kind == 't') {
      const char* text = a->values[0].t ? a->values[0].t : "";
      // With a name of 10 characters and a component of 12, text of up to 192 fits (214 in all).
      // Longer text is left out whole, not cut.
      if (name + c + std::strlen(text) < 215)
        bad |= print_line(ps, util_format("%d ATTRIBUTE %s_%d:%s:%s:%s::0:1:1", counter, component, instance,
                                          a->name, label, text));
    } else if (a->kind == 'i' || a->kind == 's' || a->kind == 'c') {
      const int value = a->kind == 'i' ? a->values[0].i : a->kind == 's' ? a->values[0].s : a->values[0].c;
      // The number's own digits are not measured; the limit covers just the attribute name and the
      // component.
      if (name + c < 220)
        bad |= print_line(ps, util_format("%d ATTRIBUTE %s_%d:%s:%s:%d::0:1:1", counter, component, instance,
                                          a->name, label, value));
    } else if (a->kind == 'd' || a->kind == 'f') {
      const double value = a->kind == 'd' ? a->values[0].d : a->values[0].f;
      if (name + c < 210)
        bad |= print_line(ps, util_format("%d ATTRIBUTE %s_%d:%s:%s:%f::0:1:1", counter, component, instance,
                                          a->name, label, value));
    }
  }
  return bad ? -1 : 0;
}

namespace {

// Declared ahead because this function and write_reference_assembly call each other.
int write_ditto_node(gco_block* block, int ditto, int parent_mirrored, ps_detail_table& table, const char* parent,
                     int* node_counter, FILE* ps, FILE* props);

// The `_ps` of a reference assembly at its first use: its root node, the detail's
// attributes and its member dittos, every instance counter starting at 1.
int write_reference_assembly(gco_block* block, ps_detail_entry& entry, ps_detail_table& table, FILE* props) {
  std::string folder = ps_run.parts_folder + "/" + name_form(entry.item_name, 0);
  ps_detail_entry probe = entry;
  // Checked before the folder is made, so that a name such as ".." creates nothing.
  if (check_component_folder_name(name_form(entry.item_name, 0), probe) != 0) return -1;
  const std::string shown = c4x_shown_path(folder);
  if (!make_folder(folder)) {
    progress_error("Error opening _ps file for Reference Assembly %s\n", shown.c_str());
    return -1;
  }
  const std::string path = folder + "/_ps";
  replacement_file ps_file;
  if (open_replacement_file(path.c_str(), &ps_file) != 0) {
    progress_error("Error opening _ps file for Reference Assembly %s\n", shown.c_str());
    return -1;
  }
  FILE* ps = ps_file.file;
  // Instance numbers belong to one structure file, so they restart here and the outer file's
  // numbers are put back below. The visits counters are left alone: geometry members must be
  // counted once per run, not once per file.
  std::vector<int> saved;
  saved.reserve(table.entries.size());
  for (ps_detail_entry& e : table.entries) {
    saved.push_back(e.instance);
    e.instance = 1;
  }
  const int detail = entry.detail;
  const int mirrored = entry.mirrored;
  const std::string component = entry.component_name;
  int counter = 0;
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  // No property file is passed for this root, so it adds no NODE line; the member dittos below do
  // get it.
  int rc = write_ps_node_4x(component.c_str(), upper(entry.item_name).c_str(), 1, "NULL", zero, 0, 0, &counter, ps,
                            nullptr);
  if (rc == 0 && rezur_write_options.c4x_ps_attr) rc = write_ps_attributes_4x(block, detail, component.c_str(), 1, ps);
  const std::string parent = component + "_1";
  gco::detail* d = detail_at(block, detail);
  // The entry's mirror state goes down as the parent state, so members of a mirrored reference
  // assembly look up the entries made for that use.
  for (int k = 0; rc == 0 && d && k < d->num_ents; ++k)
    if (ditto_at(block, d->ent_ids[k]))
      rc = write_ditto_node(block, d->ent_ids[k], mirrored, table, parent.c_str(), &counter, ps, props);
  // Runs after a failed walk too, so the outer file goes on with its own numbers. Restoring by
  // index works because the table does not grow during the walk.
  for (size_t i = 0; i < table.entries.size(); ++i) table.entries[i].instance = saved[i];
  const bool closed = commit_replacement_file(&ps_file) == 0;
  print_output_file_result("REZUR Ref Assy _ps", "", shown.c_str(), 1, closed ? 1 : 3);
  if (!closed) return -1;
  return rc;
}

// The node of one ditto under a parent that is (1) or is not (0) a mirrored use.
int write_ditto_node(gco_block* block, int ditto, int parent_mirrored, ps_detail_table& table, const char* parent,
                     int* node_counter, FILE* ps, FILE* props) {
  gco::ditto* d = ditto_at(block, ditto);
  if (!d) {
    progress_error("Error in scan for detail %d\n", ditto);
    return -1;
  }
  double placed[12];
  effective_placement(d, parent_mirrored, placed);
  const int mirrored = effective_mirrored(d, parent_mirrored);
  // The lookup uses the mirror state after the parent's effect, which is why build_detail_table_4x
  // had to walk the nested dittos as well.
  const int index = entry_of(table, d->detail_id, mirrored);
  if (index < 0) {
    progress_error("Error in scan for detail %d\n", d->detail_id);
    return -1;
  }
  // Compares detail ids alone, so a detail that reaches its own mirrored use is refused too. The
  // test comes before the push, so this return needs no clean-up.
  if (std::find(ps_run.chain.begin(), ps_run.chain.end(), d->detail_id) != ps_run.chain.end()) {
    progress_error("Error - detail %d holds itself through its dittos - assembly structure not written\n",
                   d->detail_id);
    return -1;
  }
  const std::string outer_indent = ps_run.indent;
  ps_run.indent += "   ";
  ps_run.chain.push_back(d->detail_id);
  // Every return from here on must go through this. A detail left on the chain would make its next
  // ditto look like a cycle, and the log indent would keep growing.
  auto done = [&](int rc) {
    ps_run.chain.pop_back();
    ps_run.indent = outer_indent;
    return rc;
  };

  double m[9];
  std::memcpy(m, placed, sizeof m);
  // The part of a mirrored entry is itself written mirrored in x, so the first three elements are
  // negated to leave a proper rotation for the angles. A placement of diag(-1, 1, 1) becomes the
  // identity and gives zero angles.
  if (mirrored)
    for (int k = 0; k < 3; ++k) m[k] = -m[k];
  double angles[3];
  if (matrix_to_rot_angles(m, angles) != 0) {
    progress_error("Error in angles calculation for detail %d\n", d->detail_id);
    return done(1);
  }
  // No negative zero in the file.
  for (double& a : angles) a += 0.0;
  // With a units_factor of 1, a translation of 50 is written as 5. This scaling applies to the
  // node's ORIENTATION line; the BRANCH line below uses the translation unscaled.
  const double f = run_options.units_factor / 10.0;
  const double place[6] = {placed[9] * f, placed[10] * f, placed[11] * f, angles[0], angles[1], angles[2]};

  gco::detail* det = detail_at(block, d->detail_id);
  bool nested = false;
  {
    ps_detail_entry& e = table.entries[index];
    // Done on the first visit and before the node is written, because the node's type and
    // ITEM-NAME depend on the final kind. Later visits reuse the count instead of adding to it.
    if (e.visits == 1 && det) {
      for (int k = 0; k < det->num_ents; ++k) {
        const int member = det->ent_ids[k];
        gco_slot* s = gco_slot_at(block, member);
        if (!s || s->id < 0 || !s->header) continue;
        if (s->header->type == GCO_DITTO) {
          nested = true;
        } else if (s->header->type != GCO_DESIGN) {
          // A negative kind is cleared before counting: -1 with three geometry members ends at 3.
          // A reference assembly that holds geometry of its own also turns positive, and is then
          // walked as an ordinary part.
          if (e.kind < 0) e.kind = 0;
          ++e.kind;
        }
      }
    }
  }
  ps_detail_entry& e = table.entries[index];
  const std::string component = e.component_name;
  const int instance = e.instance;
  // Taken before the recursion and the increments at the end, so this visit keeps one consistent
  // instance number and first-use flag.
  const bool first = e.visits == 1;
  int rc = write_ps_node_4x(component.c_str(), e.item_name.c_str(), instance, parent, place, mirrored, e.kind,
                            node_counter, ps, props);
  if (rc != 0) {
    progress_error("Error - failure to write _ps file\n");
    return done(-1);
  }
  if (rezur_write_options.c4x_vprop && props) {
    double mp[5];
    // Written once per component, and just for a detail that has member dittos; if the properties
    // cannot be had, the line is left out.
    if (first && nested && get_assembly_mprops(block, d->detail_id, mp) == 0)
      print_line(props, util_format("BPROPS %s %f, %f, %f, %f, %f", component.c_str(), mp[1], mp[0], mp[2], mp[3],
                                    mp[4]));
    std::string parent_path = parent, parent_instance;
    // Cuts at the last underscore, as names may hold others: "base_plate_3" gives "base_plate" and
    // "3". Branches are written under a parent's instance 1, since its other instances repeat the
    // same members.
    const size_t cut = parent_path.find_last_of('_');
    if (cut != std::string::npos) {
      parent_instance = parent_path.substr(cut + 1);
      parent_path.resize(cut);
    }
    if (parent_instance == "1") {
      std::string line = util_format("BRANCH %s/%s %10.9f, %10.9f, %10.9f, %f, %f, %f", parent_path.c_str(),
                                     component.c_str(), angles[0], angles[1], angles[2], placed[9], placed[10],
                                     placed[11]);
      if (get_assembly_mprops(block, ditto, mp) == 0) line += util_format(", %f, %f, %f", mp[2], mp[3], mp[4]);
      print_line(props, line);
    }
  }
  progress_info("%sGCO ditto id %d output as node %s_%d\n", ps_run.indent.c_str(), ditto, component.c_str(), instance);
  if (rezur_write_options.c4x_ps_attr && write_ps_attributes_4x(block, d->detail_id, component.c_str(), instance, ps) != 0)
    return done(-1);

  // A reference assembly's members go into its own file on first use; later uses add just their
  // node here. Other details have their members written into the current file at each use.
  if (e.kind == -2 && rezur_write_options.c4x_ref_assy_write) {
    if (first) rc = write_reference_assembly(block, table.entries[index], table, props);
  } else if (det) {
    const std::string child_parent = component + "_" + std::to_string(instance);
    for (int k = 0; k < det->num_ents; ++k) {
      if (!ditto_at(block, det->ent_ids[k])) continue;
      rc = write_ditto_node(block, det->ent_ids[k], mirrored, table, child_parent.c_str(), node_counter, ps, props);
      if (rc != 0) break;
    }
  }
  // Advanced after the members are written, so that the first-use tests above hold for the whole
  // first visit. The next ditto of this entry then gets the next instance number.
  table.entries[index].visits++;
  table.entries[index].instance++;
  return done(rc);
}

}  // namespace

int write_ps_ditto_4x(gco_block* block, int ditto, ps_detail_table& table, const char* parent,
                      int* node_counter, FILE* ps, FILE* props) {
  // Starts with parent state 0 because the parent of a standalone ditto is the root, which has no
  // mirror.
  return write_ditto_node(block, ditto, 0, table, parent, node_counter, ps, props);
}

int write_ps_file_4x(const char* folder, gco_block* block, ps_detail_table& table, int has_root_geometry) {
  const std::string dir = folder;
  make_folder(dir);
  // Each file is written beside its name and renamed over it when closed.
  FILE* props = nullptr;
  replacement_file props_file, ps_file;
  if (rezur_write_options.c4x_vprop) {
    if (rezur_write_options.c4x_absolute) {
      char cwd[PATH_MAX];
      std::string here = getcwd(cwd, sizeof cwd) ? cwd : "";
      // Limits the NODE prefix to 120 characters of the working folder. If the folder cannot be
      // read, the prefix is empty.
      if (here.size() > 120) here.resize(120);
      ps_run.node_prefix = name_form(here, 1);
    }
    const std::string path = dir + "/_mprops-file-list";
    if (open_replacement_file(path.c_str(), &props_file) == 0) props = props_file.file;
    if (!props) {
      progress_error("Error - failure to open _mprops-file-list file for write access\n");
      progress_error("File name %s\n", c4x_shown_path(path).c_str());
      progress_error("     Ignoring Validation Properties and continuing \n");
      // The property list is optional: clearing the option makes the later checks skip it, and the
      // structure file is still written.
      rezur_write_options.c4x_vprop = 0;
      props = nullptr;
    }
  }
  const std::string ps_path = dir + "/_ps";
  FILE* ps = nullptr;
  if (open_replacement_file(ps_path.c_str(), &ps_file) == 0) ps = ps_file.file;
  if (!ps) {
    progress_error("Error - failure to open _ps file for write access\n");
    progress_error("File name %s\n", c4x_shown_path(ps_path).c_str());
    if (props) commit_replacement_file(&props_file);
    return -1;
  }

  // Named as the user named the folder, not as the folder it is staged in.
  std::string last = c4x_shown_path(dir);
  while (last.size() > 1 && (last.back() == '/' || last.back() == '\\')) last.pop_back();
  // The path "/work/pump/" has lost its end slash by now and gives "pump". Both names must be set
  // before the first node, since the node writer reads them from ps_run.
  const size_t cut = last.find_last_of("/\\");
  if (cut != std::string::npos) last = last.substr(cut + 1);
  ps_run.root_file = lower(name_form(last, 0));
  ps_run.root_name = name_form(last, 1);

  int counter = 0;
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  int rc = write_ps_node_4x(ps_run.root_file.c_str(), "NULL", 1, "NULL", zero, 0, 0, &counter, ps, props);
  progress_info("Root node output as %s_1\n", ps_run.root_file.c_str());

  int design = -1;
  // If the block holds several designs, the last in slot order supplies the root's attributes and
  // properties.
  for (int i = 0; i < block->count; ++i)
    if (is_type(block, i, GCO_DESIGN)) design = i;
  if (rc == 0 && rezur_write_options.c4x_ps_attr && design >= 0)
    rc = write_ps_attributes_4x(block, design, ps_run.root_file.c_str(), 1, ps);
  double mp[5];
  if (rc == 0 && rezur_write_options.c4x_vprop && props && design >= 0 && get_assembly_mprops(block, design, mp) == 0)
    rc = print_line(props, util_format("BPROPS %s %f, %f, %f, %f, %f", ps_run.root_file.c_str(), mp[1], mp[0], mp[2],
                                       mp[3], mp[4]));
  const std::string root_parent = ps_run.root_file + "_1";
  if (rc == 0 && has_root_geometry) {
    // The component keeps the full name while the item is cut to match the part folder: root
    // "hydraulic_pump_unit" gives the item "geom-hydraulic_pump_". Kind 1 makes it a part with an
    // ITEM-NAME line.
    const std::string geom = "geom-" + ps_run.root_file;
    rc = write_ps_node_4x(geom.c_str(), geom.substr(0, kItemNameLimit).c_str(), 1, root_parent.c_str(), zero, 0, 1,
                          &counter, ps, props);
    progress_info("Root Node Geometry Present... Added Node %s_1 to contain it\n", geom.c_str());
  }
  if (rc != 0) progress_error("Error - failure to write _ps file\n");
  for (int i = 0; rc == 0 && i < block->count; ++i) {
    // Member dittos are written below their owners, so taking them here as well would repeat them
    // under the root. The loop stops at the first failure.
    if (!ditto_at(block, i) || block->slots[i].header->subordinate == 'g') continue;
    rc = write_ps_ditto_4x(block, i, table, root_parent.c_str(), &counter, ps, props);
  }
  if (props) commit_replacement_file(&props_file);
  if (commit_replacement_file(&ps_file) != 0) {
    progress_error("Error - failure to close _ps file\n");
    progress_error("File name %s\n", c4x_shown_path(ps_path).c_str());
    return -1;
  }
  return rc;
}

int check_component_folder_name(const std::string& file_name, const ps_detail_entry& entry) {
  // Separators of both kinds are refused, so the name is a single folder step directly below the
  // parts folder.
  if (!file_name.empty() && file_name != "." && file_name != ".." &&
      file_name.find_first_of("/\\") == std::string::npos)
    return 0;
  progress_error("Error - REZUR part name '%s' of detail %s would leave the assembly folder - part not written\n",
                 file_name.c_str(), entry.tag.c_str());
  return -1;
}

int write_assembly_parts_4x(const char* output, gco_block* block, ps_detail_table& table, int has_root_geometry) {
  std::string parts = ps_run.parts_folder;
  // Stays -2 if nothing is recorded, which tells the caller that no part was called for, as
  // opposed to one that failed.
  int result = -2;
  bool failed = false;
  // The first failure sticks: results of 0, -1 and 0 give -1. Until a failure, the latest result
  // stands.
  auto record = [&](int rc) {
    if (rc != 0 && !failed) {
      failed = true;
      result = rc;
    } else if (!failed) {
      result = rc;
    }
  };
  for (const ps_detail_entry& e : table.entries) {
    gco_block scratch;
    // Each entry works on its own copy, so mirroring one use leaves the source block intact for
    // the detail's other use and for the root geometry.
    if (copy_detail_block(block, e.detail, &scratch) != 0) {
      progress_error("Error in processing of detail block\n");
      screen_message("  Write errors during part conversion\n");
      free_gco_block(&scratch);
      record(-1);
      continue;
    }
    // The kind is a member count by now, provided write_ps_file_4x has walked the table; straight
    // after the table is built no entry would pass.
    if (e.kind > 0) {
      const std::string file_name = name_form(e.item_name, 0);
      if (check_component_folder_name(file_name, e) != 0) {
        record(-1);
      } else {
        const std::string folder = parts + "/" + file_name;
        int rc = 0;
        if (e.mirrored) {
          gco_transform mirror;
          // Counterpart of the negation in write_ditto_node: the node's angles leave this mirror
          // out because the part holds it. Changing one side without the other would misplace
          // mirrored parts.
          mirror.m[0][0] = -1.0;
          rc = transform_gco_block(&scratch, mirror);
        }
        rc += put_4x_gco_block(folder.c_str(), &scratch);
        record(rc);
        // Cleared so that one part's status does not carry into the next; failures are remembered
        // in the flag and put back after the last part.
        run_status.write_status = 0;
      }
    }
    free_gco_block(&scratch);
  }
  if (has_root_geometry) {
    const std::string folder = parts + "/" + ("geom-" + ps_run.root_file).substr(0, kItemNameLimit);
    record(put_4x_gco_block(folder.c_str(), block));
  }
  (void)output;
  if (failed) run_status.write_status = 1;
  return result;
}

int write_ps_assembly_4x(const char* output, gco_block* block) {
  if (!output || !block) return -1;
  int details = 0, designs = 0, geometry = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header) continue;
    const int type = s.header->type;
    if (type == GCO_DETAIL) ++details;
    else if (type == GCO_DESIGN) ++designs;
    // 3D views have no REZUR form: alone they make no part.
    else if (type != GCO_DITTO && type != GCO_VIEW_3D && s.header->subordinate == 'n') ++geometry;
  }
  // Nothing to build an assembly from, or below, a lone design whose attributes are not wanted:
  // returns 1 before any state or folder is touched.
  if (details + designs == 0) return 1;
  if (details == 0 && designs == 1 && rezur_write_options.c4x_ps_attr == 0) return 1;

  ps_run = ps_assembly_run{};
  std::string out = output;
  while (out.size() > 1 && out.back() == '/') out.pop_back();

  ps_detail_table table;
  // Built before the staging folder exists, so an unreadable tag or a missing detail ends the run
  // with the disk unchanged.
  int rc = build_detail_table_4x(block, table);
  if (rc != 0) {
    run_status.write_status = 1;
    return -1;
  }
  // The folder is written beside its name and takes the earlier one's place when whole.
  assembly_stage stage;
  if (begin_assembly_stage(out, &stage) != 0 || check_assembly_overwrite(stage) != 0) {
    discard_assembly_stage(&stage);
    run_status.write_status = 1;
    print_output_file_result("REZUR _ps Assembly File", "", out.c_str(), 1, 3);
    return -1;
  }
  // With concat_assy the parts are written under the staging folder and take part in the swap.
  // Otherwise they go beside the assembly: "pump" gives ".", "/pump" gives "/" and "/work/pump"
  // gives "/work".
  if (write_options.concat_assy) {
    ps_run.parts_folder = stage.folder;
  } else {
    const size_t cut = out.find_last_of('/');
    ps_run.parts_folder = cut == std::string::npos ? "." : cut == 0 ? "/" : out.substr(0, cut);
  }
  rc = write_ps_file_4x(stage.folder.c_str(), block, table, geometry > 0);
  if (run_status.write_warning) screen_message("  Write Warnings Found - see progress file\n");
  if (rc < 0) run_status.write_status = 1;
  print_output_file_result("REZUR _ps Assembly File", "", out.c_str(), 1, run_status.write_status ? 3 : 1);
  if (rc != 0) {
    // A short structure file is no assembly: the earlier folder stays.
    discard_assembly_stage(&stage);
    return rc;
  }
  // The structure file's warnings have been shown by now, so both flags start afresh for the
  // parts.
  run_status.write_warning = 0;
  run_status.write_status = 0;
  std::vector<std::string> parts;
  if (write_options.concat_assy) {
    // Must follow the structure walk, which settles the kinds, and must form names just as
    // write_assembly_parts_4x does, or a replaced part would be reported as removed. Without
    // concat_assy the list stays empty.
    for (const ps_detail_entry& e : table.entries)
      if (e.kind > 0) parts.push_back(name_form(e.item_name, 0));
    if (geometry > 0) parts.push_back(("geom-" + ps_run.root_file).substr(0, kItemNameLimit));
  }
  report_earlier_parts(stage, parts);
  const int result = write_assembly_parts_4x(out.c_str(), block, table, geometry > 0);
  // An assembly with a part that failed does not replace an earlier one; where there was
  // none it is kept, as a part with failed entities is, and the run fails all the same.
  const bool failed = result != 0 && result != -2;
  // A result of -2 is no failure: an assembly without geometry of its own needs no parts and is
  // still swapped in.
  if (failed && stage.replaces) {
    discard_assembly_stage(&stage);
    run_status.write_status = 1;
    both_error_line("  Existing assembly '" + out + "' left unchanged\n");
    return result;
  }
  if (commit_assembly_stage(&stage) != 0) {
    run_status.write_status = 1;
    return -1;
  }
  // May be -2 after success, or a part's failure code where no earlier assembly existed, so
  // callers cannot treat every non-zero value alike.
  return result;
}

}  // namespace rezur_write
