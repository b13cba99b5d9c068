/*
 * Runs the kernel's repair routines on surfaces, curves, edges, faces and shells and reports what
 * they answer. Surfaces and curves share one two-stage routine, self-intersections first and
 * degeneracies second, driven by a table of function pointers; a repair there can replace the
 * caller's tag. Edges and faces are repaired one at a time, shells for a whole body. Failure codes
 * are turned into names and gathered in ps_issue_list when report_issues is on. What the kernel
 * allocates for an answer is released before each routine returns.
 */
#include "parasolid/bridge/kernel_repair_ps.h"

#include <cstdio>

#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double REPAIR_TOL = 1e-5;  // metres

// Frees the array the kernel allocated, not the entities named in it. The reset leaves a null
// pointer, so a second call would free nothing.
void free_fixed(PK_geom_fixed* fixed) {
  if (fixed->entities) PK_MEMORY_free(fixed->entities);
  *fixed = PK_geom_fixed{};
}

void free_tracking(PK_TOPOL_track_r* tracking) {
  if (tracking->n > 0 || tracking->originals || tracking->products) PK_TOPOL_track_r_f(tracking);
}

struct ki_name {
  int code;
  const char* name;
};

// Searched from the top for an equal code, so the order does not matter to the lookup, but of two
// rows with the same code only the first would be found.
constexpr ki_name KI_NAMES[] = {
    {1, "KI_bad_angle"},
    {3, "KI_radii_both_0"},
    {4, "KI_cone_too_sharp"},
    {61, "KI_no_geometry"},
    {96, "KI_missing_geom"},
    {103, "KI_corrupt_body"},
    {105, "KI_bad_geom_topol"},
    {106, "KI_negative_body"},
    {120, "KI_bad_parameter"},
    {129, "KI_discontinuous_surface"},
    {131, "KI_discontinuous_curve"},
    {132, "KI_order_lt_2"},
    {141, "KI_su_self_intersect"},
    {157, "KI_cant_do_intersect"},
    {531, "KI_closed_faces"},
    {532, "KI_at_singularity"},
    {546, "KI_invalid_bodies"},
    {547, "KI_non_manifold"},
    {911, "KI_bad_position"},
    {915, "KI_not_on_surface"},
    {925, "KI_radius_eq_0"},
    {926, "KI_radius_too_large"},
    {927, "KI_distance_too_large"},
    {930, "KI_bad_precision"},
    {941, "KI_bad_end_points"},
    {942, "KI_crossing_edge"},
    {943, "KI_crossing_vertex"},
    {944, "KI_bad_vertex"},
    {952, "KI_coplanar"},
    {962, "KI_non_orth_matrix"},
    {969, "KI_all_faces_in_body"},
    {978, "KI_bad_knots"},
    {979, "KI_bad_derivative"},
    {980, "KI_wrong_number_knots"},
    {981, "KI_wrong_number_derivs"},
    {983, "KI_repeated_knots"},
    {985, "KI_insufficient_curves"},
    {986, "KI_bad_curves"},
    {987, "KI_bad_order"},
    {988, "KI_insufficient_points"},
    {992, "KI_incompatible_curves"},
    {993, "KI_cant_make_bspline"},
    {996, "KI_face_not_planar"},
    {999, "KI_invalid_geometry"},
    {1001, "KI_too_many_control_pts"},
    {1012, "KI_bad_degen_vertices"},
    {1013, "KI_not_on_edge"},
    {1019, "KI_topol_not_from_body"},
    {1026, "KI_solid_body"},
    {1028, "KI_wrong_number_edges"},
    {1031, "KI_edges_intersect"},
    {1032, "KI_not_in_same_body"},
    {1034, "KI_cu_self_intersect"},
    {1041, "KI_bodies_dont_knit"},
    {1043, "KI_bad_tolerance"},
    {1044, "KI_cant_extract_geom"},
    {1056, "KI_curve_already_trimmed"},
    {1057, "KI_curve_too_short"},
    {1059, "KI_duplicate_item"},
    {1060, "KI_failed_to_trim"},
    {1061, "KI_unsuitable_loop"},
    {1063, "KI_failed_to_create_sp"},
    {1064, "KI_tolerances_too_tight"},
    {1071, "KI_general_body"},
    {1072, "KI_bad_thickness"},
    {1073, "KI_non_smooth_edge"},
    {1074, "KI_degenerate_vertex"},
    {1076, "KI_crossing_face"},
    {1078, "KI_empty_body"},
};

// The surface and curve repairs differ only in their routines, options and messages.
struct geom_repair {
  const char* noun;  // "Surface" / "Curve" as the messages spell it
  const char* lower;
  // The adapters below fill in the option structures and so give surfaces and curves the same
  // signatures. self_ints_f and degens_f are the kernel's own release routines.
  int (*find_self_int)(int, PK_geom_finds*);
  int (*fix_self_int)(int, const PK_geom_finds*, PK_geom_fixed*);
  int (*self_ints_f)(PK_geom_finds*);
  int (*find_degens)(int, PK_geom_finds*);
  int (*fix_degens)(int, const PK_geom_finds*, PK_geom_fixed*);
  int (*degens_f)(PK_geom_finds*);
  int fixed_result;         // the result token of an accepted self-intersection fix
  bool records_issues;      // failing fixes go to the issue list
};

// On return *tag is the entity to go on with. Tag 40 with self-intersections repaired as 57 is
// searched for degeneracies as 57, and if there are none the result is 0 with *tag 57. The result
// comes from the degeneracy stage alone: the search's code, or -1 when degeneracies were found and
// not repaired. A failed self-intersection fix leaves *tag as it was and does not change the
// result.
int repair_geometry(const geom_repair& r, int* tag) {
  const int g = *tag;
  PK_geom_finds found;
  int err = r.find_self_int(g, &found);
  if (err == 0 && found.n >= 1) {
    progress_info("INFO : %s %d has %d self-intersections\n", r.noun, g, found.n);
    PK_geom_fixed fixed;
    int fix = r.fix_self_int(g, &found, &fixed);
    // A zero code is not enough: the fix must also hand back exactly one entity and the expected
    // result token. Otherwise the old entity is kept, and an issue is recorded only for a nonzero
    // code.
    if (fix == 0 && fixed.n == 1 && fixed.entities && fixed.result == r.fixed_result) {
      *tag = fixed.entities[0];
      progress_info("INFO : Self-intersections in %s %d repaired \n", r.lower, *tag);
    } else if (fix != 0 && r.records_issues) {
      record_ps_issue("Repair Curve Issue (self-intersect)", -1, -1, fix);
    }
    // Comes after entities[0] has been copied to *tag, since it frees that array.
    free_fixed(&fixed);
  }
  // The findings are input to the fix, so they are released only after it. With n at 0 there is
  // nothing to release.
  if (found.n > 0) r.self_ints_f(&found);

  PK_geom_finds degens;
  // Uses *tag and not g, so that a repaired entity is searched in place of the original.
  int answer = r.find_degens(*tag, &degens);
  if (answer == 0 && degens.n >= 1) {
    progress_info("INFO : %s %d has %d degeneracies\n", r.noun, *tag, degens.n);
    PK_geom_fixed fixed;
    int fix = r.fix_degens(*tag, &degens, &fixed);
    // A fix that does not hand back exactly one entity has not given a usable one.
    if (fix == 0 && fixed.n == 1 && fixed.entities) {
      *tag = fixed.entities[0];
      progress_info("INFO : Degeneracies in %s %d repaired \n", r.lower, *tag);
    } else {
      if (fix != 0 && r.records_issues)
        record_ps_issue("Repair Curve Issue (fix de-gen) ", -1, -1, fix);
      // Overwrites the search's 0, so the caller learns of a fix that gave nothing usable even
      // when its own code was 0.
      answer = -1;
    }
    free_fixed(&fixed);
  }
  if (degens.n > 0) r.degens_f(&degens);
  return answer;
}

int surf_find_self_int(int s, PK_geom_finds* found) {
  PK_SURF_find_self_int_options o;
  return PK_SURF_find_self_int(s, &o, found);
}
int surf_fix_self_int(int s, const PK_geom_finds* found, PK_geom_fixed* fixed) {
  PK_SURF_fix_self_int_options o;
  o.token = PSK_REPAIR_TOKEN_24020;
  o.flag = 1;
  o.token2 = PSK_REPAIR_TOKEN_24050;
  o.tolerance = REPAIR_TOL;
  o.flag2 = 0;
  return PK_SURF_fix_self_int(s, found, &o, fixed);
}
int surf_find_degens(int s, PK_geom_finds* found) {
  PK_SURF_find_degens_options o;
  return PK_SURF_find_degens(s, &o, found);
}
int surf_fix_degens(int s, const PK_geom_finds* found, PK_geom_fixed* fixed) {
  PK_SURF_fix_degens_options o;
  o.tolerance = REPAIR_TOL;
  return PK_SURF_fix_degens(s, found, &o, fixed);
}
int curve_find_self_int(int c, PK_geom_finds* found) {
  PK_CURVE_find_self_int_options o;
  return PK_CURVE_find_self_int(c, &o, found);
}
// Shares the tolerance and the first token with the surface version, but also sets a version and a
// value and has a different second token.
int curve_fix_self_int(int c, const PK_geom_finds* found, PK_geom_fixed* fixed) {
  PK_CURVE_fix_self_int_options o;
  o.version = 2;
  o.token = PSK_REPAIR_TOKEN_24020;
  o.flag = 1;
  o.tolerance = REPAIR_TOL;
  o.flag2 = 0;
  o.value = 0;
  o.token2 = PSK_REPAIR_TOKEN_25711;
  return PK_CURVE_fix_self_int(c, found, &o, fixed);
}
int curve_find_degens(int c, PK_geom_finds* found) {
  PK_CURVE_find_degens_options o;
  return PK_CURVE_find_degens(c, &o, found);
}
int curve_fix_degens(int c, const PK_geom_finds* found, PK_geom_fixed* fixed) {
  PK_CURVE_fix_degens_options o;
  o.tolerance = REPAIR_TOL;
  return PK_CURVE_fix_degens(c, found, &o, fixed);
}

}  // namespace

int repair_surface_ps(int* surface) {
  // The initialisers go by position. Both find routines have one signature, as have both fix and
  // both release routines, so a mix-up between the two stages would compile without complaint.
  static const geom_repair r = {
      "Surface",        "surface",           surf_find_self_int, surf_fix_self_int,
      PK_SURF_self_ints_f, surf_find_degens, surf_fix_degens,    PK_SURF_degens_f,
      PSK_FIX_SURF_RESULT_FIXED, false};
  return repair_geometry(r, surface);
}

int repair_curve_ps(int* curve) {
  // The last entry is true here and false for surfaces: only failing curve fixes are put on the
  // issue list.
  static const geom_repair r = {
      "Curve",              "curve",           curve_find_self_int, curve_fix_self_int,
      PK_CURVE_self_ints_f, curve_find_degens, curve_fix_degens,    PK_CURVE_degens_f,
      PSK_FIX_CURVE_RESULT_FIXED, true};
  return repair_geometry(r, curve);
}

// Each edge gets its own kernel call, so a failure can be logged with its tag and does not stop
// the others. The result is the code of the last edge; earlier failures show in the log and the
// issue list. No edges or a null array gives -1.
int repair_edges_ps(int count, const int* edges) {
  if (count <= 0 || !edges) return -1;
  PK_EDGE_repair_options o;
  o.version = 3;
  o.flag = 1;
  o.tolerance = REPAIR_TOL;
  o.flag2 = 0;
  o.flag3 = 1;
  int code = 0;
  for (int i = 0; i < count; ++i) {
    // Declared inside the loop so that each call starts with an empty record, which is released
    // below after a failure as well.
    PK_TOPOL_track_r tracking;
    code = PK_EDGE_repair(1, &edges[i], &o, &tracking);
    if (code != 0) {
      progress_info("INFO : Edge %d tag %d Return code from edge repair = %d\n", i, edges[i],
                    code);
      record_ps_issue("Repair Edge Issue ", -1, edges[i], code);
    }
    free_tracking(&tracking);
  }
  return code;
}

int repair_faces_ps(int count, const int* faces) {
  if (count <= 0 || !faces) return -1;
  PK_FACE_repair_options o;
  o.version = 1;
  o.flag = 1;
  o.flag2 = 1;
  int code = 0;
  for (int i = 0; i < count; ++i) {
    PK_TOPOL_track_r tracking;
    code = PK_FACE_repair(1, &faces[i], &o, &tracking);
    if (code != 0) {
      progress_info("INFO : Face %d tag %d Return code from face repair = %d\n", i, faces[i],
                    code);
      // 141 is KI_su_self_intersect in the table above, and gets this line in addition to the
      // general one.
      if (code == 141) progress_info("INFO : Self-intersection in face\n");
      record_ps_issue("Repair Face Issue ", -1, faces[i], code);
    }
    free_tracking(&tracking);
  }
  return code;
}

int repair_shells_ps(int body) {
  PK_BODY_repair_shells_options o;
  o.version = 1;
  o.token = PSK_REPAIR_SHELLS_TOKEN_5607;
  o.token2 = PSK_REPAIR_SHELLS_TOKEN_24590;
  PK_TOPOL_track_r tracking;
  int status = 0;
  int code = PK_BODY_repair_shells(body, &o, &tracking, &status);
  if (code != 0) {
    progress_info("INFO : Body tag %d Return code from face repair = %d\n", body, code);
    record_ps_issue("Repair Shell Issue ", -1, -1, code);
  } else if (status == PSK_REPAIR_SHELLS_FAILED) {
    progress_info("INFO : Body tag %d Shell repair unsuccessful\n", body);
  } else if (status == PSK_REPAIR_SHELLS_PARTIAL) {
    progress_info("INFO : Body tag %d Shell repair partially successful\n", body);
  }
  free_tracking(&tracking);
  return code;
}

// A gco_id or tag below 0 is left out of the line. Tag 57 with code 983 and no GCO id gives the
// message followed by [KI_repeated_knots] PS TAG 57.
void record_ps_issue(const char* message, int gco_id, int tag, int code) {
  const std::string name = ki_error_name(code);
  if (!ps_bridge_options.report_issues || !message) return;
  std::vector<std::string>& lines = ps_issue_list.lines;
  // The last place is kept for the closing notice: with a limit of 5, four issues are listed, the
  // fifth adds the notice and later ones only raise count.
  if (lines.size() + 1 < static_cast<size_t>(PS_ISSUE_LINES)) {
    std::string line = std::string(message) + " [" + name + "]";
    if (gco_id >= 0) line += " GCO ID " + std::to_string(gco_id);
    if (tag >= 0) line += " PS TAG " + std::to_string(tag);
    lines.push_back(std::move(line));
  } else if (lines.size() + 1 == static_cast<size_t>(PS_ISSUE_LINES)) {
    lines.push_back("Max PS Issues Found !");
  }
  ++ps_issue_list.count;
}

std::string ki_error_name(int code) {
  for (const ki_name& k : KI_NAMES)
    if (k.code == code) return k.name;
  // The text needs at most 46 characters and the terminator, even for the longest 32-bit code.
  // Code 2, which has no row, gives "PS code 2 - needs mapping to string!".
  char text[64];
  std::snprintf(text, sizeof text, "PS code %d - needs mapping to string!", code);
  return text;
}
