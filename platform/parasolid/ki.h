#pragma once
// The kernel's interface routines, as the bridge calls them: every argument by address, the
// error word last (0 success, else the kernel's code). Tags are ints, 0 the null tag; lists
// are 1-based; lengths are in metres. A routine whose error word is non-zero leaves its
// outputs null (tags 0, bodies -1) and changes nothing in the session.

// ---- session, interface parameters, roll marks ----
// Interface parameter `param`: integer and real value.
void OUINTP(const int* param, int* ivalue, double* rvalue, int* ifail);
void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail);
// Sets an interface roll mark; fails (9003) in the NX and JT environments.
void ROLSMK(int* ifail);
// Rolls the session back to the last interface mark, which stays set. 9003 when none.
void ROLBLM(int* ifail);

// ---- lists ----
// A new empty list of type 10001 (integers), 10002 (reals), 10003 (tags) or 10004 (strings).
void CRLIST(const int* type, int* list, int* ifail);
// Put `count` values into the list from position `first` (1-based, at most one past the
// end), growing it as needed.
void PTINLI(const int* list, const int* first, const int* count, const int* values, int* ifail);
void PTTGLI(const int* list, const int* first, const int* count, const int* values, int* ifail);
void PTRLLI(const int* list, const int* first, const int* count, const double* values,
            int* ifail);
// Read `count` values from position `first`.
void GTINLI(const int* list, const int* first, const int* count, int* values, int* ifail);
void GTTGLI(const int* list, const int* first, const int* count, int* values, int* ifail);
void GTRLLI(const int* list, const int* first, const int* count, double* values, int* ifail);
// Number of items of a list.
void COLIST(const int* list, int* count, int* ifail);
// Appends the items of `second` to `first` (same type).
void CCLIST(const int* first, const int* second, int* ifail);
// Deletes an entity: a list, a body (with its topology), geometry, a transform, an attribute.
void DELENT(const int* entity, int* ifail);

// ---- points, curves, transforms: creation, enquiry, read-out ----
// ---- end points and curves ----

// ---- surfaces: creation, enquiry, read-out ----
// ---- end surfaces ----

// ---- topology and bodies ----
// ---- end topology ----

// ---- tolerances, checks, healing, attributes ----
// ---- end checks ----
