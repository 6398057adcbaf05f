/*
 * Moves a portable Kelvara folder into Applications on real files in a temporary home, then tests
 * the clean-up that the new copy does after a move or an update. Each MoveTest starts with version
 * 1.4.0, build 27 in Downloads, and many put something at the destination before calling
 * moveToApplications. The trash really moves folders, into the temporary data home, while a fake
 * launcher records the starts, so a test can compare the disk, the trash and the launcher
 * afterwards. The command-line options handed to the new copy are also tested on their own.
 */
#include "Kelvara/Updates/MoveToApplications.hpp"
#include "KelvaraFolders.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/Trash.hpp"
#include "Platform/X11/SystemProcesses.hpp"
#include "Platform/X11/XdgAutostart.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvara::app {
namespace {

using test::makeKelvaraFolder;
using test::markerVersion;
using test::readAll;

// Refuses each request and leaves the folder where it is, which leads the move into the branch
// where an older copy cannot be cleared away.
class RefusingTrash final : public platform::Trash {
public:
    bool moveToTrash(const std::string&) override { return false; }
};

class MoveTest : public ::testing::Test {
protected:
    // The body runs after the members are constructed, so source() can already ask home for its
    // path.
    MoveTest() { makeKelvaraFolder(source(), QStringLiteral("1.4.0"), QStringLiteral("27")); }
    QString source() const { return home.downloads() + QStringLiteral("/Kelvara"); }
    QString destination() const { return home.applications() + QStringLiteral("/Kelvara"); }
    UserPlaces places() const { return { home.downloads(), home.applications(), home.dataHome() }; }
    MoveRequest request() const
    {
        return { source(), places(), QStringLiteral("1.4.0"), QStringLiteral("27") };
    }
    // Hidden names are listed too, so that a leftover working folder whose name starts with a dot
    // would show up. If Applications does not exist, the list is empty.
    QStringList siblings() const
    {
        return QDir(home.applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declared first, so the environment already points into the temporary home when trash and
    // launcher are constructed, and is restored only after they are destroyed.
    test::TemporaryHome home;
    platform::FreedesktopTrash trash;
    platform::FakeProcessLauncher launcher;
};

// The plain case: Applications does not even exist yet, so the move has to create it.
TEST_F(MoveTest, CopiesIntoApplicationsWritesTheLauncherAndStartsTheCopy)
{
    const MoveOutcome outcome = moveToApplications(request(), trash, launcher);

    // The message is evaluated only when the assertion fails, which is when failure holds a text
    // to dereference.
    ASSERT_TRUE(outcome.opening()) << outcome.failure->toStdString();
    EXPECT_EQ(siblings(), QStringList { QStringLiteral("Kelvara") }); // no temporary folder left
    EXPECT_EQ(markerVersion(destination()), QStringLiteral("1.4.0"));
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/bin/kelvara")).isExecutable());
    // symLinkTarget gives an absolute path even for a relative link. A link that still led back to
    // the download would show the source folder here.
    const QFileInfo link(destination() + QStringLiteral("/share/kelvara/current.txt"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(
        link.symLinkTarget(), destination() + QStringLiteral("/share/kelvara/notes.txt")); // still relative
    EXPECT_TRUE(QFileInfo::exists(source())); // the download is tidied by the new copy, not here

    const QByteArray entry = readAll(home.dataHome() + QStringLiteral("/applications/kelvara.desktop"));
    // Exec is a command line, so its path is quoted to survive spaces; TryExec is a bare path and
    // takes no quotes.
    EXPECT_TRUE(entry.contains("Exec=\"" + destination().toUtf8() + "/bin/kelvara\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("TryExec=" + destination().toUtf8() + "/bin/kelvara\n"));
    EXPECT_TRUE(entry.contains("Icon=kelvara\n"));
    EXPECT_EQ(
        readAll(home.dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/kelvara.svg")), "<svg/>");

    ASSERT_EQ(launcher.starts.size(), 1U);
    EXPECT_EQ(launcher.starts[0].program, (destination() + QStringLiteral("/bin/kelvara")).toStdString());
    // The first option carries a process id, which afterMovePid reads back in the new copy; the
    // second names the folder that finishAfterMove may put in the trash.
    EXPECT_EQ(launcher.starts[0].arguments,
        (std::vector<std::string> {
            "--kelvara-after-move", "4242", "--kelvara-moved-from", source().toStdString() }));
}

TEST_F(MoveTest, AnOlderCopyGoesToTheTrashWithItsRecord)
{
    // The version decides before the build: 1.3.9 with build 40 is older than 1.4.0 with build 27,
    // although 40 is greater than 27.
    makeKelvaraFolder(destination(), QStringLiteral("1.3.9"), QStringLiteral("40"));

    ASSERT_TRUE(moveToApplications(request(), trash, launcher).opening());

    EXPECT_EQ(markerVersion(destination()), QStringLiteral("1.4.0"));
    EXPECT_EQ(
        markerVersion(home.dataHome() + QStringLiteral("/Trash/files/Kelvara")), QStringLiteral("1.3.9"));
    // The desktop's trash keeps one info file for each trashed item, and its Path line tells where
    // the item can be restored to.
    const QByteArray info = readAll(home.dataHome() + QStringLiteral("/Trash/info/Kelvara.trashinfo"));
    EXPECT_TRUE(info.contains("Path=")) << info.constData();
}

TEST_F(MoveTest, ASameOrNewerCopyIsStartedAndNotTouched)
{
    // Version and build both equal those of the request, so there is nothing to replace.
    makeKelvaraFolder(destination(), QStringLiteral("1.4.0"), QStringLiteral("27"));
    // The extra file is not part of a Kelvara folder, so it would vanish if the destination were
    // replaced by a fresh copy.
    test::writeFile(destination() + QStringLiteral("/mine.txt"), "kept");

    ASSERT_TRUE(moveToApplications(request(), trash, launcher).opening());

    EXPECT_EQ(readAll(destination() + QStringLiteral("/mine.txt")), "kept");
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash")));
    ASSERT_EQ(launcher.starts.size(), 1U);
    EXPECT_EQ(launcher.starts[0].program, (destination() + QStringLiteral("/bin/kelvara")).toStdString());
}

// Whatever lies at ~/Applications/Kelvara without our marker is the user's, and stays as it is.
TEST_F(MoveTest, SomethingElseCalledKelvaraIsRefusedAndLeftAlone)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Each case lacks a readable marker with Kelvara's id in a different way, and all must end in
    // the same refusal.
    const std::vector<Case> cases {
        { "folder without a marker", [](const QString& at) { test::writeFile(at + "/notes.txt", "mine"); } },
        { "marker of another program",
            [](const QString& at) {
                // Version 0.1 is older than 1.4.0, so only the foreign id keeps this folder from
                // being replaced as an older copy.
                makeKelvaraFolder(
                    at, QStringLiteral("0.1"), QStringLiteral("1"), QStringLiteral("org.other.App"));
            } },
        { "unreadable marker",
            [](const QString& at) { test::writeFile(at + "/kelvara-folder.json", "{oops"); } },
        { "a plain file", [](const QString& at) { test::writeFile(at, "mine"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // removeRecursively clears a folder and remove clears a plain file, so the cases work in
        // any order.
        QDir(destination()).removeRecursively();
        QFile::remove(destination());
        c.make(destination());
        const QStringList before = siblings();

        const MoveOutcome outcome = moveToApplications(request(), trash, launcher);

        ASSERT_FALSE(outcome.opening());
        EXPECT_EQ(*outcome.failure,
            QStringLiteral(
                "Something else called Kelvara is in Applications. Move it away, then try again."));
        EXPECT_EQ(siblings(), before);
        EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash")));
        // The launcher is shared by all the cases, so one start in an earlier case would still
        // show here.
        EXPECT_TRUE(launcher.starts.empty());
    }
}

TEST_F(MoveTest, AFailedCopyLeavesEverythingAsItWas)
{
    // With an older copy in place, the test also shows the order of steps: the new files must be
    // copied completely before the old folder goes to the trash.
    makeKelvaraFolder(destination(), QStringLiteral("1.3.9"), QStringLiteral("40"));
    // A named pipe cannot be copied as a file: the copy stops part-way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source() + QStringLiteral("/share/pipe")).constData(), 0600), 0);

    const MoveOutcome outcome = moveToApplications(request(), trash, launcher);

    ASSERT_FALSE(outcome.opening());
    // Only the start is compared, because the reason in the brackets comes from the failed copy.
    EXPECT_TRUE(
        outcome.failure->startsWith(QStringLiteral("Kelvara couldn't copy itself into Applications (")))
        << outcome.failure->toStdString();
    EXPECT_EQ(siblings(), QStringList { QStringLiteral("Kelvara") });
    EXPECT_EQ(markerVersion(destination()), QStringLiteral("1.3.9"));
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash")));
    EXPECT_TRUE(launcher.starts.empty());
}

// By the time the trash refuses, the older folder must still be whole at its place, and no part of
// the new copy may remain beside it.
TEST_F(MoveTest, AnOlderCopyThatCannotBeTrashedStopsTheMove)
{
    makeKelvaraFolder(destination(), QStringLiteral("1.3.9"), QStringLiteral("40"));
    RefusingTrash refusing;

    const MoveOutcome outcome = moveToApplications(request(), refusing, launcher);

    ASSERT_FALSE(outcome.opening());
    EXPECT_EQ(
        *outcome.failure, QStringLiteral("An older Kelvara in Applications couldn't be moved to the Trash."));
    EXPECT_EQ(siblings(), QStringList { QStringLiteral("Kelvara") });
    EXPECT_EQ(markerVersion(destination()), QStringLiteral("1.3.9"));
}

TEST_F(MoveTest, ACopyThatDoesNotStartKeepsThisOneRunning)
{
    // Only the start fails, so the expected message is the one about opening the copy, not the one
    // about copying.
    launcher.succeeds = false;
    const MoveOutcome outcome = moveToApplications(request(), trash, launcher);
    ASSERT_FALSE(outcome.opening());
    EXPECT_EQ(*outcome.failure, QStringLiteral("Kelvara couldn't open its copy in Applications."));
}

TEST_F(MoveTest, VerdictsForASystemInstallDownloadsAndElsewhere)
{
    // The last two fields of RunningCopy stay empty: these verdicts come from the folder and the
    // portable flag.
    const auto verdict = [&](const QString& folder, bool portable) {
        return appLocation(RunningCopy { folder, portable, {}, {} }, places());
    };
    EXPECT_TRUE(verdict(source(), false).isFine()); // a package install is always well placed
    EXPECT_EQ(verdict(source(), true), AppLocation::Verdict::move(AppLocation::Reason::downloads));
    // A folder deeper inside Downloads counts as well, not just a direct child.
    EXPECT_EQ(verdict(home.downloads() + QStringLiteral("/unpacked/Kelvara"), true),
        AppLocation::Verdict::move(AppLocation::Reason::downloads));
    EXPECT_TRUE(verdict(destination(), true).isFine());
    // A portable folder outside both Downloads and Applications is left where the user put it.
    EXPECT_TRUE(verdict(home.path() + QStringLiteral("/Desktop/Kelvara"), true).isFine());
}

TEST_F(MoveTest, AfterTheMoveTheDownloadIsTrashedOnlyWhenItIsOurs)
{
    struct Case {
        const char* name;
        QString from;
        QString id;
        bool trashed;
    };
    const QString elsewhere = home.path() + QStringLiteral("/Desktop/Kelvara");
    // The first row meets all the conditions. The second changes only the id and the third only
    // the place; the last names the folder that is running, which must never be trashed.
    const std::vector<Case> cases {
        { "our folder in Downloads", source(), QStringLiteral("org.kelvara.Kelvara"), true },
        { "another program's folder", source(), QStringLiteral("org.other.App"), false },
        { "outside Downloads", elsewhere, QStringLiteral("org.kelvara.Kelvara"), false },
        { "the running folder itself", destination(), QStringLiteral("org.kelvara.Kelvara"), false },
    };
    makeKelvaraFolder(destination(), QStringLiteral("1.4.0"), QStringLiteral("27"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trash and the folder are made anew for each case, so nothing trashed in one case can
        // be taken for the result of the next. In the last case this rebuilds the destination
        // itself.
        QDir(home.dataHome() + QStringLiteral("/Trash")).removeRecursively();
        QDir(c.from).removeRecursively();
        makeKelvaraFolder(c.from, QStringLiteral("1.4.0"), QStringLiteral("27"), c.id);
        const QStringList arguments { QStringLiteral("kelvara"), QStringLiteral("--kelvara-after-move"),
            QStringLiteral("99"), QStringLiteral("--kelvara-moved-from"), c.from };

        // The return value, the vanished folder and the entry in the trash must all agree.
        EXPECT_EQ(finishAfterMove(arguments, destination(), places(), trash), c.trashed);
        EXPECT_EQ(QFileInfo::exists(c.from), !c.trashed);
        EXPECT_EQ(QFileInfo::exists(home.dataHome() + QStringLiteral("/Trash/files/Kelvara")), c.trashed);
    }
}

// The path to remove comes from the command line, so finishAfterUpdate must check it before
// deleting anything.
TEST_F(MoveTest, AfterAnUpdateOnlyTheSwapsPreviousFolderIsRemoved)
{
    makeKelvaraFolder(destination(), QStringLiteral("1.5.0"), QStringLiteral("31"));
    // The swap's leftover is known by this hidden name beside the running folder. The other folder
    // has the same marker contents and the same parent, so neither of those is enough to have it
    // removed.
    const QString previous = home.applications() + QStringLiteral("/.Kelvara-previous-1.4.0");
    const QString stranger = home.applications() + QStringLiteral("/Other");
    makeKelvaraFolder(previous, QStringLiteral("1.4.0"), QStringLiteral("27"));
    makeKelvaraFolder(stranger, QStringLiteral("1.4.0"), QStringLiteral("27"));
    const auto args = [](const QString& path) {
        return QStringList { QStringLiteral("kelvara"), QStringLiteral("--kelvara-updated-from"), path };
    };

    // The refusals come first, while all three folders exist, so a wrong deletion would show in
    // the checks below.
    EXPECT_FALSE(finishAfterUpdate(args(stranger), destination()));
    EXPECT_FALSE(finishAfterUpdate(args(destination()), destination()));
    EXPECT_TRUE(QFileInfo::exists(stranger));
    EXPECT_TRUE(finishAfterUpdate(args(previous), destination()));
    EXPECT_FALSE(QFileInfo::exists(previous));
    EXPECT_EQ(markerVersion(destination()), QStringLiteral("1.5.0"));
}

TEST(AfterMoveArguments, OnlyAPlainThirtyTwoBitNumberIsAPid)
{
    // The program name is put in front because a real argument list starts with it.
    const auto pid = [](QStringList tail) {
        tail.prepend(QStringLiteral("kelvara"));
        return afterMovePid(tail);
    };
    EXPECT_EQ(pid({ "--kelvara-after-move", "1234" }), 1234);
    // A single sign is accepted, and negative numbers are parsed too: whether a process may be
    // waited for is decided separately, by isWaitablePid.
    EXPECT_EQ(pid({ "--kelvara-after-move", "+77" }), 77);
    EXPECT_EQ(pid({ "--kelvara-after-move", "-1" }), -1);
    // When the option is repeated, the first value counts.
    EXPECT_EQ(pid({ "--kelvara-after-move", "5", "--kelvara-after-move", "6" }), 5);
    // The largest signed 32-bit value is still read; one more, 2147483648, is refused below and
    // not wrapped round. Spaces, trailing letters, double signs and digits outside ASCII are
    // refused as well.
    EXPECT_EQ(pid({ "--kelvara-after-move", "2147483647" }), 2147483647);
    for (const char* bad : { "", "12a", " 12", "+-3", "2147483648", "99999999999", "٣" })
        EXPECT_EQ(pid({ "--kelvara-after-move", bad }), std::nullopt) << bad;
    EXPECT_EQ(pid({ "--kelvara-after-move" }), std::nullopt);
}

TEST(AfterMoveArguments, GroupPidsAndInitAreNeverWaitedFor)
{
    // For kill, 0 and -1 address groups of processes, and 1 is init, which does not end while the
    // system runs. The wait counts as over at once for these, so start-up is not held up.
    for (const qint64 pid : { -1, 0, 1 }) {
        EXPECT_FALSE(isWaitablePid(pid));
        EXPECT_TRUE(waitForProcessToEnd(pid, 1, 0));
    }
    QProcess done;
    done.start(QStringLiteral("true"));
    ASSERT_TRUE(done.waitForFinished(10'000));
    // QProcess reports 0 once its process has ended. The fallback is a number far above the
    // process ids Linux hands out, so that no live process can have it.
    EXPECT_TRUE(waitForProcessToEnd(done.processId() > 1 ? done.processId() : 2'000'000'000, 1, 0));
    // The test process itself is still running, so the wait has to give up and return false.
    EXPECT_FALSE(waitForProcessToEnd(QCoreApplication::applicationPid(), 2, 0.001));
}

TEST_F(MoveTest, TheLoginEntryIsPointedAtTheMovedCopy)
{
    makeKelvaraFolder(destination(), QStringLiteral("1.4.0"), QStringLiteral("27"));
    const QString moved = destination() + QStringLiteral("/bin/kelvara");
    // Both objects use the same configuration folder and differ only in the program they stand
    // for, so they work on the same entry.
    platform::XdgAutostart old(home.configHome(), source() + QStringLiteral("/bin/kelvara"));
    platform::XdgAutostart current(home.configHome(), moved);

    ASSERT_TRUE(current.repointToThisProgram().ok());
    EXPECT_FALSE(QFileInfo::exists(current.entryPath())); // no entry: none is made

    // The old copy registers itself, then the new one rewrites that entry to its own path.
    ASSERT_TRUE(old.registerItem().ok());
    ASSERT_TRUE(current.repointToThisProgram().ok());
    EXPECT_EQ(current.status(), platform::LoginItemStatus::enabled);
    EXPECT_TRUE(readAll(current.entryPath()).contains("Exec=\"" + moved.toUtf8() + "\""));

    // An entry the user switched off stays off.
    ASSERT_TRUE(old.registerItem().ok());
    test::writeFile(current.entryPath(), readAll(current.entryPath()) + "Hidden=true\n");
    ASSERT_TRUE(current.repointToThisProgram().ok());
    EXPECT_NE(current.status(), platform::LoginItemStatus::enabled);
}

} // namespace
} // namespace kelvara::app
