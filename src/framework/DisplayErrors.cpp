// The sentences logged after a failed display call, keyed by the display
// result code. The codes keep the values the display layer reports, so an
// error from any other component (sound, windowing, the file system) simply
// has no sentence here.
#include <cstdint>

#include "framework/Application6.h"

namespace {

// Pairs one result code with its sentence. Rows are filled by position, so the code has to stay
// first and the text second.
struct DisplayErrorRow {
    // Kept unsigned because the codes have their top bit set: 0x80004001 does not fit a signed
    // 32-bit integer, and braces would reject the narrowing at compile time.
    std::uint32_t code;
    // Points at a string literal, which lives as long as the program, so the table owns nothing
    // and can be a compile-time constant.
    const char* text;
};

// Every text ends in a full stop and one space, and is logged exactly so.
// The first five rows are general codes that the display layer reports under
// its own names.
constexpr DisplayErrorRow displayErrors[] = {
    {0x80004001u, // DDERR_UNSUPPORTED (E_NOTIMPL)
     "The operation is not supported. "},
    {0x80004005u, // DDERR_GENERIC (E_FAIL)
     "There is an undefined error condition. "},
    {0x800401F0u, // DDERR_NOTINITIALIZED (CO_E_NOTINITIALIZED)
     "An attempt was made to call an interface method of a DirectDraw object created by CoCreateInstance before the object was initialized. "},
    {0x8007000Eu, // DDERR_OUTOFMEMORY (E_OUTOFMEMORY)
     "DirectDraw does not have enough memory to perform the operation. "},
    {0x80070057u, // DDERR_INVALIDPARAMS (E_INVALIDARG)
     "One or more of the parameters passed to the method are incorrect. "},
    {0x88760005u, // DDERR_ALREADYINITIALIZED
     "The object has already been initialized. "},
    {0x8876000Au, // DDERR_CANNOTATTACHSURFACE
     "The surface cannot be attached to the requested surface. "},
    {0x88760014u, // DDERR_CANNOTDETACHSURFACE
     "The surface cannot be detached from the requested surface. "},
    {0x88760028u, // DDERR_CURRENTLYNOTAVAIL
     "The requested support is not available at this time. "},
    {0x88760037u, // DDERR_EXCEPTION
     "An exception was encountered while performing the requested operation. "},
    {0x8876005Au, // DDERR_HEIGHTALIGN
     "The height of the rectangle does not meet the alignment that the hardware requires. "},
    {0x8876005Fu, // DDERR_INCOMPATIBLEPRIMARY
     "The requested primary surface does not match the primary surface that already exists. "},
    {0x88760064u, // DDERR_INVALIDCAPS
     "The capability flags passed to the method are not valid. "},
    {0x8876006Eu, // DDERR_INVALIDCLIPLIST
     "DirectDraw does not support the given clip list. "},
    {0x88760078u, // DDERR_INVALIDMODE
     "DirectDraw does not support the requested mode. "},
    {0x88760082u, // DDERR_INVALIDOBJECT
     "DirectDraw was given a pointer to an object that is not valid. "},
    {0x88760091u, // DDERR_INVALIDPIXELFORMAT
     "The given pixel format is not valid. "},
    {0x88760096u, // DDERR_INVALIDRECT
     "The given rectangle is not valid. "},
    {0x887600A0u, // DDERR_LOCKEDSURFACES
     "The operation cannot be carried out because one or more surfaces are locked. "},
    {0x887600AAu, // DDERR_NO3D
     "No 3-D hardware or emulation is present. "},
    {0x887600B4u, // DDERR_NOALPHAHW
     "No alpha blending hardware is present or available. "},
    {0x887600CDu, // DDERR_NOCLIPLIST
     "There is no clip list available. "},
    {0x887600D2u, // DDERR_NOCOLORCONVHW
     "No color conversion hardware is present or available. "},
    {0x887600D4u, // DDERR_NOCOOPERATIVELEVELSET
     "A create function is called without the IDirectDraw4::SetCooperativeLevel method being called. "},
    {0x887600D7u, // DDERR_NOCOLORKEY
     "The surface has no color key. "},
    {0x887600DCu, // DDERR_NOCOLORKEYHW
     "There is no hardware support for the destination color key. "},
    {0x887600DEu, // DDERR_NODIRECTDRAWSUPPORT
     "The current display driver does not support DirectDraw. "},
    {0x887600E1u, // DDERR_NOEXCLUSIVEMODE
     "The operation requires the application to have exclusive mode, but the application does not have exclusive mode. "},
    {0x887600E6u, // DDERR_NOFLIPHW
     "The hardware does not support flipping visible surfaces. "},
    {0x887600F0u, // DDERR_NOGDI
     "No GDI is present. "},
    {0x887600FAu, // DDERR_NOMIRRORHW
     "No mirroring hardware is present or available. "},
    {0x887600FFu, // DDERR_NOTFOUND
     "The requested item was not found. "},
    {0x88760104u, // DDERR_NOOVERLAYHW
     "No overlay hardware is present or available. "},
    {0x8876010Eu, // DDERR_OVERLAPPINGRECTS
     "The source and destination rectangles lie on the same surface and overlap each other. "},
    {0x88760118u, // DDERR_NORASTEROPHW
     "No hardware is present for the requested raster operation. "},
    {0x88760122u, // DDERR_NOROTATIONHW
     "No rotation hardware is present or available. "},
    {0x88760136u, // DDERR_NOSTRETCHHW
     "The hardware cannot stretch a blit. "},
    {0x8876013Cu, // DDERR_NOT4BITCOLOR
     "The operation requires a surface with a 4-bit color palette, but the surface does not have one. "},
    {0x8876013Du, // DDERR_NOT4BITCOLORINDEX
     "The operation requires a surface with a 4-bit color index palette, but the surface does not have one. "},
    {0x88760140u, // DDERR_NOT8BITCOLOR
     "The operation requires a surface with an 8-bit color palette, but the surface does not have one. "},
    {0x8876014Au, // DDERR_NOTEXTUREHW
     "The operation cannot be carried out because no texture-mapping hardware is present or available. "},
    {0x8876014Fu, // DDERR_NOVSYNCHW
     "The operation cannot be carried out because the hardware cannot synchronize with the vertical blank. "},
    {0x88760154u, // DDERR_NOZBUFFERHW
     "The operation to create a z-buffer in display memory or to perform a blit using a z-buffer cannot be carried out because there is no hardware support for z-buffers. "},
    {0x8876015Eu, // DDERR_NOZOVERLAYHW
     "The hardware does not support ordering overlays by depth. "},
    {0x88760168u, // DDERR_OUTOFCAPS
     "The hardware that the operation needs has already been allocated. "},
    {0x8876017Cu, // DDERR_OUTOFVIDEOMEMORY
     "DirectDraw does not have enough display memory to perform the operation. "},
    {0x8876017Eu, // DDERR_OVERLAYCANTCLIP
     "The hardware does not support clipped overlays. "},
    {0x88760180u, // DDERR_OVERLAYCOLORKEYONLYONEACTIVE
     "Only one color key can be active on an overlay at a time. "},
    {0x88760183u, // DDERR_PALETTEBUSY
     "Access to the palette is refused because the palette is locked by another thread. "},
    {0x88760190u, // DDERR_COLORKEYNOTSET
     "No source color key has been set. "},
    {0x8876019Au, // DDERR_SURFACEALREADYATTACHED
     "The surface is already attached to the surface it was to be attached to. "},
    {0x887601A4u, // DDERR_SURFACEALREADYDEPENDENT
     "The surface already depends on the surface it was to be made dependent on. "},
    {0x887601AEu, // DDERR_SURFACEBUSY
     "Access to the surface is refused because the surface is locked by another thread. "},
    {0x887601B3u, // DDERR_CANTLOCKSURFACE
     "Access to the surface is refused because the surface cannot be locked. "},
    {0x887601B8u, // DDERR_SURFACEISOBSCURED
     "Access to the surface is refused because the surface is obscured. "},
    {0x887601C2u, // DDERR_SURFACELOST
     "Access to the surface is refused because the surface memory is gone. Call the IDirectDrawSurface4::Restore method on this surface to restore the memory associated with it. "},
    {0x887601CCu, // DDERR_SURFACENOTATTACHED
     "The requested surface is not attached. "},
    {0x887601D6u, // DDERR_TOOBIGHEIGHT
     "The requested height is larger than DirectDraw can create. "},
    {0x887601E0u, // DDERR_TOOBIGSIZE
     "The requested size is larger than DirectDraw can create. "},
    {0x887601EAu, // DDERR_TOOBIGWIDTH
     "The requested width is larger than DirectDraw can create. "},
    {0x887601FEu, // DDERR_UNSUPPORTEDFORMAT
     "DirectDraw does not support the pixel format. "},
    {0x88760208u, // DDERR_UNSUPPORTEDMASK
     "DirectDraw does not support the color mask of the pixel format. "},
    {0x88760209u, // DDERR_INVALIDSTREAM
     "The given stream holds data that is not valid. "},
    {0x88760219u, // DDERR_VERTICALBLANKINPROGRESS
     "A vertical blank is in progress. "},
    {0x8876021Cu, // DDERR_WASSTILLDRAWING
     "The previous blit operation that is transferring information to or from this surface is incomplete. "},
    {0x88760230u, // DDERR_XALIGN
     "The rectangle does not start on the horizontal alignment that the hardware requires. "},
    {0x88760231u, // DDERR_INVALIDDIRECTDRAWGUID
     "The identifier passed to the DirectDraw creation function does not name a known display driver. "},
    {0x88760232u, // DDERR_DIRECTDRAWALREADYCREATED
     "This process has already created a DirectDraw object for the driver. "},
    {0x88760233u, // DDERR_NODIRECTDRAWHW
     "A hardware-only DirectDraw object cannot be created because the driver supports no hardware. "},
    {0x88760234u, // DDERR_PRIMARYSURFACEALREADYEXISTS
     "This process has already created a primary surface. "},
    {0x88760235u, // DDERR_NOEMULATION
     "Software emulation is not available. "},
    {0x88760236u, // DDERR_REGIONTOOSMALL
     "The region passed to the IDirectDrawClipper::GetClipList method is too small. "},
    {0x88760237u, // DDERR_CLIPPERISUSINGHWND
     "A clip list cannot be set on a clipper that is already watching a window. "},
    {0x88760238u, // DDERR_NOCLIPPERATTACHED
     "No clipper object is attached to the surface. "},
    {0x88760239u, // DDERR_NOHWND
     "The operation needs a window, but no window has been set for the clipper or the cooperative level. "},
    {0x8876023Au, // DDERR_HWNDSUBCLASSED
     "The cooperative level window has been subclassed, so DirectDraw cannot restore its state. "},
    {0x8876023Bu, // DDERR_HWNDALREADYSET
     "The cooperative level window cannot be changed while surfaces or palettes exist. "},
    {0x8876023Cu, // DDERR_NOPALETTEATTACHED
     "No palette object is attached to the surface. "},
    {0x8876023Du, // DDERR_NOPALETTEHW
     "There is no hardware support for 16-color or 256-color palettes. "},
    {0x8876023Eu, // DDERR_BLTFASTCANTCLIP
     "The IDirectDrawSurface4::BltFast method cannot be used on a surface that has a clipper attached. "},
    {0x8876023Fu, // DDERR_NOBLTHW
     "No blitter hardware is present. "},
    {0x88760240u, // DDERR_NODDROPSHW
     "No hardware is present for DirectDraw raster operations. "},
    {0x88760241u, // DDERR_OVERLAYNOTVISIBLE
     "The IDirectDrawSurface4::GetOverlayPosition method was called on an overlay that is hidden. "},
    {0x88760242u, // DDERR_NOOVERLAYDEST
     "The IDirectDrawSurface4::GetOverlayPosition method was called on an overlay whose destination was never set by the IDirectDrawSurface4::UpdateOverlay method. "},
    {0x88760243u, // DDERR_INVALIDPOSITION
     "The position of the overlay on the destination surface is not valid. "},
    {0x88760244u, // DDERR_NOTAOVERLAYSURFACE
     "An overlay operation was called on a surface that is not an overlay. "},
    {0x88760245u, // DDERR_EXCLUSIVEMODEALREADYSET
     "An attempt was made to set the cooperative level when it was already set to exclusive. "},
    {0x88760246u, // DDERR_NOTFLIPPABLE
     "An attempt has been made to flip a surface that cannot be flipped. "},
    {0x88760247u, // DDERR_CANTDUPLICATE
     "Primary surfaces, 3-D surfaces and implicitly created surfaces cannot be duplicated. "},
    {0x88760248u, // DDERR_NOTLOCKED
     "An attempt was made to unlock a surface that was not locked. "},
    {0x88760249u, // DDERR_CANTCREATEDC
     "A device context cannot be created for the surface. "},
    {0x8876024Au, // DDERR_NODC
     "No device context has ever been created for the surface. "},
    {0x8876024Bu, // DDERR_WRONGMODE
     "The surface cannot be restored because it was created in a different display mode. "},
    {0x8876024Cu, // DDERR_IMPLICITLYCREATED
     "The surface cannot be restored because it was created implicitly. "},
    {0x8876024Du, // DDERR_NOTPALETTIZED
     "The surface does not use a palette. "},
    {0x8876024Eu, // DDERR_UNSUPPORTEDMODE
     "The display is currently in an unsupported mode. "},
    {0x8876024Fu, // DDERR_NOMIPMAPHW
     "The operation cannot be carried out because no mipmap texture-mapping hardware is present or available. "},
    {0x88760250u, // DDERR_INVALIDSURFACETYPE
     "The surface is of the wrong type for the requested operation. "},
    {0x88760258u, // DDERR_NOOPTIMIZEHW
     "The device does not support optimized surfaces. "},
    {0x88760259u, // DDERR_NOTLOADED
     "The surface is an optimized surface that has not been given any memory yet. "},
    {0x8876025Au, // DDERR_NOFOCUSWINDOW
     "A device window was created or set before the focus window was set. "},
    {0x8876026Cu, // DDERR_DCALREADYCREATED
     "A device context has already been handed out for the surface. "},
    {0x88760276u, // DDERR_NONONLOCALVIDMEM
     "Nonlocal display memory was requested from a device that has none. "},
    {0x88760280u, // DDERR_CANTPAGELOCK
     "The surface memory could not be locked into physical memory. "},
    {0x88760294u, // DDERR_CANTPAGEUNLOCK
     "The surface memory could not be released from physical memory. "},
    {0x887602A8u, // DDERR_NOTPAGELOCKED
     "An attempt was made to release a surface from physical memory that was never locked into it. "},
    {0x887602B2u, // DDERR_MOREDATA
     "There is more data than the given buffer can hold. "},
    {0x887602B3u, // DDERR_EXPIRED
     "The data has expired and is no longer valid. "},
    {0x887602B7u, // DDERR_VIDEONOTACTIVE
     "The video port is not active. "},
    {0x887602BBu, // DDERR_DEVICEDOESNTOWNSURFACE
     "A surface that belongs to one DirectDraw device cannot be used by another device. "},
};

}  // namespace

// Finds the sentence by walking the table from the top and comparing the code's 32 bits.
// DDERR_SURFACELOST, for example, is -2005532222 as a signed number and 0x887601C2 as bits; the
// second form is what its row holds. The returned text belongs to the table: callers may keep the
// pointer but must not free or change it. LogDisplayError passes it on to the log.
const char* DisplayErrorText(HRESULT code)
{
    // The table holds the codes as unsigned bit patterns; compare bits, not
    // signed values.
    const auto bits = static_cast<std::uint32_t>(code);
    // The walk does not depend on the rows being sorted, so a new row may stand anywhere. A lookup
    // costs at most one pass over the table. Each code appears once; if a code were entered twice,
    // the upper row would answer and the lower one would never be reached.
    for (const DisplayErrorRow& row : displayErrors) {
        // The whole code has to match, including the upper half that tells its origin. 0x8007000E
        // finds the out-of-memory sentence, while 0x8876000E, with the same lower half, finds
        // none.
        if (row.code == bits) {
            return row.text;
        }
    }
    // Reached for success as well as for unlisted failures: S_OK is 0 and no row has that code.
    // Callers have to test for null before using the text as a string, as LogDisplayError does.
    return nullptr;
}
