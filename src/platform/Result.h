/*
 * Defines the result type for the platform layer and two predicates that read only its sign. Codes
 * are written as unsigned hex, and MakeResult turns them into signed values at compile time, so
 * callers can test for failure in general or compare with one exact code.
 */
#pragma once
// Result codes in the system's signed 32-bit convention: negative means
// failure. The values are the ones the logic compares against, so they keep
// their familiar names and numbers.
#include <cstdint>

using HRESULT = std::int32_t;

// The cast keeps the bit pattern, so a set top bit becomes the sign: 0x80004005 turns into
// -2147467259, which FAILED reports as a failure.
constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr HRESULT S_OK = 0;
// Counts as success, since 1 is not negative; only a comparison with S_OK tells the two apart.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeResult(0x800401F0u);
constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);

constexpr HRESULT DDERR_EXCEPTION = MakeResult(0x88760037u);
constexpr HRESULT DDERR_INVALIDMODE = MakeResult(0x88760078u);
constexpr HRESULT DDERR_NOZBUFFERHW = MakeResult(0x88760154u);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeResult(0x8876017Cu);
constexpr HRESULT DDERR_SURFACEBUSY = MakeResult(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = MakeResult(0x887601C2u);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeResult(0x8876024Eu);
constexpr HRESULT DDERR_INVALIDCAPS = MakeResult(0x88760064u);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeResult(0x88760082u);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeResult(0x88760091u);
constexpr HRESULT DDERR_INVALIDRECT = MakeResult(0x88760096u);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeResult(0x887600E1u);
constexpr HRESULT DDERR_NOTLOCKED = MakeResult(0x88760248u);
