#pragma once

#include <cstddef>
#include <vector>

// Room for n doubles from kept, a list the caller keeps per thread (thread_local), grown only
// and its slots left as they were: scratch whose every slot is written before it is read. A
// request above 150,000 takes the caller's own list instead, so that one long run does not
// hold its room for the rest of the thread.
inline double* scratch_room(std::vector<double>& kept, std::vector<double>& own, std::size_t n) {
  std::vector<double>& room = n > 150000 ? own : kept;
  if (room.size() < n) room.resize(n);
  return room.data();
}
