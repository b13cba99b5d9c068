// Group 1 of the command-line keywords: run options, selection, PMI, B-rep checks,
// simplification, tessellation and attribute files.
#include <limits>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

#define DO(body) [](kw_scan & s) { (void)s; body; }

// "from" and "to": a required id >= 0; a negative one stays for the next cycle.
void take_gco_id(kw_scan& s, bool from) {
  const char* v = s.next();
  if (!v) {
    kw_say(from ? "Error - FROM option specified but no value supplied\n"
                : "Error - TO option specified but no value supplied\n");
    run_status.read_status = 1;
    return;
  }
  int n = kw_int(v);
  if (n < 0) {
    kw_say(from ? "Error - FROM parameter invalid - %s\n" : "Error - TO parameter invalid - %s\n",
           v);
    return;
  }
  (from ? run_options.first_gco_id : run_options.last_gco_id) = n;
  s.consume();
}

void act_units(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("Error - Units option specified but no value supplied\n");
    run_status.read_status = 1;
    return;
  }
  static constexpr struct { const char* word; double factor; } kUnits[] = {
      {"mm", 1.0},       {"m", 1000.0},     {"metre", 1000.0}, {"metres", 1000.0},
      {"inches", 25.4},  {"feet", 304.8},   {"yards", 914.4}};
  for (const auto& u : kUnits) {
    if (kw_equal_two(v, u.word)) {
      run_options.units_factor = u.factor;
      s.consume();
      return;
    }
  }
  double x = kw_real(v);
  if (x > 0) {
    run_options.units_factor = x;
    s.consume();
    return;
  }
  kw_say("Error - Units value invalid - %s\n", v);
}

void act_scale(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("Error - Scale option specified but no value supplied\n");
    run_status.read_status = 1;
    return;
  }
  double x = kw_real(v);
  if (x > 0) {
    run_options.scale_factor = x;
    s.consume();
    return;
  }
  kw_say("Error - Scale value invalid - %s\n", v);
}

void act_confirm(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    run_status.confirm_number = 1;
    return;
  }
  int n = kw_int(v);
  run_status.confirm_number = n < 1 ? 1 : n;
  s.consume();
}

void select(kw_scan& s, int mode, const char* missing) {
  if (kw_take_text(s, read_options.selection_name, &read_options.selection_name_set))
    read_options.selection_mode = mode;
  else
    kw_say("%s", missing);
}

void act_max_nerr(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    run_options.max_nerr = 50;
    return;
  }
  run_options.max_nerr = kw_int(v);
  s.consume();
}

void act_entity_messages(int on) {
  run_options.entity_messages = on;
  progress_log.readents = on;
  progress_log.writeents = on;
}

}  // namespace

bool kw_read_surf_check_tol(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("Error - surf_check_tol option specified but no value supplied\n");
    run_status.read_status = 1;
    return false;
  }
  brep_options.surf_check_tol = kw_real(v);
  return true;
}

namespace {

void act_surf_check_tol(kw_scan& s) {
  if (kw_read_surf_check_tol(s)) s.consume();
}

void act_base_layer(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("Error - base_layer option specified but no value supplied\n");
    run_status.read_status = 1;
    return;
  }
  int n = kw_int(v);
  if (n < 0) {
    kw_say("Error - base_layer invalid - %s\n", v);
    return;
  }
  write_options.base_layer = n;
  s.consume();
}

// Simplification keywords take an optional tolerance 0 < x < 10.
void simplify_faces(kw_scan& s, int mode) {
  brep_options.simplify_faces_mode = mode;
  double x = 0;
  brep_options.simplify_faces_tol = kw_take_optional(s, 0, 10, &x) ? x : -1.0;
}

// A required number in 0 < x < 10; any other word stays for the next cycle.
void take_small_tol(kw_scan& s, double& field) {
  const char* v = s.next();
  double x = kw_real(v);
  if (!v || !(x > 0 && x < 10)) return;
  field = x;
  s.consume();
}

void act_append_progress_file(kw_scan& s) {
  if (!kw_take_text(s, progress_log.name)) {
    kw_say("Error - 'append_progress_file' option specified but no filename supplied\n");
    run_status.read_status = 1;
    return;
  }
  progress_log.append = 1;
}

void act_entity_colour(kw_scan& s) {
  if (!s.next(1) || !s.next(2) || !s.next(3)) {
    kw_say("ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - "
           "ignored");
    return;
  }
  for (int i = 0; i < 3; ++i) write_options.entity_colour[i] = kw_int(s.next(i + 1));
  s.consume(3);
}

void act_n_threads(kw_scan& s) {
  const char* v = s.next();
  if (!v) return;
  tess_options.n_threads = kw_int(v);
  s.consume();
}

void tag_holes(int kind) {
  tess_options.tag_holes = kind;
  tess_options.remove_features = 1;
}

constexpr kw_row kStrokedPmi[] = {
    {kw_match::two, {"write_stroked_pmi"}, DO({
       write_options.stroke_pmi = 1;
       write_options.preprocess_pmi = 1;
       write_options.write_stroked_pmi = 1;
     })},
    {kw_match::two, {"write_non_stroked_pmi"}, DO({
       write_options.stroke_pmi = 0;
       write_options.preprocess_pmi = 0;
       write_options.write_stroked_pmi = 0;
     })},
};

constexpr kw_row kStrokeDebug[] = {
    {kw_match::two, {"stroke_debug", "stroke_debug_on"}, DO(write_options.stroke_debug = 1)},
    {kw_match::two, {"no_stroke_debug", "stroke_debug_off"}, DO(write_options.stroke_debug = 0)},
};

constexpr kw_row kMprops[] = {
    {kw_match::two, {"mprops"}, DO(ps_bridge_options.mprops_code = 11295)},
    {kw_match::two, {"mprops_off"}, DO(ps_bridge_options.mprops_code = 0)},
    {kw_match::two, {"mprops_tol"}, DO({
       double x = 0;
       ps_bridge_options.mprops_tol = kw_take_optional(s, 0, kInf, &x) ? x : -1.0;
     })},
};

constexpr kw_row kSmart[] = {
    {kw_match::two, {"smart"}, DO(write_options.smart = 1)},
    {kw_match::two, {"smart_sketch"}, DO({
       write_options.smart = 1;
       write_options.smart_sketch = 1;
     })},
};

constexpr kw_row kAssoc[] = {
    {kw_match::two, {"non_assoc"}, DO(write_options.assoc_code = 25497)},
    {kw_match::two, {"assoc"}, DO(write_options.assoc_code = 0)},
    {kw_match::two, {"pt_assoc"}, DO(write_options.pt_assoc = 1)},
    {kw_match::two, {"no_pt_assoc"}, DO(write_options.pt_assoc = 0)},
};

constexpr kw_row kComponent[] = {
    {kw_match::two, {"component"},
     DO(select(s, 1, "COMPONENT command line argument specified with no name - ignored"))},
    {kw_match::two, {"components"},
     DO(select(s, 2, "COMPONENTS command line argument specified with no name - ignored"))},
};

constexpr kw_row kPrintMask[] = {
    {kw_match::two, {"print_mask"}, DO(run_options.print_mask = 1)},
    {kw_match::two, {"print_mask_layer"}, DO(run_options.print_mask = 2)},
};

constexpr kw_row kConcatAssy[] = {
    {kw_match::two, {"no_concat_assy", "uncontained"}, DO(write_options.concat_assy = 0)},
    {kw_match::two, {"concat_assy", "contained"}, DO(write_options.concat_assy = 1)},
};

constexpr kw_row kDeleteParts[] = {
    {kw_match::two, {"delete_parts", "overwrite"}, DO(write_options.delete_parts = 1)},
    {kw_match::two, {"use_parts", "no_overwrite"}, DO(write_options.delete_parts = 0)},
};

constexpr kw_row kAltMessages[] = {
    {kw_match::two, {"alt_messages_off"}, DO(run_options.alt_messages = 0)},
    {kw_match::two, {"alt_messages_dir"}, DO({
       if (!kw_take_text(s, run_options.alt_messages_dir, &run_options.alt_messages_dir_set))
         kw_say("ALT_MESSAGES_DIR argument specified with no name - ignored\n");
     })},
};

constexpr kw_row kEntMessages[] = {
    {kw_match::two, {"ent_messages"}, DO(act_entity_messages(1))},
    {kw_match::two, {"no_ent_messages"}, DO(act_entity_messages(0))},
};

constexpr kw_row kMapFont[] = {
    {kw_match::two, {"map_font_stroked"}, DO({
       if (!kw_take_text(s, write_options.stroked_font_map_file,
                         &write_options.stroked_font_map_file_set))
         kw_say("  No 'map_font_stroked' filename given\n");
     })},
};

constexpr kw_row kSimplify[] = {
    {kw_match::two, {"simplify_solids"}, DO({
       brep_options.simplify_faces_mode = 1;
       brep_options.simplify_edges = 1;
       double x = 0;
       if (kw_take_optional(s, 0, 10, &x)) {
         brep_options.simplify_faces_tol = x;
         brep_options.simplify_edges_tol = x / 10;
       } else {
         brep_options.simplify_faces_tol = -1.0;
         brep_options.simplify_edges_tol = -1.0;
       }
     })},
    {kw_match::two, {"simplify_faces"}, DO(simplify_faces(s, 1))},
    {kw_match::two, {"simplify_faces_rezur"}, DO(simplify_faces(s, 2))},
    {kw_match::two, {"simplify_faces_srev"}, DO(simplify_faces(s, 3))},
    {kw_match::two, {"simplify_edges"}, DO({
       brep_options.simplify_edges = 1;
       double x = 0;
       brep_options.simplify_edges_tol = kw_take_optional(s, 0, 10, &x) ? x : -1.0;
     })},
    {kw_match::two, {"simplify_diags"}, DO(brep_options.simplify_diags = 1)},
};

constexpr kw_row kAssyScript[] = {
    {kw_match::two, {"as_command"},
     DO(kw_take_text(s, tess_options.as_command, &tess_options.as_command_set))},
    {kw_match::two, {"as_out_dir"},
     DO(kw_take_text(s, tess_options.as_out_dir, &tess_options.as_out_dir_set))},
    {kw_match::two, {"as_out_type"},
     DO(kw_take_text(s, tess_options.as_out_type, &tess_options.as_out_type_set))},
    {kw_match::two, {"as_leaf_node_args"},
     DO(kw_take_text(s, tess_options.as_leaf_node_args, &tess_options.as_leaf_node_args_set))},
    {kw_match::two, {"as_top_level_args"},
     DO(kw_take_text(s, tess_options.as_top_level_args, &tess_options.as_top_level_args_set))},
    {kw_match::two, {"as_update_file"},
     DO(kw_take_text(s, tess_options.as_update_file, &tess_options.as_update_file_set))},
    {kw_match::two, {"as_top_level_name"},
     DO(kw_take_text(s, tess_options.as_top_level_name, &tess_options.as_top_level_name_set))},
};

constexpr kw_row kStrip[] = {
    {kw_match::two, {"strip_val"}, DO({
       double x = 0;
       brep_options.strip_val = kw_take_optional(s, 0, kInf, &x) ? x : -1.0;
     })},
    {kw_match::two, {"strip_voids"}, DO(brep_options.strip_voids = 1)},
};

constexpr kw_row kRemoveFeatures[] = {
    {kw_match::lower, {"remove_features_orig"}, DO(tess_options.remove_features = 1)},
    {kw_match::lower, {"remove_features"}, DO(tess_options.remove_features = 2)},
};

constexpr kw_row kTagHoles[] = {
    {kw_match::any, {"tag_holes"}, DO(tag_holes(1))},
    {kw_match::any, {"tag_holes_xml"}, DO(tag_holes(2))},
    {kw_match::any, {"tag_all_holes"}, DO(tag_holes(3))},
};

constexpr kw_row kCreateMaterials[] = {
    {kw_match::two, {"create_materials"}, DO(tess_options.create_materials = 1)},
    {kw_match::two, {"create_materials_off"}, DO(tess_options.create_materials = 0)},
};

constexpr kw_row kAxisGroups[] = {
    {kw_match::two, {"remove_groups_with_axis_systems"},
     DO(tess_options.remove_axis_system_groups = 1)},
    {kw_match::two, {"remove_groups_with_axis_systems_off"},
     DO(tess_options.remove_axis_system_groups = 0)},
};

constexpr kw_row kGroup1[] = {
    {kw_match::exact, {"mask", "MASK", "-mF"}, DO({
       if (!kw_take_text(s, *s.mask_file_name))
         kw_say("MASK option specified with no file defined\n");
     })},
    {kw_match::two, {"collapse_level"}, DO({
       if (const char* v = s.next()) {
         run_options.collapse_level = kw_int(v);
         s.consume();
       }
     })},
    {kw_match::two, {"collapse_file"},
     DO(kw_take_text(s, run_options.collapse_file, &run_options.collapse_file_set))},
    {kw_match::two, {"from"}, DO(take_gco_id(s, true))},
    {kw_match::two, {"to"}, DO(take_gco_id(s, false))},
    {kw_match::two, {"progress_file"}, DO({
       if (!kw_take_text(s, progress_log.name)) {
         kw_say("Error - 'progress_file' option specified but no filename supplied\n");
         run_status.read_status = 1;
       }
     })},
    {kw_match::two, {"equip_id"}, DO(run_options.equipment_id = s.argv[1])},
    {kw_match::two, {"env_file"}, DO({
       if (!kw_take_text(s, run_options.env_file_name)) {
         kw_say("Error - 'env_file' option specified but no filename supplied\n");
         run_status.read_status = 1;
       }
     })},
    {kw_match::two, {"units", "unit"}, act_units},
    {kw_match::two, {"scale"}, act_scale},
    {kw_match::family_contains, {"_stroked_pmi"}, nullptr, kStrokedPmi},
    {kw_match::two, {"stroke_pmi"}, DO(write_options.stroke_pmi = 1)},
    {kw_match::two, {"stroke_all_pmi"}, DO({
       write_options.stroke_pmi = 1;
       write_options.stroke_all_pmi = 1;
     })},
    {kw_match::two, {"pp_pmi"}, DO(write_options.preprocess_pmi = 1)},
    {kw_match::family_contains, {"stroke_debug"}, nullptr, kStrokeDebug},
    {kw_match::two, {"pmi_attr"}, DO(write_options.pmi_attr = 1)},
    {kw_match::family_begins, {"mprops"}, nullptr, kMprops},
    {kw_match::family_begins, {"smart"}, nullptr, kSmart},
    {kw_match::family_contains, {"assoc"}, nullptr, kAssoc},
    {kw_match::two, {"quiet"}, DO(run_options.quiet = 1)},
    {kw_match::two, {"verbose"}, DO(run_options.quiet = 0)},
    {kw_match::two, {"confirm"}, act_confirm},
    {kw_match::two, {"draft"}, DO(read_options.draft_mode = 2)},
    {kw_match::family_begins, {"component"}, nullptr, kComponent},
    {kw_match::two, {"subassy"},
     DO(select(s, 3, "SUBASSY command line argument specified with no name - ignored"))},
    {kw_match::two, {"entity_list"},
     DO(select(s, 4, "ENTITY_LIST command line argument specified with no name - ignored"))},
    {kw_match::two, {"struct_read"}, DO(read_options.struct_read = 1)},
    {kw_match::two, {"viewer"}, DO(run_options.viewer = 1)},
    {kw_match::two, {"max_nerr"}, act_max_nerr},
    {kw_match::family_begins, {"print_mask"}, nullptr, kPrintMask},
    {kw_match::family_contains, {"concat_assy", "contained"}, nullptr, kConcatAssy},
    {kw_match::family_contains, {"_parts", "overwrite"}, nullptr, kDeleteParts},
    {kw_match::two, {"search_path"}, DO({
       if (!kw_take_text(s, run_options.search_path, &run_options.search_path_set))
         kw_say("  No search path given\n");
     })},
    {kw_match::family_begins, {"alt_messages"}, nullptr, kAltMessages},
    {kw_match::two, {"analyse"}, DO({
       run_options.analyse = 1;
       double x = 0;
       run_options.analyse_tol = kw_take_optional(s, 0, kInf, &x) ? x : -1.0;
     })},
    {kw_match::two, {"no_level0_msg"}, DO(run_options.level0_messages = 0)},
    {kw_match::family_contains, {"ent_messages"}, nullptr, kEntMessages},
    {kw_match::two, {"kwq"}, DO(read_options.kwq = 1)},
    {kw_match::prefix, {"map_fig", "mapfig"}, DO(read_options.figure_mapping = 1)},
    {kw_match::family_begins, {"map_font", "mapfont"}, DO(read_options.font_mapping = 1), kMapFont},
    {kw_match::prefix, {"order_domain", "orderdomain"}, DO(read_options.order_domain = 1)},
    {kw_match::two, {"csg_brep"}, DO(write_options.csg_brep = 1)},
    {kw_match::two, {"merge_sewn_edges"}, DO(brep_options.merge_sewn_edges = 1)},
    {kw_match::two, {"surf_check", "surf_chck"}, DO(brep_options.surf_check = 1)},
    {kw_match::two, {"surf_check_diags", "surf_chck_diags"},
     DO(brep_options.surf_check_diags += 1)},
    {kw_match::two, {"surf_check_diags_all", "surf_chck_diags_all"},
     DO(brep_options.surf_check_diags += 2)},
    {kw_match::two, {"plot_surf_check_error_pts", "plot_surf_chck_error_pts"},
     DO(brep_options.plot_surf_check_error_pts = 1)},
    {kw_match::two, {"surf_check_tol", "surf_chck_tol"}, act_surf_check_tol},
    {kw_match::two, {"face_feat_attr"}, DO(write_options.face_feat_attr = 1)},
    {kw_match::two, {"groups_on"}, DO(write_options.groups_on = 1)},
    {kw_match::two, {"groups_off"}, DO(write_options.groups_on = 0)},
    {kw_match::two, {"cycle_layer"}, DO(write_options.cycle_layer = 1)},
    {kw_match::two, {"base_layer"}, act_base_layer},
    {kw_match::two, {"density"}, DO(ps_bridge_options.density = 1)},
    {kw_match::two, {"progress_bar"}, DO(progress_log.progress_bar = 1)},
    {kw_match::two, {"progress_bar_rd"}, DO(progress_log.progress_bar = 11)},
    {kw_match::two, {"progress_bar_wr"}, DO(progress_log.progress_bar = 21)},
    {kw_match::two, {"cops_data"},
     DO(kw_take_text(s, brep_options.cops_data_file, &brep_options.cops_data_file_set))},
    {kw_match::two, {"make_face_force"}, DO(brep_options.make_face_force = 1)},
    {kw_match::family_begins, {"simplify_"}, nullptr, kSimplify},
    {kw_match::two, {"validate"}, DO(run_options.validate = 1)},
    {kw_match::two, {"assy_script"}, DO(tess_options.assy_script = 1)},
    {kw_match::family_begins, {"as_"}, nullptr, kAssyScript},
    {kw_match::two, {"tess_output"}, DO(tess_options.tess_output = 1)},
    {kw_match::two, {"check_tol"}, DO(take_small_tol(s, run_options.check_tol))},
    {kw_match::two, {"line_tol"}, DO(take_small_tol(s, run_options.line_tol))},
    {kw_match::family_begins, {"strip_"}, nullptr, kStrip},
    {kw_match::two, {"append_progress_file"}, act_append_progress_file},
    {kw_match::two, {"zerbn_check"}, DO(brep_options.zerbn_check = 1)},
    {kw_match::two, {"entity_colour", "entity_color"}, act_entity_colour},
    {kw_match::lower, {"assembly_info_file"},
     DO(kw_take_text(s, tess_options.assembly_info_file, &tess_options.assembly_info_file_set))},
    {kw_match::lower, {"no_exploded_views"}, DO(tess_options.exploded_views = 0)},
    {kw_match::lower, {"keep_qv_attrs"}, DO(tess_options.remove_qv_attrs = 0)},
    {kw_match::lower, {"material_mapping_file"},
     DO(kw_take_text(s, tess_options.material_mapping_file,
                     &tess_options.material_mapping_file_set))},
    {kw_match::lower, {"generate_bom_property"}, DO(tess_options.generate_bom_property = 1)},
    {kw_match::family_begins_lower, {"remove_features"}, nullptr, kRemoveFeatures},
    {kw_match::lower, {"orient_open_solids"}, DO(tess_options.orient_open_solids = 1)},
    {kw_match::lower, {"create_quads"}, DO(tess_options.create_quads = 1)},
    {kw_match::lower, {"quads_feature_angle"}, DO({
       double x = 0;
       tess_options.quads_feature_angle = kw_take_optional(s, 0, 90, &x, true) ? x : 0.0;
     })},
    {kw_match::lower, {"n_threads"}, act_n_threads},
    {kw_match::lower, {"wod"}, DO(tess_options.wod = 1)},
    {kw_match::lower, {"beautiful_quads", "bq"}, DO({
       tess_options.beautiful_quads = 1;
       tess_options.any_quads = 0;
     })},
    {kw_match::lower, {"any_quads", "aq"}, DO({
       tess_options.any_quads = 1;
       tess_options.beautiful_quads = 0;
     })},
    {kw_match::any, {"dev_debug"}, DO(run_options.dev_debug = 1)},
    {kw_match::lower, {"print_routine"}, DO(run_options.dev_debug = 1)},
    {kw_match::two, {"direct_indexing"}, DO(tess_options.reuse_vertices = 0)},
    {kw_match::two, {"polys_to_tris_off"}, DO(tess_options.polys_to_tris = 0)},
    {kw_match::any, {"off_ditto", "offditto"}, DO(tess_options.off_ditto = 1)},
    {kw_match::family_begins, {"tag_"}, nullptr, kTagHoles},
    {kw_match::family_begins, {"create_materials"}, nullptr, kCreateMaterials},
    {kw_match::two, {"attributes_file"},
     DO(kw_take_text(s, tess_options.attributes_file, &tess_options.attributes_file_set))},
    {kw_match::two, {"attr_file_include"},
     DO(kw_take_text(s, tess_options.attr_file_include, &tess_options.attr_file_include_set))},
    {kw_match::family_first31, {"remove_groups_with_axis_systems"}, nullptr, kAxisGroups},
    {kw_match::first31, {"create_default_visibility_state_view"},
     DO(tess_options.visibility_state_view = 1)},
    {kw_match::first31, {"create_named_visibility_state_view"}, DO({
       if (kw_take_text(s, tess_options.visibility_view_name,
                        &tess_options.visibility_view_name_set))
         tess_options.visibility_state_view = 1;
     })},
    {kw_match::two, {"design_attr_file"},
     DO(kw_take_text(s, tess_options.design_attr_file, &tess_options.design_attr_file_set))},
};

#undef DO

}  // namespace

constinit const std::span<const kw_row> kw_group1 = kGroup1;
