// Feeds arbitrary bytes to the snow-play file's reader. Whatever it reads must write again and read
// back as the same file with nothing skipped.
#include "Engine/Toys/SnowPlayFile.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kelvara;
    using Kind = SnowPlayFile::ReadResult::Kind;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SnowPlayFile::ReadResult result = SnowPlayFile::read(text);
    require(result.kind != Kind::none);
    require(result.skipped >= 0);
    if (result.kind != Kind::read) {
        require(result.file == SnowPlayFile {} && result.needsBackup());
        return 0;
    }
    const auto encoded = result.file.encoded();
    require(encoded.has_value());
    const SnowPlayFile::ReadResult again = SnowPlayFile::read(*encoded);
    require(again.kind == Kind::read && again.skipped == 0 && !again.newer);
    require(again.file == result.file);
    return 0;
}
