// kestrow's mask file: the entity classes 1 to 8 by name, ALL and LAYER lines.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/run_files.h"
#include "framework/run_log.h"

namespace {

// The word begins with the first n letters of kw, all capitals or all small letters.
bool word_is(const std::string& w, const char* kw, size_t n) {
  if (w.size() < n) return false;
  bool caps = true, small = true;
  for (size_t i = 0; i < n; ++i) {
    const char k = kw[i];
    const char lk = (k >= 'A' && k <= 'Z') ? static_cast<char>(k - 'A' + 'a') : k;
    if (w[i] != k) caps = false;
    if (w[i] != lk) small = false;
  }
  return caps || small;
}

void set_entities(int state) {
  for (int i = 0; i <= MASK_GROUP; ++i) entity_mask[i] = state;
}

void set_layers(int state) { layer_mask.fill(state); }

// Words of one piece: each run up to the next blank, the line end kept in the last one; a
// run of one character with a blank behind it is passed over, an empty run between two
// blanks is a word, and nothing after the last blank is no word.
void split_words(const std::string& line, std::vector<int>& starts, std::vector<int>& lengths) {
  starts.clear();
  lengths.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    const bool blank_after = end != std::string::npos;
    if (!blank_after) end = line.size();
    const size_t len = end - pos;
    if (!(len == 1 && blank_after)) {
      starts.push_back(static_cast<int>(pos));
      lengths.push_back(static_cast<int>(len));
    }
    if (!blank_after) break;
    pos = end + 1;
  }
}

void apply_line(const std::string& line) {
  std::vector<int> starts, lengths;
  split_words(line, starts, lengths);
  const int n = static_cast<int>(starts.size());
  if (n < 2) return;
  std::string first, second, third;
  util_copy_token(0, starts, lengths, line, first);
  util_copy_token(1, starts, lengths, line, second);
  if (n >= 3) util_copy_token(2, starts, lengths, line, third);

  int state;
  if (first.compare(0, 2, "ON") == 0 || first.compare(0, 2, "on") == 0)
    state = 1;
  else if (first.compare(0, 3, "OFF") == 0 || first.compare(0, 3, "off") == 0)
    state = 0;
  else
    return;

  if (word_is(second, "ALL", 3)) {
    if (n == 2) {
      set_entities(state);
      set_layers(state);
    } else if (word_is(third, "ENT", 3)) {
      set_entities(state);
    } else if (word_is(third, "LAY", 3)) {
      set_layers(state);
    }
    return;
  }
  if (word_is(second, "LAY", 3)) {
    if (n < 3) return;
    std::vector<int> flags(kMaskLayers);
    parse_number_ranges(line.c_str() + starts[2], kMaskLayers, flags.data());
    for (int i = 0; i < kMaskLayers; ++i)
      if (flags[i]) layer_mask[i] = state;
    return;
  }
  static constexpr struct {
    const char* word;
    int flag;
  } kClasses[] = {{"POI", MASK_POINT}, {"LIN", MASK_LINE},    {"ARC", MASK_ARC},
                  {"CON", MASK_CONIC}, {"CUR", MASK_CURVE},   {"SUR", MASK_SURFACE},
                  {"FAC", MASK_FACE},  {"SOL", MASK_SOLID}};
  for (const auto& c : kClasses) {
    if (word_is(second, c.word, 3)) {
      entity_mask[c.flag] = state;
      return;
    }
  }
}

}  // namespace

int read_kestrow_mask_file(const std::string& mask_file_name) {
  set_entities(1);
  set_layers(1);
  entity_mask[MASK_FILE_GIVEN] = mask_file_name.empty() ? 0 : 1;
  if (mask_file_name.empty()) return 0;
  FILE* file = std::fopen(mask_file_name.c_str(), "r");
  if (!file) {
    screen_message("    Mask file defined - cannot be opened => %s\n", mask_file_name.c_str());
    return -1;
  }
  // Pieces of at most 79 characters: a longer line is read as several lines.
  char buf[80];
  while (std::fgets(buf, sizeof buf, file)) apply_line(buf);
  std::fclose(file);
  return 0;
}
