#pragma once
// The NX objects a PMI annotation is associated with, through NX Open: PMI objects of the
// display part with their display instances, datums and feature control frames; occurrences
// replaced by their prototypes, or with unique_occ grouped under their part occurrences.

#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/uf_types.h"

// [out] count, tags (new[], room for twice the objects; the caller frees it; null when there
// are none), occurrences (added to): the tags of the objects of `assoc`, in order, an
// occurrence by its prototype; with unique_occ, objects inside a part occurrence follow the
// direct ones, grouped as the occurrence's tag then their prototypes, and an associated part
// occurrence stands alone as a group of its own. May throw NXOpen::NXException.
void list_pmi_assoc_objects(NXOpen::Annotations::AssociatedObject* assoc, int* count, tag_t** tags,
                            int* occurrences);

// Appends tag `t` to the list (count, tags as list_pmi_assoc_objects gives them; remade one
// longer, started when there is none). 0, or -1 when it cannot be grown: the list stays.
int append_pmi_assoc_tag(int* count, tag_t** tags, tag_t t);

// The datum and feature-control-frame walks of read_tag_pmi_assoc_object, and the
// associative origin a frame adds (dim2_pmi_assoc_gdt.cpp): when annotation
// `tag` is one of the first 1000 datums (frames) of part `display`, its list as
// list_pmi_assoc_objects gives it (a frame's with its associative origin appended) and 1;
// else 0. May throw NXOpen::NXException.
int read_datum_pmi_assoc(NXOpen::Part* display, tag_t tag, int* count, tag_t** tags, int* occurrences);
int read_fcf_pmi_assoc(NXOpen::Part* display, tag_t tag, int* count, tag_t** tags, int* occurrences);
// When annotation `a` has an associative origin whose object is set, appends that object's
// tag (append_pmi_assoc_tag). 1 when appended, 0 otherwise, -1 when the list cannot be grown.
// May throw NXOpen::NXException.
int append_pmi_assoc_origin(NXOpen::Annotations::Annotation* a, int* count, tag_t** tags);
