#pragma once
// Small services that several REZUR readers share: an entity's unique identifier from the
// part's value table, the real-valued figure sub-records 160 and 224, and the initialisers
// of the figure reader's instance and tnode entries. All work on the current part and the
// open record of the record layer (rezur_part_file.h).

#include <string>
#include <vector>

// One tnode of a figure instance: seven values the figure reader fills, then its number.
struct figure_tnode {
  double values[7] = {0, 0, 0, 0, 0, 0, 0};
  int tnode = 0;
};

// One figure instance of the figure reader's list, in the reader's field order.
struct figure_instance {
  std::string name;
  int number = 0;
  double value_a = 0.0, value_b = 0.0;
  double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows
  double scale[3] = {1.0, 1.0, 1.0};
  int flag = 0;
  int tnode_count = 0;
  std::vector<figure_tnode> tnodes;
};

// The value-table entry of entity number n: the value at n - first when the current part
// has a value table and first <= n <= last, else -1.
int get_miptr_uid(int n);

// Sub-record 160 (find as read_subrecord_reals). [out] a, b, c, d: its first four reals.
// Returns the read's result; outputs untouched on failure or when it holds fewer than four.
int rd_rec160_reals_4x(int find, double* a, double* b, double* c, double* d);
// Sub-record 224. [out] m: the identity, then its first nine reals by rows when it holds
// nine. Returns the read's result (-1 also for fewer than nine reals, m the identity).
int rd_orient_rec_4x(int find, double m[9]);

// [in/out] list[index] becomes the empty entry (name "", numbers 0, identity, scales 1,
// no tnodes). 0, or -1 for an index outside the list (nothing changed).
int init_figure_instance(std::vector<figure_instance>& list, int index);
// [in/out] every field of tnode `tnode` of instance `index` becomes 0. 0, or -1 when either
// index lies outside its list (nothing changed).
int clear_figure_tnode(std::vector<figure_instance>& list, int index, int tnode);
