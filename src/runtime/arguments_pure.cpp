/*
 * Splits one argument off a command line by the C run time's rules, counting a run of backslashes
 * before deciding whether the quote after it is literal or switches quoting.
 */
#include "runtime/arguments_pure.h"

#include <cstddef>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool NextArgument(const char** line, char** out) {
  const char* in = *line;
  while (IsBlank(*in)) ++in;
  if (*in == '\0') return false;
  char* to = *out;
  bool quoted = false;
  while (*in != '\0' && (quoted || !IsBlank(*in))) {
    size_t slashes = 0;
    while (*in == '\\') ++slashes, ++in;
    if (*in == '"') {
      for (size_t i = 0; i < slashes / 2; ++i) *to++ = '\\';
      if (slashes % 2 == 1) {
        *to++ = '"';
      } else if (quoted && in[1] == '"') {
        *to++ = '"';  // "" inside quotes: one quote, still quoted
        ++in;
      } else {
        quoted = !quoted;
      }
      ++in;
    } else {
      for (size_t i = 0; i < slashes; ++i) *to++ = '\\';
      // The loop's test is repeated because the backslashes just copied may have been the last
      // characters before a blank or the line's end.
      if (*in != '\0' && (quoted || !IsBlank(*in))) *to++ = *in++;
    }
  }
  *to++ = '\0';
  *out = to;
  *line = in;
  return true;
}
