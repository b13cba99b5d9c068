// Transforms of dimensions and cross-hatches.

#include "geometry/transforms/transform_drafting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension.h"
#include "gco/records/fsol.h"
#include "gco/records/graphics.h"
#include "gco/records/pcurve.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"
#include "gco/vector_algebra.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

// Text base angles are kept in radians, whereas dimension, symbol and hatch angles are in degrees
// and are converted with this constant.
constexpr double kPi = 3.141592653589793;
constexpr int kLinkedDimAttr = 30311;
constexpr int kDimExtentsAttr = 444445;

// Points are row vectors multiplied by M, so for a uniform scale every column of the 3x3 part has
// length s. A quarter turn with scale 2 has the first column (0, -2, 0), which gives 2. The result
// is positive under a mirror too.
double scale_of(const gco_transform& M) {
  return std::sqrt(M.m[0][0] * M.m[0][0] + M.m[1][0] * M.m[1][0] + M.m[2][0] * M.m[2][0]);
}

// Returns true when the caller must stop. A NaN scale fails the comparison and is refused as well.
// The test has to come before anything moves, because the text frames are divided by s.
bool refuse_scale(double s, const char* routine, int gco_id) {
  if (s >= GCO_TRANSFORM_MIN_SCALE) return false;
  progress_error("%s - scale %g of entity %d refused\n", routine, s, gco_id);
  return true;
}

void transform_space_point(const gco_transform& M, double* p) { apply_transform_point(M, p); }

// Treats a drawing position as a model point with z = 0 and drops the z of the result, so only the
// part of the motion within the drawing plane shows.
void transform_plane_point(const gco_transform& M, gco::drafting_xy& xy) {
  double p[3] = {xy.x, xy.y, 0.0};
  transform_space_point(M, p);
  xy.x = p[0];
  xy.y = p[1];
}

void transform_plane_point_pair(const gco_transform& M, gco::drafting_xy& a, gco::drafting_xy& b) {
  transform_plane_point(M, a);
  transform_plane_point(M, b);
}

// Only the first two origin components take part; origin[2] is neither read nor written.
void transform_origin_and_angle(const gco_transform& M, double* origin, double& angle) {
  double p[3] = {origin[0], origin[1], 0.0};
  transform_space_point(M, p);
  origin[0] = p[0];
  origin[1] = p[1];
  if (angle > 2.0 * kPi) angle -= 2.0 * kPi;
}

// A text block's origin o (in its frame A, columns the axes) and A itself: the model point
// A o moves by M; A' = M^T A / s keeps the frame orthonormal, and o' = A'^T w'.
void transform_text_frame(const gco_transform& M, double s, double* o, double A[3][3]) {
  // w is the origin in model space. It is worked out and moved with the old frame, before A is
  // overwritten.
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = A[i][0] * o[0] + A[i][1] * o[1] + A[i][2] * o[2];
  transform_space_point(M, w);
  // A separate matrix is needed because every element of the product reads a whole column of the
  // old A.
  double An[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += M.m[k][i] * A[k][j];
      // The transposed matrix times an orthonormal frame has columns of length s; the division
      // brings them back to unit length.
      An[i][j] = sum / s;
    }
  // The transpose of the new frame serves as its inverse, which holds only while the frame is
  // orthonormal.
  for (int i = 0; i < 3; ++i) o[i] = w[0] * An[0][i] + w[1] * An[1][i] + w[2] * An[2][i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A[i][j] = An[i][j];
}

// The plane of a model dimension's first text block, taken before the texts move.
struct block_frame {
  bool present = false;
  double A0[3][3];
  double z0 = 0.0;
  double A1[3][3];
};

block_frame first_block_frame(const gco::dimension2* dim, const gco_transform& M, double s) {
  block_frame f;
  // Without a first text block there is no plane to refer to. The caller then leaves lines, arcs
  // and facet sets where they are.
  if (dim->ntext < 1 || !dim->text || !dim->text[0]) return f;
  f.present = true;
  const gco::Gco_char_block2* t = dim->text[0];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.A0[i][j] = t->orient[i][j];
  // The graphics store only x and y in the block's plane; the block's own third coordinate
  // supplies the missing depth.
  f.z0 = t->origin[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += M.m[k][i] * f.A0[k][j];
      f.A1[i][j] = sum / s;
    }
  return f;
}

// Takes plane coordinates to model space by A0, moves them by M, and brings them back by the
// transpose of A1. With an identity frame, scale 2 and a translation of (10, 0, 0), the point (3,
// 4) becomes (16, 8).
void framed_point(const gco_transform& M, const block_frame& f, double x, double y, double* out) {
  const double q[3] = {x, y, f.z0};
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = f.A0[i][0] * q[0] + f.A0[i][1] * q[1] + f.A0[i][2] * q[2];
  transform_space_point(M, w);
  for (int i = 0; i < 3; ++i) out[i] = w[0] * f.A1[0][i] + w[1] * f.A1[1][i] + w[2] * f.A1[2][i];
}

void framed_xy(const gco_transform& M, const block_frame& f, gco::drafting_xy& xy) {
  double out[3];
  framed_point(M, f, xy.x, xy.y, out);
  xy.x = out[0];
  xy.y = out[1];
}

// Symbol positions are taken as drawing points, without the text frame. The angle has to be turned
// separately, because it is stored as a number and not as a direction.
void move_symbols(const gco_transform& M, double s, gco::dimension2* dim) {
  for (int i = 0; dim->term_symbols && i < dim->nsymbols; ++i) {
    gco::dim2_symbol* sym = dim->term_symbols[i];
    if (!sym) continue;
    transform_plane_point(M, sym->position);
    sym->angle = transform_dim_angle(M, sym->angle);
    progress_debug("Transformed Dim angle = %f\n", sym->angle);
    sym->length *= s;
    sym->diam *= s;
  }
}

void move_text_block(const gco_transform& M, double s, const gco::dimension2* dim,
                     gco::Gco_char_block2* t) {
  // Kept from before the move, since the sub-texts below need the shift of the block's origin.
  const double old_x = t->origin[0], old_y = t->origin[1];
  // This one kind of dimension has its text placed as a drawing point, and its orientation matrix
  // is left alone; the others move origin and frame together.
  if (dim->dim_type == 9 && dim->sub_type == 0)
    transform_origin_and_angle(M, t->origin, t->params.base_angle);
  else
    transform_text_frame(M, s, t->origin, t->orient);
  t->orientation_relative_to = 2;
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    gco::stxt* st = t->stxt[k];
    if (!st) continue;
    st->params.height *= s;
    st->params.width *= s;
    // The sub-text follows by the same shift as its block: if the block goes from (1, 1) to (4,
    // 3), a sub-text at (2, 1) goes to (5, 3). Its offset from the block is therefore not scaled.
    if (st->origin_in_use == 1) {
      st->origin.x += t->origin[0] - old_x;
      st->origin.y += t->origin[1] - old_y;
    }
  }
}

// Plane form (no frame): the origin as a drawing point; framed form: the origin in the
// plane of the first text block. The radius scales; the angles stay.
void transform_dim_arc(const gco_transform& M, double s, const block_frame* frame, gco::drafting_xy& origin,
                       double& radius) {
  if (frame)
    framed_xy(M, *frame, origin);
  else
    transform_plane_point(M, origin);
  radius *= s;
}

// Checks the type before the cast. This matters most for linked ids, which come from an attribute
// and could name any entity.
gco::dimension2* dimension2_at(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) return nullptr;
  return static_cast<gco::dimension2*>(slot->record);
}

int transform_dimension2_once(const gco_transform& M, double s, gco_block* block, int gco_id,
                              std::vector<int>& visited) {
  gco::dimension2* dim = dimension2_at(block, gco_id);
  if (!dim) return -1;
  // Recorded before the link is followed, so a dimension that links back to this one finds it
  // already listed.
  visited.push_back(gco_id);
  gco_slot* slot = gco_slot_at(block, gco_id);
  // A model dimension moved without scale takes the short way: only its first text block and the
  // extents attribute change. The tolerance lets s = 1.000005 still count as unscaled.
  const bool compact = slot->header->realm == 'm' && std::fabs(s - 1.0) < 1e-5;
  if (!compact) {
    // Must be taken before the text loop below, because move_text_block overwrites the orientation
    // and origin it is copied from.
    const block_frame frame = first_block_frame(dim, M, s);
    for (int i = 0; dim->graphics && i < dim->ngraphics; ++i) {
      gco::graphics* g = dim->graphics[i];
      if (!g) continue;
      switch (g->sub_type) {
        case 0:
          if (frame.present) {
            framed_xy(M, frame, g->dim_graphics.dim_line.start);
            framed_xy(M, frame, g->dim_graphics.dim_line.end);
          }
          break;
        case 1:
          if (frame.present)
            transform_dim_arc(M, s, &frame, g->dim_graphics.dim_arc.origin, g->dim_graphics.dim_arc.radius);
          break;
        case 2: {
          gco_slot* cs = gco_slot_at(block, g->dim_graphics.dim_conic);
          if (cs && cs->header && cs->header->type == GCO_CONIC && cs->record) {
            auto* c = static_cast<gco::conic*>(cs->record);
            mat3_multiply(&c->orient[0][0], &M.m[0][0], &c->orient[0][0]);
          }
          break;
        }
        case 3: {
          // The line refers to another entity by id, so its slot and type are checked before the
          // record is cast. The address of the slot's own pointer is passed on.
          gco_slot* ps = gco_slot_at(block, g->dim_graphics.dim_pcurve);
          if (ps && ps->header && ps->header->type == GCO_PCURVE && ps->record)
            transform_pcurve(M, reinterpret_cast<gco::pcurve**>(&ps->record));
          break;
        }
        case 4:
        case 5: {
          gco_slot* fs = gco_slot_at(block, g->dim_graphics.dim_fsol);
          // The break leaves the switch only, so the remaining graphics are still handled.
          if (!frame.present || !fs || !fs->header || fs->header->type != GCO_FSOL || !fs->record) break;
          auto* f = static_cast<gco::fsol*>(fs->record);
          for (int k = 0; f->points && k < f->npts; ++k) {
            double* p = f->points + 3 * k;
            if (k < 3) progress_debug("Fsol pt[%d] = (%f %f %f [%f])\n", k, p[0], p[1], p[2], frame.z0);
            // A separate buffer, since all three results depend on the old x and y.
            double out[3];
            framed_point(M, frame, p[0], p[1], out);
            p[0] = out[0];
            p[1] = out[1];
            // The points lie in the text plane, so the third coordinate is stored as zero; the
            // computed depth appears only in the debug output.
            p[2] = 0.0;
            if (k < 3)
              progress_debug("Fsol pt[%d] (transformed = (%f %f %f [%f])\n", k, p[0], p[1], p[2], out[2]);
          }
          break;
        }
        default: break;
      }
    }
    move_symbols(M, s, dim);
  }
  // With three text blocks the short way moves one, and with none it moves none.
  const int nblocks = compact ? std::min(dim->ntext, 1) : dim->ntext;
  for (int i = 0; dim->text && i < nblocks; ++i)
    if (dim->text[i]) move_text_block(M, s, dim, dim->text[i]);
  if (!compact) {
    // An offset of zero only brings the angle into the usual range.
    dim->dim_angle = add_dim_angle_offset(dim->dim_angle, 0.0);
    dim->proj_angle = add_dim_angle_offset(dim->proj_angle, 0.0);
    int index = 0;
    int32_t linked = 0;
    // n goes in as 1 to match the single integer that linked can hold, and the link is followed
    // only if one value comes back.
    int n = 1;
    if (find_attr_by_code(block, gco_id, kLinkedDimAttr, &index) == 0 &&
        get_attr_ints(block, gco_id, index, &n, &linked) == 0 && n == 1) {
      progress_debug("DIM2 [%d] - has linked semantic data id =%d\n", gco_id, linked);
      // Each dimension of a chain of links moves once, even when the links loop.
      if (std::find(visited.begin(), visited.end(), linked) == visited.end())
        transform_dimension2_once(M, s, block, linked, visited);
    }
  }
  transform_dim_extents_attr(M, block, gco_id);
  return 0;
}

}  // namespace

// Brings an angle into the half-turn range, since a line reads the same from both ends: 400 gives
// 40, 270 gives 90, and anything above 179, such as 180, becomes 0. It only subtracts, so a
// negative angle passes unchanged.
double add_dim_angle_offset(double angle, double offset) {
  angle += offset;
  if (angle > 360.0) angle -= 360.0;
  if (angle > 180.0) angle -= 180.0;
  if (angle > 179.0) angle = 0.0;
  return angle;
}

// Turns the direction at that angle by the 3x3 part of M and measures it again. The translation
// plays no part, because a direction has no position.
double transform_dim_angle(const gco_transform& M, double angle) {
  const double a = angle * kPi / 180.0;
  double d[3] = {std::cos(a), std::sin(a), 0.0};
  vec_mult_mat3(d, &M.m[0][0]);
  // The scale in M lengthens the direction, so it is made a unit vector again before it is
  // measured.
  unitise_vector(d);
  const double x_axis[3] = {1.0, 0.0, 0.0};
  const double deg = vec_angle(d, x_axis) * 180.0 / kPi;
  // The angle to the x axis does not tell up from down, so the sign of y decides. Turning 30
  // degrees by a half turn measures 150 with y negative, which gives 360 - 150 = 210.
  return d[1] < 0.0 ? 360.0 - deg : deg;
}

// Returns 1 when the extents were moved and 0 otherwise; 0 is no error, as a dimension need not
// have them. The first attribute with the right code and kind decides, and the search ends there.
int transform_dim_extents_attr(const gco_transform& M, gco_block* block, int gco_id) {
  attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && list->items && i < list->count; ++i) {
    attribute& a = list->items[i];
    if (a.code != kDimExtentsAttr || a.kind != 'd') continue;
    // Eight values are four x, y pairs. With any other count the attribute is left untouched.
    if (a.count != 8 || !a.values) return 0;
    for (int k = 0; k < 4; ++k) {
      gco::drafting_xy xy{a.values[2 * k].d, a.values[2 * k + 1].d};
      transform_plane_point(M, xy);
      a.values[2 * k].d = xy.x;
      a.values[2 * k + 1].d = xy.y;
    }
    return 1;
  }
  return 0;
}

int transform_dimension2(const gco_transform& M, gco_block* block, int gco_id) {
  const double s = scale_of(M);
  if (refuse_scale(s, "transform_dimension2", gco_id)) return -1;
  // Lives for one outermost call, so the same dimension can be moved again by a later transform.
  std::vector<int> visited;
  return transform_dimension2_once(M, s, block, gco_id, visited);
}

// Accepts both dimension record types and treats all their lines and arcs as drawing points,
// without the text frame that transform_dimension2 uses.
int transform_dimension(const gco_transform& M, gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  const double s = scale_of(M);
  if (refuse_scale(s, "transform_dimension", gco_id)) return -1;
  if (slot->header->type == GCO_DIMENSION) {
    auto* dim = static_cast<gco::dimension*>(slot->record);
    // The five lists share one length derived from nvals. Each list, and each entry in it, may be
    // null.
    const int n = dimension_text_list_size(dim->nvals);
    for (gco::text** list : {dim->value_text, dim->upper_tol_text, dim->lower_tol_text, dim->prefix, dim->suffix})
      for (int i = 0; list && i < n; ++i)
        if (list[i]) transform_origin_and_angle(M, list[i]->origin, list[i]->params.base_angle);
    // The free texts are a table of fixed size, so empty places are skipped rather than counted.
    for (int i = 0; dim->text && i < DIMENSION_FREE_TEXTS; ++i)
      if (dim->text[i]) transform_origin_and_angle(M, dim->text[i]->origin, dim->text[i]->params.base_angle);
    dim->dim_angle = add_dim_angle_offset(dim->dim_angle, 0.0);
    dim->proj_angle = add_dim_angle_offset(dim->proj_angle, 0.0);
    for (int i = 0; dim->dimline && i < dim->ndimline; ++i)
      if (dim->dimline[i]) transform_plane_point_pair(M, dim->dimline[i]->start, dim->dimline[i]->end);
    for (int i = 0; dim->extline && i < dim->nextline; ++i)
      if (dim->extline[i]) transform_plane_point_pair(M, dim->extline[i]->start, dim->extline[i]->end);
    // The null frame selects the drawing-point form of the arc.
    for (int i = 0; dim->dimarc && i < dim->ndimarc; ++i)
      if (dim->dimarc[i]) transform_dim_arc(M, s, nullptr, dim->dimarc[i]->origin, dim->dimarc[i]->radius);
    return 0;
  }
  // Any type other than the two dimension records is refused before the cast.
  if (slot->header->type != GCO_DIMENSION2) return -1;
  auto* dim = static_cast<gco::dimension2*>(slot->record);
  for (int i = 0; dim->text && i < dim->ntext; ++i)
    if (dim->text[i]) move_text_block(M, s, dim, dim->text[i]);
  dim->dim_angle = add_dim_angle_offset(dim->dim_angle, 0.0);
  dim->proj_angle = add_dim_angle_offset(dim->proj_angle, 0.0);
  for (int i = 0; dim->graphics && i < dim->ngraphics; ++i) {
    gco::graphics* g = dim->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0)
      transform_plane_point_pair(M, g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end);
    else if (g->sub_type == 1)
      transform_dim_arc(M, s, nullptr, g->dim_graphics.dim_arc.origin, g->dim_graphics.dim_arc.radius);
  }
  move_symbols(M, s, dim);
  return 0;
}

// Turns the hatch angle, then moves the boundary graphics and the hatch lines as drawing points.
// All checks come first, so a refused hatch is unchanged.
int transform_xhatch(const gco_transform& M, gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_XHATCH || !slot->record) return -1;
  const double s = scale_of(M);
  if (refuse_scale(s, "transform_xhatch", gco_id)) return -1;
  auto* x = static_cast<gco::xhatch*>(slot->record);
  // The hatch direction turned by M / s, its angle from atan2 (right in every quadrant and
  // under a mirror); hatch lines have no sense, so the range rule of dimensions applies.
  const double a = x->angle * kPi / 180.0;
  double u[3] = {std::cos(a), std::sin(a), 0.0};
  vec_mult_mat3(u, &M.m[0][0]);
  double deg = std::atan2(u[1], u[0]) * 180.0 / kPi;
  // atan2 gives -180 to 180 and the range rule only subtracts, so negative angles are lifted
  // first. A hatch at 30 degrees given a half turn yields -150, then 210, and ends at 30 again.
  if (deg < 0.0) deg += 360.0;
  x->angle = add_dim_angle_offset(deg, 0.0);
  for (int i = 0; x->graphics && i < x->ngraphics; ++i) {
    gco::graphics* g = x->graphics[i];
    if (!g) continue;
    // Only lines and arcs are handled; graphics of other sub-types stay as they are.
    if (g->sub_type == 0)
      transform_plane_point_pair(M, g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end);
    else if (g->sub_type == 1)
      transform_dim_arc(M, s, nullptr, g->dim_graphics.dim_arc.origin, g->dim_graphics.dim_arc.radius);
  }
  for (int i = 0; x->lines && i < x->nlines; ++i)
    if (x->lines[i]) transform_plane_point_pair(M, x->lines[i]->start, x->lines[i]->end);
  return 0;
}
