/*
 * Fills the datum list of a dimension2 with the NX objects an annotation refers to.
 * dr_ug_dim2_associativity picks one of two routes: the drafting route filters the associativity
 * records, replaces the list and then classifies the entries in place, while the PMI route appends
 * objects not yet listed and sets their kind as it goes. Both stop at the same limit and read
 * object types through display_of. Arrays that come from NX go back through UF_free, and those
 * from the tag-list helpers through delete[].
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"

#include <algorithm>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// NX object types compared below. Within type 70 the code treats subtype 2 as a face and 3 as an
// edge; subtype 0 is what the body preference looks for.
constexpr int kPoint = 2, kSolid = 70, kComponent = 63;

// The zeros stand when the query writes nothing, and type 0 matches none of the kinds tested
// below.
struct shown_info {
  int type = 0, subtype = 0, shown = 0;
};

shown_info display_of(tag_t t) {
  shown_info s;
  int layer = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(t, &s.type, &s.subtype, &layer, &s.shown, &colour, &font, &width);
  return s;
}

// A failure is reported under the text in `what`, and the callers then skip that one record and go
// on with the next.
bool type_of(tag_t t, int* type, int* subtype, const char* what) {
  const int st = UF_OBJ_ask_type_and_subtype(t, type, subtype);
  if (st != 0) {
    report_uf_error(what, st);
    return false;
  }
  if (ug_read_state.debug) progress_debug(" (type = %d, subtype = %d)\n", *type, *subtype);
  return true;
}

// Leaves a null list with count 0, so the record holds no pointer to deleted entries before the
// new array goes in.
void free_datums(gco::dimension2* d) {
  for (int i = 0; i < d->ndatum && d->datum; ++i) delete d->datum[i];
  delete[] d->datum;
  d->datum = nullptr;
  d->ndatum = 0;
}

// `at` is the index of the associativity record, not of the datum, so the numbers can run ahead of
// the list when records are filtered out.
void log_handle(tag_t t, int at) {
  if (!ug_read_state.debug) return;
  char* handle = UF_TAG_ask_handle_of_tag(t);
  if (handle) {
    progress_debug("Assoc obj %d, persis '%s'\n", at, handle);
    UF_free(handle);
  } else {
    progress_debug("Assoc obj %d, persis tag fail\n", at);
  }
}

// The drafting classification of datum i; false when it was removed.
bool classify(gco::dimension2* d, int i) {
  gco::dim_datum* e = d->datum[i];
  const bool debug = ug_read_state.debug != 0;
  shown_info s = display_of(static_cast<tag_t>(e->he_id));
  // An occurrence is swapped for its prototype, and the display data is read again so that the
  // tests below and the stored id concern the same object.
  if (UF_ASSEM_is_occurrence(static_cast<tag_t>(e->he_id))) {
    const tag_t proto = UF_ASSEM_ask_prototype_of_occ(static_cast<tag_t>(e->he_id));
    if (proto != NULL_TAG) {
      e->he_id = static_cast<int32_t>(proto);
      s = display_of(proto);
    }
  }
  // A point starts as type 2 and is then traded for a face or edge it depends on, if its parents
  // include one.
  if (s.type == kPoint) {
    e->type = 2;
    if (debug) progress_debug("datum point type %d\n", e->type);
    int n = 0;
    tag_t* parents = nullptr;
    const int st = dr_ug_point_parents(static_cast<tag_t>(e->he_id), &n, &parents);
    if (st == 0 && n > 0 && parents) {
      // A face (9) beats an edge (8) in either order: edge E then face F gives E, then F; face F
      // then edge E stays at F. Among several faces, or several edges without a face, the first
      // one wins.
      for (int k = 0; k < n; ++k) {
        int pt = 0, ps = 0;
        if (UF_OBJ_ask_type_and_subtype(parents[k], &pt, &ps) != 0) continue;
        if (pt == kSolid && ps == 2) {
          if (e->type == 9) {
            if (debug) progress_debug("Additional datum face %d\n", static_cast<int>(parents[k]));
          } else {
            if (debug)
              progress_debug("Reset datum from %d to face %d\n", e->he_id,
                             static_cast<int>(parents[k]));
            e->he_id = static_cast<int32_t>(parents[k]), e->type = 9;
          }
        } else if (pt == kSolid && ps == 3) {
          if (e->type == 9 || e->type == 8) {
            if (debug)
              progress_debug("Additional datum %d type %d stype %d\n",
                             static_cast<int>(parents[k]), pt, ps);
          } else {
            if (debug)
              progress_debug("Reset datum from %d to edge %d\n", e->he_id,
                             static_cast<int>(parents[k]));
            e->he_id = static_cast<int32_t>(parents[k]), e->type = 8;
          }
        } else if (pt != 215 && debug) {
          progress_debug("Additional unused datum %d type %d stype %d\n",
                         static_cast<int>(parents[k]), pt, ps);
        }
      }
      delete[] parents;
      // A point with parents is kept even when none of them is a face or edge; the test for
      // removal below is not reached.
      return true;
    }
    delete[] parents;
    // Only a point without parents gets here. It is dropped when it is not shown and its status is
    // not 3; the later entries then move down one place.
    if (!s.shown && UF_OBJ_ask_status(static_cast<tag_t>(e->he_id)) != 3) {
      if (debug) progress_debug("Removing non alive datum %d\n", e->he_id);
      delete e;
      for (int k = i + 1; k < d->ndatum; ++k) d->datum[k - 1] = d->datum[k];
      --d->ndatum;
      return false;
    }
  } else if (s.type == kSolid) {
    if (s.subtype == 2) {
      e->type = 9;
      if (debug) progress_debug("datum %d face\n", e->he_id);
    } else if (s.subtype == 3) {
      e->type = 8;
      if (debug) progress_debug("datum %d edge\n", e->he_id);
    }
  }
  // Objects of other types, and other subtypes of 70, stay in the list with the type they came in
  // with.
  return true;
}

// Works in passes: count the records that name an object, decide which to keep, build the list
// from those, then classify it. When no record is kept the earlier list is left alone.
void drafting_associativity(tag_t tag, gco::dimension2* d, int limit) {
  const bool debug = ug_read_state.debug != 0;
  int n = 0;
  nx_drf_assoc* recs = nullptr;
  if (UF_DRF_ask_associativity_data(tag, &n, &recs) != 0 || !recs || n <= 0) {
    UF_free(recs);
    return;
  }
  int named = 0;
  // Each record adds at most one, whether it names one object or two.
  for (int i = 0; i < n; ++i) named += recs[i].object1 != NULL_TAG || recs[i].object2 != NULL_TAG;
  if (debug) {
    progress_debug("INFO : number of associative items %d\n", n);
    progress_debug("DEBUG: No of assoc objects read(%d), calc (%d)\n", n, named);
  }
  if (named == 0) {
    UF_free(recs);
    return;
  }
  bool prefer = nx_read_options.pmi_assoc_body_prefer != 0;
  // The preference takes effect only if some record really refers to a type 70, subtype 0 object;
  // otherwise it is switched off, as it would filter out faces and edges with nothing to put in
  // their place.
  if (prefer) {
    bool hit = false;
    for (int i = 0; i < n && !hit; ++i) {
      const bool first = recs[i].object1 != NULL_TAG;
      const tag_t o = first ? recs[i].object1 : recs[i].object2;
      if (o == NULL_TAG) continue;
      int t = 0, s = 0;
      if (!type_of(o, &t, &s,
                   first ? "UF_OBJ_ask_type_and_subtype for assoc_obj_1"
                         : "UF_OBJ_ask_type_and_subtype for assoc_obj_2"))
        continue;
      hit = t == kSolid && s == 0;
    }
    prefer = hit;
  }
  std::vector<char> keep(static_cast<size_t>(n), 0);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    int t = 0, s = 0;
    if (recs[i].object1 != NULL_TAG) {
      if (!type_of(recs[i].object1, &t, &s, "UF_OBJ_ask_type_and_subtype for assoc_obj_1"))
        continue;
      // Under the preference, object1 loses only the other subtypes of 70, so a point stays. The
      // object2 branch is stricter and keeps nothing but subtype 0, so the same point there is
      // dropped.
      keep[static_cast<size_t>(i)] = !prefer || !(t == kSolid && s != 0);
    } else if (recs[i].object2 != NULL_TAG) {
      if (!type_of(recs[i].object2, &t, &s, "UF_OBJ_ask_type_and_subtype for assoc_obj_2"))
        continue;
      keep[static_cast<size_t>(i)] = !prefer || (t == kSolid && s == 0);
    }
    kept += keep[static_cast<size_t>(i)];
  }
  if (kept > 0) {
    // The new array is obtained before the old datums are freed, so running out of memory here
    // keeps the earlier list whole.
    auto** list = new (std::nothrow) gco::dim_datum*[static_cast<size_t>(kept)];
    if (!list) {
      UF_free(recs);
      return;
    }
    free_datums(d);
    d->datum = list;
    int made = 0;
    for (int i = 0; i < n; ++i) {
      if (recs[i].object1 == NULL_TAG && recs[i].object2 == NULL_TAG) continue;
      if (made >= limit) {
        progress_warn("WARNING : PMI association limit reached (%d)\n", limit);
        break;
      }
      const bool first = recs[i].object1 != NULL_TAG;
      const tag_t o = first ? recs[i].object1 : recs[i].object2;
      if (first) log_handle(o, i);
      if (keep[static_cast<size_t>(i)]) {
        auto* e = new (std::nothrow) gco::dim_datum;
        // Entries made so far remain valid, because ndatum is set from `made` after the loop.
        if (!e) break;
        e->he_id = static_cast<int32_t>(o);
        e->picture = 0;
        // Association type 2 marks the origin; the kind comes from the object below, 0 unset.
        e->type = 0;
        e->dim_point = first && recs[i].assoc_type == 2 ? -1 : 0;
        d->datum[made++] = e;
      }
      if (!first) log_handle(o, i);
    }
    d->ndatum = made;
    if (debug) progress_debug("DEBUG: ndatum populated = %d\n", made);
    // The index moves on only when the entry stayed. If entry 0 is removed, the former entry 1 is
    // now at 0 and must be looked at next.
    for (int i = 0; i < d->ndatum;)
      if (classify(d, i)) ++i;
  }
  UF_free(recs);
}

// Appends to whatever list the record already has. On -1 the entries added before the failure stay
// in the list and are counted.
int pmi_associations(tag_t tag, gco::dimension2* d, int limit) {
  int count = 0, occs = 0;
  tag_t* tags = nullptr;
  read_tag_pmi_assoc_object(tag, &count, &tags, &occs);
  if (count <= 0 || !tags) {
    delete[] tags;
    return 0;
  }
  if (ug_read_state.debug) {
    progress_debug("INFO : %d new PMI associations (dim2->ndatum = %d)\n", count, d->ndatum);
    for (int i = 0; i < count; ++i) progress_debug("       datum %d\n", static_cast<int>(tags[i]));
  }
  bool grown = false;
  for (int i = 0; i < count; ++i) {
    if (d->ndatum >= limit) {
      progress_warn("WARNING : PMI association limit reached (%d)\n", limit);
      break;
    }
    bool seen = false;
    // The search also covers entries added earlier in this loop, so a tag that NX lists twice is
    // taken once.
    for (int k = 0; k < d->ndatum && !seen; ++k) seen = d->datum[k]->he_id == static_cast<int32_t>(tags[i]);
    if (seen) continue;
    if (!grown) {
      // Grown once, at the first new tag, by the full count: 2 datums and 5 tags give room for 7,
      // the most this loop can fill. If all tags are known already, the array is not touched.
      auto** list = new (std::nothrow) gco::dim_datum*[static_cast<size_t>(d->ndatum + count)];
      if (!list) {
        delete[] tags;
        return -1;
      }
      for (int k = 0; k < d->ndatum; ++k) list[k] = d->datum[k];
      delete[] d->datum;
      d->datum = list;
      grown = true;
    }
    auto* e = new (std::nothrow) gco::dim_datum;
    if (!e) {
      delete[] tags;
      return -1;
    }
    e->he_id = static_cast<int32_t>(tags[i]);
    e->picture = 0;
    // Unlike classify, this route neither swaps an occurrence for its prototype nor asks for the
    // parents of a point.
    const shown_info s = display_of(tags[i]);
    if (ug_read_state.debug)
      progress_debug("INFO : datum[%d] is type (%d %d)\n", i, s.type, s.subtype);
    if (s.type == kPoint) {
      e->type = 2;
    } else if (s.type == kSolid && s.subtype == 2) {
      e->type = 9;
    } else if (s.type == kSolid && s.subtype == 3) {
      e->type = 8;
    } else if (s.type == kSolid && s.subtype == 0) {
      e->type = 12;
    } else if (s.type == kComponent || s.type == 68) {
      e->type = 10, e->dim_point = 3;
    } else if (is_pmi_object_type(s.type)) {
      e->type = 11, e->dim_point = 3;
    }
    d->datum[d->ndatum++] = e;
  }
  delete[] tags;
  return 0;
}

}  // namespace

int is_pmi_object_type(int type) {
  switch (type) {
    case 25:
    case 26:
    case 144:
    case 151:
    case 158:
    case 165:
    case 251: return 1;
    default: return 0;
  }
}

int dr_ug_dim2_associativity(tag_t tag, gco::dimension2* d) {
  if (!d) return 0;
  const int mode = nx_read_options.pmi_assoc;
  const int limit = nx_read_options.pmi_assoc_limit;
  int result = 0;
  // The drafting route reports no status, so the result stays 0 for it even when nothing could be
  // read.
  if (mode == -1)
    drafting_associativity(tag, d, limit);
  else if (mode == 1 || mode == 2)
    result = pmi_associations(tag, d, limit);
  // Tests the final count, so datums present before the call, or added before a failure, also set
  // the flag.
  if (d->ndatum > 0) {
    d->associative = 'y';
    if (ug_read_state.debug) progress_debug("INFO : (dim2->ndatum = %d)\n", d->ndatum);
  }
  return result;
}

int dr_ug_point_parents(tag_t point, int* n, tag_t** parents) {
  *n = 0;
  *parents = nullptr;
  int count = 0;
  tag_t* nx = nullptr;
  const int st = UF_SO_ask_parents(point, UF_SO_ASK_ALL_PARENTS, &count, &nx);
  // A point without parents returns status 0 with *n 0 and a null array, so callers have to test
  // the count as well as the status.
  if (st != 0 || count <= 0 || !nx) {
    UF_free(nx);
    return st;
  }
  *parents = new tag_t[static_cast<size_t>(count)];
  // Copied so that the caller can use delete[] while NX's own array goes back through UF_free.
  std::copy(nx, nx + count, *parents);
  *n = count;
  UF_free(nx);
  return 0;
}
