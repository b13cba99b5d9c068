#pragma once
// Process-wide debug switches of the sewing steps and of the solid fixer. Both are 0 by
// default; the owning step sets its switch at the start of each run, the others only read
// it. One thread: nothing is locked.

// The solid fixer's switch: 1 while DEBUG_FIX_SOLID or QV_DEBUG_FIX_SOLID is defined.
// The point massaging writes its debug lines only while it is non-zero.
extern int fix_debug;

// The sewing switch: 1 while QV_DEBUG_SEW_SOLID is defined. The sewing steps write their
// dumps and trace lines only while it is non-zero.
extern int sew_solid_debug;

// Sets fix_debug from the environment (1 when either variable is defined, else 0).
// Returns the new value.
int set_fix_debug_from_environment();

// Sets sew_solid_debug from the environment (1 when QV_DEBUG_SEW_SOLID is defined, else 0).
// Returns the new value.
int set_sew_solid_debug_from_environment();
