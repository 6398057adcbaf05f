#pragma once
// One kind of record of one drawer, for the renderer's three frames in flight: three GPU buffers of
// a fixed capacity, made through GpuCommands on the first write and never resized, and one CPU
// staging array. `write` fills the staging array for a slot; the first draw of that slot uploads the
// used bytes (uploads belong inside the pass). A slot is reused only when the GPU is done with it,
// so nothing is locked. After the first write nothing is allocated.

#include "Kelvara/Gpu/GpuCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace kelvara::app {

// Appends records to a fixed window of a staging array; a record that does not fit is dropped.
template <class Record> class RecordRun {
public:
    RecordRun() = default;
    explicit RecordRun(std::span<Record> room)
        : room_(room)
    {
    }
    bool push(const Record& record)
    {
        if (count_ >= static_cast<int>(room_.size()))
            return false;
        room_[static_cast<std::size_t>(count_++)] = record;
        return true;
    }
    int count() const { return count_; }
    int room() const { return static_cast<int>(room_.size()) - count_; }
    bool hasRoom(int records = 1) const { return room() >= records; }

private:
    std::span<Record> room_;
    int count_ = 0;
};

template <class Record> class SlotRecords {
public:
    static constexpr int slotCount = SnowRenderer::slotCount;

    SlotRecords(GpuCommands& gpu, int capacity)
        : gpu_(gpu)
        , capacity_(capacity)
    {
    }

    // Makes the buffers and the staging array once; false when a buffer cannot be made (the
    // drawer then writes and draws nothing).
    bool prepare()
    {
        if (!made_) {
            made_ = true;
            staging_.resize(static_cast<std::size_t>(capacity_));
            for (GpuBufferId& buffer : buffers_)
                buffer = gpu_.makeBuffer(static_cast<std::size_t>(capacity_) * sizeof(Record));
        }
        return isReady();
    }
    bool isMade() const { return made_; }
    bool isReady() const
    {
        return made_ && std::all_of(buffers_.begin(), buffers_.end(), [](GpuBufferId b) { return b != 0; });
    }

    // Starts writing a slot: records [first, first + length) of the staging array.
    RecordRun<Record> run(int first, int length)
    {
        return RecordRun<Record>(
            std::span(staging_).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(length)));
    }
    // Moves records [from, from + count) down to start at `to` (to <= from), closing a gap left
    // between two runs, so that only records in use go up.
    void moveDown(int from, int count, int to)
    {
        const auto first = staging_.begin() + from;
        std::copy(first, first + count, staging_.begin() + to);
    }
    // What the slot's write left: records [0, used) go up on the slot's first draw.
    void written(int slot, int used)
    {
        pending_[static_cast<std::size_t>(slot)] = used;
        uploaded_[static_cast<std::size_t>(slot)] = false;
    }
    // Uploads the slot's records once per write; the slot's buffer id (0: nothing to draw from).
    GpuBufferId uploadedBuffer(int slot)
    {
        const auto index = static_cast<std::size_t>(slot);
        if (!isReady())
            return 0;
        if (!uploaded_[index]) {
            gpu_.upload(
                buffers_[index], staging_.data(), static_cast<std::size_t>(pending_[index]) * sizeof(Record));
            uploaded_[index] = true;
        }
        return buffers_[index];
    }
    int capacity() const { return capacity_; }
    std::span<const Record> staged() const { return staging_; }

private:
    GpuCommands& gpu_;
    int capacity_;
    bool made_ = false;
    std::array<GpuBufferId, slotCount> buffers_ {};
    std::array<int, slotCount> pending_ {};
    std::array<bool, slotCount> uploaded_ {};
    std::vector<Record> staging_;
};

} // namespace kelvara::app
