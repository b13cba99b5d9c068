#pragma once
// Diverting the run log for one attempt: while diverted, every message of the run goes to a
// temporary file ("tstmp" + a unique suffix in the temporary folder, made with mkstemp), whose
// lines reach the run log only when the attempt finally fails (restore_progress_log_keep) and
// are dropped when it succeeds (restore_progress_log_discard). Diversions nest: each restore
// puts back the stream its own diversion kept.

#include <cstdio>
#include <string>

// [out] *kept: the run log's current stream; *path: the temporary file. The temporary file
// becomes progress_log.file. Returns 0; -1 when no temporary file could be made or opened
// (the run log's stream as it was, *kept null, *path empty).
int divert_progress_log(FILE** kept, std::string* path);

// Closes the temporary stream; when that succeeds, copies the file's text to kept (in pieces
// of up to 255 characters) and removes the file; path is cleared. kept becomes the run log's
// stream again and is flushed. Returns 0.
int restore_progress_log_keep(FILE* kept, std::string* path);

// Closes the temporary stream; when that succeeds, removes the file; path is cleared. kept
// becomes the run log's stream again. Returns 0.
int restore_progress_log_discard(FILE* kept, std::string* path);
