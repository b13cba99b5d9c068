#pragma once
// Bodies that start from a copy of another body (EXTRACT_BODY, PROMOTION, LINKED_BODY): the
// copy features found, their entries in ug_solid_lists.extract_bodies filled with the parent
// features up to the copy, and the parent's history built once into a CSG solid wrapped in a
// detail (type 35) that the copies instance.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The number of EXTRACT_BODY, PROMOTION and LINKED_BODY features among the first `count` of
// `features`; the EXTRACT_BODY ones are appended to *list (created on the first).
int get_extract_body_list(nx_list_p features, int count, nx_list_p* list);

// From *start on in the body's feature list, the next copy feature: its entry is made (or a
// known one reused) and filled with the parent body and the parent features before the copy,
// which are also put into parent_feats. [out] *extract the feature (-1 none found), *parent
// its parent body (-1 none), *start one past it (count when none). 0, or -1 when NX cannot
// say what a feature is.
int get_next_extract_body(tag_t body, tag_t* parent, int count, tag_t* extract, nx_list_p parent_feats,
                          int* start, nx_list_p body_feats);

// The parent's features whose sequence numbers lie below `seq` (-1: all), into entry and
// `out`. 0, or -1 when there is none (or NX fails).
int get_parent_body_feat_list(int parent_count, nx_list_p parent_list, ug_extract_body* entry, int seq,
                              nx_list_p out);

// *out becomes body when an entry has it as parent with as many features as body_feats, -1
// when such an entry has another number; left alone without such an entry. 0.
int check_referenced_extract_body(tag_t body, nx_list_p body_feats, tag_t* out);

// The body's list with the run of the entry's parent features replaced by the entry's copy
// feature alone. 0; -1 when no entry has the body as parent or *body_feats does not hold
// count features.
int rebuild_body_feature_list(tag_t body, int count, nx_list_p* body_feats);

// The parent body's features (parent_feats) built once as a CSG solid (usage 'g') and a
// detail (slot id the parent, named "<part>_<parent>_xb.prt") at *next_gco_id; a parent
// already processed gives its detail to the entry. The builder's result (0 or -99); 0 when
// nothing had to be built (parent already made, body its own parent, parent in no
// reference set). *csg_id the CSG solid built.
int process_extract_body_into_detail(tag_t body, tag_t parent, ug_extract_body* entry, gco_slot* slots, int capacity,
                                     int* next_gco_id, int layer, int colour_index, nx_list_p parent_feats,
                                     Feature_process_list* head, int* state, int* csg_id, const char* part_file);

// The body's own CSG solid (usage 'n') from body_feats, and, unless the last copy feature
// handled (`last`, may be null) is a PROMOTION, a detail of it named "<part>_<body>.prt".
// The builder's result (0 or -99); 0 with *csg_id -1 when the body is in no reference set.
int process_body_into_csg(tag_t body, tag_t ref_body, const ug_extract_body* last, gco_slot* slots, int capacity,
                          int* next_gco_id, int layer, int colour_index, nx_list_p body_feats,
                          Feature_process_list* head, int* state, int* csg_id, const char* part_file);
