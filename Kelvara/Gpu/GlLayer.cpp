/*
 * Keeps one texture and one framebuffer at the size a caller asks for. fit makes the two names
 * once and gives the texture new storage when the size changes; release deletes both and returns
 * the layer to its unmade state, from which fit can start again.
 */
#include "Kelvara/Gpu/GlLayer.hpp"

namespace kelvara::app {

bool GlLayer::fit(QOpenGLExtraFunctions& gl, TargetSize size, GLuint restore)
{
    if (framebuffer_ == 0) {
        gl.glGenFramebuffers(1, &framebuffer_);
        gl.glGenTextures(1, &texture_);
    }
    if (size.width == size_.width && size.height == size_.height)
        return true;
    gl.glBindTexture(GL_TEXTURE_2D, texture_);
    gl.glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Complete without mipmaps whatever a sampler asks.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The status check reads the bound framebuffer, so the layer's own is bound for it and the
    // caller's put back after. The active unit's texture binding ends at 0, not at what it was.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, restore);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // Made again at the next fit when incomplete.
    size_ = complete ? size : TargetSize {};
    return complete;
}

void GlLayer::release(QOpenGLExtraFunctions& gl)
{
    if (framebuffer_ == 0)
        return;
    gl.glDeleteFramebuffers(1, &framebuffer_);
    gl.glDeleteTextures(1, &texture_);
    // With the names and the size zeroed, isMade answers false and the next fit makes new objects
    // instead of matching the old size.
    framebuffer_ = 0;
    texture_ = 0;
    size_ = {};
}

} // namespace kelvara::app
