#pragma once
// NFIG report handles that the figure and relation readers use. The figure map they
// consult is in figure_processing.h, included here for the readers that include this.

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/figure_processing.h"

// Open while the entity loop reads a part for a routed system, null otherwise; a writer
// writes nothing to a null handle.
extern std::FILE* nfig_report_file;
extern std::FILE* relation_report_file;

