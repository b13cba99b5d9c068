#pragma once
// GCO text entities (type 4) as NX drafting notes: lines grouped into notes of at most 100
// lines and 600 characters (Kanji texts: 1300 bytes, written from JIS row and cell codes),
// placed in a temporary coordinate system of the text's plane.

#include "dbio/src/UG/session/ug_entity_dispatch.h"

// wr_text_ug, the dispatch's text writer: the text of call.gco_id
// as one note per chunk of lines, named by its TAG with "#n". [out] tag: the last note. 0
// when done (also without a line array: a warning, no note); -1 on failure (error line,
// the run's error flag), the WCS given back and the temporary coordinate system deleted.
// The record is not changed (a Kanji text is converted in a copy).

int wr_text_ug(const ug_entity_call& call, tag_t* tag);
