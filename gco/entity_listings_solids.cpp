// LIST_ENTITIES listings of facetted, primitive and CSG solids. Their records come with the
// solid records; until then these listings say they are not available.
#include "framework/run_log.h"
#include "gco/entity_report_parts.h"

namespace entity_report {

void list_facetted_solids(gco_block*, const listing_lists&, int, int) {
  progress_error("ERROR: list_facetted_solids - facetted solid records not available in this build\n");
}

void list_primitive_solids(gco_block*, const listing_lists&, int) {
  progress_error("ERROR: list_primitive_solids - primitive solid records not available in this build\n");
}

void list_csg_solids(gco_block*, const listing_lists&, int) {
  progress_error("ERROR: list_csg_solids - CSG solid records not available in this build\n");
}

}  // namespace entity_report
