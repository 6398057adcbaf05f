/*
 * Turns a run of images into an H.264 video in an MP4 file through FFmpeg's libraries. The calls
 * go in the order open, encode once per frame, finish; the last two refuse to work until open has
 * written the header. Each image is converted to YUV and sent to the encoder, and whatever packets
 * are ready are then moved into the file. All library objects live in one State, and each step
 * reports failure as a text, empty meaning success.
 */
#include "Kelvara/Cards/H264Encoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <mutex>

namespace kelvara::app {

namespace {

// av_strerror fills in a generic text even for a code it does not know, so the message has a
// reason in either case.
QString averror(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(text));
}

} // namespace

// Owns the library objects of one file. open can return at any step, because the destructor copes
// with the members that are still null.
struct H264Encoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // Belongs to format and is freed with it, so the destructor leaves it out.
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;

    ~State()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(convert);
        avcodec_free_context(&codec);
        if (format) {
            // Still open only if finish did not get as far as closing it; avio_closep sets the
            // pointer to null, which rules out a second close.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every finished packet into the file.
    QString drain()
    {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // Both are normal ends: the encoder wants more frames first, or it has been flushed
            // and has nothing left.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return {};
            if (got < 0)
                return averror("encoding", got);
            // The encoder counts in frames, but the muxer may choose a finer unit when the header
            // is written. At 30 frames a second and a stream unit of 1/15360 s, frame 1 becomes
            // 512.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next round.
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0)
                return averror("writing", written);
        }
    }
};

H264Encoder::H264Encoder() = default;
// Defined here, where State is complete, as unique_ptr needs that to delete it.
H264Encoder::~H264Encoder() = default;

QString H264Encoder::open(const QString& path, const H264Settings& settings)
{
    // The libraries' chatter stays out of the user's log; failures come back as texts.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    // Replaces any earlier State, which closes its file. If this open fails, headerWritten stays
    // false and encode and finish return an error text.
    state_ = std::make_unique<State>();
    State& s = *state_;
    const int w = settings.size.width();
    const int h = settings.size.height();
    // 4:2:0 keeps one colour sample for each 2 x 2 block of pixels, hence the even sides: 1080 x
    // 1080 passes, 1081 x 1080 does not.
    if (w <= 0 || h <= 0 || w % 2 || h % 2)
        return QStringLiteral("a video needs an even, non-empty size");
    const QByteArray file = path.toUtf8();
    if (const int made = avformat_alloc_output_context2(&s.format, nullptr, "mp4", file.constData());
        made < 0)
        return averror("container", made);
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder)
        return QStringLiteral("no libx264 encoder");
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.stream || !s.codec || !s.frame || !s.packet)
        return QStringLiteral("out of memory");
    AVCodecContext& c = *s.codec;
    c.width = w;
    c.height = h;
    // One tick per frame, so a frame number serves directly as its time: at 30 frames a second,
    // frame 45 shows at 1.5 s.
    c.time_base = AVRational { 1, settings.framesPerSecond };
    c.framerate = AVRational { settings.framesPerSecond, 1 };
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.bit_rate = settings.bitRate;
    c.gop_size = settings.keyFrameInterval;
    c.profile = FF_PROFILE_H264_HIGH;
    // These four only label the video; the pixels are converted by the scaler set up below, so the
    // two must agree.
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_range = AVCOL_RANGE_MPEG;
    // MP4 keeps the codec's parameter sets in the file header. The flag has to be set before the
    // codec is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c.priv_data, "profile", "high", 0);
    av_opt_set(c.priv_data, "preset", "veryfast", 0);
    // Memory stays a few frames: x264 holds its look-ahead and one frame per thread.
    c.thread_count = 4;
    av_opt_set(c.priv_data, "x264-params", "rc-lookahead=10", 0);
    if (const int opened = avcodec_open2(&c, encoder, nullptr); opened < 0)
        return averror("encoder", opened);
    // Copies what the opened encoder settled on, including its header data, so it belongs between
    // avcodec_open2 and writing the file header.
    if (const int copied = avcodec_parameters_from_context(s.stream->codecpar, &c); copied < 0)
        return averror("stream", copied);
    s.stream->time_base = c.time_base;
    s.stream->avg_frame_rate = c.framerate;

    s.frame->format = c.pix_fmt;
    s.frame->width = w;
    s.frame->height = h;
    s.frame->color_primaries = c.color_primaries;
    s.frame->color_trc = c.color_trc;
    s.frame->colorspace = c.colorspace;
    s.frame->color_range = c.color_range;
    // Allocates from the format and size just set, which must come first.
    if (const int buffered = av_frame_get_buffer(s.frame, 0); buffered < 0)
        return averror("frame", buffered);

    // Premultiplied ARGB32 is B, G, R, A in memory here. The BT.709 matrix is asked for by name: the
    // converter's own default is BT.601.
    s.convert = sws_getContext(
        w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.convert)
        return QStringLiteral("no colour converter");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 marks the source as full range and the first 0 the result as limited range. Brightness
    // stays at 0; contrast and saturation are 1.0 in 16.16 fixed point, which is 1 << 16.
    if (sws_setColorspaceDetails(s.convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0)
        return QStringLiteral("no BT.709 conversion");

    if (const int opened = avio_open(&s.format->pb, file.constData(), AVIO_FLAG_WRITE); opened < 0)
        return averror("file", opened);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s.format, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // before the result is looked at.
    av_dict_free(&options);
    if (header < 0)
        return averror("header", header);
    s.headerWritten = true;
    return {};
}

QString H264Encoder::encode(const QImage& image, long long index)
{
    if (!state_ || !state_->headerWritten)
        return QStringLiteral("the encoder is not open");
    State& s = *state_;
    // The converter was built for exactly this size and pixel layout and does not scale.
    if (image.size() != QSize(s.codec->width, s.codec->height)
        || image.format() != QImage::Format_ARGB32_Premultiplied)
        return QStringLiteral("a frame of the wrong size or format");
    // The encoder may still hold the last frame's buffers for its look-ahead. This swaps in new
    // ones if so; otherwise the conversion would overwrite a picture still waiting.
    if (const int writable = av_frame_make_writable(s.frame); writable < 0)
        return averror("frame", writable);
    const uint8_t* source[] = { image.constBits() };
    const int stride[] = { static_cast<int>(image.bytesPerLine()) };
    sws_scale(s.convert, source, stride, 0, image.height(), s.frame->data, s.frame->linesize);
    s.frame->pts = index;
    if (const int sent = avcodec_send_frame(s.codec, s.frame); sent < 0)
        return averror("encoding", sent);
    // Early frames may yield no packet yet; that still counts as success.
    return s.drain();
}

QString H264Encoder::finish()
{
    if (!state_ || !state_->headerWritten)
        return QStringLiteral("the encoder is not open");
    State& s = *state_;
    // A null frame starts the flush, after which the encoder takes no more frames: a later encode
    // or a second finish returns an error text.
    if (const int sent = avcodec_send_frame(s.codec, nullptr); sent < 0)
        return averror("flushing", sent);
    if (QString failed = s.drain(); !failed.isEmpty())
        return failed;
    // Needs every packet written first. With faststart, the muxer also moves the index ahead of
    // the data at this point.
    if (const int trailer = av_write_trailer(s.format); trailer < 0)
        return averror("index", trailer);
    if (const int closed = avio_closep(&s.format->pb); closed < 0)
        return averror("closing", closed);
    return {};
}

} // namespace kelvara::app
