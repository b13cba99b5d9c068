#pragma once
// A face on a cylinder, cone, sphere or torus gets, in place of its analytic surface, the
// surface of revolution that covers only what the faces on it use: the generator bounded by
// the faces' parameter box along it, the turn by their box in angle. The box spans every
// face of the block on that surface (each one's loops put into one period first), so that a
// surface shared by several faces is converted once and holds all of them.
//
// Face box (get_face_uv_box): a0, b0, a1, b1; a along the generator (height, slant
// distance, latitude, minor-circle angle), b the angle about the centre line.

#include <vector>

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"

// The faces of the block on the same surface as face_id (itself among them), in id order;
// empty when face_id is no face. Without an open index each call walks the block.
std::vector<int> faces_sharing_surface(gco_block* block, int face_id);
// While the index is open for a block (the product writer, over its parts, where no face
// moves to another surface), the block's faces are looked up by surface: indexed once, the
// slots added since indexed when next asked, each entry checked on use. Closing drops it.
void open_surface_face_index(gco_block* block);
void close_surface_face_index();

// 0 when the face's surface is no analytic surface, or when it became the surface of
// revolution (type 9; the old record freed). -1 ("in Conversion of Analytic Surface GCO
// %d\n") with the surface unchanged. A loop ordering failure is reported ("in Ordering of
// Face %d Domains \n") and the conversion goes on. Without a box the whole surface is
// converted.
int face_analytic_to_srev(gco_block* block, int face_id);

// The angle range (b0, b1) after its whole extra turns are taken off: a span above a turn
// loses them (one fewer when the rest is below 0.001); a span below 1e-4 or still above a
// turn becomes a full turn from b0. reduce_only: the first rule alone.
void analytic_angle_range(double b0, double* b1, bool reduce_only);

// The range routines. [out] *out the caller's (free_srevolution). 0, or -1 when the box
// cannot be covered (the cone's apex, a torus range its tube does not reach, parallel axes).
int cylinder_range_to_srev(const gco::cylinder* c, const double box[4], gco::srevolution** out);
int cone_range_to_srev(const gco::cone* c, const double box[4], gco::srevolution** out);
int sphere_range_to_srev(const gco::sphere* s, const double box[4], gco::srevolution** out);
int torus_range_to_srev(const gco::torus* t, const double box[4], gco::srevolution** out);
