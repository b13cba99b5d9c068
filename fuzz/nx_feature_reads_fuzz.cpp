// The NX stand-in's feature, sweep, section and sketch reads on every object of a part file
// it opens: each read answers a status without crashing, and what it gives is freed, so
// that the session ends with no memory unfreed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "fuzz/nx_fuzz_part.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {


// Nothing is filtered out, so null pointers reach UF_free as well.
void free_all(std::initializer_list<void*> ps) {
  for (void* p : ps) UF_free(p);
}

// Asks every kind of parameter of every feature, whatever its real type. The slots of t are shared
// by all the reads, so the strings of one read are freed before the next one stores its own there.
void feature_reads(tag_t f) {
  char* t[8] = {};
  int i1 = 0, i2 = 0, i3 = 0;
  tag_t g1 = 0, g2 = 0, g3 = 0;
  // Each read runs with both values of the edit argument, 0 and 1.
  for (int edit = 0; edit < 2; ++edit) {
    UF_MODL_ask_block_parms(f, edit, t);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_cylinder_parms(f, edit, &t[0], &t[1]);
    free_all({t[0], t[1]});
    // Passing t itself hands over an array that fills from t[0]; the next outputs start at t[2],
    // so the array has room for two strings here. The rectangular pocket read below leaves room
    // for three, with its single outputs from t[3] on.
    UF_MODL_ask_cone_parms(f, edit, t, &t[2], &t[3]);
    free_all({t[0], t[1], t[2], t[3]});
    UF_MODL_ask_sphere_parms(f, edit, &t[0]);
    UF_free(t[0]);
    UF_MODL_ask_boss_parms(f, edit, &t[0], &t[1], &t[2]);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_simple_hole_parms(f, edit, &t[0], &t[1], &t[2], &i1);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_c_sunk_hole_parms(f, edit, &t[0], &t[1], &t[2], &t[3], &t[4], &i1);
    free_all({t[0], t[1], t[2], t[3], t[4]});
    UF_MODL_ask_c_bore_hole_parms(f, edit, &t[0], &t[1], &t[2], &t[3], &t[4], &i1);
    free_all({t[0], t[1], t[2], t[3], t[4]});
    UF_MODL_ask_t_slot_parms(f, edit, &t[0], &t[1], &t[2], &t[3], &t[4], &i1);
    free_all({t[0], t[1], t[2], t[3], t[4]});
    UF_MODL_ask_u_slot_parms(f, edit, &t[0], &t[1], &t[2], &t[3], &i1);
    free_all({t[0], t[1], t[2], t[3]});
    UF_MODL_ask_rect_pocket_parms(f, edit, t, &t[3], &t[4], &t[5]);
    free_all({t[0], t[1], t[2], t[3], t[4], t[5]});
    UF_MODL_ask_chamfer_parms(f, edit, &i1, &t[0], &t[1], &t[2]);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_circular_iset_parms(f, edit, &t[0], &t[1], &t[2]);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_linear_iset_parms(f, edit, &t[0], &t[1], &t[2], &t[3]);
    free_all({t[0], t[1], t[2], t[3]});
    UF_MODL_ask_thicken_sheet_parms(f, edit, &g1, &t[0], &t[1]);
    free_all({t[0], t[1]});
    UF_MODL_ask_sweep_parms(f, edit, &t[0], &t[1]);
    free_all({t[0], t[1], t[2]});
    UF_MODL_ask_blend_parms(f, edit, &t[0]);
    UF_free(t[0]);
  }
  UF_MODL_ask_patch_body_parms(f, &g1, &g2, &i1);
  double tol = 0;
  int n1 = 0, n2 = 0, n3 = 0;
  tag_t *a1 = nullptr, *a2 = nullptr, *a3 = nullptr;
  char** strings = nullptr;
  UF_MODL_ask_hollow_data(f, &tol, &t[0], &n1, &a1, &n2, &a2, &n3, &a3, &strings);
  // The strings block goes back in one call, not entry by entry.
  free_all({t[0], a1, a2, a3, strings});
  char* factors[3] = {};
  UF_MODL_ask_scale(f, &i1, &g1, &g2, &g3, factors);
  free_all({factors[0], factors[1], factors[2]});
  nx_edge_blend_data eb;
  if (UF_MODL_ask_edge_blend(f, &eb) == 0) {
    // The points of each edge are freed before the edges array, which holds the only pointers to
    // them.
    for (int e = 0; e < eb.n_edges; ++e) UF_free(eb.edges[e].points);
    UF_free(eb.edges);
  }
  void* trim = nullptr;
  double v1[3], v2[3], v3[3];
  UF_MODL_ask_extrusion(f, &n1, &a1, &trim, &t[0], &t[1], &t[3], v1, &i1, &i2, v2);
  free_all({a1, t[0], t[1], t[2], t[3], t[4]});
  UF_MODL_ask_revolution(f, &n1, &a1, &trim, &t[0], &t[2], v1, &i1, &i2, v2, v3);
  free_all({a1, t[0], t[1], t[2], t[3]});
  UF_MODL_ask_sweep_curves(f, &n1, &a1, &n2, &a2);
  free_all({a1, a2});
  UF_MODL_ask_sweep_direction(f, v1, v2);
  nx_string_list s1, s2, s3;
  nx_sweep_method m1, m2;
  // The three lists start uninitialised, so they may be freed only after a status of 0.
  if (UF_MODL_ask_sweep(f, &s1, &s2, &s3, &m1, &m2, &i1, &i2, &i3, v1) == 0) {
    UF_MODL_free_string_list(&s1);
    UF_MODL_free_string_list(&s2);
    UF_MODL_free_string_list(&s3);
  }
  nx_extrude_data d;
  UF_MODL_mswp_ask_extrude(f, &d);
  free_all({d.start_limit.distance, d.end_limit.distance, d.start_offset, d.end_offset, d.taper_angle});
  try {
    // The cast gives null when the wrapper is not a Feature. An NXException counts as a valid
    // answer and skips the remaining getters of this feature; an exception of another type would
    // end the run.
    auto* w = dynamic_cast<NXOpen::Features::Feature*>(NXOpen::NXObjectManager::Get(f));
    if (w) {
      w->GetFeatureName();
      w->FeatureType();
      w->ContainerFeature();
      w->GetEntities();
    }
  } catch (const NXOpen::NXException&) {
  }
}

// Every container gets the face, wireframe and section reads, whichever kind it is. The variables
// n, types and objs are reused, so the arrays are freed between the reads.
void container_reads(tag_t c) {
  int n = 0, m = 0, *types = nullptr, *idx = nullptr;
  tag_t *objs = nullptr, start = 0;
  UF_MODL_ask_smart_face_container(c, &n, &types, &m, &objs);
  free_all({types, objs});
  UF_MODL_ask_smart_wireframe_container(c, &n, &types, &m, &objs);
  free_all({types, objs});
  nx_section_rule* rules = nullptr;
  double sp[3], dir[3];
  if (UF_MODL_ask_section(c, &n, &rules, &start, sp, dir) == 0) {
    // Each rule owns data of its own, which must go before the array that holds the rules. The
    // loop sits under the status test because n may still carry the count of an earlier read.
    for (int i = 0; i < n; ++i) UF_MODL_free_section_data(&rules[i]);
    UF_free(rules);
  }
  UF_MODL_ask_output_curves_from_section(c, &n, &idx, &objs);
  free_all({idx, objs});
}

void sketch_reads(tag_t s) {
  nx_sket_info info;
  UF_SKET_ask_sketch_info(s, &info);
  nx_list_p l = nullptr;
  // The feature list is a linked list with its own delete call, not a block for UF_free.
  if (UF_SKET_ask_sketch_features(s, &l) == 0) UF_MODL_delete_list(&l);
  int n = 0;
  tag_t* a = nullptr;
  UF_SKET_ask_geoms_of_sketch(s, &n, &a);
  UF_free(a);
  if (UF_SKET_ask_dimensions_of_sketch(s, &n, &a) == 0) {
    // The array a must outlive the loop, since its tags drive the reads; it is freed afterwards
    // and then reused for the constraints. The dimension read fills only local variables, so
    // nothing is freed per dimension.
    for (int i = 0; i < n; ++i) {
      int type = 0;
      nx_sket_dim_object objs[2];
      double origin[3];
      tag_t e = 0;
      UF_SKET_read_dimension(s, a[i], &type, objs, origin, &e);
    }
    UF_free(a);
  }
  if (UF_SKET_ask_geo_cons_of_sketch(s, &n, &a) == 0) {
    for (int i = 0; i < n; ++i) {
      int type = 0, count = 0;
      // Declared inside the loop so that it is null again for each constraint; a read that gives
      // nothing then can't leave the previous, already freed pointer to be freed twice.
      nx_sket_con_geom* g = nullptr;
      UF_SKET_read_geometric_constraint(a[i], &type, &count, &g);
      UF_free(g);
    }
    UF_free(a);
  }
}

// Sends each object type to its own reads. Each walk starts from a null tag and ends on a failing
// status or a null tag, with no cap on the number of objects.
void object_reads(tag_t part) {
  for (tag_t f = 0; UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &f) == 0 && f;) feature_reads(f);
  for (tag_t c = 0; UF_OBJ_cycle_objs_in_part(part, UF_smart_container_type, &c) == 0 && c;)
    container_reads(c);
  for (tag_t s = 0; UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &s) == 0 && s;) sketch_reads(s);
  double v[3];
  for (tag_t d = 0; UF_OBJ_cycle_objs_in_part(part, UF_direction_type, &d) == 0 && d;)
    UF_SO_ask_direction_of_dirr(d, v);
  // The try encloses the whole walk, so the first NXException ends the datum planes. For the
  // tracelines below it sits inside the loop, and one that throws doesn't stop the rest.
  try {
    for (tag_t p = 0; UF_OBJ_cycle_objs_in_part(part, UF_datum_plane_type, &p) == 0 && p;)
      if (auto* w = dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(p))) {
        NXOpen::Point3d c[4];
        w->Normal();
        w->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]);
      }
  } catch (const NXOpen::NXException&) {
  }
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_traceline_type, &t) == 0 && t;) {
    try {
      if (auto* w = dynamic_cast<NXOpen::Traceline*>(NXOpen::NXObjectManager::Get(t))) w->AskShape();
    } catch (const NXOpen::NXException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tag_t part = 0;
  const int opened = open_fuzz_part(data, size, &part);
  if (opened == 0) {
    object_reads(part);
    // The count is absolute, with no baseline, so the open must leave nothing behind either;
    // open_fuzz_part frees the load status for that reason. The text before the 0 matters: "memory
    // unfreed 10 blocks" doesn't match.
    if (nxk_session_report().find("memory unfreed 0 blocks") == std::string::npos) __builtin_trap();
  }
  nxk_reset();
  return 0;
}
