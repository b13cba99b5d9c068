#pragma once
// Run headers of the legs pellow runs inside NX: the read system is NX, the write system the
// target's. Unlike quillon's header they print also when quiet is set.

// Each takes the leg's argument vector (position 0 the program-name slot, the values from
// position 1: three for the CATIA V4 header, two for the others) and the version text.
void print_catia_header(char** argv, const char* version);     // "CATIA"
void print_3dpdf_header(char** argv, const char* version);     // "3DPDF"
void print_catia5i_header(char** argv, const char* version);   // "Catia5i"
void print_catia5_header(char** argv, const char* version);    // "CATIA5"
