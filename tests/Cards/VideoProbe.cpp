/*
 * Decodes a video file into facts and RGB frames, and lists the outer boxes of an MPEG-4 file. The
 * first part opens the file with FFmpeg, decodes its best video stream and counts frames as they
 * come out, converting just the requested ones. The second part reads the box headers straight
 * from the bytes and needs no FFmpeg.
 */
#include "VideoProbe.hpp"

#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kelvara::app::testing {

namespace {

// Limited-range BT.709 back to RGB, written out so the test does not share the writer's converter.
QImage toRgb(const AVFrame& frame)
{
    // The frame must be 8-bit planar 4:2:0: plane 0 holds luma at full size, planes 1 and 2 hold
    // chroma at half the width and height.
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    // Values outside 0 to 255 do occur: a luma of 255 gives about 278 and must be held at 255
    // before it goes into a colour byte.
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < frame.height; ++y) {
        // Rows are stepped by linesize, not by width, because FFmpeg may pad each row.
        const uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        const uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[1];
        const uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[2];
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < frame.width; ++x) {
            // Limited range puts black at 16 and white at 235: 16 gives 0, and 235 gives 219 *
            // 1.164384, about 255.
            const double Y = 1.164384 * (luma[x] - 16);
            // Chroma is centred on 128, and x / 2 lets two neighbouring pixels share one sample.
            const double U = cb[x / 2] - 128.0;
            const double V = cr[x / 2] - 128.0;
            row[x] = qRgb(
                clamp(Y + 1.792741 * V), clamp(Y - 0.213249 * U - 0.532909 * V), clamp(Y + 2.112402 * U));
        }
    }
    return image;
}

} // namespace

// The kept frames follow decoding order, not the order in keep. A number listed twice yields one
// picture, and one past the end yields none. The result is also empty when no decoder can be
// opened.
std::optional<VideoFacts> probeVideo(const QString& path, const std::vector<int>& keep)
{
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<VideoFacts> facts;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
        : -1;
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        const AVCodecParameters& p = *stream->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p.codec_id);
        decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        // The checks run left to right, so a missing decoder is never touched. On failure facts
        // stays empty and the clean-up below still runs.
        if (decoder && avcodec_parameters_to_context(decoder, &p) >= 0
            && avcodec_open2(decoder, codec, nullptr) >= 0) {
            VideoFacts f;
            f.width = p.width;
            f.height = p.height;
            f.rateNumerator = stream->avg_frame_rate.num;
            f.rateDenominator = stream->avg_frame_rate.den;
            f.profile = p.profile;
            f.colorPrimaries = p.color_primaries;
            f.colorTransfer = p.color_trc;
            f.colorMatrix = p.color_space;
            f.colorRange = p.color_range;
            // One packet may yield no frame or several, so the decoder is emptied after each
            // packet. A negative result means that it needs more input or has reached the end.
            const auto take = [&] {
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    if (frame->key_frame)
                        f.keyFrames.push_back(f.frames);
                    if (std::find(keep.begin(), keep.end(), f.frames) != keep.end())
                        f.kept.push_back(toRgb(*frame));
                    ++f.frames;
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                    take();
                // Packets of other streams are skipped but must be released as well, because each
                // read fills the packet anew.
                av_packet_unref(packet);
            }
            // An empty packet tells the decoder that the input is over. It then hands out the
            // frames it held back for reordering; without this step the last ones would be missing
            // from the count.
            avcodec_send_packet(decoder, nullptr);
            take();
            facts = f;
        }
    }
    // Every path after a successful open ends here. The decoder may still be null, which its free
    // function accepts.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return facts;
}

std::vector<QString> topLevelBoxes(const QString& path)
{
    std::vector<QString> boxes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    while (at + 8 <= file.size()) {
        file.seek(at);
        // A plain header has 8 bytes, but 16 are read to have a 64-bit size at hand if there is
        // one.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            break;
        // The step through unsigned char stops a byte such as 0x80 from turning negative and
        // filling the upper bits of the size.
        const auto byte = [&](int i) { return static_cast<quint64>(static_cast<unsigned char>(head[i])); };
        quint64 size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        // A size of 1 means that the real size is in the 8 bytes after the type, highest byte
        // first.
        if (size == 1 && head.size() >= 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | byte(i);
        }
        boxes.push_back(QString::fromLatin1(head.mid(4, 4)));
        // The size counts the header, so less than 8 cannot lead to a next box. A size of 0 stands
        // for a box that runs to the end of the file; stopping here also prevents an endless loop
        // at the same place.
        if (size < 8)
            break;
        at += static_cast<qint64>(size);
    }
    return boxes;
}

} // namespace kelvara::app::testing
