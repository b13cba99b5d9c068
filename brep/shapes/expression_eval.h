#pragma once
// Values of procedure-file shape parameters: one small arithmetic expression per call,
// such as "2*r+1", "sqrt(_width)" or "(x=2)*x".
//
// Grammar, lowest precedence first (left-associative): assignment (name '=' sum), sum
// (+ -), product (* / %), power (one '^' only), unary (one sign), primary (parentheses,
// number, function call, variable, constant "pi" or "e", '_name' for the environment
// variable NAME, matched without regard to case). "**" means '^'; "--" and "++" mean '+',
// "+-" and "-+" mean '-'. Letters are taken in lower case; numbers have no exponent form
// (1e5 is 1 followed by a name); what follows the first complete expression is ignored.
// sin, cos and tan take degrees; asin, acos and atan return radians.
//
// Every call has its own evaluator state (50 scratch variables, cleared at the start), so
// calls never see each other's variables. Names keep their first 15 characters, number
// tokens their first 31 (the value is converted from the whole run of digits and dots).
//
// Status codes: 0 success; 1 a character outside the token alphabet, a token that cannot
// start an operand, or operands nested more than 200 deep (parentheses, calls); 2 '(' without ')'; 3 '/' or '%' by 0; 4 unknown name or unset '_'
// environment variable; 5 all 50 variables in use; 6 unknown function; 7 wrong argument
// count; 8 empty parentheses or argument; 9 empty expression (or no text); 10 sqrt of a
// value not above 0; -1 no memory (value 0).

// [in] text, a NUL-terminated expression; null counts as empty (status 9). [out] *status
// (may be null). Returns the value; after an error, the part of the expression combined so
// far (0 when no operand was read: 2*3+4/0 gives 6 with status 3). With QVL_DEBUG set, the
// input, its rewritten form and the outcome go to the debug printer.
double evaluate_expression(const char* text, int* status);
