#pragma once
// How deep TinyXML's parser will nest on a text, found before it is handed
// the text. Its parser descends once per element (and its destructor and
// printer again), so a settings file nested a hundred thousand deep
// overflows the stack; a file over the limit must never reach it.
//
// The scan walks the text the way that parser's own reader does (its
// markup, quoting, entities and, after a declaration or a byte-order mark,
// its multi-byte characters), so a '<' hidden in a comment, a CDATA section,
// an attribute or an entity counts exactly as it would there. Where its
// reader would give up, parsing ends, and so does the scan. The text's
// encoding is only known once its declaration is read; both readings are
// walked and the deeper counts. Pure: no parser, no platform.
#include <cstddef>

struct XmlShape {
    int depth = 0;        // the deepest element nesting reached, at most limit + 1
    int attributes = 0;   // the most attributes on one element, at most limit + 1
};

// text: as the parser will see it, up to its first zero byte, and followed by
// at least three more zero bytes: the parser (and this scan with it) steps
// over a UTF-8 character's bytes without looking, past the end of a text that
// stops in the middle of one. Counting stops once a count passes its limit.
XmlShape MeasureXml(const char* text, int depthLimit, int attributeLimit);
