// The drawing rule: a hardware renderer draws with OpenGL alone, a software rasteriser mixes CPU and
// OpenGL frames, and KELVARA_DRAWING=gl, cpu or mixed wins over either.

#include "Kelvara/Overlay/DrawingChoice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::app {
namespace {

// Runs chooseDrawing over two tables of cases and checks the drawing and the flags that come back.
// In the first table the request is unset, so the renderer's name alone decides. In the second a
// known request word overrides that decision, while an unknown word leaves it standing and sets
// unknownRequest.
constexpr std::string_view llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

TEST(DrawingChoice, TheRendererChoosesWhenNothingIsAskedFor)
{
    struct Case {
        std::string_view renderer;
        Drawing drawing;
        bool software;
    };
    // The AMD name carries "LLVM 15.0.6" just as the llvmpipe name does, so a match on "LLVM"
    // alone would take that hardware driver for a software one. An empty name counts as hardware.
    const Case cases[] = {
        { llvmpipe, Drawing::mixed, true },
        { "softpipe", Drawing::mixed, true },
        { "Software Rasterizer (swrast)", Drawing::mixed, true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Drawing::gl, false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", Drawing::gl, false },
        { "NVIDIA GeForce GTX 1660/PCIe/SSE2", Drawing::gl, false },
        { "", Drawing::gl, false },
    };
    for (const Case& c : cases) {
        const DrawingChoice choice = chooseDrawing(std::nullopt, c.renderer);
        EXPECT_EQ(choice.drawing, c.drawing) << c.renderer;
        EXPECT_EQ(choice.softwareRenderer, c.software) << c.renderer;
        // Copies of pictures are expected for mixed and not for gl; no row here yields cpu.
        EXPECT_EQ(keepsPictureCopies(choice.drawing), c.software) << c.renderer;
        EXPECT_FALSE(choice.unknownRequest) << c.renderer;
    }
}

TEST(DrawingChoice, TheRequestWinsOverTheRenderer)
{
    struct Case {
        std::optional<std::string_view> request;
        std::string_view renderer;
        Drawing drawing;
        bool unknown;
    };
    constexpr std::string_view nvidia = "NVIDIA GeForce GTX 1660/PCIe/SSE2";
    // Letter case is ignored, but the whole word has to match: "cpu " with its trailing space and
    // the single letter "c" are both unknown. An empty request behaves like an unset one and is
    // not reported as unknown.
    const Case cases[] = {
        { "", llvmpipe, Drawing::mixed, false },
        { "", nvidia, Drawing::gl, false },
        { "mixed", nvidia, Drawing::mixed, false },
        { "MIXED", llvmpipe, Drawing::mixed, false },
        { "gl", llvmpipe, Drawing::gl, false },
        { "Gl", llvmpipe, Drawing::gl, false },
        { "cpu", nvidia, Drawing::cpu, false },
        { "CPU", llvmpipe, Drawing::cpu, false },
        { "gpu", llvmpipe, Drawing::mixed, true },
        { "gpu", nvidia, Drawing::gl, true },
        { "cpu ", llvmpipe, Drawing::mixed, true },
        { "c", nvidia, Drawing::gl, true },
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
