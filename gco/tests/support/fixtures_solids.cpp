/*
 * Makes a filled solid record for a given kind, with most values derived from their position in
 * the sub-record, so that a value that lands in the wrong place is noticed. A table built once
 * holds the numbers, integers and texts by position, and short accessors read from it. A switch
 * hands them to the create routine of the kind, together with a shared feature and, for some
 * kinds, a profile. The outer builder frees those inputs afterwards and gives null when a part
 * could not be made.
 */
#include "support/fixtures_solids.h"

#include <string>
#include <vector>

#include "gco/records/plane.h"
#include "gco/records/prot.h"
#include "gco/records/psol_subrecords.h"

namespace solids_fixture {
namespace {
// An index given to the accessors, plus the length of the array read from there, must stay within
// this size.
constexpr int kValues = 160;

// Consecutive numbered values, so that a point or frame starting at k holds k, k+1, ...
struct numbered {
  double d[kValues];
  int32_t i[kValues];
  std::vector<std::string> texts;
  std::vector<const char*> s;
  numbered() {
    for (int k = 0; k < kValues; ++k) {
      d[k] = solid_num(k);
      i[k] = solid_int(k);
      texts.push_back(solid_text(k));
    }
    // The pointers are taken in a second loop, once texts is complete: while it still grows, its
    // strings can move and earlier c_str() pointers would dangle.
    for (const std::string& t : texts) s.push_back(t.c_str());
  }
};

// The table is built on first use and then lives until the program ends, so the pointers handed
// out stay valid. It is returned by reference because the pointers in s belong to the strings of
// this one object.
const numbered& nv() {
  static const numbered v;
  return v;
}
// The capital forms return a pointer to a run and the small ones a single value: D(1) points to
// 1.5, 2.5, 3.5 and so on, while d(7) is 7.5.
const double* D(int k) { return &nv().d[k]; }
double d(int k) { return nv().d[k]; }
const int32_t* I(int k) { return &nv().i[k]; }
const char* const* S3(int k) { return &nv().s[(size_t)k]; }
const char* s(int k) { return nv().s[(size_t)k]; }

// Stands where a numbered vector would otherwise go, for kinds 6 and 8; its length is 2, not 1.
const double kUnitInput[3] = {0.0, 0.0, 2.0};

// The index in each argument is its position, so it moves on by the length of the item before: in
// the first case D(1) covers 1 to 3, D(4) covers 4 to 6 and d(7) follows. Plain integers such as 8
// or 30 are written directly, since solid_int(k) is k.
void* filled_sub(int kind, const gco::feature_info* f, const gco::cont_def* profile) {
  switch (kind) {
    case 1:
    case 3:
    case 4:
    case 5:
      return create_prot(2600, f, D(1), D(4), d(7), s(8), d(9), s(10), d(11), s(12));
    case 2:
      return create_ppipd(2600, f, D(1), D(4), D(7), D(10), D(13), S3(16), d(19), s(20));
    case 6:
      return create_prswp(2600, f, profile, D(1), kUnitInput, d(4), s(5), d(6), s(7), d(8), s(9),
                          d(10), s(11));
    case 7:
      return create_ppipe(2600, f, 2, I(1), d(3), s(4), d(5), s(6), d(7));
    case 8:
      return create_plswp(2600, f, profile, kUnitInput, 1, d(2), s(3), d(4), s(5), D(6), D(15),
                          d(24), s(25), d(26), s(27), d(28), s(29), 30);
    case 9:
      // The pyramid takes its apex before its frame; the file holds the frame first.
      return create_prmd(2600, f, 2, I(1), D(12), D(3));
    // This kind has a plane in place of a numbered sub-record, and make_filled_psol builds it
    // without coming here.
    case 10:
      return nullptr;
    case 11:
      return create_pclos(2600, f, 1);
    case 12:
      return create_pofst(2600, f, 1, d(2), s(3), d(4), s(5));
    case 13:
      return create_pproj(2600, f, 1, D(2), D(5));
    case 16:
      return create_phole(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7), 8, d(9), s(10), d(11),
                          s(12), d(13), s(14), d(15), s(16));
    case 17:
      return create_pslot(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7), 8, d(9), s(10), d(11),
                          s(12), d(13), s(14), d(15), s(16));
    case 18:
      return create_pgrve(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7));
    case 19:
      return create_ppock(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7), d(8), s(9), d(10),
                          s(11), d(12), s(13), d(14), s(15));
    case 20:
      return create_pboss(2600, f, d(1), s(2), d(3), s(4), d(5), s(6));
    case 21:
      return create_ppad(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7), d(8), s(9), d(10),
                         s(11));
    case 22:
      return create_puser(2600, f, 1);
    case 23:
      return create_pfill(2600, f, d(1), s(2));
    case 24:
      return create_pdrft(2600, f, d(1), s(2));
    case 25:
      return create_pchmf(2600, f, 1, d(2), s(3), d(4), s(5), d(6), s(7));
    case 26: {
      // Each group: the feature record, then its two thicknesses and two texts.
      gco::pthck* g1 = create_pthck(2600, f, D(5), S3(7));
      gco::pthck* g2 = create_pthck(2600, f, D(9), S3(11));
      const gco::pthck* groups[2] = {g1, g2};
      void* r = g1 && g2 ? create_pshll(2600, f, d(1), s(2), d(3), s(4), 2, groups) : nullptr;
      free_pthck(&g1);
      free_pthck(&g2);
      return r;
    }
    case 27:
      return create_pswgd(2600, f, profile, d(1), s(2), d(3), s(4), d(5), s(6), 2, I(7), 9, 10);
    case 28:
      return create_pinst(2600, f, 1, 2, s(3), 4, s(5), 6, s(7), d(8), s(9), d(10), s(11), d(12),
                          s(13), d(14), s(15));
    case 29:
      return create_ptransf(2600, f, 1, 2, s(3), d(4), s(5), D(6));
    // Built from the inside out, point, edge, then record, and each level only if the one inside
    // it exists. Positions still follow the outer order: the edge starts at 7 and its point at 14.
    case 30: {
      gco::fillet_point* p = create_fillet_point(2600, d(14), s(15), d(16), 17, d(18));
      const gco::fillet_point* points[1] = {p};
      gco::fillet_edge* e =
          p ? create_fillet_edge(2600, 7, 8, 9, d(10), s(11), d(12), s(13), 1, points) : nullptr;
      const gco::fillet_edge* edges[1] = {e};
      void* r = e ? create_pvfll(2600, f, I(1), d(6), 1, edges) : nullptr;
      free_fillet_edge(&e);
      free_fillet_point(&p);
      return r;
    }
    case 31:
      return create_pthck(2600, f, D(1), S3(3));
    default:
      return nullptr;
  }
}
}  // namespace

// The half keeps a number apart from the integer at the same position, and it is exact in binary,
// so tests can compare for equality.
double solid_num(int k) { return k + 0.5; }
int solid_int(int k) { return k; }
std::string solid_text(int k) { return "e" + std::to_string(k); }

const double kProfileFrame[9] = {0.0, 0.0, 5.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0};

gco::feature_info* make_feature() {
  // Each id list has its own range, 11, 21, 31 and 41 upwards, so that exchanged lists are told
  // apart.
  const int32_t edges[2] = {11, 12};
  const int32_t faces[2] = {21, 22};
  const int32_t flags[2] = {1, 0};
  const double location[3] = {1, 2, 3};
  const double direction[3] = {0, 0, 1};
  const double ref[3] = {1, 0, 0};
  const int32_t extra[1] = {31};
  const int32_t base[1] = {41};
  return create_feature_info(2600, 7, 2, edges, 2, faces, flags, location, direction, ref, 1,
                             extra, 1, base);
}

gco::cont_def* make_profile() {
  // The counts split ids into {5, 6} and {7}; their sum must equal the length of ids.
  const int counts[2] = {2, 1};
  const int ids[3] = {5, 6, 7};
  return build_cont_def(2, counts, ids, 1, kProfileFrame);
}

gco::psol* make_filled_psol(int kind) {
  gco::psol* p = create_psol(2600, kind);
  if (!p) return nullptr;
  // These two kinds refer to another solid by id and have no sub-record. They must return here,
  // since the check at the end treats a null prim as a failure.
  if (kind == 14 || kind == 15) {
    p->prim_id = kReferencedSolid;
    return p;
  }
  if (kind == 10) {
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    // The plane z = 3, which passes through org: 1 * 3 - 3 = 0.
    p->prim = create_plane(2500, 0.0, 0.0, 1.0, -3.0, org, u, v);
  } else {
    gco::feature_info* f = make_feature();
    gco::cont_def* profile = make_profile();
    // The sub-record is made before its inputs are freed, and it must not point into them
    // afterwards.
    p->prim = f && profile ? filled_sub(kind, f, profile) : nullptr;
    free_cont_def(&profile);
    free_feature_info(&f);
  }
  // A failed sub-record gives up the whole solid; the return then depends on free_psol having set
  // p to null.
  if (!p->prim) free_psol(&p);
  return p;
}

}  // namespace solids_fixture
