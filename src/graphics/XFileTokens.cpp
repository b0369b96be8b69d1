/*
 * Splits the body of an X file, text or binary, into one common stream of tokens, so the parser
 * needn't know the encoding. Next picks the reader for the encoding and leaves a token's content
 * in text or value until a later call overwrites it. Commas and semicolons are dropped in both
 * encodings. Binary number lists are unrolled: NextBinary notes the length and ListItem then
 * yields one Number per call. The first error is remembered, and every later call repeats it.
 */
#include "graphics/XFileTokens.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {
// Binary token identifiers.
constexpr std::uint16_t kName = 1;
constexpr std::uint16_t kString = 2;
constexpr std::uint16_t kInteger = 3;
constexpr std::uint16_t kGuid = 5;
constexpr std::uint16_t kIntegerList = 6;
constexpr std::uint16_t kFloatList = 7;
constexpr std::uint16_t kOpenBrace = 10;
constexpr std::uint16_t kCloseBrace = 11;
constexpr std::uint16_t kComma = 19;
constexpr std::uint16_t kSemicolon = 20;
constexpr std::uint16_t kTemplate = 31;

// Treats all control characters, including a zero byte, as space.
bool IsSpace(std::uint8_t c) { return c <= ' '; }

bool IsDelimiter(std::uint8_t c) {
    return IsSpace(c) || std::strchr("{}[]();,<>\"#", c) != nullptr;
}

// A word is a number only when all of it is one; names such as "inf" or
// "e1" stay names because a number must start with a digit, sign or point.
bool ParseNumber(const std::string& word, double* out) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first == last) return false;
    const char lead = *first;
    if (!(lead == '-' || lead == '+' || lead == '.' || (lead >= '0' && lead <= '9'))) return false;
    // from_chars does not accept a leading plus, so it is stepped over.
    if (lead == '+') ++first;
    double parsed = 0;
    const std::from_chars_result r = std::from_chars(first, last, parsed);
    // The whole word must be used up: 1.5 is a number, while 01_bg stops at the underscore and
    // stays a name.
    if (r.ptr != last) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Still a number, just not a double: strtod gives the infinity or
        // zero it rounds to.
        parsed = std::strtod(std::string(first, last).c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return false;
    }
    *out = parsed;
    return true;
}
}  // namespace

// The body is borrowed and must outlive the tokenizer.
XFileTokens::XFileTokens(const std::uint8_t* body, std::size_t size, bool binary, bool doubles)
    : cursor(body), end(body + size), binary(binary), doubles(doubles) {}

XToken XFileTokens::Next() {
    // After an error the cursor may stand in the middle of a token, so reading on would give
    // meaningless tokens.
    if (failed) return XToken::Error;
    const XToken token = binary ? NextBinary() : NextText();
    if (token == XToken::Error) failed = true;
    return token;
}

XToken XFileTokens::NextText() {
    for (;;) {
        while (cursor != end && IsSpace(*cursor)) ++cursor;
        if (cursor == end) return XToken::End;
        const std::uint8_t c = *cursor;
        // The distance is checked first so that a slash as the last byte doesn't read past the
        // end.
        const bool slashes = c == '/' && end - cursor >= 2 && cursor[1] == '/';
        if (c == '#' || slashes) {
            while (cursor != end && *cursor != '\n') ++cursor;
            // The newline stays in place and is skipped as space on the next round.
            continue;
        }
        // Separators carry no meaning here: "1;2;,3" reads as three numbers in a row.
        if (c == ';' || c == ',') {
            ++cursor;
            continue;
        }
        if (c == '{' || c == '}') {
            ++cursor;
            return c == '{' ? XToken::OpenBrace : XToken::CloseBrace;
        }
        if (c == '"' || c == '<') {
            const std::uint8_t close = c == '"' ? '"' : '>';
            // The search runs to the end of the input, across lines, and knows no escapes: the
            // first closing mark ends the value. Without one, the token is an error.
            const void* found = std::memchr(cursor + 1, close, static_cast<std::size_t>(end - cursor - 1));
            if (found == nullptr) return XToken::Error;
            const auto* stop = static_cast<const std::uint8_t*>(found);
            text.assign(reinterpret_cast<const char*>(cursor + 1), static_cast<std::size_t>(stop - cursor - 1));
            cursor = stop + 1;
            return c == '"' ? XToken::String : XToken::Guid;
        }
        // What can still get here is a square bracket, a parenthesis or a stray closing angle
        // bracket.
        if (IsDelimiter(c)) {
            ++cursor;
            return XToken::Other;
        }
        const std::uint8_t* start = cursor;
        // A double slash ends the word because it starts a comment, but a single one belongs to
        // it, as in a/b. The first character has passed the tests above, so the word is never
        // empty and the cursor always advances.
        while (cursor != end && !IsDelimiter(*cursor) && !(*cursor == '/' && end - cursor >= 2 && cursor[1] == '/'))
            ++cursor;
        text.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(cursor - start));
        if (text == "template") return XToken::Template;
        // text keeps the spelling even for a number, which lets the parser accept a number as an
        // object's name.
        return ParseNumber(text, &value) ? XToken::Number : XToken::Name;
    }
}

// Low byte first, joined from single bytes, so neither alignment nor the host's byte order
// matters. When too few bytes remain the cursor doesn't move; ReadU32 works the same way.
bool XFileTokens::ReadU16(std::uint16_t* out) {
    if (end - cursor < 2) return false;
    *out = static_cast<std::uint16_t>(cursor[0] | (cursor[1] << 8));
    cursor += 2;
    return true;
}

bool XFileTokens::ReadU32(std::uint32_t* out) {
    if (end - cursor < 4) return false;
    *out = static_cast<std::uint32_t>(cursor[0]) | (static_cast<std::uint32_t>(cursor[1]) << 8) |
           (static_cast<std::uint32_t>(cursor[2]) << 16) | (static_cast<std::uint32_t>(cursor[3]) << 24);
    cursor += 4;
    return true;
}

bool XFileTokens::Skip(std::size_t count) {
    if (static_cast<std::size_t>(end - cursor) < count) return false;
    cursor += count;
    return true;
}

// Call only with listLeft above zero. No bounds are checked here, because NextBinary compared the
// full list with the remaining input.
XToken XFileTokens::ListItem() {
    --listLeft;
    // Clears the previous token's text, so that it can't be mistaken for this number's spelling.
    text.clear();
    if (!listFloats) {
        std::uint32_t item = 0;
        ReadU32(&item);  // the list's length was checked when it began
        value = item;
        return XToken::Number;
    }
    if (doubles) {
        double item;
        // Copied rather than read through a pointer, since the cursor can stand at any alignment.
        std::memcpy(&item, cursor, sizeof item);
        cursor += sizeof item;
        value = item;
    } else {
        float item;
        std::memcpy(&item, cursor, sizeof item);
        cursor += sizeof item;
        value = item;
    }
    return XToken::Number;
}

XToken XFileTokens::NextBinary() {
    for (;;) {
        // An open list comes before anything else: its items have no token identifiers, so reading
        // one here would misread data.
        if (listLeft != 0) return ListItem();
        if (cursor == end) return XToken::End;
        std::uint16_t token = 0;
        // A single byte left over at the end is an error, not a quiet end.
        if (!ReadU16(&token)) return XToken::Error;
        switch (token) {
        case kName:
        case kString: {
            std::uint32_t count = 0;
            // The count is checked before assign, which would otherwise read beyond the body.
            if (!ReadU32(&count) || count > Remaining()) return XToken::Error;
            text.assign(reinterpret_cast<const char*>(cursor), count);
            cursor += count;
            if (token == kName) return XToken::Name;
            // A string carries its own terminator; writers differ on whether
            // it is a 16- or 32-bit field, and a zero token never occurs.
            std::uint16_t terminator = 0;
            const std::uint8_t* mark = cursor;
            // Other input is not an error: the terminator is optional, and the cursor goes back to
            // just after the characters.
            if (ReadU16(&terminator) && (terminator == kComma || terminator == kSemicolon)) {
                mark = cursor;
                // Tries the next two bytes as the upper half of a 32-bit terminator. 20 followed
                // by 0 takes all four bytes; 20 followed by 10 keeps only the first two, and the
                // 10 is read next as an opening brace.
                if (!ReadU16(&terminator) || terminator != 0) cursor = mark;
            } else {
                cursor = mark;
            }
            return XToken::String;
        }
        case kInteger: {
            std::uint32_t item = 0;
            if (!ReadU32(&item)) return XToken::Error;
            text.clear();
            // Integers are unsigned: 0xFFFFFFFF becomes 4294967295, not -1.
            value = item;
            return XToken::Number;
        }
        case kGuid:
            // The sixteen bytes are skipped undecoded, so unlike in text files, text doesn't hold
            // this identifier.
            return Skip(16) ? XToken::Guid : XToken::Error;
        case kIntegerList:
        case kFloatList: {
            std::uint32_t count = 0;
            if (!ReadU32(&count)) return XToken::Error;
            const std::size_t itemSize = token == kIntegerList ? 4 : (doubles ? 8 : 4);
            // Divides instead of multiplying, so a huge count cannot overflow. With 20 bytes left,
            // 2 doubles pass and 3 fail.
            if (count > Remaining() / itemSize) return XToken::Error;
            listLeft = count;
            listFloats = token == kFloatList;
            // Loops round to deliver the first item; an empty list yields no token and the next
            // identifier is read.
            continue;
        }
        case kOpenBrace:
            return XToken::OpenBrace;
        case kCloseBrace:
            return XToken::CloseBrace;
        case kComma:
        case kSemicolon:
            continue;
        case kTemplate:
            return XToken::Template;
        default:
            // Punctuation of template declarations (12-18) and the primitive
            // type keywords (40-52).
            if ((token >= 12 && token <= 18) || (token >= 40 && token <= 52)) return XToken::Other;
            return XToken::Error;
        }
    }
}
