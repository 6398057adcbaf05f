#pragma once
// Pictures as the GPU takes them: sRGB, alpha premultiplied, RGBA8, top row first. The GPU context's
// makeTexture uploads such a picture with its full mip chain.

#include "Kelvara/Gpu/GpuCommands.hpp"

#include <QImage>
#include <QString>

#include <functional>

namespace kelvara::app {

// Turns a prepared picture into a texture with its mip chain; 0 when it cannot be made.
using TextureMaker = std::function<GpuTextureId(const QImage&)>;

// The shared GPU context's maker (a current context is needed when it is called).
TextureMaker sharedTextureMaker();

namespace pictures {

// The picture converted to sRGB (when it names another colour space) and to premultiplied RGBA8;
// null for a null picture.
QImage prepared(const QImage& image);

// Reads and prepares a picture file; null when it is missing or cannot be decoded.
QImage read(const QString& path);

// Levels of a full mip chain: floor(log2(max(width, height))) + 1; 0 for an empty picture.
int mipLevels(int width, int height);

} // namespace pictures
} // namespace kelvara::app
