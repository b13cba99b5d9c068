#pragma once
// Kernel surfaces read into GCO surface records. Planes are read in their own form, and
// cylinders, cones, spheres and tori too when native surfaces are asked for; every other face
// surface becomes a NURBS psurface that the kernel gives for the face or for a parameter box
// of its surface. New records go to slot *top of the caller's slot array (the caller made
// room), which is advanced past each one read. Lengths are multiplied by ps_length_scale;
// directions, angles, weights and parameters pass as the kernel gives them.
//
// Orientation: the face's GCO normal is dirn x (Su x Sv) of its GCO surface. A plane or
// psurface is turned to run along the face; an analytic surface read natively keeps its
// form and the direction output carries the face's side.

#include <vector>

#include "gco/block.h"
#include "gco/records/psurface.h"

// Attribute code of the kernel surface type kept on a face's psurface ("PSSURFTYPE").
constexpr int PS_SURFTYPE_ATTR = 445610;

// The face's surface into slot *top (advanced on success). type: the kernel surface type
// (4001-4010). [out] *direction +1, or -1 when the face runs against its GCO surface.
// 0, or -1 (the native reader's non-zero result) after a reported failure; a psurface that
// failed a trim or knot check stays in slot *top without *top being advanced.
int rd_face_surface(int face, int type, gco_slot* slots, int* top, int* direction);

// One analytic or B-surface into slot *top (advanced on success): plane, cylinder, cone,
// sphere, torus or B-surface (periodic ones refused). [out] *sense the kernel's surface
// sense (1 along, 0 against); a surface of sense 0 is turned round (planes and psurfaces).
// 0, or non-zero after a reported failure.
int rd_surface(int surface, gco_slot* slots, int* top, int* sense);

// Readers by type, with what OUTSUR gave (point and direction in kernel units).
int rd_plane_ps(int surface, const double point[3], const double normal[3], gco_slot* slots,
                int* top);
int rd_cylinder_ps(int surface, const double point[3], const double axis[3], double radius,
                   gco_slot* slots, int* top);
int rd_cone_ps(int surface, const double point[3], const double axis[3], double radius,
               double angle, gco_slot* slots, int* top);
int rd_sphere_ps(int surface, const double centre[3], double radius, gco_slot* slots,
                 int* top);
int rd_torus_ps(int surface, const double centre[3], const double axis[3], double major,
                double minor, gco_slot* slots, int* top);
int rd_bsurface_ps(int surface, gco_slot* slots, int* top);

// Reference axis of a unit axis a: its smallest component set to 0, the other two swapped
// with one sign change.
void ps_reference_axis(const double a[3], double r[3]);

// A periodic net made open: each of the nrows rows gets copies of its first degree_u points
// at its end (*ncols grows by degree_u) and the u knots (the kernel's wrapped list of
// *ncols + 1 values, in room for 2 degree_u more) gain degree_u knots in front and behind,
// continued by the period. Points are four doubles each (x, y, z, w), row after row; the
// vector grows.
void unwrap_periodic_u(std::vector<double>* points, std::vector<double>* uknots, int nrows,
                       int* ncols, int degree_u);
// The same across rows: the first degree_v rows appended, the v knots extended.
void unwrap_periodic_v(std::vector<double>* points, std::vector<double>* vknots, int* nrows,
                       int ncols, int degree_v);

// A sphere face's psurface whose net stops short of a pole the surface of revolution reaches:
// its u range carried to the pole's projection and the side collapsed there. 0 when the net
// was trimmed, -1 otherwise (unchanged).
int fit_sphere_psurface_poles(gco::psurface* s);
// Closed in u: each row's last point takes the first's x, y, z; closed in v: the last row
// takes the first row's. Weights stay.
void close_psurface_seams(gco::psurface* s, int uclosed, int vclosed);
// The psurface's degrees, sizes, closure, origin and rows through progress_info.
void dump_psurface_rows(const gco::psurface* s);
