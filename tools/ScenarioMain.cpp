#include "Engine/EngineInfo.hpp"

#include <cstdio>

// Steps a screen of the model headless and prints what happened.
int main()
{
    std::printf("Kelvara engine %s\n", kelvara::engineVersion());
    return 0;
}
