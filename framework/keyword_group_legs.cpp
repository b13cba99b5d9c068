// Groups 2 to 11 of the command-line keywords: log switches, the REZUR read leg, the
// Parasolid words, and the NX write leg.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

#define DO(body) [](kw_scan & s) { (void)s; body; }

// ---- group 2 helpers ----

void log_switches(int header, int footer, int listents, int readents, int writeents, int errors,
                  int warnings, int info, int debug, int options) {
  progress_log.header = header;
  progress_log.footer = footer;
  progress_log.listents = listents;
  progress_log.readents = readents;
  progress_log.writeents = writeents;
  progress_log.errors = errors;
  progress_log.warnings = warnings;
  progress_log.info = info;
  progress_log.debug = debug;
  progress_log.options = options;
}

void act_assy_units(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say(" No Assembly Units Given\n");
    kw_say(" Default Millimetres Assumed\n");
    return;
  }
  s.consume();
  if (kw_equal_two(v, "mm"))
    read_options.assy_units = 1;
  else if (kw_equal_two(v, "inch"))
    read_options.assy_units = 2;
  else
    kw_say("Unsupported Assembly Units %s\n", v);
}

void act_dummypart(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("DUMMYPART option specified with no file defined\n");
    return;
  }
  s.consume();
  if (std::strlen(v) > 100) {
    kw_say("DUMMYPART file too long > 100 chars\n");
    return;
  }
  read_options.dummy_part_name = v;
  read_options.dummy_part_name_set = true;
}

void act_user_prop_lay(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  int n = kw_int(v);
  read_options.user_prop_layer = n < 0 ? -1 : n;
  s.consume();
}

void act_nfig_offset_layer(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  s.consume();
  int n = kw_int(v);
  if (n < 0) {
    kw_say("ERROR: nfig_offset_layer (%d) must be >= 0\n", n);
    n = -1;
  }
  read_options.nfig_offset_layer = n;
  read_options.nfig_offset_layer_2 = n;
}

void act_single_draw(kw_scan&) {
  read_options.single_draw = 1;
  read_options.single_draw_separator_set = true;
  if (const char* sep = std::getenv("QV_SINGLE_DRAW_SEP")) {
    read_options.single_draw_separator = sep;
  } else {
    kw_say("INFO - 'single_draw' option requested, but env QV_SINGLE_DRAW_SEP not set, using '-' "
           "separator\n");
    read_options.single_draw_separator = "-";
  }
}

// The switches that only tell the reader to read the file a variable names.
void env_switch(int& field, const char* variable) {
  if (std::getenv(variable)) {
    field = -1;
    return;
  }
  if (std::strcmp(variable, "QV_EXCLUDE_DRAFTS_FILE") == 0)
    kw_say("Error - 'exclude_drafts' option requested, but env QV_EXCLUDE_DRAFTS_FILE not set\n");
  else if (std::strcmp(variable, "QV_REZUR_FONT_NAMES_FILE") == 0)
    kw_say("Error - 'rezur_font_names' option requested, but env QV_REZUR_FONT_NAMES_FILE not "
           "set\n");
  else
    kw_say("Error - 'map_linefont_to_layer' option requested, but env "
           "QV_REZUR_LINEFONT_TO_LAYER_FILE not set\n");
}

// The common tail of the plant-design keywords.
void routed_tail(bool mapping) {
  read_options.routed_ctr = 1;
  read_options.routed_geom = 1;
  read_options.procedural_sols = 1;
  if (mapping) read_options.figure_mapping = 1;
  read_options.fig_read = 1;
  read_options.props = 1;
}

void plant_library(int kind) {
  read_options.plant_library_kind = kind;
  read_options.procedural_sols = 1;
  read_options.qolta = 1;
  read_options.routed_geom = 1;
  read_options.fig_read = 1;
  read_options.props = 1;
}

void act_piping(kw_scan&) {
  read_options.plant_design_kind = 1;
  read_options.piping_messages = 0;
  if (read_options.routed_grouping != 1) read_options.qolta = 1;
  routed_tail(true);
}

void act_hvac_elec(int kind) {
  read_options.plant_design_kind = kind;
  read_options.qolta = 1;
  routed_tail(true);
}

void act_routed_grouping(kw_scan&) {
  read_options.routed_grouping = 1;
  read_options.data_style = 3;
  if (read_options.plant_design_kind == 0) read_options.plant_design_kind = 1;
  read_options.piping_messages = 0;
  read_options.qolta = 1;
  routed_tail(true);
}

void text_or_say(kw_scan& s, std::string& field, bool& set, const char* missing) {
  if (!kw_take_text(s, field, &set)) kw_say("%s", missing);
}

void act_sew_increm(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    ps_bridge_options.sew_increm = -1;
    return;
  }
  int n = kw_int(v);
  if (n >= 2) {
    ps_bridge_options.sew_increm = n;
    s.consume();
  } else {
    ps_bridge_options.sew_increm = 0;
  }
}

// A keyword with a switch and an optional tolerance x > 0 (else the tolerance's default).
void switch_with_tol(kw_scan& s, int& field, int on, double& tol, double tol_default) {
  field = on;
  double x = 0;
  tol = kw_take_optional(s, 0, kInf, &x) ? x : tol_default;
}

// A required x > 0; any other word stays for the next cycle and the field is unchanged.
bool take_positive(kw_scan& s, double& field) {
  const char* v = s.next();
  if (!v) return false;
  double x = kw_real(v);
  if (!(x > 0)) return false;
  field = x;
  s.consume();
  return true;
}

void act_pstolmodel(kw_scan& s) {
  const char* v = s.next();
  int n = v ? kw_int(v) : 0;
  if (n >= 1) {
    ps_bridge_options.pstolmodel = n;
    s.consume();
  } else {
    ps_bridge_options.pstolmodel = 1;
  }
}

void act_pstolmin(kw_scan& s) {
  if (!take_positive(s, ps_bridge_options.pstolmin)) kw_say("pstolmin value not defined\n");
}

// The version code is the whole part of x times 10 below 99, else the whole part of x.
void act_psver(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  s.consume();
  double x = kw_real(v);
  double whole = std::trunc(x);
  double code = x < 99 ? whole * 10 : whole;
  if (x > 0 && code >= 70 && code <= 990)
    ps_bridge_options.psversion = static_cast<int>(code);
  else
    kw_say(" INVALID Parasolid version supplied - ignored");
}

void act_isolate_face(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  int n = kw_int(v);
  ps_bridge_options.isolate_face = n;
  if (n > 0) s.consume();
}

void report_issues(int on) {
  ps_bridge_options.report_issues = on;
  ps_bridge_options.tolm_diags = on;
}

constexpr kw_row kGroup2[] = {
    {kw_match::two, {"noprogress"}, DO(log_switches(0, 0, 0, 0, 0, 0, 0, 0, 0, 0))},
    {kw_match::two, {"summary"}, DO(log_switches(1, 1, 1, 0, 0, 1, 0, 0, 0, 1))},
    {kw_match::two, {"header"}, DO(progress_log.header = 1)},
    {kw_match::two, {"noheader"}, DO(progress_log.header = 0)},
    {kw_match::two, {"footer"}, DO(progress_log.footer = 1)},
    {kw_match::two, {"nofooter"}, DO(progress_log.footer = 0)},
    {kw_match::two, {"listents"}, DO(progress_log.listents = 1)},
    {kw_match::two, {"nolistents"}, DO(progress_log.listents = 0)},
    {kw_match::two, {"readents"}, DO(progress_log.readents = 1)},
    {kw_match::two, {"noreadents"}, DO(progress_log.readents = 0)},
    {kw_match::two, {"writeents"}, DO(progress_log.writeents = 1)},
    {kw_match::two, {"nowriteents"}, DO(progress_log.writeents = 0)},
    {kw_match::two, {"errors"}, DO(progress_log.errors = 1)},
    {kw_match::two, {"noerrors"}, DO(progress_log.errors = 0)},
    {kw_match::two, {"warnings"}, DO(progress_log.warnings = 1)},
    {kw_match::two, {"nowarnings"}, DO(progress_log.warnings = 0)},
    {kw_match::two, {"info"}, DO(progress_log.info = 1)},
    {kw_match::two, {"noinfo"}, DO(progress_log.info = 0)},
    {kw_match::two, {"debug"}, DO(progress_log.debug = 1)},
    {kw_match::two, {"nodebug"}, DO(progress_log.debug = 0)},
    {kw_match::two, {"classify"}, DO(progress_log.classify = 1)},
    {kw_match::two, {"noclassify"}, DO(progress_log.classify = 0)},
    {kw_match::two, {"screenprint"}, DO(progress_log.screenprint = 1)},
    {kw_match::two, {"noscreenprint"}, DO(progress_log.screenprint = 0)},
    {kw_match::two, {"options"}, DO(progress_log.options = 1)},
    {kw_match::two, {"nooptions"}, DO(progress_log.options = 0)},
    {kw_match::two, {"progress_xml"}, DO(progress_log.xml = 1)},
    {kw_match::two, {"noprogress_xml"}, DO(progress_log.xml = 0)},
    {kw_match::two, {"c4x_debug"}, DO(run_options.c4x_debug = 10)},
    {kw_match::two, {"noassy"}, DO(read_options.assembly_kind = 0)},
    {kw_match::two, {"textassy"}, DO(read_options.assembly_kind = 1)},
    {kw_match::two, {"binassy"}, DO(read_options.assembly_kind = 2)},
    {kw_match::prefix, {"ecol"}, DO(read_options.ecol = 1)},
    {kw_match::two, {"on_blank", "read_blank"}, DO(read_options.read_blank = 1)},
    {kw_match::two, {"assy_units"}, act_assy_units},
    {kw_match::prefix, {"mapitem"}, DO(read_options.mapitem = 1)},
    {kw_match::prefix_exact, {"zomprey", "ZOMPREY", "Zomprey"}, DO({
       read_options.zomprey = 1;
       read_options.mapitem = 1;
     })},
    {kw_match::prefix, {"dummypart"}, act_dummypart},
    {kw_match::prefix, {"props"}, DO(read_options.props = 1)},
    {kw_match::prefix, {"toolpath"}, DO(read_options.toolpath = 1)},
    {kw_match::two, {"noref"}, DO(read_options.noref = 1)},
    {kw_match::prefix, {"keep_bez"}, DO(read_options.keep_bez = 1)},
    {kw_match::prefix, {"fig"}, DO(read_options.fig_read = 1)},
    {kw_match::prefix, {"qolta_fig"}, DO({
       read_options.qolta = 1;
       read_options.fig_read = 1;
     })},
    {kw_match::prefix, {"stockno_fig"}, DO({
       read_options.stockno_fig = 1;
       read_options.fig_read = 1;
     })},
    {kw_match::prefix, {"nofig"}, DO(read_options.fig_read = -1)},
    {kw_match::prefix, {"routed_geom"}, DO({
       read_options.routed_geom = 1;
       read_options.props = 1;
     })},
    {kw_match::prefix, {"routed_no_in"}, DO(read_options.routed_no_in = 1)},
    {kw_match::prefix, {"routed_ctr"}, DO(read_options.routed_ctr = 1)},
    {kw_match::prefix, {"read_rev"}, DO(read_options.read_rev = 1)},
    {kw_match::prefix, {"allow_dup_refnames"}, DO(read_options.allow_dup_refnames = 1)},
    {kw_match::prefix, {"convert_draw_nfig"}, DO(read_options.convert_draw_nfig = 1)},
    {kw_match::prefix, {"wireframe_edges"}, DO(read_options.wireframe_edges = 1)},
    {kw_match::prefix, {"user_prop_name"},
     DO(text_or_say(s, read_options.user_prop_name, read_options.user_prop_name_set,
                    "  No User Property name given\n"))},
    {kw_match::prefix, {"user_prop_lay"}, act_user_prop_lay},
    {kw_match::two, {"procedural_sols"}, DO({
       read_options.procedural_sols = 1;
       read_options.qolta = 1;
     })},
    {kw_match::prefix, {"section"},
     DO(text_or_say(s, read_options.parameter_section, read_options.parameter_section_set,
                    "  No Parameter File Section name given\n"))},
    {kw_match::prefix, {"exclude_drafts"},
     DO(env_switch(read_options.exclude_drafts, "QV_EXCLUDE_DRAFTS_FILE"))},
    {kw_match::prefix, {"single_draw"}, act_single_draw},
    {kw_match::prefix, {"nfig_offset_layer"}, act_nfig_offset_layer},
    {kw_match::two, {"create_facet_pts_file"}, DO(read_options.create_facet_pts_file = 1)},
    {kw_match::two, {"edge_check", "edge_chck"}, DO(read_options.edge_check = 1)},
    {kw_match::two, {"graphics_only_dims"}, DO(read_options.graphics_only_dims = 1)},
    {kw_match::two, {"no_graphics_only_dims"}, DO(read_options.graphics_only_dims = 0)},
    {kw_match::two, {"stroke_symbols"}, DO(read_options.stroke_symbols = 1)},
    {kw_match::two, {"no_stroke_symbols"}, DO(read_options.stroke_symbols = 0)},
    {kw_match::prefix, {"print_draw_info"}, DO(read_options.print_draw_info = 1)},
    {kw_match::two, {"pd_piping_lib"}, DO(plant_library(1))},
    {kw_match::two, {"pd_hvac_lib"}, DO(plant_library(2))},
    {kw_match::prefix, {"pd_config"},
     DO(text_or_say(s, read_options.plant_config_file, read_options.plant_config_file_set,
                    "  No Config File name given\n"))},
    {kw_match::prefix, {"pd_stockno"},
     DO(text_or_say(s, read_options.plant_stock_number, read_options.plant_stock_number_set,
                    "  No stockno given\n"))},
    {kw_match::two, {"piping"}, act_piping},
    {kw_match::two, {"hvac"}, DO(act_hvac_elec(2))},
    {kw_match::two, {"elec", "electrical"}, DO(act_hvac_elec(3))},
    {kw_match::two, {"equipment"}, DO({
       read_options.plant_design_kind = 4;
       read_options.figure_mapping = 1;
       read_options.fig_read = 1;
       read_options.props = 1;
     })},
    {kw_match::two, {"structure"}, DO({
       read_options.plant_design_kind = 5;
       read_options.fig_read = 1;
       read_options.props = 1;
     })},
    {kw_match::two, {"solid_library"}, DO(read_options.solid_library = 1)},
    {kw_match::two, {"style1"}, DO(read_options.data_style = 1)},
    {kw_match::two, {"style2"}, DO(read_options.data_style = 2)},
    {kw_match::two, {"style3"}, DO(read_options.data_style = 3)},
    {kw_match::two, {"routed_grouping"}, act_routed_grouping},
    {kw_match::two, {"bounding_box"}, DO(read_options.bounding_box = 1)},
    {kw_match::two, {"bbx_units"},
     DO(text_or_say(s, read_options.bbx_units, read_options.bbx_units_set, "  No units given\n"))},
    {kw_match::prefix, {"rezur_font_names"},
     DO(env_switch(read_options.rezur_font_names, "QV_REZUR_FONT_NAMES_FILE"))},
    {kw_match::prefix, {"map_linefont_to_layer"},
     DO(env_switch(read_options.map_linefont_to_layer, "QV_REZUR_LINEFONT_TO_LAYER_FILE"))},
    {kw_match::two, {"no_match"}, DO(ps_bridge_options.no_match = 1)},
    {kw_match::two, {"nocheck"}, DO(ps_bridge_options.nocheck = 1)},
    {kw_match::two, {"check"}, DO(ps_bridge_options.nocheck = 0)},
    {kw_match::two, {"filefail"}, DO(ps_bridge_options.filefail = 1)},
    {kw_match::two, {"create_osol_topol"}, DO(ps_bridge_options.create_osol_topol = 1)},
    {kw_match::two, {"sew_increm"}, act_sew_increm},
    {kw_match::two, {"no_sew_increm"}, DO(ps_bridge_options.sew_increm = 0)},
    {kw_match::two, {"csg_prep"},
     DO(switch_with_tol(s, ps_bridge_options.csg_prep, 1, ps_bridge_options.csg_prep_tol, -1.0))},
    {kw_match::two, {"csg_shift", "csgshift"}, DO(take_positive(s, ps_bridge_options.csg_shift))},
    {kw_match::two, {"simplify"},
     DO(switch_with_tol(s, ps_bridge_options.simplify, 1, ps_bridge_options.simplify_tol, -1.0))},
    {kw_match::two, {"heal"},
     DO(switch_with_tol(s, ps_bridge_options.heal, 1, ps_bridge_options.heal_tol, -1.0))},
    {kw_match::two, {"pstolmodel"}, act_pstolmodel},
    {kw_match::two, {"pstolmin"}, act_pstolmin},
    {kw_match::two, {"nopstolmodel"}, DO(ps_bridge_options.pstolmodel = 0)},
    {kw_match::two, {"tolm_diags"}, DO(ps_bridge_options.tolm_diags = 1)},
    {kw_match::two, {"split_brep"}, DO(ps_bridge_options.split_brep = 1)},
    {kw_match::two, {"no_brep_prep"}, DO(ps_bridge_options.brep_prep_code = 1111)},
    {kw_match::two, {"brep_prep"}, DO(ps_bridge_options.brep_prep_code = 0)},
    {kw_match::two, {"csgfix"}, DO(ps_bridge_options.csgfix_code = 2496)},
    {kw_match::two, {"create_wire"}, DO(ps_bridge_options.create_wire_code = 1505)},
    {kw_match::two, {"ps_assy", "create_assembly", "assembly"},
     DO(ps_bridge_options.ps_assy_code = 100397)},
    {kw_match::two, {"psver", "psversion"}, act_psver},
    {kw_match::two, {"pssew"}, DO(switch_with_tol(s, ps_bridge_options.pssew_code, 260198,
                                                  ps_bridge_options.pssew_tol, -1.0))},
    {kw_match::two, {"nosew"}, DO(ps_bridge_options.pssew_code = 0)},
    {kw_match::two, {"pssimp"}, DO(ps_bridge_options.pssimp_code = 140598)},
    {kw_match::two, {"pstrim"}, DO(ps_bridge_options.pstrim = 1)},
    {kw_match::two, {"mergen"}, DO(ps_bridge_options.mergen = 1)},
    {kw_match::two, {"nomergen"}, DO(ps_bridge_options.mergen = 0)},
    {kw_match::two, {"vertex_check"}, DO(ps_bridge_options.vertex_check = 1)},
    {kw_match::two, {"ps_use2d"}, DO(ps_bridge_options.ps_use2d = 1)},
    {kw_match::two, {"fsol_fix"}, DO(ps_bridge_options.fsol_fix = 1)},
    {kw_match::two, {"no_fsol_fix"}, DO(ps_bridge_options.fsol_fix = 0)},
    {kw_match::two, {"ps_fix_small"}, DO(ps_bridge_options.ps_fix_small = 1)},
    {kw_match::two, {"no_ps_fix_small"}, DO(ps_bridge_options.ps_fix_small = 0)},
    {kw_match::two, {"ps_fix_osol"}, DO(ps_bridge_options.ps_fix_osol = 1)},
    {kw_match::two, {"no_ps_fix_osol"}, DO(ps_bridge_options.ps_fix_osol = 0)},
    {kw_match::two, {"no_ps_fixup"}, DO(ps_bridge_options.ps_fixup = 0)},
    {kw_match::two, {"ps_fixup"}, DO(ps_bridge_options.ps_fixup = 1)},
    {kw_match::two, {"fix_degen"}, DO(ps_bridge_options.fix_degen = 1)},
    {kw_match::two, {"no_fix_degen"}, DO(ps_bridge_options.fix_degen = 0)},
    {kw_match::two, {"face_edge_tol"}, DO(take_positive(s, ps_bridge_options.face_edge_tol))},
    {kw_match::two, {"no_face_edge_tol"}, DO(ps_bridge_options.face_edge_tol = -1.0)},
    {kw_match::two, {"fix_pdegen"}, DO(ps_bridge_options.fix_pdegen = 1)},
    {kw_match::two, {"no_fix_pdegen"}, DO(ps_bridge_options.fix_pdegen = 0)},
    {kw_match::two, {"validate_solid"}, DO(ps_bridge_options.validate_solid = 1)},
    {kw_match::two, {"no_validate_solid"}, DO(ps_bridge_options.validate_solid = 0)},
    {kw_match::two, {"keep_bodies"}, DO(ps_bridge_options.keep_bodies = 1)},
    {kw_match::two, {"no_keep_bodies"}, DO(ps_bridge_options.keep_bodies = 0)},
    {kw_match::two, {"repair_bodies"}, DO(ps_bridge_options.repair_bodies = 1)},
    {kw_match::two, {"no_repair_bodies"}, DO(ps_bridge_options.repair_bodies = 0)},
    {kw_match::lower, {"timing_file"},
     DO(kw_take_text(s, ps_bridge_options.timing_file, &ps_bridge_options.timing_file_set))},
    {kw_match::two, {"surface_monikers"}, DO(ps_bridge_options.surface_monikers = 1)},
    {kw_match::two, {"face_monikers"}, DO(ps_bridge_options.surface_monikers = 0)},
    {kw_match::lower, {"isolate_face"}, act_isolate_face},
    {kw_match::lower, {"report_issues"}, DO(report_issues(1))},
    {kw_match::lower, {"report_issues_off"}, DO(report_issues(0))},
    {kw_match::lower, {"gco_tag_map"}, DO(ps_bridge_options.gco_tag_map = 1)},
    {kw_match::any, {"poly_sol", "poly_sol_on"}, DO(write_options.poly_sol = 6297)},
    {kw_match::any, {"no_poly_sol", "poly_sol_off"}, DO(write_options.poly_sol = 0)},
};

// ---- groups 3 to 11 ----

constexpr kw_row kGroup3[] = {
    {kw_match::any_onoff, {"poly_diags"}, DO(write_options.poly_diags = 6297)},
    {kw_match::any_onoff, {"dim_diags"}, DO(write_options.dim_diags = 16497)},
    {kw_match::any_onoff, {"all_views"}, DO(write_options.skip_empty_views = 0)},
    {kw_match::any_onoff, {"leaf_geom"}, DO(write_options.leaf_geom = 1)},
    {kw_match::any_onoff, {"assy_close"}, DO(write_options.assy_close = 1)},
    {kw_match::any_onoff, {"no_assy_close"}, DO(write_options.assy_close = 0)},
    {kw_match::any_onoff, {"write_attrs"}, DO(write_options.write_attrs = 1)},
    {kw_match::any_onoff, {"write_attrs_all"}, DO(write_options.write_attrs = 2)},
    {kw_match::any_onoff, {"no_write_attrs"}, DO(write_options.write_attrs = 0)},
    {kw_match::any_onoff, {"plane_create", "ug_plane_create", "nx_plane_create"},
     DO(switch_with_tol(s, write_options.plane_create, 1, write_options.plane_tol, 0.000001))},
    {kw_match::any_onoff, {"no_plane_create", "no_ug_plane_create", "no_nx_plane_create"},
     DO(write_options.plane_create = 0)},
};

constexpr kw_row kGroup4[] = {
    {kw_match::any_onoff, {"tfont_file"}, DO({
       if (kw_take_text(s, write_options.tfont_file)) {
         write_options.tfont_mapping = 1;
       } else {
         kw_say("Error - Text font mapping option specified but no file supplied\n");
         run_status.read_status = 1;
       }
     })},
};

constexpr kw_row kGroup5[] = {
    {kw_match::any_onoff, {"feat_diags"}, DO(write_options.feat_diags = 1)},
    {kw_match::any_onoff, {"no_convert_untils"}, DO(write_options.convert_untils = 0)},
    {kw_match::any_onoff, {"seed", "seed_part"}, DO({
       if (!kw_take_text(s, write_options.seed_part)) {
         kw_say("Error - Seed part file option specified but no file supplied\n");
         run_status.write_status = 1;
       }
     })},
    {kw_match::any_onoff, {"seed_assy"}, DO({
       if (!kw_take_text(s, write_options.seed_assembly)) {
         kw_say("Error - Seed assembly file option specified but no file supplied\n");
         run_status.write_status = 1;
       }
     })},
};

constexpr kw_row kGroup6[] = {
    {kw_match::any_onoff, {"assy_ref_set"}, DO({
       const char* v = s.next();
       if (!v) {
         kw_say("Error - Assembly reference set option specified but no ref set supplied\n");
         run_status.write_status = 1;
         return;
       }
       s.consume();
       if (std::strlen(v) > 30)
         kw_say("Error - Assembly reference set name more than 30 characters\n");
       else
         write_options.assy_ref_set = v;
     })},
};

constexpr kw_row kGroup7[] = {
    {kw_match::two, {"cmm_xml_reportbasename"}, DO({
       if (!kw_take_text(s, write_options.cmm_report_base_name)) {
         kw_say("Error - 'cmm_xml_reportbasename' option specified but no filename supplied\n");
         run_status.read_status = 1;
       }
     })},
};

constexpr kw_row kGroup8[] = {
    {kw_match::two, {"cmm_port_id"}, DO({
       const char* v = s.next();
       if (!v) {
         kw_say("Error - 'cmm_port_id' option specified but no id supplied\n");
         run_status.read_status = 1;
         return;
       }
       write_options.cmm_port_id = kw_int(v);
       s.consume();
     })},
};

constexpr kw_row kGroup9[] = {
    {kw_match::any_onoff, {"heal_ug", "heal_nx"},
     DO(switch_with_tol(s, write_options.heal_ug, 1, write_options.heal_ug_tol, 0.0095))},
    {kw_match::any_onoff, {"no_heal_ug", "no_heal_nx"}, DO(write_options.heal_ug = 0)},
};

constexpr kw_row kGroup10[] = {
    {kw_match::any_onoff, {"keep_all_bodies"}, DO(write_options.keep_all_bodies = 1)},
    {kw_match::any_onoff, {"no_keep_all_bodies"}, DO(write_options.keep_all_bodies = 0)},
    {kw_match::any_onoff, {"set_instance_colours"}, DO(write_options.set_instance_colours = 1)},
    {kw_match::any_onoff, {"no_set_instance_colours"}, DO(write_options.set_instance_colours = 0)},
    {kw_match::any_onoff, {"write_pmi"}, DO(write_options.write_pmi = 1)},
    {kw_match::any_onoff, {"no_write_pmi"}, DO(write_options.write_pmi = 0)},
    {kw_match::any_onoff, {"write_names"}, DO(write_options.write_names = 1)},
    {kw_match::any_onoff, {"no_write_names"}, DO(write_options.write_names = 0)},
    {kw_match::any_onoff, {"keep_detail_name"}, DO(write_options.keep_detail_name = 1)},
    {kw_match::any_onoff, {"no_keep_detail_name"}, DO(write_options.keep_detail_name = 0)},
    {kw_match::any, {"cad_prop_map_file"},
     DO(kw_take_text(s, write_options.cad_prop_map_file, &write_options.cad_prop_map_file_set))},
};

constexpr kw_row kGroup11[] = {
    {kw_match::any, {"create_empty_part"}, DO(write_options.create_empty_part = 1)},
    {kw_match::any, {"no_append_scale", "no_append_unit"}, DO(write_options.no_append_scale = 1)},
    {kw_match::any, {"nx_extra_save"}, DO(write_options.nx_extra_save = 1)},
    {kw_match::any, {"print_solid_summary"}, DO(write_options.print_solid_summary = 1)},
    {kw_match::any, {"print_solid_summary_off"}, DO(write_options.print_solid_summary = 0)},
    {kw_match::any, {"create_composite_curve_from_group"},
     DO(write_options.create_composite_curve_from_group = 1)},
    // The rest are tried only for a word none of the above took; as those take no value
    // and these consume only numbers, testing each on its own gives the same result.
    {kw_match::two, {"force", "force_cont"}, DO(brep_options.force = 1)},
    {kw_match::two, {"noforce"}, DO(brep_options.force = 0)},
    {kw_match::two, {"soltol", "sol_tol", "facet_tol"}, DO({
       if (!s.next())
         kw_say("SOLTOL option specified with no tolerance value\n");
       else if (!take_positive(s, brep_options.surface_facet_tol))
         kw_say("Invalid SOLTOL supplied\n");
     })},
    {kw_match::two, {"edgetol", "curve_tol", "curvetol", "edge_tol"}, DO({
       if (!s.next())
         kw_say("EDGETOL option specified with no tolerance value\n");
       else if (!take_positive(s, brep_options.edge_facet_tol))
         kw_say("Invalid EDGE_TOL supplied\n");
     })},
    {kw_match::two, {"soldiags", "soldiag"}, DO(brep_options.soldiags = 1)},
    {kw_match::two, {"e2d"}, DO({
       read_options.draft_mode = 2;
       write_options.assoc_code = 0;
       read_options.kwq = 1;
     })},
};

#undef DO

}  // namespace

constinit const std::span<const kw_row> kw_group2 = kGroup2;
constinit const std::span<const kw_row> kw_group3 = kGroup3;
constinit const std::span<const kw_row> kw_group4 = kGroup4;
constinit const std::span<const kw_row> kw_group5 = kGroup5;
constinit const std::span<const kw_row> kw_group6 = kGroup6;
constinit const std::span<const kw_row> kw_group7 = kGroup7;
constinit const std::span<const kw_row> kw_group8 = kGroup8;
constinit const std::span<const kw_row> kw_group9 = kGroup9;
constinit const std::span<const kw_row> kw_group10 = kGroup10;
constinit const std::span<const kw_row> kw_group11 = kGroup11;
