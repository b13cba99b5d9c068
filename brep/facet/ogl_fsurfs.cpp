// The facetted-surface blocks of the GCO file: numbering of the entities through the
// slots' second ids, and a fine and a coarse block per surface, face, facetted solid and
// pipe.
#include "brep/facet/ogl_fsurfs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "brep/facet/surface_mesh.h"
#include "brep/facet/triangulate.h"
#include "brep/shapes/pipe_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/psol.h"

namespace {

constexpr int kPipeKind = 7;
// Doublings of the tolerance tried on a block that refers past the file's index range.
constexpr int kMaxRefacets = 10;
// Detail walks of one build; a model that needs more is reported and walked no further.
constexpr int kMaxDetailVisits = 100000;

// Gives -1 for a null slot or one without a header, so the result of gco_slot_at can be passed in
// unchecked.
int slot_type(const gco_slot* s) { return s && s->header ? (int)s->header->type : -1; }

// Relies on the surface type codes lying together: a type code placed between these two would be
// numbered and facetted as a surface.
bool is_block_surface(int type) { return type >= GCO_PSURFACE && type <= GCO_RSURFACE; }

bool is_pipe(const gco_slot* s) {
  if (slot_type(s) != GCO_PSOL || !s->record) return false;
  return static_cast<const gco::psol*>(s->record)->kind == kPipeKind;
}

// Faces of a solid over all its shells, or -1 when its record does not hold them.
int solid_face_count(const gco_slot* s) {
  const auto* b = static_cast<const gco::bsolid*>(s->record);
  if (!b || b->nshells < 0 || (b->nshells > 0 && !b->nfaces)) return -1;
  long long n = 0;
  for (int k = 0; k < b->nshells; ++k) {
    if (b->nfaces[k] < 0) return -1;
    n += b->nfaces[k];
  }
  if (n > 0 && !b->faceid) return -1;
  // The cap matches the one on the pair counter, so that twice the number of pairs, the block
  // count, still fits an int.
  return n > INT_MAX / 4 ? -1 : (int)n;
}

// Numbers one entity of a kind that gets blocks; others are left at -1.
void number_entity(gco_block* block, int id, int* pairs) {
  // The number stored is the entity's first pair, and pair k owns blocks 2k (fine) and 2k + 1
  // (coarse). If a surface takes 0, a solid of six faces takes 1 to 6 and the next entity 7; the
  // solid's third face is then pair 1 + 2 = 3, blocks 6 and 7.
  gco_slot& s = block->slots[id];
  const int type = slot_type(&s);
  if (is_block_surface(type) || type == GCO_FSOL || is_pipe(&s)) {
    if (*pairs > INT_MAX / 4 - 1) return;
    s.second_id = *pairs;
    *pairs += 1;
  } else if (type == GCO_BSOLID || type == GCO_OSOLID) {
    const int n = solid_face_count(&s);
    // The slot stays at -1, so fill_ogl_fsurfs passes over the solid and no pairs are set aside
    // for it.
    if (n < 0) {
      progress_error("Error - solid %d has no face list\n", id);
      return;
    }
    // Written as a subtraction because adding n to the counter first could overflow.
    // solid_face_count keeps n within the cap, so the right side is not negative.
    if (*pairs > INT_MAX / 4 - n) {
      progress_error("Error - too many facetted surface blocks at solid %d\n", id);
      return;
    }
    s.second_id = *pairs;
    *pairs += n;
  }
}

// A scale of 1.00000005 still counts as unit, 1.000001 does not. A scale that fails is only
// reported: the walk goes on and the facets are not scaled.
bool non_unit_scale(const gco::ditto* d) { return std::fabs(d->scale - 1.0) > 1e-7; }

// The walk of nested details: the details on the current ditto path (a detail met again on
// it is a cycle) and a budget of visits.
struct detail_walk {
  // Holds only the details now being walked, pushed before their members and popped after them. A
  // detail reached by two separate dittos is therefore not taken for a cycle.
  std::vector<int> path;
  int visits = 0;
};

void count_detail(gco_block* block, int detail_id, int* pairs, detail_walk* walk);
void recheck_detail(gco_block* block, int detail_id, int* pairs, detail_walk* walk);

// The gate of both walks: it refuses a slot that is not a detail, a cycle and a spent budget. It
// does not add the detail to the path; the caller does so once the member list has proved usable.
bool enter_detail(gco_block* block, int detail_id, detail_walk* walk) {
  const gco_slot* s = gco_slot_at(block, detail_id);
  if (slot_type(s) != GCO_DETAIL || !s->record) return false;
  for (int d : walk->path)
    if (d == detail_id) {
      progress_error("Error - detail %d is reached again through its own dittos\n", detail_id);
      return false;
    }
  // Visits are never given back, since re-walks multiply: in a chain where each detail holds two
  // dittos of the next, seventeen details already take 131071 visits.
  if (++walk->visits > kMaxDetailVisits) {
    // The counter keeps rising past the limit, so this equality lets the message out once per walk
    // instead of at each refused detail.
    if (walk->visits == kMaxDetailVisits + 1)
      progress_error("Error - too many detail walks; detail %d and later ones not walked\n",
                     detail_id);
    return false;
  }
  return true;
}

// A ditto's detail by the rule of the top-level walk: numbered when not yet, re-walked when
// numbered.
void walk_ditto_detail(gco_block* block, const gco::ditto* d, int* pairs, detail_walk* walk) {
  // A negative id is passed over in silence, while an id that the block does not hold is reported.
  if (d->detail_id < 0) return;
  const gco_slot* ds = gco_slot_at(block, d->detail_id);
  if (!ds) {
    progress_error("Error - detail %d of a ditto is not in the block\n", d->detail_id);
    return;
  }
  // For a detail, second_id is a state and not a pair number: -1 means not walked yet, -2 means
  // its members have been numbered.
  if (ds->second_id == -1)
    count_detail(block, d->detail_id, pairs, walk);
  else if (ds->second_id == -2)
    recheck_detail(block, d->detail_id, pairs, walk);
}

const gco::detail* detail_record(gco_block* block, int detail_id) {
  // Indexes the slot unchecked, so enter_detail must have accepted the detail first.
  const auto* det = static_cast<const gco::detail*>(block->slots[detail_id].record);
  if (det->num_ents > 0 && !det->ent_ids) return nullptr;
  return det;
}

void count_detail(gco_block* block, int detail_id, int* pairs, detail_walk* walk) {
  if (!enter_detail(block, detail_id, walk)) return;
  // Marked before the members are walked, so that a later ditto of this detail re-walks it.
  // Numbering the members again would overwrite their second ids and leave the pairs first set
  // aside for them unfilled.
  block->slots[detail_id].second_id = -2;
  const gco::detail* det = detail_record(block, detail_id);
  if (!det) return;
  walk->path.push_back(detail_id);
  for (int k = 0; k < det->num_ents; ++k) {
    const int m = det->ent_ids[k];
    gco_slot* ms = gco_slot_at(block, m);
    if (!ms) {
      progress_error("Error - member %d of detail %d is not in the block\n", m, detail_id);
      continue;
    }
    // The subordinate flag is not tested here, unlike in count_ogl_fsurfs, because members are
    // reached through their detail.
    if (ms->id < 0 || !ms->header || ms->header->realm != 'm') continue;
    if (slot_type(ms) == GCO_DITTO && ms->record) {
      const auto* d = static_cast<const gco::ditto*>(ms->record);
      if (non_unit_scale(d)) {
        progress_error("Error - non unit scale %f\n", d->scale);
        screen_message("Error - non unit scale %f\n", d->scale);
      }
      walk_ditto_detail(block, d, pairs, walk);
    } else {
      number_entity(block, m, pairs);
    }
  }
  walk->path.pop_back();
}

// Hands out no numbers; pairs is only passed down. The walk repeats the scale and cycle checks for
// each further ditto, and it follows only nested details that are already numbered.
void recheck_detail(gco_block* block, int detail_id, int* pairs, detail_walk* walk) {
  if (!enter_detail(block, detail_id, walk)) return;
  const gco::detail* det = detail_record(block, detail_id);
  if (!det) return;
  walk->path.push_back(detail_id);
  for (int k = 0; k < det->num_ents; ++k) {
    gco_slot* ms = gco_slot_at(block, det->ent_ids[k]);
    if (!ms || ms->id < 0 || !ms->header || ms->header->realm != 'm') continue;
    if (slot_type(ms) != GCO_DITTO || !ms->record) continue;
    const auto* d = static_cast<const gco::ditto*>(ms->record);
    if (non_unit_scale(d)) {
      progress_error("Error - non unit scale %f\n", d->scale);
      screen_message("Error - non unit scale %f\n", d->scale);
    }
    const gco_slot* ds = gco_slot_at(block, d->detail_id);
    if (ds && ds->second_id == -2) recheck_detail(block, d->detail_id, pairs, walk);
  }
  walk->path.pop_back();
}

// Runs f with the surface facet tolerance multiplied by factor, then restores it.
void with_tolerance_factor(double factor, const std::function<void()>& f) {
  // The tolerance is a global option read by the facetting code, so it has to be put back before
  // the next entity is facetted.
  const double saved = brep_options.surface_facet_tol;
  brep_options.surface_facet_tol = saved * factor;
  f();
  brep_options.surface_facet_tol = saved;
}

void fill_surface(gco_block* block, int id, face_facet_data* fine, face_facet_data* coarse) {
  auto facet = [block, id](face_facet_data* d) {
    if (facet_standalone_surface(block, id, d) != 0)
      progress_error("Error in getting facet data for surface id %d\n", id);
  };
  facet(fine);
  fit_ogl_block_index_range(fine, id, facet);
  // The refit inside starts from the raised tolerance. With 0.01 set, the coarse block is made at
  // 0.1 and, if it does not fit, at 0.2, then 0.4; the fit restores 0.1 and the wrapper 0.01.
  with_tolerance_factor(10.0, [&] {
    facet(coarse);
    fit_ogl_block_index_range(coarse, id, facet);
  });
}

void fill_solid_faces(gco_block* block, int id, int k, std::vector<face_facet_data>* blocks,
                      int pairs) {
  const gco_slot& s = block->slots[id];
  const int n = solid_face_count(&s);
  const auto* b = static_cast<const gco::bsolid*>(s.record);
  // A face count of -1 runs no pass. Blocks are found by the face's position j, so a face that
  // fails does not shift the blocks of those after it.
  for (int j = 0; j < n; ++j) {
    const int face = b->faceid[j];
    // The caller may supply fewer blocks than were numbered; faces past the end are dropped.
    if (k + j >= pairs) break;
    face_facet_data* fine = &(*blocks)[2 * (size_t)(k + j)];
    face_facet_data* coarse = fine + 1;
    if (!gco_slot_at(block, face) ||
        facet_brep_face_fine_coarse(block, face, fine, coarse) != 0) {
      progress_error("Error in processing face %d of solid %d\n", face, id);
      continue;
    }
    // Facetted again, only the block that does not fit is replaced.
    for (int which = 0; which < 2; ++which) {
      fit_ogl_block_index_range(which == 0 ? fine : coarse, face,
                              [block, face, which](face_facet_data* d) {
                                // The facetting call makes both blocks at once, so it works on
                                // temporaries and only the wanted one is moved out. If it fails, d
                                // stays as the fit emptied it.
                                face_facet_data f, c;
                                if (facet_brep_face_fine_coarse(block, face, &f, &c) == 0)
                                  *d = std::move(which == 0 ? f : c);
                              });
    }
    // Set after the refit, which may have replaced the facets.
    set_facet_owner(fine, face);
    set_facet_owner(coarse, face);
  }
}

void fill_pipe(gco_block* block, int id, face_facet_data* fine, face_facet_data* coarse) {
  // No result to check: facet_pipe_primitive reports its own failures and returns 0 in each case.
  auto facet = [block, id](face_facet_data* d) { facet_pipe_primitive(block, id, d); };
  facet(fine);
  fit_ogl_block_index_range(fine, id, facet);
  with_tolerance_factor(10.0, [&] {
    facet(coarse);
    fit_ogl_block_index_range(coarse, id, facet);
  });
}

}  // namespace

int ogl_block_fits(const face_facet_data* d) {
  const int nf = std::min(d->nfacets, (int)d->facets.size());
  for (int f = 0; f < nf; ++f) {
    const facet& fr = d->facets[(size_t)f];
    // The list is packed as a count followed by that many point indices, loop after loop: 4 0 1 2
    // 3 3 4 5 6 is a loop of four points and one of three. Only the indices are compared with the
    // limit, and a list that ends early just ends the scan.
    size_t pos = 0;
    for (int l = 0; l < fr.nloops && pos < fr.loops.size(); ++l) {
      const int c = fr.loops[pos++];
      for (int i = 0; i < c && pos < fr.loops.size(); ++i, ++pos)
        if (fr.loops[pos] > OGL_MAX_POINT_INDEX) return 0;
    }
  }
  return 1;
}

void fit_ogl_block_index_range(face_facet_data* d, int gco_id,
                               const std::function<void(face_facet_data*)>& refacet) {
  // A block that fits is left untouched, without a warning.
  if (ogl_block_fits(d)) return;
  const double saved = brep_options.surface_facet_tol;
  double tol = saved;
  // Ten doublings take a tolerance of 0.01 up to 10.24. A tolerance of zero or less is not
  // retried, as doubling would not loosen it, and without a refacet function the block goes
  // straight to the final check.
  for (int attempt = 0; refacet && attempt < kMaxRefacets && tol > 0.0; ++attempt) {
    tol *= 2.0;
    progress_warn("Warning - facets of gco id %d refer to points beyond %d; facetting again at "
                  "tolerance %g\n",
                  gco_id, OGL_MAX_POINT_INDEX, tol);
    brep_options.surface_facet_tol = tol;
    // Emptied first, because a refacet function may append to what the block already holds.
    free_facet_data(d);
    refacet(d);
    if (ogl_block_fits(d)) break;
  }
  // Restored before the final check, so the tolerance is back on both ways out.
  brep_options.surface_facet_tol = saved;
  if (ogl_block_fits(d)) return;
  free_facet_data(d);
  progress_error("Error - facets of gco id %d cannot be kept within %d points; block left "
                 "empty\n",
                 gco_id, OGL_MAX_POINT_INDEX + 1);
}

// Starts with an empty path and a full visit budget on each call, whereas count_ogl_fsurfs shares
// one budget among all its dittos.
void count_detail_ogl_fsurfs(gco_block* block, int detail_id, int* pairs) {
  detail_walk walk;
  count_detail(block, detail_id, pairs, &walk);
}

void recheck_detail_ogl_fsurfs(gco_block* block, int detail_id, int* pairs) {
  detail_walk walk;
  recheck_detail(block, detail_id, pairs, &walk);
}

// Numbers follow slot order, with a detail's members numbered at the first ditto that reaches
// them. The second ids must be -1 beforehand, since the walk reads them as marks.
int count_ogl_fsurfs(gco_block* block) {
  int pairs = 0;
  detail_walk walk;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    // Entities with another subordinate value get no number here; they are numbered only if a
    // ditto leads to a detail that lists them.
    if (s.id < 0 || !s.header || s.header->realm != 'm' || s.header->subordinate != 'n') continue;
    if (slot_type(&s) == GCO_DITTO) {
      if (!s.record) continue;
      const auto* d = static_cast<const gco::ditto*>(s.record);
      if (non_unit_scale(d)) screen_message("Error - non unit scale %f\n", d->scale);
      walk_ditto_detail(block, d, &pairs, &walk);
    } else {
      number_entity(block, i, &pairs);
    }
  }
  return pairs;
}

int append_fsol_facets(const gco::fsol* f, int layout, face_facet_data* d) {
  if (!f) return -1;
  gco::fsol* src = const_cast<gco::fsol*>(f);
  // Triangulation changes the solid it is given, so it is done on a copy and the caller's record
  // keeps its facets.
  gco::fsol* tri = copy_fsol(&src);
  if (!tri) return -1;
  int rc = -1;
  // A loop that runs once: each break leaves with rc still -1 and goes through the one release of
  // the copy at the end.
  do {
    if (triangulate_fsol_facets(tri) != 0) break;
    const int npos = fsol_position_count(layout, tri->npts);
    // The sums are taken in long long, since the int totals could overflow before they are
    // compared.
    if (tri->nfac < 0 || (long long)d->npts + npos > INT_MAX ||
        (long long)d->nfacets + tri->nfac > INT_MAX)
      break;
    std::vector<std::vector<int>> loops((size_t)tri->nfac);
    bool ok = true;
    for (int k = 0; k < tri->nfac && ok; ++k) {
      std::vector<std::vector<int>> lk;
      ok = fsol_facet_loops(tri, k, &lk) == 0 && !lk.empty();
      if (!ok) break;
      // Each index is checked before d is changed, so a bad facet leaves the points and facets
      // already in d as they were.
      for (int p : lk[0]) ok = ok && p >= 0 && p < npos;
      loops[(size_t)k] = std::move(lk[0]);
    }
    if (!ok) {
      progress_error("Error - facetted solid facet refers to a point outside its %d points\n",
                     npos);
      break;
    }
    // Points and facets are grown separately, and only when the new total exceeds the capacity.
    // The growth asked for is the full number to be added, whatever room is left.
    const int more_pts = d->npts + npos > d->point_capacity ? npos : 0;
    const int more_fac = d->nfacets + tri->nfac > d->facet_capacity ? tri->nfac : 0;
    if ((more_pts > 0 || more_fac > 0) && grow_face_facet_data(d, more_pts, more_fac) != 0) break;
    // The solid's own indices start at 0 and must be moved past the points already in d: with 100
    // points there, the triangle 0 1 2 is stored as 3 100 101 102, the leading 3 being the count.
    const int base = d->npts;
    for (int p = 0; p < npos; ++p) {
      for (int c = 0; c < 3; ++c)
        d->points[3 * (size_t)(base + p) + (size_t)c] = tri->points[3 * (size_t)p + (size_t)c];
      // The points come without surface parameters; the zeros keep the uv list in step with the
      // points.
      d->uv[2 * (size_t)(base + p)] = 0.0;
      d->uv[2 * (size_t)(base + p) + 1] = 0.0;
    }
    d->npts += npos;
    for (int k = 0; k < tri->nfac; ++k) {
      facet& out = d->facets[(size_t)d->nfacets++];
      out = facet{};
      for (int c = 0; c < 3; ++c) out.normal[c] = tri->facets[k].normal[c];
      out.nloops = 1;
      out.loops.push_back((int)loops[(size_t)k].size());
      for (int p : loops[(size_t)k]) out.loops.push_back(p + base);
      out.owner = 0;
    }
    rc = 0;
  } while (false);
  free_fsol(&tri);
  return rc;
}

// Returns 0 even when the conversion or the facetting fails. Such a failure shows only in
// run_status.write_status and the message, so callers must not take the return value as success.
int facet_pipe_primitive(gco_block* block, int pipe_id, face_facet_data* d) {
  gco_slot* s = gco_slot_at(block, pipe_id);
  if (!s || s->id < 0 || !is_pipe(s)) return 0;
  gco_block scratch;
  if (convert_pipe_to_brep(s, block, &scratch) != 0 || scratch.count < 1) {
    run_status.write_status = 1;
    progress_error("Error in conversion of pipe primitive gco id %d\n", pipe_id);
    free_gco_block(&scratch);
    return 0;
  }
  scratch.slots[0].id = s->id;
  if (facet_brep_solid(&scratch, 0, d) != 0) {
    run_status.write_status = 1;
    progress_error("Error in conversion of pipe primitive to facetted form gco id %d\n", pipe_id);
  }
  free_gco_block(&scratch);
  return 0;
}

int fill_ogl_fsurfs(gco_block* block, std::vector<face_facet_data>* blocks, int nblocks) {
  const int pairs = std::min(nblocks, (int)blocks->size()) / 2;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    const int k = s.second_id;
    // Skips the unnumbered (-1), the details (-2) and numbers beyond the blocks supplied.
    if (k < 0 || k >= pairs) continue;
    face_facet_data* fine = &(*blocks)[2 * (size_t)k];
    face_facet_data* coarse = fine + 1;
    const int type = slot_type(&s);
    if (is_block_surface(type)) {
      fill_surface(block, i, fine, coarse);
    } else if (type == GCO_BSOLID || type == GCO_OSOLID) {
      fill_solid_faces(block, i, k, blocks, pairs);
    } else if (type == GCO_FSOL) {
      if (!s.record ||
          append_fsol_facets(static_cast<const gco::fsol*>(s.record),
                             get_fsol_vertex_layout(&s), fine) != 0) {
        progress_error("Error in getting facet data for fsol id %d\n", i);
        free_facet_data(fine);
      }
      // An fsol's facets are stored ones that no tolerance can thin out, so there is no refacet
      // function and a block past the index range is emptied at once. Only the fine block is
      // filled; the coarse one stays as initialized.
      fit_ogl_block_index_range(fine, i, nullptr);
    } else if (is_pipe(&s)) {
      fill_pipe(block, i, fine, coarse);
    }
  }
  return 0;
}

int build_ogl_fsurf_array(gco_block* block, std::vector<face_facet_data>* blocks,
                          int* nblocks) {
  blocks->clear();
  *nblocks = 0;
  if (!block || block->count < 0 || (block->count > 0 && !block->slots)) return -1;
  // Marks left by an earlier build would make the walk take details as already numbered and skip
  // their members, so all slots are reset first.
  for (int i = 0; i < block->count; ++i) block->slots[i].second_id = -1;
  const int pairs = count_ogl_fsurfs(block);
  try {
    blocks->resize(2 * (size_t)pairs);
  } catch (const std::bad_alloc&) {
    blocks->clear();
    progress_error("Error - cannot allocate ogl_fsurfs array\n");
    return -1;
  }
  // The number of pairs fixes the array's size, so counting comes first, then the blocks are set
  // up, and the fill finds each one through the second ids.
  for (face_facet_data& d : *blocks) init_facet_data(&d);
  fill_ogl_fsurfs(block, blocks, 2 * pairs);
  *nblocks = 2 * pairs;
  return 0;
}
