/*
 * Looks up values in the current part's table, reads the real-valued figure sub-records through
 * read_subrecord_reals, and resets list entries to their defaults. A failed read's own status is
 * handed on; -1 stands for too few values or a bad index.
 */
#include "dbio/src/rezur/read/rezur_uid_lookup.h"

#include "dbio/src/rezur/read/rezur_part_file.h"

int get_miptr_uid(int n) {
  const rezur_part* p = current_rezur_part();
  if (!p || p->uid_values.empty() || n < p->uid_first || n > p->uid_last) return -1;
  // Widened before subtracting, as a large n less a negative uid_first could overflow int.
  const long long k = static_cast<long long>(n) - p->uid_first;
  // The table holds what the file held; a last number beyond it finds nothing.
  if (k >= static_cast<long long>(p->uid_values.size())) return -1;
  return p->uid_values[static_cast<size_t>(k)];
}

int rd_rec160_reals_4x(int find, double* a, double* b, double* c, double* d) {
  int count = 0;
  std::vector<double> r;
  const int rc = read_subrecord_reals(find, 160, &count, r);
  if (rc != 0 || r.size() < 4) return rc != 0 ? rc : -1;
  if (a) *a = r[0];
  if (b) *b = r[1];
  if (c) *c = r[2];
  if (d) *d = r[3];
  return rc;
}

int rd_orient_rec_4x(int find, double m[9]) {
  if (!m) return -1;
  // k = 0, 4 and 8 are the diagonal, so m is a usable rotation even when the read fails.
  for (int k = 0; k < 9; ++k) m[k] = k % 4 == 0 ? 1.0 : 0.0;
  int count = 0;
  std::vector<double> r;
  const int rc = read_subrecord_reals(find, 224, &count, r);
  if (rc != 0) return rc;
  if (r.size() < 9) return -1;
  for (int k = 0; k < 9; ++k) m[k] = r[k];
  return 0;
}

int init_figure_instance(std::vector<figure_instance>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return -1;
  // This also empties tnodes, so clear_figure_tnode returns -1 for the entry until tnodes is
  // filled again.
  list[static_cast<size_t>(index)] = figure_instance{};
  return 0;
}

int clear_figure_tnode(std::vector<figure_instance>& list, int index, int tnode) {
  if (index < 0 || index >= static_cast<int>(list.size())) return -1;
  std::vector<figure_tnode>& t = list[static_cast<size_t>(index)].tnodes;
  if (tnode < 0 || tnode >= static_cast<int>(t.size())) return -1;
  t[static_cast<size_t>(tnode)] = figure_tnode{};
  return 0;
}
