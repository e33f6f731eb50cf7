#pragma once
// Where the lexers get their characters. Both lexers read one source through one position:
// each takes the next characters when its own look-ahead needs them, and a character one
// lexer has taken is never seen by the other. Pass 2 rewinds the source.

#include <antlr/InputBuffer.hpp>

#include <string>

class char_source {
 public:
  virtual ~char_source() = default;
  // The next byte (0 to 255), or -1 at the end of the input and on every call after it.
  virtual int next() = 0;
  // Back to the first character.
  virtual void rewind() = 0;
};

// The whole preprocessed text in memory (source_reader.hpp), as tarncomp reads it.
class text_source : public char_source {
 public:
  explicit text_source(std::string text) : text_(std::move(text)) {}
  int next() override {
    if (position_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[position_++]);
  }
  void rewind() override { position_ = 0; }

 private:
  std::string text_;
  std::string::size_type position_ = 0;
};

// One lexer's character buffer on a shared source: the run time's buffer with its marks,
// rewinds and queue unchanged, except that look-ahead takes the characters it lacks straight
// from the source, and a character already in the queue costs no call beyond LA itself.
class source_char_buffer : public antlr::InputBuffer {
 public:
  explicit source_char_buffer(char_source& source) : source_(source) {}

  int getChar() override { return source_.next(); }
  int LA(unsigned int i) final {
    const unsigned int at = markerOffset + i - 1;
    if (numToConsume == 0 && at < queue.entries()) return queue.elementAt(at);
    fill(i);
    return queue.elementAt(at);
  }
  void fill(unsigned int amount) override;

  // Gives the characters this buffer has taken from the source but not consumed (its
  // look-ahead) to next, which reads them before whatever it takes from the source after
  // them; this buffer is left empty. For the lexer that takes over the shared source from
  // this one: next must have nothing unread of its own.
  void hand_over(source_char_buffer& next);

 private:
  char_source& source_;
};
