#pragma once
// Names of the NX drafting preference slots and of their values, and the printout of a
// set of preferences into the run log (dimension diagnostics and the NX reader).

#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"

// Name of slot MPI n (1-95) or MPR n (1-52); "" for a slot without a name or outside.
const char* drf_mpi_name(int n);
const char* drf_mpr_name(int n);

// Name of value v of slot MPI n; null when the slot has no value names or v lies outside
// its list (value names start at the slot's own lowest value, 0 or 1).
const char* drf_mpi_value_name(int n, int v);
// 1 when slot MPI n has a list of value names.
int drf_mpi_has_value_names(int n);

// The NX colour name of a colour number: 0 with *name set, or non-zero (NX refused).
using drf_colour_name_fn = int (*)(int colour, std::string* name);

// Prints MPI 1-95 and MPR 1-52 of arrays: "MPI[%2d] %-40s = %3d" then " - <colour name>"
// for a Colour slot (colour_name null or failing: "Invalid Colour"), " - <value name>" or
// " - Error - value out of range" for a slot with value names, a bare line end otherwise;
// then "MPR[%2d] %-40s = %g". With to_screen every line goes to the screen printer,
// otherwise slot lines to the information printer and what follows to the plain printer.
void print_drf_pref_arrays(const ug_drf_pref_arrays& arrays, int to_screen,
                           drf_colour_name_fn colour_name);

// Prints the defaults (object 0) or one NX object's preferences with NX colour names.
// A failed read of the defaults: "Error in getting default drafting parameters for
// dimension %d" with gco_id, the run's error flag, nothing printed, -1. An object's read is
// not checked: the arrays are zeroed first, so a failed read prints zeros. Else 0.
int print_drf_preferences_ug(int gco_id, int object, int to_screen);
