#pragma once
// UTF-8 texts of PMI as unicode code points, for the JT PMI texts.

#include <vector>

#include "gco/records/dimension2.h"

// [out] code_points: the code points of the NUL-terminated UTF-8 text (16 bits each, as the
// stroke fonts take them), [out] count their number. 0, or -1 for a null text or a
// sequence cut short by the end of the text (error line; the points before it are kept).
int decodeUtf8(const char* text, int* count, std::vector<int>& code_points);

// The code points of sub-text sub_index of text text_index of the record: only for a UTF-8
// sub-text (font_id -2; otherwise count 0 and nothing); U+2265 and U+2264 become '>' '='
// and '<' '='. 0, or -1 when the sub-text has no characters or the indices name none.
int getSubTextCodePoints(const gco::dimension2* record, int text_index, int sub_index, int* count,
                         std::vector<int>& code_points);
