#pragma once
// Feature-route routines the solid table and the body read rely on, until the body feature
// processing lands.

#include "dbio/src/UG/RD_UG/csol/feat_struc.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The body's feature history as CSG entities appended at *count. 0, a builder's code, or
// -99 when the body cannot be processed.
int RD_body_features_UG(tag_t body, int layer, gco_slot* slots, int capacity, int* count,
                        int* entity_list, Feature_process_list* list, const char* part_file);
// 1 process the body's features; 0 read it through Parasolid; -1 ignore it (or no entry).
int feature_processing_action(tag_t body, Feature_process_list* list);
// The body's entry outcome becomes -99.
void mark_feature_processing_failed(tag_t body, Feature_process_list* list);
// [out] outcome -2 failed features, -1 partial ones, else 0, stored in the entry too.
void set_feature_processing_outcome(tag_t body, int* outcome, Feature_process_list* list);
// The body's NX status after reviving it by unsuppressing its features (3 alive).
// [out] body_type asked again once alive.
int check_body_status_ug(tag_t body, Feature_process_list* list, int* body_type);
// 1 when the body is the parent of a promoted body whose suppression was undone, else 0.
int restore_promoted_parent_features(tag_t body);
// Debug listing of ug_solid_lists.promote_bodies.
void print_promote_body_list();
