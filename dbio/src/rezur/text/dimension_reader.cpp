/*
 * Reads the current dimension entity from its sub-records into a work record, then has that record
 * converted into a dimension2. dr_create_dimension_4x drives the sequence: header and frame matrix
 * first, then depth, because view-plane points and texts are mapped with them, and after that
 * texts, graphics, arrowheads and datums. The readers share one record position, so each walks its
 * run until another sub-record type turns up, and lookups that must start afresh rewind first.
 * Line graphics yield arrow positions while arrowheads come from their own sub-records; the two
 * tables are matched by id before conversion.
 */
#include "dbio/src/rezur/text/dimension_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/text/dimension_convert.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool debug3() { return run_options.c4x_debug >= 3; }

void rewind_record() {
  int t = 0, len = 0, st = 0;
  rd_find_record_4x(-1, &t, &len, &st);
}

// The next sub-record of any type. false at the record end.
bool next_sub(int* type) {
  int len = 0, st = 0;
  return rd_find_record_4x(0, type, &len, &st) == 0;
}

// Narrows to float before copying the bits, since a datum parameter is a 32-bit integer that holds
// either a whole number or a float image; 1.0 gives 0x3F800000.
int32_t float_bits(double v) {
  const float f = static_cast<float>(v);
  int32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Integer part of |r|, held to the int range (a damaged real never overflows the cast).
int32_t whole_part(double r) {
  // The sign is dropped, so -3.7 gives 3. A NaN fails the comparison and gives the upper limit as
  // well.
  const double a = std::fabs(r);
  return a < 2147483647.0 ? static_cast<int32_t>(a) : 2147483647;
}

// Angle of v from the x axis in [0, 2 pi).
double vector_angle(double vx, double vy) {
  // acos only covers 0 to pi, so a vector pointing below the x axis is mirrored: (0, -1) gives 2
  // pi - pi/2 = 3 pi/2. A zero vector gives 0 instead of a division by zero, and the clamp keeps
  // rounding from pushing the cosine outside acos's domain.
  const double len = std::hypot(vx, vy);
  if (len <= 0.0) return 0.0;
  const double a = std::acos(std::clamp(vx / len, -1.0, 1.0));
  return vy < 0.0 ? 2.0 * kPi - a : a;
}

// Applies the first two rows of the frame matrix with the depth as third coordinate. The inputs
// are copied first because x is overwritten before y is computed.
void map_point(const dimension_work_4x& w, double* x, double* y) {
  const double* m = w.frame;
  const double px = *x, py = *y, d = w.depth;
  *x = m[0] * px + m[1] * py + m[2] * d;
  *y = m[3] * px + m[4] * py + m[5] * d;
}

// Datum parameter of one datum (p is the value carried from the datum before).
void datum_parameter(const dim_datum_4x& s, dim_datum_entry* e, int32_t* p) {
  const double r1 = s.r[0], r2 = s.r[1];
  const int t = s.type, k = s.point_kind, c = s.point_code;
  // The direction of (r1, r2) when either is noticeably non-zero, otherwise r1 itself, in both
  // cases as float bits.
  auto angle = [&] {
    return float_bits(std::fabs(r1) > 1e-9 || std::fabs(r2) > 1e-9 ? std::atan2(r2, r1) : r1);
  };
  // A combination that matches no branch leaves *p alone, so the datum inherits the parameter of
  // the one before it. For kind 1, type 2: code 70 with r1 = 3.5 stores the bits of 2.5, r1 near
  // -1 stores -1, and otherwise the whole part is stored. Kind 2 replaces a near-zero r1 by 1e-10,
  // so its bits are never zero.
  if (s.associative == 'y') {
    if (k == 1 && t == 2) {
      if (c == 70 && r1 > 1.0) *p = float_bits(r1 - 1.0);
      else *p = std::fabs(r1 + 1.0) < 0.1 ? -1 : whole_part(r1);
    } else if (k == 1 && t == 3) {
      *p = angle();
    } else if (k == 2) {
      *p = float_bits(std::fabs(r1) < 1e-10 ? 1e-10 : r1);
    } else if (k == 0) {
      *p = t == 5 ? -1 : angle();
    }
  } else {
    // Fewer combinations set a value here. The one with ref 0 and code 0 needs room for two reals,
    // so r2 goes into the picture field as float bits; the later reference pass skips entries with
    // ref 0 and so leaves those bits in place.
    if (k == 1 && t == 3) {
      *p = angle();
    } else if (k == 1 && t == 2 && s.ref == 0 && c == 0) {
      *p = float_bits(r1);
      e->picture = float_bits(r2);
    } else if (k == 0 && t == 3) {
      *p = angle();
    }
  }
  e->parameter = *p;
}

// The stroked text graphics (4864 run) into the work record; view-plane points mapped
// through the frame without the depth. Always 0.
int dr_dimension_text_graphics_4x(dimension_work_4x* w) {
  w->text_graphics.clear();
  int type = 0, len = 0, st = 0;
  bool found = rd_find_record_4x(-4864, &type, &len, &st) == 0;
  while (found && type == 4864) {
    dim_text_graphics_4x g;
    // An unreadable record is reported and skipped, and the walk goes on with the next one.
    if (rd_dimension_text_graphics_rec_4x(0, &g) != 0) {
      screen_message("Failed in srec4864\n");
    } else if (g.kind == 3 || g.kind == 5) {
      if (w->header.view_plane == 1) {
        // Kind 3 has one point more than point_count, held to the pairs really present:
        // point_count 4 with 8 reals gives min(5, 4) = 4. For kind 5 only the first pair is mapped
        // and the other reals stay as read.
        const int n = g.kind == 3 ? std::min(g.point_count + 1, g.real_count / 2) : 1;
        const double* m = w->frame;
        for (int i = 0; i < n; ++i) {
          const double x = g.reals[2 * i], y = g.reals[2 * i + 1];
          g.reals[2 * i] = m[0] * x + m[1] * y;
          g.reals[2 * i + 1] = m[3] * x + m[4] * y;
        }
      }
      w->text_graphics.push_back(g);
    }
    found = next_sub(&type);
  }
  return 0;
}

void copy_head(dim_arrowhead_4x* to, const dim_arrowhead_4x& from, int id) {
  *to = from;
  to->id = id;
}

// "Fake" text of a graphics-only dimension: one blank at the text origin.
void add_fake_text(const dimension_work_4x& w, gco::dimension2* d) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* s = create_dim2_text(0);
  const int32_t blank = 32;
  // Until the append succeeds the string is not part of the block, so a failure here releases both
  // separately. Afterwards only the block needs releasing. Failure is silent and the dimension
  // simply stays without text.
  if (!t || !s || set_stxt_codes(s, 1, &blank) != 0 || append_dim2_stxt(t, s) != 0) {
    free_dim2_stxt(&s);
    free_dim2_texts(&t);
    return;
  }
  t->text_type = 11;
  t->nlines = 1;
  t->origin[0] = w.texts.text_origin[0];
  t->origin[1] = w.texts.text_origin[1];
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  t->params.proportional = 'n';
  t->params.mirror = 'n';
  t->params.direction = 'l';
  t->params.base_angle = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[i][j] = i == j ? 1.0 : 0.0;
  t->orientation_relative_to = 2;
  t->text_orientation = 1;
  t->text_to_dim_line_dist = 0.0;
  s->nline = 1;
  s->origin_in_use = 0;
  if (append_dim2_text(d, t) != 0) free_dim2_texts(&t);
}

}  // namespace

dimension_work_4x* dr_alloc_dimension_4x() {
  auto* w = new (std::nothrow) dimension_work_4x;
  if (!w) screen_message("Out of memory!\n");
  return w;
}

// The texts are released before the work record that holds them. The caller's pointer is cleared,
// so a second call does nothing.
void free_dimension_work(dimension_work_4x** work) {
  if (!work || !*work) return;
  free_dimension_texts_4x(&(*work)->texts);
  delete *work;
  *work = nullptr;
}

int dr_dimension_header_4x(dimension_work_4x* work) {
  if (!work) return -1;
  rewind_record();
  return rd_dimension_header_rec_4x(1, &work->header) == 0 ? 0 : -1;
}

// The last factor in the run that is above 1e-8 and differs from 1 wins: 1.0, 25.4, 1.0 gives
// 25.4. A result of -1 means that no such factor was found.
int dr_dimension_value_4x(dimension_work_4x* work, double* factor) {
  double f = -1.0;
  if (work) {
    int type = 0, len = 0, st = 0;
    bool found = rd_find_record_4x(-4544, &type, &len, &st) == 0;
    while (found && type == 4544) {
      dim_value_4x v;
      if (rd_dimension_value_rec_4x(0, &v) != 0) screen_message("\n Err in srec 4544\n");
      // Added even after a read error, so the list keeps one entry per sub-record.
      work->values.push_back(v);
      if (v.factor > 1e-8 && std::fabs(v.factor - 1.0) > 1e-7) f = v.factor;
      found = next_sub(&type);
    }
    if (f > 0.0) progress_info("Dimension value contains factor definition %f\n", f);
  }
  if (factor) *factor = f;
  return 0;
}

void dim_graphics_arrow_positions_4x(const dim_graphic_entry& g, int entity_type,
                                     dim_arrow_position_table* positions) {
  // Only entries with flag 2 set and a line type other than -1 carry arrows.
  if (!positions || g.line_type == -1 || !g.flags[2]) return;
  dim_arrow_position start, end;
  if (g.kind == 3) {
    const int n = static_cast<int>(g.points.size()) / 2;
    if (g.segments < 1 || n < 2) return;
    const double* p = g.points.data();
    start.x = p[0];
    start.y = p[1];
    // The first segment's direction is turned by pi so that the arrow points away from the line:
    // from (0, 0) to (10, 0) the start angle is -pi and the end angle 0.
    start.angle = vector_angle(p[2] - p[0], p[3] - p[1]) - kPi;
    // Index of the last point in use, limited by both the segment count and the stored points; 1
    // segment with 2 points gives 1.
    const int l = std::min(n, g.segments + 1) - 1;
    end.x = p[2 * l];
    end.y = p[2 * l + 1];
    end.angle = vector_angle(p[2 * l] - p[2 * l - 2], p[2 * l + 1] - p[2 * l - 1]);
  } else if (g.kind == 5) {
    // The arc holds centre x and y, radius, start angle and end angle in radians. The arrow angles
    // are tangents: an arc from 0 to pi/2 gives pi/2 at its start and 0 at its end.
    const double* a = g.arc;
    start.x = a[0] + a[2] * std::cos(a[3]);
    start.y = a[1] + a[2] * std::sin(a[3]);
    start.angle = a[3] + kPi / 2.0;
    end.x = a[0] + a[2] * std::cos(a[4]);
    end.y = a[1] + a[2] * std::sin(a[4]);
    end.angle = a[4] - kPi / 2.0;
  } else {
    return;
  }
  // A zero byte means no arrow at that end. Otherwise the low four bits are the arrowhead id, so
  // 0x21 refers to id 1.
  if (g.start_arrow != 0) {
    start.id = g.start_arrow & 0xF;
    add_dim_arrow_position(positions, start);
  }
  if (g.end_arrow != 0) {
    // Entity type 37 shifts the end id by one, so equal arrow bytes at both ends still give
    // different ids, such as 1 and 2.
    end.id = (g.end_arrow & 0xF) + (entity_type == 37 ? 1 : 0);
    add_dim_arrow_position(positions, end);
  }
}

int dr_dimension_graphics_4x(dimension_work_4x* work) {
  if (!work) return 4;
  int type = 0, len = 0, st = 0;
  // The find status is handed back as the result; dr_create_dimension_4x goes on with 0 or 3 and
  // gives up on other values.
  if (rd_find_record_4x(-4896, &type, &len, &st) != 0) return st;
  if (st != 0 || len < 1) return st;
  bool found = true;
  // Arrowhead sub-records may lie between the graphics, so they are stepped over without ending
  // the run; dr_dimension_arrowhead_4x reads them later.
  while (found && (type == 4896 || type == 4928)) {
    if (type == 4896) {
      dim_graphics_4x r;
      if (rd_dimension_graphics_rec_4x(0, &r) != 0) screen_message("Failed in srec4896 \n");
      dim_graphic_entry g;
      g.line_type = r.line_type;
      g.kind = r.kind;
      std::copy(r.flags, r.flags + 8, g.flags);
      g.start_arrow = r.start_arrow;
      g.end_arrow = r.end_arrow;
      std::copy(r.optional, r.optional + 3, g.optional);
      g.points = std::move(r.points);
      g.segments = r.segments;
      std::copy(r.arc, r.arc + 5, g.arc);
      // Mapping comes before the arrow positions are derived, so these are in mapped coordinates
      // too. Of an arc only the centre is mapped, not its radius or angles.
      if (work->header.view_plane == 1) {
        if (g.kind == 5) {
          map_point(*work, &g.arc[0], &g.arc[1]);
        } else {
          const int n = std::min(static_cast<int>(g.points.size()) / 2, g.segments + 1);
          for (int i = 0; i < n; ++i) map_point(*work, &g.points[2 * i], &g.points[2 * i + 1]);
        }
      }
      // Done before the keep decision: an entry dropped because of flag 7 still contributes its
      // arrow positions.
      dim_graphics_arrow_positions_4x(g, work->entity_type, &work->positions);
      bool keep = true;
      if (g.kind == 4) {
        progress_info("Dashed Leader Line found\n");
      } else if (g.kind != 3 && g.kind != 5) {
        progress_info("Unknown graphics type found\n");
        keep = false;
      }
      // A dashed leader keeps no segments of its own.
      if (g.kind == 4) g.segments = 0;
      if (g.flags[7]) keep = false;
      if (keep) work->graphics.push_back(std::move(g));
    }
    found = next_sub(&type);
  }
  return 0;
}

int dr_dimension_arrowhead_4x(dimension_work_4x* work) {
  if (!work) return 0;
  int type = 0, len = 0, st = 0;
  bool found = rd_find_record_4x(-4928, &type, &len, &st) == 0;
  bool refused = false;
  while (found && type == 4928) {
    dim_arrowhead_4x h;
    if (rd_dimension_arrowhead_rec_4x(0, &h) != 0) screen_message("\n ERR reading srec4928\n");
    // Once the table refuses a head the error is reported a single time, while the rest of the run
    // is still read through.
    if (add_dim_arrowhead(&work->arrowheads, h) != 0 && !refused) {
      progress_error("Error - more than %d arrow heads, the rest ignored\n", DIM_ARROW_SLOTS);
      refused = true;
    }
    found = next_sub(&type);
  }
  return 0;
}

int dr_dimension_datums_4x(dimension_work_4x* work) {
  if (!work) return -1;
  int type = 0, len = 0, st = 0;
  if (rd_find_record_4x(-4576, &type, &len, &st) != 0 || st != 0 || len < 1) return -1;
  bool any_assoc = false;
  // Lives outside the loop because a datum without a parameter of its own takes over the previous
  // one.
  int32_t p = 0;
  bool found = true;
  while (found && type == 4576) {
    dim_datum_4x s;
    if (rd_dimension_datum_rec_4x(0, &s) != 0) screen_message("Failed in srec4576 \n");
    dim_datum_entry e;
    e.number = s.number;
    e.type = s.type;
    e.associative = s.associative;
    e.second = s.second;
    e.third = s.third;
    e.ref = s.ref;
    e.point_code = s.point_code;
    e.point_kind = s.point_kind;
    datum_parameter(s, &e, &p);
    if (s.associative == 'y') any_assoc = true;
    work->datums.push_back(e);
    found = next_sub(&type);
  }
  dim_datum_references refs;
  if (any_assoc) {
    rewind_record();
    int code = 0, second = 0;
    std::vector<int> list;
    if (read_entity_list_subrecord(1, &code, &second, list) != 0) {
      run_status.read_status = 1;
      progress_error("Error in associative dimension datum processing - missing or invalid datum\n");
      progress_error("Dimension read will continue as non associative\n");
      // Without the entity list no reference can be resolved, so all datums are reset, including
      // those that were not associative. The function still returns 0 in this case.
      for (dim_datum_entry& e : work->datums) {
        e.associative = 'n';
        e.parameter = 0;
        e.entity = -1;
        e.picture = 0;
      }
    } else {
      keep_associated_entities(list, &refs);
    }
  }
  // The datum picture list (kind -1).
  rewind_record();
  int kind = 0, n = 0, numbers[DIM_PICTURE_NUMBERS] = {};
  bool have = false;
  while (rd_picture_rec_4x(1, &kind, &n, numbers) == 0) {
    if (kind == -1) {
      have = true;
      break;
    }
  }
  const int D = std::min(static_cast<int>(work->datums.size()), DIM_PICTURE_NUMBERS);
  if (!have) n = 0;
  // Fits the picture list to the D datums. A missing or empty list becomes zeros. On a count
  // mismatch the first number serves all, so {5} for three datums becomes {5, 5, 5}. Under KWQ the
  // second number fills the rest if there is one and it is not -1, so {5, 7} for four becomes {5,
  // 7, 7, 7}; otherwise the numbers stay as read.
  if (!have || (n < 1 && n != D)) {
    for (int i = 0; i < D; ++i) numbers[i] = 0;
  } else if (n != D) {
    if (!read_options.kwq) {
      for (int i = 1; i < D; ++i) numbers[i] = numbers[0];
    } else if (n >= 2 && numbers[1] != -1) {
      for (int i = 1; i < D; ++i) numbers[i] = numbers[1];
    }
  }
  refs.picture_count = std::max(n, D);
  std::copy(numbers, numbers + DIM_PICTURE_NUMBERS, refs.pictures);
  for (dim_datum_entry& e : work->datums) {
    // Entries without a reference keep the picture value set by datum_parameter.
    if (e.ref <= 0) continue;
    int entity = -1, picture = e.picture;
    resolve_datum_reference(refs, e.ref, &entity, &picture);
    e.entity = entity;
    e.picture = picture;
  }
  return 0;
}

void dr_reconcile_dimension_arrows_4x(dimension_work_4x* work) {
  if (!work || work->arrowheads.count <= 0) return;
  dim_arrowhead_table& heads = work->arrowheads;
  dim_arrow_position_table& pos = work->positions;
  int H = 0, P = 0;
  // An id of -1 marks a free slot, so H and P count the slots in use, independently of the stored
  // count.
  for (const auto& s : heads.slot) H += s.id != -1;
  for (const auto& s : pos.slot) P += s.id != -1;
  if (heads.count < H) {
    progress_debug("INFO : Mis-match in arrows processed (adding %d arrows)\n", H - heads.count);
    for (int i = heads.count; i < H; ++i) heads.slot[i] = heads.slot[0];
    heads.count = H;
  }
  if (P <= 0 || H <= 0 || P == H) return;
  const int m = std::max(H, P);
  // Sized for the larger table and filled with -1, so that a position with no head beside it can
  // be recognised below.
  std::vector<int> head_ids(m, -1), pos_ids(m, -1);
  progress_debug("INFO : Mis-match in num_arrow_heads (%d) and num_arrow_positions (%d)\n", H, P);
  for (int i = 0; i < H; ++i) {
    progress_debug("     : Arrow head (%d) id = %d\n", i, heads.slot[i].id);
    head_ids[i] = heads.slot[i].id;
  }
  for (int i = 0; i < P; ++i) {
    progress_debug("     : Arrow pos  (%d) id = %d, (%f %f)\n", i, pos.slot[i].id, pos.slot[i].x,
                   pos.slot[i].y);
    pos_ids[i] = pos.slot[i].id;
  }
  // Surplus heads are only logged; the steps below supply heads that are lacking.
  if (H > P) return;
  // When all positions share one id, those after the first move to the next id: 1, 1 becomes 1, 2.
  // With a single head of id 1, the loop below then adds a copy of it with id 2.
  bool same = P > 1;
  for (int i = 1; i < P && same; ++i) same = pos.slot[i].id == pos.slot[0].id;
  if (same) {
    for (int i = 1; i < P; ++i) {
      pos.slot[i].id = pos.slot[0].id + 1;
      pos_ids[i] = pos.slot[i].id;
    }
  }
  for (int i = 0; i < P; ++i) {
    if (head_ids[i] != -1) continue;
    head_ids[i] = pos_ids[i];
    copy_head(&heads.slot[i], heads.slot[0], pos_ids[i]);
    heads.count = std::min(heads.count + 1, DIM_ARROW_SLOTS);
  }
}

// On success the caller owns *out; on failure it is left untouched. The work record is released on
// both paths.
int dr_create_dimension_4x(gco::dimension2** out, int entity) {
  (void)entity;
  if (!out) return -1;
  dimension_work_4x* w = dr_alloc_dimension_4x();
  if (!w) return -1;
  const bool dbg = debug3();
  if (dbg) progress_debug("DEBUG - dr_create_dimension_4x() ok\n");
  w->entity_type = rezur_cursor.entity_type;
  w->detail_id = rezur_cursor.entry.detail_id;
  w->frame_number = rezur_cursor.entry.frame_number;
  if (w->detail_id == 0) rd_frame_matrix_4x(w->frame_number, w->frame);
  auto fail = [&] {
    free_dimension_work(&w);
    return -1;
  };
  if (dr_dimension_header_4x(w) != 0) return fail();
  dim_header_4x& h = w->header;
  // These two entity types are treated as view-plane dimensions unless they lie in frame 1, which
  // also makes the next step load the frame matrix.
  if ((w->entity_type == 32 || w->entity_type == 36) && w->frame_number != 1) {
    h.view_plane = 1;
    h.measurement_class = 1;
  }
  if (h.view_plane == 1 && h.measurement_class == 1) rd_frame_matrix_4x(w->frame_number, w->frame);
  if (dbg) progress_debug("DEBUG - dr_dimension_header_4x() ok\n");
  double factor = -1.0;
  dr_dimension_value_4x(w, &factor);
  if (dbg) progress_debug("DEBUG - dr_dimension_value_4x() ok\n");
  rewind_record();
  // The depth must be known before texts and graphics are read, because both use it for mapping.
  rd_first_real_992_4x(1, &w->depth);
  if (dbg) progress_debug("DEBUG - Dimension depth ok\n");
  rewind_record();
  {
    int kind = 0, n = 0, numbers[DIM_PICTURE_NUMBERS] = {};
    // The first picture record of kind 5 decides; an empty one gives 0.
    while (rd_picture_rec_4x(1, &kind, &n, numbers) == 0) {
      if (kind != 5) continue;
      w->picture_number = n > 0 ? numbers[0] : 0;
      break;
    }
  }
  if (dbg) progress_debug("DEBUG - picture_number ok\n");
  // The text reader works from its own copies of view plane, depth and frame, so they are set only
  // once the header adjustments are done.
  w->texts.view_plane = h.view_plane == 1 ? 1 : 0;
  w->texts.depth = w->depth;
  std::copy(w->frame, w->frame + 9, w->texts.frame);
  rewind_record();
  if (dr_dimension_text_4x(&w->texts) != 0) return fail();
  if (dbg) progress_debug("DEBUG - dr_dimension_text_4x() ok\n");
  if (dr_dimension_text_graphics_4x(w) != 0) return fail();
  if (dbg) progress_debug("DEBUG - dr_dimension_text_graphics_4x() ok\n");
  if (h.dim_type != 3 && h.dim_type != 4) {
    const int r = dr_dimension_graphics_4x(w);
    if (r != 0 && r != 3) return fail();
    if (dbg) progress_debug("DEBUG - dr_dimension_graphics_4x() ok\n");
  }
  dr_dimension_arrowhead_4x(w);
  if (dbg) progress_debug("DEBUG - dr_dimension_arrowhead_4x() ok\n");
  // Unreadable datums cost the dimension its associativity but do not make the read fail.
  if (h.associative && dr_dimension_datums_4x(w) == -1) {
    h.associative = 0;
    progress_error("Error - reading dimension datum - associative dim set to non-associative\n");
  }
  // Needs both tables complete, so it follows the graphics and arrowhead readers.
  dr_reconcile_dimension_arrows_4x(w);
  if (dbg) progress_debug("DEBUG - dr_dimension_datums_4x() ok\n");
  gco::dimension2* d = nullptr;
  const int result = dr_process_dimension_4x(w, &d);
  // Must run before the work record is released, since the blank text takes its origin from there.
  if (result == 0 && d && read_options.graphics_only_dims && d->ntext <= 0 &&
      (d->ngraphics > 0 || d->nsymbols > 0))
    add_fake_text(*w, d);
  if (dbg && d) dump_gco_dimension2(d);
  progress_debug("DEBUG - dr_process_dimension_4x() ok\n");
  free_dimension_work(&w);
  // A failed conversion may leave a partial record, which is released before its code is passed
  // on. Success without a record counts as failure too.
  if (result != 0) {
    free_dimension2(&d);
    return result;
  }
  if (!d) return -1;
  // The -1 for "no factor" fails this test, and so does a factor between 1e-8 and 1e-6, leaving
  // the converted value in place.
  if (factor > 1e-6) d->value_factor = factor;
  *out = d;
  return 0;
}
