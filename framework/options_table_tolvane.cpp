// tolvane's options table: the run and translation rows, the NX read rows, then the CATIA
// V4 model rows. The texts (and their spellings) are the ones its run logs have always
// carried.
#include <cmath>

#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/options_table_rows.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Writes the options table of a run to the progress log, one row per setting, by testing fields of
// the global option records in a fixed order. print_options_tolvane drives it: head, run rows,
// then either one TDP row or the NX read rows, then solid rows, CATIA rows and the closing line.
// The order of the calls is the order of the rows. Printing is not free of side effects: the views
// rows clear the exploded view option when view reading is off, so the table has to be written
// before the read that uses it.
const nx_read_options_rec& nx = nx_read_options;

// Chooses one of two rows, so a setting printed this way always leaves a row, whatever its value.
// The chosen text goes to progress_option as the format itself with no arguments after it, so such
// a row can't hold a conversion like %d, and a literal percent sign would have to be doubled. The
// macro is a single expression and evaluates its condition once; it is undefined again after the
// last row function.
#define ROW_ON_OFF(on, on_row, off_row) ((on) ? progress_option(on_row) : progress_option(off_row))

// The 19-character words of the pieced rows.
const char* type_word(int t) {
  // The padding is part of the layout. The head piece ends with one space, and 1 + 19 characters
  // fill the 20 dashes of the middle column in the closing border. A new word must be padded to
  // the same length or the last column moves.
  static constexpr const char* kWords[] = {"Solid              ", "Dotted             ", "Dashed             ",
                                           "Dot Dashed         "};
  // The range test comes before the index, so a negative or too large type never reaches the
  // array: 3 gives Dot Dashed, while 4 and -1 both give Unknown.
  return (t >= 0 && t < 4) ? kWords[t] : "Unknown            ";
}

// Lines and curves have one type more than boundaries and isoparms. 4 is caught here first because
// type_word would call it Unknown; the other values go on to type_word, so 1 is Dotted and 5 is
// still Unknown.
const char* line_word(int t) {
  return t == 4 ? "Phantom            " : type_word(t);
}

// Points have their own four words under the same numbers 0 to 3, so a type number means nothing
// without knowing which of the word functions it is meant for: 2 is a cross here and Dashed in
// type_word.
const char* point_word(int t) {
  static constexpr const char* kWords[] = {". Dot              ", "+ Plus             ", "x Cross            ",
                                           "* Star             "};
  return (t >= 0 && t < 4) ? kWords[t] : "Unknown            ";
}

const char* kUnknown = "Unknown            ";

// A row of three pieces; the middle one a word of the table above.
void pieced_row(const char* head, const char* word, const char* tail) {
  // The pieces go through "%s", so a percent sign in them is printed and not taken as a
  // conversion. Three calls make one line of the table: only the tail carries the line break, and
  // nothing else may be logged between them.
  progress_option("%s", head);
  progress_option("%s", word);
  progress_option("%s", tail);
}

// Mixes rows tested here with groups printed by helper functions. The calls stay in this order
// because each writes its rows at once; moving one moves its rows in the log. The viewer and KWQ
// rows appear only when their option is exactly 1, and otherwise leave no trace.
void print_run_rows(const std::string& mask_file_name) {
  const run_options_rec& ro = run_options;
  const read_options_rec& rd = read_options;

  print_run_switch_rows(mask_file_name);
  print_draft_selection_rows(true);
  if (ro.viewer == 1) progress_option("| viewer        | ON                 | Processing for Quorvista         |\n");
  print_assembly_path_rows();
  if (rd.kwq == 1) progress_option("| KWQ option    | ON                 | K/W/Q special processing required|\n");
  print_mapping_brep_rows();
}

// Called only when read_pmi is above 0. Where a setting has both an ON and an OFF row, the two
// values are tested one by one, so a value outside them, such as -1, prints nothing instead of
// being taken for OFF.
void print_pmi_rows() {
  if (nx.read_assy_pmi != 0)
    progress_option("| Assy PMI      | ON                 | Read Assembly level PMI          |\n");
  // The text angle only matters to the orientation check, so its row is written only when that
  // check is on. With orient_pmi_in_view at 0, one OFF row stands alone and use_pmi_text_angle is
  // not looked at.
  if (nx.orient_pmi_in_view == 1) {
    progress_option("| PMI orient    | ON                 | Orient of PMI checked in views   |\n");
    ROW_ON_OFF(nx.use_pmi_text_angle == 1, "| PMI Text angle| ON                 | Use PMI text angle in flip check |\n",
               "| PMI Text angle| OFF                | No PMI text angle in flip check  |\n");
  } else if (nx.orient_pmi_in_view == 0) {
    progress_option("| PMI orient    | OFF                | View Orient of PMI NOT checked   |\n");
  }
  // Both values print ON in the middle column; only the description tells 2 (old and new
  // associativity) from 1 (new only).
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
  // A limit of 0 or less counts as no limit given and has no row. The number is padded to 7
  // places, so 250 is followed by four spaces from the padding, and a value of up to 7 digits
  // keeps the last column in place.
  if (nx.pmi_assoc_limit > 0)
    progress_option("| PMI assoc max | %-7d            | PMI association limit            |\n", nx.pmi_assoc_limit);
  // The origin and keep rows depend on trimming: they are tested only inside this branch, so a
  // stored origin distance or keep setting doesn't show up in the log while trimming is off.
  if (nx.trim_section_bodies == 1) {
    progress_option("| Xsec body trim| ON                 | Sectioned bodies trimmed         |\n");
    // The adjustment must be switched on and also differ from zero by more than 0.000001. fabs
    // lets negative distances through: -2.5 prints a row, while 0.0000005 is treated as zero and
    // prints none.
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

// Prints the view settings and, when views are off, also changes state for the read. The further
// view rows are skipped then, since they describe how views are read. This runs only from the NX
// read rows, so a run with the TDP upload leaves exploded_views as it was.
void print_views_rows() {
  // Negative values count as off here too, unlike the settings that are compared with 0 exactly,
  // so this setting always prints either its OFF or its ON row.
  if (nx.read_views < 1) {
    progress_option("| Read Views    | OFF                | No reading of 3D views           |\n");
    // The read leg that follows reads no exploded views either.
    tess_options.exploded_views = 0;
    return;
  }
  progress_option("| Read Views    | ON                 | Read 3D views                    |\n");
  // Reads the same field that the branch above sets to 0, from tess_options and not from the NX
  // record. Anything below 1 is OFF, so one of the two rows is always written when views are read.
  ROW_ON_OFF(tess_options.exploded_views < 1,
             "| Exploded Views| OFF                | NO read of 3D exploded view data |\n",
             "| Exploded Views| ON                 | Read of 3D exploded view data    |\n");
  // 1 and 2 both fit the view, but 2 prints under another row name, Fit View Saved. Someone
  // searching the log for the Fit View row has to know both names.
  if (nx.fit_view == 0)
    progress_option("| Fit View      | OFF                | Don't Fit the View before read   |\n");
  else if (nx.fit_view == 1)
    progress_option("| Fit View      | ON                 | Fit the View before read         |\n");
  else if (nx.fit_view == 2)
    progress_option("| Fit View Saved| ON                 | Fit the View As Saved before read|\n");
  // The option says ignore and the row says read, so the sense turns round: 0 prints ON and 1
  // prints OFF.
  if (nx.ignore_std_views == 0)
    progress_option("| Std view Read | ON                 | Reading of 3D standard views     |\n");
  else if (nx.ignore_std_views == 1)
    progress_option("| Std view Read | OFF                | NO Reading of 3D standard views  |\n");
  if (nx.print_vismask == 1)
    progress_option("| View VisMask  | ON                 | Print view visibility mask       |\n");
}

// From rddim_diags to Blank PMI Nos: written only without the TDP upload.
void print_nx_read_rows() {
  // Only this exact number switches the row on; a plain 1 prints nothing. old_dims below works in
  // the same way with its own number.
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
  // For 2 the middle column stays blank on purpose of the layout: neither ON nor OFF holds,
  // because the setting is taken from the check box. The blanks still fill the column.
  if (nx.show_cap == 2)
    progress_option("| Section Cap   |                    | Settings read from Check Box     |\n");
  else if (nx.show_cap == 1)
    progress_option("| Section Cap   | ON                 | Always show section cap          |\n");
  else if (nx.show_cap == 0)
    progress_option("| Section Cap   | OFF                | Never show section cap           |\n");
  // The row name changes with the value. 1 means instance colours, which is logged as Body Colour
  // OFF, and 0 is logged as Body Colour ON, so the state column reads opposite to the option's own
  // number.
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
  // The PMI rows follow for any positive value, not just for the three that have a PMI Read row
  // above. At 0 the whole group is left out.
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
  // From here two attribute settings always print a row: whatever is not 1 is logged as OFF. The
  // neighbouring read_attrs and expressions rows appear only when on, so there a missing row is
  // the sign for off.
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
  // Only tells that a list of names was given, without the names. The three single-name settings
  // further down print their text.
  if (!nx.ref_sets.empty())
    progress_option("| ref_sets      | ON                 | Named reference set processing   |\n");
  // Tested as 1, 2, 0, and 2 prints under its own row name because it applies the top part's
  // visible layers instead of a plain on or off.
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
  // %-18s pads but does not cut: a name of up to 18 characters keeps the table straight, and a
  // longer one is printed whole and pushes the last column right. c_str() is needed because the
  // name is passed as a printf-style argument.
  if (!nx.single_ref_set.empty())
    progress_option("| single_ref_set| %-18s | Use a single ref set name        |\n", nx.single_ref_set.c_str());
  if (!nx.facet_ref_set.empty())
    progress_option("| facet_ref_set | %-18s | Replacement for FACET ref set    |\n", nx.facet_ref_set.c_str());
  if (!nx.force_ref_set.empty())
    progress_option("| force_ref_set | %-18s | Force use of reference set       |\n", nx.force_ref_set.c_str());
  // 1 and 2 share the ON state and differ only in the description: standalone facetted bodies
  // against all of them.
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
  // The CGR row hangs on the else: it is tested only when fsol2 is not 1. With fsol2 at 1, an
  // fsol_cgr of 0 is not reported.
  if (nx.fsol2 == 1)
    progress_option("| Fsol2         | ON                 | Using (new) Fsol2 entity         |\n");
  else if (nx.fsol_cgr == 0)
    progress_option("| Fsol CGR      | OFF                | Fsol entity no CGR attribute     |\n");
  // Needs both conditions: solids off and facet reading not off. With read_facet at 0 the text
  // "just facets" would be untrue, so the row is held back.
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
  if (nx.ugdiags != 0)
    progress_option("| ugdiags       | ON                 | Print UG diagnostics             |\n");
  // The assembly structure setting is taken from the writer's record, not from the NX record,
  // although its row describes reading. A change to the NX options alone does not alter this row.
  if (rezur_write_options.ditto_mode == 1)
    progress_option("| ditto         | ON                 | Read Assembly Structure          |\n");
  else if (rezur_write_options.ditto_mode == 0)
    progress_option("| ditto         | OFF                | Explode Assembly Structure       |\n");
  if (pr.read_nurbs_mode == 1)
    progress_option("| Read NURBS    | ON                 | Read surfaces as NURBS surfaces  |\n");
  else if (pr.read_nurbs_mode == 0)
    progress_option("| Read NURBS    | OFF                | Don't read surfaces as NURBS     |\n");
  print_prepare_solid_rows();
  // The modes are 1 (trim all), above 1 (trim with a tolerance) and 0 (no trim); a negative mode
  // prints nothing. The two tolerance rows show different fields: face_trim_extension above 1, and
  // infinite_trim_extension at 0, where infinite surface types are still the exception.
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
  // A separate flag tells whether the tolerance was given, so the row doesn't depend on its value:
  // a tolerance of 0 that was set is still logged.
  if (pr.surface_fit_tol_set)
    progress_option("| surftol       | %-7g            | Tol for Blend and Offset Surfaces|\n", pr.surface_fit_tol);
  if (pr.read_trace != 0)
    progress_option("| read_diags    | ON                 | Print read diagnostics           |\n");
  if (pr.jt_read_diagnostics != 0)
    progress_option("| jt_read_diags | ON                 | Print read diagnostics (JT)      |\n");
  print_solid_facet_rows();
}

// Many of these rows are written only when a value departs from one silent value, and that value
// differs from field to field: 0 for boundary types, 1 for isoparm counts, 2 for thickness. A
// missing row therefore stands for the silent value, and changing a default elsewhere means
// looking at the test here as well.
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
  // Printed only for an export file, even if a header was set for another type. The header takes
  // the place of both right-hand columns: 18 characters of state, 3 for the separator and 32 of
  // description make the 53 of the format.
  if (tv.file_type == 4 && tv.export_header_set)
    progress_option("| export_header | %-53s |\n", tv.export_header.c_str());
  if (tv.version_set)
    progress_option("| version       | %3s                 | Produce a specific   CATIA model |\n", tv.version.c_str());
  ROW_ON_OFF(tv.mvs == 1, "| mvs           | ON                 | Produce a Mainframe (MVS) model  |\n",
             "| mvs           | OFF                | Produce a UNIX (AIX) CATIA model |\n");
  // Only this exact number selects the V3 row; every other value, 1 included, is logged as V4. The
  // maxtol and mdim rows below likewise wait for their own exact number.
  ROW_ON_OFF(tv.catia_v3 == 3697, "| catiav3       | ON                 | Produce a CATIA V3 model         |\n",
             "| catiav3       | OFF                | Produce a CATIA V4 model         |\n");
  if (tv.surfopt == 1)
    progress_option("| surfopt       | %-7g            | Tolerance - Surface Optimisation |\n", tv.surfopt_tol);
  if (tv.maxtol_given == 30696)
    progress_option("| maxtol        | %-7g            | Maximum Tolerance-Solid Facetting|\n", tv.maxtol);
  // The unit only chooses the word after the number; the value is not converted. 25.4 with unit 2
  // is logged as 25.4 inches, and a unit other than 1 or 2 is logged as part units.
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
  // Fixed to four decimals, so 0.05 appears as 0.0500. With the words before it and the blanks
  // after it, this fills the 20 places of the column as long as the width stays below 10.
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
  // Solid, type 0, is the silent value, so the row starts at 1, Dotted. Type 4 prints Unknown
  // here, because boundaries use type_word and not line_word.
  if (tv.plane_boundary_type != 0)
    pieced_row("| Plane type    | ", type_word(tv.plane_boundary_type), "| Solid plane boundary type    |\n");
  if (tv.surface_boundary == 0)
    progress_option("| Surf boundary | Invisible          | Display surface boundary         |\n");
  if (tv.surface_boundary_pick == 1)
    progress_option("| Surf b pick   | Pick               | No pick surface boundary         |\n");
  if (tv.surface_boundary_type != 0)
    pieced_row("| Surf b type   | ", type_word(tv.surface_boundary_type), "| Displayed surface boundary type  |\n");
  // One isoparm is the silent value; 0 is a departure from it and does get a row.
  if (tv.surface_isoparms_nu != 1)
    progress_option("| Surf nu parms | %-5d            | Surface isoparms along u      |\n", tv.surface_isoparms_nu);
  if (tv.surface_isoparms_nv != 1)
    progress_option("| Surf nv parms | %-5d            | Surface isoparms along v      |\n", tv.surface_isoparms_nv);
  if (tv.surface_isoparm_pick != 1)
    progress_option("| Surf i pick   | Pick off           | Pick surface isoparms            |\n");
  // Isoparm types have other silent values than boundary types: 2 (Dashed) for surfaces and 1
  // (Dotted) for faces further down. Type 0 therefore prints a Solid row here, while the boundary
  // tests pass over it.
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
  // Lines and curves go through line_word, so type 4 is logged as Phantom.
  if (tv.line_type != 0)
    pieced_row("| Line type     | ", line_word(tv.line_type), "| Displayed line type              |\n");
  if (tv.curve_type != 0)
    pieced_row("| Curve type    | ", line_word(tv.curve_type), "| Displayed curve type             |\n");
  // The field counts tenths: 2 stands for 0.2 and is silent, 5 is logged as 0.5. Dividing by 10.0
  // and not by 10 keeps the fraction and gives %g the double it needs.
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
  // Compares with the usual 0.0001 within a margin of 0.000001, since a decimal fraction need not
  // be stored exactly. 0.0001005 is off by 0.0000005 and prints nothing; 0.001 is off by 0.0009
  // and gets its row.
  if (std::fabs(tv.pcurve_to_arc - 0.0001) >= 0.000001)
    progress_option("| pcurve_to_arc | %-7g            | Tolerance - Pcurve to Arc conv   |\n", tv.pcurve_to_arc);
  if (tv.ident_curve_tol > 0)
    progress_option("| Ident crve tol| %-7g            | Tolerance - Identical Curves     |\n", tv.ident_curve_tol);
  // The replacement of fillets is logged even without a tolerance; only a positive one is shown,
  // so a 0 is not printed as if it were a real tolerance.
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
  // Mode 1 has no tolerance of its own: it is one hundred-thousandth of the model dimension, so
  // 10000 gives 0.1. Small dimensions give long numbers: 1.23457 becomes 1.23457e-05, which is
  // exactly the 11 places of this format. Mode 2 prints the given sew_tol. The factor here must
  // agree with the one the check itself uses.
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
  // The row is named for the negative, so conic_edges at 0 is logged as no_edge_conics ON.
  if (tv.conic_edges == 0)
    progress_option("| no_edge_conics| ON                 | Write solid edge conic as Pcrv |\n");
  // Always written. ON carries a trailing blank so that both words are three characters long and
  // the following columns don't shift.
  progress_option("| facet_colour  | %s                | Write separate facet colours     |\n",
                  tv.facet_colour != 0 ? "ON " : "OFF");
  if (tv.draw_symbols != 0)
    progress_option("| draw_symdols  | ON                 | Create dimensions draw syms      |\n");
  // Layer 0 is a real layer and gets a row; a negative number means that no layer was chosen.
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

}  // namespace

void print_options_tolvane(const std::string& mask_file_name) {
  // Both flags are taken before the head is printed, so the ending below follows the state at
  // entry even if a row function were to change progress_log.
  const bool xml = progress_log.xml != 0;
  const bool xml_section = xml && progress_log.options;
  print_options_table_head();

  print_run_rows(mask_file_name);
  // With the upload, a single row stands in for the whole NX read group, including its PMI and
  // view rows. The solid and CATIA rows follow in both cases.
  if (nx.upload_tdp == 1)
    progress_option("| TDP upload    | ON                 | Upload files for TDP             |\n");
  else
    print_nx_read_rows();
  print_solid_rows();
  print_catia_rows();

  // There are three endings. A plain log gets the border, whose 15, 20 and 34 dashes are the
  // widths the rows are padded to. An XML log with the options section gets the closing tag, and
  // the section mark is cleared after it. An XML log without that section gets nothing, as there
  // is no element to close.
  if (!xml) {
    progress_option("+---------------+--------------------+----------------------------------+\n\n");
  } else if (xml_section) {
    write_options_xml_line("</qv_options>\n");
    progress_log.section = 0;
  }
}
