#include <cstring>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "framework/run_log_xml.h"

namespace {

constexpr std::size_t kXmlBufferChars = 4095;

bool has_high_byte(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 128) return true;
  return false;
}

// Well-formed UTF-8 as an XML parser takes it: no overlong forms, no surrogates, nothing past
// U+10FFFF. Stricter than util_is_valid_utf8, so that only text a parser accepts is written
// unconverted.
bool is_strict_utf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) len = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      len = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len >= n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k <= len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len + 1;
  }
  return true;
}

bool needs_latin1(const std::string& s) { return has_high_byte(s) && !is_strict_utf8(s); }

const char* entity_for(unsigned char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return "&apos;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

// Control characters: XML 1.0 cannot carry those below 32 other than tab, newline and
// carriage return; DEL goes with them as a control character.
bool is_bad_control(unsigned char c) { return (c < 32 && c != 9 && c != 10 && c != 13) || c == 127; }

void put(const std::string& s) {
  if (!progress_log.file) return;
  std::fwrite(s.data(), 1, s.size(), progress_log.file);
  std::fflush(progress_log.file);
}

// Bar-separated fields of an option row; empty pieces are skipped, so "| a | b | c |\n"
// gives " a ", " b ", " c " and "\n".
std::vector<std::string> split_bars(const char* fmt) {
  std::vector<std::string> fields;
  std::string piece;
  for (const char* p = fmt; *p; ++p) {
    if (*p == '|') {
      if (!piece.empty()) fields.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) fields.push_back(piece);
  return fields;
}

// Description cell of an option row: only plain ASCII reaches the attribute.
std::string description_text(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (const char* e = entity_for(c)) {
      out += e;
    } else if (is_bad_control(c) || c >= 128) {
      std::printf("Invalid character code \"%d\" found\n", c);
      out += ' ';
    } else {
      out += static_cast<char>(c);
    }
  }
  std::fflush(stdout);
  return out;
}

std::string column(const std::string& s, std::size_t first, std::size_t last) {
  if (s.size() <= first) return "";
  std::string c = s.substr(first, last - first + 1);
  while (!c.empty() && (c.back() == ' ' || c.back() == '\n' || c.back() == '\r')) c.pop_back();
  return c;
}

}  // namespace

std::string util_latin1_to_utf8(const char* text) {
  std::string out;
  if (!text) return out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 128) {
      out += static_cast<char>(*p);
    } else {
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return out;
}

int util_is_valid_utf8(const char* text) {
  if (!text) return 1;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    int follow = 0;
    if (*p >= 0xF0) follow = 3;
    else if (*p >= 0xE0) follow = 2;
    else if (*p >= 0xC0) follow = 1;
    else if (*p >= 0x80) return 0;  // a continuation byte on its own
    ++p;
    for (int k = 0; k < follow; ++k, ++p)
      if (*p < 0x80 || *p > 0xBF) return 0;  // also stops at the terminating zero
  }
  return 1;
}

std::string xml_safe_text(const char* text) {
  if (!text) return "";
  std::string s = text;
  std::string out;
  for (unsigned char c : s) {
    if (const char* e = entity_for(c)) out += e;
    else if (is_bad_control(c)) out += ' ';
    else out += static_cast<char>(c);
  }
  return needs_latin1(s) ? util_latin1_to_utf8(out.c_str()) : out;
}

void cut_to_xml_buffer(std::string& text) {
  if (text.size() <= kXmlBufferChars) return;
  std::size_t cut = kXmlBufferChars;
  if (is_strict_utf8(text))
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

void progress_xml_element(const char* name, const char* text) {
  if (!progress_log.file || !name || !text || !*text) return;
  std::string t = text;
  if (t.back() == '\n') {
    t.pop_back();
    if (t.empty()) {
      put(std::string("<qv_") + name + ">  </qv_" + name + ">\n");
      return;
    }
  }
  // Text that is already UTF-8 stays as it is; converting it again would garble it.
  const bool convert = needs_latin1(t);
  auto piece_out = [convert](const std::string& piece) {
    return convert ? util_latin1_to_utf8(piece.c_str()) : piece;
  };
  std::string out = std::string("<qv_") + name + "> ";
  std::string piece;
  bool ended_with_entity = false;
  bool reported = false;
  for (unsigned char c : t) {
    if (is_bad_control(c)) {
      std::printf("Invalid character code \"%d\" found in %s\n", c, text);
      reported = true;
      c = ' ';
    }
    if (const char* e = entity_for(c)) {
      out += piece_out(piece);
      out += e;
      piece.clear();
      ended_with_entity = true;
    } else {
      piece += static_cast<char>(c);
      ended_with_entity = false;
    }
  }
  if (reported) std::fflush(stdout);
  out += piece_out(piece);
  out += ended_with_entity ? "</qv_" : " </qv_";
  out += name;
  out += ">\n";
  put(out);
}

void write_option_element(const char* fmt, va_list args) {
  std::vector<std::string> fields = split_bars(fmt);
  if (fields.size() < 2) {
    std::string text;
    if (util_vformat(text, fmt, args) < 0) return;
    cut_to_xml_buffer(text);
    progress_xml_element("info", text.c_str());
    return;
  }
  std::string out = "<qv_opt Name=\"" + xml_safe_text(fields[0].c_str()) + "\" ";
  if (fields.size() >= 4) {
    std::string desc = fields[2];
    desc.pop_back();
    out += " Description=\"" + description_text(desc) + "\"";
  }
  std::string value;
  if (util_vformat(value, fields[1].c_str(), args) < 0) return;
  cut_to_xml_buffer(value);
  out += ">" + xml_safe_text(value.c_str()) + "</qv_opt>\n";
  put(out);
}

void write_list_element(const std::string& text) {
  // Columns of the entity table: name 3-16, total 17-24, standalone 26-33, subordinate 38-45.
  std::string type = column(text, 2, 15);
  std::string total = column(text, 16, 23);
  std::string standalone = text.size() < 26 ? "" : column(text, 25, 32);
  std::string subordinate = text.size() < 38 ? "" : column(text, 37, 44);
  if (standalone.find_first_not_of(' ') == std::string::npos) standalone = "0";
  if (text.size() < 38) subordinate = "0";
  std::string out = "<qv_list Type=\"" + xml_safe_text(type.c_str()) + "\" ";
  out += "Total=\"" + xml_safe_text(total.c_str()) + "\" ";
  out += "Standalone=\"" + xml_safe_text(standalone.c_str()) + "\" ";
  out += "Subordinate=\"" + xml_safe_text(subordinate.c_str()) + "\" ";
  out += "/>\n";
  put(out);
}
