/*
 * Builds the prefix, main and suffix text lists of a dimension from its text sub-records. One pass
 * over the record counts the usable strings; a second carries a running text_state, in which a
 * 4736 sets the base values, a 4768 adjusts them and a 4800 stores a text with the state reached
 * so far. The order of the sub-records therefore decides how each text looks. The view plane flag,
 * frame and depth in the work record must be set beforehand. The lists own their texts until
 * free_dimension_texts_4x deletes them.
 */
#include "dbio/src/rezur/text/dimension_text.h"

#include <cmath>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/text/dimension_subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

constexpr int SUB_TEXT_PARAM = 4736;
constexpr int SUB_TEXT_BLOCK = 4768;
constexpr int SUB_TEXT_STRING = 4800;
constexpr int SUB_TEXT_END = 4832;

// The state that each stored string takes; all zero before the first 4736.
struct text_state {
  int font = 0;
  char justification = 0;
  int fixed_spacing = 0;
  double height = 0.0, width = 0.0, second_size = 0.0, slant = 0.0, line_spacing = 0.0, angle = 0.0;
  double x = 0.0, y = 0.0;
  char chars[2] = {0, 0};
  // Base values from the latest 4736. Blocks compute from these and not from the current values,
  // so factors do not build up: with h0 = 2, factors 1.5 and then 0.5 give heights 3 and 1.
  double x0 = 0.0, y0 = 0.0, a0 = 0.0, h0 = 0.0, w0 = 0.0, s0 = 0.0;
};

// Walks the sub-records from the first up to the first 4832; visit(type) for each.
template <class F>
void walk_text_subrecords(F visit) {
  // Puts the search back at the start, which lets both passes see the same sub-records. A visitor
  // must decode with find 0, since a search of its own would move the walk on.
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
  while (rd_find_record_4x(0, &found, &length, &status) == 0 && found != SUB_TEXT_END) visit(found);
}

// Decodes the current 4800. [out] segment type and text; false (screen message) when it
// cannot be decoded.
bool decode_string(int* segment_type, std::string* text) {
  if (rd_dimension_text_string_rec_4x(0, segment_type, text) == 0) return true;
  screen_message("\n ERR reading srec4800\n");
  return false;
}

// Types 0 and 2 share the main list, in record order. Null tells the caller to skip the string.
std::vector<text_4x*>* list_of(dimension_texts_4x* work, int segment_type) {
  switch (segment_type) {
    case 0:
    case 2: return &work->main;
    case 1: return &work->prefix;
    case 3: return &work->suffix;
    default: return nullptr;
  }
}

void apply_params(const dim_text_param_4x& p, const dimension_texts_4x& work, text_state& s) {
  progress_debug("<DEBUG>    srec4736 gives fontid %d,origin (%f %f), hght = %f, wdth = %f\n", p.number, p.reals[0],
                 p.reals[1], p.reals[3], p.reals[4]);
  double x = p.reals[0], y = p.reals[1];
  // The origin is a point, so the depth takes part as its third coordinate. Both results are
  // computed before x and y change, because each needs the two old values.
  if (work.view_plane == 1) {
    const double* m = work.frame;
    const double nx = m[0] * x + m[1] * y + m[2] * work.depth;
    const double ny = m[3] * x + m[4] * y + m[5] * work.depth;
    x = nx;
    y = ny;
  }
  s.x0 = s.x = x;
  s.y0 = s.y = y;
  s.a0 = s.angle = p.reals[2];
  s.h0 = s.height = p.reals[3];
  // w0 is a ratio to the height, not a width: height 0.5 with w0 0.8 gives width 0.4.
  s.w0 = p.reals[4];
  s.width = s.height * s.w0;
  s.s0 = s.second_size = p.reals[5];
  s.line_spacing = p.reals[6];
  s.slant = p.reals[7];
  s.font = p.number;
  s.fixed_spacing = p.number_flag;
  s.chars[0] = (char)p.chars[0];
  s.chars[1] = (char)p.chars[1];
  // Indexed by the two-bit field: 0 centre, 1 left, 2 right, and 3 left as well.
  static const char codes[4] = {'c', 'l', 'r', 'l'};
  s.justification = codes[p.fields[0] & 3];
  // With the kwq option, centred and right texts turn left when the last field is 2. This also
  // changes which position formula apply_block uses.
  if (read_options.kwq && (p.fields[0] == 0 || p.fields[0] == 2) && p.fields[3] == 2) s.justification = 'l';
}

void apply_block(const dim_text_block_4x& b, const dimension_texts_4x& work, bool main_stored, text_state& s) {
  double dx = b.position[0], dy = b.position[1];
  progress_debug("<DEBUG>    srec4768 gives fontid %d,origin (%f %f), hght = %f, wdth = %f\n", b.number, dx, dy,
                 b.height_factor, b.width_factor);
  // The block position is an offset from the 4736 origin, so it is only rotated. The depth is
  // already in x0 and y0 and would be counted twice here.
  if (work.view_plane == 1) {
    const double* m = work.frame;
    const double nx = m[0] * dx + m[1] * dy, ny = m[3] * dx + m[4] * dy;
    dx = nx;
    dy = ny;
  }
  // True until the first main text is stored; a stored prefix does not end it.
  const bool early = read_options.kwq && !main_stored;
  if (b.bits[10]) {
    s.font = b.number;
    s.fixed_spacing = b.number_flag;
  }
  if (b.bits[9]) s.slant = b.slant;
  if (b.bits[4]) s.second_size = b.second_factor * s.s0;
  if (b.bits[2]) {
    // KWQ parts size their first text in the 4736 itself; a block factor before it is not
    // meant for it.
    if (early && std::fabs(b.height_factor - 1.0) > 0.1) {
      s.height = s.h0;
      progress_debug("<DEBUG>    Ignoring text height adjust on stext[0] initially\n");
    } else {
      s.height = b.height_factor * s.h0;
    }
    // The width follows the new height, and a width factor in the same block then starts from that
    // height too. With h0 = 2, w0 = 0.8 and height factor 1.5 the height is 3 and the width 2.4; a
    // width factor of 0.5 then makes it 1.2.
    s.width = s.height * s.w0;
  }
  if (b.bits[3]) {
    if (early && std::fabs(b.width_factor - s.w0) > 0.1) {
      s.width = s.height * s.w0;
      progress_debug("<DEBUG>    Ignoring text width adjust on stext[0] initially\n");
    } else {
      s.width = s.height * s.w0 * b.width_factor;
    }
  }
  // The increment adds to the base angle. One full turn at most is taken off below: 6.0 plus 1.0
  // gives 7.0, which becomes about 0.717.
  if (b.bits[1]) s.angle = s.a0 + b.angle_increment;
  if (s.angle >= 2.0 * M_PI)
    s.angle -= 2.0 * M_PI;
  else if (s.angle <= -2.0 * M_PI)
    s.angle += 2.0 * M_PI;
  const double sn = std::sin(s.angle), cs = std::cos(s.angle);
  switch (s.justification) {
    case 'r':
      s.x = s.x0 - dx * cs + dy * sn;
      s.y = s.y0 + dx * sn + dy * cs;
      break;
    case 'c':
      // Centred text stays at the origin's x; the offset moves only its y.
      s.x = s.x0;
      s.y = s.y0 + dx * sn + dy * cs;
      break;
    // The offset is turned by the text angle: at a quarter turn, an offset of (1, 0) puts the text
    // one unit above the origin.
    default:
      s.x = s.x0 + dx * cs - dy * sn;
      s.y = s.y0 + dx * sn + dy * cs;
      break;
  }
}

text_4x* text_of(const std::string& string, int segment_type, const text_state& s) {
  text_4x* t = new text_4x;
  t->string = string;
  // Only type 2, appended main text, stays marked. Prefix and suffix become 0, as the list they
  // are in already tells them apart.
  t->segment_type = segment_type == 2 ? 2 : 0;
  t->font = s.font;
  t->justification = s.justification;
  t->vjustification = 'b';
  t->proportional = s.fixed_spacing ? 0 : 1;
  t->mirror = 0;
  t->height = s.height;
  t->width = s.width;
  t->second_size = s.second_size;
  t->slant = s.slant;
  t->line_spacing = s.line_spacing;
  t->angle = s.angle;
  t->kind = 0.0;
  t->chars[0] = s.chars[0];
  t->chars[1] = s.chars[1];
  t->point[0] = s.x;
  t->point[1] = s.y;
  t->point[2] = 0.0;
  return t;
}

}  // namespace

int dr_dimension_text_4x(dimension_texts_4x* work) {
  if (!work) return -1;
  // Deletes the texts of an earlier call, which would otherwise stay in front of the new ones. The
  // view data in the work record is not touched.
  free_dimension_texts_4x(work);

  progress_debug("<DEBUG> - start prefix,main,suffix text read\n");
  size_t counts[4] = {0, 0, 0, 0};  // main, prefix, main (appended), suffix
  walk_text_subrecords([&](int type) {
    if (type != SUB_TEXT_STRING) return;
    int segment_type = 0;
    std::string text;
    if (!decode_string(&segment_type, &text)) return;
    progress_debug("<DEBUG> -   srec4800, segtype = %d\n", segment_type);
    // The range test guards the array index. Empty strings are not counted, matching the second
    // pass, which does not store them.
    if (!text.empty() && segment_type >= 0 && segment_type <= 3) ++counts[segment_type];
  });
  const size_t wanted[3] = {counts[1], counts[0] + counts[2], counts[3]};
  progress_debug("<DEBUG> - end prefix,main,suffix text read\n");
  progress_debug("<DEBUG>     num_prefix = %d, num_main = %d, num_suffix = %d\n", (int)wanted[0], (int)wanted[1],
                 (int)wanted[2]);
  work->prefix.reserve(wanted[0]);
  work->main.reserve(wanted[1]);
  work->suffix.reserve(wanted[2]);

  progress_debug("<DEBUG> - start text srec info\n");
  text_state s;
  dim_text_param_4x params;
  dim_text_block_4x block;
  walk_text_subrecords([&](int type) {
    progress_debug("<DEBUG>    srec type %d\n", type);
    if (type == SUB_TEXT_PARAM) {
      if (rd_dimension_text_param_rec_4x(0, &params) != 0) screen_message("\n ERR reading srec4736\n");
      apply_params(params, *work, s);
      // Each 4736 overwrites the origin, so the last one in the record stands.
      work->text_origin[0] = s.x0;
      work->text_origin[1] = s.y0;
    } else if (type == SUB_TEXT_BLOCK) {
      if (rd_dimension_text_block_rec_4x(0, &block) != 0) screen_message("\n ERR reading srec4768\n");
      // Whether a main text exists is checked anew for each block, so the kwq exception ends with
      // the first one stored.
      apply_block(block, *work, !work->main.empty(), s);
    } else if (type == SUB_TEXT_STRING) {
      int segment_type = 0;
      std::string text;
      if (!decode_string(&segment_type, &text)) return;
      progress_debug("<DEBUG>    srec4800 gives segtype %d\n", segment_type);
      std::vector<text_4x*>* list = list_of(work, segment_type);
      if (text.empty() || !list) return;
      const size_t room = list == &work->prefix ? wanted[0] : list == &work->main ? wanted[1] : wanted[2];
      // The counting pass read the same sub-records; a list is never filled past it.
      if (list->size() >= room) return;
      text_4x* t = text_of(text, segment_type, s);
      // From here the list owns the text.
      list->push_back(t);
      if (list == &work->main) {
        progress_debug("<DEBUG>    text[%d] - font=%d, origin = (%f %f), height=%f, width=%f\n",
                       (int)work->main.size() - 1, t->font, t->point[0], t->point[1], t->height, t->width);
        progress_debug("<DEBUG> -  '%s'\n", t->string.c_str());
      } else if (list == &work->suffix) {
        progress_debug("<DEBUG>    suffix text[%d] - '%s', font=%d, origin = (%f %f), height=%f, width=%f\n",
                       (int)work->suffix.size() - 1, t->string.c_str(), t->font, t->point[0], t->point[1],
                       t->height, t->width);
      }
    }
  });
  progress_debug("<DEBUG> - end text srec info\n");
  return 0;
}

void free_dimension_texts_4x(dimension_texts_4x* work) {
  if (!work) return;
  // Clearing each list after the deletes leaves no dangling pointers, so a second call finds
  // nothing to do.
  for (auto* list : {&work->prefix, &work->main, &work->suffix}) {
    for (text_4x* t : *list) delete t;
    list->clear();
  }
}
