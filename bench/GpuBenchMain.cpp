// The main of the benchmarks that draw with OpenGL: on a private Xvfb when there is one, else offscreen,
// and the shared GL context let go before Qt goes.

#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    kelvara::app::testing::XvfbServer xvfb;
    if (!xvfb.running())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kelvara::app::testing::GpuTestEnvironment::release();
    return 0;
}
