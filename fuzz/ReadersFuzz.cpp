// Feeds arbitrary bytes to the model's document readers (rig definitions, Santa's text stocks) and to
// the text rules that take user input. Decoded documents must survive a round trip and build.
#include "Engine/Fox/CharacterRig.hpp"
#include "Engine/Fox/FoxGait.hpp"
#include "Engine/Fox/RigDefinition.hpp"
#include "Engine/Texts/SantaLetters.hpp"
#include "Engine/Texts/SantaStock.hpp"
#include "Engine/Texts/SnowCardEmail.hpp"
#include "Engine/Texts/SnowCardText.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace kelvara;

// Aborts instead of using assert, so the checks also run in builds with NDEBUG, and the fuzzer
// records a failure as a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

void rig(std::string_view text)
{
    const RigDecoding decoded = RigDocument::decode(text);
    // Exactly one of the two may be set: a definition with an empty error, or no definition with a
    // message.
    require(decoded.definition.has_value() == decoded.error.empty());
    if (!decoded.definition)
        return;
    const std::string encoded = RigDocument::encode(*decoded.definition);
    // Numbers too large for a double come back as infinities, which JSON writes as null.
    if (encoded.find("null") == std::string::npos)
        require(RigDocument::decode(encoded).definition == decoded.definition);
    std::optional<CharacterRig> built = CharacterRig::build(*decoded.definition);
    require(built.has_value());
    std::array<double, MotionChannels::count> channels {};
    FoxGait::trot(channels, 1.3, 1);
    built->solve(channels);
    FoxGait::shake(channels, 0.2, 0.5);
    // This span holds just the first 5 channels, so solving is also tried with a short input.
    built->solve(std::span<const double>(channels).first(5));
}

void stocks(std::string_view text)
{
    Calendar utc;
    // A fixed zone keeps the pick independent of the machine's own, so a failing input can be
    // replayed elsewhere.
    utc.timeZone = "UTC";
    if (const auto letters = SantaStock::decodeLetters(text)) {
        require(SantaStock::decodeLetters(SantaStock::encodeLetters(*letters)) == letters);
        const SeenPick pick
            = SantaLetters::pickLetter(*letters, 1798675200.0, { 0, 2, 99 }, 3, 2, 1, utc, 0.4);
        // An empty stock has no valid index, so the range is not checked then, yet write below
        // still receives pick.index.
        require(letters->empty() || (pick.index >= 0 && pick.index < static_cast<int>(letters->size())));
        SantaLetters::write(*letters, {}, pick.index, text.substr(0, 64), 3, 2, "night", std::nullopt);
    }
    if (const auto ideas = SantaStock::decodeCardIdeas(text))
        require(SantaStock::decodeCardIdeas(SantaStock::encodeCardIdeas(*ideas)) == ideas);
    SantaStock::decodeTexts(text);
    const std::string bytes(text);
    // The callback ignores the name it is asked for and returns the same bytes each time, so this
    // one input plays the part of whatever stock the loader requests.
    const SantaStock::Stocks loaded
        = SantaStock::loadStocks([&](const std::string&) -> std::optional<std::string> { return bytes; });
    // Required for junk bytes too: loading must end with usable letters whatever the input was.
    require(SantaStock::isUsableLetterStock(loaded.letters));
}

// Most results here are dropped, as the calls only have to survive the input; the file name is the
// one result checked.
void userText(std::string_view text)
{
    SantaLetters::cleanName(text);
    SnowCardText::compose(text, text, text);
    const std::string name = SnowCardText::fileName(text, "png");
    // 255 bytes is the usual limit for a single file name, and a slash would turn the name into a
    // path.
    require(name.size() <= 255 && name.find('/') == std::string::npos);
    const SnowCardEmail::Parsed parsed = SnowCardEmail::parse(text);
    SnowCardEmail::mailtoURL(parsed.valid, SnowCardText::subject(text), SnowCardText::body(text, text));
}

} // namespace

// libFuzzer calls this once per input, and all three groups read the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rig(text);
    stocks(text);
    userText(text);
    return 0;
}
