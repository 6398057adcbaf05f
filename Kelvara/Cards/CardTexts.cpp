/*
 * Supplies the snow-card panel's texts in the language asked for. The English strings sit in one
 * switch; on the first lookup they are copied into a fixed array of per-language tables, indexed
 * by the enum's value. A lookup picks the table by text, then the entry by language, and falls
 * back to English. The array is constant after that first call and lasts as long as the program,
 * so callers may keep the references they get.
 */
#include "Kelvara/Cards/CardTexts.hpp"

#include <array>
#include <utility>

namespace kelvara::app {

namespace {

using SantaQuotes::Language;

// The English texts in the order of CardText.
const char* english(CardText text)
{
    // With no default label, a compiler that checks switches over enums can warn when a new
    // CardText has no string here.
    switch (text) {
    case CardText::title:
        return "A snow card for a friend";
    case CardText::designLabel:
        return "Design";
    case CardText::toLabel:
        return "To";
    case CardText::toPlaceholder:
        return "Friend's name";
    case CardText::messageLabel:
        return "Message";
    case CardText::messagePlaceholder:
        return "Write your own or pick one";
    case CardText::ideasMenu:
        return "Ideas";
    case CardText::fromLabel:
        return "From";
    case CardText::fromPlaceholder:
        return "Your name";
    case CardText::sizeLabel:
        return "Size";
    case CardText::square:
        return "Square";
    case CardText::story:
        return "Story";
    case CardText::kindLabel:
        return "Card";
    case CardText::picture:
        return "Picture";
    case CardText::moving:
        return "Moving";
    case CardText::videoBadge:
        return "6 s video";
    case CardText::emailLabel:
        return "Their email (optional)";
    case CardText::emailPlaceholder:
        return "friend@example.com, for Email";
    case CardText::emailHelp:
        return "For Email: one address, or several with commas. Not kept.";
    case CardText::copy:
        return "Copy";
    case CardText::save:
        return "Save…";
    case CardText::share:
        return "Show in folder";
    case CardText::email:
        return "Email";
    case CardText::emailButtonHelp:
        return "Opens a new email in your mail app, ready to send";
    case CardText::close:
        return "Close";
    case CardText::makingVideo:
        return "Making the video…";
    case CardText::cancel:
        return "Cancel";
    case CardText::copied:
        return "Copied! Paste it into a chat.";
    case CardText::saved:
        return "Saved.";
    case CardText::emailReady:
        return "Your email is ready in your mail app. Press Send.";
    case CardText::cardCopiedForEmail:
        return "Card copied. Paste it into the email (Ctrl+V), then Send.";
    case CardText::noMailApp:
        return "No mail app opened. The card is copied: paste it anywhere.";
    case CardText::checkAddress:
        // The %1 goes out unfilled here and in the next text, so it has to be replaced before the
        // text is shown.
        return "Please check this email address: %1";
    case CardText::tooManyAddresses:
        return "Up to %1 email addresses, please.";
    case CardText::videoCopied:
        return "Video copied. Paste it into a chat (Messages, WhatsApp…).";
    case CardText::videoFailed:
        return "The video could not be made. Try again, or pick Picture.";
    case CardText::videoSavedForEmail:
        return "Video saved in Videos › Kelvara. Drag it into the email, then Send.";
    }
    // Only a value outside the enum gets here.
    return "";
}

// The last enumerator's value plus one: the 37 texts are numbered from 0, so the last is 36. A
// text added after videoSavedForEmail must be named here instead, or it gets no table.
constexpr std::size_t textCount = static_cast<std::size_t>(CardText::videoSavedForEmail) + 1;

} // namespace

const CardTextTable& cardTextTable(CardText text)
{
    // Built once, under the static initialisation's lock.
    static const std::array<CardTextTable, textCount> tables = [] {
        std::array<CardTextTable, textCount> made;
        for (std::size_t i = 0; i < textCount; ++i)
            made[i] = { { Language::english, QString::fromUtf8(english(static_cast<CardText>(i))) } };
        return made;
    }();
    // The enum value is the index, with no range check, so only named CardText values may be
    // passed.
    return tables[static_cast<std::size_t>(text)];
}

QString cardText(const CardTextTable& table, Language language)
{
    if (const auto found = table.find(language); found != table.end())
        return found->second;
    if (const auto found = table.find(Language::english); found != table.end())
        return found->second;
    // Reached only when the table has no English entry; the tables built above have one, but a
    // caller can pass its own.
    return {};
}

QString cardText(CardText text, Language language)
{
    return cardText(cardTextTable(text), language);
}

} // namespace kelvara::app
