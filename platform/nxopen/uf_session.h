#pragma once
// Session, errors, memory, environment. Routines return 0 or a status (uf_types.h) unless
// said otherwise; outputs are zeroed on failure.

#include "platform/nxopen/uf_types.h"

// Starts the session (the Parasolid stand-in in its NX environment with it); counts nested
// calls. 0.
int UF_initialize();
// 1 while the session runs, else 0.
int UF_is_initialized();
// Ends one UF_initialize; the last closes every part and stops the kernel. In an
// interactive session (nxk_start_interactive) NX holds the session: nothing ends or closes.
// 0, or 990009.
int UF_terminate();
// [out] the release text, allocated (UF_free).
int UF_get_release(char** release);
// [out] the syslog file name, allocated (UF_free). The file holds the release lines.
int UF_ask_syslog_filename(char** name);
// [out] the value of customer default `name` (units 0, 1 or 2), allocated (UF_free);
// 1 and null when it is unset.
int UF_get_customer_default(const char* name, int units, char** value);
// [out] the text of status `code` (NXK_TEXT_BUFSIZE bytes). 0, or 990099 and an empty text
// when the code has none.
int UF_get_fail_message(int code, char message[NXK_TEXT_BUFSIZE]);
// Memory of the session ledger: a block of `size` bytes, or null with *status 990008.
void* UF_allocate_memory(unsigned int size, int* status);
// Frees a block of the ledger; a pointer it does not hold is reported (nxk_session_report).
void UF_free(void* block);
// Frees `n` strings of the ledger and the array holding them.
void UF_free_string_array(int n, char** strings);
// [out] the value of variable `name` (the environment, else the stand-in's default of
// UGII_TMP_DIR, UGII_BASE_DIR and UGII_VERSION, "v" and the session's major release; null
// when neither), session-owned until the next call.
int UF_translate_variable(const char* name, char** value);
// Names the program for the syslog.
int UF_MISC_set_program_name(const char* name);
// The handle "file:pid" of an object, allocated (UF_free); null for a bad tag.
char* UF_TAG_ask_handle_of_tag(tag_t tag);
// Deletes every undo mark. 0.
int UF_UNDO_delete_all_marks();

// ---- NX Manager ----
// [out] 1 while NX Manager is active, else 0. 0.
int UF_is_ugmanager_active(int* is_active);
// The routines below take the "%" specification of a part NX Manager knows (NXK_PART_NAME_
// BUFSIZE-byte outputs). 990003 while NX Manager is not active, 990004 for a specification
// or part number it does not know, 990008 for a null argument.
// [out] the command-line name of the part.
int UF_UGMGR_convert_name_to_cli(const char* spec, char cli_name[NXK_PART_NAME_BUFSIZE]);
// [out] its part number, revision, file type and file name.
int UF_UGMGR_decode_part_filename(const char* spec, char part_number[NXK_PART_NAME_BUFSIZE],
                                  char revision[NXK_PART_NAME_BUFSIZE],
                                  char file_type[NXK_PART_NAME_BUFSIZE],
                                  char file_name[NXK_PART_NAME_BUFSIZE]);
// [out] the database part of part number `part_number`: the tag of its loaded part, or 0
// when it has none loaded.
int UF_UGMGR_ask_part_tag(const char* part_number, tag_t* db_part);
// [out] the database part name and description of the part whose tag `db_part` is (990004
// for a part NX Manager does not know, 990001 for no part tag).
int UF_UGMGR_ask_part_name_desc(tag_t db_part, char part_name[NXK_PART_NAME_BUFSIZE],
                                char description[NXK_PART_NAME_BUFSIZE]);
