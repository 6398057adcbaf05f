// The drawing rule: KELVARA_DRAWING=gl or cpu draws the snow with that alone; anything else mixes them.

#include "Kelvara/Overlay/DrawingChoice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::app {
namespace {

TEST(DrawingChoice, MixedUnlessOneIsAskedFor)
{
    struct Case {
        std::optional<std::string_view> request;
        Drawing drawing;
        bool unknown;
    };
    const Case cases[] = {
        { std::nullopt, Drawing::mixed, false },
        { "", Drawing::mixed, false },
        { "mixed", Drawing::mixed, false },
        { "MIXED", Drawing::mixed, false },
        { "gl", Drawing::gl, false },
        { "Gl", Drawing::gl, false },
        { "cpu", Drawing::cpu, false },
        { "CPU", Drawing::cpu, false },
        { "gpu", Drawing::mixed, true },
        { "cpu ", Drawing::mixed, true },
        { "c", Drawing::mixed, true },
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
