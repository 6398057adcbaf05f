#pragma once
// Portable Kelvara folders made on disk for the tests, and a temporary home to put them in.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

class QWidget;

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kelvara::test {

// A folder laid out like the portable one: bin/kelvara (a tiny executable script), the marker, an
// icon and a link inside the folder.
void makeKelvaraFolder(const QString& folder, const QString& version, const QString& build,
    const QString& id = QStringLiteral("org.kelvara.Kelvara"));
QString markerVersion(const QString& folder);
QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Saves what a view shows when KELVARA_SCREENSHOTS names a folder, for looking at by eye.
void saveScreenshot(QWidget& widget, const QString& name);

// $HOME, $XDG_DATA_HOME and $XDG_CONFIG_HOME inside a fresh temporary folder for one test.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return dir_.path(); }
    QString downloads() const { return path() + QStringLiteral("/Downloads"); }
    QString applications() const { return path() + QStringLiteral("/Applications"); }
    QString dataHome() const { return path() + QStringLiteral("/.local/share"); }
    QString configHome() const { return path() + QStringLiteral("/.config"); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldData_, oldConfig_;
};

} // namespace kelvara::test
