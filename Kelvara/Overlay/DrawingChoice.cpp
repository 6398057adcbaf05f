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
    const bool unknown = request && !request->empty();
    return { Drawing::gl, unknown };
}

const char* drawingName(Drawing drawing)
{
    return drawing == Drawing::cpu ? "cpu" : "gl";
}

} // namespace kelvara::app
