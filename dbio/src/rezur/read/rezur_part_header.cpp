/*
 * Decodes part-level data of the current part: layer colours, property sub-records, drawing and
 * view names, drawing scales and view lists. read_sub_words turns a sub-record into signed 16-bit
 * words, which the colour and property decoders then take apart. The drawing lookups move the
 * shared record cursor, so each holds a realm_restore that puts the state back on every return
 * after it. The property name lookup stands apart: it scans a text file that stays open between
 * calls until reset_property_name_file closes it.
 */
#include "dbio/src/rezur/read/rezur_part_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/shapes/procedural_figures.h"
#include "framework/run_log.h"
#include "gco/colour.h"

namespace {

// Every data word of a sub-record as signed 16-bit values: find 1 the next one of the
// type, find 0 the current one from its first word.
int read_sub_words(int find, int type, std::vector<int>& words) {
  // With find 0 the cursor must already stand on a sub-record of this type, as it does right after
  // a successful find; nothing is searched. An empty sub-record is a success with no words, so
  // callers check the size themselves.
  int found = 0, len = 0, status = 0;
  if (find == 1) {
    if (rd_find_record_4x(type, &found, &len, &status) != 0) return -1;
  } else {
    if (rezur_cursor.state != 2 || rezur_cursor.sub_type != type) return -1;
    len = rezur_cursor.sub_length;
  }
  words.clear();
  if (len <= 0) return 0;
  std::vector<unsigned char> buf(2 * static_cast<size_t>(len));
  int n = 0;
  if (read_rezur_file_block(1, len, buf.data(), &n, &status) != 0) return -1;
  // Sized by the number of words read, n, not by the length asked for, so no undelivered word is
  // passed on.
  words.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) words[i] = rezur_be16(buf.data() + 2 * i);
  return 0;
}

// Drawing lookups select the drawing realm and open records; callers get the model realm
// back with nothing open.
struct realm_restore {
  // The order matters: the record is closed while its own realm is still selected, and only then
  // does the model realm come back.
  ~realm_restore() {
    close_entity_record();
    select_model_realm();
  }
};

// Opens the drawing realm's header entity (first entry of type 100). 0 or -1.
int open_drawing_header_entity() {
  if (select_drawing_realm() != 0) return -1;
  rezur_index_entry e;
  int n = 0;
  // n carries the walk: each call gets the previous entry number and returns the next. The break
  // leaves n positive, so n <= 0 below means that the index ended without an entry of type 100.
  while ((n = next_index_entry(n, &e)) > 0)
    if (e.type == 100) break;
  if (n <= 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(n, &length, &status) != 0 || status != 0 || length <= 0) return -1;
  // 2LL makes the product 64-bit, so a large length cannot overflow int.
  return alloc_record_buffers(2LL * length);
}

// The text sub-record that follows the first 2304 list matching `want` (code 104 only
// when view is set) whose first entry is `rel`.
int text_after_list(int rel, bool view, std::string& text) {
  int code = 0, second = 0;
  std::vector<int> list;
  // Each pass moves forward from the cursor, so the caller must have just opened the header
  // entity. The text is read as soon as its list matches, because the pairing rests on order
  // alone; a text that cannot be read ends the search instead of trying later lists.
  while (read_entity_list_subrecord(1, &code, &second, list) == 0) {
    if (view && code != 104) continue;
    if (list.empty() || list[0] != rel) continue;
    std::string t;
    if (read_text_subrecord(1, t) != 0) return -1;
    text = t;
    return 0;
  }
  return -1;
}

// The file is opened once and rewound for each later lookup. The failure flag keeps the error
// messages from repeating and holds until reset_property_name_file.
FILE* g_prop_file = nullptr;
bool g_prop_failed = false;

}  // namespace

// Word 1 packs a layer count n above the low nine bits, which hold the colour code h. For example
// 1161 = 2 x 512 + 137 gives n = 2 and h = 137, which is colour 1, for the two layers in words 2
// and 3.
int apply_colour_command(const int* words, int count, int colours[kRezurLayers]) {
  if (!words || count < 2 || words[0] != 8) return -1;
  // The words arrive sign-extended; the mask brings back the unsigned 16-bit pattern before the
  // shift.
  const int f = words[1] & 0xFFFF;
  int n = f >> 9;
  int h = f & 0x1FF;
  // Codes from 16385 up use a bit above the count, which makes n come out over 16. That bit goes
  // back into h, and n keeps its low four bits: 17921 gives n = 35 at first, then h = 16385 and n
  // = 3.
  if (n > 16) {
    h = f & 0xE1FF;
    n &= 15;
  }
  int c = 0;
  // Two neighbouring codes share a colour: 137 and 141 both give 1. This range yields 1 to 47 and
  // the next one 48 to 65, so the numbers run on without overlap.
  if (h >= 137 && h <= 509 && h % 4 == 1)
    c = (h >> 3) - 16;
  else if (h >= 16385 && h <= 16525 && h % 4 == 1)
    c = ((h - 16384) >> 3) + 48;
  else
    return -1;
  if (n > 0) {
    // Layers the command names but the sub-record does not hold are not read.
    for (int i = 2; i < n + 2 && i < count; ++i)
      if (words[i] >= 0 && words[i] < kRezurLayers) colours[words[i]] = c;
    return 0;
  }
  // Two head words and 16 masks make 18. Bit k of mask j stands for layer 16 * j + k, so the value
  // 9 in word 5 (j = 3) names layers 48 and 51.
  if (count < 18) return -1;
  for (int j = 0; j < 16; ++j)
    for (int k = 0; k < 16; ++k)
      if ((words[2 + j] >> k) & 1) colours[16 * j + k] = c;
  return 0;
}

int read_layer_colours_4x(int colours[kRezurLayers]) {
  int found = 0, len = 0, status = 0;
  rd_find_record_4x(-1, &found, &len, &status);
  std::vector<int> words;
  // Commands go to a copy: a sub-record that cannot be read leaves the table as it came,
  // never with colour numbers that a later reader would take for packed colours.
  int numbers[kRezurLayers];
  std::copy(colours, colours + kRezurLayers, numbers);
  while (rd_find_record_4x(4000, &found, &len, &status) == 0) {
    // The find has just reached this sub-record, hence find 0; searching again would pass over it.
    if (read_sub_words(0, 4000, words) != 0) return 0;
    // The result is ignored on purpose: a command that does not apply changes nothing, and the
    // next one is still tried.
    apply_colour_command(words.data(), static_cast<int>(words.size()), numbers);
  }
  for (int layer = 0; layer < kRezurLayers; ++layer) {
    colours[layer] = numbers[layer];
    if (numbers[layer] == 0) continue;
    double rgb[3] = {0, 0, 0};
    palette0_to_rgb(numbers[layer], rgb);
    // Each channel is cut, not rounded, to 0..255: (1, 0.5, 0) becomes 255, 127, 0 and packs to
    // 16744192.
    colours[layer] = static_cast<int>(255 * rgb[0]) * 65536 + static_cast<int>(255 * rgb[1]) * 256 +
                     static_cast<int>(255 * rgb[2]);
  }
  return 0;
}

int rd_design_header_4x(gco::design** design, int colours[kRezurLayers]) {
  rezur_part* part = current_rezur_part();
  if (!design || !part) return -1;
  int32_t mtime = 0;
  struct stat st;
  if (::stat(part->path.c_str(), &st) == 0) mtime = static_cast<int32_t>(st.st_mtime);
  gco::design* d = create_design(900, part->path.c_str(), 4, mtime, mtime, part->unit_factor);
  if (!d) return -1;
  *design = d;
  read_layer_colours_4x(colours);
  // Its failures are its own messages; the design record stands.
  locate_plant_design_files();
  return 0;
}

// Values collect in locals and are swapped out at the end, so a failure leaves the outputs alone,
// while a success also empties the lists of the other kinds and drops what an earlier call left
// there.
int read_property_4x(int find, int* code, char* kind, int* count, std::vector<int>& ints,
                     std::vector<double>& reals, std::vector<std::string>& texts) {
  if (!code || !kind || !count) return -1;
  std::vector<int> w;
  if (read_sub_words(find, 1728, w) != 0 || w.size() < 2) return -1;
  const int precision = rezur_precision == 2 ? 2 : 1;
  std::vector<int> vi;
  std::vector<double> vr;
  std::vector<std::string> vt;
  char k = 'n';
  const int len = static_cast<int>(w.size());
  if (w[1] == 1) {
    k = 'i';
    vi.assign(w.begin() + 2, w.end());
  } else if (w[1] == 2) {
    k = 'd';
    // A real takes two words in single and four in double precision; leftover words are dropped.
    // Ten words in double precision hold (10 - 2) / 4 = 2 reals, at bytes 4 and 12.
    const int n = (len - 2) / (2 * precision);
    std::vector<unsigned char> bytes(2 * static_cast<size_t>(len));
    // decode_rezur_real works on bytes, so the words are split again, high byte first.
    for (int i = 0; i < len; ++i) {
      bytes[2 * i] = static_cast<unsigned char>((w[i] >> 8) & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(w[i] & 0xFF);
    }
    for (int i = 0; i < n; ++i) vr.push_back(decode_rezur_real(bytes.data() + 4 + 4 * precision * i, precision));
  } else if (w[1] == 3) {
    k = 't';
    int pos = 2;
    // Each text is a length word followed by its characters. A negative length, or one that runs
    // past the end, stops the loop but keeps the texts decoded so far. In single precision a
    // length of 5 takes 3 words, the fifth character being the high byte of the third.
    while (pos < len && vt.size() < 256) {
      const int n = w[pos++];
      if (n < 0) break;
      // Single precision packs two characters to a word (an odd count padded), double
      // precision takes one word per character.
      const int words = precision == 1 ? (n + 1) / 2 : n;
      if (pos + words > len) break;
      std::string t;
      for (int i = 0; i < n; ++i) {
        int ch = precision == 1 ? ((i % 2 == 0) ? (w[pos + i / 2] >> 8) & 0x7F : w[pos + i / 2] & 0x7F)
                                : w[pos + i] & 0xFF;
        t.push_back(static_cast<char>(ch));
      }
      vt.push_back(t);
      pos += words;
    }
  }
  *code = w[0];
  *kind = k;
  *count = k == 'i' ? static_cast<int>(vi.size()) : k == 'd' ? static_cast<int>(vr.size())
                                                  : k == 't' ? static_cast<int>(vt.size()) : 0;
  ints.swap(vi);
  reals.swap(vr);
  texts.swap(vt);
  return 0;
}

int lookup_property_name(int code, std::string& name) {
  if (g_prop_failed) return -1;
  if (!g_prop_file) {
    const char* path = std::getenv("QVCDATAPROP");
    if (!path) {
      progress_error("Error in property file access\n");
      progress_error("QVCDATAPROP not set\n");
      g_prop_failed = true;
      return -1;
    }
    g_prop_file = std::fopen(path, "r");
    if (!g_prop_file) {
      progress_error("Error in property file access\n");
      progress_error("file %s cannot be opened\n", path);
      g_prop_failed = true;
      return -1;
    }
  } else {
    std::rewind(g_prop_file);
  }
  char line[82];
  while (std::fgets(line, sizeof line, g_prop_file)) {
    size_t len = std::strlen(line);
    // An over-long line is read as its first 81 characters.
    if (len > 0 && line[len - 1] != '\n') {
      int ch;
      while ((ch = std::fgetc(g_prop_file)) != EOF && ch != '\n') {
      }
    }
    char first[82] = {0}, second[82] = {0};
    // Lines without two fields, such as blank ones, are passed over.
    if (std::sscanf(line, "%81s %81s", first, second) != 2) continue;
    for (char* p = second; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    char* end = nullptr;
    unsigned long long v = std::strtoull(second, &end, 16);
    if (end == second) continue;
    const long long value = static_cast<long long>(v & 0xFFFFFFFFULL);
    // The upper half is taken as signed to match codes that come from signed words: F0010000 has
    // the upper half F001, which matches code -4095. The first matching line wins.
    const int upper = static_cast<int16_t>((value >> 16) & 0xFFFF);
    if (code == value || code == upper) {
      name = first;
      return 0;
    }
  }
  return -1;
}

// The next lookup reads QVCDATAPROP again, so a changed path takes effect only after this call.
void reset_property_name_file() {
  if (g_prop_file) std::fclose(g_prop_file);
  g_prop_file = nullptr;
  g_prop_failed = false;
}

int find_drawing_name(int n, std::string& name) {
  if (!current_rezur_part()) return -1;
  // Declared before anything is opened, so the early return below also restores the state.
  realm_restore restore;
  if (open_drawing_header_entity() != 0) return -1;
  // The header entity's lists hold numbers relative to the first drawing number, hence the
  // subtraction.
  return text_after_list(n - first_drawing_number(), false, name);
}

int find_view_name(int v, int d, std::string& name) {
  std::string drawing;
  // This call closes the header entity on its way out, so it has to be opened again for the view
  // search.
  if (find_drawing_name(d, drawing) != 0) return -1;
  realm_restore restore;
  if (open_drawing_header_entity() != 0) return -1;
  std::string text;
  if (text_after_list(v - first_drawing_number(), true, text) != 0) return -1;
  const size_t skip = drawing.size() + 1;
  // With the drawing name PLAN, skip is 5: PLAN/TOP gives TOP, PLAN/ gives an empty name, and a
  // text of four characters fails.
  if (text.size() < skip) return -1;
  // The view name buffer holds 29 characters; longer names are cut.
  name = text.substr(skip, 29);
  return 0;
}

int read_drawing_scale_4x(int d, double* value) {
  if (!value || !current_rezur_part()) return -1;
  realm_restore restore;
  if (select_drawing_realm() != 0 || classify_entity_number(d) != 5) return -1;
  int length = 0, status = 0;
  if (open_entity_record(d - first_drawing_number(), &length, &status) != 0 || status != 0) return -1;
  // The entry type is known only once the record is open, so it is checked here, before any buffer
  // is allocated.
  if (rezur_cursor.entity_type != 102 || alloc_record_buffers(2LL * (length > 0 ? length : 0)) != 0) return -1;
  double s = 0;
  if (read_fixed_reals_subrecord(1, 5600, &s) != 0) return -1;
  *value = 10 * s;
  return 0;
}

int read_view_lists_4x(int k, int* count_a, std::vector<int>& list_a, int* count_b,
                       std::vector<int>& list_b) {
  if (!count_a || !count_b || !current_rezur_part()) return -1;
  realm_restore restore;
  // k is an entry number within the drawing realm, while the classification takes an entity
  // number, hence the sum.
  if (select_drawing_realm() != 0 || classify_entity_number(first_drawing_number() + k) != 5) return -1;
  int length = 0, status = 0;
  if (open_entity_record(k, &length, &status) != 0 || status != 0) return -1;
  if (rezur_cursor.entity_type != 103 || alloc_record_buffers(2LL * (length > 0 ? length : 0)) != 0) return -1;
  auto find_list = [](int want, std::vector<int>& out) {
    int found = 0, len = 0, st = 0, head = 0;
    rd_find_record_4x(-1, &found, &len, &st);
    std::vector<int> list;
    while (read_word_list_subrecord(1, 5536, &head, list) == 0)
      if (head == want) {
        out.swap(list);
        return 0;
      }
    return -1;
  };
  std::vector<int> a, b;
  // Both lists must be found before any output is written, so a caller never gets one without the
  // other.
  if (find_list(1044, a) != 0 || find_list(1045, b) != 0) return -1;
  *count_a = static_cast<int>(a.size());
  *count_b = static_cast<int>(b.size());
  list_a.swap(a);
  list_b.swap(b);
  return 0;
}
