/*
 * Builds a gco block from a REZUR assembly: a tree of details placed by dittos, filled with part
 * geometry when parts are wanted. The structure comes first, from a database or a text form;
 * referenced assemblies are then read into temporary blocks and appended, and part geometry is
 * added last. Slots carry the state between these passes: id is the record id a detail was made
 * from, or -1 once it is dropped, and second_id is the instance whose children are looked up, set
 * to 0 when a reference is finished. The search list is process-wide and one database is open at a
 * time, so a database is closed before the assemblies it refers to are opened.
 */
#include "dbio/src/rezur/assembly/assembly_reader.h"

#include <sys/stat.h>

#include <climits>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "dbio/src/rezur/assembly/assembly_db.h"
#include "dbio/src/rezur/assembly/text_assembly.h"
#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/blocks/detail_explosion.h"

namespace {

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Converts in one pass, each character by its original value, so a '.' made from '@' is not turned
// into '/' afterwards. For example "=PARTS.BOLT&M8@X" becomes "/parts/bolt_m8.x". An '=' counts
// only as the first character, where it makes the path absolute.
void rezur_name_to_folder(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char& c = text[i];
    // The cast matters: isupper and tolower are undefined for negative values, which a plain char
    // can hold for bytes above 127.
    if (std::isupper(static_cast<unsigned char>(c)))
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (c == '@')
      c = '.';
    else if (c == '.')
      c = '/';
    else if (c == '&')
      c = '_';
    else if (c == '=' && i == 0)
      c = '/';
  }
}

// Returns 1 when the folder exists, else -1. An absolute name is tested alone; a relative one is
// tried along the search list, where the first hit wins, and then against the current directory.
// path is written on failure too, with the last candidate, so callers must go by the return value.
int locate_rezur_part(const std::string& name, const search_path_list& list, std::string& path) {
  if (!name.empty() && name[0] == '/') {
    path = name;
    return is_folder(path) ? 1 : -1;
  }
  for (const std::string& folder : list.paths) {
    path = folder + "/" + name;
    if (is_folder(path)) return 1;
  }
  // The message comes before the last attempt, so a part found in the current directory is still
  // reported as absent from the search path. With an empty list there is nothing to report.
  if (!list.paths.empty()) {
    std::string shown;
    rezur_name_convert(name.c_str(), shown, 1);
    progress_error("Error - Cannot find REZUR Part %s in Search Path\n", shown.c_str());
    progress_error("        Looking in Current directory\n");
  }
  path = name;
  return is_folder(path) ? 1 : -1;
}

// The list is built on first use and handed out by reference, so a caller that assigns to it
// changes it for the whole process.
search_path_list& rezur_assembly_search_list() {
  static search_path_list list;
  return list;
}

// Starts from an empty list. A negative result from the path lookup counts as no paths and gives
// 0.
int load_rezur_assembly_search_list() {
  search_path_list& list = rezur_assembly_search_list();
  list = search_path_list{};
  int n = get_search_paths("QV_REZUR_SEARCH_PATH", list);
  return n < 0 ? 0 : static_cast<int>(list.paths.size());
}

namespace {

// Upper bound on the records taken in one scan of a record set; skipped records count too.
constexpr int kMaxScan = 100000;

// The range and null checks allow indexes that come straight from records, such as a ditto's
// detail_id, and the -1 of a failed lookup.
bool is_type(gco_block* b, int i, int type) {
  return i >= 0 && i < b->count && b->slots[i].header && b->slots[i].header->type == type;
}
// Dropped details keep their slot and header so that other indexes stay valid; only the id of -1
// tells them apart. Passes over details therefore test this and not just the type.
bool live_detail(gco_block* b, int i) { return is_type(b, i, GCO_DETAIL) && b->slots[i].id >= 0; }
// The cast is unchecked: call it only for a slot known to be a detail. The result can be null.
gco::detail* detail_rec(gco_block* b, int i) { return static_cast<gco::detail*>(b->slots[i].record); }
gco::ditto* ditto_rec(gco_block* b, int i) { return static_cast<gco::ditto*>(b->slots[i].record); }

std::string path_form(const std::string& name) {
  std::string p = name;
  rezur_name_to_folder(p);
  return p;
}

std::string display(const std::string& name) {
  std::string d;
  rezur_name_convert(name.c_str(), d, 1);
  return d;
}

// Canonical form for comparing folders: "/a/b/_db" gives "/a/b", and realpath then resolves links
// and relative parts, so two spellings of one folder compare equal. A path that cannot be resolved
// comes back as text without the suffix.
std::string real_folder(const std::string& path) {
  char buf[PATH_MAX];
  std::string p = path;
  // A structure file names its folder.
  for (const char* f : {"/_db", "/_ps"})
    if (p.size() > 4 && p.compare(p.size() - 4, 4, f) == 0) p.resize(p.size() - 4);
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// True when the assembly name, as given or along the search list, is the folder `path`.
bool names_folder(const std::string& assembly, const std::string& path) {
  if (assembly == path) return true;
  const std::string target = real_folder(path), form = path_form(assembly);
  // An absolute name does not go through the search list, as in locate_rezur_part.
  if (!form.empty() && form[0] == '/') return real_folder(form) == target;
  for (const std::string& f : rezur_assembly_search_list().paths)
    if (real_folder(f + "/" + form) == target) return true;
  // The last candidate is the name relative to the current directory.
  return real_folder(form) == target;
}

// Makes sure that one more entity can be appended. Returns 0 when a slot is free or the growth
// worked; otherwise it prints the message, marks the read as failed and returns -1.
int grow_if_full(gco_block* b, int request, const char* message) {
  if (b->count < b->capacity) return 0;
  if (grow_gco_block(b, request) == 0) return 0;
  progress_error("%s", message);
  run_status.read_status = 1;
  return -1;
}

// A decoded instance record. id is the instance's own record id, which the links of its children
// give as their parent; link is the id of its link record, 0 for a root.
struct db_instance {
  std::string name;
  int id = 0, link = 0, other = 0;  // other: component id (set 2) or information id (set 21)
};

// The next record of set 2 or 21 decoded. 0 or the layer's code.
int next_instance(int set, int* cursor, db_instance* out) {
  // Sized for the longer set 2 record. The set 21 record takes 196 bytes, and its last decoded
  // word ends at byte 187.
  unsigned char rec[216];
  int tag = 0;
  int rc = next_db_record(set, set == DB_SET_COMPONENT_INSTANCE ? 216 : 196, rec, cursor, &tag);
  if (rc != 0) return rc;
  // The field covers bytes 4 to 167. At two bytes a character it holds at most 82, so the end of
  // the field limits the name before the 100 does.
  db_string_text(rec + 4, 164, 100, out->name);
  out->id = *cursor;
  out->link = db_word(rec, set == DB_SET_COMPONENT_INSTANCE ? 176 : 172);
  out->other = db_word(rec, set == DB_SET_COMPONENT_INSTANCE ? 200 : 184);
  return 0;
}

// Returns the slot of the new ditto, or -1. The slot id is the instance's record id, while detail
// is a slot index in the block, not a record id.
int make_ditto(gco_block* block, const db_instance& in, int detail, const gco_transform& t) {
  if (grow_if_full(block, 200, "Error in allocation of gco_block data\n") != 0) return -1;
  int id = append_assembly_entity(block, GCO_DITTO, 1, 'y', 'n', in.id, make_assembly_ditto(detail, t), 200);
  if (id < 0) return -1;
  add_tag_attr(block, id, in.name.c_str());
  return id;
}

// Appends an empty detail and returns its slot, or -1. slot_id is the key by which detail_with_id
// finds it again; second_id is the instance whose children add_instance_children will look up to
// fill it.
int new_detail(gco_block* block, int slot_id, int second_id) {
  if (grow_if_full(block, 200, "Error in allocation of gco_block data\n") != 0) return -1;
  int id = append_assembly_entity(block, GCO_DETAIL, 1, 'y', 'g', slot_id, create_detail(0), 200);
  if (id >= 0) block->slots[id].second_id = second_id;
  return id;
}

// Returns a slot index, not an id, or -1. This lookup lets several instances of one component
// share a single detail.
int detail_with_id(gco_block* block, int slot_id) {
  for (int i = 0; i < block->count; ++i)
    if (live_detail(block, i) && block->slots[i].id == slot_id) return i;
  return -1;
}

int detail_with_tag(gco_block* block, const std::string& tag) {
  for (int i = 0; i < block->count; ++i)
    if (live_detail(block, i) && entity_tag_is(block, i, tag)) return i;
  return -1;
}


}  // namespace

// Names the entity in slot index after its component and records its part name. A design takes the
// part name from its own name; a detail takes it from the component's attribute list. A detail
// without that attribute is valid and returns 0: it is a pure structure node that gets no geometry
// later.
int create_component_detail(gco_block* block, int index, int component_id) {
  unsigned char comp[188];
  std::string name;
  // A failed read leaves name empty, so the test below catches both cases and comp is known to be
  // filled before its word at byte 176 is used.
  if (read_db_record(component_id, 188, comp, nullptr) == 0) db_string_text(comp + 4, 164, 80, name);
  if (name.empty() || add_tag_attr(block, index, name.c_str()) < 0) {
    progress_error("Error in detail tag name creation for component %s with gco id %d\n",
                   name.c_str(), index);
    run_status.read_status = 1;
    return -1;
  }
  // Slot 0 is the design, which gets no detail message.
  if (index > 0) progress_info("   detail %s created gco_id %d\n", name.c_str(), index);
  if (is_type(block, index, GCO_DESIGN)) {
    if (add_mpartname_attr(block, index, path_form(name).c_str()) < 0) {
      progress_error("Error in creation of MPARTNAME attribute for detail %s\n", name.c_str());
      run_status.read_status = 1;
      return -1;
    }
    return 0;
  }
  int value = 0, kind = 0;
  // The word at byte 176 is the head of the component's attribute list. Only an attribute of kind
  // 15 has its value read as a text record; another kind is treated like a missing part name.
  if (find_db_attribute(db_word(comp, 176), "#mat_mpart", "#mat_mpartname", &value, &kind) != 0 ||
      kind != 15)
    return 0;
  unsigned char text[168];
  if (read_db_record(value, 168, text, nullptr) != 0) {
    progress_error("Error in access to mpartname for component %s\n", name.c_str());
    run_status.read_status = 1;
    return -1;
  }
  std::string part;
  db_string_text(text + 4, 164, 300, part);
  if (part.empty()) return 0;
  if (add_mpartname_attr(block, index, path_form(part).c_str()) < 0) {
    progress_error("Error in creation of MPARTNAME attribute for detail %s\n", name.c_str());
    run_status.read_status = 1;
    return -1;
  }
  return 0;
}

// The REFASSYNAME attribute is more than information: read_component_instances leaves details that
// have it unexpanded, and read_ref_assemblies picks them out by it. The name is stored in path
// form so that locate_rezur_part can take it unchanged.
int set_ref_assembly_attributes(gco_block* block, int index, const std::string& name,
                                const std::string& assembly_name) {
  if (add_tag_attr(block, index, name.c_str()) < 0) {
    progress_error("Error in detail tag name creation for reference %s\n", name.c_str());
    run_status.read_status = 1;
    return -1;
  }
  if (assembly_name.empty()) {
    progress_error("Error in access to assembly_name for reference %s\n", name.c_str());
    run_status.read_status = 1;
    return -1;
  }
  if (add_text_attribute_u(block, index, ATTR_CODE_REFASSYNAME, "REFASSYNAME",
                           path_form(assembly_name).c_str()) != 0) {
    progress_error("Error in creation of REFASSYNAME attribute for detail %s\n", name.c_str());
    run_status.read_status = 1;
    return -1;
  }
  return 0;
}

// Called while the block is empty, so the design lands in slot 0. The rest of the reader relies on
// that: parent index 0 means the top level, and details have indexes above 0.
int create_assembly_design(gco_block* block, const std::string& name, int component_id) {
  if (grow_if_full(block, 500, "Error in primary allocation of gco_block data\n") != 0) return -1;
  int32_t now = static_cast<int32_t>(std::time(nullptr));
  int id = append_assembly_entity(block, GCO_DESIGN, 1, 'n', 'n', component_id,
                                  create_design(900, name.c_str(), 100, now, now, 1.0), 500);
  if (id < 0) {
    progress_error("Error in primary allocation of gco_block data\n");
    run_status.read_status = 1;
    return -1;
  }
  return create_component_detail(block, id, component_id);
}

// Mind the sense of the result: -1 means that detail reaches other through its dittos, directly or
// through nested details, or that one of the two is not a detail; 0 means it does not. If detail 3
// holds a ditto of detail 7, (3, 7) gives -1. The seen set ends the walk even when the details
// already form a loop.
int detail_contains(gco_block* block, int detail, int other) {
  if (!is_type(block, detail, GCO_DETAIL) || !is_type(block, other, GCO_DETAIL)) return -1;
  std::set<int> seen{detail};
  std::vector<int> todo{detail};
  while (!todo.empty()) {
    int d = todo.back();
    todo.pop_back();
    gco::detail* rec = detail_rec(block, d);
    if (!rec) continue;
    for (int k = 0; k < rec->num_ents; ++k) {
      int m = rec->ent_ids[k];
      if (!is_type(block, m, GCO_DITTO) || !block->slots[m].record) continue;
      int sub = ditto_rec(block, m)->detail_id;
      if (sub == other) return -1;
      if (is_type(block, sub, GCO_DETAIL) && seen.insert(sub).second) todo.push_back(sub);
    }
  }
  return 0;
}

// Adds a ditto for each child whose link names parent_instance_id, and a detail for each child
// seen for the first time. parent_index is a slot and parent_instance_id a record id. Both record
// sets are scanned from the start, which moves the database cursor, so a caller in the middle of a
// scan must reposition. On -1 the entities added so far stay in the block.
int add_instance_children(int parent_index, int parent_instance_id, gco_block* block,
                          const char* path) {
  const int top = block->count;
  // Component children.
  int cursor = -1, rc = 0, n = 0;
  db_instance in;
  while (n < kMaxScan && (rc = next_instance(DB_SET_COMPONENT_INSTANCE, &cursor, &in)) == 0) {
    ++n;
    // Without a link record the instance has no parent: it is a root, handled by
    // read_component_instances.
    if (in.link <= 0) continue;
    db_link link;
    if (read_instance_link(in.link, &link) != 0 || link.parent_id != parent_instance_id) continue;
    int det = detail_with_id(block, in.other);
    bool fresh = det < 0;
    if (fresh) {
      // The instance that first brings in a component becomes the detail's second_id, and its
      // children stand for the whole component. Later instances reuse the detail and only add a
      // ditto.
      det = new_detail(block, in.other, in.id);
      if (det < 0) return -1;
      create_component_detail(block, det, in.other);
    }
    // When no placement is found the transform stays the identity, and the child lies at its
    // parent's origin.
    gco_transform t;
    read_instance_placement(link.placement_id, &t);
    int id = make_ditto(block, in, det, t);
    if (id < 0) return -1;
    progress_info("   ditto %s gco_id %d created for %s detail %d\n", in.name.c_str(), id,
                  fresh ? "new" : "existing", det);
  }
  // The end of the set and an empty set are normal ends. Another code is reported, but the
  // children found so far are kept.
  if (rc != 0 && rc != DB_END_OF_SET && rc != DB_EMPTY_SET)
    progress_error("failed to read a component_instance %d error %d\n", n + 1, rc);
  // Reference-assembly children.
  cursor = -1;
  n = 0;
  while (n < kMaxScan && (rc = next_instance(DB_SET_REF_INSTANCE, &cursor, &in)) == 0) {
    ++n;
    if (in.link <= 0) continue;
    db_link link;
    std::string name, assembly;
    if (read_instance_link(in.link, &link) != 0 || link.parent_id != parent_instance_id) continue;
    if (read_ref_assembly_info(in.other, name, assembly) != 0) continue;
    if (names_folder(assembly, path)) continue;  // a reference to the assembly itself
    int by_name = detail_with_tag(block, name);
    // A reference with the parent's own tag would place the detail inside itself.
    if (by_name >= 0 && by_name == parent_index) continue;
    // The test for an index above 0 is needed because slot 0 is the design: detail_contains gives
    // -1 for whatever is not a detail, which would drop a reference at top level whenever its name
    // is already known.
    if (by_name >= 0 && parent_index > 0 && detail_contains(block, by_name, parent_index) == -1)
      continue;  // it would make a cycle
    // A match by record id goes before a match by name.
    int det = detail_with_id(block, in.other);
    if (det < 0) det = by_name;
    bool fresh = det < 0;
    if (fresh) {
      det = new_detail(block, in.other, in.id);
      if (det < 0) return -1;
      set_ref_assembly_attributes(block, det, name, assembly);
      progress_info("   ref assy detail %s created gco_id %d\n", name.c_str(), det);
    }
    gco_transform t;
    read_instance_placement(link.placement_id, &t);
    int id = make_ditto(block, in, det, t);
    if (id < 0) return -1;
    progress_info("   ditto %s gco_id %d created for %s ref assy detail %d\n", in.name.c_str(), id,
                  fresh ? "new" : "existing", det);
  }
  if (rc != 0 && rc != DB_END_OF_SET && rc != DB_EMPTY_SET)
    progress_error("failed to read a component_instance %d error %d\n", n + 1, rc);
  // The member list of a detail is fixed when its record is created, so the record is replaced by
  // one listing the new dittos. Children of the design are left alone and remain top-level
  // entities.
  if (parent_index > 0 && is_type(block, parent_index, GCO_DETAIL)) {
    std::vector<int32_t> ids;
    // Only dittos appended by this call count. If top is 4 and one component is placed twice, slot
    // 4 is its detail and slots 5 and 6 are the dittos, giving members {5, 6}.
    for (int i = top; i < block->count; ++i)
      if (is_type(block, i, GCO_DITTO)) ids.push_back(i);
    gco::detail* d = create_detail(2700, static_cast<int>(ids.size()), ids.data());
    if (!d) return -1;
    gco::detail* old = detail_rec(block, parent_index);
    // The old record is released only after the new one exists, so a failed creation leaves the
    // slot usable. The slot must be overwritten at once, since it still points to the released
    // record.
    free_detail(&old);
    block->slots[parent_index].record = d;
    // Subordinate 'g' marks a member of a detail. Later passes collect entities with 'n' as top
    // level, so a ditto left at 'n' would be taken in a second time.
    for (int i : ids) block->slots[i].header->subordinate = 'g';
  }
  return 0;
}

// Works in two steps: the roots' children go under the design in slot 0, then each detail is
// expanded in turn. Read errors in the scan are reported and end it, and what was found is still
// expanded.
int read_component_instances(const char* path, gco_block* block) {
  int cursor = -1, rc = 0, n = 0;
  db_instance in;
  while (n < kMaxScan && (rc = next_instance(DB_SET_COMPONENT_INSTANCE, &cursor, &in)) == 0) {
    ++n;
    // A root has link 0 and a name that is neither empty nor starts with '!'.
    if (in.link != 0 || in.name.empty() || in.name[0] == '!') continue;
    progress_info("Parent node %s found\n", in.name.c_str());
    // The first root names the design; children of further roots are added to the same one.
    if (block->count == 0 && create_assembly_design(block, in.name, in.other) != 0) return -1;
    if (add_instance_children(0, in.id, block, path) != 0) return -1;
    // The children's scan moved the shared cursor: start again and skip to this record.
    cursor = -1;
    // Reads n records again, the current one included. For a root that was record 3, three reads
    // restore the position and the outer loop goes on with record 4.
    for (int k = 0; k < n; ++k)
      if ((rc = next_instance(DB_SET_COMPONENT_INSTANCE, &cursor, &in)) != 0) break;
    if (rc != 0) break;
  }
  if (rc != 0 && rc != DB_END_OF_SET && rc != DB_EMPTY_SET)
    progress_error("Error - failed to read a component_instance %d error %d\n", n + 1, rc);
  // The count is read anew on each turn, because the call below appends details that must be
  // visited too. This walks the tree down to its leaves; it ends because a component already in
  // the block gets no second detail.
  for (int i = 0; i < block->count; ++i) {
    if (!live_detail(block, i)) continue;
    std::string ref;
    // The content of a referenced assembly is in its own database, so there are no children to
    // look for in this one.
    if (get_text_attribute(block, i, ATTR_CODE_REFASSYNAME, ref) == 0) continue;
    if (add_instance_children(i, block->slots[i].second_id, block, path) != 0) return -1;
  }
  progress_info("\n");
  return 0;
}

// Reads one referenced assembly into block, normally an empty temporary. A database left open by
// the caller would be closed by the open call here. On -1 block may be partly filled, and
// releasing it is the caller's task.
int read_ref_assembly(const std::string& name, gco_block* block, int kind) {
  std::string folder;
  if (locate_rezur_part(name, rezur_assembly_search_list(), folder) != 1) return -1;
  if (kind == 1) return read_text_assembly(folder.c_str(), block);
  if (open_assembly_db(folder.c_str()) != 0) return -1;
  begin_db_read();
  int rc = read_component_instances(folder.c_str(), block);
  close_assembly_db();
  return rc;
}

// Compares the details from slot first on with the earlier ones of the same name. The same
// referenced assembly, or the same part with an equal number of members, is merged into the
// earlier detail. Other parts of equal name keep their detail and get a new name, unless duplicate
// names are allowed.
int resolve_ref_name_clashes(gco_block* block, int first) {
  struct listed {
    std::string name, geom;
    int index;
  };
  // Taken before anything is renamed or merged. Both change only slots from first on, so the names
  // and indexes listed here stay correct throughout.
  std::vector<listed> list;
  for (int i = 0; i < first && i < block->count; ++i) {
    std::string tag, geom;
    if (!live_detail(block, i) || get_tag_attr(block, i, tag) != 0) continue;
    if (get_text_attribute(block, i, ATTR_CODE_REFASSYNAME, geom) == 0)
      screen_message("Found a Ref Assy - %s\n", geom.c_str());
    else if (get_text_attribute(block, i, ATTR_CODE_MPARTNAME, geom) != 0)
      geom.clear();
    list.push_back({tag, geom, i});
  }
  if (progress_log.debug)
    for (const listed& l : list) {
      progress_debug("INFO : gco detail id = %d,", l.index);
      progress_debug(" name = '%s',", l.name.c_str());
      progress_debug(" geomname = '%s'\n", l.geom.c_str());
    }
  auto members = [&](int i) { return detail_rec(block, i) ? detail_rec(block, i)->num_ents : 0; };
  // Redirects dittos to the earlier detail and drops the new one. Only slots from first on are
  // searched: older dittos were there before the new detail was appended and cannot refer to it.
  auto merge = [&](int from, int into) {
    for (int i = first; i < block->count; ++i)
      if (is_type(block, i, GCO_DITTO) && block->slots[i].id >= 0 && ditto_rec(block, i) &&
          ditto_rec(block, i)->detail_id == from)
        ditto_rec(block, i)->detail_id = into;
    block->slots[from].id = -1;
  };
  int counter = 1;
  for (int j = first; j < block->count; ++j) {
    std::string tag;
    if (!live_detail(block, j) || get_tag_attr(block, j, tag) != 0) continue;
    std::string ref;
    bool has_ref = get_text_attribute(block, j, ATTR_CODE_REFASSYNAME, ref) == 0;
    for (const listed& l : list) {
      // A merge in the reference branch below drops slot j, after which there is nothing left to
      // compare.
      if (block->slots[j].id < 0) break;
      if (l.name != tag) continue;
      if (has_ref) {
        screen_message("Checking Ref Assy - %s\n", ref.c_str());
        if (ref == l.geom) merge(j, l.index);
        continue;
      }
      std::string mp;
      bool has_mp = get_text_attribute(block, j, ATTR_CODE_MPARTNAME, mp) == 0;
      if (has_mp && mp == l.geom && members(j) == members(l.index)) {
        merge(j, l.index);
        break;
      }
      // Same part but another number of members: the detail stays separate and gets an alternate
      // geometry name as well as the treatment below.
      if (has_mp && mp == l.geom) {
        std::string alt = "a" + std::to_string(counter) + "-" + mp;
        progress_info("Geometry Name clash detected...\n");
        progress_info("   Renaming %s to %s\n", mp.c_str(), alt.c_str());
        if (add_text_attribute_u(block, j, ATTR_CODE_ALTMPARTNAME, "ALTMPARTNAME", alt.c_str()) != 0)
          progress_error("Error in creation of Alternate Geometry Name attribute for Detail %s\n",
                         tag.c_str());
      }
      // With the counter at 1, "BOLT" becomes "a1-BOLT". The original name is saved first, even
      // when duplicates are allowed and no renaming follows.
      std::string renamed = "a" + std::to_string(counter) + "-" + tag;
      if (add_text_attribute_u(block, j, ATTR_CODE_ORIGDETNAME, "ORIGDETNAME", tag.c_str()) != 0)
        progress_error("Error in Saving original name for detail %s\n", tag.c_str());
      if (!read_options.allow_dup_refnames) {
        progress_warn("Warning - Name clash detected, renaming %s to %s\n", tag.c_str(), renamed.c_str());
        run_status.read_warning = 1;
        set_tag_attr(block, j, renamed.c_str());
        // The remaining entries are compared with the new name. If a later one is itself called
        // "a1-BOLT", the detail becomes "a2-a1-BOLT".
        tag = renamed;
        ++counter;
      }
    }
  }
  return 0;
}

// Fills each reference detail with the assembly it names. Appended assemblies may hold references
// of their own; the loop reads the block's count on each turn and so reaches those as well. A
// reference that cannot be read is recorded in read_status and the others go on.
int read_ref_assemblies(const char* input, gco_block* block, int kind) {
  const std::string in = input ? input : "";
  const std::string in_real = real_folder(in);
  // The chain of assemblies each slot came from: a reference to one on its own chain
  // would read without end.
  std::map<int, std::set<std::string>> chain;  // first slot of an appended range -> chain
  // For each slot, the first slot of the range it was appended with, or -1 for the top assembly.
  // If A has slots 0 to 9 and B is appended as 10 to 19, these have origin 10 and chain[10] is {A,
  // B}. A reference in slot 12 then may not lead back to A or B.
  std::vector<int> origin(static_cast<size_t>(block->count), -1);
  for (int i = 0; i < block->count; ++i) {
    // A second_id above 0 marks a reference still to be read; it is set to 0 once the reference is
    // filled or dropped.
    if (!live_detail(block, i) || block->slots[i].second_id <= 0) continue;
    std::string ref;
    if (get_text_attribute(block, i, ATTR_CODE_REFASSYNAME, ref) != 0) continue;
    std::set<std::string> mine = {in_real};
    if (i < static_cast<int>(origin.size()) && origin[i] >= 0) mine = chain[origin[i]];
    std::string folder;
    int found = locate_rezur_part(ref, rezur_assembly_search_list(), folder);
    // Folders are compared in resolved form, so a link or another spelling does not hide a loop. A
    // name identical to the input is dropped without a message.
    if (ref == in || (found == 1 && mine.count(real_folder(folder)))) {
      if (ref != in)
        progress_error("Error - reference assembly %s refers back to itself - not read\n", ref.c_str());
      block->slots[i].id = -1;
      block->slots[i].second_id = 0;
      continue;
    }
    std::string tag;
    get_tag_attr(block, i, tag);
    progress_info("Process ref assy name %s item %s to detail gco id %d\n", tag.c_str(), ref.c_str(), i);
    gco_block temp;
    if (read_ref_assembly(ref, &temp, kind) != 0) {
      run_status.read_status = 1;
      free_gco_block(&temp);
      continue;
    }
    int first = block->count;
    if (copy_gco_block(&temp, block) != 0) {
      run_status.read_status = 1;
      free_gco_block(&temp);
      continue;
    }
    free_gco_block(&temp);
    // The chain is extended only after the copy worked, and is stored under the first appended
    // slot for references nested in this range.
    mine.insert(real_folder(folder));
    chain[first] = mine;
    origin.resize(static_cast<size_t>(block->count), -1);
    for (int k = first; k < block->count; ++k) origin[k] = first;
    bool any = false;
    for (int k = first; k < block->count; ++k)
      if (block->slots[k].header && block->slots[k].header->subordinate == 'n') any = true;
    std::vector<int32_t> ids;
    if (any) {
      // Clashes are settled before the members are collected, because a merge sets the id of the
      // dropped slot to -1 and the loop below must skip it.
      resolve_ref_name_clashes(block, first);
      for (int k = first; k < block->count; ++k)
        if (block->slots[k].id >= 0 && block->slots[k].header &&
            block->slots[k].header->subordinate == 'n')
          ids.push_back(k);
    }
    gco::detail* d = create_detail(2700, static_cast<int>(ids.size()), ids.data());
    if (d) {
      gco::detail* old = detail_rec(block, i);
      free_detail(&old);
      block->slots[i].record = d;
      for (int k : ids) block->slots[k].header->subordinate = 'g';
    }
    block->slots[i].second_id = 0;
    progress_info("        ref assy %s processing complete\n\n", tag.c_str());
  }
  return 0;
}

// Kind 1 reads the text form, other values the database. The database is closed before the
// references are followed, since each of them opens its own. With noref set, reference details
// stay as they were created.
int read_assembly_structure(const char* input, gco_block* block, int kind) {
  if (kind == 1) {
    if (read_text_assembly(input, block) != 0) return -1;
  } else {
    if (open_assembly_db(input) != 0) return -1;
    begin_db_read();
    int rc = read_component_instances(input, block);
    close_assembly_db();
    if (rc != 0) return -1;
  }
  if (!read_options.noref) read_ref_assemblies(input, block, kind);
  return 0;
}

namespace {

// Entries 9 to 11 of a ditto's transform are the translation; the rotation has no unit and stays.
// n keeps the scaling to the first slots, the structure, and leaves out dittos that came in with
// part geometry.
void scale_ditto_translations(gco_block* block, int n, double f) {
  for (int i = 0; i < n && i < block->count; ++i)
    if (is_type(block, i, GCO_DITTO) && block->slots[i].record)
      for (int k = 9; k < 12; ++k) ditto_rec(block, i)->transform[k] *= f;
}

bool exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

}  // namespace

// Reads the part of each live detail and makes its top-level entities members of that detail. c is
// the unit factor the assembly is held in and u that of the part just read; a length times its
// factor stays the same when converted.
int read_assembly_parts(const char* input, gco_block* block) {
  double c = run_options.units_factor;
  // Fixed before geometry is appended, so the loop visits the structure's details and not those
  // inside the parts.
  const int n = block->count;
  if (read_options.assy_units == 2) {
    // With c = 1 a translation of 50.8 becomes 50.8 / 25.4 = 2, and the assembly's factor is 25.4
    // from here on.
    scale_ditto_translations(block, n, c / 25.4);
    c = 25.4;
  }
  std::string root = std::string(input) + "/root/_pd";
  if (exists(root)) {
    progress_info("Read cadds part %s\n", root.c_str());
    gco_block temp;
    if (read_rezur_part((std::string(input) + "/root").c_str(), &temp) == 0 && temp.count > 1 &&
        copy_gco_block(&temp, block) != 0)
      progress_error("Error adding data from %s to gco block\n", root.c_str());
    free_gco_block(&temp);
  }
  const bool dummy = read_options.dummy_part_name_set && !read_options.dummy_part_name.empty();
  // The dummy part is read and converted once, then copied into each detail that has a part name.
  // It must therefore outlive the loop turns, unlike own.
  gco_block dummy_block;
  bool dummy_read = false, dummy_converted = false, placed = false, announced = false;
  double dummy_u = 1.0;
  for (int i = 0; i < n; ++i) {
    if (!live_detail(block, i)) continue;
    if (!block->slots[i].record) {
      progress_info("Detail %d null entity\n", i);
      continue;
    }
    std::string name, part;
    if (get_tag_attr(block, i, name) != 0) name = "not defined";
    if (get_text_attribute(block, i, ATTR_CODE_MPARTNAME, part) != 0) {
      progress_info("\nDetail name %s has no cadds part name\n", name.c_str());
      progress_info("No geometry will be added to this detail\n");
      continue;
    }
    if (dummy) {
      part = read_options.dummy_part_name;
      if (!announced) progress_info("\nPsuedo Part to be used - %s\n", part.c_str());
      announced = true;
    } else {
      progress_info("\nFor detail %s read cadds part %s\n", name.c_str(), display(part).c_str());
    }
    std::string folder;
    if (locate_rezur_part(part, rezur_assembly_search_list(), folder) != 1) {
      progress_error("Possible Error - Referenced Rezur Part %s not found\n", display(part).c_str());
      run_status.read_status = 1;
      continue;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
      add_mtime_attr(block, i, std::to_string(static_cast<long long>(st.st_mtime)).c_str());
    gco_block own;
    gco_block* temp = dummy ? &dummy_block : &own;
    double u = dummy ? dummy_u : 0;
    bool repeat = dummy && dummy_read;
    if (!repeat) {
      progress_info("Note: gco ids for this part will be incremented when included in assembly\n\n");
      if (read_rezur_part(folder.c_str(), temp) != 0) {
        run_status.read_status = 1;
        free_gco_block(temp);
        *temp = gco_block{};
        continue;
      }
      // Reading a part leaves that part's factor in run_options, so it is picked up here. The
      // assembly's own factor lives in c and is written back after the loop.
      u = run_options.units_factor;
      if (dummy) {
        dummy_read = true;
        dummy_u = u;
      }
    }
    if (!(dummy && dummy_converted)) {
      // With no assembly units requested, the first part decides: the structure's translations are
      // scaled by c / u and the part is left as read. Later parts are scaled by u / c. With c = 1
      // and a first part of 25.4, a translation of 50.8 becomes 2, and a later part with factor 1
      // shrinks by 25.4.
      if (read_options.assy_units != 0 || placed) {
        gco_transform m;
        for (int k = 0; k < 3; ++k) m.m[k][k] = u / c;
        if (u != c && transform_gco_block(temp, m) < 0) {
          progress_error("Error in transforming detail to Assembly Units - detail name %s\n", name.c_str());
          run_status.read_status = 1;
        }
        if (u != c && brep_options.surf_check) scale_face_check_points(temp, u / c);
      } else {
        scale_ditto_translations(block, n, c / u);
        c = u;
      }
      if (dummy) dummy_converted = true;
    }
    placed = true;
    int before = block->count;
    if (copy_gco_block(temp, block) != 0) {
      progress_error("Error adding data from %s to gco block\n", folder.c_str());
      run_status.read_status = 1;
    } else {
      // The copied range starts at before. Only its top-level entities become members; the others
      // already belong to details within the part.
      for (int k = before; k < block->count; ++k) {
        if (!block->slots[k].header || block->slots[k].header->subordinate != 'n') continue;
        if (add_detail_member(block, i, k) != 0) {
          progress_error("Error in detail %d name %s extraction\n", i, name.c_str());
          run_status.read_status = 1;
          // own is released only without a dummy part, because temp points at dummy_block
          // otherwise, and that is released separately.
          if (!dummy) free_gco_block(&own);
          free_gco_block(&dummy_block);
          return -1;
        }
      }
      if (!repeat)
        progress_info("Note: gco ids for the part have been incremented by %d for the assembly\n", before);
    }
    if (!dummy) free_gco_block(&own);
  }
  free_gco_block(&dummy_block);
  run_options.units_factor = c;
  return 0;
}

// Runs the whole read and returns 0 or an error code. Selection mode 1 reads just the part of the
// named detail; modes 2 and 3 prune the tree to a component, and mode 2 then explodes the details.
// Other modes keep the full assembly.
int read_rezur_assembly_folder(const char* input, gco_block* block, int kind) {
  if (!input || !block) return -1;
  if (read_options.draft_mode > 0 || entity_mask[MASK_DRAW] || entity_mask[MASK_DIMENSION]) {
    read_options.draft_mode = 0;
    entity_mask[MASK_DRAW] = 0;
    entity_mask[MASK_DIMENSION] = 0;
    progress_warn("Warning: Drafting read disabled\n");
    progress_warn("         Not available when reading assemblies\n");
  }
  load_rezur_assembly_search_list();
  // Exits from here on go through this, so the process-wide search list does not outlast the read.
  auto done = [](int rc) {
    rezur_assembly_search_list() = search_path_list{};
    return rc;
  };
  // Checked before the assembly is read, so a missing dummy part ends the run early.
  if (read_options.dummy_part_name_set && !read_options.dummy_part_name.empty()) {
    std::string p;
    if (locate_rezur_part(read_options.dummy_part_name, rezur_assembly_search_list(), p) != 1) {
      std::printf("Error - Dummy Part %s  not found\n", read_options.dummy_part_name.c_str());
      std::printf("        Please check availability and ReTranslate\n");
      return done(-1);
    }
  }
  progress_info(kind == 1 ? "Reading REZUR Text Assembly (_ps)\n" : "Reading REZUR Assembly (_db)\n");
  if (read_assembly_structure(input, block, kind) != 0) {
    progress_error("Error - Error in reading Assembly\n");
    return done(-1);
  }
  const int mode = read_options.selection_mode;
  const std::string& sel = read_options.selection_name;
  if (mode != 1) {
    // The tree is pruned, cleaned and renamed while it holds structure only, before geometry is
    // read. In mode 2 the name "root_node" stands for the whole assembly and skips the pruning.
    if ((mode == 3 || (mode == 2 && sel != "root_node")) && prune_to_component(block, sel.c_str()) != 0) {
      progress_error("Error - Error in pruning Assembly\n");
      return done(-1);
    }
    if (read_options.zomprey) remove_empty_nodes(block);
    if (read_options.mapitem || read_options.zomprey) rename_components_to_items(block);
    std::string folder = input;
    // The part reader appends "/root/_pd" to the folder, so the name of a structure file at the
    // end must go first.
    if (folder.size() > 4 && (folder.compare(folder.size() - 4, 4, "/_db") == 0 ||
                              folder.compare(folder.size() - 4, 4, "/_ps") == 0))
      folder.resize(folder.size() - 4);
    if (!read_options.struct_read && read_assembly_parts(folder.c_str(), block) != 0) return done(-1);
    // Exploding comes after the parts are read, so that the geometry is there to be expanded.
    if (mode == 2) return done(explode_details(block));
    return done(0);
  }
  for (int i = 0; i < block->count; ++i) {
    if (!live_detail(block, i) || !entity_tag_is(block, i, sel)) continue;
    std::string part, folder;
    if (get_text_attribute(block, i, ATTR_CODE_MPARTNAME, part) != 0) {
      std::printf("\nDetail name %s has no cadds part name\n\n", sel.c_str());
      progress_error("\nDetail name %s has no cadds part name\n\n", sel.c_str());
      return done(-1);
    }
    locate_rezur_part(part, rezur_assembly_search_list(), folder);
    // part and folder are local copies, so the block can be emptied here. The structure was needed
    // only to find the part, whose geometry then becomes the whole result.
    free_gco_block(block);
    *block = gco_block{};
    return done(read_rezur_part(folder.c_str(), block));
  }
  std::printf("\nDetail name %s not found in assembly\n\n", sel.c_str());
  progress_error("\nDetail name %s not found in assembly\n\n", sel.c_str());
  return done(-1);
}
