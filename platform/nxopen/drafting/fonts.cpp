// The font table of a part: UGFONT routines, the table a part makes when first asked, and
// its record in the part file.

#include <cstring>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_fonts.h"

namespace {

// The fonts the stand-in has installed: what UF_UGFONT_add_font takes.
const char* const k_installed[] = {"blockfont", "blockvar", "chinesef", "fastfont",
                                   "full_leroy", "futura", "greek", "helvet",
                                   "iso_font", "kanji", "leroy", "lubalins", "slimfont"};

// The comparison is exact and case-sensitive: "kanji" is found, "Kanji" is not.
bool installed(const std::string& name) {
  for (const char* f : k_installed)
    if (name == f) return true;
  return false;
}

}  // namespace

// Accepts 1 to NXK_MAX_FONT_NAME bytes, each from 0x21 to 0x7e. A blank has to be refused because
// the FONTS record separates its fields by blanks: "my font" would read back as two fields and no
// longer match the count.
bool nxk_font_name_valid(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(NXK_MAX_FONT_NAME)) return false;
  for (unsigned char ch : name)
    if (ch <= 0x20 || ch >= 0x7f) return false;
  return true;
}

// Scans the part for an alive font table and makes one if there is none, so asking can add an
// object to the part. A new table starts with blockfont, which therefore has position 1.
nxk_object* nxk_font_table(nxk_part* p) {
  for (auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_font_table_type) return kv.second.get();
  nxk_object* o = nxk_add_object(p, UF_font_table_type, 0);
  o->fonts.push_back("blockfont");
  return o;
}

// A table with pid 12 holding blockfont and kanji gives "FONTS 12 2 blockfont kanji" and a
// newline. An object of another type, or a table without fonts, gives an empty string and so no
// record.
std::string nxk_font_table_line(const nxk_object& o) {
  if (o.type != UF_font_table_type || o.fonts.empty()) return "";
  std::string out = "FONTS " + std::to_string(o.pid) + " " + std::to_string(o.fonts.size());
  for (const std::string& f : o.fonts) out += " " + f;
  return out + "\n";
}

// Reads back what nxk_font_table_line writes, but without the newline, which would stick to the
// last name and make it invalid. All checks come before the first change to the object, so a
// refused record leaves current, has_payload and fields as they were and only sets why.
bool nxk_read_font_record(const std::string& line, nxk_object* current, int* has_payload,
                          std::vector<std::string>* fields, std::string* why) {
  // Words after the record's kind, each ended by one blank or the line's end.
  std::vector<std::string> words;
  size_t at = line.find(' ');
  while (at != std::string::npos) {
    const size_t from = at + 1;
    at = line.find(' ', from);
    words.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
    // Two blanks in a row or a blank at the end of the line give an empty word, which is refused
    // here.
    if (words.back().empty()) {
      *why = "an empty field";
      return false;
    }
  }
  // At most nine digits are let through, so std::stoi can neither overflow nor throw. Signs are
  // refused as non-digits.
  auto number = [](const std::string& w, int lo, int hi, int* v) {
    if (w.empty() || w.size() > 9 || w.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *v = std::stoi(w);
    return *v >= lo && *v <= hi;
  };
  int pid = 0, n = 0;
  if (words.empty() || !current || !number(words[0], 1, 1 << 30, &pid) || pid != current->pid) {
    *why = "a font list that follows no object of its pid";
    return false;
  }
  if (current->type != UF_font_table_type) {
    *why = "a font list on an object that is no font table";
    return false;
  }
  if (*has_payload) {
    *why = "a second payload";
    return false;
  }
  if (words.size() < 2 || !number(words[1], 1, NXK_MAX_FONTS, &n)) {
    *why = "the font count is missing or out of range";
    return false;
  }
  // The pid and the count are the two extra words: "12 2 blockfont kanji" has four words for a
  // count of 2.
  if (words.size() != static_cast<size_t>(n) + 2) {
    *why = "the font count does not match the fonts";
    return false;
  }
  std::vector<std::string> fonts(words.begin() + 2, words.end());
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (!nxk_font_name_valid(fonts[i])) {
      *why = "a font name is not valid";
      return false;
    }
    // A name may stand only once, since UF_UGFONT_add_font answers the position of the first
    // match.
    for (size_t j = 0; j < i; ++j)
      if (fonts[j] == fonts[i]) {
        *why = "font " + fonts[i] + " repeated";
        return false;
      }
  }
  current->fonts = fonts;
  *has_payload = 1;
  fields->insert(fields->end(), words.begin(), words.end());
  return true;
}

namespace {

// Opens a call on a font table: the status, or 0 with the table.
int table_call(nxk_call& c, tag_t table, nxk_object** o, nxk_part** p) {
  // The call is opened before the tag is looked up, so a failing nxk_begin hides a bad tag or a
  // wrong type.
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(table, o, p)) return s;
  return (*o)->type == UF_font_table_type ? 0 : NXK_ERR_WRONG_TYPE;
}

}  // namespace

// Positions count from 1 in the order of adding. With blockfont and kanji in the table, adding
// kanji answers 2 and changes nothing, while adding greek appends it and answers 3.
int UF_UGFONT_add_font(tag_t font_table, int* position, const char* name) {
  *position = 0;
  nxk_call c("UF_UGFONT_add_font", font_table);
  c.tag(font_table).arg(name ? name : "(null)");
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = table_call(c, font_table, &o, &p)) return c.done(s);
  if (!name || !nxk_font_name_valid(name)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<double> answer;
  // The prepared answer is taken before the table is searched, so it is taken even when the font
  // turns out to be there already.
  const bool answered = nxk_take_answer("UF_UGFONT_add_font", &answer);
  for (size_t i = 0; i < o->fonts.size(); ++i)
    if (o->fonts[i] == name) {
      *position = static_cast<int>(i) + 1;
      c.num(*position);
      return c.done(0);
    }
  // A prepared answer replaces the installed list: 0 refuses the font, and another value admits
  // even a name the list lacks.
  if (answered ? answer[0] == 0 : !installed(name)) return c.done(NXK_ERR_NO_FONT);
  if (o->fonts.size() >= static_cast<size_t>(NXK_MAX_FONTS)) return c.done(NXK_ERR_INVALID_ARG);
  o->fonts.push_back(name);
  p->modified = 1;
  *position = static_cast<int>(o->fonts.size());
  c.num(*position);
  return c.done(0);
}

int UF_UGFONT_ask_font_name(tag_t font_table, int position, char** name) {
  *name = nullptr;
  nxk_call c("UF_UGFONT_ask_font_name", font_table);
  c.tag(font_table).num(position);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = table_call(c, font_table, &o, &p)) return c.done(s);
  // Positions run from 1 to the number of fonts, hence the minus one when indexing below.
  if (position < 1 || position > static_cast<int>(o->fonts.size()))
    return c.done(NXK_ERR_INVALID_ARG);
  *name = nxk_strdup(o->fonts[static_cast<size_t>(position) - 1]);
  return c.done(0);
}

int UF_UGFONT_ask_number_of_fonts(tag_t font_table, int* count) {
  *count = 0;
  nxk_call c("UF_UGFONT_ask_number_of_fonts", font_table);
  c.tag(font_table);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = table_call(c, font_table, &o, &p)) return c.done(s);
  *count = static_cast<int>(o->fonts.size());
  return c.done(0);
}
