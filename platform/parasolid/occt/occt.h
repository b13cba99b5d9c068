#pragma once
// Plain-typed entries into tier 2 (Open CASCADE on converted copies of bodies) for the rest
// of platform/parasolid and its tests. No Open CASCADE type appears here.

#include <vector>

// What a body looks like as an Open CASCADE shape (psk_occt_convert_report).
struct psk_occt_report {
  int valid = 0;  // BRepCheck_Analyzer's verdict
  int faces = 0, edges = 0, vertices = 0;  // distinct sub-shapes, degenerated edges apart
  int degenerated = 0;                     // degenerated edges (poles)
  int seams = 0;                           // edges used twice by one face
  // Largest distance (metres) between a face's kernel surface at sampled kernel uv and the
  // converted face's surface at the mapped uv; and between edge curves likewise.
  double surface_deviation = 0.0;
  double curve_deviation = 0.0;
  double volume = 0.0;  // m^3 (solids; negative when inside out)
  double area = 0.0;    // m^2
};
// Converts body to a shape and reports on it. 0 or the conversion's code.
int psk_occt_convert_report(int body, psk_occt_report* report);

// Converts body to a shape and the shape back to a new body ([out] *copy). 0 or a code.
int psk_occt_round_trip(int body, int* copy);

struct psk_check_fault;  // check/check.h
// The body check's tier-2 faults of a solid or sheet body, appended: 13804 crossing loops
// (on the face), 13805 geometry crossing itself (on the face), 13816 faces that interfere
// and 13829 a face pair that could not be checked (on a new tag list of the two faces),
// 13801 a solid inside out (on the body). Other entities, and bodies whose geometry cannot
// be converted, get nothing. 0 always.
int psk_occt_check(int entity, std::vector<psk_check_fault>* faults);

// Signed volume (m^3) of a closed shell's faces as oriented in it; 0 or a code.
int psk_occt_shell_volume(int shell, double* volume);
