// strake's rows of the options table: the solid tolerance and the JT switches that have a
// row.
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"

// Reports the solid tolerance and the JT switches by reading the global option records, changing
// none of them. It prints rows only, so the table head has to be printed beforehand. The soltol
// row has the same text and condition as the one in print_solid_facet_rows, so a table calling
// both would show it twice.
void print_options_strake_rows() {
  const jt_options_rec& jt = jt_options;
  if (brep_options.surface_facet_tol != -1.0)
    progress_option("| soltol        | %-7g            | Tolerance for Solid Facetting    |\n",
                    brep_options.surface_facet_tol);
  if (jt.c1_mode == 1)
    progress_option("| check_c1      | ON                 | Check smoothness of NURB surfaces|\n");
  else if (jt.c1_mode == 2)
    progress_option("| fix_c1        | ON                 | Fix smoothness of NURB surfaces  |\n");
  // Unlike its neighbours, this switch gets a row in either state.
  if (jt.extended_pmi)
    progress_option("| extended_pmi  | ON                 | JT Semantic (extended) PMI output|\n");
  else
    progress_option("| extended_pmi  | OFF                | No JT Semantic PMI output        |\n");
  if (jt.semantic_pmi)
    progress_option("| semantic_pmi  | ON                 | JT Semantic PMI (no stoke data)  |\n");
  if (jt.pmi_scale)
    progress_option("| pmi_scale     | ON                 | Siemantic PMI Scaled By Units    |\n");
  // Reported only when switched off; the scale_mirror row likewise prints OFF when its disable
  // flag is set.
  if (!jt.pmi_main_tol)
    progress_option("| pmi_main_tol  | OFF                | Ignore PMI Main Tol Setting      |\n");
  if (jt.disable_scale_mirror)
    progress_option("| scale_mirror  | OFF                | Do not duplicate mirrored data   |\n");
  if (jt.fts_off)
    progress_option("| fts_off       | ON                 | FST_OFF                          |\n");
  if (jt.expand_solid != 0)
    progress_option("| expand_solid  | ON                 | Explode Solids into faces        |\n");
}
