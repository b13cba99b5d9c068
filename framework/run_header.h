#pragma once
// Run header, system line and output result banner.

#include <string>
#include <vector>

// The framed run header on the screen and in the run log.
void print_run_header(const char* read_name, const char* read_version, const char* write_name,
                      const char* write_version, const char* translator_version, int count,
                      const char* const* labels, const char* const* values);
// "  System Information   : <system>" through progress_info (screen without a log).
void print_system_info();
// Framed banner stating whether the output file was written. Returns 0.
int print_output_file_result(const char* output_type, const char* version_text,
                             const char* file_name, int number_of_files, int result_kind);
