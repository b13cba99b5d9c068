// Face boundary generation: the parts the face transform calls.

#include "brep/faces/face_boundary.h"

#include <algorithm>

#include "framework/run_log.h"
#include "geometry/curves/curve_edit.h"

int generate_face_edge_data(gco_block* /*block*/, int gco_id, double /*tol*/, int /*flag*/) {
  progress_error("generate_face_edge_data - face %d: face edge data not available in this build\n",
                 gco_id);
  return -1;
}

int reverse_face(gco::face** f) {
  if (!f || !*f) return -1;
  gco::face* face = *f;
  const int uses = face_edge_use_count(face);
  if (uses < 0) return -1;
  for (int u = 0; face->edgecurve && u < uses; ++u)
    if (face->edgecurve[u]) reverse_pcurve_with_cache(&face->edgecurve[u]);
  int start = 0;
  for (int l = 0; l < face->ndom; ++l) {
    const int n = face->nedges[l];
    if (face->edgeptr) std::reverse(face->edgeptr + start, face->edgeptr + start + n);
    if (face->direction) std::reverse(face->direction + start, face->direction + start + n);
    if (face->edgecurve) std::reverse(face->edgecurve + start, face->edgecurve + start + n);
    start += n;
  }
  for (int u = 0; face->direction && u < uses; ++u) face->direction[u] = -face->direction[u];
  face->dirn = -face->dirn;
  return 0;
}

int reverse_face_and_surface(gco_block* /*block*/, int gco_id) {
  progress_error("reverse_face_and_surface - face %d: surface reversal not available in this build\n",
                 gco_id);
  return -1;
}
