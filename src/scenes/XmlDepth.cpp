#include "scenes/XmlDepth.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The parser's own character classes, through the same C library calls, so
// that both agree whatever the locale.
bool IsWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
bool IsAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
bool IsAlphaNum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }

// Bytes a UTF-8 lead byte stands for, as the parser counts them: it steps
// over that many bytes whatever they are, a '<' or a quote included.
int Utf8Length(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

class Scan {
public:
    Scan(bool utf8AfterDeclaration, int depthLimit, int attributeLimit)
        : utf8AfterDeclaration(utf8AfterDeclaration), depthLimit(depthLimit), attributeLimit(attributeLimit) {}

    XmlShape Run(const char* text);

private:
    enum class Encoding { Unknown, Utf8, Legacy };
    enum class Node { Element, Declaration, Comment, Cdata, Unknown };

    bool Over() const { return shape.depth > depthLimit || shape.attributes > attributeLimit; }

    static bool Starts(const char* p, const char* tag) { return std::strncmp(p, tag, std::strlen(tag)) == 0; }
    static bool StartsNoCase(const char* p, const char* tag) {
        for (; *tag != '\0'; ++p, ++tag) {
            if (*p == '\0' || std::tolower(*p) != std::tolower(*tag)) return false;
        }
        return true;
    }

    const char* SkipWhiteSpace(const char* p) const;
    const char* ReadName(const char* p) const;
    const char* GetEntity(const char* p) const;
    const char* GetChar(const char* p) const;
    const char* ReadText(const char* p, bool trimWhiteSpace, const char* endTag) const;
    const char* ReadAttribute(const char* p) const;
    Node Identify(const char* p) const;
    const char* ReadLeaf(Node node, const char* p) const;
    const char* ReadText(const char* p) const;
    const char* ReadElement(const char* p);

    const bool utf8AfterDeclaration;
    const int depthLimit, attributeLimit;
    Encoding encoding = Encoding::Unknown;
    XmlShape shape;
};

const char* Scan::SkipWhiteSpace(const char* p) const {
    if (p == nullptr || *p == '\0') return nullptr;
    for (;;) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        // In UTF-8 the byte-order mark and two non-characters count as white space.
        if (encoding == Encoding::Utf8 && u[0] == 0xEF &&
            ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
            p += 3;
            continue;
        }
        if (*p == '\0' || !IsWhiteSpace(*p)) return p;
        ++p;
    }
}

const char* Scan::ReadName(const char* p) const {
    if (p == nullptr || *p == '\0' || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_')) return nullptr;
    while (*p != '\0' && (IsAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':'))
        ++p;
    return p;
}

const char* Scan::GetEntity(const char* p) const {
    if (p[1] == '#' && p[2] != '\0') {
        // A character reference runs to the next ';' wherever that is, and
        // is read backwards from there: "&#x<a>x41;" is one character.
        const bool hex = p[2] == 'x';
        if (hex && p[3] == '\0') return nullptr;
        const char* end = std::strchr(p + (hex ? 3 : 2), ';');
        if (end == nullptr) return nullptr;
        for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
            if (!(std::isdigit(static_cast<unsigned char>(*q)) ||
                  (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')))))
                return nullptr;
        }
        return end + 1;
    }
    for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (Starts(p, entity)) return p + std::strlen(entity);
    }
    return p + 1;
}

const char* Scan::GetChar(const char* p) const {
    const int length = encoding == Encoding::Utf8 ? Utf8Length(static_cast<unsigned char>(*p)) : 1;
    if (length == 1) return *p == '&' ? GetEntity(p) : p + 1;
    // May step past the terminating zero: the caller's text carries spare zeros.
    return p + length;
}

const char* Scan::ReadText(const char* p, bool trimWhiteSpace, const char* endTag) const {
    if (trimWhiteSpace) {
        p = SkipWhiteSpace(p);
        while (p != nullptr && *p != '\0' && !Starts(p, endTag)) p = IsWhiteSpace(*p) ? p + 1 : GetChar(p);
    } else {
        while (p != nullptr && *p != '\0' && !Starts(p, endTag)) p = GetChar(p);
    }
    if (p != nullptr && *p != '\0') p += std::strlen(endTag);
    return p != nullptr && *p != '\0' ? p : nullptr;
}

const char* Scan::ReadAttribute(const char* p) const {
    p = SkipWhiteSpace(p);
    if (p == nullptr) return nullptr;
    p = ReadName(p);
    if (p == nullptr || *p == '\0') return nullptr;
    p = SkipWhiteSpace(p);
    if (p == nullptr || *p != '=') return nullptr;
    p = SkipWhiteSpace(p + 1);
    if (p == nullptr) return nullptr;
    if (*p == '\'') return ReadText(p + 1, false, "'");
    if (*p == '"') return ReadText(p + 1, false, "\"");
    for (; *p != '\0' && !IsWhiteSpace(*p) && *p != '/' && *p != '>'; ++p) {
        if (*p == '\'' || *p == '"') return nullptr;
    }
    return p;
}

Scan::Node Scan::Identify(const char* p) const {
    if (StartsNoCase(p, "<?xml")) return Node::Declaration;
    if (Starts(p, "<!--")) return Node::Comment;
    if (Starts(p, "<![CDATA[")) return Node::Cdata;
    if (Starts(p, "<!")) return Node::Unknown;
    if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Node::Element;
    return Node::Unknown;
}

// Everything but an element: nothing nests inside these.
const char* Scan::ReadLeaf(Node node, const char* p) const {
    switch (node) {
    case Node::Declaration:
        p += 5;
        while (p != nullptr && *p != '\0') {
            if (*p == '>') return p + 1;
            p = SkipWhiteSpace(p);
            if (p == nullptr || *p == '\0') break;
            if (StartsNoCase(p, "version") || StartsNoCase(p, "encoding") || StartsNoCase(p, "standalone")) {
                p = ReadAttribute(p);
            } else {
                while (*p != '\0' && *p != '>' && !IsWhiteSpace(*p)) ++p;
            }
        }
        return nullptr;
    case Node::Comment:
        p += 4;
        while (*p != '\0' && !Starts(p, "-->")) ++p;
        return *p != '\0' ? p + 3 : p;
    case Node::Cdata:
        p += 9;
        while (*p != '\0' && !Starts(p, "]]>")) ++p;
        return ReadText(p, false, "]]>");
    case Node::Unknown:
        ++p;
        while (*p != '\0' && *p != '>') ++p;
        return *p == '>' ? p + 1 : p;
    case Node::Element: break;
    }
    return nullptr;
}

// Text between markup: read up to the next '<', which it leaves in place.
const char* Scan::ReadText(const char* p) const {
    p = ReadText(p, true, "<");
    return p != nullptr ? p - 1 : nullptr;
}

// One element with everything inside it, without recursion: the stack holds
// the names of the open elements, for their end tags.
const char* Scan::ReadElement(const char* p) {
    std::vector<std::string_view> open;
    for (;;) {
        // p is at the '<' of a start tag. The parser has its element (and a
        // level of its stack) before it knows whether the name can be read.
        const char* name = SkipWhiteSpace(p + 1);
        p = ReadName(name);
        open.emplace_back(name, p != nullptr ? static_cast<std::size_t>(p - name) : 0);
        shape.depth = std::max(shape.depth, static_cast<int>(open.size()));
        if (Over() || p == nullptr || *p == '\0') return nullptr;

        bool empty = false;  // "<a/>"
        for (int attributes = 0;;) {
            p = SkipWhiteSpace(p);
            if (p == nullptr || *p == '\0') return nullptr;
            if (*p == '/') {
                if (p[1] != '>') return nullptr;
                p += 2;
                empty = true;
                break;
            }
            if (*p == '>') {
                ++p;
                break;
            }
            p = ReadAttribute(p);
            if (p == nullptr || *p == '\0') return nullptr;
            shape.attributes = std::max(shape.attributes, ++attributes);
            if (Over()) return nullptr;
        }
        if (empty) {
            open.pop_back();
            if (open.empty()) return p;
        }

        // The content of the innermost open element up to its end tag, then
        // its parent's from there on; a child element starts over above.
        for (bool child = false; !child;) {
            p = SkipWhiteSpace(p);
            while (p != nullptr && *p != '\0') {
                if (*p != '<') {
                    p = ReadText(p);
                } else if (Starts(p, "</")) {
                    break;
                } else {
                    const Node node = Identify(p);
                    if (node == Node::Element) {
                        child = true;
                        break;
                    }
                    p = ReadLeaf(node, p);
                }
                p = SkipWhiteSpace(p);
            }
            if (child) break;
            if (p == nullptr || *p == '\0') return nullptr;
            const std::string_view tag = open.back();
            if (std::strncmp(p + 2, tag.data(), tag.size()) != 0) return nullptr;
            p = SkipWhiteSpace(p + 2 + tag.size());
            if (p == nullptr || *p != '>') return nullptr;
            ++p;
            open.pop_back();
            if (open.empty()) return p;
        }
    }
}

XmlShape Scan::Run(const char* text) {
    if (text == nullptr || *text == '\0') return shape;
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) encoding = Encoding::Utf8;
    const char* p = SkipWhiteSpace(text);
    while (p != nullptr && *p == '<') {
        const Node node = Identify(p);
        p = node == Node::Element ? ReadElement(p) : ReadLeaf(node, p);
        if (Over()) break;
        if (node == Node::Declaration && encoding == Encoding::Unknown)
            encoding = utf8AfterDeclaration ? Encoding::Utf8 : Encoding::Legacy;
        p = SkipWhiteSpace(p);
    }
    return shape;
}

}  // namespace

XmlShape MeasureXml(const char* text, int depthLimit, int attributeLimit) {
    // Which encoding a declaration names decides how the rest is read; the
    // deeper of the two readings is the one that counts.
    const XmlShape utf8 = Scan(true, depthLimit, attributeLimit).Run(text);
    const XmlShape bytes = Scan(false, depthLimit, attributeLimit).Run(text);
    return {std::max(utf8.depth, bytes.depth), std::max(utf8.attributes, bytes.attributes)};
}
