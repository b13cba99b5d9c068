// mavrin's keyword groups: the common run and log rows, the NX reader switches and the
// REZUR writer keywords.
#include "framework/keyword_mavrin.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// The lambda captures nothing, so it can stand as a plain function in a constexpr row, and a body
// reaches only s and globals. (void)s quiets the unused-parameter warning in bodies that take no
// value. A comma in a body has to sit inside parentheses, or the preprocessor splits the argument;
// braces do not protect it.
#define DO(body) [](kw_scan & s) { (void)s; body; }
// A switch with its spellings: "x" and "x_on" set it, "no_x" and "x_off" clear it.
#define ONOFF(name, field)                                       \
  {kw_match::any, {name, name "_on"}, DO(field = 1)},            \
  {kw_match::any, {"no_" name, name "_off"}, DO(field = 0)}

nx_read_options_rec& nx = nx_read_options;

// ---- group 1: the common rows, progress_bar_rd and progress_bar_wr in lower case only ----

constexpr kw_row kProgressBarRd{kw_match::lower, {"progress_bar_rd"}, DO(progress_log.progress_bar = 11)};
constexpr kw_row kProgressBarWr{kw_match::lower, {"progress_bar_wr"}, DO(progress_log.progress_bar = 21)};

// The common row, or mavrin's own form of it.
const kw_row& group1_row(const kw_row& row) {
  // Only the first spelling of the common row is compared, so the replacement depends on these two
  // names staying first in their rows. The null test keeps strcmp off a row without a name. A
  // reference is returned, and first_match takes its address, so the replacements have to be
  // objects that outlive the call.
  const char* name = row.names[0];
  if (name && std::strcmp(name, "progress_bar_rd") == 0) return kProgressBarRd;
  if (name && std::strcmp(name, "progress_bar_wr") == 0) return kProgressBarWr;
  return row;
}

// ---- group 2: NX reader switches after the common log switches ----

}  // namespace

// Returns true when the next word was used as the distance, and leaves s where it is; moving past
// the value is the caller's job, as act_xsec_org_adjust does. The word is taken whatever it looks
// like: in `xsec_org_adjust read_views` the second word becomes the value and is not read as a
// keyword.
bool kw_read_xsec_org_adjust(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("XSEC origin adjust command line argument specified with no value - ignored\n");
    // A keyword without its value also switches off an adjustment that an earlier keyword had
    // switched on; the old distance stays in its field.
    nx.xsec_org_adjust = 0;
    return false;
  }
  nx.xsec_org_adjust = 1;
  nx.xsec_org_distance = kw_real(v);
  return true;
}

bool kw_read_pmi_assoc_limit(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("pmi_assoc_limit arg specified with no value - default = 500 assumed\n");
    // The limit is overwritten here, even if an earlier pmi_assoc_limit gave another number. False
    // tells the caller that no word was used, so it must not consume one.
    nx.pmi_assoc_limit = 500;
    return false;
  }
  nx.pmi_assoc_limit = kw_int(v);
  return true;
}

namespace {

void act_xsec_org_adjust(kw_scan& s) {
  if (kw_read_xsec_org_adjust(s)) s.consume();
}

void act_pmi_assoc_limit(kw_scan& s) {
  if (kw_read_pmi_assoc_limit(s)) s.consume();
}

// Mode 3 shares create_facet with the plain create_facet (1) and no_create_facet (0), so the last
// of these keywords decides. Clearing facet_solid_read undoes an earlier facet_solid_read keyword,
// while a later one sets it again.
void read_facets_for_failed_solids() {
  nx.create_facet = 3;
  nx.facet_solid_read = 0;
}

// Depends on keyword order: the field is set only if read_attrs is already 1 when this keyword is
// reached. After `no_read_attrs read_system_attrs` the field is left as it was, and a read_attrs
// further right does not make up for it.
void system_attrs(int& field) {
  if (nx.read_attrs == 1) field = 1;
}

// These rows see a word only when no log switch row has taken it. Several keywords write the same
// field with different values, so the rightmost on the command line wins: `fit_view_as_saved
// fit_view` ends with fit_view 1, the reverse order with 2. upload_TDP also clears ref_set, which
// belongs to group 3, and a later ref_set turns it on again.
constexpr kw_row kNxGroup2[] = {
    {kw_match::any, {"views_hide_child_nodes_on"}, DO(nx.views_hide_child_nodes = 0)},
    {kw_match::any, {"views_hide_child_nodes_off"}, DO(nx.views_hide_child_nodes = 1)},
    {kw_match::any, {"views_hide_child_nodes_auto"}, DO(nx.views_hide_child_nodes = 2)},
    {kw_match::any, {"blank_pmi_numbers"}, DO(nx.blank_pmi_numbers = 1)},
    {kw_match::any, {"upload_TDP"}, DO({
       nx.upload_tdp = 1;
       nx.ref_set = 0;
     })},
    {kw_match::any, {"print_vismask", "print_vismask_on"}, DO(nx.print_vismask = 1)},
    ONOFF("read_arrangements", nx.read_arrangements),
    ONOFF("unique_occ", nx.unique_occ),
    ONOFF("check_leaders", nx.check_leaders),
    ONOFF("calc_dim_extents", nx.calc_dim_extents),
    ONOFF("show_cap", nx.show_cap),
    {kw_match::any, {"show_cap_asis", "show_cap_checkbox"}, DO(nx.show_cap = 2)},
    ONOFF("check_stub", nx.check_stub),
    {kw_match::any, {"read_name", "read_names", "read_name_on", "read_names_on"}, DO(nx.read_name = 1)},
    {kw_match::any, {"no_read_name", "no_read_names", "read_name_off", "read_names_off"}, DO(nx.read_name = 0)},
    ONOFF("read_groups", nx.read_groups),
    ONOFF("read_datum_axis", nx.read_datum_axis),
    ONOFF("read_blank", nx.read_blank),
    {kw_match::any, {"use_instance_colour", "use_instance_color", "use_instance_colour_on", "use_instance_color_on"},
     DO(nx.instance_colour = 1)},
    {kw_match::any, {"use_body_colour", "use_body_color", "use_body_colour_on", "use_body_color_on"},
     DO(nx.instance_colour = 0)},
    {kw_match::any,
     {"no_use_instance_colour", "no_use_instance_color", "use_instance_colour_off", "use_instance_color_off"},
     DO(nx.instance_colour = 0)},
    {kw_match::any,
     {"derive_instance_colour", "derive_instance_color", "derive_instance_colour_on", "derive_instance_color_on"},
     DO(nx.instance_colour = 2)},
    ONOFF("pmi_pcurves", nx.pmi_pcurves),
    ONOFF("basic_leaders", nx.basic_leaders),
    ONOFF("fit_view", nx.fit_view),
    {kw_match::any, {"fit_view_as_saved", "fit_view_as_saved_on"}, DO(nx.fit_view = 2)},
    ONOFF("read_translucency", nx.read_translucency),
    ONOFF("read_views", nx.read_views),
    {kw_match::any, {"xsec_org_adjust", "xsec_org_adjust_on"}, act_xsec_org_adjust},
    {kw_match::any, {"no_xsec_org_adjust", "xsec_org_adjust_off"}, DO(nx.xsec_org_adjust = 0)},
    {kw_match::any, {"pmi_assoc_limit", "pmi_assoc_limit_on"}, act_pmi_assoc_limit},
    {kw_match::any, {"no_pmi_assoc_limit", "pmi_assoc_limit_off"}, DO(nx.pmi_assoc_limit = 32760)},
    ONOFF("pmi_assoc_body_prefer", nx.pmi_assoc_body_prefer),
    ONOFF("trim_section_bodies", nx.trim_section_bodies),
    ONOFF("keep_trim_bodies", nx.keep_trim_bodies),
    ONOFF("read_exploded_views", tess_options.exploded_views),
    ONOFF("create_datum_plane_border", nx.create_datum_plane_border),
    ONOFF("ignore_std_views", nx.ignore_std_views),
    ONOFF("orient_pmi_in_view", nx.orient_pmi_in_view),
    ONOFF("read_empty_parts", nx.read_empty_parts),
    ONOFF("fsol_cgr", nx.fsol_cgr),
    {kw_match::any, {"read_facet", "read_facets", "read_facets_on", "read_facet_on"}, DO(nx.read_facet = 1)},
    {kw_match::any, {"no_read_facet", "no_read_facets", "read_facets_off", "read_facet_off"}, DO(nx.read_facet = 0)},
    {kw_match::any, {"read_facet_all", "read_facets_all", "read_all_facet", "read_all_facets"}, DO(nx.read_facet = 2)},
    {kw_match::any, {"read_all_facet_on", "read_all_facets_on", "read_facets_all_on", "read_facet_all_on"},
     DO(nx.read_facet = 2)},
    {kw_match::any, {"create_facet", "create_facets", "create_facets_on", "create_facet_on"}, DO(nx.create_facet = 1)},
    {kw_match::any,
     {"create_facet_failed_solid", "create_facet_for_failed_solid", "create_facets_failed_solid",
      "create_facet_failed_brep"},
     DO(read_facets_for_failed_solids())},
    {kw_match::any, {"create_facets_failed_solid_on", "create_facet_failed_solid_on"},
     DO(read_facets_for_failed_solids())},
    {kw_match::any, {"no_create_facet", "no_create_facets", "create_facets_off", "create_facet_off"},
     DO(nx.create_facet = 0)},
    ONOFF("facet_solid_read", nx.facet_solid_read),
    {kw_match::any, {"fsol2", "fsol2_on"}, DO(nx.fsol2 = 1)},
    {kw_match::any, {"fsol", "fsol_on"}, DO(nx.fsol2 = 0)},
    ONOFF("part_cleanup", nx.part_cleanup),
    ONOFF("regen_brep", nx.regen_brep),
    {kw_match::any, {"heal_ug_read", "heal_ug_read_on", "heal_nx_read", "heal_nx_read_on"}, DO(nx.heal_nx_read = 1)},
    {kw_match::any, {"no_heal_ug_read", "heal_ug_read_off", "no_heal_nx_read", "heal_nx_read_off"},
     DO(nx.heal_nx_read = 0)},
    {kw_match::any, {"read_attrs", "attr_on", "read_attrs_on"}, DO(nx.read_attrs = 1)},
    {kw_match::any, {"no_read_attrs", "attr_off", "read_attrs_off"}, DO(nx.read_attrs = 0)},
    {kw_match::any, {"read_system_attrs", "attrs_system_on"}, DO(system_attrs(nx.read_system_attrs))},
    {kw_match::any, {"read_null_value_attrs", "attrs_null_value_on"}, DO(system_attrs(nx.read_null_value_attrs))},
    {kw_match::any, {"read_expressions", "expressions_on", "read_expressions_on"}, DO(nx.read_expressions = 1)},
    {kw_match::any, {"no_read_expressions", "expressions_off", "read_expressions_off"}, DO(nx.read_expressions = 0)},
    {kw_match::exact, {"interACTIVE"}, DO(nx.interactive = 1)},
    {kw_match::exact, {"ondemand"}, DO(nx.interactive = 0)},
    {kw_match::any, {"internal"}, DO(nx.internal = 1)},
    {kw_match::two, {"ascii"}, DO(nx.gco_text_form = 1)},
    {kw_match::two, {"binary"}, DO(nx.gco_text_form = 0)},
};

// ---- group 3: port, reference sets, layers ----

}  // namespace

// Like the other kw_read functions, it reports whether a value was there and does not move the
// scan. With no value the port number already set is kept.
bool kw_read_port_no(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("PORT_NO command line argument specified with no value - ignored\n");
    return false;
  }
  nx.port_no = kw_int(v);
  return true;
}

namespace {

void act_port_no(kw_scan& s) {
  if (kw_read_port_no(s)) s.consume();
}

// Takes one word holding names separated by '|' and replaces the whole list with them, so a second
// ref_sets does not add to the first. The word is consumed before it is split, so it is never
// tried as a keyword, even if it yields no names.
void act_ref_sets(kw_scan& s) {
  const char* v = s.next();
  if (!v) {
    kw_say("REF_SETS command line argument specified with no names - ignored\n");
    return;
  }
  s.consume();
  // Only a ref_set that is on at this moment is cancelled. A ref_set keyword further right sets
  // the field to 1 again without passing through this check.
  if (nx.ref_set == 1) {
    kw_say("REF_SET arg disabled ignored\n");
    kw_say("'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n");
    nx.ref_set = 0;
  }
  nx.ref_sets.clear();
  const std::string names = v;
  size_t start = 0;
  // The test is <= so that a '|' at the end is handled: for "A|" start becomes 2, equal to the
  // size, substr(2) gives an empty name and the loop breaks. Empty pieces are dropped, so "A||B"
  // gives A and B.
  while (start <= names.size()) {
    const size_t bar = names.find('|', start);
    const std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!name.empty()) nx.ref_sets.push_back(name);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

// part_layer and vis_layer both store 1 in part_layers, and group 4's all_layers and top_layer
// store 0 and 2 in the same field, so the last of the four families given decides.
constexpr kw_row kGroup3[] = {
    {kw_match::any, {"port_no"}, act_port_no},
    {kw_match::any, {"no_ref_set", "ref_set_off"}, DO(nx.ref_set = 0)},
    {kw_match::any, {"ref_set", "ref_set_on"}, DO(nx.ref_set = 1)},
    {kw_match::any, {"ref_sets", "ref_sets_on"}, act_ref_sets},
    {kw_match::any, {"rddim_diags"}, DO(nx.rddim_diags = 271197)},
    {kw_match::any, {"old_dims"}, DO(nx.old_dims = 30298)},
    ONOFF("use_assy_original_layer", nx.use_assy_original_layer),
    {kw_match::any, {"part_layer", "part_layer_on", "part_layers", "part_layers_on"}, DO(nx.part_layers = 1)},
    {kw_match::any, {"vis_layer", "vis_layer_on", "vis_layers", "vis_layers_on"}, DO(nx.part_layers = 1)},
};

// ---- group 4: layers, PMI, reference-set names, assembly, trimming, solids, tolerances,
// then the REZUR writer ----

void take_ref_set_name(kw_scan& s, std::string& field, const char* missing, const char* too_long) {
  // The caller's field changes only when a name of fitting length is there; otherwise it keeps
  // what an earlier keyword or the reset gave it. The messages are passed as arguments to "%s", so
  // a percent sign in one would not be read as a format.
  const char* v = s.next();
  if (!v) {
    kw_say("%s", missing);
    return;
  }
  // Consumed before the length test, so a name that is too long is used up too and does not come
  // round again as a keyword. 30 characters are accepted, 31 are refused.
  s.consume();
  if (std::strlen(v) > 30)
    kw_say("%s", too_long);
  else
    field = v;
}

// Every PMI mode set through here needs views, so read_views is raised to at least 1 and a higher
// value is left alone. no_read_pmi does not pass through here and so does not lower read_views
// again, and a later no_read_views still clears it.
void read_pmi(int mode) {
  nx.read_pmi = mode;
  if (nx.read_views < 1) nx.read_views = 1;
}

void act_trim_face_surfs_tol(kw_scan& s) {
  const char* w = s.word();
  const char* v = s.next();
  // Set before the value is looked at, so the keyword turns mode 2 on even when its value is
  // missing or refused, and the extension already stored is used. The trim_face_surfs row only
  // raises 0 to 1, so it does not lower this mode.
  ps_reader_options.face_trim_mode = 2;
  if (!v) {
    kw_say("Warning - %s option specified but no value supplied, default %f assumed\n", w,
           ps_reader_options.face_trim_extension);
    return;
  }
  const double x = kw_real(v);
  // Written as !(x > 0) so that a NaN is refused along with zero and negative numbers. A refused
  // word is not consumed, and the walk tries it next as a keyword of its own.
  if (!(x > 0)) {
    kw_say("Error - %s value invalid - %s, default %f assumed\n", w, v, ps_reader_options.face_trim_extension);
    return;
  }
  ps_reader_options.face_trim_extension = x;
  s.consume();
}

// Three outcomes: no value leaves the setting as it was, a word that is no number or is negative
// stores -1.0 for off, and zero or more is stored as the extension. Zero is valid here, unlike in
// act_trim_face_surfs_tol. Only an accepted value is consumed.
void act_trim_infinite_surfs_tol(kw_scan& s) {
  const char* w = s.word();
  const char* v = s.next();
  if (!v) {
    kw_say("Error - %s option specified but no value supplied\n", w);
    return;
  }
  double x = 0;
  if (!kw_is_real(v, &x) || x < 0) {
    kw_say("Error - %s value invalid - %s, infinite surface trimming switched OFF\n", w, v);
    ps_reader_options.infinite_trim_extension = -1.0;
    return;
  }
  ps_reader_options.infinite_trim_extension = x;
  s.consume();
}

// A missing value sets read_status as well as printing the error, while an invalid one only prints
// and keeps the earlier tolerance. The parse goes on in both cases and parse_options_ug4x still
// returns 0, so a caller has to look at run_status to notice the first.
void act_surf_tol(kw_scan& s) {
  const char* w = s.word();
  const char* v = s.next();
  if (!v) {
    kw_say("Error - %s option specified but no value supplied\n", w);
    run_status.read_status = 1;
    return;
  }
  const double x = kw_real(v);
  if (!(x > 0)) {
    kw_say("Error - %s value invalid - %s\n", w, v);
    return;
  }
  ps_reader_options.surface_fit_tol = x;
  // Records that the tolerance came from a keyword, which the number alone cannot show when it
  // equals the default.
  ps_reader_options.surface_fit_tol_set = true;
  s.consume();
}

void act_simplify_rezur(kw_scan& s) {
  // The mode is set first and stays set when the tolerance is missing or refused, so those paths
  // leave simplification requested with the tolerance it had before.
  rezur_write_options.simplify_rezur_mode = 240895;
  const char* v = s.next();
  if (!v) {
    screen_message("Simplify option specified but no tolerance supplied\n");
    run_status.read_status = 1;
    return;
  }
  const double x = kw_real(v);
  if (!(x > 0)) {
    screen_message("Tolerance value invalid - %s\n", v);
    return;
  }
  rezur_write_options.simplify_rezur_tol = x;
  s.consume();
}

rezur_write_options_rec& rw = rezur_write_options;

// The order of rows matters beyond matching: rezur_writer_rows cuts the table at the row whose
// first spelling is c4simplify. A row added below that point is also handed to lumbra, and one
// added above it goes out through nx_reader_keyword_rows4. ditto and noditto set a writer option
// but stand above the cut, so they belong to the NX part.
constexpr kw_row kGroup4[] = {
    {kw_match::any, {"all_layers", "all_layers_on", "all_layer", "all_layer_on"}, DO(nx.part_layers = 0)},
    {kw_match::any, {"top_layer", "top_layer_on"}, DO(nx.part_layers = 2)},
    ONOFF("use_pmi_text_angle", nx.use_pmi_text_angle),
    ONOFF("read_jt_parts", nx.read_jt_parts),
    {kw_match::any, {"publish_for_disclosure_views", "publish_for_disclosure_views_on", "pfd_views", "pfd_views_on"},
     DO(nx.publish_pfd_views = 1)},
    {kw_match::any,
     {"publish_for_disclosure_views_filter", "publish_for_disclosure_views_filter_on", "pfd_views_filter",
      "pfd_views_filter_on"},
     DO({
       nx.publish_pfd_filter = 1;
       nx.publish_pfd_views = 1;
     })},
    {kw_match::any, {"tag_solids", "tag_solids_on"}, DO(nx.tag_solids = 1)},
    {kw_match::any, {"read_pmi", "read_pmi_on"}, DO(read_pmi(1))},
    {kw_match::any, {"read_gdt", "read_gdt_on"}, DO(read_pmi(2))},
    {kw_match::any, {"read_pmi_2", "read_semantic_pmi"}, DO({
       read_pmi(2);
       write_options.write_stroked_pmi = 0;
       write_options.preprocess_pmi = 0;
       write_options.stroke_pmi = 0;
     })},
    {kw_match::any, {"read_linked_pmi", "read_linked_pmi_on"}, DO(read_pmi(3))},
    {kw_match::any, {"no_read_pmi", "read_pmi_off"}, DO(nx.read_pmi = 0)},
    {kw_match::any, {"read_assy_pmi", "read_assy_pmi_on", "read_subassy_pmi", "read_subassy_pmi_on"},
     DO(nx.read_assy_pmi = 1)},
    {kw_match::any, {"no_read_assy_pmi", "read_assy_pmi_off", "no_read_subassy_pmi", "read_subassy_pmi_off"},
     DO(nx.read_assy_pmi = 0)},
    {kw_match::any, {"no_pmi_assoc", "pmi_assoc_off"}, DO(nx.pmi_assoc = 0)},
    {kw_match::any, {"pmi_assoc", "pmi_assoc_on"}, DO(nx.pmi_assoc = 1)},
    {kw_match::any, {"pmi_assoc_all", "pmi_assoc_all_on"}, DO(nx.pmi_assoc = 2)},
    {kw_match::any, {"read_lay_cat", "read_lay_cat_on"}, DO(nx.read_lay_cat = 1)},
    {kw_match::any, {"noread_lay_cat", "no_read_lay_cat", "read_lay_cat_off"}, DO(nx.read_lay_cat = 0)},
    {kw_match::any, {"read_3d_ann", "read_3d_ann_on"}, DO(nx.read_3d_ann = 1)},
    {kw_match::any, {"noread_3d_ann", "no_read_3d_ann", "read_3d_ann_off"}, DO(nx.read_3d_ann = 0)},
    {kw_match::any, {"ref_set_part_name", "ref_set_part_name_on"}, DO(nx.ref_set_part_name = 1)},
    {kw_match::any, {"noref_set_part_name", "no_ref_set_part_name", "ref_set_part_name_off"},
     DO(nx.ref_set_part_name = 0)},
    {kw_match::any, {"single_ref_set", "single_ref_set_on"},
     DO(take_ref_set_name(s, nx.single_ref_set,
                          "Error - Single reference set option specified but no ref set supplied\n",
                          "Error - Single reference set name more than 30 characters\n"))},
    {kw_match::any, {"facet_ref_set", "facet_ref_set_on"},
     DO(take_ref_set_name(s, nx.facet_ref_set,
                          "Error - FACET replacement reference set option specified but no ref set supplied\n",
                          "Error - FACET replacement reference set name more than 30 characters\n"))},
    {kw_match::any, {"force_ref_set", "force_ref_set_on"},
     DO(take_ref_set_name(s, nx.force_ref_set,
                          "Error - FORCE reference set option specified but no ref set supplied\n",
                          "Error - FORCE reference set name more than 30 characters\n"))},
    {kw_match::two, {"ugdiags"}, DO(nx.ugdiags = 1)},
    {kw_match::two, {"ditto"}, DO(rw.ditto_mode = 1)},
    {kw_match::two, {"noditto"}, DO(rw.ditto_mode = 0)},
    {kw_match::any, {"trim_face_surfs_tol"}, act_trim_face_surfs_tol},
    {kw_match::any, {"trim_infinite_surfs_tol"}, act_trim_infinite_surfs_tol},
    {kw_match::two, {"trim_face_surfs"}, DO({
       if (ps_reader_options.face_trim_mode == 0) ps_reader_options.face_trim_mode = 1;
     })},
    {kw_match::two, {"no_trim_face_surfs"}, DO(ps_reader_options.face_trim_mode = 0)},
    {kw_match::two, {"read_nurbs"}, DO(ps_reader_options.read_nurbs_mode = 1)},
    {kw_match::two, {"no_read_nurbs", "read_native_surfaces"}, DO(ps_reader_options.read_nurbs_mode = 0)},
    {kw_match::two, {"no_mergen"}, DO(ps_bridge_options.mergen = 0)},
    {kw_match::two, {"prepsol"}, DO(nx.prepsol_mode = 1)},
    {kw_match::two, {"liteprep"}, DO(nx.prepsol_mode = 2)},
    {kw_match::two, {"noprep"}, DO(nx.prepsol_mode = 0)},
    {kw_match::two, {"rd_native_edge"}, DO(ps_reader_options.native_edge_mode = 1)},
    {kw_match::two, {"no_rd_native_edge"}, DO(ps_reader_options.native_edge_mode = 0)},
    {kw_match::two, {"checksol"}, DO(nx.checksol = 1)},
    {kw_match::two, {"nochecksol"}, DO(nx.checksol = 0)},
    {kw_match::two, {"surf_tol", "surftol"}, act_surf_tol},
    {kw_match::two, {"read_diags"}, DO(ps_reader_options.read_trace = 1)},
    {kw_match::two, {"jt_read_diags"}, DO(ps_reader_options.jt_read_diagnostics = 1)},
    {kw_match::two, {"c4simplify", "simplify", "simplify_rezur"}, act_simplify_rezur},
    {kw_match::two, {"split_brep", "split_brep_faces"}, DO(rw.split_brep_mode = 220995)},
    {kw_match::two, {"single"}, DO(rw.c4x_precision = 1)},
    {kw_match::two, {"asd"}, DO(rw.c4x_asd = 1)},
    {kw_match::two, {"rezur5"}, DO(rw.c4x_rezur5 = 70296)},
    {kw_match::two, {"binstruct"}, DO(rw.c4x_text_struct = 0)},
    {kw_match::two, {"textstruct"}, DO(rw.c4x_text_struct = 1)},
    {kw_match::prefix, {"ps_attr"}, DO(rw.c4x_ps_attr = 1)},
    {kw_match::prefix, {"vprop"}, DO(rw.c4x_vprop = 1)},
    {kw_match::prefix, {"wilkum", "instance_only"}, DO(rw.c4x_instance_attrs = 1)},
    {kw_match::prefix, {"absolute"}, DO(rw.c4x_absolute = 1)},
    {kw_match::prefix, {"norefit2d"}, DO(rw.c4x_norefit2d = 141196)},
    {kw_match::prefix, {"prep_sols"}, DO(rw.c4x_prep_sols = 80102)},
    {kw_match::prefix, {"ref_assy_write"}, DO(rw.c4x_ref_assy_write = 1)},
    {kw_match::prefix, {"no_ext_strip"}, DO(rw.c4x_strip_ext = 0)},
};

#undef ONOFF
#undef DO

// The REZUR writer's rows of group 4 (from c4simplify on), which lumbra reads too.
std::span<const kw_row> rezur_writer_rows() {
  // The span points into a table with static storage, so callers may keep it. The cut is found by
  // name and not by index, which lets rows be added above it without a change here.
  const std::span<const kw_row> all = kGroup4;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].names[0] && std::strcmp(all[i].names[0], "c4simplify") == 0) return all.subspan(i);
  // Without a c4simplify row the writer part is empty, and nx_reader_keyword_rows4 then returns
  // the whole of group 4.
  return {};
}

// The first row of the rows that takes the word at s.c; 1 when one did.
bool first_match(std::span<const kw_row> rows, kw_scan& s, const kw_row& (*form)(const kw_row&) = nullptr) {
  // Each row is run as a group of its own, which leaves room for form to swap a row just before it
  // is tried. group1_row uses this to put mavrin's progress bar rows in place of the common ones
  // without copying the table. A null form runs the rows as they are.
  for (const kw_row& row : rows) {
    const kw_group one{std::span<const kw_row>(form ? &form(row) : &row, 1), kw_group_mode::first_match};
    if (kw_run_group(one, s)) return true;
  }
  return false;
}

// The log switches: the common group 2's rows before the REZUR reader's.
std::span<const kw_row> log_switch_rows() {
  // Counts the rows ahead of the one named c4x_debug. If no row has that name, n reaches the size
  // and the whole of common group 2 is returned; the size test comes first so that the index stays
  // in range.
  size_t n = 0;
  while (n < kw_group2.size() && !(kw_group2[n].names[0] && std::strcmp(kw_group2[n].names[0], "c4x_debug") == 0)) ++n;
  return kw_group2.first(n);
}

}  // namespace

std::span<const kw_row> rezur_writer_keyword_rows() { return rezur_writer_rows(); }
std::span<const kw_row> log_switch_keyword_rows() { return log_switch_rows(); }
std::span<const kw_row> nx_reader_keyword_rows2() { return kNxGroup2; }
std::span<const kw_row> nx_reader_keyword_rows3() { return kGroup3; }
// The complement of rezur_writer_keyword_rows: the two spans together cover group 4 once, with no
// row in both.
std::span<const kw_row> nx_reader_keyword_rows4() {
  const std::span<const kw_row> all = kGroup4;
  return all.first(all.size() - rezur_writer_rows().size());
}

// The part of the reset that does not touch the Parasolid reader's record itself;
// reset_options_ug4x adds that.
void reset_options_for_rezur_writer() {
  // The working-folder prefix of assembly node names is the one option the parser leaves
  // as it was.
  const int absolute = rezur_write_options.c4x_absolute;
  reset_options();
  rezur_write_options.c4x_absolute = absolute;
  // These assignments have to follow reset_options, which would otherwise put its own defaults
  // over them.
  write_options.concat_assy = 1;
  progress_log.section = 0;
}

namespace {

// The keywords from argv[3] on, left to right, without a reset.
void walk_keywords_ug4x(int argc, char** argv, std::string& mask_file_name) {
  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  s.mask_file_name = &mask_file_name;
  const std::span<const kw_row> log_rows = log_switch_rows();
  // The loop has no step of its own: p moves at the end of the body, past the keyword and any
  // value it took. With argc 3 there are no keywords and the body never runs.
  for (int p = 3; p < argc;) {
    int last = p;
    // Every group looks at the argument itself; a value one of them took is skipped.
    auto group = [&](auto&& run) {
      if (!argv[p]) return;
      // Puts the scan back on the keyword for each group. The common parser lets c run on, so its
      // later groups can test a value as a keyword; here they see the keyword again and not its
      // value.
      s.c = p;
      run();
      // Keeps the furthest position reached, since a later group that takes nothing ends at p. For
      // `ref_sets A|B read_views` from 3, group 3 moves to 4, group 4 ends at 3, last stays 4 and
      // the walk goes on at 5 with read_views.
      last = std::max(last, s.c);
    };
    group([&] { first_match(kw_group1, s, group1_row); });
    group([&] {
      // The log switches and the NX switches count as one group, so an NX row is tried only when
      // no log row took the word.
      if (!first_match(log_rows, s)) first_match(kNxGroup2, s);
    });
    group([&] { first_match(kGroup3, s); });
    group([&] { first_match(kGroup4, s); });
    p = last + 1;
  }
  // Copied on each walk, whether or not a mask keyword was found. When the caller has not emptied
  // the string, as in parse_entries_ug4x, the name it came in with is what run_options gets.
  run_options.mask_file_name = mask_file_name;
}

}  // namespace

void reset_options_ug4x() {
  reset_options_for_rezur_writer();
  // A fresh record drops whatever an earlier parse in the same process left, including the
  // surface_fit_tol_set mark.
  ps_reader_options = ps_reader_options_rec{};
}

int parse_options_ug4x(int argc, char** argv, std::string& mask_file_name) {
  // Tested before anything is cleared, so a refused call leaves the caller's mask name and the
  // options untouched.
  if (argc < 3 || !argv) {
    kw_say("  Usage - mavrin UG-FILE 4x-partname \n");
    return 1;
  }
  mask_file_name.clear();
  reset_options_ug4x();
  walk_keywords_ug4x(argc, argv, mask_file_name);
  return 0;
}

void parse_entries_ug4x(const std::vector<std::string>& entries, int file_entries,
                        std::string& mask_file_name) {
  const int n = static_cast<int>(entries.size());
  // A count outside 0 to n is treated as no file entries, and the first two entries are then taken
  // as the names.
  if (file_entries < 0 || file_entries > n) file_entries = 0;
  // The walk takes positions 1 and 2 as the two names: they go first, the file's
  // keywords after them and before the command line's own.
  std::vector<std::string> words;
  words.reserve(entries.size() + 1);
  // An empty word takes the place of the program name, so that the two names land at 1 and 2 and
  // the keywords start at 3, where the walk begins.
  words.emplace_back("");
  // With file_entries 2 and entries f1 f2 in out k1, the words become "", in, out, f1, f2, k1. k1
  // is read last and so overrides f1 or f2 where they set the same field.
  for (int i = file_entries; i < file_entries + 2 && i < n; ++i) words.push_back(entries[i]);
  for (int i = 0; i < file_entries; ++i) words.push_back(entries[i]);
  for (int i = file_entries + 2; i < n; ++i) words.push_back(entries[i]);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into the strings held by words, so words must be complete by now: adding to
  // it later could move the strings and leave argv dangling.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Fewer than two names means there is nothing to walk; the options and the mask name stay as
  // they were.
  if (words.size() < 3) return;
  walk_keywords_ug4x(static_cast<int>(words.size()), argv.data(), mask_file_name);
}
