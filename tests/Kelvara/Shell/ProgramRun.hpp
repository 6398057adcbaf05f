#pragma once
// The real kelvara program (KELVARA_PROGRAM) run as a child, in a home of its own.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <string>

namespace kelvara::testing {

// A home of its own: data, settings, runtime and temporary folders in one scratch folder.
struct Home {
    QTemporaryDir root;
    QString path(const char* relative) const { return root.path() + u'/' + QString::fromUtf8(relative); }
    QString snowmenFile() const { return path("data/Kelvara/snowmen.json"); }
    QString settingsFile() const { return path("config/Kelvara/Kelvara.conf"); }
    QString snowCards() const { return path("run/Kelvara Snow Cards"); }
    QString sharedSnowCards() const { return path("tmp/Kelvara Snow Cards"); }

    // `base` with the display, the session bus and this home's folders.
    QProcessEnvironment environment(
        QProcessEnvironment base, const QString& display, const QString& busAddress) const
    {
        base.insert(QStringLiteral("DISPLAY"), display);
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        base.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        base.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        base.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        base.insert(QStringLiteral("TMPDIR"), path("tmp"));
        base.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelvara.*=true"));
        base.remove(QStringLiteral("QT_QPA_PLATFORM"));
        base.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return base;
    }

    Home()
    {
        for (const char* folder : { "data", "config", "run", "tmp" })
            QDir().mkpath(path(folder));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A returning user: the welcome was done on an earlier run, so start-up goes to the snow.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("hasOnboarded"), true);
    }
};

// One run of the program; killed if a test leaves it running.
class ProgramRun {
public:
    explicit ProgramRun(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(KELVARA_PROGRAM), {});
    }
    ~ProgramRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Reads the program's log until a line contains `text`.
    bool waitForLine(const QString& text, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine());
                log_ += line;
                if (line.contains(text))
                    return true;
            }
            if (process_.state() == QProcess::NotRunning)
                break;
            process_.waitForReadyRead(100);
        }
        log_ += QString::fromUtf8(process_.readAll());
        return false;
    }
    bool running() { return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0); }
    bool finishedWithin(int ms) { return process_.waitForFinished(ms); }
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    qint64 pid() const { return process_.processId(); }
    std::string log()
    {
        log_ += QString::fromUtf8(process_.readAll());
        return log_.toStdString();
    }

private:
    QProcess process_;
    QString log_;
};

} // namespace kelvara::testing
