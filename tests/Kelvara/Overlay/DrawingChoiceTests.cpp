// The drawing rule: KELVARA_DRAWING=cpu draws the snow on the CPU; anything else is OpenGL.

#include "Kelvara/Overlay/DrawingChoice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::app {
namespace {

TEST(DrawingChoice, OpenGlUnlessTheCpuIsAskedFor)
{
    struct Case {
        std::optional<std::string_view> request;
        Drawing drawing;
        bool unknown;
    };
    const Case cases[] = {
        { std::nullopt, Drawing::gl, false },
        { "", Drawing::gl, false },
        { "gl", Drawing::gl, false },
        { "Gl", Drawing::gl, false },
        { "cpu", Drawing::cpu, false },
        { "CPU", Drawing::cpu, false },
        { "gpu", Drawing::gl, true },
        { "cpu ", Drawing::gl, true },
        { "c", Drawing::gl, true },
    };
    for (const Case& c : cases) {
        const DrawingChoice choice = chooseDrawing(c.request);
        const std::string label = std::string(c.request.value_or("(unset)"));
        EXPECT_EQ(choice.drawing, c.drawing) << label;
        EXPECT_EQ(choice.unknownRequest, c.unknown) << label;
    }
}

} // namespace
} // namespace kelvara::app
