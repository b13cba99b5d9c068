/*
 * Holds the two shared report handles, both null at program start.
 */
#include "dbio/src/rezur/figures/figure_thin.h"

#include <cstdlib>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

std::FILE* nfig_report_file = nullptr;
std::FILE* relation_report_file = nullptr;
