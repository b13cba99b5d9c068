#pragma once
// The run's generic GCO manager: the occurrence tree with unique PMI per occurrence, and the
// separation of complex faces into single-face open solids. One instance per run, made on
// first use and never freed. It works on GCO slots only and writes no JT data; its log
// lines begin "Generic GCO MGR :".
//
// Walks through dittos (depths, clones, geometry searches, the printed tree) carry the chain
// of details they are in: a detail met again on it is a cycle, reported ("Generic GCO MGR
// :Error - detail %d places itself through its dittos\n") and not entered.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gco/block.h"

class Generic_GCO_Manager {
 public:
  // Sets the block worked on; the next new solid takes the block's count as its GCO id.
  void setGcoBlock(gco_block* b);
  // Moves the faces of the B-rep or open solid with more edges than edge_limit (all but the
  // first for a limit of 1 or less) into new single-face open solids ("Solid_face_%d", the
  // solid's colour), at the top level (target -1) or as the target detail's members. 0; -1
  // for an entity that is no B-rep or open solid.
  int separateComplexFaces(int solid_id, int target_detail, int edge_limit);
  // Gives every further occurrence of a detail its own copy (leaf details with
  // clone_leaves), with its own PMI (unique_pmi), and with unique PMI adds the AT_TYPE texts
  // that name the ditto through which each PMI's geometry is reached. 0.
  int buildOccurrenceTree(int clone_leaves, int unique_pmi);
  // Lists the occurrence tree under the title (debug lines).
  void printOccurrenceTree(const char* title);

  void addItemToDetail(int detail, int item);
  void flushDetail(int detail);
  int cloneOccurrence(int ditto, int target_ditto, int branch);
  int cloneLeafDetail(int detail, int ditto);
  int cloneBranchDetail(int detail);
  int cloneDitto(int ditto, int detail);
  int updatePMIGeomAttrToInstance(int ditto, int detail);
  int findGeomParentDitto(int ditto, int he_id, char kind);
  // [in/out] depth: one more per level searched; back where it was when not found. 1 when
  // detail lies below search (-1: below the root dittos).
  int findDetailDepth(int detail, int search, int* depth);
  void listDetails(std::vector<int>* out);
  int hasSubDittos(int gco_id);
  int isEntityOfType(int gco_id, int type);
  int addSingleFaceSolid(int face_id);
  void setDetailMembers(int detail, const std::vector<int>& members);
  void reserveSlots();

  gco_block* block() const { return block_; }
  int nextFreeSlot() const { return next_free_slot_; }

 private:
  int find_depth(int detail, int search, int* depth, std::vector<int>& chain);
  int clone_occurrence(int ditto, int target_ditto, int branch, std::vector<int>& chain);
  int find_geom_parent(int ditto, int he_id, char kind, std::vector<int>& chain);
  void print_branch(int detail, int level, std::vector<int>& chain);
  void tell_views(int below, const std::vector<int>& sources, const std::vector<int>& copies, const char* node_kind);
  int new_detail_like(int source);
  int copy_pmi_slot(int source, int detail);

  // The AT_TYPE texts a PMI had before a ditto prefix was put on them (new text, old text),
  // so that a copy made later starts from the texts of the detail, not of its first use.
  std::map<int, std::vector<std::pair<std::string, std::string>>> prefixed_;

  gco_block* block_ = nullptr;
  int next_free_slot_ = 0;
  int first_occurrence_ditto_ = -1;
  int clone_leaves_ = 0;
  int unique_pmi_ = 0;
};

Generic_GCO_Manager* getGenericGcoManager();
