// The body text form: formatting, strict parsing and the checks of a parsed text.

#include "platform/parasolid/transmit/body_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/parasolid/tokens.h"

namespace {

// ---- generic keys, in the one order they are written ----
enum tx_key {
  // The order of these values is the order of the keys on a line: put_keys writes them rising and
  // parse_keys searches only behind the last key it met. Each value is also a bit number for bit()
  // and an index into key_names.
  KEY_IDENT,
  KEY_BODY,
  KEY_OWNER,
  KEY_KIDS,
  KEY_TYPE,
  KEY_GEOM,
  KEY_SENSE,
  KEY_LINK,
  KEY_TOL,
  KEY_INTS,
  KEY_REALS,
  KEY_STRINGS,
  KEY_ATTRIBS,
  KEY_COUNT
};
// Indexed by tx_key, so both must change together. put_keys also spells tol, ints, reals and
// strings as literals, which have to match these names.
const char* const key_names[KEY_COUNT] = {"ident", "body",  "owner", "kids",    "type",
                                          "geom",  "sense", "link",  "tol",     "ints",
                                          "reals", "strings", "attribs"};

// Mask of one key: bit(KEY_KIDS) is 1 << 3 = 8.
unsigned bit(int k) { return 1u << k; }

// Keys a line kind carries in its fixed part instead.
unsigned positional_keys(int kind) {
  // One mask serves both directions: put_keys leaves these keys out and parse_keys refuses them,
  // so a field has a single place on a line.
  switch (kind) {
    case PSK_TX_GEOMETRY: return bit(KEY_TYPE);
    case PSK_TX_ATTDEF: return bit(KEY_INTS) | bit(KEY_STRINGS);
    case PSK_TX_ATTRIB:
      return bit(KEY_OWNER) | bit(KEY_LINK) | bit(KEY_INTS) | bit(KEY_REALS) | bit(KEY_STRINGS);
    default: return 0;
  }
}

// ---- writing ----

void put_int(std::string* out, long long v) {
  // A 64-bit value takes at most 20 characters, so the conversion cannot run out of room and its
  // error code is not looked at.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

void put_real(std::string* out, double v) {
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back to the same double.
  // cursor::real accepts no other spelling, so the two must keep the same call.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

// Printable ASCII except the quote and the backslash, which have escapes of their own. put_string
// and cursor::str both rely on this set; if they differed, written strings would not read back.
bool plain_byte(unsigned char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; }

void put_string(std::string* out, const std::string& s) {
  // The length counts the bytes before escaping: the three bytes a"b are written as 3"a\"b".
  put_int(out, static_cast<long long>(s.size()));
  *out += '"';
  static const char hex[] = "0123456789abcdef";
  // The byte must be unsigned: 0xe9 >> 4 is then 14 and gives \xe9, where a negative char would
  // index before the digits.
  for (unsigned char c : s) {
    if (plain_byte(c)) {
      *out += static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      *out += '\\';
      *out += static_cast<char>(c);
    } else {
      *out += "\\x";
      *out += hex[c >> 4];
      *out += hex[c & 15];
    }
  }
  *out += '"';
}

void put_ints(std::string* out, const char* name, const std::vector<int>& v) {
  *out += ' ';
  *out += name;
  *out += ' ';
  // The count stands before the items, so an empty list is still written, as its name and 0, and
  // the reader needs no end mark.
  put_int(out, static_cast<long long>(v.size()));
  for (int x : v) {
    *out += ' ';
    put_int(out, x);
  }
}

void put_reals(std::string* out, const char* name, const std::vector<double>& v) {
  *out += ' ';
  *out += name;
  *out += ' ';
  put_int(out, static_cast<long long>(v.size()));
  for (double x : v) {
    *out += ' ';
    put_real(out, x);
  }
}

void put_strings(std::string* out, const char* name, const std::vector<std::string>& v) {
  *out += ' ';
  *out += name;
  *out += ' ';
  put_int(out, static_cast<long long>(v.size()));
  for (const std::string& s : v) {
    *out += ' ';
    put_string(out, s);
  }
}

void put_key_int(std::string* out, int k, int v) {
  *out += ' ';
  *out += key_names[k];
  *out += ' ';
  put_int(out, v);
}

// The generic keys of r that are not at their default and not in the line's fixed part.
void put_keys(std::string* out, const psk_tx_record& r) {
  // ident is written for every record; the other keys only when they differ from their default.
  // parse_keys refuses a key that spells out its default, so a record has one text.
  unsigned skip = positional_keys(r.kind);
  put_key_int(out, KEY_IDENT, r.ident);
  if (r.body) put_key_int(out, KEY_BODY, r.body);
  if (r.owner && !(skip & bit(KEY_OWNER))) put_key_int(out, KEY_OWNER, r.owner);
  if (!r.kids.empty()) put_ints(out, key_names[KEY_KIDS], r.kids);
  if (r.type && !(skip & bit(KEY_TYPE))) put_key_int(out, KEY_TYPE, r.type);
  if (r.geom) put_key_int(out, KEY_GEOM, r.geom);
  // The default sense is 1, not 0, so it is sense 0 that shows up on the line.
  if (r.sense != 1) put_key_int(out, KEY_SENSE, r.sense);
  // Both links are written as soon as one is set: an edge with only link[1] = 7 gives "link 0 7".
  if ((r.link[0] || r.link[1]) && !(skip & bit(KEY_LINK))) {
    put_key_int(out, KEY_LINK, r.link[0]);
    *out += ' ';
    put_int(out, r.link[1]);
  }
  if (r.tol != 0.0) {
    *out += " tol ";
    put_real(out, r.tol);
  }
  if (!r.ints.empty() && !(skip & bit(KEY_INTS))) put_ints(out, "ints", r.ints);
  if (!r.reals.empty() && !(skip & bit(KEY_REALS))) put_reals(out, "reals", r.reals);
  if (!r.strings.empty() && !(skip & bit(KEY_STRINGS))) put_strings(out, "strings", r.strings);
  if (!r.attribs.empty()) put_ints(out, key_names[KEY_ATTRIBS], r.attribs);
}

// Attribute definition integers: class, owner classes, -1, field types.
bool split_attdef(const std::vector<int>& ints, std::vector<int>* owners,
                  std::vector<int>* fields) {
  if (ints.empty()) return false;
  // The search starts at 1 because item 0 is the class and not part of a list. For {9, 4, 5, -1,
  // 2, 2} sep ends at 3, the owners are {4, 5} and the fields {2, 2}.
  size_t sep = 1;
  while (sep < ints.size() && ints[sep] != -1) ++sep;
  if (sep == ints.size()) return false;
  owners->assign(ints.begin() + 1, ints.begin() + static_cast<long>(sep));
  fields->assign(ints.begin() + static_cast<long>(sep) + 1, ints.end());
  // A second -1 ends up among the fields and makes the definition malformed. The output lists are
  // already filled by then, so they mean something only when the result is true.
  for (int f : *fields)
    if (f == -1) return false;
  return true;
}

void put_line(std::string* out, int id, const psk_tx_record& r) {
  switch (r.kind) {
    case PSK_TX_ATTDEF: {
      std::vector<int> owners, fields;
      // The result is not looked at: write_bodies lets a definition through only with exactly one
      // -1 behind its first item, and then the split succeeds.
      split_attdef(r.ints, &owners, &fields);
      *out += "ATTDEF ";
      put_int(out, id);
      *out += ' ';
      put_string(out, r.strings.empty() ? std::string() : r.strings[0]);
      *out += ' ';
      put_int(out, r.ints.empty() ? 0 : r.ints[0]);
      put_ints(out, "owners", owners);
      put_ints(out, "fields", fields);
      break;
    }
    case PSK_TX_GEOMETRY:
      *out += "G ";
      put_int(out, id);
      *out += ' ';
      // The line carries the type but no class; parse_record gets the class back through
      // class_of_geometry_type. Definitions and attributes take theirs from the line word, and
      // only E lines write it out.
      put_int(out, r.type);
      put_ints(out, "ints", r.gints);
      put_reals(out, "reals", r.greals);
      put_ints(out, "refs", r.grefs);
      break;
    case PSK_TX_ATTRIB:
      *out += "A ";
      put_int(out, id);
      *out += ' ';
      // link[0] is the attribute's definition. link[1] has no place on this line, which is why
      // representable() in body_io.cpp refuses an attribute that has one.
      put_int(out, r.link[0]);
      *out += ' ';
      put_int(out, r.owner);
      put_ints(out, "ints", r.ints);
      put_reals(out, "reals", r.reals);
      put_strings(out, "strings", r.strings);
      break;
    default:
      *out += "E ";
      put_int(out, id);
      *out += ' ';
      put_int(out, r.cls);
      break;
  }
  put_keys(out, r);
  *out += '\n';
}

// ---- parsing ----

struct cursor {
  // A reference, so the text must outlive the cursor and every view that word() hands out.
  const std::string& s;
  // The next unread byte, never beyond the end of the text. After a failed read it marks the
  // fault, and psk_tx_parse passes it on as the place.
  size_t p = 0;

  bool at(char c) const { return p < s.size() && s[p] == c; }
  bool ch(char c) {
    if (!at(c)) return false;
    ++p;
    return true;
  }
  bool lit(const char* w) {
    size_t n = std::strlen(w);
    // compare clips the range at the end of the text, so a rest shorter than the word is simply
    // unequal.
    if (s.compare(p, n, w) != 0) return false;
    p += n;
    return true;
  }
  // A run of bytes up to a blank or a line end (never empty).
  bool word(std::string_view* w) {
    // The blank or line end that stops the word stays unread, so callers must take it themselves
    // with ch().
    size_t b = p;
    while (p < s.size() && s[p] != ' ' && s[p] != '\n') ++p;
    if (p == b) return false;
    *w = std::string_view(s.data() + b, p - b);
    return true;
  }
  // An integer in its one written form.
  bool integer(int* v) {
    std::string_view w;
    size_t b = p;
    if (!word(&w)) return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), *v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return fail_at(b);
    // The value is written again and compared with the word, which refuses other spellings of the
    // same number: 007 reads as 7 and -0 as 0, and neither matches its text.
    char buf[16];
    auto e = std::to_chars(buf, buf + sizeof buf, *v);
    if (std::string_view(buf, static_cast<size_t>(e.ptr - buf)) != w) return fail_at(b);
    return true;
  }
  // A finite real in its shortest round-trip form.
  bool real(double* v) {
    std::string_view w;
    size_t b = p;
    if (!word(&w)) return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), *v);
    // from_chars also takes inf and nan, so finiteness is tested apart. Every fault goes back to
    // the start of the word, so the reported column is where the number begins.
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(*v))
      return fail_at(b);
    // The same round trip as for integers: 0.50 reads as 0.5, is written back as 0.5 and is
    // refused.
    char buf[64];
    auto e = std::to_chars(buf, buf + sizeof buf, *v);
    if (std::string_view(buf, static_cast<size_t>(e.ptr - buf)) != w) return fail_at(b);
    return true;
  }
  // <length>"<escaped bytes>"
  bool str(std::string* v) {
    size_t b = p;
    size_t q = p;
    while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
    // One to nine digits, so the sum below cannot overflow, and no leading zero: 0 is accepted, 07
    // is not.
    if (q == p || q - p > 9 || (s[p] == '0' && q - p > 1)) return fail_at(b);
    long long n = 0;
    for (size_t i = p; i < q; ++i) n = n * 10 + (s[i] - '0');
    p = q;
    if (!ch('"')) return false;
    v->clear();
    // Counts decoded bytes, not bytes read: in 2"\x0a!" the loop ends after two bytes although
    // five were consumed. The string grows only as input is found, so a large length alone
    // reserves nothing.
    while (static_cast<long long>(v->size()) < n) {
      if (p >= s.size()) return false;
      unsigned char c = static_cast<unsigned char>(s[p]);
      if (plain_byte(c)) {
        *v += static_cast<char>(c);
        ++p;
        continue;
      }
      // A raw line end inside a string is neither plain nor a backslash and fails here, so a
      // record always stays on one line.
      if (c != '\\' || p + 1 >= s.size()) return false;
      char e = s[p + 1];
      if (e == '"' || e == '\\') {
        *v += e;
        p += 2;
        continue;
      }
      if (e != 'x' || p + 3 >= s.size()) return false;
      int hi = hexval(s[p + 2]), lo = hexval(s[p + 3]);
      if (hi < 0 || lo < 0) return false;
      unsigned char d = static_cast<unsigned char>(hi * 16 + lo);
      if (plain_byte(d) || d == '"' || d == '\\') return false;  // written plainly or as \" \\.
      *v += static_cast<char>(d);
      p += 4;
    }
    // The quote must follow directly after the announced number of bytes; a string longer than its
    // length fails here.
    return ch('"');
  }
  // Only lower case digits count, as put_string writes no others; \xAB is refused.
  static int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }
  // Moves back and answers false, so that a caller can set the place of the fault and fail in one
  // return.
  bool fail_at(size_t b) {
    p = b;
    return false;
  }
  // A count of items that follow: from `least`, and no more than the bytes left could hold.
  bool count(int* n, int least) {
    if (!integer(n)) return false;
    // Each item needs at least two bytes, its blank and one character, so with 10 bytes left a
    // count of 6 is refused before the list is read. Callers pass a least of 0 or 1, so a negative
    // count fails before the cast.
    return *n >= least && static_cast<size_t>(*n) <= (s.size() - p) / 2;
  }
  // least is 0 for lists in a line's fixed part, which are written even when empty, and 1 for
  // generic keys, where an empty list is shown by leaving the key out.
  bool ints(std::vector<int>* v, int least) {
    int n = 0;
    if (!count(&n, least)) return false;
    v->clear();
    for (int i = 0; i < n; ++i) {
      int x = 0;
      if (!ch(' ') || !integer(&x)) return false;
      v->push_back(x);
    }
    return true;
  }
  bool reals(std::vector<double>* v, int least) {
    int n = 0;
    if (!count(&n, least)) return false;
    v->clear();
    for (int i = 0; i < n; ++i) {
      double x = 0;
      if (!ch(' ') || !real(&x)) return false;
      v->push_back(x);
    }
    return true;
  }
  bool strs(std::vector<std::string>* v, int least) {
    int n = 0;
    if (!count(&n, least)) return false;
    v->clear();
    for (int i = 0; i < n; ++i) {
      std::string x;
      if (!ch(' ') || !str(&x)) return false;
      v->push_back(std::move(x));
    }
    return true;
  }
  // " <name> " then the list
  bool named(const char* name) { return ch(' ') && lit(name) && ch(' '); }
};

// The generic keys after a line's fixed part, up to and with the line end.
bool parse_keys(cursor* c, psk_tx_record* r) {
  unsigned skip = positional_keys(r->kind);
  // ident comes first on every line and is at least 1; it is the one generic key that may not be
  // missing.
  if (!c->named("ident") || !c->integer(&r->ident) || r->ident < 1) return false;
  int last = KEY_IDENT;
  while (!c->ch('\n')) {
    std::string_view w;
    if (!c->ch(' ') || !c->word(&w)) return false;
    // Starting behind the last key refuses wrong order and repetition alike: after kids (3) the
    // search begins at type (4), so a second kids runs to KEY_COUNT.
    int k = last + 1;
    while (k < KEY_COUNT && w != key_names[k]) ++k;
    if (k == KEY_COUNT || (skip & bit(k))) return false;
    last = k;
    if (!c->ch(' ')) return false;
    switch (k) {
      case KEY_BODY:
        // A zero would be a second spelling of a record without this key, so it is refused; the
        // cases below treat their defaults likewise.
        if (!c->integer(&r->body) || r->body == 0) return false;
        break;
      case KEY_OWNER:
        if (!c->integer(&r->owner) || r->owner == 0) return false;
        break;
      case KEY_KIDS:
        if (!c->ints(&r->kids, 1)) return false;
        break;
      case KEY_TYPE:
        if (!c->integer(&r->type) || r->type == 0) return false;
        break;
      case KEY_GEOM:
        if (!c->integer(&r->geom) || r->geom == 0) return false;
        break;
      case KEY_SENSE:
        // Only the default is refused here, so a sense of 5 parses; checker::record then limits it
        // to 0 and 1.
        if (!c->integer(&r->sense) || r->sense == 1) return false;
        break;
      case KEY_LINK:
        if (!c->integer(&r->link[0]) || !c->ch(' ') || !c->integer(&r->link[1]) ||
            (r->link[0] == 0 && r->link[1] == 0))
          return false;
        break;
      case KEY_TOL:
        if (!c->real(&r->tol) || r->tol == 0.0) return false;
        break;
      case KEY_INTS:
        if (!c->ints(&r->ints, 1)) return false;
        break;
      case KEY_REALS:
        if (!c->reals(&r->reals, 1)) return false;
        break;
      case KEY_STRINGS:
        if (!c->strs(&r->strings, 1)) return false;
        break;
      case KEY_ATTRIBS:
        if (!c->ints(&r->attribs, 1)) return false;
        break;
    }
  }
  return true;
}

int class_of_geometry_type(int type) {
  if (type == PSK_POINT_TYPE) return PSK_CLASS_POINT;
  // Every value between the first and last token counts as a curve, and likewise for surfaces, so
  // the tokens must form unbroken ranges. A type in neither range that is not the point type gives
  // 0.
  if (type >= PSK_CURVE_LINE && type <= PSK_CURVE_TRIMMED) return PSK_CLASS_CURVE;
  if (type >= PSK_SURF_PLANE && type <= PSK_SURF_SPUN) return PSK_CLASS_SURFACE;
  return 0;
}

// The rest of a record line after its kind word.
bool parse_record(cursor* c, int kind, int* id, psk_tx_record* r) {
  r->kind = kind;
  if (!c->ch(' ') || !c->integer(id) || *id < 1 || !c->ch(' ')) return false;
  switch (kind) {
    case PSK_TX_ATTDEF: {
      std::string name;
      int cls = 0;
      std::vector<int> owners, fields;
      if (!c->str(&name) || !c->ch(' ') || !c->integer(&cls) || !c->named("owners") ||
          !c->ints(&owners, 0) || !c->named("fields") || !c->ints(&fields, 0))
        return false;
      r->cls = PSK_CLASS_ATTDEF;
      r->strings = {std::move(name)};
      // Builds the flat list that split_attdef takes apart again. A -1 among the owners on the
      // line yields two separators in ints, which checker::attdef later refuses.
      r->ints.push_back(cls);
      r->ints.insert(r->ints.end(), owners.begin(), owners.end());
      r->ints.push_back(-1);
      r->ints.insert(r->ints.end(), fields.begin(), fields.end());
      break;
    }
    case PSK_TX_GEOMETRY:
      if (!c->integer(&r->type) || !c->named("ints") || !c->ints(&r->gints, 0) ||
          !c->named("reals") || !c->reals(&r->greals, 0) || !c->named("refs") ||
          !c->ints(&r->grefs, 0))
        return false;
      r->cls = class_of_geometry_type(r->type);
      if (!r->cls) return false;
      break;
    case PSK_TX_ATTRIB:
      if (!c->integer(&r->link[0]) || !c->ch(' ') || !c->integer(&r->owner) ||
          !c->named("ints") || !c->ints(&r->ints, 0) || !c->named("reals") ||
          !c->reals(&r->reals, 0) || !c->named("strings") || !c->strs(&r->strings, 0))
        return false;
      r->cls = PSK_CLASS_ATTRIBUTE;
      break;
    default:
      // Any integer is taken as the class at this point; entity_line_class judges it during the
      // checks.
      if (!c->integer(&r->cls)) return false;
      break;
  }
  return parse_keys(c, r);
}

// ---- checks ----

bool known_class(int cls) {
  switch (cls) {
    case PSK_CLASS_VERTEX: case PSK_CLASS_EDGE: case PSK_CLASS_LOOP: case PSK_CLASS_FACE:
    case PSK_CLASS_SHELL: case PSK_CLASS_BODY: case PSK_CLASS_INSTANCE:
    case PSK_CLASS_ASSEMBLY: case PSK_CLASS_REGION: case PSK_CLASS_FIN: case PSK_CLASS_POINT:
    case PSK_CLASS_CURVE: case PSK_CLASS_SURFACE: case PSK_CLASS_TRANSFORM:
    case PSK_CLASS_LIST: case PSK_CLASS_ATTDEF: case PSK_CLASS_ATTRIBUTE:
      return true;
    default: return false;
  }
}

// Classes written as E lines.
bool entity_line_class(int cls) {
  // Geometry, definitions and attributes have line words of their own. Without this limit an E
  // line could bring in a curve that never had the fields a G line requires.
  return known_class(cls) && cls != PSK_CLASS_POINT && cls != PSK_CLASS_CURVE &&
         cls != PSK_CLASS_SURFACE && cls != PSK_CLASS_ATTDEF && cls != PSK_CLASS_ATTRIBUTE;
}

// What each reference field of a class may point at (0 = may be null).
struct ref_rule {
  int cls;
  // A list holding only 0 demands null, while an empty list admits nothing at all, not even null.
  // An instance's geom has no 0, so it has to name a body or an assembly.
  std::initializer_list<int> owner, kids, geom, link0, link1;
};

const ref_rule* rule_of(int cls) {
  // Has a row for each class that known_class accepts. A class added there needs a row here too,
  // or checker::record reports it as a bad class.
  static const ref_rule rules[] = {
      {PSK_CLASS_BODY, {0}, {PSK_CLASS_REGION}, {0}, {0}, {0}},
      {PSK_CLASS_REGION, {PSK_CLASS_BODY}, {PSK_CLASS_SHELL}, {0}, {0}, {0}},
      {PSK_CLASS_SHELL, {PSK_CLASS_REGION},
       {PSK_CLASS_FACE, PSK_CLASS_EDGE, PSK_CLASS_VERTEX}, {0}, {0}, {0}},
      {PSK_CLASS_FACE, {PSK_CLASS_SHELL}, {PSK_CLASS_LOOP}, {0, PSK_CLASS_SURFACE}, {0}, {0}},
      {PSK_CLASS_LOOP, {PSK_CLASS_FACE}, {PSK_CLASS_FIN}, {0}, {0, PSK_CLASS_VERTEX}, {0}},
      {PSK_CLASS_FIN, {PSK_CLASS_LOOP}, {}, {0, PSK_CLASS_CURVE}, {0, PSK_CLASS_EDGE}, {0}},
      {PSK_CLASS_EDGE, {0, PSK_CLASS_SHELL}, {PSK_CLASS_FIN}, {0, PSK_CLASS_CURVE},
       {0, PSK_CLASS_VERTEX}, {0, PSK_CLASS_VERTEX}},
      {PSK_CLASS_VERTEX, {0, PSK_CLASS_SHELL}, {}, {0, PSK_CLASS_POINT}, {0}, {0}},
      {PSK_CLASS_ASSEMBLY, {0}, {PSK_CLASS_INSTANCE}, {0}, {0}, {0}},
      {PSK_CLASS_INSTANCE, {0, PSK_CLASS_ASSEMBLY}, {}, {PSK_CLASS_BODY, PSK_CLASS_ASSEMBLY},
       {0, PSK_CLASS_TRANSFORM}, {0}},
      {PSK_CLASS_TRANSFORM, {0}, {}, {0}, {0}, {0}},
      {PSK_CLASS_LIST, {0}, {}, {0}, {0}, {0}},
      {PSK_CLASS_POINT, {0}, {}, {0}, {0}, {0}},
      {PSK_CLASS_CURVE, {0}, {}, {0}, {0}, {0}},
      {PSK_CLASS_SURFACE, {0}, {}, {0}, {0}, {0}},
      {PSK_CLASS_ATTDEF, {0}, {}, {0}, {0}, {0}},
      // An attribute's owner is checked against its definition's owner classes.
      {PSK_CLASS_ATTRIBUTE, {}, {}, {0}, {PSK_CLASS_ATTDEF}, {0}},
  };
  for (const ref_rule& r : rules)
    if (r.cls == cls) return &r;
  return nullptr;
}

bool in(std::initializer_list<int> set, int v) {
  for (int x : set)
    if (x == v) return true;
  return false;
}

bool contains(const std::vector<int>& v, int x) {
  for (int y : v)
    if (y == x) return true;
  return false;
}

bool type_fits(const psk_tx_record& r) {
  switch (r.cls) {
    case PSK_CLASS_BODY: return r.type >= PSK_BODY_SOLID && r.type <= PSK_BODY_WIRE;
    case PSK_CLASS_LIST: return r.type >= PSK_LIST_INT && r.type <= PSK_LIST_STRING;
    case PSK_CLASS_REGION: return r.type == 0 || r.type == 1;
    case PSK_CLASS_ASSEMBLY: return r.type == PSK_ASSEMBLY_TYPE;
    case PSK_CLASS_INSTANCE: return r.type == PSK_INSTANCE_TYPE;
    case PSK_CLASS_POINT: case PSK_CLASS_CURVE: case PSK_CLASS_SURFACE:
      return class_of_geometry_type(r.type) == r.cls;
    // The remaining classes have no types of their own and must leave the field at 0.
    default: return r.type == 0;
  }
}

bool attdef_class(int v) {
  return v == PSK_ATTRIB_CLASS_1 || v == PSK_ATTRIB_CLASS_6 || v == PSK_ATTRIB_CLASS_7;
}

// Classes an attribute may be on.
bool owner_class(int cls) {
  return known_class(cls) && cls != PSK_CLASS_TRANSFORM && cls != PSK_CLASS_LIST &&
         cls != PSK_CLASS_ATTDEF && cls != PSK_CLASS_ATTRIBUTE;
}

size_t count_of(const std::vector<int>& v, int x) {
  size_t n = 0;
  for (int y : v) n += y == x;
  return n;
}

// Values of classes whose items mean something fixed.
bool items_fit(const psk_tx_record& r) {
  switch (r.cls) {
    case PSK_CLASS_LIST: {
      // Each item field is open only to its own kinds of list: a real list with ints is refused,
      // while an empty list of any kind passes.
      bool ints = r.type == PSK_LIST_INT || r.type == PSK_LIST_TAG;
      return (ints || r.ints.empty()) && (r.type == PSK_LIST_REAL || r.reals.empty()) &&
             (r.type == PSK_LIST_STRING || r.strings.empty());
    }
    case PSK_CLASS_TRANSFORM: return r.reals.size() == 16 && r.ints.empty() && r.strings.empty();
    case PSK_CLASS_POINT: case PSK_CLASS_CURVE: case PSK_CLASS_SURFACE:
      // Geometry keeps its values in gints, greals and grefs. A G line can still carry the generic
      // ints, reals and strings keys, so they are refused here.
      return r.ints.empty() && r.reals.empty() && r.strings.empty();
    default: return true;
  }
}

// Checks a parsed text and stops at the first fault, which goes to *why with the entity's id. The
// order inside run() matters: later steps index records by references that earlier steps have
// proved to be in range.
struct checker {
  const psk_tx_text& t;
  std::string* why;
  std::vector<std::vector<int>> kid_of;     // per id: the entities listing it in `kids`
  std::vector<std::vector<int>> attrib_of;  // per id: the entities listing it in `attribs`
  std::vector<int> stamp;  // per id: the number of the last list it was met in
  int list_number = 0;

  int n() const { return static_cast<int>(t.recs.size()); }
  // Ids count from 1 and records from 0, so id 1 is recs[0]. The range is not tested here, and id
  // 0 must not get this far.
  const psk_tx_record& rec(int id) const { return t.recs[static_cast<size_t>(id) - 1]; }
  // Null gives 0, which is how the 0 entries of ref_rule match an unset reference.
  int cls_of(int id) const { return id == 0 ? 0 : rec(id).cls; }
  bool fault(int id, const char* what) {
    *why = "entity " + std::to_string(id) + ": " + what;
    return false;
  }

  bool run() {
    const int count = n();
    auto may_be_null = [&](int x) { return x >= 0 && x <= count; };
    auto not_null = [&](int x) { return x >= 1 && x <= count; };
    // Ranges come first for all records, because the reverse lists, the walk and record() use
    // these ids as indexes without a test.
    for (int id = 1; id <= count; ++id) {
      const psk_tx_record& r = rec(id);
      if (!may_be_null(r.body) || !may_be_null(r.owner) || !may_be_null(r.geom) ||
          !may_be_null(r.link[0]) || !may_be_null(r.link[1]))
        return fault(id, "reference out of range");
      for (const std::vector<int>* v : {&r.kids, &r.attribs, &r.grefs})
        for (int x : *v)
          if (!not_null(x)) return fault(id, "reference out of range");
      // The items of a tag list may be 0, unlike kids, attribs and grefs, where every entry has to
      // name a record.
      if (psk_tx_ints_are_refs(r))
        for (int x : r.ints)
          if (!may_be_null(x)) return fault(id, "list item out of range");
    }
    // Slot 0 stays unused so that ids index directly. An entity can have more than one parent: a
    // fin is listed by its loop and by its edge.
    kid_of.assign(static_cast<size_t>(count) + 1, {});
    attrib_of.assign(static_cast<size_t>(count) + 1, {});
    for (int id = 1; id <= count; ++id) {
      for (int k : rec(id).kids) kid_of[static_cast<size_t>(k)].push_back(id);
      for (int a : rec(id).attribs) attrib_of[static_cast<size_t>(a)].push_back(id);
    }
    std::unordered_set<int> roots;
    for (int root : t.roots) {
      // The range test stands before cls_of, which indexes with the id. A root given twice is
      // refused as well.
      if (root < 1 || root > count || !roots.insert(root).second) return fault(root, "bad root");
      if (cls_of(root) != PSK_CLASS_BODY && cls_of(root) != PSK_CLASS_ASSEMBLY)
        return fault(root, "root is not a body or assembly");
    }
    int bad = 0;
    // Ids must equal positions in this walk. write_bodies numbers its records by the same walk, so
    // a text with other numbers for the same entities is refused even when its links are right.
    std::vector<int> order = psk_tx_walk(
        t.roots, [&](int id) { return id >= 1 && id <= count ? &rec(id) : nullptr; }, &bad);
    if (static_cast<int>(order.size()) != count) {
      std::vector<char> reached(static_cast<size_t>(count) + 1, 0);
      for (int id : order) reached[static_cast<size_t>(id)] = 1;
      int first = 1;
      while (first < count && reached[static_cast<size_t>(first)]) ++first;
      return fault(first, "not reached from the roots");
    }
    for (int i = 0; i < count; ++i)
      if (order[static_cast<size_t>(i)] != i + 1) return fault(i + 1, "not numbered in walk order");
    std::unordered_set<int> idents;
    idents.reserve(static_cast<size_t>(count));
    // Stamps start at 0 and list numbers at 1, so nothing counts as met before the first list.
    stamp.assign(static_cast<size_t>(count) + 1, 0);
    std::set<std::string> names;
    for (int id = 1; id <= count; ++id) {
      const psk_tx_record& r = rec(id);
      if (!idents.insert(r.ident).second) return fault(id, "identifier used twice");
      if (!record(id, r)) return false;
      // strings[0] exists here, because record() has just passed the definition through attdef(),
      // which wants exactly one string.
      if (r.cls == PSK_CLASS_ATTDEF && !names.insert(r.strings[0]).second)
        return fault(id, "attribute definition name used twice");
    }
    // Has to come last: it follows the geom of an assembly's children, and only record() has
    // proved that these are instances whose geom is not null.
    return acyclic();
  }

  bool record(int id, const psk_tx_record& r) {
    if (r.kind == PSK_TX_ENTITY && !entity_line_class(r.cls)) return fault(id, "bad class");
    const ref_rule* rule = rule_of(r.cls);
    if (!rule) return fault(id, "bad class");
    if (!type_fits(r)) return fault(id, "bad type");
    if (r.sense != 0 && r.sense != 1) return fault(id, "bad sense");
    if (r.tol < 0.0) return fault(id, "negative tolerance");
    if (!items_fit(r)) return fault(id, "items do not fit the class");
    if (r.body && cls_of(r.body) != PSK_CLASS_BODY) return fault(id, "body is not a body");
    if (r.cls != PSK_CLASS_ATTRIBUTE && !in(rule->owner, cls_of(r.owner)))
      return fault(id, "owner of the wrong class");
    if (!in(rule->geom, cls_of(r.geom))) return fault(id, "geometry of the wrong class");
    if (!in(rule->link0, cls_of(r.link[0])) || !in(rule->link1, cls_of(r.link[1])))
      return fault(id, "link of the wrong class");
    // Met twice in one list: its stamp is already this list's number.
    auto again = [&](int x) {
      // Raising list_number empties the set of met ids in one step, so no list needs clearing.
      // With kids {4, 4} the first 4 takes the current number and the second finds it there.
      int& s = stamp[static_cast<size_t>(x)];
      if (s == list_number) return true;
      s = list_number;
      return false;
    };
    ++list_number;
    for (int k : r.kids) {
      if (again(k)) return fault(id, "child listed twice");
      if (!in(rule->kids, cls_of(k))) return fault(id, "child of the wrong class");
      const psk_tx_record& kid = rec(k);
      // A fin hangs under two parents: its loop is in owner, its edge in link[0]. So an edge's
      // children are tested by link[0] and other children by owner.
      if (r.cls == PSK_CLASS_EDGE ? kid.link[0] != id : kid.owner != id)
        return fault(id, "child does not name its parent");
    }
    const std::vector<int>& parents = kid_of[static_cast<size_t>(id)];
    // The opposite direction to the loop above: the owner named here must list this entity.
    // Attributes are left out because their owner lists them in attribs, not in kids.
    if (r.cls != PSK_CLASS_ATTRIBUTE && r.owner && !contains(parents, r.owner))
      return fault(id, "owner does not list it");
    if (r.cls == PSK_CLASS_FIN && r.link[0] && !contains(parents, r.link[0]))
      return fault(id, "edge does not list its fin");
    ++list_number;
    for (int a : r.attribs) {
      if (again(a)) return fault(id, "attribute listed twice");
      if (cls_of(a) != PSK_CLASS_ATTRIBUTE || rec(a).owner != id)
        return fault(id, "attribute does not name its owner");
    }
    for (int g : r.grefs)
      if (rec(g).kind != PSK_TX_GEOMETRY) return fault(id, "geometry built on a non-geometry");
    if (r.cls == PSK_CLASS_ATTDEF) return attdef(id, r);
    if (r.cls == PSK_CLASS_ATTRIBUTE) return attribute(id, r);
    return true;
  }

  bool attdef(int id, const psk_tx_record& r) {
    std::vector<int> owners, fields;
    // The order of the tests matters: the string count is known before strings[0] is read, and a
    // successful split means ints[0] exists.
    if (r.strings.size() != 1 || r.strings[0].empty() || r.strings[0].size() > 255 ||
        !split_attdef(r.ints, &owners, &fields) || !attdef_class(r.ints[0]))
      return fault(id, "bad attribute definition");
    if (owners.empty()) return fault(id, "definition without owner classes");
    for (int o : owners)
      if (!owner_class(o) || count_of(owners, o) != 1) return fault(id, "bad owner class");
    for (int f : fields)
      if (f != PSK_FIELD_INT && f != PSK_FIELD_REAL && f != PSK_FIELD_STRING)
        return fault(id, "bad field");
    if (!r.attribs.empty()) return fault(id, "attributes on a definition");
    return true;
  }

  bool attribute(int id, const psk_tx_record& r) {
    // A null owner must leave here, since rec(0) would index before the first record.
    if (r.owner < 1) return fault(id, "attribute without owner");
    const psk_tx_record& o = rec(r.owner);
    if (o.cls == PSK_CLASS_ATTRIBUTE || o.cls == PSK_CLASS_ATTDEF)
      return fault(id, "attribute owned by an attribute or definition");
    if (!contains(attrib_of[static_cast<size_t>(id)], r.owner))
      return fault(id, "owner does not list the attribute");
    if (!r.kids.empty() || !r.attribs.empty()) return fault(id, "attribute with children");
    std::vector<int> owners, fields;
    // The definition may have a higher id and not be checked yet. A malformed one can get past
    // this point, but it is still refused when its own turn comes.
    split_attdef(rec(r.link[0]).ints, &owners, &fields);
    if (!contains(owners, o.cls)) return fault(id, "owner class not allowed by the definition");
    // One value per field.
    if (r.ints.size() != count_of(fields, PSK_FIELD_INT) ||
        r.reals.size() != count_of(fields, PSK_FIELD_REAL) ||
        r.strings.size() != count_of(fields, PSK_FIELD_STRING))
      return fault(id, "values do not match the definition's fields");
    return true;
  }

  // Geometry built on itself, or an assembly holding an instance of itself.
  bool acyclic() {
    const int count = n();
    std::vector<int> state(static_cast<size_t>(count) + 1, 0);  // 0 new, 1 open, 2 done
    // The links that must not form a ring: geometry to its bases, and an assembly straight to what
    // its instances place, passing over the instances. Other records have none and are done at
    // once.
    auto next_of = [&](int id) {
      const psk_tx_record& r = rec(id);
      std::vector<int> out;
      if (r.kind == PSK_TX_GEOMETRY) out = r.grefs;
      if (r.cls == PSK_CLASS_ASSEMBLY)
        for (int k : r.kids) out.push_back(rec(k).geom);
      return out;
    };
    struct frame {
      int node;
      std::vector<int> next;
      size_t i;
    };
    for (int start = 1; start <= count; ++start) {
      if (state[static_cast<size_t>(start)]) continue;
      // Iterative depth-first search.
      std::vector<frame> stack;
      stack.push_back({start, next_of(start), 0});
      state[static_cast<size_t>(start)] = 1;
      while (!stack.empty()) {
        frame& f = stack.back();
        if (f.i == f.next.size()) {
          state[static_cast<size_t>(f.node)] = 2;
          stack.pop_back();
          continue;
        }
        // The position moves on before the push_back below, which may move the frames and leave f
        // dangling; f is fetched again on the next round.
        int m = f.next[f.i++];
        // An open node lies on the current path, so meeting it again closes a ring: with 3 built
        // on 5 and 5 on 3, the search from 3 faults 3. A done node is merely shared, which is
        // allowed.
        if (state[static_cast<size_t>(m)] == 1) return fault(m, "built on itself");
        if (state[static_cast<size_t>(m)] == 0) {
          state[static_cast<size_t>(m)] = 1;
          stack.push_back({m, next_of(m), 0});
        }
      }
    }
    return true;
  }
};

}  // namespace

bool psk_tx_ints_are_refs(const psk_tx_record& r) {
  // Only here do ints hold ids. body_io.cpp asks this before renumbering them and the checker
  // before testing ranges; other ints are plain numbers that must pass unchanged.
  return r.cls == PSK_CLASS_LIST && r.type == PSK_LIST_TAG;
}

std::vector<int> psk_tx_refs(const psk_tx_record& r) {
  // Children come first, owner and body last. kids are copied as they are, and zeros are dropped
  // from the rest. Repeats stay: a region's body appears twice, once as owner and once as body.
  std::vector<int> refs = r.kids;
  auto add = [&](int x) {
    if (x) refs.push_back(x);
  };
  add(r.geom);
  add(r.link[0]);
  add(r.link[1]);
  if (psk_tx_ints_are_refs(r))
    for (int x : r.ints) add(x);
  for (int x : r.grefs) add(x);
  for (int x : r.attribs) add(x);
  add(r.owner);
  add(r.body);
  return refs;
}

std::string psk_tx_format(const psk_tx_text& t) {
  std::string out = "PSK ";
  put_int(&out, PSK_TEXT_FORM_VERSION);
  out += '\n';
  for (int root : t.roots) {
    out += "ROOT ";
    put_int(&out, root);
    out += '\n';
  }
  // One pass per kind, in the section order that psk_tx_parse expects. Ids are positions in recs,
  // so records E 1, G 2, E 3 come out as E 1, E 3, G 2.
  for (int kind : {PSK_TX_ATTDEF, PSK_TX_ENTITY, PSK_TX_GEOMETRY, PSK_TX_ATTRIB})
    for (size_t i = 0; i < t.recs.size(); ++i)
      if (t.recs[i].kind == kind) put_line(&out, static_cast<int>(i) + 1, t.recs[i]);
  out += "END\n";
  return out;
}

int psk_tx_check_bytes(const std::string& text, size_t from, std::string* why) {
  for (size_t i = from; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A tab or a carriage return is refused too, so a text with CRLF line ends fails on its first
    // line.
    if ((c >= 0x20 && c <= 0x7e) || c == '\n') continue;
    size_t line = 1, col = 1;
    // Counted only once a fault is found, and from the start of the text even when `from` is
    // greater, so the place holds for the whole text.
    for (size_t k = 0; k < i; ++k) {
      if (text[k] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    static const char hex[] = "0123456789abcdef";
    *why = std::string("byte 0x") + hex[c >> 4] + hex[c & 15] + " outside the text form at line " +
           std::to_string(line) + " column " + std::to_string(col);
    return PSK_ERR_BAD_TRANSMIT;
  }
  return 0;
}

int psk_tx_parse(const std::string& text, psk_tx_text* t, size_t* where) {
  *t = psk_tx_text{};
  cursor c{text};
  std::unordered_map<int, psk_tx_record> recs;  // by id; sections interleave the ids
  int max_id = 0;
  // Takes the place of the fault and empties *t, so a failed parse never hands out half a text.
  auto fail = [&]() {
    *where = c.p;
    *t = psk_tx_text{};
    return PSK_ERR_BAD_TRANSMIT;
  };
  int version = 0;
  if (!c.lit("PSK ") || !c.integer(&version) || version != PSK_TEXT_FORM_VERSION || !c.ch('\n'))
    return fail();
  // Sections in order; ids rise within each.
  static const struct {
    const char* word;
    int kind;
  } sections[] = {{"ROOT", 0},
                  {"ATTDEF", PSK_TX_ATTDEF},
                  {"E", PSK_TX_ENTITY},
                  {"G", PSK_TX_GEOMETRY},
                  {"A", PSK_TX_ATTRIB}};
  size_t section = 0;
  int last_id = 0;
  while (true) {
    // The start of the line, kept for faults that concern the whole line, such as an unknown word
    // or a repeated id.
    size_t line = c.p;
    std::string_view w;
    if (!c.word(&w)) return fail();
    if (w == "END") {
      // END and its line end must be the last bytes of the text; anything behind them is a fault.
      if (!c.ch('\n') || c.p != text.size()) return fail();
      break;
    }
    // The search never goes back, so an E line after a G line is an unknown word. Sections may be
    // missing, since the search can skip over them.
    size_t s = section;
    while (s < std::size(sections) && w != sections[s].word) ++s;
    if (s == std::size(sections)) {
      c.p = line;
      return fail();
    }
    if (s != section) last_id = 0;
    section = s;
    int id = 0;
    if (sections[s].kind == 0) {
      // The records have not been read yet, so whether the root exists and is a body or assembly
      // is left to the checker.
      if (!c.ch(' ') || !c.integer(&id) || id < 1 || !c.ch('\n')) return fail();
      t->roots.push_back(id);
      continue;
    }
    psk_tx_record r;
    if (!parse_record(&c, sections[s].kind, &id, &r)) return fail();
    // Ids rise within a section, which excludes repeats there; the lookup catches an id already
    // used in another section.
    if (id <= last_id || recs.count(id)) {
      c.p = line;
      return fail();
    }
    last_id = id;
    max_id = std::max(max_id, id);
    recs.emplace(id, std::move(r));
  }
  // Ids are 1..n, each once.
  if (!recs.empty() && max_id != static_cast<int>(recs.size())) return fail();
  t->recs.resize(recs.size());
  for (auto& [id, r] : recs) t->recs[static_cast<size_t>(id) - 1] = std::move(r);
  return 0;
}

int psk_tx_check(const psk_tx_text& t, std::string* why) {
  // Initialised in member order, with the reverse lists and stamps left empty for run() to size.
  // *why is written only on a fault.
  checker k{t, why, {}, {}, {}, 0};
  return k.run() ? 0 : PSK_ERR_BAD_TRANSMIT;
}
