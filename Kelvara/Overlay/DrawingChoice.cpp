#include "Kelvara/Overlay/DrawingChoice.hpp"

#include <algorithm>
#include <cctype>

namespace kelvara::app {

namespace {

bool sameWord(std::string_view text, std::string_view word)
{
    return std::equal(text.begin(), text.end(), word.begin(), word.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

DrawingChoice chooseDrawing(std::optional<std::string_view> request)
{
    if (request && sameWord(*request, "gl"))
        return { Drawing::gl, false };
    if (request && sameWord(*request, "cpu"))
        return { Drawing::cpu, false };
    if (request && sameWord(*request, "mixed"))
        return { Drawing::mixed, false };
    const bool unknown = request && !request->empty();
    return { Drawing::mixed, unknown };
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

} // namespace kelvara::app
