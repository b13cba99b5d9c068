#pragma once
// Part naming of assemblies: the item-name convention check lives with the text assembly
// passes; this header stays for the callers that include it.

#include "dbio/src/rezur/assembly/text_assembly.h"
