/*
 * Checks that saving snowmen never costs the user the file already on disk, when a write runs out
 * of room or the old file is damaged. Each test prepares the file, runs the saves in a child
 * process under a file size limit, lifts the limit there and saves again. The parent then judges
 * the child's answer and what is left on disk.
 */
#include "Kelvara/Overlay/SnowmenFile.hpp"
#include "tests/Platform/FileSizeLimit.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// A disk that fills up under the save: the child process's files may not grow past a few kilobytes.
class SnowmenFileOnAFullDisk : public ::testing::Test {
protected:
    static constexpr rlim_t room = 4096;

    SnowmenFileOnAFullDisk() { QDir().mkpath(folder()); }

    QString folder() const { return dir.path() + QStringLiteral("/Kelvara"); }
    QString filePath() const { return folder() + QStringLiteral("/snowmen.json"); }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Returns void because the ASSERT macros need it; a failure ends only this helper, not the
    // calling test.
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // More snowmen than fit in the room left.
    static SnowPlayFile manySnowmen()
    {
        SnowPlayFile file;
        for (int i = 0; i < 60; ++i) {
            SavedSnowman snowman;
            snowman.x = 10.0 * i;
            snowman.offset = snowman.x;
            snowman.radii = { 20, 15, 10 };
            file.displays["screen-" + std::to_string(i)] = { snowman };
        }
        return file;
    }

    static QByteArray encoded(const SnowPlayFile& file) { return QByteArray::fromStdString(*file.encoded()); }

    QTemporaryDir dir;
};

TEST_F(SnowmenFileOnAFullDisk, KeepsTheOldFileAndSavesAgainOnceThereIsRoom)
{
    const QByteArray old = R"({"version":1,"displays":{}})";
    writeFile(old);
    const SnowPlayFile many = manySnowmen();
    // Without this the first save could fit under the limit and the test would prove nothing.
    ASSERT_GT(encoded(many).size(), qsizetype(room));

    // The child reports through its return value: 0 when all went well, otherwise the number of
    // the check that failed.
    const int answer = testing::inChildWithFileSizeLimit(room, [&] {
        SnowmenFile file(folder());
        file.read();
        if (file.write(many) != SnowmenFile::WriteResult::failed)
            return 1;
        if (readAll(filePath()) != old)
            return 2; // the good file was replaced by a partial one
        if (file.lastSaved() != old.toStdString())
            return 3; // the failed save was recorded as done
        if (file.write(many) != SnowmenFile::WriteResult::failed)
            return 4; // "unchanged": the next save would write nothing
        testing::liftFileSizeLimit();
        return file.write(many) == SnowmenFile::WriteResult::written ? 0 : 5;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(readAll(filePath()), encoded(many));
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "snowmen.json" })
        << "no partial file is left behind";
}

TEST_F(SnowmenFileOnAFullDisk, ADamagedFileIsKeptUntilItsCopyIsWhole)
{
    // 10009 bytes, so a full copy cannot fit in 4096, and the text does not parse.
    const QByteArray damaged = "[" + QByteArray(10000, ' ') + "not json";
    writeFile(damaged);
    const int answer = testing::inChildWithFileSizeLimit(room, [&] {
        SnowmenFile file(folder());
        file.read();
        if (!file.asideOwed() || file.setAside())
            return 1;
        // An empty play file would fit easily; it is refused because the damaged file has no whole
        // copy yet.
        if (file.write(SnowPlayFile {}) != SnowmenFile::WriteResult::keptAside)
            return 2;
        if (readAll(filePath()) != damaged)
            return 3;
        testing::liftFileSizeLimit();
        // Order matters: this write makes the copy first, and setAside() then gives its path.
        if (file.write(SnowPlayFile {}) != SnowmenFile::WriteResult::written || !file.setAside())
            return 4;
        return readAll(*file.setAside()) == damaged ? 0 : 5;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(readAll(filePath()), R"({"version":1,"displays":{}})");
}

} // namespace
} // namespace kelvara::app
