// Title-block texts as part attributes.
#include "dbio/src/UG/drafting/ug_title_block.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// Only store cuts to these lengths. assign hands the full text to NX, so the pair kept in a list
// can be shorter than what was assigned to the part.
constexpr size_t kTitleMax = 150;
constexpr size_t kValueMax = 400;

// The first row in table order wins; later rows with the same target are not looked at. The
// pointer aims into ug_maps itself, so it holds only while the table's entries are unchanged.
const attr_map_entry* first_entry(const char* title) {
  for (const attr_map_entry& e : ug_maps.autoann_map.entries)
    if (e.to == title) return &e;
  return nullptr;
}

size_t count_of(const std::string& s, char c) {
  size_t n = 0;
  for (char x : s) n += x == c;
  return n;
}

// s without the codes at which keep_code(s, i) says "remove" (i at the '<'); a removed code
// spans to its '>' and the character after it is copied unexamined; a code without '>'
// stays. [out] removed: whether any was.
template <class Pred>
std::string drop_codes(const std::string& s, Pred remove, bool* removed) {
  // Example with every code removable: "<C><C>X" gives "<C>X". The first code goes, the '<' after
  // it is copied without a test, and the rest follows as plain text.
  std::string out;
  *removed = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<' && remove(s, i)) {
      const size_t close = s.find('>', i);
      if (close != std::string::npos) {
        *removed = true;
        // i jumps to the '>', the next character is copied, and the loop's own ++i moves on behind
        // it. At the end of the string nothing is left to copy.
        i = close;
        if (i + 1 < s.size()) out += s[++i];
        continue;
      }
    }
    // Also reached by a '<' that has no '>' after it, which is why an unclosed code survives.
    out += s[i];
  }
  return out;
}

// The size is cast to int so that the comparison is signed. A negative max then fits nothing,
// where an unsigned comparison would turn it into a huge limit that everything fits.
bool fits(const std::string& s, int max) { return static_cast<int>(s.size()) <= max; }

// Digits, the blank and the punctuation listed here count as part of a numeral. The cast is needed
// because isdigit is undefined for negative char values.
bool numeral_char(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || std::strchr(":(),-./ ", c) != nullptr;
}

// With front, each new pair goes before the earlier ones, so a run of such calls ends up in the
// list in reverse order.
void store(part_attr_list* attrs, const std::string& t, const std::string& v, bool front) {
  part_attr a{t.substr(0, kTitleMax), v.substr(0, kValueMax)};
  if (front)
    attrs->insert(attrs->begin(), a);
  else
    attrs->push_back(a);
}

// The const_cast is there because the value struct holds a plain char*. The text belongs to the
// caller and has to live until the assign call returns. Callers take 0 as success.
int assign(tag_t part, const std::string& title, const std::string& value) {
  nx_attr_value v;
  v.type = UF_ATTR_string;
  v.string = const_cast<char*>(value.c_str());
  return report_uf_error("UF_ATTR_assign", UF_ATTR_assign(part, title.c_str(), v));
}

}  // namespace

int attr_is_date(const char* title) {
  const attr_map_entry* e = first_entry(title);
  return e ? e->is_date : 0;
}

// A title without an entry gets 0, so any non-empty text for it counts as too long;
// check_for_autoann_ent_props then cuts it to nothing when chopping is on.
int attr_max_len(const char* title) {
  const attr_map_entry* e = first_entry(title);
  return e ? e->max_len : 0;
}

// Two passes: find the source of title, then collect each target with that source. With rows A->X,
// B->Y, A->Z the title X gives X and Z. The result is not empty, since the row found in the first
// pass matches again in the second.
int map_attr_equivalents(const char* title, std::vector<std::string>* names) {
  names->clear();
  const attr_map_entry* src = nullptr;
  // Rows with the source "Not_available" are passed over, as they would otherwise make all their
  // targets equivalents of each other. The row found here can therefore differ from the one
  // first_entry uses for the date flag and length.
  for (const attr_map_entry& e : ug_maps.autoann_map.entries)
    if (e.to == title && e.from != "Not_available") {
      src = &e;
      break;
    }
  if (src) {
    progress_debug("<INFO> - attr '%s', orig_name = '%s'\n", title, src->from.c_str());
    for (const attr_map_entry& e : ug_maps.autoann_map.entries)
      if (e.from == src->from) names->push_back(e.to);
  } else {
    names->push_back(title);
  }
  progress_debug("<ATTR> - val '%s' has %d equivalent mappings\n", title, static_cast<int>(names->size()));
  for (size_t k = 0; k < names->size(); ++k)
    progress_debug("<ATTR> - mapped val %d = '%s'\n", static_cast<int>(k), (*names)[k].c_str());
  return static_cast<int>(names->size());
}

// Works in stages, from the codes that matter least to a plain cut. Each stage writes its result
// back to *value even if it is still too long, so the next one builds on it, and the function
// returns at the first fit. The result is 1 only when dropping codes made it fit; 0 can also mean
// trimmed, cut or still too long, so callers must check the length again.
int optimise_attr_text(const char* title, std::string* value, int max_len, int chop) {
  std::string& v = *value;
  if (fits(v, max_len)) return 0;
  const size_t opens = count_of(v, '<'), closes = count_of(v, '>');
  // A mismatch is only logged; the stages below still run and leave unclosed codes in place or cut
  // them with the text.
  if ((opens || closes) && opens != closes)
    progress_warn("<INFO> - Warning - Mis-match between No. of start (%d) and end (%d) control characters\n",
                  static_cast<int>(opens), static_cast<int>(closes));
  // Without a '<' there is no code to drop, so only blanks and the cut remain. A text holding just
  // '>' characters takes this path too.
  if (!opens) {
    // Document numbers lose all their blanks, inner ones included: "AB 12 34" with a limit of 6
    // becomes "AB1234" and fits. The return is still 0, although the value has changed.
    if (std::strcmp(title, "ZQ_QTB_DOC_NUMBER") == 0) {
      std::string packed;
      for (char c : v)
        if (c != ' ') packed += c;
      if (packed != v) {
        v = packed;
        progress_info("<INFO> - String '%s' - space chars removed from attr '%s'\n", v.c_str(), title);
        if (fits(v, max_len)) return 0;
      }
      // With an equipment id set, the number is handed back uncut, and the caller decides about
      // its length.
      if (!run_options.equipment_id.empty()) return 0;
    }
    // The length is taken before trailing blanks go, so the log shows the original size. The trim
    // happens without chop as well and leaves at least one character.
    const int before = static_cast<int>(v.size());
    while (v.size() > 1 && v.back() == ' ') v.pop_back();
    if (chop) {
      progress_error("<INFO> - Error - string too long - '%s', len = %d, max_len = %d\n", v.c_str(),
                     before, max_len);
      // The test for a negative max_len matters because the cast to size_t would turn it into an
      // enormous size.
      if (max_len >= 0 && !fits(v, max_len)) v.resize(static_cast<size_t>(max_len));
      progress_error("<INFO> - Error - string chopped '%s' for attribute '%s'\n", v.c_str(), title);
    }
    return 0;
  }
  // Cosmetic codes: those at the end, then every "<C" and "<G" code.
  {
    // Works on a copy, so *value keeps its old text for the log until a result is accepted.
    std::string s = v;
    bool any = false;
    // Peels codes off the end one at a time: "ABC<F1><C>" becomes "ABC<F1>", then "ABC". They have
    // no text behind them to act on.
    while (!s.empty() && s.back() == '>') {
      const size_t open = s.rfind('<');
      if (open == std::string::npos) break;
      s.erase(open);
      any = true;
    }
    // If the end codes alone are enough, the "<C" and "<G" codes inside the text are kept.
    if (any && fits(s, max_len)) {
      progress_info("<INFO> - Cosmetic cntrl chars removed\n");
      progress_info("<INFO> - Orig string '%s'\n", v.c_str());
      progress_info("<INFO> -  New string '%s'\n", s.c_str());
      v = s;
      return 1;
    }
    bool cg = false;
    // Continues from the text whose end codes are already gone. Only the letter after '<' is
    // tested, so whatever follows it up to the '>' goes as well.
    s = drop_codes(s, [](const std::string& t, size_t i) {
      return i + 1 < t.size() && (t[i + 1] == 'C' || t[i + 1] == 'G');
    }, &cg);
    if (any || cg) {
      progress_info("<INFO> - Cosmetic cntrl chars removed\n");
      progress_info("<INFO> - Orig string '%s'\n", v.c_str());
      progress_info("<INFO> -  New string '%s'\n", s.c_str());
      v = s;
      if (fits(v, max_len)) return 1;
    } else {
      progress_info("<INFO> - No cosmetic cntrl chars removed\n");
    }
  }
  // Fonts 2 and 3 become returns to font 0.
  {
    // Each replacement saves one character: "A<F3>B" becomes "A<F>B". The '<' is copied first,
    // then the 'F', and i skips the digit so that the '>' is copied next. "<F>" is what the later
    // font stage reads as font 0.
    std::string s;
    bool any = false;
    for (size_t i = 0; i < v.size(); ++i) {
      s += v[i];
      if (v[i] == '<' && i + 2 < v.size() && v[i + 1] == 'F' && (v[i + 2] == '2' || v[i + 2] == '3')) {
        progress_info("<INFO> - ignoring font change to font id '%d'\n", v[i + 2] - '0');
        s += 'F';
        i += 2;
        any = true;
      }
    }
    if (any) {
      progress_info("<INFO> - Fonts consolodated\n");
      progress_info("<INFO> - Orig string '%s'\n", v.c_str());
      progress_info("<INFO> -  New string '%s'\n", s.c_str());
      v = s;
      if (fits(v, max_len)) return 1;
    } else {
      progress_info("<INFO> - No font consolodation\n");
    }
  }
  // Font codes in front of numerals only.
  {
    bool any = false;
    // A font code goes when everything up to the next '<' is numeral characters: "<F>12.5<F5>mm"
    // becomes "12.5<F5>mm", the second code staying because of the letters. The predicate reads
    // the text as it was before this stage, not the shortened output.
    const std::string s = drop_codes(v, [](const std::string& t, size_t i) {
      if (i + 1 >= t.size() || t[i + 1] != 'F') return false;
      const size_t close = t.find('>', i);
      if (close == std::string::npos) return false;
      size_t j = close + 1;
      // A code at the very end has no text to act on and can go.
      if (j >= t.size()) return true;
      // A code directly followed by another one is kept. The character drop_codes copies
      // unexamined can therefore not be the start of a code in this stage.
      if (t[j] == '<') return false;
      for (; j < t.size() && t[j] != '<'; ++j)
        if (!numeral_char(t[j])) return false;
      return true;
    }, &any);
    if (any) {
      v = s;
      if (fits(v, max_len)) return 1;
    }
  }
  // Codes that do not change the font.
  if (!fits(v, max_len)) {
    progress_info("<INFO> - string too long - '%s', len = %d, max_len = %d\n", v.c_str(),
                  static_cast<int>(v.size()), max_len);
    std::string s;
    // Text starts in font 0, so a leading "<F>" is redundant. "<F>A<F1>B<F1>C" becomes "A<F1>BC":
    // the first code repeats font 0 and the last repeats font 1.
    int font = 0;
    bool any = false;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '<' && i + 1 < v.size() && v[i + 1] == 'F') {
        // Stays -1 when the code has neither a '>' nor a digit after the 'F', or is not closed.
        // Such a code is logged and then copied character by character, leaving the current font
        // as it was.
        int next = -1;
        size_t close = std::string::npos;
        if (i + 2 < v.size() && v[i + 2] == '>') {
          next = 0;
          close = i + 2;
        } else if (i + 2 < v.size() && std::isdigit(static_cast<unsigned char>(v[i + 2]))) {
          close = v.find('>', i);
          if (close != std::string::npos) next = v[i + 2] - '0';
        }
        if (next < 0) {
          progress_error("<INFO> - Error parsing '%s' for control font chars\n", v.c_str() + i);
        } else {
          progress_info("<INFO> - curr_font = %d, last_font = %d\n", next, font);
          if (next == font) {
            any = true;
            i = close;
            if (i + 1 < v.size()) s += v[++i];
            continue;
          }
          // A real change of font is copied whole, and the new font becomes the one later codes
          // are compared with.
          font = next;
          s.append(v, i, close - i + 1);
          i = close;
          continue;
        }
      }
      s += v[i];
    }
    if (any) {
      v = s;
      if (fits(v, max_len)) return 1;
    }
  }
  // Leading codes of very short fields.
  if (!fits(v, max_len) && max_len <= 4 && !v.empty() && v[0] == '<') {
    bool any = false;
    const std::string s = drop_codes(v, [](const std::string&, size_t) { return true; }, &any);
    if (any) {
      progress_info("<INFO> - Leading cntrl chars removed\n");
      progress_info("<INFO> - Old string '%s'\n", v.c_str());
      progress_info("<INFO> - New string '%s'\n", s.c_str());
      v = s;
      if (fits(v, max_len)) return 1;
    }
  }
  if (!fits(v, max_len) && chop) {
    progress_error("<INFO> - Error - string too long - '%s', len = %d, max_len = %d\n", v.c_str(),
                   static_cast<int>(v.size()), max_len);
    v.resize(max_len > 0 ? static_cast<size_t>(max_len) : 0);
    progress_error("<INFO> - Error - string chopped '%s' for attribute '%s'\n", v.c_str(), title);
    // The cut can fall inside a code, so the end is searched backwards. A '>' found first means
    // the last code is complete; a '<' found first means it was split and is removed. "ABC<F1>D"
    // cut to 5 is "ABC<F" and ends as "ABC".
    for (size_t i = v.size(); i-- > 0;) {
      if (v[i] == '>') break;
      if (v[i] == '<') {
        v.erase(i);
        progress_info("<INFO> - '%s', control chars at string end removed\n", v.c_str());
        break;
      }
    }
  }
  return 0;
}

// Takes number, status and revision letter from free text. "02 Released Rev. b" gives revision B,
// status RELEASED and sequence 02, in that output order. A null value is treated as empty and
// yields no attributes.
int split_sequence_attr(const char* value, std::vector<std::string>* names,
                        std::vector<std::string>* values) {
  names->clear();
  values->clear();
  // Only the first 31 characters are looked at. They are put in upper case with dots and commas as
  // blanks, so the searches below need a single spelling.
  std::string w = std::string(value ? value : "").substr(0, 31);
  for (char& c : w) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '.' || c == ',') c = ' ';
  }
  bool failed = false;
  std::string seq;
  for (size_t i = 0; i < w.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(w[i]))) {
      // The first digit and, if it is one too, the digit after it: "7A" gives "7", "123" gives
      // "12".
      seq = w.substr(i, i + 1 < w.size() && std::isdigit(static_cast<unsigned char>(w[i + 1])) ? 2 : 1);
      break;
    }
  if (seq.empty()) {
    progress_info("<INFO> - Error - no digit in string - can't extract REVISION\n");
    failed = true;
  } else {
    progress_info("<INFO> - Extracted SEQUENCE = '%s'\n", seq.c_str());
  }
  std::string status;
  static const char* const kStatusWords[3] = {"RELEASED", "WORKING", "REQUEST"};
  // The order of the word list decides, not the position in the text: if two words occur, the one
  // listed first is taken.
  for (const char* word : kStatusWords) {
    const size_t at = w.find(word);
    if (at == std::string::npos) continue;
    status = word;
    // The status word has to go before the revision search. In "REV RELEASED" the first letter
    // after REV would otherwise be the R of RELEASED and be taken as the revision.
    w.erase(at, status.size());
    break;
  }
  if (status.empty()) {
    progress_error("<ERROR> - Error - no STATUS in string '%s'\n", value ? value : "");
    failed = true;
  } else {
    progress_info("<INFO> - Extracted STATUS = '%s'\n", status.c_str());
  }
  std::string rev;
  const size_t at = w.find("REV");
  // The first letter after REV counts; blanks and digits between are skipped, so "REV 3" has no
  // revision.
  if (at != std::string::npos)
    for (size_t i = at + 3; i < w.size(); ++i)
      if (std::isalpha(static_cast<unsigned char>(w[i]))) {
        rev = w.substr(i, 1);
        progress_info("<INFO> - Extracted Rev = '%s'\n", rev.c_str());
        break;
      }
  // A missing part is only logged; the parts that were found are still returned below.
  if (rev.empty()) failed = true;
  if (failed) progress_info("<INFO> - Error splitting ZQ_QTB_SEQUENCE value '%s'\n", value ? value : "");
  // Names and values are pushed in pairs, because the caller walks both vectors with one index.
  if (!rev.empty()) names->push_back("ZQ_QTB_REVISION"), values->push_back(rev);
  if (!status.empty()) names->push_back("ZQ_QTB_STATUS"), values->push_back(status);
  if (!seq.empty()) names->push_back("ZQ_QTB_SEQUENCE"), values->push_back(seq);
  return static_cast<int>(names->size());
}

namespace {

// Day, month and year texts of d at separator sep, in the order given by ymd. False when a
// part is missing.
bool date_parts(const std::string& d, char sep, bool ymd, std::string* day, std::string* mon,
                std::string* year) {
  std::string p[3];
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    // The third part takes all the rest of the text. Two separators are therefore enough, and an
    // empty part, as in "12--99", makes the split fail before any output is written.
    const size_t end = k < 2 ? d.find(sep, start) : d.size();
    if (end == std::string::npos) return false;
    p[k] = d.substr(start, end - start).substr(0, 7);
    if (p[k].empty()) return false;
    start = end + 1;
  }
  *day = ymd ? p[2] : p[0];
  *mon = p[1];
  *year = ymd ? p[0] : p[2];
  return true;
}

// atoi gives 0 for text without a leading number, so that is refused as well. The length of the
// month is not considered: 31 passes for every month.
bool valid_day(const std::string& day) {
  const int n = std::atoi(day.c_str());
  return n > 0 && n <= 31;
}

}  // namespace

// The pairs are filled with the raw text first, and the first two values are replaced only once
// the whole date has been read. Each later failure can thus return n and still deliver the text. A
// return of -1 leaves both vectors empty, so a caller looping over names assigns nothing.
int split_date_attr(const char* title, const char* value, std::vector<std::string>* names,
                    std::vector<std::string>* values) {
  names->clear();
  values->clear();
  std::string v = value ? value : "";
  if (v.find_first_of("<>") != std::string::npos) {
    progress_warn("<INFO> - Warning - control characters in DATE string '%s'\n", v.c_str());
    const size_t o = count_of(v, '<'), c = count_of(v, '>');
    if (o != c) {
      progress_warn("<INFO> - Warning - Mis-match between No. of start (%d) and end (%d) control characters\n",
                    static_cast<int>(o), static_cast<int>(c));
      return -1;
    }
    bool any = false;
    v = drop_codes(v, [](const std::string&, size_t) { return true; }, &any);
    // drop_codes keeps the character after a code unexamined, which may be another code.
    while (v.find('<') != std::string::npos && v.find('>', v.find('<')) != std::string::npos)
      v.erase(v.find('<'), v.find('>', v.find('<')) - v.find('<') + 1);
    progress_info("<INFO> - control characters removed from date - now '%s'\n", v.c_str());
  }
  std::string signer;
  size_t letter = std::string::npos;
  for (size_t i = 0; i < v.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(v[i]))) {
      letter = i;
      break;
    }
  // A signer needs a blank between the start of the text and the first letter. "12.03.99 ABC"
  // splits into the date and "ABC", while "12.MAR.99" has no such blank and stays whole.
  if (letter != std::string::npos && letter != 0) {
    const size_t blank = v.rfind(' ', letter);
    if (blank != std::string::npos && blank != 0) {
      while (!v.empty() && v.back() == ' ') v.pop_back();
      // Trailing blanks are gone by now, so this is the blank in front of the last word, and only
      // that word becomes the signer.
      const size_t last = v.rfind(' ');
      if (last != std::string::npos) {
        signer = v.substr(last + 1);
        v.erase(last);
      }
    }
  }
  std::string date = v.substr(0, 12);
  const std::string t = title ? title : "";
  // These two come first because the conversion at the end writes to positions 0 and 1.
  names->push_back(t + "_X");
  names->push_back(t);
  values->push_back(date);
  values->push_back(date);
  if (!signer.empty()) {
    // Any title other than the two tested here puts its signer in ZQ_QTB_APP.
    names->push_back(t == "ZQ_QTB_DR_DATE" ? "ZQ_QTB_DR" : t == "ZQ_QTB_CK_DATE" ? "ZQ_QTB_CK" : "ZQ_QTB_APP");
    values->push_back(signer.substr(0, 12));
  }
  const int n = static_cast<int>(names->size());
  int ndot = 0, ndash = 0, ncomma = 0, nslash = 0, nblank = 0, other = 0;
  for (char c : date) {
    if (c == '.') ++ndot;
    else if (c == '-') ++ndash;
    else if (c == ',') ++ncomma;
    else if (c == '/') ++nslash;
    else if (c == ' ') ++nblank;
    else if (!std::isdigit(static_cast<unsigned char>(c))) ++other;
  }
  const int seps[4] = {ndot, ndash, ncomma, nslash};
  int used = 0, twice = 0;
  for (int s : seps) used += s > 0, twice += s == 2;
  if (other || used != 1 || twice != 1) {
    progress_error("<INFO> - Error - invalid date format '%s'\n", date.c_str());
    if (ug_write_state.diagnostics)
      progress_error(" len = %d, nslash = %d, ndash = %d, ncomma = %d, ndot = %d, non_digit = %d\n",
                     static_cast<int>(date.size()), nslash, ndash, ncomma, ndot, other);
    return n;
  }
  // Blanks go before the split, so "12. 3. 99" reads like "12.3.99" and a part made of blanks
  // alone counts as missing.
  std::string packed;
  for (char c : date)
    if (c != ' ') packed += c;
  const char sep = ndash ? '-' : nslash ? '/' : ncomma ? ',' : '.';
  std::string day, mon, year;
  if (!date_parts(packed, sep, false, &day, &mon, &year)) {
    progress_error("<INFO> - Error - Unable to extract day/month/year from date string '%s'\n", date.c_str());
    return n;
  }
  // Day first is tried first, and year first only if that day is impossible. "99-03-12" has day 99
  // and is read again as 1999-03-12, while "12-03-05" passes at once and becomes 2005-03-12.
  if (!valid_day(day)) {
    progress_error("<INFO> - Error - extracting valid day ('%s'?) from date '%s'\n", day.c_str(), date.c_str());
    progress_error("<INFO> -       - re-trying with alternate date format (YYMMDD)\n");
    if (!date_parts(packed, sep, true, &day, &mon, &year)) {
      progress_error("<INFO> - Error - Unable to extract day/month/year from date string '%s'\n", date.c_str());
      return n;
    }
    if (!valid_day(day)) {
      progress_error("<INFO> - Error - extracting valid day ('%s'?) from date '%s'\n", day.c_str(), date.c_str());
      progress_error("<INFO> -       - re-trying with alternate date format (YYMMDD)\n");
      return n;
    }
  }
  int y = std::atoi(year.c_str());
  // Two-digit years turn at 60: 59 becomes 2059 and 60 becomes 1960. A year above 1900 is taken as
  // written.
  y = y > 1900 ? y : y < 60 ? 2000 + y : 1900 + y;
  const int d = std::atoi(day.c_str()), m = std::atoi(mon.c_str());
  progress_info("<INFO> - date '%s => iday = '%d, imon = '%d', iyear = '%d'\n", date.c_str(), d, m, y - 1900);
  // The month is checked only here, after the reading order is settled, so a bad month does not
  // cause a second try. The raw text then stays in the values.
  if (m < 1 || m > 12 || y > 9999) {
    progress_error("<INFO> - Error %d from strftime - date conversion aborted\n", 0);
    return n;
  }
  char out[48];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  progress_info("<INFO> Date converted '%s' to '%s'\n", date.c_str(), out);
  (*values)[0] = out;
  (*values)[1] = out;
  return n;
}

// With a search path "/lib/eq", the id "/lib/eq/ab/c12_pd" becomes "ab/c12_pd", then "ab.c12", and
// is assigned as "AB.C12". A null id returns 1 before anything is assigned; a null master name
// counts as empty.
int set_equip_id_attrs(tag_t part, const char* master_name, const char* equip_id,
                       part_attr_list* attrs) {
  if (!equip_id) return 1;
  std::string id = equip_id;
  const std::string master = master_name ? master_name : "";
  progress_info("<INFO> - Equip_id = '%s', (len = %d)\n", id.c_str(), static_cast<int>(id.size()));
  if (!id.empty() && id[0] == '/') {
    search_path_list list;
    get_search_paths("QV_REZUR_SEARCH_PATH", list);
    for (size_t k = 0; k < list.paths.size(); ++k)
      progress_info("<INFO> - search path %d = '%s'\n", static_cast<int>(k), list.paths[k].c_str());
    // The first path that is a prefix wins, not the longest, so the order of the search list
    // matters when one path lies inside another.
    for (const std::string& p : list.paths)
      if (!p.empty() && id.compare(0, p.size(), p) == 0) {
        // One character more than the path is removed, to take the '/' behind it along.
        id.erase(0, std::min(id.size(), p.size() + 1));
        progress_info("<INFO> - equip_id_attr = '%s'\n", id.c_str());
        break;
      }
  }
  // Ids of up to 4 characters are only put in upper case: "a_pd" becomes "A_PD", while "ab_pd"
  // loses its ending and becomes "AB". The ending is compared before the upper-casing, so an id
  // ending in "_PD" keeps it.
  if (id.size() > 4) {
    // Only a trailing "_pd" is dropped: every other id keeps its ending.
    if (id.size() >= 3 && id.compare(id.size() - 3, 3, "_pd") == 0) id.erase(id.size() - 3);
    for (char& c : id)
      if (c == '/') c = '.';
  }
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int status = 0;
  const std::pair<const char*, const std::string*> order[4] = {
      {"ZQ_EXT_EQUIP_ID", &id}, {"DB_PART_NAME", &id}, {"DB_PART_NUMBER", &master},
      {"ZQ_QTB_DOC_NUMBER", &master}};
  for (int k = 0; k < 4; ++k) {
    const std::string title = order[k].first;
    const std::string& val = *order[k].second;
    // A failed title is logged and left out of attrs, and the others are still tried. The status
    // returned is that of the last title alone.
    status = assign(part, title, val);
    if (status != 0) {
      progress_info("<DIM_INFO> - Error assigning val '%s' to part attr '%s'\n", val.c_str(), title.c_str());
      continue;
    }
    progress_debug(k == 0 ? "<DIM_INFO> - EQUIP_ID part attr assigned - title '%s', val '%s'\n"
                          : "<DIM_INFO> - part attr assigned - title '%s', val '%s'\n",
                   title.c_str(), val.c_str());
    // An entry for the document number that is already in the list is updated where it stands,
    // which avoids a second one with the same title. The other three titles are inserted without
    // such a check.
    if (k == 3) {
      bool held = false;
      for (part_attr& a : *attrs)
        if (a.title == title) a.value = val, held = true;
      if (held) continue;
    }
    store(attrs, title, val, true);
  }
  return status;
}

// A failure does not stop the loop, and a later success replaces its status in the result. An
// empty list gives 0.
int set_part_attrs(tag_t part, const part_attr_list& attrs) {
  progress_debug("<DIM_INFO> - 'set_part_attrs' for part tag %d\n", part);
  int status = 0;
  for (const part_attr& a : attrs) {
    status = assign(part, a.title, a.value);
    if (status == 0)
      progress_debug("<DIM_INFO> - dwg part attr assigned - title '%s', val '%s'\n", a.title.c_str(),
                     a.value.c_str());
  }
  return status;
}

// cycle carries the position from one NX call to the next: it starts at 0, and coming back as 0
// ends the reading. data is filled by that call and then read by uc5574, so the lines of a part
// must be fetched before the next call.
int read_annotation_lines(tag_t annotation, std::vector<std::string>* lines, int* count) {
  lines->clear();
  const int mask[4] = {0, 0, 1, 0};
  int cycle = 0;
  tag_t ann = annotation;
  do {
    int data[NXK_ANN_DATA] = {};
    int type = 0, sign = 0, n = 0;
    double origin[2] = {0, 0}, angle = 0;
    // An error ends the loop just like the normal end: the lines read so far are kept and the
    // function still returns 0.
    if (UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &type, &sign, &n, origin, &angle) != 0) break;
    if (cycle == 0) break;
    char head[64];
    if (cycle == 1)
      std::snprintf(head, sizeof head, "Dimension %d", annotation);
    else
      std::snprintf(head, sizeof head, ".............");
    progress_debug("%s Part %d Type %d Modifier %d Nlines %d\n", head, cycle, type, sign, n);
    progress_debug(".............Origin X = %.6g, Y = %.6g, Angle = %.6g\n", origin[0], origin[1], angle);
    // continue goes to the loop's condition, so reading moves on to the next part; parts without
    // text lines add nothing.
    if (sign != 1 || n <= 0) continue;
    for (int k = 1; k <= n; ++k) {
      char text[NXK_TEXT_BUFSIZE] = "";
      int length = 0;
      // Text lines are numbered from 1. One that can't be read is skipped, so the count covers the
      // lines delivered, not those announced in n.
      if (uc5574(k, data, text, &length) != 0) continue;
      text[NXK_TEXT_BUFSIZE - 1] = '\0';
      progress_debug(".............Text Line = %s (%d characters)\n", text, static_cast<int>(std::strlen(text)));
      progress_debug(".............Dim text = %s\n", text);
      lines->push_back(text);
    }
  } while (cycle != 0);
  *count = static_cast<int>(lines->size());
  return 0;
}

// For each marked object the title comes from its AUTOANN value and the texts from its lines. Each
// line passes the title rules, then the sequence, date or length handling, then assign and store.
// The object is deleted afterwards, and the list is rebuilt at the end, so positions stay stable
// during the loop.
int check_for_autoann_ent_props(tag_t part, std::vector<tag_t>* objects, part_attr_list* attrs) {
  // The mere presence of the variable turns chopping off; its value is not read. Values that are
  // too long are then logged and assigned at full length.
  const int chop = std::getenv("QV_NO_CHOP_ATTR_LEN") ? 0 : 1;
  std::vector<tag_t> deleted;
  int status = 0;
  for (size_t pos = 0; pos < objects->size(); ++pos) {
    const tag_t obj = (*objects)[pos];
    int kind = 0;
    // Objects without the mark are left alone and stay in the list.
    if (UF_ATTR_find_attribute(obj, UF_ATTR_string, "AUTOANN", &kind) != 0 || kind == 0) continue;
    nx_attr_value tv;
    status = UF_ATTR_read_value(obj, "AUTOANN", UF_ATTR_string, &tv);
    if (status != 0 || !tv.string) {
      report_uf_error("UF_ATTR_read_value", status);
      progress_error("Error %d trying to read attr value for ent %d\n", status, obj);
      continue;
    }
    std::string title = tv.string;
    // The title is copied before the string NX returned is released.
    UF_free(tv.string);
    std::vector<std::string> lines;
    int nlines = 0;
    read_annotation_lines(obj, &lines, &nlines);
    if (nlines > 1) {
      progress_warn("<ATTR> - Warning - AUTOANN title '%s' has multiple (%d) lines\n", title.c_str(), nlines);
      progress_warn("<ATTR> - Warning - AUTOANN values will be re-assigned\n");
    }
    // Both flags, like title, live across the lines of one object: once a line was handled as a
    // date or sequence, the following lines are too.
    bool sequence = false, date = false;
    for (int k = 0; k < nlines; ++k) {
      std::string value = lines[static_cast<size_t>(k)];
      progress_info("<INFO> - line %d of text = '%s', length = %d\n", k, value.c_str(),
                    static_cast<int>(value.size()));
      if (k > 0) {
        const char last = title.empty() ? '\0' : title.back();
        if (std::isdigit(static_cast<unsigned char>(last))) {
          // Numbered titles count up with the lines: with "NOTE1" the second line (k = 1) goes to
          // "NOTE2" and the third to "NOTE3". The step is taken only while the last digit equals
          // k.
          if (k == last - '0') {
            title.pop_back();
            title += std::to_string(k + 1);
            progress_debug("<ATTR> - AUTOANN title '%s'\n", title.c_str());
          }
        } else if (title == "ZQ_QTB_DESG_NLNG") {
          title = "ZQ_QTB_DESG_SCND";
          progress_debug("<ATTR> - AUTOANN title - line %d of 'ZQ_QTB_DESG_NLNG' ==> '%s'\n", k + 1, title.c_str());
        } else if (title == "ZQ_QTB_DESG_SCND") {
          title = "ZQ_QTB_DESG_ILNG";
          progress_debug("<ATTR> - AUTOANN title - line %d of 'ZQ_QTB_DESG_SCND' ==> '%s'\n", k + 1, title.c_str());
        } else if (title.compare(0, 9, "ZQ_QTB_DR") == 0) {
          continue;
        } else {
          progress_warn("<ATTR> - Warning - Multi line text mapped to single attribute\n");
          progress_warn("<ATTR> - Warning - Entity pos %d, Tag %d, attr '%s', nlines = %d\n",
                        static_cast<int>(pos), obj, title.c_str(), nlines);
          progress_warn("<ATTR> - Warning - Multi line text converted to single line text\n");
          value.clear();
          // Joins all lines up to this one with commas, as the title stays the same. Lines A, B
          // and C assign "A", then "A,B", then "A,B,C", so the last one holds the full text, up to
          // 255 characters.
          for (int j = 0; j <= k; ++j) value += (j ? "," : "") + lines[static_cast<size_t>(j)];
          value = value.substr(0, 255);
        }
      }
      if (title == "ZQ_QTB_SEQUENCE") {
        sequence = true;
      } else if (title == "ZQ_QTB_SHEET_NO") {
        // Text in front of the number is dropped: "SHEET 3 OF 5" becomes "3 OF 5". Without a digit
        // the value stays as it is.
        const size_t d = value.find_first_of("0123456789");
        if (d != std::string::npos) value.erase(0, d);
      } else if (attr_is_date(title.c_str())) {
        date = true;
      }
      std::vector<std::string> names, values;
      if (sequence) {
        split_sequence_attr(value.c_str(), &names, &values);
      } else if (date) {
        split_date_attr(title.c_str(), value.c_str(), &names, &values);
      } else {
        const int max = attr_max_len(title.c_str());
        if (static_cast<int>(value.size()) > max) {
          const int before = static_cast<int>(value.size());
          if (optimise_attr_text(title.c_str(), &value, max, chop))
            progress_info("<INFO> - length before optimisation = %d, after = %d, str = '%s'\n", before,
                          static_cast<int>(value.size()), value.c_str());
          // The length is tested again because optimise_attr_text can return with the text still
          // too long, for instance without chop or for a document number with an equipment id set.
          if (static_cast<int>(value.size()) > max) {
            progress_error("<INFO> - Error - Attribute '%s', value '%s' has length (%d) greater than max len (%d)\n",
                           title.c_str(), value.c_str(), static_cast<int>(value.size()), max);
            if (chop) {
              value.resize(max > 0 ? static_cast<size_t>(max) : 0);
              progress_error("<INFO> - Error - Attribute value truncated to '%s'\n", value.c_str());
            }
          }
        }
        // Only plain texts are spread over the equivalent titles; dates and sequences use the
        // names their split functions return.
        map_attr_equivalents(title.c_str(), &names);
        values.assign(names.size(), value);
      }
      for (size_t a = 0; a < names.size(); ++a) {
        status = assign(part, names[a], values[a]);
        if (status != 0) {
          progress_debug("<ATTR> - Error attempting to assign text '%s' to attr '%s'\n", values[a].c_str(),
                         names[a].c_str());
          // A pair NX refused is not stored, so attrs lists only what was really assigned.
          continue;
        }
        progress_debug("<ATTR> - AUTOANN part attr assigned - title '%s', val '%s'\n", names[a].c_str(),
                       values[a].c_str());
        store(attrs, names[a], values[a], false);
      }
    }
    int type = 0, subtype = 0;
    // An object whose type can't be asked is not deleted and therefore stays in objects.
    if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(obj, &type, &subtype)) == 0) {
      progress_debug("<ATTR> - Deleting ent '%d' id type %d, subtype %d\n", obj, type, subtype);
      status = report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(obj));
      if (status == 0) deleted.push_back(obj);
    }
  }
  // The list is rebuilt from the deleted tags, which keeps the order. An object whose deletion
  // failed is still in it.
  std::vector<tag_t> kept;
  for (tag_t t : *objects)
    if (std::find(deleted.begin(), deleted.end(), t) == deleted.end()) kept.push_back(t);
  *objects = kept;
  progress_debug("<ATTR> - %d ents in ent_list after %d deletions\n", static_cast<int>(kept.size()),
                 static_cast<int>(deleted.size()));
  for (size_t k = 0; k < kept.size(); ++k)
    progress_debug("%d%c", kept[k], (k % 10 == 9 || k + 1 == kept.size()) ? '\n' : ' ');
  return status;
}
