#pragma once
// The environment front end of the programs that read GCO files or write them (dresk,
// fennick, quillon, pellow): variables that switch the run log's message classes, read
// before any keyword so that keywords override them.

// Sets the message-class switches of progress_log to the front end's defaults: header,
// footer, listents, errors, warnings, info, readents, writeents, options and screen
// printing on; debug, classify and XML off. Nothing else of the log is touched.
void reset_progress_switches();

// Applies, in this order: QV_TFONT_FILE (text-font mapping mode 2 and its file name in
// write_options), QV_PROGRESS (NONE, FULL, SUMMARY; compared whole, case-sensitively),
// then one QV_PROGRESS_MESSAGE_* / QV_SCREEN_PRINT / QV_PROGRESS_OPTIONS /
// QV_PROGRESS_CLASSIFY / QV_PROGRESS_XML variable per switch, each "ON" or "OFF" exactly.
// A value shorter than 2 characters, and any other value, changes nothing.
void apply_progress_env_switches();
// The same without the QV_TFONT_FILE step (lumbra, which has no text-font mapping file).
void apply_qv_progress_switches();
