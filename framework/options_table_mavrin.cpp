// mavrin's rows of the options table: the NX reader switches and the REZUR writer keywords.
#include "framework/options.h"
#include "framework/options_table_rows.h"
#include "framework/run_files.h"
#include "framework/run_log.h"

namespace {

// A reference, not a copy: the rows show the values the reader options hold when the table is
// printed, including those set after program start. Being const, it also keeps the row functions
// here from changing these options.
const nx_read_options_rec& nx = nx_read_options;

// One of two literal rows.
#define ROW_ON_OFF(on, on_row, off_row) ((on) ? progress_option(on_row) : progress_option(off_row))

// Inside the NX reader rows; with views not read the exploded views are not read either.
void print_views_rows() {
  // Zero and negative values both count as off.
  if (nx.read_views < 1) {
    progress_option("| Read Views    | OFF                | Don't read 3D views              |\n");
    // Changes the tessellation options, not just the log, so this step must survive any rework of
    // the printing. It runs only when the NX reader rows are printed; with upload_tdp at 1 they
    // are skipped and exploded_views keeps its value.
    tess_options.exploded_views = 0;
    // Leaves out the exploded, fit, standard and mask rows, which say nothing useful when no views
    // are read.
    return;
  }
  progress_option("| Read Views    | ON                 | Read 3D views                    |\n");
  // Reached only with views on, so the value shown is the one set by the options and not the 0
  // forced above.
  ROW_ON_OFF(tess_options.exploded_views >= 1,
         "| Exploded Views| ON                 | Read exploded views              |\n",
         "| Exploded Views| OFF                | Don't read exploded views        |\n");
  // Each of the three codes has a row, and any other value prints none.
  if (nx.fit_view == 0)
    progress_option("| Fit View      | OFF                | Views not fitted                 |\n");
  else if (nx.fit_view == 1)
    progress_option("| Fit View      | ON                 | Views fitted to their contents   |\n");
  else if (nx.fit_view == 2)
    progress_option("|Fit View Saved | ON                 | Views fitted as saved            |\n");
  // The field is a negative switch, so 0 prints ON. Every non-zero value means that standard views
  // are ignored.
  ROW_ON_OFF(nx.ignore_std_views == 0,
         "| Std view Read | ON                 | Read standard views              |\n",
         "| Std view Read | OFF                | Ignore standard views            |\n");
  if (nx.print_vismask == 1)
    progress_option("| View VisMask  | ON                 | Print view visibility masks      |\n");
}

// Called only when read_pmi is above zero, so none of these settings appear in the log of a run
// without PMI, even if they are set.
void print_pmi_rows() {
  if (nx.read_assy_pmi == 1)
    progress_option("| Assy PMI      | ON                 | Read assembly PMI                |\n");
  if (nx.orient_pmi_in_view == 1)
    progress_option("| PMI orient    | ON                 | Orient PMI in its view           |\n");
  if (nx.use_pmi_text_angle == 1)
    progress_option("| PMI Text angle| ON                 | Use the PMI text angle           |\n");
  // 1 and 2 are both on states of different reach; the middle column shows ON for the first and
  // ALL for the second.
  if (nx.pmi_assoc == 1)
    progress_option("| PMI assoc     | ON                 | PMI associated to geometry       |\n");
  else if (nx.pmi_assoc == 2)
    progress_option("| PMI assoc     | ALL                | PMI associated to all geometry   |\n");
  // Neither row is an off state: the two name the alternative forms of the PMI graphics, under
  // slightly different labels, and one of them always appears.
  ROW_ON_OFF(nx.pmi_pcurves == 1,
         "| PMI pcurves   | ON                 | PMI graphics as pcurves          |\n",
         "| PMI curves    | ON                 | PMI graphics as lines and arcs   |\n");
  if (nx.basic_leaders == 1)
    progress_option("| Basic Leaders | ON                 | Basic PMI leaders                |\n");
  if (nx.pmi_assoc_body_prefer == 1)
    progress_option("|PMI Body assoc | ON                 | Prefer bodies for PMI assoc      |\n");
  // Only a limit other than 500 is worth a row. A limit of 200 is printed, and so is 0, while 500
  // leaves the log silent.
  if (nx.pmi_assoc_limit != 500)
    progress_option("| PMI assoc max | %-7d            | Most PMI associations read       |\n",
                    nx.pmi_assoc_limit);
  // The origin and keep rows have a meaning only while section bodies are trimmed, so they are
  // nested here and the off state is a single row.
  if (nx.trim_section_bodies == 1) {
    progress_option("| Xsec body trim| ON                 | Trim section view bodies         |\n");
    // The distance must also differ from zero by more than 0.000001, in either direction. An
    // offset of -2.5 is printed; one of 0 or 0.0000005 is left out even with the adjust switch on.
    if (nx.xsec_org_adjust == 1 && (nx.xsec_org_distance > 1e-6 || nx.xsec_org_distance < -1e-6))
      progress_option("| Xsec org adj  | %-7g            | Section origin adjust distance   |\n",
                      nx.xsec_org_distance);
    ROW_ON_OFF(nx.keep_trim_bodies == 1,
           "| Xsec body keep| ON                 | Keep the trimmed section bodies  |\n",
           "| Xsec body keep| OFF                | Remove the trimmed section bodies|\n");
  } else {
    progress_option("| sec body trim | OFF                | Section view bodies not trimmed  |\n");
  }
  ROW_ON_OFF(nx.create_datum_plane_border == 1,
         "| dplane lines  | ON                 | Datum plane borders as lines     |\n",
         "| dplane lines  | OFF                | No datum plane border lines      |\n");
  if (nx.calc_dim_extents == 1)
    progress_option("| dim extents   | ON                 | Calculate dimension extents      |\n");
}

// The rows follow a fixed order, with the PMI details directly after the PMI mode and the view
// rows after those. Some switches print only their on state and others print both, so a missing
// row does not always mean off.
void print_nx_reader_rows() {
  // This switch and old_dims are on only for the exact code compared; a value of 1 prints nothing.
  if (nx.rddim_diags == 271197)
    progress_option("| rddim_diags   | ON                 | NX dimension read diagnostics    |\n");
  if (nx.old_dims == 30298)
    progress_option("| old_dims      | ON                 | Read dimensions in the old form  |\n");
  if (nx.read_name == 1)
    progress_option("| read_name     | ON                 | Read entity names                |\n");
  if (nx.read_translucency == 1)
    progress_option("| Translucency  | ON                 | Read translucency                |\n");
  ROW_ON_OFF(nx.read_arrangements == 1,
         "| Arrangements  | ON                 | Read assembly arrangements       |\n",
         "| Arrangements  | OFF                | Don't read assembly arrangements |\n");
  // Every value other than 0 and 1, negative ones included, is reported as taken from the check
  // box.
  if (nx.show_cap == 0)
    progress_option("| Section Cap   | OFF                | Section caps not shown           |\n");
  else if (nx.show_cap == 1)
    progress_option("| Section Cap   | ON                 | Section caps shown               |\n");
  else
    progress_option("| Section Cap   | CHECKBOX           | Settings from the check box      |\n");
  // The label changes with the state: 0 is logged as "Body Colour ON" and not as instance colours
  // off. Values other than 0 and 1 are reported as derived.
  if (nx.instance_colour == 1)
    progress_option("| Inst Colour   | ON                 | Use instance colours             |\n");
  else if (nx.instance_colour == 0)
    progress_option("| Body Colour   | ON                 | Use body colours                 |\n");
  else
    progress_option("| Inst Colour   | DERIVED            | Instance colours derived         |\n");
  // This is the NX reader's own field. The REZUR reader rows print the same label from
  // read_options, but mavrin's table leaves those out, so the label is not doubled.
  if (nx.read_blank == 1)
    progress_option("| read_blank    | ON                 | Read blanked entities            |\n");
  ROW_ON_OFF(nx.use_assy_original_layer == 1,
         "| Assy Layer    | ON                 | Use original assembly layers     |\n",
         "| Assy Layer    | OFF                | Don't use original assy layers   |\n");
  // The middle column names the mode instead of ON; 1, 2 and 3 are the values with a name.
  if (nx.read_pmi == 1)
    progress_option("| PMI Read      | Rendered           | Read PMI                         |\n");
  else if (nx.read_pmi == 2)
    progress_option("| PMI Read      | Semantic           | Read PMI                         |\n");
  else if (nx.read_pmi == 3)
    progress_option("| PMI Read      | Linked             | Read PMI                         |\n");
  // The test is wider than the three modes above: a read_pmi of 4 would print no mode row but
  // still list the PMI details.
  if (nx.read_pmi > 0) print_pmi_rows();
  // Not tied to the PMI setting. This call can also clear exploded_views, as its first branch
  // shows.
  print_views_rows();
  if (nx.read_empty_parts == 1)
    progress_option("| Empty comps   | ON                 | Read empty components            |\n");
  if (nx.unique_occ == 1)
    progress_option("| Occurrences   | ON                 | Unique occurrences               |\n");
  if (nx.read_groups == 1)
    progress_option("| Groups        | ON                 | Read groups                      |\n");
  if (nx.read_datum_axis == 1)
    progress_option("| Datum Axis    | ON                 | Read datum axes                  |\n");
  if (nx.read_attrs == 1)
    progress_option("| read_attrs    | ON                 | Read attributes                  |\n");
  // Printed whether or not read_attrs is on, and the same holds for the null value row below.
  ROW_ON_OFF(nx.read_system_attrs == 1,
         "| system attrs  | ON                 | Read system attributes           |\n",
         "| system attrs  | OFF                | Don't read system attributes     |\n");
  ROW_ON_OFF(nx.read_null_value_attrs == 1,
         "| null attrs    | ON                 | Read null value attributes       |\n",
         "| null attrs    | OFF                | Don't read null value attributes |\n");
  if (nx.read_expressions == 1)
    progress_option("| expressions   | ON                 | Read expressions                 |\n");
  if (nx.internal == 1)
    progress_option("| internal      | ON                 | Internal processing              |\n");
  ROW_ON_OFF(nx.ref_set == 1,
         "| ref_set       | ON                 | Reference set processing         |\n",
         "| ref_set       | OFF                | No reference set processing      |\n");
  // One row for each name in stored order, and none for an empty list; a repeated name is repeated
  // in the log. The names are listed even when the row above says OFF. The width 18 plus a blank
  // on each side fills the 20 characters of the middle column.
  for (const std::string& name : nx.ref_sets)
    progress_option("| ref_sets      | %-18s | Named reference set              |\n", name.c_str());
  // 1 and 2 are two forms of the restriction; every other value is logged as all layers.
  if (nx.part_layers == 1)
    progress_option("| Part Layers   | ON                 | Part layers only                 |\n");
  else if (nx.part_layers == 2)
    progress_option("|Top Part Layer | ON                 | Top part layers only             |\n");
  else
    progress_option("| Part Layers   | OFF                | All layers                       |\n");
  ROW_ON_OFF(nx.read_jt_parts == 1,
         "| Read JT parts | ON                 | Read JT parts                    |\n",
         "| Read JT parts | OFF                | Don't read JT parts              |\n");
  if (nx.port_no > 0)
    progress_option("| port_no       | %-7d            | Port number                      |\n", nx.port_no);
  if (nx.read_lay_cat == 1)
    progress_option("| Layer cat     | ON                 | Read layer categories            |\n");
  ROW_ON_OFF(nx.ref_set_part_name == 1,
         "| ref_set_pname | ON                 | Ref set names with part name     |\n",
         "| ref_set_pname | OFF                | Ref set names without part name  |\n");
  // For these three reference sets an empty name means not given, so there is no separate flag to
  // keep in step.
  if (!nx.single_ref_set.empty())
    progress_option("|single_ref_set | %-18s | Single reference set read        |\n", nx.single_ref_set.c_str());
  if (!nx.facet_ref_set.empty())
    progress_option("| facet_ref_set | %-18s | Facet replacement reference set  |\n", nx.facet_ref_set.c_str());
  if (!nx.force_ref_set.empty())
    progress_option("| force_ref_set | %-18s | Forced reference set             |\n", nx.force_ref_set.c_str());
  // Anything but 0 and 1 is reported as ALL, so one of the three rows always appears.
  if (nx.read_facet == 0)
    progress_option("| read_facet    | OFF                | Don't read facet bodies          |\n");
  else if (nx.read_facet == 1)
    progress_option("| read_facet    | ON                 | Read standalone facet bodies     |\n");
  else
    progress_option("| read_facet    | ALL                | Read all facet bodies            |\n");
  // Only 1 and 3 have a row. A value of 2 or 0 leaves the log without a create_facet entry.
  if (nx.create_facet == 1)
    progress_option("| create_facet  | ON                 | Create facets of solids          |\n");
  else if (nx.create_facet == 3)
    progress_option("| create_facet  | FAILED             | Create facets of failed solids   |\n");
  // The CGR state is looked at only when fsol2 is not 1, so a log with the Fsol2 row says nothing
  // about fsol_cgr.
  if (nx.fsol2 == 1)
    progress_option("| Fsol2         | ON                 | Facetted solids in fsol2 form    |\n");
  else if (nx.fsol_cgr == 0)
    progress_option("| Fsol CGR      | OFF                | No CGR facetted solids           |\n");
  // The off row depends on facet bodies being read at all. With facet_solid_read 0 and read_facet
  // 2 the log says OFF; with both at 0 it prints nothing here.
  if (nx.facet_solid_read == 1)
    progress_option("| Facet sol read| ON                 | Read facet solids                |\n");
  else if (nx.read_facet > 0)
    progress_option("| Facet sol read| OFF                | Don't read facet solids          |\n");
  if (nx.regen_brep == 1)
    progress_option("| Regen brep    | ON                 | Regenerate brep data             |\n");
  if (nx.heal_nx_read == 1)
    progress_option("| Heal NX       | ON                 | Heal NX bodies when read         |\n");
  if (nx.part_cleanup == 1)
    progress_option("| Clean NX part | ON                 | Clean up the NX part first       |\n");
  if (nx.publish_pfd_views == 1)
    progress_option("| Publish       | ON                 | Publish for disclosure views     |\n");
  if (nx.publish_pfd_filter == 1)
    progress_option("| Publish Filter| ON                 | Filter publish for disclosure    |\n");
  if (nx.tag_solids == 1)
    progress_option("| Tag Solids    | ON                 | Tag solids                       |\n");
  if (nx.blank_pmi_numbers == 1)
    progress_option("| Blank PMI Nos | ON                 | Blank PMI numbers                |\n");
}

// The one list of REZUR writer keywords for two programs: mavrin ends its rows with it, and lumbra
// starts its rows with it. A row added here shows up in both tables.
void print_rezur_rows() {
  const rezur_write_options_rec& rw = rezur_write_options;
  // The tolerance is shown only while simplification is on, so the two rows always appear as a
  // pair.
  if (rw.simplify_rezur_mode > 0) {
    progress_option("| simplify_rezur| ON                 | Simplify rational geometry       |\n");
    progress_option("| simplify tol  | %-7g            | Simplify option tolerance        |\n", rw.simplify_rezur_tol);
  }
  if (rw.split_brep_mode > 0)
    progress_option("| split_brep_fac| ON                 | Split brep faces                 |\n");
  if (rw.c4x_precision == 1)
    progress_option("| single        | ON                 | Single precision part required   |\n");
  if (rw.c4x_asd == 1)
    progress_option("| asd           | ON                 | Convert curves/surfaces to ASD   |\n");
  if (rw.c4x_rezur5 > 0)
    progress_option("| rezur5        | ON                 | Create REZUR5 database           |\n");
  // 0 is a choice in its own right here and not an off state: it selects the binary structure
  // file, 1 the text one. Other values print no row.
  if (rw.c4x_text_struct == 0)
    progress_option("| binstruct     | ON                 | Write Structure to an _db        |\n");
  else if (rw.c4x_text_struct == 1)
    progress_option("| textstruct    | ON                 | Write Structure to an _ps        |\n");
  if (rw.c4x_ps_attr == 1)
    progress_option("| ps_attr       | ON                 | Write user attributes to _ps     |\n");
  if (rw.c4x_instance_attrs == 1)
    progress_option("| WILKUM        | ON                 | Write Attributes as INSTANCE     |\n");
  // Norefit2d and prep_sols are each compared with an exact code of their own, so a plain 1 does
  // not turn their rows on.
  if (rw.c4x_norefit2d == 141196)
    progress_option("| norefit2d     | ON                 | Don't refit 2d edges from 3d     |\n");
  if (rw.c4x_prep_sols == 80102)
    progress_option("| prep_sols     | ON                 | Prepare solids                   |\n");
  if (rw.c4x_ref_assy_write != 0)
    progress_option("| ref_assy_write| ON                 | Write Reference Assemblies       |\n");
  // Only 0 means that extensions are kept. Any other value is reported as stripping, so one of the
  // rows is always present.
  if (rw.c4x_strip_ext == 0)
    progress_option("| part ext strip| OFF                | Do not strip part extensions     |\n");
  else
    progress_option("| part ext strip| ON                 | Strip part extensions            |\n");
}

}  // namespace

// The function above sits in the unnamed namespace and cannot be called from other source files.
// This wrapper gives lumbra's rows a way to reach it.
void print_rezur_writer_rows() { print_rezur_rows(); }

// Passed to the options table as the program's own row function, in place of the NX and Parasolid
// write rows. It must therefore print every row from those groups that still matters to mavrin,
// such as the MERGEN one.
void print_options_ug4x_rows() {
  // An upload run replaces the whole NX reader list with this single row. The PMI and view rows go
  // with it, while everything from ugdiags down is printed in both cases.
  if (nx.upload_tdp == 1)
    progress_option("| TDP upload    | ON                 | Upload files for TDP             |\n");
  else
    print_nx_reader_rows();
  if (nx.ugdiags == 1)
    progress_option("| ugdiags       | ON                 | NX diagnostics                   |\n");
  // Off does not mean that assemblies are ignored: the structure is exploded instead. The field
  // belongs to the REZUR writer options although the row stands among the reader's.
  ROW_ON_OFF(rezur_write_options.ditto_mode == 1,
         "| ditto         | ON                 | Read Assembly Structure          |\n",
         "| ditto         | OFF                | Explode Assembly Structure       |\n");
  ROW_ON_OFF(ps_reader_options.read_nurbs_mode == 1,
         "| Read NURBS    | ON                 | Read surfaces as NURBS           |\n",
         "| Read NURBS    | OFF                | Read native surfaces             |\n");
  print_prepare_solid_rows();
  const ps_reader_options_rec& pr = ps_reader_options;
  // Each trimming mode brings the number that applies to it: 0 shows the extension for infinite
  // surfaces, 1 shows none, and any other value shows the extension added after trimming.
  if (pr.face_trim_mode == 0) {
    progress_option("| Surf trimming | OFF                | Surfaces not trimmed to faces    |\n");
    progress_option("| Infinite tol  | %-7g            | Infinite surface trim extension  |\n",
                    pr.infinite_trim_extension);
  } else if (pr.face_trim_mode == 1) {
    progress_option("| Surf trimming | ON                 | All surfaces trimmed to faces    |\n");
  } else {
    progress_option("| Surf trimming | ON                 | Surfaces trimmed, then extended  |\n");
    progress_option("| Extension tol | %-7g            | Surface trim extension           |\n", pr.face_trim_extension);
  }
  if (pr.native_edge_mode == 1)
    progress_option("| native edges  | ON                 | Read native edge curves          |\n");
  if (nx.checksol == 1)
    progress_option("| checksol      | ON                 | Check solids when read           |\n");
  // The same field that the Parasolid rows report as mergen. Those rows are not printed for
  // mavrin, so the off state has to be logged here.
  if (ps_bridge_options.mergen == 0)
    progress_option("| set_mergen    | OFF                | Don't merge entities (MERGEN)    |\n");
  // A flag marks the tolerance as given, so even a tolerance of 0 would be printed if it was set.
  if (pr.surface_fit_tol_set)
    progress_option("| surftol       | %-7g            | Blend and offset surface tol     |\n", pr.surface_fit_tol);
  if (pr.read_trace == 1)
    progress_option("| read_diags    | ON                 | NX read diagnostics              |\n");
  if (pr.jt_read_diagnostics == 1)
    progress_option("| jt_read_diags | ON                 | JT read diagnostics              |\n");
  // Called directly, since the wrapper is needed only from outside this source file. The writer
  // keywords close the list, after all the reading options.
  print_rezur_rows();
}
