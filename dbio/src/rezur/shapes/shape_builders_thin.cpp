// Thin forms of the shape builders that are not built yet.
#include "dbio/src/rezur/shapes/shape_builders.h"

#include "framework/run_log.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - procedural shape not available in this build\n", routine);
  return -1;
}
}  // namespace

#define THIN7(name)                                                       \
  int name(gco_block*, char*, double, double[3], double[9], int, double) { \
    return not_available(#name);                                          \
  }

THIN7(create_rrel_shape)
