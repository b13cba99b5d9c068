/*
 * Sews a writer's separate face bodies into larger ones, then rates the bodies that are left so
 * that stray fragments can be dropped. The sewing sorts the received tags into bodies and wire
 * assemblies, sets one roll mark, removes the host's error handler and runs one or more batches,
 * writing results back over the caller's list. A failure rolls the kernel back to the mark, and
 * the mode decides whether the list is emptied or restored. The roll-mark kind is remembered
 * between calls in ps_sew_mark_env, while ps_jt_mark_calls selects which PK mark and box calls are
 * used.
 */
#include "parasolid/bridge/sew_ps.h"

#include <cstdlib>
#include <cmath>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int kBody = 5006;
constexpr int kAssembly = 5008;
constexpr int kSolidBody = 5601;

const char* problem_name(int type) {
  switch (type) {
    case PSK_SEW_COINCIDENT_FACES: return "Overlapping sheets";
    case PSK_SEW_MULTIPLE_EDGES: return "More than 2 sheets meet along a common edge";
    case PSK_SEW_TURNED_FACES: return "Sheet body twisted";
    case PSK_SEW_OTHER_PROBLEM: return "Unspecified sewing problem";
    default: return "unspecified sewing problem";
  }
}

// Debug listing of what the kernel could not sew: the edges of each group, then the end points of
// each edge. A failed query is printed and that edge or vertex skipped, so the listing cannot
// affect the sewing result.
void list_problem_groups(int n, const PK_BODY_problem_group* groups) {
  for (int g = 0; g < n; ++g) {
    const PK_BODY_problem_group& pg = groups[g];
    progress_info("INFO : problem group %d, type = %d (%s), nedges = %d\n", g, pg.type,
                  problem_name(pg.type), pg.n_edges);
    std::string line;
    for (int i = 0; i < pg.n_edges; ++i) {
      // Breaks the line after every twentieth tag and after the last one: 45 edges print as lines
      // of 20, 20 and 5.
      const bool end_line = (i + 1) % 20 == 0 || i + 1 == pg.n_edges;
      line += util_format("%d%c", pg.edges[i], end_line ? '\n' : ' ');
      if (end_line) {
        progress_info("%s", line.c_str());
        line.clear();
      }
    }
    for (int i = 0; i < pg.n_edges; ++i) {
      const int vertex_class = 5001;
      int list = 0, nv = 0, ifail = 0;
      IDCOEN(&pg.edges[i], &vertex_class, &list, &nv, &ifail);
      // A closed edge may have a single vertex, so one or two are accepted. Any other count would
      // not suit the two-element array read below, and is reported even when ifail is 0.
      if (ifail != 0 || nv < 1 || nv > 2) {
        progress_info("DEBUG : ifail = %d getting edge %d verts\n", ifail, pg.edges[i]);
        continue;
      }
      int verts[2] = {0, 0};
      const int first = 1;
      GTTGLI(&list, &first, &nv, verts, &ifail);
      if (ifail != 0) {
        progress_info("DEBUG : ifail = %d getting edge %d verts\n", ifail, pg.edges[i]);
        continue;
      }
      for (int v = 0; v < nv; ++v) {
        int point = 0;
        IDPOFV(&verts[v], &point, &ifail);
        if (ifail != 0) {
          progress_info("DEBUG : ifail %d from IDPOFV\n", ifail);
          continue;
        }
        double xyz[3] = {0.0, 0.0, 0.0};
        OUTPOI(&point, xyz, &ifail);
        if (ifail != 0) {
          progress_info("DEBUG : ifail %d from OUTPOI\n", ifail);
          continue;
        }
        progress_info("DEBUG : Edge (%d), vert (%d), point (%d) edge vertex coords (%f %f %f)\n",
                      pg.edges[i], verts[v], point, xyz[0] * ps_length_scale,
                      xyz[1] * ps_length_scale, xyz[2] * ps_length_scale);
      }
    }
  }
}

// Turns the option into an iteration count: values above 1 are used as given, -1 means 5, and the
// rest, 0 and 1 included, mean a single pass.
int sew_iterations() {
  const int n = ps_bridge_options.sew_increm;
  if (n > 1) return n;
  if (n == -1) return 5;
  return 1;
}

}  // namespace

int ps_jt_mark_calls = 0;

void reset_sew_state_ps() { ps_sew_mark_env = PS_MARKS_UNKNOWN; }

int sew_face_bodies_ps(int brep_solid, int failed_faces, int* tags, int* count, int* mode) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const int received_count = *count;
  // A copy is needed because results are written over tags as batches finish; a later failure
  // restores the list from it.
  const std::vector<int> received(tags, tags + received_count);
  std::vector<int> bodies, assemblies;
  for (int i = 0; i < received_count; ++i) {
    int types[20] = {0};
    int ntypes = 0, ifail = 0;
    const int max_types = 20;
    ENENTY(&tags[i], &max_types, types, &ntypes, &ifail);
    // ENENTY answers a list of types for the entity, and the second one tells bodies from
    // assemblies, hence the demand for at least two.
    if (ifail == 0 && ntypes >= 2 && types[1] == kBody) {
      bodies.push_back(tags[i]);
    } else if (ifail == 0 && ntypes >= 2 && types[1] == kAssembly) {
      assemblies.push_back(tags[i]);
    } else if (debug) {
      progress_debug("DEBUG : ENENTY on pstags[%d] (%d), returns ifail=%d, ntypes= %d\n", i,
                     tags[i], ifail, ntypes);
      if (ntypes > 1) progress_debug("       types[1] = %d\n", types[1]);
    }
  }
  const int nsew = static_cast<int>(bodies.size());
  const int nassm = static_cast<int>(assemblies.size());
  if (debug)
    progress_debug("INFO : ntags = %d, nsew = %d, nassm = %d\n", received_count, nsew, nassm);
  if (received_count > 0) {
    std::string line = "INFO : Entities Created";
    if (nsew == 1) line += " : 1 Body";
    else if (nsew > 1) line += util_format(" : %d Bodies", nsew);
    if (nassm == 1) line += " : 1 Wire Assembly";
    else if (nassm > 1) line += util_format(" : %d Wire Assemblies", nassm);
    progress_info("%s\n", line.c_str());
  }
  // Leaves before anything is written to tags, so entities that are neither body nor assembly also
  // stay in the list here, unlike after a sew.
  if (ps_bridge_options.pssew_code == 0 || nsew < 2 || ps_bridge_options.split_brep != 0)
    return *count == 0 ? -1 : 0;

  // Picks the message in kCaseLines: 1 for a B-rep solid with every face made, 2 for one with
  // faces missing, 3 for an open solid.
  const int kind = brep_solid ? (failed_faces == 0 ? 1 : 2) : 3;
  const bool batching = *mode == PS_SEW_BATCHES || *mode == PS_SEW_MANY_BATCHES;
  int batch = nsew;
  if (batching) {
    int divisor = 5;
    if (const char* chop = std::getenv("QV_SEW_CHOP")) {
      divisor = std::atoi(chop);
      // Text that is not a number reads as 0 through atoi and is treated as 1, which keeps the
      // division below valid.
      if (divisor <= 0) divisor = 1;
    }
    // Splitting needs at least 50 bodies per batch. With the divisor 5, 249 bodies go in a single
    // batch, while 250 go in batches of 50.
    if (nsew < 50 * divisor) {
      if (debug) progress_debug("INFO : Re-try sew of %d bodies in a single batch\n", nsew);
    } else {
      batch = nsew / divisor;
    }
  }

  int ifail = 0;
  if (ps_sew_mark_env == PS_MARKS_UNKNOWN) {
    // This mark just tests the environment and is rolled back at once; the mark that protects the
    // sewing is set separately below.
    ROLSMK(&ifail);
    if (ifail != 0) {
      ps_sew_mark_env = PS_MARKS_PK;
      if (debug) progress_debug("INFO : Sewing in NX/JT environment (%d)\n", ifail);
    } else {
      ps_sew_mark_env = PS_MARKS_INTERFACE;
      ROLBLM(&ifail);
      if (debug) progress_debug("INFO : Sewing in PS environment (%d)\n", ifail);
    }
  }
  int mark = 0;
  bool marked = false;
  // An interface mark has no tag, so mark stays 0 on this branch and the rollback relies on ROLBLM
  // returning to the latest mark.
  if (ps_sew_mark_env == PS_MARKS_INTERFACE) {
    ROLSMK(&ifail);
  } else {
    if (ps_jt_mark_calls) {
      ifail = PK_MARK_create(&mark);
    } else {
      PK_MARK_create_2_options mo;
      ifail = PK_MARK_create_2(&mo, &mark);
    }
  }
  // Sewing goes on without a mark, but a failed sew then skips the rollback.
  if (ifail != 0) progress_error("Error %d in attempting to set a roll back mark in sew bodies\n", ifail);
  else marked = true;

  PK_ERROR_callbacks saved;
  bool removed = false;
  ifail = PK_ERROR_ask_callbacks(&saved);
  if (ifail != 0) {
    // With the host's handler out of the way, a kernel error comes back as a return code that the
    // loop can deal with. If there was no handler, nothing is replaced and nothing needs restoring
    // at the end.
    progress_error("ERROR : %d Asking Parasolid Error handling \n", ifail);
  } else if (saved.handler != nullptr) {
    PK_ERROR_callbacks none;
    ifail = PK_ERROR_register_callbacks(&none);
    if (ifail != 0) progress_error("ERROR : %d Registering Null Parasolid Error handling \n", ifail);
    else removed = true;
  }

  // The option is divided by 1000 to give metres, so 0.05 becomes 5e-5. Zero or a negative value
  // selects 1e-4 metres.
  const double tol = ps_bridge_options.pssew_tol > 0.0 ? ps_bridge_options.pssew_tol / 1000.0 : 1e-4;
  const int iterations = sew_iterations();
  PK_BODY_sew_bodies_options opts;
  // The mere presence of the variable selects deletion; its value is not read.
  opts.token2 = std::getenv("QV_SEW_DEL_DUPL") ? PSK_SEW_DELETE_DUPLICATES : PSK_SEW_KEEP_DUPLICATES;
  opts.n_iterations = iterations;

  static const char* const kCaseLines[3] = {
      "INFO : Failed Brep Solid with ALL faces successfully translated separately\n",
      "INFO : Failed Brep Solid with NOT ALL faces successfully translated separately\n",
      "INFO : Open Solid with more than one face successfully translated separately\n"};
  // Write position in tags. Overwriting from the start is possible because the batches read from
  // bodies, a separate copy.
  int out = 0;
  int first = 0, remaining = nsew, batches = 0;
  bool failed = false;
  while (remaining > 0) {
    progress_info("%s", kCaseLines[kind - 1]);
    progress_info("INFO : Invoking Parasolid Sewing - tolerance = %g metres\n", tol);
    if (iterations > 1)
      progress_info("INFO :   Incremental Parasolid Sewing -  Num iterations = %d\n", iterations);
    // The last batch takes what is left: 260 bodies at 50 a batch give five full batches and one
    // of 10.
    const int n = batch > remaining ? remaining : batch;
    if (debug) progress_debug("INFO : Sewing %d ents from sew_bodies[%d]\n", n, first);
    int previous = 0;
    ifail = PK_SESSION_set_behaviour(PSK_BEHAVIOUR_SEW, 1, &previous);
    const bool behaviour_set = ifail == 0;
    if (ifail != 0) progress_error("Error %d in setting behaviour\n", ifail);
    int n_sewn = 0, n_unsewn = 0, n_problems = 0;
    int *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group* problems = nullptr;
    const int sew_error = PK_BODY_sew_bodies(n, bodies.data() + first, tol, &opts, &n_sewn, &sewn,
                                             &n_unsewn, &unsewn, &n_problems, &problems);
    // The earlier behaviour goes back before the sew's own error is examined, so the changed
    // setting does not outlive a failed sew. It is restored only if setting it worked, since
    // previous holds no answer otherwise.
    if (behaviour_set) {
      int dummy = 0;
      ifail = PK_SESSION_set_behaviour(PSK_BEHAVIOUR_SEW, previous, &dummy);
      if (ifail != 0) progress_error("Error %d in reverting behaviour\n", ifail);
    }
    ++batches;
    if (sew_error != 0) {
      progress_error("Error %d in attempting to sew bodies\n", sew_error);
      if (marked) {
        // The rollback call must match the way the mark was made. The mark was set before the
        // first batch, so a failure in the third also undoes the first two.
        if (ps_sew_mark_env == PS_MARKS_INTERFACE) {
          ROLBLM(&ifail);
        } else if (ps_jt_mark_calls) {
          ifail = PK_MARK_goto(mark);
        } else {
          PK_MARK_goto_2_options go;
          go.token = 26290;
          ifail = PK_MARK_goto_2(mark, &go);
        }
        if (ifail != 0) progress_error("Error %d in attempting to roll back in sew bodies\n", ifail);
      }
      failed = true;
      break;
    }
    progress_info("INFO : SEWING : After: %d Sewn ; %d Unsewn ; %d Problems\n", n_sewn, n_unsewn,
                  n_problems);
    // The tags are copied out before the kernel's arrays are freed below.
    for (int i = 0; i < n_sewn; ++i) tags[out++] = sewn[i];
    for (int i = 0; i < n_unsewn; ++i) tags[out++] = unsewn[i];
    if (sewn && (ifail = PK_MEMORY_free(sewn)) != 0)
      progress_error("ERROR : %d Freeing sewn body array \n", ifail);
    if (unsewn && (ifail = PK_MEMORY_free(unsewn)) != 0)
      progress_error("ERROR : %d Freeing unsewn body array \n", ifail);
    if (debug) list_problem_groups(n_problems, problems);
    if (problems && (ifail = PK_MEMORY_free(problems)) != 0)
      progress_error("ERROR : %d Freeing problem groups array \n", ifail);
    first += n;
    remaining -= n;
    // One body cannot be sewn alone, so it is passed through as it is. With 251 bodies in batches
    // of 50, five batches run and the last body is added here.
    if (remaining == 1) {
      tags[out++] = bodies[static_cast<size_t>(first)];
      remaining = 0;
    }
  }

  if (failed) {
    // This mode has a single batch, so a failure comes before any result has been written to tags.
    if (*mode == PS_SEW_ONE_PASS) {
      // The list stays as received (no assembly written over a face body): the caller
      // restores its count and sews again in batches.
      out = 0;
    } else {
      // Results of earlier batches now name bodies that the rollback removed, so the received tags
      // replace them. That list already holds the assemblies, which is why they are appended on
      // success alone.
      for (int i = 0; i < received_count; ++i) tags[i] = received[static_cast<size_t>(i)];
      out = received_count;
      run_status.write_status = 1;
      *mode = PS_SEW_ONE_PASS;
    }
  } else {
    for (int a : assemblies) tags[out++] = a;
  }
  *count = out;
  if (removed) {
    // Reached after success and failure alike, because the loop leaves by break and not by return;
    // an early return added after the handler is removed would lose the host's handler.
    ifail = PK_ERROR_register_callbacks(&saved);
    if (ifail != 0) progress_error("ERROR : %d Registering UG Parasolid Error handling \n", ifail);
  }
  // The incoming mode asked for batches, but one batch may have been enough; the caller is told of
  // many only when more than one ran.
  if (!failed && batching && batches > 1) *mode = PS_SEW_MANY_BATCHES;
  return *count == 0 ? -1 : 0;
}

// Works in two passes, because the area limit depends on the largest area and that is known only
// after every body has been measured.
int flag_superfluous_bodies_ps(int count, const int* tags, ps_body_keep_rec** records) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  *records = nullptr;
  // At least one record is allocated, so a count of zero still gives the caller an array to
  // delete. The nothrow form makes the null test below meaningful.
  ps_body_keep_rec* r = new (std::nothrow) ps_body_keep_rec[count > 0 ? count : 1];
  if (!r) {
    progress_error("INFO : in malloc of body data\n");
    return -1;
  }
  const double units = run_options.units_factor;
  // If no area can be measured, amax stays hugely negative and the area test in the second pass
  // drops nothing.
  double amin = 1e10, amax = -1e10;
  int solids = 0, sheets = 0;
  for (int i = 0; i < count; ++i) {
    r[i].tag = tags[i];
    int type = 0;
    // The record then keeps type 0 and area 0, and the body is counted neither as solid nor as
    // sheet.
    if (PK_BODY_ask_type(tags[i], &type) != 0) continue;
    r[i].body_type = type;
    if (debug) {
      if (type == kSolidBody) progress_debug("INFO : Body %d : tag %d : Type : Solid Body \n", i, tags[i]);
      else progress_debug("INFO : Body %d : tag %d : Type : Sheet Body \n", i, tags[i]);
    }
    int nf = 0;
    int* faces = nullptr;
    if (PK_BODY_ask_faces(tags[i], &nf, &faces) == 0) {
      r[i].n_faces = nf;
      // Just the face count is kept; the array belongs to the kernel's allocator and goes back
      // through PK_MEMORY_free.
      if (faces) PK_MEMORY_free(faces);
    }
    PK_TOPOL_find_box_2_options bo;
    double box[6] = {0, 0, 0, 0, 0, 0};
    const int berr = ps_jt_mark_calls ? PK_TOPOL_find_box(tags[i], box)
                                      : PK_TOPOL_find_box_2(tags[i], &bo, box);
    if (berr != 0) {
      if (debug) progress_debug("INFO : PK_TOPOL_find_box_2 returned error %d\n", berr);
    } else {
      for (double& b : box) b = b * ps_length_scale / units;
      const double diag = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) +
                                    (box[4] - box[1]) * (box[4] - box[1]) +
                                    (box[5] - box[2]) * (box[5] - box[2]));
      if (debug) {
        progress_debug("INFO : Bounding Box (XT brep) Lower Point X=%f Y=%f Z=%f\n", box[0], box[1], box[2]);
        progress_debug("INFO : Bounding Box (XT brep) Upper Point X=%f Y=%f Z=%f\n", box[3], box[4], box[5]);
        progress_debug("INFO : Bounding Box (XT brep) diagonal =%f\n", diag);
      }
      if (diag < 0.0254 / units) {
        r[i].tiny = 1;
        if (debug) progress_debug("INFO : Body : %d : marked as tiny\n", i);
      }
    }
    PK_TOPOL_eval_mass_props_options mo;
    mo.mass = type == kSolidBody ? 14001 : 14002;
    mo.periphery = type == kSolidBody ? 14006 : 14005;
    double amount = 0.0, mass = 0.0, cog[3], moi[9], periphery = 0.0;
    if (PK_TOPOL_eval_mass_props(1, &tags[i], 0.9, &mo, &amount, &mass, cog, moi, &periphery) == 0) {
      // For a solid the amount is its volume, so the area is taken from the periphery; for a sheet
      // the amount is the area itself. Square metres become square model units: with a units
      // factor of 25.4, 0.01 becomes 10000 / 645.16, about 15.5.
      const double a = (type == kSolidBody ? periphery : amount) * 1000.0 * 1000.0 / (units * units);
      r[i].area = a;
      if (debug) progress_debug("INFO : Surface area = %10.10f\n", a);
      if (a < amin) amin = a;
      if (a > amax) amax = a;
    }
    if (type == kSolidBody) ++solids;
    else ++sheets;
  }
  if (debug) {
    progress_debug("INFO : No. of solid bodies created = %d\n", solids);
    progress_debug("INFO : No. of sheet bodies created = %d\n", sheets);
    progress_debug("INFO : Min - Max surface area of bodies = %f - %f\n", amin, amax);
  }
  int drops = 0;
  for (int i = 0; i < count; ++i) {
    // With a largest area of 5000, a body of 4.9 is dropped and one of exactly 5 is kept. A body
    // whose area could not be measured has 0 and is dropped as soon as another has a positive
    // area.
    if (r[i].tiny || r[i].area < amax / 1000.0) {
      r[i].keep = 0;
      if (r[i].body_type == kSolidBody) --solids;
      else --sheets;
      ++drops;
    } else {
      r[i].keep = 1;
    }
  }
  if (debug) {
    progress_debug("INFO : No. of solid bodies flagged for keeping = %d\n", solids);
    progress_debug("INFO : No. of sheet bodies flagged for keeping = %d\n", sheets);
  }
  // By now solids counts just the solids being kept, so the message also appears when there are
  // none or several; the return value is unaffected.
  if (solids != 1) progress_info("INFO : A single solid has NOT been created??\n");
  // Each body of known type adds one to this sum whether kept or dropped, so a mismatch means that
  // PK_BODY_ask_type failed for at least one body.
  if (solids + sheets + drops != count) {
    progress_info("INFO : Mis-match in processed bodies\n");
    progress_info("INFO : No. of solid bodies flagged for keeping = %d\n", solids);
    progress_info("INFO : No. of sheet bodies flagged for keeping = %d\n", sheets);
    progress_info("INFO : No. of bodies flagged for deleting = %d\n", drops);
    progress_info("INFO : Total No. of bodies = %d\n", count);
  }
  *records = r;
  return 0;
}
