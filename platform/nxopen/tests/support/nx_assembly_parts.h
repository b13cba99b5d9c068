#pragma once
// Generated assembly part files of the NX stand-in, for tests and benchmarks of large
// occurrence trees: one box part placed n times, a binary lattice (each level a part
// placing the level below twice) and one part placing n different box parts. Each writer runs its own session (nxk_reset before and
// after) and returns 0, or the first failing routine's status.

#include <string>

namespace nx_assembly_parts {

// dir/box.prt, a 10 mm block, and dir/placed.prt placing it n times in a row along X
// (instance k at 20 k mm, named P<k>). The root is dir/placed.prt.
int write_placed(const std::string& dir, int n);

// dir/box.prt and dir/level<k>.prt for k = 1..levels: level k places level k-1 (box for
// k = 1) twice, the second 20 * 2^(k-1) mm along X. The root is dir/level<levels>.prt, its
// tree 2^(levels+1) - 2 part occurrences.
int write_lattice(const std::string& dir, int levels);

// dir/box.prt, dir/part<k>.prt for k = 1..n, each a block of its own size (10 mm plus
// k / 1000 mm along X), and dir/distinct.prt placing each once along X (instance k at
// 20 k mm, named P<k>). The root is dir/distinct.prt.
int write_distinct(const std::string& dir, int n);

}  // namespace nx_assembly_parts
