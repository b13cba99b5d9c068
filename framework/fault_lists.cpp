#include "framework/fault_lists.h"

#include <charconv>

bool parse_fault_spec(const char* spec, std::vector<fault_spec_item>& items) {
  std::vector<fault_spec_item> armed;
  const std::string s = spec ? spec : "";
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(at, end - at);
    at = end + 1;
    // Only the first "::" can belong to the name.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < item.size(); ++i) {
      if (item[i] == ':' && parts.size() == 1 && i + 1 < item.size() && item[i + 1] == ':') {
        parts.back() += "::";
        ++i;
      } else if (item[i] == ':') {
        parts.emplace_back();
      } else {
        parts.back() += item[i];
      }
    }
    if (parts.size() < 3 || parts.size() > 4 || parts[0].empty()) return false;
    int nums[3] = {0, 0, 0};
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& w = parts[i];
      auto r = std::from_chars(w.data(), w.data() + w.size(), nums[i - 1]);
      if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size()) return false;
    }
    if (nums[0] < 1) return false;
    armed.push_back(fault_spec_item{parts[0], nums[0], nums[1], nums[2]});
  }
  items.insert(items.end(), armed.begin(), armed.end());
  return true;
}
