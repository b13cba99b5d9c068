/*
 * Carries entity attributes over to JT nodes. Ordinary attributes become node properties at once,
 * while design attributes naming selection sets are collected in the run's list and written later
 * as groups. The design entity must therefore have passed through write_node_properties before
 * export_selection_sets reads the list.
 */
#include "jt/structure/jt_properties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "jt/pmi/reference_paths.h"
#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"

namespace {

// A selection set named by a design attribute: its number follows "SELECTION_SET".
void add_selection_set(const attribute& a, const std::string& text) {
  const char* at = std::strstr(a.name, "SELECTION_SET");
  if (!at || text.empty()) return;
  SelectionSetList& list = make_selection_set_list();
  // The first attribute with a given text wins; a later one does not change the set's number.
  if (list.findSetByName(text.c_str()) >= 0) return;
  const int position = list.addSet(text.c_str());
  // Reads the digits right after the marker: "X_SELECTION_SET12_A" gives 12, and no digits give 0.
  list.setNumber(position, std::atoi(at + std::strlen("SELECTION_SET")));
}

}  // namespace

int write_node_properties(gco_block* block, int gco_id, JtkHierarchy* node) {
  if (!node || !block) return 0;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->attrs || !s->attrs->items) return 0;
  const bool design = s->header && s->header->type == GCO_DESIGN;
  int written = 0;
  for (int i = 0; i < s->attrs->count; ++i) {
    const attribute& a = s->attrs->items[i];
    const std::string text = attribute_value_text(a);
    // Only a design entity defines sets; on other entities such a name is treated like any other
    // attribute.
    if (design && std::strstr(a.name, "SELECTION_SET")) {
      add_selection_set(a, text);
      continue;
    }
    if (!a.name[0] || is_known_attribute(a.name)) continue;
    if (node->addProperty(JtkString(a.name), JtkString(text.c_str(), static_cast<int>(text.size()))))
      ++written;
  }
  return written;
}

int export_selection_sets(JtkUnitHierarchy* node) {
  SelectionSetList* list = selection_set_list();
  if (!list || !node) return 0;
  int made = 0;
  for (int k = 0; k < list->count(); ++k) {
    JtkPMIEntity* group = JtkEntityFactory::createPMI(146, node);
    // Stopping here leaves the groups already made on the node.
    if (!group) return -1;
    group->setId(++jt_run.running_pmi_id);
    group->setName(JtkString(list->getName(k)));
    ++made;
    // The first call, with null arrays, only asks for the member count; the second fills arrays of
    // that size. A set without members still keeps its group.
    const int n = list->getMembers(1, k, nullptr, nullptr, nullptr);
    if (n <= 0) continue;
    std::vector<int> ids(n), kinds(n), nodes(n);
    list->getMembers(0, k, ids.data(), kinds.data(), nodes.data());
    for (int m = 0; m < n; ++m) {
      JtkPMIReference* from = JtkEntityFactory::createPMIReference();
      JtkPMIReference* to = JtkEntityFactory::createPMIReference();
      if (!from || !to) return -1;
      from->setEntityId(group->getId());
      from->setEntityType(31);
      setReferenceToNode(node->getId(), from);
      to->setEntityId(ids[m]);
      to->setEntityType(kinds[m]);
      setReferenceToNode(nodes[m], to);
      node->addPMIAssociation(14, from, to);
      // Gives up the references held from creation, once the association has been added.
      from->unref();
      to->unref();
    }
  }
  return made;
}
