/*
 * Turns drawing calls into text that a test can compare, with no graphics context behind it. The
 * code under test talks to the recorder through the GpuCommands interface, and a RecordingDrawer
 * appends its passes to the same list, so the order between renderer and drawers can be checked as
 * one sequence. A test sets the busy slots, the target and the drawers' counts before it runs a
 * frame, then reads the full list or the shorter one that keeps only draws. The recorder has to
 * outlive its drawers, which hold a reference to it.
 */
#pragma once
// A GpuCommands that records every call as a short line of text, with scriptable busy slots and
// a missing target, so the frame cycle can be checked without a GPU.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/SpriteDrawer.hpp"

#include <set>
#include <string>
#include <vector>

namespace kelvara::app::testing {

class RecordingGpuCommands final : public GpuCommands {
public:
    // The wording of each line is what tests compare against, so changing a separator or a prefix
    // here changes what they must expect.
    std::vector<std::string> calls;
    std::set<int> busySlots;
    bool targetMissing = false;
    TargetSize target { 2000, 1200 };
    // Making a buffer leaves no line in calls; its size is kept here instead, at index id − 1.
    std::vector<std::size_t> bufferSizes;
    GpuTextureId lastTexture = 500; // textures written through writeTexture count on from here

    GpuBufferId makeBuffer(std::size_t bytes) override
    {
        bufferSizes.push_back(bytes);
        // Ids are the count after the push, so the first buffer is 1 and 0 is never handed out.
        return static_cast<GpuBufferId>(bufferSizes.size());
    }
    void upload(GpuBufferId buffer, const void*, std::size_t usedBytes) override
    {
        // An upload of nothing leaves no line, so an expected list need not name buffers that
        // stayed empty in that frame.
        if (usedBytes > 0)
            calls.push_back("upload " + std::to_string(buffer) + " " + std::to_string(usedBytes));
    }
    GpuTextureId writeTexture(GpuTextureId texture, int width, int height, const std::uint8_t*) override
    {
        // Texture 0 asks for a new one: the first such write returns 501, the next 502. Any other
        // id is written in place and returned unchanged.
        const GpuTextureId id = texture != 0 ? texture : ++lastTexture;
        calls.push_back("write texture " + std::to_string(id) + " " + std::to_string(width) + "x"
            + std::to_string(height));
        return id;
    }
    bool slotBusy(int slot) override { return busySlots.count(slot) > 0; }
    std::optional<TargetSize> acquireTarget() override
    {
        // Recorded before the check, so a frame that found no target still shows that it asked for
        // one.
        calls.push_back("acquire");
        if (targetMissing)
            return std::nullopt;
        return target;
    }
    void expectCostlyDraws() override { calls.push_back("expect costly"); }
    void beginPass() override { calls.push_back("begin"); }
    void setScissor(const ScissorBox& box) override
    {
        calls.push_back("scissor " + std::to_string(box.x) + " " + std::to_string(box.y) + " "
            + std::to_string(box.width) + " " + std::to_string(box.height));
    }
    void setViewSize(float width, float height) override
    {
        // The size is cut to whole points: 1000.5 by 600 reads "view 1000x600".
        calls.push_back("view " + std::to_string(static_cast<int>(width)) + "x"
            + std::to_string(static_cast<int>(height)));
    }
    void usePipeline(Pipeline pipeline) override
    {
        calls.push_back("pipeline " + std::string(snow_shaders::info(pipeline).name));
    }
    void bindSharedTexture(int unit, SharedTexture texture) override
    {
        // Shared textures appear by their enum number, so reordering SharedTexture changes these
        // lines.
        calls.push_back(
            "texture " + std::to_string(unit) + " shared" + std::to_string(static_cast<int>(texture)));
    }
    void bindTexture(int unit, GpuTextureId texture) override
    {
        calls.push_back("texture " + std::to_string(unit) + " " + std::to_string(texture));
    }
    void bindBuffer(GpuBufferId buffer, std::size_t offset) override
    {
        calls.push_back("buffer " + std::to_string(buffer) + " @" + std::to_string(offset));
    }
    void drawQuads(int instances) override { calls.push_back("quads " + std::to_string(instances)); }
    void drawInstancedTriangles(int vertices, int instances) override
    {
        // Shares its first word with drawTriangles; the "x" before the instance count tells them
        // apart, as in "triangles 6 x10" against "triangles 6".
        calls.push_back("triangles " + std::to_string(vertices) + " x" + std::to_string(instances));
    }
    void drawStrip(int vertices) override { calls.push_back("strip " + std::to_string(vertices)); }
    void drawTriangles(int vertices) override { calls.push_back("triangles " + std::to_string(vertices)); }
    void drawFullView(const void*, std::size_t bytes) override
    {
        calls.push_back("full " + std::to_string(bytes));
    }
    void beginSoftLayer(int divisor) override { calls.push_back("soft layer 1/" + std::to_string(divisor)); }
    void endSoftLayer(std::span<const kelvara::Rect> boxes) override
    {
        // All boxes go into one line as left, top, right and bottom edges, not as sizes, each cut
        // to a whole number. With no boxes the line ends after "over".
        std::string call = "soft layer over";
        for (const kelvara::Rect& box : boxes)
            call += " [" + std::to_string(static_cast<int>(box.minX())) + " "
                + std::to_string(static_cast<int>(box.minY())) + " "
                + std::to_string(static_cast<int>(box.maxX())) + " "
                + std::to_string(static_cast<int>(box.maxY())) + "]";
        calls.push_back(call);
    }
    void endPass() override { calls.push_back("end"); }
    void commit(int slot) override { calls.push_back("commit " + std::to_string(slot)); }

    // Only the draw calls and drawer passes, in order.
    std::vector<std::string> draws() const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // rfind with position 0 matches only at the start of the line. Full-view draws and
            // soft layers begin with other words and are left out.
            if (call.rfind("quads", 0) == 0 || call.rfind("strip", 0) == 0 || call.rfind("triangles", 0) == 0
                || call.rfind("drawer", 0) == 0)
                out.push_back(call);
        }
        return out;
    }
};

// A drawer that returns fixed counts and records its passes into the same call list.
class RecordingDrawer final : public SpriteDrawer {
public:
    RecordingDrawer(std::string name, RecordingGpuCommands& gpu, DrawerCounts counts, bool art = false)
        : name_(std::move(name))
        , gpu_(gpu)
        , counts_(counts)
        , art_(art)
    {
    }
    // The same counts come back whatever the simulation, slot or times are, so a test decides
    // alone how much each drawer claims to have written.
    DrawerCounts write(const Simulation&, int, double, double) override { return counts_; }
    void draw(DrawerPass pass, const DrawerCounts&, int slot, GpuCommands&) override
    {
        // Indexed by the value of DrawerPass, so the names must keep the enum's order, and a fifth
        // pass needs a name here before it is drawn.
        static constexpr const char* passes[] = { "main", "back", "middle", "front" };
        // Goes to the recorder given at construction, not to the commands passed in, so both
        // should be the same object for the order to mean anything.
        gpu_.calls.push_back(
            "drawer " + name_ + " " + passes[static_cast<int>(pass)] + " slot" + std::to_string(slot));
    }
    bool hasArt() const override { return art_; }

private:
    std::string name_;
    RecordingGpuCommands& gpu_;
    DrawerCounts counts_;
    bool art_;
};

} // namespace kelvara::app::testing
