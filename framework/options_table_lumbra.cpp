// lumbra's rows of the options table: the REZUR writer keywords, the solid tolerances and
// the source system of the GCO data.
#include <cstdio>

#include "framework/options.h"
#include "framework/options_table_rows.h"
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
  print_solid_facet_rows();
  // Not an option row: it reaches the file in every form of the log.
  const char* row = source_system_row(rezur_write_options.source_system_code);
  if (row && progress_log.file) {
    std::fputs(row, progress_log.file);
    std::fflush(progress_log.file);
  }
}
