#pragma once
// The OpenGL objects every screen shares: the seventeen programs, their samplers and the computed
// textures. Made once, in a current OpenGL 3.3 core context, and kept for the life of the process.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/SnowShaders.hpp"

#include <QOpenGLExtraFunctions>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace kelvara::app {

struct TextureBytes;

// A picture's pixels kept on the CPU: premultiplied RGBA8, level 0, rows top first, tight.
struct PictureCopy {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class GpuContext {
public:
    struct Made {
        std::unique_ptr<GpuContext> context;
        std::string error; // set when context is empty
    };

    static constexpr const char* unavailableMessage = "OpenGL 3.3 is unavailable";
    static constexpr const char* shaderFailurePrefix = "Snow shader failed to compile: ";

    // Builds everything in the current context; on failure returns the message to stop with.
    static Made make();
    // The one instance, made on first use in the current context. A failure stops the program.
    static GpuContext& shared();

    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    // Compiles and links one program; 0 with the message in error on failure.
    static GLuint compileProgram(QOpenGLExtraFunctions& gl, const std::string& vertexSource,
        const std::string& fragmentSource, std::string& error);

    // Whether a GL_RENDERER string names one of Mesa's CPU rasterisers.
    static bool namesSoftwareRenderer(std::string_view renderer);

    QOpenGLExtraFunctions& gl() { return gl_; }
    // Takes the errors earlier calls left in the current context, so that the next check sees only its
    // own; false when no context is current.
    bool takeStaleErrors();
    // Whether frames are drawn by the CPU (read once when the context is made).
    bool softwareRendering() const { return softwareRendering_; }
    // The context's GL_RENDERER string, empty when it gave none.
    const std::string& renderer() const { return renderer_; }
    // The pipeline's program, compiled now if it was not at the start (on a software rasteriser, in the
    // current context); a compile failure stops the program with the compiler's message.
    GLuint program(Pipeline pipeline);
    GLuint sampler(SamplerKind kind) const { return samplers_[static_cast<std::size_t>(kind)]; }
    GLuint texture(SharedTexture texture) const { return textures_[static_cast<std::size_t>(texture)]; }
    GLuint vertexArray() const { return vertexArray_; }
    GLuint snowUniformBuffer() const { return snowUniforms_; }
    GLuint effectUniformBuffer() const { return effectUniforms_; }

    // A picture as a mipmapped, premultiplied RGBA8 texture; 0 when it cannot be made.
    GLuint makeTexture(const QImage& image);
    GLuint makeTexture(const TextureBytes& bytes, bool mipmapped);

    // When frames are drawn on the CPU, every picture made from a QImage keeps its pixels here, found by
    // its texture name, and its OpenGL texture is filled only when OpenGL first draws with it. Off by
    // default, so drawing with OpenGL keeps no copies.
    static void keepPictureCopies(bool keep);
    static const PictureCopy* pictureCopy(GLuint texture);
    // Fills the texture from its copy if OpenGL has not drawn with it yet; call before binding it.
    void prepareTexture(GLuint texture);
    // Fills every picture OpenGL has not drawn with yet.
    void prepareTextures();
    // Makes the shared textures if they were not made at the start (on a software rasteriser); call
    // before a pass. Failing to stops the program.
    void prepareSharedTextures();

private:
    GpuContext() = default;
    bool build(std::string& error);
    bool compile(const PipelineInfo& pipeline, std::string& error);
    bool makeSharedTextures();
    static constexpr const char* sharedTexturesFailure = "The snow textures could not be made";
    // Fills a texture's level 0 from premultiplied RGBA rows and makes its mipmaps; false on a GL error.
    bool fillTexture(GLuint texture, const std::uint8_t* rgba, int width, int height, int rowLength);

    QOpenGLExtraFunctions gl_;
    std::array<GLuint, pipelineCount> programs_ {};
    std::array<GLuint, 6> samplers_ {};
    std::array<GLuint, 6> textures_ {};
    GLuint vertexArray_ = 0;
    GLuint snowUniforms_ = 0;
    GLuint effectUniforms_ = 0;
    bool softwareRendering_ = false;
    std::string renderer_;
};

} // namespace kelvara::app
