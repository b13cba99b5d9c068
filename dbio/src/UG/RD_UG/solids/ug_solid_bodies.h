#pragma once
// Solid bodies of an NX read: the tables the read's driver fills before reading (solids and
// occurrences, promotions, the bodies that PROMOTION, LINKED_BODY and EXTRACT_BODY features
// reach), the decision whether a body must be read, and the Parasolid path that reads a body
// into GCO B-rep entities tied back to NX.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The solid table itself is `solid_table` (ug_entity_count.h): one table serves the object
// filter and the decisions here.

// A promoted or linked body whose features the reader suppressed so that its own history
// reads apart from what it inherits. Arrays are sized to the feature count at once and stay
// zeroed (empty names) where a check stopped early.
struct ug_promote_body {
  tag_t body = 0;
  tag_t parent = 0;      // tool body of the promotion, or the link's source
  int suppress_flag = 0;  // 1 once the reader suppressed features of the body
  int num_feat = 0;
  std::vector<tag_t> feat_tags;
  std::vector<std::string> feat_types;
  std::vector<int> suppress_states;  // 0 not suppressed, 1 by the reader, 2 already in the part
};

// A body an EXTRACT_BODY feature references; the entries of the copy features (EXTRACT_BODY,
// PROMOTION, LINKED_BODY) met while reading the part's feature histories carry the rest
// (csol/extract_body_list.h).
struct ug_extract_body {
  std::string feature_type;
  tag_t body = 0;
  tag_t extract_tag = 0;       // the copy feature
  std::string extract_name;    // its name
  int detail_id = -1;          // gco id of the detail built for the parent body
  int ditto_id = -1;           // gco id of the ditto placed for the copy
  int parent_body_id = -1;     // the parent body the copy was taken from; -1 not found
  int body_id = 0;             // the body that holds the feature
  int num_feat = 0;            // parent features taken into the copy
  std::vector<tag_t> feat_tags;
  std::vector<std::string> feat_names;
};

struct ug_solid_lists_rec {
  std::vector<tag_t> promotions;  // prototypes that are promotions, once per occurrence
  std::vector<ug_promote_body> promote_bodies;
  std::vector<ug_extract_body> extract_bodies;
};
extern ug_solid_lists_rec ug_solid_lists;

// Empties the lists and the solid table.
void reset_ug_solid_lists();

// Whether NX body `body` is to be read, judged by the tables, the part structure list and
// the first `count` slots: 0 read it; 1 not required, read elsewhere or read already; 2 a
// slot holds it as a B-rep or open solid under its tag. With ditto off always 0.
int check_solid_processed_ug(tag_t body, gco_slot* slots, int count);

// Reads NX body `body` (an occurrence through its prototype) through Parasolid into B-rep
// entities appended at *count (which grows; capacity is the slots' length). layer 0: the
// body's own; colour_index 0: the body's and its faces' own colours, else that colour for
// all. Faces and edges get their NX tags as ids, names as TAG, user attributes; faces
// COLOUR and MATERIAL_NAME; an occurrence read with ditto off and reference sets on is moved
// by its transform. *out_word goes to the Parasolid reader. 0; -1 or the transform's code
// on failure, with the slots it appended removed and *count as on entry.
int RD_ps_solid_UG(tag_t body, int layer, gco_slot* slots, int capacity, int* count,
                   int* out_word, int colour_index);

// The faces of a solid object read one by one: the face reader's result; -99 when the object
// is no solid (or NX cannot say).
int RD_solid_faces_UG(tag_t object, int layer, gco_slot* slots, int capacity, int* count,
                      int* out_word);
