#pragma once
// The fault lists the platform stand-ins take from their hosts and environment variables:
// comma-separated "NAME:k:result[:every]" items.

#include <string>
#include <vector>

struct fault_spec_item {
  std::string name;  // may hold "::" (Class::member)
  int k = 1;         // the k-th matching call fails
  int result = 0;
  int every = 0;     // nonzero: every matching call from the k-th on
};

// Appends the items of spec (null: none) to items. False, with items unchanged, when an
// item is not of that form or its k is below 1.
bool parse_fault_spec(const char* spec, std::vector<fault_spec_item>& items);
