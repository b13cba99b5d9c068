// The entity report: the counting pass, the table on the screen and in the run log, and
// the steps that follow it.
#include "gco/entity_report.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/check_services.h"
#include "gco/entity_header.h"
#include "gco/entity_report_parts.h"
#include "gco/listings.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"

// An empty name means that no HTML table is written.
std::string entity_table_html_file;
// Recounted from 0 by each report, so it describes the block as the latest report found it.
int surface_solid_count = 0;

namespace {

// The enumerators index both kRows and the counts, and their order is the order of the printed
// table. A new row has to go in at the same position here and in kRows, before R_COUNT.
enum row_index {
  R_POINTS,
  R_ARCS,
  R_CONICS,
  R_LINES,
  R_STRINGS,
  R_CURVES,
  R_SURFACES,
  R_CONES,
  R_CYLINDERS,
  R_SPHERES,
  R_TORUS,
  R_SREVS,
  R_TCYLS,
  R_RSURFS,
  R_PLANES,
  R_CST,
  R_FACES,
  R_EDGES,
  R_VERTICES,
  R_BSOLIDS,
  R_FSOLIDS,
  R_FSOLIDS2,
  R_PRIMITIVES,
  R_CSG,
  R_OPEN,
  R_AXIS,
  R_DETAILS,
  R_DITTOS,
  R_DRAWINGS,
  R_VIEWS,
  R_DIMENSIONS,
  R_TEXTS,
  R_SYMBOLS,
  R_GDT,
  R_ROUGHNESS,
  R_DATUM,
  R_XHATCH,
  R_ANALYSES,
  R_SKETCHES,
  R_CONSTRAINTS,
  R_EXPRESSIONS,
  R_COMP_CRVS,
  R_GROUPS,
  R_VIEWS_3D,
  R_MATERIALS,
  R_COUNT
};

// How a row shows its counts: all three, total twice, or the total alone.
enum row_form { FORM_FULL, FORM_TOTAL_TWICE, FORM_TOTAL_ONLY };

struct row_def {
  const char* name;      // screen and HTML
  const char* log_name;  // run log (one name is spelt differently there)
  row_form form;
};

// Nothing ties an entry to its enumerator except position: an entry in the wrong place puts a
// count under the wrong name, and one too few leaves a null name at the end.
const row_def kRows[R_COUNT] = {
    {"Points", "Points", FORM_FULL},
    {"Arcs", "Arcs", FORM_FULL},
    {"Conics", "Conics", FORM_FULL},
    {"Lines", "Lines", FORM_FULL},
    {"Strings", "Strings", FORM_FULL},
    {"Curves", "Curves", FORM_FULL},
    {"Surfaces", "Surfaces", FORM_FULL},
    {"Cones", "Cones", FORM_FULL},
    {"Cylinders", "Cylinders", FORM_FULL},
    {"Spheres", "Spheres", FORM_FULL},
    {"Torus", "Torus", FORM_FULL},
    {"Srevs", "Srevs", FORM_FULL},
    {"Tcyls", "Tcyls", FORM_FULL},
    {"Rsurfs", "Rsurfs", FORM_FULL},
    {"Planes", "Planes", FORM_FULL},
    {"CST", "CST", FORM_TOTAL_TWICE},
    {"Faces", "Faces", FORM_FULL},
    {"Edges", "Edges", FORM_FULL},
    {"Vertices", "Vertices", FORM_FULL},
    {"Bsolids", "Bsolids", FORM_FULL},
    {"Fsolids", "Fsolids", FORM_FULL},
    {"Fsolids2", "Fsolids2", FORM_FULL},
    {"Primitives", "Primitives", FORM_FULL},
    {"CSG Solids", "CSG Solids", FORM_FULL},
    {"Open solids", "Open solids", FORM_FULL},
    {"Axis systems", "Axis systems", FORM_FULL},
    {"Details", "Details", FORM_TOTAL_ONLY},
    {"Dittos", "Dittos", FORM_FULL},
    {"Drawings", "Drawings", FORM_TOTAL_TWICE},
    {"Views", "Views", FORM_TOTAL_TWICE},
    {"Dimensions", "Dimensions", FORM_FULL},
    {"Texts", "Texts", FORM_FULL},
    {"Symbols", "Symbols", FORM_FULL},
    {"GDT", "GDT", FORM_FULL},
    {"Roughness", "Rougnness", FORM_FULL},
    {"Datum", "Datum", FORM_FULL},
    {"Cross Hatch", "Cross Hatch", FORM_TOTAL_TWICE},
    {"Analyses", "Analyses", FORM_TOTAL_TWICE},
    {"Sketches", "Sketches", FORM_FULL},
    {"Constraints", "Constraints", FORM_FULL},
    {"Expressions", "Expressions", FORM_FULL},
    {"Comp_crvs", "Comp_crvs", FORM_FULL},
    {"Groups", "Groups", FORM_FULL},
    {"3D Views", "3D Views", FORM_FULL},
    {"Materials", "Materials", FORM_FULL},
};

// The standalone figure is not stored; it is worked out as total minus sub where it is printed.
struct row_count {
  int total = 0;
  int sub = 0;
};

// Facetted solids that carry this integer attribute are left out of the report.
constexpr int32_t kHiddenFsolCode = 40003;
constexpr const char* kClosingRule = "  -----------  -------  ----------  -----------\n";
constexpr const char* kListingRule = "      +----------------------------------+\n";

// Keeps the bill of materials to one listing until reset_entity_report_state is called, however
// many reports are made in between.
bool bom_done = false;

// Checks the leading type code before casting, for a slot that the caller already has in hand.
template <typename T>
const T* record_as(const gco_slot& s, int type) {
  if (!s.record || *static_cast<const int32_t*>(s.record) != type) return nullptr;
  return static_cast<const T*>(s.record);
}

bool has_int_attribute(const gco_slot& s, int32_t code) {
  if (!s.attrs || !s.attrs->items) return false;
  // Both the code and the integer kind must match; an attribute with the same code but another
  // kind does not count.
  for (int i = 0; i < s.attrs->count; ++i)
    if (s.attrs->items[i].code == code && s.attrs->items[i].kind == 'i') return true;
  return false;
}

// The row of a type-37 annotation by its kind (dim_type; its sub_type is only the variant
// within the kind); -1 for none.
int dimension2_row(int dim_type) {
  // Kinds from 0 upwards all find a row in the tests below, so -1 is left for negative kinds. For
  // example, 16 and 24 are dimensions, 14 is roughness, and 25 is a symbol through the open-ended
  // last range.
  if ((dim_type >= 0 && dim_type <= 8) || dim_type == 16 || dim_type == 24) return R_DIMENSIONS;
  if (dim_type == 9 || dim_type == 23) return R_TEXTS;
  if (dim_type == 13 || dim_type == 15 || (dim_type >= 17 && dim_type <= 22) || dim_type > 24)
    return R_SYMBOLS;
  if (dim_type == 10) return R_GDT;
  if (dim_type == 14) return R_ROUGHNESS;
  if (dim_type == 11 || dim_type == 12) return R_DATUM;
  return -1;
}

// The row of a slot; -1 when the slot is not counted. *total_only: counted in the total
// alone (type-11 dimensions, type-4 texts).
int row_of(const gco_slot& s, int type, bool* total_only) {
  *total_only = false;
  switch (type) {
    case GCO_POINT:
      return R_POINTS;
    case GCO_CONIC: {
      const gco::conic* c = record_as<gco::conic>(s, GCO_CONIC);
      // A conic is an arc only if its record can be read and says so; otherwise it is counted
      // under Conics.
      return c && c->type == 'a' ? R_ARCS : R_CONICS;
    }
    case GCO_STRING: {
      const gco::string* st = record_as<gco::string>(s, GCO_STRING);
      // One section of two points makes a line, so a single section of three points is a string.
      const bool line = st && st->nsections == 1 && st->sections && st->sections[0].npoints == 2;
      return line ? R_LINES : R_STRINGS;
    }
    case GCO_PCURVE:
      return R_CURVES;
    case GCO_PSURFACE:
      return R_SURFACES;
    case GCO_CONE:
      return R_CONES;
    case GCO_CYLINDER:
      return R_CYLINDERS;
    case GCO_SPHERE:
      return R_SPHERES;
    case GCO_TORUS:
      return R_TORUS;
    case GCO_SREVOLUTION:
      return R_SREVS;
    case GCO_TCYLINDER:
      return R_TCYLS;
    case GCO_RSURFACE:
      return R_RSURFS;
    case GCO_PLANE:
      return R_PLANES;
    case GCO_CST:
      return R_CST;
    case GCO_FACE:
      return R_FACES;
    case GCO_EDGE:
      return R_EDGES;
    case GCO_VERTEX:
      return R_VERTICES;
    case GCO_BSOLID:
      return R_BSOLIDS;
    case GCO_FSOL:
      // The result -1 makes report skip the solid completely: it is neither counted nor listed,
      // and it gets no colour.
      return has_int_attribute(s, kHiddenFsolCode) ? -1 : R_FSOLIDS;
    case GCO_FSOL2:
      return R_FSOLIDS2;
    case GCO_PSOL:
      return R_PRIMITIVES;
    case GCO_CSOL:
      return R_CSG;
    case GCO_OSOLID:
      return R_OPEN;
    case GCO_ESPACE:
      return R_AXIS;
    case GCO_DETAIL:
      return R_DETAILS;
    case GCO_DITTO:
      return R_DITTOS;
    case GCO_DRAWING:
      return R_DRAWINGS;
    case GCO_VIEW:
      return R_VIEWS;
    case GCO_DIMENSION:
      *total_only = true;
      return R_DIMENSIONS;
    case GCO_TEXT:
      *total_only = true;
      return R_TEXTS;
    case GCO_DIMENSION2: {
      const gco::dimension2* d = record_as<gco::dimension2>(s, GCO_DIMENSION2);
      // Without a readable record the kind is unknown, and the annotation is not counted.
      return d ? dimension2_row(d->dim_type) : -1;
    }
    case GCO_XHATCH:
      return R_XHATCH;
    case GCO_ANALYSIS:
      return R_ANALYSES;
    case GCO_SKETCH:
      return R_SKETCHES;
    case GCO_CONSTRAINT:
      return R_CONSTRAINTS;
    case GCO_EXPRESSION:
      return R_EXPRESSIONS;
    case GCO_COMP_CRV:
      return R_COMP_CRVS;
    case GCO_GROUP:
      return R_GROUPS;
    case GCO_VIEW_3D:
      return R_VIEWS_3D;
    case GCO_MATERIAL:
      return R_MATERIALS;
    default:
      return -1;
  }
}

// Tested before the row lookup in report, so a type without a table row can still raise the count
// and keep the block from being taken as empty.
bool counts_for_surface_solid(int type) {
  return (type >= 7 && type <= 10) || (type >= 26 && type <= 34) || type == 47;
}

// The text of one table row under the given name.
std::string row_text(const row_def& d, const char* name, const row_count& c) {
  // With total 10 and sub 4 the row shows 10, 6 and 4. With sub 0 the third figure is left off,
  // and with sub 10 the middle column stays blank. The two special forms are handled first, since
  // they ignore this split.
  const int standalone = c.total - c.sub;
  char line[128];
  if (d.form == FORM_TOTAL_ONLY)
    std::snprintf(line, sizeof line, "  %-14s%-8d\n", name, c.total);
  else if (d.form == FORM_TOTAL_TWICE)
    std::snprintf(line, sizeof line, "  %-14s%-8d %-8d\n", name, c.total, c.total);
  else if (c.sub == 0)
    std::snprintf(line, sizeof line, "  %-14s%-8d %-8d\n", name, c.total, standalone);
  else if (standalone == 0)
    std::snprintf(line, sizeof line, "  %-14s%-8d             %-8d\n", name, c.total, c.sub);
  else
    std::snprintf(line, sizeof line, "  %-14s%-8d %-8d    %-8d\n", name, c.total, standalone,
                  c.sub);
  return line;
}

// One table row on the screen and in the log.
void print_row(int r, const row_count& c) {
  // The finished row is passed as an argument to "%s", so that a percent sign in it would not be
  // read as a format. The screen and the log differ only in the name used.
  screen_message("%s", row_text(kRows[r], kRows[r].name, c).c_str());
  progress_list("%s", row_text(kRows[r], kRows[r].log_name, c).c_str());
}

// The style sheet of the HTML table: the file QV_HTML_DATA_CSS_STYLE names (quotes
// around the name removed), else the built-in one.
void put_html_style(FILE* f) {
  // An empty result from read_css_style selects the built-in style, whose class name matches the
  // table written by write_html_table.
  const std::string css = read_css_style();
  if (!css.empty()) {
    std::fputs(css.c_str(), f);
    return;
  }
  std::fputs("<style type=\"text/css\">\n", f);
  std::fputs("table.corvane1 {background-color:transparent;border-collapse:collapse;width:100%;}\n",
             f);
  std::fputs(
      "table.corvane1 th, table.corvane1 td {text-align:center;border:2px solid black;"
      "padding:1px;}\n",
      f);
  std::fputs("</style>\n", f);
}

void write_html_table(const std::vector<row_count>& rows) {
  if (entity_table_html_file.empty()) return;
  // Written beside its name and renamed over it when whole.
  replacement_file beside;
  // A failed open leaves f null; it is reported and the report goes on without the HTML table.
  FILE* f = open_replacement_file(entity_table_html_file.c_str(), &beside) == 0 ? beside.file : nullptr;
  if (!f) {
    progress_error("Error - cannot create the entity table file %s\n",
                   entity_table_html_file.c_str());
    return;
  }
  put_html_style(f);
  std::fputs("<table class=\"corvane1\">\n", f);
  std::fputs("<tr>\n", f);
  std::fputs("<th>Type       </th><th>Total      </th><th>Standalone </th><th>Subordinate</th>\n",
             f);
  std::fputs("</tr>\n", f);
  for (int r = 0; r < R_COUNT; ++r) {
    const row_count& c = rows[(size_t)r];
    if (c.total <= 0) continue;
    // The other two forms pass 0 as standalone, which print_html_entity_row shows as a dash, and
    // the total goes into the last column. Five drawings come out as 5, -, 5.
    if (kRows[r].form == FORM_FULL)
      print_html_entity_row(f, kRows[r].name, c.total, c.total - c.sub, c.sub);
    else
      print_html_entity_row(f, kRows[r].name, c.total, 0, c.total);
  }
  std::fputs("</table>\n", f);
  // The table takes its final name only here, after the last tag is written, so this step must
  // stay at the end.
  if (commit_replacement_file(&beside) != 0)
    progress_error("Error - cannot create the entity table file %s\n", entity_table_html_file.c_str());
}

// The opening and closing qv_entities elements are both written under this one test, which keeps
// them paired.
bool xml_entities() { return progress_log.xml && progress_log.listents && progress_log.file; }

// Releases the entities of a block whose count is about to become 0, so the block free,
// which walks the slots below the count, does not lose them.
void release_uncounted(gco_block* block) {
  // The variable's presence is what counts; even an empty value keeps the entities.
  if (std::getenv("QV_DONT_FREE_BLOCK")) return;
  // Bounded by the capacity as well as the count, so a count larger than the slot array does not
  // lead past its end.
  for (int i = 0; i < block->count && i < block->capacity; ++i) delete_gco_entity(block->slots, i);
}

// Declared ahead because report calls it and it calls report again after a simplification.
void run_follow_on_steps(gco_block* block);

// One pass over the slots counts, gathers the listing ids and check points and applies the colour.
// The table, its listings and the closing lines are then printed from what was gathered, and the
// follow-on steps run last. The return value is 0, or -1 for a block with a negative count.
int report(gco_block* block) {
  const int level = list_entities_level();
  // Level 0 switches off both the gathering of check points and their summary at the end.
  const int check_level = brep_options.surf_check ? brep_options.surf_check_diags : 0;
  // Makes room first, so the view is counted with the rest.
  add_visibility_state_view(block);

  std::vector<row_count> rows(R_COUNT);
  entity_report::listing_lists lists;
  std::vector<entity_report::solid_points> check_table;
  surface_solid_count = 0;
  // The count is limited to the capacity, and a block without slots gives 0. A negative count
  // makes the loop below do nothing and is reported further down.
  const int n =
      block->slots ? (block->count < block->capacity ? block->count : block->capacity) : 0;
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    // Slots with a negative id or no header are not entities and are passed over.
    if (s.id < 0 || !s.header) continue;
    const int type = (signed char)s.header->type;
    if (counts_for_surface_solid(type)) ++surface_solid_count;
    bool total_only = false;
    const int r = row_of(s, type, &total_only);
    // Everything below this line applies to counted entities only, including the colour change.
    if (r < 0) continue;
    ++rows[(size_t)r].total;
    // Entities marked total_only keep out of the subordinate figure even if flagged 'g', so they
    // show up as standalone.
    if (!total_only && s.header->subordinate == 'g') ++rows[(size_t)r].sub;
    if (level > 0) {
      // The slot index serves as the id in these lists, and the type is kept beside it because the
      // listing functions share one list and pick their entries by type.
      if (type == GCO_BSOLID || type == GCO_OSOLID || type == GCO_FSOL || type == GCO_PSOL ||
          type == GCO_CSOL || type == GCO_FSOL2)
        lists.solids.push_back({type, i});
      if (type == GCO_DITTO) lists.dittos.push_back(i);
    }
    if (type == GCO_FACE && check_level > 0)
      entity_report::collect_face_check_points(block, i, check_level, check_table);
    // The row has been chosen by now, so changing colours here cannot affect the counts.
    if (write_options.entity_colour[0] >= 0) apply_entity_colour(block, i);
  }

  screen_message(" \n");
  // A read error takes precedence: if there are warnings too, only the error line is shown.
  if (run_status.read_status == 1)
    screen_message("  Read errors found - see progress file\n \n");
  else if (run_status.read_warning > 0)
    screen_message("  Read Warnings found - see progress file\n \n");
  const char* heading[] = {"  List of entities :-\n", "  -----------------------\n",
                           "  Type         Total    Standalone  Subordinate\n", kClosingRule};
  for (const char* line : heading) screen_message("%s", line);
  // In XML mode the text heading is left out of the log, and the opening element takes its place
  // if entity listing is on.
  if (!progress_log.xml) {
    progress_list(" \n");
    for (const char* line : heading) progress_list("%s", line);
  } else if (xml_entities()) {
    std::fputs("<qv_entities Description=\"List of entities\">\n", progress_log.file);
    std::fflush(progress_log.file);
  }

  write_html_table(rows);

  bool any = false;
  for (int r = 0; r < R_COUNT; ++r) {
    const row_count& c = rows[(size_t)r];
    if (c.total <= 0) continue;
    any = true;
    print_row(r, c);
    if (level <= 0) continue;
    // Puts a rule above and below the listing and a blank line after it, so the cases below only
    // name the function to run.
    auto listing = [&](auto&& body) {
      entity_report::both(kListingRule);
      body();
      entity_report::both(kListingRule);
      entity_report::both("\n");
    };
    switch (r) {
      case R_BSOLIDS:
        listing([&] { entity_report::list_brep_solids(block, lists, GCO_BSOLID, level); });
        break;
      case R_OPEN:
        listing([&] { entity_report::list_brep_solids(block, lists, GCO_OSOLID, level); });
        break;
      case R_FSOLIDS:
        listing([&] { entity_report::list_facetted_solids(block, lists, GCO_FSOL, level); });
        break;
      case R_FSOLIDS2:
        listing([&] { entity_report::list_facetted_solids(block, lists, GCO_FSOL2, level); });
        break;
      case R_PRIMITIVES:
        listing([&] { entity_report::list_primitive_solids(block, lists, level); });
        break;
      case R_CSG:
        listing([&] { entity_report::list_csg_solids(block, lists, level); });
        break;
      case R_DITTOS:
        listing([&] { entity_report::list_dittos(block, lists, level); });
        break;
      default:
        break;
    }
  }

  int result = 0;
  // A negative count is an error in the read, not an empty model, so it is tested first. The
  // closing lines and the follow-on steps still run.
  if (block->count < 0) {
    screen_message("  Error in reading model\n");
    progress_list("  Error in reading model\n");
    result = -1;
  } else if (!any && surface_solid_count == 0) {
    progress_list("No entities found\n");
    screen_message("  No entities found\n");
    // This has to come before the count is set to 0, since the release loop is bounded by the
    // count.
    release_uncounted(block);
    block->count = 0;
  }

  if (!progress_log.xml) {
    progress_list("%s", kClosingRule);
    progress_list("  \n");
  } else if (xml_entities()) {
    std::fputs("</qv_entities>\n", progress_log.file);
    std::fflush(progress_log.file);
  }
  screen_message("%s", kClosingRule);
  screen_message("  \n");
  std::fflush(stdout);

  // The count is tested again because the block may have been emptied just above.
  if (check_level > 0 && block->count > 0)
    entity_report::print_check_point_summary(check_table, check_level);

  // Runs after the table is closed, because it may print a second complete table.
  run_follow_on_steps(block);
  return result;
}

void run_follow_on_steps(gco_block* block) {
  // A factor of 0 or less counts as 1, which also keeps the divisions below from dividing by 0.
  // With a factor of 1000 the default analysis tolerance is 0.001 / 1000 = 0.000001.
  const double units = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  if (run_options.analyse) {
    // Only a negative value selects the default here, so 0 is passed on as given; the two
    // simplification tolerances below replace 0 as well.
    const double tol = run_options.analyse_tol < 0.0 ? 0.001 / units : run_options.analyse_tol;
    analyse_gco_block(block, tol, -1);
  }
  if (brep_options.simplify_faces_mode || brep_options.simplify_edges) {
    // This changes the option itself, and it happens before the modes are saved below, so the mode
    // put back after the second report is 2.
    if (identity_write_format() == '0' && brep_options.simplify_faces_mode == 1)
      brep_options.simplify_faces_mode = 2;
    const double face_tol =
        brep_options.simplify_faces_tol <= 0.0 ? 0.0001 / units : brep_options.simplify_faces_tol;
    const double edge_tol =
        brep_options.simplify_edges_tol <= 0.0 ? 0.00001 / units : brep_options.simplify_edges_tol;
    // The result is negative for a failure, 0 when nothing was simplified, and positive when the
    // block has changed and its table must be printed again.
    const int simplified = simplify_gco_block(block, face_tol, edge_tol);
    if (simplified < 0) {
      progress_error("Error simplifying solids\n");
    } else if (simplified > 0) {
      progress_info("Following simplification:-\n");
      screen_message("  Following simplification:-\n");
      // The table again for the simplified block, without simplifying a second time.
      const int faces = brep_options.simplify_faces_mode, edges = brep_options.simplify_edges;
      // With both options at 0 the nested report skips this whole branch, which ends the recursion
      // after one level.
      brep_options.simplify_faces_mode = 0;
      brep_options.simplify_edges = 0;
      // The nested call recounts surface_solid_count, writes the HTML table again and repeats the
      // analysis if that is on. Its return value is not used.
      report(block);
      brep_options.simplify_faces_mode = faces;
      brep_options.simplify_edges = edges;
      // The nested report has already gone through the steps below for the simplified block; going
      // on would list the attributes twice.
      return;
    } else {
      progress_info("No entities have been simplified\n");
      screen_message("  No entities have been simplified\n");
    }
  }
  if (tess_options.generate_bom_property && block->count > 0 && !bom_done) {
    // Set before the listing starts, so the flag already holds while the listing runs.
    bom_done = true;
    list_bom_and_occurrences(block);
  }
  if (tess_options.attributes_file_set) list_gco_attributes(block);
}

}  // namespace

namespace entity_report {
// The text goes through "%s", so names taken from the model may contain percent signs.
void both(const char* text) {
  screen_message("%s", text);
  progress_list("%s", text);
}
}  // namespace entity_report

int list_entities_level() {
  const char* v = std::getenv("LIST_ENTITIES");
  if (!v) return 0;
  // Set but empty means level 2, while an unset variable means 0. A value with anything but digits
  // gives 0, so "2x" and "-1" both turn the listings off.
  if (!*v) return 2;
  for (const char* p = v; *p; ++p)
    if (!std::isdigit((unsigned char)*p)) return 0;
  const long level = std::strtol(v, nullptr, 10);
  // On overflow strtol returns the largest long, so a very long row of digits also ends at the cap
  // of 1000000 and fits an int.
  return level > 1000000 ? 1000000 : (int)level;
}

// Clears what outlives a single report: the stored colour decision, the bill of materials flag,
// the surface and solid count and the HTML file name. The file name must therefore be set after
// this call.
void reset_entity_report_state() {
  entity_report::reset_colour_state();
  bom_done = false;
  surface_solid_count = 0;
  entity_table_html_file.clear();
}

void print_html_entity_row(FILE* file, const char* name, int total, int standalone,
                           int subordinate) {
  if (!file) return;
  // A standalone figure of 0 is shown as a dash, both for fully subordinate rows and for the rows
  // whose form has no such split.
  if (standalone == 0)
    std::fprintf(file,
                 "<tr><td align=right>%s</td><td align=right>%d</td><td align=right>-</td><td "
                 "align=right>%d</td></tr>\n",
                 name, total, subordinate);
  else
    std::fprintf(file,
                 "<tr><td align=right>%s</td><td align=right>%d</td><td align=right>%d</td><td "
                 "align=right>%d</td></tr>\n",
                 name, total, standalone, subordinate);
}

int list_gco_entities(gco_block* block) {
  // The null test is made here once; report and the steps below it use the block without testing
  // it again.
  if (!block) return -1;
  return report(block);
}
