/*
 * Works out which entities a model view shows from the bit mask stored on it, and writes them to
 * the JT part. The walk starts at the root entities, or at the ditto whose detail holds the view,
 * and descends through nested dittos. It fills three parallel lists of item, holding ditto and
 * ditto path, and a status that starts at 1 and drops to 0 once something counts as hidden. Only
 * with status 0 does the writer go on, adding faces, edges and wires to the design group and
 * associating dittos as instances.
 */
#include "jt/pmi/view_visibility.h"

#include <cstdlib>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/model_views.h"
#include "jt/pmi/reference_paths.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kRelatedFacesCode = 30304;

int limit() { return jt_run.initial_entity_count; }
// Slot numbers come from records and may point anywhere, so the helpers below pass through this
// check before they read a header.
bool live(gco_slot* slots, int id) { return id >= 0 && id < limit() && slots[id].header; }
int type_of(gco_slot* slots, int id) { return live(slots, id) ? slots[id].header->type : -1; }
char visible_flag(gco_slot* slots, int id) { return live(slots, id) ? slots[id].header->visible : 0; }

// Follows ditto to detail and returns null if either slot is not live, has another type or lacks
// its record. Callers can then use ent_ids without checking the chain again.
const gco::detail* detail_of_ditto(gco_slot* slots, int ditto) {
  if (type_of(slots, ditto) != GCO_DITTO || !slots[ditto].record) return nullptr;
  const int d = static_cast<const gco::ditto*>(slots[ditto].record)->detail_id;
  if (type_of(slots, d) != GCO_DETAIL || !slots[d].record) return nullptr;
  return static_cast<const gco::detail*>(slots[d].record);
}
int detail_id_of(gco_slot* slots, int ditto) {
  return detail_of_ditto(slots, ditto) ? static_cast<const gco::ditto*>(slots[ditto].record)->detail_id : -1;
}

struct mask {
  int n = 0;
  const unsigned char* bits = nullptr;
  // The highest bit of a byte comes first: bit 10 is in byte 1, shifted down by 5. A number
  // outside the mask reads as not set.
  bool set(int b) const { return b >= 0 && b < n && (bits[b / 8] >> (7 - b % 8) & 1); }
};

// The bit that speaks for id, or -1: an entity past the mask counts only as a ditto whose
// detail the mask covers.
int bit_for(gco_slot* slots, int id, const mask& m) {
  if (id < m.n) return id;
  if (type_of(slots, id) != GCO_DITTO) return -1;
  // With a mask of 8 bits, a ditto in slot 8 that places detail 4 is judged by bit 4.
  const int d = detail_id_of(slots, id);
  return d >= 0 && d < m.n ? d : -1;
}

std::string tag(gco_slot* slots, int ditto) {
  const int d = detail_id_of(slots, ditto);
  if (d < 0) return "";
  gco_block view;
  // Wraps the caller's slots in a temporary block, because get_tag_attr takes a block.
  view.slots = slots;
  view.count = limit();
  view.fixed = 1;
  std::string t;
  if (get_tag_attr(&view, d, t) != 0) t.clear();
  // The slots still belong to the caller, so the temporary block lets go of them before it ends.
  view.slots = nullptr;
  return t;
}

bool on_chain(const std::vector<int>& chain, int id) {
  for (int c : chain)
    if (c == id) return true;
  return false;
}

// Searches depth first and stops at the first member whose model flag is 'y'; the view's mask
// plays no part. A ditto with that flag counts without a look at its contents, and one without it
// is searched in turn.
int visible_child(gco_slot* slots, int ditto, std::vector<int>& chain) {
  const gco::detail* d = detail_of_ditto(slots, ditto);
  if (!d) return 0;
  if (on_chain(chain, ditto)) {
    progress_error("Error - ditto %d instances a detail that holds it: cycle not entered\n", ditto);
    return 0;
  }
  // The chain holds only the dittos now being entered. Popping on the way out lets two sibling
  // dittos share a detail, while one nested in itself is still caught.
  chain.push_back(ditto);
  int found = 0;
  for (int k = 0; k < d->num_ents && !found; ++k) {
    const int m = d->ent_ids[k];
    if (!live(slots, m)) continue;
    if (visible_flag(slots, m) == 'y') {
      progress_info("VIEW - (child node %d is visible) in detail %d - CHILD IS VISIBLE\n", m, detail_id_of(slots, ditto));
      found = 1;
    } else if (type_of(slots, m) == GCO_DITTO && visible_child(slots, m, chain)) {
      found = 1;
    }
  }
  chain.pop_back();
  return found;
}

// Walks the detail of one shown ditto and appends what it shows to out. A leaf, whose detail holds
// no ditto, gives the ditto itself if no member was found hidden, otherwise its shown members. A
// detail with nested dittos adds nothing of its own, only what those dittos add. The status is
// only ever lowered to 0 here, so findings of other branches survive.
void collect_ditto(gco_slot* slots, int g, const mask& mk, view_geometry& out, std::vector<int>& path, int* status,
                   int holder) {
  const gco::detail* D = detail_of_ditto(slots, g);
  if (!D) return;
  if (on_chain(path, slots[g].id)) {
    progress_error("Error - ditto %d instances a detail that holds it: cycle not entered\n", g);
    return;
  }
  // The path holds entity ids, not slot numbers, and must be popped before returning because the
  // siblings reuse the vector.
  path.push_back(slots[g].id);
  const int did = detail_id_of(slots, g);
  const std::string name = tag(slots, g);
  bool leaf = true;
  for (int k = 0; k < D->num_ents; ++k)
    if (type_of(slots, D->ent_ids[k]) == GCO_DITTO) leaf = false;
  bool all_visible = true;
  std::vector<int> shown;
  for (int k = 0; k < D->num_ents; ++k) {
    const int m = D->ent_ids[k];
    if (!live(slots, m)) continue;
    const int b = bit_for(slots, m, mk);
    // A member without a bit, or of a type gcoTypeName doesn't know, is passed over. It neither
    // hides the view nor stops the ditto from counting as wholly visible.
    if (b < 0) continue;
    int valid = 0;
    const int t = type_of(slots, m);
    const char* tn = gcoTypeName(t, &valid);
    if (!valid) continue;
    bool visible = mk.set(b);
    // Under this option the detail's own bit overrules a clear bit of a member, so a shown leaf
    // stays one instance instead of breaking up into members.
    if (jt_options.view_part_mixed_vis && leaf && !visible && mk.set(did)) {
      progress_info("LEAF-DETAIL %d VISIBLE But Child Item %d NOT-VISIBLE IN VIEW - Make Visible!\n", did, m);
      visible = true;
    }
    if (!visible) {
      if (t != GCO_DITTO)
        progress_info("DITTO GCO_ID %d DETAIL %d (%s) Item GCO_ID %d type %s is NOT visible in view\n", g, did,
                      name.c_str(), m, tn);
      // A member the model hides anyway is no difference made by the view, so it leaves the status
      // alone. The exception is a ditto with a visible descendant, if the option asks for that
      // search.
      if (visible_flag(slots, m) == 'y') {
        progress_info("VIEW - node visibility check %d - IS VISIBLE\n", m);
        *status = 0;
      } else if (jt_options.view_child_check_visible && hasVisibleChild(slots, m)) {
        *status = 0;
      }
      // Cleared even when the status is untouched: the ditto can't stand for its whole detail once
      // a member is missing.
      all_visible = false;
      continue;
    }
    if (t == GCO_DITTO) {
      collect_ditto(slots, m, mk, out, path, status, holder);
    } else {
      progress_info("DITTO GCO_ID %d DETAIL %d (%s) Item GCO_ID %d type %s is visible in view\n", g, did, name.c_str(),
                    m, tn);
      shown.push_back(m);
    }
  }
  if (leaf) {
    // An empty detail counts as wholly visible and yields the ditto.
    const std::vector<int> entries = all_visible ? std::vector<int>{g} : shown;
    for (int e : entries) {
      // The three lists share one index, so an entry must always be added to all of them together.
      out.items.push_back(e);
      out.dittos.push_back(holder);
      out.paths.push_back(path);
    }
  }
  path.pop_back();
}

// The caller owns the new reference and must unref it after use.
JtkPMIReference* reference(int id, int type) {
  JtkPMIReference* r = JtkEntityFactory::createPMIReference();
  r->setEntityId(id);
  r->setEntityType(type);
  return r;
}

// Keeps the id of the first part seen, and later calls return it whichever part they pass. Only
// debug lines use it.
int g_first_part = -1;
int first_part(JtkUnitHierarchy* part) {
  if (g_first_part < 0 && part) g_first_part = part->getId();
  return g_first_part;
}

}  // namespace

// Serves as a filter as well as a name table: the walks skip a type that sets valid to 0. Type 36
// gives "DITTO" and 1, type 5 gives "INVALID" and 0.
const char* gcoTypeName(int type, int* valid) {
  const char* name = nullptr;
  switch (type) {
    case 2: name = "CONIC"; break;
    case 3: name = "STRING"; break;
    case 6: name = "PCURVE"; break;
    case 7: name = "PSURFACE"; break;
    case 8: name = "TCYLINDER"; break;
    case 9: name = "SREVOLUTION"; break;
    case 10: name = "RSURFACE"; break;
    case 24: name = "EDGE"; break;
    case 25: name = "FACE"; break;
    case 26: name = "BREPSOL"; break;
    case 27: name = "OPENSOL"; break;
    case 31: name = "CYLINDER"; break;
    case 32: name = "CONE"; break;
    case 33: name = "SPHERE"; break;
    case 34: name = "TORUS"; break;
    case 36: name = "DITTO"; break;
    default: break;
  }
  if (valid) *valid = name != nullptr;
  return name ? name : "INVALID";
}

int hasVisibleChild(gco_slot* slots, int ditto) {
  std::vector<int> chain;
  return visible_child(slots, ditto, chain);
}

// Reads the comma-separated face ids from the first matching text attribute and ignores later
// ones. The set drops duplicates and sorts, so faces are handled in rising order.
std::set<int> getCaptureRelatedFaces(gco_slot* slots, int surface) {
  std::set<int> faces;
  if (!live(slots, surface) || !slots[surface].attrs) return faces;
  const attributes* list = slots[surface].attrs;
  for (int i = 0; list->items && i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != kRelatedFacesCode || a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) continue;
    const std::string text = a.values[0].t;
    size_t at = 0;
    while (at <= text.size()) {
      const size_t comma = text.find(',', at);
      const std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // Empty pieces, as after a trailing comma, are dropped; a piece that does not begin with a
      // number becomes 0.
      if (!piece.empty()) faces.insert(std::atoi(piece.c_str()));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    break;
  }
  return faces;
}

void collectVisibleViewGeometry(JtkUnitHierarchy*, gco_slot* slots, int view, view_geometry& out, int* status) {
  progress_debug("gco ents (original) [%d]\n", limit());
  *status = 1;
  // A view without attributes hides nothing, so the status stays 1.
  if (!live(slots, view) || !slots[view].attrs || !slots[view].attrs->items) return;
  progress_debug("View 3D id [%d]\n", view);
  const attributes* list = slots[view].attrs;
  // Root items are gathered apart so that they can go ahead of the ditto entries at the end. The
  // ditto entries go straight into out, which may therefore hold some even with status 1; read it
  // only when the status is 0.
  view_geometry local;
  for (int a = 0; a < list->count; ++a) {
    const attribute& at = list->items[a];
    // Value 0 holds the number of bits and value 1 the bits themselves.
    if (at.code != ATTR_CODE_BITMASK || !at.values || at.count < 2 || !at.values[1].bits || at.values[0].i < 0) continue;
    const mask mk{at.values[0].i, at.values[1].bits};
    std::vector<int> path;
    if (slots[view].header->subordinate == 'n') {
      for (int i = 0; i < limit(); ++i) {
        // Subordinate entities are skipped here because the walk reaches them through the dittos
        // that place their detail.
        if (!slots[i].header || slots[i].header->subordinate != 'n') continue;
        const int b = bit_for(slots, i, mk);
        if (b < 0) continue;
        int valid = 0;
        const char* tn = gcoTypeName(slots[i].header->type, &valid);
        if (!valid) continue;
        // At the root a clear bit is enough to set the status to 0; the model's own flag is not
        // asked, unlike for members of a detail.
        if (!mk.set(b)) {
          *status = 0;
        } else if (slots[i].header->type != GCO_DITTO) {
          progress_debug("GCO_ID %d type %s on root node is visible in view %d\n", i, tn, view);
          local.items.push_back(i);
          // Holder 0 marks an item that needs no instance lookup.
          local.dittos.push_back(0);
          local.paths.emplace_back();
        } else {
          collect_ditto(slots, i, mk, out, path, status, 0);
        }
      }
    } else {
      // A view inside a detail shows only that detail, so the walk takes the first ditto whose
      // detail lists the view and stops. That ditto is recorded as holder for everything found
      // below it.
      for (int g = 0; g < limit(); ++g) {
        const gco::detail* d = detail_of_ditto(slots, g);
        if (!d) continue;
        bool holds = false;
        for (int k = 0; k < d->num_ents && !holds; ++k) holds = d->ent_ids[k] == view && type_of(slots, view) == GCO_VIEW_3D;
        if (!holds) continue;
        collect_ditto(slots, g, mk, out, path, status, g);
        break;
      }
    }
  }
  if (*status == 0) {
    out.items.insert(out.items.begin(), local.items.begin(), local.items.end());
    out.dittos.insert(out.dittos.begin(), local.dittos.begin(), local.dittos.end());
    out.paths.insert(out.paths.begin(), local.paths.begin(), local.paths.end());
  }
}

void associateFaceToModelView(JtkUnitHierarchy*, int face, int view_id, JtkPMIDesignGroup* group, const char* path) {
  if (path && *path)
    progress_debug("associateFaceToModelView --- face %d model View %d path %s\n", face, view_id, path);
  else
    progress_debug("associateFaceToModelView --- face %d model View %d\n", face, view_id);
  // Without a group the call only logs, which lets the caller pass null when the group id was not
  // found.
  if (!group) return;
  JtkPMIReference* r = reference(face, 49);
  const std::string p = path ? path : "";
  r->setPath(JtkString(p.c_str(), static_cast<int>(p.size())));
  if (group->addEntity(r, 14) != 1) progress_error("Error adding face %d to model View %d\n", face, view_id);
  r->unref();
}

void associateEdgeToModelView(JtkUnitHierarchy* part, int edge, int view_id, JtkPMIDesignGroup* group) {
  progress_debug("associateEdgeToModelView --- part %d edge %d model View %d\n", first_part(part), edge, view_id);
  if (!group) return;
  JtkPMIReference* r = reference(edge, 48);
  group->addEntity(r, 14);
  r->unref();
}

void associateWireToModelView(JtkUnitHierarchy* part, int curve, int view_id, JtkPMIDesignGroup* group) {
  progress_debug("associateWireToModelView --- part %d wire %d model View %d\n", first_part(part), curve, view_id);
  if (!group) return;
  JtkPMIReference* r = reference(curve, 52);
  group->addEntity(r, 14);
  r->unref();
}

// Leaves 1 in r when nothing is hidden and nothing was written, 0 when at least one instance was
// associated with the view, and -1 when something is hidden but no instance was associated. The
// return value is 0 in each case.
int associateViewGeometry(JtkUnitHierarchy* part, int view_id, int group_id, int view_slot, JtkPMIModelView*,
                          gco_slot* slots, int* r) {
  const int gi = findPMIEntityIndex(part, group_id);
  JtkPMIEntity* ge = gi < 0 ? nullptr : part->getPMIEntity(JtkPMI_ENTITY, gi);
  // The id could belong to another kind of PMI entity, so the type is checked before the cast.
  auto* group = ge && ge->getCadType() == JtkPMI_DESIGN_GROUP ? static_cast<JtkPMIDesignGroup*>(ge) : nullptr;
  view_geometry geo;
  int status = 1;
  collectVisibleViewGeometry(part, slots, view_slot, geo, &status);
  *r = status;
  if (status != 0) return 0;
  status = -1;
  progress_info("View 3d geom count [%d]\n", static_cast<int>(geo.items.size()));
  if (geo.items.empty()) progress_info("View 3d - has no related GEOM\n");
  gco_block block;
  // Borrows the slots for addDittoPathLinks; they are detached again after the loop.
  block.slots = slots;
  block.count = limit();
  block.fixed = 1;
  for (size_t k = 0; k < geo.items.size(); ++k) {
    const int item = geo.items[k];
    const int holder = geo.dittos[k];
    JtkHierarchy* instance = holder >= 1 ? findNodeInSubAssembly(part, holder) : nullptr;
    if (item < 0 || item >= limit() || !slots[item].header) {
      progress_warn("Capture Geom Id out of gco block range [%d]\n", item);
      continue;
    }
    const int type = slots[item].header->type;
    progress_debug("Processing gco_id %d he_id %d type %d - ditto id %d\n", item, slots[item].id, type, holder);
    switch (type) {
      case 2:
      case 3:
      case 6: associateWireToModelView(part, item, view_id, group); break;
      case 7: case 8: case 9: case 10: case 31: case 32: case 33: case 34:
        // A surface stands for the faces named in its attribute. A face id that is not mapped to a
        // node is left out.
        for (int f : getCaptureRelatedFaces(slots, item)) {
          progress_info("surface [%d] has a related face cad id [%d]\n", item, f);
          int node = 0;
          if (jt_run.part_mapping && jt_run.part_mapping->getBForA(f, node)) {
            std::string chain;
            getNgidChainToNode(node, chain);
            associateFaceToModelView(part, f, view_id, group, chain.c_str());
          }
        }
        break;
      case 24: associateEdgeToModelView(part, item, view_id, group); break;
      case 25: {
        const int h = slots[item].id;
        int node = 0;
        if (jt_run.part_mapping && jt_run.part_mapping->getBForA(h, node)) {
          std::string chain;
          getNgidChainToNode(node, chain);
          associateFaceToModelView(part, h, view_id, group, chain.c_str());
        }
        break;
      }
      case 26:
      case 27: {
        progress_debug("Adding visible SOLID gco id %d he_id %d ditto_id %d to model view %d\n", item, slots[item].id,
                       holder, view_id);
        std::string chain;
        // The path from the root is needed only for a solid below a holding ditto; a root solid's
        // faces get none.
        if (instance) getNgidChainFromRoot(instance, chain);
        const auto* s = static_cast<const gco::bsolid*>(slots[item].record);
        // A solid without a record has no faces to add, and face slots out of range are skipped.
        const int n = s ? bsolid_face_count(s) : 0;
        for (int f = 0; f < n; ++f) {
          const int face = s->faceid[f];
          if (face < 0 || face >= limit()) continue;
          associateFaceToModelView(part, slots[face].id, view_id, group, chain.empty() ? nullptr : chain.c_str());
        }
        break;
      }
      case 36: {
        const std::string t = tag(slots, item);
        if (!t.empty())
          progress_info("Adding visible DITTO gco id %d (%s) he_id %d ditto_id %d to model view %d\n", item, t.c_str(),
                        slots[item].id, holder, view_id);
        JtkPMIReference* src = reference(item, 55);
        // Links along the ditto path tell apart occurrences of the same detail in different
        // places.
        addDittoPathLinks(&block, static_cast<int>(geo.paths[k].size()), geo.paths[k].data(), part, src);
        JtkPMIReference* dst = reference(view_id, 98);
        // One success is enough for 0; a later failure logs an error but does not take it back.
        if (part->addPMIAssociation(99, src, dst) == 1)
          status = 0;
        else
          progress_error("Error associating Part Instance to Model View\n");
        src->unref();
        dst->unref();
        break;
      }
      default: progress_debug("Default clause when processing DG - entity %d type %d \n", item, type); break;
    }
  }
  block.slots = nullptr;
  // An empty group gets no association, as when the view shows only whole instances.
  if (group && group->numEntities() > 0) {
    JtkPMIReference* src = reference(group_id, 31);
    JtkPMIReference* dst = reference(view_id, 98);
    if (part->addPMIAssociation(10, src, dst) != 1) progress_error("Error associating design group to Model View\n");
    src->unref();
    dst->unref();
  }
  *r = status;
  return 0;
}
