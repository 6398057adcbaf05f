#pragma once
// Reading a written video back with FFmpeg's own demuxer and decoder, the way a player would.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace kelvara::app::testing {

struct VideoFacts {
    int width = 0;
    int height = 0;
    int frames = 0; // decoded
    int rateNumerator = 0; // average frame rate
    int rateDenominator = 0;
    int profile = 0;
    int colorPrimaries = 0;
    int colorTransfer = 0;
    int colorMatrix = 0;
    int colorRange = 0;
    std::vector<int> keyFrames; // indexes of the decoded key frames
    std::vector<QImage> kept; // the frames asked for, turned back into RGB with the BT.709 matrix
};

// None when the file cannot be opened or has no video stream.
std::optional<VideoFacts> probeVideo(const QString& path, const std::vector<int>& keep);

// The file's top-level MPEG-4 boxes in order ("ftyp", "moov", "mdat", …).
std::vector<QString> topLevelBoxes(const QString& path);

} // namespace kelvara::app::testing
