/*
 * Chooses how to draw from two strings: a request that names a way wins, otherwise the renderer
 * decides. The names that match a request are the ones drawingName returns.
 */
#include "Kelvara/Overlay/DrawingChoice.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"

#include <algorithm>
#include <cctype>

namespace kelvara::app {

namespace {

bool sameWord(std::string_view text, std::string_view word)
{
    // Only the text is lowered, so the word must already be in lower case.
    return std::equal(text.begin(), text.end(), word.begin(), word.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

DrawingChoice chooseDrawing(std::optional<std::string_view> request, std::string_view renderer)
{
    const bool software = GpuContext::namesSoftwareRenderer(renderer);
    for (const Drawing drawing : { Drawing::gl, Drawing::cpu, Drawing::mixed })
        if (request && sameWord(*request, drawingName(drawing)))
            return { drawing, false, software };
    // Reached when no name matched: "gl " with a trailing space counts as unknown, an empty
    // request does not.
    const bool unknown = request && !request->empty();
    return { software ? Drawing::mixed : Drawing::gl, unknown, software };
}

const char* drawingName(Drawing drawing)
{
    switch (drawing) {
    case Drawing::gl:
        return "gl";
    case Drawing::cpu:
        return "cpu";
    case Drawing::mixed:
        break;
    }
    return "mixed";
}

bool keepsPictureCopies(Drawing drawing)
{
    return drawing != Drawing::gl;
}

} // namespace kelvara::app
