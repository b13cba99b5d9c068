// Fillet block, flat-pair and annulus ordering rules.

#include "brep/fixer/fillet_block.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/fixer_surfaces.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"

namespace {

// Face numbers are positions in the table, so this test comes before the table is indexed with a
// number read from a constraint entry.
bool valid(const constraint_table& t, int f) { return f >= 0 && f < (int)t.size(); }

// r starts at 0, so the answer is "no" unless precedes sets it.
int does_precede(const constraint_table& t, int a, int b) {
  int r = 0;
  precedes(t, a, b, &r);
  return r;
}

bool contains(const std::vector<int>& list, int f) {
  return std::find(list.begin(), list.end(), f) != list.end();
}

// What the rules need to know of a face's surface.
struct surface_kind {
  // Stays -1, with the pointers below null, for a face outside the table; is_srev and is_tcyl then
  // fail on the null pointer.
  int type = -1;
  // These pointers are borrowed from the block. Writing through conic, as process_fillet_block
  // does with hmajor, changes the surface itself.
  gco::srevolution* srev = nullptr;
  gco::tcylinder* tcyl = nullptr;
  gco::conic* conic = nullptr;  // conic generator
  gco::conic* arc = nullptr;    // arc generator
  gco::string* line = nullptr;  // string generator
};

// Looks the surface up afresh at each call, so the result follows the table's present surf_gco_id.
// An invalid face gives the default record rather than an error, which lets callers test a
// neighbour without checking its number first.
surface_kind kind_of(gco_block* block, const constraint_table& t, int f) {
  surface_kind k;
  if (!valid(t, f)) return k;
  const int s = t[f].surf_gco_id;
  k.type = fixer_surface_type(block, s);
  k.srev = fixer_srev(block, s);
  k.tcyl = fixer_tcyl(block, s);
  gco::generator* g = fixer_generator(block, s);
  k.conic = generator_conic(g);
  k.arc = generator_arc(g);
  k.line = generator_string(g);
  return k;
}

// The type and the pointer are both tested, so code behind this check may dereference srev without
// a further null test; is_tcyl does the same for tcyl.
bool is_srev(const surface_kind& k) { return k.type == GCO_SREVOLUTION && k.srev; }
bool is_tcyl(const surface_kind& k) { return k.type == GCO_TCYLINDER && k.tcyl; }
bool is_plane(const surface_kind& k) { return k.type == GCO_PLANE; }

// X after N through add_after; the message (debug class) names the later face first.
bool after(constraint_table* t, int n, int x, const char* fmt) {
  // A nonzero result means the relation was not recorded. That is no error here: the rule is
  // dropped, no message appears, and callers such as either_way use the false to try something
  // else.
  if (add_after(t, n, x) != 0) return false;
  if (fix_debug) progress_debug(fmt, x, n);
  return true;
}

// Tries "x after n", then "n after x"; one message for whichever was recorded.
void either_way(constraint_table* t, int n, int x, const char* fmt) {
  // The second direction is tried only when the first was refused, so at most one of the two
  // opposite relations is added by a call.
  if (!after(t, n, x, fmt)) after(t, x, n, fmt);
}

// Counts kinds 10 and 11 among the first fconstraint entries. The second sweep of
// process_fillet_block compares these counts to decide which of two neighbouring faces goes first.
int count_blend_constraints(const constraint_set& s) {
  int n = 0;
  for (int c = 0; c < s.fconstraint; ++c) n += s.constraints[c].type == 10 || s.constraints[c].type == 11;
  return n;
}

// A new face constraint of `type` on face a naming face b.
void add_pair_constraint(constraint_table* t, int a, int b, int type) {
  // The entry is fetched by position after the append, because growing the list could invalidate a
  // reference taken earlier. Callers add the pair twice with a and b exchanged, so that each face
  // names the other.
  const int pos = add_face_constraint(&(*t)[a]);
  constraint_entry& e = (*t)[a].constraints[pos];
  e.type = type;
  e.face_id = b;
  e.surf_gco_id = (*t)[b].surf_gco_id;
}

}  // namespace

// Looks for flats that meet around a chain of blends: X names A directly, and reaches B through a
// neighbouring srevolution with a conic generator. Such a pair gets B after A, provided nothing
// orders the two yet.
int order_perpendicular_flats(gco_block* block, constraint_table* t, const int* combined,
                              int ncombined, const int* pairs, int npairs) {
  for (int x = 0; x < ncombined; ++x) {
    const int X = combined[x];
    const surface_kind kx = kind_of(block, *t, X);
    int through = 0;
    // The kind that leads from X to the conic srevolution depends on X: 5 from a tcylinder with a
    // conic generator, 4 from an srevolution with a string generator. Other faces keep 0 and are
    // passed over.
    if (is_tcyl(kx) && kx.conic) through = 5;
    else if (is_srev(kx) && kx.line) through = 4;
    if (!through) continue;
    std::vector<int> planes;
    for (int c = 0; c < (*t)[X].fconstraint; ++c) {
      const constraint_entry& e = (*t)[X].constraints[c];
      if (e.type != through) continue;
      const surface_kind ks = kind_of(block, *t, e.face_id);
      // Two steps are taken from X: to this conic srevolution, then through its kind-5 entries to
      // planes. String-generator tcylinders are not gathered here, although they can occur in the
      // pairs.
      if (!is_srev(ks) || !ks.conic) continue;
      const constraint_set& S = (*t)[e.face_id];
      for (int k = 0; k < S.fconstraint; ++k)
        if (S.constraints[k].type == 5 && is_plane(kind_of(block, *t, S.constraints[k].face_id)))
          planes.push_back(S.constraints[k].face_id);
    }
    if (planes.empty()) continue;
    for (int p = 0; p + 1 < npairs; p += 2) {
      const int A = pairs[p], B = pairs[p + 1];
      for (int c = 0; c < (*t)[X].fconstraint; ++c) {
        if ((*t)[X].constraints[c].face_id != A) continue;
        for (int pl : planes) {
          // The precedence test runs in both directions and is repeated for each match. Once B has
          // been put after A, a repeated plane or another X leaves the pair alone.
          if (pl != B || does_precede(*t, A, B) || does_precede(*t, B, A)) continue;
          // Kind-13 entries are added only when A does not name B yet, so an existing constraint
          // between the two is kept and not doubled.
          if (find_constraint_to((*t)[A], B) < 0) {
            add_pair_constraint(t, A, B, 13);
            add_pair_constraint(t, B, A, 13);
          }
          after(t, A, B, "constraint10y - %d is after %d\n");
        }
      }
    }
  }
  return 0;
}

int order_flat_pairs(gco_block* block, constraint_table* t, const int* flats, int nflats,
                     const int* combined, int ncombined) {
  // One flat makes no pair, so nothing is computed and a missing normal is not reported.
  if (nflats < 2) return 0;
  // Three numbers per flat, in the order of flats. All normals are made before the first relation
  // is added, so a return of -1 leaves the table as it was.
  std::vector<double> normals(3 * nflats);
  for (int i = 0; i < nflats; ++i) {
    const surface_kind k = kind_of(block, *t, flats[i]);
    double* n = &normals[3 * i];
    if (is_plane(k)) {
      gco::plane* pl = fixer_plane(block, (*t)[flats[i]].surf_gco_id);
      if (!pl || vec_unit_cross(pl->uvec, pl->vvec, n, 1e-5) != 0) return -1;
    } else if (is_tcyl(k) && k.line) {
      // A tcylinder swept from a straight line is flat: its normal is the cross product of the
      // line's direction and the sweep axis. It fails when the two are parallel, as they then span
      // no plane.
      double ends[6], dir[3], axis[3], s0 = 0.0, s1 = 0.0;
      if (get_line_direction(k.line, ends, dir) != 0 || get_tcyl_axis(k.tcyl, axis, &s0, &s1) != 0 ||
          vec_unit_cross(dir, axis, n, 1e-5) != 0)
        return -1;
    } else {
      return -1;
    }
  }
  std::vector<int> parallel, perpendicular;
  // With e below l each unordered pair is met once: three flats give (1,0), (2,0), (2,1). The two
  // face numbers are stored next to each other, which is why later loops step by 2.
  for (int l = 1; l < nflats; ++l)
    for (int e = 0; e < l; ++e) {
      double c = 0.0;
      vec_dot_out(&normals[3 * l], &normals[3 * e], &c);
      // The sign is dropped, so opposite normals count as parallel.
      c = std::fabs(c);
      // Both limits are 1e-5 on the cosine, but the angles differ: parallel allows about 0.0045
      // rad (0.26 degrees), since 1 - cos grows with the square of the angle, while perpendicular
      // allows about 0.00001 rad. A pair between these limits is left out.
      if (1.0 - c < 1e-5) parallel.insert(parallel.end(), {flats[l], flats[e]});
      else if (c < 1e-5) perpendicular.insert(perpendicular.end(), {flats[l], flats[e]});
    }
  if (parallel.empty() && perpendicular.empty()) return 0;
  for (int x = 0; x < ncombined; ++x) {
    const int X = combined[x];
    const surface_kind kx = kind_of(block, *t, X);
    if (!((is_srev(kx) && kx.line) || (is_tcyl(kx) && kx.conic))) continue;
    for (size_t p = 0; p + 1 < parallel.size(); p += 2) {
      const int A = parallel[p], B = parallel[p + 1];
      int naming = 0;
      for (int c = 0; c < (*t)[X].fconstraint; ++c) {
        const int f = (*t)[X].constraints[c].face_id;
        naming += f == A || f == B;
      }
      // Exactly two of X's entries must name A or B, and the pair must still be unordered. The
      // second test also stops a later X from treating the same pair again.
      if (naming != 2 || does_precede(*t, A, B) || does_precede(*t, B, A)) continue;
      const constraint_set& sa = (*t)[A];
      const constraint_set& sb = (*t)[B];
      // The flat that already has something before it goes first. If both or neither do, the one
      // with at least as many face constraints does: with nothing before either and 4 against 6
      // constraints, B is first and A follows.
      const bool a_has = sa.nbefore > 0, b_has = sb.nbefore > 0;
      const bool a_first =
          (a_has && !b_has) || (a_has == b_has && sa.fconstraint >= sb.fconstraint);
      const int first = a_first ? A : B, second = a_first ? B : A;
      if (find_constraint_to((*t)[first], second) < 0) {
        add_pair_constraint(t, first, second, 12);
        add_pair_constraint(t, second, first, 12);
      }
      after(t, first, second, "constraint10m - %d is after %d\n");
    }
  }
  // The perpendicular pairs come last, so their precedence tests already see the relations made
  // for parallel pairs.
  return order_perpendicular_flats(block, t, combined, ncombined, perpendicular.data(),
                                   (int)perpendicular.size());
}

// Works in stages that depend on each other: collect the block by walking outwards from start,
// give its conics one radius, add the ordering relations in two sweeps, then order the flats. A
// start face that is not an srevolution with an arc generator is left alone with 0.
int process_fillet_block(gco_block* block, constraint_table* t, int start, int /*count*/,
                         double heal_tol) {
  const surface_kind k0 = kind_of(block, *t, start);
  if (!is_srev(k0) || !k0.arc) return 0;
  const double c = k0.arc->hmajor;
  // The band is relative to the start radius: for c = 5 it is 0.05, so an arc of 5.04 joins and
  // one of 5.06 does not.
  const double tol = 0.01 * std::fabs(c);
  auto arc_within = [&](const surface_kind& k) { return k.arc && std::fabs(k.arc->hmajor - c) < tol; };

  // blockl is both result and work list: faces appended in the loop are visited later by the same
  // loop. secondary holds faces that are ordered with the block but not walked from, and whose
  // radius is not changed for that reason alone.
  std::vector<int> blockl{start}, fillet_kind, secondary, flats;
  int blends = 0;
  // Walked by index, since the appends below can move the vector's storage.
  for (size_t p = 0; p < blockl.size(); ++p) {
    const int X = blockl[p];
    const surface_kind kx = kind_of(block, *t, X);
    // The first kind 10 or 11 on a conic srevolution, else 0. Case 6 below needs the value 10 to
    // accept a tcylinder as a blend.
    int fk = 0;
    if (is_srev(kx) && kx.conic)
      for (int q = 0; q < (*t)[X].fconstraint && !fk; ++q) {
        const int ty = (*t)[X].constraints[q].type;
        if (ty == 10 || ty == 11) fk = ty;
      }
    fillet_kind.push_back(fk);
    for (int q = 0; q < (*t)[X].fconstraint; ++q) {
      const constraint_entry e = (*t)[X].constraints[q];
      const int N = e.face_id;
      // Faces already in the block are skipped, which ends the walk on closed rings of neighbours
      // and keeps a flat from entering flats twice.
      if (!valid(*t, N) || contains(blockl, N)) continue;
      const surface_kind kn = kind_of(block, *t, N);
      switch (e.type) {
        case 1: case 2: case 3: case 14:
          // Kinds 1 to 3 let a neighbour in by its radius; kind 14 needs a matching generator,
          // tested next.
          if (e.type != 14 && is_srev(kx) && is_srev(kn) && arc_within(kn)) blockl.push_back(N);
          if (is_srev(kx) && is_srev(kn) && e.iso_type != 1 &&
              srev_generators_match(kx.srev, kn.srev, heal_tol) == 0)
            blockl.push_back(N);
          break;
        case 5:
          // From a conic srevolution a flat is taken only across a kind-5 entry with iso_type 1;
          // from one with a string generator iso_type does not matter.
          if (is_srev(kx) && (kx.line || (kx.conic && e.iso_type == 1)) &&
              (is_plane(kn) || (is_tcyl(kn) && kn.line))) {
            blockl.push_back(N);
            flats.push_back(N);
          }
          break;
        case 6:
          // The branches run from specific to general. Flats join the block and flats, and an arc
          // tcylinder of radius c joins the block; one reached from an srevolution but failing the
          // radius or kind-10 test is merely secondary.
          if (is_tcyl(kx) && is_plane(kn)) {
            blockl.push_back(N);
            flats.push_back(N);
          } else if (is_tcyl(kx) && kx.conic && is_tcyl(kn) && kn.line) {
            blockl.push_back(N);
            flats.push_back(N);
          } else if (is_tcyl(kx) && kx.line && is_tcyl(kn) && arc_within(kn)) {
            blockl.push_back(N);
          } else if (is_srev(kx) && fk == 10 && is_tcyl(kn) && arc_within(kn)) {
            blockl.push_back(N);
            ++blends;
          } else if (is_srev(kx) && is_tcyl(kn) && kn.arc) {
            secondary.push_back(N);
          }
          break;
        case 10: case 11: {
          double r = 0.0;
          if (is_srev(kx) && kx.conic && is_tcyl(kn) && arc_within(kn)) {
            blockl.push_back(N);
            ++blends;
          } else if (is_srev(kx) && kx.conic && is_srev(kn) &&
                     srev_line_radius(kn.srev, tol, &r) == 0) {
            if (std::fabs(r - c) < tol) {
              blockl.push_back(N);
              ++blends;
            } else {
              secondary.push_back(N);
            }
          } else if (((is_srev(kx) && kx.line) || is_tcyl(kx)) && is_srev(kn) && arc_within(kn)) {
            blockl.push_back(N);
            ++blends;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // No blend neighbour was counted, so the ring around start is ordered first. The block rules
  // below still run when the walk found at least one more face.
  if (blends == 0) order_annulus(block, t, start, (int)t->size());
  if (blockl.size() < 2) return 0;

  // One radius for the block's blends.
  for (int X : blockl) {
    const surface_kind kx = kind_of(block, *t, X);
    if (!kx.conic || !(is_srev(kx) || is_tcyl(kx))) continue;
    const double old = kx.conic->hmajor;
    // Every conic in the block takes c exactly, however small the difference. With c = 2 and a
    // neighbour at 2.01, the radius becomes 2 and is reported, as 0.01 exceeds 0.00002.
    kx.conic->hmajor = c;
    if (std::fabs(old - c) > 1e-5 * std::fabs(c) && fix_debug)
      progress_debug(is_srev(kx) ? "Fillet corner srev radius %.9f to %.9f\n"
                                 : "Fillet blend tcyl radius %.9f to %.9f\n",
                     old, c);
  }

  std::vector<int> combined = blockl;
  combined.insert(combined.end(), secondary.begin(), secondary.end());
  // First sweep.
  for (int X : combined) {
    const surface_kind kx = kind_of(block, *t, X);
    for (int q = 0; q < (*t)[X].fconstraint; ++q) {
      // The entry is copied, so it stays usable whatever add_after does to the table in this
      // iteration.
      const constraint_entry e = (*t)[X].constraints[q];
      const int N = e.face_id;
      if (!valid(*t, N)) continue;
      const surface_kind kn = kind_of(block, *t, N);
      const bool flat = is_plane(kn) || (is_tcyl(kn) && kn.line);
      // Together these rules aim at one order: flats first, then string srevolutions and conic
      // tcylinders, then conic srevolutions. Rules 10a and 10c put X after a flat, 10b and 10d put
      // an srevolution after X, and 10h, 10i and 10p put a conic srevolution after its neighbour.
      if (is_tcyl(kx) && kx.conic) {
        if (e.type == 6 && flat) after(t, N, X, "constraint 10a - %d is after %d\n");
        else if ((e.type == 10 || e.type == 11) && is_srev(kn))
          after(t, X, N, "constraint 10b - %d is after %d\n");
      } else if (is_srev(kx) && kx.line) {
        if (e.type == 5 && flat) {
          after(t, N, X, "constraint 10c - %d is after %d\n");
        } else if ((e.type == 10 || e.type == 11) && is_srev(kn) && kn.conic) {
          after(t, X, N, "constraint 10d - %d is after %d\n");
        } else if (e.type == 14 && is_srev(kn) &&
                   srev_generators_match(kx.srev, kn.srev, heal_tol) == 0) {
          // Of two matching string srevolutions the one with fewer face constraints is to come
          // later: with 3 on X and 5 on N, X after N is tried first, and the opposite only if that
          // is refused.
          if ((*t)[X].fconstraint < (*t)[N].fconstraint)
            either_way(t, N, X, "constraint 10j - %d is after %d\n");
          else
            either_way(t, X, N, "constraint 10k - %d is after %d\n");
        }
      } else if (is_srev(kx) && kx.conic && contains(combined, N)) {
        if (e.type == 5) after(t, N, X, "constraint 10i - %d is after %d\n");
        else if (e.type == 6) after(t, N, X, "constraint 10h - %d is after %d\n");
        else if (e.type == 10 || e.type == 11) after(t, N, X, "constraint 10p - %d is after %d\n");
      }
    }
  }
  // Second sweep.
  for (int X : combined) {
    const surface_kind kx = kind_of(block, *t, X);
    if (!is_srev(kx)) continue;
    // The face with more kind-10 and kind-11 entries is put first. With 1 on X and 2 on N, X goes
    // after N; on equal counts N goes after X.
    const int i = count_blend_constraints((*t)[X]);
    for (int q = 0; q < (*t)[X].fconstraint; ++q) {
      const constraint_entry e = (*t)[X].constraints[q];
      const int N = e.face_id;
      if (!valid(*t, N)) continue;
      const int k = count_blend_constraints((*t)[N]);
      if (e.type >= 1 && e.type <= 3) {
        if (i < k) after(t, N, X, "constraint 10e - %d is after %d\n");
        else after(t, X, N, "constraint 10f - %d is after %d\n");
      } else if (e.type == 14) {
        const surface_kind kn = kind_of(block, *t, N);
        if (!is_srev(kn) || srev_generators_match(kx.srev, kn.srev, heal_tol) != 0) continue;
        // Kind 14 falls back to the opposite order when the preferred one is refused, whereas
        // kinds 1 to 3 try a single direction.
        if (i < k) either_way(t, N, X, "constraint 10l - %d is after %d\n");
        else either_way(t, X, N, "constraint 10m - %d is after %d\n");
      }
    }
  }
  // Has to follow both sweeps, because the choice of the first flat reads which faces already have
  // something before them. A flat without a normal leaves the pairs unordered, but the block still
  // returns 0.
  if (!flats.empty())
    order_flat_pairs(block, t, flats.data(), (int)flats.size(), combined.data(),
                     (int)combined.size());
  return 0;
}

int check_fillet_blocks(gco_block* block, constraint_table* t, const int* group, int count,
                        double heal_tol) {
  for (int g = 0; g < count; ++g) {
    const int F = group[g];
    if (!valid(*t, F)) continue;
    // The list is indexed anew at each step, since processing a block can append kind-12 and
    // kind-13 entries to it.
    for (int c = 0; c < (*t)[F].nconstraint; ++c) {
      const int ty = (*t)[F].constraints[c].type;
      if (ty != 10 && ty != 11) continue;
      // nbefore is read again for each entry: if processing an earlier one put something before F,
      // the remaining entries no longer start a block.
      if (fixer_surface_type(block, (*t)[F].surf_gco_id) != GCO_SREVOLUTION || (*t)[F].nbefore != 0)
        continue;
      process_fillet_block(block, t, F, count, heal_tol);
    }
  }
  return 0;
}

namespace {

// One face tied to a ring face by equivalent links. owner stays -1 until collect_equivalents fills
// in the ring face it belongs to.
struct equivalent {
  int face;
  int owner;
};

// Shared by the collecting and ordering helpers below. ring and nann grow in step, so one position
// serves both; together ring and equivs also act as the list of visited faces.
struct annulus_state {
  gco_block* block;
  constraint_table* t;
  std::vector<int> ring;    // annulus list
  std::vector<int> nann;    // n-annulus count per position
  std::vector<equivalent> equivs;
};

// Being in either list stops a face from being collected again, which is what ends the recursion
// around a closed ring.
bool in_lists(const annulus_state& a, int f) {
  if (contains(a.ring, f)) return true;
  for (const equivalent& e : a.equivs)
    if (e.face == f) return true;
  return false;
}

bool is_equivalent_link(const annulus_state& a, int f, const constraint_entry& e) {
  if (e.type >= 1 && e.type <= 3) return true;
  return e.type == 14 && is_srev(kind_of(a.block, *a.t, f)) &&
         is_srev(kind_of(a.block, *a.t, e.face_id));
}

bool is_annulus_link(annulus_state& a, int f, constraint_entry* e) {
  const surface_kind kf = kind_of(a.block, *a.t, f);
  const surface_kind kn = kind_of(a.block, *a.t, e->face_id);
  switch (e->type) {
    case 4:
      if (!is_srev(kf)) return false;
      // This is written into the table's own entry, so the iso_type of 1 remains after the annulus
      // has been collected.
      e->iso_type = 1;
      return true;
    case 5:
      return is_tcyl(kf) && is_srev(kn) && e->iso_type == 2;
    case 6:
      return is_srev(kf) && is_tcyl(kn) && kn.conic && e->iso_type == 1;
    case 10:
      if (is_srev(kn) && e->iso_type == 1) return true;
      return is_tcyl(kn) && kn.conic &&
             ((is_srev(kf) && e->iso_type == 1) || (is_tcyl(kf) && e->iso_type == 2));
    default:
      return false;
  }
}

// Appends f's new equivalents, then theirs depth first. Returns the first index appended.
void equivalents_from(annulus_state& a, int f) {
  const size_t begin = a.equivs.size();
  const constraint_set& s = (*a.t)[f];
  for (int c = 0; c < s.fconstraint; ++c) {
    const constraint_entry& e = s.constraints[c];
    if (!valid(*a.t, e.face_id) || in_lists(a, e.face_id) || !is_equivalent_link(a, f, e)) continue;
    a.equivs.push_back({e.face_id, -1});
  }
  // The direct equivalents end here; recursion appends behind this mark and handles its own
  // additions. The loop uses indices because those appends can move the storage.
  const size_t end = a.equivs.size();
  for (size_t i = begin; i < end; ++i) equivalents_from(a, a.equivs[i].face);
}

size_t collect_equivalents(annulus_state& a, int f) {
  const size_t begin = a.equivs.size();
  equivalents_from(a, f);
  // Indirect equivalents get f as owner too, not the face through which they were found.
  for (size_t i = begin; i < a.equivs.size(); ++i) a.equivs[i].owner = f;
  return begin;
}

// Gathers f's equivalents, follows its ring links depth first, then does the same from the
// equivalents. They pass the same pos, so links found through them count for the ring face that
// owns them.
void collect_annulus(annulus_state& a, int f, size_t pos) {
  const size_t eb = collect_equivalents(a, f);
  // Fixed before the recursion, which appends equivalents of other ring faces behind this range.
  const size_t ee = a.equivs.size();
  for (int c = 0; c < (*a.t)[f].fconstraint; ++c) {
    constraint_entry* e = &(*a.t)[f].constraints[c];
    if (!valid(*a.t, e->face_id) || in_lists(a, e->face_id) || !is_annulus_link(a, f, e)) continue;
    ++a.nann[pos];
    a.ring.push_back(e->face_id);
    // A new ring face starts at 1 for the link it was reached by. In a closed ring 0-1-2 started
    // at 0, the counts end as 1, 2, 1: the link from 2 back to 0 meets a listed face and is not
    // counted.
    a.nann.push_back(1);
    collect_annulus(a, e->face_id, a.ring.size() - 1);
  }
  for (size_t i = eb; i < ee; ++i) collect_annulus(a, a.equivs[i].face, pos);
}

// A neighbour named by two entries appears twice, so a result of size 1 means one entry leads out
// of the annulus.
std::vector<int> collect_free_neighbours(const annulus_state& a, int f) {
  std::vector<int> out;
  const constraint_set& s = (*a.t)[f];
  for (int c = 0; c < s.fconstraint; ++c)
    if (valid(*a.t, s.constraints[c].face_id) && !in_lists(a, s.constraints[c].face_id))
      out.push_back(s.constraints[c].face_id);
  return out;
}

// Owner of the face's set: its owner when it is an equivalent, itself when it owns some,
// else -1.
int set_owner(const annulus_state& a, int f) {
  for (const equivalent& e : a.equivs)
    if (e.face == f) return e.owner;
  for (const equivalent& e : a.equivs)
    if (e.owner == f) return f;
  return -1;
}

bool owned_by(const annulus_state& a, int f, int owner) {
  // -1 is set_owner's answer for a face without a set, and it must match no equivalent.
  if (owner < 0) return false;
  for (const equivalent& e : a.equivs)
    if (e.face == f && e.owner == owner) return true;
  return false;
}

// Carries an order between two faces over to their sets: where F or an equivalent of it touches a
// face of G's set, that face is put after it. F's set is searched through its owner.
void propagate_to_equivalents(annulus_state& a, int F, int G) {
  const int T = set_owner(a, G);
  const int O = set_owner(a, F);
  if (O < 0) {
    for (int c = 0; c < (*a.t)[F].fconstraint; ++c) {
      const int M = (*a.t)[F].constraints[c].face_id;
      // A face without a set stands alone here; G itself is skipped and the rest of G's set is
      // looked for among F's neighbours.
      if (M == G || !valid(*a.t, M)) continue;
      if ((T >= 0 && M == T) || owned_by(a, M, T)) after(a.t, F, M, "constraint 21b - %d is after %d\n");
    }
    return;
  }
  const std::vector<equivalent> eqs = a.equivs;
  for (const equivalent& eq : eqs) {
    if (eq.owner != O || eq.face == F) continue;
    const int E = eq.face;
    for (int c = 0; c < (*a.t)[E].fconstraint; ++c) {
      const int M = (*a.t)[E].constraints[c].face_id;
      if (!valid(*a.t, M)) continue;
      if (M == G || (T >= 0 && M == T) || owned_by(a, M, T))
        after(a.t, E, M, "constraint 21a - %d is after %d\n");
    }
  }
}

}  // namespace

int order_annulus(gco_block* block, constraint_table* t, int start, int /*count*/) {
  if (!valid(*t, start) || !is_srev(kind_of(block, *t, start))) return -1;
  // The start face is the ring's first entry, with no link counted yet; collect_annulus expects
  // its face to be listed already.
  annulus_state a{block, t, {start}, {0}, {}};
  collect_annulus(a, start, 0);
  if (a.ring.size() < 2) return 0;
  if (fix_debug) {
    progress_debug("Annulus constraints %d  starting with constraint %d surface %d\n",
                   (int)a.ring.size(), start, (*t)[start].surf_gco_id);
    for (int f : a.ring) progress_debug("%d ", (*t)[f].surf_gco_id);
    progress_debug(" \n");
    progress_debug("Equivalent constraints %d \n", (int)a.equivs.size());
    for (const equivalent& e : a.equivs) progress_debug("%d ", (*t)[e.face].surf_gco_id);
    progress_debug(" \n\n");
  }
  for (size_t i = 0; i < a.ring.size(); ++i) {
    const int R = a.ring[i];
    if (fix_debug) {
      progress_debug("   face %d  surface %d n-annulus %d\n", R, (*t)[R].surf_gco_id, a.nann[i]);
      progress_debug("      equivs");
      bool any = false;
      for (const equivalent& e : a.equivs)
        if (e.owner == R) {
          progress_debug("  %d", (*t)[e.face].surf_gco_id);
          any = true;
        }
      progress_debug(any ? " \n" : " none\n");
    }
    const std::vector<int> free_n = collect_free_neighbours(a, R);
    const surface_kind kr = kind_of(block, *t, R);
    if (!(is_srev(kr) && kr.conic)) continue;
    int placed = 0;
    // A single way out of the annulus, leading over a kind-5 entry to a flat, puts R after that
    // flat. It uses up one of the two places counted in placed.
    if (free_n.size() == 1) {
      const int N = free_n[0];
      const int c = find_constraint_to((*t)[R], N);
      const surface_kind kn = kind_of(block, *t, N);
      if (c >= 0 && (*t)[R].constraints[c].type == 5 && (is_plane(kn) || (is_tcyl(kn) && kn.line)) &&
          add_after(t, N, R) == 0) {
        if (!collect_free_neighbours(a, N).empty()) {
          if (fix_debug) progress_debug("constraint 20a - %d is after %d\n", R, N);
          propagate_to_equivalents(a, N, R);
        } else {
          if (fix_debug) progress_debug("constraint 20b - %d is after %d\n", R, N);
          propagate_to_equivalents(a, R, N);
        }
        placed = 1;
      }
    }
    // At most two predecessors are placed for R, the flat included: after a flat, one ring
    // neighbour is still taken, otherwise two.
    for (size_t q = 0; q < a.ring.size() && placed < 2; ++q) {
      const int Q = a.ring[q];
      if (Q == R || find_constraint_to((*t)[R], Q) < 0) continue;
      const surface_kind kq = kind_of(block, *t, Q);
      if (!((is_srev(kq) && (kq.arc || kq.line)) || (is_tcyl(kq) && kq.arc))) continue;
      // If R already comes before Q, that order is kept and recorded directly, and it does not use
      // up a place.
      if (does_precede(*t, R, Q)) {
        if (after(t, R, Q, "constraint 20d - %d is after %d\n")) propagate_to_equivalents(a, R, Q);
      } else {
        if (after(t, Q, R, "constraint 20c - %d is after %d\n")) propagate_to_equivalents(a, Q, R);
        // Counts the attempt, even when add_after refused the relation.
        ++placed;
      }
    }
  }
  // Rule 20e: each equivalent after its owner or an equivalent of it already placed.
  for (int R : a.ring) {
    // The equivalents are taken in the order they were found, so a face found through another
    // comes after it. Each is attached to the first placed face among its own entries; one that
    // names none is reported and left out, and cannot anchor later ones.
    std::vector<int> placed{R};
    for (const equivalent& eq : a.equivs) {
      if (eq.owner != R) continue;
      const int E = eq.face;
      int to = -1;
      for (int c = 0; c < (*t)[E].fconstraint && to < 0; ++c)
        if (contains(placed, (*t)[E].constraints[c].face_id)) to = (*t)[E].constraints[c].face_id;
      if (to < 0) {
        if (fix_debug) progress_debug("Error in 20e set for face %d surface %d\n", E, (*t)[E].surf_gco_id);
        continue;
      }
      after(t, to, E, "constraint 20e - %d is after %d\n");
      placed.push_back(E);
    }
  }
  return 0;
}
