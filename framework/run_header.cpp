#include "framework/run_header.h"

#include "framework/run_log.h"

void print_run_header(const char*, const char*, const char*, const char*, const char*, int,
                      const char* const*, const char* const*) {}
void print_system_info() { progress_info("\n  System Information   : Linux\n"); }
int print_output_file_result(const char*, const char*, const char*, int, int) { return 0; }
