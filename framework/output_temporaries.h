#pragma once
// Outputs written under a temporary name beside their target and renamed over it only when
// whole. The temporaries a run holds are listed, so that an interrupt or a termination
// (SIGINT, SIGTERM) removes them before the process ends; the temporary of a process that
// was killed outright (SIGKILL) is removed by the next run that writes its target.

#include <string>

// "<target>.<pid>.tmp": beside the target, named for it and for this process.
std::string output_temporary_name(const std::string& target);

// Removes the temporaries of `target` ("<target>.<pid>.tmp", or with six letters or digits
// before ".tmp", as replacement files have them) whose process no longer runs.
void remove_stale_output_temporaries(const std::string& target);

// Lists a temporary for removal at SIGINT/SIGTERM, or takes it off the list. At most 64
// names at once, each shorter than 4096 bytes (longer ones are not listed).
void hold_output_temporary(const std::string& path);
void release_output_temporary(const std::string& path);
// A folder a run fills and then moves into its target, removed whole at SIGINT/SIGTERM;
// release_output_temporary takes it off the list.
void hold_output_folder(const std::string& path);

// Every entry of `folder` named `prefix` followed by '.', '-', '_' or nothing: the files a
// child process writes under a name the run made for it (its own temporaries among them),
// removed at SIGINT/SIGTERM once the child is killed. At most 64 at once; or taken off.
void hold_output_prefix(const std::string& folder, const std::string& prefix);
void release_output_prefix(const std::string& folder, const std::string& prefix);
// Removes what a process killed outright (or its child) left under such names: the entries
// of `folder` named `stem`, six letters or digits, "_<pid>", then nothing or one of those
// characters and more, whose process no longer runs.
void remove_stale_prefixed_outputs(const std::string& folder, const std::string& stem);

// "<stem><pid>_": the start of a temporary's name that carries this process's id, so that
// the next run can tell it from a running process's (remove_stale_pid_named) and a parent
// that kills this process can remove it (hold_child_temporaries).
std::string pid_named_stem(const std::string& stem);
// Removes the entries of `folder` named "<stem><pid>_..." whose process no longer runs.
void remove_stale_pid_named(const std::string& folder, const std::string& stem);
// The entries of `folder` named "<stem><pid of the waited child>_..." are removed at
// SIGINT/SIGTERM once that child is killed. At most 8 stems.
void hold_child_temporaries(const std::string& folder, const std::string& stem);

// Renames `temporary` over `target` and takes it off the list: 0, or -1 with the temporary
// removed and the target as it was.
int commit_output_temporary(const std::string& temporary, const std::string& target);

// rename(2) of a whole output over its target, counted: a signal handler sees the count
// move with the rename, never between the two. 0, or -1 (errno kept).
int rename_output_over_target(const char* temporary, const char* target);
// mkstemps(3) of `name` (a template, its last suffix_length characters kept), the file
// listed as a temporary as it is made. The descriptor, or -1 (errno kept).
int make_held_temporary(std::string* name, int suffix_length);
// mkdtemp(3) of `name`, the folder listed as a temporary (hold_output_folder) as it is
// made. 0, or -1 (errno kept).
int make_held_folder(std::string* name);
// open(2) of a temporary under a name of its own making, listed as it is made. The
// descriptor, or -1 (errno kept).
int open_held_temporary(const std::string& name, int flags, int mode);
// Outputs renamed over their targets so far by this process (async-signal-safe).
int committed_outputs();

// Removes `temporary` (file or folder tree) and takes it off the list.
void drop_output_temporary(const std::string& temporary);

// Lists an earlier file set aside under `kept` while the run writes `target`, to be put back
// at SIGINT/SIGTERM; or takes it off the list.
void hold_set_aside_file(const std::string& kept, const std::string& target);
void release_set_aside_file(const std::string& kept);

// The child process the run waits for (0 none): a termination kills it first, so it writes
// nothing after the run has cleaned up.
void note_waited_child(int pid);

// Async-signal-safe: kills a waited child, removes every listed temporary file and puts back
// every listed earlier file (for signal handlers).
void remove_output_temporaries_now();

// Handlers for SIGINT and SIGTERM that remove the listed temporaries and then end the
// process as the signal would have. A handler installed later for these signals (the
// kernel's) takes over; it calls remove_output_temporaries_now itself when it ends the run.
void install_output_cleanup_handlers();

// A write past the file-size limit (ulimit -f) fails as a full disk does, and the run
// reports it, instead of the process ending by SIGXFSZ with its temporaries left.
// install_output_cleanup_handlers does this too.
void ignore_file_size_signal();
