#pragma once
// Whether the snow window draws with OpenGL or on the CPU. Where OpenGL itself runs on the CPU (one of
// Mesa's software rasterisers), drawing there ourselves and putting only what changed costs less than
// drawing every pixel with OpenGL and copying the whole window at each swap.

#include <optional>
#include <string_view>

namespace kelvara::app {

enum class Drawing { gl, cpu };

struct DrawingChoice {
    Drawing drawing = Drawing::gl;
    // The request named neither "gl" nor "cpu" and was ignored.
    bool unknownRequest = false;
};

// request: KELVARA_DRAWING ("gl" or "cpu", any case), none or empty when unset; renderer: GL_RENDERER.
DrawingChoice chooseDrawing(std::optional<std::string_view> request, std::string_view renderer);

// "gl" or "cpu", for the log.
const char* drawingName(Drawing drawing);

} // namespace kelvara::app
