// lumbra's rows of the options table: the REZUR writer keywords, the solid tolerances and
// the source system of the GCO data.
#include <cstdio>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"

namespace {

// The row naming the source system; none for the GCO default and the systems without one
// (REZUR, Inventor, CATIA V5, DGN).
const char* source_system_row(int code) {
  switch (code) {
    case 1: return "| GCO_READ      | FROM Catia         |                                  |\n";
    case 5: return "| GCO_READ      | FROM UG            |                                  |\n";
    case 6: return "| GCO_READ      | FROM Parasolid     |                                  |\n";
    case 12: return "| GCO_READ      | FROM Ideas         |                                  |\n";
    case 22: return "| GCO_READ      | FROM ProEngineer   |                                  |\n";
    default: return nullptr;
  }
}

}  // namespace

void print_options_gco4x_rows() {
  print_rezur_writer_rows();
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
  // Not an option row: it reaches the file in every form of the log.
  const char* row = source_system_row(rezur_write_options.source_system_code);
  if (row && progress_log.file) {
    std::fputs(row, progress_log.file);
    std::fflush(progress_log.file);
  }
}
