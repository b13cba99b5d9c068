#include "jt/geometry/jt_run_tables.h"

jt_run_values jt_run;

void reset_jt_run_values() {
  delete jt_run.part_mapping;
  jt_run = jt_run_values();
  jt_run.part_mapping = new Generic_Int_Graph;
}
