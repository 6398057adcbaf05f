/*
 * Turns key presses into global shortcuts and shows them in a settings row. While recording, a
 * press goes from keyPressEvent through chordOfKeyPress to record(), which ends the listening,
 * hands the chord to AppShortcuts and keeps the returned text as the message. refresh() reads the
 * chord's text back from AppShortcuts, so the widget holds no copy that could go stale.
 * addShortcutRow joins a recorder to an error line that follows messageChanged.
 */
#include "Kelvara/SettingsWindow/ShortcutRecorder.hpp"

#include "Kelvara/SettingsWindow/PageRows.hpp"

#include "Kelvara/Commands/AppShortcuts.hpp"
#include "Kelvara/Kit/FormPage.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace kelvara::app {

namespace {

// Letters, digits and function keys are worked out from their distance to the first of their run,
// as Qt numbers each run consecutively: Key_F5 is 4 past Key_F1 and gives "F5". A key outside the
// runs and the table, such as a lone modifier, gives none.
std::optional<std::string> keyName(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, static_cast<char>('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    // The desktop's own names of the keys, as it grabs them.
    static const std::pair<int, const char*> named[] = {
        { Qt::Key_Space, "space" },
        { Qt::Key_Left, "Left" },
        { Qt::Key_Right, "Right" },
        { Qt::Key_Up, "Up" },
        { Qt::Key_Down, "Down" },
        { Qt::Key_Home, "Home" },
        { Qt::Key_End, "End" },
        { Qt::Key_PageUp, "Prior" },
        { Qt::Key_PageDown, "Next" },
        { Qt::Key_Insert, "Insert" },
        { Qt::Key_Delete, "Delete" },
        { Qt::Key_Tab, "Tab" },
        { Qt::Key_Return, "Return" },
        { Qt::Key_Enter, "Return" },
    };
    // Return and the keypad's Enter share a name, so either one records the same chord.
    for (const auto& [code, name] : named)
        if (code == key)
            return std::string(name);
    return std::nullopt;
}

// Ctrl, Alt and Shift as Qt reports them on X11; the Super key comes as Meta.
std::uint8_t modifierBits(Qt::KeyboardModifiers modifiers)
{
    std::uint8_t bits = 0;
    if (modifiers & Qt::ControlModifier)
        bits |= platform::modifierControl;
    if (modifiers & Qt::AltModifier)
        bits |= platform::modifierAlt;
    if (modifiers & Qt::ShiftModifier)
        bits |= platform::modifierShift;
    if (modifiers & Qt::MetaModifier)
        bits |= platform::modifierSuper;
    return bits;
}

} // namespace

std::optional<platform::KeyChord> chordOfKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<std::string> name = keyName(key);
    if (!name)
        return std::nullopt;
    const std::uint8_t bits = modifierBits(modifiers);
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    // Without Ctrl, Alt or Super the key would be taken from every program's typing.
    const std::uint8_t holding = platform::modifierControl | platform::modifierAlt | platform::modifierSuper;
    // Shift is not in the holding mask: Shift+A is turned down, Ctrl+Shift+A passes with both
    // bits, and F5 passes with no bits at all.
    if (!functionKey && (bits & holding) == 0)
        return std::nullopt;
    return platform::KeyChord { bits, *name };
}

ShortcutRecorder::ShortcutRecorder(AppShortcuts& shortcuts, std::string name, QWidget* parent)
    : QWidget(parent)
    , shortcuts_(shortcuts)
    , name_(std::move(name))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    button_ = new QPushButton(this);
    button_->setFont(numberFont(13));
    button_->setMinimumWidth(150);
    // Keys are handled by the recorder, not the button. If the button took the focus on a click,
    // focusOutEvent would end the recording.
    button_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button_);
    clear_ = new QToolButton(this);
    clear_->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), secondaryText(palette())));
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Clear the shortcut"));
    clear_->setAccessibleName(QStringLiteral("Clear the shortcut"));
    row->addWidget(clear_);

    connect(button_, &QPushButton::clicked, this, [this] {
        if (recording_)
            stopRecording();
        else
            startRecording();
    });
    connect(clear_, &QToolButton::clicked, this, [this] { record(std::nullopt); });
    connect(&shortcuts_, &AppShortcuts::chordChanged, this, [this](const std::string& changed) {
        if (changed == name_)
            refresh();
    });
    // Stored directly, not through setMessage: nobody can be connected to the signal during
    // construction, so addShortcutRow reads message() once itself.
    message_ = shortcuts_.failure(name_);
    refresh();
}

void ShortcutRecorder::startRecording()
{
    recording_ = true;
    // The focus is taken along with the keyboard grab so that losing it later reaches
    // focusOutEvent, which ends the grab.
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    refresh();
}

void ShortcutRecorder::stopRecording()
{
    // focusOutEvent and record() call this whether or not a recording runs; the test keeps each
    // releaseKeyboard paired with a grab.
    if (!recording_)
        return;
    recording_ = false;
    releaseKeyboard();
    refresh();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event)
{
    if (!recording_) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // Keypad keys carry an extra flag. Left in, it would make the keypad's Delete fail the test
    // for no modifiers below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Only a bare Escape stops. With Ctrl held it falls through, has no name in keyName, and the
    // listening goes on.
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        stopRecording();
        return;
    }
    // Only the bare keys clear. Ctrl+Delete goes on to become a chord, while Ctrl+Backspace is
    // ignored because Backspace has no name.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
        record(std::nullopt);
        return;
    }
    // Only the first whole chord counts; lone modifiers and bare keys keep listening.
    if (const std::optional<platform::KeyChord> chord = chordOfKeyPress(key, modifiers))
        record(chord);
    else if (keyName(key))
        setMessage(QStringLiteral("Hold Ctrl, Alt or Super with the key."));
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event)
{
    stopRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorder::record(const std::optional<platform::KeyChord>& chord)
{
    // Listening ends before AppShortcuts is asked, so the keyboard is released whatever the
    // answer. No chord means clear the shortcut.
    stopRecording();
    setMessage(shortcuts_.record(name_, chord));
    refresh();
}

void ShortcutRecorder::setMessage(const QString& message)
{
    if (message == message_)
        return;
    message_ = message;
    emit messageChanged(message_);
}

void ShortcutRecorder::refresh()
{
    const QString chord = shortcuts_.displayText(name_);
    if (recording_)
        button_->setText(QStringLiteral("Type a shortcut…"));
    else
        button_->setText(chord.isEmpty() ? QStringLiteral("Record Shortcut") : chord);
    // The button stays pressed in while listening. The clear button shows only when there is a
    // chord to clear and no recording is running.
    button_->setDown(recording_);
    clear_->setVisible(!chord.isEmpty() && !recording_);
}

ShortcutRecorder* addShortcutRow(FormSection& section, AppShortcuts& shortcuts, const std::string& name,
    const QString& title, const QString& subtitle)
{
    auto* recorder = new ShortcutRecorder(shortcuts, name);
    section.addRow(new SettingRow(
        title, subtitle, QStringLiteral("keyboard"), namedColour(NamedColour::gray), recorder));
    recorder->setAccessibleName(title);
    recorder->chordButton().setAccessibleName(title);
    QLabel* message = errorLine();
    message->setObjectName(QStringLiteral("shortcutMessage"));
    section.addRow(message);
    // A failure known since construction came before the connection below, so it is shown once by
    // hand.
    showError(*message, recorder->message());
    QObject::connect(recorder, &ShortcutRecorder::messageChanged, message,
        [message](const QString& text) { showError(*message, text); });
    return recorder;
}

} // namespace kelvara::app
