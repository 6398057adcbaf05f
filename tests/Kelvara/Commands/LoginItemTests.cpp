/*
 * Checks the login switch at two levels: LoginItem over a fake service, then XdgAutostart over
 * real files in a temporary folder. The fake is given a status and an error before the request,
 * and the tests read back the status, the message and the signals. The file tests write or inspect
 * the autostart entry directly and compare it with what the service reports. Tests that depend on
 * folder permissions run their check through runUnprivileged, because root would not be stopped by
 * them.
 */
#include "Kelvara/Commands/LoginItem.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/X11/XdgAutostart.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

using kelvara::app::LoginItem;
using kelvara::platform::FakeLoginItemService;
using kelvara::platform::LoginItemStatus;
using kelvara::platform::XdgAutostart;

namespace {

TEST(LoginItem, StartsWithTheServiceStatusAndNoMessage)
{
    FakeLoginItemService service;
    service.currentStatus = LoginItemStatus::enabled;
    LoginItem item(service);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_TRUE(item.errorMessage().isEmpty());
}

// One row of the request table. The fake reports before when the item is built and moves to
// afterRegister only if turning on succeeds; an empty failure lets the request through. In the row
// onFails, afterRegister is enabled but the expected status is still notRegistered, so a failed
// request can't move the status.
struct RequestCase {
    const char* name;
    LoginItem::Request request;
    LoginItemStatus before;
    LoginItemStatus afterRegister;
    std::string failure;
    LoginItemStatus expectedStatus;
    const char* expectedMessage;
};

class LoginItemRequests : public ::testing::TestWithParam<RequestCase> { };

TEST_P(LoginItemRequests, LeaveStatusAndMessage)
{
    const RequestCase& c = GetParam();
    FakeLoginItemService service;
    service.currentStatus = c.before;
    service.statusAfterRegister = c.afterRegister;
    service.nextError = c.failure;
    LoginItem item(service);
    item.setEnabled(c.request);
    EXPECT_EQ(item.status(), c.expectedStatus);
    EXPECT_EQ(item.errorMessage().toStdString(), c.expectedMessage);
}

const RequestCase requestCases[] = {
    { "on", LoginItem::Request::turnOn, LoginItemStatus::notRegistered, LoginItemStatus::enabled, "",
        LoginItemStatus::enabled, "" },
    { "onNeedsApproval", LoginItem::Request::turnOn, LoginItemStatus::notRegistered,
        LoginItemStatus::requiresApproval, "", LoginItemStatus::requiresApproval, "" },
    { "off", LoginItem::Request::turnOff, LoginItemStatus::enabled, LoginItemStatus::enabled, "",
        LoginItemStatus::notRegistered, "" },
    { "onFails", LoginItem::Request::turnOn, LoginItemStatus::notRegistered, LoginItemStatus::enabled,
        "Disk full.", LoginItemStatus::notRegistered, "Couldn't turn on: Disk full." },
    { "offFails", LoginItem::Request::turnOff, LoginItemStatus::enabled, LoginItemStatus::enabled,
        "Not allowed.", LoginItemStatus::enabled, "Couldn't turn off: Not allowed." },
};
// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LoginItemRequests, ::testing::ValuesIn(requestCases),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LoginItem, FailureRefreshesTheStatusSoTheSwitchFallsBack)
{
    FakeLoginItemService service;
    LoginItem item(service);
    service.currentStatus = LoginItemStatus::enabled; // changed behind the model's back
    service.nextError = "Broken.";
    item.setEnabled(LoginItem::Request::turnOff);
    // The item was built before the service's status changed, so it can only know about enabled by
    // asking the service again after the failure.
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST(LoginItem, ObserversHearOnlyRealChanges)
{
    FakeLoginItemService service;
    LoginItem item(service);
    QSignalSpy messages(&item, &LoginItem::errorMessageChanged);
    QSignalSpy statuses(&item, &LoginItem::statusChanged);

    service.nextError = "Broken.";
    item.setEnabled(LoginItem::Request::turnOn);
    item.setEnabled(LoginItem::Request::turnOn); // the same failure again: no change
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(statuses.count(), 0);

    // The fake keeps failing with the same text until it is cleared here. The second message
    // signal is the text going back to empty, and the first status signal comes from the request
    // that succeeds.
    service.nextError.clear();
    item.setEnabled(LoginItem::Request::turnOn); // success clears the message
    EXPECT_TRUE(item.errorMessage().isEmpty());
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(statuses.count(), 1);

    item.setEnabled(LoginItem::Request::turnOn); // already on, no message: silent
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(statuses.count(), 1);
}

// A config folder with a stand-in program file, readable by every user.
struct AutostartFolder {
    QTemporaryDir dir;
    QString configHome;
    QString executable;

    AutostartFolder()
    {
        // QTemporaryDir creates a folder that only its owner may enter. The child in
        // runUnprivileged has another user id and must be able to reach the config folder and the
        // program below it.
        QFile::setPermissions(dir.path(),
            QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                | QFile::ExeGroup);
        configHome = dir.path() + "/config";
        QDir().mkpath(configHome);
        // The space in the folder's name makes the tests cover a program path that needs quoting
        // in Exec.
        QDir().mkpath(dir.path() + "/My Apps");
        executable = dir.path() + "/My Apps/kelvara";
        // The file gets no execute bit, so a service that asked for one would fail the tests that
        // expect enabled. Its contents are flushed when the QFile goes out of scope at the end of
        // the constructor.
        QFile program(executable);
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\n");
    }

    // A missing entry and an empty one both come back as an empty array, so isEmpty is how the
    // tests ask whether an entry was written.
    QByteArray entry() const
    {
        QFile file(configHome + "/autostart/kelvara.desktop");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // WriteOnly truncates, so each call replaces the whole entry, and one test can try several in
    // a row. The file is closed on return, before the service reads it.
    void writeEntry(const QByteArray& contents) const
    {
        QDir().mkpath(configHome + "/autostart");
        QFile file(configHome + "/autostart/kelvara.desktop");
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }
};

TEST(XdgAutostart, TurningOnWritesAnEntryWithAnAbsoluteExecAndOffRemovesIt)
{
    AutostartFolder folder;
    XdgAutostart service(folder.configHome, folder.executable);
    LoginItem item(service);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.setEnabled(LoginItem::Request::turnOn);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_TRUE(item.errorMessage().isEmpty());
    const QByteArray entry = folder.entry();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make this match a whole line, so a longer path or extra arguments
    // after the closing quote would fail.
    EXPECT_TRUE(entry.contains("\nExec=\"" + folder.executable.toUtf8() + "\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));

    item.setEnabled(LoginItem::Request::turnOff);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(QFile::exists(folder.configHome + "/autostart/kelvara.desktop"));

    item.setEnabled(LoginItem::Request::turnOff); // nothing to remove is no failure
    EXPECT_TRUE(item.errorMessage().isEmpty());
}

TEST(XdgAutostart, EntriesThatDoNotStartThisCopyReadAsOff)
{
    AutostartFolder folder;
    XdgAutostart service(folder.configHome, folder.executable);
    // Built with the service's own execValue, so the Exec line does match this program. The first
    // entry below proves that it is accepted, and the later ones that use it must be off for
    // another reason.
    const QByteArray exec = "Exec=" + XdgAutostart::execValue(folder.executable).toUtf8() + "\n";

    folder.writeEntry("[Desktop Entry]\nType=Application\n" + exec);
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);
    folder.writeEntry("[Desktop Entry]\n" + exec + "Hidden=true\n");
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    folder.writeEntry("[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n");
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    folder.writeEntry("[Desktop Entry]\nExec=\"/old/place/kelvara\"\n");
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    // The right Exec line counts only under the Desktop Entry group; here it belongs to an action.
    folder.writeEntry("[Desktop Action x]\n" + exec);
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    // The length is passed explicitly because the data starts with a zero byte, where a plain C
    // string would end and leave the array empty.
    folder.writeEntry(QByteArray("\0\xff\n[", 4));
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
}

TEST(XdgAutostart, AFifoAtTheEntrysNameReadsAsOffWithoutWaitingAndIsReplaced)
{
    AutostartFolder folder;
    QDir().mkpath(folder.configHome + "/autostart");
    const QString entry = folder.configHome + "/autostart/kelvara.desktop";
    ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    XdgAutostart service(folder.configHome, folder.executable);
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a plain blocking open would hang the test instead of failing it.
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    // With no usable entry to repoint, this still has to succeed. The FIFO's replacement is
    // checked only after registerItem.
    EXPECT_TRUE(service.repointToThisProgram().ok());
    EXPECT_TRUE(service.registerItem().ok());
    EXPECT_TRUE(QFileInfo(entry).isFile()) << "the FIFO is replaced by a real entry";
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);
}

TEST(XdgAutostart, MissingProgramIsNotFoundAndCannotBeRegistered)
{
    AutostartFolder folder;
    // The config folder exists and only the program is missing, so notFound comes from the
    // program's path and not from the lack of an entry.
    XdgAutostart service(folder.configHome, folder.dir.path() + "/gone/kelvara");
    LoginItem item(service);
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    item.setEnabled(LoginItem::Request::turnOn);
    EXPECT_EQ(
        item.errorMessage().toStdString(), "Couldn't turn on: Kelvara's program file could not be found.");
    EXPECT_TRUE(folder.entry().isEmpty());
}

// Two layers of escaping apply. Inside the quotes a dollar sign, double quote, backtick or
// backslash gets a backslash, and then each backslash is doubled for the desktop file's string
// format. So a dollar sign ends up behind two backslashes, and a single backslash becomes four. A
// percent sign is doubled because Exec uses it for field codes. A path with a line break has no
// valid form and gives an empty string.
TEST(XdgAutostart, ExecValueIsQuotedAndEscaped)
{
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        { "/usr/bin/kelvara", R"("/usr/bin/kelvara")" },
        { "/opt/My Apps/kelvara", R"("/opt/My Apps/kelvara")" },
        { "/opt/50%/kelvara", R"("/opt/50%%/kelvara")" },
        { "/opt/$HOME/\"q\"/`x`/kelvara", R"("/opt/\\$HOME/\\"q\\"/\\`x\\`/kelvara")" },
        { "/opt/back\\slash/kelvara", R"("/opt/back\\\\slash/kelvara")" },
        { "/opt/new\nline/kelvara", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgAutostart::execValue(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
}

// Runs `check` where permissions are enforced: as root (which ignores them) in a child that has
// become "nobody". The child's verdict comes back as text; empty means it passed.
std::string runUnprivileged(const std::function<std::string()>& check)
{
    // An ordinary user is already held to the permissions, so the check runs in this process.
    if (geteuid() != 0)
        return check();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string verdict;
        // The group has to go first: once setuid has given up root, the process may no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            verdict = "could not drop privileges";
        else
            verdict = check();
        // The verdict travels as text because a gtest failure recorded in the child would stay in
        // the child's memory and never reach the parent.
        const ssize_t written = write(pipeFds[1], verdict.data(), verdict.size());
        // Ends the child at once. Returning would carry on with the rest of the test program in a
        // second process, and a normal exit would also flush output buffers copied from the
        // parent.
        _exit(written == static_cast<ssize_t>(verdict.size()) ? 0 : 1);
    }
    // The parent must close its own copy of the write end, or read would never see the end of the
    // data and the loop below would wait forever.
    close(pipeFds[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child after the pipe has been drained. Waiting first could lock up both processes
    // if a long verdict filled the pipe.
    waitpid(child, &status, 0);
    return verdict;
}

TEST(XdgAutostart, ReadOnlyConfigFolderReportsCouldNotTurnOn)
{
    AutostartFolder folder;
    // Everyone may list and enter the folder but not write to it, so the autostart folder can't be
    // created inside.
    chmod(folder.configHome.toUtf8().constData(), 0555);
    const std::string verdict = runUnprivileged([&] {
        XdgAutostart service(folder.configHome, folder.executable);
        LoginItem item(service);
        item.setEnabled(LoginItem::Request::turnOn);
        const std::string message = item.errorMessage().toStdString();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The prefix is 18 characters long, so a longer message is one that also gives a
        // reason.
        if (message.rfind("Couldn't turn on: ", 0) != 0 || message.size() <= 18)
            return "message: " + message;
        if (item.status() != LoginItemStatus::notRegistered)
            return std::string("status is not notRegistered");
        return std::string();
    });
    EXPECT_EQ(verdict, "");
    EXPECT_TRUE(folder.entry().isEmpty());
    chmod(folder.configHome.toUtf8().constData(), 0755);
}

TEST(XdgAutostart, ReadOnlyAutostartFolderReportsCouldNotTurnOffAndKeepsTheEntry)
{
    AutostartFolder folder;
    // The entry has to be written while the folder is still writable. The temporary service can go
    // at once, since the state lives in the file and the service in the check reads it from there.
    XdgAutostart(folder.configHome, folder.executable).registerItem();
    const QString autostart = folder.configHome + "/autostart";
    // Deleting a file needs write permission on its folder, not on the file, so this is what makes
    // turning off fail.
    chmod(autostart.toUtf8().constData(), 0555);
    const std::string verdict = runUnprivileged([&] {
        XdgAutostart service(folder.configHome, folder.executable);
        LoginItem item(service);
        item.setEnabled(LoginItem::Request::turnOff);
        const std::string message = item.errorMessage().toStdString();
        if (message.rfind("Couldn't turn off: ", 0) != 0)
            return "message: " + message;
        if (item.status() != LoginItemStatus::enabled)
            return std::string("status is not enabled");
        return std::string();
    });
    EXPECT_EQ(verdict, "");
    EXPECT_FALSE(folder.entry().isEmpty());
    // For the same reason, QTemporaryDir could not delete the entry for an ordinary user if the
    // folder stayed read-only.
    chmod(autostart.toUtf8().constData(), 0755);
}

} // namespace
