/*
 * Builds the coded string of a PMI annotation from its dimension2 record: a short type prefix and,
 * where the type calls for it, text with layout escapes such as \w and \n. getCadPmiString is the
 * entry; it picks the prefix and the append functions from the dimension type. The text can come
 * from another record, named by a semantic attribute on the annotation. The append functions add
 * to the text they are given and leave it unchanged when the id has no dimension2 record, except
 * the weld one, which reads no record.
 */
#include "jt/pmi/cad_pmi_string.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/utf8_code_points.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kSemanticPmiAttr = 30311;

void append(JtkString& text, const std::string& more) {
  const std::string joined = text.bytes() + more;
  text = JtkString(joined.c_str(), static_cast<int>(joined.size()));
}

const gco::dimension2* record_of(gco_block* block, int gco_id) {
  return block ? gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2) : nullptr;
}

// The GCO codes of a sub-text: a UTF-8 one's code points turned into GCO codes, else the
// stored codes.
std::vector<int> sub_text_codes(const gco::dimension2* d, int t, int s) {
  std::vector<int> codes;
  const gco::stxt* sub = d->text[t]->stxt[s];
  if (!sub || !sub->string || sub->string->nchars <= 0 || !sub->string->gco_chars) return codes;
  if (sub->params.font_id == -2) {
    std::vector<int> points;
    int count = 0;
    if (getSubTextCodePoints(d, t, s, &count, points) != 0) return codes;
    for (int p : points) {
      int code = 150;
      unicodeToGcoChar(p, &code);
      codes.push_back(code);
    }
    return codes;
  }
  codes.assign(sub->string->gco_chars, sub->string->gco_chars + sub->string->nchars);
  return codes;
}

// The JT text of a code; empty for one the table rejects.
std::string jt_text(int code) {
  char buffer[16] = {0};
  return gco_char_to_font_escape(code, buffer) == 0 ? std::string(buffer) : std::string();
}

template <class Fn>
void each_sub_text(const gco::dimension2* d, Fn fn) {
  for (int t = 0; d->text && t < d->ntext; ++t) {
    const gco::Gco_char_block2* block = d->text[t];
    for (int s = 0; block && block->stxt && s < block->nstxt; ++s)
      if (block->stxt[s]) fn(t, s, block->stxt[s]);
  }
}

std::string fixed(double v, int precision) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 0 : precision > 20 ? 20 : precision, v);
  return buffer;
}

// The content's record: the linked semantic dimension2 when the annotation names one.
int content_id(gco_block* block, int gco_id) {
  const attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && list->items && i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (std::string(a.name) != "SEMANTIC_PMI" && a.code != kSemanticPmiAttr) continue;
    if (a.kind == 'i' && a.count > 0 && a.values && a.values[0].i >= 0) return a.values[0].i;
    // The first attribute that matches settles it: if its value is unusable, the search stops and
    // the annotation's own id is used.
    break;
  }
  return gco_id;
}

}  // namespace

void appendPlainText(gco_block* block, int gco_id, JtkString& text) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return;
  std::string out = text.bytes();
  int line = 1;
  each_sub_text(d, [&](int t, int s, const gco::stxt* sub) {
    if (sub->nline > line) {
      if (out.empty()) out += "\\w";
      out += "\\n";
      ++line;
    } else {
      out += "\\w";
    }
    for (int code : sub_text_codes(d, t, s)) out += jt_text(code);
  });
  text = JtkString(out.c_str(), static_cast<int>(out.size()));
}

void appendDatumText(gco_block* block, int gco_id, JtkString& text) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return;
  std::string out = "\\w";
  each_sub_text(d, [&](int t, int s, const gco::stxt*) {
    // Only the low byte of each code is kept, without the font escape table the other texts go
    // through.
    for (int code : sub_text_codes(d, t, s)) out += static_cast<char>(code & 0xFF);
  });
  append(text, out);
}

void appendDimensionText(gco_block* block, int gco_id, JtkString& text) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return;
  std::vector<int> symbols;
  each_sub_text(d, [&](int t, int s, const gco::stxt*) {
    // Codes up to 127 are dropped, because the number is rebuilt from the value block; only
    // symbols are taken from the text.
    for (int code : sub_text_codes(d, t, s))
      if (code > 127) symbols.push_back(code);
  });
  std::string V, U = "0", L = "0", T1, T2;
  int t = 0;
  int stacked = 0;
  const gco::dim2_value_block* first = d->appearance ? d->appearance->first_value : nullptr;
  if (first) {
    t = first->tolerance_type;
    const int p = first->linear_precision;
    const double f = run_options.units_factor;
    const bool has = d->nvals > 0;
    const double v = has && d->value ? d->value[0] * f : 0.0;
    const double u = has && d->upper_tol_value ? std::fabs(d->upper_tol_value[0]) * f : 0.0;
    const double l = has && d->lower_tol_value ? std::fabs(d->lower_tol_value[0]) * f : 0.0;
    if (t == 1 || t == 2 || t == 3 || t == 4 || t == 16 || t == 17) {
      V = fixed(v, p);
      U = fixed(u, p);
      L = fixed(l, p);
    } else {
      // The value is worked into the limits here, so V stays empty: 10 with an upper tolerance of
      // 0.2 gives 10.2 at one decimal.
      U = fixed(v + u, p);
      L = fixed(-(v - l), p);
    }
    // Types 1, 2 and 5 stay on one line. The others stack when the tolerances differ, when either
    // is NaN or when V is empty.
    if (t == 1 || t == 2 || t == 5)
      stacked = 0;
    else
      stacked = (u != l || std::isnan(u) || std::isnan(l) || V.empty()) ? 1 : 0;
    if (t == 1 || t == 4) {
      T1 = L;
      T2 = U;
    } else {
      T1 = U;
      T2 = L;
    }
  }
  std::string out = "\\w";
  bool held = false;
  for (int code : symbols) {
    // Code 130 is held back to follow the value, while the other symbols go in front of it in text
    // order.
    if (code == 130)
      held = true;
    else
      out += jt_text(code);
  }
  out += V;
  if (held) out += jt_text(130);
  if (!T1.empty() || !T2.empty()) {
    out += stacked ? "\\u" : "\\w";
    if (T1 == T2) {
      out += jt_text(132) + T1;
    } else {
      const bool plus_minus = t == 2 || t == 3;
      if (!V.empty() && (T1 != "0" || t == 12)) out += plus_minus ? "+" : "-";
      out += T1;
      out += stacked ? "\\n" : "\\w";
      if (!V.empty() && (T2 != "0" || t == 11)) out += plus_minus ? "-" : "+";
      out += T2;
      if (stacked) out += "\\u";
    }
  }
  append(text, out);
}

void appendSurfaceFinishCode(gco_block* block, int gco_id, JtkString& text) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return;
  // Adding 10 keeps the digit within 0 to 9 for a negative sub_type: -8 gives 2. A sub_type of 12
  // ends as SRFMRRN and 23 as SRFNMRA.
  const int digit = ((d->sub_type % 10) + 10) % 10;
  const int tens = d->sub_type / 10;
  std::string out = "SRF";
  out += digit == 2 ? "MRR" : digit == 3 ? "NMR" : "APA";
  out += tens == 0 || tens == 2 ? "A" : "N";
  append(text, out);
}

void appendWeldCode(gco_block*, int, JtkString& text) { append(text, "WLD"); }

int getCadPmiString(gco_block* block, int gco_id, JtkString& text) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return -1;
  // The linked record is used only if it is a dimension2 itself; the prefix is still chosen by the
  // annotation's own dim_type.
  const int content = record_of(block, content_id(block, gco_id)) ? content_id(block, gco_id) : gco_id;
  switch (d->dim_type) {
    case 0:
    case 1:
    case 2:
    case 24:
      text = JtkString("DIM");
      appendDimensionText(block, content, text);
      break;
    case 10:
      text = JtkString("FCF");
      appendPlainText(block, content, text);
      break;
    case 11:
      text = JtkString("DTM");
      appendDatumText(block, content, text);
      break;
    case 12:
      text = JtkString("TGT");
      appendPlainText(block, content, text);
      break;
    case 14:
      appendSurfaceFinishCode(block, content, text);
      appendPlainText(block, content, text);
      break;
    case 15:
    case 26:
      appendWeldCode(block, content, text);
      break;
    default:
      text = JtkString("TXT");
      appendPlainText(block, content, text);
      break;
  }
  return 0;
}
