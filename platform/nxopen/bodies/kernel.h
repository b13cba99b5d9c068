#pragma once
// Kernel helpers of the body routines: list items, components, object arguments. Internal
// to platform/nxopen.

#include <vector>

#include "platform/nxopen/core/state.h"

// Items of a kernel tag, real or integer list (empty on an error).
std::vector<int> nxk_list_items(int list);
std::vector<double> nxk_real_items(int list);
std::vector<int> nxk_int_items(int list);
// The components of class `cls` of a kernel entity (IDCOEN), the list deleted. *err the
// kernel's error.
std::vector<int> nxk_components(int entity, int cls, int* err);
// The kernel body a kernel entity belongs to, or 0.
int nxk_kernel_body_of(int entity);
// A body object with a kernel body: 0, 990001, 990010 or 990002.
int nxk_body_arg(tag_t tag, nxk_object** o, nxk_part** p);
// A face (subtype 2) or edge (3) object: 0, 990001, 990010 or 990002.
int nxk_topo_arg(tag_t tag, int subtype, nxk_object** o, nxk_part** p);
