/*
 * Turns in-memory pictures, sounds and meshes into file formats: DDS, JPEG, Ogg Vorbis and DirectX
 * .x text come back as bytes, while PNG goes straight to disk through cairo. The DDS path writes
 * its header with Put32, then cuts the picture into 4x4 blocks and passes each to the block
 * encoders. Those append to the same buffer, so the order of the calls is the layout of the file.
 * The encoders share no state between calls. DDS and Ogg throw on input they refuse, and the PNG
 * writer reports failure by returning false.
 */
#include "Encoders.h"

#include <cairo.h>
#include <jpeglib.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

// Shifting by value gives little-endian output whatever the host byte order: 124 becomes 7C 00 00
// 00.
void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Scales to 5, 6 and 5 bits and rounds to nearest, clamping first so that no channel spills into
// its neighbour. Mid grey 0.5 gives 16, 32, 16, packed as 0x8410.
std::uint16_t To565(float r, float g, float b) {
    const int R = static_cast<int>(std::lround(Clamp01(r) * 31));
    const int G = static_cast<int>(std::lround(Clamp01(g) * 63));
    const int B = static_cast<int>(std::lround(Clamp01(b) * 31));
    return static_cast<std::uint16_t>((R << 11) | (G << 5) | B);
}
// Dividing by the field maximum maps a full field back to exactly 1.0, so black and white survive
// the round trip.
void From565(std::uint16_t c, float* rgb) {
    rgb[0] = ((c >> 11) & 31) / 31.0f;
    rgb[1] = ((c >> 5) & 63) / 63.0f;
    rgb[2] = (c & 31) / 31.0f;
}

// A colour block: endpoints from the extent along the principal axis of the
// block's colours, then each pixel takes its nearest palette entry.
void EncodeColorBlock(const Color* px, const float* weight, bool fourColor, Bytes& out) {
    float mean[3] = {0, 0, 0};
    float total = 0;
    for (int i = 0; i < 16; ++i) {
        // The small bias keeps the total above zero when every weight is zero, so the mean stays
        // defined.
        const float w = weight[i] + 1e-4f;
        mean[0] += px[i].r * w;
        mean[1] += px[i].g * w;
        mean[2] += px[i].b * w;
        total += w;
    }
    for (float& m : mean) m /= total;
    // Principal axis by power iteration on the covariance.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    // The matrix is symmetric, so only its upper triangle is kept, in the order rr, rg, rb, gg,
    // gb, bb. The power iteration reads it back in that layout.
    for (int i = 0; i < 16; ++i) {
        const float w = weight[i] + 1e-4f;
        const float d[3] = {px[i].r - mean[0], px[i].g - mean[1], px[i].b - mean[2]};
        cov[0] += w * d[0] * d[0];
        cov[1] += w * d[0] * d[1];
        cov[2] += w * d[0] * d[2];
        cov[3] += w * d[1] * d[1];
        cov[4] += w * d[1] * d[2];
        cov[5] += w * d[2] * d[2];
    }
    // Starts on the grey diagonal, the direction that also remains in use when the block has no
    // colour spread.
    float axis[3] = {0.577f, 0.577f, 0.577f};
    for (int k = 0; k < 8; ++k) {
        const float v[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                            cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                            cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A flat block has a covariance near zero. Stopping here avoids dividing by that length
        // and keeps the last usable axis.
        if (len < 1e-12f) break;
        for (int j = 0; j < 3; ++j) axis[j] = v[j] / len;
    }
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 16; ++i) {
        // Pixels of zero weight must not stretch the endpoints, though they still receive an index
        // below.
        if (weight[i] <= 0) continue;
        const float t = (px[i].r - mean[0]) * axis[0] + (px[i].g - mean[1]) * axis[1] + (px[i].b - mean[2]) * axis[2];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // No pixel had positive weight, so both endpoints fall back to the mean.
    if (lo > hi) lo = hi = 0;
    std::uint16_t c0 = To565(mean[0] + axis[0] * hi, mean[1] + axis[1] * hi, mean[2] + axis[2] * hi);
    std::uint16_t c1 = To565(mean[0] + axis[0] * lo, mean[1] + axis[1] * lo, mean[2] + axis[2] * lo);
    if (fourColor) {
        // A decoder picks the four-colour mode from c0 > c1, compared as plain integers. The swap
        // comes before the palette is built, so the indices already refer to the final order.
        if (c0 < c1) std::swap(c0, c1);
        if (c0 == c1) {
            // Equal endpoints would switch to the three-colour mode.
            if (c1 > 0) --c1; else ++c0;
        }
    }
    float p[4][3];
    From565(c0, p[0]);
    From565(c1, p[1]);
    // Entries 2 and 3 lie one third and two thirds of the way from c0 to c1, as the decoder will
    // rebuild them. They start from the quantised endpoints, so the search measures the colours
    // that will really be shown.
    for (int j = 0; j < 3; ++j) {
        p[2][j] = (2 * p[0][j] + p[1][j]) / 3;
        p[3][j] = (p[0][j] + 2 * p[1][j]) / 3;
    }
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        float bestD = 1e9f;
        for (int k = 0; k < 4; ++k) {
            const float dr = px[i].r - p[k][0], dg = px[i].g - p[k][1], db = px[i].b - p[k][2];
            // Squared error weighted by the eye's sensitivity, with green counting most. The
            // strict comparison after it gives ties to the lower index.
            const float d = dr * dr * 0.3f + dg * dg * 0.59f + db * db * 0.11f;
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        // Two bits per pixel, the first pixel lowest: pixel 5 lands in bits 10 and 11.
        indices |= static_cast<std::uint32_t>(best) << (2 * i);
    }
    out.push_back(c0 & 255);
    out.push_back(c0 >> 8);
    out.push_back(c1 & 255);
    out.push_back(c1 >> 8);
    Put32(out, indices);
}

// Alpha gets eight bytes: two endpoints, then sixteen 3-bit indices. The endpoints are the block's
// exact extremes, so its lowest and highest alpha are stored without loss.
void EncodeAlphaBlock(const Color* px, Bytes& out) {
    int lo = 255, hi = 0;
    int a[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<int>(std::lround(Clamp01(px[i].a) * 255));
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
    }
    // Eight-value mode: a0 > a1.
    int a0 = hi, a1 = lo;
    // With equal endpoints the decoder would read the indices by the six-value mode, so one
    // endpoint moves a step. The other keeps the exact alpha, and the search finds it at distance
    // zero.
    if (a0 == a1) {
        if (a0 < 255) ++a0; else --a1;
    }
    int palette[8];
    palette[0] = a0;
    palette[1] = a1;
    // The six steps between run from a0 down to a1. For 200 and 60 they are 180, 160, 140, 120,
    // 100 and 80, at indices 2 to 7. An alpha of 150 is equally far from 160 and 140 and takes the
    // first, index 3.
    for (int k = 1; k <= 6; ++k) palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            const int d = std::abs(a[i] - palette[k]);
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        bits |= static_cast<std::uint64_t>(best) << (3 * i);
    }
    out.push_back(static_cast<std::uint8_t>(a0));
    out.push_back(static_cast<std::uint8_t>(a1));
    // Sixteen indices of 3 bits make 48 bits, hence six bytes, lowest first.
    for (int i = 0; i < 6; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace

// Writes a 4-byte magic and a 124-byte header, then a single picture without mipmaps. The fields
// are positional, so adding or dropping one Put32 shifts everything after it.
Bytes EncodeDds(const Image& image, DdsFormat format) {
    const int w = image.Width(), h = image.Height();
    if (format != DdsFormat::A8R8G8B8 && (w % 4 != 0 || h % 4 != 0))
        throw std::runtime_error("DXT pictures need sides divisible by four");
    Bytes out;
    Put32(out, 0x20534444);  // "DDS "
    Put32(out, 124);
    const bool compressed = format != DdsFormat::A8R8G8B8;
    // caps, height, width, pitch or linear size, pixel format
    Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (compressed ? 0x80000 : 0x8));
    Put32(out, static_cast<std::uint32_t>(h));
    Put32(out, static_cast<std::uint32_t>(w));
    const std::uint32_t blockBytes = format == DdsFormat::Dxt1 ? 8 : 16;
    // Block formats store the size of the whole picture here, the plain format the bytes of one
    // row. A 256x256 picture gives 64 * 64 * 8 = 32768 for Dxt1, or 1024 when uncompressed.
    Put32(out, compressed ? static_cast<std::uint32_t>((w / 4) * (h / 4)) * blockBytes : static_cast<std::uint32_t>(w) * 4);
    Put32(out, 0);  // depth
    Put32(out, 0);  // mip count
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);
    if (compressed) {
        Put32(out, 0x4);  // FourCC
        Put32(out, format == DdsFormat::Dxt1 ? 0x31545844 : 0x35545844);
        // Bit count and masks mean nothing beside a FourCC, but the zeros must be there to fill
        // the 32-byte pixel format.
        for (int i = 0; i < 5; ++i) Put32(out, 0);
    } else {
        Put32(out, 0x41);  // RGB with alpha
        Put32(out, 0);
        Put32(out, 32);
        // Masks for red, green, blue and alpha. They have to agree with the byte order that
        // ToBgra8 produces.
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
    }
    Put32(out, 0x1000);  // texture
    for (int i = 0; i < 4; ++i) Put32(out, 0);

    if (!compressed) {
        const Bytes pixels = ToBgra8(image);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    Color block[16];
    float weight[16];
    for (int by = 0; by < h; by += 4) {
        for (int bx = 0; bx < w; bx += 4) {
            for (int i = 0; i < 16; ++i) {
                block[i] = image.At(bx + i % 4, by + i / 4);
                // Weighting by alpha lets the visible pixels of a Dxt5 block decide its endpoints.
                // Dxt1 output carries no alpha, so there all pixels count the same.
                weight[i] = format == DdsFormat::Dxt5 ? block[i].a : 1.0f;
            }
            // In a Dxt5 block the alpha half comes before the colour half.
            if (format == DdsFormat::Dxt5) EncodeAlphaBlock(block, out);
            EncodeColorBlock(block, weight, true, out);
        }
    }
    return out;
}

// The calls depend on their order: the error handler is set before the compressor is created, the
// input colour space before jpeg_set_defaults, and the sampling factors after it, since it resets
// them.
Bytes EncodeJpeg(const Image& image, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.Width());
    info.image_height = static_cast<JDIMENSION>(image.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution colour: the night palette lives in its hues.
    info.comp_info[0].h_samp_factor = 1;
    // The defaults give the first component, luma, factors of 2 and the chroma components 1.
    // Lowering luma to 1 makes all three equal, so chroma is not subsampled.
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const Bytes rgb = ToRgb8(image);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives the loop. Rows are tightly
        // packed: at width 100, row 2 starts at byte 600.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * image.Width() * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size hold their final values only after jpeg_finish_compress. The library
    // allocated the memory and leaves it to the caller, so it is copied and then released with
    // free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bool WritePng(const Image& image, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width(), image.Height());
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < image.Height(); ++y) {
        // Rows are found by cairo's stride, which may be larger than four bytes times the width.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < image.Width(); ++x) {
            const Color& c = image.At(x, y);
            const float a = Clamp01(c.a);
            // Cairo's ARGB32 holds premultiplied colour, so each channel is scaled by alpha before
            // rounding. Full red at alpha 0.5 stores 128 in both red and alpha.
            auto q = [&](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * a * 255)); };
            row[x] = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
        }
    }
    // Tells cairo that the pixels were changed behind its back, so it does not rely on cached
    // contents.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Expects interleaved samples. Data moves from PCM through analysis blocks and packets to Ogg
// pages, and the pages are appended to the result. The serial identifies this logical stream in
// every page header.
Bytes EncodeOgg(const Sound& sound, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.sampleRate, quality) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    Bytes out;
    // Without force, a page comes out only once libogg considers it full; with force, whatever is
    // pending is written. The page points into memory owned by the stream, so it is copied before
    // the next call.
    auto flushPages = [&](bool force) {
        ogg_page page;
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis requires audio to begin on a fresh page, so the three header packets are flushed out
    // first.
    flushPages(true);

    // A frame is one sample per channel; a trailing incomplete frame is dropped by the division.
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(sound.channels);
    const std::size_t chunk = 4096;
    // Runs one pass past the last sample: the empty write marks the end of
    // the stream, without which the encoder keeps back the final blocks.
    for (std::size_t start = 0;; start += chunk) {
        // 10000 frames are sent as 4096, 4096 and 1808, then a pass of zero. A sound without
        // frames goes straight to that closing pass.
        const std::size_t count = start < frames ? std::min(chunk, frames - start) : 0;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Vorbis wants one array per channel, so the samples are separated here: in stereo,
            // frame 5 of channel 1 comes from sample 11.
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.samples[(start + i) * sound.channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        // One chunk may complete no block or several, so this drains all that are ready before
        // more samples are submitted.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flushPages(false);
            }
        }
        if (count == 0) break;
    }
    flushPages(true);
    ogg_stream_clear(&stream);
    // Teardown runs against the order of setup, because the block refers to the dsp state and the
    // dsp state to the info.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Writes one frame holding one mesh, with a normal and a texture coordinate for each vertex. The
// names go in as they are, so they must be valid identifiers in the format.
Bytes EncodeXText(const MeshData& mesh) {
    std::ostringstream x;
    // Fixed notation keeps very small or large values from being printed with an exponent.
    x.setf(std::ios::fixed);
    x.precision(6);
    x << "xof 0302txt 0032\n\n";
    x << "Frame " << mesh.frameName << " {\n";
    x << " FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
         "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n }\n";
    x << " Mesh " << mesh.meshName << " {\n  " << mesh.vertices.size() << ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        // Each number ends in a semicolon, then a comma separates vertices and a second semicolon
        // closes the list: "1.000000;2.000000;3.000000;," in the middle, ";;" at the end.
        x << "  " << v.x << ";" << v.y << ";" << v.z << ";" << (i + 1 < mesh.vertices.size() ? "," : ";") << "\n";
    }
    x << "  " << mesh.faces.size() << ";\n";
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        // A face is its corner count followed by vertex indices, so a triangle reads "3;0,1,2;"
        // plus the list separator.
        x << "  " << mesh.faces[i].size() << ";";
        for (std::size_t j = 0; j < mesh.faces[i].size(); ++j) x << (j ? "," : "") << mesh.faces[i][j];
        x << ";" << (i + 1 < mesh.faces.size() ? "," : ";") << "\n";
    }
    x << "  MeshNormals {\n   " << mesh.vertices.size() << ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        x << "   " << v.nx << ";" << v.ny << ";" << v.nz << ";" << (i + 1 < mesh.vertices.size() ? "," : ";") << "\n";
    }
    x << "   " << mesh.faces.size() << ";\n";
    // Normals have their own face list in this format. They are stored in vertex order, so the
    // mesh's indices are repeated unchanged.
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        x << "   " << mesh.faces[i].size() << ";";
        for (std::size_t j = 0; j < mesh.faces[i].size(); ++j) x << (j ? "," : "") << mesh.faces[i][j];
        x << ";" << (i + 1 < mesh.faces.size() ? "," : ";") << "\n";
    }
    // Texture coordinates have no face list; they are matched to vertices by position, so count
    // and order must follow the vertex list.
    x << "  }\n  MeshTextureCoords {\n   " << mesh.vertices.size() << ";\n";
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        x << "   " << v.u << ";" << v.v << ";" << (i + 1 < mesh.vertices.size() ? "," : ";") << "\n";
    }
    x << "  }\n }\n}\n";
    const std::string text = x.str();
    return Bytes(text.begin(), text.end());
}
