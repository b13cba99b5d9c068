// The fixed open-solid writer: tries per face entry, sewing passes and void subtraction.

#include "parasolid/bridge/open_solid_fixed_ps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brep/check/check_values.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/degenerate_surfaces.h"
#include "brep/prep/edge_curves_on_surface.h"
#include "brep/prep/face_separation.h"
#include "brep/prep/open_solid_support.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/small_features.h"
#include "brep/prep/uv_loop_joints.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/records/bsolid.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/face_wire_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/vertex_fix_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int SIMPLIFY_OPTION = 13681;
constexpr int MASS_SELECTOR = 14002;
constexpr int ERR_NON_MANIFOLD = 547;

double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

std::vector<int> solid_faces(gco_block* block, int id) {
  std::vector<int> out;
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return out;
  gco::bsolid* s = static_cast<gco::bsolid*>(block->slots[id].record);
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) out.push_back(s->faceid[i]);
  return out;
}


const char* source_label() { return translator_identity_record.source_id_label.c_str(); }

int header_id(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s ? s->id : 0;
}

// The try tolerances in millimetres: five growing ones with csgfix, else one.
std::vector<double> try_tolerances() {
  if (ps_bridge_options.csgfix_code == 0) return {1e-4};
  return {0.0025, 0.0125, 0.025, 0.125, 0.25};
}

int body_type(int body) {
  int type = 0, e = 0;
  ENBYTY(&body, &type, &e);
  return e == 0 ? type : 0;
}

int face_count(int body) {
  int list = 0, count = 0, e = 0;
  const int cls = PSK_CLASS_FACE;
  IDCOEN(&body, &cls, &list, &count, &e);
  if (e == 0) DELENT(&list, &e);
  return count;
}

int is_assembly(int tag) {
  int types[20] = {0}, n = 0, e = 0;
  const int max = 20;
  ENENTY(&tag, &max, types, &n, &e);
  return e == 0 && n > 1 && types[1] == PSK_CLASS_ASSEMBLY;
}

double volume_of(int body, int* ok) {
  const int one = 1, selector = MASS_SELECTOR;
  const double accuracy = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, e = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &e);
  *ok = e == 0;
  double v = 0.0;
  if (e == 0) {
    const int first = 1;
    GTRLLI(&l[1], &first, &one, &v, &e);
  }
  return v;
}

// inner's box inside outer's (both boxes found).
int box_inside(int inner, int outer) {
  double a[6], b[6];
  int e1 = 0, e2 = 0;
  ENBXEN(&inner, a, &e1);
  ENBXEN(&outer, b, &e2);
  if (e1 || e2) return 0;
  for (int k = 0; k < 3; ++k)
    if (a[k] < b[k] || a[k + 3] > b[k + 3]) return 0;
  return 1;
}

void log_volume(const char* lead, double v) {
  const double u = unit_factor();
  const double x = v * 1e9 / (u * u * u);
  if (x > 0.001)
    progress_info("%s%.5f", lead, x);
  else if (x > 1e-6)
    progress_info("%s%.8f", lead, x);
  else
    progress_info("%s%e", lead, x);
  if (std::fabs(u - 1.0) < 1e-7) progress_info(" cubic mms\n");
  else if (std::fabs(u - 25.4) < 1e-7) progress_info(" cubic ins\n");
  else if (std::fabs(u - 1000.0) < 1e-7) progress_info(" cubic metres\n");
  else progress_info(" cubic units\n");
}

// Makes the faces of one working solid under the tries. Tags of a try that is rolled back
// are taken off the list again.
void make_entry_faces(gco_block* wb, int ws, int relaxed_entry, std::vector<int>* tags,
                      open_solid_count_rec* counts, int* failed_here) {
  const double u = unit_factor();
  const std::vector<double> tries = try_tolerances();
  if (ps_bridge_options.csgfix_code != 0)
    for (int f : solid_faces(wb, ws))
      if (make_edge_curves_on_surface(wb, f, 0.001 / u) != 0) progress_error("Refix edges error\n");
  fix_solid_vertices(wb, ws);
  for (size_t ti = 0; ti < tries.size(); ++ti) {
    const double t = tries[ti] / u;
    const int last = ti + 1 == tries.size();
    gco_block copy{};
    if (copy_brep_block(wb, ws, &copy) != 0) continue;
    int mark_error = 0;
    ROLSMK(&mark_error);
    if (check_viewer_tols(&copy, 0, t, t, t) != 0) {
      progress_error("Error in analysis for solid\n");
    } else if (ps_bridge_options.ps_fix_small && fix_solid_small_features(&copy, t, 0) != 0) {
      progress_error("Error in fix analysis for solid\n");
    } else if (split_multi_edge_vertices(&copy, 0) != 0) {
      progress_error("Error in vertex splitting\n");
    } else {
      fix_solid_vertices(&copy, 0);
    }
    const size_t listed = tags->size();
    const int ok_before = counts->successful_faces;
    int face_failed = 0, relaxed = relaxed_entry;
    const std::vector<int> faces = solid_faces(&copy, 0);
    for (size_t k = 0; k < faces.size(); ++k) {
      const int f = faces[k];
      int body = -1, kerr = 0, state = 0;
      int ok = create_osol_face_ps(&copy, f, &body, &kerr, &state) == 0;
      if (!ok && !ps_bridge_options.nocheck) {
        int e = 0;
        if (mark_error == 0) ROLBLM(&e);
        ps_bridge_options.nocheck = 1;
        ok = create_osol_face_ps(&copy, f, &body, &kerr, &state) == 0;
        ps_bridge_options.nocheck = 0;
        relaxed = ok;
      }
      if (ok) {
        if (relaxed) {
          int e = 0;
          SPLTEN(&body, &e);
          if (e != 0) {
            progress_error("Error in preparation of open solid for Parasolid\n");
            run_status.write_status = 1;
            ++counts->failed_faces;
            ++*failed_here;
            continue;
          }
        }
        progress_write("gco %s %d PS id %d ent type face body\n", source_label(),
                       header_id(&copy, f), body);
        if (ps_bridge_options.pssimp_code != 0) {
          const int one = 1, option = SIMPLIFY_OPTION;
          int count = 0, e = 0;
          SIMPEN(&body, &one, &option, &count, &e);
          if (e != 0) progress_error("Error %d trying to Simplify Body Tag %d\n", e, body);
          else if (count > 0) progress_write("%d Geometry Items Simplified in Body tag %d\n", count, body);
        }
        tags->push_back(body);
        ++counts->successful_faces;
        continue;
      }
      face_failed = 1;
      if (!last) break;
      if (relaxed) progress_error("Error in preparation of open solid for Parasolid\n");
      progress_error("Failure to create face for solid face %s %d\n", source_label(),
                     header_id(&copy, f));
      run_status.write_status = 1;
      ++counts->failed_faces;
      ++*failed_here;
      if (ps_bridge_options.create_wire_code != 0) {
        progress_info("Attempting to transfer face geometry as surface and wire body\n");
        int assembly = -1;
        if (create_face_wire_assembly_ps(&copy, f, &assembly) == 0 && assembly != -1) {
          tags->push_back(assembly);
          progress_info("gco %s %d PS id %d ent type wire body\n", source_label(),
                        header_id(&copy, f), assembly);
        } else {
          progress_info("Failure to create wire for face  face %s %d\n", source_label(),
                        header_id(&copy, f));
        }
      }
    }
    if (face_failed && !last) {
      int e = mark_error;
      if (mark_error == 0) ROLBLM(&e);
      progress_info(e == 0 ? "Roll back for next try successful\n"
                           : "Roll back for next try not successful\n");
      // The bodies of this try are gone with the roll back, or stay unlisted.
      tags->resize(listed);
      counts->successful_faces = ok_before;
      release_scratch_block(&copy);
      continue;
    }
    if (!face_failed && ti > 0)
      progress_info("Face creation successful for try %d with tolerance %f\n",
                    static_cast<int>(ti), t);
    release_scratch_block(&copy);
    break;
  }
}

struct sew_outcome {
  int error = 0;
  std::vector<int> sewn, unsewn;
};

sew_outcome sew_once(const std::vector<int>& bodies, double tol) {
  sew_outcome o;
  PK_BODY_sew_bodies_options opts;
  int n_sewn = 0, n_unsewn = 0, n_problems = 0;
  int *sewn = nullptr, *unsewn = nullptr;
  PK_BODY_problem_group* problems = nullptr;
  o.error = PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), tol, &opts,
                               &n_sewn, &sewn, &n_unsewn, &unsewn, &n_problems, &problems);
  if (o.error == 0) {
    o.sewn.assign(sewn, sewn + n_sewn);
    o.unsewn.assign(unsewn, unsewn + n_unsewn);
  }
  int e = 0;
  if (sewn && (e = PK_MEMORY_free(sewn)) != 0) progress_info("ERROR : %d Freeing sewn body array \n", e);
  if (unsewn && (e = PK_MEMORY_free(unsewn)) != 0) progress_info("ERROR : %d Freeing unsewn body array \n", e);
  if (problems && (e = PK_MEMORY_free(problems)) != 0) progress_info("ERROR : %d Freeing problem groups array \n", e);
  return o;
}

// Sewing passes, void subtraction; the list becomes the result.
void sew_and_subtract(int brep_solid, int failed_faces, std::vector<int>* tags) {
  std::vector<int> candidates, assemblies;
  for (int t : *tags) (is_assembly(t) ? assemblies : candidates).push_back(t);
  if (candidates.size() < 2) return;
  const int kind = brep_solid ? (failed_faces == 0 ? 1 : 2) : 3;
  PK_ERROR_callbacks saved;
  int removed = 0;
  int e = PK_ERROR_ask_callbacks(&saved);
  if (e != 0) {
    progress_info("ERROR : %d Asking Parasolid Error handling \n", e);
  } else if (saved.handler != nullptr) {
    PK_ERROR_callbacks none;
    e = PK_ERROR_register_callbacks(&none);
    if (e != 0) progress_info("ERROR : %d Registering Null Parasolid Error handling \n", e);
    else removed = 1;
  }
  const char* fix = ps_bridge_options.csgfix_code != 0 ? "" : "Failed ";
  if (kind == 1)
    progress_info("INFO : %sBrep Solid with ALL faces successfully translated separately\n", fix);
  else if (kind == 2)
    progress_info("INFO : %sBrep Solid with NOT ALL faces successfully translated separately\n", fix);
  else
    progress_info("INFO : Open Solid with more than one face successfully translated separately\n");
  const double base = ps_bridge_options.pssew_tol > 0.0 ? ps_bridge_options.pssew_tol / 1000.0 : 1e-4;
  progress_info("INFO : Invoking Parasolid Sewing - tolerance = %g metres\n", base);

  double tol = base;
  const std::vector<int> start = candidates;
  std::vector<int> set_aside;
  sew_outcome last;
  for (int pass = 0; pass < 4; ++pass) {
    int mark_error = 0;
    ROLSMK(&mark_error);
    const std::vector<int>& input = pass == 3 ? start : candidates;
    last = sew_once(input, tol);
    if (last.error != 0) break;
    int all_solid = 1, aside_now = 0;
    for (int b : last.sewn) {
      const int type = body_type(b);
      const int nf = face_count(b);
      if (type == PSK_BODY_SOLID) {
        progress_info("INFO : Solid body with %d faces\n", nf);
        continue;
      }
      all_solid = 0;
      if (nf == 1 && pass != 3) {
        set_aside.push_back(b);
        aside_now = 1;
      } else {
        progress_info("INFO : Sheet body with %d faces\n", nf);
      }
    }
    if (all_solid || kind != 1 || pass == 3 || mark_error != 0) break;
    int r = 0;
    ROLBLM(&r);
    if (r != 0) break;
    set_aside.clear();
    if (pass == 2) tol = base;
    else if (!aside_now) tol *= 2.0;
  }
  std::vector<int> result;
  if (last.error != 0) {
    run_status.write_status = 1;
    progress_error("Error %d in attempting to sew bodies\n", last.error);
  } else {
    progress_info("INFO : SEWING :");
    progress_info(" After: %d Sewn ;", static_cast<int>(last.sewn.size()));
    progress_info(" %d Unsewn ;", static_cast<int>(last.unsewn.size()));
    progress_info(" %d Problems\n", 0);
    if (tol - base > 1e-7) progress_info("INFO : SEWING : tolerance increased to %g metres\n", tol);
    std::vector<int> sewn;
    for (int b : last.sewn)
      if (std::find(set_aside.begin(), set_aside.end(), b) == set_aside.end()) sewn.push_back(b);
    // The largest solid, and the other sewn solids inside it: voids.
    int largest = -1;
    double vmax = -1.0;
    int n_solid = 0, all_solid = 1;
    if (kind == 1)
      for (int b : sewn) {
        if (body_type(b) != PSK_BODY_SOLID) {
          all_solid = 0;
          continue;
        }
        ++n_solid;
        int ok = 0;
        const double v = volume_of(b, &ok);
        if (ok) log_volume("INFO : Shell with volume ", v);
        if (ok && v > vmax) vmax = v, largest = b;
      }
    std::vector<int> voids, rest;
    for (int b : sewn) {
      if (b == largest) continue;
      if (largest != -1 && n_solid >= 2 && body_type(b) == PSK_BODY_SOLID && box_inside(b, largest))
        voids.push_back(b);
      else
        rest.push_back(b);
    }
    int target = largest;
    if (!voids.empty()) {
      int mark_error = 0;
      ROLSMK(&mark_error);
      int list = 0, count = 0, bodies = 0;
      const int type = 10003;
      CRLIST(&type, &list, &e);
      const int first = 1, n = static_cast<int>(voids.size());
      if (e == 0) PTTGLI(&list, &first, &n, voids.data(), &e);
      if (e == 0) SUBBYS(&target, &list, &bodies, &count, &e);
      if (e == 0 && count == 1) {
        GTTGLI(&bodies, &first, &first, &target, &e);
        int d = 0;
        DELENT(&bodies, &d);
        progress_info("INFO : Single body created from %d sewn bodies\n", n + 1);
        voids.clear();
      } else {
        progress_info("Failure to subtract all void bodies\n");
        progress_info("Attempt to subtract one at a time\n");
        int r = 0;
        if (mark_error == 0) ROLBLM(&r);
        std::vector<int> left;
        for (int tool : voids) {
          int m = 0;
          ROLSMK(&m);
          int l1 = 0, c1 = 0, b1 = 0, e1 = 0;
          CRLIST(&type, &l1, &e1);
          if (e1 == 0) PTTGLI(&l1, &first, &first, &tool, &e1);
          if (e1 == 0) SUBBYS(&target, &l1, &b1, &c1, &e1);
          if (e1 == 0 && c1 == 1) {
            int nb = 0;
            GTTGLI(&b1, &first, &first, &nb, &e1);
            progress_info("Subtract of %d from %d successful\n", tool, target);
            progress_info("INFO : Single body %d created from 2 sewn bodies, %d and %d\n", nb, target, tool);
            int d = 0;
            DELENT(&b1, &d);
            target = nb;
          } else {
            if (m == 0) ROLBLM(&r);
            if (e1 == ERR_NON_MANIFOLD) progress_info("Subtraction failure due to non-manifold condition\n");
            else progress_info("Subtraction failure due to error %d\n", e1 != 0 ? e1 : 9003);
            left.push_back(tool);
          }
        }
        voids = left;
      }
    }
    if (target != -1) result.push_back(target);
    result.insert(result.end(), voids.begin(), voids.end());
    result.insert(result.end(), rest.begin(), rest.end());
    (void)all_solid;
    result.insert(result.end(), last.unsewn.begin(), last.unsewn.end());
    result.insert(result.end(), set_aside.begin(), set_aside.end());
  }
  if (last.error != 0) result = candidates;
  result.insert(result.end(), assemblies.begin(), assemblies.end());
  *tags = result;
  if (removed) {
    e = PK_ERROR_register_callbacks(&saved);
    if (e != 0) progress_info("ERROR : %d Registering UG Parasolid Error handling \n", e);
  }
}

}  // namespace

int wr_open_solid_fixed_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                           open_solid_count_rec* counts) {
  tags->clear();
  const int grouped = has_grouped_faces_attr(block, solid_id);
  const int brep_solid = gco_slot_type(block, solid_id) == GCO_BSOLID;
  const double u = unit_factor();
  gco_block work{};
  int used = 0;
  if (separate_brep_faces(block, solid_id, &work, &used) != 0) {
    if (used == 0) {
      progress_error("Error in separation of brep solid faces for Parasolid\n");
      release_scratch_block(&work);
      return -1;
    }
    progress_error("Error detected in separation of brep solid faces\n");
    progress_error("...continuing with successfully extracted faces\n");
  }
  int failed_here = 0;
  for (int entry = 0; entry < work.count; ++entry) {
    if (gco_slot_type(&work, entry) != GCO_OSOLID) continue;
    const int saved_status = run_status.write_status;
    run_status.write_status = 0;
    trim_bow_tie_surfaces(&work, entry);
    if (fix_degenerate_vertices(&work, entry, 0.05 / u) != 0)
      progress_error("Error in processing of degenerate surface vertices\n");
    fix_solid_vertices(&work, entry);
    gco_block prepared{};
    gco_block* wb = &work;
    int ws = entry, relaxed = 0;
    const int saved_nocheck = ps_bridge_options.nocheck;
    if (ps_bridge_options.brep_prep_code == 0) {
      const std::vector<int> faces = solid_faces(wb, ws);
      if (faces.size() == 1 && generate_face_edge_data(wb, faces[0], 1e-4 / u, 1) == 0)
        fix_face_pcurves_at_c0_knots(wb, faces[0], 0.0025 / u);
      int changed = 0, count = wb->count, capacity = 0;
      gco_slot* out = nullptr;
      if (prepare_brep(wb, ws, &changed, &out, &count, &capacity) != 0) {
        ps_bridge_options.nocheck = 1;
        relaxed = 1;
      }
      if (changed && out) {
        prepared.slots = out, prepared.count = count, prepared.capacity = capacity;
        if (!relaxed) wb = &prepared, ws = 0;
      }
    }
    make_entry_faces(wb, ws, relaxed, tags, counts, &failed_here);
    ps_bridge_options.nocheck = saved_nocheck;
    if (prepared.slots) release_scratch_block(&prepared);
    if (run_status.write_status == 0) run_status.write_status = saved_status;
  }
  release_scratch_block(&work);

  int n_bodies = 0, n_assemblies = 0;
  for (int t : *tags) (is_assembly(t) ? n_assemblies : n_bodies)++;
  if (!tags->empty()) {
    progress_info("INFO : Entities Created");
    if (n_bodies == 1) progress_info(" : 1 Body");
    else progress_info(" : %d Bodies", n_bodies);
    if (n_assemblies == 1) progress_info(" : 1 Wire Assembly");
    else progress_info(" : %d Wire Assemblies", n_assemblies);
    progress_info("\n");
  }
  if (grouped)
    progress_info("PS write - Auto Skipping Sew - grouped faces\n");
  else if (ps_bridge_options.pssew_code != 0 && n_bodies >= 2 && !ps_bridge_options.split_brep)
    sew_and_subtract(brep_solid, failed_here, tags);
  if (const char* env = std::getenv("QV_OFFSET_BODY"); env && !tags->empty()) {
    double offset = std::atof(env);
    if (offset < 0.001 || offset > 10000.0) offset = 5.0;
    const int one = 1, zero = 0, max = 20;
    const double tol = 0.1;
    int state = 0, ifail = 0;
    OFFABY(&(*tags)[0], &offset, &one, &zero, &zero, &zero, &tol, &max, &state, &ifail);
    progress_info("OFFABY returns ifail = %d, state = %d\n", ifail, state);
  }
  return tags->empty() ? -1 : 0;
}
