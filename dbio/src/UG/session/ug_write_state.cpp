#include "dbio/src/UG/session/ug_write_state.h"

#include "framework/options.h"

#include <cstdlib>

ug_write_state_rec ug_write_state;

void reset_ug_write_state() { ug_write_state = ug_write_state_rec(); }

int ug_diagnostics_on() { return std::getenv("QVL_DEBUG") != nullptr ? 1 : 0; }

double ug_units_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}
