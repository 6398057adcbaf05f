/*
 * Plain aggregates that a test fills in directly, with no simulation behind them. The pile holds
 * most of the logic: its heights lie in columns 4 units wide starting at originX, and lookups are
 * worked out from its fields on each call. Its base is level, so edgeY is the answer for every x.
 * Snowmen refer to their balls by id.
 */
#pragma once
// Small stand-ins for the world's value types with the same field names, for the record writers.

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvara::app::testing {

struct FakeParticle {
    double x = 0, y = 0, vx = 0, vy = 0, radius = 1, alpha = 1, swingFreq = 0.3, glint = 0;
    bool thrown = false;
};

struct FakePart {
    double x, y, z;
};

struct FakeSplat {
    double offsetX = 0, offsetY = 0, windowX = 0, windowY = 0, radius = 10, age = 0, slide = 0;
    std::vector<FakePart> parts = {};
    bool hidden = false;
};

struct FakeSpan {
    double minX, maxX;
};
struct FakeSettled {
    double offset, radius, age, life;
};
struct FakeGlint {
    int column;
    double age, life;
};
struct FakeGeometry {
    double edgeY;
    double baseY(double) const { return edgeY; }
};

struct FakePile {
    std::uint32_t windowID = 7;
    double originX = 0, innerWidth = 0, edgeY = 100;
    std::vector<double> columns;
    std::vector<FakeSpan> spans;
    std::vector<FakeSettled> settled;
    std::vector<FakeGlint> glints;

    // Builds equal columns under a single span covering the whole width: originX 100 with 5
    // columns gives innerWidth 20 and the span 100 to 120.
    static FakePile flat(double originX, int count, double height)
    {
        FakePile pile;
        pile.originX = originX;
        pile.innerWidth = count * 4.0;
        pile.columns.assign(static_cast<std::size_t>(count), height);
        pile.spans = { { originX, originX + count * 4.0 } };
        return pile;
    }
    const std::vector<double>& heights() const { return columns; }
    int columnCount() const { return static_cast<int>(columns.size()); }
    std::optional<int> column(double x) const
    {
        // The check below is a negation so that a NaN x also gives nullopt. With originX 100 and 5
        // columns, x = 111 gives floor(2.75) = 2, while x = 120 gives 5, which is outside.
        const double c = std::floor((x - originX) / 4);
        if (!(c >= 0 && c < columnCount()))
            return std::nullopt;
        return static_cast<int>(c);
    }
    bool isInSpans(double x) const
    {
        // Spans are half open: x equal to maxX is outside, as it is in column().
        for (const FakeSpan& span : spans)
            if (span.minX <= x && x < span.maxX)
                return true;
        return false;
    }
    double baseY(double) const { return edgeY; }
    FakeGeometry geometry() const { return { edgeY }; }
};

enum class FakeBallState { held, rolling, flying, resting, melting };
struct FakeBall {
    std::uint32_t id = 0;
    double x = 0, y = 0, radius = 10, spin = 0;
    FakeBallState state = FakeBallState::resting;
    bool hidden = false;
};
struct FakeFightBall {
    double x, y;
};
struct FakeSnowman {
    std::uint32_t middleID, topID;
    double age;
    double facing;
};

} // namespace kelvara::app::testing
