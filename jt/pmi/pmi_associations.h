#pragma once
// PMI associations to geometry: after an annotation has been written as a JT PMI entity
// (the one whose PMI id is the running PMI id), its targets (faces, edges, points) are
// looked up in what the JT writers wrote and tied to the entity by associations of the
// part: source the PMI entity, destination the geometry with the path of nodes down to it.
// An association made for a leader is also that leader's reference.
//
// The targets come from the annotation's AT-TYPE text (attribute 8884: KIND,ID pairs, KIND
// one of FACE, EDGE, VERTEX, or DITTO and GROUP steps of the path) or from the datum list
// of a dimension2. Keywords read (jt_options): create_point_as_ref_point,
// create_point_sphere, ignore_pmi_geom_paths, wr_ref_planes, occur_tree, pmi_assoc_inst.
// Nothing here sets the run's error flag; toolkit results are not tested.

#include <string>
#include <vector>

#include "gco/block.h"

class JtkEntityList;
class JtkPMIEntity;
class JtkUnitHierarchy;

// The code of the AT-TYPE text attribute.
constexpr int AT_TYPE_ATTR_CODE = 8884;

// One KIND,ID pair of an AT-TYPE text.
struct at_type_pair {
  std::string kind;  // as written (compared exactly)
  int id = 0;
};

// The pairs of an AT-TYPE text: (commas + 1) / 2 of them, pair k running from after comma
// 2k to comma 2k + 2, its KIND up to its first comma and its ID the rest read as a decimal
// number cut to an int (0 when it is no number; clamped to the int range). A trailing field
// without its partner is dropped; a text without a comma (or null) holds none.
std::vector<at_type_pair> split_at_type_pairs(const char* text);

// Destination entity types of association targets.
enum pmi_assoc_target_type {
  ASSOC_REF_PLANE = 28,
  ASSOC_REF_POINT = 29,
  ASSOC_EDGE = 48,
  ASSOC_FACE = 49,
  ASSOC_BODY_OR_POINT = 50,
  ASSOC_WIRE = 52,
  ASSOC_NODE = 55,
};

// The associations of the PMI entity written last (PMI id = running PMI id) in part for
// annotation gco_id: by its AT-TYPE text when it has one, else by its datum list when it
// is a dimension2 with datums. -1 when the entity is not in the part or the annotation
// names no geometry; otherwise 0.
int addPMIGeometryAssociations(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// The AT-TYPE forms of annotation gco_id for entity (of PMI type source_type) in part:
// the instance association with pmi_assoc_inst; the DITTO texts with occur_tree, else the
// pairs of the first text. 0.
int addPMIAssocFromAtType(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                          int source_type);

// One AT-TYPE text that holds DITTO steps (occur_tree): the pairs as above, except that a
// pair of another KIND is passed over and keeps the chain. 0.
int addPMIAssocFromDittoAttribute(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                                  int source_type, const char* text);

// The datum list of dimension2 gco_id: ditto entries make the chain, point, edge and face
// entries are targets, each associated once (with its own leader while there are leaders).
// 0, or -1 when gco_id is no dimension2.
int addPMIAssocFromDatums(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                          int source_type);

// The instance association (pmi_assoc_inst) of a text ending in DITTO,<id> or
// DITTO,<id>,VERTEX,<v> (either case): entity to the node with node id <id>, entity type 55,
// its path from the root. The part's add-association result, or 0 when none was made.
int addPMIInstanceAssociation(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                              int source_type, const char* text);

// [out] path: the path list from the root to the node with node_id (the caller unrefs it).
// The number of nodes in it, or 0 ("failed to make JT path for instance\n", information)
// when no list was made.
int makeInstancePath(JtkUnitHierarchy* part, gco_block* block, int node_id, JtkEntityList** path);

// One association: source (running PMI id, source_type) to destination (target_id,
// dest_type) with the path of the chain of DITTO he_ids walked from part, or without a chain
// (or with ignore_pmi_geom_paths) the path from the root to the node of target_id in the
// part mapping table; with wr_ref_planes a face written as a reference plane becomes that
// plane (its PMI id, type 28). Reason 11 for a leader (leader >= 0, also set as that
// leader's reference), else 99 for a reference point, else 10. 0.
int addPMIAssociation(int source_type, JtkPMIEntity* entity, gco_block* block, int chain_length, const int* chain,
                      JtkUnitHierarchy* part, int dest_type, int target_id, int leader);
