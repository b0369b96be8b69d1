// The nesting and attribute counts taken before the XML parser sees a
// settings text, checked against what the parser itself builds from it.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scenes/XmlDepth.h"
#include "support/ParsedXmlShape.h"

namespace {

// Adds four zero bytes after the text. A reader that steps over a UTF-8 character by the length
// its first byte announces can jump past the end: a final 0xF0 means four bytes, and the step then
// lands on the last of these zeros.
std::string Padded(std::string text) {
    text.append(4, '\0');
    return text;
}

// Opens `levels` elements, puts `inside` in the innermost one and closes them all again.
std::string Nested(int levels, const std::string& inside = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<a>";
    text += inside;
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
}

struct ShapeCase {
    const char* name;
    std::string text;
    // `depth` is the deepest level reached, and an empty element counts as a level of its own.
    // `attributes` is the most found on any one element, not the total.
    int depth, attributes;
};

TEST(MeasureXml, CountsNestingAsTheParserNests) {
    const std::string settings =
        "<?xml version=\"1.0\" ?>\n<duskmoore>\n  <videomode value=\"0\"><mode width=\"1024\" height=\"768\" "
        "colordepth=\"32\"/></videomode>\n  <scene><index value=\"0\" last=\"2\"/><bats value=\"12\"/></scene>\n"
        "</duskmoore>\n";
    // In the settings text the deepest path is duskmoore, videomode, mode, so 3. The mode element
    // has three attributes, the most on one element, although the elements hold seven together.
    const ShapeCase cases[] = {
        {"a settings file", settings, 3, 3},
        {"empty elements do not nest", "<r><a/><a/><a /><a x='1'/></r>", 2, 1},
        {"five open elements", Nested(5), 5, 0},
        {"'<' inside a comment", "<r><!-- <a><a><a> --><b/></r>", 2, 0},
        {"a comment never closed", "<r><!-- <a><a><a>", 1, 0},
        {"'<' inside CDATA", "<r><![CDATA[<a><a><a>]]></r>", 1, 0},
        {"'<', '>' and '/>' inside quoted attributes", "<r x=\"<a><a>\" y='/>'><b><c/></b></r>", 3, 2},
        {"a declaration inside an element", "<r><?xml version='<a>'?><b/></r>", 2, 0},
        {"a declaration ends at its first '>'", "<?xml <a><a>?><r/>", 2, 0},
        {"an unknown tag ends at its first '>'", "<r><!DOCTYPE x><a><a></a></a></r>", 3, 0},
        {"a processing instruction ends at its first '>'", "<r><?pi > <a><a/></a></r>", 3, 0},
        {"a character reference runs to its ';' over any '<'", "<r>&#x<a><a><a>x41;</r>", 1, 0},
        {"a decimal one, back to its '#'", "<r>&#<a><a>#65;</r>", 1, 0},
        {"a reference that is not one stops the parser", "<r>&#<a><a>;</r>", 1, 0},
        {"a named entity", "<r>&lt;<a/>&amp;</r>", 2, 0},
        // Which reading applies depends on the encoding the declaration names:
        // both are walked and the deeper counts.
        {"after a declaration, read byte by byte too",
         "<?xml version=\"1.0\"?><r>\xE3<a><a><a></a></a></a></r>", 4, 0},
        {"after a declaration, read in UTF-8 too: a lead byte swallows the closing quote",
         "<?xml version='1.0'?><r x=\"\xC3\"=\"><a><a></a></a></r>", 3, 1},
        {"a byte-order mark is UTF-8 from the start", "\xEF\xBB\xBF<r>\xE3<a><a></a></a></r>", 2, 0},
        {"a legacy encoding reads byte by byte",
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE3<a><a></a></a></r>", 3, 0},
        {"an end tag that does not match stops the parser", "<r><a></b><a><a><a></a></a></a></r>", 2, 0},
        {"an end tag may have blanks before '>'", "<r><a></a  ><a><a/></a></r  >", 3, 0},
        {"text after the root", "<r/> text <a><a/></a>", 1, 0},
        {"a second root", "<r/><a><a><a/></a></a>", 3, 0},
        {"an unquoted attribute", "<r x=1 y=2><a/></r>", 2, 2},
        {"a stray quote in an unquoted attribute stops the parser", "<r x=1\"><a><a/></a></r>", 1, 0},
        {"a zero byte ends the text", std::string("<r><a>") + '\0' + "<a><a><a>", 2, 0},
        {"a UTF-8 character cut short by the end", "<?xml version='1.0'?><r x='\xF0", 1, 0},
        {"nothing", "", 0, 0},
        {"only text", "just words", 0, 0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string padded = Padded(c.text);
        // Both limits lie far above anything in the table, so the counts are exact here and not
        // cut off.
        const XmlShape shape = MeasureXml(padded.c_str(), 1000, 1000);
        EXPECT_EQ(shape.depth, c.depth);
        EXPECT_EQ(shape.attributes, c.attributes);
        // Never less than the parser really builds: that is what keeps its stack safe.
        const auto [depth, attributes] = ParsedShape(padded);
        // At least, not equal: where two readings of the text are possible the deeper one is
        // reported, and the parser may follow the shallower one. A count that is too high only
        // refuses a text, while one too low would let the parser nest further than expected.
        EXPECT_GE(shape.depth, depth);
        EXPECT_GE(shape.attributes, attributes);
    }
}

// Past a limit the result is the limit plus one, enough for a caller to see that it was exceeded:
// 65 for a limit of 64, and 257 for 256. The true count of 100000 is not reported.
TEST(MeasureXml, StopsCountingPastTheLimits) {
    // The parser itself would run out of stack on this one.
    const std::string deep = Padded(Nested(100000));
    const XmlShape shape = MeasureXml(deep.c_str(), 64, 256);
    EXPECT_EQ(shape.depth, 65);

    std::string wide = "<r";
    // The number makes each attribute name different, so the count does not depend on how repeated
    // names are treated.
    for (int i = 0; i < 100000; ++i) wide += " a" + std::to_string(i) + "=''";
    wide = Padded(wide + "/>");
    EXPECT_EQ(MeasureXml(wide.c_str(), 64, 256).attributes, 257);
}

}  // namespace
