// tolvane's options table: the run and translation rows, the NX read rows, then the CATIA
// V4 model rows. The texts (and their spellings) are the ones its run logs have always
// carried.
#include <cmath>
#include <cstdio>

#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

const nx_read_options_rec& nx = nx_read_options;

#define ROW_ON_OFF(on, on_row, off_row) ((on) ? progress_option(on_row) : progress_option(off_row))

// The 19-character words of the pieced rows.
const char* type_word(int t) {
  static constexpr const char* kWords[] = {"Solid              ", "Dotted             ", "Dashed             ",
                                           "Dot Dashed         "};
  return (t >= 0 && t < 4) ? kWords[t] : "Unknown            ";
}

const char* line_word(int t) {
  return t == 4 ? "Phantom            " : type_word(t);
}

const char* point_word(int t) {
  static constexpr const char* kWords[] = {". Dot              ", "+ Plus             ", "x Cross            ",
                                           "* Star             "};
  return (t >= 0 && t < 4) ? kWords[t] : "Unknown            ";
}

const char* kUnknown = "Unknown            ";

// A row of three pieces; the middle one a word of the table above.
void pieced_row(const char* head, const char* word, const char* tail) {
  progress_option("%s", head);
  progress_option("%s", word);
  progress_option("%s", tail);
}

void print_run_rows(const std::string& mask_file_name) {
  const run_options_rec& ro = run_options;
  const read_options_rec& rd = read_options;
  const write_options_rec& wr = write_options;
  const brep_options_rec& br = brep_options;
  const tess_options_rec& ts = tess_options;

  if (!mask_file_name.empty()) progress_option("| mask          | %-53s |\n", mask_file_name.c_str());
  if (ro.print_mask != 0) print_mask_table();
  if (ro.first_gco_id >= 0)
    progress_option("| from          | %-7d            | GCO id to start output from      |\n", ro.first_gco_id);
  if (ro.last_gco_id >= 0)
    progress_option("| to            | %-7d            | GCO id to end output at          |\n", ro.last_gco_id);
  if (ro.units_factor != 1.0)
    progress_option("| units         | %-7g            | Units Factor (1.0 = mm.)         |\n", ro.units_factor);
  if (ro.scale_factor != 1000.0)
    progress_option("| scale         | %-7g            | Scale Factor (Default 1000)      |\n", ro.scale_factor);
  if (wr.assoc_code == 0)
    progress_option("| assoc         | ON                 | Produce Associative Dimensions   |\n");
  if (wr.pt_assoc == 1)
    progress_option("| pt assoc dim  | ON                 | Allow point associative dims     |\n");
  if (wr.smart == 1) progress_option("| smart solids  | ON                 | Feature processing enabled       |\n");
  if (wr.smart == 1 && wr.csg_brep == 1)
    progress_option("| Brep back-up  | ON                 | Breps created as back-up for CSG |\n");
  if (wr.smart_sketch == 1)
    progress_option("| smart sketch  | ON                 | Use sketches for feature creation|\n");
  if (ro.quiet == 1) progress_option("| quiet         | ON                 | Suppress selective screen output |\n");
  if (ps_bridge_options.mprops_code == 11295)
    progress_option("| mprops        | ON                 | Print Mass Properties            |\n");
  if (wr.stroke_all_pmi == 1)
    progress_option("| Stroke all PMI| ON                 | Stroke ALL PMI data              |\n");
  else if (wr.stroke_pmi == 1)
    progress_option("| Stroke PMI    | ON                 | Stroke PMI data                  |\n");
  if (wr.preprocess_pmi == 1)
    progress_option("| PreProc PMI   | ON                 | Pre-process PMI data             |\n");
  if (wr.pmi_attr == 1) progress_option("| PMI attr      | ON                 | PMI polyline attr processing     |\n");
  if (ps_bridge_options.density != 0)
    progress_option("| Density       | ON                 | Exchange Solid Density           |\n");
  if (run_status.confirm_number > 0)
    progress_option("| confirm       | ON                 | Create file containing exit code |\n");
  if (rd.draft_mode == 2)
    progress_option("| draft         | ON                 | Process ALL drafts               |\n");
  else if (rd.draft_mode == 1)
    progress_option("| draft         | %-18s | Name of draft to process         |\n", rd.draft_name.c_str());
  const char* sel = rd.selection_name.c_str();
  if (rd.selection_mode == 1)
    progress_option("| component     | %-18s | Geometry from component only     |\n", sel);
  else if (rd.selection_mode == 2)
    progress_option("| components    | %-18s | Exploded geom from comp and below|\n", sel);
  else if (rd.selection_mode == 3)
    progress_option("| subassy       | %-18s | Assembly/geom from comp and below|\n", sel);
  else if (rd.selection_mode == 4)
    progress_option("| entity_list   | %-18s | Entities specified in file only  |\n", sel);
  if (rd.struct_read == 1)
    progress_option("| struct_read   | ON                 | Read structure only (no geometry)|\n");
  if (ro.viewer == 1) progress_option("| viewer        | ON                 | Processing for Quorvista         |\n");
  if (ro.max_nerr != 50)
    progress_option("| max no. err's | %-18d | Maximnum number of err's         |\n", ro.max_nerr);
  ROW_ON_OFF(wr.concat_assy == 1, "| concat_assy   | ON                 | Assy toplevel name prefixed      |\n",
             "| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n");
  ROW_ON_OFF(wr.delete_parts == 1, "| delete_parts  | ON                 | Delete existing assembly parts   |\n",
             "| delete_parts  | OFF                | Use pre-existing assembly parts  |\n");
  if (ro.search_path_set) progress_option("| search_path   | %-53s |\n", ro.search_path.c_str());
  if (wr.stroked_font_map_file_set)
    progress_option("| Stroked map   | %-53s |\n", wr.stroked_font_map_file.c_str());
  if (!ro.env_file_name.empty()) progress_option("| env_file      | %-53s |\n", ro.env_file_name.c_str());
  if (ro.analyse != 0) {
    progress_option("| analyse option| ON                 | Perform quality checks on solids |\n");
    if (ro.analyse_tol > 0) {
      progress_option("| analyse tol   | %-7g            | Upper limit for gaps             |\n", ro.analyse_tol);
      progress_option("|               |                    | Lower limit for entity magnitude |\n");
    }
  }
  if (ro.entity_messages == 0)
    progress_option("| ent_messages  | OFF                | No entity conversion messages    |\n");
  if (rd.kwq == 1) progress_option("| KWQ option    | ON                 | K/W/Q special processing required|\n");
  if (rd.figure_mapping == 1) {
    progress_option("| Figure mapping| ON                 | Sub Figures will be mapped to    |\n");
    progress_option("|               |                    | target system according to       |\n");
    progress_option("|               |                    | mapping file defined by env      |\n");
    progress_option("|               |                    | QV_PATTERN_MAP_FILE  or          |\n");
    progress_option("|               |                    | QV_EXTREF_MAP_FILE (Plant Design)|\n");
  }
  if (rd.font_mapping == 1) {
    progress_option("| Font mapping  | ON                 | Curve fonts will be mapped to    |\n");
    progress_option("|               |                    | target system according to       |\n");
    progress_option("|               |                    | mapping file defined by env      |\n");
    progress_option("|               |                    | QV_FONT_MAP_FILE                 |\n");
  }
  if (br.merge_sewn_edges == 0)
    progress_option("| Merge edges   | OFF                | No merging of sewn edges         |\n");
  if (br.surf_check == 1) {
    progress_option("| Surf_Check    | ON                 | Check accuracy of points stored  |\n");
    progress_option("|               |                    | on original surfaces against new |\n");
    if (br.surf_check_diags > 1)
      progress_option("|Surf_Check Info| ON                 | Full Surf Check Report           |\n");
    else if (br.surf_check_diags == 1)
      progress_option("|Surf_Check Info| ON                 | Summary Surf Check Report        |\n");
    if (br.surf_check_tol > 0)
      progress_option("| Surf_Check_Tol| %-15.10g    | Surf Checking tolerance          |\n", br.surf_check_tol);
    if (br.plot_surf_check_error_pts == 1) {
      progress_option("| Surf Check Pts| ON                 | Plot any points outside of the   |\n");
      progress_option("|               |                    | Surf Checking tolerance          |\n");
    }
  }
  if (wr.face_feat_attr == 1)
    progress_option("| Face Feat Attr| ON                 | Add feature attributes to faces  |\n");
  if (wr.groups_on == 1) progress_option("| Hierarchy     | ON                 | Create Group hierarchy           |\n");
  if (wr.cycle_layer == 1)
    progress_option("| Cycle Layers  | ON                 | Cycle out of range layers        |\n");
  if (wr.base_layer >= 0)
    progress_option("| Base Layer    | %-18d | Out of range layers to base lay  |\n", wr.base_layer);
  if (progress_log.progress_bar > 0)
    progress_option("| Progress Bar  | ON                 | Output progress bar data         |\n");
  if (br.cops_data_file_set) {
    progress_option("| COPS data file| Required           | Create COPS data in defined file |\n");
    progress_option("|               | %-54s|\n", br.cops_data_file.c_str());
  }
  if (br.make_face_force > 0)
    progress_option("|make_face_force| ON                 | Force edge calcs to converge     |\n");
  if (br.simplify_faces_mode == 1)
    progress_option("| simplify_faces| ON                 | Simplify Psurf->Srev->Analytic   |\n");
  else if (br.simplify_faces_mode == 2)
    progress_option("| simplify_faces| ON                 | Simplify Psurf->Srev & Tcyl      |\n");
  else if (br.simplify_faces_mode == 3)
    progress_option("| simplify_faces| ON                 | Simplify Psurf->Srev             |\n");
  if (br.simplify_faces_mode != 0)
    progress_option("| simp_faces_tol| %-7g            | Simplify Faces Tolerance         |\n", br.simplify_faces_tol);
  if (br.simplify_edges != 0) {
    progress_option("| simplify_edges| ON                 | Simplify Pcurve->Arc & Lines     |\n");
    progress_option("| simp_edges_tol| %-7g            | Simplify Edges Tolerance         |\n", br.simplify_edges_tol);
  }
  if (br.simplify_diags != 0)
    progress_option("| simplify_diags| ON                 | Output simplify statistics       |\n");
  if (ro.validate == 1) {
    progress_option("| validate      | ON                 | Translation verify/validate      |\n");
    if (ro.check_tol > 0)
      progress_option("| check_tol     | %-7g            | Validation checking tolerance    |\n", ro.check_tol);
  }
  if (ts.assy_script == 1)
    progress_option("| assy_script   | ON                 | Produce assy script list and end |\n");
  if (ts.as_command_set) progress_option("| as_command    | %-53s |\n", ts.as_command.c_str());
  if (ts.as_out_dir_set) progress_option("| as_out_dir    | %-53s |\n", ts.as_out_dir.c_str());
  if (ts.as_out_type_set) progress_option("| as_out_type   | %-53s |\n", ts.as_out_type.c_str());
  if (ts.as_leaf_node_args_set) progress_option("| leaf_node_args| %-53s |\n", ts.as_leaf_node_args.c_str());
  if (ts.as_top_level_args_set) progress_option("| top_level_args| %-53s |\n", ts.as_top_level_args.c_str());
  if (ts.as_update_file_set) progress_option("| as_update_file| %-53s |\n", ts.as_update_file.c_str());
  if (ts.as_top_level_name_set) progress_option("| top_level_name| %-53s |\n", ts.as_top_level_name.c_str());
  if (ts.tess_output == 1)
    progress_option("| tess_output   | ON                 | Tessellate Brep data             |\n");
  if (ro.line_tol > 0)
    progress_option("| line_tol      | %-7g            | Line checking tolerance          |\n", ro.line_tol);
  if (br.strip_val > 0)
    progress_option("| strip value   | %-7g            | Solid stripping comparison value |\n", br.strip_val);
  if (br.strip_voids == 1)
    progress_option("| strip_voids   | ON                 | Strip out voids in solids        |\n");
  if (progress_log.append == 1) {
    progress_option("| append_       | ON                 | Open existing progress file and  |\n");
    progress_option("| progress_file |                    | append to it.                    |\n");
  }
  if (br.zerbn_check == 1)
    progress_option("| zerbn_check   | ON                 | Special check on faces           |\n");
  if (wr.entity_colour[0] >= 0)
    progress_option("| entity colour | %-3d %-3d %-3d        | Colour all entities              |\n", wr.entity_colour[0],
                    wr.entity_colour[1], wr.entity_colour[2]);
  if (ps_bridge_options.mprops_tol > 0)
    progress_option("| Mprops tol    | %-7g            | Mprops calculation tolerance     |\n",
                    ps_bridge_options.mprops_tol);
  if (ts.assembly_info_file_set) progress_option("| assy info file| %-53s |\n", ts.assembly_info_file.c_str());
  if (ts.exploded_views == 0) {
    progress_option("| no_exploded_  | ON                 | Do not process any exploded view |\n");
    progress_option("| views         |                    | data.                            |\n");
  }
  if (ts.remove_qv_attrs == 0)
    progress_option("| keep_qv_attrs | ON                 | Keep attrs added by Corvane      |\n");
  if (ts.material_mapping_file_set) {
    progress_option("| material_     | ON                 | Use material names to lookup     |\n");
    progress_option("| mapping_file  |                    | material values from named file. |\n");
  }
  if (ts.generate_bom_property == 1)
    progress_option("|BOM properties | ON                 | Add BOM property attributes      |\n");
  if (ts.remove_features == 1)
    progress_option("|remove_features| ON                 | Remove face inner domains        |\n");
  if (ts.orient_open_solids == 1)
    progress_option("|orient_open_solids| ON                 | Reorient open solids          |\n");
  if (ts.create_quads != 0) {
    progress_option("| Create Quads  | ON                 | Create Quads                     |\n");
    progress_option("| Feat. Ang     | %-7g            | Quads Feature Angle              |\n", ts.quads_feature_angle);
    progress_option("| Num. Threads  | %-6d             | Num. threads for tri. to. quads  |\n", ts.n_threads);
    ROW_ON_OFF(ts.any_quads == 0, "| Any Quads     | OFF                | Any Quads                        |\n",
               "| Any Quads     | ON                 | Any Quads                        |\n");
    ROW_ON_OFF(ts.beautiful_quads != 0, "| Beautiful Quad| ON                 | Beautify quads                   |\n",
               "| Beautiful Quad| OFF                | Beaufity quads                   |\n");
  }
  if (ro.dev_debug == 1) progress_option("| Dev Debug     | ON                 | Print current routine            |\n");
  if (ts.reuse_vertices == 0)
    progress_option("|Direct Indexing| ON                 | Don't reuse vertices             |\n");
  if (ts.polys_to_tris == 1)
    progress_option("| Polys to tris | ON                 | Convert polygons to tristrips    |\n");
  if (ro.collapse_level >= 0)
    progress_option("| Collapse_level| %-6d             | Collapse assembly to level       |\n", ro.collapse_level);
  if (ro.collapse_file_set) progress_option("| collapse_file | %-53s |\n", ro.collapse_file.c_str());
  if (ts.off_ditto != 0) progress_option("| off_ditto     | ON                 | Remove Assembly Structure        |\n");
  if (ts.tag_holes == 1)
    progress_option("| tag_holes     | ON                 | Add pnts to identify unique holes|\n");
  else if (ts.tag_holes == 3)
    progress_option("| tag_all_holes | ON                 | Add pnts to identify all holes   |\n");
  if (ts.create_materials != 0) {
    progress_option("| create_       | ON                 | Create material entities - to be |\n");
    progress_option("| materials     |                    | referenced by solids etc         |\n");
  } else {
    progress_option("| create_       | OFF                | Dont create material entities -  |\n");
    progress_option("| materials     |                    | store colours on solids          |\n");
  }
  if (ts.attributes_file_set) {
    progress_option("| dump_attribute| ON                 | Create file listing attributes   |\n");
    progress_option("| _file         |                    |                                  |\n");
  }
  progress_option("| remove_axis_  | %s                | Create file listing attributes   |\n",
                  ts.remove_axis_system_groups != 0 ? "ON " : "OFF");
  progress_option("| system_groups |                    |                                  |\n");
  if (ts.visibility_state_view != 0) {
    progress_option("| create_default| %s | Creates a view where the entity  |\n",
                    ts.visibility_view_name_set ? ts.visibility_view_name.c_str() : "Active View");
    progress_option("|    _visibility|                    | visibility is controled by the   |\n");
    progress_option("|    _state_view|                    | as opened hide / show state      |\n");
  }
  if (ts.design_attr_file_set) {
    progress_option("| design_attr   | ON                 | Add attributes to design entity  |\n");
    progress_option("| _file         |                    | from given file                  |\n");
  }
}

void print_pmi_rows() {
  if (nx.read_assy_pmi != 0)
    progress_option("| Assy PMI      | ON                 | Read Assembly level PMI          |\n");
  if (nx.orient_pmi_in_view == 1) {
    progress_option("| PMI orient    | ON                 | Orient of PMI checked in views   |\n");
    ROW_ON_OFF(nx.use_pmi_text_angle == 1, "| PMI Text angle| ON                 | Use PMI text angle in flip check |\n",
               "| PMI Text angle| OFF                | No PMI text angle in flip check  |\n");
  } else if (nx.orient_pmi_in_view == 0) {
    progress_option("| PMI orient    | OFF                | View Orient of PMI NOT checked   |\n");
  }
  if (nx.pmi_assoc == 2)
    progress_option("| PMI assoc     | ON                 | Use old and new PMI associativity|\n");
  else if (nx.pmi_assoc == 1)
    progress_option("| PMI assoc     | ON                 | Use only new PMI associativity   |\n");
  if (nx.pmi_pcurves == 1)
    progress_option("| PMI pcurves   | ON                 | Store PMI graphics as Pcurves    |\n");
  else if (nx.pmi_pcurves == 0)
    progress_option("| PMI curves    | OFF                | Store PMI graphics as lines/arcs |\n");
  if (nx.basic_leaders == 1)
    progress_option("| Basic Leaders | ON                 | Old method leader creation       |\n");
  if (nx.pmi_assoc_body_prefer == 1)
    progress_option("| PMI Body assoc| ON                 | PMI Body association preferred   |\n");
  if (nx.pmi_assoc_limit > 0)
    progress_option("| PMI assoc max | %-7d            | PMI association limit            |\n", nx.pmi_assoc_limit);
  if (nx.trim_section_bodies == 1) {
    progress_option("| Xsec body trim| ON                 | Sectioned bodies trimmed         |\n");
    if (nx.xsec_org_adjust == 1 && std::fabs(nx.xsec_org_distance) > 0.000001)
      progress_option("| Xsec org adj  | %-7g            | Section origin adjust            |\n", nx.xsec_org_distance);
    if (nx.keep_trim_bodies == 1)
      progress_option("| Xsec body keep| ON                 | All Sectioned bodies kept        |\n");
    else if (nx.keep_trim_bodies == 0)
      progress_option("| Xsec body keep| OFF                | Sectioned bodies removed         |\n");
  } else if (nx.trim_section_bodies == 0) {
    progress_option("| sec body trim | OFF                | NO Sectioned bodies trimmed      |\n");
  }
  if (nx.create_datum_plane_border == 1)
    progress_option("| dplane lines  | ON                 | Create datum plane boundary lines|\n");
  else if (nx.create_datum_plane_border == 0)
    progress_option("| dplane lines  | OFF                | NO datum plane boundary lines    |\n");
  if (nx.calc_dim_extents == 1)
    progress_option("| dim extents   | ON                 | Calc dim extents from graphics   |\n");
}

void print_views_rows() {
  if (nx.read_views < 1) {
    progress_option("| Read Views    | OFF                | No reading of 3D views           |\n");
    // The read leg that follows reads no exploded views either.
    tess_options.exploded_views = 0;
    return;
  }
  progress_option("| Read Views    | ON                 | Read 3D views                    |\n");
  ROW_ON_OFF(tess_options.exploded_views < 1,
             "| Exploded Views| OFF                | NO read of 3D exploded view data |\n",
             "| Exploded Views| ON                 | Read of 3D exploded view data    |\n");
  if (nx.fit_view == 0)
    progress_option("| Fit View      | OFF                | Don't Fit the View before read   |\n");
  else if (nx.fit_view == 1)
    progress_option("| Fit View      | ON                 | Fit the View before read         |\n");
  else if (nx.fit_view == 2)
    progress_option("| Fit View Saved| ON                 | Fit the View As Saved before read|\n");
  if (nx.ignore_std_views == 0)
    progress_option("| Std view Read | ON                 | Reading of 3D standard views     |\n");
  else if (nx.ignore_std_views == 1)
    progress_option("| Std view Read | OFF                | NO Reading of 3D standard views  |\n");
  if (nx.print_vismask == 1)
    progress_option("| View VisMask  | ON                 | Print view visibility mask       |\n");
}

// From rddim_diags to Blank PMI Nos: written only without the TDP upload.
void print_nx_read_rows() {
  if (nx.rddim_diags == 271197)
    progress_option("| rddim_diags   | ON                 | Print 2D read diagnostics        |\n");
  if (nx.old_dims == 30298)
    progress_option("| old_dims      | ON                 | Create GCO old dimensions (obsol)|\n");
  if (nx.read_name == 1)
    progress_option("| read_name     | ON                 | Read (+ store) NX entity names   |\n");
  if (nx.read_translucency == 1)
    progress_option("| Translucency  | ON                 | Read body/face value from NX     |\n");
  if (nx.read_arrangements == 1)
    progress_option("| Arrangements  | ON                 | Process assembly arrangements    |\n");
  else if (nx.read_arrangements == 0)
    progress_option("| Arrangements  | OFF                | Default assembly arrangements    |\n");
  if (nx.show_cap == 2)
    progress_option("| Section Cap   |                    | Settings read from Check Box     |\n");
  else if (nx.show_cap == 1)
    progress_option("| Section Cap   | ON                 | Always show section cap          |\n");
  else if (nx.show_cap == 0)
    progress_option("| Section Cap   | OFF                | Never show section cap           |\n");
  if (nx.instance_colour == 2)
    progress_option("| Inst Colour   |                    | Derive instance/Body colours     |\n");
  else if (nx.instance_colour == 1)
    progress_option("| Body Colour   | OFF                | Use instance colours if set      |\n");
  else if (nx.instance_colour == 0)
    progress_option("| Body Colour   | ON                 | Use Body (not instance) colours  |\n");
  if (nx.read_blank == 1)
    progress_option("| read_blank    | ON                 | Read blanked entities            |\n");
  if (nx.use_assy_original_layer == 0)
    progress_option("| Assy Layer    | OFF                | No check of assy layer setting   |\n");
  else if (nx.use_assy_original_layer == 1)
    progress_option("| Assy Layer    | ON                 | Check (Orig) assy layer setting  |\n");
  if (nx.read_pmi == 1)
    progress_option("| PMI Read      | Rendered           | Read PMI as rendered             |\n");
  else if (nx.read_pmi == 2)
    progress_option("| PMI Read      | Semantic           | Read PMI as semantic             |\n");
  else if (nx.read_pmi == 3)
    progress_option("| PMI Read      | Linked             | Read PMI as rendered + semantic  |\n");
  if (nx.read_pmi > 0) print_pmi_rows();
  print_views_rows();
  if (nx.read_empty_parts == 1)
    progress_option("| Empty comps   | ON                 | Read empty assy component parts  |\n");
  if (nx.unique_occ == 1)
    progress_option("| Occurrences   | ON                 | Assembly retains occurences      |\n");
  if (nx.read_groups == 1)
    progress_option("| Groups        | ON                 | Read Groups                      |\n");
  if (nx.read_datum_axis == 1)
    progress_option("| Datum Axis    | ON                 | Read Datum Axes                  |\n");
  if (nx.read_attrs == 1)
    progress_option("| read_attrs    | ON                 | Read NX part/entity attributes   |\n");
  ROW_ON_OFF(nx.read_system_attrs == 1, "| system attrs  | ON                 | Read NX system attrs             |\n",
             "| system attrs  | OFF                | No read of NX system attrs       |\n");
  ROW_ON_OFF(nx.read_null_value_attrs == 1, "| null attrs    | ON                 | Read NX null value attrs         |\n",
             "| null attrs    | OFF                | No read of NX null value attrs   |\n");
  if (nx.read_expressions == 1)
    progress_option("| expressions   | ON                 | Read NX part expressions         |\n");
  if (nx.internal == 1)
    progress_option("| internal      | ON                 | Export as loaded from NX         |\n");
  if (nx.ref_set == 0)
    progress_option("| ref_set       | OFF                | Reference set processing OFF     |\n");
  else if (nx.ref_set == 1)
    progress_option("| ref_set       | ON                 | Reference set processing         |\n");
  if (!nx.ref_sets.empty())
    progress_option("| ref_sets      | ON                 | Named reference set processing   |\n");
  if (nx.part_layers == 1)
    progress_option("| Part Layers   | ON                 | Read only ents on visible layers |\n");
  else if (nx.part_layers == 2)
    progress_option("| Top Part Layer| ON                 | Top Part visible layers apply    |\n");
  else if (nx.part_layers == 0)
    progress_option("| Part Layers   | OFF                | Read entities on ALL layers      |\n");
  if (nx.read_jt_parts == 1)
    progress_option("| Read JT parts | ON                 | Process JT sub assy parts        |\n");
  else if (nx.read_jt_parts == 0)
    progress_option("| Read JT parts | OFF                | No process of JT sub assy parts  |\n");
  if (nx.port_no != 0)
    progress_option("| port_no       | %-7d            | Socket port number specified     |\n", nx.port_no);
  if (nx.read_lay_cat == 1)
    progress_option("| Layer cat     | ON                 | Read layer category settings     |\n");
  if (nx.ref_set_part_name == 1)
    progress_option("| ref_set_pname | ON                 | Use ref_set name in part name    |\n");
  else if (nx.ref_set_part_name == 0)
    progress_option("| ref_set_pname | OFF                | Dont use ref_set name in partname|\n");
  if (!nx.single_ref_set.empty())
    progress_option("| single_ref_set| %-18s | Use a single ref set name        |\n", nx.single_ref_set.c_str());
  if (!nx.facet_ref_set.empty())
    progress_option("| facet_ref_set | %-18s | Replacement for FACET ref set    |\n", nx.facet_ref_set.c_str());
  if (!nx.force_ref_set.empty())
    progress_option("| force_ref_set | %-18s | Force use of reference set       |\n", nx.force_ref_set.c_str());
  if (nx.read_facet == 1)
    progress_option("| read_facet    | ON                 | Read standalone facetted bodies  |\n");
  else if (nx.read_facet == 2)
    progress_option("| read_facet    | ON                 | Read ALL facetted bodies         |\n");
  else if (nx.read_facet == 0)
    progress_option("| read_facet    | OFF                | Don't read  facetted bodies      |\n");
  if (nx.create_facet == 1)
    progress_option("| create_facet  | ON                 | Create ALL facetted bodies       |\n");
  else if (nx.create_facet == 3)
    progress_option("| create_facet  | ON                 | Create facet - if read body fails|\n");
  if (nx.fsol2 == 1)
    progress_option("| Fsol2         | ON                 | Using (new) Fsol2 entity         |\n");
  else if (nx.fsol_cgr == 0)
    progress_option("| Fsol CGR      | OFF                | Fsol entity no CGR attribute     |\n");
  if (nx.facet_solid_read == 0 && nx.read_facet != 0)
    progress_option("| Facet sol read| OFF                | Dont read solids - just facets   |\n");
  if (nx.regen_brep == 1)
    progress_option("| Regen brep    | ON                 | Regenerate brep from topology    |\n");
  if (nx.heal_nx_read == 1)
    progress_option("| Heal NX       | ON                 | Try NX body healing              |\n");
  if (nx.part_cleanup == 1)
    progress_option("| Clean NX part | ON                 | Clean up NX part                 |\n");
  if (nx.publish_pfd_views == 1)
    progress_option("| Publish\t\t| ON                 | Publsh for Disclosure\t\t\t|\n");
  if (nx.publish_pfd_filter == 1)
    progress_option("| Publish Filter| ON                 | Publish for Disclosure\t\t\t|\n");
  if (nx.tag_solids == 1)
    progress_option("| Tag Solids   | ON                 | Add tag attr. to solid\t\t\t|\n");
  if (nx.blank_pmi_numbers == 1)
    progress_option("| Blank PMI Nos| ON                 | Remove brackets and num \t\t\t|\n");
}

// The rows after the upload branch, for every run: NX diagnostics, surfaces, solids and
// the read leg's tolerances.
void print_solid_rows() {
  const ps_reader_options_rec& pr = ps_reader_options;
  const brep_options_rec& br = brep_options;
  if (nx.ugdiags != 0)
    progress_option("| ugdiags       | ON                 | Print UG diagnostics             |\n");
  if (rezur_write_options.ditto_mode == 1)
    progress_option("| ditto         | ON                 | Read Assembly Structure          |\n");
  else if (rezur_write_options.ditto_mode == 0)
    progress_option("| ditto         | OFF                | Explode Assembly Structure       |\n");
  if (pr.read_nurbs_mode == 1)
    progress_option("| Read NURBS    | ON                 | Read surfaces as NURBS surfaces  |\n");
  else if (pr.read_nurbs_mode == 0)
    progress_option("| Read NURBS    | OFF                | Don't read surfaces as NURBS     |\n");
  if (nx.prepsol_mode == 1)
    progress_option("| Prepare Solid | ON                 | Prepare solid faces/edges        |\n");
  else if (nx.prepsol_mode == 0)
    progress_option("| Prepare Solid | OFF                | Don't Prepare solid faces/edges  |\n");
  else if (nx.prepsol_mode == 2)
    progress_option("| Prepare Solid | LITE               | Prepare solid faces/edges (Lite) |\n");
  if (pr.face_trim_mode == 1) {
    progress_option("| Surf trimming | ON                 | Trim ALL surfs to face extents   |\n");
  } else if (pr.face_trim_mode > 1) {
    progress_option("| Surf trimming | ON                 | Trim surfs to face extents       |\n");
    progress_option("|          tol  | %-7g            | extending surf by tol            |\n", pr.face_trim_extension);
  } else if (pr.face_trim_mode == 0) {
    progress_option("| Surf trimming | OFF                | No Trim surfs to face extents    |\n");
    progress_option("|          tol  | %-7g            | except infinite surface types    |\n",
                    pr.infinite_trim_extension);
  }
  if (pr.native_edge_mode == 1)
    progress_option("| native edges  | ON                 | Read native edge curve types     |\n");
  if (nx.checksol == 1)
    progress_option("| checksol      | ON                 | Check PS solids before read      |\n");
  if (ps_bridge_options.mergen == 0)
    progress_option("| set_mergen    | OFF                | Do NOT run MERGEN on PS bodies   |\n");
  if (pr.surface_fit_tol_set)
    progress_option("| surftol       | %-7g            | Tol for Blend and Offset Surfaces|\n", pr.surface_fit_tol);
  if (pr.read_trace != 0)
    progress_option("| read_diags    | ON                 | Print read diagnostics           |\n");
  if (pr.jt_read_diagnostics != 0)
    progress_option("| jt_read_diags | ON                 | Print read diagnostics (JT)      |\n");
  ROW_ON_OFF(br.force == 1, "| force_cont    | ON                 | Force Continuity for facet       |\n",
             "| force_cont    | OFF                | Do NOT Force Continuity for facet|\n");
  if (br.surface_facet_tol != -1.0)
    progress_option("| soltol        | %-7g            | Tolerance for Solid Facetting    |\n", br.surface_facet_tol);
  if (br.edge_facet_tol != -1.0)
    progress_option("| edge_tol      | %-7g            | Tolerance for Solid Edges   |\n", br.edge_facet_tol);
  if (br.soldiags == 1)
    progress_option("| soldiags      | ON                 | Print solid processing diagnostic|\n");
}

void print_catia_rows() {
  tolvane_options_rec& tv = tolvane_options;
  if (tv.file_type == 0)
    progress_option("| file type     | model              | Produce a CATIA model            |\n");
  else if (tv.file_type == 2)
    progress_option("| file type     | session            | Produce a CATIA sessions file    |\n");
  else if (tv.file_type == 4)
    progress_option("| file type     | export             | Produce a CATIA export file      |\n");
  else if (tv.file_type == 5)
    progress_option("| file type     | ps_assy            | Produce an _ps REZUR Structure   |\n");
  if (tv.file_type == 4 && tv.export_header_set)
    progress_option("| export_header | %-53s |\n", tv.export_header.c_str());
  if (tv.version_set)
    progress_option("| version       | %3s                 | Produce a specific   CATIA model |\n", tv.version.c_str());
  ROW_ON_OFF(tv.mvs == 1, "| mvs           | ON                 | Produce a Mainframe (MVS) model  |\n",
             "| mvs           | OFF                | Produce a UNIX (AIX) CATIA model |\n");
  ROW_ON_OFF(tv.catia_v3 == 3697, "| catiav3       | ON                 | Produce a CATIA V3 model         |\n",
             "| catiav3       | OFF                | Produce a CATIA V4 model         |\n");
  if (tv.surfopt == 1)
    progress_option("| surfopt       | %-7g            | Tolerance - Surface Optimisation |\n", tv.surfopt_tol);
  if (tv.maxtol_given == 30696)
    progress_option("| maxtol        | %-7g            | Maximum Tolerance-Solid Facetting|\n", tv.maxtol);
  if (tv.model_dimension_given == 210797) {
    if (tv.model_dimension_unit == 1)
      progress_option("| mdim          | %-7g mm         | Model Dimension Value            |\n", tv.model_dimension);
    else if (tv.model_dimension_unit == 2)
      progress_option("| mdim          | %-7g inches     | Model Dimension Value            |\n", tv.model_dimension);
    else
      progress_option("| mdim          | %-7g part units | Model Dimension Value            |\n", tv.model_dimension);
  }
  if (!tv.start_part.empty())
    progress_option("| startpart     | %-18s | Start Part File name             |\n", tv.start_part.c_str());
  if (tv.vossel_refit == 1)
    progress_option("| vossel_opt    | MIN-PATCH %6.4f   | Refit with minimum patch width   |\n", tv.vossel_min_width);
  if (tv.solide != 0) progress_option("| solide        | ON                 | Create solide's                  |\n");
  if (tv.solidm != 0) progress_option("| solidm        | ON                 | Create solidm's                  |\n");
  if (tv.colour_table != 0)
    progress_option("| colour table  | Stored             | Stores RGB values                |\n");
  if (tv.nurbs != 0) progress_option("| create nurbs  | True               | Creates nurbs                    |\n");
  if (tv.tmp_files != 0)
    progress_option("| Keep tmp/files| True               | Keeps temporary files            |\n");
  if (tv.no_sigtrp != 0)
    progress_option("| No Signal Trap| True               | Signal trapping not invoked      |\n");
  if (tv.edge_curves != 0)
    progress_option("| Edge curves   | Created            | Create geometric edge curves     |\n");
  if (tv.simplify == 1)
    progress_option("| simplify      | %-7g            | Tol. for simplify (Corvane)      |\n", tv.simplify_tol);
  if (tv.vol_ids == 1) progress_option("| Volume ids    | Displayed          | Display volume ids               |\n");
  if (tv.plane_ids == 1) progress_option("| Plane ids     | Displayed          | Display plane ids                |\n");
  if (tv.plane_boundary == 0)
    progress_option("| Plane boundary| Invisible          | Display plane boundary           |\n");
  if (tv.plane_boundary_type != 0)
    pieced_row("| Plane type    | ", type_word(tv.plane_boundary_type), "| Solid plane boundary type    |\n");
  if (tv.surface_boundary == 0)
    progress_option("| Surf boundary | Invisible          | Display surface boundary         |\n");
  if (tv.surface_boundary_pick == 1)
    progress_option("| Surf b pick   | Pick               | No pick surface boundary         |\n");
  if (tv.surface_boundary_type != 0)
    pieced_row("| Surf b type   | ", type_word(tv.surface_boundary_type), "| Displayed surface boundary type  |\n");
  if (tv.surface_isoparms_nu != 1)
    progress_option("| Surf nu parms | %-5d            | Surface isoparms along u      |\n", tv.surface_isoparms_nu);
  if (tv.surface_isoparms_nv != 1)
    progress_option("| Surf nv parms | %-5d            | Surface isoparms along v      |\n", tv.surface_isoparms_nv);
  if (tv.surface_isoparm_pick != 1)
    progress_option("| Surf i pick   | Pick off           | Pick surface isoparms            |\n");
  if (tv.surface_isoparm_type != 2)
    pieced_row("| Surf i type   | ", type_word(tv.surface_isoparm_type), "| Displayed surface isoparm type   |\n");
  if (tv.face_ids == 1) progress_option("| Face ids      | Displayed          | Display face ids                 |\n");
  if (tv.face_boundary == 0)
    progress_option("| Face boundary | Invisible          | Display face boundary         |\n");
  if (tv.face_boundary_pick == 1)
    progress_option("| Face b pick   | Pick                 | No pick face boundary              |\n");
  if (tv.face_boundary_type != 0)
    pieced_row("| Face b type   | ", type_word(tv.face_boundary_type), "| Displayed face boundary type     |\n");
  if (tv.face_isoparms_nu != 1)
    progress_option("| Face nu parms | %-5d            | Face isoparms along u      |\n", tv.face_isoparms_nu);
  if (tv.face_isoparms_nv != 1)
    progress_option("| Face nv parms | %-5d            | Face isoparms along v      |\n", tv.face_isoparms_nv);
  if (tv.face_isoparm_pick != 1)
    progress_option("| Face i pick   | No Pick              | Pick face isoparms              |\n");
  if (tv.mask_face_surfaces != 1)
    progress_option("| Face surface  | Mask Off             | Don't Mask face surfaces        |\n");
  if (tv.face_isoparm_type != 1)
    pieced_row("| Face i type   | ", type_word(tv.face_isoparm_type), "| Displayed face isoparm type      |\n");
  if (tv.point_ids == 1) progress_option("| Point ids     | Displayed          | Display point ids                |\n");
  if (tv.point_type != 0)
    pieced_row("| Point type    | ", point_word(tv.point_type), "| Displayed point type             |\n");
  if (tv.line_type != 0)
    pieced_row("| Line type     | ", line_word(tv.line_type), "| Displayed line type              |\n");
  if (tv.curve_type != 0)
    pieced_row("| Curve type    | ", line_word(tv.curve_type), "| Displayed curve type             |\n");
  if (tv.thickness != 2)
    progress_option("| Thickness     | %-7g            | Thickness                        |\n", tv.thickness / 10.0);
  // A drawing type without a word of its own goes back to solid (dot).
  if (tv.draw_point_type != 0) {
    const char* word = point_word(tv.draw_point_type);
    pieced_row("| Draw Point type | ", word, "| Displayed draw point type dot   |\n");
    if (word == kUnknown) tv.draw_point_type = 0;
  }
  if (tv.draw_line_type != 0) {
    const char* word = line_word(tv.draw_line_type);
    pieced_row("| Draw Line type | ", word, "| Displayed draw line type solid   |\n");
    if (word == kUnknown) tv.draw_line_type = 0;
  }
  if (tv.draw_curve_type != 0) {
    const char* word = line_word(tv.draw_curve_type);
    pieced_row("| Draw Curve type | ", word, "| Displayed draw curve type solid  |\n");
    if (word == kUnknown) tv.draw_curve_type = 0;
  }
  if (tv.draw_thickness != 2)
    progress_option("| Draw Thickness | %-7g            | Draw Thickness 0.2mm                |\n",
                    tv.draw_thickness / 10.0);
  if (tv.face_colours == 1)
    progress_option("| Face colours  | Used               | Display face colours             |\n");
  if (tv.default_colours == 1)
    progress_option("| Entity colour | Set to default     | Make entities use default colour |\n");
  if (tv.font_file_set) progress_option("| Font file     | %53s !\n", tv.font_file.c_str());
  ROW_ON_OFF(tv.skins != 0, "| Skin Create   | On                 | Create *SKI for open solids      |\n",
             "| Skin Create   | Off                | Create *FAC for open solids      |\n");
  if (tv.shade_faces != 0)
    progress_option("| Shade Faces   | On                 | Shade faces for open solids      |\n");
  if (tv.plane_create == 0)
    progress_option("| Plane Surfs   | Off                | Don't conv 2x2 psurfs to planes  |\n");
  if (std::fabs(tv.pcurve_to_arc - 0.0001) >= 0.000001)
    progress_option("| pcurve_to_arc | %-7g            | Tolerance - Pcurve to Arc conv   |\n", tv.pcurve_to_arc);
  if (tv.ident_curve_tol > 0)
    progress_option("| Ident crve tol| %-7g            | Tolerance - Identical Curves     |\n", tv.ident_curve_tol);
  if (tv.catia_fillet == 1) {
    if (tv.catia_fillet_tol > 0)
      progress_option("| Catia fillet  | ON Tol %-7g     | Recognize and replace fillets    |\n", tv.catia_fillet_tol);
    else
      progress_option("| Catia fillet  | ON                 | Recognize and replace fillets    |\n");
  }
  if (tv.catia_surf_trim == 1)
    progress_option("| Surf trimming | ON                 | Trim surfs to face extents       |\n");
  if (tv.split_brep == 1)
    progress_option("| Split Brep    | ON                 | Split volume to faces            |\n");
  if (tv.sew_check == 1)
    progress_option("| Sew Checking  | ON Tol %-11g | Check edge sewing to model dim   |\n",
                    tv.model_dimension * 0.00001);
  else if (tv.sew_check == 2)
    progress_option("| Sew Checking  | ON Tol %-7g     | Check edge sewing to tolerance   |\n", tv.sew_tol);
  if (tv.use_tag == 1)
    progress_option("| Tag names     | ON                 | Tag names will be written        |\n");
  if (tv.nsmooth == 1)
    progress_option("| Nsmooth       | ON                 | Use new edge nsmooth algorythm   |\n");
  if (tv.routed == 0)
    progress_option("| routed        | OFF                | Dont write routed geometry BREP  |\n");
  else if (tv.routed == 1)
    progress_option("| routed        | NO INNER RADIUS    | Ignore routed inner radius       |\n");
  else if (tv.routed == 2)
    progress_option("| routed        | ON                 | Write routed geometry as BREP    |\n");
  // The conic edge rows whenever their keywords were given.
  if (tv.conic_centers >= 0 && tv.conic_centers <= 254)
    progress_option("| conic_centers | ON Layer %-5d     | Create conic edge centers    |\n", tv.conic_centers);
  if (tv.conic_edges == 0)
    progress_option("| no_edge_conics| ON                 | Write solid edge conic as Pcrv |\n");
  progress_option("| facet_colour  | %s                | Write separate facet colours     |\n",
                  tv.facet_colour != 0 ? "ON " : "OFF");
  if (tv.draw_symbols != 0)
    progress_option("| draw_symdols  | ON                 | Create dimensions draw syms      |\n");
  if (tv.draw_layer >= 0)
    progress_option("| draw_layer    | %-5d              | Create dimensions on layer       |\n", tv.draw_layer);
  if (tv.draw_lines != 0)
    progress_option("| draw_lines    | ON                 | Create draw symbols on layer     |\n");
  if (tv.draw_nfigs != 0)
    progress_option("| draw_nfigs    | ON                 | Create draw symbols for NFIGS    |\n");
  if (tv.draw_wr == 1)
    progress_option("| draw_wr_0_360 | ON                 | Text writing rule 0 - 360        |\n");
  else if (tv.draw_wr == 2)
    progress_option("| draw_wr_90_90 | ON                 | Text writing rule -90 - +90      |\n");
  else if (tv.draw_wr == 3)
    progress_option("| draw_wr_geo   | ON                 | Text writing rule geometric      |\n");
  progress_option("| draw_model_text| OFF               | Dont Create model text on drawing|\n");
  progress_option("| ignore_model_text| OFF             | Dont Ignore model text on drawing|\n");
  if (tv.noshow_file_set) progress_option("| Noshow file   | %53s !\n", tv.noshow_file.c_str());
}

#undef ROW_ON_OFF

// The element tags go straight to the file: they are not messages of any class.
void write_xml_line(const char* line) {
  if (!progress_log.file) return;
  std::fputs(line, progress_log.file);
  std::fflush(progress_log.file);
}

}  // namespace

void print_options_tolvane(const std::string& mask_file_name) {
  const bool xml = progress_log.xml != 0;
  const bool xml_section = xml && progress_log.options;
  if (!xml) {
    print_system_info();
    progress_option("\n");
    progress_option("+-----------------------------------------------------------------------+\n");
    progress_option("|     Print of Selected and Default Options                             |\n");
    progress_option("+-----------------------------------------------------------------------+\n");
    progress_option("| Option        | Value              | Description                      |\n");
    progress_option("+---------------+--------------------+----------------------------------+\n");
  } else if (xml_section) {
    progress_log.section = 3;
    write_xml_line("<qv_options Description=\"Print of Selected and Default Options\">\n");
    print_system_info();
  }

  print_run_rows(mask_file_name);
  if (nx.upload_tdp == 1)
    progress_option("| TDP upload    | ON                 | Upload files for TDP             |\n");
  else
    print_nx_read_rows();
  print_solid_rows();
  print_catia_rows();

  if (!xml) {
    progress_option("+---------------+--------------------+----------------------------------+\n\n");
  } else if (xml_section) {
    write_xml_line("</qv_options>\n");
    progress_log.section = 0;
  }
}
