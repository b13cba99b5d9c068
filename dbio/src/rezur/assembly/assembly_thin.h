#pragma once
// Assembly entry points for the part reader: the item-name convention check (with the
// text assembly passes) and the assembly read leg.

#include "dbio/src/rezur/assembly/assembly_reader.h"
#include "dbio/src/rezur/assembly/text_assembly.h"
