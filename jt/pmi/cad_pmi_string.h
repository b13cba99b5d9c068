#pragma once
// The PMI fidelity text ("CAD_PMI_STRING"): one line that states an annotation's kind and
// its text content in a fixed form, for comparing the JT file with the source model.
// Separators: "\w" between sub-texts (and before the first), "\n" a change of line (and
// between two tolerance lines), "\u" around stacked tolerances. getCadPmiString itself is
// declared with the other writers (jt_pmi_writers.h).

#include "gco/block.h"

class JtkString;

// Each appends to text the content of dimension2 gco_id as its kind shows it; nothing for
// an id that names no dimension2.
// The sub-texts, "\w" between them and "\n" where the line number moves on.
void appendPlainText(gco_block* block, int gco_id, JtkString& text);
// "\w" and the low byte of every code of every sub-text, no separators.
void appendDatumText(gco_block* block, int gco_id, JtkString& text);
// "\w", the symbol codes (above 127; 130 after the value) and the value, then the two
// tolerance texts, stacked between "\u" or side by side.
void appendDimensionText(gco_block* block, int gco_id, JtkString& text);
// "SRF", "MRR" / "NMR" / "APA" by the sub_type's last digit, "A" / "N" by its tens.
void appendSurfaceFinishCode(gco_block* block, int gco_id, JtkString& text);
// "WLD".
void appendWeldCode(gco_block* block, int gco_id, JtkString& text);
