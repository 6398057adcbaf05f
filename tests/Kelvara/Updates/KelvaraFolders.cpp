/*
 * Builds small portable Kelvara folders on disk and gives a test its own home folder, so that code
 * under test can work on real files. Folders are written through writeFile, and their marker is
 * read back through readAll and markerVersion. TemporaryHome changes environment variables of the
 * whole process, so the temporary paths hold for as long as the object lives.
 */
#include "KelvaraFolders.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelvara::test {

// A failed ASSERT_TRUE returns from this function only: the caller carries on, with the test
// already marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeKelvaraFolder(const QString& folder, const QString& version, const QString& build, const QString& id)
{
    writeFile(folder + QStringLiteral("/bin/kelvara"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(folder + QStringLiteral("/bin/kelvara"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // The build is stored as a JSON number, so "27" becomes 27; text that is no number would
    // become 0.
    const QJsonObject marker { { QStringLiteral("id"), id }, { QStringLiteral("version"), version },
        { QStringLiteral("build"), build.toInt() } };
    writeFile(folder + QStringLiteral("/kelvara-folder.json"), QJsonDocument(marker).toJson());
    writeFile(folder + QStringLiteral("/share/icons/hicolor/scalable/apps/kelvara.svg"), "<svg/>");
    writeFile(folder + QStringLiteral("/share/kelvara/notes.txt"), version.toUtf8());
    // The link's target is relative, so in a copied folder it leads to that copy's own notes.txt.
    QFile::link(QStringLiteral("notes.txt"), folder + QStringLiteral("/share/kelvara/current.txt"));
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

QString markerVersion(const QString& folder)
{
    // A missing or malformed marker gives an empty object, and so an empty version, not an error.
    const auto object
        = QJsonDocument::fromJson(readAll(folder + QStringLiteral("/kelvara-folder.json"))).object();
    return object.value(QStringLiteral("version")).toString();
}

// The old values are saved in the initialisers, before the body overwrites them. Applications is
// not created here.
TemporaryHome::TemporaryHome()
    : oldHome_(qgetenv("HOME"))
    , oldData_(qgetenv("XDG_DATA_HOME"))
    , oldConfig_(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", path().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    QDir().mkpath(downloads());
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
}

TemporaryHome::~TemporaryHome()
{
    // qgetenv returns a null array for a variable that was not set. Such a variable is removed
    // again, while one that was set but empty is put back as empty.
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("HOME", oldHome_);
    restore("XDG_DATA_HOME", oldData_);
    restore("XDG_CONFIG_HOME", oldConfig_);
}

} // namespace kelvara::test
