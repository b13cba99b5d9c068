#pragma once
// A routine of the reader core the detail members rely on, until its promoted-body list lands.

#include "platform/nxopen/uf_types.h"

// 1 when tag is the parent body of an entry of the reader's promoted-body list, else 0.
int is_promoted_parent_body(tag_t tag);
