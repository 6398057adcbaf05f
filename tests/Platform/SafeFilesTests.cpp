/*
 * Checks how files are written, followed through links, given aside names and read when the disk,
 * a link or an odd node gets in the way. Each test fills a temporary folder with the fixture's
 * helpers, makes one or more calls and compares what came back and what was left in the folder.
 * The full disk is played by a forked child, whose effect on the folder the parent then inspects.
 */
#include "Platform/SafeFiles.hpp"
#include "tests/Platform/FileSizeLimit.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara::platform {
namespace {

class SafeFiles : public ::testing::Test {
protected:
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The ASSERT macros return from this helper alone: a failed put marks the test as failed, but
    // the test's body still goes on.
    void put(const char* name, const QByteArray& bytes) const
    {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray contents(const QString& path) const
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one, which matters
        // where "" is the expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    mode_t modeOf(const char* name) const
    {
        // Starts as zeros, so a name that cannot be looked up yields mode 0. lstat describes a
        // link itself and not what it leads to.
        struct stat info { };
        ::lstat(QFile::encodeName(at(name)).constData(), &info);
        // Drops the file type bits and keeps the permission, set-ID and sticky bits.
        return info.st_mode & 07777;
    }

    QStringList names() const
    {
        // Hidden and System are needed to see leftovers whose names begin with a dot, and dangling
        // links or pipes, which a plain listing leaves out.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
    // deleted again with the fixture.
    QTemporaryDir dir;
};

TEST_F(SafeFiles, ReplacesTheFileAndKeepsItsPermissions)
{
    put("a.json", "old");
    ::chmod(QFile::encodeName(at("a.json")).constData(), 0600);
    // The mode was narrowed to 0600 first, so a replacement made with wider permissions would show
    // below.
    ASSERT_TRUE(writeFileAtomically(at("a.json"), "new and longer"));
    EXPECT_EQ(contents(at("a.json")), "new and longer");
    EXPECT_EQ(modeOf("a.json"), 0600u);
    EXPECT_EQ(names(), QStringList { "a.json" });

    // No earlier file exists to take a mode from, so 0640 comes from the argument; an empty write
    // must still make a file.
    ASSERT_TRUE(writeFileAtomically(at("b.json"), "", 0640));
    EXPECT_EQ(contents(at("b.json")), "");
    EXPECT_EQ(modeOf("b.json"), 0640u);
}

TEST_F(SafeFiles, AFullDiskKeepsTheOldFileAndSaysSo)
{
    const QByteArray old(100, 'o');
    put("a.json", old);
    // 10000 bytes against a limit of 4096 make the write fail after it has begun. The child
    // returns the error number as its exit status and leaves through _exit, which runs no
    // destructors, so the temporary folder is still there for the parent.
    const int answer = testing::inChildWithFileSizeLimit(
        4096, [this] { return writeFileAtomically(at("a.json"), QByteArray(10000, 'n')).error; });
    EXPECT_EQ(answer, EFBIG) << "the write that failed part-way is reported";
    EXPECT_EQ(contents(at("a.json")), old);
    EXPECT_EQ(names(), QStringList { "a.json" }) << "the partial file is removed";
}

TEST_F(SafeFiles, ALinkAtTheNameIsReplacedNotWrittenThrough)
{
    put("target", "kept");
    // The relative target leads to the file in the same folder, so a write through the link would
    // change the kept bytes.
    ASSERT_EQ(::symlink("target", QFile::encodeName(at("a.json")).constData()), 0);
    ASSERT_TRUE(writeFileAtomically(at("a.json"), "new"));
    EXPECT_EQ(contents(at("target")), "kept");
    struct stat info { };
    ::lstat(QFile::encodeName(at("a.json")).constData(), &info);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(contents(at("a.json")), "new");
}

// A link, or a chain of links, to a regular file leads to that file (a relative link from the link's own
// folder); a link to anything else leaves the name itself, to be seen as the link it is.
TEST_F(SafeFiles, OnlyLinksToRegularFilesAreFollowed)
{
    put("file", "bytes");
    ASSERT_TRUE(QDir().mkdir(at("folder")));
    ASSERT_TRUE(QFile::link(QStringLiteral("file"), at("relative")));
    ASSERT_TRUE(QFile::link(at("relative"), at("chain")));
    ASSERT_TRUE(QFile::link(at("folder"), at("toFolder")));
    ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), at("toDevice")));
    // Followed links come back as canonical paths, so the expected path is made canonical too: the
    // temporary folder may itself lie behind a link. A name that is not followed comes back
    // exactly as given.
    const QString file = QFileInfo(at("file")).canonicalFilePath();
    EXPECT_EQ(followedFile(at("file")), at("file"));
    EXPECT_EQ(followedFile(at("relative")), file);
    EXPECT_EQ(followedFile(at("chain")), file);
    for (const char* name : { "folder", "toFolder", "dangling", "toDevice", "absent" })
        EXPECT_EQ(followedFile(at(name)), at(name)) << name;
}

TEST_F(SafeFiles, AMissingFolderIsAnError)
{
    const FileWrite written = writeFileAtomically(at("missing/a.json"), "x");
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error, ENOENT);
    EXPECT_FALSE(written.message().isEmpty());
}

TEST_F(SafeFiles, AsideNamesAreDatedAndNeverTaken)
{
    const QString first = datedAsidePath(at("snowmen.json"), QStringLiteral("unreadable"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/snowmen-unreadable-\\d{8}-\\d{6}\\.json$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(first).constData()), 0); // a dangling link takes it too
    const QString second = datedAsidePath(at("snowmen.json"), QStringLiteral("unreadable"));
    EXPECT_NE(second, first);
    // chopped(5) takes off ".json" and leaves the stem with its digits. If both calls fall on the
    // same digits, the second name is that stem with "-2"; if the digits moved on between the
    // calls, the stem differs and needs no number.
    EXPECT_TRUE(second.endsWith(QStringLiteral("-2.json")) || !second.startsWith(first.chopped(5)))
        << second.toStdString();
    EXPECT_TRUE(datedAsidePath(at("Kelvara.conf"), QStringLiteral("unusable"))
                    .contains(QStringLiteral("/Kelvara-unusable-")));
}

TEST_F(SafeFiles, ReadsOnlyRegularFilesOfBoundedSize)
{
    put("small", "12345");
    // One byte over the limit of 10 used below, the smallest size that must be refused.
    put("large", QByteArray(11, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::symlink("small", QFile::encodeName(at("link")).constData()), 0);

    struct Case {
        const char* name;
        Links links;
        FileRead::Kind kind;
        // Empty for every case that is not read: a refused or oversized file must not hand back
        // part of its bytes.
        QByteArray bytes;
    };
    // A missing parent folder counts as absent, just like a missing file. The same link is read or
    // refused by the `links` argument alone.
    const Case cases[] = {
        { "small", Links::refuse, FileRead::Kind::read, "12345" },
        { "absent", Links::follow, FileRead::Kind::absent, {} },
        { "absent/below", Links::follow, FileRead::Kind::absent, {} },
        { "large", Links::follow, FileRead::Kind::tooLarge, {} },
        { "fifo", Links::follow, FileRead::Kind::notRegular, {} }, // without waiting for a writer
        { "folder", Links::follow, FileRead::Kind::notRegular, {} },
        { "link", Links::follow, FileRead::Kind::read, "12345" },
        { "link", Links::refuse, FileRead::Kind::notRegular, {} },
    };
    for (const Case& item : cases) {
        const FileRead got = readRegularFile(at(item.name), 10, item.links);
        EXPECT_EQ(got.kind, item.kind) << item.name;
        EXPECT_EQ(got.bytes, item.bytes) << item.name;
    }
}

} // namespace
} // namespace kelvara::platform
