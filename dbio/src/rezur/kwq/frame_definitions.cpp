/*
 * Loads drawing-frame templates from a definition file and compares them with drawing entities.
 * Loading reads the whole file into a string, splits it into lines and fills one definition per
 * FIGURE block, attaching each detail line to the latest text or conic. The matchers return 0 for
 * a match and -1 otherwise. The text matcher can derive the offset between template and drawing,
 * which the line and arc matchers take as input, so a caller without an offset must match a text
 * first. The view mapping uses none of the definitions.
 */
#include "dbio/src/rezur/kwq/frame_definitions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Tied to the %512s conversions below: the word buffers hold kLineMax + 1 characters for the
// terminator, so the constant and the formats must change together.
constexpr size_t kLineMax = 512;

bool starts(const std::string& line, const char* key) { return line.compare(0, std::strlen(key), key) == 0; }

// Splits text into lines, each cut to kLineMax characters, without the line ends.
std::vector<std::string> split_lines(const std::string& text) {
  // A line is cut before its '\r' is dropped, and the search resumes after the real '\n', so the
  // tail of an overlong line is discarded and does not become a line of its own. "A\r\nB" gives
  // "A" and "B"; a final newline adds no empty line.
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(pos, std::min(end - pos, kLineMax));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    pos = end + 1;
  }
  return lines;
}

// Keyword word then n doubles. false when they do not all read.
bool read_numbers(const std::string& line, int n, double* out) {
  char word[kLineMax + 1];
  // Six values is the ceiling, so n must not exceed 6. The keyword counts as a conversion too: for
  // n = 3 at least 4 must succeed. out is written up to the first non-finite value, so callers
  // must ignore it after false.
  double v[6] = {0, 0, 0, 0, 0, 0};
  const int got = std::sscanf(line.c_str(), "%512s %lf %lf %lf %lf %lf %lf", word, &v[0], &v[1], &v[2], &v[3],
                              &v[4], &v[5]);
  if (got < n + 1) return false;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
    out[i] = v[i];
  }
  return true;
}

bool read_count(const std::string& line, int* n) {
  char word[kLineMax + 1];
  return std::sscanf(line.c_str(), "%512s %d", word, n) == 2 && *n >= 0;
}

// TEXT_VALUES n,v1,v2,...: n from the thirteenth character, then the number after each
// comma, at most n of them.
bool read_values(const std::string& line, std::vector<int>& values) {
  // "TEXT_VALUES " is 12 characters long, so the count starts at index 12. "TEXT_VALUES
  // 3,65,66,67" gives n = 3 and the codes 65, 66, 67. Fewer codes than n are accepted, extra ones
  // are ignored, and a comma without a number after it fails.
  if (line.size() < 12) return false;
  const char* p = line.c_str() + 12;
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
  if (end == p || n < 0) return false;
  for (const char* c = std::strchr(end, ','); c && static_cast<long>(values.size()) < n; c = std::strchr(c + 1, ',')) {
    char* e = nullptr;
    const long v = std::strtol(c + 1, &e, 10);
    if (e == c + 1) return false;
    values.push_back(static_cast<int>(v));
  }
  return true;
}

// Returns -1 at the first malformed line, keeping the definitions built so far. Entries above an
// announced limit are still checked for format but not stored, and unknown keywords are passed
// over.
int parse_lines(const std::vector<std::string>& lines, std::vector<frame_definition>& defs) {
  frame_definition* fig = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (starts(l, "FIGURE")) {
      defs.emplace_back();
      fig = &defs.back();
      // The name starts after "FIGURE" and one separator: "FIGURE A1" gives "A1", a bare "FIGURE"
      // an empty name.
      fig->name = l.size() > 7 ? l.substr(7) : "";
      if (++i >= lines.size() || !starts(lines[i], "NTEXT")) return -1;
      char w1[kLineMax + 1], w2[kLineMax + 1], w3[kLineMax + 1];
      int nt = 0, nl = 0, nc = 0;
      // Only the first word is checked, by the NTEXT test above; the other two are read just to
      // reach their counts. Counts of 2, 8 and 1 become the text, line and conic limits in that
      // order.
      if (std::sscanf(lines[i].c_str(), "%512s %d %512s %d %512s %d", w1, &nt, w2, &nl, w3, &nc) != 6 || nt < 0 ||
          nl < 0 || nc < 0)
        return -1;
      fig->text_limit = nt;
      fig->line_limit = nl;
      fig->conic_limit = nc;
      if (++i >= lines.size() || !starts(lines[i], "EXTENTS") || !read_numbers(lines[i], 4, fig->extents)) return -1;
      continue;
    }
    if (!fig) continue;
    // Looked up again for each line because a push_back may move the vector's elements. Both stay
    // null until the figure has a text, and that text an entry.
    frame_text* text = fig->texts.empty() ? nullptr : &fig->texts.back();
    frame_text_data* data = text && !text->data.empty() ? &text->data.back() : nullptr;
    if (starts(l, "TEXT_DATA ")) {
      frame_text_data d;
      char word[kLineMax + 1];
      if (std::sscanf(l.c_str(), "%512s %d %lf %lf %lf", word, &d.value_limit, &d.position[0], &d.position[1],
                      &d.position[2]) != 5 ||
          d.value_limit < 0)
        return -1;
      if (text && static_cast<int>(text->data.size()) < text->data_limit) text->data.push_back(std::move(d));
    } else if (starts(l, "TEXT_ORIENTATION ")) {
      int code = 0;
      char word[kLineMax + 1];
      if (std::sscanf(l.c_str(), "%512s %d", word, &code) != 2) return -1;
      if (data) data->orientation = code;
    } else if (starts(l, "TEXT_ORIENT ")) {
      double rows[9];
      // The matrix spans three consecutive lines, one row each. The index advances past them even
      // when there is no entry to receive the matrix, so the rows are not read again by the outer
      // loop.
      for (int r = 0; r < 3; ++r) {
        if (r > 0 && (++i >= lines.size() || !starts(lines[i], "TEXT_ORIENT "))) return -1;
        if (!read_numbers(lines[i], 3, rows + 3 * r)) return -1;
      }
      if (data) std::memcpy(data->orient, rows, sizeof rows);
    } else if (starts(l, "TEXT_VALUES ")) {
      std::vector<int> values;
      if (!read_values(l, values)) return -1;
      if (data && static_cast<int>(data->values.size()) < data->value_limit) data->values.push_back(std::move(values));
    } else if (starts(l, "TEXT ")) {
      // The trailing space in the keyword keeps TEXT_DATA and the other longer keywords from
      // landing here; "CONIC " below relies on the same.
      frame_text t;
      if (!read_count(l, &t.data_limit)) return -1;
      if (static_cast<int>(fig->texts.size()) < fig->text_limit) fig->texts.push_back(std::move(t));
    } else if (starts(l, "LINE ")) {
      frame_line fl;
      if (!read_numbers(l, 6, fl.ends)) return -1;
      if (static_cast<int>(fig->lines.size()) < fig->line_limit) fig->lines.push_back(fl);
    } else if (starts(l, "CONIC_VEC ")) {
      double v[3];
      if (!read_numbers(l, 3, v)) return -1;
      if (!fig->conics.empty()) std::memcpy(fig->conics.back().vec, v, sizeof v);
    } else if (starts(l, "CONIC_ANGLES ")) {
      double v[2];
      if (!read_numbers(l, 2, v)) return -1;
      if (!fig->conics.empty()) std::memcpy(fig->conics.back().angles, v, sizeof v);
    } else if (starts(l, "CONIC ")) {
      double v[4];
      if (!read_numbers(l, 4, v)) return -1;
      frame_conic c;
      c.radius = v[0];
      c.centre[0] = v[1];
      c.centre[1] = v[2];
      c.centre[2] = v[3];
      if (static_cast<int>(fig->conics.size()) < fig->conic_limit) fig->conics.push_back(c);
    }
  }
  return 0;
}

double manhattan(const double a[3], const double b[3]) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// Codes of line k (sub-texts of line number k + 1, in order).
std::vector<int> block_line(const gco::Gco_char_block2& b, int k) {
  std::vector<int> codes;
  for (int s = 0; b.stxt && s < b.nstxt; ++s) {
    const gco::stxt* t = b.stxt[s];
    // nline counts from 1 while k counts from 0. Missing strings are skipped, and a negative
    // nchars is taken as 0.
    if (!t || t->nline != k + 1 || !t->string || !t->string->gco_chars) continue;
    codes.insert(codes.end(), t->string->gco_chars, t->string->gco_chars + std::max(0, t->string->nchars));
  }
  return codes;
}

}  // namespace

int parse_frame_definitions(const std::string& text, std::vector<frame_definition>& defs) {
  defs.clear();
  return parse_lines(split_lines(text), defs);
}

int rd_frame_defn_file(std::vector<frame_definition>& defs) {
  defs.clear();
  const char* file = std::getenv("QV_FRAME_DEFN_FILE");
  if (!file || !*file) {
    progress_error("QV_FRAME_DEFN_FILE not set - no frame definitions available\n");
    return -2;
  }
  // Binary mode leaves "\r\n" in the text on every platform; split_lines removes the '\r'. The
  // read status is set only when opening fails, not for an unset variable or a format error.
  FILE* f = std::fopen(file, "rb");
  if (!f) {
    progress_error("Error in frame definition file access\n");
    progress_error("file %s cannot be opened\n", file);
    run_status.read_status = 1;
    return -1;
  }
  std::string text;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return parse_frame_definitions(text, defs);
}

void free_frame_defns(std::vector<frame_definition>& defs) { defs.clear(); }

int match_frame_text(frame_text& figure, const gco::dimension2* text, int offset_given, double offset[3],
                     double tolerance) {
  if (!text || !offset || text->ntext < 0 || !text->text) return -1;
  if (static_cast<int>(figure.data.size()) != text->ntext) return -1;
  // Clears the flags of an earlier attempt. After a failure, entries paired before it keep their
  // block index until the next call.
  for (frame_text_data& e : figure.data) e.matched = -1;
  bool known = offset_given != 0;
  double u[3] = {offset[0], offset[1], offset[2]};
  for (int b = 0; b < text->ntext; ++b) {
    const gco::Gco_char_block2* blk = text->text[b];
    if (!blk) return -1;
    bool matched = false;
    for (frame_text_data& e : figure.data) {
      // The line count is compared first, which keeps e.values[k] below within range.
      if (e.matched >= 0 || static_cast<int>(e.values.size()) != blk->nlines || e.orientation != blk->text_orientation)
        continue;
      bool same = true;
      for (int k = 0; same && k < blk->nlines; ++k) same = e.values[k] == block_line(*blk, k);
      if (!same) continue;
      if (!known) {
        // The first pair with equal codes fixes the offset: a block at x = 110 and an entry at x =
        // 10 give 100, so an entry at x = 30 then needs a block within the tolerance of 130.
        for (int i = 0; i < 3; ++i) u[i] = blk->origin[i] - e.position[i];
        known = true;
      } else {
        bool near = true;
        for (int i = 0; i < 3; ++i) near = near && std::fabs(e.position[i] + u[i] - blk->origin[i]) <= tolerance;
        if (!near) continue;
      }
      e.matched = b;
      matched = true;
      break;
    }
    if (!matched) return -1;
  }
  if (!offset_given) std::memcpy(offset, u, sizeof u);
  return 0;
}

int match_frame_line(const frame_line& figure, const gco::string* line, const double offset[3], double tolerance) {
  if (!line || !offset || line->nsections != 1 || !line->sections || line->sections[0].npoints != 2 ||
      !line->sections[0].points)
    return -1;
  // Coordinates are packed as x, y, z per point, so the second point starts at p + 3.
  const double* p = line->sections[0].points;
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = figure.ends[i] + offset[i];
    b[i] = figure.ends[3 + i] + offset[i];
  }
  if (manhattan(a, p) <= tolerance) return manhattan(b, p + 3) <= tolerance ? 0 : -1;
  return manhattan(b, p) <= tolerance && manhattan(a, p + 3) <= tolerance ? 0 : -1;
}

int match_frame_conic(const frame_conic& figure, const gco::conic* arc, const double offset[3], double tolerance) {
  if (!arc || !offset || arc->type != 'a') return -1;
  double c[3];
  // The vertex is in the arc's local axes; multiplying by orient brings it into the coordinates of
  // the template centre.
  for (int i = 0; i < 3; ++i)
    c[i] = arc->orient[i][0] * arc->vertex[0] + arc->orient[i][1] * arc->vertex[1] + arc->orient[i][2] * arc->vertex[2];
  const double d[4] = {std::fabs(figure.centre[0] + offset[0] - c[0]), std::fabs(figure.centre[1] + offset[1] - c[1]),
                       std::fabs(figure.centre[2] + offset[2] - c[2]), std::fabs(figure.radius - arc->hmajor)};
  if (d[0] + d[1] + d[2] + d[3] > 4 * tolerance) return -1;
  // Written as a negated <= so that a NaN difference is rejected; the sum test above lets NaN
  // through.
  for (double x : d)
    if (!(x <= tolerance)) return -1;
  // The first column of orient is the arc's local x axis. Its three differences and the two angle
  // differences share one limit of 0.001, independent of tolerance.
  const double axis = std::fabs(figure.vec[0] - arc->orient[0][0]) + std::fabs(figure.vec[1] - arc->orient[1][0]) +
                      std::fabs(figure.vec[2] - arc->orient[2][0]) + std::fabs(figure.angles[0] - arc->start_angle) +
                      std::fabs(figure.angles[1] - arc->end_angle);
  return axis <= 0.001 ? 0 : -1;
}

int view_model_to_drawing(const gco::view* view, const double point[3], double* x, double* y) {
  if (!view || !point || !x || !y) return -1;
  const double (*m)[3] = view->model_to_draw;
  double px = (m[0][0] * point[0] + m[0][1] * point[1] + m[0][2] * point[2]) * view->scale.x;
  double py = (m[1][0] * point[0] + m[1][1] * point[1] + m[1][2] * point[2]) * view->scale.y;
  // Scaling comes before rotation, and the translation is neither scaled nor rotated. With px = 2,
  // py = 0, a quarter-turn angle and draw_tr (10, 5) the result is (10, 7).
  if (view->draw_data == 1) {
    const double c = std::cos(view->draw_angle), s = std::sin(view->draw_angle);
    *x = c * px - s * py + view->draw_tr[0];
    *y = s * px + c * py + view->draw_tr[1];
  } else {
    *x = px + view->model_origin.x;
    *y = py + view->model_origin.y;
  }
  return 0;
}
