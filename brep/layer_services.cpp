/*
 * Binds the routines of this layer that analyse, simplify, transform, mesh and measure solids to
 * the hooks through which lower layers call them. Two hook tables are filled on the stack and
 * passed to their installers; the other hooks go in by direct calls. A small adapter lets the mass
 * property routine, which fills a struct, serve a hook that expects five doubles.
 */
#include "brep/layer_services.h"

#include "brep/check/analysis_report.h"
#include "brep/check/simplify.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_uv_fit.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_transform.h"
#include "brep/facet/check_points.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/ogl_fsurfs.h"
#include "gco/check_services.h"
#include "gco/facet_services.h"
#include "geometry/blocks/extents.h"
#include "geometry/face_service_hooks.h"
#include "geometry/geometry_services_install.h"

namespace {

// The hook's five values in MPROPS order.
int solid_mass_properties(gco_block* block, int solid_id, double mprops[5]) {
  // The struct is filled before mprops is touched, so a failure leaves the five values as they
  // were. On success the centroid takes entries 2 to 4.
  facet_mass_props m;
  if (facetted_mass_properties(block, solid_id, &m) != 0) return -1;
  mprops[0] = m.volume;
  mprops[1] = m.area;
  for (int k = 0; k < 3; ++k) mprops[2 + k] = m.centroid[k];
  return 0;
}

}  // namespace

void install_layer_services() {
  install_geometry_layer_services();
  install_brep_transform_hooks();
  install_face_service_hooks(reverse_face, generate_face_edge_data_unit, fit_edge_curve_from_uv);
  install_edge_param_range(get_edge_param_range);
  check_services_hooks check_hooks;
  check_hooks.analyse_gco_block = brep_analysis_report;
  check_hooks.simplify_gco_block = simplify_solid_geometry;
  install_check_services(&check_hooks);
  facet_services_hooks facet_hooks;
  facet_hooks.build_ogl_fsurfs = build_ogl_fsurf_array;
  facet_hooks.compute_solid_mass_properties = solid_mass_properties;
  facet_hooks.make_face_check_points = add_face_facet_points;
  facet_hooks.make_surface_check_points = add_surface_facet_points;
  facet_hooks.make_edge_check_points = add_edge_check_points;
  facet_hooks.make_curve_check_points = add_curve_check_points_by_id;
  install_facet_services(&facet_hooks);
}
