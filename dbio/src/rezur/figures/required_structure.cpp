/*
 * Gives the loose geometry of a part an assembly structure. Each node is a ditto slot whose
 * detail_id is the slot index of a detail, and the detail lists its members by slot index too.
 * add_required_assembly_structure sets the shared globals and runs the passes: nodes from the NFIG
 * report, leftover solids, other loose geometry, then the tidying of dittos. Their order matters,
 * because grouping turns a member's subordinate flag from 'n' to 'g' and the scans for loose
 * geometry accept only 'n'. Slots are appended or blanked in place, so collected indexes stay
 * valid.
 */
#include "dbio/src/rezur/figures/required_structure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbio/src/rezur/figures/nfig_attributes.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"

// Slot indexes, not MIPTRs, of loose solids that no node has named yet. locate_standalone_solids
// appends to it, _processNfigFile erases from it, and group_standalone_solids groups what is left.
std::vector<int> standalone_solids;
// Has to be set before check_nfig_file and _processNfigFile, which take no path of their own;
// empty means no report.
std::string assembly_nfig_path;

namespace {

constexpr int32_t kMPartName = 21001;
constexpr int32_t kPairAttribute = 4455;

bool is_solid(int type) { return type == GCO_BSOLID || type == GCO_OSOLID; }

bool standalone(const gco_slot& s) { return s.id >= 0 && s.header && s.header->subordinate == 'n'; }

// Room for one more slot, grown as needed.
bool room_for_one(gco_block* block) {
  if (block->count < block->capacity) return true;
  // Asks for a quarter of the count but at least 64: 1000 slots ask for 250, 100 slots for 64.
  // Nodes are added one slot at a time, so this keeps growth rare. Capacity is tested again
  // because the caller writes to slots[count] straight away.
  return grow_gco_block(block, std::max(64, block->count / 4)) == 0 && block->count < block->capacity;
}

// The detail slot a ditto refers to, or -1.
int ditto_detail(gco_block* block, int ditto_index) {
  const gco_slot* s = gco_slot_at(block, ditto_index);
  if (!s || !s->header || s->header->type != GCO_DITTO || !s->record) return -1;
  const int d = static_cast<const gco::ditto*>(s->record)->detail_id;
  // link_ditto_detail does not check what kind of slot it links to, so the type is checked here,
  // before callers cast the record to a detail.
  const gco_slot* ds = gco_slot_at(block, d);
  if (!ds || !ds->header || ds->header->type != GCO_DETAIL || !ds->record) return -1;
  return d;
}

bool has_attribute_named(const attributes* list, const char* name) {
  for (int k = 0; list && k < list->count; ++k)
    if (std::strcmp(list->items[k].name, name) == 0) return true;
  return false;
}

void set_pairs(gco_block* block, int index, const std::vector<std::string>& pairs, bool detail) {
  if (!gco_slot_at(block, index)) return;
  // The k + 1 bound drops a last name that has no value.
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    const std::string& name = pairs[k];
    const std::string& value = pairs[k + 1];
    // A name over 80 characters ends the whole call: pairs before it are already set, pairs after
    // it are not.
    if (name.size() > 80) {
      progress_error("GCO ID [%d] attribute name [%s] too long !\n", index, name.c_str());
      return;
    }
    progress_info(detail ? "DETAIL ID [%d] attribute name [%s] = [%s]\n" : "DITTO ID [%d] attribute name [%s] = [%s]\n",
                  index, name.c_str(), value.c_str());
    add_text_attribute_u(block, index, kPairAttribute, name.c_str(), value.c_str());
    // On a detail, LAYNUM also sets the layer in the header: "12" gives layer 12, and text that
    // does not begin with a number gives 0. On a ditto it remains a plain attribute.
    if (detail && name == "LAYNUM") block->slots[index].header->layer = std::atoi(value.c_str());
  }
}

// A ditto and its detail named name, linked, with the pairs on both and the members.
// [out] ditto and detail indexes. false when a slot could not be added.
bool make_node(gco_block* block, const std::string& name, int layer, const std::vector<int>& members,
               const std::vector<std::string>& pairs, int* ditto, int* detail, bool ditto_pairs) {
  *ditto = add_ditto_slot(block, block->count, name);
  // Returns before *detail is written, so a caller that reuses the variable has to set it to -1
  // first to notice the failure.
  if (*ditto < 0) return false;
  *detail = add_detail_slot(block, block->count, name, layer);
  if (*detail < 0) return false;
  link_ditto_detail(block, *ditto, *detail);
  // With ditto_pairs false the pairs go on the detail alone.
  if (ditto_pairs) set_ditto_attributes(block, *ditto, pairs);
  set_detail_members(block, *detail, members);
  set_detail_attributes(block, *detail, pairs);
  return true;
}

// With root name PLANT, "_points" gives "PLANT_points"; with an empty root name the second text is
// used as it stands.
std::string root_or(const char* suffix, const char* without) {
  return assembly_root_name.empty() ? std::string(without) : assembly_root_name + suffix;
}

}  // namespace

// Turns a MIPTR from the report into a slot index; the first slot with that id wins.
int find_slot_by_id(gco_block* block, int id) {
  for (int i = 0; block && i < block->count; ++i)
    if (block->slots[i].id == id) return i;
  return -1;
}

int add_ditto_slot(gco_block* block, int index, const std::string& name) {
  // Slots are only appended, so index has to equal the current count. Room is made before the slot
  // reference is taken, since growing may move the array.
  if (!block || index != block->count || !room_for_one(block)) return -1;
  // A three by three identity followed by three zeros.
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  gco_slot& s = block->slots[index];
  s.header = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', 'y', 'n');
  // The -1 means no detail yet; link_ditto_detail puts the slot index there.
  s.record = create_ditto(2710, -1, 1.0, identity);
  s.id = 1;
  // Raised before the tag is added, so that the new slot already lies within the block's range
  // when it is addressed by index.
  ++block->count;
  add_tag_attr(block, index, name.c_str());
  return index;
}

int add_detail_slot(gco_block* block, int index, const std::string& name, int layer) {
  if (!block || index != block->count || !room_for_one(block)) return -1;
  gco_slot& s = block->slots[index];
  s.header = create_entity_header(600, GCO_DETAIL, layer, 'm', 'y', 'y', 'g');
  // set_detail_members later puts a filled record in place of this one; a node without members
  // keeps it.
  s.record = create_detail(0);
  s.id = 1;
  ++block->count;
  add_tag_attr(block, index, name.c_str());
  return index;
}

// Returns 1 when linked and 0 when nothing was changed, unlike set_detail_members, where 0 is
// success and -1 failure.
int link_ditto_detail(gco_block* block, int ditto_index, int detail_index) {
  if (!block || ditto_index < 0 || detail_index < 0 || ditto_index >= block->count || detail_index >= block->count)
    return 0;
  gco_slot& s = block->slots[ditto_index];
  if (!s.header || s.header->type != GCO_DITTO || !s.record) return 0;
  static_cast<gco::ditto*>(s.record)->detail_id = detail_index;
  return 1;
}

int set_detail_members(gco_block* block, int detail_index, const std::vector<int>& members) {
  gco_slot* s = gco_slot_at(block, detail_index);
  if (!s || !s->header || s->header->type != GCO_DETAIL) return -1;
  // An empty list counts as success and leaves the present record alone.
  if (members.empty()) return 0;
  std::vector<int32_t> ids(members.begin(), members.end());
  // Created before the old record is freed, so a failed creation leaves the detail as it was.
  gco::detail* d = create_detail(2700, static_cast<int>(ids.size()), ids.data());
  if (!d) return -1;
  auto* old = static_cast<gco::detail*>(s->record);
  free_detail(&old);
  s->record = d;
  // Marks the members as grouped. Later scans and later report nodes pass over them, which keeps
  // an entity from being grouped twice.
  for (int m : members)
    if (gco_slot* ms = gco_slot_at(block, m); ms && ms->header) ms->header->subordinate = 'g';
  return 0;
}

void set_detail_attributes(gco_block* block, int index, const std::vector<std::string>& pairs) {
  set_pairs(block, index, pairs, true);
}

void set_ditto_attributes(gco_block* block, int index, const std::vector<std::string>& pairs) {
  set_pairs(block, index, pairs, false);
}

int check_nfig_file() {
  if (assembly_nfig_path.empty()) {
    progress_debug("NO NFIG File specified\n");
    return 0;
  }
  std::FILE* f = std::fopen(assembly_nfig_path.c_str(), "r");
  if (!f) {
    progress_debug("NO NFIG VALID File specified [%s]\n", assembly_nfig_path.c_str());
    return 0;
  }
  // The file is opened only to see that it can be; Nfig_File opens it again by path.
  std::fclose(f);
  return 1;
}

std::string assembly_root_name_of(gco_block* block) {
  std::string name;
  bool found = false;
  for (int i = 0; block && i < block->count && !found; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id > 0 && s.header && s.header->type == GCO_DESIGN) {
      // Set before the name is read, so the search ends at the first design slot even when that
      // has no name, and the result is then "root".
      found = true;
      if (get_text_attribute(block, i, kMPartName, name) != 0) name.clear();
    }
  }
  if (!found || name.empty()) return "root";
  // "jobs/plant.prt/_pd" loses "/_pd", then ".prt", then the folder, which gives "plant". The
  // suffix has to go first, or "_pd" would be taken as the file name.
  if (name.size() >= 4 && (name.compare(name.size() - 4, 4, "/_pd") == 0 || name.compare(name.size() - 4, 4, "\\_pd") == 0))
    name.erase(name.size() - 4);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  size_t cut = name.rfind('\\');
  if (cut == std::string::npos) cut = name.rfind('/');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void locate_standalone_solids(gco_block* block) {
  progress_debug("Locate standalone Solids\n");
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!standalone(s) || !is_solid(s.header->type)) continue;
    // Appends without clearing; add_required_assembly_structure empties the list before each run.
    standalone_solids.push_back(i);
    progress_debug("Solid GCO Id %d MIPTR %d recorded\n", i, s.id);
  }
}

namespace rezur_structure {

// Adds one ditto and detail pair per usable node of the report. It reads assembly_nfig_path and
// assembly_route_kind, and expects standalone_solids to be filled, so that solids named by nodes
// can be taken off it.
void _processNfigFile(gco_block* block) {
  Nfig_File table(assembly_nfig_path.c_str());
  progress_debug("_processNfigFile start - new nodes count = %d\n", table.getNodeCount());
  const int style = nfig_grouping_style();
  const bool structure = assembly_route_kind == 5;
  for (int k = 0; k < table.getNodeCount(); ++k) {
    const char* name = table.getNodeName(k);
    if (!name || !*name) continue;
    progress_debug("_processNfigFile [%s]\n", name);
    std::vector<std::string> pairs;
    std::vector<int> miptrs;
    table.getNodeAttribs(k, pairs);
    table.getNodeMembers(k, miptrs);
    int ditto = -1, detail = -1;
    // A node without members stands for an external part, so it gets its pair with the attributes
    // on both. remove_empty_dittos later looks at the detail's EXT_ attributes to decide whether
    // the ditto stays.
    if (miptrs.empty()) {
      if (make_node(block, name, 0, {}, pairs, &ditto, &detail, true))
        progress_debug("added new ditto/detail (EXT PART) name [%s] ids [%d/%d]\n", name, ditto, detail);
      continue;
    }
    progress_debug("_processNfigFile heid count [%d]\n", static_cast<int>(miptrs.size()));
    std::vector<int> members;
    for (int m : miptrs) {
      const int idx = find_slot_by_id(block, m);
      // Done before the tests below, so a solid named by a node leaves the leftover list even if
      // it does not become a member. An index of -1 matches no entry.
      standalone_solids.erase(std::remove(standalone_solids.begin(), standalone_solids.end(), idx),
                              standalone_solids.end());
      if (idx < 0) continue;
      const gco_slot& s = block->slots[idx];
      // An entity grouped by an earlier node is 'g' by now, so the first node that lists it keeps
      // it.
      if (!s.header || s.header->subordinate != 'n') continue;
      // For structures, grouping styles other than 2 take solids only; other listed entities stay
      // loose for the later passes.
      if (structure && style != 2 && !is_solid(s.header->type)) continue;
      // A MIPTR listed twice names one member.
      if (std::find(members.begin(), members.end(), idx) == members.end()) members.push_back(idx);
    }
    // When no listed entity qualifies, the node is dropped and no empty detail is made.
    if (members.empty()) continue;
    const char* note = nullptr;
    if (style == 1 && structure) {
      bool has_material = false, zero = false;
      // A single MATERIAL value of 0, with or without quotes, is enough for the first note; no
      // MATERIAL pair at all gives the second. Any other value gives no note.
      for (size_t p = 0; p + 1 < pairs.size(); p += 2)
        if (pairs[p] == "MATERIAL") {
          has_material = true;
          zero = zero || pairs[p + 1] == "0" || pairs[p + 1] == "\"0\"";
        }
      if (has_material && zero)
        note = "Note DETAIL MIPTR %d - Cutting Piece identified, MATERIAL=0\n";
      else if (!has_material)
        note = "Note DETAIL MIPTR %d - Cutting Piece identified, MATERIAL not set\n";
    }
    ditto = add_ditto_slot(block, block->count, name);
    detail = ditto < 0 ? -1 : add_detail_slot(block, block->count, name, 0);
    if (detail < 0) continue;
    link_ditto_detail(block, ditto, detail);
    set_ditto_attributes(block, ditto, pairs);
    progress_debug("added new ditto/detail (SOLID) name [%s] ids [%d/%d]\n", name, ditto, detail);
    set_detail_members(block, detail, members);
    set_detail_attributes(block, detail, pairs);
    // note is itself the format text and takes the node's MIPTR. It is logged only once the pair
    // has been built.
    if (note) progress_info(note, table.getNodeMiptr(k));
  }
  progress_debug("_processNfigFile end\n");
}

}  // namespace rezur_structure

// Runs the node pass without the route kind and file tests of add_required_assembly_structure, so
// the globals it reads have to be set beforehand.
void group_nfig_nodes(gco_block* block) { rezur_structure::_processNfigFile(block); }

void group_standalone_solids(gco_block* block) {
  progress_debug("added new ditto/detail %d SOLID NODES to be added\n", static_cast<int>(standalone_solids.size()));
  if (standalone_solids.empty()) return;
  int ditto = -1, detail = -1;
  // Gathers in one node the solids that no report node named, so it has to follow
  // _processNfigFile. The list is used as it stands, without another test of the flags.
  make_node(block, root_or("_qv_solids", "ungrouped_qv_solids"), 0, standalone_solids, {}, &ditto, &detail, false);
}

void group_points_wireframe_surfaces(gco_block* block) {
  std::vector<int> points, wireframe, layers;
  std::vector<std::pair<int, int>> surfaces;  // (slot index, layer)
  // The scan is finished before any node is added, so the slots appended below are not visited.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!standalone(s)) continue;
    switch (s.header->type) {
      case GCO_POINT: points.push_back(i); break;
      case GCO_CONIC: case GCO_STRING: case GCO_PCURVE: wireframe.push_back(i); break;
      case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_RSURFACE: case GCO_PLANE:
      case GCO_CYLINDER: case GCO_CONE: case GCO_SPHERE: case GCO_TORUS:
        surfaces.emplace_back(i, s.header->layer);
        // Keeps each layer once, in the order first met: surfaces on layers 3, 7 and 3 give two
        // nodes, layer 3 with two members and layer 7 with one.
        if (std::find(layers.begin(), layers.end(), s.header->layer) == layers.end())
          layers.push_back(s.header->layer);
        break;
      default: break;
    }
  }
  const std::vector<std::string> invisible = {"QV_FLAG_INVISABLE_ITEMS", "TRUE"};
  // For structures in grouping style 1, points and wireframe get no node; name_dittos_from_details
  // later flags them 'g'. Surfaces are still grouped.
  const bool lean = assembly_route_kind == 5 && nfig_grouping_style() == 1;
  int ditto = -1, detail = -1;
  if (!lean && !points.empty()) {
    make_node(block, root_or("_points", "ungrouped_points"), 0, points, {}, &ditto, &detail, false);
    if (detail >= 0) set_detail_attributes(block, detail, invisible);
  }
  if (!lean && !wireframe.empty())
    make_node(block, root_or("_wireframe", "ungrouped_wireframe"), 0, wireframe, {}, &ditto, &detail, false);
  for (int layer : layers) {
    std::vector<int> members;
    for (const auto& [index, l] : surfaces)
      if (l == layer) members.push_back(index);
    const std::string suffix = "surfaces_on_layer_" + std::to_string(layer);
    const std::string name = assembly_root_name.empty() ? suffix : assembly_root_name + "_" + suffix;
    // Reset on each turn, because make_node leaves it alone when the ditto cannot be added; the
    // attributes would otherwise go on the detail of the previous layer.
    detail = -1;
    make_node(block, name, 0, members, {}, &ditto, &detail, false);
    if (detail >= 0) set_detail_attributes(block, detail, invisible);
  }
}

void remove_empty_dittos(gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!standalone(s) || s.header->type != GCO_DITTO) continue;
    const int d = ditto_detail(block, i);
    if (d < 0) continue;
    const auto* det = static_cast<const gco::detail*>(block->slots[d].record);
    const attributes* list = slot_attributes(block, d);
    // A detail without an attribute list keeps its ditto, since nothing shows whether it stands
    // for an external part.
    if (det->num_ents > 0 || !list) continue;
    // These two names mark a node whose geometry lies outside the block, so having no members is
    // normal for it.
    if (has_attribute_named(list, "EXT_GCO_FILE") || has_attribute_named(list, "EXT_REF_PART")) continue;
    auto* rec = static_cast<gco::ditto*>(s.record);
    free_ditto(&rec);
    s.record = nullptr;
    // The slot is blanked and not taken out, which keeps the indexes of later slots valid. The
    // detail itself is left in place.
    s.header->type = 0;
    s.id = 0;
  }
}

void name_dittos_from_details(gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header) continue;
    if (s.header->type != GCO_DITTO) {
      // Besides naming dittos, this pass flags all remaining loose entities of other types as
      // grouped. It therefore has to come last: after it, the standalone scans would find only
      // dittos.
      if (s.id >= 0 && s.header->subordinate == 'n') s.header->subordinate = 'g';
      continue;
    }
    std::string tag;
    // A ditto that already has a name keeps it; otherwise tag is filled again from the detail
    // below.
    if (get_tag_attr(block, i, tag) == 0 && !tag.empty()) continue;
    const int d = ditto_detail(block, i);
    if (d < 0 || !slot_attributes(block, d) || get_tag_attr(block, d, tag) != 0) continue;
    progress_debug("Adding Detail name [%s] to ditto (%d)\n", tag.c_str(), i);
    add_tag_attr(block, i, tag.c_str());
  }
}

int add_required_assembly_structure(gco_block* block, const char* nfig_path, int route_kind, int solid_library) {
  assembly_solid_library = solid_library;
  assembly_root_name.clear();
  progress_info("%s\n", std::string(31, '-').c_str());
  progress_info("Add required assembly structure\n");
  standalone_solids.clear();
  if (block) {
    assembly_root_name = assembly_root_name_of(block);
    assembly_route_kind = route_kind;
    // The root name, route kind and path are all set before the passes run, because the node names
    // and the grouping rules depend on them.
    assembly_nfig_path = nfig_path ? nfig_path : "";
    const bool nfig = check_nfig_file() == 1;
    locate_standalone_solids(block);
    const int style = nfig_grouping_style();
    // Kinds 4 and 5 use the report in any style, kind 3 in style 1 only. For the other kinds all
    // loose solids go to the leftover node.
    if (nfig && (route_kind == 4 || route_kind == 5 || (route_kind == 3 && style == 1)))
      rezur_structure::_processNfigFile(block);
    group_standalone_solids(block);
    group_points_wireframe_surfaces(block);
    remove_empty_dittos(block);
    if (route_kind == 4 || route_kind == 5) name_dittos_from_details(block);
  }
  progress_info("All required assembly structure added\n");
  progress_info("%s\n", std::string(37, '-').c_str());
  return 1;
}
