#pragma once
// Numbers of NX parameter texts. NX gives feature dimensions as expression texts
// ("p3=25.4", "2*len", "12.5"); the feature readers need their values.

// The value of a parameter text, in the part's units: 0.0 for a null or empty text (no NX
// call); else the value of the display part's first expression whose whole text
// ("name=formula") equals it, else of the first whose formula (after its last "=") equals
// it, else the decimal number at the start of the text after its last "=" (the whole text
// when it has none), 0.0 when there is none. The display part's expressions are asked once
// per display part and kept until the display part changes or the cache is cleared. The
// text is not changed or kept. Debug lines "<FEAT> - ..." throughout.
double evaluate_parameter_expression(const char* text);

// Empties the expression cache (its part, tags and texts), so the next evaluation asks NX
// again: a read after the user edited an expression in the session sees the edit. Called
// at the start of every read leg (reset_ug_read_state).
void clear_parameter_expressions();
