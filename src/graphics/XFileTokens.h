#pragma once
// The tokens of an X file body, the same for the text and the binary form.
// Separators (';' and ',') carry no meaning once the data is flattened and are
// dropped here. Binary integer and float lists come out one Number at a time,
// so a list is never copied. Every read is checked against the end of the
// input; a malformed token yields Error and the stream stays there.
#include <cstddef>
#include <cstdint>
#include <string>

enum class XToken {
    End,         // the input is used up between tokens
    Error,       // malformed or truncated token
    Name,        // an identifier (type or object name)
    String,      // a quoted string value
    Number,      // an integer or floating-point value
    Guid,        // <...> in text, a 16-byte record in binary
    OpenBrace,
    CloseBrace,
    Template,    // the keyword that starts a template declaration
    Other,       // brackets, dots, parentheses, primitive type keywords
};

class XFileTokens {
public:
    // body: the bytes after the 16-byte header (already inflated when the file
    // was compressed). doubles: binary floats are 64-bit.
    XFileTokens(const std::uint8_t* body, std::size_t size, bool binary, bool doubles);

    XToken Next();

    // Of the last Name or String token; for a text Number, the word as written,
    // which is how an object name made of digits arrives.
    const std::string& Text() const { return text; }
    // Of the last Number token.
    double Value() const { return value; }
    // Bytes not yet consumed (the part of a binary list still pending included).
    std::size_t Remaining() const { return static_cast<std::size_t>(end - cursor); }

private:
    XToken NextText();
    XToken NextBinary();
    bool ReadU16(std::uint16_t* out);
    bool ReadU32(std::uint32_t* out);
    bool Skip(std::size_t count);
    XToken ListItem();

    const std::uint8_t* cursor;
    const std::uint8_t* end;
    bool binary;
    bool doubles;
    std::string text;
    double value = 0;
    // Items left in the binary list being read, and whether it holds floats.
    std::uint32_t listLeft = 0;
    bool listFloats = false;
    bool failed = false;
};
