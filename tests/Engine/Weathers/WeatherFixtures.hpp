#pragma once

// A weather a test steps by hand gets the world's own inputs, with the test's wind in place of the world's.
namespace kelvara::testing {

template <typename Inputs> Inputs withWind(Inputs in, double wind)
{
    in.wind = wind;
    return in;
}

} // namespace kelvara::testing
