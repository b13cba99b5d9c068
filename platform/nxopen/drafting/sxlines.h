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
