/*
 * Finds nodes of the JT product tree by id and describes the way to them as an entity list, as
 * NGID chain text or as links of a reference. Paths are gathered from the node upwards through its
 * parents and then reversed, so they read from the top down. Lookups by id alone start at
 * jt_run.root and fail while it is not set. A path list handed out belongs to the caller, who
 * releases it with unref, as the functions here do with the lists they request for themselves.
 */
#include "jt/pmi/reference_paths.h"

#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "jt/geometry/jt_run_tables.h"
#include "platform/jt/jtk.h"

namespace {

// The text of a toolkit string, tested for UTF-8; a name that is not is used as it is.
std::string checked_text(const JtkString& s, const char* complaint) {
  std::string out;
  // The string is copied before its toolkit memory is released; a null one gives an empty text.
  if (char* t = s.getString()) {
    out = t;
    JtkEntityFactory::deleteMemory(t);
  }
  if (!s.isUTF8Encoded()) progress_info("%s", complaint);
  return out;
}

std::string node_name(const JtkHierarchy* node, const char* complaint) {
  JtkString name;
  node->getName(name);
  return checked_text(name, complaint);
}

void check_file_name(const JtkHierarchy* node) {
  JtkString name;
  node->getFileName(name);
  checked_text(name, "File Name of current node is NOT UTF8 encoded \n");
}

JtkAssembly* as_assembly(JtkHierarchy* node) {
  // The type test has to come before the cast, since only assemblies have children to walk;
  // instances and parts give null.
  return node && node->typeID() == JtkASSEMBLY ? static_cast<JtkAssembly*>(node) : nullptr;
}

// The nodes from node up to the top of its tree, node first.
std::vector<JtkHierarchy*> up_to_top(JtkHierarchy* node) {
  std::vector<JtkHierarchy*> chain;
  for (JtkHierarchy* n = node; n; n = n->getParent()) chain.push_back(n);
  return chain;
}

// A path list of nodes (given bottom up), made top down.
JtkEntityList* list_top_down(const std::vector<JtkHierarchy*>& bottom_up, size_t count) {
  JtkEntityList* list = JtkEntityFactory::createEntityList(static_cast<int>(count));
  if (!list) return nullptr;
  // Counts down from count - 1 to 0 without the unsigned index wrapping. For the chain part, sub,
  // top and a count of 2, the list is sub, part; a count of 0 leaves it empty.
  for (size_t k = count; k-- > 0;) list->append(bottom_up[k]);
  return list;
}

JtkHierarchy* find_from_root(int id) {
  JtkHierarchy* found = nullptr;
  if (!jt_run.root || !findNodeById(jt_run.root, id, &found)) return nullptr;
  return found;
}

// The live DITTO slot with the he_id, or -1.
int ditto_of_he_id(gco_block* block, int he_id) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // The test for s.id >= 0 keeps a negative he_id from matching a slot with a negative id. The
    // result is the slot's index, not its he_id.
    if (s.id == he_id && s.id >= 0 && s.header && s.header->type == GCO_DITTO) return i;
  }
  return -1;
}

}  // namespace

// The index counts among entities of kind JtkPMI_ENTITY, so it fits getPMIEntity only with that
// same kind. With duplicate ids the first one wins.
int findPMIEntityIndex(JtkUnitHierarchy* node, int pmi_id) {
  const int n = node ? node->numPMIEntities(JtkPMI_ENTITY) : 0;
  for (int i = 0; i < n; ++i) {
    JtkPMIEntity* e = node->getPMIEntity(JtkPMI_ENTITY, i);
    if (!e || e->getId() != pmi_id) continue;
    progress_debug("Found PMI entity id %d index %d\n", pmi_id, i);
    return i;
  }
  progress_debug("Cant find PMI entity id %d \n", pmi_id);
  return -1;
}

// Searches depth first, the start node before its children. *found is written only on a hit, so
// callers set it to null beforehand.
int findNodeById(JtkHierarchy* start, int id, JtkHierarchy** found) {
  if (!start) return 0;
  node_name(start, "Name of current node is NOT UTF8 encoded \n");
  if (start->getId() == id) {
    *found = start;
    return 1;
  }
  JtkAssembly* assembly = as_assembly(start);
  return assembly ? findNodeInChildren(assembly, id, found) : 0;
}

int findNodeInChildren(JtkAssembly* assembly, int id, JtkHierarchy** found) {
  const int n = assembly ? assembly->numChildren() : 0;
  // A child and everything below it are searched before its next sibling, so with duplicate ids
  // the first in this order is returned.
  for (int i = 0; i < n; ++i) {
    JtkHierarchy* child = assembly->getChild(i);
    if (!child) continue;
    node_name(child, "Name of component is NOT UTF8 encoded \n");
    if (child->getId() == id) {
      *found = child;
      return 1;
    }
    if (JtkAssembly* sub = as_assembly(child))
      if (findNodeInChildren(sub, id, found)) return 1;
  }
  return 0;
}

int getPathFromRoot(JtkHierarchy* node, JtkEntityList** path) {
  *path = nullptr;
  if (!node) return 0;
  // The chain holds at least the node itself, so size() - 1 cannot wrap. Leaving out the last
  // entry drops the top node, and the path to the top node itself is an empty list.
  const std::vector<JtkHierarchy*> chain = up_to_top(node);
  *path = list_top_down(chain, chain.size() - 1);
  return *path ? 1 : 0;
}

int getPathBetween(JtkHierarchy* upper, JtkHierarchy* lower, JtkEntityList** path) {
  *path = nullptr;
  if (!upper || !lower) return 0;
  const std::vector<JtkHierarchy*> from_lower = up_to_top(lower);
  // A node above another always has a shorter chain to the top, so an equal or longer one rules
  // out a path before any comparison.
  if (up_to_top(upper).size() >= from_lower.size()) {
    progress_info("No path to node is possible\n");
    return 0;
  }
  // Starts at 1 because index 0 is the lower node itself. The list takes the k nodes below upper:
  // it ends with lower and does not contain upper. An upper node in another branch is not met and
  // gives 0.
  for (size_t k = 1; k < from_lower.size(); ++k)
    if (from_lower[k] == upper) {
      *path = list_top_down(from_lower, k);
      return *path ? 1 : 0;
    }
  return 0;
}

int makeNgidChain(JtkEntityList* path, std::string& chain) {
  chain.clear();
  if (!path) return 0;
  // The doubled backslash writes a visible backslash and a zero into the text, not a null
  // character, so the chain stays one ordinary string.
  chain = "$$NGID<chain>=\"JT_PROP_NAME\"\\0";
  const int n = path->size();
  for (int i = 0; i < n; ++i) {
    JtkEntity* e = (*path)[i];
    if (!e) continue;
    const int type = e->typeID();
    if (type != JtkASSEMBLY && type != JtkPART && type != JtkINSTANCE) continue;
    auto* node = static_cast<JtkHierarchy*>(e);
    int kind = type;
    // An instance takes its ending from the node it stands for, but its name, index and id are its
    // own. An instance of a part, named Bolt with index 2 and id 17, gives "Bolt.part;2;17:" and
    // the separator.
    if (type == JtkINSTANCE) {
      JtkHierarchy* of = static_cast<JtkInstance*>(node)->getInstancedNode();
      kind = of ? of->typeID() : 0;
    }
    if (kind != JtkASSEMBLY && kind != JtkPART) continue;
    chain += node_name(node, "Name of current node is NOT UTF8 encoded \n");
    chain += kind == JtkASSEMBLY ? ".asm;" : ".part;";
    chain += std::to_string(node->getNodeIndex()) + ";" + std::to_string(node->getId()) + ":\\0";
  }
  chain += "\\0";
  return 1;
}

int getNgidChainFromRoot(JtkHierarchy* node, std::string& chain) {
  JtkEntityList* path = nullptr;
  chain.clear();
  if (!getPathFromRoot(node, &path)) return 0;
  const int made = makeNgidChain(path, chain);
  // The list was made only for this call; the chain holds copies of the names, so it can be
  // released here.
  path->unref();
  return made;
}

int getRootPathToNode(int id, JtkEntityList** path) {
  *path = nullptr;
  JtkHierarchy* node = find_from_root(id);
  return node ? getPathFromRoot(node, path) : 0;
}

int getNgidChainToNode(int id, std::string& chain) {
  chain.clear();
  JtkHierarchy* node = find_from_root(id);
  if (!node || !getNgidChainFromRoot(node, chain)) return 0;
  progress_debug("Path from ROOT to Part ID %d is \"%s\" \n", id, chain.c_str());
  return 1;
}

int setReferenceToNode(int id, JtkReference* reference) {
  JtkEntityList* path = nullptr;
  if (!reference || !getRootPathToNode(id, &path)) return 0;
  setReferencePath(path, reference);
  path->unref();
  return 1;
}

int getNgidChainBetween(int upper_id, int lower_id, std::string& chain) {
  chain.clear();
  JtkHierarchy* upper = find_from_root(upper_id);
  JtkHierarchy* lower = upper ? find_from_root(lower_id) : nullptr;
  // -1 means that one of the nodes was not found. The 1 at the end is returned even when no path
  // lies between them, and the chain is then empty.
  if (!upper || !lower) return -1;
  JtkEntityList* path = nullptr;
  if (getPathBetween(upper, lower, &path)) {
    if (path->size() > 0) {
      makeNgidChain(path, chain);
      progress_debug("Path from Part ID %d to Part ID %d is \"%s\" \n", upper_id, lower_id, chain.c_str());
    }
    path->unref();
  }
  return 1;
}

int setReferencePath(JtkEntityList* path, JtkReference* reference) {
  if (!path || !reference) return 0;
  const int n = path->size();
  // Stops at the first link that fails; links added before it stay in the reference. The entries
  // must be hierarchy nodes, because they are cast without a type test.
  for (int i = 0; i < n; ++i) {
    JtkEntity* e = (*path)[i];
    JtkReferenceLink* link = nullptr;
    if (!e || !reference->addLink(link) || !link || !link->setNode(static_cast<JtkHierarchy*>(e))) return 0;
  }
  return 1;
}

JtkHierarchy* findNodeInSubAssembly(JtkHierarchy* start, int id) {
  if (!start) return nullptr;
  const std::string name = node_name(start, "Name of sub assembly node is NOT UTF8 encoded \n");
  JtkHierarchy* found = findNodeInSubtree(start, id, 0);
  if (found)
    progress_debug("Found Node %p Id %d in sub-assembly node : %s\n", static_cast<void*>(found), id, name.c_str());
  else
    progress_debug("Unable to find Id %d in sub-assembly node : %s\n", id, name.c_str());
  return found;
}

// Works in turn with findNodeInSubtreeChildren: this one tests the node itself, the other passes
// each child back here. The result is the first match, depth first.
JtkHierarchy* findNodeInSubtree(JtkHierarchy* node, int id, int depth) {
  if (!node) return nullptr;
  node_name(node, "Name of current node is NOT UTF8 encoded \n");
  check_file_name(node);
  if (node->getId() == id) return node;
  JtkAssembly* assembly = as_assembly(node);
  return assembly ? findNodeInSubtreeChildren(assembly, id, depth + 1) : nullptr;
}

JtkHierarchy* findNodeInSubtreeChildren(JtkAssembly* assembly, int id, int depth) {
  const int n = assembly ? assembly->numChildren() : 0;
  for (int i = 0; i < n; ++i) {
    JtkHierarchy* child = assembly->getChild(i);
    if (!child) continue;
    node_name(child, "Name of current component is NOT UTF8 encoded \n");
    if (JtkHierarchy* found = findNodeInSubtree(child, id, depth)) return found;
  }
  return nullptr;
}

// Follows a chain of DITTO he_ids downwards from start and adds a link for each node it finds. The
// result tells only about the last step taken: 1 if its link was set, otherwise 0.
int addDittoPathLinks(gco_block* block, int count, const int* chain, JtkHierarchy* start, JtkReference* reference) {
  JtkHierarchy* current = start;
  int result = 0;
  for (int k = 0; k < count && chain && current && reference && block; ++k) {
    JtkHierarchy* node = current;
    // An instance is replaced by the node it stands for, because the children to search hang below
    // that one.
    if (node->typeID() == JtkINSTANCE) node = static_cast<JtkInstance*>(node)->getInstancedNode();
    result = 0;
    const int ditto = ditto_of_he_id(block, chain[k]);
    JtkHierarchy* next = nullptr;
    if (JtkAssembly* assembly = ditto >= 0 ? as_assembly(node) : nullptr)
      for (int c = 0; c < assembly->numChildren() && !next; ++c) {
        JtkHierarchy* child = assembly->getChild(c);
        // Nodes are matched by the DITTO's slot index, not by the he_id given in the chain.
        if (child && child->getId() == ditto) next = child;
      }
    if (!next) {
      progress_debug("CURRENT NODE Pointer %p\n", static_cast<void*>(current));
      // The current node stays where it is, so the next he_id is looked for under the same parent.
      // If the second of three is not found, the third is searched for below the first.
      continue;
    }
    JtkReferenceLink* link = nullptr;
    if (reference->addLink(link) && link && link->setNode(next)) result = 1;
    // Moves down even when the link could not be set, so later steps still search the right level.
    current = next;
  }
  return result;
}
