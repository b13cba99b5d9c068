/*
 * Builds a solid pipe straight from its centre line by one of two routes, chosen by the type of
 * the path's slot: a two-point string becomes a kernel cylinder, a conic becomes a disc swung
 * about the arc's axis. The entry routine checks the records and divides lengths by
 * ps_length_scale, leaving directions and the angle unscaled. For an arc it passes the start
 * point, the tangent there and the axis to spun_disc, which scribes the circle on a minimum body,
 * gives one face a plane and swings the body. The output body is set only when the chosen route
 * has succeeded.
 */
#include "parasolid/bridge/torus_pipe_ps.h"

#include <cmath>

#include "brep/check/topo_records.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"

namespace {

// Tags of the first `n` components of class cls of the entity; false when fewer.
bool components(int entity, int cls, int n, int* tags) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&entity, &cls, &list, &count, &ifail);
  if (ifail != 0 || count < n) return false;
  const int one = 1;
  GTTGLI(&list, &one, &n, tags, &ifail);
  // A separate error word keeps the outcome of deleting the list from hiding a failed GTTGLI.
  int f2 = 0;
  DELENT(&list, &f2);
  return ifail == 0;
}

// Fault count of CHCKEN on the body; -1 when the check itself fails.
int check_faults(int body) {
  const int zero = 0;
  int count = 0, states = 0, ents = 0, posns = 0, ifail = 0;
  CHCKEN(&body, &zero, &zero, &count, &states, &ents, &posns, &ifail);
  return ifail != 0 ? -1 : count;
}

// The disc of radius r about P normal to T, spun about the axis through C along N by angle.
int spun_disc(const double C[3], const double N[3], const double P[3], const double T[3], double R,
              double r, double angle, int* out) {
  int circle = 0, ifail = 0;
  CRCICU(P, T, &r, &circle, &ifail);
  if (ifail != 0) return -1;
  int point = 0, body = -1;
  if (create_minimum_body_ps(&point, &body) != 0) return -1;
  // The profile's edge starts and ends at its point farthest from the arc's centre.
  double Q[3];
  // P lies at distance R from C, so the factor 1 + r / R carries it outward to distance R + r:
  // with R = 10 and r = 2 the factor is 1.2 and Q lies 12 from C. Q is on the circle because the
  // radial direction is perpendicular to T.
  for (int k = 0; k < 3; ++k) Q[k] = C[k] + (P[k] - C[k]) * (1.0 + r / R);
  SCRIBE(&body, &circle, Q, Q, &ifail);
  if (ifail != 0) return -1;
  int shell = 0, faces[2] = {0, 0};
  if (!components(body, 5005, 1, &shell) || !components(shell, 5004, 2, faces)) return -1;
  int plane = 0;
  CRPLSU(P, T, &plane, &ifail);
  if (ifail != 0) return -1;
  const int sense = 1;
  ATTGEO(&faces[0], &plane, &sense, &ifail);
  if (ifail != 0) return -1;
  const int faults = check_faults(body);
  // Which of the two faces the plane suits is settled by trial: on any result but 0, a failed
  // check (-1) included, the plane moves to the other face with the same sense and the body is
  // checked again.
  if (faults != 0) {
    int f = 0;
    DETGEO(&faces[0], &f);
    if (f == 0) ATTGEO(&faces[1], &plane, &sense, &f);
    if (f != 0 || check_faults(body) != 0) {
      progress_error("Error in toroidal pipe creation\n");
      return -1;
    }
  }
  int lateral = 0;
  SWIENT(&body, C, N, &angle, &lateral, &ifail);
  if (ifail != 0) return -1;
  if (lateral != 0) {
    int f2 = 0;
    DELENT(&lateral, &f2);
  }
  *out = body;
  return 0;
}

}  // namespace

int toroidal_pipe_ps(const gco_slot* psol_slot, gco_block* block, int* body) {
  if (!body) return -1;
  *body = -1;
  if (!psol_slot || !psol_slot->record || topo::slot_type(psol_slot) != GCO_PSOL) return -1;
  const gco::psol* p = static_cast<const gco::psol*>(psol_slot->record);
  if (p->kind != 7 || !p->prim) return -1;
  const gco::ppipe* pipe = static_cast<const gco::ppipe*>(p->prim);
  if (pipe->n_path != 1 || !pipe->path_ids) return -1;
  gco_slot* cs = gco_slot_at(block, pipe->path_ids[0]);
  if (!cs || !cs->record) return -1;
  const int type = topo::slot_type(cs);
  const double scale = ps_length_scale;
  const double r = pipe->outer_radius / scale;
  if (type == GCO_STRING) {
    const gco::string* s = static_cast<const gco::string*>(cs->record);
    if (s->nsections != 1 || !s->sections || s->sections[0].npoints != 2) return -1;
    const double* q = s->sections[0].points;
    double S[3], D[3];
    for (int k = 0; k < 3; ++k) S[k] = q[k] / scale, D[k] = (q[3 + k] - q[k]) / scale;
    const double len2 = vec_dot(D, D);
    // Tested before the division by the length, which a line of zero length would break.
    if (len2 < 1e-8) return -1;
    const double len = std::sqrt(len2);
    for (double& v : D) v /= len;
    int made = -1, ifail = 0;
    CRCYSO(S, D, &r, &len, &made, &ifail);
    if (ifail == 0) *body = made;
    return ifail;
  }
  if (type != GCO_CONIC) return -1;
  const gco::conic* c = static_cast<const gco::conic*>(cs->record);
  double C[3], X[3], Y[3], N[3];
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, N);
  for (double& v : C) v /= scale;
  const double R = c->hmajor / scale;
  // Written so that a NaN radius is refused too; spun_disc divides by R.
  if (!(R > 0.0)) return -1;
  const double t0 = 0.0;
  double pt[6];
  if (eval_conic_tangents(c, 1, &t0, 1, pt) != 0) return -1;
  double P[3] = {pt[0] / scale, pt[1] / scale, pt[2] / scale}, T[3] = {pt[3], pt[4], pt[5]};
  if (vec_normalize(T) != 0) return -1;
  int made = -1;
  if (spun_disc(C, N, P, T, R, r, c->end_angle - c->start_angle, &made) != 0) return -1;
  *body = made;
  return 0;
}
