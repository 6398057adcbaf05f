#pragma once
// Whether the snow window draws with OpenGL or on the CPU. On Mesa's software rasterisers, plain snow
// drawn by us and put box by box costs about a third less than OpenGL's whole-window swaps, but
// fireworks' layered smoke costs several times more than on llvmpipe's vector units and falls below
// 30 frames a second. So OpenGL stays the default and the CPU is chosen by hand.

#include <optional>
#include <string_view>

namespace kelvara::app {

enum class Drawing { gl, cpu };

struct DrawingChoice {
    Drawing drawing = Drawing::gl;
    // The request named neither "gl" nor "cpu" and was ignored.
    bool unknownRequest = false;
};

// request: KELVARA_DRAWING ("gl" or "cpu", any case), none or empty when unset.
DrawingChoice chooseDrawing(std::optional<std::string_view> request);

// "gl" or "cpu", for the log.
const char* drawingName(Drawing drawing);

} // namespace kelvara::app
