#pragma once
// Presentation of a dimension2 carried over to its JT PMI annotation, shared by the kind
// writers: units and decimal sign, leaders with their arrows, the outline around the text,
// the text's size, colour, weight, justification, origin and direction; the font name, the
// text of GCO character codes, the numeric value of a dimension text, the search for the
// entity a kind writer completes, and the built-in stroke font as drawn glyphs.
//
// Text-plane mapping: a point (x, y) of the text plane maps to M (x, y, z), M the orient
// matrix of text 0 (columns: the text's x and y directions and its normal), z text 0's
// origin z. Toolkit results are not tested.

#include <cstdint>
#include <string>
#include <vector>

namespace gco {
struct dimension2;
struct Gco_char_block2;
}
struct attributes;
class JtkPMIAnnotation;
class JtkPMIEntity;
class JtkPMIGenericEntity;
class JtkUnitHierarchy;

// The JT line thickness of a GCO line_density (1 0, 2 1, 3 2) and the JT line style of a
// GCO line_font (-1, 0, 8 0; 1 6; 2 5; 3 4; 4 7; 5 2; 6 1; 7 3); -1: none is set.
int pmiLineThickness(int line_density);
int pmiLineStyle(int line_font);

// Accountability id (the annotation's PMI id), decimal comma and PMI units from the first
// value block: "MM" 1, "IN" 2, else from the unit factor (25.4 2, 1000 0, 1 1; any other:
// error line, no units).
void setPMIUnits(const gco::dimension2* record, JtkPMIAnnotation* annotation);

// A JT leader for each leader line of the record (graphics of type 2, sub_type 0) but the
// last of two or more, whose length becomes leader 0's stub; terminators, colours, line
// and arrow styles from the lines and the terminator symbols; the attachment type and the
// stub direction.
void setPMILeaders(const gco::dimension2* record, JtkPMIAnnotation* annotation);

// The outline of the first text's frame by its type (none below 0 or from 20 on). texts is
// the record's text block list from the text in hand on, ntext the blocks it holds.
void setPMIOutline(const gco::Gco_char_block2* const* texts, int ntext, JtkPMIAnnotation* annotation);

// Aspect, height, line and space factors, colour, thickness, justification, origin and
// direction of the text from text 0 and its first sub-text and the extents attribute
// (444445) of attrs; with semantic_pmi also the visual frame and text height.
void setPMITextProperties(const gco::dimension2* record, const attributes* attrs, JtkPMIAnnotation* annotation);

// "0x00BBGGRR": the bytes of a packed GCO colour (red in bits 16-23), blue first.
std::string formatColourHex(int packed);

// The font name of sub-text 0 of text 0, or "blockfont" without one.
std::string getBlockFontName(const gco::dimension2* record);

// The NX text of each code in turn (codes whose conversion gives no text left out); empty
// when none converted.
std::string gcoCharsToText(const int32_t* codes, int count);

// The last PMI entity of the part whose PMI type is `type`, or null.
JtkPMIEntity* findLastPMIEntityOfType(JtkUnitHierarchy* part, int type);

// The value text of text `text_index` (-1: all texts), sub-text `sub_index` (-1: all):
// digits and the decimal sign (',' read as '.') up to the first other code, the codes 131
// and 150 and "S" before 131 passed over. A number ends with the codes or at 167-170, 173,
// 174, 175 or 188. One text asked for: its first sub-text looked at decides: a number
// ([out] is_number 1) or that sub-text's codes, a byte each (is_number 0). All texts: the
// number of the first text of text_type 1, else of text_type 0, else the first number
// (is_number untouched); "0.0" without one.
std::string getDimensionValueText(const gco::dimension2* record, int text_index, int sub_index, int* is_number);

// Draws glyph `code` (0-95) of built-in font `font` (1-9) at pen (pen_x, pen_y) with
// height H and width factor f: [in/out] ends gets the glyph's polyline ends as running
// point counts, coords its points (x, y), rotated by the entity's TEXT_ANGLE property when
// its ORIENTATION is VERTICAL or ANGLE and its ORIENTATION_REF neither VIEW nor SCREEN.
// [in/out] pen_x moves on by the glyph's largest x (1 for an empty glyph) + 0.2. 1, or 0
// for a code or font out of range (nothing changed).
int addStrokeFontGlyph(JtkPMIGenericEntity* entity, int code, int font, double* pen_x, double height,
                       std::vector<int>& ends, std::vector<double>& coords, double pen_y, double width_factor);
