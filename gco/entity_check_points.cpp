// Facet check points of faces under surface check, and their summary after the report.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/entity_report_parts.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"

namespace entity_report {
namespace {

constexpr int32_t kFacetPointCode = 241103;
// Starting value of the closest-pair search and so its upper limit. If no pair is nearer than
// this, the distance is reported as 1000000 and the coordinates are not set.
constexpr double kFarApart = 1000000.0;
constexpr const char* kFrame = "<CHCK>+--------------------------------------------------------+\n";

// Labels are padded to a common width for the summary table. Type 0, passed when the surface slot
// or its header is absent, gives an empty label.
const char* surface_label(int type) {
  switch (type) {
    case GCO_PSURFACE:
      return "PSURF ";
    case GCO_TCYLINDER:
    case GCO_SREVOLUTION:
      return "TCYL  ";
    case GCO_RSURFACE:
      return "RSURF ";
    case GCO_PLANE:
      return "PLANE ";
    case GCO_CYLINDER:
      return "CYL   ";
    case GCO_CONE:
      return "CONE  ";
    case GCO_SPHERE:
      return "SPHERE";
    case GCO_TORUS:
      return "TORUS ";
    default:
      return type > 34 ? "       " : "";
  }
}

// The closest pair of points; a pair is passed over as soon as one coordinate difference
// reaches the best distance so far.
void closest_pair(const std::vector<double>& pts, face_points& fp) {
  // Points are stored flat as x, y, z, so point i starts at 3 * i. Each unordered pair is visited
  // once: 1000 points make 499500 pairs.
  const size_t n = pts.size() / 3;
  double best = kFarApart;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const double* a = &pts[3 * i];
      const double* b = &pts[3 * j];
      double d2 = 0.0;
      bool skip = false;
      for (int k = 0; k < 3 && !skip; ++k) {
        const double dk = std::fabs(a[k] - b[k]);
        // A distance is never less than one of its coordinate differences, so such a pair cannot
        // improve the result and the square root is saved. With best at 2.0, an x difference of
        // 2.5 is enough to drop the pair. Once two coincident points bring best to 0, every later
        // pair is dropped at its first coordinate.
        if (dk >= best) skip = true;
        d2 += dk * dk;
      }
      if (skip) continue;
      const double d = std::sqrt(d2);
      // Strictly less, so among equally close pairs the first one found is kept.
      if (d < best) {
        best = d;
        for (int k = 0; k < 3; ++k) {
          fp.closest[k] = a[k];
          fp.closest[3 + k] = b[k];
        }
      }
    }
  fp.distance = best;
}

void print_table_heading() {
  progress_info("<CHCK>| Body Id    | Face Id |  SurfType  |  No. of points    |\n");
  progress_info("%s", kFrame);
}

}  // namespace

// Gathers the facet points of one face and files the result under its solid in table, which
// print_check_point_summary prints later. A face without points is still filed, with a count of 0;
// an id that is not a face record adds nothing.
void collect_face_check_points(gco_block* block, int face_id, int level,
                               std::vector<solid_points>& table) {
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != GCO_FACE) return;
  const gco::face* f = static_cast<const gco::face*>(s->record);
  std::vector<double> pts;
  int index = -1;
  // index carries the search position from one call to the next; -1 starts it at the beginning of
  // the list.
  while (find_next_attribute(block, face_id, kFacetPointCode, &index) == 0) {
    double xyz[3];
    int n = 3;
    // n goes in as the room in xyz and comes back as the number of values. Only full triples are
    // added, which keeps pts a multiple of three long.
    if (get_attr_doubles(block, face_id, index, &n, xyz) == 0 && n == 3)
      pts.insert(pts.end(), xyz, xyz + 3);
  }
  const int npoints = (int)(pts.size() / 3);
  if (npoints > 0)
    progress_debug("FACET : Found %d points on face %d \n", npoints, face_id);
  else
    progress_debug("FACET : Found NO points on face %d \n", face_id);

  face_points fp;
  fp.face_id = face_id;
  fp.face_slot_id = s->id;
  gco_slot* surf = gco_slot_at(block, f->surfid);
  fp.label = surface_label(surf && surf->header ? (signed char)surf->header->type : 0);
  fp.npoints = npoints;
  // The search grows with the square of the point count, so it runs only from level 2 and needs at
  // least two points. Otherwise distance and closest keep their defaults.
  if (level >= 2 && npoints > 1) {
    if (progress_log.debug)
      progress_info("INFO : Face pts (%d) Start time :%s", npoints, util_asctime_now().c_str());
    closest_pair(pts, fp);
    if (progress_log.debug)
      progress_info(" (Min dist = %f) End :%s", fp.distance, util_asctime_now().c_str());
  }

  solid_points* entry = nullptr;
  for (solid_points& sp : table)
    if (sp.solid_id == f->solid) entry = &sp;
  // The first face of a solid creates its entry, so solids appear in the order their faces were
  // collected. entry is taken after push_back because growing the vector can move its elements.
  if (!entry) {
    solid_points sp;
    sp.solid_id = f->solid;
    gco_slot* solid = gco_slot_at(block, f->solid);
    sp.solid_slot_id = solid ? solid->id : -1;
    table.push_back(sp);
    entry = &table.back();
  }
  entry->faces.push_back(fp);
}

void print_check_point_summary(const std::vector<solid_points>& table, int level) {
  progress_info("%s", kFrame);
  progress_info("<CHCK>|                    READ leg Summary                    |\n");
  progress_info("%s", kFrame);
  if (run_status.read_status != 0)
    progress_info("<CHCK>| READ errors reported  - check progress file for details |\n");
  else
    progress_info("<CHCK>| NO READ errors have been reported                      |\n");
  progress_info("%s", kFrame);

  // A factor that is zero or negative counts as 1, which also avoids dividing by zero. The default
  // tolerance scales inversely: a factor of 10 gives 0.01 / 10 = 0.001.
  const double units = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  const double default_tol = 0.01 / units;
  const double tol =
      brep_options.surface_facet_tol > 0.0 ? brep_options.surface_facet_tol : default_tol;
  progress_info("%s", kFrame);
  progress_info("<CHCK>|                Surface Checking Summary                |\n");
  progress_info("%s", kFrame);
  // Exact comparison is enough because tol is a plain copy of default_tol when the option is not
  // set. An option equal to the default is also reported as the default.
  if (tol == default_tol) {
    progress_info("<CHCK>| Facetting tolerance %-10.6f (this is the default value)\n", tol);
    progress_info("<CHCK>| use the option facet_tol to set another value\n");
  } else {
    progress_info("<CHCK>| Facetting tolerance %-10.6f (the default value is %-10.6f)\n", tol,
                  default_tol);
  }
  progress_info("%s", kFrame);
  bool first = true;
  for (const solid_points& sp : table) {
    // Below level 2 one heading serves the whole table. From level 2 a coordinate block can follow
    // each solid's rows, so the heading is repeated per solid.
    if (first || level >= 2) print_table_heading();
    first = false;
    const face_points* widest = nullptr;
    for (const face_points& fp : sp.faces) {
      progress_info("<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |\n", sp.solid_slot_id,
                    fp.face_slot_id, fp.label.c_str(), fp.npoints);
      // Picks the face whose closest pair is furthest apart: of two faces with closest distances
      // 0.2 and 0.5, the second is kept. Faces without points do not compete, and a tie keeps the
      // earlier face.
      if (fp.npoints > 0 && (!widest || fp.distance > widest->distance)) widest = &fp;
    }
    progress_info("%s", kFrame);
    // widest stays null when none of the solid's faces had points, and the block is then left out.
    if (level >= 2 && widest) {
      progress_info("<CHCK>| Max dist between adjacent points = %-6.6f\n", widest->distance);
      progress_info("<CHCK>| Face id = %-7d\n", widest->face_slot_id);
      progress_info("<CHCK>| Coords (%-6.6f %-6.6f %-6.6f)\n", widest->closest[0],
                    widest->closest[1], widest->closest[2]);
      progress_info("<CHCK>| Coords (%-6.6f %-6.6f %-6.6f)\n", widest->closest[3],
                    widest->closest[4], widest->closest[5]);
      progress_info("%s", kFrame);
    }
  }
}

}  // namespace entity_report
