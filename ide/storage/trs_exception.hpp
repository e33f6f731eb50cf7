#pragma once
// Errors of the key store. Every error the store or its file back end raises derives from
// TrsException, so a caller of Load, Merge or Save needs one handler.

#include <QString>

#include <stdexcept>

class TrsException : public std::runtime_error {
 public:
  // The store's own codes; the message is the code's prefix, a space and the text.
  enum Code {
    GetValue = 0,       // "TrsStorage get key value error:"
    Parser = 1,         // "TrsXMLData parser error:"
    SetValue = 2,       // "TrsStorage set key value error:"
    SearchPrepare = 3,  // "TrsSearch prepare search error:"
    Search = 4,         // "TrsSearch error:"
    RegData = 5,        // "TrsRegData error:"
    Library = 7,        // "Storage library error:" (any other code too)
    // Codes below 0 carry a message without prefix (conversion and file errors).
    Conversion = -1,
    File = -2,
  };

  TrsException(int code, const QString& text);

  int Code() const { return code_; }
  const QString& Text() const { return text_; }
  QString Message() const { return QString::fromUtf8(what()); }

  static QString Prefix(int code);

 protected:
  struct Raw {};
  TrsException(int code, const QString& message, Raw);

 private:
  int code_;
  QString text_;
};

// A text that is no number, date or time where one is wanted (the platform's conversion error).
class TrsConvertError : public TrsException {
 public:
  explicit TrsConvertError(const QString& message) : TrsException(Conversion, message, Raw{}) {}
};

// Sections nested deeper than the file reader takes: the whole load is refused, and the tree is
// left as it was before it.
class TrsNestingError : public TrsException {
 public:
  explicit TrsNestingError(const QString& text) : TrsException(Parser, text) {}
};

// A file that cannot be opened, created or written.
class TrsFileError : public TrsException {
 public:
  explicit TrsFileError(const QString& message) : TrsException(File, message, Raw{}) {}
};
