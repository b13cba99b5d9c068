#pragma once
// Conventions shared by every bridge routine that calls the kernel.
// Kernel interface routines take every argument by address, the error word last (0 success,
// else the kernel's code); tags are ints, 0 the null tag. The bridge never starts or stops a
// session: it works in the caller's. Lengths sent to the kernel are divided by
// ps_length_scale and lengths read back multiplied by it; directions, angles and curve or
// surface parameters pass unchanged.

// Model length units per kernel length unit (the kernel works in metres). Default 1000
// (millimetre models); set by the caller before it calls the bridge: 1000 / units_factor for
// the NX legs, the "scale" option's value otherwise.
extern double ps_length_scale;

// The error word shared by the writers, the topology builders and the list routines.
extern int ps_error_word;

// Kernel list types.
constexpr int PS_LIST_INTEGER = 10001;
constexpr int PS_LIST_TAG = 10003;

// A new tag list holding tags[0 .. count-1] from position 1. [out] *list the list's tag.
// 0, or -1 after "Error %d in opening list entity\n" (CRLIST) or "Error %d in creating tag
// list entity\n" (PTTGLI); the error word is left in ps_error_word.
int create_tag_list_ps(const int* tags, int count, int* list);
// The same for integers: CRLIST 10001, PTINLI ("Error %d in creating integer list entity\n").
int create_int_list_ps(const int* values, int count, int* list);

// Prints the message (a literal format with one or two int conversions) through
// progress_error and returns -1.
int report_ps_error(const char* fmt, int value);
int report_ps_error2(const char* fmt, int value1, int value2);

// Which kind of roll mark works in this session, found once per run by trying ROLSMK:
// -1 not yet known, 0 "PS environment" (interface marks ROLSMK/ROLBLM), 1 "NX/JT environment"
// (PK marks). One flag for face creation and one for sewing.
constexpr int PS_MARKS_UNKNOWN = -1;
constexpr int PS_MARKS_INTERFACE = 0;
constexpr int PS_MARKS_PK = 1;
extern int ps_face_mark_env;
extern int ps_sew_mark_env;

// Settles *flag when it is still unknown: ROLSMK succeeding means interface marks (the test
// mark is undone at once with ROLBLM), failing means PK marks. Returns the flag's value.
int find_ps_mark_env(int* flag);

// Sets ps_length_scale, ps_error_word and both mark flags back to their start values (tests,
// start of a run).
void reset_ps_interface_state();
