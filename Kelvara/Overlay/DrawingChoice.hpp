#pragma once
// How the snow window draws: with OpenGL, on the CPU, or mixed, frame by frame. A hardware renderer
// draws with OpenGL alone: it is far cheaper there than any drawing of ours. On Mesa's software
// rasterisers plain snow drawn by us and put box by box costs about a third less than OpenGL's
// whole-window swaps, but fireworks' layered smoke costs several times more than on llvmpipe's vector
// units and falls below 30 frames a second; mixed drawing gives each frame to the cheaper one.

#include <optional>
#include <string_view>

namespace kelvara::app {

enum class Drawing { gl, cpu, mixed };

struct DrawingChoice {
    Drawing drawing = Drawing::mixed;
    // The request named none of "gl", "cpu" and "mixed" and was ignored.
    bool unknownRequest = false;
    // The renderer is one of Mesa's CPU rasterisers.
    bool softwareRenderer = false;
};

// request: KELVARA_DRAWING ("gl", "cpu" or "mixed", any case), none or empty when unset; it wins over
// the renderer. renderer: the context's GL_RENDERER string.
DrawingChoice chooseDrawing(std::optional<std::string_view> request, std::string_view renderer);

// "gl", "cpu" or "mixed", for the log.
const char* drawingName(Drawing drawing);

// Whether pictures keep their pixels on the CPU: only a window that may draw on the CPU reads them.
bool keepsPictureCopies(Drawing drawing);

} // namespace kelvara::app
