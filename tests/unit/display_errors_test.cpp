/*
 * Checks DisplayErrorText, the lookup from a 32-bit result code to an English sentence, from three
 * sides. Chosen rows are compared with their literal text, the whole table is walked for shape and
 * uniqueness, and codes outside the table must give a null pointer. The table serves twice: as the
 * list of codes that must be found, and as the guard that keeps the negative fixtures from
 * overlapping it. Codes stay unsigned in the fixtures and pass through AsResult just before each
 * lookup.
 */
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "framework/Application6.h"

namespace {

// One fixture row. The name reaches the output through SCOPED_TRACE alone and takes no part in the
// lookup, so the negative cases below can put a plain description there.
struct KeyCase {
    const char* name;
    // Unsigned because values such as 0x80004001 have the top bit set; in a braced initialiser a
    // signed 32-bit field would reject them as a narrowing conversion.
    std::uint32_t code;
};

// The codes that must have a sentence, with the values the display layer reports.
constexpr KeyCase listedCodes[] = {
    {"DDERR_UNSUPPORTED", 0x80004001u},
    {"DDERR_GENERIC", 0x80004005u},
    {"DDERR_NOTINITIALIZED", 0x800401F0u},
    {"DDERR_OUTOFMEMORY", 0x8007000Eu},
    {"DDERR_INVALIDPARAMS", 0x80070057u},
    {"DDERR_ALREADYINITIALIZED", 0x88760005u},
    {"DDERR_CANNOTATTACHSURFACE", 0x8876000Au},
    {"DDERR_CANNOTDETACHSURFACE", 0x88760014u},
    {"DDERR_CURRENTLYNOTAVAIL", 0x88760028u},
    {"DDERR_EXCEPTION", 0x88760037u},
    {"DDERR_HEIGHTALIGN", 0x8876005Au},
    {"DDERR_INCOMPATIBLEPRIMARY", 0x8876005Fu},
    {"DDERR_INVALIDCAPS", 0x88760064u},
    {"DDERR_INVALIDCLIPLIST", 0x8876006Eu},
    {"DDERR_INVALIDMODE", 0x88760078u},
    {"DDERR_INVALIDOBJECT", 0x88760082u},
    {"DDERR_INVALIDPIXELFORMAT", 0x88760091u},
    {"DDERR_INVALIDRECT", 0x88760096u},
    {"DDERR_LOCKEDSURFACES", 0x887600A0u},
    {"DDERR_NO3D", 0x887600AAu},
    {"DDERR_NOALPHAHW", 0x887600B4u},
    {"DDERR_NOCLIPLIST", 0x887600CDu},
    {"DDERR_NOCOLORCONVHW", 0x887600D2u},
    {"DDERR_NOCOOPERATIVELEVELSET", 0x887600D4u},
    {"DDERR_NOCOLORKEY", 0x887600D7u},
    {"DDERR_NOCOLORKEYHW", 0x887600DCu},
    {"DDERR_NODIRECTDRAWSUPPORT", 0x887600DEu},
    {"DDERR_NOEXCLUSIVEMODE", 0x887600E1u},
    {"DDERR_NOFLIPHW", 0x887600E6u},
    {"DDERR_NOGDI", 0x887600F0u},
    {"DDERR_NOMIRRORHW", 0x887600FAu},
    {"DDERR_NOTFOUND", 0x887600FFu},
    {"DDERR_NOOVERLAYHW", 0x88760104u},
    {"DDERR_OVERLAPPINGRECTS", 0x8876010Eu},
    {"DDERR_NORASTEROPHW", 0x88760118u},
    {"DDERR_NOROTATIONHW", 0x88760122u},
    {"DDERR_NOSTRETCHHW", 0x88760136u},
    {"DDERR_NOT4BITCOLOR", 0x8876013Cu},
    {"DDERR_NOT4BITCOLORINDEX", 0x8876013Du},
    {"DDERR_NOT8BITCOLOR", 0x88760140u},
    {"DDERR_NOTEXTUREHW", 0x8876014Au},
    {"DDERR_NOVSYNCHW", 0x8876014Fu},
    {"DDERR_NOZBUFFERHW", 0x88760154u},
    {"DDERR_NOZOVERLAYHW", 0x8876015Eu},
    {"DDERR_OUTOFCAPS", 0x88760168u},
    {"DDERR_OUTOFVIDEOMEMORY", 0x8876017Cu},
    {"DDERR_OVERLAYCANTCLIP", 0x8876017Eu},
    {"DDERR_OVERLAYCOLORKEYONLYONEACTIVE", 0x88760180u},
    {"DDERR_PALETTEBUSY", 0x88760183u},
    {"DDERR_COLORKEYNOTSET", 0x88760190u},
    {"DDERR_SURFACEALREADYATTACHED", 0x8876019Au},
    {"DDERR_SURFACEALREADYDEPENDENT", 0x887601A4u},
    {"DDERR_SURFACEBUSY", 0x887601AEu},
    {"DDERR_CANTLOCKSURFACE", 0x887601B3u},
    {"DDERR_SURFACEISOBSCURED", 0x887601B8u},
    {"DDERR_SURFACELOST", 0x887601C2u},
    {"DDERR_SURFACENOTATTACHED", 0x887601CCu},
    {"DDERR_TOOBIGHEIGHT", 0x887601D6u},
    {"DDERR_TOOBIGSIZE", 0x887601E0u},
    {"DDERR_TOOBIGWIDTH", 0x887601EAu},
    {"DDERR_UNSUPPORTEDFORMAT", 0x887601FEu},
    {"DDERR_UNSUPPORTEDMASK", 0x88760208u},
    {"DDERR_INVALIDSTREAM", 0x88760209u},
    {"DDERR_VERTICALBLANKINPROGRESS", 0x88760219u},
    {"DDERR_WASSTILLDRAWING", 0x8876021Cu},
    {"DDERR_XALIGN", 0x88760230u},
    {"DDERR_INVALIDDIRECTDRAWGUID", 0x88760231u},
    {"DDERR_DIRECTDRAWALREADYCREATED", 0x88760232u},
    {"DDERR_NODIRECTDRAWHW", 0x88760233u},
    {"DDERR_PRIMARYSURFACEALREADYEXISTS", 0x88760234u},
    {"DDERR_NOEMULATION", 0x88760235u},
    {"DDERR_REGIONTOOSMALL", 0x88760236u},
    {"DDERR_CLIPPERISUSINGHWND", 0x88760237u},
    {"DDERR_NOCLIPPERATTACHED", 0x88760238u},
    {"DDERR_NOHWND", 0x88760239u},
    {"DDERR_HWNDSUBCLASSED", 0x8876023Au},
    {"DDERR_HWNDALREADYSET", 0x8876023Bu},
    {"DDERR_NOPALETTEATTACHED", 0x8876023Cu},
    {"DDERR_NOPALETTEHW", 0x8876023Du},
    {"DDERR_BLTFASTCANTCLIP", 0x8876023Eu},
    {"DDERR_NOBLTHW", 0x8876023Fu},
    {"DDERR_NODDROPSHW", 0x88760240u},
    {"DDERR_OVERLAYNOTVISIBLE", 0x88760241u},
    {"DDERR_NOOVERLAYDEST", 0x88760242u},
    {"DDERR_INVALIDPOSITION", 0x88760243u},
    {"DDERR_NOTAOVERLAYSURFACE", 0x88760244u},
    {"DDERR_EXCLUSIVEMODEALREADYSET", 0x88760245u},
    {"DDERR_NOTFLIPPABLE", 0x88760246u},
    {"DDERR_CANTDUPLICATE", 0x88760247u},
    {"DDERR_NOTLOCKED", 0x88760248u},
    {"DDERR_CANTCREATEDC", 0x88760249u},
    {"DDERR_NODC", 0x8876024Au},
    {"DDERR_WRONGMODE", 0x8876024Bu},
    {"DDERR_IMPLICITLYCREATED", 0x8876024Cu},
    {"DDERR_NOTPALETTIZED", 0x8876024Du},
    {"DDERR_UNSUPPORTEDMODE", 0x8876024Eu},
    {"DDERR_NOMIPMAPHW", 0x8876024Fu},
    {"DDERR_INVALIDSURFACETYPE", 0x88760250u},
    {"DDERR_NOOPTIMIZEHW", 0x88760258u},
    {"DDERR_NOTLOADED", 0x88760259u},
    {"DDERR_NOFOCUSWINDOW", 0x8876025Au},
    {"DDERR_DCALREADYCREATED", 0x8876026Cu},
    {"DDERR_NONONLOCALVIDMEM", 0x88760276u},
    {"DDERR_CANTPAGELOCK", 0x88760280u},
    {"DDERR_CANTPAGEUNLOCK", 0x88760294u},
    {"DDERR_NOTPAGELOCKED", 0x887602A8u},
    {"DDERR_MOREDATA", 0x887602B2u},
    {"DDERR_EXPIRED", 0x887602B3u},
    {"DDERR_VIDEONOTACTIVE", 0x887602B7u},
    {"DDERR_DEVICEDOESNTOWNSURFACE", 0x887602BBu},
};
// The division gives the row count at compile time, so a row lost or added by accident stops the
// build. A deliberate change to the table has to change this number too.
static_assert(sizeof(listedCodes) / sizeof(listedCodes[0]) == 110, "the table has 110 rows");

// The one place where fixture bits become an HRESULT, so the tables can keep the unsigned
// hexadecimal form.
HRESULT AsResult(std::uint32_t bits) { return MakeResult(bits); }

// Compares whole sentences, including the space after the final full stop. Some rows carry the
// general COM name for a value that the table lists under a display name: 0x80004005 is E_FAIL
// here and DDERR_GENERIC there, one code with one text.
TEST(DisplayErrorText, QuotedRowsHaveTheirExactText)
{
    struct Case {
        const char* name;
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"DDERR_SURFACELOST", 0x887601C2u,
         "Access to the surface is refused because the surface memory is gone. Call the "
         "IDirectDrawSurface4::Restore method on this surface to restore the memory associated with it. "},
        {"DDERR_SURFACEBUSY", 0x887601AEu,
         "Access to the surface is refused because the surface is locked by another thread. "},
        {"DDERR_WASSTILLDRAWING", 0x8876021Cu,
         "The previous blit operation that is transferring information to or from this surface is incomplete. "},
        {"DDERR_EXCEPTION", 0x88760037u,
         "An exception was encountered while performing the requested operation. "},
        {"E_OUTOFMEMORY", 0x8007000Eu, "DirectDraw does not have enough memory to perform the operation. "},
        {"DDERR_OUTOFVIDEOMEMORY", 0x8876017Cu,
         "DirectDraw does not have enough display memory to perform the operation. "},
        {"DDERR_INVALIDMODE", 0x88760078u, "DirectDraw does not support the requested mode. "},
        {"DDERR_UNSUPPORTEDMODE", 0x8876024Eu, "The display is currently in an unsupported mode. "},
        {"DDERR_NOEXCLUSIVEMODE", 0x887600E1u,
         "The operation requires the application to have exclusive mode, but the application does not have "
         "exclusive mode. "},
        {"DDERR_EXCLUSIVEMODEALREADYSET", 0x88760245u,
         "An attempt was made to set the cooperative level when it was already set to exclusive. "},
        {"DDERR_NOCOOPERATIVELEVELSET", 0x887600D4u,
         "A create function is called without the IDirectDraw4::SetCooperativeLevel method being called. "},
        {"DDERR_NOZBUFFERHW", 0x88760154u,
         "The operation to create a z-buffer in display memory or to perform a blit using a z-buffer cannot be "
         "carried out because there is no hardware support for z-buffers. "},
        {"DDERR_NO3D", 0x887600AAu, "No 3-D hardware or emulation is present. "},
        {"DDERR_NOTFLIPPABLE", 0x88760246u, "An attempt has been made to flip a surface that cannot be flipped. "},
        {"E_FAIL", 0x80004005u, "There is an undefined error condition. "},
        {"E_NOTIMPL", 0x80004001u, "The operation is not supported. "},
        // Logged for an invalid argument from any component, not only the display.
        {"E_INVALIDARG", 0x80070057u, "One or more of the parameters passed to the method are incorrect. "},
        {"CO_E_NOTINITIALIZED", 0x800401F0u,
         "An attempt was made to call an interface method of a DirectDraw object created by CoCreateInstance "
         "before the object was initialized. "},
    };
    for (const Case& c : cases) {
        // The trace lives until the end of the loop body, so a failure names the row it came from.
        SCOPED_TRACE(c.name);
        const char* text = DisplayErrorText(AsResult(c.code));
        // A fatal failure leaves the whole test, so the rows after a missing text are not checked
        // in that run.
        ASSERT_NE(text, nullptr);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(text, c.text);
    }
}

// Method names in the texts belong to the interface generation the program
// uses; the clipper has only the one.
bool NamesOnlyCurrentInterfaces(const std::string& text, std::string& offender)
{
    // The digit is part of the name, so IDirectDraw or IDirectDraw2 in a text counts as a foreign
    // interface.
    static const std::set<std::string> allowed = {"IDirectDraw4", "IDirectDrawSurface4", "IDirectDrawClipper"};
    // Each "::" marks a method name. The next search starts two characters further on, past the
    // separator just handled, and a text without one passes at once.
    for (std::size_t at = text.find("::"); at != std::string::npos; at = text.find("::", at + 2)) {
        std::size_t begin = at;
        // Walks back over letters and digits to the start of the word: in "the
        // IDirectDraw4::SetCooperativeLevel method" it stops at the space and leaves IDirectDraw4.
        // The test on begin must come first, because at 0 there is no character before it. The
        // cast is needed since isalnum has undefined behaviour for negative values.
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) != 0)) {
            --begin;
        }
        const std::string name = text.substr(begin, at - begin);
        // A "::" with no word directly before it gives an empty name, which is not in the set and
        // therefore fails as well.
        if (allowed.count(name) == 0) {
            // Set for the first foreign name found and left untouched on success, so the caller
            // should read it only after a false result.
            offender = name;
            return false;
        }
    }
    return true;
}

// Walks the table once and collects codes and texts on the way, so a duplicate shows up at its
// second occurrence, under the name of the later row.
TEST(DisplayErrorText, EveryListedCodeHasAWellFormedDistinctText)
{
    std::set<std::uint32_t> codes;
    std::set<std::string> texts;
    for (const KeyCase& c : listedCodes) {
        SCOPED_TRACE(c.name);
        // insert returns false in second when the value was already there, which makes one call
        // both the check and the record.
        EXPECT_TRUE(codes.insert(c.code).second) << "code listed twice";
        const char* text = DisplayErrorText(AsResult(c.code));
        // Has to be fatal: building a std::string from a null pointer on the next line is
        // undefined.
        ASSERT_NE(text, nullptr);
        const std::string s(text);
        EXPECT_GE(s.size(), 19u);
        EXPECT_LE(s.size(), 254u);
        // The length check above does not stop the test, and size() - 3 would wrap round to a huge
        // index for a shorter text.
        ASSERT_GE(s.size(), 3u);
        // With the ending fixed as full stop and space, the character at size() - 3 is the one
        // before the full stop. "mode. " passes both checks, while "mode . " fails the second.
        EXPECT_EQ(s.substr(s.size() - 2), ". ");
        EXPECT_NE(s[s.size() - 3], ' ') << "more than one space before the end";
        for (char ch : s) {
            // The range from space to tilde is printable ASCII, so tabs, line breaks and the bytes
            // of UTF-8 punctuation fail. Going through unsigned char prints such a byte as 226,
            // not as a negative number.
            EXPECT_TRUE(ch >= ' ' && ch <= '~') << "byte " << static_cast<int>(static_cast<unsigned char>(ch));
        }
        std::string offender;
        EXPECT_TRUE(NamesOnlyCurrentInterfaces(s, offender)) << "names " << offender;
        // Two codes with one sentence means a row was pasted under the wrong key.
        EXPECT_TRUE(texts.insert(s).second) << "text shared with another code";
    }
}

// Covers success codes, other facilities and gaps between listed codes, where a lookup by range or
// by nearest key would give itself away.
TEST(DisplayErrorText, CodesOutsideTheTableHaveNoText)
{
    // The decimal numbers in the names are the low 16 bits: 0x887600B5 ends in 0xB5, which is 181
    // and directly follows the listed 0x887600B4. The success-severity rows clear the top bit of a
    // listed code, so 0x887601C2 becomes 0x087601C2.
    const KeyCase cases[] = {
        {"S_OK", 0x00000000u},
        {"S_FALSE", 0x00000001u},
        {"Direct3D error (major version)", 0x887602BCu},
        {"DirectSound error (no driver)", 0x88780078u},
        {"Windows error (access denied)", 0x80070005u},
        {"unlisted DirectDraw code 181", 0x887600B5u},
        {"unlisted DirectDraw code 182", 0x887600B6u},
        {"unlisted DirectDraw code 542", 0x8876021Eu},
        {"unlisted DirectDraw code 603", 0x8876025Bu},
        {"unlisted DirectDraw code 692", 0x887602B4u},
        {"unlisted DirectDraw code 693", 0x887602B5u},
        {"unlisted DirectDraw code 694", 0x887602B6u},
        {"unlisted DirectDraw code 696", 0x887602B8u},
        {"unlisted DirectDraw code 697", 0x887602B9u},
        {"bare DirectDraw facility", 0x88760000u},
        // The low bits of listed codes under another facility or severity: a
        // lookup that ignores the upper bits would wrongly find these.
        {"surface-lost number, sound facility", 0x887801C2u},
        {"surface-lost number, success severity", 0x087601C2u},
        {"out-of-memory number, other facility", 0x8008000Eu},
        {"out-of-memory number, success severity", 0x0007000Eu},
    };
    // Gathered from the same table that the positive test walks, so the two tests cannot disagree
    // about what is listed.
    std::set<std::uint32_t> listed;
    for (const KeyCase& c : listedCodes) {
        listed.insert(c.code);
    }
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fails first when someone later adds one of these codes to the table, which points at the
        // outdated fixture and not at the lookup.
        ASSERT_EQ(listed.count(c.code), 0u) << "fixture code is in the table";
        EXPECT_EQ(DisplayErrorText(AsResult(c.code)), nullptr);
    }
}

}  // namespace
