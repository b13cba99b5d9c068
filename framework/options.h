#pragma once
// Run options: one process-wide record each, filled by parse_options before the
// progress file exists and read directly by every later stage. Several switches hold a
// fixed code number when on (assoc_code 25497, poly_sol 6297, ...): readers test for
// that exact number. A text that may be "unset" carries a *_set flag beside it; an
// unset text is empty and its flag false.

#include <string>
#include <vector>

struct run_options_rec {
  std::string mask_file_name;   // mask / -mF
  int first_gco_id = -1;        // from
  int last_gco_id = -1;         // to
  double units_factor = 1.0;    // millimetres per model unit (units / unit)
  double scale_factor = 1000.0; // scale
  std::string equipment_id;     // equip_id: copy of the input name
  std::string env_file_name;    // env_file
  bool search_path_set = false; // search_path (unset until given)
  std::string search_path;
  int quiet = 0;                // quiet 1, verbose 0
  int viewer = 0;               // viewer
  int max_nerr = 50;
  int print_mask = 0;           // print_mask 1, print_mask_layer 2
  int alt_messages = 1;         // alt_messages_off 0
  bool alt_messages_dir_set = false;
  std::string alt_messages_dir;
  int level0_messages = 1;      // no_level0_msg 0
  int entity_messages = 1;      // ent_messages / no_ent_messages
  int c4x_debug = 0;            // c4x_debug 10
  int dev_debug = 0;            // dev_debug / print_routine
  int analyse = 0;
  double analyse_tol = -1.0;
  int collapse_level = -1;
  bool collapse_file_set = false;
  std::string collapse_file;
  int validate = 0;
  double check_tol = -1.0;
  double line_tol = -1.0;
};
extern run_options_rec run_options;

// Read-leg options (the REZUR reader and its assembly, figure and routed readers).
struct read_options_rec {
  // Selection and structure
  int assembly_kind = -1;       // 2 binary assembly, 1 text assembly, 0 part, -1 none
  int draft_mode = -1;          // 2 all drafts, 1 the named drawing, 0 none (mask file)
  std::string draft_name;       // named DRAFTING line of the mask file, at most 80 chars
  int selection_mode = 0;       // component 1, components 2, subassy 3, entity_list 4
  bool selection_name_set = false;
  std::string selection_name;
  int struct_read = 0;
  int noref = 0;
  int assy_units = 0;           // 1 mm, 2 inch
  bool dummy_part_name_set = false;
  std::string dummy_part_name;  // at most 100 characters
  int mapitem = 0;
  int zomprey = 0;
  int read_rev = 0;
  int allow_dup_refnames = 0;
  int kwq = 0;
  // Entities, properties and figures
  int ecol = 0;
  int read_blank = 0;
  int props = 0;
  bool user_prop_name_set = false;
  std::string user_prop_name;
  int user_prop_layer = -1;
  int toolpath = 0;
  int keep_bez = 0;
  int wireframe_edges = 0;
  int edge_check = 0;
  int create_facet_pts_file = 0;
  int print_draw_info = 0;
  int graphics_only_dims = 0;
  int stroke_symbols = 0;
  int fig_read = 0;             // 1 read figures, -1 nofig
  int qolta = 0;
  int stockno_fig = 0;
  int figure_mapping = 0;
  int font_mapping = 0;
  int convert_draw_nfig = 0;
  int nfig_offset_layer = -1;
  int nfig_offset_layer_2 = -1; // second copy kept by the figure reader
  int order_domain = 0;
  // Drafts and drawing files
  int exclude_drafts = 0;       // -1: read the file named by QV_EXCLUDE_DRAFTS_FILE
  int single_draw = 0;
  bool single_draw_separator_set = false;
  std::string single_draw_separator;
  int rezur_font_names = 0;     // -1: read QV_REZUR_FONT_NAMES_FILE
  int map_linefont_to_layer = 0;  // -1: read QV_REZUR_LINEFONT_TO_LAYER_FILE
  // Routed systems and plant design
  int routed_geom = 0;
  int routed_ctr = 0;
  int routed_no_in = 0;
  int routed_grouping = 0;
  int procedural_sols = 0;
  int plant_design_kind = 0;    // piping 1, hvac 2, elec 3, equipment 4, structure 5
  int plant_library_kind = 0;   // pd_piping_lib 1, pd_hvac_lib 2
  int piping_messages = 0;
  bool plant_config_file_set = false;
  std::string plant_config_file;
  bool plant_stock_number_set = false;
  std::string plant_stock_number;
  bool parameter_section_set = false;
  std::string parameter_section;
  int solid_library = 0;
  int data_style = 0;           // style1 1, style2 2, style3 3
  int bounding_box = 0;
  bool bbx_units_set = false;
  std::string bbx_units;
};
extern read_options_rec read_options;

// NX write-leg options.
struct write_options_rec {
  // PMI and dimensions
  int assoc_code = 25497;       // 25497 dimensions not associative, 0 associative
  int pt_assoc = 0;
  int stroke_pmi = 0;
  int stroke_all_pmi = 0;
  int preprocess_pmi = 0;
  int write_stroked_pmi = 0;
  int stroke_debug = 0;
  int pmi_attr = 0;
  bool stroked_font_map_file_set = false;
  std::string stroked_font_map_file;
  int write_pmi = 0;
  int dim_diags = 0;            // 16497 when on
  // Features, parts and assemblies
  int smart = 0;
  int smart_sketch = 0;
  int csg_brep = 0;
  int feat_diags = 0;
  int convert_untils = 1;
  int concat_assy = 0;
  int delete_parts = 0;
  std::string seed_part;
  std::string seed_assembly;
  std::string assy_ref_set;     // at most 30 characters
  int assy_close = 0;
  int leaf_geom = 0;
  int create_empty_part = 0;
  int nx_extra_save = 0;
  int keep_detail_name = 0;
  int no_append_scale = 0;
  int write_names = 0;
  int set_instance_colours = 1;
  int create_composite_curve_from_group = 0;
  int entity_colour[3] = {-1, -1, -1};
  // Layers, views, solids and attributes
  int groups_on = 0;
  int cycle_layer = 0;
  int base_layer = -1;
  int skip_empty_views = 1;
  int plane_create = -1;        // -1 unset, 0 off, 1 on
  double plane_tol = 0.000001;
  int poly_sol = 6297;          // 6297 when on
  int poly_diags = 0;           // 6297 when on
  int write_attrs = 1;          // 1 write, 2 write all, 0 none
  int face_feat_attr = 0;
  bool cad_prop_map_file_set = false;
  std::string cad_prop_map_file;
  int tfont_mapping = 0;        // 1 tfont_file, 2 QV_TFONT_FILE
  std::string tfont_file;
  int heal_ug = 1;
  double heal_ug_tol = 0.0095;
  int keep_all_bodies = 0;
  int print_solid_summary = 1;
  std::string cmm_report_base_name;
  int cmm_port_id = 0;
};
extern write_options_rec write_options;

// Parasolid words handed to the bridge and to kestrow.
struct ps_bridge_options_rec {
  int nocheck = 1;
  int no_match = 0;
  int filefail = 0;
  int create_osol_topol = 0;
  int sew_increm = -1;          // -1 unset, 0 none, n >= 2 the count
  int csg_prep = 0;
  double csg_prep_tol = -1.0;
  double csg_shift = -1.0;
  int simplify = 0;
  double simplify_tol = -1.0;
  int heal = 0;
  double heal_tol = -1.0;
  int pstolmodel = 3;
  double pstolmin = 0.000005;   // metres
  int tolm_diags = 0;
  int split_brep = 0;
  int brep_prep_code = 1111;    // 1111 do not prepare, 0 prepare
  int csgfix_code = 0;          // 2496 when on
  int create_wire_code = 0;     // 1505 when on
  int ps_assy_code = 0;         // 100397 when on
  int psversion = 0;            // transmit-file version times 10
  int pssew_code = 260198;      // 260198 sew, 0 no sewing
  double pssew_tol = -1.0;
  int pssimp_code = 0;          // 140598 when on
  int pstrim = 0;
  int mergen = 1;
  int vertex_check = 0;
  int ps_use2d = 0;
  int fsol_fix = 1;
  int ps_fix_small = 0;
  int ps_fix_osol = 0;
  int ps_fixup = 1;
  int fix_degen = 1;
  double face_edge_tol = 0.000006;  // metres; -1 off
  int fix_pdegen = 0;
  int validate_solid = 0;
  int keep_bodies = 0;
  int repair_bodies = 1;
  bool timing_file_set = false;
  std::string timing_file;
  int surface_monikers = 1;
  int isolate_face = -1;
  int report_issues = 0;
  int gco_tag_map = 0;
  int density = 0;
  int mprops_code = 0;          // 11295 when on
  double mprops_tol = -1.0;
};
extern ps_bridge_options_rec ps_bridge_options;

// The run's list of kernel issues (the bridge's record_ps_issue fills it, the Parasolid part
// writers print it): at most PS_ISSUE_LINES lines, the last of them "Max PS Issues Found !";
// count goes on counting past that. Cleared by the option parser.
constexpr int PS_ISSUE_LINES = 256;
struct ps_issue_list_rec {
  std::vector<std::string> lines;
  int count = 0;
};
extern ps_issue_list_rec ps_issue_list;

// Settings of the Parasolid reader (the NX-reading programs), as their parsing starts.
struct ps_reader_options_rec {
  int read_trace = 0;                    // read_diags
  int jt_read_diagnostics = 0;           // jt_read_diags
  int native_edge_mode = 0;              // rd_native_edge / no_rd_native_edge
  int face_trim_mode = 1;                // 1 face, 0 surface box, 2 widened face box
  double face_trim_extension = 0.0;      // trim_face_surfs_tol value
  double infinite_trim_extension = 0.0;  // trim_infinite_surfs_tol; -1 off
  bool surface_fit_tol_set = false;      // surf_tol / surftol given
  double surface_fit_tol = 0.0;          // kernel units
  int read_nurbs_mode = 1;               // read_nurbs 1, no_read_nurbs / read_native_surfaces 0
};
extern ps_reader_options_rec ps_reader_options;

// REZUR write-leg options (mavrin's and lumbra's keywords). Several hold a fixed code when
// on, which readers test for: c4x_rezur5 70296, c4x_norefit2d 141196, c4x_prep_sols
// 80102, split_brep_mode 220995, simplify_rezur_mode 240895. The part's working precision
// is the writer's c4x_precision, which the write-leg entry takes from here for each part.
struct rezur_write_options_rec {
  int c4x_precision = 2;        // single 1
  int c4x_asd = 0;
  int c4x_rezur5 = 0;
  int c4x_text_struct = 1;      // binstruct 0, textstruct 1
  int c4x_ps_attr = 0;
  int c4x_vprop = 0;
  int c4x_instance_attrs = 0;   // wilkum, instance_only
  int c4x_absolute = 0;
  int c4x_norefit2d = 0;
  int c4x_prep_sols = 0;
  int c4x_ref_assy_write = 0;
  int c4x_strip_ext = 1;        // no_ext_strip 0
  int split_brep_mode = 0;      // B-rep solids written face by face
  int simplify_rezur_mode = 0;  // curves and surfaces simplified before the write
  double simplify_rezur_tol = -1.0;  // unset when negative: 0.0001 / units_factor
  int ditto_mode = 1;           // 1 assembly structure kept, 0 exploded (noditto)
  // lumbra's from_* keywords: the source system of the GCO data (the block's aux), which
  // chooses the font-name map. 0 REZUR, 1 CATIA, 5 NX, 6 Parasolid, 12 I-DEAS, 22 Pro/E,
  // 32 Inventor, 34 CATIA V5, 39 DGN; 10 (GCO) unless a keyword names one.
  int source_system_code = 10;
};
extern rezur_write_options_rec rezur_write_options;

// NX reader switches (mavrin's keywords). The reader is not built: they are set, shown in
// the options table and handed on. Ints are switches unless a code list is given.
struct nx_read_options_rec {
  int views_hide_child_nodes = 2;  // on 0, off 1, auto 2
  int blank_pmi_numbers = 0;
  int upload_tdp = 0;
  int print_vismask = 0;
  int read_arrangements = 0;
  int unique_occ = 0;
  int check_leaders = 0;
  int calc_dim_extents = 0;
  int show_cap = 2;                // 0 off, 1 on, 2 as the check box says
  int check_stub = 0;
  int read_name = 1;
  int read_groups = 0;
  int read_datum_axis = 0;
  int read_blank = 0;
  int instance_colour = 2;         // 1 instance, 0 body, 2 derived
  int pmi_pcurves = 0;
  int basic_leaders = 0;
  int fit_view = 2;                // 0 off, 1 on, 2 as saved
  int read_translucency = 0;
  int read_views = -1;             // -1 unset
  int xsec_org_adjust = 0;
  double xsec_org_distance = 0.0;
  int pmi_assoc_limit = 500;
  int pmi_assoc_body_prefer = 0;
  int trim_section_bodies = 0;
  int keep_trim_bodies = 0;
  int create_datum_plane_border = 0;
  int ignore_std_views = 0;
  int orient_pmi_in_view = 0;
  int read_empty_parts = 0;
  int fsol_cgr = 1;
  int read_facet = 1;              // 1 standalone bodies, 2 all bodies
  int create_facet = 0;            // 1 on, 3 for failed solids
  int facet_solid_read = 0;
  int fsol2 = 0;
  int part_cleanup = 0;
  int regen_brep = 0;
  int heal_nx_read = 0;
  int read_attrs = 0;
  int read_system_attrs = 0;
  int read_null_value_attrs = 0;
  int read_expressions = 0;
  int interactive = -1;            // interACTIVE 1, ondemand 0
  int internal = 0;
  int port_no = 0;
  int ref_set = 1;                 // reference-set processing
  std::vector<std::string> ref_sets;  // ref_sets names
  int rddim_diags = 0;             // 271197 when on
  int old_dims = 0;                // 30298 when on
  int use_assy_original_layer = 1;
  int part_layers = 1;             // 0 all layers, 1 part layers, 2 top part layers
  int use_pmi_text_angle = 0;
  int read_jt_parts = 1;
  int publish_pfd_views = 0;
  int publish_pfd_filter = 0;
  int tag_solids = 0;
  int read_pmi = 0;                // 1 rendered, 2 semantic, 3 linked
  int read_assy_pmi = 0;
  int pmi_assoc = -1;              // 0 off, 1 on, 2 all
  int read_lay_cat = 0;
  int read_3d_ann = 1;
  int ref_set_part_name = 1;
  std::string single_ref_set;      // at most 30 characters each
  std::string facet_ref_set;
  std::string force_ref_set;
  int ugdiags = 0;
  int prepsol_mode = 1;            // prepsol 1, liteprep 2, noprep 0
  int checksol = 0;
  int gco_text_form = 0;           // ascii 1 (quillon writes the text GCO form), binary 0
};
extern nx_read_options_rec nx_read_options;

// B-rep checking, simplification and facetting.
struct brep_options_rec {
  int surf_check = 0;
  int surf_check_diags = 0;     // 1 summary, more a full report
  int plot_surf_check_error_pts = 0;
  double surf_check_tol = 0.0;
  int merge_sewn_edges = 1;
  int make_face_force = 0;
  int zerbn_check = 0;
  int simplify_faces_mode = 0;  // 1 to analytic, 2 revolution and tcyl, 3 revolution
  int simplify_edges = 0;
  double simplify_faces_tol = -1.0;
  double simplify_edges_tol = -1.0;
  int simplify_diags = 0;
  double strip_val = -1.0;
  int strip_voids = 0;
  bool cops_data_file_set = false;
  std::string cops_data_file;
  double surface_facet_tol = -1.0;  // soltol: the run's surface facet tolerance
  double edge_facet_tol = -1.0;
  int force = 1;
  int soldiags = 0;
};
extern brep_options_rec brep_options;

// Tessellated output, materials, attribute files and the assembly script.
struct tess_options_rec {
  int tess_output = 0;
  int assy_script = 0;
  bool as_command_set = false;
  std::string as_command;
  bool as_out_dir_set = false;
  std::string as_out_dir;
  bool as_out_type_set = false;
  std::string as_out_type;
  bool as_leaf_node_args_set = false;
  std::string as_leaf_node_args;
  bool as_top_level_args_set = false;
  std::string as_top_level_args;
  bool as_update_file_set = false;
  std::string as_update_file;
  bool as_top_level_name_set = false;
  std::string as_top_level_name;
  bool assembly_info_file_set = false;
  std::string assembly_info_file;
  int exploded_views = 1;
  int remove_qv_attrs = 1;
  bool material_mapping_file_set = false;
  std::string material_mapping_file;
  int generate_bom_property = 0;
  int remove_features = 0;      // 1 remove face inner domains, 2 remove_features
  int tag_holes = 0;            // 1 unique holes, 2 xml, 3 all holes
  int orient_open_solids = 0;
  int create_quads = 0;
  double quads_feature_angle = 0.0;
  int n_threads = 1;
  int any_quads = 0;
  int beautiful_quads = 1;
  int wod = 0;
  int reuse_vertices = 1;
  int polys_to_tris = 1;
  int off_ditto = 0;
  int create_materials = 0;
  bool attributes_file_set = false;
  std::string attributes_file;
  bool attr_file_include_set = false;
  std::string attr_file_include;
  int remove_axis_system_groups = 0;
  int visibility_state_view = 0;
  bool visibility_view_name_set = false;
  std::string visibility_view_name;
  bool design_attr_file_set = false;
  std::string design_attr_file;
};
extern tess_options_rec tess_options;

// The CATIA V4 model of tolvane's keywords (the in-session export to CATIA V4). Only the
// options table reads them here; they are recorded so that the run log shows the whole
// option set of the translation. Several hold a fixed code when given: catia_v3 3697,
// maxtol_given 30696, model_dimension_given 210797. Display types are 0 solid, 1 dotted,
// 2 dashed, 3 dot-dash, 4 phantom, 5 break (points: 0 dot, 1 plus, 2 cross, 3 star).
struct tolvane_options_rec {
  int debug_level = 0;
  int mvs = 0;                     // mainframe (MVS) model
  int file_type = 0;               // 0 model, 2 session, 4 export, 5 REZUR assembly structure
  int catia_v3 = 0;
  int surfopt = 0;
  double surfopt_tol = 0.00001;
  double maxtol = -1.0;
  int maxtol_given = 0;
  double model_dimension = 0.0;
  int model_dimension_given = 0;
  int model_dimension_unit = -1;   // 1 mm, 2 inch, -1 part units
  std::string start_part;
  int vossel_refit = 0;            // refit with a minimum patch width
  double vossel_min_width = 0.0;
  int solide = 0;                  // -3 solide, -2 solidv
  int solidm = 0;
  bool version_set = false;
  std::string version;             // three characters
  int colour_table = 0;            // override_colour: RGB values stored
  int default_colours = 0;         // 1 entities, 2 dittos too
  int nurbs = 0;
  int tmp_files = 0;
  int no_sigtrp = 0;
  int edge_curves = 0;
  int simplify = 0;
  double simplify_tol = -1.0;
  int vol_ids = 0;
  int skin_ids = 1;
  int face_ids = 0;
  int face_colours = 1;
  bool session_name_set = false;
  std::string session_name;
  bool export_header_set = false;
  std::string export_header;
  int plane_ids = 0;
  int plane_boundary = 1;          // visible
  int plane_boundary_type = 0;
  int surface_boundary = 1;
  int surface_boundary_type = 0;
  int surface_boundary_pick = 0;
  int surface_isoparm_type = 2;
  int surface_isoparm_pick = 1;
  int surface_isoparms_nu = 1;
  int surface_isoparms_nv = 1;
  int face_boundary = 1;
  int face_boundary_type = 0;
  int face_boundary_pick = 0;
  int face_isoparm_type = 1;
  int face_isoparm_pick = 1;
  int face_isoparms_nu = 1;
  int face_isoparms_nv = 1;
  int point_ids = 0;
  int point_type = 0;
  int line_type = 0;
  int curve_type = 0;
  int thickness = 2;               // tenths
  int draw_point_type = 0;
  int draw_line_type = 0;
  int draw_curve_type = 0;
  int draw_thickness = 2;          // tenths
  bool font_file_set = false;
  std::string font_file;
  int skins = 1;                   // skins (1) or faces (0) for open solids
  int mask_face_surfaces = 1;
  int shade_faces = 0;
  int shade_vol = 1;
  int shade_skin = 1;
  int shade_surf = 0;
  int plane_create = 1;            // 2x2 parametric surfaces become planes
  int vol_edge = 1;
  int vol_edge_type = 0;
  int vol_edge_pick = 1;
  int vol_isoparms = 0;
  int vol_isoparm_type = 0;
  int vol_isoparm_pick = 0;
  int vol_isoparms_nu = 0;
  int vol_isoparms_nv = 0;
  int skin_boundary = 1;
  int skin_boundary_type = 0;
  int skin_boundary_pick = 0;
  int skin_edge = 0;
  int skin_edge_type = 0;
  int skin_edge_pick = 0;
  int skin_isoparm_type = 0;
  int skin_isoparm_pick = 1;
  int skin_isoparms_nu = 0;
  int skin_isoparms_nv = 0;
  int tidy = 0;
  int leaf_nodes = 0;
  double pcurve_to_arc = 0.0001;
  double ident_curve_tol = -1.0;
  int catia_fillet = 0;
  double catia_fillet_tol = 0.0;
  int split_brep = 0;
  int sew_check = 0;               // 1 against the model dimension, 2 against sew_tol
  double sew_tol = 0.0;
  int use_tag = 1;                 // tag names
  int nsmooth = 1;
  int routed = 2;                  // 0 off, 1 without inner radius, 2 as B-rep
  int conic_edges = 1;
  int conic_centers = -1;          // layer of conic edge centres
  int gvp = 0;
  int facet_colour = 1;
  int draw_symbols = 0;            // 1 dimensions, 2 with texts
  int draw_layer = -1;
  int draw_lines = 0;              // 1, 2 2D lines
  int draw_wr = 2;                 // text writing rule: 1 0-360, 2 -90-+90, 3 geometric
  int draw_nfigs = 0;
  bool noshow_file_set = false;
  std::string noshow_file;
  int catia_surf_trim = 1;         // always on

  bool operator==(const tolvane_options_rec&) const = default;
};
extern tolvane_options_rec tolvane_options;

// strake's run options: the JT geometry and PMI writers read them. Keywords shared with
// other programs keep their own records (units and scale in run_options, soltol and
// surf_check in brep_options, tess_output and keep_qv_attrs in tess_options, split_brep,
// mergen, ps_fix_osol and face_edge_tol in ps_bridge_options, cad_prop_map_file in
// write_options, debug in progress_log).
struct jt_options_rec {
  int units_given = 0;             // units / unit: the keyword beats the file's units
  int brep_type = 2;               // 0 jt_brep, 1 jt_xt_brep, 2 XT
  int collapse_mode = 1;           // 0 false, 1 SOLtoDetail ... 6 expandPart
  int c1_mode = 0;                 // 1 check_c1, 2 fix_c1
  int colour_override = 1;         // 0 override_colour_off; 2 while a material override holds
  int extended_pmi = 1;
  int semantic_pmi = 0;
  int pmi_scale = 0;
  int pmi_main_tol = 1;
  int pmi_second_tol_table = 1;    // 0 after pmi_semantic_attr_original
  int pmi_if_level = 0;
  int flat_to_screen = 0;          // QV_JT_FLATTOSCREEN set
  int start_brep_range = -1;
  int end_brep_range = -1;
  int start_osolid_range = -1;
  int print_face = -1;
  double face_closure_tol = 0.0;
  int reduce_face_knots = 1;
  int fixup_face = 1;
  int min_memory = 1;
  int split_face = 0;
  int validate_xt = 0;             // 1 validate_XT, 2 validate_XT_plus
  int modelviews = 1;
  int disable_part_mapping_table = 0;
  int brep_wire = 1;
  int primitives = 0;
  int max_shape_size = 500000;
  int vertex_pool = 0;
  int vertex_flag = 1;
  int fsol_faces = 1;
  int rmq24_images = 0;
  int validate_sol = 0;
  double validate_sol_tol = 0.001;
  double validate_sol_ang = 2.0;   // degrees
  int fixup = 0;
  int split_master_geom = 0;
  int remove_fsol = 0;             // 1 remove_fsol, 0 keep_fsol
  int disable_scale_mirror = 0;
  int create_point_as_ref_point = 0;
  int create_point_sphere = 0;
  int pmi_assoc_inst = 0;
  int occur_tree = 0;
  int ignore_pmi_geom_paths = 0;
  int wr_ref_planes = 0;
  int pmi_attr_map = 0;
  bool pmi_attr_map_file_set = false;
  std::string pmi_attr_map_file;
  int pmi_attr_split = 0;
  int pmi_attr_width = 1024;
  int pmi_attr_blank = 0;
  int pmi_polygons = 0;
  int pmi_glyphs = 3;              // 3 pmi_3D_glyphs, 2 pmi_2D_glyphs, 0 pmi_glyphs_off
  int fts_off = 0;
  double view_axis_tol = -1.0;     // -1: no snapping
  int view_calc = 1;               // 0 view_calc_off, 1 view_calc_auto, 2 view_calc_on
  int capture_zoom = 0;
  int view_name_fix = 0;
  bool saved_views_name_set = false;
  std::string saved_views_name;
  bool annotation_planes_name_set = false;
  std::string annotation_planes_name;
  bool general_views_name_set = false;
  std::string general_views_name;
  int view_child_check_visible = 1;
  int view_part_mixed_vis = 1;     // the leaf rule of visibility; 0 after view_part_mixed_vis
  int expand_solid = 0;
  int source_system = 0;           // 1 -catia5, 2 -solidworks2013
  bool config_file_set = false;    // tess_config
  std::string config_file;
};
extern jt_options_rec jt_options;

// Parses the command line into the option records, the log switches of progress_log and
// run_status. Messages go to standard output. Returns 1 when argc < 3 (usage line
// printed, nothing reset, mask_file_name untouched), else 0 whatever errors were met.
// [out] mask_file_name: the caller's buffer for the mask file's name (emptied first).
int parse_options(int argc, char** argv, std::string& mask_file_name);

// Restores every option record, run_status and the log switches of progress_log to their
// defaults. The progress file, its name and its form state are left alone (tests).
void reset_options();

// The kind of a REZUR input name: 2 binary assembly (_db), 1 text assembly (_ps),
// 0 part (_pd), -1 none or missing. A folder is judged by the entry it holds, any other
// name by its last three characters. Inspects the file system only.
int get_rezur_input_kind(const char* name);
