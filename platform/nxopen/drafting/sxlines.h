#pragma once
// Section lines (type 202) and their segments (350): record kinds and checks. Internal to
// platform/nxopen.

#include <string>

#include "platform/nxopen/core/state.h"

// Record kinds of section lines (simple, stepped, revolved, half) and segments.
constexpr int NXK_SX_SIMPLE = 1;
constexpr int NXK_SX_STEPPED = 2;
constexpr int NXK_SX_REVOLVED = 3;
constexpr int NXK_SX_HALF = 4;
constexpr int NXK_SX_SEGMENT = 5;

// The rules of a section line or segment record against the objects of its part: true, or
// false with *why.
bool nxk_sx_valid(const nxk_part& p, int pid, const nxk_sx_rec& d, std::string* why);

// The section line NX draws for a simple section view `view` of member view `parent` on its
// drawing's sheet `sheet` (pids): the cut through `cut_point` along `cut_dir` across the
// parent's borders `rect` (xmin ymin xmax ymax), and an arrow leg at each end, its tip on the
// cut, pointing along `arrow_dir` (sheet coordinates). Its segment curves are its own: no
// view lists them. 0 with *sxline, or the status of the fixture maker.
int nxk_add_simple_sxline(nxk_part* p, int sheet, tag_t parent, tag_t view, const double rect[4],
                          const double cut_dir[3], const double arrow_dir[3], const double cut_point[3],
                          tag_t* sxline);
// Whether object `pid` is a section line, a segment or a segment's curve held on a view (drawn
// by its line): no view lists them among its visible objects.
bool nxk_sx_owned(const nxk_part& p, int pid);
