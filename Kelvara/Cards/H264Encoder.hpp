#pragma once
// An H.264 (libx264, High profile) encoder writing an MPEG-4 file laid out for streaming (the index
// before the data), with BT.709 colour: frames are converted from sRGB with the BT.709 matrix into
// limited-range 4:2:0 and tagged as such.

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace kelvara::app {

struct H264Settings {
    QSize size;
    int framesPerSecond = 30;
    int bitRate = 0; // average, bits per second
    int keyFrameInterval = 30;
};

class H264Encoder {
public:
    H264Encoder();
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Creates the file and writes its header; an empty text when it worked, else what failed.
    QString open(const QString& path, const H264Settings& settings);
    // Encodes one frame (premultiplied ARGB32 of the settings' size, opaque) at the given frame number.
    QString encode(const QImage& frame, long long index);
    // Flushes the encoder, writes the index and closes the file.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kelvara::app
