#pragma once
// The objects an annotation is attached to, as datum entries of its dimension2: NX's
// drafting associativity, or the PMI associations, by the read's pmi_assoc option.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Reads the associations of annotation `tag` into the record's datums (pmi_assoc -1: the
// drafting associativity, which replaces the earlier list when it keeps any record; 1 or 2:
// PMI associations appended; 0: none), at most pmi_assoc_limit of them. associative 'y'
// when the record ends with any datum. 0, or -1 when the datum list cannot be grown.
int dr_ug_dim2_associativity(tag_t tag, gco::dimension2* d);

// 1 for the NX object types of annotations (25, 26, 144, 151, 158, 165, 251), else 0.
int is_pmi_object_type(int type);

// [out] count, tags (allocated with new[]; the caller frees it; null when none), occurrences
// (added to): the NX objects the PMI annotation `tag` is associated with, from the first of
// the display part's PMI objects (by their display instances), datums and feature control
// frames that is it (dim2_pmi_assoc.cpp). NX Open faults are written to standard output.
// Always 0.
int read_tag_pmi_assoc_object(tag_t tag, int* count, tag_t** tags, int* occurrences);

// [out] n, parents (allocated with new[], the caller frees it): the parents of smart point
// `point`. 0, or non-zero when they cannot be asked.
int dr_ug_point_parents(tag_t point, int* n, tag_t** parents);
