/*
 * Builds the sections of a settings page from top to bottom, in the order of the calls in
 * addSnowPlaySections. That function takes the Settings object from the view's models and passes
 * it to the row helpers, which bind each control to its key. Rows about a character get a picture
 * tile through characterLabel, the others a symbol's name. Nothing is stored here: state lives in
 * the settings and, for the kept wishes, in the diary.
 */
#include "Kelvara/SettingsWindow/SnowPlayPage.hpp"

#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/NameField.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SettingsBinding.hpp"
#include "Kelvara/Kit/SwitchButton.hpp"
#include "Kelvara/Kit/TipCard.hpp"
#include "Kelvara/Kit/WhenShown.hpp"
#include "Kelvara/Previews/CharacterTile.hpp"
#include "Kelvara/SettingsWindow/KeptWishes.hpp"
#include "Kelvara/SettingsWindow/PageRows.hpp"
#include "Kelvara/SettingsWindow/SettingsView.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace kelvara::app {

namespace {

using C = NamedColour;
using K = SettingKey;

constexpr int labelTileSide = 26;
constexpr int nameFieldWidth = 160;

// Filled by position in braces, so the field order is part of every call. Title and subtitle have
// the same type, and swapping them would still compile.
struct CharacterSwitch {
    SettingKey key;
    QString title;
    QString subtitle;
    CharacterName character;
    NamedColour tint;
};

// Like addSwitchRow, but with a character's picture in front. The switch is bound to its key
// before it is handed to the row.
SettingRow* addCharacterSwitch(FormSection& section, Settings& settings, const CharacterSwitch& spec)
{
    auto* control = new SwitchButton;
    bindSwitch(*control, settings, spec.key);
    auto* row = new SettingRow(characterLabel(spec.title, spec.subtitle, spec.character, spec.tint), control);
    section.addRow(row);
    return row;
}

QWidget* howToPlay()
{
    struct Tip {
        const char* title;
        const char* text;
        const char* symbol;
        NamedColour colour;
    };
    // Each entry becomes one card and one column, so a fifth tip would narrow the other four. The
    // strings are UTF-8 and are converted when the card is made.
    const Tip tips[] = {
        { "Push", "Sweep the pointer through a pile to push the snow along.", "hand.point.up.left.fill",
            C::blue },
        { "Roll", "Hold on the snow and drag: a snowball grows as it rolls.", "circle.fill", C::cyan },
        { "Throw", "Let go while moving and it flies, then splats on a window.", "arrow.up.forward",
            C::indigo },
        { "Build", "Stack three snowballs, big to small, for a snowman.", "figure.stand", C::teal },
    };
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("howToPlay"));
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(10);
    int column = 0;
    for (const Tip& tip : tips) {
        grid->addWidget(new TipCard(QString::fromUtf8(tip.symbol), namedColour(tip.colour),
                            QString::fromUtf8(tip.title), QString::fromUtf8(tip.text)),
            0, column);
        // The card and its stretch must use the same column, so the count moves on only here. Four
        // tips fill columns 0 to 3, and the equal stretch of 1 shares the spare width evenly among
        // them.
        grid->setColumnStretch(column++, 1);
    }
    return cards;
}

// A picker instead of a switch, because one setting holds both whether the fox comes and when: 0
// minutes stands for "Never".
QComboBox* foxVisitsPicker(Settings& settings)
{
    auto* visits = new QComboBox;
    visits->setObjectName(QStringLiteral("visitorMinutes"));
    visits->setFont(textFont(TextStyle::body));
    // The first entry spells out std::pair because the list's type is deduced from it; the plain
    // braces after it take that type. The minutes go in as item data beside the text, and the
    // items are in place before the box is bound.
    for (const auto& [text, minutes] : { std::pair { "Never", 0 }, { "After 2 minutes", 2 },
             { "After 5 minutes", 5 }, { "After 10 minutes", 10 } })
        visits->addItem(QString::fromUtf8(text), minutes);
    bindComboBox(*visits, settings, K::visitorMinutes);
    return visits;
}

} // namespace

// All character labels share one tile side, so pictures in different sections have the same size.
// Without a subtitle, pass std::nullopt.
SettingLabel* characterLabel(
    const QString& title, const std::optional<QString>& subtitle, CharacterName character, NamedColour tint)
{
    auto* tile = new CharacterTile(character, labelTileSide, namedColour(tint));
    return new SettingLabel(tile, title, subtitle);
}

void addSnowPlaySections(FormPage& form, SettingsView& view)
{
    Settings& settings = view.models().settings;

    FormSection* play = form.addSection();
    addSwitchRow(*play, settings,
        { K::playWithSnow, QStringLiteral("Play with snow"),
            QStringLiteral("Off: every click goes straight to your apps"), QStringLiteral("hand.raised.fill"),
            C::cyan });

    form.addSection(QStringLiteral("How to play"))->addRow(howToPlay());

    FormSection* snowmen = form.addSection(QStringLiteral("Snowmen"));
    addCharacterSwitch(*snowmen, settings,
        { K::selfBuildSnowmen, QStringLiteral("Snowmen build themselves"),
            QStringLiteral("Leave the snow alone and one appears in the drift"), CharacterName::snowman,
            C::teal });
    // A row for reading only: the place of the control is taken by the text of the count, and
    // there is no subtitle.
    snowmen->addRow(new SettingRow(QStringLiteral("Snowmen built"), std::nullopt,
        QStringLiteral("trophy.fill"), namedColour(C::yellow), snowmenBuiltText(settings)));

    FormSection* fox = form.addSection(QStringLiteral("The fox"));
    addCharacterSwitch(*fox, settings,
        { K::foxStays, QStringLiteral("Fox stays"),
            QStringLiteral("Lives along the bottom of your screen: wanders, naps, shakes the trees, watches "
                           "your pointer"),
            CharacterName::fox, C::orange });
    // Built by hand because addCharacterSwitch always makes a switch, and this row needs the
    // picker on its right.
    fox->addRow(new SettingRow(
        characterLabel(QStringLiteral("Fox visits"),
            QStringLiteral("Comes by to knock over a lonely snowman"), CharacterName::fox, C::brown),
        foxVisitsPicker(settings)));

    FormSection* santa = form.addSection(QStringLiteral("Santa and the bells"));
    addCharacterSwitch(*santa, settings,
        { K::santaVisits, QStringLiteral("Santa visits"),
            QStringLiteral("Flies by every few hours on your main screen, and leaves a gift once a day"),
            CharacterName::santa, C::red });
    addCharacterSwitch(*santa, settings,
        { K::bellsShow, QStringLiteral("Jingle bells"),
            QStringLiteral(
                "Hang at the top of the screen. Ring them with a slingshot snowball and Santa comes"),
            CharacterName::bells, C::yellow });
    santa->addRow(new SettingRow(QStringLiteral("Your name for Santa's letters"),
        QStringLiteral("\"Dear …\". Empty: \"Dear friend\". Stays on this computer"),
        QStringLiteral("envelope.fill"), namedColour(C::pink), santaNameField(settings, nameFieldWidth)));
    addSwitchRow(*santa, settings,
        { K::keepWishes, QStringLiteral("Keep a copy of my wishes on this computer"),
            QStringLiteral("Off: a wish is gone once sent to Santa. Never sent anywhere"),
            QStringLiteral("star.fill"), C::orange });
    // The diary may be absent. Then the list of wishes is left out, while the switch above it and
    // the rows below it stay.
    if (platform::Defaults* diary = view.models().diary) {
        auto* wishes = new KeptWishes(*diary, settings);
        // The callback hangs on the form, not on the list, and could be called after the list is
        // deleted. The QPointer turns null in that case and the reload is skipped; a plain pointer
        // would dangle.
        whenShown(form, [wishes = QPointer<KeptWishes>(wishes)] {
            if (wishes)
                wishes->reload();
        });
        santa->addRow(wishes);
    }
    addSwitchRow(*santa, settings,
        { K::cardFooter, QStringLiteral("Show Kelvara on cards"),
            QStringLiteral("A small \"made with Kelvara ❄\" in the corner of snow cards you share"),
            QStringLiteral("snowflake"), C::blue });
    addSwitchRow(*santa, settings,
        { K::santaAnyTime, QStringLiteral("Any time of year"),
            QStringLiteral("Santa and the bells normally come 1 December – 6 January"),
            QStringLiteral("calendar"), C::green });
}

} // namespace kelvara::app
