/*
 * Gives readable names to the NX drafting preference arrays, 95 integers (MPI) and 52 reals (MPR),
 * and prints them to the screen or the run log. Slot numbers are 1-based throughout, while the
 * arrays and name tables are 0-based. For an integer slot, names_of picks the table of value
 * names, first by number and then by words in the slot's name; colour slots go through a callback
 * instead. print_drf_preferences_ug reads the arrays from NX and hands them to
 * print_drf_pref_arrays with the session's colour lookup.
 */
#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"

#include <cstring>
#include <initializer_list>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf_objects.h"

namespace {

// The position is the slot number less one, so the empty entries must stay or every later name
// shifts. The wording matters as well: "Colour", "Density" and "Font" in a name decide how the
// slot's value is printed, so respelling one of them changes the report.
const char* const kMpiNames[] = {
    "Text/Arrow Placement",  // 1
    "Leader Orientation",  // 2
    "Extension Line Display",  // 3
    "Dimension Value Decimal Places",  // 4
    "Tolerance Value Decimal Places",  // 5
    "Common Fraction Denominator",  // 6
    "Tolerance Type",  // 7
    "Text Entry Mode",  // 8
    "Appended Text Site",  // 9
    "Text Orientation",  // 10
    "Horizontal Text Justification",  // 11
    "Diameter/Radius Site",  // 12
    "Tolerance Site",  // 13
    "Linear Units",  // 14
    "Fraction Type",  // 15
    "Angular Units",  // 16
    "Decimal Point",  // 17
    "Radius Symbol",  // 18
    "Diameter Symbol",  // 19
    "Dual Method",  // 20
    "Dual Linear Units",  // 21
    "Dual Fraction Type",  // 22
    "Dual Dimension Value Decimal Places",  // 23
    "Dual Tolerance Value Decimal Places",  // 24
    "Dual Common Frction Denominator",  // 25
    "Line,Arrow,Character Size relationship",  // 26
    "",  // 27
    "",  // 28
    "Line Width",  // 29
    "Arrowhead 1 Type",  // 30
    "Entity Site",  // 31
    "Cross Hatch Material",  // 32
    "Arrow Display",  // 33
    "GD&T Composite Frame",  // 34
    "GD&T All Around Symbol",  // 35
    "GD&T Runout Arrow Filled",  // 36
    "Arc Length Symbol",  // 37
    "Arrowhead 2 Type",  // 38
    "Radius Dimension Display- To Arc Centre",  // 39
    "Filled Arrowhead Control",  // 40
    "Vertical Text Justification",  // 41
    "Extension Line 1 Colour",  // 42
    "Extension Line 1 Font",  // 43
    "Extension Line 1 Density",  // 44
    "Extension Line 2 Colour",  // 45
    "Extension Line 2 Font",  // 46
    "Extension Line 2 Density",  // 47
    "Arrow Line 1 Colour",  // 48
    "Arrow Line 1 Font",  // 49
    "Arrow Line 1 Density",  // 50
    "Arrow Line 2 Colour",  // 51
    "Arrow Line 2 Font",  // 52
    "Arrow Line 2 Density",  // 53
    "Arrow Head 1 Colour",  // 54
    "Arrow Head 1 Font",  // 55
    "Arrow Head 1 Density",  // 56
    "Arrow Head 2 Colour",  // 57
    "Arrow Head 2 Font",  // 58
    "Arrow Head 2 Density",  // 59
    "ID Symbol Colour",  // 60
    "ID Symbol Font",  // 61
    "ID Symbol Density",  // 62
    "GD&T Symbol Colour",  // 63
    "GD&T Symbol Font",  // 64
    "GD&T Symbol Density",  // 65
    "Centreline Colour",  // 66
    "Centreline Density",  // 67
    "Crosshatching Colour",  // 68
    "Crosshatching Density",  // 69
    "Intersection Colour",  // 70
    "Intersection Font",  // 71
    "Intersection Density",  // 72
    "Target Point Colour",  // 73
    "Target Point Font",  // 74
    "Target Point Density",  // 75
    "User-defined Symbol Colour",  // 76
    "User-defined Symbol Font",  // 77
    "User-defined Symbol Density",  // 78
    "Dimension Text Colour",  // 79
    "Dimension Text Character Font(1-14)",  // 80
    "Dimension Text Density",  // 81
    "Tolerance Text Colour",  // 82
    "Tolerance Text Character Font(1-14)",  // 83
    "Tolerance Text Density",  // 84
    "Appended Text Colour",  // 85
    "Appended Text Character Font(1-14)",  // 86
    "Appended Text Density",  // 87
    "Drafting Aid Text Colour",  // 88
    "Drafting Aid Text Character Font(1-14)",  // 89
    "Drafting Aid Text Density",  // 90
    "Suppress Trailing Zeros",  // 91
    "Line Between Arrows",  // 92
    "Area Fill/Solid Fill Material",  // 93
    "",  // 94
    "Angular Dimension Move",  // 95
};
// Names of the real-valued slots, again by slot number less one. The "Not Used" entries hold their
// places and are printed like the others.
const char* const kMprNames[] = {
    "Oblique Extension Line Angle (Degrees)",  // 1
    "Upper Tolerance",  // 2
    "Lower Tolerance",  // 3
    "Text Angle (Degrees)",  // 4
    "Not Used",  // 5
    "Arrow Size",  // 6
    "Text to Dim Line Distance",  // 7
    "Position to Extension Line 1 Distance",  // 8
    "Line Past Arrow Distance",  // 9
    "Stubb Size",  // 10
    "ID Symbol Size",  // 11
    "Cross Hatch Angle(Degrees)",  // 12
    "Cross Hatch Distance",  // 13
    "Cross Hatch Tolerance",  // 14
    "GD&T Symbol Frame Size",  // 15
    "GD&T Runout Arrow Filled Distance",  // 16
    "Position to Extension Line 2 Distance",  // 17
    "Centreline Extension Line Distance",  // 18
    "Centreline Gap",  // 19
    "Centreline Cross Size",  // 20
    "Centreline Angle(Degrees)",  // 21
    "Intersection Extension Line Length",  // 22
    "Target Point Size",  // 23
    "Target Point Angle",  // 24
    "Upper Tolerance - Metric",  // 25
    "Lower Tolerance - Metric",  // 26
    "Arrowhead Filled Distance",  // 27
    "Arrowhead Included Angle",  // 28
    "Dot Arrowhead Diameter",  // 29
    "Not Used",  // 30
    "Not Used",  // 31
    "Not Used",  // 32
    "Dimension Text Size",  // 33
    "Dimension Text Aspect Ratio",  // 34
    "Dimension Text Gap Factor",  // 35
    "Dimension Text Line Spacing",  // 36
    "Tolerance Text Size",  // 37
    "Tolerance Text Aspect Ratio",  // 38
    "Tolerance Text Gap Factor",  // 39
    "Tolerance Text Line Spacing",  // 40
    "Appended Text Size",  // 41
    "Appended Text Aspect Ratio",  // 42
    "Appended Text Gap Factor",  // 43
    "Appended Text Line Spacing",  // 44
    "Draft Aid Text Size",  // 45
    "Draft Aid Text Aspect Ratio",  // 46
    "Draft Aid Text Gap Factor",  // 47
    "Draft Aid Text Line Spacing",  // 48
    "Distance Between Dim Text And Symbol",  // 49
    "Area Fill Angle",  // 50
    "Area Fill Scale",  // 51
    "Area Fill Tolerance",  // 52
};

// Names for consecutive values of one slot. Copying an initializer_list does not copy its strings'
// array, so the tables are constants that live as long as the program and are passed around by
// pointer.
struct value_names {
  // The value that the first name stands for: 1 in most tables, 0 for the ones that work as off/on
  // switches.
  int lowest;
  std::initializer_list<const char*> names;
};

// In this and the following tables the order is the meaning: with lowest 1, value 2 is the second
// name, here "Manual,Arrows In". A new name belongs at the end unless the values themselves move.
const value_names kArrow = {1, {"Automatic", "Manual,Arrows In", "Manual,Arrows Out"}};
const value_names kLeader = {1, {"Leader From Left", "Leader From Right"}};
const value_names kExtension = {
    1, {"Display Both", "Display First", "Display second", "No Extension Lines"}};
// These are the values of MPI slot 7 and not the types returned by dim2_tol_type_from_text: 8 is
// "Basic" here, but there it goes with a lower tolerance.
const value_names kTolerance = {
    1, {"No Tolerance", "Limit,1 Line", "Limit,2 Lines", "Bilateral,1 Line", "Bilateral,2 lines",
        "Unilateral,Above", "Unilateral,Below", "Basic", "Reference", "Limit,Larger First",
        "Limit,Larger Below"}};
const value_names kEntry = {1,
                            {"Only Automatic Text", "Automatic Text,Appended", "Only Manual Text",
                             "Manual Text,Appended"}};
const value_names kAppendedSite = {1, {"Below", "After", "Above", "Before", "Before and After"}};
const value_names kOrientation = {
    1, {"Horizontal", "Aligned", "Over Dimension Line", "By Angle", "Perpendicular"}};
const value_names kJustification = {1, {"Left", "Centre", "Right"}};
// Agrees with kAppendedSite in the first four names and differs in the fifth, so the two cannot
// share a table; kDual has yet another fifth name.
const value_names kDiameterSite = {1, {"Below", "After", "Above", "Before", "Omitted"}};
const value_names kToleranceSite = {1, {"Below", "After", "Above"}};
// Shared by the main and the dual linear units, slots 14 and 21, so a change here shows in both.
const value_names kUnits = {1,
                            {"Millimetres", "Metres", "Inches", "Architect Feet/Inches",
                             "Engineer Feet/Inches"}};
const value_names kFraction = {1,
                               {"Decimal", "2/3 Size Common Fractions",
                                "3/4 Size Common Fractions", "Full Size Common Fractions"}};
const value_names kAngular = {1,
                              {"Fractional Degrees", "Whole Degrees", "Degrees,Minutes",
                               "Degrees,Minutes,Seconds"}};
const value_names kDecimal = {1, {"Period", "Comma"}};
const value_names kRadius = {1, {"R", "RAD", "User Defined", "Special"}};
const value_names kDiameter = {1, {"DIA", "DIA Sym", "User Defined", "Spherical"}};
const value_names kDual = {1, {"Below", "After", "Above", "Before", "Non-dual"}};
const value_names kRelation = {1, {"Related", "Independent"}};
const value_names kHead = {1, {"Closed", "Open", "Arch Cross", "Dot", "Origin Sym", "None"}};
const value_names kSite = {1,
                           {"Top Left", "Top Centre", "Top Right", "Mid Left", "Mid Centre",
                            "Mid Right", "Bottom Left", "Bottom Centre", "Bottom Right"}};
const value_names kMaterial = {1,
                               {"Iron/General Use", "Steel", "Brass/Copper", "Rubber/Plastic",
                                "Refractory", "Marble/Slate/Glass", "Lead",
                                "Aluminium/Magnesium"}};
const value_names kArrows = {
    1, {"Display Both", "Display Only First", "Display Only Second", "No Arrows"}};
// Starts at 0, so an unset slot reads "No Display" and not as an error.
const value_names kDisplay = {0, {"No Display", "Display"}};
// Runs from 1 for "Yes" to 2 for "No"; a 0 is out of range here, unlike in kDisplay.
const value_names kYesNo = {1, {"Yes", "No"}};
const value_names kVertical = {1, {"Top", "Middle", "Bottom"}};
// Used for slot 29, the line width, and for each slot with "Density" in its name.
const value_names kDensity = {1, {"Normal", "Heavy", "Thin"}};
// Line fonts only; the character font slots print their bare number.
const value_names kFont = {1,
                           {"Solid", "Dashed", "Phantom", "Centre Line", "Dotted", "Long Dashed",
                            "Dotted Dashed"}};
const value_names kZeros = {0, {"Do not suppress trailing zeros", "Suppress trailing zeros"}};
const value_names kBetween = {0, {"No Line Between Arrows", "Line Between Arrows"}};
const value_names kFill = {1,
                           {"Cork/Felt/Fibre", "Sound Insulation", "Concrete", "Earth", "Rock",
                            "Sand", "Liquids", "Wood Across Grain", "Wood Along Grain",
                            "Solid Fill"}};
const value_names kFlip = {0, {"Extension lines can flip", "Extension lines cannot flip"}};

// The match is case-sensitive, and an empty name holds none of the words.
bool holds(const char* name, const char* word) { return std::strstr(name, word) != nullptr; }

// Slots with a table of their own are listed by number; the repeated density and line font slots
// are found by name below. Null means the value has no names, as for slot 4, a number of decimal
// places, or slot 42, a colour.
const value_names* names_of(int n) {
  switch (n) {
    case 1: return &kArrow;
    case 2: return &kLeader;
    case 3: return &kExtension;
    case 7: return &kTolerance;
    case 8: return &kEntry;
    case 9: return &kAppendedSite;
    case 10: return &kOrientation;
    case 11: return &kJustification;
    case 12: return &kDiameterSite;
    case 13: return &kToleranceSite;
    case 14: case 21: return &kUnits;
    case 15: case 22: return &kFraction;
    case 16: return &kAngular;
    case 17: return &kDecimal;
    case 18: return &kRadius;
    case 19: return &kDiameter;
    case 20: return &kDual;
    case 26: return &kRelation;
    case 29: return &kDensity;
    case 30: case 38: return &kHead;
    case 31: return &kSite;
    case 32: return &kMaterial;
    case 33: return &kArrows;
    case 34: case 35: case 36: case 37: return &kDisplay;
    case 39: case 40: return &kYesNo;
    case 41: return &kVertical;
    case 91: return &kZeros;
    case 92: return &kBetween;
    case 93: return &kFill;
    case 95: return &kFlip;
    default: break;
  }
  // Must come before the name lookup, which would otherwise index outside the array for 0 or 96.
  if (n < 1 || n > 95) return nullptr;
  const char* name = kMpiNames[n - 1];
  if (holds(name, "Density")) return &kDensity;
  // The text fonts (80, 83, 86, 89) are font positions, not line fonts.
  if (n >= 43 && n <= 77 && holds(name, "Font")) return &kFont;
  return nullptr;
}

using printer = int (*)(const char*, ...);

}  // namespace

// Outside the range the result is an empty string and not null, so it can go straight into a %s.
const char* drf_mpi_name(int n) { return n >= 1 && n <= 95 ? kMpiNames[n - 1] : ""; }
const char* drf_mpr_name(int n) { return n >= 1 && n <= 52 ? kMprNames[n - 1] : ""; }

// Tells apart the two reasons for a null from drf_mpi_value_name: a slot without names, or a value
// outside its table.
int drf_mpi_has_value_names(int n) { return names_of(n) != nullptr; }

const char* drf_mpi_value_name(int n, int v) {
  const value_names* t = names_of(n);
  if (!t) return nullptr;
  // Slot 7 with value 5 gives k = 4, "Bilateral,2 lines". Slot 92 with value 0 gives k = 0, "No
  // Line Between Arrows", while slot 39 with value 0 gives k = -1 and so null.
  const int k = v - t->lowest;
  if (k < 0 || k >= static_cast<int>(t->names.size())) return nullptr;
  return t->names.begin()[k];
}

// Each MPI slot is printed in two calls: line opens it without a newline, and exactly one of the
// plain calls below completes it. A new branch must end the line too.
void print_drf_pref_arrays(const ug_drf_pref_arrays& a, int to_screen,
                           drf_colour_name_fn colour_name) {
  // In the log the second half goes through progress_blank to continue the line begun by
  // progress_info; on the screen one function does both.
  const printer line = to_screen ? screen_message : progress_info;
  const printer plain = to_screen ? screen_message : progress_blank;
  for (int n = 1; n <= 95; ++n) {
    const int v = a.mpi[n - 1];
    // The colour name first: a report of a failed ask must not split the slot's line.
    std::string colour;
    const bool is_colour = holds(kMpiNames[n - 1], "Colour");
    // A missing callback and a failed lookup print the same text, so a null colour_name is
    // allowed.
    if (is_colour && (!colour_name || colour_name(v, &colour) != 0)) colour = "Invalid Colour";
    line("MPI[%2d] %-40s = %3d", n, kMpiNames[n - 1], v);
    if (is_colour) {
      plain(" - %s\n", colour.c_str());
    } else if (drf_mpi_has_value_names(n)) {
      const char* name = drf_mpi_value_name(n, v);
      // The slot is known to have a table here, so null can only mean that the value lies outside
      // it.
      if (name)
        plain(" - %s\n", name);
      else
        plain(" - Error - value out of range\n");
    } else {
      plain("\n");
    }
  }
  for (int n = 1; n <= 52; ++n) line("MPR[%2d] %-40s = %g\n", n, kMprNames[n - 1], a.mpr[n - 1]);
}

namespace {
// The palette's names belong to the session: nothing to release.
int nx_colour_name(int colour, std::string* name) {
  const char* nx = nullptr;
  double rgb[3] = {0, 0, 0};
  const int s = report_uf_error("Getting UG colour name", UF_DISP_ask_color(colour, 0, &nx, rgb));
  // A missing name counts as a failure too, since assigning a null pointer to the string is
  // undefined; the caller then prints "Invalid Colour".
  if (s != 0 || !nx) return -1;
  *name = nx;
  return 0;
}
}  // namespace

// Object 0 asks for the default preferences, and failing to read those is an error: it is logged,
// write_status is set and -1 returned. For any other object a failed read still prints a report
// and returns 0.
int print_drf_preferences_ug(int gco_id, int object, int to_screen) {
  ug_drf_pref_arrays a;  // zeroed: an object read is not checked
  const int s = ask_drf_preferences_seam(object, &a);
  if (object == 0 && s != 0) {
    progress_error("Error in getting default drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  // Clears whatever a failed read may have left behind, so the report shows zeros throughout.
  // Tables that start at 1 then print "Error - value out of range", while those that start at 0
  // print their first name.
  if (s != 0) a = ug_drf_pref_arrays();
  print_drf_pref_arrays(a, to_screen, nx_colour_name);
  return 0;
}
