#pragma once
// The figure passes are built now (figure_processing.h); this name stays for its includers.

#include "dbio/src/rezur/figures/figure_processing.h"
