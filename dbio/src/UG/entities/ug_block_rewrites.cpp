// Block rewrites before NX starts: bilinear faces as planes, CSG transforms as dittos,
// unique detail names.
#include "dbio/src/UG/entities/ug_block_rewrites.h"

#include <new>

#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_recognition.h"

namespace {

// Edits the GCO block in place ahead of the NX write, through three entry points that do not call
// one another. psurfaces_to_planes swaps a surface record inside its own slot and rebuilds the
// faces on it, keeping copies so that a failed rebuild can be undone. csg_transforms_to_dittos
// uses mark_csg_subtree and take_operations to split a solid's history, then appends a solid, a
// detail and a ditto at the block's end. make_detail_names_unique first names the unnamed details,
// then separates duplicates, with extend_past_name_clashes choosing the text. Slots refer to each
// other by index, so existing slots are never moved.
bool live_of_type(const gco_slot& s, int type) {
  return s.id >= 0 && s.header && s.header->type == type && s.record;
}

// Removes the uses without edge geometry (edge id 0) from the face's first loop; the uses
// after each move down by one.
void drop_null_uses_from_first_loop(gco::face* f) {
  // The use arrays run through all loops, first loop first, so the total over every loop is needed
  // to close a gap. With nedges {4, 3} and a null use at index 1, entries 2 to 6 move to 1 to 5
  // and nedges becomes {3, 3}.
  int total = face_edge_use_count(f);
  if (total <= 0 || f->ndom < 1 || !f->edgeptr || !f->direction) return;
  int k = 0;
  // k stays put after a removal, because the use that moved into its place has not been tested
  // yet; this handles two null uses in a row.
  while (k < f->nedges[0]) {
    if (f->edgeptr[k] != 0) {
      ++k;
      continue;
    }
    if (f->edgecurve && f->edgecurve[k]) free_pcurve(&f->edgecurve[k]);
    for (int j = k; j + 1 < total; ++j) {
      f->edgeptr[j] = f->edgeptr[j + 1];
      f->direction[j] = f->direction[j + 1];
      if (f->edgecurve) f->edgecurve[j] = f->edgecurve[j + 1];
    }
    // The last pointer was copied down one place. Clearing its old place keeps one owner for each
    // curve, otherwise the same curve could be freed twice.
    if (f->edgecurve) f->edgecurve[total - 1] = nullptr;
    --f->nedges[0];
    --total;
  }
}

// A face as it was before the conversion touched it.
struct kept_face {
  int gco_id;
  // The slot's own id, kept apart from gco_id (the slot's index), because a rollback writes it
  // back as well.
  int slot_id;
  gco::face* copy;
};

}  // namespace

int psurfaces_to_planes(gco_block* block) {
  if (!block || !block->slots) return 0;
  const double tol = write_options.plane_tol;
  // A factor of zero or less counts as 1, which also keeps the division below valid. With a
  // tolerance of 0.01 and a factor of 25.4 the fit tolerance is about 0.00039.
  const double units = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  const double fit_tol = tol / units;
  for (int i = 0; i < block->count; ++i) {
    if (!live_of_type(block->slots[i], GCO_FACE)) continue;
    const int sid = static_cast<gco::face*>(block->slots[i].record)->surfid;
    auto* ps = gco_record_of<gco::psurface>(block, sid, GCO_PSURFACE);
    // Two rows of two control points make a bilinear patch; any larger net is left as it is, even
    // if flat.
    if (!ps || ps->ncols != 2 || ps->nrows != 2) continue;
    gco::plane* plane = nullptr;
    if (psurface_to_plane(ps, &plane, fit_tol) != 0 || !plane) continue;

    // The faces whose uv curves now belong to the plane: this one, then any other on it.
    std::vector<int> faces = {i};
    // All faces on the surface must be found before the swap, since their uv curves are expressed
    // in the parameters of the old surface and would be wrong on the plane.
    for (int j = 0; j < block->count; ++j)
      if (j != i && live_of_type(block->slots[j], GCO_FACE) &&
          static_cast<gco::face*>(block->slots[j].record)->surfid == sid)
        faces.push_back(j);

    gco_slot& ss = block->slots[sid];
    // Record and type change together, and before the rebuild, so that code reaching the surface
    // through its slot finds the plane. The psurface stays alive in ps for the degeneracy test and
    // for a possible rollback.
    ss.record = plane;
    ss.header->type = GCO_PLANE;
    int ucode = 0, vcode = 0;
    double box[4];
    psurface_degenerate_ends_tol(ps, tol, &ucode, &vcode, box);
    const bool degenerate = ucode != 0 || vcode != 0;
    if (degenerate)
      progress_debug("INFO : psurf -> plane (psurf is degenerate, udegen = %d, vdegen = %d)\n",
                     ucode, vcode);

    std::vector<kept_face> kept;
    bool ok = true;
    for (int f : faces) {
      auto* face = static_cast<gco::face*>(block->slots[f].record);
      gco::face* copy = copy_face(&face);
      if (!copy) {
        ok = false;
        break;
      }
      // The copy is listed before the face is altered, so the face whose rebuild fails is restored
      // along with those already done.
      kept.push_back({f, block->slots[f].id, copy});
      // Comes after the copy, so a rollback brings the dropped uses back, and before the rebuild,
      // so that it works on the shortened loop.
      if (degenerate) drop_null_uses_from_first_loop(face);
      if (generate_face_edge_data(block, f, fit_tol, 0) != 0) {
        ok = false;
        break;
      }
    }
    if (ok) {
      // The plane now belongs to the slot, and nothing needs the old surface any more.
      free_psurface(&ps);
    } else {
      // Rollback in full: a mix of rebuilt and old faces on one surface would not agree with
      // either surface. A later face on this surface starts the attempt afresh.
      block->slots[sid].record = ps;
      block->slots[sid].header->type = GCO_PSURFACE;
      free_plane(&plane);
      for (kept_face& k : kept) {
        gco_slot& fs = block->slots[k.gco_id];
        // Taken from the slot again rather than from an earlier pointer, so what is freed is the
        // record the slot holds now.
        auto* changed = static_cast<gco::face*>(fs.record);
        free_face(&changed);
        fs.record = k.copy;
        fs.id = k.slot_id;
        // The copy has become the slot's record; without this the loop below would free it while
        // the slot still uses it.
        k.copy = nullptr;
      }
    }
    // After a success this discards the copies that were not needed; after a rollback the pointers
    // are already null.
    for (kept_face& k : kept) free_face(&k.copy);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// CSG transforms to dittos

namespace {

// Each operation takes three numbers in opers: the code, then two operands. A negative operand is
// a 1-based reference to another operation, so -2 names the one at index 1.
constexpr int kTransformOperation = 30;
constexpr int kNullOperation = 0;

// The 1-based operation a negative operand names, or 0 for any other operand.
int operand_ref(int32_t operand) { return operand < 0 ? -operand : 0; }

// A new slot at the block's end: id 0, second id -1, header ('m', 'y', 'y', usage 'g').
// Returns its gco id, or -1 (record freed by the caller) when the block is full.
int append_generated_slot(gco_block* block, int type, int layer, void* record) {
  // The null test lets callers pass the result of a create call unchecked. The block is not grown
  // here, so the caller has to make room first.
  if (!record || block->count >= block->capacity) return -1;
  entity_header* h = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
  if (!h) return -1;
  // The count rises once nothing can fail any more, so a failure leaves no half-filled slot. The
  // old count is the new id.
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = 0;
  s.second_id = -1;
  s.header = h;
  s.rels = nullptr;
  s.attrs = nullptr;
  s.record = record;
  return id;
}

// Operations of src whose mark equals `keep`, in order, with negative operands renumbered
// to their new positions. [out] pos: new 0-based position of every kept operation.
void take_operations(const gco::csol* src, const std::vector<char>& marks, char keep,
                     std::vector<int32_t>& opers, std::vector<int32_t>& ids,
                     std::vector<int>& pos) {
  // Positions are settled in a first pass and operands renumbered in a second. If the operations
  // at index 1 and 3 are kept, pos is {-1, 0, -1, 1}, and an operand -2 becomes -1. The opers and
  // ids lists are appended to, so they should come in empty.
  pos.assign(src->n_opers, -1);
  int n = 0;
  for (int k = 0; k < src->n_opers; ++k)
    if (marks[k] == keep) pos[k] = n++;
  for (int k = 0; k < src->n_opers; ++k) {
    if (marks[k] != keep) continue;
    opers.push_back(src->opers[3 * k]);
    for (int a = 1; a <= 2; ++a) {
      const int32_t v = src->opers[3 * k + a];
      const int r = operand_ref(v);
      // An operand naming no operation of the solid stays as it is.
      opers.push_back(r && r <= src->n_opers && pos[r - 1] >= 0 ? -(pos[r - 1] + 1) : v);
    }
    ids.push_back(src->oper_ids ? src->oper_ids[k] : 0);
  }
}

// Replaces the solid's operations (the B-rep list stays).
int replace_operations(gco::csol* s, const std::vector<int32_t>& opers,
                       const std::vector<int32_t>& ids) {
  const int n = static_cast<int>(ids.size());
  // One spare zeroed operation is allocated, so the arrays have entries even when n is 0. Both
  // allocations are checked before the old arrays go, which leaves the solid untouched on failure.
  auto* o = new (std::nothrow) int32_t[3 * (n + 1)]();
  auto* d = new (std::nothrow) int32_t[n + 1]();
  if (!o || !d) {
    delete[] o;
    delete[] d;
    return -1;
  }
  for (int k = 0; k < 3 * n; ++k) o[k] = opers[k];
  for (int k = 0; k < n; ++k) d[k] = ids[k];
  delete[] s->opers;
  delete[] s->oper_ids;
  s->opers = o;
  s->oper_ids = d;
  s->n_opers = n;
  return 0;
}

// Whether an operation that stays names one that moves.
bool moved_result_shared(const gco::csol* s, const std::vector<char>& marks, int transform) {
  for (int k = 0; k < s->n_opers; ++k) {
    // The transform itself is skipped because its reference to the moved result is the one about
    // to be replaced by the ditto.
    if (marks[k] || k == transform) continue;
    for (int a = 1; a <= 2; ++a) {
      const int r = operand_ref(s->opers[3 * k + a]);
      if (r && r <= s->n_opers && marks[r - 1]) return true;
    }
  }
  return false;
}

}  // namespace

int mark_csg_subtree(gco_block* block, int csol_id, int oper_index, std::vector<char>& marks) {
  auto* s = gco_record_of<gco::csol>(block, csol_id, GCO_CSOL);
  if (!s || !s->opers || oper_index < 0 || oper_index >= s->n_opers) return -1;
  // Marks already set are kept, and the walk does not go below them. Added entries start at 0.
  if (static_cast<int>(marks.size()) < s->n_opers) marks.resize(s->n_opers, 0);
  // Operands name earlier operations only, so the walk cannot loop.
  std::vector<int> open = {oper_index};
  while (!open.empty()) {
    const int k = open.back();
    open.pop_back();
    // One result can be named by several operations and so be stacked more than once; it is
    // expanded the first time.
    if (marks[k]) continue;
    marks[k] = 1;
    for (int a = 1; a <= 2; ++a) {
      const int r = operand_ref(s->opers[3 * k + a]);
      if (!r) continue;
      // Enforces the backward order the walk relies on and keeps the index in range. At index 4 an
      // operand -5 names the operation itself and is refused, while -4 is accepted.
      if (r - 1 >= k) return -1;
      open.push_back(r - 1);
    }
  }
  return 0;
}

int csg_transforms_to_dittos(gco_block* block) {
  if (!block || !block->slots) return 0;
  const bool diags = write_options.feat_diags != 0;
  if (diags) {
    progress_debug("<FEAT> : Begin CSG search for transforms\n");
    print_time_stamp();
  }
  static const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // Fixed at entry so that the solids appended below are not searched in their turn.
  const int entry_count = block->count;
  for (int i = 0; i < entry_count; ++i) {
    if (!live_of_type(block->slots[i], GCO_CSOL)) continue;
    auto* S = static_cast<gco::csol*>(block->slots[i].record);
    if (diags) {
      progress_debug("<FEAT> : CSG found - checking for transforms\n");
      dump_gco_csol(block, i);
    }
    bool changed = false;
    // The count is read afresh on each pass because replace_operations shortens the list. Going
    // upwards means an inner transform is handled before an outer one moves it into a new solid.
    for (int d = 0; S->opers && d < S->n_opers; ++d) {
      if (S->opers[3 * d] != kTransformOperation || S->opers[3 * d + 2] < 1) continue;
      const int32_t e = S->opers[3 * d + 1];
      if (e == 0) continue;
      if (diags) progress_debug("<FEAT> : Transform found - change to ditto\n");
      // Three slots are needed for each transform, and append_generated_slot cannot grow the
      // block, so room is made before anything is created.
      if (block->capacity - block->count < 100) {
        const int rc = grow_gco_block(block, 500);
        if (rc != 0) {
          progress_error("ERROR : unable to extend storage - no memory\n");
          return rc;
        }
      }
      std::vector<int32_t> moved_ops, moved_ids, kept_ops, kept_ids;
      int d_new = d;
      if (e < 0) {
        // The result of an earlier operation is transformed, so that operation and all it depends
        // on must move as one.
        std::vector<char> marks(S->n_opers, 0);
        if (operand_ref(e) - 1 >= d || mark_csg_subtree(block, i, operand_ref(e) - 1, marks) != 0)
          continue;  // names no earlier operation: nothing to move
        // Moving a result that a remaining operation also names would leave that operation without
        // its operand, so the whole transform is skipped before any change.
        if (moved_result_shared(S, marks, d)) {
          progress_error(
              "ERROR : CSG %d operation %d - its operand is used elsewhere in the history; "
              "transform left in place\n",
              i, d + 1);
          continue;
        }
        std::vector<int> pos_moved, pos_kept;
        take_operations(S, marks, 1, moved_ops, moved_ids, pos_moved);
        take_operations(S, marks, 0, kept_ops, kept_ids, pos_kept);
        // Removing earlier operations shifts the transform down. With five operations and a
        // transform at index 3 that takes away 0 and 1, the kept ones are 2, 3 and 4, and the
        // transform is now at index 1.
        d_new = pos_kept[d];
      } else {
        // A positive operand is an entity of the block, not an operation. The new solid holds one
        // operation that passes the entity through, and the old solid loses none.
        moved_ops = {kNullOperation, e, 0};
        moved_ids = {0};
      }
      gco::csol* nc = create_csol(2800, static_cast<int>(moved_ids.size()), moved_ops.data(),
                                  moved_ids.data(), 0, nullptr);
      // Solid, detail and ditto are made in this order because each one refers to the previous one
      // by its id.
      const int csg_id = append_generated_slot(block, GCO_CSOL, 1, nc);
      if (csg_id < 0) {
        free_csol(&nc);
        progress_error("ERROR : unable to extend storage - no memory\n");
        return -1;
      }
      const int32_t member = csg_id;
      gco::detail* nd = create_detail(2700, 1, &member);
      const int detail_id = append_generated_slot(block, GCO_DETAIL, 0, nd);
      if (detail_id < 0) {
        free_detail(&nd);
        progress_error("ERROR : unable to extend storage - no memory\n");
        return -1;
      }
      gco::ditto* ny = create_ditto(2710, detail_id, 1.0, kIdentity);
      const int ditto_id = append_generated_slot(block, GCO_DITTO, 0, ny);
      if (ditto_id < 0) {
        free_ditto(&ny);
        progress_error("ERROR : unable to extend storage - no memory\n");
        return -1;
      }
      // The solid changes only once its new operand exists.
      if (e < 0 && replace_operations(S, kept_ops, kept_ids) != 0) {
        progress_error("ERROR : unable to extend storage - no memory\n");
        return -1;
      }
      // Continues from the transform's new place, so the next pass takes the operation that
      // followed it and skips none.
      d = d_new;
      // In the negative case the operand still held its old reference, since take_operations
      // leaves a reference to a moved operation unchanged; it must be overwritten here.
      S->opers[3 * d + 1] = ditto_id;
      changed = true;
      if (diags) {
        progress_debug("<FEAT> : Transform changed - ditto %d detail %d new CSG %d \n", ditto_id,
                       detail_id, csg_id);
        dump_gco_csol(block, csg_id);
      }
    }
    if (changed && diags) {
      progress_debug("<FEAT> : After CSG change to ditto\n");
      dump_gco_csol(block, i);
    }
  }
  if (diags) {
    progress_debug("<FEAT> : After CSG search for transforms\n");
    print_time_stamp();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Unique detail names

int extend_past_name_clashes(const std::vector<std::string>& names, std::string& text,
                             size_t limit) {
  for (;;) {
    bool clash = false;
    // A clash is any name that begins with the text, not just an equal one, so whatever a caller
    // appends later cannot meet an existing name. With "Inst::7" present, "Inst::" grows to
    // "Inst:::".
    for (const std::string& n : names)
      if (n.size() >= text.size() && n.compare(0, text.size(), text) == 0) {
        clash = true;
        break;
      }
    if (!clash) return 0;
    // Tested after the clash check, so a text of exactly limit characters still gets its chance.
    if (text.size() >= limit) return -1;
    text += ':';
  }
}

int make_detail_names_unique(gco_block* block) {
  if (!block || !block->slots) return 0;
  try {
    std::vector<int> chain;
    std::vector<std::string> names;
    std::vector<char> named;
    for (int i = 0; i < block->count; ++i) {
      if (!live_of_type(block->slots[i], GCO_DETAIL)) continue;
      std::string t;
      const bool has = get_tag_attr(block, i, t) == 0;
      chain.push_back(i);
      // An unnamed detail holds an empty string to keep the three lists parallel; the flag in
      // named tells it from a real name.
      names.push_back(has ? t : std::string());
      named.push_back(has ? 1 : 0);
      if (has) progress_info("Detail id %d name %s\n", i, t.c_str());
    }
    if (chain.empty()) return 0;
    const size_t n = chain.size();

    bool all_named = true;
    for (char c : named) all_named = all_named && c;
    if (!all_named) {
      progress_info("Uniqueness check : not all details have names\n");
      static const char* const kPrefixes[] = {"Inst::", "Insta:", "Instance:", "Node::", "Node-:"};
      std::string prefix;
      bool found = false;
      for (const char* p : kPrefixes) {
        std::string t = p;
        if (extend_past_name_clashes(names, t, 40) == 0) {
          prefix = t;
          found = true;
          break;
        }
      }
      if (!found) return -1;
      for (size_t k = 0; k < n; ++k) {
        if (named[k]) continue;
        // The id differs for each detail and no earlier name starts with the prefix, so the result
        // is unique without another check.
        const std::string name = prefix + std::to_string(chain[k]);
        if (add_tag_attr(block, chain[k], name.c_str()) != 0) {
          progress_error("Error : Failure to add tag name to detail %d\n", chain[k]);
          // The failure is recorded but the loop goes on; the detail stays unnamed, and the
          // duplicate search below passes over it.
          run_status.write_status = 1;
          continue;
        }
        names[k] = name;
        named[k] = 1;
      }
    } else {
      progress_info("Uniqueness check : all details have names\n");
    }

    auto rename = [&](size_t k, const std::string& name) {
      if (set_tag_attr(block, chain[k], name.c_str()) != 0) {
        progress_error("Error in attempt to make instance name unique\n");
        return;
      }
      // The list follows the block after a successful change and no other, so later comparisons
      // see the names really stored.
      names[k] = name;
    };
    for (size_t a = 0; a < n; ++a) {
      if (!named[a]) continue;
      for (size_t b = a + 1; b < n; ++b) {
        if (!named[b] || names[b] != names[a]) continue;
        // A copy, because names[a] changes when a is renamed at the end while the old name is
        // still needed for matching.
        const std::string base = names[a];
        progress_info("Duplicate names for id %d and id %d : %s\n", chain[a], chain[b],
                      base.c_str());
        static const char* const kJoins[] = {"::", "|:", ":|"};
        std::string candidate;
        bool ok = false;
        for (const char* j : kJoins) {
          const std::string tried = base + j;
          progress_debug("Try %s\n", tried.c_str());
          candidate = tried;
          if (extend_past_name_clashes(names, candidate, base.size() + 10) == 0) {
            ok = true;
            break;
          }
          progress_debug("%s not ok\n", tried.c_str());
        }
        if (!ok) candidate = base + "::";
        progress_debug("Using %s\n", candidate.c_str());
        // Numbering starts with the second holder. Three details named "A" end as "A::1", "A::2"
        // and "A::3" in block order, with the first one renamed last.
        rename(b, candidate + "2");
        int count = 3;
        for (size_t c = b + 1; c < n; ++c) {
          if (!named[c] || names[c] != base) continue;
          progress_debug("Further match found %s : count %d\n", base.c_str(), count);
          rename(c, candidate + std::to_string(count));
          ++count;
        }
        rename(a, candidate + "1");
      }
    }
  } catch (const std::bad_alloc&) {
    progress_error("Failure in memory allocation for unique detail name check\n");
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}
