#pragma once
// Distance of a point from the whole surface a face lies on, for measuring a mesh's
// deviation: a mesh point near a pole or a seam may have its nearest surface point outside
// the face's uv box (across the pole, on the seam's far side), and a search bounded by that
// box reads it far. Test and benchmark targets only.

#include <Geom_Surface.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <memory>

namespace surfdist {

// One face's surface, ready to measure points against. Planes, cylinders, cones, spheres
// and tori by their closed forms; a surface of revolution by its profile in the half-plane
// through the axis and the point; an offset surface by its base's foot; any other surface by
// the library's tree search over the whole surface (a direction without bounds: the face's
// uv box widened), each answer refined by a descent, and an answer above `check_above`
// checked against the nearest of a dense grid refined alike. A direction that is not
// periodic keeps its bounds: a point past a surface's border is measured to the border.
struct surface_distance {
  explicit surface_distance(const TopoDS_Face& face);
  surface_distance(const Handle(Geom_Surface)& s, double u0, double u1, double v0, double v1);
  ~surface_distance();
  surface_distance(const surface_distance&) = delete;
  surface_distance& operator=(const surface_distance&) = delete;

  // Distance of p from the surface; negative when no foot was found. Only an answer above
  // both check_above and `known` (the largest distance the caller has so far) is checked on
  // the dense grid: the check can only bring an answer nearer.
  double distance(const gp_Pnt& p, double known = 0.0);

  double check_above = 0.0;
  int rechecked = 0;  // answers the dense grid made nearer

  struct state;
  std::unique_ptr<state> s;
};

}  // namespace surfdist
