#pragma once
// The boxed report of the kernel issues that the bridge recorded (record_ps_issue) while
// bodies were written; printed at the end of a write and then cleared.

// With report_issues on, prints the box through progress_info (its switch forced on for the
// report): the issue count, the pointer to the GCO_TAG_MAP lines, then "[i] - line" for each
// stored issue; at index 255 "TOO MANY ERRORS TO REPORT!" ends the list. On or off, the list
// is emptied (its texts freed), the info switch gets its value back, and a report that had
// any issue raises run_status.write_status by one.
void report_ps_issues();
