/*
 * Turns body-set booleans into a series of smaller kernel booleans. Union and intersect first
 * build a clash matrix between the sides, subtract makes its own table with an added containment
 * test, and the surface split queries each target as it comes. Matching bodies then go to the
 * `*_retry_ps` routines, and result tags are gathered in `out`. Tags passed in are treated as
 * consumed: a tool handed to a boolean counts as gone, and leftover tools of subtract and
 * intersect are deleted, so callers should go on with the tags in `out`.
 */
#include "programs/kestrow/body_set_booleans.h"

#include <vector>

#include "framework/run_log.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/booleans.h"

namespace {

// The two op values split_bodies_by_plane_ps accepts; the surface split passes its op straight on.
constexpr int SPLIT_KEEP_FRONT = 4;
constexpr int SPLIT_KEEP_BACK = 5;

// Tag 0 means nothing was made, so callers can clean up without checking which outputs a failed
// call filled. A deletion error is dropped.
void delete_entity(int tag) {
  int err = 0;
  if (tag > 0) DELENT(&tag, &err);
}

// Tools of `tools` (a body or a tag list) that CLABYS finds clashing with target.
// [out] hits. The kernel code, 0 on success.
int clashing_tools(int target, int tools, std::vector<int>* hits) {
  hits->clear();
  int n = 0, kinds = 0, clashing = 0, err = 0;
  CLABYS(&target, &tools, &n, &kinds, &clashing, &err);
  if (err) return err;
  if (n > 0 && clashing > 0) {
    hits->resize(static_cast<size_t>(n));
    // List positions count from 1, so this reads entries 1 to n in a single call.
    const int first = 1;
    GTTGLI(&clashing, &first, &n, hits->data(), &err);
    if (err) hits->clear();
  }
  // Both output lists are kernel entities of their own and are deleted on the error path of GTTGLI
  // as well.
  delete_entity(kinds);
  delete_entity(clashing);
  return err;
}

// Whether the point of `on` nearest the origin lies inside or on `in`.
bool nearest_point_inside(int on, int in) {
  // One sample point is enough once no clash was found: if the surfaces do not cross, a connected
  // body lies wholly on one side of the other. The origin is just a fixed place to measure from.
  // Any kernel error answers false, which the caller reads as no containment.
  const double origin[3] = {0, 0, 0};
  const int option = 0;
  double distance = 0, closest[3] = {0, 0, 0}, params[2] = {0, 0};
  int nearest = 0, err = 0;
  CLPTEN(origin, &on, &option, &distance, closest, params, &nearest, &err);
  if (err) return false;
  int point = 0;
  CRCAPO(&closest[0], &closest[1], &closest[2], &point, &err);
  if (err) return false;
  int containment = 0;
  ENCONT(&point, &in, &containment, &err);
  delete_entity(point);
  return !err && (containment == PSK_CONTAINED_INSIDE || containment == PSK_CONTAINED_BOUNDARY);
}

// A copy of each tool. [out] copies. 0, or the kernel code (copies made so far deleted).
int copy_tools(const std::vector<int>& tools, std::vector<int>* copies) {
  copies->clear();
  for (int t : tools) {
    int copy = 0, err = 0;
    COPYEN(&t, &copy, &err);
    if (err) {
      for (int c : *copies) delete_entity(c);
      copies->clear();
      return err;
    }
    copies->push_back(copy);
  }
  return 0;
}

void append(std::vector<int>* out, const std::vector<int>& more) {
  out->insert(out->end(), more.begin(), more.end());
}

}  // namespace

// Sizes the matrix and both used arrays before the early return, so callers may index them even
// when one side is empty. Body i of A against body j of B sits at i * nb + j: with nb = 3, i = 1
// and j = 2 give entry 5.
int build_clash_matrix_ps(body_set_clash* clash) {
  clash->matrix.assign(static_cast<size_t>(clash->na) * static_cast<size_t>(clash->nb), 0);
  clash->used_a.assign(static_cast<size_t>(clash->na), 0);
  clash->used_b.assign(static_cast<size_t>(clash->nb), 0);
  if (clash->na == 0 || clash->nb == 0) return 0;
  int list = 0;
  // One list of all B bodies serves every row, so each body of A costs one clash query.
  if (create_tag_list_ps(clash->b, clash->nb, &list) != 0) return -1;
  int code = 0;
  std::vector<int> hits;
  for (int i = 0; i < clash->na && code == 0; ++i) {
    code = clashing_tools(clash->a[i], list, &hits);
    // Hits are tags, not indexes, so each is looked up in b. The scan does not stop at the first
    // match, so a tag given twice marks both columns.
    for (int h : hits)
      for (int j = 0; j < clash->nb; ++j)
        if (clash->b[j] == h) clash->matrix[static_cast<size_t>(i * clash->nb + j)] = 1;
  }
  delete_entity(list);
  return code;
}

// The caller must already have marked body and members as used, or they would be picked up again.
// Example: a0 clashes with b0 and b1, and b1 with a2. The first round unites a0 with b0 and b1,
// the second adds a2, the third looks for unused B bodies clashing with a2. Each round marks what
// it takes, so the loop ends.
int union_clash_cluster_ps(int body, const std::vector<int>& members, int side,
                           body_set_clash* clash, int* result) {
  int r = body;
  std::vector<int> set = members;
  for (;;) {
    const int* tags = side == 0 ? clash->a : clash->b;
    std::vector<int> tools;
    for (int k : set) tools.push_back(tags[k]);
    std::vector<int> res;
    const int code = union_bodies_retry_ps(r, static_cast<int>(tools.size()), tools.data(), &res);
    if (code != 0) return code;
    if (res.size() != 1) {
      progress_error("Error in CSG union - more than 1 resultant body\n");
      return -1;
    }
    r = res[0];
    // Unused bodies of the other side that interfere with any member just united.
    const int other_count = side == 0 ? clash->nb : clash->na;
    std::vector<char>& other_used = side == 0 ? clash->used_b : clash->used_a;
    std::vector<int> next;
    for (int o = 0; o < other_count; ++o) {
      if (other_used[static_cast<size_t>(o)]) continue;
      for (int k : set) {
        // The matrix is always indexed A first, so the roles of k and o swap with the side.
        const int i = side == 0 ? k : o, j = side == 0 ? o : k;
        if (clash->matrix[static_cast<size_t>(i * clash->nb + j)]) {
          other_used[static_cast<size_t>(o)] = 1;
          next.push_back(o);
          break;
        }
      }
    }
    if (next.empty()) break;
    set = next;
    side = 1 - side;
  }
  *result = r;
  return 0;
}

// With one body on either side the whole job is a single union and no matrix is built. Otherwise
// each unused body of A claims its unused clashing B bodies and is passed through, united as a
// pair or grown into a cluster. A failed group leaves its bodies out of `out`, the rest still run,
// and the last failure code is returned.
int union_body_sets_ps(int na, const int* a, int nb, const int* b, std::vector<int>* out) {
  out->clear();
  // An empty side leaves nothing to unite with.
  if (na <= 0 || nb <= 0) {
    if (na > 0) out->assign(a, a + na);
    if (nb > 0) out->assign(b, b + nb);
    return 0;
  }
  if (na == 1) {
    if (nb == 1) {
      progress_info("Union of %d and %d\n", a[0], b[0]);
    } else {
      progress_info("Union of %d with %d bodies\n", a[0], nb);
    }
    return union_bodies_retry_ps(a[0], nb, b, out);
  }
  if (nb == 1) {
    progress_info("Union of %d bodies with %d\n", na, b[0]);
    return union_bodies_retry_ps(b[0], na, a, out);
  }
  body_set_clash clash;
  clash.na = na;
  clash.a = a;
  clash.nb = nb;
  clash.b = b;
  const int code = build_clash_matrix_ps(&clash);
  if (code != 0) return code;
  int failed = 0, unchanged = 0;
  for (int i = 0; i < na; ++i) {
    if (clash.used_a[static_cast<size_t>(i)]) continue;
    clash.used_a[static_cast<size_t>(i)] = 1;
    std::vector<int> set;
    for (int j = 0; j < nb; ++j) {
      if (!clash.used_b[static_cast<size_t>(j)] && clash.matrix[static_cast<size_t>(i * nb + j)]) {
        clash.used_b[static_cast<size_t>(j)] = 1;
        set.push_back(j);
      }
    }
    if (set.empty()) {
      out->push_back(a[i]);
      ++unchanged;
      continue;
    }
    // A lone partner may also clash with another unused body of A, in which case the cluster
    // routine has to follow the chain. a[i] is already marked used, so it does not count itself.
    bool shared = false;
    if (set.size() == 1) {
      for (int k = 0; k < na && !shared; ++k)
        shared = !clash.used_a[static_cast<size_t>(k)] &&
                 clash.matrix[static_cast<size_t>(k * nb + set[0])];
    }
    // An isolated pair may come back as two bodies, which the cluster routine would report as an
    // error.
    if (set.size() == 1 && !shared) {
      const int j = set[0];
      std::vector<int> res;
      const int r = union_bodies_retry_ps(a[i], 1, &b[j], &res);
      if (r != 0) {
        failed = r;
      } else if (res.size() == 2) {
        // Nothing merged: both stay as they were.
        out->push_back(a[i]);
        // Releasing b[j] lets the closing loop output it. No later body of A can claim it, as
        // `shared` was false.
        clash.used_b[static_cast<size_t>(j)] = 0;
      } else {
        append(out, res);
      }
      continue;
    }
    int body = 0;
    const int r = union_clash_cluster_ps(a[i], set, 1, &clash, &body);
    if (r != 0) {
      failed = r;
    } else {
      out->push_back(body);
    }
  }
  for (int j = 0; j < nb; ++j) {
    if (clash.used_b[static_cast<size_t>(j)]) continue;
    out->push_back(b[j]);
    ++unchanged;
  }
  if (unchanged > 0) progress_info("Union - %d solids with no clash processed\n", unchanged);
  return failed;
}

int subtract_body_sets_ps(int na, const int* targets, int nb, const int* tools,
                          std::vector<int>* out) {
  out->clear();
  // Negative counts are clamped, since the cast to size_t would turn them into huge sizes.
  std::vector<char> used(static_cast<size_t>(nb > 0 ? nb : 0), 0);
  std::vector<char> hit(static_cast<size_t>(na > 0 && nb > 0 ? na * nb : 0), 0);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      std::vector<int> c;
      // A failed clash query is not fatal here; the two containment tests, one each way round,
      // then decide. The table is complete before the first subtraction, so every test sees the
      // bodies as passed in.
      bool interferes = clashing_tools(targets[i], tools[j], &c) == 0 && !c.empty();
      if (!interferes) interferes = nearest_point_inside(tools[j], targets[i]);
      if (!interferes) interferes = nearest_point_inside(targets[i], tools[j]);
      hit[static_cast<size_t>(i * nb + j)] = interferes;
    }
  }
  int failed = 0;
  for (int i = 0; i < na; ++i) {
    std::vector<int> mine;
    for (int j = 0; j < nb; ++j)
      if (hit[static_cast<size_t>(i * nb + j)]) mine.push_back(j);
    if (mine.empty()) {
      out->push_back(targets[i]);
      continue;
    }
    std::vector<int> use;
    for (int j : mine) use.push_back(tools[j]);
    // With several targets, one tool may be needed more than once, so copies are used up and the
    // originals stay unmarked for the closing loop to delete. A single target takes the originals,
    // which are marked so they are not deleted again.
    if (na >= 2) {
      std::vector<int> copies;
      if (copy_tools(use, &copies) != 0) {
        progress_error("Error in copy of body for subtract\n");
        return -1;
      }
      use = copies;
    } else {
      for (int j : mine) used[static_cast<size_t>(j)] = 1;
    }
    std::vector<int> res;
    const int r = subtract_bodies_retry_ps(targets[i], static_cast<int>(use.size()), use.data(), &res);
    if (r != 0) {
      failed = r;
    } else {
      append(out, res);
    }
  }
  for (int j = 0; j < nb; ++j) {
    if (used[static_cast<size_t>(j)]) continue;
    int tag = tools[j], err = 0;
    DELENT(&tag, &err);
    // A failed delete is logged but does not change the returned code.
    if (err) progress_error("Delete error %d for solid %d, %d of %d\n", err, tag, j + 1, nb);
  }
  return failed;
}

int intersect_body_sets_ps(int na, const int* targets, int nb, const int* tools,
                           std::vector<int>* out) {
  out->clear();
  body_set_clash clash;
  // Clamped because build_clash_matrix_ps sizes its arrays from these counts. With no tools the
  // matrix is empty and every target is deleted.
  clash.na = na > 0 ? na : 0;
  clash.a = targets;
  clash.nb = nb > 0 ? nb : 0;
  clash.b = tools;
  const int code = build_clash_matrix_ps(&clash);
  if (code != 0) return code;
  int failed = 0;
  for (int i = 0; i < clash.na; ++i) {
    std::vector<int> mine;
    for (int j = 0; j < clash.nb; ++j)
      if (clash.matrix[static_cast<size_t>(i * clash.nb + j)]) mine.push_back(j);
    if (mine.empty()) {
      delete_entity(targets[i]);  // its intersection is empty
      continue;
    }
    std::vector<int> use;
    for (int j : mine) use.push_back(tools[j]);
    if (clash.na >= 2) {
      std::vector<int> copies;
      if (copy_tools(use, &copies) != 0) {
        progress_error("Error in copy of body for intersect\n");
        return -1;
      }
      use = copies;
    } else {
      // Marked tools went into the boolean themselves; the closing loop deletes the others,
      // including originals that were only copied.
      for (int j : mine) clash.used_b[static_cast<size_t>(j)] = 1;
    }
    std::vector<int> res;
    const int r = intersect_bodies_retry_ps(targets[i], static_cast<int>(use.size()), use.data(), &res);
    if (r != 0) {
      failed = r;
    } else {
      append(out, res);
    }
  }
  for (int j = 0; j < clash.nb; ++j)
    if (!clash.used_b[static_cast<size_t>(j)]) delete_entity(tools[j]);
  return failed;
}

int split_bodies_by_surface_ps(int op, int tool, gco_block* block, int gco_id, int n,
                               const int* targets, std::vector<int>* out) {
  out->clear();
  for (int i = 0; i < n; ++i) {
    // The last target gets the tool itself and earlier ones get copies: with three targets hit,
    // two copies are made and no tool is left over.
    const bool last = i == n - 1;
    std::vector<int> c;
    // A clash query the kernel refuses (a sheet it cannot test) leaves the split to decide.
    const int q = clashing_tools(targets[i], tool, &c);
    if (q == 0 && c.empty()) {
      out->push_back(targets[i]);
      // The tool was being kept for this target, which does not need it.
      if (last) delete_entity(tool);
      continue;
    }
    int cutter = tool;
    if (!last) {
      int err = 0;
      COPYEN(&tool, &cutter, &err);
      if (err) {
        progress_error("Error %d in copy of body for split\n", err);
        out->clear();
        return err;
      }
    }
    std::vector<int> res;
    const int r = split_body_by_surface_retry_ps(op, cutter, block, gco_id, targets[i], &res);
    if (r != 0) {
      out->clear();
      return r;
    }
    append(out, res);
  }
  return 0;
}

int split_bodies_by_plane_ps(int op, int plane, int n, const int* targets,
                             std::vector<int>* out) {
  out->clear();
  if (op != SPLIT_KEEP_FRONT && op != SPLIT_KEEP_BACK) return -1;
  return split_bodies_by_plane_retry_ps(op, plane, n, targets, out);
}
