// LIST_ENTITIES listings of facetted, primitive and CSG solids.
#include <cstdio>
#include <map>

#include "framework/run_log.h"
#include "gco/entity_report_parts.h"
#include "gco/records/csol.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/psol.h"

namespace entity_report {
namespace {

// Gives null unless the slot exists and its record starts with the wanted type code, so callers
// can test one pointer.
template <typename T>
const T* record_at(gco_block* block, int id, int rec_type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != rec_type) return nullptr;
  return static_cast<const T*>(s->record);
}

// The name is padded to 14 characters and the value to 8, which lines the figures up under each
// other.
void value_line(const char* name, int value) {
  char line[96];
  std::snprintf(line, sizeof line, "                       %-14s%-8d\n", name, value);
  both(line);
}

// Point and facet counts of a facetted solid of either form; false for another record.
bool facet_counts(gco_block* block, int id, int type, int* npts, int* nfac) {
  // The two forms are separate structs, so each needs its own lookup. On false the outputs are
  // left untouched.
  if (type == GCO_FSOL) {
    const gco::fsol* f = record_at<gco::fsol>(block, id, GCO_FSOL);
    if (!f) return false;
    *npts = f->npts;
    *nfac = f->nfac;
    return true;
  }
  const gco::fsol2* f = record_at<gco::fsol2>(block, id, GCO_FSOL2);
  if (!f) return false;
  *npts = f->npts;
  *nfac = f->nfac;
  return true;
}

// Indexed by primitive kind minus 1: kind 1 is Sphere, and kind 16 is the unknown entry.
const char* const kPrimitiveNames[16] = {
    "Sphere",  "Ppiped", "Cylinder", "Cone",
    "Torus",   "Vase",   "Pipe",     "Prism",
    "Pyramid", "Plane",  "Close",    "Offset",
    "Project", "Volume", "Isol",     "<unknown primitive type>"};

}  // namespace

void list_facetted_solids(gco_block* block, const listing_lists& lists, int type, int level) {
  int solids = 0, total_pts = 0, total_fac = 0;
  for (const auto& [t, id] : lists.solids) {
    int npts = 0, nfac = 0;
    // Entries of the other types, and those whose record does not match, are skipped before
    // counting, so the ordinals below have no gaps.
    if (t != type || !facet_counts(block, id, type, &npts, &nfac)) continue;
    ++solids;
    if (level >= 2) {
      char head[64];
      if (type == GCO_FSOL)
        std::snprintf(head, sizeof head, "        Fsolid (%d)   \n", solids);
      else
        std::snprintf(head, sizeof head, "        Fsolid2 (%d)   \n", solids);
      both(head);
      value_line("Vertices", npts);
      value_line("Facets", nfac);
    }
    total_pts += npts;
    total_fac += nfac;
  }
  // At level 2 and above the loop has already printed the figures per solid, so the totals are
  // left out.
  if (level >= 2) return;
  // Several second-form solids are headed as the first form's, as the report always did.
  both(type == GCO_FSOL2 && solids <= 1 ? "        Fsolids2  \n" : "        Fsolids  \n");
  value_line("Vertices", total_pts);
  value_line("Facets", total_fac);
}

void list_primitive_solids(gco_block* block, const listing_lists& lists, int) {
  // With 17 elements the kinds 1 to 16 index the array directly, and element 0 stays unused.
  int per_kind[17] = {0};
  for (const auto& [t, id] : lists.solids) {
    if (t != GCO_PSOL) continue;
    const gco::psol* p = record_at<gco::psol>(block, id, GCO_PSOL);
    // The range test guards the array index; a primitive with a kind outside 1 to 16 gets no line
    // here.
    if (p && p->kind >= 1 && p->kind <= 16) ++per_kind[p->kind];
  }
  for (int k = 1; k <= 16; ++k) {
    if (per_kind[k] <= 0) continue;
    char line[128];
    std::snprintf(line, sizeof line, "        %-7d Primitives  -  Type '%s'\n", per_kind[k],
                  kPrimitiveNames[k - 1]);
    both(line);
  }
}

void list_csg_solids(gco_block* block, const listing_lists& lists, int level) {
  int solids = 0, operations = 0;
  // Solids with 2, 2 and 5 operations print as 3 solids with 9 operations in total at level 1. At
  // level 2 they give two lines: 2 solids with 2 each, then 1 solid with 5.
  std::map<int, int> by_count;  // operation count -> solids
  for (const auto& [t, id] : lists.solids) {
    if (t != GCO_CSOL) continue;
    const gco::csol* c = record_at<gco::csol>(block, id, GCO_CSOL);
    if (!c) continue;
    ++solids;
    operations += c->n_opers;
    ++by_count[c->n_opers];
  }
  char line[128];
  if (level < 2) {
    std::snprintf(line, sizeof line, "        %-7d CSGsols  -  %-3d operations in total\n", solids,
                  operations);
    both(line);
    return;
  }
  for (const auto& [ops, n] : by_count) {
    std::snprintf(line, sizeof line, "        %-7d CSGsols  -  %-3d operations each\n", n, ops);
    both(line);
  }
}

}  // namespace entity_report
