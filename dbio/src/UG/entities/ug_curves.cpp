// GCO curves into NX curves, datum axes and composite curves.
#include "dbio/src/UG/entities/ug_curves.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "gco/uniform_knots.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// Writes GCO points, strings, conics and parametric curves as NX objects, and joins NX curves into
// a composite. The entity overloads at the end check the slot and pass its record to the overload
// that does the work; strings other than two-point sections go through the spline writer as well.
// Conic writers bring the angles into the range they need and store them back in the record before
// NX is called. Splines are trimmed on the GCO side first, with trim_in_nx as the second resort.
// Results come back as a status and a tag, where 0 means nothing was made.
const double kTurn = 8.0 * std::atan(1.0);
const double kPi = 4.0 * std::atan(1.0);

void fail_message(int status, char message[NXK_TEXT_BUFSIZE], const char* fallback) {
  // The buffer is filled either way, so callers can print it without a check of their own.
  if (UF_get_fail_message(status, message) != 0)
    std::snprintf(message, NXK_TEXT_BUFSIZE, "%s", fallback);
}

// NX's text for a status, or the stock line when it has none.
std::string uf_message(int status) {
  char message[NXK_TEXT_BUFSIZE];
  fail_message(status, message, "Unable to obtain UF error message");
  return message;
}

// v moved by whole turns as "while (v < 0) v += T" would, in one step.
double up_to_zero(double v) {
  // Written as a negation so that a NaN comes back unchanged. For -7.0 the remainder is about
  // -0.7168, and one turn more gives 5.5664.
  if (!(v < 0.0)) return v;
  double r = std::fmod(v, kTurn);
  if (r < 0.0) r += kTurn;
  return r;
}

// v moved by whole turns as "while (v > T) v -= T" would, in one step.
double down_to_turn(double v) {
  if (!(v > kTurn)) return v;
  const double r = std::fmod(v, kTurn);
  // A whole number of turns ends at one full turn, not at 0, because the loop described above
  // stops as soon as v is no longer greater than T. Two turns thus give 2 pi, and 7.0 gives about
  // 0.7168.
  return r == 0.0 ? kTurn : r;
}

int create_conic(gco::conic* c, int conic_type, tag_t matrix, tag_t* tag) {
  nx_curve_conic nc;
  nc.conic_type = conic_type;
  nc.matrix_tag = matrix;
  nc.rotation_angle = c->theta;
  // The angles come from the record, so a writer that adjusts them must store them there before
  // calling.
  nc.start_param = c->start_angle;
  nc.end_param = c->end_angle;
  for (int k = 0; k < 3; ++k) nc.center[k] = c->vertex[k];
  nc.k1 = c->hmajor;
  nc.k2 = c->hminor;
  const int s = UF_CURVE_create_conic(&nc, tag);
  if (s != 0) *tag = 0;
  return s;
}

gco_slot* record_slot(const ug_entity_call& call, int type) {
  gco_slot* s = gco_slot_at(call.block, call.gco_id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return s;
}

// A conic entity writer: the conic wrapper leaves the work layer to it.
int conic_entity(const ug_entity_call& call, tag_t* tag, int (*writer)(gco::conic*, tag_t*)) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_CONIC);
  if (!s) return -1;
  set_work_layer_ug(s->header->layer);
  // The writer gets the slot's own record, so the angles it adjusts stay changed in the block.
  return writer(static_cast<gco::conic*>(s->record), tag);
}

// Trims spline `spline` in NX to the points of the extents of pc (its GCO trim failed).
// first, last: the spline's untrimmed parameter range in pc's own knots.
void trim_in_nx(gco::pcurve* pc, tag_t spline, double first, double last) {
  double untrimmed[6], trimmed[6];
  const double params[2] = {first, last};
  // Each kind has its own evaluator. Both fill two points, the start in elements 0 to 2 and the
  // end in 3 to 5.
  int s = pc->kind == 'n' ? eval_nurbs_pcurve_points(pc, 2, params, 0, untrimmed)
                          : eval_pcurve_points(pc, 2, params, 0, untrimmed);
  if (s != 0) {
    progress_error("Error %d getting untrimmed curve ends \n", s);
    run_status.write_status = 1;
    return;
  }
  if ((s = get_pcurve_end_points(pc, trimmed)) != 0) {
    progress_error("Error %d getting trimmed curve ends \n", s);
    run_status.write_status = 1;
    return;
  }
  tag_t points[2] = {0, 0};
  // The ends are handled separately: a failure at one sets the write status but does not stop the
  // trim of the other. NX trims against an object, hence the temporary point at each new end.
  for (int end = 0; end < 2; ++end) {
    if (report_uf_error("UF_CURVE_create_point",
                        UF_CURVE_create_point(trimmed + 3 * end, &points[end])) != 0) {
      run_status.write_status = 1;
      points[end] = 0;
      continue;
    }
    const int st = UF_CURVE_edit_trim_curve(spline, points[end], untrimmed + 3 * end,
                                            trimmed + 3 * end, 0);
    if (st != 0) {
      progress_error("Error %d trimming curve end %d \n", st, end + 1);
      run_status.write_status = 1;
    }
  }
  // Deleted after both trims, as they served as trimming bounds and are not part of the model. An
  // end whose point could not be made holds 0 and is passed over.
  for (tag_t p : points)
    if (p) UF_OBJ_delete_object(p);
}

}  // namespace

int wr_point_ug(const gco::point* p, tag_t* tag) {
  *tag = 0;
  if (!p) return -1;
  const double xyz[3] = {p->x, p->y, p->z};
  if (UF_CURVE_create_point(xyz, tag) != 0) {
    *tag = 0;
    return -1;
  }
  // The blanked attribute is set after NX has accepted the change, and a refusal does not fail the
  // point.
  if (std::getenv("QV_BLANK_POINTS") && read_options.kwq) {
    if (report_uf_error("UF_OBJ_set_blank_status on point", UF_OBJ_set_blank_status(*tag, 1)) == 0) {
      if (ug_write_state.diagnostics) progress_info("<INFO> - Point ent '%d' blanked\n", *tag);
      set_blanked_attr_ug(*tag);
    }
  }
  return 0;
}

int wr_string_ug(const gco::string* s, tag_t* tag) {
  *tag = 0;
  // A string without sections is accepted and returns 0 with a zero tag, so a zero status alone
  // does not prove that something was made.
  if (!s || (s->nsections > 0 && !s->sections)) return -1;
  for (int i = 0; i < s->nsections; ++i) {
    const gco::string_section& sec = s->sections[i];
    if (sec.npoints > 0 && !sec.points) return -1;
    // Two points need no spline. Coordinates are packed in threes, so the second point starts at
    // element 3.
    if (sec.npoints == 2) {
      nx_curve_line line;
      for (int k = 0; k < 3; ++k) {
        line.start_point[k] = sec.points[k];
        line.end_point[k] = sec.points[3 + k];
      }
      tag_t made = 0;
      if (const int st = UF_CURVE_create_line(&line, &made)) {
        char message[NXK_TEXT_BUFSIZE];
        fail_message(st, message, "Unable to obtain error message");
        progress_error("Error %d Creating Line - %s\n", st, message);
        // Objects made for earlier sections stay in the part, and *tag still names the last of
        // them.
        return -1;
      }
      *tag = made;
      continue;
    }
    // The section alone, as a string of its own, becomes a degree-1 spline.
    gco::string one;
    one.nsections = 1;
    // Borrowed from s, not copied; the const is cast away because the field is not const.
    one.sections = const_cast<gco::string_section*>(&sec);
    gco::pcurve* pc = nullptr;
    const int converted = string_to_pcurve(&one, &pc);
    // Detached at once, so the temporary string no longer points at a section that s owns.
    one.sections = nullptr;
    if (converted != 0 || !pc) return -1;
    tag_t made = 0;
    // Passed by address because the writer may replace the curve during trimming; the free below
    // then gets whichever record is current.
    const int st = wr_pcurve_ug(&pc, &made);
    free_pcurve(&pc);
    if (made) *tag = made;
    if (st != 0) return st;
  }
  return 0;
}

int wr_conic_ug(gco::conic* c, tag_t* tag) {
  *tag = 0;
  if (!c) return -1;
  // The letter in the record picks the writer, and an unknown letter fails without a message.
  switch (c->type) {
    case 'a': return wr_arc_ug(c, tag);
    case 'e': return wr_ellipse_ug(c, tag);
    case 'p': return wr_parabola_ug(c, tag);
    case 'h': return wr_hyperbola_ug(c, tag);
    default: return -1;
  }
}

int wr_arc_ug(gco::conic* c, tag_t* tag) {
  *tag = 0;
  if (!c) return -1;
  tag_t matrix = 0;
  if (create_matrix_ug(&c->orient[0][0], &matrix) != 0) return -1;
  double start = c->start_angle, end = c->end_angle;
  // A sweep within 1e-4 of a full turn becomes exactly 0 to 2 pi, so rounding leaves no sliver of
  // a gap. From 0.5 to 6.78323 the sweep is off by about 0.00005, and the start moves to 0.
  if (std::fabs(end - start - kTurn) < 1e-4) {
    start = 0.0;
    end = kTurn;
  }
  // A sweep this far out is taken as a full circle. It also bounds the loop below to about 160
  // passes.
  if (std::fabs(end - start - kTurn) > 1000.0) {
    start = 0.0;
    end = kTurn;
  } else {
    double d = end - start;
    // The end must not lie before the start. From 3.0 to 2.0 the end becomes about 8.2832, a sweep
    // of 5.2832.
    while (d < 0.0) {
      end += kTurn;
      d += kTurn;
    }
    if (d > kTurn) end = start + kTurn;
  }
  c->start_angle = start;
  c->end_angle = end;
  nx_curve_arc arc;
  arc.matrix_tag = matrix;
  arc.start_angle = start;
  arc.end_angle = end;
  for (int k = 0; k < 3; ++k) arc.arc_center[k] = c->vertex[k];
  arc.radius = c->hmajor;
  const int s = UF_CURVE_create_arc(&arc, tag);
  if (s != 0) {
    progress_error("Error %d creating arc - %s \n", s, uf_message(s).c_str());
    run_status.write_status = 1;
    *tag = 0;
  }
  // Returns NX's own status here, whereas the other conic writers turn a failure into -1.
  return s;
}

int wr_ellipse_ug(gco::conic* c, tag_t* tag) {
  *tag = 0;
  // Infinite angles are refused because fmod would turn them into NaN.
  if (!c || !std::isfinite(c->start_angle) || !std::isfinite(c->end_angle)) return -1;
  tag_t matrix = 0;
  if (create_matrix_ug(&c->orient[0][0], &matrix) != 0) return -1;
  double start = c->start_angle, end = c->end_angle;
  if (std::fabs(end - start - kTurn) < 1e-4) {
    start = 0.0;
    end = kTurn;
  } else {
    // Each angle is brought into 0 to 2 pi on its own, which can put the end before the start; the
    // loop below repairs that. With 6.0 and 1.0 the end becomes about 7.2832.
    end = down_to_turn(up_to_zero(end));
    start = down_to_turn(up_to_zero(start));
    double d = end - start;
    while (d < 0.0) {  // both lie in 0..T: once at most
      end += kTurn;
      d += kTurn;
    }
    if (d > kTurn) end = start + kTurn;
  }
  // Must come before create_conic, which reads the angles from the record.
  c->start_angle = start;
  c->end_angle = end;
  const int s = create_conic(c, UF_conic_ellipse_subtype, matrix, tag);
  if (s != 0) {
    progress_error("Error %d creating conic (ellipse) - %s \n", s, uf_message(s).c_str());
  }
  return *tag ? 0 : -1;
}

int wr_parabola_ug(gco::conic* c, tag_t* tag) {
  *tag = 0;
  if (!c) return -1;
  tag_t matrix = 0;
  if (create_matrix_ug(&c->orient[0][0], &matrix) != 0) return -1;
  // The parameters go to NX as stored: unlike an angle on a closed curve, a parabola's parameter
  // does not repeat, so whole turns cannot be taken off.
  const int s = create_conic(c, UF_conic_parabola_subtype, matrix, tag);
  if (s != 0) {
    progress_error("Error %d creating conic (parabola) - %s \n", s, uf_message(s).c_str());
  }
  return *tag ? 0 : -1;
}

int wr_hyperbola_ug(gco::conic* c, tag_t* tag) {
  *tag = 0;
  if (!c || !std::isfinite(c->start_angle) || !std::isfinite(c->end_angle)) return -1;
  double start = c->start_angle, end = c->end_angle;
  const double d = end - start;
  // One branch lies strictly between -pi/2 and pi/2, so a span of pi or more cannot fit whatever
  // whole turns are added.
  if (std::fabs(d) >= kPi) {
    progress_error("Error - Invalid hyperbola parameters - ");
    progress_error("difference between start and end angle > pi\n");
    return -1;
  }
  if (ug_write_state.diagnostics)
    progress_debug("Before - end_angle = %f, start_angle= %f, angle = %f\n", end, start, d);
  // Whole turns at once, as the loops "while start <= -pi/2 add 2pi" and "while end >= pi/2
  // take 2pi" would move both ends.
  if (start <= -kPi / 2) {
    // For a start of -7.0 the remainder is about -5.4292 and the start becomes -0.7168, which is
    // one turn added.
    const double r = std::fmod(start + kPi / 2, kTurn);
    const double moved = r + kTurn - kPi / 2;
    // The end moves by the same amount as the start, so the span checked above is preserved.
    end += moved - start;
    start = moved;
  }
  if (end >= kPi / 2) {
    // The mirror case: an end of 6.0 becomes about -0.2832, one turn less, and the start follows.
    const double r = std::fmod(end - kPi / 2, kTurn);
    const double moved = r - kTurn + kPi / 2;
    start += moved - end;
    end = moved;
  }
  c->start_angle = start;
  c->end_angle = end;
  if (ug_write_state.diagnostics)
    progress_debug("After - end_angle = %f, start_angle= %f, angle = %f\n", end, start, d);
  tag_t matrix = 0;
  if (create_matrix_ug(&c->orient[0][0], &matrix) != 0) return -1;
  const int s = create_conic(c, UF_conic_hyperbola_subtype, matrix, tag);
  if (s != 0) {
    progress_error("Error %d creating conic (hyperbola) - %s (start/end angle = %f, %f)\n", s,
                   uf_message(s).c_str(), start, end);
  }
  return *tag ? 0 : -1;
}

namespace {

int write_spline(gco::pcurve** pcp, tag_t* tag) {
  // Only a NURBS record's evaluation moves its points by the origin; a B-spline's or a
  // Bezier's keeps them where they stand. The trim below may make either a NURBS record.
  const bool moved = (*pcp)->kind == 'n';
  // A failed trim is reported but not fatal. The whole curve is still written, and trim_in_nx cuts
  // it later if the trim flag is still set.
  if (trim_pcurve_to_extents(pcp) != 0) {
    progress_error("Error trimming gco curve \n");
    run_status.write_status = 1;
  }
  // Read again because the trim may have put another record in *pcp.
  gco::pcurve* pc = *pcp;
  const int n = pc->npoints;
  const int order = pc->degree + 1;
  const int nk = n + order;
  // Every array read below must be there: stored knots n + degree - 1, points 4 n.
  if (n < 1 || pc->degree < 1 || !pc->points || (pc->kind == 'n' && !pc->knots)) {
    progress_error("Error creating spline - incomplete curve record \n");
    run_status.write_status = 1;
    return -1;
  }
  std::vector<double> knots(static_cast<size_t>(nk));
  if (pc->kind == 'n') {
    // NX takes one more knot at each end than the record stores. A cubic with four points needs 8,
    // and the stored 0 0 0 1 1 1 becomes 0 0 0 0 1 1 1 1 once the end knots are repeated below.
    for (int i = 0; i < nk - 2; ++i) knots[static_cast<size_t>(i) + 1] = pc->knots[i];
  } else {
    util_uniform_knots(pc->degree, nk - 2, knots.data() + 1);
  }
  knots[0] = knots[1];
  knots[static_cast<size_t>(nk) - 1] = knots[static_cast<size_t>(nk) - 2];
  const double first = knots.front(), last = knots.back();
  // Guards the division that follows; the negated form also catches NaN knots.
  if (!(last - first > 0.0)) {
    progress_error("Error creating spline - knot range is empty \n");
    run_status.write_status = 1;
    return -1;
  }
  // Knots are scaled to run from 0 to 1, so 3 in a range of 2 to 6 becomes 0.25. The values first
  // and last keep the record's own range, which trim_in_nx needs for evaluation.
  for (double& k : knots) k = (k - first) / (last - first);
  // NX gets the weights the record's own evaluation uses: a B-spline ('s') is never
  // weighted, the other kinds only when flagged rational.
  const bool weighted = pc->kind != 's' && pc->rational != 0;
  std::vector<double> poles(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double* p = pc->points + 4 * i;
    const double w = weighted ? p[3] : 1.0;
    // Poles are passed with the coordinates already multiplied by the weight. The origin is added
    // before that, since it shifts the point itself: x = 2 with origin 1 and weight 0.5 gives 1.5.
    for (int k = 0; k < 3; ++k)
      poles[4 * static_cast<size_t>(i) + k] = (p[k] + (moved ? pc->origin[k] : 0.0)) * w;
    poles[4 * static_cast<size_t>(i) + 3] = w;
  }
  int knot_fixup = 0, pole_fixup = 0;
  const int s = UF_MODL_create_spline(n, order, knots.data(), poles.data(), tag, &knot_fixup,
                                      &pole_fixup);
  if (s != 0) {
    progress_error("Error %d creating spline - %s \n", s, uf_message(s).c_str());
    run_status.write_status = 1;
    *tag = 0;
  }
  // The result of this trim is not part of the return value; a failure shows in the write status
  // while the untrimmed spline stays.
  if (*tag && pc->trim_flag) trim_in_nx(pc, *tag, first, last);
  return *tag ? 0 : -1;
}

}  // namespace

int wr_pcurve_ug(gco::pcurve** pcp, tag_t* tag) {
  *tag = 0;
  if (!pcp || !*pcp) return -1;
  gco::pcurve* pc = *pcp;
  // Just a Bezier with surplus points needs the copy. Degree 3 with 7 points takes the longer way
  // and uses points 0 to 3, while one with exactly 4 points goes straight on.
  if (pc->kind != 'z' || pc->degree < 1 || pc->npoints <= pc->degree + 1 || !pc->points)
    return write_spline(pcp, tag);
  // A Bezier record is the curve of its first degree + 1 points, whatever follows them: the
  // spline is made of those alone, from a copy, so the record keeps what it holds.
  gco::pcurve* bezier = create_pcurve(701, pc->degree, pc->degree + 1, pc->points);
  if (!bezier) {
    progress_error("Error creating spline - no memory for the curve \n");
    run_status.write_status = 1;
    return -1;
  }
  // The create call was given degree and points alone, so the trim, origin and flags are carried
  // over by hand. A field that influences the spline has to be added here too.
  for (int k = 0; k < 3; ++k) bezier->origin[k] = pc->origin[k];
  bezier->trim_flag = pc->trim_flag;
  bezier->extents[0] = pc->extents[0];
  bezier->extents[1] = pc->extents[1];
  bezier->uniform = pc->uniform;
  bezier->rational = pc->rational;
  bezier->closed = pc->closed;
  bezier->iges_type = pc->iges_type;
  bezier->planar = pc->planar;
  // Any trimming or replacement happens to the copy, which is freed afterwards, so the caller's
  // pointer stays valid.
  const int s = write_spline(&bezier, tag);
  free_pcurve(&bezier);
  return s;
}

int create_datum_axis(const double p1[3], const double p2[3], tag_t* tag) {
  *tag = 0;
  if (run_options.dev_debug) progress_debug("DEBG : Begin create_datum_axis\n");
  NXOpen::Features::DatumAxisBuilder* builder = nullptr;
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Display();
    if (!part) throw NXOpen::NXException(NXK_ERR_NO_PART);
    builder = part->Features()->CreateDatumAxisBuilder(nullptr);
    builder->SetType(NXOpen::Features::DatumAxisBuilder::TypesPointAndDir);
    NXOpen::Point* start = part->Points()->CreatePoint(NXOpen::Point3d(p1[0], p1[1], p1[2]));
    NXOpen::Point* finish = part->Points()->CreatePoint(NXOpen::Point3d(p2[0], p2[1], p2[2]));
    NXOpen::Direction* direction = part->Directions()->CreateDirection(
        start, finish, NXOpen::SmartObject::UpdateOptionWithinModeling);
    builder->SetPoint(start);
    builder->SetVector(direction);
    // The axis is given the distance between the two points as its length, so (0,0,0) to (3,4,0)
    // makes one of length 5.
    const double length = std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) +
                                    (p2[1] - p1[1]) * (p2[1] - p1[1]) +
                                    (p2[2] - p1[2]) * (p2[2] - p1[2]));
    builder->SetResizedEndDistance(length);
    NXOpen::NXObject* made = builder->Commit();
    *tag = made ? made->Tag() : 0;
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'create_datum_axis' - Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
    std::fflush(stdout);
    *tag = 0;
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown creating DatumAxis \n");
    std::fflush(stdout);
    *tag = 0;
  }
  // Destroyed on every path, so a failed commit leaves no builder behind.
  if (builder) {
    try {
      builder->Destroy();
    } catch (...) {
    }
  }
  if (run_options.dev_debug) progress_debug("DEBG : End create_datum_axis [0]\n");
  // The status is 0 even when NX threw, so a caller has to look for a zero tag to detect failure.
  return 0;
}

int create_composite_curve_ug(const tag_t* tags, int count) {
  progress_info("Retrieving NX curves for composite curve - %d curve tags given\n", count);
  int failures = 0;
  std::vector<NXOpen::IBaseCurve*> curves;
  // A null list is treated like an empty one. Zero tags, objects that are not found and unsuitable
  // types are skipped without counting as failures.
  for (int i = 0; tags && i < count; ++i) {
    if (!tags[i]) continue;
    try {
      NXOpen::TaggedObject* object = NXOpen::NXObjectManager::Get(tags[i]);
      if (!object) continue;
      int type = 0, subtype = 0;
      if (UF_OBJ_ask_type_and_subtype(tags[i], &type, &subtype) != 0) continue;
      // Lines, circles and the three conic subtypes are accepted, so splines such as those made by
      // wr_pcurve_ug do not enter the composite.
      const bool base = (type == UF_line_type && (subtype == 0 || subtype == 2)) ||
                        type == UF_circle_type ||
                        (type == UF_conic_type && (subtype == UF_conic_ellipse_subtype ||
                                                   subtype == UF_conic_hyperbola_subtype ||
                                                   subtype == UF_conic_parabola_subtype));
      auto* curve = dynamic_cast<NXOpen::IBaseCurve*>(object);
      if (base && curve) curves.push_back(curve);
    } catch (const NXOpen::NXException& e) {
      progress_error("Failed to get NXOpen object for tag %d - exception:\n\t%s", tags[i],
                     e.Message());
      ++failures;
    }
  }
  progress_info("%d curve(s) found\n", static_cast<int>(curves.size()));
  if (curves.size() < 2) {
    progress_info("Insufficient curves - composite not created\n");
    // Having too few curves is not an error in itself, so 0 can be returned although no composite
    // exists.
    return failures;
  }
  progress_info("Creating composite curve");
  NXOpen::Features::CompositeCurveBuilder* builder = nullptr;
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Work();
    if (!part) throw NXOpen::NXException(NXK_ERR_NO_PART);
    builder = part->Features()->CreateCompositeCurveBuilder(nullptr);
    builder->CurveFitData()->SetTolerance(0.01);
    builder->CurveFitData()->SetAngleTolerance(0.5);
    builder->SetAllowSelfIntersection(true);
    builder->SetParentPart(NXOpen::Features::CompositeCurveBuilder::PartTypeWorkPart);
    builder->SetAssociative(true);
    builder->Section()->SetAllowSelfIntersection(true);
    builder->Section()->SetAllowDegenerateCurves(false);
    NXOpen::CurveDumbRule* rule = part->ScRuleFactory()->CreateRuleBaseCurveDumb(curves);
    std::vector<NXOpen::SelectionIntentRule*> rules{rule};
    builder->Section()->AddToSection(rules, nullptr, nullptr, nullptr, NXOpen::Point3d(0, 0, 0),
                                     NXOpen::Section::ModeCreate, false);
    builder->Commit();
  } catch (const NXOpen::NXException& e) {
    progress_error("Exception in creation of composite curve:\n%s", e.Message());
    // Makes the result nonzero when no tag had failed, and otherwise leaves the count of failed
    // tags as it is.
    if (failures < 1) failures = 1;
  }
  // Runs after a failed commit too, so the builder does not outlive the call.
  if (builder) {
    try {
      builder->Destroy();
    } catch (const NXOpen::NXException& e) {
      progress_error("Exception in creation of composite curve:\n%s", e.Message());
      if (failures < 1) failures = 1;
    }
  }
  return failures;
}

// This entry and those for strings and pcurves do not set the work layer, whereas the conic
// entries do so through conic_entity.
int wr_point_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_POINT);
  return s ? wr_point_ug(static_cast<const gco::point*>(s->record), tag) : -1;
}

int wr_string_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_STRING);
  return s ? wr_string_ug(static_cast<const gco::string*>(s->record), tag) : -1;
}

int wr_pcurve_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_PCURVE);
  if (!s) return -1;
  auto* pc = static_cast<gco::pcurve*>(s->record);
  const int r = wr_pcurve_ug(&pc, tag);
  // The writer may have replaced the curve, so the slot must take the current pointer whatever the
  // status; otherwise it could keep one that is no longer valid.
  s->record = pc;
  return r;
}

int wr_arc_ug(const ug_entity_call& call, tag_t* tag) {
  // The cast selects the overload that works on a record; conic_entity calls it after checking the
  // slot and setting the layer.
  return conic_entity(call, tag, static_cast<int (*)(gco::conic*, tag_t*)>(wr_arc_ug));
}
int wr_ellipse_ug(const ug_entity_call& call, tag_t* tag) {
  return conic_entity(call, tag, static_cast<int (*)(gco::conic*, tag_t*)>(wr_ellipse_ug));
}
int wr_parabola_ug(const ug_entity_call& call, tag_t* tag) {
  return conic_entity(call, tag, static_cast<int (*)(gco::conic*, tag_t*)>(wr_parabola_ug));
}
int wr_hyperbola_ug(const ug_entity_call& call, tag_t* tag) {
  return conic_entity(call, tag, static_cast<int (*)(gco::conic*, tag_t*)>(wr_hyperbola_ug));
}
