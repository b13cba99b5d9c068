#pragma once
// Part naming of assemblies (thin form until the assembly reader is built).

#include <string>

// The zomprey part-number check: reports "not available in this build" as an error and
// returns -1 with the name unchanged.
int check_item_name_convention(std::string& name);
