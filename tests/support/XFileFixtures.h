/*
 * Turns a tree of objects built in a test into the bytes of an X file in one of five encodings.
 * The chained calls on Object collect items in order, and Encode hands the finished tree to the
 * text or the binary writer, each of which walks it recursively. Zipped works on the complete file
 * that either writer returns, keeping the 16-byte header readable and compressing the rest.
 * Numbers stay doubles in the tree and are narrowed only on writing, so a single description
 * serves all the encodings.
 */
#pragma once
// Small X files made in the tests: one description of the objects, written
// out as text, as binary with 32- or 64-bit floats, or compressed in blocks
// the way zip-form files are (raw deflate, "CK", each block using the
// previous block's output as its dictionary).
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xfixture {

// Declared early because an Item points to an Object while an Object holds Items by value.
struct Object;

// One piece of an object's body, in file order.
struct Item {
    // The kind decides which field below is read; the writers ignore the others.
    enum Kind { Integers, Floats, Text, Reference, Child } kind;
    // A double holds any 32-bit integer exactly, so counts and indices survive the trip.
    std::vector<double> values;    // Integers, Floats
    std::string text;              // Text, Reference
    // Copying an Item or its Object shares the child, so a change made through one copy shows in
    // the other.
    std::shared_ptr<Object> child;  // Child
};

struct Object {
    std::string type;
    std::string name;
    std::vector<Item> body;

    Object& Ints(std::vector<double> v) { return Add({Item::Integers, std::move(v), {}, nullptr}); }
    Object& Floats(std::vector<double> v) { return Add({Item::Floats, std::move(v), {}, nullptr}); }
    Object& Str(std::string s) { return Add({Item::Text, {}, std::move(s), nullptr}); }
    Object& Ref(std::string s) { return Add({Item::Reference, {}, std::move(s), nullptr}); }
    // Takes the child by value, so later changes to the caller's own variable do not reach the
    // tree.
    Object& With(Object o) { return Add({Item::Child, {}, {}, std::make_shared<Object>(std::move(o))}); }
    // Returns the object itself so that calls chain. On a temporary the reference lasts only to
    // the end of the full expression, so the result has to be copied out, as the builders below do
    // by returning by value.
    Object& Add(Item item) {
        body.push_back(std::move(item));
        return *this;
    }
};

using Vec3 = std::array<float, 3>;
using Face = std::vector<std::uint32_t>;

inline Object Frame(std::string name) { return Object{"Frame", std::move(name), {}}; }

inline Object Matrix(const std::array<float, 16>& m) {
    return Object{"FrameTransformMatrix", "", {}}.Floats(std::vector<double>(m.begin(), m.end()));
}

// The offsets sit in the last four values, elements 12 to 14, as for row vectors multiplied from
// the left.
inline Object Translation(float x, float y, float z) { return Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}); }

inline Object Mesh(std::string name, const std::vector<Vec3>& positions, const std::vector<Face>& faces) {
    Object mesh{"Mesh", std::move(name), {}};
    std::vector<double> xyz;
    for (const Vec3& p : positions) xyz.insert(xyz.end(), p.begin(), p.end());
    // The vertex count, all coordinates as one flat list, then the face count. Each face follows
    // as an item of its own.
    mesh.Ints({static_cast<double>(positions.size())}).Floats(xyz).Ints({static_cast<double>(faces.size())});
    for (const Face& f : faces) {
        // A face begins with its corner count: the triangle {0, 1, 2} becomes 3, 0, 1, 2.
        std::vector<double> face{static_cast<double>(f.size())};
        face.insert(face.end(), f.begin(), f.end());
        mesh.Ints(face);
    }
    return mesh;
}

inline Object Normals(const std::vector<Vec3>& normals) {
    std::vector<double> xyz;
    for (const Vec3& n : normals) xyz.insert(xyz.end(), n.begin(), n.end());
    // The closing 0 is the count of face entries, so no index lists follow it.
    return Object{"MeshNormals", "", {}}.Ints({static_cast<double>(normals.size())}).Floats(xyz).Ints({0});
}

inline Object TexCoords(const std::vector<std::array<float, 2>>& uv) {
    std::vector<double> flat;
    for (const auto& p : uv) flat.insert(flat.end(), p.begin(), p.end());
    return Object{"MeshTextureCoords", "", {}}.Ints({static_cast<double>(uv.size())}).Floats(flat);
}

// A material as exporters write it, with its texture file name nested.
inline Object Material() {
    // Eleven floats: four for the face colour, one for the power, three for the specular and three
    // for the emissive colour.
    return Object{"Material", "Skin", {}}
        .Floats({0.5, 0.25, 0.125, 1.0, 8.0, 0, 0, 0, 0, 0, 0})
        .With(Object{"TextureFilename", "", {}}.Str("skin.png"));
}

// ---- text ----

inline std::string Number(double v, bool integer) {
    char buffer[40];
    // Nine significant digits are enough to bring back any 32-bit float exactly.
    std::snprintf(buffer, sizeof buffer, integer ? "%.0f" : "%.9g", v);
    std::string s = buffer;
    // Keeps a whole-valued float from looking like an integer: 1 becomes 1.0, while 0.5 and 1e-05
    // stay as they are.
    if (!integer && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

inline void WriteText(const Object& o, std::string& out, int depth) {
    const std::string pad(static_cast<std::size_t>(depth) * 1, ' ');
    out += pad + o.type + (o.name.empty() ? "" : " " + o.name) + " {\n";
    for (const Item& item : o.body) {
        switch (item.kind) {
        case Item::Integers:
        case Item::Floats:
            out += pad + " ";
            // Commas go between values and one semicolon ends the item, so a triangle's line reads
            // 3,0,1,2; in the file.
            for (std::size_t i = 0; i < item.values.size(); ++i)
                out += (i ? "," : "") + Number(item.values[i], item.kind == Item::Integers);
            out += ";\n";
            break;
        case Item::Text:
            // The text is written without escaping, so it must not contain a double quote.
            out += pad + " \"" + item.text + "\";\n";
            break;
        case Item::Reference:
            out += pad + " { " + item.text + " }\n";
            break;
        case Item::Child:
            WriteText(*item.child, out, depth + 1);
            break;
        }
    }
    out += pad + "}\n";
}

// Gives a reader both comment styles, two template declarations and a Header object to get past
// before the test's own objects.
inline const char* kTextTemplates =
    "// exporters declare the templates they use\n"
    "template Vector {\n <3d82ab5e-62da-11cf-ab39-0020af71e433>\n FLOAT x;\n FLOAT y;\n FLOAT z;\n}\n"
    "template Mesh {\n <3d82ab44-62da-11cf-ab39-0020af71e433>\n DWORD nVertices;\n"
    " array Vector vertices[nVertices];\n DWORD nFaces;\n array MeshFace faces[nFaces];\n [...]\n}\n"
    "# a comment of the other kind\n"
    "Header {\n 1;\n 0;\n 1;\n}\n";

inline std::string TextFile(const std::vector<Object>& top, bool templates = true) {
    // The header is the first 16 characters. The newline after them already belongs to the body,
    // so Zipped compresses it with the rest.
    std::string out = "xof 0303txt 0032\n";
    if (templates) out += kTextTemplates;
    for (const Object& o : top) WriteText(o, out, 0);
    return out;
}

// ---- binary ----

enum Token : std::uint16_t {
    // Each code is written as 16 bits. Names, strings, integers, GUIDs and the two lists are
    // followed by data; the other codes stand alone.
    kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7, kOBrace = 10,
    kCBrace = 11, kOBracket = 14, kCBracket = 15, kDot = 18, kComma = 19, kSemicolon = 20, kTemplate = 31,
    kDword = 41, kFloat = 42, kArray = 52,
};

// Every call appends to out, so the order of calls is the order in the file. Set doubles before
// writing any objects, since Data consults it for each float.
struct BinaryWriter {
    bool doubles = false;
    std::string out;

    void U16(std::uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tok(Token t) { U16(t); }
    void Name(const std::string& s) {
        // A name is its token, a 32-bit length and the characters, with no terminator.
        Tok(kName);
        U32(static_cast<std::uint32_t>(s.size()));
        out += s;
    }
    void Guid() {
        Tok(kGuid);
        // The same 16 filler bytes serve for every template and reference, so GUIDs written here
        // do not tell them apart.
        out.append(16, '\x5A');
    }
    void Data(const Item& item) {
        if (item.kind == Item::Integers) {
            // A lone integer takes the single form with a semicolon, 8 bytes in all. Any other
            // number of values, including none, becomes a counted list without separators.
            if (item.values.size() == 1) {
                Tok(kInteger);
                // Values must lie between 0 and 4294967295, as converting a double outside that
                // range is undefined.
                U32(static_cast<std::uint32_t>(item.values[0]));
                Tok(kSemicolon);
                return;
            }
            Tok(kIntegerList);
            U32(static_cast<std::uint32_t>(item.values.size()));
            for (double v : item.values) U32(static_cast<std::uint32_t>(v));
            return;
        }
        // Floats have no single form here: even one value is written as a list of length 1. The
        // length counts values, not bytes, whichever width is used.
        Tok(kFloatList);
        U32(static_cast<std::uint32_t>(item.values.size()));
        for (double v : item.values) {
            // The width chosen here has to match the float size that BinaryFile puts in the
            // header, or a reader would step through the list wrongly.
            if (doubles) {
                char b[8];
                std::memcpy(b, &v, 8);
                out.append(b, 8);
            } else {
                const float f = static_cast<float>(v);
                char b[4];
                std::memcpy(b, &f, 4);
                out.append(b, 4);
            }
        }
    }
    void Write(const Object& o) {
        Name(o.type);
        // An unnamed object has one name token before its brace and a named one has two, the type
        // coming first.
        if (!o.name.empty()) Name(o.name);
        Tok(kOBrace);
        for (const Item& item : o.body) {
            switch (item.kind) {
            case Item::Integers:
            case Item::Floats:
                Data(item);
                break;
            case Item::Text:
                Tok(kString);
                U32(static_cast<std::uint32_t>(item.text.size()));
                out += item.text;
                // Stored as 14 00 00 00, two bytes longer than the semicolon token used elsewhere.
                U32(kSemicolon);  // the terminator as a 32-bit field
                break;
            case Item::Reference:
                Tok(kOBrace);
                Name(item.text);
                // A binary reference carries a GUID after the name, which the text form leaves
                // out.
                Guid();
                Tok(kCBrace);
                break;
            case Item::Child:
                // The child is written before the parent's closing brace, so nesting in the file
                // follows the tree.
                Write(*item.child);
                break;
            }
        }
        Tok(kCBrace);
    }
    // template Vector { <guid> FLOAT x; ... } and template Mesh with "[...]".
    void Templates() {
        // Shorter than the text declarations: Mesh lists only its vertices, and there is no Header
        // object.
        Tok(kTemplate);
        Name("Vector");
        Tok(kOBrace);
        Guid();
        for (const char* member : {"x", "y", "z"}) {
            Tok(kFloat);
            Name(member);
            Tok(kSemicolon);
        }
        Tok(kCBrace);
        Tok(kTemplate);
        Name("Mesh");
        Tok(kOBrace);
        Guid();
        Tok(kDword);
        Name("nVertices");
        Tok(kSemicolon);
        Tok(kArray);
        Name("Vector");
        Name("vertices");
        Tok(kOBracket);
        Name("nVertices");
        Tok(kCBracket);
        Tok(kSemicolon);
        Tok(kOBracket);
        Tok(kDot);
        Tok(kDot);
        Tok(kDot);
        Tok(kCBracket);
        Tok(kCBrace);
    }
};

inline std::string BinaryFile(const std::vector<Object>& top, bool doubles, bool templates = true) {
    BinaryWriter w;
    w.doubles = doubles;
    // Both headers are 16 characters, as Zipped expects. They differ in version as well as in
    // float size.
    w.out = doubles ? "xof 0303bin 0064" : "xof 0302bin 0032";
    if (templates) w.Templates();
    for (const Object& o : top) w.Write(o);
    return w.out;
}

// ---- compression ----

// Rewrites a text or binary file into its zip form, in blocks of blockSize
// uncompressed bytes.
inline std::string Zipped(const std::string& plain, std::size_t blockSize) {
    // The file must have at least 16 bytes; with fewer, taking the body below throws
    // std::out_of_range.
    std::string header = plain.substr(0, 16);
    // Only the format field at bytes 8 to 11 changes. The version before it and the float size
    // after it are kept.
    header.replace(8, 4, header.compare(8, 4, "txt ") == 0 ? "tzip" : "bzip");
    const std::string body = plain.substr(16);
    BinaryWriter w;
    w.out = header;
    // The size of the whole uncompressed file, with the 16 header bytes counted in, not just of
    // the body.
    w.U32(static_cast<std::uint32_t>(plain.size()));
    // blockSize must not be 0, or start would never advance, and must fit the 16-bit size fields
    // below. The last block may be short: a 200-byte body in blocks of 96 gives 96, 96 and 8.
    for (std::size_t start = 0; start < body.size(); start += blockSize) {
        const std::string block = body.substr(start, blockSize);
        z_stream z{};
        // Negative window bits select raw deflate without a zlib header or checksum. Each block
        // gets a new stream, so it ends with its own final marker.
        if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
        if (start != 0) {
            // The dictionary has to be set before the first deflate call. Every block but the last
            // is full, so the previous one begins exactly blockSize bytes back.
            const std::string previous = body.substr(start - blockSize, blockSize);
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(previous.data()),
                                 static_cast<uInt>(previous.size()));
        }
        // Sized from the upper bound so that a single deflate call can finish the block; anything
        // but Z_STREAM_END is treated as an error.
        std::string packed(deflateBound(&z, static_cast<uLong>(block.size())) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = static_cast<uInt>(block.size());
        z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
        z.avail_out = static_cast<uInt>(packed.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
        packed.resize(z.total_out);
        deflateEnd(&z);
        w.U16(static_cast<std::uint32_t>(block.size()));
        // The packed size includes the two bytes of "CK", while the size before it counts only
        // uncompressed data.
        w.U16(static_cast<std::uint32_t>(packed.size() + 2));
        w.out += "CK" + packed;
    }
    return w.out;
}

enum class Encoding { Text, Binary32, Binary64, TextZip, BinaryZip };

inline const char* EncodingName(Encoding e) {
    switch (e) {
    case Encoding::Text: return "Text";
    case Encoding::Binary32: return "Binary32";
    case Encoding::Binary64: return "Binary64";
    case Encoding::TextZip: return "TextZip";
    case Encoding::BinaryZip: return "BinaryZip";
    }
    return "?";
}

// Small blocks, so that every file spans several and the dictionary matters.
constexpr std::size_t kSmallBlock = 96;

// All five forms include the template declarations. BinaryZip packs the 32-bit variant; for
// compressed 64-bit floats, call Zipped on a BinaryFile result.
inline std::string Encode(const std::vector<Object>& top, Encoding e) {
    switch (e) {
    case Encoding::Text: return TextFile(top);
    case Encoding::Binary32: return BinaryFile(top, false);
    case Encoding::Binary64: return BinaryFile(top, true);
    case Encoding::TextZip: return Zipped(TextFile(top), kSmallBlock);
    case Encoding::BinaryZip: return Zipped(BinaryFile(top, false), kSmallBlock);
    }
    return {};
}

}  // namespace xfixture
