#pragma once
// Part-level NX data copied onto a design header or detail as attributes: the part's
// expressions, its layer categories, its GD&T tolerancing standard and its layer status.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int LAYER_CATEGORY_CODE = 20309;
constexpr int GDT_STANDARD_CODE = 120906;

// One text attribute (code 0, 'u') per expression "name=value" of the work part, named
// after the text before the first '=' (cut to 79 characters, blanks kept) and holding the
// text after it; a name already among the entity's code-0 attributes is skipped. The
// first group without expressions ends the reading. [out] count: attributes added while
// reading the last group. 0, or -1 after an NX exception (message on standard output;
// what was added stays).
int get_nx_part_expressions(gco_block* block, int gco_id, tag_t part, int* count);

// One integer attribute (code 20309, 'k', 256 values: 1 when layer i + 1 belongs) per
// layer category of the part, named after it. [out] count: attributes added. 0, or -1 when
// the attribute room cannot be had (nothing added).
int read_layer_categories(gco_block* block, int gco_id, tag_t part, int* count);

// "GDT_STANDARD" (120906, 'u'): 5303, 5301, 5302 for NX standards 1, 2, 3, nothing for
// another; not added again. 0, or -1 when NX cannot say the standard.
int add_gdt_standard_attr(tag_t part, gco_block* block, int gco_id);

// The part's layer mask (1 for layer status 1, 2 or 3) through add_part_laymask_attr; its
// result.
int add_layer_status_attr(gco_block* block, int gco_id, tag_t part);
