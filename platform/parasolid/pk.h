#pragma once
// The kernel's PK routines, as the bridge calls them: each returns its code (0 success).
// Option records are value-initialised: fields not set are 0. Arrays a routine hands out
// are freed with PK_MEMORY_free.

// ---- session, marks, errors, memory ----
struct PK_MARK_create_2_options {
  int version = 1;
  int field1 = 0;
  int field2 = 0;
};
struct PK_MARK_goto_2_options {
  int version = 1;
  int token = 0;  // 26290
};
// A roll mark of the session. [out] mark tag.
int PK_MARK_create_2(const PK_MARK_create_2_options* options, int* mark);
// Rolls back to `mark`; later marks are dropped, this one stays.
int PK_MARK_goto_2(int mark, const PK_MARK_goto_2_options* options);
// The same, as strake's JT environment calls them.
int PK_MARK_create(int* mark);
int PK_MARK_goto(int mark);

// Session behaviour `behaviour` (25841 around sewing): [out] previous value.
int PK_SESSION_set_behaviour(int behaviour, int value, int* previous);

// The host's error handler: called with the routine's name and code on each failing PK
// call while registered.
typedef void (*PK_ERROR_handler_f)(const char* routine, int code, void* context);
struct PK_ERROR_callbacks {
  PK_ERROR_handler_f handler = nullptr;
  void* context = nullptr;
};
int PK_ERROR_ask_callbacks(PK_ERROR_callbacks* callbacks);
int PK_ERROR_register_callbacks(const PK_ERROR_callbacks* callbacks);
// Frees an array a PK routine handed out; 0, or 9004 for a pointer it never handed out.
int PK_MEMORY_free(void* array);

// Deletes entities as DELENT does.
int PK_ENTITY_delete(int count, const int* entities);

// ---- points and curves ----
// ---- end points and curves ----

// ---- surfaces ----
// A parameter box: param = {u low, v low, u high, v high}.
struct PK_UVBOX_t {
  double param[4] = {0.0, 0.0, 0.0, 0.0};
};
// The surface's parameter box (as ENSUPA, in this order).
int PK_SURF_ask_uvbox(int surf, PK_UVBOX_t* uvbox);
// The uv box of a face: its edges projected onto its surface (seams unwrapped), or the
// surface's box for a face without edges. 96 for a face without a surface.
int PK_FACE_find_uvbox(int face, PK_UVBOX_t* uvbox);
// ---- end surfaces ----

// ---- topology and bodies ----
// ---- end topology ----

// ---- checks, repairs, attributes ----
// ---- end checks ----
