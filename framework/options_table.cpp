// The options table of the run log: "Print of Selected and Default Options".
#include <cstdio>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

const char* on_off3(int on) { return on ? "ON " : "OFF"; }

// Lines 1-30: run options, PMI, selection and assembly naming. mavrin shows only the
// all-drafts row and has its own viewer and KWQ texts; lumbra shares the first two.
void print_run_rows(const std::string& mask_file_name, bool dresk, bool mavrin = false, bool lumbra = false) {
  const run_options_rec& ro = run_options;
  const read_options_rec& rd = read_options;
  const write_options_rec& wr = write_options;

  if (!mask_file_name.empty())
    progress_option("| mask          | %-53s |\n", mask_file_name.c_str());
  if (ro.print_mask) print_mask_table();
  if (ro.first_gco_id >= 0)
    progress_option("| from          | %-7d            | GCO id to start output from      |\n",
                    ro.first_gco_id);
  if (ro.last_gco_id >= 0)
    progress_option("| to            | %-7d            | GCO id to end output at          |\n",
                    ro.last_gco_id);
  if (ro.units_factor != 1)
    progress_option("| units         | %-7g            | Units Factor (1.0 = mm.)         |\n",
                    ro.units_factor);
  if (ro.scale_factor != 1000)
    progress_option("| scale         | %-7g            | Scale Factor (Default 1000)      |\n",
                    ro.scale_factor);
  if (wr.assoc_code == 0)
    progress_option("| assoc         | ON                 | Produce Associative Dimensions   |\n");
  if (wr.pt_assoc == 1)
    progress_option("| pt assoc dim  | ON                 | Allow point associative dims     |\n");
  if (wr.smart == 1) {
    progress_option("| smart solids  | ON                 | Feature processing enabled       |\n");
    if (wr.csg_brep == 1)
      progress_option(
          "| Brep back-up  | ON                 | Breps created as back-up for CSG |\n");
  }
  if (wr.smart_sketch == 1)
    progress_option("| smart sketch  | ON                 | Use sketches for feature creation|\n");
  if (ro.quiet == 1)
    progress_option("| quiet         | ON                 | Suppress selective screen output |\n");
  if (ps_bridge_options.mprops_code == 11295)
    progress_option("| mprops        | ON                 | Print Mass Properties            |\n");
  if (wr.stroke_all_pmi == 1)
    progress_option("| Stroke all PMI| ON                 | Stroke ALL PMI data              |\n");
  else if (wr.stroke_pmi == 1)
    progress_option("| Stroke PMI    | ON                 | Stroke PMI data                  |\n");
  if (wr.preprocess_pmi == 1)
    progress_option("| PreProc PMI   | ON                 | Pre-process PMI data             |\n");
  if (wr.pmi_attr == 1)
    progress_option("| PMI attr      | ON                 | PMI polyline attr processing     |\n");
  if (ps_bridge_options.density != 0)
    progress_option("| Density       | ON                 | Exchange Solid Density           |\n");
  if (run_status.confirm_number > 0)
    progress_option("| confirm       | ON                 | Create file containing exit code |\n");
  if (rd.draft_mode == 2)
    progress_option("| draft         | ON                 | Process ALL drafts               |\n");
  else if (rd.draft_mode == 1 && !mavrin && !lumbra)
    progress_option("| draft         | %-18s | Name of draft to process         |\n",
                    rd.draft_name.c_str());
  const char* sel = rd.selection_name.c_str();
  switch (rd.selection_mode) {
    case 1:
      progress_option("| component     | %-18s | Geometry from component only     |\n", sel);
      break;
    case 2:
      progress_option("| components    | %-18s | Exploded geom from comp and below|\n", sel);
      break;
    case 3:
      progress_option("| subassy       | %-18s | Assembly/geom from comp and below|\n", sel);
      break;
    case 4:
      progress_option("| entity_list   | %-18s | Entities specified in file only  |\n", sel);
      break;
    default: break;
  }
  if (rd.struct_read == 1)
    progress_option("| struct_read   | ON                 | Read structure only (no geometry)|\n");
  if (ro.viewer == 1 && (mavrin || lumbra))
    progress_option("| viewer        | ON                 | Processing for Pelmarine         |\n");
  else if (ro.viewer == 1 && dresk)
    progress_option("| viewer        | ON                 | Processing for Tornhaven         |\n");
  else if (ro.viewer == 1)
    progress_option("| viewer        | ON                 | Processing for Vistrelle         |\n");
  if (ro.max_nerr != 50)
    progress_option("| max no. err's | %-18d | Maximnum number of err's         |\n", ro.max_nerr);
  if (wr.concat_assy == 0)
    progress_option("| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n");
  else if (wr.concat_assy == 1)
    progress_option("| concat_assy   | ON                 | Assy toplevel name prefixed      |\n");
  if (wr.delete_parts == 0)
    progress_option("| delete_parts  | OFF                | Use pre-existing assembly parts  |\n");
  else if (wr.delete_parts == 1)
    progress_option("| delete_parts  | ON                 | Delete existing assembly parts   |\n");
  if (ro.search_path_set) progress_option("| search_path   | %-53s |\n", ro.search_path.c_str());
  if (wr.stroked_font_map_file_set)
    progress_option("| Stroked map   | %-53s |\n", wr.stroked_font_map_file.c_str());
  if (!ro.env_file_name.empty())
    progress_option("| env_file      | %-53s |\n", ro.env_file_name.c_str());
  if (ro.analyse != 0) {
    progress_option("| analyse option| ON                 | Perform quality checks on solids |\n");
    if (ro.analyse_tol > 0) {
      progress_option("| analyse tol   | %-7g            | Upper limit for gaps             |\n",
                      ro.analyse_tol);
      progress_option(
          "|               |                    | Lower limit for entity magnitude |\n");
    }
  }
  if (ro.entity_messages == 0)
    progress_option("| ent_messages  | OFF                | No entity conversion messages    |\n");
  if (rd.kwq == 1 && mavrin)
    progress_option("| KWQ option    | ON                 | K/W/Q special processing required|\n");
  else if (rd.kwq == 1)
    progress_option("| KWQ option    | ON                 | KWQ special processing required  |\n");
}

// Lines 31-78: mapping, B-rep checks, simplification, tessellation and attribute files.
void print_brep_rows(bool rezur_rows) {
  const run_options_rec& ro = run_options;
  const read_options_rec& rd = read_options;
  const write_options_rec& wr = write_options;
  const brep_options_rec& br = brep_options;
  const tess_options_rec& ts = tess_options;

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
      progress_option(
          "|Surf_Check Info| ON                 | Full Surf Check Report           |\n");
    else if (br.surf_check_diags == 1)
      progress_option(
          "|Surf_Check Info| ON                 | Summary Surf Check Report        |\n");
    if (br.surf_check_tol > 0)
      progress_option("| Surf_Check_Tol| %-15.10g    | Surf Checking tolerance          |\n",
                      br.surf_check_tol);
    if (br.plot_surf_check_error_pts != 0) {
      progress_option(
          "| Surf Check Pts| ON                 | Plot any points outside of the   |\n");
      progress_option(
          "|               |                    | Surf Checking tolerance          |\n");
    }
  }
  if (wr.face_feat_attr == 1)
    progress_option("| Face Feat Attr| ON                 | Add feature attributes to faces  |\n");
  if (wr.groups_on == 1)
    progress_option("| Hierarchy     | ON                 | Create Group hierarchy           |\n");
  if (wr.cycle_layer == 1)
    progress_option("| Cycle Layers  | ON                 | Cycle out of range layers        |\n");
  if (wr.base_layer >= 0)
    progress_option("| Base Layer    | %-18d | Out of range layers to base lay  |\n",
                    wr.base_layer);
  if (progress_log.progress_bar > 0)
    progress_option("| Progress Bar  | ON                 | Output progress bar data         |\n");
  if (br.cops_data_file_set) {
    progress_option("| COPS data file| Required           | Create COPS data in defined file |\n");
    progress_option("|               | %-54s|\n", br.cops_data_file.c_str());
  }
  if (br.make_face_force > 0)
    progress_option("|make_face_force| ON                 | Force edge calcs to converge     |\n");
  switch (br.simplify_faces_mode) {
    case 1:
      progress_option(
          "| simplify_faces| ON                 | Simplify Psurf->Srev->Analytic   |\n");
      break;
    case 2:
      progress_option(
          "| simplify_faces| ON                 | Simplify Psurf->Srev & Tcyl      |\n");
      break;
    case 3:
      progress_option(
          "| simplify_faces| ON                 | Simplify Psurf->Srev             |\n");
      break;
    default: break;
  }
  if (br.simplify_faces_mode != 0)
    progress_option("| simp_faces_tol| %-7g            | Simplify Faces Tolerance         |\n",
                    br.simplify_faces_tol);
  if (br.simplify_edges != 0) {
    progress_option("| simplify_edges| ON                 | Simplify Pcurve->Arc & Lines     |\n");
    progress_option("| simp_edges_tol| %-7g            | Simplify Edges Tolerance         |\n",
                    br.simplify_edges_tol);
  }
  if (br.simplify_diags != 0)
    progress_option("| simplify_diags| ON                 | Output simplify statistics       |\n");
  if (ro.validate == 1) {
    progress_option("| validate      | ON                 | Translation verify/validate      |\n");
    if (ro.check_tol > 0)
      progress_option("| check_tol     | %-7g            | Validation checking tolerance    |\n",
                      ro.check_tol);
  }
  if (ts.assy_script == 1)
    progress_option("| assy_script   | ON                 | Produce assy script list and end |\n");
  if (ts.as_command_set) progress_option("| as_command    | %-53s |\n", ts.as_command.c_str());
  if (ts.as_out_dir_set) progress_option("| as_out_dir    | %-53s |\n", ts.as_out_dir.c_str());
  if (ts.as_out_type_set) progress_option("| as_out_type   | %-53s |\n", ts.as_out_type.c_str());
  if (ts.as_leaf_node_args_set)
    progress_option("| leaf_node_args| %-53s |\n", ts.as_leaf_node_args.c_str());
  if (ts.as_top_level_args_set)
    progress_option("| top_level_args| %-53s |\n", ts.as_top_level_args.c_str());
  if (ts.as_update_file_set)
    progress_option("| as_update_file| %-53s |\n", ts.as_update_file.c_str());
  if (ts.as_top_level_name_set)
    progress_option("| top_level_name| %-53s |\n", ts.as_top_level_name.c_str());
  if (ts.tess_output == 1)
    progress_option("| tess_output   | ON                 | Tessellate Brep data             |\n");
  if (ro.line_tol > 0)
    progress_option("| line_tol      | %-7g            | Line checking tolerance          |\n",
                    ro.line_tol);
  if (br.strip_val > 0)
    progress_option("| strip value   | %-7g            | Solid stripping comparison value |\n",
                    br.strip_val);
  if (br.strip_voids == 1)
    progress_option("| strip_voids   | ON                 | Strip out voids in solids        |\n");
  if (progress_log.append == 1) {
    progress_option("| append_       | ON                 | Open existing progress file and  |\n");
    progress_option("| progress_file |                    | append to it.                    |\n");
  }
  if (br.zerbn_check == 1)
    progress_option("| zerbn_check   | ON                 | Special check on faces           |\n");
  if (wr.entity_colour[0] >= 0)
    progress_option(
        "| entity colour | %-3d %-3d %-3d        | Colour all entities              |\n",
        wr.entity_colour[0], wr.entity_colour[1], wr.entity_colour[2]);
  if (ps_bridge_options.mprops_tol > 0)
    progress_option("| Mprops tol    | %-7g            | Mprops calculation tolerance     |\n",
                    ps_bridge_options.mprops_tol);
  if (ts.assembly_info_file_set)
    progress_option("| assy info file| %-53s |\n", ts.assembly_info_file.c_str());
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
    progress_option("| Feat. Ang     | %-7g            | Quads Feature Angle              |\n",
                    ts.quads_feature_angle);
    progress_option("| Num. Threads  | %-6d             | Num. threads for tri. to. quads  |\n",
                    ts.n_threads);
    if (ts.any_quads)
      progress_option(
          "| Any Quads     | ON                 | Any Quads                        |\n");
    else
      progress_option(
          "| Any Quads     | OFF                | Any Quads                        |\n");
    if (ts.beautiful_quads)
      progress_option(
          "| Beautiful Quad| ON                 | Beautify quads                   |\n");
    else
      progress_option(
          "| Beautiful Quad| OFF                | Beaufity quads                   |\n");
  }
  if (ro.dev_debug == 1)
    progress_option("| Dev Debug     | ON                 | Print current routine            |\n");
  if (ts.reuse_vertices == 0)
    progress_option("|Direct Indexing| ON                 | Don't reuse vertices             |\n");
  if (ts.polys_to_tris == 1)
    progress_option("| Polys to tris | ON                 | Convert polygons to tristrips    |\n");
  if (ro.collapse_level >= 0)
    progress_option("| Collapse_level| %-6d             | Collapse assembly to level       |\n",
                    ro.collapse_level);
  if (ro.collapse_file_set)
    progress_option("| collapse_file | %-53s |\n", ro.collapse_file.c_str());
  if (ts.off_ditto != 0)
    progress_option("| off_ditto     | ON                 | Remove Assembly Structure        |\n");
  if (ts.tag_holes == 1)
    progress_option("| tag_holes     | ON                 | Add pnts to identify unique holes|\n");
  else if (ts.tag_holes == 3)
    progress_option("| tag_all_holes | ON                 | Add pnts to identify all holes   |\n");
  if (ts.create_materials) {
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
                  on_off3(ts.remove_axis_system_groups));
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
  if (!rezur_rows) return;
  if (rd.wireframe_edges == 1) {
    progress_option("|wireframe edges| ON                 | Edge curves will be created as   |\n");
    progress_option("|               |                    | body independent wireframe ents  |\n");
  }
  if (rd.allow_dup_refnames == 1) {
    progress_option("| dup_ref_names | ON                 | Allow duplicate detail names in  |\n");
    progress_option("|               |                    | reference assemblies             |\n");
  }
  if (rd.convert_draw_nfig == 1) {
    progress_option("| conv_draw_nfig| ON                 | Convert any draw nfig model realm|\n");
    progress_option("|               |                    | entities to draw realm on explode|\n");
  }
}

// Lines 79-114: the REZUR read leg. A binary assembly is read as text when read_rev is
// on, since revisions exist only in text assemblies.
void print_read_rows() {
  read_options_rec& rd = read_options;

  if (rd.read_rev == 1) {
    progress_option("| read_rev      | ON                 | Read REVISION Information (_ps)  |\n");
    if (rd.assembly_kind == 2) {
      progress_option(
          "|               |                    | WARNING - read_rev unsupported   |\n");
      progress_option(
          "|               |                    | for _db read - trying _ps read   |\n");
      rd.assembly_kind = 1;
      run_status.read_warning = 1;
    }
  }
  if (run_options.c4x_debug > 0)
    progress_option("| c4x_debug     | %-7d            | Level of Debugging Messages      |\n",
                    run_options.c4x_debug);
  if (rd.piping_messages > 0)
    progress_option("| piping        | ON                 | Switch on Piping messages        |\n");
  if (rd.props > 0)
    progress_option("| Property read | ON                 | Read all Rezur properties        |\n");
  if (rd.assembly_kind == 1)
    progress_option("| textassy      | ON                 | ASCII Based Assembly             |\n");
  else if (rd.assembly_kind == 2)
    progress_option("| binassy       | ON                 | Binary Based Assembly            |\n");
  if (rd.assy_units == 1)
    progress_option("| assy_unit     | MM                 | Assembly Units are Millimetres   |\n");
  else if (rd.assy_units == 2)
    progress_option("| assy_unit     | INCH               | Assembly Units are Inches        |\n");
  if (rd.ecol > 0)
    progress_option("| ecol          | ON                 | Discriminate entity colour       |\n");
  if (rd.read_blank == 1)
    progress_option("| read_blank    | ON                 | Read blanked entities            |\n");
  if (rd.mapitem == 1)
    progress_option("| mapitem       | ON                 | Use ITEM for Naming Nodes        |\n");
  if (rd.zomprey == 1)
    progress_option("| Zomprey       | ON                 | Zomprey Version of REZUR Read    |\n");
  if (rd.dummy_part_name_set)
    progress_option("| dummypart     | ON                 | Use Rezur Dummy Part for Assy    |\n");
  if (rd.toolpath > 0)
    progress_option("| toolpath read | ON                 | Process CVNC toolpath strings    |\n");
  if (rd.noref > 0)
    progress_option("| noref         | ON                 | Do Not Process Ref Assemblies    |\n");
  if (rd.keep_bez == 1)
    progress_option("| Keep Bezier   | ON                 | Retain basic surface definition  |\n");
  if (rd.fig_read == 1) {
    if (rd.qolta != 0)
      progress_option(
          "| qolta_fig     | ON                 | Read and process QOLTA fig data  |\n");
    else
      progress_option(
          "| Figure read   | ON                 | Read and process figure data     |\n");
    if (rd.stockno_fig == 1)
      progress_option(
          "| stockno_fig   | ON                 | Read and process STOCKNO fig data|\n");
  }
  if (rd.routed_geom == 1)
    progress_option("| Routed Geom   | ON                 | Convert pipes/harnesses to Breps |\n");
  if (rd.routed_grouping == 1)
    progress_option("|Routed Grouping| ON                 | Group routed geometry            |\n");
  if (rd.routed_ctr == 1)
    progress_option("| Routed Centre | ON                 | Convert pipe/harness centrelines |\n");
  if (rd.routed_no_in == 1)
    progress_option("| Routed No In. | ON                 | Ignore pipe Inner Diameters      |\n");
  if (rd.user_prop_name_set)
    progress_option("| Get User Prop | User Property Name | %-32s |\n", rd.user_prop_name.c_str());
  if (rd.user_prop_layer >= 0)
    progress_option("| user prop lay | %-7d            | Layer for User Property Text     |\n",
                    rd.user_prop_layer);
  if (rd.procedural_sols == 1)
    progress_option("|procedural_sols| ON                 | Convert AEC & HVAC ents to solids|\n");
  if (rd.parameter_section_set)
    progress_option("| Section Name  | Process Section    | %-32s |\n",
                    rd.parameter_section.c_str());
  if (rd.plant_library_kind == 1)
    progress_option("| pd_piping_lib | ON                 | Converting piping library Nfig   |\n");
  else if (rd.plant_library_kind == 2)
    progress_option("| pd_hvac_lib   | ON                 | Converting HVAC library Nfig     |\n");
  if (rd.plant_config_file_set)
    progress_option("| Config Name   | Config file name   | %-32s |\n",
                    rd.plant_config_file.c_str());
  if (rd.plant_stock_number_set)
    progress_option("| pd_stockno    | Stock Number       | %-32s |\n",
                    rd.plant_stock_number.c_str());
  switch (rd.plant_design_kind) {
    case 1:
      progress_option(
          "| piping        | ON                 | Convert Plant Design Piping data |\n");
      break;
    case 2:
      progress_option(
          "| hvac          | ON                 | Convert Plant Design HVAC data   |\n");
      break;
    case 3:
      progress_option(
          "| electrical    | ON                 | Convert Plant Design Electrical  |\n");
      break;
    case 4:
      progress_option(
          "| equipment     | ON                 | Convert Plant Design Equipment   |\n");
      break;
    case 5:
      progress_option(
          "| structure     | ON                 | Convert Plant Design Structure   |\n");
      break;
    default: break;
  }
  if (rd.solid_library == 1)
    progress_option("| solid_library | ON                 | Convert as a solid library part  |\n");
  switch (rd.data_style) {
    case 1:
      progress_option(
          "| style1        | Expect data style 1| Tyvrane Surface Fleet            |\n");
      break;
    case 2:
      progress_option(
          "| style2        | Expect data style 2| Tyvrane Submarines               |\n");
      break;
    case 3:
      progress_option(
          "| style3        | Expect data style 3| Orlent                           |\n");
      break;
    default: break;
  }
  if (rd.bounding_box == 1) {
    progress_option("| Bounding box  | ON                 | Calculate Part bounding box      |\n");
    if (rd.bbx_units_set)
      progress_option("| Bbx units     | Bnd Box units      | %-32s |\n", rd.bbx_units.c_str());
  }
  if (rd.single_draw == 1)
    progress_option("| Single Dwgs   | ON                 | Single dwg model files produced  |\n");
  if (rd.nfig_offset_layer >= 0)
    progress_option("| Nfig offset   | %-7d            | Layer for Nfig offset            |\n",
                    rd.nfig_offset_layer);
  if (rd.graphics_only_dims == 1)
    progress_option("| Graphic dims  | ON                 | Process graphics only dims       |\n");
  if (rd.stroke_symbols == 1)
    progress_option("| Syms stroked  | ON                 | Symbols converted to graphics    |\n");
  if (rd.create_facet_pts_file == 1)
    progress_option("| Facet pts file| ON                 | Create facet points file in _bcd |\n");
  if (rd.edge_check == 1)
    progress_option("| Edge points   | ON                 | Create edge checking points      |\n");
}

void print_no_match_row() {
  if (ps_bridge_options.no_match != 0)
    progress_option("| no match      | ON                 | Omit matching edges and curves   |\n");
  else
    progress_option("| no_match      | OFF                | Match curves and edges           |\n");
}

// Lines 115-140: the NX write leg.
void print_write_rows() {
  const write_options_rec& wr = write_options;

  if (wr.poly_sol == 6297)
    progress_option("| poly_sol      | ON                 | Produce NX facetted solids       |\n");
  if (wr.poly_diags == 6297)
    progress_option("| poly_diags    | ON                 | NX facetted solids diagnostics   |\n");
  if (wr.dim_diags == 16497)
    progress_option("| dim_diags     | ON                 | NX 2D drafting diagnostics       |\n");
  if (wr.plane_create == 0)
    progress_option("| Plane Surfs   | OFF                | Don't conv 2x2 psurfs to planes  |\n");
  else if (wr.plane_create == 1)
    progress_option("| Plane Surfs   | ON                 | Convert 2x2 psurfs to planes     |\n");
  if (wr.skip_empty_views == 0)
    progress_option("| all_views     | ON                 | Process all views (incl. empty)  |\n");
  if (wr.tfont_mapping > 0)
    progress_option("| Font Mapping  | ON                 | Using user text font mapping file|\n");
  if (wr.leaf_geom > 0)
    progress_option("| leaf_geom     | ON                 | Geometry at leaf nodes only      |\n");
  if (wr.feat_diags == 1)
    progress_option("| feat_diags    | ON                 | NX feature write diagnostics     |\n");
  if (wr.convert_untils == 0)
    progress_option("| convert_untils| OFF                | UNTILs NOT converted to features |\n");
  if (!wr.seed_part.empty()) progress_option("| seed part     | %-53s |\n", wr.seed_part.c_str());
  if (!wr.seed_assembly.empty())
    progress_option("| seed assembly | %-53s |\n", wr.seed_assembly.c_str());
  if (wr.assy_close == 1)
    progress_option("| assy_close    | ON                 | NX assy subparts closed asap     |\n");
  if (wr.write_attrs == 1)
    progress_option("| wr_attrs      | ON                 | Write attributes to NX           |\n");
  else if (wr.write_attrs == 2)
    progress_option("| wr_attrs      | ON                 | Write all attributes to UG       |\n");
  if (!wr.assy_ref_set.empty())
    progress_option("| assy_ref_set  | %-19s| Reference Set used for assemblies|\n",
                    wr.assy_ref_set.c_str());
  if (!wr.cmm_report_base_name.empty())
    progress_option("| cmm_file      | %-53s |\n", wr.cmm_report_base_name.c_str());
  if (wr.cmm_port_id > 0)
    progress_option("| CMM port id   | %-18d | CMM port id number               |\n",
                    wr.cmm_port_id);
  if (wr.heal_ug == 1)
    progress_option("| Heal NX bodies| %-7g            | Tolerance for healing            |\n",
                    wr.heal_ug_tol);
  else
    progress_option("| Heal NX bodies| OFF                | Don't try and heal NX bodies     |\n");
  // Instance colours are set by default; only the off state is worth a line.
  if (wr.set_instance_colours == 0)
    progress_option("| Inst Colour   | OFF                | Don't set instance colours       |\n");
  if (wr.keep_all_bodies != 0)
    progress_option("| keep bodies   | ON                 | Keep all extra sewn bodies       |\n");
  else
    progress_option("| keep bodies   | OFF                | Remove any extra sewn bodies     |\n");
  if (wr.write_pmi == 1)
    progress_option("| Write PMI     | ON                 | Write proper PMI                 |\n");
  if (wr.cad_prop_map_file_set)
    progress_option("| Prop Map file | %-53s |\n", wr.cad_prop_map_file.c_str());
  if (wr.create_empty_part == 1)
    progress_option("| Empty Part    | ON                 | Create empty parts               |\n");
  if (wr.no_append_scale == 1)
    progress_option("| Scale apend   | OFF                | Do not append                    |\n");
  if (wr.nx_extra_save == 1)
    progress_option("| Extra Save    | ON                 | Save file throughout process     |\n");
  if (wr.print_solid_summary == 1)
    progress_option("| Solid Summary | ON                 | Report success count             |\n");
  else if (wr.print_solid_summary == 0)
    progress_option("| Solid Summary | OFF                | Don't report success count       |\n");
  if (wr.create_composite_curve_from_group == 1)
    progress_option(
        "| Composite Curves | ON              | Create composite curves from groups |\n");
  print_no_match_row();
}

// Lines 141-178: the Parasolid words.
void print_parasolid_rows() {
  const ps_bridge_options_rec& ps = ps_bridge_options;

  if (ps.nocheck != 0)
    progress_option("| nocheck       | ON                 | Suppress Parasolid Checking      |\n");
  else
    progress_option("| check         | ON                 | Parasolid Checking ON            |\n");
  if (ps.ps_use2d == 1)
    progress_option("| use_2D curves | ON                 | Use native 2D edge curves for PS |\n");
  if (ps.ps_fix_small == 1)
    progress_option("| fix small feat| ON                 | Fix small features in solid      |\n");
  else if (ps.ps_fix_small == 0)
    progress_option("| fix small feat| OFF (default)      | Don't fix small features in solid|\n");
  if (ps.ps_fix_osol == 1)
    progress_option("| fix opensolid | ON                 | Fix opensolids                   |\n");
  else if (ps.ps_fix_osol == 0)
    progress_option("| fix opensolid | OFF (default)      | Don't fix opensolids             |\n");
  if (ps.filefail == 1)
    progress_option("| filefail      | ON                 | File Failed Booleans             |\n");
  if (ps.csg_prep == 1)
    progress_option("| csg_prep      | %-7g            | Tolerance for CSG Preparation    |\n",
                    ps.csg_prep_tol);
  if (ps.csg_shift > 0)
    progress_option("| csg_shift     | %-7g            | Distance for CSG Shift           |\n",
                    ps.csg_shift);
  if (ps.simplify == 1)
    progress_option("| simplify      | %-7g            | Tol. for simplify (Corvane)      |\n",
                    ps.simplify_tol);
  if (ps.heal == 1)
    progress_option("| heal          | %-7g            | Tolerance for Healing            |\n",
                    ps.heal_tol);
  if (ps.pstolmodel == 0)
    progress_option("| pstolmodel    | OFF                | Suppress Tolerant Modelling      |\n");
  else if (ps.pstolmodel == 1)
    progress_option("| pstolmodel    | ON                 | Tolerant Mdlng (default factor)  |\n");
  else
    progress_option("| pstolmodel    | %-7d            | Tolerant Modelling factor        |\n",
                    ps.pstolmodel);
  if (ps.tolm_diags == 1)
    progress_option("| tolm_diags    | ON                 | Print Tolerant Mdlng diagnostics |\n");
  if (ps.pstolmin > 0.0000051 || ps.pstolmin < 0.0000049)
    progress_option("| pstolmin      | %10.7f Metres  | Tolerant Modelling Minimum Value |\n",
                    ps.pstolmin);
  if (ps.split_brep == 1)
    progress_option("| split_brep    | ON                 | Split Breps to Faces             |\n");
  if (ps.create_osol_topol == 1)
    progress_option("| osol_topology | ON                 | Create opensolid topology if poss|\n");
  if (ps.sew_increm == 0)
    progress_option("| sew_increm    | OFF                | No incremental sewing            |\n");
  else if (ps.sew_increm > 1)
    progress_option("| sew_increm    | %-7d            | Incremental sewing specified     |\n",
                    ps.sew_increm);
  if (ps.brep_prep_code == 1111)
    progress_option("| no_brep_prep  | ON                 | Do not prepare brep solids       |\n");
  else
    progress_option("| brep_prep     | ON                 | Prepare brep solids              |\n");
  if (ps.csgfix_code == 2496)
    progress_option("| csgfix        | ON                 | Fix CSG primitives               |\n");
  if (ps.create_wire_code == 1505)
    progress_option("| create_wire   | ON                 | Create wire bodies               |\n");
  if (ps.ps_assy_code == 100397)
    progress_option("| ps_assy       | ON                 | Create Parasolid Assemblies      |\n");
  if (ps.psversion > 0)
    progress_option(
        "| psver         | %2d.%1d               | Parasolid transmit file version  |\n",
        ps.psversion / 10, ps.psversion % 10);
  if (ps.pssew_code == 260198)
    progress_option("| pssew         | %-7g            | Tolerance for Sewing failed brep |\n",
                    ps.pssew_tol);
  else if (ps.pssew_code == 0)
    progress_option("| nosew         | ON                 | Suppress all Sewing              |\n");
  if (ps.pssimp_code == 140598)
    progress_option("| pssimp        | ON                 | Simplify Brep Solids (SIMPEN)    |\n");
  if (ps.pstrim == 1)
    progress_option("| pstrim        | ON                 | Trim circles in Parasolid        |\n");
  if (ps.mergen == 0)
    progress_option("| mergen        | OFF                | Dont run MERGEN on created bodies|\n");
  if (ps.vertex_check == 1)
    progress_option("| vertex_check  | ON                 | Additional vertex tolerance calcs|\n");
  if (ps.fsol_fix == 0)
    progress_option("| fsol_fix      | OFF                | Do not fix facetted solids       |\n");
  if (ps.ps_fixup == 1)
    progress_option("| PS fixup      | ON (default)       | Fix data for PS write            |\n");
  else if (ps.ps_fixup == 0)
    progress_option("| PS fixup      | OFF                | Don't Fix data for PS write      |\n");
  if (ps.fix_degen == 1)
    progress_option("| fix degen     | ON (default)       | Fix degenerate faces/edges       |\n");
  else if (ps.fix_degen == 0)
    progress_option("| fix degen     | OFF                | Don't fix degenerate faces/edges |\n");
  if (ps.face_edge_tol > 0)
    progress_option("| face_edge_tol | %10.7f Metres  | Face/edge creation tolerance val |\n",
                    ps.face_edge_tol);
  if (ps.fix_pdegen == 1)
    progress_option("| fix pdegen    | ON                 | Fix partially degen surfaces     |\n");
  else if (ps.fix_pdegen == 0)
    progress_option("| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|\n");
  if (ps.validate_solid == 1)
    progress_option("|validate_solid | ON                 | Run validate solid               |\n");
  else if (ps.validate_solid == 0)
    progress_option("|validate_solid | OFF (default)      | Dont Run validate solid          |\n");
  if (ps.keep_bodies != 0)
    progress_option("| keep bodies   | ON                 | Keep all extra sewn bodies       |\n");
  else
    progress_option("| keep bodies   | OFF                | Remove any extra sewn bodies     |\n");
  if (ps.repair_bodies != 0)
    progress_option("| repair bodies | ON                 | Attempt PS repair on bodies      |\n");
  else
    progress_option("| repair bodies | OFF                | Suppress PS repair on bodies      |\n");
  if (ps.timing_file_set) progress_option("| Timing file   | %-53s |\n", ps.timing_file.c_str());
  if (ps.surface_monikers != 0)
    progress_option("| Surf Monikers | ON                 | Use surface ids for face monikers|\n");
  if (ps.isolate_face > 0)
    progress_option("| isolate_face  | ON                 | Debug option process single face |\n");
  if (ps.report_issues == 1)
    progress_option("| report_issues | ON                 | Report Issues Writing Into PS    |\n");
  if (ps.gco_tag_map == 1)
    progress_option("| gco_tag_map   | ON                 | GCO_TAG_MAP lines added to log   |\n");
}

// Start and end tags of the XML options section go straight to the file: they are not
// messages of any class.
void write_xml_line(const char* line) {
  if (!progress_log.file) return;
  std::fputs(line, progress_log.file);
  std::fflush(progress_log.file);
}

}  // namespace

// The whole table; dresk leaves out the REZUR reader's rows, and a program that writes a GCO
// file (own_rows set) prints its own rows in place of the NX and Parasolid ones.
// kestrow has neither, and only the Parasolid rows of the write legs; mavrin has no REZUR
// reader rows and its own in their place; strake (rezur_rows off) has no REZUR reader rows.
static void print_options_table(const std::string& mask_file_name, bool dresk,
                                void (*own_rows)() = nullptr, bool kestrow = false, bool mavrin = false,
                                bool lumbra = false, bool rezur_rows = true) {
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
    write_xml_line("<qv_options Description=\"Print of Selected and Default Options\">\n");
    progress_log.section = 3;
    print_system_info();
  }

  print_run_rows(mask_file_name, dresk, mavrin, lumbra);
  const bool rezur_reader = rezur_rows && !dresk && !kestrow && !mavrin && !lumbra;
  print_brep_rows(rezur_reader);
  if (rezur_reader) print_read_rows();
  if (own_rows) {
    own_rows();
  } else if (kestrow) {
    print_no_match_row();
    print_parasolid_rows();
  } else {
    print_write_rows();
    print_parasolid_rows();
  }

  if (!xml) {
    progress_option("+---------------+--------------------+----------------------------------+\n");
    progress_option("\n");
  } else if (xml_section) {
    write_xml_line("</qv_options>\n");
    progress_log.section = 0;
  }
}

void print_options(const std::string& mask_file_name) { print_options_table(mask_file_name, false); }

void print_options_dresk(const std::string& mask_file_name) {
  print_options_table(mask_file_name, true);
}

void print_options_gco_out(const std::string& mask_file_name, void (*own_rows)()) {
  print_options_table(mask_file_name, false, own_rows);
}

void print_kestrow_options(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, nullptr, true);
}

void print_options_ug4x(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_ug4x_rows, false, true);
}

void print_options_gco4x(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_gco4x_rows, false, false, true);
}

void print_options_strake(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_strake_rows, false, false, false, false);
}
