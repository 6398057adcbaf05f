#pragma once
// GpuCommands that go nowhere: what remains of a frame is the CPU's own work (benchmarks), or, with
// refuseBuffers, a device that cannot make a buffer (tests).

#include "Kelvara/Gpu/GpuCommands.hpp"

namespace kelvara::app::testing {

class NullGpuCommands final : public GpuCommands {
public:
    GpuBufferId makeBuffer(std::size_t) override { return refuseBuffers ? 0 : ++buffers; }
    void upload(GpuBufferId, const void*, std::size_t bytes) override { uploaded += bytes; }
    bool slotBusy(int) override { return false; }
    std::optional<TargetSize> acquireTarget() override { return TargetSize { 5880, 3824 }; }
    void beginPass() override { }
    void setScissor(const ScissorBox&) override { }
    void setViewSize(float, float) override { }
    void usePipeline(Pipeline) override { }
    void bindSharedTexture(int, SharedTexture) override { }
    void bindTexture(int, GpuTextureId) override { }
    void bindBuffer(GpuBufferId, std::size_t) override { }
    void drawQuads(int) override { ++draws; }
    void drawInstancedTriangles(int, int) override { }
    void drawStrip(int) override { }
    void drawTriangles(int) override { }
    void drawFullView(const void*, std::size_t) override { }
    void endPass() override { }
    void commit(int) override { }
    GpuBufferId buffers = 0;
    bool refuseBuffers = false;
    int draws = 0;
    std::size_t uploaded = 0;
};

} // namespace kelvara::app::testing
