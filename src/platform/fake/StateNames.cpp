/*
 * Turns Direct3D state numbers into readable text. Each public function holds its own constant
 * table, or several, and passes a number through the shared Lookup, which falls back to decimal
 * digits when the table has no entry. StageValueName first uses the state type to choose how the
 * value is read, since the same number means different things under different states. Nothing here
 * keeps changing state or fails on an unknown input.
 */
#include "platform/fake/StateNames.h"

#include <utility>

namespace {

// N is deduced from the array reference, so a table can grow without a separate count to keep in
// step. The search is linear and the first match wins.
template <std::size_t N>
std::string Lookup(const std::pair<std::uint32_t, const char*> (&table)[N], std::uint32_t key) {
    for (const auto& [value, name] : table)
        if (value == key) return name;
    return std::to_string(key);
}

}  // namespace

std::string RenderStateName(D3DRENDERSTATETYPE type) {
    static const std::pair<std::uint32_t, const char*> names[] = {
        {D3DRENDERSTATE_ZENABLE, "ZENABLE"},
        {D3DRENDERSTATE_ZWRITEENABLE, "ZWRITEENABLE"},
        {D3DRENDERSTATE_ALPHATESTENABLE, "ALPHATESTENABLE"},
        {D3DRENDERSTATE_SRCBLEND, "SRCBLEND"},
        {D3DRENDERSTATE_DESTBLEND, "DESTBLEND"},
        {D3DRENDERSTATE_CULLMODE, "CULLMODE"},
        {D3DRENDERSTATE_ZFUNC, "ZFUNC"},
        {D3DRENDERSTATE_DITHERENABLE, "DITHERENABLE"},
        {D3DRENDERSTATE_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
        {D3DRENDERSTATE_TEXTUREFACTOR, "TEXTUREFACTOR"},
    };
    return Lookup(names, type);
}

std::string StageStateName(D3DTEXTURESTAGESTATETYPE type) {
    static const std::pair<std::uint32_t, const char*> names[] = {
        {D3DTSS_COLOROP, "COLOROP"},       {D3DTSS_COLORARG1, "COLORARG1"},   {D3DTSS_COLORARG2, "COLORARG2"},
        {D3DTSS_ALPHAOP, "ALPHAOP"},       {D3DTSS_ALPHAARG1, "ALPHAARG1"},   {D3DTSS_ALPHAARG2, "ALPHAARG2"},
        {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"}, {D3DTSS_ADDRESS, "ADDRESS"}, {D3DTSS_ADDRESSU, "ADDRESSU"},
        {D3DTSS_ADDRESSV, "ADDRESSV"},     {D3DTSS_MAGFILTER, "MAGFILTER"},   {D3DTSS_MINFILTER, "MINFILTER"},
        {D3DTSS_MIPFILTER, "MIPFILTER"},
    };
    return Lookup(names, type);
}

// The type picks the table, so both arguments must come from the same call: value 2 is LINEAR for
// MINFILTER but POINT for MIPFILTER.
std::string StageValueName(D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) {
    static const std::pair<std::uint32_t, const char*> ops[] = {
        {D3DTOP_DISABLE, "DISABLE"},
        {D3DTOP_SELECTARG1, "SELECTARG1"},
        {D3DTOP_SELECTARG2, "SELECTARG2"},
        {D3DTOP_MODULATE, "MODULATE"},
        {D3DTOP_MODULATE2X, "MODULATE2X"},
        {D3DTOP_MODULATE4X, "MODULATE4X"},
        {D3DTOP_ADD, "ADD"},
        {D3DTOP_BLENDDIFFUSEALPHA, "BLENDDIFFUSEALPHA"},
        {D3DTOP_BLENDTEXTUREALPHA, "BLENDTEXTUREALPHA"},
        {D3DTOP_BLENDFACTORALPHA, "BLENDFACTORALPHA"},
        {D3DTOP_BLENDCURRENTALPHA, "BLENDCURRENTALPHA"},
    };
    static const std::pair<std::uint32_t, const char*> args[] = {
        {D3DTA_DIFFUSE, "DIFFUSE"}, {D3DTA_CURRENT, "CURRENT"}, {D3DTA_TEXTURE, "TEXTURE"}, {D3DTA_TFACTOR, "TFACTOR"}};
    static const std::pair<std::uint32_t, const char*> addresses[] = {
        {D3DTADDRESS_WRAP, "WRAP"}, {D3DTADDRESS_MIRROR, "MIRROR"}, {D3DTADDRESS_CLAMP, "CLAMP"}};
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        return Lookup(ops, value);
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2: {
        // A bit outside the argument number and the two modifiers would be lost in the name, so
        // such a value prints whole: 0x42 gives "66".
        if ((value & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) != 0) return std::to_string(value);
        // The low bits name the argument and the modifiers are appended in a fixed order: 0x12
        // gives "TEXTURE|COMPLEMENT". An argument not in the table keeps its number, so 0x14 gives
        // "4|COMPLEMENT".
        std::string name = Lookup(args, value & D3DTA_SELECTMASK);
        if (value & D3DTA_COMPLEMENT) name += "|COMPLEMENT";
        if (value & D3DTA_ALPHAREPLICATE) name += "|ALPHAREPLICATE";
        return name;
    }
    case D3DTSS_ADDRESS:
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
        return Lookup(addresses, value);
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
        return value == 1 ? "POINT" : value == 2 ? "LINEAR" : std::to_string(value);
    case D3DTSS_MIPFILTER:
        return value == D3DTFP_NONE ? "NONE" : value == D3DTFP_POINT ? "POINT" : value == D3DTFP_LINEAR ? "LINEAR"
                                                                                                           : std::to_string(value);
    // States such as TEXCOORDINDEX hold plain numbers, so there is no name to look up.
    default:
        return std::to_string(value);
    }
}
