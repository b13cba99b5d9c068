#pragma once
// Section lines (type 202) and their segments (350) as drafting records: kinds, object types
// and the record checks. Internal to platform/nxopen.

#include <string>

#include "platform/nxopen/core/state.h"

// Drafting kinds of section lines (simple, stepped, revolved, half) and segments.
constexpr int NXK_SX_SIMPLE = 350;
constexpr int NXK_SX_STEPPED = 351;
constexpr int NXK_SX_REVOLVED = 352;
constexpr int NXK_SX_HALF = 353;
constexpr int NXK_SX_SEGMENT = 354;
constexpr int NXK_SX_KIND_FIRST = NXK_SX_SIMPLE;
constexpr int NXK_SX_KIND_LAST = NXK_SX_SEGMENT;

// Whether `kind` is one of them.
inline bool nxk_sx_kind(int kind) { return kind >= NXK_SX_KIND_FIRST && kind <= NXK_SX_KIND_LAST; }
// The object type and subtype of a kind of theirs: true, or false for another kind.
bool nxk_sx_type_of(int kind, int* type, int* subtype);
// The record rules of a section line or segment read from a part file: true, or false with
// *why.
bool nxk_sx_valid(const nxk_part& p, const nxk_object& o, std::string* why);
