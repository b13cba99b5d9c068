// Repairs of geometry and topology (tier 1): the geometry made here has no
// self-intersections or degeneracies to find, and valid topology has nothing to repair, so
// these answer "nothing found" after checking their arguments and options. Reversal
// (NEGENT) and splitting at discontinuities (SPLTEN) live here too.

#include <algorithm>
#include <cmath>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Flags arrive as plain ints, so anything but 0 and 1, such as 2 or -1, is refused rather than
// read as true.
bool flag_ok(int f) { return f == 0 || f == 1; }
// Zero stands for an option left unset; otherwise only the one token the caller names will do.
bool token_ok(int t, int named) { return t == 0 || t == named; }
// isfinite comes first and turns away NaN and both infinities; zero itself passes.
bool tol_ok(double t) { return std::isfinite(t) && t >= 0.0; }

// Keeps only the error from the lookup: 0 when `tag` is a live entity of class `cls`, otherwise
// the code that goes back to the caller.
int class_arg(int tag, int cls) {
  int err = 0;
  psk_get_class(tag, cls, &err);
  return err;
}

// Found items: `n` zeroed entries (an armed fault's count), or none.
void fill_finds(PK_geom_finds* found, int n) {
  *found = PK_geom_finds{};
  // With no finds both array pointers stay null, which free_finds accepts.
  if (n <= 0) return;
  found->n = n;
  // Both arrays must come from psk_pk_alloc because free_finds hands them to psk_pk_free. `where`
  // holds three doubles per find: n = 2 gives 2 kinds and 6 doubles.
  found->kinds = static_cast<int*>(psk_pk_alloc(static_cast<size_t>(n), sizeof(int), "finds"));
  found->where = static_cast<double*>(
      psk_pk_alloc(static_cast<size_t>(n) * 3, sizeof(double), "finds where"));
}

// Shared body of the four find calls. The result is emptied before anything can fail, so a caller
// that gets an error never sees stale pointers. An armed fault answers next, ahead of the argument
// checks.
int find_common(const char* routine, int tag, int cls, bool options_ok, PK_geom_finds* found) {
  psk_call_ctx c = psk_enter(routine, "entity %d", tag);
  if (found) *found = PK_geom_finds{};
  if (c.fired) {
    // A fault without an error uses its state as the number of finds: state 2 yields two entries,
    // state 0 an empty result.
    if (!c.fault_error && found) fill_finds(found, c.fault_state);
    return psk_leave(c, c.fault_error, c.fault_state);
  }
  // Options are judged before the tag, so bad options together with a bad tag report
  // PSK_ERR_BAD_TOKEN.
  if (!found || !options_ok) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  return psk_leave(c, class_arg(tag, cls));
}

// Shared body of the four fix calls. `fixed_token` is the result code reported when something was
// found; with nothing found, `fixed` stays empty and the call still succeeds.
int fix_common(const char* routine, int tag, int cls, const PK_geom_finds* found,
               bool options_ok, int fixed_token, PK_geom_fixed* fixed) {
  // A null `found` is logged as -1, which keeps it apart from an empty list.
  psk_call_ctx c = psk_enter(routine, "entity %d found %d", tag, found ? found->n : -1);
  if (fixed) *fixed = PK_geom_fixed{};
  // Everything below writes through `fixed`, so a null one has to leave here; an armed fault's own
  // code still takes precedence.
  if (!fixed) return psk_leave(c, c.fired ? c.fault_error : PSK_ERR_BAD_TOKEN);
  int err = c.fired ? c.fault_error : 0;
  if (!c.fired) {
    // These checks are skipped when a fault fired, so `found` can still be null further down and
    // is tested again there.
    if (!found || found->n < 0 || !options_ok) err = PSK_ERR_BAD_TOKEN;
    else err = class_arg(tag, cls);
  }
  if (err) return psk_leave(c, err);
  // What was found (only ever by an armed fault) is fixed in place: the entity comes back.
  if (found && found->n > 0) {
    // A fault's non-zero state overrides the usual code. However many finds came in, one entity
    // goes out: three finds on surface 40 give n = 1 and entities[0] = 40.
    fixed->result = c.fired && c.fault_state ? c.fault_state : fixed_token;
    fixed->n = 1;
    fixed->entities = static_cast<int*>(psk_pk_alloc(1, sizeof(int), "fixed"));
    fixed->entities[0] = tag;
  }
  return psk_leave(c, 0, fixed->result);
}

// Releases what fill_finds allocated. A fired fault returns before the frees, leaving the caller's
// arrays and pointers as they were.
int free_finds(const char* routine, PK_geom_finds* found) {
  psk_call_ctx c = psk_enter(routine, "n %d", found ? found->n : -1);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!found) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = 0;
  // A failed free does not stop the second one, and the struct is cleared either way, so calling
  // again on the same struct finds null pointers and returns 0.
  if (found->kinds && psk_pk_free(found->kinds)) err = PSK_ERR_BAD_LIST_INDEX;
  if (found->where && psk_pk_free(found->where)) err = PSK_ERR_BAD_LIST_INDEX;
  *found = PK_geom_finds{};
  return psk_leave(c, err);
}

// Checks a list of edges or faces and changes none of them; on success `tracking` is empty. A
// count of zero is valid even with a null `tags`.
int repair_topology(const char* routine, int n, const int* tags, int cls, bool options_ok,
                    PK_TOPOL_track_r* tracking) {
  // The log line reads tags[0] before the arguments are checked, hence its own guard on count and
  // pointer.
  psk_call_ctx c = psk_enter(routine, "count %d first %d", n, n > 0 && tags ? tags[0] : 0);
  if (tracking) *tracking = PK_TOPOL_track_r{};
  if (c.fired) return psk_leave(c, c.fault_error, c.fault_state);
  if (!tracking || !options_ok || n < 0 || (n > 0 && !tags))
    return psk_leave(c, PSK_ERR_BAD_TOKEN);
  // The first tag that fails decides the error; later ones are not looked at.
  for (int i = 0; i < n; ++i) {
    int err = class_arg(tags[i], cls);
    if (err) return psk_leave(c, err);
  }
  return psk_leave(c, 0);
}

// Faces of `entity`: every face of a body, or the face itself. 0, 9001 or 9002.
int faces_of(int entity, std::vector<int>* faces) {
  const psk_entity* e = psk_get(entity);
  if (!e) return PSK_ERR_BAD_TAG;
  if (e->cls == PSK_CLASS_FACE) {
    faces->push_back(entity);
    return 0;
  }
  // Edges, loops and other classes are refused here. A body without faces is no error: it returns
  // 0 with the list unchanged.
  if (e->cls != PSK_CLASS_BODY) return PSK_ERR_WRONG_CLASS;
  for (int t : psk_body_members(entity))
    if (psk_get(t)->cls == PSK_CLASS_FACE) faces->push_back(t);
  return 0;
}

}  // namespace

// ---- surfaces and curves ----

int PK_SURF_find_self_int(int surf, const PK_SURF_find_self_int_options* o,
                          PK_geom_finds* found) {
  // Null options mean defaults. The verdict is only passed on, so that find_common can report it
  // after the call is entered and any fault has answered.
  return find_common("PK_SURF_find_self_int", surf, PSK_CLASS_SURFACE, !o || o->version == 1,
                     found);
}

int PK_SURF_fix_self_int(int surf, const PK_geom_finds* found,
                         const PK_SURF_fix_self_int_options* o, PK_geom_fixed* fixed) {
  // The version is tested first, and && stops there, so the other fields are read only from a
  // struct of the expected version.
  bool ok = !o || (o->version == 1 && token_ok(o->token, PSK_REPAIR_TOKEN_24020) &&
                   flag_ok(o->flag) && token_ok(o->token2, PSK_REPAIR_TOKEN_24050) &&
                   tol_ok(o->tolerance) && flag_ok(o->flag2));
  return fix_common("PK_SURF_fix_self_int", surf, PSK_CLASS_SURFACE, found, ok,
                    PSK_FIX_SURF_RESULT_FIXED, fixed);
}

int PK_SURF_self_ints_f(PK_geom_finds* found) { return free_finds("PK_SURF_self_ints_f", found); }

int PK_SURF_find_degens(int surf, const PK_geom_find_degens_options* o, PK_geom_finds* found) {
  return find_common("PK_SURF_find_degens", surf, PSK_CLASS_SURFACE, !o || o->version == 1,
                     found);
}

int PK_SURF_fix_degens(int surf, const PK_geom_finds* found,
                       const PK_geom_fix_degens_options* o, PK_geom_fixed* fixed) {
  bool ok = !o || (o->version == 1 && tol_ok(o->tolerance));
  // The result code for degeneracies is 0, so here `n`, not `result`, tells whether something was
  // fixed.
  return fix_common("PK_SURF_fix_degens", surf, PSK_CLASS_SURFACE, found, ok, 0, fixed);
}

int PK_SURF_degens_f(PK_geom_finds* found) { return free_finds("PK_SURF_degens_f", found); }

int PK_CURVE_find_self_int(int curve, const PK_CURVE_find_self_int_options* o,
                           PK_geom_finds* found) {
  return find_common("PK_CURVE_find_self_int", curve, PSK_CLASS_CURVE, !o || o->version == 1,
                     found);
}

int PK_CURVE_fix_self_int(int curve, const PK_geom_finds* found,
                          const PK_CURVE_fix_self_int_options* o, PK_geom_fixed* fixed) {
  // This options struct is version 2, unlike the surface one, and its `value` field must be zero.
  bool ok = !o || (o->version == 2 && token_ok(o->token, PSK_REPAIR_TOKEN_24020) &&
                   flag_ok(o->flag) && tol_ok(o->tolerance) && flag_ok(o->flag2) &&
                   o->value == 0 && token_ok(o->token2, PSK_REPAIR_TOKEN_25711));
  return fix_common("PK_CURVE_fix_self_int", curve, PSK_CLASS_CURVE, found, ok,
                    PSK_FIX_CURVE_RESULT_FIXED, fixed);
}

int PK_CURVE_self_ints_f(PK_geom_finds* found) {
  return free_finds("PK_CURVE_self_ints_f", found);
}

int PK_CURVE_find_degens(int curve, const PK_geom_find_degens_options* o,
                         PK_geom_finds* found) {
  return find_common("PK_CURVE_find_degens", curve, PSK_CLASS_CURVE, !o || o->version == 1,
                     found);
}

int PK_CURVE_fix_degens(int curve, const PK_geom_finds* found,
                        const PK_geom_fix_degens_options* o, PK_geom_fixed* fixed) {
  bool ok = !o || (o->version == 1 && tol_ok(o->tolerance));
  return fix_common("PK_CURVE_fix_degens", curve, PSK_CLASS_CURVE, found, ok, 0, fixed);
}

int PK_CURVE_degens_f(PK_geom_finds* found) { return free_finds("PK_CURVE_degens_f", found); }

// ---- topology ----

int PK_TOPOL_track_r_f(PK_TOPOL_track_r* tracking) {
  psk_call_ctx c = psk_enter("PK_TOPOL_track_r_f", "n %d", tracking ? tracking->n : -1);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!tracking) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = 0;
  // Same scheme as free_finds: both arrays are tried, then the struct is cleared even if one free
  // failed.
  if (tracking->originals && psk_pk_free(tracking->originals)) err = PSK_ERR_BAD_LIST_INDEX;
  if (tracking->products && psk_pk_free(tracking->products)) err = PSK_ERR_BAD_LIST_INDEX;
  *tracking = PK_TOPOL_track_r{};
  return psk_leave(c, err);
}

int PK_EDGE_repair(int n_edges, const int* edges, const PK_EDGE_repair_options* o,
                   PK_TOPOL_track_r* tracking) {
  // Edge options are version 3, face options below version 1; the two are not interchangeable.
  bool ok = !o || (o->version == 3 && flag_ok(o->flag) && tol_ok(o->tolerance) &&
                   flag_ok(o->flag2) && flag_ok(o->flag3));
  return repair_topology("PK_EDGE_repair", n_edges, edges, PSK_CLASS_EDGE, ok, tracking);
}

int PK_FACE_repair(int n_faces, const int* faces, const PK_FACE_repair_options* o,
                   PK_TOPOL_track_r* tracking) {
  bool ok = !o || (o->version == 1 && flag_ok(o->flag) && flag_ok(o->flag2));
  return repair_topology("PK_FACE_repair", n_faces, faces, PSK_CLASS_FACE, ok, tracking);
}

int PK_BODY_repair_shells(int body, const PK_BODY_repair_shells_options* o,
                          PK_TOPOL_track_r* tracking, int* status) {
  // Does not go through repair_topology because it also has a status to fill, both when a fault
  // fires and on success.
  psk_call_ctx c = psk_enter("PK_BODY_repair_shells", "body %d", body);
  if (tracking) *tracking = PK_TOPOL_track_r{};
  if (status) *status = 0;
  if (c.fired) {
    // The status takes the fault's state only when the fault carries no error; otherwise it stays
    // 0.
    if (status && !c.fault_error) *status = c.fault_state;
    return psk_leave(c, c.fault_error, c.fault_state);
  }
  bool ok = !o || (o->version == 1 && token_ok(o->token, PSK_REPAIR_SHELLS_TOKEN_5607) &&
                   token_ok(o->token2, PSK_REPAIR_SHELLS_TOKEN_24590));
  if (!tracking || !status || !ok) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = class_arg(body, PSK_CLASS_BODY);
  if (err) return psk_leave(c, err);
  *status = PSK_REPAIR_SHELLS_OK;
  return psk_leave(c, 0, *status);
}

// ---- reversal, splitting ----

void NEGENT(const int* entity, int* ifail) {
  psk_call_ctx c = psk_enter("NEGENT", "entity %d", *entity);
  if (psk_fired(c, ifail)) return;
  std::vector<int> faces;
  // An empty body gives no faces, so the loop below does nothing and the call succeeds.
  int err = faces_of(*entity, &faces);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // A face turns over with its loops: each loop runs the other way, each fin against its
  // former direction.
  for (int f : faces) {
    // All three changes belong together. A loop with fins a, b, c of senses 1, 1, 0 becomes c, b,
    // a with senses 0, 0, 1. The surface and curves, which other entities may share, are not
    // touched. In a whole body both fins of an edge flip, so opposite senses stay opposite.
    psk_entity* fe = psk_modify(f);
    fe->sense = fe->sense ? 0 : 1;
    // Walks a copy of the list, so the iteration does not rest on `fe` while psk_modify is called
    // for loops and fins.
    for (int l : std::vector<int>(fe->kids)) {
      psk_entity* le = psk_modify(l);
      if (!le || le->cls != PSK_CLASS_LOOP) continue;
      // A loop without fins passes through unchanged.
      std::reverse(le->kids.begin(), le->kids.end());
      for (int fin : le->kids) {
        psk_entity* fi = psk_modify(fin);
        if (fi) fi->sense = fi->sense ? 0 : 1;
      }
    }
  }
  // The check wants a body, so a face passes the one it belongs to.
  psk_topology_debug_check(psk_get(*entity)->cls == PSK_CLASS_BODY ? *entity
                                                                   : psk_get(*entity)->body);
  *ifail = psk_leave(c, 0);
}

// Only validates: 0 for a body, otherwise the lookup's error, with the model left as it was.
void SPLTEN(const int* body, int* ifail) {
  psk_call_ctx c = psk_enter("SPLTEN", "body %d", *body);
  if (psk_fired(c, ifail)) return;
  // Geometry made here is continuous (knot faults are refused when it is made): nothing
  // to split.
  *ifail = psk_leave(c, class_arg(*body, PSK_CLASS_BODY));
}
