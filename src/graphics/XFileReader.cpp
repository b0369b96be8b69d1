/*
 * Reads an X file held in memory into a tree of data objects. ReadXFile checks the 16-byte header,
 * inflates the body if the format field calls for it, and hands the tokenizer to a
 * recursive-descent Parser. The parser pulls one token at a time and never steps back, so each
 * method begins just after the token that selected it. Failure anywhere is passed up as false, and
 * ReadXFile then empties the result.
 */
#include "graphics/XFileReader.h"

#include <zlib.h>

#include <cstring>

#include "graphics/XFileTokens.h"

namespace {
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kDeflateWindow = 32768;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Compares exactly four bytes, so both the field and the text must have at least that many.
bool HeaderField(const std::uint8_t* p, const char* text) { return std::memcmp(p, text, 4) == 0; }

bool InflateBlock(const std::uint8_t* data, std::size_t size, const std::uint8_t* dictionary,
                  std::size_t dictionarySize, std::uint8_t* out, std::size_t outSize) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data, without a zlib header or
    // checksum, and a window of 2^15 bytes.
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    bool ok = true;
    if (dictionarySize != 0) {
        // Only the last window of the previous block can be referred to.
        const std::size_t used = dictionarySize < kDeflateWindow ? dictionarySize : kDeflateWindow;
        // A previous block of 40000 bytes supplies its last 32768, starting at offset 7232.
        ok = inflateSetDictionary(&stream, dictionary + dictionarySize - used, static_cast<uInt>(used)) == Z_OK;
    }
    if (ok) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(outSize);
        // Z_FINISH fits because the whole input and room for the whole output are given in this
        // single call.
        const int result = inflate(&stream, Z_FINISH);
        // Some writers may leave the last deflate block open; such a block
        // still has to use all its input for exactly the announced size.
        const bool open = (result == Z_OK || result == Z_BUF_ERROR) && stream.avail_in == 0;
        // The size must match exactly: a stream that ends early is rejected even if zlib reports a
        // proper end.
        ok = (result == Z_STREAM_END || open) && stream.total_out == outSize;
    }
    // Reached on success and failure alike once inflateInit2 has succeeded, so zlib's state is
    // freed.
    inflateEnd(&stream);
    return ok;
}

class Parser {
public:
    explicit Parser(XFileTokens& tokens) : tokens(tokens) {}

    bool File(std::vector<XFileObject>* objects) {
        for (;;) {
            const XToken token = tokens.Next();
            if (token == XToken::End) return true;
            if (token == XToken::Template) {
                if (!SkipTemplate()) return false;
            } else if (token == XToken::Name) {
                objects->emplace_back();
                // The object is built in place inside the vector. The pointer stays valid because
                // nested objects go into the object's own children, not into this list.
                if (!Object(&objects->back(), 1)) return false;
            } else {
                return false;
            }
        }
    }

private:
    // Declarations hold no braces of their own beyond the outer pair, but
    // counting them costs nothing and keeps the skip honest.
    bool SkipTemplate() {
        int depth = 0;
        for (;;) {
            const XToken token = tokens.Next();
            if (token == XToken::End || token == XToken::Error) return false;
            if (token == XToken::OpenBrace) {
                if (++depth > XFileLimits::kMaxDepth) return false;
            } else if (token == XToken::CloseBrace) {
                // Catches a closing brace that comes before the opening one.
                if (--depth < 0) return false;
                if (depth == 0) return true;
            } else if (depth == 0 && token != XToken::Name) {
                return false;
            }
        }
    }

    // The type name has been read; the object name, if any, and the body follow.
    bool Object(XFileObject* object, int depth) {
        // Depth starts at 1, so 64 nested levels pass and the 65th fails. The object count runs
        // over the whole file, not per parent.
        if (depth > XFileLimits::kMaxDepth || ++objectCount > XFileLimits::kMaxObjects) return false;
        object->type = tokens.Text();
        XToken token = tokens.Next();
        // A text name made up of digits, such as 12, arrives as a Number, and Text still holds its
        // spelling. In binary files a number leaves Text empty, and so the name too.
        if (token == XToken::Name || token == XToken::Number) {
            object->name = tokens.Text();
            token = tokens.Next();
        }
        if (token != XToken::OpenBrace) return false;
        for (;;) {
            token = tokens.Next();
            switch (token) {
            case XToken::Number:
                object->numbers.push_back(tokens.Value());
                break;
            case XToken::String:
                ++object->strings;
                break;
            case XToken::Guid:
                break;
            // An object's body has already been opened, so a bare brace here can only start a
            // reference.
            case XToken::OpenBrace:
                if (!Reference()) return false;
                break;
            case XToken::Name:
                object->children.emplace_back();
                // A name inside a body is the type of a nested object. The recursion returns after
                // that object's closing brace, and this body goes on from there.
                if (!Object(&object->children.back(), depth + 1)) return false;
                break;
            case XToken::CloseBrace:
                return true;
            // The end of the input lands here as well, so an unclosed object is an error.
            default:
                return false;
            }
        }
    }

    bool Reference() {
        for (;;) {
            const XToken token = tokens.Next();
            if (token == XToken::CloseBrace) return true;
            if (token != XToken::Name && token != XToken::Guid && token != XToken::Number) return false;
        }
    }

    XFileTokens& tokens;
    std::size_t objectCount = 0;
};
}  // namespace

bool InflateXFileBody(const std::uint8_t* body, std::size_t size, std::vector<std::uint8_t>* out) {
    out->clear();
    // The total size comes first in the files we know; tolerate its absence.
    std::size_t position = 0;
    std::size_t previous = 0;  // where the previous block's output begins
    // With a leading 4-byte total, the first block's two sizes fill bytes 4 to 7 and its CK mark
    // sits at 8. Without one, the mark sits at 4. The total itself is not compared with the
    // result.
    if (size >= 10 && body[8] == 'C' && body[9] == 'K') position = 4;
    while (position < size) {
        // A block needs at least two sizes and its mark, six bytes in all; a shorter tail is an
        // error.
        if (size - position < 6) return false;
        const std::size_t plain = U16(body + position);
        const std::size_t packed = U16(body + position + 2);
        position += 4;
        // The packed size includes the two mark bytes, so packed = 100 means 98 bytes of deflate
        // data.
        if (plain == 0 || packed < 2 || packed > size - position) return false;
        if (body[position] != 'C' || body[position + 1] != 'K') return false;
        if (out->size() + plain > XFileLimits::kMaxInflated) return false;
        const std::size_t start = out->size();
        out->resize(start + plain);
        // The pointers are taken after resize, which may have moved the buffer. For the first
        // block start and previous are both 0, so it gets no dictionary.
        if (!InflateBlock(body + position + 2, packed - 2, out->data() + previous, start - previous,
                          out->data() + start, plain))
            return false;
        previous = start;
        position += packed;
    }
    return true;
}

bool ReadXFile(const std::uint8_t* bytes, std::size_t size, std::vector<XFileObject>* objects) {
    objects->clear();
    if (bytes == nullptr || size < kHeaderSize) return false;
    if (!HeaderField(bytes, "xof ")) return false;
    if (!HeaderField(bytes + 4, "0302") && !HeaderField(bytes + 4, "0303")) return false;
    const std::uint8_t* format = bytes + 8;
    const bool text = HeaderField(format, "txt ") || HeaderField(format, "tzip");
    const bool binary = HeaderField(format, "bin ") || HeaderField(format, "bzip");
    if (!text && !binary) return false;
    const bool zipped = HeaderField(format, "tzip") || HeaderField(format, "bzip");
    const bool doubles = HeaderField(bytes + 12, "0064");
    if (!doubles && !HeaderField(bytes + 12, "0032")) return false;

    const std::uint8_t* body = bytes + kHeaderSize;
    std::size_t bodySize = size - kHeaderSize;
    // Declared outside the branch because the tokenizer reads straight from this buffer until
    // parsing ends.
    std::vector<std::uint8_t> inflated;
    if (zipped) {
        if (!InflateXFileBody(body, bodySize, &inflated)) return false;
        body = inflated.data();
        bodySize = inflated.size();
    }
    XFileTokens tokens(body, bodySize, binary, doubles);
    Parser parser(tokens);
    if (!parser.File(objects)) {
        // Drops the objects finished before the error, so the caller never gets a partial tree.
        objects->clear();
        return false;
    }
    return true;
}
