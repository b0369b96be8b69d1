#pragma once
// Small Ogg Vorbis files made on the spot: a sine of a given length, rate
// and channel count, so the decoding tests need no files on disk.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace oggsine {

inline void AppendPage(std::vector<std::uint8_t>* out, const ogg_page& page) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// frames sample frames of a sine at frequency Hz and amplitude (0..1),
// the same on every channel. With smallPages every batch of packets gets a
// page of its own, so a test can damage one page in the middle.
inline std::vector<std::uint8_t> Encode(int channels, long rate, long frames, double frequency = 440.0,
                                        double amplitude = 0.5, bool smallPages = false) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);

    const double pi = 3.14159265358979323846;
    long written = 0;
    bool ended = false;
    while (!ended) {
        const long chunk = frames - written < 1024 ? frames - written : 1024;
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (long i = 0; i < chunk; ++i) {
                const float value =
                    static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * (written + i) / rate));
                for (int c = 0; c < channels; ++c) buffer[c][i] = value;
            }
            written += chunk;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));  // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while ((smallPages ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
                    AppendPage(&out, page);
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
        if (chunk == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace oggsine

namespace oggsine {

// Where each page begins.
inline std::vector<std::size_t> PageOffsets(const std::vector<std::uint8_t>& ogg) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (ogg[i] == 'O' && ogg[i + 1] == 'g' && ogg[i + 2] == 'g' && ogg[i + 3] == 'S') offsets.push_back(i);
    return offsets;
}

}  // namespace oggsine
