#pragma once
// Setting the range of an edge's curve from the positions of its two vertices, after the
// preparation has moved an end of the edge: a conic's angles, the two points of a straight
// string, a pcurve's trim extents. A pcurve whose vertices come in the wrong order is
// accepted only when it is closed: it is then cycled (joined with itself and cut between
// the vertices). The start vertex is vertid[0], the end vertex vertid[1].
//
// Every id read from a record is checked against the block's count before it is followed.
// A failure leaves the curve record as it was.

#include "gco/block.h"

// By the type of the edge's curve: conic, string or pcurve as below. -1 when edge_id is
// negative or names no edge slot (type 24), the edge has no record, or the curve is of
// another type; otherwise that routine's result.
int trim_edge_curve_to_vertices(gco_block* block, int edge_id);

// start_angle, end_angle from the two vertices' projections onto the conic; a closed
// conic whose vertices coincide (or whose range would be empty) gets a whole turn. 0; -1
// when a projection fails (the end vertex's after "Error in location of vertex trimming
// point on edge conic\n").
int trim_edge_conic_to_vertices(gco_block* block, int edge_id);

// The first two points of the string's first section become the feet of the start and
// end vertex (the string taken as a straight line). 0; -1 when a projection fails or the
// section has fewer than two points.
int trim_edge_string_to_vertices(gco_block* block, int edge_id);

// Sets the trim flag and extents [t0, t1] from the vertices' projections (the control
// points are not cut). Vertices already at the curve's ends (or its trim ends) leave it as
// it is. Vertices in the wrong order on a closed curve cycle it ("Error in vertex trimming
// points on edge bcurve\n" when both lie at one inner point, then "Closed curve found -
// curve will be cycled and trimmed - WARNING only\n"); on an open curve they fail with
// "Error in vertex trimming points on edge bcurve - incorrect order\n". A vertex beyond an
// end of the knot range gives "Error in vertex trimming points on edge bcurve - not on
// curve\n" and then either a warning and a trim to the whole curve, or, when it lies more
// than a fifth of the knot range beyond, -1 with no further line. 0; -1 on failure.
int trim_edge_pcurve_to_vertices(gco_block* block, int edge_id);
