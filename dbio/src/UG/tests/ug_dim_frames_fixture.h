#pragma once
// Test-only: dimension2 records whose frames are drawn as line graphics, for the frame
// analyses; and a one-line description of the frame markers of a record. Graphic 0 is
// always a dimension line, so graphic indices differ from separator list indices.

#include <string>
#include <vector>

#include "ug_dim_text_fixture.h"

namespace dimframes {

// Builds in frame coordinates (u along a line, v across lines); with transpose the record
// holds them as (v, u) and the texts a base angle of 90 degrees.
struct builder {
  dimtext::dim& d;
  bool transpose = false;
  double angle() const { return transpose ? 1.5707963 : 0.0; }
  int line(double u1, double v1, double u2, double v2, int type = 4) {
    if (transpose) d.graphic(type, 0, v1, u1, v2, u2);
    else d.graphic(type, 0, u1, v1, u2, v2);
    return d.d->ngraphics - 1;
  }
  // A sub-text with absolute origin; char width 2.8 unless given.
  gco::stxt* sub(double u, double v, const std::string& text, gco::dim2_frame* f = nullptr,
                 double width = 2.8) {
    gco::stxt* s = transpose ? dimtext::stxt(text, 1, 1, v, u) : dimtext::stxt(text, 1, 1, u, v);
    s->params.width = width;
    s->frame = f;
    return s;
  }
  gco::Gco_char_block2* text(int type, std::vector<gco::stxt*> subs, gco::dim2_frame* f = nullptr) {
    gco::Gco_char_block2* t = dimtext::block(subs, 0, 0, 'l', 'b', angle(), type);
    t->frame = f;
    return d.add(t);
  }
};

inline gco::dim2_frame* use_graphics(std::vector<int32_t> g = {}) {
  gco::dim2_frame* f = dimtext::frame(-1, g);
  f->colour = 7;
  return f;
}

// "<codes as text>" with a GD&T code as '#'.
inline std::string chars(const gco::stxt* s) {
  std::string out;
  for (int c = 0; s->string && c < s->string->nchars; ++c) {
    const int k = s->string->gco_chars[c];
    out += k >= 150 && k <= 165 ? '#' : static_cast<char>(k);
  }
  return out;
}

inline std::string frame_of(const gco::dim2_frame* f) {
  if (!f) return "";
  std::string out = "(";
  for (int k = 0; k < f->ngraphics; ++k) out += (k ? "," : "") + std::to_string(f->graphics[k]);
  return out + ")";
}

// Per text "<type>:" then its sub-texts "chars(frame)" joined by ' ', then the text's own
// frame after '/'; texts joined by " ; ".
inline std::string marks(const gco::dimension2* d) {
  std::string out;
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    if (i) out += " ; ";
    out += std::to_string(t->text_type) + ":";
    for (int j = 0; j < t->nstxt; ++j)
      out += (j ? " " : "") + chars(t->stxt[j]) + frame_of(t->stxt[j]->frame);
    if (t->frame) out += "/" + frame_of(t->frame);
  }
  return out;
}

// Everything of a record that the analyses read or could change, as text.
inline std::string dump(const gco::dimension2* d) {
  std::string out;
  auto num = [&](double v) { out += std::to_string(v) + ","; };
  auto fr = [&](const gco::dim2_frame* f) {
    if (!f) return void(out += "-");
    num(f->type), num(f->length), num(f->height), num(f->colour), num(f->line_font);
    out += frame_of(f);
  };
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    out += "\nT" + std::to_string(t->text_type) + ",";
    num(t->params.base_angle);
    fr(t->frame);
    for (int j = 0; j < t->nstxt; ++j) {
      const gco::stxt* s = t->stxt[j];
      out += " [" + chars(s) + "]";
      num(s->origin.x), num(s->origin.y), num(s->params.width), num(s->params.font_id);
      fr(s->frame);
    }
  }
  for (int g = 0; g < d->ngraphics; ++g) {
    const gco::graphics* e = d->graphics[g];
    out += "\nG" + std::to_string(e->type) + "," + std::to_string(e->sub_type) + ",";
    for (double v : e->dim_graphics.raw) num(v);
  }
  return out;
}

// A value "10" in front of a single-row feature control frame from u 20 to 50, v 0 to 6,
// cells at 28 and 40; the suffix text holds the symbol, the tolerance and the datum. Graphics:
// 1 top, 2 bottom, 3 near edge, 4 separator 28 (drawn downwards), 5 separator 40, 6 far edge.
inline void single_fcf_lines(builder& b) {
  b.line(0, -5, 10, -5, 0);
  b.line(20, 6, 50, 6);
  b.line(20, 0, 50, 0);
  b.line(20, 0, 20, 6);
  b.line(28, 6, 28, 0);
  b.line(40, 0, 40, 6);
  b.line(50, 0, 50, 6);
}
inline void single_fcf(builder& b, double datum_u = 41, double datum_v = 1,
                       double datum_width = 2.8) {
  single_fcf_lines(b);
  b.text(1, {b.sub(0, 1, "10")});
  b.text(5, {b.sub(21, 1, "\x96", use_graphics({3})), b.sub(29, 1, "0.1"),
             b.sub(datum_u, datum_v, "A", nullptr, datum_width)},
         use_graphics({3}));
}

// A value "10" in front of a composite frame: u 20 to 50, v 0 to 12, a full-height first
// cell to 28 holding the symbol, two rows of a tolerance cell and a datum cell. Graphics:
// 1 top, 2 bottom, 3 middle, 4 near edge, 5 separator 28, 6 upper 40, 7 lower 40, 8 far edge.
inline void composite_fcf(builder& b) {
  b.line(0, -5, 10, -5, 0);
  b.line(20, 12, 50, 12);
  b.line(20, 0, 50, 0);
  b.line(28, 6, 50, 6);
  b.line(20, 0, 20, 12);
  b.line(28, 0, 28, 12);
  b.line(40, 6, 40, 12);
  b.line(40, 0, 40, 6);
  b.line(50, 0, 50, 12);
  b.text(1, {b.sub(0, 5, "10")});
  b.text(5, {b.sub(21, 5, "\x96 ")}, use_graphics({4}));
  b.text(5, {b.sub(29, 8, "0.1"), b.sub(41, 8, "A")});
  b.text(5, {b.sub(29, 2, "0.05"), b.sub(41, 2, "A")});
}

// A label frame from u 0 to 20, v 0 to 10 in two rows of two cells. Graphics: 1 top,
// 2 bottom, 3 middle, 4 near edge, 5 upper 10, 6 lower 10, 7 far edge.
inline void label_frame_2x2(builder& b) {
  b.line(0, -5, 10, -5, 0);
  b.line(0, 10, 20, 10);
  b.line(0, 0, 20, 0);
  b.line(0, 5, 20, 5);
  b.line(0, 0, 0, 10);
  b.line(10, 5, 10, 10);
  b.line(10, 0, 10, 5);
  b.line(20, 0, 20, 10);
}

}  // namespace dimframes
