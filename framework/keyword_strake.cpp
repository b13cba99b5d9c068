/*
 * Builds strake's word list and turns it into settings in the global option records.
 * strake_arguments places the keywords of a tess_config file ahead of the command line's own, so
 * where both set a field the command line has the last word. parse_options_strake then walks from
 * word 3 and offers each word to strake's own table, to common group 1 and to a chosen set of
 * shared rows, stopping at the first that takes it. An action that uses a value moves the scan
 * past it. The walk resets nothing, so reset_options_strake has to come before it.
 */
#include "framework/keyword_strake.h"

#include <cstdlib>
#include <cstring>

#include "framework/env_switches.h"
#include "framework/jt_config.h"
#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_state.h"

namespace {

jt_options_rec& jt = jt_options;

// An int value: the next word when it begins with a number.
bool take_int(kw_scan& s, int& field) {
  // The word is tested before it is converted, so on false both the field and the scan are
  // unchanged and the walk reads that word next as a keyword. True means that the value was
  // consumed, not that it suits the keyword; range checks are left to the caller.
  double x = 0;
  if (!kw_is_real(s.next(), &x)) return false;
  field = kw_int(s.next());
  s.consume();
  return true;
}

bool take_positive_real(kw_scan& s, double& field) {
  double x = 0;
  // Zero, negative numbers and NaN all fail x > 0. A refused word is not consumed, which differs
  // from take_int's callers that check the range afterwards.
  if (!kw_is_real(s.next(), &x) || !(x > 0)) return false;
  field = x;
  s.consume();
  return true;
}

void act_pmi_if_level(kw_scan& s) {
  double x = 0;
  const bool number = kw_is_real(s.next(), &x);
  // A number is used up before its range is checked, so the -3 of `pmi_if_level -3` is not tried
  // as a keyword afterwards. A word that is no number stays in place and is read next.
  if (number) s.consume();
  if (!number || x < 0) {
    jt.pmi_if_level = 1;
    kw_say("pmi_if_level specified without a valid value - level 1 used\n");
    return;
  }
  if (x > 2) {
    jt.pmi_if_level = 2;
    kw_say("PMI fidelity levels above 2 are not yet supported. Fidelity level set to 2\n");
    return;
  }
  // Only 0 to 2 gets here, and the cast drops the fraction: 1.7 gives level 1. A value of 2.5 has
  // already been cut to 2 above, with a message.
  jt.pmi_if_level = static_cast<int>(x);
}

void act_view_axis_tol(kw_scan& s) {
  // Fetched here for the message only; take_positive_real looks at the word itself. It is null
  // when the keyword comes last, and the message then prints an empty string, since %s must not be
  // given a null pointer.
  const char* v = s.next();
  if (!take_positive_real(s, jt.view_axis_tol))
    kw_say("Error - view_axis_tol value invalid - %s", v ? v : "");
}

// Any number is accepted, zero and negative ones included, unlike the tolerances read through
// take_positive_real. Without a number the earlier tolerance stays.
void act_face_closure_tol(kw_scan& s) {
  double x = 0;
  if (!kw_is_real(s.next(), &x)) {
    kw_say("face_closure_tol option specified with no value\n");
    return;
  }
  jt.face_closure_tol = x;
  s.consume();
}

void act_max_shape_size(kw_scan& s) {
  // Read into a local first, so that a refused number does not reach the option. It has been
  // consumed all the same: `max_shape_size 0` uses up both words and changes nothing.
  int n = 0;
  if (take_int(s, n) && n > 0) jt.max_shape_size = n;
}

void act_pmi_attr_width(kw_scan& s) {
  int n = 0;
  // Both ends of 1 to 1024 are allowed. A width of 2000 is used up and dropped without a message,
  // and the earlier width stays.
  if (take_int(s, n) && n >= 1 && n <= 1024) jt.pmi_attr_width = n;
}

// The shared units row, noting that the keyword gave the factor.
void act_units(kw_scan& s);

// Clears both switches, whereas the fixup keyword sets only jt.fixup. After `no_fixup fixup` the
// face switch is therefore still 0 and needs fixup_face to come back.
void no_fixup() {
  jt.fixup_face = 0;
  jt.fixup = 0;
}

#define DO(body) [](kw_scan & s) { (void)s; body; }

// Tried ahead of the shared groups, so the units row here hides the one in common group 1 and can
// wrap it. extended_pmi and semantic_pmi clear each other, so the later one wins, while
// extended_pmi_off leaves semantic_pmi alone. -catia5 and -solidworks2013 also clear fixup, and a
// fixup further right sets it again.
constexpr kw_row kOwnRows[] = {
    {kw_match::two, {"units", "unit"}, act_units},
    {kw_match::exact, {"tess_config"}, DO(kw_take_text(s, jt.config_file, &jt.config_file_set))},
    {kw_match::exact, {"-catia5"}, DO({
       jt.source_system = 1;
       jt.fixup = 0;
     })},
    {kw_match::exact, {"-solidworks2013"}, DO({
       jt.source_system = 2;
       jt.fixup = 0;
     })},
    {kw_match::exact, {"jt_brep", "JT_BREP"}, DO(jt.brep_type = 0)},
    {kw_match::exact, {"jt_xt_brep", "JT_XT_BREP"}, DO(jt.brep_type = 1)},
    {kw_match::exact, {"xt_brep", "XT_BREP", "xt_brep2", "XT_BREP2"}, DO(jt.brep_type = 2)},
    {kw_match::exact, {"collapse_hierarchy_false"}, DO(jt.collapse_mode = 0)},
    {kw_match::exact, {"collapse_hierarchy_toSets"}, DO(jt.collapse_mode = 2)},
    {kw_match::exact, {"collapse_hierarchy_toPart"}, DO(jt.collapse_mode = 3)},
    {kw_match::exact, {"collapse_hierarchy_SURandFACtoDetail"}, DO(jt.collapse_mode = 4)},
    {kw_match::exact, {"collapse_hierarchy_toPartOptimized"}, DO(jt.collapse_mode = 5)},
    {kw_match::exact, {"collapse_hierarchy_expandPart"}, DO(jt.collapse_mode = 6)},
    {kw_match::exact, {"check_c1"}, DO(jt.c1_mode = 1)},
    {kw_match::exact, {"fix_c1"}, DO(jt.c1_mode = 2)},
    {kw_match::exact, {"override_colour_off"}, DO(jt.colour_override = 0)},
    {kw_match::exact, {"extended_pmi"}, DO({
       jt.extended_pmi = 1;
       jt.semantic_pmi = 0;
     })},
    {kw_match::exact, {"extended_pmi_off"}, DO(jt.extended_pmi = 0)},
    {kw_match::exact, {"semantic_pmi"}, DO({
       jt.semantic_pmi = 1;
       jt.extended_pmi = 0;
     })},
    {kw_match::exact, {"pmi_scale"}, DO(jt.pmi_scale = 1)},
    {kw_match::exact, {"pmi_main_tol_off"}, DO(jt.pmi_main_tol = 0)},
    {kw_match::exact, {"pmi_semantic_attr_original"}, DO(jt.pmi_second_tol_table = 0)},
    {kw_match::exact, {"pmi_if_level"}, act_pmi_if_level},
    {kw_match::exact, {"start_brep_range"}, DO(take_int(s, jt.start_brep_range))},
    {kw_match::exact, {"end_brep_range"}, DO(take_int(s, jt.end_brep_range))},
    {kw_match::exact, {"start_osolid_range"}, DO(take_int(s, jt.start_osolid_range))},
    {kw_match::exact, {"print_face"}, DO(take_int(s, jt.print_face))},
    {kw_match::exact, {"set_face_closure_tol", "SET_FACE_CLOSURE_TOL"}, act_face_closure_tol},
    {kw_match::exact, {"reduce_face_knots"}, DO(jt.reduce_face_knots = 1)},
    {kw_match::exact, {"no_reduce_face_knots"}, DO(jt.reduce_face_knots = 0)},
    {kw_match::exact, {"fixup_face"}, DO(jt.fixup_face = 1)},
    {kw_match::exact, {"no_fixup_face"}, DO(jt.fixup_face = 0)},
    {kw_match::exact, {"no_fixup"}, DO(no_fixup())},
    {kw_match::exact, {"fixup"}, DO(jt.fixup = 1)},
    {kw_match::exact, {"min_memory_off"}, DO(jt.min_memory = 0)},
    {kw_match::exact, {"split_face", "SPLIT_FACE"}, DO(jt.split_face = 1)},
    {kw_match::exact, {"validate_XT"}, DO(jt.validate_xt = 1)},
    {kw_match::exact, {"validate_XT_plus"}, DO(jt.validate_xt = 2)},
    {kw_match::exact, {"modelviews"}, DO(jt.modelviews = 1)},
    {kw_match::exact, {"modelviews_off"}, DO(jt.modelviews = 0)},
    {kw_match::exact, {"disable_part_mapping_table"}, DO(jt.disable_part_mapping_table = 1)},
    {kw_match::exact, {"brep_wire"}, DO(jt.brep_wire = 1)},
    {kw_match::exact, {"no_brep_wire"}, DO(jt.brep_wire = 0)},
    {kw_match::exact, {"primitives"}, DO(jt.primitives = 1)},
    {kw_match::exact, {"tess_output", "TESS_OUTPUT"}, DO(tess_options.tess_output = 1)},
    {kw_match::exact, {"max_shape_size"}, act_max_shape_size},
    {kw_match::exact, {"vertex_pool"}, DO(jt.vertex_pool = 1)},
    {kw_match::exact, {"vertex_pool_off"}, DO(jt.vertex_pool = 0)},
    {kw_match::exact, {"vertex_flag"}, DO(jt.vertex_flag = 1)},
    {kw_match::exact, {"vertex_flag_off"}, DO(jt.vertex_flag = 0)},
    {kw_match::exact, {"fsol_faces"}, DO(jt.fsol_faces = 1)},
    {kw_match::exact, {"fsol_faces_off"}, DO(jt.fsol_faces = 0)},
    {kw_match::exact, {"rmq24_images"}, DO(jt.rmq24_images = 1)},
    {kw_match::exact, {"validate_sol"}, DO(jt.validate_sol = 1)},
    {kw_match::exact, {"validate_sol_tol"}, DO(take_positive_real(s, jt.validate_sol_tol))},
    {kw_match::exact, {"validate_sol_ang"}, DO(take_positive_real(s, jt.validate_sol_ang))},
    {kw_match::exact, {"split_master_geom"}, DO(take_int(s, jt.split_master_geom))},
    {kw_match::exact, {"remove_fsol"}, DO(jt.remove_fsol = 1)},
    {kw_match::exact, {"keep_fsol"}, DO(jt.remove_fsol = 0)},
    {kw_match::exact, {"disable_scale_mirror"}, DO(jt.disable_scale_mirror = 1)},
    {kw_match::exact, {"create_point_as_ref_point"}, DO(jt.create_point_as_ref_point = 1)},
    {kw_match::exact, {"create_point_sphere"}, DO(jt.create_point_sphere = 1)},
    {kw_match::exact, {"pmi_assoc_inst"}, DO(jt.pmi_assoc_inst = 1)},
    {kw_match::exact, {"pmi_assoc_inst_off"}, DO(jt.pmi_assoc_inst = 0)},
    {kw_match::exact, {"occur_tree"}, DO(jt.occur_tree = 1)},
    {kw_match::exact, {"ignore_pmi_geom_paths"}, DO(jt.ignore_pmi_geom_paths = 1)},
    {kw_match::exact, {"wr_ref_planes"}, DO(jt.wr_ref_planes = 1)},
    {kw_match::exact, {"pmi_attr_map"}, DO(jt.pmi_attr_map = 1)},
    {kw_match::exact, {"pmi_attr_map_file"},
     DO(kw_take_text(s, jt.pmi_attr_map_file, &jt.pmi_attr_map_file_set))},
    {kw_match::exact, {"pmi_attr_split"}, DO(jt.pmi_attr_split = 1)},
    {kw_match::exact, {"pmi_attr_width"}, act_pmi_attr_width},
    {kw_match::exact, {"pmi_attr_blank"}, DO(jt.pmi_attr_blank = 1)},
    {kw_match::exact, {"pmi_polygons"}, DO(jt.pmi_polygons = 1)},
    {kw_match::exact, {"pmi_polygons_off"}, DO(jt.pmi_polygons = 0)},
    {kw_match::exact, {"pmi_3D_glyphs"}, DO(jt.pmi_glyphs = 3)},
    {kw_match::exact, {"pmi_2D_glyphs"}, DO(jt.pmi_glyphs = 2)},
    {kw_match::exact, {"pmi_glyphs_off"}, DO(jt.pmi_glyphs = 0)},
    {kw_match::exact, {"fts_off"}, DO(jt.fts_off = 1)},
    {kw_match::exact, {"view_axis_tol"}, act_view_axis_tol},
    {kw_match::exact, {"view_axis_tol_default"}, DO(jt.view_axis_tol = 0.005)},
    {kw_match::exact, {"view_calc_auto"}, DO(jt.view_calc = 1)},
    {kw_match::exact, {"view_calc_on"}, DO(jt.view_calc = 2)},
    {kw_match::exact, {"view_calc_off"}, DO(jt.view_calc = 0)},
    {kw_match::exact, {"enable_capture_zoom"}, DO(jt.capture_zoom = 1)},
    {kw_match::exact, {"disable_capture_zoom"}, DO(jt.capture_zoom = 0)},
    {kw_match::exact, {"view_name_fix"}, DO(jt.view_name_fix = 1)},
    {kw_match::exact, {"saved_views_name"},
     DO(kw_take_text(s, jt.saved_views_name, &jt.saved_views_name_set))},
    {kw_match::exact, {"annotation_planes_name"},
     DO(kw_take_text(s, jt.annotation_planes_name, &jt.annotation_planes_name_set))},
    {kw_match::exact, {"general_views_name"},
     DO(kw_take_text(s, jt.general_views_name, &jt.general_views_name_set))},
    {kw_match::exact, {"view_child_check_visible_off"}, DO(jt.view_child_check_visible = 0)},
    {kw_match::exact, {"view_part_mixed_vis"}, DO(jt.view_part_mixed_vis = 0)},
    {kw_match::exact, {"expand_solid"}, DO(take_int(s, jt.expand_solid))},
};

#undef DO

// The row whose first spelling is name, from a shared group.
const kw_row* shared_row(std::span<const kw_row> rows, const char* name) {
  // Looks only at the first spelling, so renaming or reordering the spellings of a shared row
  // makes it drop out of strake's set. Null means there is no such row, and callers skip it.
  for (const kw_row& row : rows)
    if (row.names[0] && std::strcmp(row.names[0], name) == 0) return &row;
  return nullptr;
}

void act_units(kw_scan& s) {
  const kw_row* row = shared_row(kw_group1, "units");
  if (!row || !row->action) return;
  // The shared action returns nothing, so whether it took a factor is read from the scan position:
  // units_given is set only if c has moved. A units keyword that used no value leaves the mark as
  // it was.
  const int before = s.c;
  row->action(s);
  if (s.c != before) jt.units_given = 1;
}

// The shared rows strake reads besides group 1, by first spelling.
constexpr const char* kGroup2Rows[] = {
    "noprogress", "summary", "header", "noheader", "footer", "nofooter", "listents",
    "nolistents", "readents", "noreadents", "writeents", "nowriteents", "errors", "noerrors",
    "warnings", "nowarnings", "info", "noinfo", "debug", "nodebug", "classify", "noclassify",
    "screenprint", "noscreenprint", "options", "nooptions", "progress_xml", "noprogress_xml",
    "split_brep", "mergen", "nomergen", "ps_fix_osol", "no_ps_fix_osol", "face_edge_tol"};

bool one_row(const kw_row& row, kw_scan& s) {
  // The span covers just this row and points at the shared table's own entry, so nothing is copied
  // and the row's usual matching rule applies.
  const kw_group one{std::span<const kw_row>(&row, 1), kw_group_mode::first_match};
  return kw_run_group(one, s);
}

bool first_match(std::span<const kw_row> rows, kw_scan& s) {
  for (const kw_row& row : rows)
    if (one_row(row, s)) return true;
  return false;
}

bool shared_rows(kw_scan& s) {
  // Rows are picked by name, so the rest of common group 2 stays unknown to strake. The order of
  // kGroup2Rows, not that of the shared table, decides which row is tried first, and a name the
  // table lacks is passed over.
  for (const char* name : kGroup2Rows)
    if (const kw_row* row = shared_row(kw_group2, name); row && one_row(*row, s)) return true;
  if (const kw_row* row = shared_row(kw_group10, "cad_prop_map_file"); row && one_row(*row, s))
    return true;
  if (const kw_row* row = shared_row(kw_group11, "soltol"); row && one_row(*row, s)) return true;
  return false;
}

}  // namespace

void reset_options_strake() {
  reset_options();
  reset_progress_switches();
  // strake writes no NX assembly: the NX writer's assembly switches stay unset.
  write_options.concat_assy = -1;
  // Set after reset_options for the same reason as the line above it: the reset would overwrite
  // the -1.
  write_options.delete_parts = -1;
  // Only the presence of the variable counts, so an empty value or "0" switches it on too.
  jt_options.flat_to_screen = std::getenv("QV_JT_FLATTOSCREEN") != nullptr;
}

void parse_options_strake(const std::vector<std::string>& words, std::string& mask_file_name) {
  // The scan wants writable char pointers and the caller's words are const, so it works on a copy.
  // The copy is finished before the pointers are taken and is not changed in size afterwards.
  // Nothing in argv may be kept past this call.
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  static char empty[] = "";
  while (argv.size() < 3) argv.push_back(empty);
  // A null ends the array as in main's argv, and argc below leaves it out of the count. With fewer
  // than three words the padding gives argc 3, and the loop has nothing to do.
  argv.push_back(nullptr);

  kw_scan s;
  s.argc = static_cast<int>(argv.size()) - 1;
  s.argv = argv.data();
  s.mask_file_name = &mask_file_name;
  // The step uses s.c and not p, so values taken by an action are skipped, and it also runs on
  // continue. A word that no table takes leaves s.c at p and is passed over in silence.
  for (int p = 3; p < s.argc; p = s.c + 1) {
    s.c = p;
    if (first_match(kOwnRows, s)) continue;
    if (first_match(kw_group1, s)) continue;
    shared_rows(s);
  }
}

int strake_arguments(int argc, char** argv, std::vector<std::string>& words) {
  words.clear();
  if (!argv) return 0;
  // The first three words are copied apart from the rest because the configuration file's keywords
  // go in right behind them. Null arguments become empty words, which keeps the positions
  // unchanged.
  for (int i = 0; i < argc && i < 3; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  const char* config = nullptr;
  // The search runs before any parsing, since the file's keywords must come ahead of all the
  // command line's. The loop does not stop at a hit, so the last tess_config with a value wins,
  // and i + 1 < argc leaves out one that has no value.
  for (int i = 3; i + 1 < argc; ++i)
    if (argv[i] && argv[i + 1] && std::strcmp(argv[i], "tess_config") == 0) config = argv[i + 1];
  int result = 0;
  if (config) {
    std::vector<std::string> keywords;
    if (read_jt_config_file(config, keywords) == 0)
      words.insert(words.end(), keywords.begin(), keywords.end());
    else
      result = -1;
  }
  // tess_config and its file name are copied along with the rest, and the row in kOwnRows later
  // stores the name. For `strake in out tess_config f fixup`, with no_fixup in f, the list is
  // strake, in, out, no_fixup, tess_config, f, fixup, and fixup ends at 1.
  for (int i = 3; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  return result;
}
