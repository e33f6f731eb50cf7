#pragma once
// Columns as an editor shows them: a character of UTF-8 text is one column however many
// bytes it takes. Both lexers ask here, for every byte they consume for real, whether the
// byte starts a column of its own. Bytes that are not valid UTF-8 at that point (a
// Windows-1252 "ä" followed by plain text, a cut or overlong sequence) stay one column each.

class character_columns {
 public:
  // byte_at(i) is the input byte i places ahead, 1 being the byte now consumed (0 to 255,
  // -1 at the end of the input). Answers false for the second and later bytes of a valid
  // multi-byte sequence: its one column was counted at its first byte.
  template <class ByteAt>
  bool takes_column(ByteAt byte_at) {
    const int c = byte_at(1);
    if (continuing_ > 0 && is_continuation(c)) {
      --continuing_;
      return false;
    }
    continuing_ = 0;
    const int length = sequence_length(c);
    if (length == 0) return true;
    // The second byte has a narrower range after some first bytes: no overlong forms, no
    // surrogates, nothing beyond U+10FFFF.
    const int second = byte_at(2);
    const int low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const int high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return true;
    for (int i = 3; i <= length; ++i)
      if (!is_continuation(byte_at(i))) return true;
    continuing_ = length - 1;
    return true;
  }

 private:
  static bool is_continuation(int c) { return c >= 0x80 && c <= 0xBF; }
  // The length of a UTF-8 sequence that c can start, 0 for a byte that starts none of
  // two or more bytes.
  static int sequence_length(int c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
  }

  int continuing_ = 0;  // continuation bytes of the current character still to consume
};
