#include "framework/options.h"

run_options_rec run_options;
read_options_rec read_options;
write_options_rec write_options;
brep_options_rec brep_options;
