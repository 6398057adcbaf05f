/*
 * Runs wallpaper downloads against a test HTTPS server and checks which file or failure comes out
 * and what is left in the folder. The fixture points KELVARA_WALLPAPER_BASE at the server; a test
 * sets the answer for an entry's path, and fetch() then runs one download until its finished
 * signal. An entry carries the size and digest of the bytes it was built from, so serving other
 * bytes makes the answer wrong. The last tests go through the manager, which adds the note, the
 * counter and the setting of the picture.
 */
#include "WallpaperFixture.hpp"

#include "Kelvara/Wallpapers/WallpaperDownload.hpp"
#include "tests/Kelvara/Net/TestHttpsServer.hpp"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

using kelvara::PaintedWallpaper;
using kelvara::app::ChosenWallpaper;
using kelvara::app::WallpaperDownload;
using kelvara::test::Answer;
using kelvara::test::TestHttpsServer;
using Failure = WallpaperDownload::Failure;

// Not a real image: the download is judged by size and digest, not by decoding. The 35 characters
// repeated 40 times make 1400 bytes, well above the cuts at 100 and 50 used below.
const QByteArray picture = QByteArray("a painting, as its server sends it ").repeated(40);

// Builds an entry that the given bytes satisfy: the digest is always theirs, and so is the size
// unless another is passed.
PaintedWallpaper entryFor(const QByteArray& bytes, std::optional<std::int64_t> size = std::nullopt)
{
    const std::string digest
        = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    return PaintedWallpaper { "w9-sledding", "Sledding Hill", "snow", std::nullopt, false, digest,
        size.value_or(bytes.size()) };
}

// The entry must have a download file name, as those from entryFor do, because the optional is
// dereferenced directly.
QString servedPath(const PaintedWallpaper& entry)
{
    return QStringLiteral("/wallpapers/") + QString::fromStdString(*entry.downloadFileName());
}

class WallpaperDownloadTest : public kelvara::test::WallpaperFixture {
protected:
    WallpaperDownloadTest()
    {
        // The server is a member, so it is already constructed when this body runs and its address
        // is known.
        setenv("KELVARA_WALLPAPER_BASE", server.url(QStringLiteral("/wallpapers/")).toUtf8().constData(), 1);
    }
    // The environment belongs to the whole process, so the address is taken out again before other
    // tests run.
    ~WallpaperDownloadTest() override { unsetenv("KELVARA_WALLPAPER_BASE"); }

    // A download fills one of the two. Both stay empty when the deadline passes without a result.
    struct Outcome {
        std::optional<QString> file;
        std::optional<Failure> failure;
    };

    Outcome fetch(const PaintedWallpaper& entry, QSslConfiguration tls)
    {
        WallpaperDownload download(std::move(tls));
        std::optional<Outcome> outcome;
        // Connected before the download starts, so that a result emitted from within fetch(), as
        // may happen when a copy is reused, is not missed.
        QObject::connect(&download, &WallpaperDownload::finished,
            [&](std::optional<QString> file, std::optional<Failure> failure) {
                outcome = Outcome { file, failure };
            });
        download.fetch(entry, folder());
        // Runs the event loop while waiting; the download and its signal depend on it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, deadlineMs));
        return outcome.value_or(Outcome {});
    }
    Outcome fetch(const PaintedWallpaper& entry) { return fetch(entry, server.clientConfiguration()); }

    TestHttpsServer server;
};

TEST_F(WallpaperDownloadTest, ChecksEveryAnswerBeforeWritingIt)
{
    const PaintedWallpaper entry = entryFor(picture);
    QByteArray tampered = picture;
    // One byte differs and the length stays the same, so only the digest can reveal it.
    tampered[3] = 'X';
    const QString plain
        = server.url(servedPath(entry)).replace(QStringLiteral("https://"), QStringLiteral("http://"));
    struct Case {
        const char* name;
        Answer answer;
        std::optional<Failure> failure;
    };
    // A complete but wrong answer is a bad file, and so is 204 although it is a success status. A
    // transfer that breaks off counts as offline, and leaving https counts as insecure even though
    // the target path is the right one.
    const Case cases[] {
        { "wrong size", Answer { 200, picture.left(100), {}, -1 }, Failure::badFile },
        { "wrong digest", Answer { 200, tampered, {}, -1 }, Failure::badFile },
        { "longer than the entry", Answer { 200, picture + picture, {}, -1 }, Failure::badFile },
        { "not found", Answer { 404, "missing", {}, -1 }, Failure::badFile },
        { "no content", Answer { 204, {}, {}, -1 }, Failure::badFile },
        { "redirect to plain http", Answer { 302, {}, plain.toUtf8(), -1 }, Failure::insecure },
        { "cut short", Answer { 200, picture, {}, 50 }, Failure::offline },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(servedPath(entry), c.answer);
        const Outcome outcome = fetch(entry);
        EXPECT_FALSE(outcome.file.has_value());
        EXPECT_EQ(outcome.failure, c.failure);
        // Hidden files are listed too, so a partial download under a dotted temporary name would
        // also fail this.
        EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(WallpaperDownloadTest, WritesAVerifiedFileAndReusesIt)
{
    const PaintedWallpaper entry = entryFor(picture);
    // The redirect stays on https and is followed, yet the file keeps the name from the entry, not
    // the one from the address it was moved to.
    server.answer(QStringLiteral("/moved"), Answer { 200, picture, {}, -1 });
    server.answer(servedPath(entry), Answer { 301, {}, server.url(QStringLiteral("/moved")).toUtf8(), -1 });
    const Outcome first = fetch(entry);
    const QString local = folder() + QLatin1Char('/') + QString::fromStdString(*entry.downloadFileName());
    EXPECT_EQ(first.file, local);
    QFile written(local);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), picture);
    written.close();

    // Taken after the redirect, so the comparisons below see only requests made by the later
    // fetches.
    const int requests = server.requests();
    EXPECT_EQ(fetch(entry).file, local);
    EXPECT_EQ(server.requests(), requests) << "an intact copy needs no network";

    // A damaged copy is fetched again.
    writeFile(local, "damaged");
    server.answer(servedPath(entry), Answer { 200, picture, {}, -1 });
    EXPECT_EQ(fetch(entry).file, local);
    EXPECT_GT(server.requests(), requests);
}

// Whatever lies at the copy's name is read only when it is a regular file no larger than the painting:
// a FIFO or a huge file must not hold the interface. Either is replaced by the download.
TEST_F(WallpaperDownloadTest, AFifoOrAHugeFileAtTheCopysNameIsReplacedWithoutWaiting)
{
    const PaintedWallpaper entry = entryFor(picture);
    server.answer(servedPath(entry), Answer { 200, picture, {}, -1 });
    const QString local = folder() + QLatin1Char('/') + QString::fromStdString(*entry.downloadFileName());
    // Two obstacles for the copy's name. The cast to qint64 comes before the shift because 1 << 32
    // does not fit an int; the result is a 4 GiB file that takes up hardly any disk space.
    const std::function<bool()> makers[] = {
        [&] { return ::mkfifo(QFile::encodeName(local).constData(), 0600) == 0; },
        [&] {
            QFile file(local);
            return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 32); // sparse
        },
    };
    for (const auto& make : makers) {
        QDir().mkpath(folder());
        ASSERT_TRUE(make());
        EXPECT_EQ(fetch(entry).file, local);
        QFile written(local);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), picture);
        // Frees the name, so that the next maker puts its own obstacle there and does not find the
        // finished copy.
        QFile::remove(local);
    }
}

TEST_F(WallpaperDownloadTest, TellsTrustAndReachApart)
{
    const PaintedWallpaper entry = entryFor(picture);
    server.answer(servedPath(entry), Answer { 200, picture, {}, -1 });
    // The system's trust store does not know the test certificate.
    EXPECT_EQ(fetch(entry, QSslConfiguration::defaultConfiguration()).failure, Failure::insecure);

    QString gone;
    {
        // The inner block destroys this server before its address is used, which leaves an address
        // where nothing is expected to answer.
        TestHttpsServer closed;
        gone = closed.url(QStringLiteral("/wallpapers/"));
    }
    setenv("KELVARA_WALLPAPER_BASE", gone.toUtf8().constData(), 1);
    EXPECT_EQ(fetch(entry).failure, Failure::offline);

    // Without a server address (or a digest) there is nothing to fetch.
    unsetenv("KELVARA_WALLPAPER_BASE");
    PaintedWallpaper noDigest = entry;
    noDigest.sha256.reset();
    EXPECT_EQ(fetch(noDigest).failure, Failure::badFile);
}

// The body is capped at 20 MiB even when the entry claims more.
TEST_F(WallpaperDownloadTest, CapsTheBodyAtTwentyMebibytes)
{
    // One byte over the cap: 20 * 1024 * 1024 + 1 = 20971521. The entry's size and digest both
    // match this body, so the cap alone can be the reason for refusing it.
    const QByteArray huge(static_cast<qsizetype>(WallpaperDownload::maxBytes + 1), 'x');
    const PaintedWallpaper entry = entryFor(huge);
    server.answer(servedPath(entry), Answer { 200, huge, {}, -1 });
    const Outcome outcome = fetch(entry);
    EXPECT_EQ(outcome.failure, Failure::badFile);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(WallpaperDownloadMessages, NameThePaintingAndTheCause)
{
    const QString title = QStringLiteral("Sledding Hill");
    EXPECT_EQ(WallpaperDownload::message(Failure::offline, title),
        QStringLiteral("Couldn't download Sledding Hill. Check your internet connection, then try again."));
    EXPECT_EQ(WallpaperDownload::message(Failure::badFile, title),
        QStringLiteral("Sledding Hill didn't download properly. Please try again in a little while."));
    EXPECT_EQ(WallpaperDownload::message(Failure::noSpace, title),
        QStringLiteral("There isn't enough free space on your computer to save Sledding Hill."));
    EXPECT_TRUE(WallpaperDownload::message(Failure::insecure, title).contains(title));
    // A full disk, a used-up quota and a file over the size limit all ask the user to make room,
    // so they share one failure. Another error, such as EIO, is reported as a bad file.
    for (const int full : { ENOSPC, EDQUOT, EFBIG })
        EXPECT_EQ(WallpaperDownload::saveFailure(full), Failure::noSpace) << full;
    EXPECT_EQ(WallpaperDownload::saveFailure(EIO), Failure::badFile);
}

// Picking a download painting: the note while it downloads, the counter, and the picture set.
TEST_F(WallpaperDownloadTest, TheManagerDownloadsSetsAndCounts)
{
    screens.list = { screen("A") };
    const PaintedWallpaper entry = entryFor(picture);
    server.answer(servedPath(entry), Answer { 200, picture, {}, -1 });
    // Has to come before useCatalogue: with the default configuration the test certificate is
    // refused, as shown above.
    manager().setTls(server.clientConfiguration());

    manager().useCatalogue(entry, false);
    EXPECT_EQ(manager().downloading(), QStringLiteral("w9-sledding"));
    // Read before any events are processed, so the note must be set within useCatalogue. The entry
    // is only 1400 bytes and still reads as 1 MB, not 0.
    EXPECT_EQ(manager().note(),
        QStringLiteral("Downloading Sledding Hill (about 1 MB). It stays on your computer after this."));
    ASSERT_TRUE(waitIdle());
    const std::string local
        = (folder() + QLatin1Char('/') + QString::fromStdString(*entry.downloadFileName())).toStdString();
    EXPECT_EQ(shownOn("A"), local);
    EXPECT_EQ(manager().downloads(), 1);
    EXPECT_FALSE(manager().downloading().has_value());
    EXPECT_FALSE(manager().note().has_value());
    EXPECT_EQ(manager().loadChosen(), (ChosenWallpaper { local, std::nullopt, { "A" } }));
    EXPECT_FALSE(manager().needsDownload(entry));

    // Picked again with the copy in place: no note, no count.
    manager().useCatalogue(entry, false);
    // Checked before waiting, because a finished download clears its note and a wrongly shown one
    // would be gone by then.
    EXPECT_FALSE(manager().note().has_value());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(manager().downloads(), 1);
}

// The counter counts attempts, not successes. A 500 is reported as a bad file, not as offline,
// because the server was reached and did answer.
TEST_F(WallpaperDownloadTest, AFailedDownloadStillCountsAndSaysWhy)
{
    screens.list = { screen("A") };
    const PaintedWallpaper entry = entryFor(picture);
    server.answer(servedPath(entry), Answer { 500, "oops", {}, -1 });
    manager().setTls(server.clientConfiguration());
    manager().useCatalogue(entry, false);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(manager().downloads(), 1);
    EXPECT_EQ(
        manager().note(), WallpaperDownload::message(Failure::badFile, QStringLiteral("Sledding Hill")));
    EXPECT_TRUE(desktop.sets.empty());
}

} // namespace
