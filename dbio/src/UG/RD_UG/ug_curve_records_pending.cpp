// Stand-ins for routines built elsewhere at the same time (dropped at the merge).

#include "dbio/src/UG/RD_UG/ug_curve_records_pending.h"

#include "framework/run_log.h"

int plane_from_point_normal(const double*, const double*, gco::plane**) {
  progress_error("plane_from_point_normal not available in this build\n");
  return -1;
}

int bsurface_to_psurface(int, int, int, int, int, int, const double*, const double*,
                         const double*, const double*, gco::psurface**) {
  progress_error("bsurface_to_psurface not available in this build\n");
  return -2;
}

int get_ug_colour_rgb(int) {
  progress_error("get_ug_colour_rgb not available in this build\n");
  return -1;
}

std::string get_ug_colour_name(int) {
  progress_error("get_ug_colour_name not available in this build\n");
  return {};
}

int set_material_name_attr(gco_block*, int, const char*, int) {
  progress_error("set_material_name_attr not available in this build\n");
  return -1;
}

void log_processed_ug_entity(tag_t, int, const char*, int, int) {
  progress_error("log_processed_ug_entity not available in this build\n");
}
