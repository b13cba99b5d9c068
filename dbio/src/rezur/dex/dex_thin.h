#pragma once
// Kept so that readers written against the thin form still find the lookup; the Data
// Exchange access itself is in dex_file.h.
#include "dbio/src/rezur/dex/dex_file.h"
