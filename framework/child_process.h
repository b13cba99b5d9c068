#pragma once
// Starting other programs of the installation (run script, converters, helpers) and
// reporting the run script's exit codes. Programs are started directly with an argument
// vector (never through a shell): each word reaches the program as one argument,
// unchanged, so words holding blanks or quotes need no quoting. The first word is the
// program, looked up in PATH when it holds no '/'.
//
// Exit codes: a child that exits with status s gives s read as a signed byte, so a
// script's "exit -101" arrives as -101 (statuses 128-255 come back as -128..-1); a child
// ended by signal n gives 128 + n (129 and above, which no exit status can give).
//
// A child the run waits for dies with the run: it is killed when the run's process ends,
// even when that is killed outright, and a SIGINT or SIGTERM of the run kills it first
// (output_temporaries.h), so that it writes nothing once the run has cleaned up.

#include <string>
#include <vector>

// The words joined, each followed by one blank (the "Command: %s" log line).
std::string make_command_line(const std::vector<std::string>& args);

// Runs the program with the parent's environment and current folder, sharing its
// standard streams, and waits for it without a time limit. Logs "Command: %s" (debug)
// and the exit code (info); when the progress file was closed it is reopened in append
// mode first. Returns the exit code, or 6 when the program could not be started (the
// system error is logged).
int run_child_process(const std::vector<std::string>& args);

// Runs the program with the parent's environment, current folder and standard streams and
// waits for it without a time limit; nothing is logged. [out] exit_status: the child's
// exit status 0-255 as it is (a converter's large codes arrive as their low eight bits),
// or 128 + n when signal n ended it. Returns 0 when the child ran, else the system error
// number of the failed start (exit_status untouched), so a start failure is never taken
// for an exit code.
int spawn_and_wait(const std::vector<std::string>& args, int* exit_status);

// Runs the program (surrounding double quotes removed from its word) with the other
// words as its parameters, detached from the console (standard streams on /dev/null),
// and waits. Exit code -1 or above 0 is reported on the screen and as an error. Returns
// the exit code, or the system error number when it could not be started.
int run_converter(const std::vector<std::string>& args);

// Starts the program in a new process group and does not wait. 1 when started, 6 (with
// the system error logged) when not. Finished children are reaped by later calls.
int run_async_process(const std::vector<std::string>& args);
// As run_async_process, the program reading `input` and one line end on its standard input
// (a pipe), so that a secret it needs never shows among its arguments.
int run_async_process_with_input(const std::vector<std::string>& args, const std::string& input);

// Prints the message of a run-script or translator exit code on the screen and in the
// run log (nothing for 0). Returns 0.
int report_run_script_error(int code);
