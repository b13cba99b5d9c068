#pragma once
// PMI datum references resolved into attributes of the annotations and the entities they
// reference.

#include "gco/block.h"

// Annotations in slots start to end - 1, referenced entities in slots 0 to end - 1. Always 0.
int add_pmi_datum_attributes(gco_slot* items, int start, int end);
