#include "framework/options.h"

run_options_rec run_options;
read_options_rec read_options;
