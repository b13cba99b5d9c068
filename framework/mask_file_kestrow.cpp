// kestrow's mask file: the entity classes 1 to 8 by name, ALL and LAYER lines.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "framework/run_files.h"
#include "framework/run_log.h"

namespace {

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
  static constexpr mask_class_word kClasses[] = {
      {"POI", MASK_POINT, 0}, {"LIN", MASK_LINE, 0},  {"ARC", MASK_ARC, 0},
      {"CON", MASK_CONIC, 0}, {"CUR", MASK_CURVE, 0}, {"SUR", MASK_SURFACE, 0},
      {"FAC", MASK_FACE, 0},  {"SOL", MASK_SOLID, 0}};
  apply_class_mask_line(line, starts, lengths, kClasses, std::size(kClasses));
}

}  // namespace

int read_kestrow_mask_file(const std::string& mask_file_name) {
  set_all_mask_classes(1);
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
