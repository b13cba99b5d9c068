#pragma once
// Frames of the analytic surfaces (cylinder, cone, sphere, torus) and their shared dump
// lines.

// Cylinder and cone: axis made unit and kept, ref_axis turned perpendicular to it.
// 0, or -1 (either may be changed) when a vector is degenerate or a cross product fails.
int orthonormal_frame_keep_axis(double* axis, double* ref_axis);
// Sphere and torus: ref_axis made unit and kept, axis turned perpendicular to it.
int orthonormal_frame_keep_ref_axis(double* axis, double* ref_axis);
// The three frame lines of an analytic surface dump: centre line point, centre line
// vector (axis), reference axis.
void dump_analytic_frame(const double* point, const double* axis, const double* ref_axis);
