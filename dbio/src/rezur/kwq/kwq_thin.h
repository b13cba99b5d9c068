#pragma once
// The kwq passes are built in kwq_cleanup.h; this header remains only until its last
// includers move over.

#include "dbio/src/rezur/kwq/kwq_cleanup.h"
