// The options table of the run log: "Print of Selected and Default Options".
#include "framework/options.h"
#include "framework/options_table_rows.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Lines 1-30: run options, PMI, selection and assembly naming. mavrin shows only the
// all-drafts row and has its own viewer and KWQ texts; lumbra shares the first two.
void print_run_rows(const std::string& mask_file_name, bool dresk, bool mavrin = false, bool lumbra = false) {
  // Both references only shorten the names; this function reads the two records and changes
  // neither.
  const run_options_rec& ro = run_options;
  const read_options_rec& rd = read_options;

  // The mask file name is used nowhere else in the table, so every entry point below carries it
  // just to reach this call.
  print_run_switch_rows(mask_file_name);
  print_draft_selection_rows(!mavrin && !lumbra);
  // The tests run from narrow to wide, because the last one matches any viewer run. With viewer at
  // 1, mavrin and lumbra get the Pelmarine text, dresk the Tornhaven text and every other program
  // the Vistrelle text. Any value other than 1 prints no viewer row.
  if (ro.viewer == 1 && (mavrin || lumbra))
    progress_option("| viewer        | ON                 | Processing for Pelmarine         |\n");
  else if (ro.viewer == 1 && dresk)
    progress_option("| viewer        | ON                 | Processing for Tornhaven         |\n");
  else if (ro.viewer == 1)
    progress_option("| viewer        | ON                 | Processing for Vistrelle         |\n");
  print_assembly_path_rows();
  // Here mavrin stands alone: lumbra shares its viewer text but falls through to the general KWQ
  // text. The mavrin test must stay first, since the second condition is true for mavrin as well.
  if (rd.kwq == 1 && mavrin)
    progress_option("| KWQ option    | ON                 | K/W/Q special processing required|\n");
  else if (rd.kwq == 1)
    progress_option("| KWQ option    | ON                 | KWQ special processing required  |\n");
}

// Lines 31-78: mapping, B-rep checks, simplification, tessellation and attribute files.
void print_brep_rows(bool rezur_rows) {
  const read_options_rec& rd = read_options;

  // These rows come out for every program, because the early return for programs without the REZUR
  // reader stands after this call.
  print_mapping_brep_rows();
  if (!rezur_rows) return;
  // An option whose text does not fit one line takes two calls. The second row leaves the first
  // two columns blank, so the pair reads as one entry and has to stay together and in this order.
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
  // Taken as a non-const reference, unlike in the other row functions of this file, because the
  // read_rev step below writes to the record. Printing this part of the table therefore changes
  // the options of the run.
  read_options_rec& rd = read_options;

  if (rd.read_rev == 1) {
    progress_option("| read_rev      | ON                 | Read REVISION Information (_ps)  |\n");
    // Only a binary assembly (kind 2) needs the switch. With kind 1, or with no kind set, read_rev
    // prints its own row and nothing else changes.
    if (rd.assembly_kind == 2) {
      progress_option(
          "|               |                    | WARNING - read_rev unsupported   |\n");
      progress_option(
          "|               |                    | for _db read - trying _ps read   |\n");
      // Changes the shared option itself, so code that looks at assembly_kind after the table is
      // printed sees 1. It must come before the textassy/binassy rows: a run that starts with
      // read_rev 1 and kind 2 then logs the warning followed by textassy, which matches the kind
      // now set. A second call finds kind 1 and prints no warning.
      rd.assembly_kind = 1;
      // Records the forced switch in the run status as well, so it is known outside the log text.
      run_status.read_warning = 1;
    }
  }
  // The debugging level comes from run_options, while the other rows of this function come from
  // read_options. The row shows the level itself, and zero or a negative level prints nothing.
  if (run_options.c4x_debug > 0)
    progress_option("| c4x_debug     | %-7d            | Level of Debugging Messages      |\n",
                    run_options.c4x_debug);
  if (rd.piping_messages > 0)
    progress_option("| piping        | ON                 | Switch on Piping messages        |\n");
  if (rd.props > 0)
    progress_option("| Property read | ON                 | Read all Rezur properties        |\n");
  // Reads the kind after the read_rev step may have changed it from 2 to 1. A kind other than 1 or
  // 2 gets no row.
  if (rd.assembly_kind == 1)
    progress_option("| textassy      | ON                 | ASCII Based Assembly             |\n");
  else if (rd.assembly_kind == 2)
    progress_option("| binassy       | ON                 | Binary Based Assembly            |\n");
  // Only the codes 1 and 2 have a row; with any other value the log says nothing about the
  // assembly units.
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
  // Figure reading gates everything in this block, so qolta and stockno_fig leave no trace in the
  // log while fig_read is not 1.
  if (rd.fig_read == 1) {
    // The QOLTA row replaces the general figure row, while the STOCKNO row below is added to
    // either of them. With fig_read 1, qolta 1 and stockno_fig 1 the log shows qolta_fig and
    // stockno_fig, but not "Figure read".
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
  // The separate flag decides, not the text, so a name that was set but is empty still gets its
  // row. The width 32 plus a blank on each side fills the 34 characters of the last column; a
  // longer name is not cut and pushes the border out.
  if (rd.user_prop_name_set)
    progress_option("| Get User Prop | User Property Name | %-32s |\n", rd.user_prop_name.c_str());
  // Layer 0 counts as a real layer and is printed; only a negative number means that no layer was
  // given. A test for greater than zero would lose layer 0.
  if (rd.user_prop_layer >= 0)
    progress_option("| user prop lay | %-7d            | Layer for User Property Text     |\n",
                    rd.user_prop_layer);
  if (rd.procedural_sols == 1)
    progress_option("|procedural_sols| ON                 | Convert AEC & HVAC ents to solids|\n");
  // Section name, config file and stock number follow the same pattern as the user property name:
  // a flag says whether the value was given, and the text goes in the last column.
  if (rd.parameter_section_set)
    progress_option("| Section Name  | Process Section    | %-32s |\n",
                    rd.parameter_section.c_str());
  // Piping and HVAC libraries are two values of one field, so at most one of these rows can
  // appear.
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
  // One field holds the kind of plant data, so at most one of the five rows is printed. A value
  // outside 1 to 5 falls to the default and prints nothing. A new kind needs its own case here, or
  // it will be missing from the log without any message.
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
  // Works like the plant design switch: styles 1 to 3 each have a row and any other value is
  // passed over in silence.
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
  // The units are reported only together with the box. If bounding_box is not 1, units that were
  // set do not show up in the log.
  if (rd.bounding_box == 1) {
    progress_option("| Bounding box  | ON                 | Calculate Part bounding box      |\n");
    if (rd.bbx_units_set)
      progress_option("| Bbx units     | Bnd Box units      | %-32s |\n", rd.bbx_units.c_str());
  }
  if (rd.single_draw == 1)
    progress_option("| Single Dwgs   | ON                 | Single dwg model files produced  |\n");
  // As with the user property layer, 0 is a valid layer and a negative number means none.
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

// Prints one of its two rows on every call, whatever the value. It is a function of its own
// because two paths need it: the NX rows end with it, and kestrow, which skips the NX rows, calls
// it directly. The switch is stored with the Parasolid bridge options, not with the NX write
// options.
void print_no_match_row() {
  if (ps_bridge_options.no_match != 0)
    progress_option("| no match      | ON                 | Omit matching edges and curves   |\n");
  else
    progress_option("| no_match      | OFF                | Match curves and edges           |\n");
}

// Lines 115-140: the NX write leg.
void print_write_rows() {
  const write_options_rec& wr = write_options;

  // This switch and the next two are on only when the field holds exactly the code compared here.
  // A plain 1 does not count as on, so code that sets these fields must use the same numbers.
  if (wr.poly_sol == 6297)
    progress_option("| poly_sol      | ON                 | Produce NX facetted solids       |\n");
  if (wr.poly_diags == 6297)
    progress_option("| poly_diags    | ON                 | NX facetted solids diagnostics   |\n");
  if (wr.dim_diags == 16497)
    progress_option("| dim_diags     | ON                 | NX 2D drafting diagnostics       |\n");
  // Both states have a row, but only for 0 and 1; any other value leaves the choice out of the
  // log.
  if (wr.plane_create == 0)
    progress_option("| Plane Surfs   | OFF                | Don't conv 2x2 psurfs to planes  |\n");
  else if (wr.plane_create == 1)
    progress_option("| Plane Surfs   | ON                 | Convert 2x2 psurfs to planes     |\n");
  // The sense is turned round: the field says to skip empty views, the row says that all views are
  // processed. The row therefore appears when the field is 0.
  if (wr.skip_empty_views == 0)
    progress_option("| all_views     | ON                 | Process all views (incl. empty)  |\n");
  if (wr.tfont_mapping > 0)
    progress_option("| Font Mapping  | ON                 | Using user text font mapping file|\n");
  if (wr.leaf_geom > 0)
    progress_option("| leaf_geom     | ON                 | Geometry at leaf nodes only      |\n");
  if (wr.feat_diags == 1)
    progress_option("| feat_diags    | ON                 | NX feature write diagnostics     |\n");
  // Only the off state is reported, so a log without this row means the field was not 0.
  if (wr.convert_untils == 0)
    progress_option("| convert_untils| OFF                | UNTILs NOT converted to features |\n");
  // For the seed files an empty string means not given, and no flag is kept. The value spans the
  // last two columns: 20 + 1 + 34 = 55 characters in the border line, less a blank on each side,
  // gives the width 53. Longer names are printed in full and widen the row.
  if (!wr.seed_part.empty()) progress_option("| seed part     | %-53s |\n", wr.seed_part.c_str());
  if (!wr.seed_assembly.empty())
    progress_option("| seed assembly | %-53s |\n", wr.seed_assembly.c_str());
  if (wr.assy_close == 1)
    progress_option("| assy_close    | ON                 | NX assy subparts closed asap     |\n");
  // Both values show ON; only the text in the last column tells whether attributes or all
  // attributes are written.
  if (wr.write_attrs == 1)
    progress_option("| wr_attrs      | ON                 | Write attributes to NX           |\n");
  else if (wr.write_attrs == 2)
    progress_option("| wr_attrs      | ON                 | Write all attributes to UG       |\n");
  // The value sits in the middle column, which is 20 characters wide: one leading blank and 19 for
  // the name.
  if (!wr.assy_ref_set.empty())
    progress_option("| assy_ref_set  | %-19s| Reference Set used for assemblies|\n",
                    wr.assy_ref_set.c_str());
  if (!wr.cmm_report_base_name.empty())
    progress_option("| cmm_file      | %-53s |\n", wr.cmm_report_base_name.c_str());
  if (wr.cmm_port_id > 0)
    progress_option("| CMM port id   | %-18d | CMM port id number               |\n",
                    wr.cmm_port_id);
  // When healing is on, the middle column shows the tolerance instead of the word ON. Any value
  // other than 1 counts as off here, so one of the two rows is always printed.
  if (wr.heal_ug == 1)
    progress_option("| Heal NX bodies| %-7g            | Tolerance for healing            |\n",
                    wr.heal_ug_tol);
  else
    progress_option("| Heal NX bodies| OFF                | Don't try and heal NX bodies     |\n");
  // Instance colours are set by default; only the off state is worth a line.
  if (wr.set_instance_colours == 0)
    progress_option("| Inst Colour   | OFF                | Don't set instance colours       |\n");
  // This is the NX writer's own flag. The Parasolid rows print the same label from
  // ps_bridge_options.keep_bodies, so a full table holds two "keep bodies" rows, and each one
  // reports its own field.
  if (wr.keep_all_bodies != 0)
    progress_option("| keep bodies   | ON                 | Keep all extra sewn bodies       |\n");
  else
    progress_option("| keep bodies   | OFF                | Remove any extra sewn bodies     |\n");
  if (wr.write_pmi == 1)
    progress_option("| Write PMI     | ON                 | Write proper PMI                 |\n");
  // Uses a flag where the seed and CMM names above test for an empty string, so the flag has to be
  // set along with the name for the row to appear.
  if (wr.cad_prop_map_file_set)
    progress_option("| Prop Map file | %-53s |\n", wr.cad_prop_map_file.c_str());
  if (wr.create_empty_part == 1)
    progress_option("| Empty Part    | ON                 | Create empty parts               |\n");
  // The field is a negative switch: 1 turns appending off, which is why the row says OFF when the
  // field is 1.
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
  // Kept last so that the row stands directly before the Parasolid rows, the same place it has in
  // the kestrow table.
  print_no_match_row();
}

// Lines 141-178: the Parasolid words.
void print_parasolid_rows() {
  const ps_bridge_options_rec& ps = ps_bridge_options;

  // The label changes with the state: "nocheck ON" for any non-zero value, "check ON" for 0.
  // Someone searching the log has to look for both names.
  if (ps.nocheck != 0)
    progress_option("| nocheck       | ON                 | Suppress Parasolid Checking      |\n");
  else
    progress_option("| check         | ON                 | Parasolid Checking ON            |\n");
  if (ps.ps_use2d == 1)
    progress_option("| use_2D curves | ON                 | Use native 2D edge curves for PS |\n");
  // Both states are logged for 0 and 1, and the off row is marked as the default. Any other value
  // prints nothing; the opensolid rows below work the same way.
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
  // A switch and a separate tolerance work together here: csg_prep decides whether the row
  // appears, csg_prep_tol supplies the number. The simplify and heal rows follow the same pattern,
  // while csg_shift is its own switch and appears when it is above zero.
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
  // 0 and 1 are the off and on states, and every other value is taken as the factor itself. A
  // pstolmodel of 5 prints 5 in the middle column, while 1 prints ON with the default factor.
  if (ps.pstolmodel == 0)
    progress_option("| pstolmodel    | OFF                | Suppress Tolerant Modelling      |\n");
  else if (ps.pstolmodel == 1)
    progress_option("| pstolmodel    | ON                 | Tolerant Mdlng (default factor)  |\n");
  else
    progress_option("| pstolmodel    | %-7d            | Tolerant Modelling factor        |\n",
                    ps.pstolmodel);
  if (ps.tolm_diags == 1)
    progress_option("| tolm_diags    | ON                 | Print Tolerant Mdlng diagnostics |\n");
  // The row is left out while the value lies between 0.0000049 and 0.0000051. The narrow band
  // stands in for an exact comparison, which floating point rounding could upset. A value of
  // 0.00001 lies outside it and prints as 0.0000100 Metres.
  if (ps.pstolmin > 0.0000051 || ps.pstolmin < 0.0000049)
    progress_option("| pstolmin      | %10.7f Metres  | Tolerant Modelling Minimum Value |\n",
                    ps.pstolmin);
  if (ps.split_brep == 1)
    progress_option("| split_brep    | ON                 | Split Breps to Faces             |\n");
  if (ps.create_osol_topol == 1)
    progress_option("| osol_topology | ON                 | Create opensolid topology if poss|\n");
  // The value 1 has no row: 0 reports that incremental sewing is off, and numbers from 2 upwards
  // are shown as given.
  if (ps.sew_increm == 0)
    progress_option("| sew_increm    | OFF                | No incremental sewing            |\n");
  else if (ps.sew_increm > 1)
    progress_option("| sew_increm    | %-7d            | Incremental sewing specified     |\n",
                    ps.sew_increm);
  // Here the code switches preparation off. Any value but 1111, zero included, reports that brep
  // solids are prepared.
  if (ps.brep_prep_code == 1111)
    progress_option("| no_brep_prep  | ON                 | Do not prepare brep solids       |\n");
  else
    progress_option("| brep_prep     | ON                 | Prepare brep solids              |\n");
  // These three switches, like poly_sol in the NX rows, are on only for the exact code compared,
  // and they have no row for the off state.
  if (ps.csgfix_code == 2496)
    progress_option("| csgfix        | ON                 | Fix CSG primitives               |\n");
  if (ps.create_wire_code == 1505)
    progress_option("| create_wire   | ON                 | Create wire bodies               |\n");
  if (ps.ps_assy_code == 100397)
    progress_option("| ps_assy       | ON                 | Create Parasolid Assemblies      |\n");
  // The version is held as ten times its value, so that one integer carries both parts: 121 gives
  // 121 / 10 = 12 and 121 % 10 = 1, printed as 12.1. Zero or less means no version was given and
  // prints no row.
  if (ps.psversion > 0)
    progress_option(
        "| psver         | %2d.%1d               | Parasolid transmit file version  |\n",
        ps.psversion / 10, ps.psversion % 10);
  // Three outcomes: the exact code shows the sewing tolerance, 0 reports that sewing is
  // suppressed, and any other value leaves no row.
  if (ps.pssew_code == 260198)
    progress_option("| pssew         | %-7g            | Tolerance for Sewing failed brep |\n",
                    ps.pssew_tol);
  else if (ps.pssew_code == 0)
    progress_option("| nosew         | ON                 | Suppress all Sewing              |\n");
  if (ps.pssimp_code == 140598)
    progress_option("| pssimp        | ON                 | Simplify Brep Solids (SIMPEN)    |\n");
  if (ps.pstrim == 1)
    progress_option("| pstrim        | ON                 | Trim circles in Parasolid        |\n");
  // Only 0 is reported. mavrin does not come through this function, so its own rows report the
  // same field under the label set_mergen.
  if (ps.mergen == 0)
    progress_option("| mergen        | OFF                | Dont run MERGEN on created bodies|\n");
  if (ps.vertex_check == 1)
    progress_option("| vertex_check  | ON                 | Additional vertex tolerance calcs|\n");
  if (ps.fsol_fix == 0)
    progress_option("| fsol_fix      | OFF                | Do not fix facetted solids       |\n");
  // Here ON is the row marked as the default, as for "fix degen" below, while for "fix pdegen" and
  // validate_solid the default mark is on the OFF row. The marks are fixed text, so a changed
  // default must be changed here by hand.
  if (ps.ps_fixup == 1)
    progress_option("| PS fixup      | ON (default)       | Fix data for PS write            |\n");
  else if (ps.ps_fixup == 0)
    progress_option("| PS fixup      | OFF                | Don't Fix data for PS write      |\n");
  if (ps.fix_degen == 1)
    progress_option("| fix degen     | ON (default)       | Fix degenerate faces/edges       |\n");
  else if (ps.fix_degen == 0)
    progress_option("| fix degen     | OFF                | Don't fix degenerate faces/edges |\n");
  // Seven decimals are shown, so 0.00002 prints as 0.0000200. A positive tolerance below
  // 0.00000005 still gets a row but reads as 0.0000000.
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
  // Reads the bridge's flag and always prints one of the two rows. In the kestrow table this is
  // the only "keep bodies" row, because the NX rows are skipped there.
  if (ps.keep_bodies != 0)
    progress_option("| keep bodies   | ON                 | Keep all extra sewn bodies       |\n");
  else
    progress_option("| keep bodies   | OFF                | Remove any extra sewn bodies     |\n");
  if (ps.repair_bodies != 0)
    progress_option("| repair bodies | ON                 | Attempt PS repair on bodies      |\n");
  else
    progress_option("| repair bodies | OFF                | Suppress PS repair on bodies      |\n");
  // The path spans the last two columns, as the seed part does, and the flag decides whether it is
  // shown.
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

}  // namespace

// The whole table; dresk leaves out the REZUR reader's rows, and a program that writes a GCO
// file (own_rows set) prints its own rows in place of the NX and Parasolid ones.
// kestrow has neither, and only the Parasolid rows of the write legs; mavrin has no REZUR
// reader rows and its own in their place; strake (rezur_rows off) has no REZUR reader rows.
static void print_options_table(const std::string& mask_file_name, bool dresk,
                                void (*own_rows)() = nullptr, bool kestrow = false, bool mavrin = false,
                                bool lumbra = false, bool rezur_rows = true) {
  // Both flags are taken before any row is printed, so the table is closed in the form it was
  // started in.
  const bool xml = progress_log.xml != 0;
  // With XML on but its options section off, neither the border nor the closing tag is written at
  // the end.
  const bool xml_section = xml && progress_log.options;
  print_options_table_head();

  print_run_rows(mask_file_name, dresk, mavrin, lumbra);
  // One flag decides both the tail of the brep rows and the whole reader block, so the two cannot
  // disagree. For strake the four program flags are all false, and rezur_rows alone turns it off.
  const bool rezur_reader = rezur_rows && !dresk && !kestrow && !mavrin && !lumbra;
  print_brep_rows(rezur_reader);
  // More than output: this call may change assembly_kind and set the read warning. Programs for
  // which rezur_reader is false skip that step along with the rows.
  if (rezur_reader) print_read_rows();
  // A given row function wins over the kestrow flag. A caller that wants the kestrow rows must
  // therefore pass a null pointer here.
  if (own_rows) {
    own_rows();
  } else if (kestrow) {
    // Called directly because kestrow skips print_write_rows, which would otherwise have printed
    // this row.
    print_no_match_row();
    print_parasolid_rows();
  } else {
    print_write_rows();
    print_parasolid_rows();
  }

  // The lower border belongs to the plain text form only. Its dashes fix the column widths of 15,
  // 20 and 34 characters that the rows are laid out for.
  if (!xml) {
    progress_option("+---------------+--------------------+----------------------------------+\n");
    progress_option("\n");
  } else if (xml_section) {
    // The closing tag is written only when the options section is part of the XML log, and the
    // section mark is then reset to 0 to show that no section is open.
    write_options_xml_line("</qv_options>\n");
    progress_log.section = 0;
  }
}

// Takes every default: the REZUR reader rows, then the NX rows and the Parasolid rows.
void print_options(const std::string& mask_file_name) { print_options_table(mask_file_name, false); }

// Differs from the plain table in two ways: the Tornhaven viewer text and no REZUR reader rows.
// The NX and Parasolid rows remain.
void print_options_dresk(const std::string& mask_file_name) {
  print_options_table(mask_file_name, true);
}

// The REZUR reader rows stay, and own_rows is called once after them. A null pointer brings back
// the NX and Parasolid rows, which makes the table the same as that of print_options.
void print_options_gco_out(const std::string& mask_file_name, void (*own_rows)()) {
  print_options_table(mask_file_name, false, own_rows);
}

// The null pointer has to be written out to reach the kestrow flag behind it, and it must stay
// null for that flag to have an effect.
void print_kestrow_options(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, nullptr, true);
}

// The flags are given by position: the first false after the row function is kestrow, the true is
// mavrin. The row function can also switch off exploded views in tess_options, so this call may
// change the run's settings.
void print_options_ug4x(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_ug4x_rows, false, true);
}

// Here the last true is lumbra, so kestrow and mavrin must both be written out as false before it.
// The row function may also write the source system row straight to the log file.
void print_options_gco4x(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_gco4x_rows, false, false, true);
}

// All program flags are false, so the draft, viewer and KWQ rows are the general ones. Only the
// final false, rezur_rows, sets this table apart from that of print_options_gco_out with the same
// row function.
void print_options_strake(const std::string& mask_file_name) {
  print_options_table(mask_file_name, false, print_options_strake_rows, false, false, false, false);
}
