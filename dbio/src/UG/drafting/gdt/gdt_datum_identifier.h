#pragma once
// Datum identifiers of datum-feature annotations on written faces, their datum targets, and
// the search for a tolerance feature that already holds a set of faces.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX tolerance feature whose faces are exactly the NX faces of the GCO faces
// face_ids[0..count): the first such feature on the first face. 0 when none, when the
// first id is no written face, or when NX cannot list them.
tag_t find_gdt_feature_of_faces_ug(gco_block* block, int count, const int* face_ids);

// The datum of datum-feature annotation gco_id, made once: a second id above 0 is its tag
// and is returned at once. Otherwise the datum labelled by its first sub-text goes on the
// tolerance feature of its attached faces (the feature's tag) or on a new one, its targets
// are made, and the tag is kept in the second id. The tag, or -1 (no written face: message;
// NX's refusal: reported; nothing kept).
int create_gdt_datum_identifier_ug(gco_block* block, int gco_id);

// The targets (1027 relations) of the datum annotation gco_id on datum datum_tag: each
// numbered by the digits of its first sub-text and placed at a smart point of its datum
// entries, by its sub_type 5204 (circular area), 5205 (rectangle), 5206 (line), 5207
// (point); others make nothing. NX results are not checked. 0.
int create_gdt_datum_targets_ug(gco_block* block, int gco_id, tag_t datum_tag);

// The number of a datum target text: its digits (48-57), in order, at most 19; 0 when none.
long long gdt_target_number(const int* chars, int count);
