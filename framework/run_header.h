#pragma once
// Run header, system line and output result banner.

#include <string>

// The framed run header on the screen and in the run log: title, time, the run's arguments
// and (unless run_options.viewer) the progress file's name. [in] labels and values are
// parallel arrays of `count` texts; null texts print as empty. In the XML form the log gets
// one qv_header element whose children are "head" elements.
void print_run_header(const char* read_name, const char* read_version, const char* write_name,
                      const char* write_version, const char* translator_version, int count,
                      const char* const* labels, const char* const* values);
// "\n" and "  System Information   : <system>\n" through progress_info (with the information
// class switched on for them), or on the screen without a progress file.
void print_system_info();
// Name of the operating system the program runs on (uname's sysname).
std::string run_system_name();
// Framed banner stating whether the output file was written, on the screen and in the run
// log (one qv_foot element in the XML form). [in] file_name may be null. Returns 0.
int print_output_file_result(const char* output_type, const char* version_text,
                             const char* file_name, int number_of_files, int result_kind);
