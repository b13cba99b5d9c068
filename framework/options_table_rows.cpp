// Row groups that more than one program's options table shows with the same texts and
// conditions.
#include "framework/options_table_rows.h"

#include <cstdio>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Turns the settings held in the global option records into the rows of a fixed-width text table,
// sending them one by one through progress_option. print_options_table_head comes first because it
// prints the frame or opens the XML section; the row groups can then follow in whatever order a
// program's table wants. The groups only read the records and don't test for XML themselves, and
// the one shared value assigned here is progress_log.section. A row is normally 73 characters
// wide, with cells of 15, 20 and 34 between the bars, so the spaces in each format string make up
// what the value's field width leaves over.
const char* on_off3(int on) { return on ? "ON " : "OFF"; }

}  // namespace

// Takes one of three paths. A plain log gets the system information followed by the frame, an XML
// log with options on gets an opening tag followed by the system information, and an XML log with
// options off gets nothing at all, not even the system information.
void print_options_table_head() {
  if (!progress_log.xml) {
    print_system_info();
    progress_option("\n");
    progress_option("+-----------------------------------------------------------------------+\n");
    progress_option("|     Print of Selected and Default Options                             |\n");
    progress_option("+-----------------------------------------------------------------------+\n");
    progress_option("| Option        | Value              | Description                      |\n");
    progress_option("+---------------+--------------------+----------------------------------+\n");
  } else if (progress_log.options) {
    // The tag has to be written before print_system_info so that the information lands inside the
    // qv_options element. The element is still open on return and section stays at 3, so the
    // calling table has to write the closing tag itself once its rows are done.
    write_options_xml_line("<qv_options Description=\"Print of Selected and Default Options\">\n");
    progress_log.section = 3;
    print_system_info();
  }
}

// Bypasses progress_option and writes the text as it stands. fputs does no formatting, so a
// percent sign is literal, and it adds no newline, so the caller's string must end with its own.
void write_options_xml_line(const char* line) {
  // With no progress file open the line is dropped silently, and callers need no check of their
  // own.
  if (!progress_log.file) return;
  std::fputs(line, progress_log.file);
  // Flushing at once hands the tag to the system straight away, so it isn't left in the stdio
  // buffer if the run ends abnormally.
  std::fflush(progress_log.file);
}

// Prints a row only where a switch departs from its quiet value, so an untouched run gives few
// rows here. The mask file name comes in as an argument because it isn't read from the option
// records; an empty string leaves its row out.
void print_run_switch_rows(const std::string& mask_file_name) {
  const run_options_rec& ro = run_options;
  const write_options_rec& wr = write_options;

  // A value padded to 53 takes up the value and description cells together: 20 + 1 + 34 is 55,
  // less a space at each end. The width is a minimum, so a longer path is printed whole and pushes
  // the closing bar to the right.
  if (!mask_file_name.empty())
    progress_option("| mask          | %-53s |\n", mask_file_name.c_str());
  if (ro.print_mask) print_mask_table();
  // Zero counts as a real id and is shown; a negative value means no limit was given. The upper
  // limit below follows the same rule, and either row can appear without the other.
  if (ro.first_gco_id >= 0)
    progress_option("| from          | %-7d            | GCO id to start output from      |\n",
                    ro.first_gco_id);
  if (ro.last_gco_id >= 0)
    progress_option("| to            | %-7d            | GCO id to end output at          |\n",
                    ro.last_gco_id);
  // 1 is the neutral factor and gives no row. %g keeps six significant digits, so 25.4 prints as
  // "25.4" padded to seven characters, while 1234567 becomes 1.23457e+06 and overruns the field.
  if (ro.units_factor != 1)
    progress_option("| units         | %-7g            | Units Factor (1.0 = mm.)         |\n",
                    ro.units_factor);
  if (ro.scale_factor != 1000)
    progress_option("| scale         | %-7g            | Scale Factor (Default 1000)      |\n",
                    ro.scale_factor);
  // This code works the other way round from the switches around it: 0 is the value that reports
  // associative dimensions as ON, and a non-zero value prints nothing.
  if (wr.assoc_code == 0)
    progress_option("| assoc         | ON                 | Produce Associative Dimensions   |\n");
  if (wr.pt_assoc == 1)
    progress_option("| pt assoc dim  | ON                 | Allow point associative dims     |\n");
  // The Brep back-up row depends on smart solids. With smart at 0 it stays hidden even if csg_brep
  // is 1.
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
  // The test is for this one code, not for non-zero, so any other mprops_code leaves the row out.
  if (ps_bridge_options.mprops_code == 11295)
    progress_option("| mprops        | ON                 | Print Mass Properties            |\n");
  // Stroking everything takes precedence: when both flags are 1, only the "Stroke all PMI" row is
  // printed.
  if (wr.stroke_all_pmi == 1)
    progress_option("| Stroke all PMI| ON                 | Stroke ALL PMI data              |\n");
  else if (wr.stroke_pmi == 1)
    progress_option("| Stroke PMI    | ON                 | Stroke PMI data                  |\n");
  if (wr.preprocess_pmi == 1)
    progress_option("| PreProc PMI   | ON                 | Pre-process PMI data             |\n");
  if (wr.pmi_attr == 1)
    progress_option("| PMI attr      | ON                 | PMI polyline attr processing     |\n");
  // Shows only that a density is in force, not its value; any non-zero number, negative ones
  // included, counts.
  if (ps_bridge_options.density != 0)
    progress_option("| Density       | ON                 | Exchange Solid Density           |\n");
  if (run_status.confirm_number > 0)
    progress_option("| confirm       | ON                 | Create file containing exit code |\n");
}

// Draft mode 2 always gets its row. Mode 1 gets one only if the caller asks for the name row, so
// with draft_name_row false a named draft leaves no trace in the table.
void print_draft_selection_rows(bool draft_name_row) {
  const read_options_rec& rd = read_options;

  if (rd.draft_mode == 2)
    progress_option("| draft         | ON                 | Process ALL drafts               |\n");
  else if (rd.draft_mode == 1 && draft_name_row)
    progress_option("| draft         | %-18s | Name of draft to process         |\n",
                    rd.draft_name.c_str());
  // Points into the global selection_name string, so it holds only while that string is unchanged;
  // it is used just for the switch below.
  const char* sel = rd.selection_name.c_str();
  // The mode picks the label and description while the same name fills the value cell. The modes
  // exclude one another, so at most one selection row appears, and a mode outside 1 to 4 prints
  // none.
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
}

void print_assembly_path_rows() {
  const run_options_rec& ro = run_options;
  const write_options_rec& wr = write_options;

  // 50 is treated as the default limit and goes unreported; any other number, lower or higher, is
  // shown.
  if (ro.max_nerr != 50)
    progress_option("| max no. err's | %-18d | Maximnum number of err's         |\n", ro.max_nerr);
  // Has three states: 0 prints OFF, 1 prints ON, and any other value prints nothing. delete_parts
  // below works the same way, so an explicit OFF can be told apart from a setting that was never
  // made.
  if (wr.concat_assy == 0)
    progress_option("| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |\n");
  else if (wr.concat_assy == 1)
    progress_option("| concat_assy   | ON                 | Assy toplevel name prefixed      |\n");
  if (wr.delete_parts == 0)
    progress_option("| delete_parts  | OFF                | Use pre-existing assembly parts  |\n");
  else if (wr.delete_parts == 1)
    progress_option("| delete_parts  | ON                 | Delete existing assembly parts   |\n");
  // The flag decides here, not the text, so a search path that is set but empty still gives a row
  // with a blank value. The env_file row below tests the string itself and disappears when it is
  // empty.
  if (ro.search_path_set) progress_option("| search_path   | %-53s |\n", ro.search_path.c_str());
  if (wr.stroked_font_map_file_set)
    progress_option("| Stroked map   | %-53s |\n", wr.stroked_font_map_file.c_str());
  if (!ro.env_file_name.empty())
    progress_option("| env_file      | %-53s |\n", ro.env_file_name.c_str());
  if (ro.analyse != 0) {
    progress_option("| analyse option| ON                 | Perform quality checks on solids |\n");
    // One tolerance serves two limits, so its description runs over two rows and the second leaves
    // the label and value cells blank. Zero or a negative value drops both rows but keeps the
    // analyse option row.
    if (ro.analyse_tol > 0) {
      progress_option("| analyse tol   | %-7g            | Upper limit for gaps             |\n",
                      ro.analyse_tol);
      progress_option(
          "|               |                    | Lower limit for entity magnitude |\n");
    }
  }
  if (ro.entity_messages == 0)
    progress_option("| ent_messages  | OFF                | No entity conversion messages    |\n");
}

// The conditions follow each field's own convention, so check a field's quiet value before copying
// a test: some rows appear at 1, some at any non-zero value, some from 0 upwards, and some at 0
// because the row reports a feature switched off. The create_materials and
// remove_axis_system_groups rows are printed on every call.
void print_mapping_brep_rows() {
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
  // The info, tolerance and point rows belong to the surface check and are reached only when it is
  // on. Within it they are independent of one another, so error points can be listed without a
  // tolerance row.
  if (br.surf_check == 1) {
    progress_option("| Surf_Check    | ON                 | Check accuracy of points stored  |\n");
    progress_option("|               |                    | on original surfaces against new |\n");
    // Above 1 gives the full report row and exactly 1 the summary row; 0 or less prints neither.
    if (br.surf_check_diags > 1)
      progress_option(
          "|Surf_Check Info| ON                 | Full Surf Check Report           |\n");
    else if (br.surf_check_diags == 1)
      progress_option(
          "|Surf_Check Info| ON                 | Summary Surf Check Report        |\n");
    // Uses ten significant digits in a field of 15, where the other tolerances get six in a field
    // of 7, so a value such as 0.00123456789 is shown in full.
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
  // Layer 0 is a valid base layer and is printed; a negative number means none was chosen.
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
  // Modes 1 to 3 differ only in the description. The tolerance row after the switch tests for
  // non-zero instead, so a new mode needs its own case here but gets its tolerance row without
  // further change.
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
    // check_tol is shown only under validate, while line_tol further down has its own test and
    // appears whether or not validation is on.
    if (ro.check_tol > 0)
      progress_option("| check_tol     | %-7g            | Validation checking tolerance    |\n",
                      ro.check_tol);
  }
  if (ts.assy_script == 1)
    progress_option("| assy_script   | ON                 | Produce assy script list and end |\n");
  // The as_ rows up to top_level_name each depend on a separate _set flag, so a text given as
  // empty still shows up as a blank value.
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
  // The first component doubles as the "colour given" mark: a negative value there hides the row,
  // and the other two are printed without a test. A colour of 0, 128, 255 passes, since 0 is
  // allowed, and prints as "0   128 255".
  if (wr.entity_colour[0] >= 0)
    progress_option(
        "| entity colour | %-3d %-3d %-3d        | Colour all entities              |\n",
        wr.entity_colour[0], wr.entity_colour[1], wr.entity_colour[2]);
  if (ps_bridge_options.mprops_tol > 0)
    progress_option("| Mprops tol    | %-7g            | Mprops calculation tolerance     |\n",
                    ps_bridge_options.mprops_tol);
  if (ts.assembly_info_file_set)
    progress_option("| assy info file| %-53s |\n", ts.assembly_info_file.c_str());
  // The row names the negative option, so exploded_views at 0 reads as ON. keep_qv_attrs and
  // Direct Indexing below are turned round in the same way.
  if (ts.exploded_views == 0) {
    progress_option("| no_exploded_  | ON                 | Do not process any exploded view |\n");
    progress_option("| views         |                    | data.                            |\n");
  }
  if (ts.remove_qv_attrs == 0)
    progress_option("| keep_qv_attrs | ON                 | Keep attrs added by Corvane      |\n");
  // Reports only that a file was named; the name itself isn't printed. The attributes_file and
  // design_attr_file rows do the same.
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
  // Once quads are requested, the angle, the thread count and both ON/OFF choices are printed
  // whatever their values, so the whole quad setup can be read from the log.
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
  // Level 0 is a real level and gets a row; negative means no collapsing level was set. The
  // collapse file has its own flag and can be shown without a level.
  if (ro.collapse_level >= 0)
    progress_option("| Collapse_level| %-6d             | Collapse assembly to level       |\n",
                    ro.collapse_level);
  if (ro.collapse_file_set)
    progress_option("| collapse_file | %-53s |\n", ro.collapse_file.c_str());
  if (ts.off_ditto != 0)
    progress_option("| off_ditto     | ON                 | Remove Assembly Structure        |\n");
  // Only 1 and 3 have a row; any other value, 2 included, prints nothing.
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
  // The %s has no width, so the cell relies on on_off3 returning exactly three characters: a
  // leading space, 3 characters and 16 spaces make 20. That is why its "ON " carries a trailing
  // space.
  progress_option("| remove_axis_  | %s                | Create file listing attributes   |\n",
                  on_off3(ts.remove_axis_system_groups));
  progress_option("| system_groups |                    |                                  |\n");
  // When no view name was set, the text "Active View" stands in for it, so the value cell is never
  // left without a source.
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

// Modes 0, 1 and 2 print OFF, ON and LITE, at most one row per call. Any other mode prints
// nothing.
void print_prepare_solid_rows() {
  const nx_read_options_rec& nx = nx_read_options;
  if (nx.prepsol_mode == 1)
    progress_option("| Prepare Solid | ON                 | Prepare solid faces/edges        |\n");
  else if (nx.prepsol_mode == 0)
    progress_option("| Prepare Solid | OFF                | Don't Prepare solid faces/edges  |\n");
  else if (nx.prepsol_mode == 2)
    progress_option("| Prepare Solid | LITE               | Prepare solid faces/edges (Lite) |\n");
}

// force is reported for 0 and 1 alone, so another value stays out of the table. The two tolerances
// use exactly -1.0 as their "not set" mark; a tolerance of 0 is therefore printed as a given
// value.
void print_solid_facet_rows() {
  const brep_options_rec& br = brep_options;
  if (br.force == 1)
    progress_option("| force_cont    | ON                 | Force Continuity for facet       |\n");
  else if (br.force == 0)
    progress_option("| force_cont    | OFF                | Do NOT Force Continuity for facet|\n");
  if (br.surface_facet_tol != -1.0)
    progress_option("| soltol        | %-7g            | Tolerance for Solid Facetting    |\n", br.surface_facet_tol);
  if (br.edge_facet_tol != -1.0)
    progress_option("| edge_tol      | %-7g            | Tolerance for Solid Edges   |\n", br.edge_facet_tol);
  if (br.soldiags == 1)
    progress_option("| soldiags      | ON                 | Print solid processing diagnostic|\n");
}
