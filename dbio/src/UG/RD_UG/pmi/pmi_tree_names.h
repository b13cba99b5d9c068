#pragma once
// PMI tree names: every dimension2 read from an NX PMI annotation gets the annotation's kind
// and its PMI's sequence number ("Datum Target A1 (4)", "Tabular Note") in its TAG.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/nxopen_core.h"

// Names the dimension2 among the first `count` slots of block (a slot's id is its NX tag)
// after the display part's PMI display instances and table sections, passing over the tags
// of `skip` (ascending, nskip of them). An NX exception ends the naming (names given stay;
// reported on standard output). The session's undo mark is taken back on every exit.
// Always 0. A PMI's sequence number here is its place in the part's PMI collection, from 1.
int get_pmi_instance_names(gco_block* block, int count, const tag_t* skip, int nskip);

// 1 when tag is in the ascending list (walked from its start, stopping at the first greater
// tag, compared unsigned), else 0.
int tag_in_sorted_list(tag_t tag, const tag_t* list, int count);

// The tree name of display instance `instance` (tag t) of a PMI with sequence number seq, by
// the first kind it is of; part is the display part, whose builders give a datum target's
// index and a region's type (null: index 0, "Region (%d)"). NX exceptions pass to the caller.
std::string pmi_tree_name(NXOpen::NXObject* instance, tag_t t, int seq, NXOpen::Part* part);

// The name with blank_pmi_numbers: what lies before the first "(" and after the first ")"
// when it holds both, else the name itself.
std::string blank_pmi_number(const std::string& name);
