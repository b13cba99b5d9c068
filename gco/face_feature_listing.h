#pragma once
// Debug listing of the feature attributes (code 88888: the primitive ids a face came from)
// of the faces of every B-rep solid.

#include "gco/block.h"

// Lists, for each live B-rep solid among the first count slots, the primitives its faces
// name, before and after sorting them by the number in their tags; with debug each face's
// primitives too. Changes nothing. Returns count.
int list_face_feature_attrs(gco_block* block, int count, int debug);

// The number a primitive tag carries: the integer inside its last "(...)", or without a
// closing parenthesis the digits at its end; -1 when there is none.
int feature_tag_number(const char* tag);
