#pragma once
// Look-ahead checks of the two lexers' number rules, shared by TarnC and TarnBasic.

// Whether the digits at the scanner's position begin a float: one or more digits followed by
// ".", "e", "E", "f" or "F". It reads the characters LA(1) to the first one after the digits,
// exactly those that matching the digits and then that one character would read, so the
// character buffer (which both lexers fill from one stream) ends up where a trial match
// would leave it, and nothing is thrown for an integer.
template <class Scanner>
bool digits_begin_float(Scanner& scanner) {
  unsigned int i = 1;
  while (scanner.LA(i) >= '0' && scanner.LA(i) <= '9') ++i;
  if (i == 1) return false;
  const int after = scanner.LA(i);
  return after == '.' || after == 'e' || after == 'E' || after == 'f' || after == 'F';
}
