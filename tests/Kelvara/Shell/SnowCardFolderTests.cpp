// The snow-card folder: private to the user, never taken over from someone else, and removed at quit
// without following a link out of it.
#include "Kelvara/Shell/SnowCardFolder.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::app {
namespace {

// Uses lstat so that a link reports its own mode and not its target's. The mask drops the file
// type bits and keeps the permission and special bits, so a private folder gives exactly 0700. If
// the path is missing, the zeroed struct gives 0, which matches no expectation.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
}

// Lays out a runtime folder, a temporary folder and a "victim" beside them. The file in the victim
// disappears if a removal ever follows a link, which is what victimIntact() detects. The root
// member is ready before the constructor body runs, so path() can be used there.
class SnowCardFolderTest : public ::testing::Test {
protected:
    SnowCardFolderTest()
    {
        for (const char* folder : { "run", "tmp", "victim" })
            QDir().mkpath(path(folder));
        touch(path("victim/precious.txt"));
    }
    QString path(const char* relative) const { return root.path() + u'/' + QString::fromUtf8(relative); }
    QString named() const { return path("run/Kelvara Snow Cards"); }
    SnowCardPlaces places() const { return { path("run"), path("tmp") }; }
    bool victimIntact() const { return QFile::exists(path("victim/precious.txt")); }

    QTemporaryDir root;
};

TEST_F(SnowCardFolderTest, LivesInTheRuntimeFolderWithMode0700AndGoesAtQuitWithoutFollowingLinks)
{
    SnowCardFolder folder(places());
    ASSERT_EQ(folder.path(), named());
    EXPECT_EQ(modeOf(named()), 0700u);
    EXPECT_EQ(folder.path(), named()) << "the same folder for the whole run";

    // One link sits a level down and leads to a folder, the other sits at the top and leads to a
    // file. Clearing therefore meets links both while it descends and directly in the folder, and
    // must remove the links alone.
    QDir().mkpath(named() + QStringLiteral("/inner"));
    touch(named() + QStringLiteral("/inner/card.png"));
    ASSERT_TRUE(QFile::link(path("victim"), named() + QStringLiteral("/inner/to-victim")));
    ASSERT_TRUE(QFile::link(path("victim/precious.txt"), named() + QStringLiteral("/to-file")));
    folder.clear();
    EXPECT_FALSE(QFileInfo::exists(named()));
    EXPECT_TRUE(victimIntact());
}

struct Planted {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture and receive both paths as
    // arguments.
    bool (*plant)(const QString& at, const QString& victim); // false: cannot be set up here
};

class PlantedAtTheName : public SnowCardFolderTest, public ::testing::WithParamInterface<Planted> { };

// Puts something unsuitable at the preferred name before the folder is first asked for. The path
// must then fall back to a suffixed folder under tmp, and clear() must remove that one alone.
TEST_P(PlantedAtTheName, IsNeitherUsedNorRemoved)
{
    if (!GetParam().plant(named(), path("victim")))
        GTEST_SKIP() << "cannot plant this here";
    const QString cardInVictim = path("victim/precious.txt");

    SnowCardFolder folder(places());
    const std::optional<QString> used = folder.path();
    ASSERT_TRUE(used.has_value());
    EXPECT_NE(*used, named());
    EXPECT_TRUE(used->startsWith(path("tmp/Kelvara Snow Cards-"))) << used->toStdString();
    EXPECT_EQ(modeOf(*used), 0700u);

    folder.clear();
    EXPECT_FALSE(QFileInfo::exists(*used)) << "this run's own folder goes";
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well.
    EXPECT_TRUE(QFileInfo(named()).exists() || QFileInfo(named()).isSymLink()) << "the planted one stays";
    EXPECT_TRUE(QFile::exists(cardInVictim));
}

INSTANTIATE_TEST_SUITE_P(Things, PlantedAtTheName,
    ::testing::Values(
        Planted { "link", [](const QString& at, const QString& victim) { return QFile::link(victim, at); } },
        Planted { "openFolder",
            [](const QString& at, const QString&) {
                // The umask can take bits from the mode given to mkdir, so chmod sets 0755
                // exactly. The owner is right here and only the mode is too open.
                return ::mkdir(QFile::encodeName(at).constData(), 0755) == 0
                    && ::chmod(QFile::encodeName(at).constData(), 0755) == 0;
            } },
        Planted { "someoneElses",
            [](const QString& at, const QString&) {
                // The mode is already 0700, so the owner is the only thing wrong. Giving a folder
                // away normally needs root; for an ordinary user chown fails and the case is
                // skipped.
                return ::mkdir(QFile::encodeName(at).constData(), 0700) == 0
                    && ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
            } },
        Planted { "file",
            [](const QString& at, const QString&) {
                QFile file(at);
                return file.open(QIODevice::WriteOnly);
            } }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Two objects with no runtime path stand for two runs at once. Each must get its own private
// folder, since there is no shared name to agree on.
TEST_F(SnowCardFolderTest, WithoutARuntimeFolderEachRunHasAFreshOneInTheTemporaryFolder)
{
    SnowCardFolder first({ QString(), path("tmp") });
    SnowCardFolder second({ QString(), path("tmp") });
    const std::optional<QString> a = first.path();
    const std::optional<QString> b = second.path();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(modeOf(*a), 0700u);

    // Swapped for a link behind the program's back: not followed, a new folder is made.
    ASSERT_TRUE(QDir(*a).removeRecursively());
    ASSERT_TRUE(QFile::link(path("victim"), *a));
    // path() has to look at the folder again on each call: returning the remembered name would
    // hand out the link and lead cards into the victim.
    const std::optional<QString> again = first.path();
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *a);
    first.clear();
    // The link took the place of a folder this object had made, yet clear() leaves it alone and
    // removes only the newer folder.
    EXPECT_TRUE(QFileInfo(*a).isSymLink());
    EXPECT_TRUE(victimIntact());
    EXPECT_FALSE(QFileInfo::exists(*again));
}

TEST_F(SnowCardFolderTest, ASweepKeepsHandedOnEntriesForADayAndNothingElse)
{
    SnowCardFolder folder(places());
    ASSERT_EQ(folder.path(), named());
    // The time is passed in as a fixed UTC value, so a whole day goes by without waiting and
    // without clock changes.
    const QDateTime start(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
    for (const char* entry : { "/copied", "/shown", "/unshared" })
        QDir().mkpath(named() + QString::fromUtf8(entry));
    for (const char* file : { "/copied/card.mp4", "/shown/card.png", "/unshared/card.mp4", "/loose.png" })
        touch(named() + QString::fromUtf8(file));
    ASSERT_TRUE(QFile::link(path("victim"), named() + QStringLiteral("/to-victim")));

    // A file is named, but the whole entry directly under the folder is kept: "/copied" survives
    // because of the card in it. The two entries are kept an hour apart so that one sweep can
    // separate them.
    folder.keep(named() + QStringLiteral("/copied/card.mp4"), start);
    folder.keep(named() + QStringLiteral("/shown/card.png"), start.addSecs(3600));
    folder.keep(path("victim/precious.txt"), start); // not ours: ignored
    folder.keep(named() + QStringLiteral("/../victim"), start); // climbing out: ignored

    // A minute later both kept entries are still within their time. Everything that was not kept
    // goes at once, however new it is, and the link goes without its target.
    folder.sweep(start.addSecs(60));
    EXPECT_TRUE(QFile::exists(named() + QStringLiteral("/copied/card.mp4")));
    EXPECT_TRUE(QFile::exists(named() + QStringLiteral("/shown/card.png")));
    EXPECT_FALSE(QFileInfo::exists(named() + QStringLiteral("/unshared")));
    EXPECT_FALSE(QFileInfo::exists(named() + QStringLiteral("/loose.png")));
    EXPECT_FALSE(QFileInfo(named() + QStringLiteral("/to-victim")).isSymLink());
    EXPECT_TRUE(victimIntact());

    // The limit itself counts as expired: "/copied" is exactly keptSeconds old and goes with its
    // folder, while "/shown" was kept 3600 s later and still has an hour left.
    folder.sweep(start.addSecs(SnowCardFolder::keptSeconds));
    EXPECT_FALSE(QFileInfo::exists(named() + QStringLiteral("/copied")));
    EXPECT_TRUE(QFile::exists(named() + QStringLiteral("/shown/card.png")));
    EXPECT_EQ(folder.path(), named()) << "the folder itself stays";

    // The next start takes everything.
    folder.clear();
    // "/shown" was still within its time, so this also checks that clear() pays no heed to what
    // was kept.
    EXPECT_FALSE(QFileInfo::exists(named()));
    EXPECT_TRUE(victimIntact());
}

} // namespace
} // namespace kelvara::app
