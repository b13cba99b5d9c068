#pragma once
// What the NX write leg tells the run log about NX: failed NX calls, the NX object made for
// each GCO entity, and the outcome of a part's write.

#include "platform/nxopen/uf_types.h"

// One error line "ERROR : <routine> - <NX's message>" for a non-zero status, or "ERROR :
// <routine> - NX error code <status>" when NX has no message for it; nothing for 0. Changes
// no run state. Returns the status.
int report_uf_error(const char* routine, int status);

// NX's message for a failed status in buf, or "Unable to obtain UF error message"; buf.
const char* uf_fail_text(int status, char buf[NXK_TEXT_BUFSIZE]);

// [out] name: the object's NX name (NXK_TEXT_BUFSIZE bytes) and length; an empty text and
// length 0 when it has none or the tag is bad.
void get_ug_object_name(tag_t tag, char name[NXK_TEXT_BUFSIZE], int* length);

// The result line of one GCO entity. A non-zero status gives the error line only; status 0
// with no object (tag <= 0) writes nothing; otherwise the NX type, colour (2 when the type
// is not displayed or its properties cannot be read) and name of the object, ending with
// the type word.
void report_created_object(int gco_id, tag_t tag, int status, const char* type_word);

// Closes a part's write: the solid summary (top-level part only, unless
// print_solid_summary_off), the failure lines and the result banner. part_name may end in
// ".prt". Banner state 3 after a close status not 0; 2 when the top-level part got no
// object; 1 when clean; else 0. The failure flag with nothing written gives the failure
// lines and no banner.
void report_write_outcome(const char* part_name, int objects_written, int failure_flag,
                          int close_status, int write_error_count);
