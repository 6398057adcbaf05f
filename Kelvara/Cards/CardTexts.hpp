#pragma once
// Every text the snow-card panel shows, one small table per text keyed by the card's language, so a
// translation is one more entry per table.

#include "Engine/Texts/SantaQuotes.hpp"

#include <QString>

#include <map>

namespace kelvara::app {

enum class CardText {
    title,
    designLabel,
    toLabel,
    toPlaceholder,
    messageLabel,
    messagePlaceholder,
    ideasMenu,
    fromLabel,
    fromPlaceholder,
    sizeLabel,
    square,
    story,
    kindLabel,
    picture,
    moving,
    videoBadge,
    emailLabel,
    emailPlaceholder,
    emailHelp,
    copy,
    save,
    share,
    email,
    emailButtonHelp,
    close,
    makingVideo,
    cancel,
    copied,
    saved,
    emailReady,
    cardCopiedForEmail,
    noMailApp,
    checkAddress, // %1: the address
    tooManyAddresses, // %1: the limit
    videoCopied,
    videoFailed,
    videoSavedForEmail,
};

using CardTextTable = std::map<SantaQuotes::Language, QString>;

// The table of one text; built on first use, never changed afterwards.
const CardTextTable& cardTextTable(CardText text);

// The entry for the language, else the English one, else an empty text.
QString cardText(const CardTextTable& table, SantaQuotes::Language language);
QString cardText(CardText text, SantaQuotes::Language language);

} // namespace kelvara::app
