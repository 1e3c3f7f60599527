// The split of a command line into arguments, as the C run time splits it into __argv: pure,
// so that the shipped programs' run time and the native tests share it.
#pragma once

// Copies the next argument of *line into *out, zero-terminated, and moves both past it; false
// at the end of the line. Blanks and tabs separate arguments; double quotes group; 2n
// backslashes before a quote give n and the quote groups; 2n+1 give n and a literal quote;
// inside quotes, two quotes in a row give one literal quote and the quotes go on ("A""B" gives
// A"B), as the run time of Visual C++ 2008 and later does. Other backslashes are kept. *out
// needs room for the argument's text and its zero: never more than the line's length plus 1.
bool NextArgument(const char** line, char** out);
