#pragma once
// An RGBA8 texture of one level and the framebuffer that draws into it: a drawing at a scale of its
// own, stretched onto a target with linear filtering. Lives in the context current when it was made.

#include "Kelvara/Gpu/GpuCommands.hpp"

#include <QOpenGLExtraFunctions>

namespace kelvara::app {

class GlLayer {
public:
    // Gives the layer the size in pixels, keeping its pixels when it already has it; false when its
    // framebuffer cannot be drawn into. Binds `restore` as the framebuffer again when it remakes the layer.
    bool fit(QOpenGLExtraFunctions& gl, TargetSize size, GLuint restore);
    // Deletes the texture and the framebuffer; the context must be current.
    void release(QOpenGLExtraFunctions& gl);

    bool isMade() const { return framebuffer_ != 0; }
    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return texture_; }

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    TargetSize size_;
};

} // namespace kelvara::app
