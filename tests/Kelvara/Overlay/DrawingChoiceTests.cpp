// The drawing rule: KELVARA_DRAWING forces OpenGL or the CPU; otherwise the CPU exactly where OpenGL
// itself runs on the CPU.

#include "Kelvara/Overlay/DrawingChoice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::app {
namespace {

constexpr std::string_view software = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr std::string_view hardware = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)";

TEST(DrawingChoice, RequestOrRenderer)
{
    struct Case {
        std::optional<std::string_view> request;
        std::string_view renderer;
        Drawing drawing;
        bool unknown;
    };
    const Case cases[] = {
        { std::nullopt, software, Drawing::cpu, false },
        { std::nullopt, hardware, Drawing::gl, false },
        { std::nullopt, "", Drawing::gl, false },
        { "", software, Drawing::cpu, false },
        { "gl", software, Drawing::gl, false },
        { "cpu", hardware, Drawing::cpu, false },
        { "CPU", hardware, Drawing::cpu, false },
        { "Gl", software, Drawing::gl, false },
        { "gpu", software, Drawing::cpu, true },
        { "gpu", hardware, Drawing::gl, true },
        { "cpu ", hardware, Drawing::gl, true },
        { "c", software, Drawing::cpu, true },
    };
    for (const Case& c : cases) {
        const DrawingChoice choice = chooseDrawing(c.request, c.renderer);
        const std::string label
            = std::string(c.request.value_or("(unset)")) + " on " + std::string(c.renderer);
        EXPECT_EQ(choice.drawing, c.drawing) << label;
        EXPECT_EQ(choice.unknownRequest, c.unknown) << label;
    }
}

} // namespace
} // namespace kelvara::app
