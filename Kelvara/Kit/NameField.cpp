/*
 * Cuts text to a number of grapheme clusters and builds a line edit tied to the stored name. An
 * edit is cut and then stored; a change of the setting is cut and then shown. Text set by code
 * raises no textEdited, so showing a name does not store it again.
 */
#include "Kelvara/Kit/NameField.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace kelvara::app {

QString firstGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    while (kept < count && finder.toNextBoundary() != -1)
        ++kept;
    // A count that was not reached means the text is short enough and comes back whole: "Anna"
    // with a count of 30 stops at 4.
    return kept < count || finder.position() < 0 ? text : text.left(finder.position());
}

QLineEdit* santaNameField(Settings& settings, int width, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("santaName"));
    field->setAccessibleName(QStringLiteral("Your name"));
    field->setPlaceholderText(QStringLiteral("friend"));
    field->setFixedWidth(width);
    field->setFont(textFont(TextStyle::body));
    field->setText(firstGraphemes(settings.santaName(), santaNameLength));
    // Cut to whole characters, never with setMaxLength: an emoji sequence is one character.
    QObject::connect(field, &QLineEdit::textEdited, &settings, [field, &settings](const QString& typed) {
        const QString kept = firstGraphemes(typed, santaNameLength);
        if (kept != typed)
            field->setText(kept);
        settings.setSantaName(kept);
    });
    // With the field as context the connection ends when the field is deleted, so the lambda never
    // uses a dead one.
    QObject::connect(&settings, &Settings::santaNameChanged, field, [field, &settings] {
        const QString name = settings.santaName();
        const QString kept = firstGraphemes(name, santaNameLength);
        if (kept != name) {
            settings.setSantaName(kept);
            return;
        }
        // Setting equal text would still send the cursor to the end, in the middle of the user's
        // typing.
        if (field->text() != kept)
            field->setText(kept);
    });
    return field;
}

} // namespace kelvara::app
