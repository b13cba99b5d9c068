#pragma once
// Data Exchange (parametric) entities of REZUR 5 parts (thin form until the Data
// Exchange reader is built).

// Entity n's parametric entity. [out] type and table index. Returns 0 found, 1 found but
// of an unsupported type, -1 not available; in this build always "not available in this
// build" as an error (unless quiet) and -1, outputs untouched.
int find_parametric_entity(int n, int* type, int* table_index, int quiet);
