#pragma once
// Blocks built slot by slot for the block transform and explosion tests.
#include <initializer_list>
#include <vector>

#include "gco/block.h"

namespace blocks {

// Owns its block and frees it.
struct owned_block {
  gco_block b;
  owned_block() = default;
  owned_block(const owned_block&) = delete;
  owned_block& operator=(const owned_block&) = delete;
  ~owned_block() { free_gco_block(&b); }
};

// A slot at the end with its header (subordinate as given) and record; slot id 100 + id.
int add_entity(gco_block* block, int type, char subordinate, void* record);
int add_point(gco_block* block, double x, double y, double z, char subordinate = 'g');
int add_detail(gco_block* block, std::initializer_list<int> members, const char* tag = nullptr);
int add_group(gco_block* block, std::initializer_list<int> members, char subordinate = 'n');
// A ditto at scale s, identity matrix, translation t.
int add_ditto(gco_block* block, int detail, double s, double tx, double ty, double tz,
              char subordinate = 'n');
// The coordinates of every live point (id 0 or more), in slot order.
std::vector<std::vector<double>> live_points(gco_block* block);
// Live slots of the type.
int count_live(gco_block* block, int type);

}  // namespace blocks
