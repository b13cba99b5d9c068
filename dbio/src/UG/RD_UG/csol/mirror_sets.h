#pragma once
// The read's table of NX mirror sets (each child paired with the parent it mirrors, by
// sequence number), the suppression walks that let a mirrored copy be read on its own, the
// mirror transform, and the master an instance set repeats. add_mirror_set and
// replace_first_instance_by_master are declared with the feature summary.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

struct mirror_set {
  tag_t set_tag = 0;
  int n_parents = 0;
  std::vector<tag_t> parent_tags;
  std::vector<int> parent_seq;
  int n_childs = 0;
  std::vector<tag_t> child_tags;
  std::vector<int> child_seq;
};

// The table of the read under way; emptied by clear_mirror_sets at each read's start.
extern std::vector<mirror_set> mirror_set_table;
void clear_mirror_sets();

// Sorts the parents and the children of table[n - 1] by ascending sequence number (equal
// numbers keep their order), each tag moving with its number. 0.
int sort_mirror_set(int n, mirror_set* table);
// The set tag of the first set whose children hold feature, 0 when none; *parent the
// parent at the child's place (0 when none).
int find_mirror_set_of(tag_t feature, tag_t* parent);
// For a feature NX refused to suppress: the parents of its mirror sets from its place on
// that are active are suppressed in one call. The last NX status; -1 when a set is not in
// the table or the feature is not one of its children.
int suppress_mirror_set_parents(tag_t feature);
// The mirror of MIRROR_SET `set` as 12 doubles (3x3 by rows, then the translation) and the
// gco id of the first slot below `counter` that holds parent's primitive (type 29). Each
// output is written only when found (callers preset gco_id to -1). Always 0.
int get_mirror_set_transform(tag_t set, tag_t parent, double transform[12], int* gco_id, const gco_slot* slots,
                             int counter);
// 0 and *master the feature instance set `set` repeats; 1 on any failure.
int get_iset_master(tag_t set, tag_t* master);
