/*
 * Builds the OpenGL objects that drawing shares and hands out their names. make checks the current
 * context and runs build, which compiles the programs and computes the shared textures at once; on
 * a software rasteriser both wait for program and prepareSharedTextures. Pictures from a QImage
 * are filled at once or, with copies kept, entered in a process-wide table by texture name and
 * filled later by prepareTexture. Failures are read from OpenGL's recorded errors, so a check
 * speaks for its own calls only after takeStaleErrors has emptied them.
 */
#include "Kelvara/Gpu/GpuContext.hpp"

#include "Kelvara/Gpu/GpuRecords.hpp"
#include "Kelvara/Gpu/SnowTextures.hpp"

#include <QImage>
#include <QOpenGLContext>
#include <QtGlobal>

#include <cstring>
#include <map>
#include <set>

namespace kelvara::app {
namespace {

std::string shaderLog(QOpenGLExtraFunctions& gl, GLuint shader)
{
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length OpenGL reports counts the closing zero and is 0 when there is no log. At least
    // one byte is kept, so data() has room; a length of 6 holds five characters, and the resize
    // below cuts the string to 5.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::string programLog(QOpenGLExtraFunctions& gl, GLuint program)
{
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// Answers the shader's name, which the caller must delete, or 0 with the prefixed compiler log in
// error. The log is read before the shader is deleted, because it goes with it.
GLuint compileShader(QOpenGLExtraFunctions& gl, GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = gl.glCreateShader(type);
    const char* text = source.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    error = std::string(GpuContext::shaderFailurePrefix) + shaderLog(gl, shader);
    gl.glDeleteShader(shader);
    return 0;
}

// 3.3 and 4.0 pass and 3.2 does not. OpenGL ES is refused whatever its number, since its versions
// count separately: ES 3.2 is not desktop 3.2.
bool versionAtLeast33(const QOpenGLContext& context)
{
    const QSurfaceFormat format = context.format();
    if (context.isOpenGLES())
        return false;
    return format.majorVersion() > 3 || (format.majorVersion() == 3 && format.minorVersion() >= 3);
}

// A sampler's settings override those of the texture bound to the same unit, which is why the
// makeTexture methods set no filter or wrap of their own.
void configureSampler(QOpenGLExtraFunctions& gl, GLuint sampler, SamplerKind kind)
{
    // These kinds read between mipmap levels, so a texture used with them needs its mipmaps made;
    // the other kinds read level 0 alone.
    const bool mipmapped
        = kind == SamplerKind::flake || kind == SamplerKind::foliage || kind == SamplerKind::picture;
    const GLint wrap = kind == SamplerKind::speckle ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    if (kind == SamplerKind::foliage) {
        gl.glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
        // Foliage is read no smaller than level 3, an eighth of the size each way: a 256 pixel
        // atlas stops at 32 pixels, before neighbouring cells blend further into each other.
        gl.glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 3.0f);
    }
}

// Every program names its textures by role; each role has a fixed unit.
void bindProgramSlots(QOpenGLExtraFunctions& gl, GLuint program)
{
    // glUniform1i writes to the program in use, so the program is bound for these calls. None is
    // in use afterwards; a caller binds its program after this, not before.
    gl.glUseProgram(program);
    for (const char* name : { "picture", "shade", "atlas" }) {
        const GLint at = gl.glGetUniformLocation(program, name);
        // A name the program does not have, or does not use, is found at -1 and skipped, so one
        // list serves every program.
        if (at >= 0)
            gl.glUniform1i(at, 0);
    }
    const GLint speckle = gl.glGetUniformLocation(program, "speckle");
    if (speckle >= 0)
        gl.glUniform1i(speckle, 1);
    const GLuint snowBlock = gl.glGetUniformBlockIndex(program, "SnowUniforms");
    if (snowBlock != GL_INVALID_INDEX)
        gl.glUniformBlockBinding(program, snowBlock, snow_shaders::snowUniformsBinding);
    const GLuint effectBlock = gl.glGetUniformBlockIndex(program, "EffectUniforms");
    if (effectBlock != GL_INVALID_INDEX)
        gl.glUniformBlockBinding(program, effectBlock, snow_shaders::effectUniformsBinding);
    gl.glUseProgram(0);
}

// A name in unfilled also has its copy in byName: both are entered together and dropped together
// when a name is reused. Filling takes a name off unfilled alone, and the copy stays for frames
// drawn on the CPU.
struct PictureCopies {
    bool keep = false;
    std::map<GLuint, PictureCopy> byName;
    std::set<GLuint> unfilled; // OpenGL's textures not yet filled from their copies
};

PictureCopies& pictureCopies()
{
    static PictureCopies copies;
    return copies;
}

} // namespace

// Changes only the pictures made from now on. One made while this was off has no copy, and
// pictureCopy answers null for it.
void GpuContext::keepPictureCopies(bool keep)
{
    pictureCopies().keep = keep;
}

// The pointer stays good while other pictures are added, as a map does not move its entries. It
// ends when makeTexture is given the same name again and erases the entry.
const PictureCopy* GpuContext::pictureCopy(GLuint texture)
{
    const auto& byName = pictureCopies().byName;
    const auto found = byName.find(texture);
    return found == byName.end() ? nullptr : &found->second;
}

GLuint GpuContext::compileProgram(QOpenGLExtraFunctions& gl, const std::string& vertexSource,
    const std::string& fragmentSource, std::string& error)
{
    const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0)
        return 0;
    const GLuint fragment = compileShader(gl, GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        gl.glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    gl.glLinkProgram(program);
    // A shader still attached is only marked here and goes when its program is deleted, so the
    // program alone has to be kept from now on, whether or not it linked.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return program;
    error = std::string(shaderFailurePrefix) + programLog(gl, program);
    gl.glDeleteProgram(program);
    return 0;
}

GpuContext::Made GpuContext::make()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr || !versionAtLeast33(*current))
        return { nullptr, unavailableMessage };
    std::unique_ptr<GpuContext> context(new GpuContext());
    std::string error;
    if (!context->build(error))
        return { nullptr, error };
    return { std::move(context), {} };
}

GpuContext& GpuContext::shared()
{
    // The initialiser runs once, so a context must be current at the first call. The pointer is
    // released and never deleted, so no destructor runs at exit, when the OpenGL context may
    // already be gone.
    static GpuContext* instance = [] {
        Made made = make();
        if (!made.context)
            qFatal("%s", made.error.c_str());
        return made.context.release();
    }();
    return *instance;
}

GpuContext::~GpuContext()
{
    // Deleting needs a current context. A context whose build stopped halfway is deleted here too:
    // names never made are 0, and OpenGL ignores those.
    if (QOpenGLContext::currentContext() == nullptr)
        return;
    for (GLuint program : programs_)
        gl_.glDeleteProgram(program);
    gl_.glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    gl_.glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    gl_.glDeleteVertexArrays(1, &vertexArray_);
    gl_.glDeleteBuffers(1, &snowUniforms_);
    gl_.glDeleteBuffers(1, &effectUniforms_);
}

// Looks for the name anywhere in the string, as drivers add details after it. Case counts, and an
// empty string answers false, so an unnamed renderer is treated as hardware.
bool GpuContext::namesSoftwareRenderer(std::string_view renderer)
{
    for (const std::string_view name : { "llvmpipe", "softpipe", "swrast" })
        if (renderer.find(name) != std::string_view::npos)
            return true;
    return false;
}

bool GpuContext::takeStaleErrors()
{
    if (QOpenGLContext::currentContext() == nullptr)
        return false;
    // Each call takes one recorded error; a lost context may keep answering, so the look is bounded.
    for (int i = 0; i < 16 && gl_.glGetError() != GL_NO_ERROR; ++i) { }
    return true;
}

bool GpuContext::compile(const PipelineInfo& pipeline, std::string& error)
{
    const GLuint program = compileProgram(gl_, snow_shaders::vertexSource(pipeline.vertexFunction),
        snow_shaders::fragmentSource(pipeline.fragmentFunction), error);
    if (program == 0)
        return false;
    // The units and blocks are set before the name is stored, so a program found in programs_ is
    // ready to draw with.
    bindProgramSlots(gl_, program);
    programs_[static_cast<std::size_t>(pipeline.pipeline)] = program;
    return true;
}

GLuint GpuContext::program(Pipeline pipeline)
{
    const GLuint made = programs_[static_cast<std::size_t>(pipeline)];
    if (made != 0)
        return made;
    // Reached on a software rasteriser at the first draw with this pipeline. Compiling leaves no
    // program in use, so the answer has to be bound by the caller even if another was bound
    // before.
    std::string error;
    if (!compile(snow_shaders::info(pipeline), error))
        qFatal("%s", error.c_str());
    return programs_[static_cast<std::size_t>(pipeline)];
}

bool GpuContext::build(std::string& error)
{
    gl_.initializeOpenGLFunctions();
    // Errors left by earlier code in this context would otherwise fail the check at the end of
    // this method.
    takeStaleErrors();
    const auto* renderer = reinterpret_cast<const char*>(gl_.glGetString(GL_RENDERER));
    renderer_ = renderer != nullptr ? renderer : "";
    softwareRendering_ = namesSoftwareRenderer(renderer_);
    // A software rasteriser keeps about a megabyte of compiled code per program, and the snow drawn on the
    // CPU uses none of them: there each program is compiled when OpenGL first draws with it.
    if (!softwareRendering_) {
        for (const PipelineInfo& pipeline : snow_shaders::pipelines())
            if (!compile(pipeline, error))
                return false;
    }
    gl_.glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    // Kind 0 is passed over and its sampler keeps OpenGL's default settings.
    for (std::size_t kind = 1; kind < samplers_.size(); ++kind)
        configureSampler(gl_, samplers_[kind], static_cast<SamplerKind>(kind));

    // The snow drawn on the CPU keeps copies of its own: there OpenGL's are made before its first pass.
    if (!softwareRendering_ && !makeSharedTextures()) {
        error = sharedTexturesFailure;
        return false;
    }
    gl_.glGenVertexArrays(1, &vertexArray_);
    gl_.glGenBuffers(1, &snowUniforms_);
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, snowUniforms_);
    gl_.glBufferData(GL_UNIFORM_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
    gl_.glGenBuffers(1, &effectUniforms_);
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, effectUniforms_);
    // The aurora's record is 128 bytes and the fog's 32, so this one buffer has room for either.
    gl_.glBufferData(GL_UNIFORM_BUFFER, sizeof(AuroraUniforms), nullptr, GL_DYNAMIC_DRAW);
    gl_.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    if (gl_.glGetError() != GL_NO_ERROR) {
        error = "The shared GPU objects could not be made";
        return false;
    }
    return true;
}

bool GpuContext::makeSharedTextures()
{
    // The six names are stored together after the last one is made, so the first being set means
    // they all are, and a second call costs nothing.
    if (textures_[0] != 0)
        return true;
    // In the order of SharedTexture, whose values index textures_: glint is 3, so it stands
    // fourth. The flag says whether mipmaps are made, which must suit the sampler used with the
    // texture.
    const std::array<std::pair<TextureBytes, bool>, 6> computed { {
        { snow_textures::flakeDisc(0), true },
        { snow_textures::flakeDisc(1), true },
        { snow_textures::flakeDisc(2), true },
        { snow_textures::glint(), true },
        { snow_textures::ballShade(), false },
        { snow_textures::ballSpeckle(), false },
    } };
    std::array<GLuint, 6> made {};
    for (std::size_t i = 0; i < computed.size(); ++i) {
        made[i] = makeTexture(computed[i].first, computed[i].second);
        if (made[i] == 0) {
            // Only the ones before i were made: a failure at 2 deletes the textures at 0 and 1.
            // textures_ is untouched, so a later call starts over.
            gl_.glDeleteTextures(static_cast<GLsizei>(i), made.data());
            return false;
        }
    }
    textures_ = made;
    return true;
}

void GpuContext::prepareSharedTextures()
{
    if (!makeSharedTextures())
        qFatal("%s", sharedTexturesFailure);
}

GLuint GpuContext::makeTexture(const TextureBytes& bytes, bool mipmapped)
{
    // The picture is square with four bytes a pixel, so a size of 64 needs exactly 16384 bytes.
    // OpenGL would read past the end of a shorter array.
    if (bytes.size <= 0 || bytes.rgba.size() != static_cast<std::size_t>(bytes.size * bytes.size * 4))
        return 0;
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, bytes.size, bytes.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.rgba.data());
    if (mipmapped)
        gl_.glGenerateMipmap(GL_TEXTURE_2D);
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The caller takes stale errors first, since the answer comes from glGetError. rowLength is the
// distance between rows in pixels, which may exceed width when rows are padded.
bool GpuContext::fillTexture(GLuint texture, const std::uint8_t* rgba, int width, int height, int rowLength)
{
    // Filled within a pass, too: the active unit keeps the texture it had.
    GLint bound = 0;
    gl_.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // This setting belongs to the context, not the texture: left in place, the next upload of
    // tight rows would step by the wrong distance.
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.glGenerateMipmap(GL_TEXTURE_2D);
    gl_.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return gl_.glGetError() == GL_NO_ERROR;
}

GLuint GpuContext::makeTexture(const QImage& image)
{
    if (image.isNull())
        return 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull() || !takeStaleErrors())
        return 0;
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    PictureCopies& copies = pictureCopies();
    // A name OpenGL hands out again after a texture was deleted keeps nothing of the old picture.
    copies.byName.erase(texture);
    copies.unfilled.erase(texture);
    // With copies kept, frames drawn on the CPU read the copy: OpenGL's texture is filled when OpenGL
    // first draws with it.
    if (!copies.keep) {
        // The bytes between QImage rows become pixels by dividing by 4: a stride of 400 bytes is a
        // row length of 100.
        if (!fillTexture(texture, pixels.constBits(), pixels.width(), pixels.height(),
                static_cast<int>(pixels.bytesPerLine() / 4))) {
            gl_.glDeleteTextures(1, &texture);
            return 0;
        }
        return texture;
    }
    if (texture == 0 || gl_.glGetError() != GL_NO_ERROR)
        return 0;
    PictureCopy& copy = copies.byName[texture];
    copy.width = pixels.width();
    copy.height = pixels.height();
    // Rows are copied one by one because a QImage may pad them, while the copy is tight. With a
    // width of 3 a row is 12 bytes and row 2 starts at byte 24; prepareTexture relies on this when
    // it passes the width as the row length.
    const auto row = static_cast<std::size_t>(pixels.width()) * 4;
    copy.rgba.resize(row * static_cast<std::size_t>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(copy.rgba.data() + row * static_cast<std::size_t>(y), pixels.constScanLine(y), row);
    copies.unfilled.insert(texture);
    return texture;
}

void GpuContext::prepareTextures()
{
    // Copied: a fill takes its name off the list.
    const std::set<GLuint> unfilled = pictureCopies().unfilled;
    for (const GLuint texture : unfilled)
        prepareTexture(texture);
}

void GpuContext::prepareTexture(GLuint texture)
{
    PictureCopies& copies = pictureCopies();
    // A picture already filled, or one without a copy, leaves here before any OpenGL call, so this
    // is cheap enough to run before each bind.
    if (copies.unfilled.empty() || copies.unfilled.count(texture) == 0 || !takeStaleErrors())
        return;
    const PictureCopy& copy = copies.byName[texture];
    // Not filled now (no memory): tried again at the next draw with it.
    if (fillTexture(texture, copy.rgba.data(), copy.width, copy.height, copy.width))
        copies.unfilled.erase(texture);
}

} // namespace kelvara::app
