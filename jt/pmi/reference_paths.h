#pragma once
// Where things are in the run's JT product structure: node searches by node id, path lists
// from the root or between two nodes, reference links made of a path, the text form of a
// path (the NGID chain), and a part's PMI entity by its PMI id. Nothing is kept between
// calls: every call walks the tree again, depth first, from the root (jt_run.root) or the
// node given. The first node in depth-first order wins when an id occurs more than once;
// assemblies are descended, parts and instances are compared but never entered (the node
// an instance instances is not searched through it).
//
// Path lists are JtkEntityLists of nodes from the top down, the root left out and the
// target last (the list to the root itself is empty). A list handed out holds its maker's
// reference: the caller unrefs it.

#include <string>

#include "gco/block.h"

class JtkAssembly;
class JtkEntityList;
class JtkHierarchy;
class JtkReference;
class JtkUnitHierarchy;

// Position of the first PMI entity of node (any PMI type) whose PMI id is pmi_id, or -1
// ("Cant find PMI entity id %d \n", debug).
int findPMIEntityIndex(JtkUnitHierarchy* node, int pmi_id);

// The node with node id `id` at or below start. 1 with *found set, else 0.
int findNodeById(JtkHierarchy* start, int id, JtkHierarchy** found);
// The same among the children of assembly and below them (the assembly itself not
// compared). 1 with *found set, else 0.
int findNodeInChildren(JtkAssembly* assembly, int id, JtkHierarchy** found);

// [out] path: the path list from the top of node's tree to node. 1, or 0 with a null path
// when no list could be made.
int getPathFromRoot(JtkHierarchy* node, JtkEntityList** path);
// [out] path: the nodes below upper down to lower (lower last), or null when lower is not
// below upper. Only when upper stands no higher than lower is that logged ("No path to node
// is possible\n", information). 1 with a list, else 0.
int getPathBetween(JtkHierarchy* upper, JtkHierarchy* lower, JtkEntityList** path);

// [out] chain: the NGID chain of a path list: the head "$$NGID<chain>="JT_PROP_NAME"\0",
// one element "<name>.asm;<index>;<id>:\0" or "<name>.part;<index>;<id>:\0" per assembly
// or part of the list (an instance by the kind of the node it instances, with its own name,
// index and id; other nodes give none), and a closing "\0", where "\0" is the two
// characters backslash and zero. The index is the node's JtkHierarchy::getNodeIndex.
// 1, or 0 (chain empty) for a null list.
int makeNgidChain(JtkEntityList* path, std::string& chain);
// getPathFromRoot, then makeNgidChain. 1, or 0.
int getNgidChainFromRoot(JtkHierarchy* node, std::string& chain);

// By node id, from the root:
// [out] path: the path list to the node with that id. 1, or 0 with a null path when no node
// has the id.
int getRootPathToNode(int id, JtkEntityList** path);
// [out] chain: the NGID chain from the root to the node. 1, or 0 (chain empty) when no node
// has the id.
int getNgidChainToNode(int id, std::string& chain);
// Adds the path from the root to the node as links of reference. 1, or 0 (reference
// unchanged) when no node has the id.
int setReferenceToNode(int id, JtkReference* reference);
// [out] chain: the NGID chain of the path from the node with upper_id down to the one with
// lower_id, set only when such a path exists and is not empty. 1 when both ids are found;
// -1 (chain empty, nothing logged) when either is missing.
int getNgidChainBetween(int upper_id, int lower_id, std::string& chain);

// One link of reference per entry of path, in order. 1, or 0 when a link could not be made.
int setReferencePath(JtkEntityList* path, JtkReference* reference);

// The node with that id at or below start (its file name read too), or null; logs
// "Found Node %p Id %d in sub-assembly node : %s\n" or "Unable to find Id %d in
// sub-assembly node : %s\n" (debug).
JtkHierarchy* findNodeInSubAssembly(JtkHierarchy* start, int id);
// The node with that id at or below node, or null. depth grows by one a level and decides
// nothing.
JtkHierarchy* findNodeInSubtree(JtkHierarchy* node, int id, int depth);
// The first hit of findNodeInSubtree over the children of assembly, or null.
JtkHierarchy* findNodeInSubtreeChildren(JtkAssembly* assembly, int id, int depth);

// Walks the chain of DITTO he_ids from start (an assembly, or an instance standing for its
// instanced node): for each id in order, the child whose node id is the GCO id of a DITTO
// slot with that he_id becomes the current node and gets one link in reference. A chain id
// without such a child adds nothing ("CURRENT NODE Pointer %p\n", debug) and the walk goes
// on from the same node. 1 when the last step found its child, 0 otherwise (also for an
// empty chain).
int addDittoPathLinks(gco_block* block, int count, const int* chain, JtkHierarchy* start, JtkReference* reference);
