/*
 * Turns opening at login on and off by writing, reading and deleting one small desktop entry;
 * nothing is cached, so each query goes back to the disk. The string execValue builds is written
 * as Exec, and later compared with the file's Exec to tell whether the entry starts this
 * executable. Registration asks status first, which rejects a program file that is missing or
 * whose path cannot be written in an entry.
 */
#include "Platform/X11/XdgAutostart.hpp"

#include "Platform/SafeFiles.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvara::platform {

namespace {

const char* const entryFileName = "kelvara.desktop";
// An entry is a few lines; a FIFO or a device at its name must not hold the program.
constexpr qint64 entryLimit = 64 * 1024;

std::string text(const QString& s)
{
    return s.toStdString();
}

struct EntryFacts {
    QString exec;
    bool hidden = false;
};

// Only the keys of the main group count; other groups (actions) may repeat them.
EntryFacts readEntry(const QByteArray& bytes)
{
    EntryFacts facts;
    bool inMainGroup = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        // Split at the first equals sign only, so a path that contains one stays whole.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Values stay escaped as in the file, so exec can be compared directly with execValue's
        // result. A repeated Exec replaces the earlier one, while a switch-off key, once seen,
        // holds.
        if (key == "Exec")
            facts.exec = QString::fromUtf8(value);
        else if (key == "Hidden" && value == "true")
            facts.hidden = true;
        else if (key == "X-GNOME-Autostart-enabled" && value == "false")
            facts.hidden = true;
    }
    return facts;
}

} // namespace

XdgAutostart::XdgAutostart(QString configHome, QString executable)
    : configHome_(std::move(configHome))
    , executable_(std::move(executable))
{
}

XdgAutostart XdgAutostart::forThisProgram()
{
    return XdgAutostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QCoreApplication::applicationFilePath());
}

QString XdgAutostart::entryPath() const
{
    return configHome_ + QStringLiteral("/autostart/") + QLatin1String(entryFileName);
}

QString XdgAutostart::execValue(const QString& executable)
{
    // Always quoted: inside quotes the launcher wants \ " ` $ escaped, the key file format then
    // doubles every backslash, and a lone % would be read as a field code.
    QString value = QStringLiteral("\"");
    for (const QChar c : executable) {
        // The empty result makes status report notFound, so registerItem never writes such a path.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
        // These three get two backslashes and are then appended below, so $ is written as \\$: the
        // key file layer reduces that to \$, and the quoting layer to $.
        if (c == u'"' || c == u'`' || c == u'$')
            value += QStringLiteral("\\\\");
        // Doubled once for each of the two layers, so one backslash becomes four.
        if (c == u'\\') {
            value += QStringLiteral("\\\\\\\\");
            continue;
        }
        if (c == u'%') {
            value += QStringLiteral("%%");
            continue;
        }
        value += c;
    }
    value += u'"';
    return value;
}

QByteArray XdgAutostart::entryContents() const
{
    QByteArray out;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=Kelvara\n";
    out += "Comment=Weather over your desktop\n";
    out += "Exec=" + execValue(executable_).toUtf8() + "\n";
    out += "Icon=kelvara\n";
    out += "Terminal=false\n";
    out += "X-GNOME-Autostart-enabled=true\n";
    return out;
}

LoginItemStatus XdgAutostart::status() const
{
    if (executable_.isEmpty() || !QFileInfo(executable_).isFile() || execValue(executable_).isEmpty())
        return LoginItemStatus::notFound;
    const FileRead file = readRegularFile(entryPath(), entryLimit);
    if (!file.ok())
        return LoginItemStatus::notRegistered;
    // An entry that starts another copy, or that the user switched off, does not start this one.
    const EntryFacts facts = readEntry(file.bytes);
    // Compared character for character: an entry with arguments after the path, or without the
    // quotes, counts as not registered even if it starts the same program.
    if (facts.hidden || facts.exec != execValue(executable_))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

LoginItemResult XdgAutostart::registerItem()
{
    // Only notFound stops the write; an entry that is switched off or points elsewhere is
    // rewritten whole from entryContents.
    if (status() == LoginItemStatus::notFound)
        return { "Kelvara's program file could not be found." };
    const QString folder = configHome_ + QStringLiteral("/autostart");
    if (!QDir().mkpath(folder))
        return { text(QStringLiteral("The folder %1 could not be created.").arg(folder)) };
    const FileWrite written = writeFileAtomically(entryPath(), entryContents());
    if (!written)
        return { text(QStringLiteral("%1 could not be written (%2).").arg(entryPath(), written.message())) };
    return {};
}

LoginItemResult XdgAutostart::repointToThisProgram()
{
    const FileRead file = readRegularFile(entryPath(), entryLimit);
    if (!file.ok())
        return {};
    const EntryFacts facts = readEntry(file.bytes);
    // Must come before registerItem, whose rewrite would switch a disabled entry back on.
    if (facts.hidden || facts.exec == execValue(executable_))
        return {};
    return registerItem();
}

LoginItemResult XdgAutostart::unregisterItem()
{
    QFile file(entryPath());
    // An entry that is already gone counts as success, so unregistering twice does no harm.
    if (!file.exists())
        return {};
    if (!file.remove())
        return { text(QStringLiteral("%1 could not be removed (%2).").arg(entryPath(), file.errorString())) };
    return {};
}

} // namespace kelvara::platform
