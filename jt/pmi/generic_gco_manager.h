#pragma once
// The run's generic GCO manager: the occurrence tree with unique PMI per occurrence, and the
// separation of complex faces into single-face open solids. One instance per run, made on
// first use and never freed.

#include "gco/block.h"

class Generic_GCO_Manager {
 public:
  // Sets the block worked on; the next new solid takes the block's count as its GCO id.
  void setGcoBlock(gco_block* b);
  // Moves the faces of the root-level B-rep or open solid with more edges than edge_limit
  // (all but the first for a limit of 1 or less) into new single-face open solids, into
  // the target detail (-1: the top level). Not available in this build: reports so through
  // the run log and returns -1, the block unchanged.
  int separateComplexFaces(int solid_id, int target_detail, int edge_limit);
  // Gives every occurrence of a detail its own copy (leaf details with clone_leaves), with
  // its own PMI (unique_pmi). Not available in this build: reports so and returns -1, the
  // block unchanged.
  int buildOccurrenceTree(int clone_leaves, int unique_pmi);
  // Lists the occurrence tree under the title. Not available in this build: reports so.
  void printOccurrenceTree(const char* title);

  gco_block* block() const { return block_; }
  int nextFreeSlot() const { return next_free_slot_; }

 private:
  gco_block* block_ = nullptr;
  int next_free_slot_ = 0;
};

Generic_GCO_Manager* getGenericGcoManager();
